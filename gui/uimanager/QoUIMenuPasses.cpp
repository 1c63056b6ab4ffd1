// The passes that carry modifications into the menus the menu bar shows, prune what has gone
// stale, and the tool-bar passes that go with them.

#include <algorithm>

#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/MenuBar.h"
#include "platform/win32/Resources.h"

namespace
{
// Gives null when the application object is missing or is not a QoUIWorkspace. Callers must allow
// for that.
QoUIManagerBCG* MenuPassManager()
{
    auto* workspace = dynamic_cast<QoUIWorkspace*>(AfxGetApp());
    return workspace != nullptr ? workspace->GetUIManager() : nullptr;
}

// Without a manager nothing counts as stale, so pruning removes no command it cannot judge. Ids
// outside the user range are never stale either; the range test is needed because
// IsKnownUserCommand is false for them too.
bool IsStaleUserCommand(UINT id)
{
    QoUIManagerBCG* manager = MenuPassManager();
    return manager != nullptr && manager->IsUserCommandId(id) && !manager->IsKnownUserCommand(id);
}

// Removes all ampersands, doubled ones included: "&File" gives "File", and "A && B" gives "A  B"
// with two spaces. Names compared with the result have to be written the same way.
QoString WithoutAmpersands(const std::u16string& text)
{
    QoString out;
    for (char16_t c : text)
        if (c != u'&')
            out += c;
    return out;
}

QoString Text(const std::u16string& text)
{
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

// A sub-popup has items or, when they are all gone, a title; a separator has neither.
bool IsSubPopup(const QoMenuItem& item)
{
    return item.id == 0 && (!item.items.empty() || !item.text.empty());
}

bool IsSeparator(const QoMenuItem& item)
{
    return item.id == 0 && item.items.empty() && item.text.empty();
}

// The path of a sub-popup: the part of its container's path after the first colon, a colon, and
// its title.
QoString SubPath(const QoString& path, const std::u16string& title)
{
    // Only the last two titles survive. ":&File" with "&Recent" gives "&File:&Recent", and going
    // one level deeper with "More" gives "&Recent:More". The parent of a modification is compared
    // with this form once the ampersands are gone.
    const char16_t* colon = path.FindChar(u':');
    QoString sub = colon != nullptr ? QoString(colon + 1) : path;
    sub += u":";
    sub += Text(title);
    return sub;
}

// The caller owns the returned menu and has to destroy it. The numeric id travels in the pointer,
// as Win32 expects for resources named by number.
HMENU LoadMenuResource(UINT id)
{
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(id));
    return LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
}
} // namespace

bool QoUIManagerBCG::IsKnownUserCommand(uint32_t id)
{
    return IsUserCommandId(id) && FindCommandElement(id, true) != nullptr;
}

// A menu that cannot be loaded leaves the bar's buttons as they are. UpdateAllMenus relies on the
// false result to skip that menu.
bool QoUIMenuBar::LoadFromResource(UINT menuId)
{
    HMENU menu = LoadMenuResource(menuId);
    if (menu == nullptr)
        return false;
    CreateFromMenu(menu, FALSE);
    DestroyMenu(menu);
    return true;
}

void QoUIMenuBar::ForgetStoredMenus()
{
    QoForgetMenuStates();
    // Dropping the stored states does not change the buttons on the bar, so the shown menu is
    // built again from its resource.
    if (GetShownMenu() != 0)
        LoadFromResource(GetShownMenu());
}

