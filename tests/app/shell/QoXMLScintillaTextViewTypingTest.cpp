// The text view's typing help with real keys (the X server's input) in a document frame of the
// program's own process: each case a text with its caret, the keys, and the text and caret after.

#include <gtest/gtest.h>

#include <map>

#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "platform/mfc/WinApp.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{

// Both texts need a "|" of their own, because Run looks it up and erases it without testing that
// it was found. The first one in the text counts, so a case cannot use "|" as content ahead of its
// caret.
struct TypingCase
{
    const char* what;
    std::u16string before; // "|" marks the caret
    std::vector<TypedKey> keys;
    std::u16string after;
};

} // namespace

// Run drives a case from start to end: Open gives a focused view on a new document, the keys are
// typed, and the view is polled until it shows the expected state. Tests change the settings
// object between calls of Run, so the order of those assignments and calls matters.
class TypingTest : public TextViewFrameFixture
{
protected:
    TypingTest() : TextViewFrameFixture(u"TypingTest", 800, 600) {}

    // Returns null when no frame opens or when its active view is of another type, and Run turns
    // that into a failed assertion.
    QoXMLScintillaTextView* Open(const std::u16string& text)
    {
        CloseEarlierDocuments();
        CFrameWnd* frame = OpenTextFrame(text, u"typing.rdf");
        if (frame == nullptr)
            return nullptr;
        auto* view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        if (view == nullptr)
            return nullptr;
        // The keys arrive as real input, which goes to the focused window, so the control takes
        // the focus before the caret is placed and the keys are typed.
        FocusTextControl(view);
        return view;
    }

    // Opens the text, puts the caret at the "|", types the keys and compares text and caret.
    void Run(const TypingCase& c)
    {
        // The trace names the case in each failure message. A failed ASSERT below leaves only Run,
        // so the loops in the tests go on with the next case.
        SCOPED_TRACE(c.what);
        std::u16string text = c.before;
        // The marker's index is the caret position once the marker is erased: in "<r>\n<|\n</r>\n"
        // it is 5, just behind the second "<".
        const size_t caret = text.find(u'|');
        text.erase(caret, 1);
        QoXMLScintillaTextView* view = Open(text);
        ASSERT_NE(nullptr, view);
        PlaceCaret(view, caret);
        // The keys of a US layout that give these characters with Shift.
        static const std::map<int, int> shifted = {{'?', '/'}, {'%', '5'}, {'>', '.'}, {'<', ','}};
        TypeKeys(c.keys, shifted, false);
        std::u16string expected = c.after;
        const size_t expectedCaret = expected.find(u'|');
        expected.erase(expectedCaret, 1);
        // With the caret written into the string, one comparison covers both text and position,
        // and a failure shows both.
        const std::string want = TextWithCaret(expected, static_cast<long long>(expectedCaret));
        std::string got;
        // Input is handled while events are pumped, so the state is read again and again, for up
        // to 3000 ms. After a timeout, got still holds the last state read, and the comparison
        // below reports it.
        QoPumpUntil(
            [&]
            {
                got = TextWithCaret(std::u16string(view->GetText().View()), view->GetCurrentPos());
                return got == want;
            },
            3000);
        EXPECT_EQ(want, got);
    }

    // As a fixture member it is built anew for each test, before SetUp, and lasts until after
    // TearDown.
    SettingsSandbox sandbox;
};

