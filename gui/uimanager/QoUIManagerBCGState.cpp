// The manager's UI state in the registry: the header of the workspace section, the validity of a
// set's stored layout, the view entries with their toolbar states, the user-command names and the
// categories. Every step fails quietly: what cannot be read keeps its default.

#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/Frames.h"

namespace
{
QoString Joined(const QoString& path, const char16_t* tail)
{
    QoString joined(path);
    joined += tail;
    return joined;
}
} // namespace

// Needs the workspace; without one nextCommandId keeps the value it already has.
void QoUIManagerBCG::ReadStateHeader()
{
    if (workspace == nullptr)
        return;
    const QoString section = workspace->GetRegSectionPath(u"");
    QoUIRegistryKey key;
    if (!key.Open(section, true))
        return;
    DWORD value = 0;
    // A missing version is accepted, because ReadNumber fails and the comparison is never reached.
    // Only a number that was read and differs from 1, say 2, leads to the deletion below.
    if (key.ReadNumber(u"ModificationSetsVersion", value) && value != 1)
    {
        // Stored for another layout of the sets: the whole UI state goes.
        key.Close();
        QoUIDeleteKeyTree(section);
        return;
    }
    // The assignment hangs on the read succeeding. After a failed read, value may still hold the
    // version number from above, which must not become a command id.
    if (key.ReadNumber(u"NextCommandID", value))
        nextCommandId = value;
}

// Writes to whatever section the registry base selects at the moment of the call, so the caller
// has to have the base on the right set first.
void QoUIManagerBCG::MarkStateValid()
{
    if (workspace == nullptr)
        return;
    QoUIRegistryKey key;
    if (key.Open(workspace->GetRegSectionPath(u""), true))
        key.WriteNumber(u"Valid", 1);
}

// A missing key, a missing value and a stored 0 all count as not valid.
bool QoUIManagerBCG::IsStateValid(const QoString& name)
{
    if (workspace == nullptr)
        return false;
    QoString path = workspace->GetRegSectionPath(u"");
    path += u"\\";
    path += name;
    QoUIRegistryKey key;
    return key.Open(path, false) && key.GetNumber(u"Valid", 0) != 0;
}

// Tests only that the summary key exists; no value in it is read, so this says nothing about the
// validity that IsStateValid checks.
bool QoUIManagerBCG::HasStoredState(const QoString& name)
{
    if (workspace == nullptr)
        return false;
    QoUIRegistryKey key;
    return key.Open(Joined(workspace->GetRegSectionPath(name.c_str()), u"ControlBars-Summary"), false);
}

// The name must belong to a known set before anything is deleted. An empty name would leave the
// joined path at the section itself, and the tree delete would then take everything below it.
bool QoUIManagerBCG::DeleteSetState(const QoString& name)
{
    if (workspace == nullptr || FindModificationSet(name) == nullptr)
        return false;
    return QoUIDeleteKeyTree(Joined(workspace->GetRegSectionPath(u""), name.c_str()));
}

// With the UI section "UI", the name "Draw" gives "UI\Draw" and an empty name gives plain "UI".
// The latter is the base that SaveCurrentSetState goes back to.
QoString QoUIManagerBCG::GetStateSection(const QoString& name)
{
    QoString section = workspace != nullptr ? workspace->GetUISectionName() : QoString();
    if (!name.IsEmpty())
    {
        section += u"\\";
        section += name;
    }
    return section;
}

// A null section is handed on as null, which leaves the choice of section to the workspace. An
// empty string is a different argument and is passed as such.
bool QoUIManagerBCG::SaveFrameState(const QoString* section)
{
    if (workspace == nullptr || mainFrame == nullptr)
        return false;
    return workspace->SaveState(section != nullptr ? section->c_str() : nullptr) != FALSE;
}

bool QoUIManagerBCG::LoadFrameState(const QoString* section)
{
    if (workspace == nullptr || mainFrame == nullptr)
        return false;
    return workspace->LoadState(section != nullptr ? section->c_str() : nullptr) != FALSE;
}