// Uses the bar itself as the workbench: one menu after another is loaded into it, modified or
// pruned, and stored again. At the end the bar gets back the menu it showed before.
void QoUIMenuBar::UpdateAllMenus(QoUIModificationVec& list, bool apply)
{
    const UINT shown = GetShownMenu();
    // Stored first, so that the loop and the final load start from the buttons now on the bar and
    // not from an older state.
    if (shown != 0)
        StoreMenu(shown);
    // A bar that was never told its menu gets its own buttons back.
    std::vector<std::unique_ptr<CMFCToolBarButton>> before;
    // These are copies, since the loop below replaces the bar's own buttons; the vector owns them
    // until the function returns.
    if (shown == 0)
        for (int index = 0; index < GetCount(); ++index)
            before.emplace_back(QoUICopyButton(GetButton(index)));
    std::vector<UINT> menus;
    if (CWinApp* app = AfxGetApp())
        for (CDocTemplate* docTemplate : app->QoGetTemplates())
            if (dynamic_cast<CMultiDocTemplate*>(docTemplate) != nullptr)
                menus.push_back(docTemplate->GetResourceId());
    if (QoUIManagerBCG* manager = MenuPassManager())
        menus.push_back(manager->GetMenuBarId());
    else if (shown != 0)
        menus.push_back(shown);
    std::vector<UINT> done;
    for (UINT menuId : menus)
    {
        // Several document templates may share one menu, and an id of 0 names none. For ids 101,
        // 101, 0 and 128 only 101 and 128 are handled. A second pass over the same menu would
        // insert entries without a command id again.
        if (menuId == 0 || std::find(done.begin(), done.end(), menuId) != done.end())
            continue;
        done.push_back(menuId);
        // A menu that was never shown is taken from its resource.
        if (!LoadStoredMenu(menuId) && !LoadFromResource(menuId))
            continue;
        if (apply)
            ApplyModifications(menuId, list, false);
        else
            PruneMenu(menuId, list);
        StoreMenu(menuId);
    }
    // The loop leaves the last menu it handled on the bar, so the one shown before has to be
    // loaded back.
    if (shown != 0)
        LoadStoredMenu(shown);
    else
    {
        // Still no menu shown: the passes above were not showing one.
        QoShowMenuState(0);
        RemoveAllButtons();
        for (const auto& button : before)
            InsertButton(*button);
    }
    AdjustLayout();
}

// Works in two phases: entries for the bar's own buttons first, then the items inside the popups,
// so a popup added here also receives the items meant for it. The phases cannot be nested, because
// both walk the list through its single search cursor.
void QoUIMenuBar::ApplyModifications(UINT menuId, QoUIModificationVec& list, bool undo)
{
    const QoUIElement any;
    for (QoUIModification* entry = list.FindFirst(any); entry != nullptr; entry = list.FindNext())
    {
        if (entry->applied != 0)
            continue;
        // Never null here: the list's search passes over entries without an element.
        const QoUIElement* element = entry->element.get();
        const auto* item = dynamic_cast<const QoUIElementMenuItem*>(element);
        // An element id of 0 fits any menu; another value only the menu of that number.
        const bool menu = element->type == QoUIElementType::Menu &&
                          (element->id == 0 || static_cast<UINT>(element->id) == menuId);
        const bool barItem = item != nullptr && element->type == QoUIElementType::MenuItem && item->id != 0 &&
                             item->parent.IsEmpty() &&
                             (item->menuId == 0 || static_cast<UINT>(item->menuId) == menuId);
        if (!menu && !barItem)
            continue;
        int index = -1;
        // Popups are found by title, since they carry no command id, and plain items by their
        // command. The index is the button's place for the removals below.
        CMFCToolBarButton* found = menu
                                       ? QoUIManagerBCG::FindButtonByName(this, element->name, &index)
                                       : QoUIManagerBCG::FindButtonByCommand(this, UINT(element->id), &index);
        if ((entry->action & QoUIModification::Add) != 0)
        {
            if (undo && found != nullptr)
            {
                RemoveButton(index);
                // Cleared so that an entry which also has the Hide bit does not remove a second
                // button, the one that moved up to this index.
                found = nullptr;
            }
            // A popup of that title already there takes the items meant for it.
            else if (!undo && menu && found == nullptr)
            {
                const auto* popup = dynamic_cast<const QoUIElementMenu*>(element);
                const int place = popup != nullptr ? popup->place : -1;
                CMFCToolBarMenuButton button(0, std::vector<QoMenuItem>{}, -1, element->name.c_str(), FALSE);
                button.m_bText = TRUE;
                button.m_bImage = FALSE;
                // A place outside the bar appends. With five buttons, place 2 puts the popup
                // before the third, while -1 and 6 both go to the end.
                InsertButton(button, place < 0 || place > GetCount() ? -1 : place);
            }
            // A command directly on the bar is not added: the frame's menu bar shows popups only.
        }
        if ((entry->action & QoUIModification::Hide) != 0 && found != nullptr)
            RemoveButton(index);
    }
    for (int index = 0; index < GetCount(); ++index)
        if (auto* popup = dynamic_cast<CMFCToolBarMenuButton*>(GetButton(index)))
            ApplyModificationsToPopup(menuId, QoString(u":") + Text(popup->m_strText), popup->m_items, list,
                                      undo);
    AdjustLayout();
}

