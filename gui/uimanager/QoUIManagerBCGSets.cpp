// The manager's modification sets on the live bars: applying their tool-bar and tool-bar button
// modifications, carrying them into the menus, sets made from UI descriptions with their command
// ids and images kept from run to run.

#include <algorithm>

#include <wx/image.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "gui/uimanager/QoPlugInHost.h"
#include "gui/uimanager/QoUIExternalImages.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Panes.h"
#include "platform/win32/Resources.h"

namespace
{
// Passed as the command of the customise button, both for bars a set makes and for bars that
// ReapplyToolBarItems restores, so both kinds open the same command.
constexpr UINT kCustomizeCommand = 32959;
// The dock site that ApplyBarModifications sends a floating bar of a set to.
constexpr UINT kTopDockBar = 59419;

// The buffer starts zeroed, so an id without a string gives an empty text instead of garbage; a
// string of more than 511 characters is cut.
std::u16string SetsLoadText(UINT id)
{
    char16_t text[512] = {};
    if (HINSTANCE module = AfxFindStringResourceHandle(id))
        LoadStringW(module, id, text, 512);
    return text;
}

// Gives the form of path that the set's maps are read and written with: "A\Sets" becomes
// "A\Sets\", and "A\Sets\" stays as it is. The empty test comes first because the last character
// would otherwise be read at index -1.
QoString WithSeparator(const QoString& path)
{
    QoString out = path;
    if (out.IsEmpty() || out.c_str()[out.GetLength() - 1] != u'\\')
        out += u"\\";
    return out;
}
} // namespace

// A non-zero id decides alone: when no registered bar has it, the name is not tried and only the
// bar held by the element itself is left. The result can be null, and a found bar need not have a
// window yet.
QoUIToolBar* QoUIManagerBCG::FindElementToolBar(const QoUIElement& element)
{
    QoUIToolBar* bar =
        element.id != 0 ? FindToolBar(static_cast<UINT>(element.id)) : FindToolBarByName(element.name);
    if (bar == nullptr)
        if (const auto* own = dynamic_cast<const QoUIElementToolBar*>(&element))
            bar = own->bar;
    return bar;
}

// Works on bars that already exist; those of a set were made by AssignCommandsAndImages. One entry
// may hide, show and dock in that order. The applied mark is only read here, so the caller has to
// set it, or a second call repeats everything.
void QoUIManagerBCG::ApplyBarModifications(QoUIModificationVec& list)
{
    const QoUIElementToolBar pattern;
    for (QoUIModification* entry = list.FindFirst(pattern); entry != nullptr; entry = list.FindNext())
    {
        if (entry->applied != 0)
            continue;
        const QoUIElement& element = *entry->element;
        // Hide looks among the registered bars only, so a bar known just through its element is
        // not touched by this step.
        if ((entry->action & QoUIModification::Hide) != 0)
        {
            QoUIToolBar* bar = element.id != 0 ? FindToolBar(static_cast<UINT>(element.id))
                                               : FindToolBarByName(element.name);
            if (bar != nullptr && bar->GetSafeHwnd() != nullptr)
                ShowBar(mainFrame, bar, false, false, true);
        }
        auto* own = dynamic_cast<QoUIElementToolBar*>(entry->element.get());
        QoUIToolBar* made = own != nullptr ? own->bar : nullptr;
        if ((entry->action & QoUIModification::Add) != 0 && made != nullptr && made->GetSafeHwnd() != nullptr)
        {
            ShowBar(mainFrame, made, true, false, true);
            made->listed = true;
            // An alignment of 0 means docking was never enabled for the bar, and this has to be
            // settled before DockBar or DockBarNextTo is called on it.
            if (made->GetEnabledAlignment() == 0)
                made->EnableDocking(CBRS_ALIGN_ANY);
            // Only a floating bar is moved to the top; one that is docked already keeps its place.
            if (made->IsFloating())
                DockBar(mainFrame, made, kTopDockBar);
        }
        // Comes after the Add step, so the bar is shown and dockable by now. The result of
        // DockBarNextTo is ignored: beside a neighbour that is not docked, the bar simply stays
        // where the Add step left it.
        if ((entry->action & QoUIModification::DockNextTo) != 0 && made != nullptr &&
            entry->position != nullptr)
            if (QoUIToolBar* neighbour = FindElementToolBar(*entry->position))
                DockBarNextTo(mainFrame, made, neighbour);
    }
}

