/*
 * Shows real modal message boxes and checks their answers, buttons, icons, help callback, owner
 * and log. The call blocks until the box closes, so a BoxDriver made beforehand ticks inside the
 * box's own event loop, finds the box through ShownBox and plays one prepared action per tick. Key
 * and Click build those actions as events handed straight to the box or its button, so the tests
 * need no keyboard focus. A box that outlasts its actions is closed with stayedOpen, which turns
 * "nothing happened" into a result that can be compared.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"

namespace
{
// The box being shown modally, or null.
wxDialog* ShownBox()
{
    // Frames and dialogs that are not modal are passed over, so an owner window that is open at
    // the same time is not taken for the box.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
            return dialog;
    return nullptr;
}

using BoxAction = std::function<void(wxDialog*)>;

BoxAction Key(int code)
{
    return [code](wxDialog* box)
    {
        // A char hook event reaches the dialog before its controls see the key, so it works
        // whichever button has the focus.
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    };
}

wxButton* ButtonLabelled(wxDialog* box, const wxString& label)
{
    // The label is compared with its "&", so a button is found as "&No", not "No".
    for (wxWindow* child : box->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button != nullptr && button->GetLabel() == label)
            return button;
    return nullptr;
}

BoxAction Click(const char* label)
{
    // The lambda keeps the pointer, not a copy of the text, so label must outlive it; string
    // literals do.
    return [label](wxDialog* box)
    {
        wxButton* button = ButtonLabelled(box, label);
        // A failed ASSERT leaves this lambda alone. The box stays up until the driver has run out
        // of actions and ends it.
        ASSERT_NE(nullptr, button) << label;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
}

// Negative, so it matches neither a button's id nor the 0 of a failed call.
constexpr int stayedOpen = -99;

// Does the actions to the box, one a tick of a timer while it is shown; a box still open after the
// last action is ended with stayedOpen.
class BoxDriver : public wxTimer
{
public:
    explicit BoxDriver(std::vector<BoxAction> actions) : m_actions(std::move(actions)) { Start(10); }
    // Can be set after the constructor has started the timer, because no tick arrives before the
    // box runs its event loop.
    std::function<void(wxDialog*)> inspect;

private:
    void Notify() override
    {
        // A tick with no box on screen uses up no action.
        wxDialog* box = ShownBox();
        if (box == nullptr)
            return;
        // The exchange empties inspect before calling it, so it runs once, ahead of the first
        // action.
        if (inspect)
            std::exchange(inspect, nullptr)(box);
        if (m_next < m_actions.size())
            m_actions[m_next++](box);
        else
            box->EndModal(stayedOpen);
    }
    std::vector<BoxAction> m_actions;
    size_t m_next = 0;
};

int Answer(UINT type, std::vector<BoxAction> actions, MSGBOXCALLBACK help = nullptr, DWORD_PTR context = 0)
{
    // Has to exist before the call below blocks; leaving the function destroys it and stops the
    // timer.
    BoxDriver driver(std::move(actions));
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW),
                         nullptr,
                         nullptr,
                         u"Text of the box",
                         u"Caption",
                         type,
                         nullptr,
                         context,
                         help,
                         0};
    return MessageBoxIndirectW(&params);
}

TEST(MessageBoxAnswers, ByKey)
{
    struct Case
    {
        const char* what;
        UINT type;
        std::vector<BoxAction> actions;
        int answer;
    };
    // Where stayedOpen is expected, the key is played on one tick and the box, still there on the
    // next, is closed with -99. MB_DEFBUTTON3 with just Yes and No names a button that does not
    // exist, so Enter falls back to Yes.
    const std::vector<Case> cases = {
        {"Enter on OK", MB_OK, {Key(WXK_RETURN)}, IDOK},
        {"a lone OK answers Escape", MB_OK | MB_ICONINFORMATION, {Key(WXK_ESCAPE)}, IDOK},
        {"OK and Help answer Escape with OK", MB_OK | MB_HELP, {Key(WXK_ESCAPE)}, IDOK},
        {"Escape is Cancel", MB_OKCANCEL, {Key(WXK_ESCAPE)}, IDCANCEL},
        {"Enter on the first button", MB_OKCANCEL, {Key(WXK_RETURN)}, IDOK},
        {"Enter on the second, the default", MB_OKCANCEL | MB_DEFBUTTON2, {Key(WXK_RETURN)}, IDCANCEL},
        {"keypad Enter", MB_YESNO | MB_DEFBUTTON2, {Key(WXK_NUMPAD_ENTER)}, IDNO},
        {"a default past the last button is the first", MB_YESNO | MB_DEFBUTTON3, {Key(WXK_RETURN)}, IDYES},
        {"y", MB_YESNO, {Key('Y')}, IDYES},
        {"n", MB_YESNO | MB_ICONQUESTION, {Key('N')}, IDNO},
        {"lower-case letter", MB_YESNOCANCEL, {Key('n')}, IDNO},
        {"Escape where there is no Cancel", MB_YESNO, {Key(WXK_ESCAPE)}, stayedOpen},
        {"Escape, then n", MB_YESNO, {Key(WXK_ESCAPE), Key('N')}, IDNO},
        {"Escape with Yes, No and Cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, {Key(WXK_ESCAPE)}, IDCANCEL},
        {"a letter no button has", MB_YESNO, {Key('Q')}, stayedOpen},
        {"Cancel has no letter", MB_YESNOCANCEL, {Key('C')}, stayedOpen},
        {"abort", MB_ABORTRETRYIGNORE | MB_ICONERROR, {Key('A')}, IDABORT},
        {"retry", MB_ABORTRETRYIGNORE, {Key('R')}, IDRETRY},
        {"ignore", MB_ABORTRETRYIGNORE, {Key('I')}, IDIGNORE},
        {"no Escape from abort, retry, ignore", MB_ABORTRETRYIGNORE, {Key(WXK_ESCAPE)}, stayedOpen},
        {"retry or cancel", MB_RETRYCANCEL, {Key('R')}, IDRETRY},
        {"retry or cancel, Escape", MB_RETRYCANCEL | MB_ICONWARNING, {Key(WXK_ESCAPE)}, IDCANCEL},
        {"a click", MB_YESNOCANCEL, {Click("&No")}, IDNO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, Answer(c.type, c.actions));
        // A box left over from one case would be picked up by the next driver.
        EXPECT_EQ(nullptr, ShownBox());
    }
}

TEST(MessageBoxAnswers, ButtonsAndIcons)
{
    struct Case
    {
        UINT type;
        std::vector<std::string> labels;
        bool icon;
    };
    const std::vector<Case> cases = {
        {MB_OK, {"OK"}, false},
        {MB_OKCANCEL | MB_ICONINFORMATION, {"OK", "Cancel"}, true},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, {"&Abort", "&Retry", "&Ignore"}, true},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {"&Yes", "&No", "Cancel"}, true},
        {MB_YESNO | MB_ICONWARNING, {"&Yes", "&No"}, true},
        {MB_RETRYCANCEL, {"&Retry", "Cancel"}, false},
        {MB_YESNO | MB_HELP, {"&Yes", "&No", "&Help"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.labels.front() + " " + std::to_string(c.type));
        std::vector<std::string> labels;
        bool icon = false;
        // With no actions the first tick inspects the box and closes it at once.
        BoxDriver driver({});
        driver.inspect = [&](wxDialog* box)
        {
            for (wxWindow* child : box->GetChildren())
            {
                if (auto* button = dynamic_cast<wxButton*>(child))
                    labels.push_back(button->GetLabel().utf8_string());
                icon = icon || dynamic_cast<wxStaticBitmap*>(child) != nullptr;
            }
        };
        MessageBoxW(nullptr, u"Which buttons?", u"Buttons", c.type);
        // The labels are gathered in the order of the box's children, so the order of the buttons
        // is checked too.
        EXPECT_EQ(c.labels, labels);
        EXPECT_EQ(c.icon, icon);
    }
}

std::vector<HELPINFO>& HelpCalls()
{
    // The help callback is a plain function pointer and can capture nothing, so its calls are
    // collected in a static that tests clear before use.
    static std::vector<HELPINFO> calls;
    return calls;
}

void RecordHelp(LPHELPINFO info)
{
    // Copies the whole record, so nothing depends on the pointer after the callback returns.
    HelpCalls().push_back(*info);
}

TEST(MessageBoxAnswers, HelpCallsBackAndKeepsTheBoxOpen)
{
    HelpCalls().clear();
    // Help is asked for twice, once by letter and once by click, and the box survives both. Enter
    // then still answers OK.
    EXPECT_EQ(IDOK, Answer(MB_OK | MB_HELP, {Key('H'), Click("&Help"), Key(WXK_RETURN)}, &RecordHelp, 4711));
    ASSERT_EQ(2u, HelpCalls().size());
    for (const HELPINFO& info : HelpCalls())
    {
        EXPECT_EQ(sizeof(HELPINFO), info.cbSize);
        EXPECT_EQ(DWORD_PTR(4711), info.dwContextId);
    }

    // Help without a callback does nothing, and the box stays.
    EXPECT_EQ(stayedOpen, Answer(MB_YESNO | MB_HELP, {Key('H')}));
    // Help as the default button: Enter asks for help.
    HelpCalls().clear();
    // The buttons are Yes, No and Help, so the third is Help. Enter calls back with context 5 and
    // leaves the box open for N.
    EXPECT_EQ(IDNO, Answer(MB_YESNO | MB_HELP | MB_DEFBUTTON3, {Key(WXK_RETURN), Key('N')}, &RecordHelp, 5));
    ASSERT_EQ(1u, HelpCalls().size());
    EXPECT_EQ(DWORD_PTR(5), HelpCalls()[0].dwContextId);
}

TEST(MessageBoxAnswers, OwnedByTheOwnersFrameAndLogged)
{
    TempFolder folder;
    const std::string log = folder / "messages.log";
    setenv("QO_MESSAGE_LOG", log.c_str(), 1);

    {
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        wxWindow* parent = nullptr;
        BoxDriver driver({Key('Y')});
        // The parent is read while the box exists; after the call returns there is no box to ask.
        driver.inspect = [&](wxDialog* box) { parent = box->GetParent(); };
        EXPECT_EQ(IDYES,
                  MessageBoxW(frame->GetSafeHwnd(), u"First line\nSecond \u00FC", u"Question", MB_YESNO));
        EXPECT_EQ(frame->QoGetTopFrame(), parent);
        frame->DestroyWindow();
    }
    {
        BoxDriver driver({Key(WXK_ESCAPE)});
        EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, u"Plain", u"Other", MB_OKCANCEL));
    }
    // The third box, shown after this, must leave no line in the log.
    unsetenv("QO_MESSAGE_LOG");
    {
        BoxDriver driver({Key(WXK_RETURN)});
        EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"Not logged", u"Other", MB_OK));
    }

    EXPECT_EQ("Question\tFirst line\\nSecond \xC3\xBC\t6\nOther\tPlain\t2\n", TempFolder::Read(log));
}

TEST(MessageBoxAnswers, NoParameters)
{
    // 0 is no button's id, so a caller can tell this failure from an answer.
    EXPECT_EQ(0, MessageBoxIndirectW(nullptr));
}
} // namespace