void QoUIMenuBar::ApplyModificationsToPopup(UINT menuId, const QoString& path, std::vector<QoMenuItem>& items,
                                            QoUIModificationVec& list, bool undo)
{
    (void)undo;
    // Parents are compared without the mnemonic ampersands, while the path handed down to
    // sub-popups keeps them.
    const QoString bare = WithoutAmpersands(std::u16string(path.c_str()));
    const QoUIElement any;
    for (QoUIModification* entry = list.FindFirst(any); entry != nullptr; entry = list.FindNext())
    {
        if (entry->applied != 0)
            continue;
        auto* item = dynamic_cast<QoUIElementMenuItem*>(entry->element.get());
        if (item == nullptr || item->type != QoUIElementType::MenuItem)
            continue;
        bool concerned = false;
        // An entry with a parent touches only the popup of that path. One without a parent counts
        // only for hiding, and then applies to popups at any depth.
        if (!item->parent.IsEmpty())
            concerned = (item->menuId == 0 || static_cast<UINT>(item->menuId) == menuId) &&
                        QoUIEqualNoCase(item->parent.c_str(), bare.c_str());
        else
            concerned = (entry->action & QoUIModification::Hide) != 0;
        if (!concerned)
            continue;
        if ((entry->action & QoUIModification::Hide) != 0)
        {
            const auto found = std::find_if(
                items.begin(), items.end(),
                [item](const QoMenuItem& candidate)
                {
                    if (item->id != 0)
                        return candidate.id == UINT(item->id);
                    // Separators are ruled out before the titles are compared, because an element
                    // with an empty name would otherwise match one.
                    return !IsSeparator(candidate) &&
                           QoUIEqualNoCase(WithoutAmpersands(candidate.text).c_str(), item->name.c_str());
                });
            // Only the first match in this popup is removed. As this comes before the Add step, an
            // entry with both bits takes the old item out and puts the new one in.
            if (found != items.end())
                items.erase(found);
        }
        if ((entry->action & QoUIModification::Add) != 0)
        {
            QoMenuItem made;
            if (item->id != 0)
            {
                const bool present = std::any_of(items.begin(), items.end(),
                                                 [item](const QoMenuItem& candidate)
                                                 { return candidate.id == UINT(item->id); });
                // A command already in the popup is not added twice, and without a button there is
                // neither text nor submenu to copy.
                if (item->button == nullptr || present)
                    continue;
                made.id = item->button->m_nID;
                made.text = item->button->m_strText;
                made.items = item->button->m_items;
            }
            // With four items, place 1 inserts before the second, while -1, 4 and anything larger
            // append.
            const size_t at = item->place < 0 || static_cast<size_t>(item->place) >= items.size()
                                  ? items.size()
                                  : static_cast<size_t>(item->place);
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
        }
    }
    // Runs only after the search above has ended, since the recursive call restarts the list's
    // cursor. Sub-popups reached here include those just inserted, and the recursion changes only
    // their own items, so this loop's iterators stay good.
    for (QoMenuItem& sub : items)
        if (IsSubPopup(sub))
            ApplyModificationsToPopup(menuId, SubPath(path, sub.text), sub.items, list, undo);
}

