/*
 * Runs the UI manager against a sandboxed registry and checks what it stores, reads back, shows
 * and hides. Many tests seed values under kSection, start a manager, act on it and end it, which
 * saves; a second manager then shows what survived. StartManager stops after Initialize and
 * registering the toolbars, while Start goes on to create the sets, load the categories and switch
 * to a view. TestManager keeps a set of visible bars and a log instead of real windows. The
 * command name table and the edition are shared by the process, so tests that fill them by hand
 * clear them again.
 */
#include "gui/uimanager/QoUIManagerBCG.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gui/uimanager/OntoforgeUIManager.h"
#include "gui/uimanager/QoAppEdition.h"
#include "gui/uimanager/QoUICommandNames.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"

namespace
{
// Ends with a separator, so names of subsections can be appended directly; code that needs the
// bare section has to cut the last character.
const QoString kSection(u"Software\\Morvane\\Ontoforge\\UI_test\\");

class TestWorkspace : public TestUIWorkspace
{
public:
    TestWorkspace() : TestUIWorkspace(u"UI_test") {}
    bool IsSavingUIState() override { return saving; }
    // The comma expression counts the call and still reports success, so tests can see whether the
    // base load or save was reached.
    BOOL BaseLoadState(LPCWSTR) override { return ++loads, TRUE; }
    BOOL BaseSaveState(LPCWSTR) override { return ++saves, TRUE; }

    bool saving = true;
    int loads = 0;
    int saves = 0;
};

// A menu of the tests, walked through the same four functions as a menu handle.
struct FakeMenu
{
    struct Item
    {
        UINT id;
        std::u16string text;
        FakeMenu* sub = nullptr;
    };
    std::vector<Item> items;
};
// These four overloads are declared after the included headers, so the template that walks a menu
// finds them through the namespace of its FakeMenu argument. They have to stay in the same
// namespace as FakeMenu.
int GetMenuItemCount(FakeMenu* menu)
{
    return static_cast<int>(menu->items.size());
}
UINT GetMenuItemID(FakeMenu* menu, int position)
{
    // As with a real menu handle, a popup has no id of its own and gives 0xFFFFFFFF; separators
    // are items with id 0.
    return menu->items[position].sub != nullptr ? 0xFFFFFFFF : menu->items[position].id;
}
FakeMenu* GetSubMenu(FakeMenu* menu, int position)
{
    return menu->items[position].sub;
}
int GetMenuStringW(FakeMenu* menu, UINT position, char16_t* text, int size, UINT flags)
{
    EXPECT_EQ(0x0400u, flags) << "items are read by position";
    const std::u16string& item = menu->items[position].text;
    // One place is kept for the terminator: a buffer of 4 receives Ope from Open plus the zero,
    // and the result is 3.
    const size_t n = std::min(item.size(), static_cast<size_t>(size - 1));
    std::copy_n(item.data(), n, text);
    text[n] = 0;
    return static_cast<int>(n);
}

// The product's manager with the toolbar windows of the tests: a set of visible bars and a log of
// what was shown and hidden.
class TestManager : public OntoforgeUIManager
{
public:
    bool IsToolBarVisible(QoUIToolBar* bar) override { return visible.count(bar) != 0; }
    // Updates visible and logs each call, including one that changes nothing, so tests can check
    // both the final state and the order of calls.
    void ShowToolBar(QoUIToolBar* bar, bool show, bool delay, bool activate) override
    {
        (void)delay, (void)activate;
        if (show)
            visible.insert(bar);
        else
            visible.erase(bar);
        log.push_back({bar, show});
    }
    // The bars of these tests have no buttons.
    void PruneToolBar(QoUIToolBar* bar) override { pruned.insert(bar); }
    bool LoadMenuCommandNames(UINT menuId) override
    {
        // Without a menu set by the test the real resource is read; otherwise only the main menu
        // is answered, from the FakeMenu.
        if (menu == nullptr)
            return OntoforgeUIManager::LoadMenuCommandNames(menuId);
        if (menuId != kMainMenu)
            return false;
        QoUIAddMenuCommandNames(menu, QoUICommandNames());
        return true;
    }

    std::set<QoUIToolBar*> visible;
    std::set<QoUIToolBar*> pruned;
    std::vector<std::pair<QoUIToolBar*, bool>> log;
    FakeMenu* menu = nullptr;
};

class QoUIManagerBCGTest : public ::testing::Test
{
protected:
    // The manager as start-up leaves it, with the five toolbars of the main frame registered.
    std::unique_ptr<TestManager> StartManager(bool withBars = true)
    {
        auto manager = std::make_unique<TestManager>();
        workspace.manager = manager.get();
        // Initialize already reads the registry, so a test has to seed its values before calling
        // StartManager.
        manager->Initialize(&workspace);
        if (withBars)
            for (size_t i = 0; i < 5; ++i)
                manager->AddBar(new QoUIElementToolBar(static_cast<int32_t>(OntoforgeUIManager::kToolBars[i]),
                                                       Bar(i), nullptr));
        return manager;
    }
    void EndManager(std::unique_ptr<TestManager>& manager)
    {
        // Destroying the manager is what writes its state, so tests read the stored values only
        // after this call. The workspace's pointer is cleared afterwards, and the restart lets the
        // next manager begin as in a new run.
        manager.reset();
        workspace.manager = nullptr;
        RegistrySandbox::Restart();
    }
    // Each char gives one distinct address that identifies a toolbar. Nothing may treat it as a
    // real window, which is why TestManager overrides the calls that show, hide or prune bars.
    QoUIToolBar* Bar(size_t i) { return reinterpret_cast<QoUIToolBar*>(&windows[i]); }
    QoUIToolBar* BarById(UINT id)
    {
        for (size_t i = 0; i < 5; ++i)
            if (OntoforgeUIManager::kToolBars[i] == id)
                return Bar(i);
        return nullptr;
    }

