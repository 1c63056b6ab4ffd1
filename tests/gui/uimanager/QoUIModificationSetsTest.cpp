// Modification sets on a real frame: UI descriptions adding, hiding and removing menus, menu items,
// toolbars and buttons in every menu the menu bar shows; pruning what is gone; command ids and
// images kept from run to run; and plug-ins that bring descriptions through a host.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "gui/uimanager/OntoforgeUIManager.h"
#include "gui/uimanager/QoAppEdition.h"
#include "gui/uimanager/QoPlugInHost.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIExternalImages.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/MenuBar.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win32/PathText.h"
#include "tests/gui/uimanager/PlugInTestSupport.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace ui_sets_test
{
using namespace plugin_test;

constexpr UINT kFirstUser = OntoforgeUIManager::kFirstUserCommand;

class Workspace;

// Main frame with its own menu bar. It logs plain commands and offers every message to the manager
// before its own message map, so the tests can see both what was sent and who answered it.
class Frame : public CMDIFrameWndEx
{
public:
    // Lives inside the frame, so a reference to it goes stale when Restart replaces the frame.
    // Tests that restart fetch it again.
    QoUIMenuBar menuBar;
    std::vector<UINT> commands;
    // Not owned. Null while LoadFrame runs, since OpenFrame sets it only after the window exists.
    QoUIManagerBCG* manager = nullptr;

    // As the main frame does: the manager first (disabled commands, the plug-ins' commands).
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        // Logged before routing, so a command that the manager or a plug-in handles still shows up
        // here. Update requests have another code and carry a CCmdUI in extra, so they stay out of
        // the list.
        if (code == static_cast<int>(CN_COMMAND) && extra == nullptr)
            commands.push_back(id);
        if (manager != nullptr && manager->RouteCommand(id, code, extra))
            return TRUE;
        return CMDIFrameWndEx::OnCmdMsg(id, code, extra);
    }

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create)
    {
        // A result of -1 makes the window creation fail, which in turn makes LoadFrame fail in
        // OpenFrame.
        if (CMDIFrameWndEx::OnCreate(create) == -1)
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        menuBar.CreateEx(this);
        // 128 is also the id for which ShowMenu passes true to CreateFromMenu; the two have to
        // agree on which menu is the default one.
        menuBar.SetDefaultMenuResId(128);
        return 0;
    }
    // Does nothing, but its presence matters: a toolbar update that disables commands without a
    // handler would otherwise grey 32873 and 32874. With the handler there, a greyed 32873 can
    // only come from a Disable modification.
    void OnCommandOfTheBars() {}
};

