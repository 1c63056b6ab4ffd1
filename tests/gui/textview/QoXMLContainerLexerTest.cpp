#include "gui/textview/lexers/QoXMLContainerLexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/ScintillaAccessorIndex.h"
#include "gui/textview/lexers/QoCSSLexer.h"
#include "gui/textview/lexers/QoJSONLexer.h"
#include "gui/textview/lexers/QoScriptLexers.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "gui/textview/lexers/QoXPathLexers.h"
#include "gui/textview/lexers/QoXQueryLexer.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
// Latin-1, CJK and an astral character in names, values and content; CR LF and LF line ends.
const std::u16string sample =
    u"<?xml version=\"1.0\"?>\r\n<r\u00e9 a='\u4e2d\U0001F600'>\r\n"
    u"  <b\nc=\"x\u00e9\"/><!-- \U0001F600 -->\n  <d>\u00e9\u00e9</d>\r\n</r\u00e9>\n";

struct Component
{
    ScintillaTestWindow window;
    QoDocumentLists lists;
};

// The styles of the component per unit, and checks that every byte of a character has one style.
std::string ComponentUnitStyles(QoXMLContainerLexer& lexer, wxStyledTextCtrl* control)
{
    std::vector<unsigned char> styles(size_t(lexer.GetLength()));
    lexer.GetStyles(0, lexer.GetLength(), styles.data());
    const char* bytes = control->GetCharacterPointer();
    const size_t length = size_t(control->GetLength());
    for (size_t at = 0; at < length;)
    {
        uint32_t cp = 0;
        const int size = qo_scintilla::DecodeAt(bytes, length, at, cp);
        for (int i = 1; i < size; ++i)
            EXPECT_EQ(control->GetStyleAt(int(at) + i), control->GetStyleAt(int(at)))
                << "byte " << at + size_t(i);
        at += size_t(size);
    }
    std::string out;
    for (unsigned char s : styles)
        out += "0123456789ABCDEFGHIJKLMNOPQRSTUV"[s & 31];
    return out;
}

std::string DescribeTagList(const std::deque<TagEntry>& tags)
{
    std::string out;
    for (const TagEntry& t : tags)
        out += std::to_string(t.kind) + ":" + std::to_string(t.depth) + "@" + std::to_string(t.start) + "-" +
               std::to_string(t.end) + (t.selfClosing ? "/" : "") + " ";
    return out;
}

// The component's styles, tag list and fold words equal a pass of the folding lexer over the whole text.
void ExpectAWholePass(Component& c, QoXMLContainerLexer& lexer, const std::u16string& text)
{
    MemoryLexerTarget memory(text);
    memory.LexAll(QoXMLLexerFolding);
    EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString()) << Utf8(text);
    EXPECT_EQ(DescribeTagList(c.lists.Tags()), DescribeTagList(memory.lists.Tags()));
    for (size_t line = 0; line < memory.folds.size(); ++line)
        EXPECT_EQ(c.window.Control()->GetFoldLevel(int(line)), memory.folds[line]) << "line " << line;
}

// The component asks for styling (here through a colouring request, as painting does) and the
// container lexer answers with what the lexer gives over the same text in memory: styles per unit,
// fold words, tags, in unit positions however many bytes a character takes.
TEST(QoXMLContainerLexerTest, StylesTheComponentAsTheLexerStylesText)
{
    Component c;
    c.window.accessor.SetText(sample.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
    std::vector<std::pair<long long, long long>> passes;
    lexer.onPassEnded = [&](long long start, long long end) { passes.emplace_back(start, end); };
    c.window.accessor.Colourise(0, -1);
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.back().second, static_cast<long long>(sample.size()));

    MemoryLexerTarget memory(sample);
    memory.LexAll(QoXMLLexerFolding);
    EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString());
    EXPECT_EQ(DescribeTagList(c.lists.Tags()), DescribeTagList(memory.lists.Tags()));
    for (size_t line = 0; line < memory.folds.size(); ++line)
        EXPECT_EQ(c.window.Control()->GetFoldLevel(int(line)), memory.folds[line]) << "line " << line;
    // The component knows that the text is styled.
    EXPECT_EQ(c.window.accessor.GetEndStyled(), static_cast<long long>(sample.size()));
}

