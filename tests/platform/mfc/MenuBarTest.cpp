#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/mfc/MenuBar.h"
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
    DECLARE_DYNCREATE(MbOwnMenuButton)
};
IMPLEMENT_DYNCREATE(MbOwnMenuButton, CMFCToolBarMenuButton)

// "&File": Open, a separator, Save; "&Edit": Cut.
HMENU TestMenu()
{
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
        bar.CreateFromMenu(menu, TRUE);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        if (frame != nullptr)
            frame->DestroyWindow();
        DestroyMenu(menu);
        QoPumpFor(20);
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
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
    EXPECT_FALSE(bar.QoGetWxWindow()->IsShown());

    // A command chosen from the frame's menus reaches the frame.
    const int item = Shown()->FindMenuItem("File", "Open");
    ASSERT_NE(wxNOT_FOUND, item);
    wxCommandEvent chosen(wxEVT_MENU, item);
    frame->QoGetTopFrame()->ProcessWindowEvent(chosen);
    EXPECT_EQ(std::vector<UINT>{cmdOpen}, record.commands);

    // The bar's menu is made of its buttons.
    HMENU built = bar.QoBuildMenu();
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
    bar.SetMenuButtonRTC(RUNTIME_CLASS(MbOwnMenuButton));
    bar.CreateFromMenu(menu);
    ASSERT_NE(nullptr, dynamic_cast<MbOwnMenuButton*>(bar.GetButton(1)));
    bar.RemoveButton(0);
    ASSERT_TRUE(bar.SaveState(u"Software\\Morvane Tests\\Menus\\BCGMenuBar", -1, 128));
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
    wxMenuBar* first = Shown();
    ASSERT_NE(nullptr, first);
    HMENU other = CreateMenu();
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Window");
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Help");
    {
        QoDeferredLayout deferred(frame);
        bar.CreateFromMenu(other);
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

TEST_F(MenuBarTest, TheProgramsMainMenu)
{
    HMENU main = LoadMenuW(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(nullptr, main);
    bar.CreateFromMenu(main);
    EXPECT_EQ(GetMenuItemCount(main), bar.GetCount());
    ASSERT_NE(nullptr, Shown());
    EXPECT_EQ(size_t(GetMenuItemCount(main)), Shown()->GetMenuCount());
    std::u16string first;
    CMenu::FromHandle(main)->GetMenuString(0, first, MF_BYPOSITION);
    EXPECT_EQ(Utf8(first), Utf8(bar.GetButton(0)->m_strText));
    DestroyMenu(main);
}
} // namespace