BEGIN_MESSAGE_MAP(Frame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_COMMAND(32873, OnCommandOfTheBars)
ON_COMMAND(32874, OnCommandOfTheBars)
END_MESSAGE_MAP()

class Workspace : public TestUIWorkspace
{
public:
    Workspace() : TestUIWorkspace(u"UI_sets") {}
    // Points into the fixture's temporary folder, so files the manager keeps for the user, such as
    // UserCommandImages.bmp, land there and outlive a Restart within the test.
    QoString GetUserDataFolder() override { return userData; }
    // Messages are recorded and answered from the queue (Yes when it is empty).
    int ShowMessage(const QoString& text, UINT style) override
    {
        // Recorded before the answer is picked, so a test sees the message and its style whatever
        // it answers.
        messages.push_back({Narrow(text), style});
        if (answers.empty())
            return 6;
        // Each answer is used once, from the front. With answers {7}, the first message gets 7 and
        // a second one would get the default 6.
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    QoString userData;
    std::vector<std::pair<std::string, UINT>> messages;
    std::vector<int> answers;
};

// Fixture with one workspace, one registry sandbox and one data folder for the whole test, and a
// frame, manager and toolbars that Restart replaces. What a test finds again after Restart must
// therefore have come from the registry or the data folder. Pointers and references to the frame,
// its bars or the manager taken before a Restart must not be used after it.
class QoUIModificationSetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the workspace a document type with resource id 129, the second menu the tests show
        // besides the default 128.
        workspace.AddDocTemplate(new CMultiDocTemplate(129, RUNTIME_CLASS(CDocument),
                                                       RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView)));
        // Set before OpenFrame, because the manager gets the workspace in Initialize and may ask
        // for the folder from then on.
        workspace.userData = QoString(QoUTF8ToUTF16(data.Path().string()).c_str());
        OpenFrame();
    }
    void TearDown() override { CloseFrame(); }

    void OpenFrame()
    {
        // No delete matches this: an MFC frame window deletes itself once its window is destroyed,
        // which CloseFrame brings about with DestroyWindow.
        frame = new Frame;
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        frame->ShowWindow(SW_SHOW);
        workspace.m_pMainWnd = frame;
        manager = std::make_unique<OntoforgeUIManager>();
        // Workspace and frame both keep a plain pointer to the manager. CloseFrame clears the
        // workspace's and destroys the frame before the manager goes.
        workspace.manager = manager.get();
        frame->manager = manager.get();
        // The manager learns its workspace first, then the frame, then the menu bar. The toolbars
        // come last, as MakeBar creates them through the manager with the frame as parent.
        manager->Initialize(&workspace);
        manager->SetMainFrame(frame);
        manager->AddBar(new QoUIElementMenuBar(128, &frame->menuBar));
        ShowMenu(128);
        // Zero stands for a separator, so this bar has four entries, of which three are commands.
        // The button indexes used by the tests count the separator too.
        main = MakeBar(59392, {32873, 32874, 0, 32875});
        other = MakeBar(59402, {32876});
        QoPumpFor(20);
    }
    // As a restart: the stored state written, the frame and the manager gone, the hives read again.
    void CloseFrame()
    {
        // The host was built with a pointer to the manager, so it goes first, while the manager is
        // still there.
        host.reset();
        workspace.m_pMainWnd = nullptr;
        // Destroyed while the manager still exists, because messages sent during destruction pass
        // through Frame::OnCmdMsg, which uses the manager. The pump then lets pending messages run
        // out before the manager is reset.
        frame->DestroyWindow();
        QoPumpFor(20);
        manager.reset();
        workspace.manager = nullptr;
        // Comes after the manager is gone, so that whatever was written during the shutdown is
        // part of what the next run reads.
        RegistrySandbox::Restart();
    }
    // Leaves the new manager unstarted and without a host. The caller decides when to call Start
    // or StartWithHost, and can change the registry or the shown menu before that.
    void Restart()
    {
        CloseFrame();
        OpenFrame();
    }
    // What the frame does when it shows a menu.
    void ShowMenu(UINT id)
    {
        // Win32 takes a resource id in place of a name when it is passed as a pointer value, as
        // MAKEINTRESOURCE does.
        const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(id));
        HMENU menu = LoadMenuW(nullptr, name);
        ASSERT_NE(nullptr, menu);
        // Builds the bar from the plain resource first; LoadStoredMenu then puts the stored state
        // for this id over it. In the other order the resource would overwrite the modifications.
        // The handle is destroyed in between, so loading the stored menu does not need it.
        frame->menuBar.CreateFromMenu(menu, id == 128);
        DestroyMenu(menu);
        frame->menuBar.LoadStoredMenu(id);
    }
    // Creates the bar through the manager and then looks it up by id, as CreateToolBar does not
    // hand it back here. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QoUIToolBar* MakeBar(UINT id, const std::vector<UINT>& buttons)
    {
        EXPECT_TRUE(manager->CreateToolBar(frame, nullptr, QoString(u"Bar"), id, 0, buttons.data(),
                                           buttons.size(), 0, nullptr, true, nullptr));
        return manager->FindToolBar(id);
    }
    // What a menu shows: its titles, then each popup's title and items.
    std::vector<std::string> Contents(UINT menu)
    {
        // Side effect: this menu stays the shown one. A test that needs another menu shown
        // afterwards has to call ShowMenu again.
        ShowMenu(menu);
        std::vector<std::string> contents = Titles(frame->menuBar);
        for (const std::string& title : Titles(frame->menuBar))
        {
            // The titles come first, so index 2 of the result is the third title. The popup
            // sections follow, each headed by its title and a colon, for example "&File:", which
            // keeps equal items under different popups apart.
            contents.push_back(title + ":");
            const std::vector<std::string> items =
                Items(frame->menuBar, std::u16string(title.begin(), title.end()));
            // Copies the title char by char into UTF-16, which is right for the ASCII titles used
            // here but not for others.
            contents.insert(contents.end(), items.begin(), items.end());
        }
        return contents;
    }
    // Starts the manager with a fresh host, so the host's record of registered commands begins
    // empty in each run. Tests that need no plug-ins call Start with a null host instead.
    void StartWithHost()
    {
        host = std::make_unique<TestHost>(manager.get());
        manager->Start(3, host.get());
    }

    // Declared first and so destroyed last: the workspace, the manager and the host all go before
    // the sandbox does. For the same reason the host stands after the manager it points to.
    RegistrySandbox sandbox;
    TempFolder data;
    Workspace workspace;
    Frame* frame = nullptr;
    std::unique_ptr<OntoforgeUIManager> manager;
    std::unique_ptr<TestHost> host;
    // Set anew by each OpenFrame, like other; after a Restart they point to the new bars.
    QoUIToolBar* main = nullptr;
    QoUIToolBar* other = nullptr;
};

// The Parts' cases of the menu passes, in both menus the bar can show.
TEST_F(QoUIModificationSetsTest, MenusTakeTheModificationsInEveryMenu)
{
    // Covers the ways to name a place and a target. Place counts from zero and -1 means the end,
    // so 23811 becomes the first item of Tools and 23810 the last. MenuID 0 means every menu,
    // while 129 limits 23811 to the document menu. An item with id 0 is a separator.
    QoUIModificationVec list = ReadList(
        u"<List>"
        u"<Modification><Action>Add</Action><UIElement type='Menu' Name='Plug' Place='3'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23810' Name='Everywhere' Parent=':Tools' MenuID='0' Place='-1'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23811' Name='Documents only' Parent=':Tools' MenuID='129' "
        u"Place='0'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23812' Name='Lower case' Parent=':file' Place='1'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23813' Name='With mark' Parent=':&amp;File'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23814' Name='In Plug' Parent=':Plug'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='0' Parent=':Plug'/></Modification>"
        u"<Modification><Action>Hide</Action><UIElement type='MenuItem' ID='32860'/></Modification>"
        u"</List>");
    ASSERT_EQ(8u, list.size());
    QoUIMenuBar& bar = frame->menuBar;
    // Called while only menu 128 is shown. The rows below then show 129 for the first time since,
    // so its modifications must have been made and stored without it being on screen.
    bar.UpdateAllMenus(list, true);

    struct Row
    {
        // The menu shown, its expected titles and the expected items of its Tools popup, each item
        // as id, colon and text.
        UINT menu;
        std::vector<std::string> titles;
        std::vector<std::string> tools;
    } const rows[] = {
        {128,
         {"&File", "&View", "&Tools", "Plug", "&Help"},
         {"32897:Namespace Imports for RDF...", "23801:Namespace color assignments...",
          "0:", "32959:&Customize...", "32956:&Restore Toolbars and Windows", "23810:Everywhere"}},
        {129,
         {"&File", "&Edit", "&View", "Plug", "RDF/OWL", "&Tools", "&Window", "&Help"},
         {"23811:Documents only", "32851:&URIref Prefixes...", "32897:Namespace Imports for RDF...",
          "23801:Namespace color assignments...", "0:", "32959:&Customize...",
          "32956:&Restore Toolbars and Windows", "23810:Everywhere"}},
    };
    for (const Row& row : rows)
    {
        ShowMenu(row.menu);
        EXPECT_EQ(row.titles, Titles(bar)) << row.menu;
        EXPECT_EQ(row.tools, Items(bar, u"&Tools")) << row.menu;
        // Neither entry has a Place, so they are appended in list order: the item first, then the
        // separator.
        EXPECT_EQ((std::vector<std::string>{"23814:In Plug", "0:"}), Items(bar, u"Plug")) << row.menu;
        // ":file" finds "&File" (case and "&" ignored on the popup's side); ":&File" finds nothing.
        ASSERT_NE(nullptr, Popup(bar, u"&File"));
        EXPECT_EQ(23812u, Popup(bar, u"&File")->m_items.at(1).id) << row.menu;
        EXPECT_FALSE(HasItem(bar, u"&File", 23813)) << row.menu;
    }
    // The frame shows the default menu again: it comes with the modifications.
    ShowMenu(128);
    EXPECT_TRUE(HasItem(bar, u"&Tools", 23810));

    // Undo takes the added popup back by its name; popups are not touched by undo.
    bar.ApplyModifications(128, list, true);
    EXPECT_EQ((std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}), Titles(bar));
}