// ASCII is read and styled sixteen bytes at a time: runs of every length up to beyond two blocks,
// each ended by a character of two, three or four bytes in content, values and names, land the
// longer characters at every place of a block. Units read back from any start and the styles, tags
// and fold words equal the lexer's over the same text in memory.
TEST(QoXMLContainerLexerTest, LongerCharactersAtEveryPlaceOfABlock)
{
    const std::u16string longer[] = {u"\u00e9", u"\u4e2d", u"\U0001F600"};
    std::u16string text = u"<root>\n";
    for (size_t run = 0; run < 40; ++run)
    {
        const std::u16string& c = longer[run % 3];
        const std::u16string ascii(run, u'x');
        text += u"<e" + c + u" a=\"" + ascii + c + u"\">" + ascii + c + ascii + u"</e" + c + u">\n";
    }
    text += u"</root>\n";

    Component c;
    c.window.accessor.SetText(text.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
    for (long long start : {0LL, 1LL, 7LL, 15LL, 16LL, 17LL, 100LL, 333LL})
    {
        // Not inside a pair of units.
        if (text[size_t(start)] >= 0xDC00 && text[size_t(start)] <= 0xDFFF)
            ++start;
        const long long count = static_cast<long long>(text.size()) - start;
        std::u16string units(size_t(count), u'?');
        lexer.GetUnits(start, count, units.data());
        EXPECT_EQ(units, text.substr(size_t(start))) << "from " << start;
    }
    c.window.accessor.Colourise(0, -1);

    MemoryLexerTarget memory(text);
    memory.LexAll(QoXMLLexerFolding);
    EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString());
    EXPECT_EQ(DescribeTagList(c.lists.Tags()), DescribeTagList(memory.lists.Tags()));
    for (size_t line = 0; line < memory.folds.size(); ++line)
        EXPECT_EQ(c.window.Control()->GetFoldLevel(int(line)), memory.folds[line]) << "line " << line;
}

// After an edit inside a start tag the next pass starts at its line, walks back to the tag and
// leaves what a pass over the whole new text leaves.
TEST(QoXMLContainerLexerTest, EditsRestyleFromTheirLine)
{
    Component c;
    c.window.accessor.SetText(sample.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
    c.window.accessor.Colourise(0, -1);

    struct Edit
    {
        const char16_t* after; // inserted after the first occurrence of this
        const char16_t* text;
    };
    const Edit edits[] = {
        {u"c=\"x", u"\u00e9 '\U0001F600"}, // inside a value that spans from the previous line
        {u"<d>", u"<e f='1'\n>\u4e2d</e>"},
        {u"<!--", u" --"},
        {u"</r\u00e9", u" "},
    };
    std::u16string text = sample;
    for (const Edit& e : edits)
    {
        const size_t at = text.find(e.after) + std::u16string(e.after).size();
        text.insert(at, e.text);
        c.window.accessor.InsertText(static_cast<long long>(at), QoString(e.text));
        c.window.accessor.Colourise(static_cast<long long>(at), -1);
        MemoryLexerTarget memory(text);
        memory.LexAll(QoXMLLexerFolding);
        EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString()) << Utf8(text);
        EXPECT_EQ(DescribeTagList(c.lists.Tags()), DescribeTagList(memory.lists.Tags())) << Utf8(text);
        for (size_t line = 0; line < memory.folds.size(); ++line)
            EXPECT_EQ(c.window.Control()->GetFoldLevel(int(line)), memory.folds[line]) << "line " << line;
    }
}

