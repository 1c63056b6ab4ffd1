// The text view's completion lists with real keys (the X server's input) in a document frame of the
// program's own process: a text with its caret, the keys, and the text and caret after; where the
// list opens and that the editor keeps the focus.

#include <gtest/gtest.h>

#include <map>

#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "platform/mfc/WinApp.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
using Key = TypedKey;

// The language the view is given: 1 XML, 2 XQuery, 9 CSS; dtd makes the document a DTD.
struct CompletionCase
{
    const char* what;
    int language;
    bool dtd;
    std::u16string before; // "|" marks the caret
    std::vector<Key> keys;
    std::u16string after;
};
} // namespace

class CompletionTest : public TextViewFrameFixture
{
protected:
    CompletionTest() : TextViewFrameFixture(u"CompletionTest", 800, 600) {}

    // Gives null when no frame opens or its active view is of another class, and the caller's
    // ASSERT reports it. Language 1 is left as the frame opened it; the others are set on the
    // view.
    QoXMLScintillaTextView* Open(const std::u16string& text, int language, bool dtd)
    {
        CloseEarlierDocuments();
        CFrameWnd* frame = OpenTextFrame(text, dtd ? u"typing.dtd" : u"typing.rdf", dtd ? 1 : 0);
        if (frame == nullptr)
            return nullptr;
        auto* view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        if (view == nullptr)
            return nullptr;
        if (language != 1)
            view->SetTextLanguage(language, false, false);
        // The keys are real input and go to the window that has the keyboard, so the control needs
        // the focus before they are typed.
        FocusTextControl(view);
        return view;
    }

    QoXMLScintillaTextView* Prepare(const CompletionCase& c)
    {
        std::u16string text = c.before;
        // The mark's index is the caret position once the mark is erased: "p { c| }" gives 5. The
        // text must hold a mark, since find gives npos without one and erase then throws.
        const size_t caret = text.find(u'|');
        text.erase(caret, 1);
        QoXMLScintillaTextView* view = Open(text, c.language, c.dtd);
        if (view == nullptr)
            return nullptr;
        PlaceCaret(view, caret);
        return view;
    }

    void Type(const std::vector<Key>& keys)
    {
        // The keys of a US layout that give these characters with Shift.
        static const std::map<int, int> shifted = {{'<', ','}, {'>', '.'}, {'!', '1'}, {'$', '4'},
                                                   {':', ';'}, {'(', '9'}, {'%', '5'}};
        TypeKeys(keys, shifted, true);
    }

    void Expect(QoXMLScintillaTextView* view, std::u16string expected)
    {
        const size_t caret = expected.find(u'|');
        expected.erase(caret, 1);
        const std::string want = TextWithCaret(expected, static_cast<long long>(caret));
        std::string got;
        // The keys arrive through the X server some time after they are sent, so the text is
        // polled for up to 3 seconds until it matches. got keeps the last state read, and the
        // comparison afterwards prints it if the time ran out.
        QoPumpUntil(
            [&]
            {
                got = TextWithCaret(std::u16string(view->GetText().View()), view->GetCurrentPos());
                return got == want;
            },
            3000);
        EXPECT_EQ(want, got);
    }

    void Run(const CompletionCase& c)
    {
        SCOPED_TRACE(c.what);
        QoXMLScintillaTextView* view = Prepare(c);
        // A failed ASSERT leaves this function and not the loop that calls it, so the other cases
        // still run.
        ASSERT_NE(nullptr, view);
        Type(c.keys);
        Expect(view, c.after);
    }

    static bool ListShown(QoXMLScintillaTextView* view)
    {
        return view->GetCompletionList() != nullptr && view->GetCompletionList()->IsShown();
    }

    SettingsSandbox sandbox;
};

