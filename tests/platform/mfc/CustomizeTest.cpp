/*
 * Drives the toolbar customize dialog and the windows dialog through a real frame, mostly with
 * simulated pointer and keyboard input, and checks the results on the toolbars, the settings store
 * and the child windows. The fixture points the registry at a temporary folder and builds the
 * frame; a test then opens a dialog, acts on its controls and reads the frame back. The modal
 * dialogs block their caller, so a timer has to be started before the action that opens one, and
 * its tick does the answering. Frames, their records and the app belong to the fixture, and
 * TearDown takes down the open dialog before the frames.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/mfc/Customize.h"
#include "platform/mfc/MenuBar.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowsDialog.h"
#include "platform/win32/Registry.h"
#include "tests/platform/mfc/BarsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

using namespace bars_test;

namespace
{
// Both ends are included, so there is room for ten user toolbars. A toolbar's index is its id less
// firstUser: id 59436 is index 4.
constexpr UINT firstUser = 59432;
constexpr UINT lastUser = 59441;

// The bars frame with a menu bar and room for user toolbars, as the editor's main frame has.
class CustomizeFrame : public TestFrame
{
public:
    explicit CustomizeFrame(FrameRecord& record) : TestFrame(record) {}
    CMFCMenuBar m_menuBar;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create)
    {
        // The base class makes the toolbars and the menu bar is created after them. A failure of
        // either returns -1, which makes the creation of the frame fail.
        if (TestFrame::OnCreate(create) == -1 || !m_menuBar.Create(this))
            return -1;
        HMENU menu = CreateMenu();
        HMENU file = CreatePopupMenu();
        // The label carries a key mark and, after the tab, a shortcut. The dialog has to strip
        // both, so this command is expected as "Open...".
        AppendMenuW(file, MF_STRING, cmdOpen, u"&Open...\tCtrl+O");
        AppendMenuW(file, MF_STRING, cmdSave, u"&Save");
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        // A popup inside File. Its one command has no category of its own, which is how the tests
        // see that submenu commands are counted under File.
        HMENU recent = CreatePopupMenu();
        AppendMenuW(recent, MF_STRING, cmdZoomIn, u"Zoom &in");
        AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&More");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        HMENU edit = CreatePopupMenu();
        // A single ampersand marks a key and a doubled one stands for a real ampersand, so the
        // plain name is "Cut & keep".
        AppendMenuW(edit, MF_STRING, cmdCut, u"Cu&t && keep");
        AppendMenuW(edit, MF_STRING, cmdPaste, u"&Paste");
        // The same command id as in File under a second label. Edit lists it as "Open again",
        // while All Commands shows the id once, under the File label.
        AppendMenuW(edit, MF_STRING, cmdOpen, u"&Open again");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
        m_menuBar.CreateFromMenu(menu, TRUE);
        // DestroyMenu also frees the popups attached to the menu, so from here on the menu bar
        // can't depend on any of these handles.
        DestroyMenu(menu);
        // Comes after the bars exist. It gives the frame its id range, without which it makes no
        // user toolbars.
        InitUserToolbars(nullptr, firstUser, lastUser);
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CustomizeFrame, TestFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

std::vector<UINT> Commands(const CMFCToolBar& bar)
{
    // A separator is written as 0, so an expected list such as {open, save, 0, cut, paste} checks
    // the places of separators as well as the order of commands.
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetButton(i)->IsSeparator() ? 0 : bar.GetItemID(i));
    return ids;
}

std::vector<std::string> Names(const std::vector<const CMFCToolBarButton*>& buttons)
{
    // Keeps the order of the buttons given, so the comparisons check the sorting of a category and
    // not just its content.
    std::vector<std::string> names;
    for (const CMFCToolBarButton* button : buttons)
        names.push_back(Utf8(button->m_strText));
    return names;
}

// Real input: the pointer moves to the middle of the window and the left button clicks there.
void Click(CWnd* window)
{
    // A failed ASSERT leaves only this function, not the calling test. The test goes on without
    // the click and its later checks fail as well.
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(window->IsWindowEnabled()) << "a disabled control takes no click";
    CRect rect;
    // The simulator works in screen coordinates, which is what GetWindowRect gives. The control
    // has to be visible and uncovered at its middle, or another window gets the click.
    window->GetWindowRect(&rect);
    wxUIActionSimulator input;
    input.MouseMove(rect.CenterPoint().x, rect.CenterPoint().y);
    // Events are handled between the move and the click, so the window under the pointer knows of
    // the pointer before the button goes down. The longer wait below lets the effects of the click
    // run.
    QoPumpFor(30);
    input.MouseClick();
    QoPumpFor(60);
}

// Answers the modal name dialog, once for each answer while it stays up: the name typed over the
// proposed one and OK clicked, or Cancel clicked; all as real input.
struct NameTyper : wxTimer
{
    struct Answer
    {
        // Not typed when cancel is set.
        std::u16string name;
        bool cancel = false;
    };
    std::vector<Answer> answers;
    // The number of answers given so far, and the index of the one to give next. Tests read it to
    // see how often the dialog was answered.
    size_t next = 0;
    // The text found in the name field before each answer, in order. After a refused name it shows
    // what the dialog kept in the field.
    std::vector<std::u16string> proposed;

    // Call this before the click that opens the dialog, as the click may not return until the
    // dialog is gone. It clears the results of an earlier run, so one typer serves several dialogs
    // in a test.
    void Start(std::vector<Answer> given)
    {
        answers = std::move(given);
        next = 0;
        proposed.clear();
        // Repeats until Notify has used the last answer. Each tick gives at most one answer, which
        // leaves the dialog time to react to the one before.
        wxTimer::Start(80);
    }
    // Looks for the dialog afresh at each tick, since it may not be up yet or may have closed
    // since the last one.
    void Notify() override
    {
        wxTextCtrl* edit = nullptr;
        wxWindow* ok = nullptr;
        wxWindow* cancelButton = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown() && (top->GetLabel() == "New Toolbar" || top->GetLabel() == "Rename Toolbar"))
                Find(top, edit, ok, cancelButton);
        // Until the dialog is shown with all three controls the tick does nothing and the next one
        // tries again. The same check keeps the index below from running past the answers.
        if (edit == nullptr || ok == nullptr || cancelButton == nullptr || next >= answers.size())
            return;
        // The answer is counted, and the timer stopped after the last one, before any input is
        // sent. A tick that comes while the dialog handles the input then can't give the same
        // answer twice.
        const Answer& answer = answers[next++];
        if (next == answers.size())
            Stop();
        proposed.push_back(QoFromWxString(edit->GetValue()));
        wxUIActionSimulator input;
        if (!answer.cancel)
        {
            // A point just inside the left edge and halfway down, so the click lands in the field
            // and gives it the focus that the typing needs.
            const wxPoint at = edit->GetScreenRect().GetPosition() + wxPoint(6, edit->GetSize().y / 2);
            input.MouseMove(at);
            input.MouseClick();
            // What is typed replaces the whole proposed name.
            input.Char('a', wxMOD_CONTROL);
            input.Text(Utf8(answer.name).c_str());
        }
        // Cancel is clicked without touching the field, so the proposed name is still in it when
        // the dialog closes.
        const wxRect button = (answer.cancel ? cancelButton : ok)->GetScreenRect();
        input.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        input.MouseClick();
    }

    // Walks the whole tree below the window, because the controls may sit in nested panels. What
    // isn't found is left as it was, so the caller sets the pointers to null first; with several
    // matches the last one visited wins.
    static void Find(wxWindow* window, wxTextCtrl*& edit, wxWindow*& ok, wxWindow*& cancel)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                edit = text;
            else if (dynamic_cast<wxButton*>(child) != nullptr && child->GetLabel() == "OK")
                ok = child;
            else if (dynamic_cast<wxButton*>(child) != nullptr && child->GetLabel() == "Cancel")
                cancel = child;
            Find(child, edit, ok, cancel);
        }
    }
};

class CustomizeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variable is set before the hives are forgotten, so whatever is loaded next comes
        // from this test's own folder and not from an earlier test's.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        app.SetRegistryKey(u"Morvane Tests");
        app.SetRegistryBase(u"Workspace");
        // The frame comes last, when the registry folder and the app's key and base are in place.
        frame = NewFrame();
    }
    // Works from the outside in: the dialog refers to the frame's toolbars, so it goes first, then
    // the frames, then a short pump for what their closing has queued. The hives are forgotten
    // while the folder still exists.
    void TearDown() override
    {
        if (CMFCToolBarsCustomizeDialog* open = CMFCToolBarsCustomizeDialog::QoGetOpen())
            open->DestroyWindow();
        // A test that destroys a frame itself has to take it out of this list first, or it would
        // be destroyed a second time here.
        for (CustomizeFrame* made : frames)
            made->DestroyWindow();
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }

    // Makes a shown frame with a record of its own. It is used by SetUp and again by tests that
    // act out a second run of the program.
    CustomizeFrame* NewFrame()
    {
        RegisterResources();
        // Each record is held by pointer because the frame keeps a reference to it. The vector may
        // move its elements as it grows, but the records stay where they are.
        records.emplace_back(std::make_unique<FrameRecord>());
        auto* made = new CustomizeFrame(*records.back());
        EXPECT_TRUE(made->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        // A fixed place and size on the screen, so that the simulated clicks find the windows in
        // the same spots on each run.
        made->MoveWindow(20, 20, 900, 600);
        made->ShowWindow(SW_SHOW);
        frames.push_back(made);
        QoPumpFor(40);
        made->RecalcLayout();
        return made;
    }

    // Returns a modeless dialog that is already up. The caller does not delete it: it goes with
    // DestroyWindow, its Cancel button or the frame.
    CMFCToolBarsCustomizeDialog* OpenDialog()
    {
        auto* dialog = new CMFCToolBarsCustomizeDialog(frame, TRUE, 0x0B);
        // Has to come before Create. A dialog created without it keeps its New button disabled.
        dialog->EnableUserDefinedToolbars();
        EXPECT_TRUE(dialog->Create());
        QoPumpFor(60);
        return dialog;
    }

    // The dialog's list box and its target combo box show the toolbars in the order of this
    // vector, so one index serves for all three. It is -1 for a bar the dialog doesn't list.
    int ListIndexOf(CMFCToolBarsCustomizeDialog* dialog, const CMFCToolBar* bar)
    {
        const auto& bars = dialog->QoGetToolBars();
        const auto found = std::find(bars.begin(), bars.end(), bar);
        return found == bars.end() ? -1 : int(found - bars.begin());
    }

    // Declared first and so destroyed last, after the app whose settings lie in it.
    TempFolder folder;
    CWinAppEx app{u"BarsTest"};
    std::vector<std::unique_ptr<FrameRecord>> records;
    // Plain pointers, destroyed through their windows in TearDown and not deleted here.
    std::vector<CustomizeFrame*> frames;
    CustomizeFrame* frame = nullptr;
    NameTyper typer;
};

TEST_F(CustomizeTest, CategoriesComeFromTheMenuBarAndPrototypesCanBeReplaced)
{
    CMFCToolBarsCustomizeDialog* dialog = OpenDialog();
    EXPECT_EQ((std::vector<std::string>{"File", "Edit", "All Commands"}),
              [&]
              {
                  std::vector<std::string> names;
                  for (const auto& name : dialog->QoGetCategories())
                      names.push_back(Utf8(name));
                  return names;
              }());
    // Shortcuts and key marks go; a command of a submenu belongs to its top-level popup.
    EXPECT_EQ((std::vector<std::string>{"Open...", "Save", "Zoom in"}),
              Names(dialog->QoGetCommands(u"File")));
    EXPECT_EQ((std::vector<std::string>{"Cut & keep", "Paste", "Open again"}),
              Names(dialog->QoGetCommands(u"Edit")));
    // Every command once, by name.
    EXPECT_EQ((std::vector<std::string>{"Cut & keep", "Open...", "Paste", "Save", "Zoom in"}),
              Names(dialog->QoGetCommands(u"All Commands")));

    // Takes the id of the Paste command: ReplaceButton finds the prototypes to replace by that id.
    CMFCToolBarComboBoxButton combo(cmdPaste, -1, CBS_DROPDOWNLIST, 100);
    combo.AddItem(u"RDF", 0);
    combo.AddItem(u"OWL Full", 2);
    // The result is the number of prototypes replaced. Paste is listed in Edit and in All
    // Commands, which makes 2.
    EXPECT_EQ(2, dialog->ReplaceButton(cmdPaste, combo)) << "in its category and in All Commands";
    for (const CMFCToolBarButton* button : dialog->QoGetCommands(u"Edit"))
        if (button->m_nID == cmdPaste)
        {
            auto* replaced = dynamic_cast<const CMFCToolBarComboBoxButton*>(button);
            ASSERT_NE(nullptr, replaced);
            EXPECT_EQ(2, replaced->GetCount());
        }

    // The combo added to a toolbar through the Commands page arrives as a combo with its items.
    auto* tabs = dynamic_cast<CTabCtrl*>(dialog->GetDlgItem(QO_IDC_CUSTOMIZE_TABS));
    ASSERT_NE(nullptr, tabs);
    // Page 0 holds the list of toolbars and page 1 the commands. The controls of both exist all
    // the time and are shown or hidden with the page, which the next two checks confirm.
    tabs->QoChoose(1);
    EXPECT_TRUE(dialog->GetDlgItem(QO_IDC_COMMANDS)->IsWindowVisible());
    EXPECT_FALSE(dialog->GetDlgItem(QO_IDC_TOOLBAR_LIST)->IsWindowVisible());
    // The categories stand as checked above: File 0, Edit 1, All Commands 2. Within Edit, Paste
    // follows "Cut & keep" and so has index 1.
    dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_CATEGORIES))->QoChoose(1); // Edit
    dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_COMMANDS))->QoChoose(1);   // Paste
    auto* target = dynamic_cast<CComboBox*>(dialog->GetDlgItem(QO_IDC_TARGET_TOOLBAR));
    const int misc = ListIndexOf(dialog, &frame->m_misc);
    ASSERT_GE(misc, 0);
    target->QoChoose(misc);
    Click(dialog->GetDlgItem(QO_IDC_COMMAND_ADD));
    const std::vector<UINT> after = Commands(frame->m_misc);
    ASSERT_EQ(3u, after.size()) << "open, save and the combo";
    // Found by its command, so the test doesn't depend on where in the toolbar the new button was
    // put.
    const int index = frame->m_misc.CommandToIndex(cmdPaste);
    auto* made = dynamic_cast<CMFCToolBarComboBoxButton*>(frame->m_misc.GetButton(index));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(2, made->GetCount());
    EXPECT_EQ(u"OWL Full", std::u16string(made->GetItem(1)));
}

TEST_F(CustomizeTest, OnlyOneDialogAtATimeAndCustomizeModeWhileItIsOpen)
{
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());
    CMFCToolBarsCustomizeDialog* dialog = OpenDialog();
    EXPECT_TRUE(CMFCToolBar::IsCustomizeMode());
    EXPECT_EQ(dialog, CMFCToolBarsCustomizeDialog::QoGetOpen());
    // Made by hand and not through OpenDialog, which expects Create to succeed.
    auto* second = new CMFCToolBarsCustomizeDialog(frame, TRUE, 0x0B);
    EXPECT_FALSE(second->Create());
    // The refused dialog never got a window, so nothing else would free it.
    delete second;
    EXPECT_TRUE(CMFCToolBar::IsCustomizeMode()) << "the refused one changes nothing";

    Click(dialog->GetDlgItem(IDCANCEL));
    // The close may finish only after the click has been handled, so events are pumped until no
    // dialog is registered as open.
    EXPECT_TRUE(QoPumpUntil([] { return CMFCToolBarsCustomizeDialog::QoGetOpen() == nullptr; }));
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());

    // Closing the frame with the dialog open takes the dialog along.
    OpenDialog();
    CustomizeFrame* gone = frame;
    // Taken out of the list before it is destroyed, or TearDown would destroy the same frame
    // again.
    std::erase(frames, gone);
    gone->DestroyWindow();
    QoPumpFor(30);
    EXPECT_EQ(nullptr, CMFCToolBarsCustomizeDialog::QoGetOpen());
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());
}

TEST_F(CustomizeTest, UserToolBarMadeRenamedGivenTwoCommandsAndDeleted)
{
    CMFCToolBarsCustomizeDialog* dialog = OpenDialog();
    auto* list = dynamic_cast<CCheckListBox*>(dialog->GetDlgItem(QO_IDC_TOOLBAR_LIST));
    ASSERT_NE(nullptr, list) << "the toolbar list has check boxes";
    // The starting count, so the test checks one more after New and the same again after Delete,
    // whatever toolbars the frame has.
    const int before = list->GetCount();
    EXPECT_FALSE(dialog->GetDlgItem(QO_IDC_TOOLBAR_RENAME)->IsWindowEnabled()) << "no user toolbar chosen";

    // One answer: the typer replaces the proposed name with "Mine" and clicks OK.
    typer.Start({{u"Mine"}});
    Click(dialog->GetDlgItem(QO_IDC_TOOLBAR_NEW));
    ASSERT_TRUE(QoPumpUntil([&] { return frame->GetUserToolBarByIndex(0) != nullptr; }, 4000))
        << "no toolbar made; answers given: " << typer.next;
    // The dialog was answered once and had proposed "Custom 1" for the first toolbar.
    EXPECT_EQ((std::vector<std::u16string>{u"Custom 1"}), typer.proposed);
    CMFCToolBar* mine = frame->GetUserToolBarByIndex(0);
    // The first user toolbar gets the lowest id of the range, 59432, which is index 0.
    EXPECT_EQ(firstUser, UINT(mine->GetDlgCtrlID()));
    EXPECT_EQ("Mine", Utf8(mine->QoGetWindowText()));
    EXPECT_TRUE(mine->IsVisible());
    EXPECT_TRUE(frame->IsUserDefinedToolbar(mine));
    ASSERT_EQ(before + 1, list->GetCount());
    const int at = ListIndexOf(dialog, mine);
    EXPECT_EQ(at, list->GetCurSel()) << "the new toolbar is the chosen one";
    EXPECT_EQ(BST_CHECKED, list->GetCheck(at));
    EXPECT_FALSE(dialog->GetDlgItem(QO_IDC_TOOLBAR_RESET)->IsWindowEnabled())
        << "a user toolbar has no original";

    // A name another toolbar has keeps the dialog open; Cancel then changes nothing.
    typer.Start({{u"Main"}, {u"", true}});
    Click(dialog->GetDlgItem(QO_IDC_TOOLBAR_RENAME));
    ASSERT_EQ(2u, typer.next);
    EXPECT_EQ((std::vector<std::u16string>{u"Mine", u"Main"}), typer.proposed)
        << "the refused name was still there for the second answer";
    EXPECT_EQ("Mine", Utf8(mine->QoGetWindowText()));

    typer.Start({{u"Tools of mine"}});
    Click(dialog->GetDlgItem(QO_IDC_TOOLBAR_RENAME));
    ASSERT_TRUE(QoPumpUntil([&] { return mine->QoGetWindowText() == u"Tools of mine"; }, 4000));
    std::u16string shown;
    list->GetText(ListIndexOf(dialog, mine), shown);
    EXPECT_EQ("Tools of mine", Utf8(shown));

    // Two commands onto it from the Commands page.
    dynamic_cast<CTabCtrl*>(dialog->GetDlgItem(QO_IDC_CUSTOMIZE_TABS))->QoChoose(1);
    auto* target = dynamic_cast<CComboBox*>(dialog->GetDlgItem(QO_IDC_TARGET_TOOLBAR));
    std::u16string targetName;
    target->GetLBText(target->GetCurSel(), targetName);
    EXPECT_EQ("Tools of mine", Utf8(targetName)) << "the toolbar chosen on the first page";
    auto* categories = dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_CATEGORIES));
    auto* commands = dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_COMMANDS));
    // Choosing a category refills the command list, so the command is chosen after it. File holds
    // Open..., Save and Zoom in, in that order.
    categories->QoChoose(0); // File
    commands->QoChoose(1);   // Save
    Click(dialog->GetDlgItem(QO_IDC_COMMAND_ADD));
    commands->QoChoose(0); // Open...
    Click(dialog->GetDlgItem(QO_IDC_COMMAND_ADD));
    // Each added button goes after the last: Save was added first, so it comes before Open even
    // though File lists them the other way round.
    EXPECT_EQ((std::vector<UINT>{cmdSave, cmdOpen}), Commands(*mine));
    // A button added in the dialog carries the image registered for its command, as the resource
    // toolbars' buttons do.
    EXPECT_EQ(GetCmdMgr()->GetCmdImage(cmdOpen), mine->GetButton(1)->GetImage());
    auto* buttons = dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_TARGET_BUTTONS));
    EXPECT_EQ(2, buttons->GetCount());
    EXPECT_EQ(1, buttons->GetCurSel()) << "the added button is chosen";
    // The bar's toolkit toolbar shows both.
    EXPECT_EQ(2u, mine->QoGetToolBar()->GetToolCount());
    // A click on the toolbar's button sends its command to the frame.
    records.back()->commands.clear();
    mine->QoClick(1);
    EXPECT_EQ((std::vector<UINT>{cmdOpen}), records.back()->commands);
    QoSaveWindowPicture(frame->QoGetTopFrame(), "customize-user-toolbar.png");

    // Back on the first page: deleted.
    dynamic_cast<CTabCtrl*>(dialog->GetDlgItem(QO_IDC_CUSTOMIZE_TABS))->QoChoose(0);
    // The toolbar is chosen in the list first, since Delete acts on the chosen one. The mine
    // pointer must not be used after the click.
    list->QoChoose(ListIndexOf(dialog, mine));
    Click(dialog->GetDlgItem(QO_IDC_TOOLBAR_DELETE));
    // Gone in both places: the slot of the user toolbars is empty and the docking side no longer
    // knows the id.
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(0));
    EXPECT_EQ(nullptr, frame->GetPane(firstUser));
    EXPECT_EQ(before, list->GetCount());
    // The next one takes the freed id again.
    EXPECT_EQ(firstUser, UINT(frame->QoCreateUserToolBar(u"Again")->GetDlgCtrlID()));
}

TEST_F(CustomizeTest, ToolBarsHiddenShownAndResetThroughTheDialog)
{
    CMFCToolBarsCustomizeDialog* dialog = OpenDialog();
    auto* list = dynamic_cast<CCheckListBox*>(dialog->GetDlgItem(QO_IDC_TOOLBAR_LIST));
    ASSERT_NE(nullptr, list);
    // A copy in the order of the dialog's list, so entry i of one is line i of the other in the
    // loop below.
    const std::vector<CMFCToolBar*> bars = dialog->QoGetToolBars();
    ASSERT_EQ(5u, bars.size()) << "the five toolbars, not the menu bar";
    for (size_t i = 0; i < bars.size(); ++i)
    {
        std::u16string text;
        list->GetText(int(i), text);
        EXPECT_EQ(bars[i]->QoGetWindowText(), text);
        EXPECT_EQ(bars[i]->IsVisible() ? BST_CHECKED : BST_UNCHECKED, list->GetCheck(int(i)));
    }

    const int misc = ListIndexOf(dialog, &frame->m_misc);
    // Works as a click on the check box. Unchecking hides the toolbar itself and also its pane in
    // the docking manager, and the second toggle brings it back.
    list->QoToggle(misc);
    EXPECT_FALSE(frame->m_misc.IsVisible());
    EXPECT_FALSE(frame->GetDockingManager()->IsPaneVisible(&frame->m_misc));
    list->QoToggle(misc);
    EXPECT_TRUE(frame->m_misc.IsVisible());

    // Reset: the resource's buttons come back and the frame hears of it.
    frame->m_main.RemoveButton(0);
    frame->m_main.InsertButton(CMFCToolBarButton(cmdZoomOut, -1, u"Out"));
    // Cleared so that the comparison sees the notice of this reset alone. The frame gets the
    // toolbar's resource id with it.
    records.back()->resets.clear();
    list->QoChoose(ListIndexOf(dialog, &frame->m_main));
    Click(dialog->GetDlgItem(QO_IDC_TOOLBAR_RESET));
    EXPECT_EQ((std::vector<UINT>{cmdOpen, cmdSave, 0, cmdCut, cmdPaste}), Commands(frame->m_main));
    EXPECT_EQ((std::vector<WPARAM>{toolBarResource}), records.back()->resets);

    // A button taken off a toolbar through the Commands page.
    dynamic_cast<CTabCtrl*>(dialog->GetDlgItem(QO_IDC_CUSTOMIZE_TABS))->QoChoose(1);
    auto* buttons = dynamic_cast<CListBox*>(dialog->GetDlgItem(QO_IDC_TARGET_BUTTONS));
    // The separator counts as a line of its own, so five lines stand for four commands. Main is
    // the target because it was chosen on the first page.
    ASSERT_EQ(5, buttons->GetCount());
    // Remove may be enabled only while a button is chosen; this fails if it is enabled with no
    // selection.
    EXPECT_FALSE(dialog->GetDlgItem(QO_IDC_COMMAND_REMOVE)->IsWindowEnabled() &&
                 buttons->GetCurSel() == LB_ERR);
    // Open 0, Save 1, separator 2, Cut 3, Paste 4. With Cut removed, Paste moves up to index 3 and
    // is the chosen one.
    buttons->QoChoose(3);
    Click(dialog->GetDlgItem(QO_IDC_COMMAND_REMOVE));
    EXPECT_EQ((std::vector<UINT>{cmdOpen, cmdSave, 0, cmdPaste}), Commands(frame->m_main));
    EXPECT_EQ(3, buttons->GetCurSel()) << "the next button is chosen";
    QoSaveWindowPicture(dialog->QoGetWxWindow()->GetParent(), "customize-commands-page.png");
}

TEST_F(CustomizeTest, TenUserToolBarsAtMostAndNoneWithoutTheRange)
{
    // Ten toolbars use up ids 59432 to 59441. They all bear the same name, so a name needn't be
    // unique when the frame makes the toolbar directly.
    for (UINT i = 0; i < 10; ++i)
        ASSERT_NE(nullptr, frame->QoCreateUserToolBar(u"Bar"));
    EXPECT_EQ(nullptr, frame->QoCreateUserToolBar(u"Eleventh"));
    CMFCToolBarsCustomizeDialog* dialog = OpenDialog();
    EXPECT_FALSE(dialog->GetDlgItem(QO_IDC_TOOLBAR_NEW)->IsWindowEnabled());
    // Index 4 is id 59436. The deletion goes through the frame and not through the dialog, so the
    // dialog is closed and opened again to see New in its fresh state.
    frame->QoDeleteUserToolBar(frame->GetUserToolBarByIndex(4));
    dialog->DestroyWindow();
    dialog = OpenDialog();
    EXPECT_TRUE(dialog->GetDlgItem(QO_IDC_TOOLBAR_NEW)->IsWindowEnabled());
    // The only gap is at index 4, so the new toolbar has to take that id and not one beyond the
    // range.
    EXPECT_EQ(firstUser + 4, UINT(frame->QoCreateUserToolBar(u"Fifth")->GetDlgCtrlID()));
    dialog->DestroyWindow();

    // Without user toolbars allowed, New stays disabled.
    auto* plain = new CMFCToolBarsCustomizeDialog(frame, TRUE, 0x0B);
    ASSERT_TRUE(plain->Create());
    EXPECT_FALSE(plain->GetDlgItem(QO_IDC_TOOLBAR_NEW)->IsWindowEnabled());
    plain->DestroyWindow();

    // A frame without the range makes none.
    CMDIFrameWndEx bare;
    EXPECT_EQ(nullptr, bare.QoCreateUserToolBar(u"Nowhere"));
    EXPECT_FALSE(bare.InitUserToolbars(nullptr, 10, 5));
}

TEST_F(CustomizeTest, UserToolBarsComeBackWithTheWorkspaceState)
{
    // The three take ids 59432, 59433 and 59434 in this order. The checks on the store and after
    // loading rest on these numbers.
    CMFCToolBar* kept = frame->QoCreateUserToolBar(u"Kept");
    CMFCToolBar* dropped = frame->QoCreateUserToolBar(u"Dropped");
    CMFCToolBar* hidden = frame->QoCreateUserToolBar(u"Hidden");
    kept->InsertButton(CMFCToolBarButton(cmdCut, GetCmdMgr()->GetCmdImage(cmdCut)));
    kept->InsertButton(CMFCToolBarButton(cmdOpen, GetCmdMgr()->GetCmdImage(cmdOpen)));
    // No image but a text of its own, which shows that the text of a button is saved too.
    hidden->InsertButton(CMFCToolBarButton(cmdPaste, -1, u"Paste"));
    frame->ShowPane(hidden, FALSE, FALSE, FALSE);
    // Saved first with all three toolbars, so the store really holds entries for the one deleted
    // next. The second save then has to remove them and not merely leave them unwritten.
    ASSERT_TRUE(app.SaveState(frame));
    frame->QoDeleteUserToolBar(dropped);
    ASSERT_TRUE(app.SaveState(frame)) << "saved again without the deleted one";
    std::erase(frames, frame);
    frame->DestroyWindow();
    QoPumpFor(30);

    // Opened for the current user and read-only, which leaves the saved state untouched.
    CSettingsStore store(FALSE, TRUE);
    ASSERT_TRUE(store.Open(u"Software\\Morvane Tests\\BarsTest\\Workspace\\UserToolBars"));
    // The value names are the toolbar ids. 59433 is missing because that toolbar was deleted
    // before the second save.
    EXPECT_EQ((std::vector<std::u16string>{u"59432", u"59434"}), store.QoGetValueNames());
    store.Close();
    EXPECT_FALSE(store.Open(u"Software\\Morvane Tests\\BarsTest\\Workspace\\ToolBar-59433"))
        << "the buttons of a deleted toolbar go with it";

    QoRegistryForgetHives(); // as in the next run
    frame = NewFrame();
    // A new frame has no user toolbars of its own; they come only with LoadState.
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(0));
    ASSERT_TRUE(app.LoadState(frame));
    QoPumpFor(30);
    // Loaded toolbars return to the index of their saved id and don't close up. With 59433 gone,
    // index 1 stays empty and 59434 is still index 2.
    CMFCToolBar* first = frame->GetUserToolBarByIndex(0);
    CMFCToolBar* third = frame->GetUserToolBarByIndex(2);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(1));
    EXPECT_EQ("Kept", Utf8(first->QoGetWindowText()));
    EXPECT_EQ("Hidden", Utf8(third->QoGetWindowText()));
    EXPECT_EQ((std::vector<UINT>{cmdCut, cmdOpen}), Commands(*first));
    EXPECT_EQ((std::vector<UINT>{cmdPaste}), Commands(*third));
    EXPECT_EQ("Paste", Utf8(third->GetButton(0)->m_strText));
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(third->IsVisible());
    EXPECT_TRUE(frame->m_main.IsVisible()) << "the other panes keep their places";

    // Loading a state without a toolbar the frame has takes that toolbar away.
    frame->QoCreateUserToolBar(u"Extra", firstUser + 7);
    ASSERT_TRUE(app.LoadState(frame));
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(7));
}

TEST_F(CustomizeTest, UnreadableUserToolBarEntriesAreLeftOut)
{
    // Opened for writing here, to put entries in the store that the frame itself would not write.
    CSettingsStore store(FALSE, FALSE);
    ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\BarsTest\\Workspace\\UserToolBars"));
    struct Entry
    {
        const char16_t* name;
        const char16_t* text; // null: a number instead of a text
    };
    // Ids just below and just above the range test its two ends. 59436 is a valid id whose value
    // is a number, so it is left out for its type and not for its name.
    const Entry entries[] = {
        {u"59433", u"Good"},       {u"59431", u"Below the range"},   {u"59442", u"Above the range"},
        {u"abc", u"Not a number"}, {u"59435x", u"Trailing letters"}, {u"59436", nullptr},
        {u"", u"No name"},         {u"0059437", u"Leading zeros"},
    };
    for (const Entry& entry : entries)
    {
        if (entry.text != nullptr)
            store.Write(entry.name, entry.text);
        else
            store.Write(entry.name, DWORD(7));
    }
    store.Close();
    // Entries that can't be used are skipped one by one and the load as a whole still succeeds.
    EXPECT_TRUE(frame->QoLoadUserToolbars(app.GetRegSectionPath()));
    std::vector<UINT> made;
    for (int i = 0; i < frame->QoGetUserToolBarCapacity(); ++i)
        if (CMFCToolBar* bar = frame->GetUserToolBarByIndex(i))
            made.push_back(UINT(bar->GetDlgCtrlID()));
    // Only two remain: 59433 as it stands, and "0059437", whose leading zeros are read away to
    // give 59437.
    EXPECT_EQ((std::vector<UINT>{59433, 59437}), made);
    // Index 1, as 59433 is one above the start of the range.
    EXPECT_EQ("Good", Utf8(frame->GetUserToolBarByIndex(1)->QoGetWindowText()));
}

// --- The windows dialog ---

struct SaveRecord
{
    std::vector<std::u16string> saved;
};

// A document window that only notes its title when the save command reaches it, so a test can tell
// which document the dialog saved.
class SavingChild : public CMDIChildWndEx
{
public:
    explicit SavingChild(SaveRecord& record) : m_record(record) {}
    SaveRecord& m_record;

protected:
    DECLARE_MESSAGE_MAP()
    void OnSave() { m_record.saved.push_back(QoGetWindowText()); }
};

BEGIN_MESSAGE_MAP(SavingChild, CMDIChildWndEx)
ON_COMMAND(ID_FILE_SAVE, OnSave)
END_MESSAGE_MAP()

// Acts in the modal windows dialog once it is up.
struct WindowsDialogDriver : wxTimer
{
    // Runs inside the dialog's modal loop and has to end in something that closes the dialog, or
    // the call that opened it never returns.
    std::function<void(CDialog&)> act;
    // Tells a dialog that was answered from one that never came up. A test that starts the driver
    // again sets it back to false first.
    bool acted = false;
    void Notify() override
    {
        CMFCWindowsManagerDialog* dialog = CMFCWindowsManagerDialog::QoGetOpen();
        if (dialog == nullptr || !dialog->IsWindowVisible())
            return;
        // Stopped before act runs: act pumps events while it clicks, and another tick would start
        // it a second time.
        Stop();
        acted = true;
        act(*dialog);
    }
};

TEST_F(CustomizeTest, WindowsDialogActivatesSavesAndClosesDocuments)
{
    SaveRecord record;
    std::vector<SavingChild*> children;
    for (const char16_t* name : {u"first.owl", u"second.rdf", u"third.nt"})
    {
        auto* child = new SavingChild(record);
        ASSERT_TRUE(child->LoadFrame(0, WS_CHILD | WS_OVERLAPPEDWINDOW, frame));
        child->SetWindowText(name);
        // The title is set after the window was made, so its tab is brought up to date here.
        frame->QoRefreshTab(child);
        children.push_back(child);
    }
    // The child loaded last need not be the one wanted, so the first is made active for the check
    // that the dialog starts on the active document.
    frame->MDIActivate(children[0]);
    // The last two arguments make the command available even without documents and leave out the
    // help button.
    frame->EnableWindowsDialog(32823, u"Windows...", TRUE, FALSE);
    EXPECT_EQ(u"Windows...", frame->QoGetWindowsDialogText());

    WindowsDialogDriver driver;
    std::vector<std::string> listed;
    // This and helpShown start with values the checks below reject, so a dialog that was never
    // read can't pass for a right one.
    int chosenFirst = -1;
    bool helpShown = true;
    driver.act = [&](CDialog& dialog)
    {
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(QO_IDC_WINDOWS_LIST));
        for (int i = 0; i < list->GetCount(); ++i)
        {
            std::u16string text;
            list->GetText(i, text);
            listed.push_back(Utf8(text));
        }
        chosenFirst = list->GetCurSel();
        helpShown = dialog.GetDlgItem(IDHELP)->IsWindowVisible() != FALSE;
        list->QoChoose(1);
        Click(dialog.GetDlgItem(QO_IDC_WINDOWS_SAVE));
        list->QoChoose(2);
        Click(dialog.GetDlgItem(QO_IDC_WINDOWS_CLOSE));
        // The count after the close is added to the same list, which is why "2" ends the expected
        // titles.
        listed.push_back(std::to_string(list->GetCount()));
        list->QoChoose(1);
        // The closed document's frame may now lie above the dialog on a display without a window
        // manager: the button is pressed through the control.
        dynamic_cast<CButton*>(dialog.GetDlgItem(QO_IDC_WINDOWS_ACTIVATE))->QoClick();
    };
    // Started before the command is sent: SendMessage returns only after the dialog has closed, so
    // starting it later would leave the dialog unanswered.
    driver.Start(50);
    frame->SendMessage(WM_COMMAND, 32823);
    EXPECT_TRUE(driver.acted);
    EXPECT_EQ((std::vector<std::string>{"first.owl", "second.rdf", "third.nt", "2"}), listed);
    EXPECT_EQ(0, chosenFirst) << "the active document is chosen first";
    EXPECT_FALSE(helpShown);
    EXPECT_EQ((std::vector<std::u16string>{u"second.rdf"}), record.saved);
    EXPECT_EQ(2u, frame->QoGetChildren().size());
    // The activation moved from the first child to the second. The cast gives both pointers the
    // same base type for the comparison.
    EXPECT_EQ(static_cast<CMDIChildWnd*>(children[1]), frame->MDIGetActive());

    // Cancel changes nothing.
    driver.acted = false;
    driver.act = [&](CDialog& dialog)
    {
        // Choosing another line before Cancel shows that the choice alone activates nothing.
        dynamic_cast<CListBox*>(dialog.GetDlgItem(QO_IDC_WINDOWS_LIST))->QoChoose(0);
        Click(dialog.GetDlgItem(IDCANCEL));
    };
    driver.Start(50);
    frame->SendMessage(WM_COMMAND, 32823);
    EXPECT_TRUE(driver.acted);
    EXPECT_EQ(static_cast<CMDIChildWnd*>(children[1]), frame->MDIGetActive());
    // The children refer to the local record, so they are destroyed before the test returns and
    // not left for TearDown.
    for (CMDIChildWnd* child : frame->QoGetChildren())
        child->DestroyWindow();
}

TEST_F(CustomizeTest, WindowsCommandIsEnabledWithDocumentsOrWhenShownAlways)
{
    // Asks the frame for the state of the command as a menu would before it opens, and returns
    // whether it was enabled.
    auto enabled = [&]
    {
        CCmdUI ui;
        ui.m_nID = 32823;
        EXPECT_TRUE(ui.DoUpdate(frame, TRUE)) << "the frame answers for the command";
        return ui.m_enabled != FALSE;
    };
    // Not shown always, so the command depends on whether there are documents: disabled with none,
    // enabled with one.
    frame->EnableWindowsDialog(32823, u"Windows...", FALSE, TRUE);
    EXPECT_FALSE(enabled());
    auto* child = new CMDIChildWndEx;
    ASSERT_TRUE(child->LoadFrame(0, WS_CHILD | WS_OVERLAPPEDWINDOW, frame));
    EXPECT_TRUE(enabled());
    child->DestroyWindow();
    // The document is gone again, so only the third argument can be what enables the command now.
    frame->EnableWindowsDialog(32823, u"Windows...", TRUE, TRUE);
    EXPECT_TRUE(enabled());

    // The help button shows when asked for.
    WindowsDialogDriver driver;
    bool helpShown = false;
    driver.act = [&](CDialog& dialog)
    {
        helpShown = dialog.GetDlgItem(IDHELP)->IsWindowVisible() != FALSE;
        Click(dialog.GetDlgItem(IDCANCEL));
    };
    driver.Start(50);
    // Opens the dialog directly and not through the command. It is modal all the same, so the
    // driver is already running.
    frame->QoShowWindowsDialog();
    EXPECT_TRUE(driver.acted);
    EXPECT_TRUE(helpShown);
}
} // namespace