TEST_F(TypingTest, PairsSlashCollapseEndTagsAndComments)
{
    QoXMLTextViewSettings* settings = GetXMLTextViewSettings();
    settings->autoCompleteInTextView = true;
    // For "/" the result depends on what follows the caret. In "<a|></a>" the matching end tag
    // goes and "<a/|>" is left, while "</b>" stays because it names another element. In "<a|</a>"
    // the end tag shrinks to its ">", which again gives "<a/|>".
    const std::vector<TypingCase> cases = {
        {"'<?' pairs", u"<r>\n<|\n</r>\n", {{'?'}}, u"<r>\n<?|?>\n</r>\n"},
        {"'<%' pairs", u"<r>\n<|\n</r>\n", {{'%'}}, u"<r>\n<%|%>\n</r>\n"},
        {"'?' elsewhere is plain", u"<r>a|</r>\n", {{'?'}}, u"<r>a?|</r>\n"},
        {"'/' before the '>' of a start tag with its empty end tag",
         u"<r><a|></a></r>\n",
         {{'/'}},
         u"<r><a/|></r>\n"},
        {"'/' with an attribute", u"<r><a x=\"1\"|></a></r>\n", {{'/'}}, u"<r><a x=\"1\"/|></r>\n"},
        {"'/' before another element's end tag", u"<r><a|></b></r>\n", {{'/'}}, u"<r><a/|></b></r>\n"},
        {"'/' on the end tag's '</' after the name", u"<r><a|</a></r>\n", {{'/'}}, u"<r><a/|></r>\n"},
        {"'>' adds the end tag", u"<r>\n<a|\n</r>\n", {{'>'}}, u"<r>\n<a>|</a>\n</r>\n"},
        {"'>' after attributes", u"<r>\n<a x='>'|\n</r>\n", {{'>'}}, u"<r>\n<a x='>'>|</a>\n</r>\n"},
        {"'>' where the end tag follows adds none", u"<r><a|</a></r>\n", {{'>'}}, u"<r><a>|</a></r>\n"},
        {"'>' of an empty-element tag adds none", u"<r><a/|</r>\n", {{'>'}}, u"<r><a/>|</r>\n"},
        {"'>' of an end tag adds none", u"<r><a></a|\n</r>\n", {{'>'}}, u"<r><a></a>|\n</r>\n"},
        {"inside a comment '<' and '>' are plain",
         u"<r><!-- |--></r>\n",
         {{'<'}, {'b'}, {'>'}},
         u"<r><!-- <b>|--></r>\n"},
        {"Enter keeps a tab and two spaces",
         u"<r>\n\t  <a/>|\n</r>\n",
         {{WXK_RETURN}},
         u"<r>\n\t  <a/>\n\t  |\n</r>\n"},
        {"Enter without indentation", u"<r>|</r>\n", {{WXK_RETURN}}, u"<r>\n|</r>\n"},
        {"Ctrl+K inserts an empty comment", u"<r>|</r>\n", {{'K', wxMOD_CONTROL}}, u"<r><!--|--></r>\n"},
        {"Ctrl+K twice takes it out",
         u"<r>|</r>\n",
         {{'K', wxMOD_CONTROL}, {'K', wxMOD_CONTROL}},
         u"<r>|</r>\n"},
        {"Ctrl+K in a comment uncomments", u"<r><!--a|b--></r>\n", {{'K', wxMOD_CONTROL}}, u"<r>a|b</r>\n"},
        {"Alt+Up over a sibling",
         u"<r>\n <a/>\n <b|/>\n</r>\n",
         {{WXK_UP, wxMOD_ALT}},
         u"<r>\n <b|/>\n <a/>\n</r>\n"},
        {"Alt+Up on the first child stays",
         u"<r>\n <a|/>\n <b/>\n</r>\n",
         {{WXK_UP, wxMOD_ALT}},
         u"<r>\n <a|/>\n <b/>\n</r>\n"},
        {"Alt+Down over a sibling",
         u"<r>\n <a|/>\n <b/>\n</r>\n",
         {{WXK_DOWN, wxMOD_ALT}},
         u"<r>\n <b/>\n <a|/>\n</r>\n"},
        {"Alt+Down onto a last line without line end",
         u"<a|/>\n<b/>",
         {{WXK_DOWN, wxMOD_ALT}},
         u"<b/>\n<a|/>\n"},
    };
    for (const TypingCase& c : cases)
        Run(c);

    // With the setting off, the first text of the list gets just the typed "?", without the
    // closing "?>", and ">" brings no end tag.
    settings->autoCompleteInTextView = false;
    Run({"'<?' with the typing help off", u"<r>\n<|\n</r>\n", {{'?'}}, u"<r>\n<?|\n</r>\n"});
    Run({"'>' with the typing help off", u"<r>\n<a|\n</r>\n", {{'>'}}, u"<r>\n<a>|\n</r>\n"});
    settings->autoCompleteInTextView = true;
}

TEST_F(TypingTest, BackspaceTakesAnIndentationUnitOfSpaces)
{
    QoXMLTextViewSettings* settings = GetXMLTextViewSettings();
    settings->useTabs = false;
    settings->tabWidth = 4;
    // With a width of 4, eight leading spaces become four and then none. Three spaces are less
    // than a full unit, so one goes and two stay. Behind the "x" the spaces are no indentation, so
    // five become four.
    const std::vector<TypingCase> cases = {
        {"after eight spaces", u"<r>\n        |<a/>\n</r>\n", {{WXK_BACK}}, u"<r>\n    |<a/>\n</r>\n"},
        {"twice", u"<r>\n        |\n</r>\n", {{WXK_BACK}, {WXK_BACK}}, u"<r>\n|\n</r>\n"},
        {"after three spaces one unit", u"<r>\n   |\n</r>\n", {{WXK_BACK}}, u"<r>\n  |\n</r>\n"},
        {"after text one unit", u"<r>\n  x     |\n</r>\n", {{WXK_BACK}}, u"<r>\n  x    |\n</r>\n"},
    };
    for (const TypingCase& c : cases)
        Run(c);
    // With tabs on, the same eight spaces lose just one, although the width is still 4.
    settings->useTabs = true;
    Run({"with tabs one unit", u"<r>\n        |\n</r>\n", {{WXK_BACK}}, u"<r>\n       |\n</r>\n"});
}

// After ">" the text is "<a>|</a>", and one Ctrl+Z has to leave "<a>|". If the typed character and
// the added end tag were a single undo step, "<a|" would be left.
TEST_F(TypingTest, TypedUndoIsOneStepPerHelp)
{
    // The end tag that ">" adds goes with one Ctrl+Z, the ">" with the next.
    Run({"'>' then Ctrl+Z", u"<r>\n<a|\n</r>\n", {{'>'}, {'Z', wxMOD_CONTROL}}, u"<r>\n<a>|\n</r>\n"});
}