void QoUIManagerBCG::SaveCurrentSetState()
{
    // A frame that has no window yet, or is hidden, writes nothing, so state stored earlier stays
    // as it was.
    if (workspace == nullptr || mainFrame == nullptr || mainFrame->GetSafeHwnd() == nullptr ||
        !mainFrame->IsWindowVisible())
        return;
    // Without a current set the state is saved with no section of its own, and this path neither
    // writes "Valid" nor moves the registry base.
    if (currentSet == nullptr)
    {
        SaveFrameState(nullptr);
        return;
    }
    const QoString section = GetStateSection(currentSet->name);
    // Saving leaves the registry base on the set's section, so "Valid" lands there.
    if (SaveFrameState(&section))
        MarkStateValid();
    // The base goes back to the plain UI section whether or not the save succeeded. Otherwise
    // later calls that build on GetRegSectionPath would keep landing in this set's section.
    const QoString base = GetStateSection(QoString());
    workspace->SetRegistryBase(base.c_str());
}

// Swaps the registry base for the time of one query and puts it back, so callers see no change.
// The old base is held in a string of its own, because it has to outlive the SetRegistryBase call
// that replaces it.
QoString QoUIManagerBCG::GetStatePath(const QoString& name)
{
    // The workspace's section path while the registry base is the state section of the name.
    const std::u16string base = workspace->GetRegistryBase();
    workspace->SetRegistryBase(GetStateSection(name).c_str());
    QoString path = workspace->GetRegSectionPath(u"");
    workspace->SetRegistryBase(base.c_str());
    return path;
}