// Finds the target bars of each pending entry and leaves the button work to
// ApplyToolBarItemModification. As in ApplyBarModifications, entries with a non-zero applied are
// passed over and the mark is not changed here. With undo, entries that added a button take it
// away again.
void QoUIManagerBCG::ApplyToolBarItemModifications(QoUIModificationVec& list, bool undo, bool adjust)
{
    // Each bar is rebuilt and the frame laid out once, when the pass ends.
    const QoDeferredLayout once(mainFrame);
    std::vector<CMFCToolBar*> touched;
    // Keeps each bar once: five entries for the same bar still lead to a single RecalcLayout at
    // the end.
    auto remember = [&touched](CMFCToolBar* bar)
    {
        if (std::find(touched.begin(), touched.end(), bar) == touched.end())
            touched.push_back(bar);
    };
    const QoUIElementToolBarItem pattern;
    for (QoUIModification* entry = list.FindFirst(pattern); entry != nullptr; entry = list.FindNext())
    {
        if (entry->applied != 0)
            continue;
        auto* item = dynamic_cast<QoUIElementToolBarItem*>(entry->element.get());
        if (item == nullptr)
            continue;
        // An item that names no bar, neither by id nor by name, is meant for every registered
        // toolbar that has a window.
        if (item->toolBarId == 0 && item->toolBarName.IsEmpty())
        {
            for (const auto& element : bars)
                if (auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element.get());
                    toolBar != nullptr && toolBar->bar != nullptr && toolBar->bar->GetSafeHwnd() != nullptr)
                {
                    ApplyToolBarItemModification(toolBar->bar, *entry, *item, undo, adjust);
                    remember(toolBar->bar);
                }
            continue;
        }
        QoUIToolBar* bar = item->toolBarId != 0 ? FindToolBar(static_cast<UINT>(item->toolBarId))
                                                : FindToolBarByName(item->toolBarName);
        // A bar defined by a set may not be in the registry, so its id is also looked up among the
        // elements of all sets. An item that gives only a name has no such second chance.
        if (bar == nullptr && item->toolBarId != 0)
            if (auto* defining = dynamic_cast<QoUIElementToolBar*>(
                    FindCommandElement(static_cast<uint32_t>(item->toolBarId), true)))
                bar = defining->bar;
        if (bar == nullptr || bar->GetSafeHwnd() == nullptr)
            continue;
        ApplyToolBarItemModification(bar, *entry, *item, undo, adjust);
        remember(bar);
    }
    // Runs after the last entry, when the buttons are final; each bar works out its own size
    // before its frame arranges the bars.
    for (CMFCToolBar* bar : touched)
    {
        bar->RecalcLayout();
        if (CFrameWnd* frame = bar->GetDockSiteFrameWnd())
            frame->RecalcLayout();
    }
}

// Removal comes before insertion, so an entry with Hide or Remove together with Add moves a button
// to its new place. The undo flag changes only the Add part; adjust asks for a new layout of the
// bar, and that happens only if a button really went or came.
void QoUIManagerBCG::ApplyToolBarItemModification(CMFCToolBar* toolBar, QoUIModification& modification,
                                                  QoUIElementToolBarItem& element, bool undo, bool adjust)
{
    // Filled in by the search and meaningful only while found is not null.
    int index = -1;
    CMFCToolBarButton* found = element.id != 0
                                   ? FindButtonByCommand(toolBar, static_cast<UINT>(element.id), &index)
                                   : FindButtonByName(toolBar, element.name, &index);
    bool done = false;
    if (found != nullptr && (modification.action & (QoUIModification::Hide | QoUIModification::Remove)) != 0)
    {
        toolBar->RemoveButton(index);
        // A removed button does not come back when the bar is reset.
        if ((modification.action & QoUIModification::Remove) != 0)
            QoUIToolBar::DropResetButton(toolBar, static_cast<UINT>(element.id));
        // Cleared so that the Add step below sees the bar without the button: it may insert it
        // anew, and an undo does not remove by an index that is no longer right.
        found = nullptr;
        done = true;
    }
    // Elements with id 0, separators among them, are inserted even when the search found a match,
    // because id 0 does not identify one button.
    if ((modification.action & QoUIModification::Add) != 0)
    {
        // A button the bar already has (from its stored state) is not doubled.
        if (!undo && (found == nullptr || element.id == 0))
        {
            // A place outside the bar becomes -1, which appends. On a bar with 5 buttons, place 5
            // is still valid and means after the last, while 6 and -3 both turn into -1.
            const int place = element.place < 0 || element.place > toolBar->GetCount() ? -1 : element.place;
            // The button prepared by the element's CreateButton is preferred; the other two
            // branches build a separator or a plain button from the element's own fields.
            if (element.button != nullptr)
                toolBar->InsertButton(*element.button, place);
            else if (element.id == 0)
                toolBar->InsertSeparator(place);
            else
                toolBar->InsertButton(
                    CMFCToolBarButton(static_cast<UINT>(element.id), element.imageId, element.name.c_str()),
                    place);
            done = true;
        }
        else if (undo && found != nullptr)
        {
            toolBar->RemoveButton(index);
            done = true;
        }
    }
    if (done && adjust)
        toolBar->AdjustLayout();
}