// Keeps a popup that still has a real item, a button whose title is in the menu's resource, and a
// known user command; the others are removed.
void QoUIMenuBar::PruneMenu(UINT menuId, QoUIModificationVec& list)
{
    std::vector<std::u16string> titles;
    if (HMENU menu = LoadMenuResource(menuId))
    {
        for (const QoMenuItem& item : QoMenuItemsFromMenu(menu))
            titles.push_back(item.text);
        DestroyMenu(menu);
    }
    // The index moves on only when a button stays; after a removal the next button already sits at
    // the same index.
    for (int index = 0; index < GetCount();)
    {
        CMFCToolBarButton* button = GetButton(index);
        if (auto* popup = dynamic_cast<CMFCToolBarMenuButton*>(button))
        {
            bool empty = false;
            PrunePopup(menuId, QoString(u":") + Text(popup->m_strText), popup->m_items, list, empty);
            // Both tests are needed: a popup holding nothing but separators is not empty as a
            // vector but is reported as empty.
            if (!popup->m_items.empty() && !empty)
            {
                ++index;
                continue;
            }
        }
        // A popup that ran empty still stays if the resource defines it. The titles are compared
        // exactly, ampersands included.
        if (std::find(titles.begin(), titles.end(), button->m_strText) != titles.end() ||
            (MenuPassManager() != nullptr && MenuPassManager()->IsKnownUserCommand(button->m_nID)))
        {
            ++index;
            continue;
        }
        RemoveButton(index);
    }
}

// Sub-popups are pruned before their container is judged, so emptiness travels upwards. If a
// sub-popup holds only one stale command, it loses that item and is erased itself; if just a
// separator remains beside it, the container reports empty to its caller as well.
void QoUIMenuBar::PrunePopup(UINT menuId, const QoString& path, std::vector<QoMenuItem>& items,
                             QoUIModificationVec& list, bool& empty)
{
    empty = true;
    for (auto it = items.begin(); it != items.end();)
    {
        bool subEmpty = false;
        const bool sub = IsSubPopup(*it);
        if (sub)
            PrunePopup(menuId, SubPath(path, it->text), it->items, list, subEmpty);
        if ((!sub && IsStaleUserCommand(it->id)) || (sub && (it->items.empty() || subEmpty)))
        {
            it = items.erase(it);
            continue;
        }
        // A separator that stays does not make the popup count as filled.
        if (!IsSeparator(*it))
            empty = false;
        ++it;
    }
}

// Layout is redone only if a button went: first the bar's own, then that of the frame it is docked
// in, if there is one.
void QoUIToolBar::RemoveStaleUserButtons(CMFCToolBar* bar)
{
    if (bar == nullptr)
        return;
    bool removed = false;
    for (int index = 0; index < bar->GetCount();)
    {
        if (IsStaleUserCommand(bar->GetButton(index)->m_nID))
        {
            bar->RemoveButton(index);
            removed = true;
        }
        else
            ++index;
    }
    if (!removed)
        return;
    bar->AdjustLayout();
    bar->RecalcLayout();
    if (CFrameWnd* frame = bar->GetDockSiteFrameWnd())
        frame->RecalcLayout();
}

// Bars of another class have no saved buttons to drop and are ignored, as is null, for which the
// cast gives null.
void QoUIToolBar::DropResetButton(CMFCToolBar* bar, UINT id)
{
    auto* own = dynamic_cast<QoUIToolBar*>(bar);
    if (own != nullptr)
        own->DropSavedButton(id);
}

void QoUIModificationVec::RestoreToolBars()
{
    const QoUIElementToolBar pattern;
    // The walk uses the list's own cursor, so restoring a bar must not start another search on
    // this list.
    for (QoUIModification* entry = FindFirst(pattern); entry != nullptr; entry = FindNext())
        if (auto* toolBar = dynamic_cast<QoUIElementToolBar*>(entry->element.get());
            toolBar != nullptr && toolBar->bar != nullptr)
            toolBar->bar->RestoreDefaultButtons(true);
}