    RegistrySandbox sandbox;
    TestWorkspace workspace;
    char windows[5] = {};
};

TEST_F(QoUIManagerBCGTest, SectionPathsEndWithASeparatorAndStateSectionsHangOffTheBase)
{
    auto manager = StartManager(false);
    // Section paths come in full with a closing separator, while state and categories paths start
    // at the base name and have none. Appending a name to the second form needs a separator of its
    // own.
    EXPECT_EQ(kSection, workspace.GetRegSectionPath(u""));
    EXPECT_EQ(QoString(kSection + u"GlobalView\\"), workspace.GetRegSectionPath(u"GlobalView"));
    EXPECT_EQ(QoString(u"UI_test"), manager->GetStateSection(QoString()));
    EXPECT_EQ(QoString(u"UI_test\\GlobalView"), manager->GetStateSection(QoString(u"GlobalView")));
    EXPECT_EQ(QoString(u"UI_test\\Categories"), manager->GetCategoriesPath());
}

TEST_F(QoUIManagerBCGTest, CommandRangesAndTheirLimits)
{
    auto manager = StartManager(false);
    struct Row
    {
        // The user ids run from 23804 to 24103, which makes 300, and the temporary ones from 24200
        // to 24399, which makes 200. Both count as user commands, but the gap from 24104 to 24199
        // does not.
        uint32_t id;
        bool user;
    } const rows[] = {{23803, false}, {23804, true},  {23805, true},  {24004, true},
                      {24103, true},  {24104, false}, {24199, false}, {24200, true},
                      {24399, true},  {24400, false}, {0, false}};
    for (const Row& row : rows)
        EXPECT_EQ(row.user, manager->IsUserCommandId(row.id)) << row.id;

    std::vector<uint32_t> user, temporary;
    // Each allocation moves on by one id and gives 0 once its range is used up, so draining a
    // range in a loop ends by itself. Using up the first range leaves the second untouched.
    for (uint32_t id = manager->AllocateCommandId(false); id != 0; id = manager->AllocateCommandId(false))
        user.push_back(id);
    for (uint32_t id = manager->AllocateCommandId(true); id != 0; id = manager->AllocateCommandId(true))
        temporary.push_back(id);
    ASSERT_EQ(300u, user.size());
    EXPECT_EQ(23804u, user.front());
    EXPECT_EQ(24103u, user.back());
    ASSERT_EQ(200u, temporary.size());
    EXPECT_EQ(24200u, temporary.front()) << "clear of the user range and of 24104";
    EXPECT_EQ(24399u, temporary.back());
    EXPECT_EQ(0u, manager->AllocateCommandId(false)) << "used up stays used up";
}

TEST_F(QoUIManagerBCGTest, StoredNextCommandIdIsReadButTheProductStartsTheRangeAnew)
{
    SetNumber(kSection, u"ModificationSetsVersion", 1);
    SetNumber(kSection, u"NextCommandID", 23900);
    auto manager = StartManager(false);
    // After start-up the next id is 23804 although the registry holds 23900. The explicit
    // ReadStateHeader below does bring 23900 in, so the stored value is readable and it is the
    // start-up that begins the range again.
    EXPECT_EQ(23804u, manager->GetNextCommandId());
    QoUIManagerBCG* base = manager.get();
    base->ReadStateHeader();
    EXPECT_EQ(23900u, base->GetNextCommandId());
    EXPECT_TRUE(KeyExists(kSection)) << "version 1 keeps the section";
}

TEST_F(QoUIManagerBCGTest, AnotherFormatVersionWipesTheWholeSection)
{
    // Version 1 keeps the section in the test above; 2 makes Initialize delete it with its
    // subsections, before Start has run.
    SetNumber(kSection, u"ModificationSetsVersion", 2);
    SetNumber(QoString(kSection + u"RDF/OWL"), u"FirstShow", 0);
    SetNumber(QoString(kSection + u"RDF/OWL\\ToolBarStates\\59392"), u"Visible", 0);
    SetText(QoString(kSection + u"IDMacroMap"), u"Value0", u"24010:Old");
    auto manager = StartManager();
    EXPECT_FALSE(KeyExists(kSection));
    EXPECT_TRUE(manager->GetMacroNames().empty());
    manager->Start(3, nullptr);
    QoUIViewEntry* entry = manager->FindViewEntry(3);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(5u, entry->toolBarStates->states.size());
    for (const auto& [id, state] : entry->toolBarStates->states)
        EXPECT_TRUE(state.visible) << id << ": the default layout";
}

TEST_F(QoUIManagerBCGTest, WrongValueTypesAndGarbageGiveTheDefaults)
{
    // A version stored as text cannot be read, so nothing is wiped.
    SetText(kSection, u"ModificationSetsVersion", u"2");
    SetText(kSection, u"NextCommandID", u"x");
    const QoString view(kSection + u"RDF/OWL");
    SetText(view, u"FirstShow", u"0");
    SetText(view, u"ValidMenuBarState", u"1");
    SetText(QoString(view + u"\\ToolBarStates\\59403"), u"Visible", u"1");
    SetNumber(QoString(view + u"\\ToolBarStates\\59403"), u"Exclude", 1);
    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Create(QoString(view + u"\\ToolBarStates\\59404")));
        ASSERT_TRUE(key.WriteBinary(u"Visible", {1, 0, 0, 0}));
    }
    SetNumber(QoString(kSection + u"IDMacroMap"), u"Value0", 24010);

    auto manager = StartManager();
    EXPECT_TRUE(KeyExists(kSection));
    EXPECT_TRUE(manager->GetMacroNames().empty());
    manager->CreateBars();
    QoUIViewEntry* entry = manager->FindViewEntry(3);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->firstShow) << "a text FirstShow reads as the default 1";
    EXPECT_TRUE(entry->validMenuBarState) << "follows FirstShow when it cannot be read";
    const auto& states = entry->toolBarStates->states;
    // A value of the wrong type falls back on its own, so Exclude from the same record still
    // counts. The fallback for Visible inside an existing record is 0, whereas a toolbar without a
    // record takes the default row and is visible.
    EXPECT_FALSE(states.at(59403).visible) << "a text Visible reads as 0";
    EXPECT_TRUE(states.at(59403).exclude);
    EXPECT_FALSE(states.at(59404).visible) << "a binary Visible reads as 0";
    EXPECT_TRUE(states.at(59392).visible) << "no stored record: the default row";
}