TEST_F(QoUIModificationSetsTest, PruningTakesOutWhatNoSetDefines)
{
    // 23820 is defined by the current set, 23821 and 23822 by nothing; 24104 lies outside the range.
    manager->Start(3, nullptr);
    QoUIModificationVec known = ReadList(
        u"<List><Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='23820' Name='Known' Parent=':Tools'/></Modification></List>");
    ASSERT_TRUE(manager->MergeModificationsIntoSets({}, known, true, true, true));
    // The user range holds 300 ids from 23804, so it ends at 24103 and 24104 is the first id past
    // it. None of these modifications is merged into a set; they reach the menus only through
    // UpdateAllMenus.
    QoUIModificationVec stale = ReadList(
        u"<List>"
        u"<Modification><Action>Add</Action><UIElement type='Menu' Name='Gone' Place='-1'/></Modification>"
        u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='23821' Name='A' Parent=':Gone'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='0' Parent=':Gone'/></Modification>"
        u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='23822' Name='B' Parent=':Tools'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='24104' Name='C' Parent=':Tools'/>"
        u"</Modification>"
        u"</List>");
    QoUIMenuBar& bar = frame->menuBar;
    // Every item of the help menus hidden: an empty popup of the resource.
    for (UINT menu : {128u, 129u})
    {
        ShowMenu(menu);
        // Separators are left out, so hiding everything else leaves a Help popup of separators
        // only. That makes it look like Gone after pruning, apart from coming from the resource.
        for (const QoMenuItem& item : Popup(bar, u"&Help")->m_items)
            if (item.id != 0)
            {
                QoUIModification hide;
                hide.action = QoUIModification::Hide;
                hide.element = std::make_unique<QoUIElementMenuItem>();
                hide.element->id = static_cast<int32_t>(item.id);
                stale.Add(hide);
            }
    }
    ShowMenu(128);
    // With true the undefined entries stay for now: Gone is still there on the next line. The call
    // with false further down is the one that prunes.
    bar.UpdateAllMenus(stale, true);
    ASSERT_NE(nullptr, Popup(bar, u"Gone"));
    ASSERT_EQ((std::vector<std::string>{"0:", "0:"}), Items(bar, u"&Help")) << "the help items are hidden";

    // Nothing to apply, so any difference afterwards comes from pruning alone.
    QoUIModificationVec none;
    bar.UpdateAllMenus(none, false);
    for (UINT menu : {128u, 129u})
    {
        ShowMenu(menu);
        EXPECT_EQ(nullptr, Popup(bar, u"Gone")) << "a popup of separators only, not in the resource";
        ASSERT_NE(nullptr, Popup(bar, u"&Help")) << "an empty resource popup stays";
        EXPECT_TRUE(HasItem(bar, u"&Tools", 23820)) << menu;
        EXPECT_FALSE(HasItem(bar, u"&Tools", 23822)) << menu;
        EXPECT_TRUE(HasItem(bar, u"&Tools", 24104)) << "outside the user range";
    }
}