// Entering a set decides from its Remove flag whether each bar is listed. Leaving it unlists and
// hides only bars that are known through the set's elements alone; registered bars are left as
// they are, since they do not depend on this set.
void QoUIManagerBCG::MarkSetToolBars(bool entering)
{
    if (currentSet == nullptr)
        return;
    const QoDeferredLayout once(mainFrame);
    const QoUIElementToolBar pattern;
    QoUIModificationVec& list = currentSet->modifications;
    for (QoUIModification* entry = list.FindFirst(pattern); entry != nullptr; entry = list.FindNext())
    {
        auto* own = dynamic_cast<QoUIElementToolBar*>(entry->element.get());
        QoUIToolBar* named = entry->element->id != 0 ? FindToolBar(static_cast<UINT>(entry->element->id))
                                                     : FindToolBarByName(entry->element->name);
        // The registered bar has priority; the element's own bar is used only when the registry
        // has none under that id or name.
        QoUIToolBar* bar = named != nullptr ? named : own != nullptr ? own->bar : nullptr;
        if (bar == nullptr)
            continue;
        if (entering)
            bar->listed = (entry->action & QoUIModification::Remove) == 0;
        else if (named == nullptr)
        {
            bar->listed = false;
            if (bar->GetSafeHwnd() != nullptr)
                ShowBar(mainFrame, bar, false, false, true);
        }
    }
}

// Hides the pane's window directly and does not look at the applied mark, so it can be called
// again whenever the panes may have reappeared.
void QoUIManagerBCG::HideSetDialogBars()
{
    if (currentSet == nullptr)
        return;
    const QoUIElementDialogBar pattern;
    QoUIModificationVec& list = currentSet->modifications;
    for (QoUIModification* entry = list.FindFirst(pattern); entry != nullptr; entry = list.FindNext())
        if (auto* bar = dynamic_cast<QoUIElementDialogBar*>(entry->element.get());
            bar != nullptr && bar->pane != nullptr && (entry->action & QoUIModification::Hide) != 0 &&
            bar->pane->GetSafeHwnd() != nullptr)
            bar->pane->ShowWindow(SW_HIDE);
}

// Hands the list over as it stands, without resetting or setting applied marks, and does nothing
// while no bar is registered under menuBarId.
void QoUIManagerBCG::ApplyListToMenuBar(QoUIModificationVec& list)
{
    if (QoUIMenuBar* menuBar = FindMenuBar(menuBarId))
        menuBar->UpdateAllMenus(list, true);
}

// Rebuilds the menus from the current set in a fixed order: marks cleared, drawing stopped,
// maximised mode left, stored menus dropped, set applied, then mode and drawing restored. It does
// nothing while busy is set, so it cannot cut into work on the sets that is still running.
void QoUIManagerBCG::ReapplyCurrentSetToMenuBar()
{
    QoUIMenuBar* menuBar = FindMenuBar(menuBarId);
    if (currentSet == nullptr || busy || menuBar == nullptr)
        return;
    // Only menu entries are made pending again; toolbar entries keep their marks, as the toolbars
    // are not rebuilt here.
    for (QoUIModification& modification : currentSet->modifications)
        if (modification.element != nullptr && (modification.element->type == QoUIElementType::Menu ||
                                                modification.element->type == QoUIElementType::MenuItem))
            modification.applied = 0;
    SetMainWindowRedraw(false);
    // Has to precede the rebuild, so that the menus are set up on a bar without the additions for
    // a maximised child. UpdateMaximizeMode puts the bar back into that mode if the active child
    // is still maximised.
    LeaveMaximizeMode();
    menuBar->ForgetStoredMenus();
    menuBar->UpdateAllMenus(currentSet->modifications, true);
    UpdateMaximizeMode();
    SetMainWindowRedraw(true);
    MarkAllApplied(currentSet);
}

