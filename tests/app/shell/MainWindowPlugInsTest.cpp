// The editor's own main window with plug-ins: the application object made as the program makes it up
// to its main window, the window and UI manager the program's, started with a host of the test
// plug-ins in a scratch home. The plug-ins' menus, toolbar and commands in every menu, across
// restarts; their failures answered by keys; what an edition does; the bars' resets.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "app/QoProductVersion.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeApp.h"
#include "gui/uimanager/OntoforgeUIManager.h"
#include "gui/uimanager/QoAppEdition.h"
#include "platform/mfc/Frames.h"
#include "tests/gui/uimanager/PlugInTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/app/shell/EditorTestApp.h"
#include "tests/app/shell/ScratchHome.h"
#include "tests/support/TempFolder.h"

namespace main_window_plugins_test
{
using namespace plugin_test;

constexpr UINT kMainMenu = OntoforgeUIManager::kMainMenu;
constexpr UINT kDocumentMenu = OntoforgeUIManager::kDocumentMenu;
// The plug-in's commands as this run gives them: its menu item, its Tools item, its toolbar.
constexpr UINT kRunCheck = OntoforgeUIManager::kFirstUserCommand;
constexpr UINT kCheckSettings = kRunCheck + 1;
constexpr UINT kChecksBar = kRunCheck + 2;

// The menus of the window's menu bar as the toolkit shows them: a line a menu, its title and its
// items' labels ("-" a separator).
std::vector<std::string> ShownMenus(CMainFrame* frame)
{
    std::vector<std::string> menus;
    wxMenuBar* bar = frame->QoGetTopFrame() != nullptr ? frame->QoGetTopFrame()->GetMenuBar() : nullptr;
    for (size_t i = 0; bar != nullptr && i < bar->GetMenuCount(); ++i)
    {
        std::string line = bar->GetMenuLabel(i).utf8_string() + ":";
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            line += " " + (item->IsSeparator() ? std::string("-") : item->GetItemLabel().utf8_string()) + "|";
        menus.push_back(line);
    }
    return menus;
}

// Chooses the item of that label in the menu of that title, as a click on it does.
bool ChooseMenuItem(CMainFrame* frame, const wxString& title, const wxString& label)
{
    wxFrame* top = frame->QoGetTopFrame();
    wxMenuBar* bar = top != nullptr ? top->GetMenuBar() : nullptr;
    const int index = bar != nullptr ? bar->FindMenu(title) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        return false;
    const int id = bar->GetMenu(size_t(index))->FindItem(label);
    if (id == wxNOT_FOUND)
        return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(top);
    return top->GetEventHandler()->ProcessEvent(event);
}

// The line of a toolbar in the frame's report of its bars ("toolbar", id, shown, floating, ...),
// empty when the frame has no such bar.
std::string BarLine(CMainFrame* frame, UINT id)
{
    const std::string start = "toolbar\t" + std::to_string(id) + "\t";
    std::istringstream lines(frame->DescribeBars());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0)
            return line;
    return {};
}

bool CommandEnabled(CMainFrame* frame, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
    return ui.m_enabled != FALSE;
}

// A box as the message log keeps it: its text (line breaks as "\n") and the answer.
std::string Box(const std::string& text, int answer)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped + "\t" + std::to_string(answer);
}

// The centre of a title of the window's menu bar on the screen, from the toolkit's menu bar.
std::optional<wxPoint> MenuTitleCentre(CMainFrame* frame, int index)
{
    wxMenuBar* bar = frame->QoGetTopFrame() != nullptr ? frame->QoGetTopFrame()->GetMenuBar() : nullptr;
    GtkWidget* shell = bar != nullptr ? bar->GetHandle() : nullptr;
    if (shell != nullptr && !GTK_IS_MENU_BAR(shell) && GTK_IS_CONTAINER(shell))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        GtkWidget* found = nullptr;
        for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
            if (GTK_IS_MENU_BAR(child->data))
                found = GTK_WIDGET(child->data);
        g_list_free(children);
        shell = found;
    }
    if (shell == nullptr || !GTK_IS_MENU_BAR(shell))
        return std::nullopt;
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, guint(index)));
    g_list_free(items);
    if (item == nullptr || gtk_widget_get_window(item) == nullptr)
        return std::nullopt;
    GtkAllocation area;
    gtk_widget_get_allocation(item, &area);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(item), &x, &y);
    return wxPoint(x + area.x + area.width / 2, y + area.y + area.height / 2);
}