TEST_F(QoUIModificationSetsTest, ToolBarButtonsAddedHiddenAndRemoved)
{
    // Traced for 59392, which starts as 32873, 32874, 0, 32875: 32900 goes to the end as 99 is
    // past it, 32901 goes in at index 1, 32902 is appended, and 32874 disappears. That gives
    // 32873, 32901, 0, 32875, 32900, 32902. The other bar gains 32902 and loses its single button
    // 32876.
    QoUIModificationVec list = ReadList(
        u"<List>"
        u"<Modification><Action>Add</Action><UIElement type='ToolBarItem' ID='32900' ToolBarID='59392' "
        u"Place='99'/></Modification>"
        u"<Modification><Action>Add</Action><UIElement type='ToolBarItem' ID='32901' ToolBarID='59392' "
        u"Place='1'/></Modification>"
        u"<Modification><Action>Add</Action><UIElement type='ToolBarItem' ID='32902'/></Modification>"
        u"<Modification><Action>Hide</Action><UIElement type='ToolBarItem' ID='32874' ToolBarID='59392'/>"
        u"</Modification>"
        u"<Modification><Action>Remove</Action><UIElement type='ToolBarItem' ID='32876' ToolBarID='59402'/>"
        u"</Modification>"
        u"</List>");
    manager->ApplyToolBarItemModifications(list, false, true);
    EXPECT_EQ((std::vector<UINT>{32873, 32901, 0, 32875, 32900, 32902}), Ids(main))
        << "past the end appends; without a toolbar every bar takes it";
    EXPECT_EQ((std::vector<UINT>{32902}), Ids(other));

    // Reset: a hidden button comes back with the defaults, a removed one does not.
    main->RestoreDefaultButtons(true);
    other->RestoreDefaultButtons(true);
    // The added buttons are gone as well, as they were never part of the defaults. The other bar
    // ends up empty because its only default button was removed for good.
    EXPECT_EQ((std::vector<UINT>{32873, 32874, 0, 32875}), Ids(main));
    EXPECT_TRUE(Ids(other).empty());

    // Applying twice does not double a button; undo takes the added ones away.
    manager->ApplyToolBarItemModifications(list, false, true);
    EXPECT_EQ((std::vector<UINT>{32873, 32901, 0, 32875, 32900, 32902}), Ids(main));
    manager->ApplyToolBarItemModifications(list, false, true);
    EXPECT_EQ((std::vector<UINT>{32873, 32901, 0, 32875, 32900, 32902}), Ids(main));
    manager->ApplyToolBarItemModifications(list, true, true);
    // Undo covers additions only. 32874 was hidden, not added, so it stays away and three entries
    // are left.
    EXPECT_EQ((std::vector<UINT>{32873, 0, 32875}), Ids(main));
}

TEST_F(QoUIModificationSetsTest, ImportedSetsKeepTheirIdsAcrossRuns)
{
    manager->Start(3, nullptr);
    const std::u16string text = u"<?xml version='1.0'?>" + PlugInDescription();
    // One import as a run does it: read the description, build the set, then save its maps under
    // the same key so that the next run can find them. It captures this rather than the manager,
    // so after a Restart it works with the new one.
    auto import = [this, &text](bool expectNew)
    {
        Description description(text.c_str());
        bool isNew = false;
        // Starts at a value the import would not normally leave; this test makes no check on it.
        uint32_t barId = 99;
        std::unique_ptr<QoUIModificationSet> set(manager->ImportModificationSet(
            QoString(u"PlugInsUIData\\Plug"), description.Root(), isNew, barId));
        EXPECT_EQ(expectNew, isNew);
        if (set != nullptr)
            manager->SaveModificationSetMaps(set.get(), QoString(u"PlugInsUIData\\Plug"), QoString(u"Plug"),
                                             7);
        return set;
    };
    std::unique_ptr<QoUIModificationSet> first = import(true);
    ASSERT_NE(nullptr, first);
    std::vector<QoString> texts;
    first->idToLocalCommand.ToStrings(texts);
    // Each string is the command id, the plug-in's own id and the command name, which may be
    // empty. The plug-in's ids 1, 2 and 10 get consecutive command ids in the order they are met,
    // so the next free one is 23807.
    EXPECT_EQ(
        (std::vector<QoString>{QoString(u"23804:1:RunCheck"), QoString(u"23805:2:"), QoString(u"23806:10:")}),
        texts);
    EXPECT_EQ(23807u, manager->GetNextCommandId());

    Restart();
    manager->Start(3, nullptr);
    // Another set took the first ids of this run: the stored ones still come back.
    EXPECT_EQ(23804u, manager->AllocateCommandId(false));
    std::unique_ptr<QoUIModificationSet> second = import(false);
    ASSERT_NE(nullptr, second);
    std::vector<QoString> again;
    second->idToLocalCommand.ToStrings(again);
    EXPECT_EQ(texts, again);
    EXPECT_EQ(23807u, manager->GetNextCommandId()) << "raised past the largest stored id";

    // Garbage in the stored map is skipped; ids outside the user range are not taken.
    SetText(QoString(manager->GetWorkspace()->GetRegSectionPath(u"") +
                     u"PlugInsUIData\\Plug\\IDToLocalCommandMap"),
            u"Value9", u"999999:1:Far");
    SetText(QoString(manager->GetWorkspace()->GetRegSectionPath(u"") +
                     u"PlugInsUIData\\Plug\\IDToLocalCommandMap"),
            u"Value8", u"garbage");
    Restart();
    manager->Start(3, nullptr);
    std::unique_ptr<QoUIModificationSet> third = import(false);
    ASSERT_NE(nullptr, third);
    third->idToLocalCommand.ToStrings(again);
    EXPECT_EQ(texts, again);
}

TEST_F(QoUIModificationSetsTest, TheThreeHundredAndFirstIdDiscardsTheSet)
{
    manager->Start(3, nullptr);
    // The description's ids 1, 2 and 10, then 297 more: the range holds exactly 300.
    for (int extra : {297, 298})
    {
        // A restart for each count gives a manager that has handed out no ids yet; otherwise the
        // ids of the first import would use up the range for the second.
        Restart();
        manager->Start(3, nullptr);
        const std::u16string text = PlugInDescription("", extra);
        Description description(text.c_str());
        bool isNew = false;
        uint32_t barId = 0;
        // The key name contains the count, so the second import cannot pick up ids stored for the
        // first. 297 extra ids and the 3 fixed ones make exactly 300 and fit; 298 make 301, and
        // the whole set is refused with a null result rather than cut short.
        std::unique_ptr<QoUIModificationSet> set(manager->ImportModificationSet(
            QoString(u"PlugInsUIData\\Big") + QoUIDecimal(extra), description.Root(), isNew, barId));
        EXPECT_EQ(extra == 297, set != nullptr) << extra;
    }
}