// Asking for the styles up to a place goes on from the line where the styled part ends, whatever
// start the caller names: after an edit only the edit's line onwards is styled again (a caret near
// the end of a large text does not restyle it from its beginning at every key), and the result equals
// a pass over the whole new text.
TEST(QoXMLContainerLexerTest, EnsureStyledGoesOnFromTheStyledEnd)
{
    Component c;
    c.window.accessor.SetText(sample.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
    c.window.accessor.Colourise(0, -1);
    std::vector<std::pair<long long, long long>> passes;
    lexer.onPassEnded = [&](long long start, long long end) { passes.emplace_back(start, end); };
    c.window.accessor.EnsureStyledTo(0, -1);
    EXPECT_TRUE(passes.empty()) << "the text was styled already";

    std::u16string text = sample;
    const std::u16string inserted = u"<e f='\u4e2d'>";
    const size_t at = text.find(u"<d>") + 3;
    text.insert(at, inserted);
    c.window.accessor.InsertText(static_cast<long long>(at), QoString(inserted.c_str()));
    const long long to = static_cast<long long>(at + inserted.size() + 1);
    c.window.accessor.EnsureStyledTo(0, to);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].first, static_cast<long long>(text.rfind(u'\n', at) + 1));
    EXPECT_GE(passes[0].second, to);

    c.window.accessor.EnsureStyledTo(0, -1);
    ExpectAWholePass(c, lexer, text);
    EXPECT_EQ(c.window.accessor.GetEndStyled(), static_cast<long long>(text.size()));
}

// Typing in the middle of a text, with the styles asked for as the typing help asks (up to the caret,
// inside its line) and as a paint asks (up to the start of the line after the next): a key changes the
// fold word of a line at most once and a letter in content changes none (a word written from half a
// line, or guessed for a line the pass did not reach, changed back at the next pass, and each change
// below the painted lines repainted the whole window). Afterwards every line's style and fold word
// equal a pass over the whole new text.
TEST(QoXMLContainerLexerTest, TypingChangesEachFoldWordOnceAndEndsAsAWholePass)
{
    std::u16string text = u"<r>\n";
    for (int i = 0; i < 30; ++i)
        text += u"  <c i='" + std::u16string(1, char16_t(u'a' + i % 26)) + u"'>\u00e9t\u00e9</c>\n";
    text += u"</r>\n";
    Component c;
    c.window.accessor.SetText(text.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
    c.window.accessor.Colourise(0, -1);
    std::vector<int> changed;
    c.window.Control()->Bind(wxEVT_STC_MODIFIED,
                             [&](wxStyledTextEvent& event)
                             {
                                 if ((event.GetModificationType() & wxSTC_MOD_CHANGEFOLD) != 0)
                                     changed.push_back(event.GetLine());
                                 event.Skip();
                             });

    struct Key
    {
        char16_t unit;
        bool foldsStay; // no fold word may change
    };
    const Key keys[] = {{u'x', true}, {u'\n', false}, {u'<', false}, {u'a', true}, {u'>', false}, {u'y', true}};
    size_t caret = text.find(u"  <c i='p'");
    for (const Key& key : keys)
    {
        SCOPED_TRACE(Utf8(std::u16string(1, key.unit)));
        changed.clear();
        text.insert(caret, 1, key.unit);
        c.window.accessor.InsertText(static_cast<long long>(caret), QoString(std::u16string(1, key.unit).c_str()));
        ++caret;
        c.window.accessor.EnsureStyledTo(0, static_cast<long long>(caret + 1));
        const long long line = c.window.accessor.LineFromPosition(static_cast<long long>(caret));
        c.window.accessor.EnsureStyledTo(0, c.window.accessor.PositionFromLine(line + 2));
        if (key.foldsStay)
        {
            EXPECT_TRUE(changed.empty()) << changed.size() << " changes, the first on line " << changed.front();
        }
        std::vector<int> once = changed;
        std::sort(once.begin(), once.end());
        EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end()) << "a fold word changed twice";
    }
    c.window.accessor.EnsureStyledTo(0, -1);
    ExpectAWholePass(c, lexer, text);
}