TEST_F(QoUIManagerBCGTest, ViewEntriesAndToolBarStatesRoundTrip)
{
    // A record key whose name is no number stands for toolbar 0.
    SetNumber(QoString(kSection + u"Text\\ToolBarStates\\Ribbon"), u"Visible", 1);
    SetNumber(QoString(kSection + u"Text\\ToolBarStates\\59405"), u"Visible", 0);
    SetNumber(QoString(kSection + u"Text\\ToolBarStates\\59405"), u"FirstShow", 0);
    auto manager = StartManager();
    // CreateBars builds the view entries: stored records are read, and a registered bar without
    // one gets a default.
    manager->CreateBars();
    QoUIViewEntry* text = manager->FindViewEntry(1);
    QoUIViewEntry* rdf = manager->FindViewEntry(3);
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, rdf);
    EXPECT_EQ(QoString(u"Text"), text->name);
    EXPECT_EQ(QoString(u"RDF/OWL"), rdf->name);
    EXPECT_TRUE(text->firstShow);
    EXPECT_TRUE(text->validMenuBarState) << "without a stored value it follows FirstShow";
    text->validMenuBarState = false;
    const auto& states = text->toolBarStates->states;
    ASSERT_EQ(1u, states.count(0));
    EXPECT_TRUE(states.at(0).visible);
    EXPECT_FALSE(states.at(59405).visible) << "the stored record stays";
    EXPECT_FALSE(states.at(59405).firstShow);
    EXPECT_TRUE(states.at(59402).visible);
    EXPECT_TRUE(states.at(59402).firstShow);

    text->firstShow = false;
    rdf->toolBarStates->states[59403] = QoUIToolBarState{false, false, true};
    // As a signed 32-bit number this id is 4000000000 - 4294967296 = -294967296, which becomes the
    // name of the record's key; reading it back must restore the unsigned id.
    rdf->toolBarStates->states[4000000000u] = QoUIToolBarState{true, false, false};
    EndManager(manager);

    EXPECT_TRUE(KeyExists(QoString(kSection + u"RDF/OWL\\ToolBarStates\\-294967296")))
        << "ids are written as signed numbers";
    auto again = StartManager();
    again->CreateBars();
    text = again->FindViewEntry(1);
    rdf = again->FindViewEntry(3);
    EXPECT_FALSE(text->firstShow);
    EXPECT_FALSE(text->validMenuBarState);
    EXPECT_FALSE(text->toolBarStates->states.at(59405).visible);
    EXPECT_EQ(1u, text->toolBarStates->states.count(0)) << "records are never deleted";
    const QoUIToolBarState excluded = rdf->toolBarStates->states.at(59403);
    EXPECT_FALSE(excluded.visible);
    EXPECT_TRUE(excluded.exclude);
    EXPECT_EQ(1u, rdf->toolBarStates->states.count(4000000000u)) << "and read back as unsigned ones";
}

TEST_F(QoUIManagerBCGTest, MacroNamesAreRenumberedInIdOrderOnSave)
{
    const QoString map(kSection + u"IDMacroMap");
    // A value holds an id, a colon and a name. Other has no colon and is dropped on reading, while
    // id 100 is read but not written back, as it lies below the user range.
    SetText(map, u"Value7", u"24010:Check all");
    SetText(map, u"Value3", u"23900:First");
    SetText(map, u"Other", u"no colon here");
    SetText(map, u"Dup", u"24010:Second name");
    SetText(map, u"Low", u"100:Below the range");
    auto manager = StartManager(false);
    QoString name;
    ASSERT_TRUE(manager->GetCommandName(24010, name));
    EXPECT_EQ(QoString(u"Check all"), name) << "the first name read stays";
    EXPECT_EQ(3u, manager->GetMacroNames().size());
    manager->AddMacroName(24011, QoString(u"Added"));
    EndManager(manager);

    QoUIRegistryKey key;
    ASSERT_TRUE(key.Open(map, false));
    std::map<std::u16string, std::u16string> values;
    for (const QoString& valueName : key.ValueNames())
    {
        QoString text;
        ASSERT_TRUE(key.ReadText(valueName.c_str(), text));
        values[std::u16string(valueName.View())] = std::u16string(text.View());
    }
    // Value names are numbered anew from 0 in id order, so 24010 moves from Value7 to Value1. Old
    // names such as Value7 and Dup have to be removed, or they would come back on the next read.
    const std::map<std::u16string, std::u16string> expected = {
        {u"Value0", u"23900:First"}, {u"Value1", u"24010:Check all"}, {u"Value2", u"24011:Added"}};
    EXPECT_EQ(expected, values) << "below 23804 is not written; the value without a colon is gone";
}