TEST_F(QoUIModificationSetsTest, ExternalImagesComeFromAStripAndRefuseLargeFiles)
{
    QoUIExternalImages images;
    EXPECT_EQ(nullptr, images.GetImageBitmap(0)) << "before a load";
    EXPECT_FALSE(images.Load(nullptr));
    wxImage strip(48, 16);
    // Paints three 16-pixel tiles side by side: red for x 0 to 15, green for 16 to 31, blue for 32
    // to 47. Index 1 must therefore give a purely green image, and index 3 is one past the last.
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 16; ++y)
            strip.SetRGB(x, y, x < 16 ? 255 : 0, x >= 16 && x < 32 ? 255 : 0, x >= 32 ? 255 : 0);
    const std::string small = data / "strip.bmp";
    ASSERT_TRUE(strip.SaveFile(small, wxBITMAP_TYPE_BMP));
    ASSERT_TRUE(images.Load(QoUTF8ToUTF16(small).c_str()));
    EXPECT_EQ(3, images.GetCount());
    std::unique_ptr<wxImage> green = images.GetImageBitmap(1);
    ASSERT_NE(nullptr, green);
    EXPECT_EQ(16, green->GetWidth());
    EXPECT_EQ(255, green->GetGreen(5, 5));
    EXPECT_EQ(0, green->GetRed(5, 5));
    EXPECT_EQ(nullptr, images.GetImageBitmap(3));

    // 640 x 640 pixels of 24 bits: over 819200 bytes.
    wxImage large(640, 640);
    const std::string big = data / "large.bmp";
    ASSERT_TRUE(large.SaveFile(big, wxBITMAP_TYPE_BMP));
    ASSERT_GT(std::filesystem::file_size(big), 819200u);
    EXPECT_FALSE(images.Load(QoUTF8ToUTF16(big).c_str()));
    EXPECT_EQ(QoString(QoUTF8ToUTF16(small).c_str()), images.file) << "the previous path stays";
}

TEST_F(QoUIModificationSetsTest, APlugInBringsMenusAToolBarAndItsCommandsEveryRun)
{
    PlugIns plugIns;
    PlugIns::RegisterClass(1, u"Test.Checks.1");
    const std::u16string description = PlugInDescription();
    // The class reports its description text as "Checks;1.0"; the part before the semicolon is the
    // name the later checks look for.
    plugIns.configure(1, u"Checks;1.0", S_OK, description.c_str(), S_OK);
    {
        // A short-lived host used only to register the class. It is gone before StartWithHost
        // makes the one that loads the plug-in.
        TestHost registrar(manager.get());
        ASSERT_TRUE(registrar.RegisterPlugIn(PlugIns::ClassText(1)));
    }
    EXPECT_EQ((std::vector<std::string>{"Test.Checks.1=" + Narrow(PlugIns::ClassText(1))}),
              PlugIns::Registered());

    // The first pass imports the description for the first time, the second finds it stored. Both
    // are held to the same ids, which is what shows that they are kept and not just handed out in
    // the same way.
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
            Restart();
        StartWithHost();
        EXPECT_TRUE(workspace.messages.empty()) << run << ": " << workspace.messages.front().first;
        EXPECT_EQ((std::vector<int32_t>{23804, 23805, 23804, 23805}), host->registered) << run;
        // Taken inside the loop because the restart replaces the frame that holds the bar.
        QoUIMenuBar& bar = frame->menuBar;
        for (UINT menu : {128u, 129u})
        {
            ShowMenu(menu);
            EXPECT_EQ("Checks", Titles(bar).at(3)) << menu;
            EXPECT_EQ((std::vector<std::string>{"23804:Run check"}), Items(bar, u"Checks")) << menu;
            EXPECT_TRUE(HasItem(bar, u"&Tools", 23805)) << menu;
        }
        // 23806 belongs to the toolbar itself, from the plug-in's own id 10; its two buttons carry
        // 23804 and 23805.
        auto* toolBar = dynamic_cast<QoUIElementToolBar*>(manager->FindCommandElement(23806, true));
        ASSERT_NE(nullptr, toolBar) << run;
        ASSERT_NE(nullptr, toolBar->bar);
        EXPECT_EQ((std::vector<UINT>{23804, 23805}), Ids(toolBar->bar)) << run;
        EXPECT_TRUE(toolBar->bar->IsVisible()) << run;
        EXPECT_EQ(QoString(u"Run check"), manager->GetCommandText(23804));

        // A click on the toolbar reaches the plug-in with its own id.
        QoPumpFor(50);
        // Button 1 holds 23805, which stands for the plug-in's own id 2. The frame logs the
        // command id, the plug-in receives its own id, so both sides of the mapping are checked
        // with one click.
        toolBar->bar->QoClick(1);
        EXPECT_EQ(2u, plugIns.lastCommand(1)) << run;
        EXPECT_EQ((std::vector<UINT>{23805}), frame->commands) << run;
        CCmdUI state;
        state.m_nID = 23804;
        // Starts disabled, so the TRUE checked below must have been set on the way through the
        // manager.
        state.m_enabled = FALSE;
        EXPECT_TRUE(frame->OnCmdMsg(23804, static_cast<int>(CN_UPDATE_COMMAND_UI), &state));
        EXPECT_TRUE(state.m_enabled) << "a plug-in's command is enabled";
    }
    {
        QoUIRegistryKey stored;
        // The plug-in's UI data is kept under its class text, apart from the registration key,
        // which is why it can outlive the registration deleted below.
        ASSERT_TRUE(stored.Open(manager->GetWorkspace()->GetRegSectionPath(u"") + u"PlugInsUIData\\" +
                                    PlugIns::ClassText(1),
                                false));
        QoString name;
        EXPECT_TRUE(stored.ReadText(u"Name", name));
        EXPECT_EQ(QoString(u"Checks"), name) << "the description up to its \";\"";
    }
    EXPECT_EQ(1u, PlugIns::Registered().size()) << "registered again after loading";

    // Uninstalled by hand: its UI data goes at the next start, and the user is told.
    QoUIDeleteKeyTree(QoPlugInHost::GetPlugInsKey());
    workspace.messages.clear();
    Restart();
    StartWithHost();
    ASSERT_EQ(1u, workspace.messages.size());
    EXPECT_EQ("One or more plugins are now removed from the user interface\n(because of failed "
              "loading):\n\nChecks\n",
              workspace.messages[0].first);
    // An information style and no question: with the plug-in already unregistered there is nothing
    // left to decide.
    EXPECT_EQ(MB_ICONINFORMATION, workspace.messages[0].second);
    EXPECT_FALSE(KeyExists(manager->GetWorkspace()->GetRegSectionPath(u"") + u"PlugInsUIData\\" +
                           PlugIns::ClassText(1)));
    EXPECT_EQ(nullptr, Popup(frame->menuBar, u"Checks"));
    EXPECT_EQ(nullptr, manager->FindCommandElement(23804, true));
}