// The text tells whether a list was open: Enter takes an entry from one and breaks the line
// without one. That is how the cases with Escape, with the caret leaving the word and with "<!-"
// show that no list was there.
TEST_F(CompletionTest, ListsPickedByKeys)
{
    // Switched on before the first frame opens, since cases below expect a list from typing alone.
    GetXMLTextViewSettings()->autoCompleteInTextView = true;
    // The DTD list is ATTLIST, ELEMENT, ENTITY, NOTATION. After "<!" nothing is selected, so two
    // Downs end on ELEMENT and the first Enter just selects ATTLIST. N selects NOTATION, and Up
    // goes from there to ENTITY. A page is the four rows less one, so Page Down reaches NOTATION.
    // In XQuery a bare "$" also needs two Enters; the variable is followed by a blank, and a
    // function by parentheses with the caret between them.
    const std::vector<CompletionCase> cases = {
        // The declaration keywords of a DTD.
        {"'<!' and a letter, Enter takes the match", 1, true, u"|\n",
         Chars("<!E") + std::vector<Key>{{WXK_RETURN}}, u"<!ELEMENT|\n"},
        {"two letters, Tab takes the match", 1, true, u"|\n", Chars("<!EN") + std::vector<Key>{{WXK_TAB}},
         u"<!ENTITY|\n"},
        {"lower case matches ignoring case", 1, true, u"|\n", Chars("<!no") + std::vector<Key>{{WXK_RETURN}},
         u"<!NOTATION|\n"},
        {"a space takes the keyword and goes in after it", 1, true, u"|\n", Chars("<!A "), u"<!ATTLIST |\n"},
        {"Enter with nothing selected selects the first, the next takes it", 1, true, u"|\n",
         Chars("<!") + std::vector<Key>{{WXK_RETURN}, {WXK_RETURN}}, u"<!ATTLIST|\n"},
        {"Down twice from nothing", 1, true, u"|\n",
         Chars("<!") + std::vector<Key>{{WXK_DOWN}, {WXK_DOWN}, {WXK_RETURN}}, u"<!ELEMENT|\n"},
        {"Up from the match", 1, true, u"|\n", Chars("<!N") + std::vector<Key>{{WXK_UP}, {WXK_RETURN}},
         u"<!ENTITY|\n"},
        {"Page Down goes a page less one row", 1, true, u"|\n",
         Chars("<!") + std::vector<Key>{{WXK_PAGEDOWN}, {WXK_RETURN}}, u"<!NOTATION|\n"},
        {"Page Up to the top", 1, true, u"|\n", Chars("<!N") + std::vector<Key>{{WXK_PAGEUP}, {WXK_RETURN}},
         u"<!ATTLIST|\n"},
        {"the rest of the word goes", 1, true, u"<!|LEM\n", Chars("E") + std::vector<Key>{{WXK_RETURN}},
         u"<!ELEMENT|\n"},
        {"Escape closes, Enter is a line break then", 1, true, u"|\n",
         Chars("<!E") + std::vector<Key>{{WXK_ESCAPE}, {WXK_RETURN}}, u"<!E\n|\n"},
        {"the caret leaving the word closes", 1, true, u"|\n",
         Chars("<!E") + std::vector<Key>{{WXK_LEFT}, {WXK_LEFT}, {WXK_RETURN}}, u"<\n|!E\n"},
        {"Left inside the word keeps it", 1, true, u"|\n",
         Chars("<!EL") + std::vector<Key>{{WXK_LEFT}, {WXK_RETURN}}, u"<!ELEMENT|\n"},
        {"a comment start offers nothing", 1, true, u"|\n", Chars("<!-") + std::vector<Key>{{WXK_RETURN}},
         u"<!-\n|\n"},
        {"no keywords outside a DTD", 1, false, u"<r>\n|\n</r>\n",
         Chars("<!E") + std::vector<Key>{{WXK_RETURN}}, u"<r>\n<!E\n|\n</r>\n"},
        // XQuery: variables as they are typed, keywords and functions on request.
        {"a variable of the text", 2, false, u"let $total := 1 return |",
         Chars("$") + std::vector<Key>{{WXK_RETURN}, {WXK_RETURN}}, u"let $total := 1 return $total |"},
        {"a function on Ctrl+Space", 2, false, u"let $a := 1 return conc|",
         std::vector<Key>{{' ', wxMOD_CONTROL}, {WXK_RETURN}}, u"let $a := 1 return concat(|)"},
        {"a keyword on Ctrl+Space", 2, false, u"for $a in 1 ret|",
         std::vector<Key>{{' ', wxMOD_CONTROL}, {WXK_RETURN}}, u"for $a in 1 return|"},
        {"without Ctrl+Space no keyword list", 2, false, u"for $a in 1 |",
         Chars("ret") + std::vector<Key>{{WXK_RETURN}}, u"for $a in 1 ret\n|"},
        // CSS: property names, pseudo-classes and units by the style being typed.
        {"a property name", 9, false, u"p { c| }", Chars("o") + std::vector<Key>{{WXK_RETURN}},
         u"p { color| }"},
        {"a pseudo-class", 9, false, u"a|  { }", Chars(":ho") + std::vector<Key>{{WXK_RETURN}},
         u"a:hover|  { }"},
        {"a unit after digits", 9, false, u"p { width: 12| }", Chars("px") + std::vector<Key>{{WXK_RETURN}},
         u"p { width: 12px| }"},
    };
    for (const CompletionCase& c : cases)
        Run(c);
}

