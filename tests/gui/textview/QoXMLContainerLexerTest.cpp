#include "gui/textview/lexers/QoXMLContainerLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/ScintillaAccessorIndex.h"
#include "gui/textview/lexers/QoXMLLexer.h"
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
} // namespace
