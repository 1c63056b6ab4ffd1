// The text commands over a real editing component: the XML comment toggle coloured by the program's
// XML lexer, the nesting XQuery toggle over comment styles set by hand, the word that "Find next"
// takes at the caret, and the fold-block moves of Alt+Up and Alt+Down.

#include "gui/textview/ScintillaTextCommands.h"

#include <gtest/gtest.h>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoXMLContainerLexer.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace
{
// Text with "|" for the caret, or "[" and "]" around a selection.
struct CommandMarked
{
    // The text without its marks. Both offsets below count UTF-16 units in it, and a bare caret
    // has start equal to end.
    std::u16string text;
    Sci_Position start = 0;
    Sci_Position end = 0;
};

// Needs a "|" or a "[" and "]" pair in the text: with none, find gives npos and erase throws
// std::out_of_range. A "|" is looked for first, and brackets are then left in the text.
CommandMarked CommandParse(std::u16string marked)
{
    CommandMarked out;
    const size_t caret = marked.find(u'|');
    if (caret != std::u16string::npos)
    {
        marked.erase(caret, 1);
        out.start = out.end = static_cast<Sci_Position>(caret);
    }
    else
    {
        const size_t open = marked.find(u'[');
        marked.erase(open, 1);
        // Searched only after "[" is out, so the offset already fits the unmarked text: "[ab]cd"
        // becomes "ab]cd" and close is 2, the end of "ab".
        const size_t close = marked.find(u']');
        marked.erase(close, 1);
        out.start = static_cast<Sci_Position>(open);
        out.end = static_cast<Sci_Position>(close);
    }
    out.text = marked;
    return out;
}

std::u16string CommandText(ScintillaAccessor& accessor)
{
    return std::u16string(accessor.GetText().View());
}

// Cuts each unit to one char so that a failed comparison prints readably. Good for ASCII texts
// only: U+0161 and "a" would come out the same.
std::string CommandNarrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

struct CommandXMLEditor
{
    // The lexer has to exist before Colourise runs over the whole text (0 to -1), so that the
    // styles are in place when a test calls a command. The selection is set last, on the finished
    // text.
    explicit CommandXMLEditor(const CommandMarked& m)
    {
        window.accessor.SetText(m.text.c_str());
        lexer = std::make_unique<QoXMLContainerLexer>(window.accessor, QoXMLLexerFolding, &lists);
        window.accessor.Colourise(0, -1);
        window.accessor.SetSel(m.start, m.end);
    }
    // Members go in reverse order, so the lexer is destroyed before the lists and the window whose
    // accessor it was given. Keep it declared last.
    ScintillaTestWindow window;
    QoDocumentLists lists;
    std::unique_ptr<QoXMLContainerLexer> lexer;
};
} // namespace

TEST(ScintillaTextCommands, XMLCommentToggle)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        std::u16string after; // with "|" where the caret ends, when it matters
    };
    // XML comments do not nest, so a selection that spans one is wrapped in pieces: "x ", then the
    // old comment untouched, then " y". The text "a-" gets a space before the closer because XML
    // forbids a comment that ends in "--->". In the first row the caret goes from 7 to 3, as the
    // four units of "<!--" before it disappear.
    const std::vector<Case> cases = {
        {"caret in a comment's text", u"a<!-- x| -->b", u"a x| b"},
        {"caret on the closer's first dash", u"a<!-- x |-->b", u"a x b"},
        {"caret on the closer's last dash", u"a<!-- x --|>b", u"a x b"},
        {"four after the comment text: an empty comment", u"a<!-- x -->|b", u"a<!-- x --><!--|-->b"},
        {"plain text without selection", u"ab|cd", u"ab<!--|-->cd"},
        {"an empty comment beside the caret goes", u"ab<!--|-->cd", u"abcd"},
        {"plain, comment, plain", u"[x <!--c--> y]", u"<!--x --><!--c--><!-- y-->"},
        {"a selection whose fourth unit is in a comment uncomments it", u"[<!--c--> y]", u"c y"},
        {"selection from plain text into a comment", u"[ab<!--c-->]", u"<!--ab--><!--c-->"},
        {"a selection ending in '-'", u"[a-]b", u"<!--a- -->b"},
        {"an element commented", u"<r>[<a/>]</r>", u"<r><!--<a/>--></r>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CommandMarked m = CommandParse(c.before);
        CommandXMLEditor editor(m);
        QoToggleXMLComment(editor.window.accessor, m.start, m.end);
        // A result without "|" must not go through CommandParse, which would throw. Its offsets
        // stay 0 and mean nothing, hence the second test for "|" before the caret is compared.
        const CommandMarked expected =
            c.after.find(u'|') != std::u16string::npos ? CommandParse(c.after) : CommandMarked{c.after};
        EXPECT_EQ(CommandNarrow(expected.text), CommandNarrow(CommandText(editor.window.accessor)));
        if (c.after.find(u'|') != std::u16string::npos)
        {
            EXPECT_EQ(expected.start, editor.window.accessor.GetCurrentPos());
        }
        // Each toggle is one undo step back to the original.
        if (CommandText(editor.window.accessor) != m.text)
        {
            // The row with two plain runs gets markers in four places, so a single Undo that
            // restores the text shows they were grouped.
            editor.window.accessor.Undo();
            EXPECT_EQ(CommandNarrow(m.text), CommandNarrow(CommandText(editor.window.accessor)));
        }
    }
}