// The failures of loading: the message, the code appended with its text, the question, and what the
// answer does to the registration.
TEST_F(QoUIModificationSetsTest, FailingPlugInsAreReportedAndDeactivatedOnYes)
{
    PlugIns plugIns;
    const std::vector<FailingPlugIn> rows = RegisterFailingPlugIns(plugIns);
    for (const FailingPlugIn& row : rows)
    {
        // Restart first, then clear the key and write this row's entry, so that one failing
        // plug-in is all that StartWithHost finds. The entry is written directly, so registering
        // through a host plays no part in the case.
        Restart();
        QoUIDeleteKeyTree(QoPlugInHost::GetPlugInsKey());
        SetText(QoPlugInHost::GetPlugInsKey(), u"Entry", row.classText.c_str());
        workspace.messages.clear();
        workspace.answers = {row.answer};
        StartWithHost();
        ASSERT_EQ(1u, workspace.messages.size()) << row.message;
        EXPECT_EQ(row.message + "\n\nDo you want to deactivate the plug-in?", workspace.messages[0].first);
        EXPECT_EQ(MB_YESNO, workspace.messages[0].second);
        // Holds for both answers: No keeps the registration for the next run, but in this run the
        // plug-in is dropped all the same.
        EXPECT_TRUE(host->plugIns.empty()) << "a failed plug-in leaves the list";
        // Yes deactivates; No keeps it registered.
        EXPECT_EQ(row.answer == IDNO ? 1u : 0u, PlugIns::Registered().size()) << row.message;
        EXPECT_EQ(nullptr, manager->FindCommandElement(23804, true)) << "nothing applied";
    }
}

TEST_F(QoUIModificationSetsTest, DescriptionsThatCannotBeUsedApplyNothing)
{
    PlugIns plugIns;
    PlugIns::RegisterClass(1, u"Test.Checks.1");
    // Kept in a named variable, like unknownKind, because the array below stores plain pointers
    // into these strings.
    const std::u16string tooMany = PlugInDescription("", 10000);
    const std::u16string unknownKind =
        u"<ConfigurationData><Modifications><Modification><Action>Add</Action>"
        u"<UIElement type='Gadget' ID='1' Name='x'/></Modification></Modifications></ConfigurationData>";
    const char16_t* const texts[] = {
        u"<ConfigurationData><Modifications>", // not well-formed
        u"<Other><Modifications/></Other>",    // no ConfigurationData
        unknownKind.c_str(),                   // a kind no element has
        tooMany.c_str(),                       // past 300 ids
    };
    for (const char16_t* text : texts)
    {
        Restart();
        // The call itself returns S_OK for each text, so the refusal has to come from reading the
        // description.
        plugIns.configure(1, u"Checks", S_OK, text, S_OK);
        {
            TestHost registrar(manager.get());
            // Since the answer is always No, the entry of the previous pass is still there from
            // the second pass on. Registering again must not add another, as the count of 1 below
            // requires.
            registrar.RegisterPlugIn(PlugIns::ClassText(1));
        }
        workspace.messages.clear();
        workspace.answers = {7};
        StartWithHost();
        ASSERT_EQ(1u, workspace.messages.size());
        EXPECT_EQ("'GetUIModifications' failed for component 'Test.Checks.1'.\n\n"
                  "Do you want to deactivate the plug-in?",
                  workspace.messages[0].first)
            << "refused with a message; no code, as the call itself succeeded";
        EXPECT_EQ(1u, PlugIns::Registered().size()) << "kept on No";
        // No part of a refused description may get through: the current set, the commands, the
        // menu and the toolbar all have to look as they do without any plug-in.
        EXPECT_EQ(0u, manager->GetCurrentSet()->modifications.size());
        EXPECT_EQ(nullptr, manager->FindCommandElement(23804, true));
        ShowMenu(129);
        EXPECT_EQ(
            (std::vector<std::string>{"&File", "&Edit", "&View", "RDF/OWL", "&Tools", "&Window", "&Help"}),
            Titles(frame->menuBar));
        EXPECT_EQ((std::vector<UINT>{32873, 32874, 0, 32875}), Ids(main));
    }
}