// After edits the pass styles the edited lines and stops at the first line start behind them where
// it arrives as the earlier pass left it (content, the same fold level and tag depth, no ">" before the
// next "<"): the rest keeps its styles, fold words and tags (moved by the edits), and the component
// counts the whole text as styled. Where the edit changes what follows (an element left open, a
// comment opened) the pass goes on as far as asked and no further. Either way the text ends as after
// a pass over the whole of it.
TEST(QoXMLContainerLexerTest, APassAfterEditsStopsWhereTheEarlierPassContinues)
{
    std::u16string base = u"<r>\n";
    for (int i = 0; i < 120; ++i)
        base += i % 40 == 7 ? std::u16string(u"  <c i='m'\n     j=\"\u4e2d\">t</c>\n")
                            : u"  <c i='" + std::u16string(1, char16_t(u'a' + i % 26)) + u"'>\u00e9t\u00e9</c>\n";
    base += u"</r>\n";
    struct Change
    {
        const char* what;
        size_t line;           // the edit's line (the first edit's)
        std::u16string insert; // inserted in front of the line's element, or
        size_t remove;         // units removed there
        size_t secondLine;     // 0, or the line of a second edit (a letter) before the pass
        bool stops;            // early: right after the edits, where they leave no tag open
    };
    const Change changes[] = {
        {"a letter", 30, u"x", 0, 0, true},
        {"a new line", 30, u"\n  ", 0, 0, true},
        {"an element on a line of its own", 30, u"<d/>\n  <e f='1'>g</e>\n  ", 0, 0, true},
        {"a line taken out", 30, u"", 19, 0, true},
        {"two edits, the second further down", 30, u"y", 0, 70, true},
        {"a letter before a start tag of two lines", 46, u"x", 0, 0, true},
        {"an element left open", 30, u"<d>", 0, 0, false},
        {"a comment opened", 30, u"<!--", 0, 0, false},
        {"a start tag taken apart", 30, u"", 6, 0, false},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        std::u16string text = base;
        Component c;
        c.window.accessor.SetText(text.c_str());
        QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
        c.window.accessor.Colourise(0, -1);
        ASSERT_EQ(c.window.accessor.GetEndStyled(), static_cast<long long>(text.size()));
        std::vector<std::pair<long long, long long>> passes;
        lexer.onPassEnded = [&](long long start, long long end) { passes.emplace_back(start, end); };

        const auto lineStart = [&](size_t line)
        {
            size_t at = 0;
            for (size_t i = 0; i < line; ++i)
                at = text.find(u'\n', at) + 1;
            return at;
        };
        const size_t at = lineStart(change.line) + 2;
        if (change.remove > 0)
        {
            text.erase(at, change.remove);
            c.window.accessor.ReplaceRange(QoString(), static_cast<long long>(at),
                                           static_cast<long long>(at + change.remove));
        }
        else
        {
            text.insert(at, change.insert);
            c.window.accessor.InsertText(static_cast<long long>(at), QoString(change.insert.c_str()));
        }
        if (change.secondLine > 0)
        {
            const size_t second = lineStart(change.secondLine) + 4;
            text.insert(second, u"z");
            c.window.accessor.InsertText(static_cast<long long>(second), QoString(u"z"));
        }
        // As a paint of the lines after the edits asks (lines of the new text).
        const size_t editEnd = at + (change.remove > 0 ? 0 : change.insert.size());
        const size_t last =
            std::max<size_t>(size_t(std::count(text.begin(), text.begin() + long(editEnd), u'\n')), change.secondLine);
        const long long asked = static_cast<long long>(lineStart(last + 8));
        c.window.accessor.EnsureStyledTo(0, asked);
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].first, static_cast<long long>(lineStart(change.line)));
        if (change.stops)
        {
            // Not beyond the line after the last edit's, unless that ends inside a tag.
            EXPECT_LE(passes[0].second, static_cast<long long>(lineStart(last + (change.line % 40 == 6 ? 8 : 2))));
            EXPECT_EQ(c.window.accessor.GetEndStyled(), static_cast<long long>(text.size()));
        }
        else
        {
            EXPECT_GE(passes[0].second, asked);
            EXPECT_LT(c.window.accessor.GetEndStyled(), static_cast<long long>(text.size()));
        }
        // Whatever is left is styled as a whole pass would style it.
        c.window.accessor.EnsureStyledTo(0, -1);
        ExpectAWholePass(c, lexer, text);
    }
}