TEST(ScintillaTextCommands, XMLCommentToggleTwiceRestoresTheText)
{
    CommandXMLEditor editor(CommandParse(u"<r>|</r>"));
    ScintillaAccessor& a = editor.window.accessor;
    QoToggleXMLComment(a, 3, 3);
    EXPECT_EQ("<r><!----></r>", CommandNarrow(CommandText(a)));
    // The caret is read again because the first toggle moved it from 3 to 7, between the new
    // opener and closer. Passing 3 again would ask about the place before the comment.
    QoToggleXMLComment(a, a.GetCurrentPos(), a.GetCurrentPos());
    EXPECT_EQ("<r></r>", CommandNarrow(CommandText(a)));
}

namespace
{
// Marks "(:" ... ":)" with nesting as style 17, everything else 0, as the XQuery lexer does.
void CommandStyleXQuery(ScintillaAccessor& a)
{
    const std::u16string text = CommandText(a);
    // One style per UTF-16 unit, while the styling messages below count bytes of the UTF-8
    // document. The two agree only for ASCII text.
    std::string styles(text.size(), '\0');
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // At the last unit compare sees a single character and cannot match, so styles[i + 1]
        // stays in range.
        if (text.compare(i, 2, u"(:") == 0)
        {
            ++depth;
            styles[i] = styles[i + 1] = char(QoXQueryCommentStyle);
            // Steps over the colon, so that in "(:)" it is not used a second time as the start of
            // ":)".
            ++i;
            continue;
        }
        // Outside a comment ":)" is plain text, which also keeps depth from going below 0.
        if (depth > 0 && text.compare(i, 2, u":)") == 0)
        {
            --depth;
            styles[i] = styles[i + 1] = char(QoXQueryCommentStyle);
            ++i;
            continue;
        }
        // In "x (: a (: b :) c :) y" units 2 to 18 form one unbroken run of the comment style, so
        // the style alone does not show where the inner comment begins.
        styles[i] = depth > 0 ? char(QoXQueryCommentStyle) : 0;
    }
    a.Send(SCI_STARTSTYLING, 0, 0);
    a.Send(SCI_SETSTYLING, styles.size(), 0);
    for (size_t i = 0; i < styles.size(); ++i)
    {
        // SETSTYLING works from the position that STARTSTYLING sets, so the pair is sent for each
        // unit.
        a.Send(SCI_STARTSTYLING, i, 0);
        a.Send(SCI_SETSTYLING, 1, styles[i]);
    }
}
} // namespace

TEST(ScintillaTextCommands, XQueryCommentToggleNests)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        std::u16string after;
    };
    // Only the innermost pair around the caret goes. From the outer text the inner "(: b :)"
    // survives and the caret moves from 6 to 4; from the inner text the outer pair survives.
    const std::vector<Case> cases = {
        {"outer text of a nested comment", u"x (: a| (: b :) c :) y", u"x  a| (: b :) c  y"},
        {"inside the inner comment", u"x (: a (: b| :) c :) y", u"x (: a  b  c :) y"},
        {"plain text, no selection", u"ab|cd", u"ab(::)cd"},
        {"a selection", u"[ab]cd", u"(:ab:)cd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CommandMarked m = CommandParse(c.before);
        ScintillaTestWindow window;
        // Lexer 0 is Scintilla's container lexer: the component does no colouring itself and
        // leaves the styles set by hand alone.
        window.accessor.Send(SCI_SETLEXER, 0, 0);
        window.accessor.SetText(m.text.c_str());
        // Follows SetText, since the styles are worked out from the text now in the window and
        // belong to its positions.
        CommandStyleXQuery(window.accessor);
        window.accessor.SetSel(m.start, m.end);
        QoToggleXQueryComment(window.accessor, m.start, m.end);
        const bool withCaret = c.after.find(u'|') != std::u16string::npos;
        const CommandMarked expected = withCaret ? CommandParse(c.after) : CommandMarked{c.after};
        EXPECT_EQ(CommandNarrow(expected.text), CommandNarrow(CommandText(window.accessor)));
        if (withCaret)
        {
            EXPECT_EQ(expected.start, window.accessor.GetCurrentPos());
        }
    }
    // The plain-text row above has no caret mark, so the caret is checked here: "ab" at 1 becomes
    // "a(::)b", and the caret moves on by the two units of "(:".
    ScintillaTestWindow window;
    window.accessor.Send(SCI_SETLEXER, 0, 0);
    window.accessor.SetText(u"ab");
    CommandStyleXQuery(window.accessor);
    QoToggleXQueryComment(window.accessor, 1, 1);
    EXPECT_EQ(3, window.accessor.GetCurrentPos()) << "between the two colons";
}

