/*
 * Builds menu bars from menus made in code, changes their buttons and checks the result in two
 * places: the bar's own buttons and the menus the frame shows. Buttons come from CreateFromMenu
 * and are changed by RemoveButton; RestoreOriginalState returns to the default menu. For several
 * menus on one bar, ShowMenu switches between them, and a menu's changes must be kept with
 * QoKeepMenuState before another takes its place. SaveState and LoadState carry the states through
 * a registry that the fixture puts in a temporary folder.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/MenuBar.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/win32/Registry.h"
#include "tests/platform/mfc/BarsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

using namespace bars_test;

namespace
{
// The program's own kind of menu button, made by class name when a stored state is loaded.
class MbOwnMenuButton : public CMFCToolBarMenuButton
{
    // Adds nothing to its base, so a dynamic_cast to it shows whether a button kept its class.
    DECLARE_DYNCREATE(MbOwnMenuButton)
};
IMPLEMENT_DYNCREATE(MbOwnMenuButton, CMFCToolBarMenuButton)

// "&File": Open, a separator, Save; "&Edit": Cut.
HMENU TestMenu()
{
    // The popups belong to the menu they are appended to, so the caller has one handle to destroy.
    // The separator counts as an entry, which puts Save at position 2 of File.
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, cmdOpen, u"&Open\tCtrl+O");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, cmdSave, u"&Save");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, cmdCut, u"Cu&t");
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    return menu;
}

std::vector<std::string> MenuLabels(wxMenuBar* bar)
{
    std::vector<std::string> labels;
    // A frame without a menu bar gives an empty list. The labels come without their mnemonics,
    // "File" for "&File", whereas ButtonTexts() returns the text with the ampersand.
    for (size_t i = 0; bar != nullptr && i < bar->GetMenuCount(); ++i)
        labels.push_back(bar->GetMenuLabelText(i).utf8_string());
    return labels;
}

class MenuBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
        frame = MakeFrame(record);
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(bar.Create(frame, AFX_DEFAULT_TOOLBAR_STYLE, AFX_IDW_MENUBAR));
        menu = TestMenu();
        // TRUE makes this the default menu, the one RestoreOriginalState goes back to.
        bar.CreateFromMenu(menu, TRUE);
    }
    void TearDown() override
    {
        // The bar goes before the frame that is its parent. The frame may be null here if SetUp
        // stopped early.
        bar.DestroyWindow();
        if (frame != nullptr)
            frame->DestroyWindow();
        DestroyMenu(menu);
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    // Asks the frame afresh at each call, since a change of buttons can give it another menu bar
    // object.
    wxMenuBar* Shown() const { return frame->QoGetTopFrame()->GetMenuBar(); }

    TempFolder folder;
    FrameRecord record;
    TestFrame* frame = nullptr;
    CMFCMenuBar bar;
    HMENU menu = nullptr;
};

TEST_F(MenuBarTest, TheFramesMenusAreTheBarsButtons)
{
    ASSERT_EQ(2, bar.GetCount());
    auto* file = dynamic_cast<CMFCToolBarMenuButton*>(bar.GetButton(0));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("&File", Utf8(file->m_strText));
    ASSERT_EQ(3u, file->GetCommands().size());
    EXPECT_EQ(cmdSave, file->GetCommands()[2].id);
    EXPECT_EQ((std::vector<std::string>{"File", "Edit"}), MenuLabels(Shown()));
    EXPECT_EQ(nullptr, frame->GetPane(AFX_IDW_MENUBAR)) << "the menu bar is no docked pane";
    // The bar's own window stays hidden because the frame's menu bar shows the menus.
    EXPECT_FALSE(bar.QoGetWxWindow()->IsShown());

    // A command chosen from the frame's menus reaches the frame.
    const int item = Shown()->FindMenuItem("File", "Open");
    // The toolkit's id for the item is looked up, not assumed to equal cmdOpen; the frame has to
    // receive cmdOpen all the same.
    ASSERT_NE(wxNOT_FOUND, item);
    wxCommandEvent chosen(wxEVT_MENU, item);
    frame->QoGetTopFrame()->ProcessWindowEvent(chosen);
    EXPECT_EQ(std::vector<UINT>{cmdOpen}, record.commands);

    // The bar's menu is made of its buttons.
    HMENU built = bar.QoBuildMenu();
    // Edit is at position 1, with Cut as its first entry. The built menu is the caller's to
    // destroy.
    ASSERT_EQ(2, GetMenuItemCount(built));
    EXPECT_EQ(cmdCut, GetMenuItemID(GetSubMenu(built, 1), 0));
    DestroyMenu(built);
}

TEST_F(MenuBarTest, ButtonsChangedShowAndComeBackToTheDefaultMenu)
{
    EXPECT_TRUE(bar.RemoveButton(0));
    EXPECT_EQ(std::vector<std::string>{"Edit"}, MenuLabels(Shown()));
    HMENU other = CreateMenu();
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Window");
    // Without the second argument the menu is shown but does not become the default, so restoring
    // brings back File and Edit. The labels are read after `other` is destroyed, so the bar must
    // not depend on that handle.
    bar.CreateFromMenu(other);
    DestroyMenu(other);
    EXPECT_EQ(std::vector<std::string>{"Window"}, MenuLabels(Shown()));
    EXPECT_TRUE(bar.RestoreOriginalState());
    EXPECT_EQ((std::vector<std::string>{"File", "Edit"}), MenuLabels(Shown()));
    bar.SetMaximizeMode(TRUE, frame);
    EXPECT_EQ((std::vector<std::string>{"File", "Edit"}), MenuLabels(Shown()))
        << "no maximised-child mode here";
}

TEST_F(MenuBarTest, StoredButtonsComeBackInTheirOwnClass)
{
    // Has to come before CreateFromMenu, which makes the buttons; those built in SetUp are
    // replaced by the next line.
    bar.SetMenuButtonRTC(RUNTIME_CLASS(MbOwnMenuButton));
    bar.CreateFromMenu(menu);
    ASSERT_NE(nullptr, dynamic_cast<MbOwnMenuButton*>(bar.GetButton(1)));
    bar.RemoveButton(0);
    ASSERT_TRUE(bar.SaveState(u"Software\\Morvane Tests\\Menus\\BCGMenuBar", -1, 128));
    // Puts two buttons back first, so that the single one found after loading must come from the
    // stored state.
    bar.RestoreOriginalState();
    ASSERT_EQ(2, bar.GetCount());
    ASSERT_TRUE(bar.LoadState(u"Software\\Morvane Tests\\Menus\\BCGMenuBar", -1, 128));
    ASSERT_EQ(1, bar.GetCount());
    EXPECT_NE(nullptr, dynamic_cast<MbOwnMenuButton*>(bar.GetButton(0)));
    EXPECT_EQ(std::vector<std::string>{"Edit"}, MenuLabels(Shown()));
    EXPECT_FALSE(bar.LoadState(u"Software\\Morvane Tests\\Menus\\Nothing", -1, 128));
}

// Buttons changed several times within a deferred layout give the frame one menu bar, at its end.
TEST_F(MenuBarTest, ChangesWithinADeferredLayoutGiveTheFrameOneMenuBar)
{
    // Kept to compare by address: as long as Shown() returns this pointer, the frame has not been
    // given a new menu bar.
    wxMenuBar* first = Shown();
    ASSERT_NE(nullptr, first);
    HMENU other = CreateMenu();
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Window");
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Help");
    {
        // The layout is held until this object leaves the block, so the checks inside see the old
        // menus and those after it the new ones.
        QoDeferredLayout deferred(frame);
        bar.CreateFromMenu(other);
        // Takes away Help, leaving Window as the one menu to appear at the end.
        bar.RemoveButton(1);
        bar.AdjustLayout();
        EXPECT_EQ(first, Shown()) << "the frame's menus wait";
        EXPECT_EQ((std::vector<std::string>{"File", "Edit"}), MenuLabels(Shown()));
    }
    DestroyMenu(other);
    EXPECT_EQ(std::vector<std::string>{"Window"}, MenuLabels(Shown()));
    EXPECT_TRUE(bar.RestoreOriginalState()) << "the default menu stays the first one";
    EXPECT_EQ((std::vector<std::string>{"File", "Edit"}), MenuLabels(Shown()));
}

// The default menu (128) and a document menu (129) that the frame switches between: each menu's
// buttons, changed while it shows, come back to that menu whichever one shows when the state is
// loaded, in a bar made afresh as after a restart.
std::vector<std::string> ButtonTexts(const CMFCMenuBar& menuBar)
{
    std::vector<std::string> texts;
    for (int index = 0; index < menuBar.GetCount(); ++index)
        texts.push_back(Utf8(menuBar.GetButton(index)->m_strText));
    return texts;
}

// "&File", "&Edit", "&Window".
HMENU DocumentMenu()
{
    HMENU menu = TestMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Window");
    return menu;
}

// Switches the bar to a menu as the tests need it: 128 is built as the default menu, any other id
// as the document menu.
void ShowMenu(CMFCMenuBar& menuBar, UINT id)
{
    HMENU made = id == 128 ? TestMenu() : DocumentMenu();
    menuBar.CreateFromMenu(made, id == 128);
    DestroyMenu(made);
    // Comes last because it puts the menu's kept or loaded buttons in place of the full set that
    // CreateFromMenu has just built.
    menuBar.QoShowMenuState(id);
}

TEST_F(MenuBarTest, EachMenuKeepsItsOwnStateThroughSavingAndLoading)
{
    const char16_t* profile = u"Software\\Morvane Tests\\Menus\\GlobalView";
    // The document menu is known by its template, as in the program.
    CWinApp app(u"MenuBarTest");
    app.AddDocTemplate(new CMultiDocTemplate(129, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CView)));
    // What removal leaves: File, Edit without position 0 is Edit; File, Edit, Window without
    // position 1 is File, Window.
    const std::vector<std::string> defaultState{"&Edit"};
    const std::vector<std::string> documentState{"&File", "&Window"};
    // Saved while the document menu shows, after the default menu was changed and left.
    bar.SetDefaultMenuResId(128);
    ShowMenu(bar, 128);
    bar.RemoveButton(0);
    // Without this the change would be lost when the document menu replaces the buttons. The
    // document menu's own change needs no such call, because SaveState is made while it shows.
    bar.QoKeepMenuState(128);
    ShowMenu(bar, 129);
    bar.RemoveButton(1);
    ASSERT_TRUE(bar.SaveState(profile));
    EXPECT_EQ(documentState, ButtonTexts(bar)) << "saving leaves the bar as it is";

    // Covers both menus as the one showing at loading, each followed by a switch and by showing
    // the same menu again.
    const struct
    {
        UINT shownAtLoad;
        UINT shownAfter;
    } cases[] = {{128, 129}, {129, 128}, {128, 128}, {129, 129}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "loaded under " << c.shownAtLoad << ", then " << c.shownAfter);
        CMFCMenuBar fresh;
        // Another id than the fixture's bar, which still exists in the same frame.
        ASSERT_TRUE(fresh.Create(frame, AFX_DEFAULT_TOOLBAR_STYLE, AFX_IDW_MENUBAR + 1));
        fresh.SetDefaultMenuResId(128);
        // The bar starts with the full menu, so the shorter list expected after LoadState can only
        // come from the stored state.
        ShowMenu(fresh, c.shownAtLoad);
        ASSERT_TRUE(fresh.LoadState(profile));
        EXPECT_EQ(c.shownAtLoad == 128 ? defaultState : documentState, ButtonTexts(fresh));
        ShowMenu(fresh, c.shownAfter);
        EXPECT_EQ(c.shownAfter == 128 ? defaultState : documentState, ButtonTexts(fresh));
        fresh.DestroyWindow();
    }
}

TEST_F(MenuBarTest, OneMenusStateIsSavedAndLoadedByItsId)
{
    const char16_t* profile = u"Software\\Morvane Tests\\Menus\\One";
    ShowMenu(bar, 128);
    bar.RemoveButton(1);
    bar.QoKeepMenuState(128);
    ShowMenu(bar, 129);
    // The default menu's kept buttons, not those that show.
    ASSERT_TRUE(bar.SaveState(profile, -1, 128));
    ShowMenu(bar, 128);
    EXPECT_EQ(std::vector<std::string>{"&File"}, ButtonTexts(bar));
    // Forgets what the bar keeps in memory, so that the File button found at the end has to come
    // from the registry.
    bar.QoForgetMenuStates();
    ShowMenu(bar, 129);
    ASSERT_TRUE(bar.LoadState(profile, -1, 128));
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Window"}), ButtonTexts(bar))
        << "another menu's state waits for its menu";
    ShowMenu(bar, 128);
    EXPECT_EQ(std::vector<std::string>{"&File"}, ButtonTexts(bar));
}

TEST_F(MenuBarTest, AMenuWhoseStateDoesNotReadKeepsItsButtons)
{
    const char16_t* profile = u"Software\\Morvane Tests\\Menus\\Broken";
    bar.SetDefaultMenuResId(128);
    ShowMenu(bar, 128);
    bar.RemoveButton(0);
    bar.QoKeepMenuState(128);
    ShowMenu(bar, 129);
    bar.RemoveButton(0);
    ASSERT_TRUE(bar.SaveState(profile));
    {
        // The block ends the store's use of the key before the bars read it. Only the document
        // menu's entry is overwritten; the default menu's stays as saved.
        CSettingsStore store(FALSE, FALSE);
        const BYTE garbage[] = {1, 2, 3};
        ASSERT_TRUE(store.CreateKey(u"Software\\Morvane Tests\\Menus\\Broken\\ToolBar-129"));
        ASSERT_TRUE(store.Write(u"Buttons", garbage, sizeof garbage));
    }
    CMFCMenuBar fresh;
    ASSERT_TRUE(fresh.Create(frame, AFX_DEFAULT_TOOLBAR_STYLE, AFX_IDW_MENUBAR + 1));
    fresh.SetDefaultMenuResId(128);
    ShowMenu(fresh, 129);
    // One readable menu is enough for TRUE; with nothing stored at all, as in the last check, the
    // answer is FALSE.
    EXPECT_TRUE(fresh.LoadState(profile)) << "the default menu was read";
    // The document menu was saved without File, so the full list shows that the unreadable state
    // was passed over and the built buttons were kept.
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Window"}), ButtonTexts(fresh));
    ShowMenu(fresh, 128);
    EXPECT_EQ(std::vector<std::string>{"&Edit"}, ButtonTexts(fresh));
    EXPECT_FALSE(fresh.LoadState(u"Software\\Morvane Tests\\Menus\\Nothing"));
    fresh.DestroyWindow();
}

TEST_F(MenuBarTest, TheProgramsMainMenu)
{
    HMENU main = LoadMenuW(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(nullptr, main);
    bar.CreateFromMenu(main);
    // Each top-level entry of the resource's menu must give one button, and one menu in the frame
    // as well.
    EXPECT_EQ(GetMenuItemCount(main), bar.GetCount());
    ASSERT_NE(nullptr, Shown());
    EXPECT_EQ(size_t(GetMenuItemCount(main)), Shown()->GetMenuCount());
    std::u16string first;
    // Read by position, with its ampersand, to match the button's text as the bar stores it.
    CMenu::FromHandle(main)->GetMenuString(0, first, MF_BYPOSITION);
    EXPECT_EQ(Utf8(first), Utf8(bar.GetButton(0)->m_strText));
    DestroyMenu(main);
}
} // namespace