TEST_F(QoUIManagerBCGTest, CommandNamesPreferUserCommandsOverTheCurrentSet)
{
    auto manager = StartManager(false);
    manager->Start(3, nullptr);
    QoUIModificationSet* set = manager->GetCurrentSet();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(QoString(u"GlobalView"), set->name);
    // The set's names are consulted only when the user's own names have no entry: 23810 is in both
    // and gives User, 23811 is in the set alone.
    set->idToLocalCommand.Insert(23810, CLocalCommand{4, QoString(u"Local")});
    set->idToLocalCommand.Insert(23811, CLocalCommand{5, QoString(u"Only local")});
    manager->AddMacroName(23810, QoString(u"User"));
    QoString name(u"untouched");
    EXPECT_TRUE(manager->GetCommandName(23810, name));
    EXPECT_EQ(QoString(u"User"), name);
    EXPECT_TRUE(manager->GetCommandName(23811, name));
    EXPECT_EQ(QoString(u"Only local"), name);
    name = u"untouched";
    EXPECT_FALSE(manager->GetCommandName(23812, name));
    EXPECT_EQ(QoString(u"untouched"), name);

    QoUIManager base;
    EXPECT_FALSE(base.GetCommandName(23810, name));
}

TEST_F(QoUIManagerBCGTest, MenuWalkNamesEachCommandOnceWithoutMarksAndShortcuts)
{
    // Id 0 with empty text is a separator and gets no name. The last item becomes Options...,
    // because the mark is taken out and the text ends at the tab.
    FakeMenu tools{{{32901, u"&Go"}, {0, u""}, {32902, u"Op&tions...\tAlt+O"}}};
    FakeMenu file{{{57601, u"&Open...\tCtrl+O"}, {0, u""}, {57601, u"Open &again"}, {0, u"", &tools}}};
    FakeMenu main{{{0, u"&File", &file}, {57665, u"E&xit"}}};
    // An entry from before must vanish, because Initialize refills the table rather than adding to
    // it.
    QoUICommandNames()[1] = QoString(u"stale");
    // Built by hand instead of through StartManager, since the menu has to be in place before
    // Initialize walks it.
    auto manager = std::make_unique<TestManager>();
    manager->menu = &main;
    workspace.manager = manager.get();
    manager->Initialize(&workspace);
    // 57601 appears twice in the File menu and keeps its first name, Open..., not Open again.
    const QoUICommandNameTable expected = {{57601, QoString(u"Open...")},
                                           {32901, QoString(u"Go")},
                                           {32902, QoString(u"Options...")},
                                           {57665, QoString(u"Exit")}};
    EXPECT_EQ(expected, QoUICommandNames());
    QoUICommandNames().clear();
}

TEST_F(QoUIManagerBCGTest, CommandNamesComeFromTheMainMenuResource)
{
    QoUICommandNames()[1] = QoString(u"stale");
    auto manager = StartManager(false);
    // The comparison is exact, so an entry added to or renamed in the main menu resource must be
    // changed here too.
    const std::map<uint32_t, std::u16string> expected = {
        {ID_FILE_NEW, u"New"},
        {ID_FILE_OPEN, u"Open..."},
        {ID_FILE_PRINT_SETUP, u"Print Setup..."},
        {ID_FILE_MRU_FILE1, u"Recent File"},
        {ID_APP_EXIT, u"Exit"},
        {32771, u"Toolbars"},
        {32804, u"Errors"},
        {32894, u"Overview"},
        {59411, u"Details"},
        {23800, u"Show Possible Inconsistencies"},
        {32833, u"Classic"},
        {32834, u"Flat"},
        {32835, u"Soft"},
        {32836, u"System"},
        {32837, u"Docked Tabs"},
        {32897, u"Namespace Imports for RDF..."},
        {23801, u"Namespace color assignments..."},
        {32860, u"Options..."},
        {32956, u"Restore Toolbars and Windows"},
        {32959, u"Customize..."},
        {ID_HELP_FINDER, u"Table of Contents"},
        {ID_HELP_INDEX, u"Index..."},
        {32865, u"Search..."},
        {32869, u"FAQ on the Web..."},
        {32995, u"Download Components and Free Tools..."},
        {32870, u"Ontoforge on the Internet..."},
        {ID_APP_ABOUT, u"About Ontoforge..."},
    };
    std::map<uint32_t, std::u16string> names;
    for (const auto& [id, name] : QoUICommandNames())
        names.emplace(id, std::u16string(name.View()));
    EXPECT_EQ(expected, names);
    // Names of commands are the menu's, not the user's: the manager answers only for user commands.
    QoString name;
    EXPECT_FALSE(manager->GetCommandName(ID_FILE_OPEN, name));
    QoUICommandNames().clear();
}

TEST_F(QoUIManagerBCGTest, StartCreatesAndSelectsGlobalViewAndLoadsTheMacrosCategory)
{
    auto manager = StartManager();
    manager->Start(3, nullptr);
    ASSERT_EQ(1u, manager->GetSets().size());
    EXPECT_EQ(QoString(u"GlobalView"), manager->GetSets().front()->name);
    EXPECT_EQ(manager->GetSets().front().get(), manager->GetCurrentSet());
    EXPECT_TRUE(manager->GetCurrentSet()->modifications.empty());
    EXPECT_TRUE(workspace.IsLoaded());
    EXPECT_EQ(1, workspace.placement);
    EXPECT_EQ(3, manager->GetCurrentView());
    EXPECT_EQ(1, workspace.loads) << "GlobalView is loaded by force at start-up";
    ASSERT_EQ(1u, manager->GetCategories().size());
    EXPECT_EQ(QoString(u"Macros"), manager->GetCategories().front()->name);
    EXPECT_TRUE(KeyExists(manager->GetCategoriesPath())) << "the categories key is made when they load";

    // Naming the current set succeeds without any work, while a null or unknown name fails and
    // also leaves no set current. The last call relies on that: it names an existing set and still
    // fails.
    const QoString globalView(u"GlobalView"), missing(u"Missing");
    EXPECT_TRUE(manager->SelectModificationSet(&globalView, false, false)) << "the current set again";
    EXPECT_EQ(1, workspace.loads) << "and nothing reloaded";
    EXPECT_FALSE(manager->SelectModificationSet(nullptr, false, false));
    EXPECT_FALSE(manager->SelectModificationSet(&missing, false, false));
    EXPECT_EQ(nullptr, manager->GetCurrentSet());
    EXPECT_FALSE(manager->SelectModificationSet(&globalView, true, false)) << "reapply needs a current set";
}