// The edition's modifications: merged into every set at the first start and applied at once.
TEST_F(QoUIModificationSetsTest, AnEditionHidesAToolBarAndDisablesACommand)
{
    // The edition is one shared instance, so its modifications would carry over into later tests.
    // A destructor resets it even when an ASSERT leaves the test early.
    struct ResetEdition
    {
        ~ResetEdition() { OntoforgeEdition::Instance().Reset(0); }
    } reset;
    OntoforgeEdition::Instance().modifications = ReadList(
        u"<List><Modification><Action>Hide</Action><UIElement type='ToolBar' ID='59402'/></Modification>"
        u"<Modification><Action>Disable</Action><UIElement type='ToolBarItem' ID='32873'/></Modification>"
        u"</List>");
    // Shows that the bar is visible beforehand, so that Start must be what hides it.
    ASSERT_TRUE(other->IsVisible());
    manager->Start(3, nullptr);
    QoPumpFor(20);
    EXPECT_FALSE(other->IsVisible());
    EXPECT_TRUE(main->IsVisible());
    // Asks through the frame, as a menu would. 32873 is disabled by the edition and 32874 is not,
    // though both have the same handler in the message map.
    for (UINT id : {32873u, 32874u})
    {
        CCmdUI state;
        state.m_nID = id;
        frame->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state);
        EXPECT_EQ(id != 32873, state.m_enabled != FALSE) << id;
    }
    // The same check from the toolbar's side: index 0 is 32873 and index 1 is 32874. TRUE asks for
    // commands without a handler to be disabled, so the frame's handler is what keeps 32874
    // enabled.
    main->OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(main->QoIsButtonEnabled(0));
    EXPECT_TRUE(main->QoIsButtonEnabled(1));
}

// Resetting the menu bar or a toolbar shows its defaults with the modifications in force again.
TEST_F(QoUIModificationSetsTest, ResetsShowTheDefaultsWithTheModificationsAgain)
{
    struct ResetEdition
    {
        ~ResetEdition() { OntoforgeEdition::Instance().Reset(0); }
    } reset;
    OntoforgeEdition::Instance().modifications = ReadList(
        u"<List><Modification><Action>Add</Action><UIElement type='ToolBarItem' ID='32900' "
        u"ToolBarID='59392'/>"
        u"</Modification>"
        u"<Modification><Action>Hide</Action><UIElement type='ToolBarItem' ID='32874' ToolBarID='59392'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action><UIElement type='Menu' Name='Extra' Place='1'/></Modification>"
        u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='32901' Name='One' "
        u"Parent=':Extra'/>"
        u"</Modification></List>");
    for (QoUIModification& modification : OntoforgeEdition::Instance().modifications)
        if (auto* item = dynamic_cast<QoUIElementMenuItem*>(modification.element.get()))
            item->CreateButton(false);
    manager->Start(3, nullptr);
    QoUIMenuBar& bar = frame->menuBar;
    const std::vector<std::string> titles{"&File", "Extra", "&View", "&Tools", "&Help"};
    EXPECT_EQ(titles, Titles(bar));
    // From 32873, 32874, 0, 32875 the edition hides 32874 and appends 32900, which has no Place.
    // Start has already applied this, without a later update call.
    EXPECT_EQ((std::vector<UINT>{32873, 0, 32875, 32900}), Ids(main));

    // Takes out Extra at index 1 and empties the toolbar, so that the resets have something to
    // bring back. A reset that only loaded the resource defaults would lose Extra, 32901 and 32900
    // and show 32874 again.
    bar.RemoveButton(1);
    main->RemoveAllButtons();
    bar.RestoreOriginalState();
    main->RestoreOriginalState();
    EXPECT_EQ(titles, Titles(bar));
    EXPECT_EQ((std::vector<std::string>{"32901:One"}), Items(bar, u"Extra"));
    EXPECT_EQ((std::vector<UINT>{32873, 0, 32875, 32900}), Ids(main));
    ShowMenu(129);
    EXPECT_EQ("Extra", Titles(bar).at(1)) << "the other menu keeps them too";
}

// The menu bar's state is saved with the set after a merge and reloaded after a restart, whichever
// menu shows when it loads: a popup added to the document menu only stays there, and the default
// menu keeps its own buttons.
TEST_F(QoUIModificationSetsTest, TheMenuBarsStateComesBackUnderEachMenuAfterARestart)
{
    // A popup names its menu in ID, an item in MenuID. Plug and its item are thus for 129 only,
    // while hiding 32860 names no menu.
    const QoUIModificationVec list = ReadList(
        u"<List>"
        u"<Modification><Action>Add</Action><UIElement type='Menu' ID='129' Name='Plug' Place='2'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='32901' Name='Only here' Parent=':Plug' MenuID='129'/></Modification>"
        u"<Modification><Action>Hide</Action><UIElement type='MenuItem' ID='32860'/></Modification>"
        u"</List>");
    for (const UINT shownAtStart : {128u, 129u})
    {
        SCOPED_TRACE(testing::Message() << "shown at the start: " << shownAtStart);
        Restart();
        // Clears what the previous pass stored, after the restart and before Start, so both passes
        // begin from the same empty state.
        QoUIDeleteKeyTree(manager->GetWorkspace()->GetRegSectionPath(u""));
        manager->Start(3, nullptr);
        // Merged while the document menu shows.
        ShowMenu(129);
        ASSERT_TRUE(manager->MergeExternalModifications({}, list, true, true, true));
        // Recorded before the restart as what each menu must look like after it. Reading them
        // switches the shown menu, so the document menu is shown again before the state is saved.
        const std::vector<std::string> defaultMenu = Contents(128);
        const std::vector<std::string> documentMenu = Contents(129);
        ASSERT_EQ("Plug", documentMenu.at(2));
        ASSERT_EQ("&View", defaultMenu.at(1));
        ShowMenu(129);
        manager->SaveUIState();

        Restart();
        // Shown before Start, so the stored state is loaded while this menu is on screen. The menu
        // that was shown when saving was 129, so the pass with 128 loads under a different one.
        ShowMenu(shownAtStart);
        manager->Start(3, nullptr);
        EXPECT_EQ(shownAtStart == 128 ? defaultMenu : documentMenu, Contents(shownAtStart));
        // A menu id here; it hides the fixture's toolbar of the same name.
        const UINT other = shownAtStart == 128 ? 129 : 128;
        EXPECT_EQ(other == 128 ? defaultMenu : documentMenu, Contents(other));
    }
}