// The plain lexer reports tags but writes no fold words, so the tag depth alone tells where a pass
// after an edit may stop. A start tag taken out in front of a long stretch without tags: the depth the
// earlier pass continued from after that stretch is the one its last tag left, inside the element,
// not the one before the pass; the pass does not stop there, and the end tag after the stretch is
// reported at its new depth, as a pass over the whole text reports it.
TEST(QoXMLContainerLexerTest, APassAfterEditsComparesTheDepthTheEarlierTagsLeft)
{
    std::u16string text = u"<r>\n  <a>x</a>\n  <d>\n";
    for (int i = 0; i < 80; ++i)
        text += std::u16string(2, u' ') + std::u16string(78, char16_t(u'a' + i % 26)) + u"\n";
    text += u"  </d>\n";
    for (int i = 0; i < 20; ++i)
        text += u"  <c>t</c>\n";
    text += u"</r>\n";
    Component c;
    c.window.accessor.SetText(text.c_str());
    QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerPlain, &c.lists);
    c.window.accessor.Colourise(0, -1);
    const size_t open = text.find(u"<d>");
    text.erase(open, 3);
    c.window.accessor.ReplaceRange(QoString(), static_cast<long long>(open), static_cast<long long>(open + 3));
    c.window.accessor.EnsureStyledTo(0, -1);

    MemoryLexerTarget memory(text);
    memory.LexAll(QoXMLLexerPlain);
    EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString());
    EXPECT_EQ(DescribeTagList(c.lists.Tags()), DescribeTagList(memory.lists.Tags()));
}

// A text of more than a megabyte is styled in pieces that start at line starts; wherever the pieces
// meet (here a line that starts inside a start tag, a comment or a CDATA section, as the padding of
// the first line moves them), the component ends up as after one pass over the whole text in memory.
TEST(QoXMLContainerLexerTest, ALongTextStyledInPiecesEqualsOnePass)
{
    const std::u16string block =
        u"<a x=\"1\"\n   y='2'>t &amp; \u00e9<!-- a\ncomment --><![CDATA[ x < y\n]]><b/></a>\n";
    // The first position where the two texts differ, or -1.
    const auto firstDifference = [](const std::string& a, const std::string& b) -> long long
    {
        const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return x == a.end() && y == b.end() ? -1 : static_cast<long long>(x - a.begin());
    };
    for (const size_t padding : {0, 47})
    {
        SCOPED_TRACE(padding);
        std::u16string text = u"<r>" + std::u16string(padding, u' ') + u"\n";
        while (text.size() < (size_t(1) << 20) + (size_t(1) << 17))
            text += block;
        text += u"</r>\n";
        Component c;
        c.window.accessor.SetText(QoString(text.c_str(), static_cast<long long>(text.size())));
        QoXMLContainerLexer lexer(c.window.accessor, QoXMLLexerFolding, &c.lists);
        c.window.accessor.Colourise(0, -1);

        MemoryLexerTarget memory(text);
        memory.LexAll(QoXMLLexerFolding);
        EXPECT_EQ(firstDifference(ComponentUnitStyles(lexer, c.window.Control()), memory.StyleString()), -1);
        EXPECT_EQ(c.lists.Tags().size(), memory.lists.Tags().size());
        EXPECT_TRUE(DescribeTagList(c.lists.Tags()) == DescribeTagList(memory.lists.Tags()));
        size_t foldDifferences = 0;
        for (size_t line = 0; line < memory.folds.size(); ++line)
            foldDifferences += c.window.Control()->GetFoldLevel(int(line)) != memory.folds[line];
        EXPECT_EQ(foldDifferences, 0u);
        EXPECT_EQ(c.window.accessor.GetEndStyled(), static_cast<long long>(text.size()));
    }
}