// Toolbar buttons are undone entry by entry, whereas the menus are built afresh from the main
// list. The temporary list itself is not emptied here.
void QoUIManagerBCG::RevertTemporaryModifications()
{
    if (currentSet == nullptr || currentSet->temporaryModifications.empty())
        return;
    ApplyToolBarItemModifications(currentSet->temporaryModifications, true, true);
    // Without a menu bar the marks of the main list stay untouched, because nothing would be
    // applied again.
    if (QoUIMenuBar* menuBar = FindMenuBar(menuBarId))
    {
        // The main list again, without the temporary one.
        for (QoUIModification& modification : currentSet->modifications)
            modification.applied = 0;
        menuBar->ForgetStoredMenus();
        menuBar->UpdateAllMenus(currentSet->modifications, true);
        MarkAllApplied(currentSet);
    }
}

// Makes the entries for this bar pending, together with those meant for every bar, and runs the
// ordinary pass over the set's list. Entries for other bars keep their marks and are therefore
// skipped.
void QoUIManagerBCG::ReapplyToolBarItems(CMFCToolBar* toolBar)
{
    if (currentSet != nullptr && toolBar != nullptr)
    {
        const auto id = static_cast<int32_t>(toolBar->GetDlgCtrlID());
        for (QoUIModification& modification : currentSet->modifications)
            if (auto* item = dynamic_cast<QoUIElementToolBarItem*>(modification.element.get());
                item != nullptr &&
                (item->toolBarId == id || (item->toolBarId == 0 && item->toolBarName.IsEmpty())))
                modification.applied = 0;
        ApplyToolBarItemModifications(currentSet->modifications, false, true);
        MarkAllApplied(currentSet);
    }
    // Done with or without a current set, so the bar gets its customise button back in either
    // case.
    if (toolBar != nullptr)
        toolBar->EnableCustomizeButton(TRUE, kCustomizeCommand, SetsLoadText(10201).c_str(), TRUE);
}

// Reads the whole description first, then the stored maps, and only then assigns ids and images.
// The set stays in a unique_ptr until the end, so each early return frees it. barId is 0 unless
// the section holds a "BarID". The maps are not written here; SaveModificationSetMaps does that.
QoUIModificationSet* QoUIManagerBCG::ImportModificationSet(const QoString& sectionName, const QoXMLData* node,
                                                           bool& isNew, uint32_t& barId)
{
    isNew = true;
    barId = 0;
    if (node == nullptr || workspace == nullptr)
        return nullptr;
    auto set = std::make_unique<QoUIModificationSet>();
    QoUIExternalImages images;
    bool haveImages = false;
    // The images are only used after this loop, so "ImageFile" may stand before or after
    // "Modifications".
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (QoUINodeNameIs(child, u"ImageFile"))
            haveImages = images.Load(QoUINodeText(child).c_str());
        else if (QoUINodeNameIs(child, u"Modifications"))
            for (QoXMLDataChildPos at = child->BeginChildren(); !child->IsEnd(at); at = at->next)
            {
                if (!QoUINodeNameIs(at->node, u"Modification"))
                    continue;
                // A modification of a kind no element has: the description is not used at all.
                QoUIModification modification;
                if (!modification.ReadFromXML(at->node) || modification.element == nullptr)
                    return nullptr;
                set->modifications.Add(modification);
            }
    }
    const QoString section = workspace->GetRegSectionPath(u"") + sectionName;
    QoUIRegistryKey key;
    // An existing key means the description was imported before, and its maps must be loaded
    // before AssignCommandsAndImages looks for known ids.
    if (key.Open(section, false))
    {
        isNew = false;
        const QoString base = WithSeparator(section);
        // With a firstCommandId of 40000, stored ids 40000 to 40299 survive the filter below and
        // 40300 does not. The lower bound is tested first, because the unsigned subtraction would
        // wrap for smaller ids.
        set->idToLocalCommand.LoadFromRegistry(base);
        // Stored ids outside the user range are no ids of this program: they are not taken.
        std::erase_if(
            set->idToLocalCommand.entries, [this](const auto& entry)
            { return entry.first < firstCommandId || entry.first - firstCommandId >= kUserCommandCount; });
        // Moves the counter past the stored ids so that none is handed out a second time: with
        // nextCommandId 40010 and a largest stored id of 40025 it becomes 40026. The filter must
        // run before this, or a stray high id would carry the counter out of the range. A largest
        // of 0 means an empty map.
        const uint32_t largest = set->idToLocalCommand.MaxKey();
        if (largest != 0 && largest >= nextCommandId)
            nextCommandId = largest + 1;
        set->imageIds.LoadFromRegistry(base);
        DWORD stored = 0;
        if (key.ReadNumber(u"BarID", stored))
            barId = stored;
    }
    else if (!key.Create(section))
        return nullptr;
    // A new section also forces fresh maps; for a known one the loaded maps are kept and only
    // added to.
    if (!AssignCommandsAndImages(set.get(), isNew, haveImages ? &images : nullptr))
    {
        // Nothing of a refused description is kept.
        if (isNew)
        {
            // The handle is closed first, as a registry key does not vanish while it is still
            // open. A section that existed before is not deleted.
            key.Close();
            QoUIDeleteKeyTree(section);
        }
        return nullptr;
    }
    return set.release();
}