// A merge starts from the menu bar's state saved with the set: what changed in the shown menu since
// then is not carried on.
TEST_F(QoUIModificationSetsTest, AMergeStartsFromTheSavedMenuBarState)
{
    manager->Start(3, nullptr);
    ShowMenu(129);
    QoUIMenuBar& bar = frame->menuBar;
    const std::vector<std::string> titles = Titles(bar);
    ASSERT_EQ("&Help", titles.back());
    // Takes Help out of the shown bar only; the state saved with the set still has it.
    bar.RemoveButton(bar.GetCount() - 1);
    ASSERT_TRUE(manager->MergeExternalModifications(
        {},
        ReadList(u"<List><Modification><Action>Add</Action>"
                 u"<UIElement type='MenuItem' ID='32901' Name='New' Parent=':Help'/></Modification>"
                 u"</List>"),
        true, true, true));
    // Help is back, and the new item is in it. Had the merge started from the shown bar, the popup
    // would be missing and the item would have had no parent to go into.
    EXPECT_EQ(titles, Titles(bar));
    EXPECT_TRUE(HasItem(bar, u"&Help", 32901));
    // The merge saved what it made.
    bar.RemoveButton(0);
    EXPECT_TRUE(manager->LoadMenuBarState(&bar, QoString(u"GlobalView")));
    EXPECT_EQ(titles, Titles(bar));
    EXPECT_TRUE(HasItem(bar, u"&Help", 32901));
}

// Leaving a set takes the user's toolbars down; the set's own come back with its state.
TEST_F(QoUIModificationSetsTest, SelectingASetReplacesTheUserToolBars)
{
    // Reserves ten ids for user toolbars, 59432 to 59441. Index 0 below is the bar with id 59432
    // and index 1 the one with 59433.
    ASSERT_TRUE(frame->InitUserToolbars(nullptr, 59432, 59441));
    manager->Start(3, nullptr);
    ASSERT_NE(nullptr, frame->QoCreateUserToolBar(u"Mine", 59432));
    const QoString none;
    const QoString global(u"GlobalView");
    ASSERT_TRUE(manager->SelectModificationSet(&none, false, false));
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(0)) << "gone with the set";
    // Uses the second id on purpose: were it not taken down on the next change of set, it would
    // show up at index 1 beside the returning one at index 0.
    ASSERT_NE(nullptr, frame->QoCreateUserToolBar(u"Other", 59433));
    ASSERT_TRUE(manager->SelectModificationSet(&global, false, false));
    EXPECT_EQ(nullptr, frame->GetUserToolBarByIndex(1)) << "made without a set";
    CMFCToolBar* mine = frame->GetUserToolBarByIndex(0);
    ASSERT_NE(nullptr, mine) << "the set's own";
    EXPECT_EQ(u"Mine", mine->QoGetWindowText());
    EXPECT_TRUE(mine->IsVisible());
    // The same set again reloads nothing.
    ASSERT_TRUE(manager->SelectModificationSet(&global, false, false));
    // Compares pointers, not names: a reload would have built a new toolbar object even with the
    // same title.
    EXPECT_EQ(mine, frame->GetUserToolBarByIndex(0));
}

// The button images of a plug-in: Adwaita's icons joined into a strip by ImageMagick; each button
// shows its icon on the grey of button images, and the same images come back after a restart.
TEST_F(QoUIModificationSetsTest, PlugInButtonsShowTheirIconsEveryRun)
{
    if (!HaveIconTools())
        QO_SKIP_OR_FAIL_UNDER_CI() << "adwaita-icon-theme and imagemagick are needed";
    const std::string strip = data / "strip.png";
    ASSERT_TRUE(MakeIconStrip(strip));
    PlugIns plugIns;
    PlugIns::RegisterClass(1, u"Test.Checks.1");
    const std::u16string description = PlugInDescription(strip);
    plugIns.configure(1, u"Checks", S_OK, description.c_str(), S_OK);
    {
        TestHost registrar(manager.get());
        ASSERT_TRUE(registrar.RegisterPlugIn(PlugIns::ClassText(1)));
    }
    // Image indexes of the first run, compared with those of the second.
    std::vector<int> first;
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
            Restart();
        StartWithHost();
        ASSERT_TRUE(workspace.messages.empty()) << workspace.messages.front().first;
        auto* toolBar = dynamic_cast<QoUIElementToolBar*>(manager->FindCommandElement(23806, true));
        ASSERT_NE(nullptr, toolBar);
        ASSERT_EQ(2, toolBar->bar->GetCount());
        std::vector<int> images;
        for (int i = 0; i < 2; ++i)
        {
            const CMFCToolBarButton* button = toolBar->bar->GetButton(i);
            // A user button takes its image from the shared user images, which is why its index is
            // looked up in GetUserImages below.
            ASSERT_TRUE(button->m_bUserButton) << run;
            images.push_back(button->GetImage());
            EXPECT_TRUE(ShowsIconOnGrey(CMFCToolBar::GetUserImages()->QoGetBitmap(button->GetImage()),
                                        kIconFolder + kIcons[i], data / ("button" + std::to_string(i))))
                << "button " << i << " run " << run;
        }
        // Two buttons sharing one image would mean that the strip was not split into its separate
        // icons.
        EXPECT_NE(images[0], images[1]);
        if (run == 0)
            first = images;
        else
            EXPECT_EQ(first, images) << "the same images come back";
    }
    // The button images are kept in the user data folder, which Restart leaves alone; that is how
    // the second run can show the same ones.
    EXPECT_TRUE(std::filesystem::exists(data / "UserCommandImages.bmp"));
}
} // namespace ui_sets_test