// The plain lexer writes no fold words; the variant reports no tags.
TEST(QoXMLContainerLexerTest, LexerKinds)
{
    for (int identifier : {QoXMLLexerPlain, QoXMLLexerVariant})
    {
        Component c;
        c.window.accessor.SetText(u"<a>\n<b/>\n</a>");
        QoXMLContainerLexer lexer(c.window.accessor, identifier, &c.lists);
        c.window.accessor.Colourise(0, -1);
        EXPECT_EQ(ComponentUnitStyles(lexer, c.window.Control()), "6165616657727");
        EXPECT_EQ(c.lists.Tags().empty(), identifier == QoXMLLexerVariant);
        EXPECT_EQ(c.window.Control()->GetFoldLevel(0) & SC_FOLDLEVELHEADERFLAG,
                  identifier == QoXMLLexerVariant ? SC_FOLDLEVELHEADERFLAG : 0);
    }
}

// The other lexers of the catalogue in the component: given their keyword lists as the
// configuration sends them, they style the component's text, and again after an edit in the middle,
// as each lexer styles the same text in memory (non-ASCII units included), with its fold words.
TEST(QoXMLContainerLexerTest, CataloguedLexersStyleTheComponentAsInMemory)
{
    using Lexing = void (*)(MemoryLexerTarget & target, const QoLexerKeywords& keywords);
    struct Case
    {
        int identifier;
        std::vector<std::string> lists;
        std::u16string text;
        std::u16string insert; // put in at the middle of the text
        Lexing lexing;
    };
    const Case cases[] = {
        {QoCSSLexerId,
         {"color margin", "hover"},
         u"a:hover, p.x {\n color: red; /* \u00e9 */\n mrgin: 0 }\r\n#i { margin: '\u4e2d' }\n",
         u"}\nb { color: blue;",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k) { QoCSSLexer::Lex(t, 0, t.GetLength(), 0, k); }},
        {QoXQueryLexerId,
         {"for in return let", "count"},
         u"(: \u00e9 :)\nfor $x in (1, 2)\nreturn <r a=\"{$x}\">{count($x)}</r>\n(# p \U0001F600 #) {1}",
         u"let $y := 'z' ",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k)
         { QoXQueryLexer::Lex(t, 0, t.GetLength(), 0, k); }},
        {QoJSONLexerId,
         {"true false null"},
         u"{\"\u00e9\": [1, true, null],\r\n \"o\": {\"k\": \"v\u4e2d\"}\n}",
         u"\"n\": false, ",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k) { QoJSONLexer::Lex(t, 0, t.GetLength(), k); }},
        {QoHaskellLexerId,
         {"where let", "map", "Int", "Eq", "Just"},
         u"{- \u00e9\n -}\nf :: Int -> Int\nf x = map x -- c\ng = \"s\u4e2d\" where",
         u"{- x -}",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k)
         {
             QoScriptLexers::ColouriseHaskell(t, 0, t.GetLength(), 0, k);
             QoScriptLexers::FoldHaskell(t, 0, t.GetLength());
         }},
        {QoXPath2LexerId,
         {"for in return", "count", "child"},
         u"for $a in child::b return count(@c) (: \u00e9 :)",
         u" $d ",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k)
         { QoXPathLexers::ColouriseXPath2(t, 0, t.GetLength(), 0, k); }},
        {QoIdentityPathLexerId,
         {},
         u".//a/b|c/@\u00e9",
         u"/x",
         [](MemoryLexerTarget& t, const QoLexerKeywords&)
         { QoXPathLexers::ColouriseIdentityPath(t, 0, t.GetLength(), 0); }},
        {QoSqlColumnTypeLexerId,
         {"int", "varchar nvarchar", "decimal", "float"},
         u"varchar(max)",
         u"",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k)
         { QoScriptLexers::ColouriseSqlColumnType(t, k); }},
        {QoSqlOptionListLexerId,
         {"primary unique", "asc desc key"},
         u"primary key unique \u00e9 primary",
         u" asc",
         [](MemoryLexerTarget& t, const QoLexerKeywords& k)
         { QoScriptLexers::ColouriseSqlOptionList(t, 0, t.GetLength(), k); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        Component component;
        ScintillaAccessor& accessor = component.window.accessor;
        accessor.SetText(c.text.c_str());
        QoXMLContainerLexer lexer(accessor, c.identifier, &component.lists);
        QoLexerKeywords keywords;
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            lexer.SetKeywords(int(i), c.lists[i]);
            keywords.Set(i, std::u16string(c.lists[i].begin(), c.lists[i].end()));
        }
        std::u16string text = c.text;
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
            {
                const size_t at = text.size() / 2;
                text.insert(at, c.insert);
                accessor.InsertText(static_cast<long long>(at), QoString(c.insert.c_str()));
            }
            accessor.Colourise(0, -1);
            MemoryLexerTarget memory(text);
            c.lexing(memory, keywords);
            const std::string styles = memory.StyleString();
            ASSERT_NE(std::string::npos, styles.find_first_not_of('0')) << "a text the lexer colours";
            EXPECT_EQ(ComponentUnitStyles(lexer, component.window.Control()), styles) << Utf8(text);
            for (size_t line = 0; line < memory.folds.size(); ++line)
                EXPECT_EQ(component.window.Control()->GetFoldLevel(int(line)), memory.folds[line])
                    << "line " << line;
        }
    }
}