TEST(ScintillaTextCommands, FindWordAtCaret)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        std::u16string word;
    };
    // Without a selection the word grows both ways from the caret. A colon, a space, "<" or "/"
    // ends it, as does the end of the text, but a hyphen or an underscore does not. A selection
    // may hold a space, yet stops at the first line end.
    const std::vector<Case> cases = {
        {"local part of a prefixed name", u"<rdf:ab|out x>\n", u"about"},
        {"a hyphen stays in the name", u"<my-na|me/>\n", u"my-name"},
        {"an underscore too", u" a_|b c\n", u"a_b"},
        {"last line without a delimiter after the caret", u"x\nab|cd", u"abcd"},
        {"the selection as it is", u"<[a b]>\n", u"a b"},
        {"a selection cut before its CR LF", u"[ab\r\ncd]", u"ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CommandMarked m = CommandParse(c.text);
        ScintillaTestWindow window;
        window.accessor.SetText(m.text.c_str());
        window.accessor.SetSel(m.start, m.end);
        EXPECT_EQ(CommandNarrow(c.word),
                  CommandNarrow(std::u16string(QoFindWordAtCaret(window.accessor).View())));
    }
}

TEST(ScintillaTextCommands, FoldBlockMoves)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        bool up;
        // Needs a "|" in every row, also where nothing moves, because it is parsed without a check
        // and the caret is compared each time.
        std::u16string after;
        bool moved;
    };
    // The caret travels with its block: in the first row it goes from 25 to 7, back over the 18
    // units of the three lines of "a". In the last row the text grows from 9 to 10 units, since
    // "<b/>" needs a line end once another line follows it.
    const std::vector<Case> cases = {
        {"up past a sibling with children", u"<r>\n <a>\n  <c/>\n </a>\n <b|/>\n</r>\n", true,
         u"<r>\n <b|/>\n <a>\n  <c/>\n </a>\n</r>\n", true},
        {"the first child stays", u"<r>\n <a|/>\n <b/>\n</r>\n", true, u"<r>\n <a|/>\n <b/>\n</r>\n", false},
        {"down past a sibling", u"<r>\n <a|/>\n <b/>\n</r>\n", false, u"<r>\n <b/>\n <a|/>\n</r>\n", true},
        {"a block with children moves whole", u"<r>\n <a|>\n  <c/>\n </a>\n <b/>\n</r>\n", false,
         u"<r>\n <b/>\n <a|>\n  <c/>\n </a>\n</r>\n", true},
        {"the last child does not pass its parent's end tag", u"<r>\n <a/>\n <b|/>\n</r>\n", false,
         u"<r>\n <a/>\n <b|/>\n</r>\n", false},
        {"an end tag's line does not move", u"<r>\n <a>\n </a|>\n <b/>\n</r>\n", true,
         u"<r>\n <a>\n </a|>\n <b/>\n</r>\n", false},
        {"last line without line end gets one", u"<a|/>\n<b/>", false, u"<b/>\n<a|/>\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CommandMarked m = CommandParse(c.before);
        CommandXMLEditor editor(m);
        ScintillaAccessor& a = editor.window.accessor;
        EXPECT_EQ(c.moved, QoMoveFoldBlock(a, c.up));
        const CommandMarked expected = CommandParse(c.after);
        EXPECT_EQ(CommandNarrow(expected.text), CommandNarrow(CommandText(a)));
        EXPECT_EQ(expected.start, a.GetCurrentPos());
        // A refused move has made no step of its own, so an Undo there would not test the command.
        if (c.moved)
        {
            a.Undo();
            EXPECT_EQ(CommandNarrow(m.text), CommandNarrow(CommandText(a))) << "one undo step";
        }
    }
}