TEST_F(QoUIManagerBCGTest, CategoryButtonsSurviveARestart)
{
    auto manager = StartManager(false);
    manager->Start(3, nullptr);
    QoUICategory* macros = manager->FindOrAddCategory(QoString(u"Macros"));
    ASSERT_EQ(macros, manager->GetCategories().front().get());
    EXPECT_EQ(nullptr, manager->FindOrAddCategory(QoString()));
    // The second argument is the toolbar id. It does not survive in a stored category, so 59392
    // comes back as 0 below.
    QoUIElementToolBarItem run(24010, 59392), check(24011, 0);
    run.name = u"Run \u00e9";
    run.imageId = 3;
    check.name = u"Check";
    macros->push_back(run);
    macros->push_back(check);
    manager->FindOrAddCategory(QoString(u"Empty"));
    EndManager(manager);

    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Open(QoString(u"UI_test\\Categories\\Macros"), false));
        EXPECT_EQ(2u, key.GetNumber(u"Count", 0));
        ASSERT_TRUE(key.Open(QoString(u"UI_test\\Categories\\Empty"), false));
        EXPECT_TRUE(key.ValueNames().empty()) << "an empty category writes no values";
    }
    auto again = StartManager(false);
    again->Start(3, nullptr);
    ASSERT_EQ(2u, again->GetCategories().size());
    EXPECT_TRUE(again->FindOrAddCategory(QoString(u"Empty"))->empty());
    const QoUICategory& loaded = *again->FindOrAddCategory(QoString(u"Macros"));
    EXPECT_EQ(2u, again->GetCategories().size());
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ(24010, loaded[0].id);
    EXPECT_EQ(QoString(u"Run \u00e9"), loaded[0].name);
    EXPECT_EQ(3, loaded[0].imageId);
    EXPECT_EQ(0, loaded[0].toolBarId);
    EXPECT_EQ(-1, loaded[0].place);
    EXPECT_EQ(QoString(u"Check"), loaded[1].name);
    EXPECT_EQ(&loaded[1], again->FindCommandElement(24011, true))
        << "commands are found among the categories";

    // A loaded user button does nothing and is shown disabled while macros are off.
    CCmdUI update;
    update.m_nID = 24010;
    loaded[0].update(&update);
    EXPECT_FALSE(update.m_enabled);

    // The user removes every button: the stored ones must not come back.
    again->FindOrAddCategory(QoString(u"Macros"))->clear();
    EndManager(again);
    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Open(QoString(u"UI_test\\Categories\\Macros"), false));
        EXPECT_TRUE(key.ValueNames().empty()) << "\"Count\" and \"Buttons\" removed";
    }
    auto third = StartManager(false);
    third->Start(3, nullptr);
    EXPECT_TRUE(third->FindOrAddCategory(QoString(u"Macros"))->empty());
}

TEST_F(QoUIManagerBCGTest, DamagedCategoryBytesLoadNothing)
{
    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Create(QoString(u"UI_test\\Categories\\Macros")));
        // The count claims a million buttons over 16 bytes of data, so loading has to be bounded
        // by the bytes that are there. The second key has a count of the wrong type. Both
        // categories must still exist, only empty.
        key.WriteNumber(u"Count", 1000000);
        key.WriteBinary(u"Buttons", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200, 0, 0, 0});
        ASSERT_TRUE(key.Create(QoString(u"UI_test\\Categories\\Texts")));
        key.WriteText(u"Count", QoString(u"2"));
    }
    auto manager = StartManager(false);
    manager->LoadCategories();
    ASSERT_EQ(2u, manager->GetCategories().size());
    for (const auto& category : manager->GetCategories())
        EXPECT_TRUE(category->empty()) << Narrow(category->name);
}

TEST_F(QoUIManagerBCGTest, StateValidityAndStoredLayouts)
{
    auto manager = StartManager(false);
    const QoString globalView(u"GlobalView");
    EXPECT_FALSE(manager->IsStateValid(globalView));
    EXPECT_FALSE(manager->HasStoredState(globalView));
    SetNumber(QoString(kSection + u"GlobalView"), u"Valid", 1);
    SetNumber(QoString(kSection + u"GlobalView\\ControlBars-Summary"), u"Bars", 5);
    EXPECT_TRUE(manager->IsStateValid(globalView));
    EXPECT_TRUE(manager->HasStoredState(globalView));

    // Deleting works only for a set the manager knows, so the call fails although the key exists,
    // and succeeds once the sets are created.
    EXPECT_FALSE(manager->DeleteSetState(globalView)) << "no such set yet";
    manager->CreateModificationSets();
    EXPECT_TRUE(manager->DeleteSetState(globalView));
    EXPECT_FALSE(KeyExists(QoString(kSection + u"GlobalView")));
    EXPECT_TRUE(KeyExists(kSection));

    // MarkStateValid writes where the registry base points at that moment, into a key that the
    // layout's saving made.
    workspace.SetRegistryBase(u"UI_test\\GlobalView");
    manager->MarkStateValid();
    EXPECT_FALSE(manager->IsStateValid(globalView)) << "the key is not created";
    SetNumber(QoString(kSection + u"GlobalView"), u"Bars", 1);
    manager->MarkStateValid();
    workspace.SetRegistryBase(u"UI_test");
    EXPECT_TRUE(manager->IsStateValid(globalView));
}