// A VB text: the component's VB lexer colours it with its own fold off, and after the paint the
// program's keyword fold gives the fold words; an edit is folded again at the next paint.
TEST(QoXMLContainerLexerTest, TheVBFoldFollowsTheComponentsColouring)
{
    for (int identifier : {8, 28})
    {
        SCOPED_TRACE(identifier);
        Component c;
        wxStyledTextCtrl* control = c.window.Control();
        ScintillaAccessor& accessor = c.window.accessor;
        accessor.SetText(u"Sub A()\n  Exit Sub\nEnd Sub\nFunction \u00e9()\nEnd Function\n");
        QoXMLContainerLexer lexer(accessor, identifier, nullptr);
        control->SetKeyWords(0, "sub end function exit dim");
        EXPECT_EQ(identifier, control->GetLexer());
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
                accessor.InsertText(0, QoString(u"Function B()\n"));
            control->Refresh();
            control->Update();
            QoPumpFor(50);
            ASSERT_EQ(accessor.GetEndStyled(), accessor.GetTextLength()) << "painted";
            std::u16string text(accessor.GetText().View());
            MemoryLexerTarget memory(text);
            lexer.GetStyles(0, lexer.GetLength(), memory.styles.data());
            ASSERT_NE(std::string::npos, memory.StyleString().find('3')) << "keywords coloured";
            QoScriptLexers::FoldVB(memory, 0, memory.GetLength());
            for (size_t line = 0; line < memory.folds.size(); ++line)
                EXPECT_EQ(control->GetFoldLevel(int(line)), memory.folds[line]) << "line " << line;
            EXPECT_NE(0, control->GetFoldLevel(pass) & SC_FOLDLEVELHEADERFLAG) << "the sub opens";
            EXPECT_EQ(0, control->GetFoldLevel(pass + 1) & SC_FOLDLEVELHEADERFLAG)
                << "exit sub opens nothing";
        }
    }
}
} // namespace