// Each Add entry gets its image index, then its local id, and then its button or bar, which is
// built from the two and so must come last. On false the earlier elements are already changed and
// their ids used up, so the set should be discarded.
bool QoUIManagerBCG::AssignCommandsAndImages(QoUIModificationSet* set, bool forceNew,
                                             QoUIExternalImages* images)
{
    // A temporary set takes its ids from the second range and gets no external images.
    const bool temporary = set->temporary != 0;
    // The set's toolbars are docked with one layout of the frame.
    const QoDeferredLayout once(mainFrame);
    // Fresh ids and images for all; an id or image that two elements share is still given once,
    // as the stored maps give it once on later runs.
    if (forceNew)
    {
        set->idToLocalCommand.entries.clear();
        set->imageIds.entries.clear();
    }
    for (QoUIModification& modification : set->modifications)
    {
        // Entries without Add refer to something that exists already, so their ids must stay as
        // described.
        if ((modification.action & QoUIModification::Add) == 0 || modification.element == nullptr)
            continue;
        QoUIElement* element = modification.element.get();
        if (element->type == QoUIElementType::Menu)
            continue;
        auto* command = dynamic_cast<QoUIElementCommand*>(element);
        bool userImage = false;
        QoString macroName;
        if (command != nullptr)
        {
            macroName = command->macroName;
            const int external = command->imageId;
            // The described number counts within the external image file and would pick a wrong
            // picture from userImages. It is cleared first, so -1 remains when no image can be
            // had.
            command->imageId = -1;
            if (images != nullptr && external >= 0 && !temporary)
            {
                int index = -1;
                uint32_t known = 0;
                // imageIds runs from the index in userImages to the external number, hence the
                // search by value. If external image 3 was added at index 17, entries[17] is 3,
                // and the next element with image 3 gets 17 without another copy.
                if (set->imageIds.FindKeyByValue(static_cast<uint32_t>(external), known))
                    index = static_cast<int>(known);
                else if (std::unique_ptr<wxImage> bitmap = images->GetImageBitmap(external);
                         bitmap != nullptr && CMFCToolBar::GetUserImages() == &userImages)
                {
                    // Reached only if the toolbars draw from this manager's userImages; in any
                    // other list the new index would mean a different picture.
                    index = userImages.QoAddStrip(*bitmap);
                    if (index >= 0)
                    {
                        // The built-in images are read-only; with images of a set they are the
                        // user's and are saved for the next run.
                        userImages.SetReadOnly(FALSE);
                        userImages.SetModified(TRUE);
                        set->imageIds.entries[static_cast<uint32_t>(index)] = static_cast<uint32_t>(external);
                    }
                }
                if (index >= 0)
                {
                    command->imageId = index;
                    userImage = true;
                }
            }
        }
        // 0 and -1 name no command, so such elements neither use up an id nor enter the map.
        if (element->id != 0 && element->id != -1)
        {
            const auto described = static_cast<uint32_t>(element->id);
            uint32_t local = 0;
            // A menu item and a toolbar button both described with id 5 end up with the same local
            // id, say 40003, and so remain one command.
            if (!set->idToLocalCommand.FindKeyByLocalId(described, local))
            {
                local = AllocateCommandId(temporary);
                // A local id of 0 means the range is used up; an insert that the map refuses ends
                // the import in the same way.
                if (local == 0 || !set->idToLocalCommand.Insert(local, CLocalCommand{described, macroName}))
                    return false;
            }
            element->id = static_cast<int32_t>(local);
        }
        if (auto* item = dynamic_cast<QoUIElementMenuItem*>(element))
            item->CreateButton(userImage);
        else if (auto* button = dynamic_cast<QoUIElementToolBarItem*>(element))
        {
            // The bar of the description's own ids, or else a bar of the program by its id.
            uint32_t barLocal = 0;
            // In a first import a bar's id is in the map only once its own entry has been handled,
            // so the bar has to precede its buttons in the list. An id not found is kept as
            // described.
            const int32_t toolBar =
                set->idToLocalCommand.FindKeyByLocalId(static_cast<uint32_t>(button->toolBarId), barLocal)
                    ? static_cast<int32_t>(barLocal)
                    : button->toolBarId;
            button->CreateButton(toolBar, userImage, false);
        }
        else if (auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element))
        {
            toolBar->CreateToolBar(mainFrame, kCustomizeCommand);
            // The bar stays null when it could not be made. setToolBars only points to the bars
            // and does not own them.
            if (toolBar->bar != nullptr)
            {
                // Offered in the frame's list of bars once the set shows it.
                toolBar->bar->listed = false;
                setToolBars.push_back(toolBar->bar);
            }
        }
    }
    return true;
}