TEST_F(QoUIManagerBCGTest, MergingIntoASetThatIsNotCurrentDropsItsStoredState)
{
    // Declared before the manager, so it is destroyed after it. The pointer to it is cleared at
    // the end, because the workspace outlives the frame.
    CFrameWnd frame;
    workspace.m_pMainWnd = &frame;
    auto manager = StartManager(false);
    manager->Start(3, nullptr);
    const QoString other(u"Other");
    EXPECT_FALSE(manager->MergeModifications(other, {}, true, true, false)) << "no such set";

    QoUIModificationVec list;
    QoUIModification add;
    add.action = QoUIModification::Add;
    add.element.reset(new QoUIElementToolBar(700, nullptr, u"Extra"));
    list.Add(add);
    ASSERT_TRUE(manager->MergeModificationsIntoSets({}, list, true, true, true));
    // The same list is merged twice on purpose: the second merge succeeds but finds the toolbar
    // already listed, so the set keeps one modification with applied at 1. An empty list of names
    // reaches the current set, while an unknown name makes the merge fail.
    ASSERT_TRUE(manager->MergeModificationsIntoSets({}, list, true, true, true));
    QoUIModificationSet* set = manager->GetCurrentSet();
    ASSERT_EQ(1u, set->modifications.size()) << "a modification already in the set is not added again";
    EXPECT_EQ(1, set->modifications.front().applied);
    EXPECT_FALSE(manager->MergeModificationsIntoSets({other}, list, false, true, true));
    workspace.m_pMainWnd = nullptr;
}

TEST_F(QoUIManagerBCGTest, TheEditionIsEmptyAndHidesToolBarsByNameIgnoringCase)
{
    // One instance serves the whole process, so the Reset further down matters: the name Standard
    // left in hiddenToolBars could affect tests that run later.
    OntoforgeEdition& edition = OntoforgeEdition::Instance();
    EXPECT_TRUE(edition.modifications.empty());
    EXPECT_FALSE(edition.IsToolBarHidden(QoString(u"Main")));
    edition.hiddenToolBars.insert(QoString(u"Standard"));
    EXPECT_TRUE(edition.IsToolBarHidden(QoString(u"STANDARD")));
    EXPECT_FALSE(edition.IsToolBarHidden(QoString(u"Standards")));
    edition.Reset(0);
    EXPECT_FALSE(edition.IsToolBarHidden(QoString(u"Standard")));

    // Applied without a manager: nothing to merge into.
    EXPECT_EQ(0, edition.ApplyToUI(true));
    CFrameWnd frame;
    workspace.m_pMainWnd = &frame;
    auto manager = StartManager();
    manager->Start(3, nullptr);
    EXPECT_EQ(1, edition.lastResult) << "start-up merges the empty list into every set";
    // Start-up itself may show and hide bars, so the log is emptied to see only what ApplyToUI
    // does.
    manager->log.clear();
    EXPECT_EQ(1, edition.ApplyToUI(false));
    EXPECT_TRUE(manager->log.empty()) << "an empty list shows or hides no bar";
    EXPECT_TRUE(manager->GetCurrentSet()->modifications.empty());
    workspace.m_pMainWnd = nullptr;
}

TEST_F(QoUIManagerBCGTest, WorkspaceStateWaitsForTheManagerAndTheSavingFlag)
{
    auto manager = StartManager(false);
    // Creates the section, because the header goes only into a key that exists; otherwise the
    // check for an untouched registry would pass for the wrong reason.
    SetNumber(kSection, u"Marker", 1);
    EXPECT_FALSE(workspace.LoadState(u"UI_test"));
    EXPECT_FALSE(workspace.SaveState(u"UI_test"));
    EXPECT_EQ(0, workspace.loads + workspace.saves);
    QoUIRegistryKey key;
    ASSERT_TRUE(key.Open(kSection, false));
    DWORD value = 0;
    EXPECT_FALSE(key.ReadNumber(u"ModificationSetsVersion", value)) << "the registry is untouched";
    key.Close();

    // Start is the turning point: the same SaveState call that was refused above now passes and
    // writes the header.
    manager->Start(3, nullptr);
    EXPECT_TRUE(workspace.SaveState(u"UI_test"));
    ASSERT_TRUE(key.Open(kSection, false));
    EXPECT_EQ(1u, key.GetNumber(u"ModificationSetsVersion", 0));
    EXPECT_EQ(23804u, key.GetNumber(u"NextCommandID", 0));
    key.Close();
    EXPECT_TRUE(workspace.MayLoadWindowPlacement());
    EXPECT_FALSE(workspace.MaySaveOnClose());

    // A forced exit: neither the state nor the placement is stored.
    workspace.saving = false;
    const int saves = workspace.saves;
    EXPECT_FALSE(workspace.SaveState(u"UI_test"));
    EXPECT_FALSE(workspace.MayStoreWindowPlacement());
    EXPECT_EQ(saves, workspace.saves);
}