// With QO_SHOTS_DIR naming a folder, the screen goes there as a PNG (ImageMagick's import, under the
// tests' X server) while the menu of that title is open: the pointer clicks the title (xdotool).
void ShootWithMenuOpen(CMainFrame* frame, int index, const std::string& name)
{
    const char* folder = std::getenv("QO_SHOTS_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    const std::optional<wxPoint> title = MenuTitleCentre(frame, index);
    ASSERT_TRUE(title.has_value());
    std::system(
        ("xdotool mousemove " + std::to_string(title->x) + " " + std::to_string(title->y) + " click 1")
            .c_str());
    QoPumpFor(800);
    EXPECT_EQ(0, std::system(("import -window root " + std::string(folder) + "/" + name + ".png").c_str()));
    std::system("xdotool key Escape");
    QoPumpFor(300);
}

class MainWindowPlugInsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Close();
        OntoforgeEdition::Instance().Reset(0);
    }

    // The program's window started with the host; the boxes on the way answered in turn by keys.
    void Open(std::vector<int> answers = {})
    {
        QoBoxAnswers answering(std::move(answers));
        app = std::make_unique<EditorApp>();
        manager = app->GetUIManager();
        ASSERT_NE(nullptr, manager);
        host = std::make_unique<TestHost>(manager);
        // The registry paths of plug-ins are the application's.
        if (beforeStart)
            std::exchange(beforeStart, nullptr)();
        frame = app->CreateMainFrame(host.get());
        ASSERT_NE(nullptr, frame);
        frame->MoveWindow(0, 0, 1280, 800);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        QoPumpFor(50);
    }
    // As the user closes the program: the window closes, the application goes.
    void Close()
    {
        CloseDocument();
        if (frame != nullptr)
            frame->SendMessage(WM_CLOSE);
        QoPumpFor(20);
        frame = nullptr;
        manager = nullptr;
        app.reset();
        host.reset();
        QoRegistryForgetHives();
    }
    void Restart(std::vector<int> answers = {})
    {
        Close();
        Open(std::move(answers));
    }
    QoUIMenuBar& MenuBar() { return *manager->FindMenuBar(kMainMenu); }
    // A document window opens: the frame shows the document menu.
    void OpenDocument()
    {
        child = new CMDIChildWndEx;
        ASSERT_TRUE(child->LoadFrame(0, WS_CHILD | WS_OVERLAPPEDWINDOW, frame));
        child->ShowWindow(SW_SHOW);
        QoPumpFor(50);
    }
    void CloseDocument()
    {
        if (child == nullptr)
            return;
        child->DestroyWindow();
        child = nullptr;
        QoPumpFor(50);
    }
    QoUIToolBar* PlugInBar()
    {
        auto* element = dynamic_cast<QoUIElementToolBar*>(manager->FindCommandElement(kChecksBar, true));
        return element != nullptr ? element->bar : nullptr;
    }

    // Runs once the next application exists, before its window starts.
    std::function<void()> beforeStart;
    ScratchHome home;
    QoBoxLog boxes{home.folder.Path()};
    std::unique_ptr<EditorApp> app;
    QoUIManagerBCG* manager = nullptr;
    std::unique_ptr<TestHost> host;
    CMainFrame* frame = nullptr;
    CMDIChildWndEx* child = nullptr;
};