// Makes the ids and images last: the next ImportModificationSet with the same sectionName reads
// what is written here. If the key cannot be opened, nothing is saved and the caller is not told.
void QoUIManagerBCG::SaveModificationSetMaps(QoUIModificationSet* set, const QoString& sectionName,
                                             const QoString& name, uint32_t barId)
{
    if (set == nullptr || workspace == nullptr)
        return;
    const QoString section = workspace->GetRegSectionPath(u"") + sectionName;
    QoUIRegistryKey key;
    if (!key.Open(section, true))
        return;
    const QoString base = WithSeparator(section);
    set->idToLocalCommand.SaveToRegistry(base);
    set->imageIds.SaveToRegistry(base);
    key.WriteNumber(u"BarID", barId);
    key.WriteText(u"Name", name);
}

// Id 0 is refused because elements without a command share it. The type test keeps a menu or
// toolbar that happens to have the same number from disabling a command. Only the main list
// counts, whatever its applied marks say.
bool QoUIManagerBCG::IsCommandDisabled(uint32_t id)
{
    if (currentSet == nullptr || id == 0)
        return false;
    for (const QoUIModification& modification : currentSet->modifications)
    {
        const QoUIElement* element = modification.element.get();
        if ((modification.action & QoUIModification::Disable) != 0 && element != nullptr &&
            static_cast<uint32_t>(element->id) == id &&
            (element->type == QoUIElementType::MenuItem || element->type == QoUIElementType::ToolBarItem ||
             element->type == QoUIElementType::Command || element->type == QoUIElementType::Any))
            return true;
    }
    return false;
}

// A return of false lets the frame go on with its normal routing. The set's Disable is asked first
// and covers the program's own commands too; after that, only ids handed out at run time can reach
// the plug-in host.
bool QoUIManagerBCG::RouteCommand(UINT id, int code, void* extra)
{
    const bool update = code == static_cast<int>(CN_UPDATE_COMMAND_UI);
    if (update && extra != nullptr && IsCommandDisabled(id))
    {
        static_cast<CCmdUI*>(extra)->Enable(FALSE);
        return true;
    }
    if (plugInHost == nullptr || !IsUserCommandId(id))
        return false;
    CLocalCommand command;
    // An id of the range without an owner among the plug-ins is left to the frame.
    if (plugInHost->FindCommandOwner(id, command) == nullptr)
        return false;
    if (update)
    {
        if (extra != nullptr)
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return true;
    }
    // Other notification codes are not for plug-ins and pass on to the frame.
    if (code != static_cast<int>(CN_COMMAND))
        return false;
    // With handler information the frame only asks whether the command has a handler.
    return extra != nullptr || plugInHost->ExecuteCommand(id);
}

// Answers from the set's list and not from the window, so neither the bar's present visibility nor
// the applied mark matters.
bool QoUIManagerBCG::IsToolBarHiddenBySet(uint32_t id)
{
    if (currentSet == nullptr || id == 0)
        return false;
    for (const QoUIModification& modification : currentSet->modifications)
        if ((modification.action & QoUIModification::Hide) != 0 && modification.element != nullptr &&
            modification.element->type == QoUIElementType::ToolBar &&
            static_cast<uint32_t>(modification.element->id) == id)
            return true;
    return false;
}