TEST_F(QoUIManagerBCGTest, TheHeaderIsWrittenOnlyIntoAnExistingUISettingsSection)
{
    auto manager = StartManager(false);
    manager->Start(3, nullptr);
    // The header needs two things: the key must exist, and the registry base must point to the UI
    // settings. This call fails the first condition. The one after the base is changed fails only
    // the second, since Marker has created that key.
    workspace.PreSaveState();
    EXPECT_FALSE(KeyExists(kSection)) << "the key is not created";
    workspace.SetRegistryBase(u"Elsewhere");
    SetNumber(QoString(u"Software\\Morvane\\Ontoforge\\Elsewhere"), u"Marker", 1);
    workspace.PreSaveState();
    QoUIRegistryKey key;
    ASSERT_TRUE(key.Open(QoString(u"Software\\Morvane\\Ontoforge\\Elsewhere"), false));
    DWORD value = 0;
    EXPECT_FALSE(key.ReadNumber(u"NextCommandID", value)) << "not the UI settings section";
    workspace.SetRegistryBase(u"UI_test");
}

// ActivateView over the toolbars of the main frame: each row switches to a view and names the
// toolbars visible afterwards.
TEST_F(QoUIManagerBCGTest, ActivateViewSwitchesToolBarsPerView)
{
    // The text view shows only "Main" and keeps "Misc" as the user left it; the RDF view hides
    // "Classes".
    const QoString text(kSection + u"Text\\ToolBarStates\\");
    // 59402, 59403 and 59404 are recorded as hidden and 59392 as visible. 59405 gets only Exclude,
    // so the manager leaves it as it is in this view.
    for (UINT id : {59402u, 59403u, 59404u})
        SetNumber(QoString(text + QoUIDecimal(id)), u"Visible", 0);
    SetNumber(QoString(text + u"59392"), u"Visible", 1);
    SetNumber(QoString(text + u"59405"), u"Exclude", 1);
    // The record has no Visible value, which reads as 0 and hides 59403 in the RDF view; the other
    // bars have no record there and are shown by default.
    SetNumber(QoString(kSection + u"RDF/OWL\\ToolBarStates\\59403"), u"FirstShow", 1);
    // With FirstShow at 0 the views skip the first showing, in which every bar is hidden before
    // others are shown.
    for (const char16_t* view : {u"Text", u"RDF/OWL"})
        SetNumber(QoString(kSection + view), u"FirstShow", 0);

    auto manager = StartManager();
    for (size_t i = 0; i < 5; ++i)
        manager->visible.insert(Bar(i));
    auto visibleIds = [&]
    {
        std::set<UINT> ids;
        for (UINT id : OntoforgeUIManager::kToolBars)
            if (manager->visible.count(BarById(id)))
                ids.insert(id);
        return ids;
    };
    manager->Start(1, nullptr);
    EXPECT_EQ((std::set<UINT>{59392, 59405}), visibleIds()) << "the excluded toolbar stays visible";

    // The user hides "Misc" (excluded: not recorded) and shows "Properties" in the text view.
    manager->visible.erase(BarById(59405));
    manager->visible.insert(BarById(59404));
    // Leaving the text view records 59404 as visible. Bars 59392 and 59404 are up at this moment;
    // entering the RDF view adds 59402 and 59405, while 59403 stays hidden by its record.
    manager->ActivateView(3);
    EXPECT_EQ((std::set<UINT>{59392, 59402, 59404, 59405}), visibleIds())
        << "exclusion is the text view's: the RDF view shows Misc by its default";
    const auto& textStates = manager->FindViewEntry(1)->toolBarStates->states;
    EXPECT_TRUE(textStates.at(59404).visible) << "the text view's visibility is recorded when it is left";
    EXPECT_TRUE(textStates.at(59405).exclude);

    manager->log.clear();
    manager->ActivateView(3);
    EXPECT_TRUE(manager->log.empty()) << "the current view again does nothing";

    // Back in the text view 59402 is hidden again, 59404 is shown by the record made on leaving,
    // and 59405 keeps the visibility that the RDF view gave it, being excluded here.
    manager->ActivateView(1);
    EXPECT_EQ((std::set<UINT>{59392, 59404, 59405}), visibleIds());

    // -2 is handled as -1: no view entry, so the toolbars stay; the view is recorded.
    manager->ActivateView(-2);
    EXPECT_EQ(-2, manager->GetCurrentView());
    EXPECT_EQ((std::set<UINT>{59392, 59404, 59405}), visibleIds());
    // SaveUIState also ends the switching of views, so the call that follows is ignored and the
    // number stays -2.
    manager->SaveUIState();
    manager->ActivateView(3);
    EXPECT_EQ(-2, manager->GetCurrentView()) << "no view after closing";
}