// The two menus the frame shows, item by item: the default one without documents, the document
// menu with one; both with the plug-in's menu and its Tools item, in the bar and on the window.
TEST_F(MainWindowPlugInsTest, APlugInsMenusToolbarAndImagesComeBackAfterARestartAndGoWhenUninstalled)
{
    if (!HaveIconTools() || !std::filesystem::exists("/usr/bin/xdotool"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "adwaita-icon-theme, imagemagick and xdotool are needed";
    const std::string strip = home / "strip.png";
    ASSERT_TRUE(MakeIconStrip(strip));
    PlugIns plugIns;
    PlugIns::RegisterClass(1, u"Test.Checks.1");
    const std::u16string description = PlugInDescription(strip);
    plugIns.configure(1, u"Checks;1.0", S_OK, description.c_str(), S_OK);
    beforeStart = [this] { ASSERT_TRUE(host->RegisterPlugIn(PlugIns::ClassText(1))); };

    struct Menu
    {
        UINT id;
        std::vector<std::string> titles;
        std::vector<std::string> tools;
    } const menus[] = {
        {kMainMenu,
         {"&File", "&View", "&Tools", "Checks", "&Help"},
         {"32897:Namespace Imports for RDF...", "23801:Namespace color assignments...",
          "0:", "32860:&Options...", "32959:&Customize...", "32956:&Restore Toolbars and Windows",
          "23805:Check settings"}},
        {kDocumentMenu,
         {"&File", "&Edit", "&View", "Checks", "RDF/OWL", "&Tools", "&Window", "&Help"},
         {"32851:&URIref Prefixes...", "32897:Namespace Imports for RDF...",
          "23801:Namespace color assignments...", "0:", "32860:&Options...", "32959:&Customize...",
          "32956:&Restore Toolbars and Windows", "23805:Check settings"}},
    };
    std::vector<int> firstImages;
    for (int run = 0; run < 2; ++run)
    {
        if (run == 0)
            Open();
        else
            Restart();
        EXPECT_EQ(std::vector<std::string>{}, boxes.Take()) << run;
        EXPECT_EQ((std::vector<int32_t>{23804, 23805, 23804, 23805}), host->registered) << run;
        for (const Menu& menu : menus)
        {
            if (menu.id == kDocumentMenu)
                OpenDocument();
            ASSERT_NE(std::string::npos, frame->DescribeBars().find("menu\t" + std::to_string(menu.id)));
            EXPECT_EQ(menu.titles, Titles(MenuBar())) << menu.id << " run " << run;
            EXPECT_EQ(menu.tools, Items(MenuBar(), u"&Tools")) << menu.id << " run " << run;
            EXPECT_EQ((std::vector<std::string>{"23804:Run check"}), Items(MenuBar(), u"Checks")) << menu.id;
            // What the window's menu bar shows.
            const std::vector<std::string> shown = ShownMenus(frame);
            ASSERT_EQ(menu.titles.size(), shown.size()) << menu.id;
            EXPECT_EQ("Checks: Run check|", shown[3]) << menu.id;
            const std::string& tools = shown[menu.id == kMainMenu ? 2 : 5];
            EXPECT_EQ(0u, tools.rfind("&Tools:", 0)) << tools;
            EXPECT_EQ(" Check settings|", tools.substr(tools.size() - 16)) << tools;
            if (run == 0)
            {
                const std::string which = menu.id == kMainMenu ? "default" : "document";
                ShootWithMenuOpen(frame, 3, "plugin-menu-" + which);
                ShootWithMenuOpen(frame, menu.id == kMainMenu ? 2 : 5, "tools-menu-" + which);
            }
            // The views of both kinds keep them, and the plug-in's toolbar.
            for (int32_t view : {OntoforgeUIManager::kTextView, OntoforgeUIManager::kRDFView})
            {
                manager->ActivateView(view);
                QoPumpFor(20);
                EXPECT_TRUE(HasItem(MenuBar(), u"Checks", kRunCheck)) << view;
                ASSERT_NE(nullptr, PlugInBar());
                EXPECT_TRUE(PlugInBar()->IsVisible()) << "view " << view << " run " << run;
            }
        }
        CloseDocument();
        EXPECT_EQ(menus[0].titles, Titles(MenuBar())) << "the default menu again";

        // The toolbar: docked in the frame, shown, with its two buttons and their icons.
        QoUIToolBar* bar = PlugInBar();
        ASSERT_NE(nullptr, bar);
        EXPECT_EQ((std::vector<UINT>{kRunCheck, kCheckSettings}), Ids(bar)) << run;
        const std::string line = BarLine(frame, kChecksBar);
        EXPECT_EQ(0u, line.find("toolbar\t23806\t1\t0\t")) << line;
        EXPECT_NE(std::string::npos, line.find("\t23804,23805")) << line;
        for (int i = 0; i < 2; ++i)
        {
            const CMFCToolBarButton* button = bar->GetButton(i);
            ASSERT_TRUE(button->m_bUserButton) << run;
            const wxBitmap image = CMFCToolBar::GetUserImages()->QoGetBitmap(button->GetImage());
            EXPECT_TRUE(ShowsIconOnGrey(image, kIconFolder + kIcons[i],
                                        home / ("button" + std::to_string(i) + "-" + std::to_string(run))))
                << "button " << i << " run " << run;
            if (run == 0)
                firstImages.push_back(button->GetImage());
            else
                EXPECT_EQ(firstImages.at(size_t(i)), button->GetImage())
                    << "the same image index for button " << i;
        }

        // The images are the user's: kept in the program's folder of the scratch home, made for them.
        const std::string folder = QoUTF16ToUTF8(app->GetUserDataFolder().c_str());
        EXPECT_EQ(0u, folder.rfind(home / ".local/share/morvane/", 0)) << folder;
        EXPECT_EQ(run == 1, std::filesystem::exists(folder + "/UserCommandImages.bmp")) << run;

        // Clicks on the toolbar (the pointer's, through the X server) and a choice in the menu reach
        // the plug-in with its own ids.
        for (int i : {1, 0})
        {
            wxAuiToolBar* tools = bar->QoGetToolBar();
            ASSERT_NE(nullptr, tools);
            const wxAuiToolBarItem* tool = tools->FindToolByIndex(i);
            ASSERT_NE(nullptr, tool);
            const wxRect rect = tools->GetToolRect(tool->GetId());
            const wxPoint at =
                tools->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
            ASSERT_EQ(0, std::system(("xdotool mousemove --sync " + std::to_string(at.x) + " " +
                                      std::to_string(at.y) + " click 1")
                                         .c_str()));
            EXPECT_TRUE(QoPumpUntil([&] { return plugIns.lastCommand(1) == uint32_t(i + 1); }))
                << "button " << i << " run " << run;
        }
        std::system("xdotool mousemove 700 400");
        EXPECT_TRUE(ChooseMenuItem(frame, "Checks", "Run check"));
        EXPECT_EQ(1u, plugIns.lastCommand(1)) << run;
        bar->QoClick(1);
        EXPECT_EQ(2u, plugIns.lastCommand(1)) << run;
        EXPECT_TRUE(CommandEnabled(frame, kRunCheck)) << "a plug-in's command is enabled";
        EXPECT_EQ(QoString(u"Run check"), manager->GetCommandText(kRunCheck));
    }
    {
        QoUIRegistryKey stored;
        ASSERT_TRUE(stored.Open(manager->GetWorkspace()->GetRegSectionPath(u"") + u"PlugInsUIData\\" +
                                    PlugIns::ClassText(1),
                                false));
        QoString name;
        EXPECT_TRUE(stored.ReadText(u"Name", name));
        EXPECT_EQ(QoString(u"Checks"), name) << "the description up to its \";\"";
    }

    // Uninstalled: its UI data goes at the next start, and the user is told.
    QoUIDeleteKeyTree(QoPlugInHost::GetPlugInsKey());
    Restart({IDOK});
    EXPECT_EQ((std::vector<std::string>{
                  Box("One or more plugins are now removed from the user interface\n(because of failed "
                      "loading):\n\nChecks\n",
                      IDOK)}),
              boxes.Take());
    EXPECT_FALSE(KeyExists(manager->GetWorkspace()->GetRegSectionPath(u"") + u"PlugInsUIData\\" +
                           PlugIns::ClassText(1)));
    EXPECT_EQ(menus[0].titles.size() - 1, Titles(MenuBar()).size());
    EXPECT_EQ(nullptr, Popup(MenuBar(), u"Checks"));
    EXPECT_FALSE(HasItem(MenuBar(), u"&Tools", kCheckSettings));
    OpenDocument();
    EXPECT_EQ(nullptr, Popup(MenuBar(), u"Checks")) << "the document menu";
    EXPECT_FALSE(HasItem(MenuBar(), u"&Tools", kCheckSettings));
    EXPECT_EQ(nullptr, PlugInBar());
    EXPECT_EQ("", BarLine(frame, kChecksBar));
}

// The failures of loading on the program's window: the message with the code and its text, the
// question answered by its key, and what the answer does to the registration.
TEST_F(MainWindowPlugInsTest, FailingPlugInsAreAskedAboutAndYesDeactivatesThem)
{
    PlugIns plugIns;
    const std::vector<FailingPlugIn> rows = RegisterFailingPlugIns(plugIns);
    for (const FailingPlugIn& row : rows)
    {
        Close();
        beforeStart = [&row]
        {
            QoUIDeleteKeyTree(QoPlugInHost::GetPlugInsKey());
            SetText(QoPlugInHost::GetPlugInsKey(), u"Entry", row.classText.c_str());
        };
        Open({row.answer});
        EXPECT_EQ((std::vector<std::string>{
                      Box(row.message + "\n\nDo you want to deactivate the plug-in?", row.answer)}),
                  boxes.Take());
        EXPECT_TRUE(host->plugIns.empty()) << "a failed plug-in leaves the list";
        // Yes deactivates; No keeps it registered.
        EXPECT_EQ(row.answer == IDNO ? 1u : 0u, PlugIns::Registered().size()) << row.message;
        EXPECT_EQ(nullptr, manager->FindCommandElement(kRunCheck, true)) << "nothing applied";
        EXPECT_EQ((std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}), Titles(MenuBar()));
    }
}

// The edition's modifications on the program's bars: a toolbar hidden, a command disabled in the
// toolbar and the menu, also when the views switch.
TEST_F(MainWindowPlugInsTest, AnEditionHidesAToolbarAndDisablesACommand)
{
    constexpr UINT kClassesBar = 59403;
    constexpr UINT kMainBar = 0xE800;
    OntoforgeEdition::Instance().modifications = ReadList(
        u"<List><Modification><Action>Hide</Action><UIElement type='ToolBar' ID='59403'/></Modification>"
        u"<Modification><Action>Disable</Action><UIElement type='ToolBarItem' ID='57601'/>"
        u"</Modification></List>");
    Open();
    QoUIToolBar* main = manager->FindToolBar(kMainBar);
    ASSERT_NE(nullptr, main);
    for (int32_t view :
         {OntoforgeUIManager::kRDFView, OntoforgeUIManager::kTextView, OntoforgeUIManager::kRDFView})
    {
        manager->ActivateView(view);
        QoPumpFor(20);
        EXPECT_FALSE(manager->FindToolBar(kClassesBar)->IsVisible()) << view;
        EXPECT_EQ(0u, BarLine(frame, kClassesBar).find("toolbar\t59403\t0\t")) << BarLine(frame, kClassesBar);
        EXPECT_EQ(0u, BarLine(frame, kMainBar).find("toolbar\t59392\t1\t")) << BarLine(frame, kMainBar);
    }
    EXPECT_FALSE(CommandEnabled(frame, 57601)) << "Open";
    EXPECT_TRUE(CommandEnabled(frame, 57600)) << "New";
    main->OnUpdateCmdUI(frame, TRUE);
    const std::vector<UINT> ids = Ids(main);
    ASSERT_GE(ids.size(), 2u);
    ASSERT_EQ(57600u, ids[0]);
    ASSERT_EQ(57601u, ids[1]);
    EXPECT_TRUE(main->QoIsButtonEnabled(0));
    EXPECT_FALSE(main->QoIsButtonEnabled(1));
}

// Resetting the menu bar or a toolbar shows its defaults with the modifications in force again:
// the plug-in's menu and toolbar buttons, and a button the edition hides.
TEST_F(MainWindowPlugInsTest, ResetsShowTheDefaultsWithTheModificationsAgain)
{
    PlugIns plugIns;
    PlugIns::RegisterClass(1, u"Test.Checks.1");
    const std::u16string description = PlugInDescription();
    plugIns.configure(1, u"Checks", S_OK, description.c_str(), S_OK);
    beforeStart = [this] { ASSERT_TRUE(host->RegisterPlugIn(PlugIns::ClassText(1))); };
    OntoforgeEdition::Instance().modifications =
        ReadList(u"<List><Modification><Action>Hide</Action><UIElement type='ToolBarItem' ID='57603' "
                 u"ToolBarID='59392'/></Modification></List>");
    Open();
    QoUIToolBar* main = manager->FindToolBar(0xE800);
    ASSERT_NE(nullptr, main);
    const std::vector<UINT> mainIds = Ids(main);
    EXPECT_EQ(mainIds.end(), std::find(mainIds.begin(), mainIds.end(), 57603u)) << "Save is hidden";
    const std::vector<std::string> titles = Titles(MenuBar());
    ASSERT_EQ("Checks", titles.at(3));

    MenuBar().RemoveButton(3);
    MenuBar().RestoreOriginalState();
    QoPumpFor(20);
    EXPECT_EQ(titles, Titles(MenuBar()));
    EXPECT_EQ((std::vector<std::string>{"23804:Run check"}), Items(MenuBar(), u"Checks"));
    EXPECT_TRUE(HasItem(MenuBar(), u"&Tools", kCheckSettings));
    EXPECT_EQ("Checks: Run check|", ShownMenus(frame).at(3)) << "the window shows it";

    main->RemoveAllButtons();
    main->RestoreOriginalState();
    EXPECT_EQ(mainIds, Ids(main));
    ASSERT_NE(nullptr, PlugInBar());
    PlugInBar()->RemoveAllButtons();
    PlugInBar()->RestoreOriginalState();
    EXPECT_EQ((std::vector<UINT>{kRunCheck, kCheckSettings}), Ids(PlugInBar()));
}

// The menu bar's state goes with the window's layout: a menu merged into the document menu only,
// while that menu shows, is there again after a restart, and the default menu keeps its own, on
// the bar and on the window. Leaving the set takes the user's toolbar down; selecting it again
// brings it back with the set's layout.
TEST_F(MainWindowPlugInsTest, EachMenusStateAndTheUserToolbarsGoWithTheSet)
{
    Open();
    OpenDocument();
    ASSERT_TRUE(manager->MergeExternalModifications(
        {},
        ReadList(u"<List>"
                 u"<Modification><Action>Add</Action><UIElement type='Menu' ID='129' Name='Extra' Place='2'/>"
                 u"</Modification>"
                 u"<Modification><Action>Add</Action>"
                 u"<UIElement type='MenuItem' ID='32901' Name='Only here' Parent=':Extra' MenuID='129'/>"
                 u"</Modification></List>"),
        true, true, true));
    QoPumpFor(20);
    const std::vector<std::string> documentTitles = Titles(MenuBar());
    ASSERT_EQ("Extra", documentTitles.at(2));
    const std::vector<std::string> documentShown = ShownMenus(frame);
    CloseDocument();
    const std::vector<std::string> defaultTitles = Titles(MenuBar());
    const std::vector<std::string> defaultShown = ShownMenus(frame);
    ASSERT_EQ(nullptr, Popup(MenuBar(), u"Extra"));
    CMFCToolBar* mine = frame->QoCreateUserToolBar(u"Mine");
    ASSERT_NE(nullptr, mine);
    const UINT mineId = UINT(mine->GetDlgCtrlID());
    QoPumpFor(20);

    Restart();
    EXPECT_EQ(defaultTitles, Titles(MenuBar()));
    EXPECT_EQ(defaultShown, ShownMenus(frame));
    OpenDocument();
    EXPECT_EQ(documentTitles, Titles(MenuBar()));
    EXPECT_EQ((std::vector<std::string>{"32901:Only here"}), Items(MenuBar(), u"Extra"));
    EXPECT_EQ(documentShown, ShownMenus(frame));
    CloseDocument();
    EXPECT_EQ(defaultTitles, Titles(MenuBar())) << "the default menu again";
    ASSERT_EQ(0u, BarLine(frame, mineId).find("toolbar\t" + std::to_string(mineId) + "\t1\t"))
        << BarLine(frame, mineId);

    const QoString none;
    const QoString global(u"GlobalView");
    ASSERT_TRUE(manager->SelectModificationSet(&none, false, false));
    QoPumpFor(20);
    EXPECT_EQ("", BarLine(frame, mineId)) << "gone with the set";
    ASSERT_TRUE(manager->SelectModificationSet(&global, false, false));
    QoPumpFor(20);
    EXPECT_EQ(0u, BarLine(frame, mineId).find("toolbar\t" + std::to_string(mineId) + "\t1\t"))
        << BarLine(frame, mineId);
    EXPECT_EQ(defaultTitles, Titles(MenuBar()));
    OpenDocument();
    EXPECT_EQ(documentTitles, Titles(MenuBar())) << "the set's menus";
}
} // namespace main_window_plugins_test