// Used in pairs around a load or save: off first, then on. Switching on also lays out and repaints
// the whole bar at once, since what changed while WM_SETREDRAW was off has not been drawn.
void QoUIManagerBCG::SetMenuBarRedraw(QoUIMenuBar* menuBar, bool on)
{
    // A bar without a window has nothing to freeze; the caller's load or save still goes ahead.
    if (menuBar->GetSafeHwnd() == nullptr)
        return;
    menuBar->SendMessage(WM_SETREDRAW, on ? TRUE : FALSE, 0);
    if (!on)
        return;
    menuBar->AdjustLayout();
    menuBar->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// Path, index and id must be the same here and in LoadMenuBarState, or the load looks in another
// place than the save wrote to. Nothing may return between the two redraw calls, since the bar
// would stay frozen.
bool QoUIManagerBCG::SaveMenuBarState(QoUIMenuBar* menuBar, const QoString& name)
{
    if (workspace == nullptr || menuBar == nullptr)
        return false;
    SetMenuBarRedraw(menuBar, false);
    const bool saved = menuBar->SaveState(GetStatePath(name).c_str(), -1, UINT(-1)) != FALSE;
    SetMenuBarRedraw(menuBar, true);
    return saved;
}

bool QoUIManagerBCG::LoadMenuBarState(QoUIMenuBar* menuBar, const QoString& name)
{
    if (workspace == nullptr || menuBar == nullptr)
        return false;
    SetMenuBarRedraw(menuBar, false);
    const bool loaded = menuBar->LoadState(GetStatePath(name).c_str(), -1, UINT(-1)) != FALSE;
    SetMenuBarRedraw(menuBar, true);
    return loaded;
}

void QoUIManagerBCG::LoadViewEntry(QoUIViewEntry& entry)
{
    // Section and name are joined with no separator between them, so the section has to end in a
    // backslash. SaveViewEntry builds the same path.
    const QoString path = Joined(entry.section, entry.name.c_str());
    QoUIRegistryKey key;
    if (!key.Open(path, false))
        return;
    entry.firstShow = key.GetNumber(u"FirstShow", 1) != 0;
    // The default follows the value read just before. A key holding neither value gives true for
    // both; a key holding only FirstShow 0 gives false for both.
    entry.validMenuBarState = key.GetNumber(u"ValidMenuBarState", entry.firstShow ? 1 : 0) != 0;
    // Only an existing table is filled, and it is emptied first, so records set earlier do not
    // survive this call.
    if (entry.toolBarStates != nullptr)
        LoadToolBarStates(*entry.toolBarStates, path);
}

// The result tells only whether the view's key could be created; a failure to write the toolbar
// states is not reported.
bool QoUIManagerBCG::SaveViewEntry(QoUIViewEntry& entry)
{
    const QoString path = Joined(entry.section, entry.name.c_str());
    QoUIRegistryKey key;
    if (!key.Create(path))
        return false;
    key.WriteNumber(u"FirstShow", entry.firstShow ? 1 : 0);
    key.WriteNumber(u"ValidMenuBarState", entry.validMenuBarState ? 1 : 0);
    key.Close();
    if (entry.toolBarStates != nullptr)
        SaveToolBarStates(*entry.toolBarStates, path);
    return true;
}

// Stored records win and the rows fill the gaps. With a stored record for id 100 and rows for 100
// and 200, 100 keeps its stored flags and 200 gets the row's. The finished table replaces the
// entry's old one, so pointers to the old table end here.
void QoUIManagerBCG::SetViewToolBarDefaults(QoUIViewEntry& entry, const QoUIToolBarDefault* rows,
                                            size_t count)
{
    auto table = std::make_unique<QoUIToolBarStateTable>(entry.viewId);
    const bool loaded = LoadToolBarStates(*table, Joined(entry.section, entry.name.c_str()));
    for (size_t i = 0; i < count; ++i)
    {
        if (loaded && table->states.count(rows[i].id) != 0)
            continue;
        QoUIToolBarState record;
        record.visible = rows[i].visible;
        record.firstShow = true;
        record.exclude = rows[i].excluded;
        table->states[rows[i].id] = record;
    }
    entry.toolBarStates = std::move(table);
}

bool QoUIManagerBCG::LoadToolBarStates(QoUIToolBarStateTable& table, const QoString& path)
{
    // Emptied before anything can fail, so a false result leaves an empty table and never old
    // records.
    table.states.clear();
    const QoString statesPath = Joined(path, u"\\ToolBarStates");
    QoUIRegistryKey key;
    if (!key.Open(statesPath, false))
        return false;
    const std::vector<QoString> names = key.SubKeyNames();
    if (names.empty())
        return false;
    for (const QoString& name : names)
    {
        if (name.IsEmpty())
            continue;
        QoUIRegistryKey record;
        record.Open(Joined(Joined(statesPath, u"\\"), name.c_str()), false);
        QoUIToolBarState state;
        state.visible = record.GetNumber(u"Visible", 0) != 0;
        state.firstShow = record.GetNumber(u"FirstShow", 0) != 0;
        state.exclude = record.GetNumber(u"Exclude", 0) != 0;
        // The key name is the toolbar id. Should two names parse to the same id, emplace keeps the
        // first record.
        table.states.emplace(QoUIParseUnsigned(name.c_str()), state);
    }
    return true;
}

// Writes one subkey for each record, named by its id as a signed decimal: 4294967295 becomes "-1".
// Subkeys of ids no longer in the table are left in place, and an empty table creates no key at
// all.
bool QoUIManagerBCG::SaveToolBarStates(const QoUIToolBarStateTable& table, const QoString& path)
{
    const QoString statesPath = Joined(path, u"\\ToolBarStates");
    for (const auto& [id, state] : table.states)
    {
        QoUIRegistryKey parent;
        if (!parent.Create(statesPath))
            return false;
        // Written as a signed number, read back as an unsigned one.
        const QoString recordPath =
            Joined(Joined(statesPath, u"\\"), QoUIDecimal(static_cast<int32_t>(id)).c_str());
        QoUIRegistryKey record;
        // One record that cannot be created is skipped and the rest still written, whereas a
        // missing parent key ends the save with false.
        if (!record.Create(recordPath))
            continue;
        record.WriteNumber(u"Visible", state.visible ? 1 : 0);
        record.WriteNumber(u"FirstShow", state.firstShow ? 1 : 0);
        record.WriteNumber(u"Exclude", state.exclude ? 1 : 0);
    }
    return true;
}

bool QoUIManagerBCG::StoreToolBarState(QoUIToolBarStateTable* table, uint32_t id,
                                       const QoUIToolBarState& record)
{
    if (table == nullptr)
        return false;
    table->states[id] = record;
    return true;
}

// Writes the names as Value0, Value1 and so on, then deletes the leftovers of a longer earlier
// list. If Value0 to Value3 were stored and three names are written now, Value3 goes. The section
// path must end in a backslash.
void QoUIManagerBCG::SaveMacroNames(const QoString& sectionPath)
{
    QoUIRegistryKey key;
    if (!key.Create(Joined(sectionPath, u"IDMacroMap")))
        return;
    std::vector<QoString> stale = key.ValueNames();
    long long counter = 0;
    for (const auto& [id, name] : macroNames)
    {
        // Ids below the user-command range are not stored. They do not advance the counter either,
        // so the value names stay without gaps.
        if (id < firstCommandId)
            continue;
        const QoString valueName = Joined(QoString(u"Value"), QoUIDecimal(counter).c_str());
        QoString data = QoUIDecimal(id);
        data += u":";
        data += name;
        key.WriteText(valueName.c_str(), data);
        // Registry value names ignore case, so the comparison must too; otherwise a value just
        // written could be deleted as stale under its old spelling.
        std::erase_if(stale, [&valueName](const QoString& old)
                      { return QoUIEqualNoCase(old.c_str(), valueName.c_str()); });
        ++counter;
    }
    for (const QoString& old : stale)
        key.DeleteValue(old.c_str());
}

void QoUIManagerBCG::LoadMacroNames(const QoString& sectionPath)
{
    QoUIRegistryKey key;
    if (!key.Open(Joined(sectionPath, u"IDMacroMap"), false))
        return;
    for (const QoString& valueName : key.ValueNames())
    {
        QoString text;
        if (valueName.IsEmpty() || !key.ReadText(valueName.c_str(), text))
            continue;
        // The first colon separates id and name, so a name may contain colons itself: "40001:Draw:
        // all" gives the id 40001 and the name "Draw: all". Text without a colon is skipped.
        const char16_t* colon = text.FindChar(u':');
        if (colon == nullptr)
            continue;
        AddMacroName(QoUIParseUnsigned(text.c_str()), QoString(colon + 1));
    }
}

void QoUIManagerBCG::AddMacroName(uint32_t id, const QoString& name)
{
    // The first name for an id stays; emplace does not overwrite, so loading never replaces a name
    // already in the map.
    macroNames.emplace(id, name);
}

QoString QoUIManagerBCG::GetCategoriesPath()
{
    return Joined(GetStateSection(QoString()), u"\\Categories");
}

void QoUIManagerBCG::LoadCategories()
{
    // Loads only while the list is empty, so repeated calls do not read the registry again or add
    // to categories already in memory.
    if (!categories.empty())
        return;
    const QoString path = GetCategoriesPath();
    QoUIRegistryKey key;
    if (!key.Open(path, false))
        key.Create(path);
    const std::vector<QoString> names = key.SubKeyNames();
    // With no stored category, as after the key was just created, the list still gets one entry,
    // so the check at the top stops later calls.
    if (names.empty())
    {
        FindOrAddCategory(QoString(u"Macros"));
        return;
    }
    for (const QoString& name : names)
        if (QoUICategory* category = FindOrAddCategory(name))
            category->LoadFromRegistry(Joined(path, u"\\"));
}

void QoUIManagerBCG::LoadCategoriesAndPrune()
{
    LoadCategories();
    // Commands of sets and plug-ins that are gone leave the menus and the toolbars, laid out once.
    const QoDeferredLayout once(mainFrame);
    if (QoUIMenuBar* menuBar = FindMenuBar(menuBarId))
    {
        // An empty list together with false selects the pruning branch of UpdateAllMenus; nothing
        // is added to the menus.
        QoUIModificationVec none;
        menuBar->UpdateAllMenus(none, false);
    }
    for (const auto& element : bars)
        if (auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element.get());
            toolBar != nullptr && toolBar->bar != nullptr)
            PruneToolBar(toolBar->bar);
}

// A bar without a window is left alone, because removing buttons ends in a new layout of the bar
// and its frame.
void QoUIManagerBCG::PruneToolBar(QoUIToolBar* bar)
{
    if (bar->GetSafeHwnd() != nullptr)
        QoUIToolBar::RemoveStaleUserButtons(bar);
}

// The manager owns the category. The pointer stays good when the list grows, since the vector
// moves its unique_ptrs and not the categories.
QoUICategory* QoUIManagerBCG::FindOrAddCategory(const QoString& name)
{
    if (name.IsEmpty())
        return nullptr;
    for (const auto& category : categories)
        if (category->name == name)
            return category.get();
    categories.push_back(std::make_unique<QoUICategory>(name));
    return categories.back().get();
}