TEST_F(QoUIManagerBCGTest, ClosingSavesTheUsersKeysIntoTheWorkspaceSectionAndTheNextStartLoadsThem)
{
    ASSERT_TRUE(workspace.InitKeyboardManager());
    const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'R', 32907}};
    // The two passes run in one sandbox, so the section is deleted at the end of each; the keys
    // saved by the first would otherwise be found by the second.
    for (const bool saving : {true, false})
    {
        SCOPED_TRACE(saving ? "saving" : "a forced exit");
        workspace.saving = saving;
        workspace.GetKeyboardManager()->SetAccelerators(OntoforgeUIManager::kMainMenu, {keys[0]});
        auto manager = StartManager(false);
        manager->SaveUIState();
        EXPECT_EQ(saving, KeyExists(kSection + u"Keyboard-128"));
        // A second keyboard manager reads the section independently of the workspace's own, so the
        // check sees only what was really written. It is given the section without the closing
        // separator.
        CKeyboardManager restarted;
        const QoString section = kSection.Left(kSection.GetLength() - 1);
        EXPECT_EQ(saving, restarted.LoadState(section.c_str()) != FALSE);
        // Room for two, so a table with more than one entry gives 2 and cannot pass for the single
        // key R.
        ACCEL stored[2] = {};
        const int count =
            CopyAcceleratorTableW(restarted.GetAccelerators(OntoforgeUIManager::kMainMenu), stored, 2);
        if (saving)
            ASSERT_EQ(count, 1);
        else
            EXPECT_NE(count, 1) << "the resource's own table";
        EXPECT_EQ(saving, stored[0].cmd == keys[0].cmd && stored[0].key == keys[0].key);
        EndManager(manager);
        // The next start selects the global set, which brings the user's keys back.
        workspace.GetKeyboardManager()->ResetAll();
        auto next = StartManager(false);
        next->Start(3, nullptr);
        ACCEL loaded[2] = {};
        const int loadedCount = CopyAcceleratorTableW(
            workspace.GetKeyboardManager()->GetAccelerators(OntoforgeUIManager::kMainMenu), loaded, 2);
        EXPECT_EQ(saving, loadedCount == 1 && loaded[0].cmd == keys[0].cmd && loaded[0].key == keys[0].key);
        EndManager(next);
        QoUIDeleteKeyTree(kSection);
    }
}

TEST_F(QoUIManagerBCGTest, FirstShowingHidesEveryToolBarThenShowsPerRecord)
{
    auto manager = StartManager();
    for (size_t i = 0; i < 5; ++i)
        manager->visible.insert(Bar(i));
    // The steps are taken one by one instead of through Start, so that the records can be altered
    // after CreateBars has built them and before ActivateView uses them for the first time.
    manager->CreateModificationSets();
    manager->CreateBars();
    auto& states = manager->FindViewEntry(3)->toolBarStates->states;
    states[59403] = QoUIToolBarState{true, true, true};   // excluded and visible
    states[59404] = QoUIToolBarState{false, true, false}; // hidden in this view
    states.erase(59405);                                  // no record: visible, not excluded
    manager->viewsEnabled = true;
    manager->ActivateView(3);

    std::set<QoUIToolBar*> hiddenFirst;
    size_t i = 0;
    // The leading run of hide entries in the log is the first pass. The loop stops at the first
    // show, so a bar hidden only later would be missing from the count of five.
    for (; i < manager->log.size() && !manager->log[i].second; ++i)
        hiddenFirst.insert(manager->log[i].first);
    EXPECT_EQ(5u, hiddenFirst.size()) << "every toolbar is hidden first";
    std::set<QoUIToolBar*> shownAfter;
    // Later hides are allowed and skipped; 59404 must be absent from the shown bars, since its
    // record says hidden.
    for (; i < manager->log.size(); ++i)
        if (manager->log[i].second)
            shownAfter.insert(manager->log[i].first);
    EXPECT_EQ((std::set<QoUIToolBar*>{BarById(59392), BarById(59402), BarById(59403), BarById(59405)}),
              shownAfter);
    EXPECT_FALSE(states.at(59392).firstShow) << "a toolbar shown by its record is no longer new";
    EXPECT_TRUE(states.at(59403).firstShow) << "excluded records are not touched";
    EXPECT_EQ(1u, states.count(59405)) << "the record is stored";
    EXPECT_FALSE(manager->FindViewEntry(3)->firstShow);
}

TEST_F(QoUIManagerBCGTest, ViewsWithoutTablesOrBarsOnlyBecomeCurrent)
{
    auto manager = StartManager(false);
    manager->ActivateView(3);
    EXPECT_EQ(3, manager->GetCurrentView());
    // Unlike a view without an entry, which still becomes current, a switch made while views are
    // off is ignored and the number keeps its old value.
    manager->viewsEnabled = false;
    manager->ActivateView(1);
    EXPECT_EQ(3, manager->GetCurrentView()) << "switched off";
    manager->viewsEnabled = true;
    manager->ActivateView(-2);
    EXPECT_EQ(-2, manager->GetCurrentView());
}

TEST_F(QoUIManagerBCGTest, TheBarRegistryFindsByIdOrName)
{
    auto manager = StartManager();
    char menuWindow = 0;
    auto* menuBar = reinterpret_cast<QoUIMenuBar*>(&menuWindow);
    manager->AddBar(new QoUIElementMenuBar(128, menuBar));
    // A null element is ignored and does not count among the bars below.
    manager->AddBar(nullptr);
    EXPECT_EQ(menuBar, manager->FindMenuBar(128));
    EXPECT_EQ(nullptr, manager->FindMenuBar(129));
    EXPECT_EQ(BarById(59403), manager->FindToolBar(59403));
    EXPECT_EQ(nullptr, manager->FindToolBar(128)) << "a menu bar is no toolbar";
    // The same window is registered a second time, now under a name; the five bars of StartManager
    // were given none, so this entry has to answer the search.
    manager->AddBar(new QoUIElementToolBar(59500, Bar(0), u"Classes"));
    EXPECT_EQ(Bar(0), manager->FindToolBarByName(QoString(u"CLASSES")));
    EXPECT_EQ(nullptr, manager->FindToolBarByName(QoString(u"Nothing")));
    EXPECT_TRUE(manager->RemoveBar(QoUIElementMenuBar(128, nullptr)));
    EXPECT_FALSE(manager->RemoveBar(QoUIElementMenuBar(128, nullptr)));
    // Five toolbars, the menu bar and the named toolbar made seven. Removal does not compare
    // windows: the element passed has a null one and still finds the menu bar by kind and id.
    EXPECT_EQ(6u, manager->GetBars().size());
    manager->AddBar(new QoUIElementMenuBar(128, nullptr));
    EXPECT_EQ(7u, manager->GetBars().size());
}
} // namespace