TEST_F(CompletionTest, ListOpensBelowTheWordWithoutTheFocus)
{
    const CompletionCase c{"placement", 1, true, u"\n\n|\n", Chars("<!E"), u"\n\n<!E|\n"};
    QoXMLScintillaTextView* view = Prepare(c);
    ASSERT_NE(nullptr, view);
    Type(c.keys);
    // The list opens some time after the key, and the lines below use its pointer, so the test has
    // to stop here if it never comes.
    ASSERT_TRUE(QoPumpUntil([&] { return ListShown(view); }, 2000));
    QoTextCompletionList* list = view->GetCompletionList();
    EXPECT_EQ(4, list->GetCount());
    EXPECT_EQ(1, list->GetSelection()) << "ELEMENT, the first that starts with E";
    wxStyledTextCtrl* control = QoScintillaControl(view);
    // The word starts after "<!" on the third line.
    const Sci_Position wordStart = control->PositionFromLine(2) + 2;
    // In screen coordinates, as the list's rectangle is. PointFromPosition gives the top of the
    // line, so the list's top lies one text height further down and the word stays visible above
    // it.
    const wxPoint anchor =
        control->ClientToScreen(wxPoint(control->PointFromPosition(static_cast<int>(wordStart)).x,
                                        control->PointFromPosition(static_cast<int>(wordStart)).y));
    const wxRect rect = list->GetScreenRect();
    EXPECT_EQ(anchor.x, rect.x);
    EXPECT_EQ(anchor.y + control->TextHeight(2), rect.y);
    EXPECT_EQ(4 * list->GetItemHeight() + 2, rect.height) << "four rows, no more";
    // The editor keeps the keyboard while the list is shown.
    EXPECT_TRUE(control->HasFocus());
    // The word is now "EL", which ELEMENT still matches, so the list stays open on the same entry.
    Type({{'L'}});
    EXPECT_TRUE(ListShown(view));
    EXPECT_EQ(1, list->GetSelection());
    // A click on a row takes that entry.
    const wxRect after = list->GetScreenRect();
    wxUIActionSimulator mouse;
    // The middle of the third row, ENTITY: one pixel past the list's top, two rows down and half
    // of one more.
    mouse.MouseMove(after.x + 10, after.y + 1 + list->GetItemHeight() * 2 + list->GetItemHeight() / 2);
    // Lets the move be handled before the button goes down at the new place.
    QoPumpFor(30);
    mouse.MouseClick();
    // A click needs no match: the typed "EL" is replaced by ENTITY, which does not start with it.
    Expect(view, u"\n\n<!ENTITY|\n");
    EXPECT_FALSE(ListShown(view));
    EXPECT_TRUE(control->HasFocus());
    // The pointer belongs to the display and stays put between tests, so it is moved off the place
    // where another list may open.
    mouse.MouseMove(0, 0);
}

TEST_F(CompletionTest, OneUndoTakesTheEntryBack)
{
    const CompletionCase c{"undo",         9, false, u"p { c| }", Chars("o") + std::vector<Key>{{WXK_RETURN}},
                           u"p { color| }"};
    QoXMLScintillaTextView* view = Prepare(c);
    ASSERT_NE(nullptr, view);
    Type(c.keys);
    // The entry has to be in the text before the undo is sent, or the undo could meet an earlier
    // state.
    Expect(view, c.after);
    Type({{'Z', wxMOD_CONTROL}});
    // Taking the entry is an undo step apart from the typing: "color" goes back to "co", with the
    // typed o still there, and not to "c".
    Expect(view, u"p { co| }");
}

TEST_F(CompletionTest, TheListGoesWithTheEditorsFocus)
{
    const CompletionCase c{"focus", 1, true, u"|\n", Chars("<!E"), u"<!E|\n"};
    QoXMLScintillaTextView* view = Prepare(c);
    ASSERT_NE(nullptr, view);
    Type(c.keys);
    ASSERT_TRUE(QoPumpUntil([&] { return ListShown(view); }, 2000));
    // Another window takes the keyboard.
    CWnd other;
    // A real, visible window is needed, since the keyboard focus cannot move to one that does not
    // exist or is hidden.
    ASSERT_TRUE(other.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), main, 4711));
    other.SetFocus();
    EXPECT_TRUE(QoPumpUntil([&] { return !ListShown(view); }, 2000));
    other.DestroyWindow();
}
