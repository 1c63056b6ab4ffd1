// The item window's text search: items are visited in tree order from the focus item, each item view
// searches its own texts, and the search offers to go on from the other end of the tree.

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispFindData.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "resources/resource.h"

#include <algorithm>

namespace
{
// Returns the id of the pressed button, which the searches compare with IDOK. With an argument the
// resource string serves as a format for it; without one it is loaded as it stands.
int AskUser(QoRelDisp* window, unsigned id, UINT type, const QoString* argument = nullptr)
{
    QoString text;
    if (argument != nullptr)
        text.FormatResource(id, argument->c_str());
    else
        text.LoadStringOrClear(id);
    const CWinApp* app = AfxGetApp();
    const std::u16string caption = app != nullptr ? app->m_pszAppName : std::u16string();
    // An empty application name is passed as null, for which Windows shows its own default title.
    return MessageBoxW(window->GetSafeHwnd(), text.c_str(), caption.empty() ? nullptr : caption.c_str(),
                       type);
}

// A place in the tree: the items from the root down to the current one.
using TreePath = std::vector<QoRelDispItem>;

// The next item in depth-first pre-order; false at the end of the tree (the path is then left at the
// root).
bool NextInPreOrder(QoRelDisp& window, TreePath& path)
{
    std::vector<QoRelDispItem> children;
    window.GetChildren(path.back(), children);
    if (!children.empty())
    {
        path.push_back(children.front());
        return true;
    }
    // The root is never popped, so path.back() stays valid for callers even after the last item.
    while (path.size() > 1)
    {
        const QoRelDispItem done = path.back();
        path.pop_back();
        window.GetChildren(path.back(), children);
        auto it = std::find(children.begin(), children.end(), done);
        if (it != children.end() && it + 1 != children.end())
        {
            path.push_back(*(it + 1));
            return true;
        }
    }
    return false;
}

// The previous item in pre-order: the last item of the previous sibling's subtree, else the parent;
// false before the root.
bool PreviousInPreOrder(QoRelDisp& window, TreePath& path)
{
    if (path.size() <= 1)
        return false;
    const QoRelDispItem done = path.back();
    path.pop_back();
    std::vector<QoRelDispItem> children;
    window.GetChildren(path.back(), children);
    auto it = std::find(children.begin(), children.end(), done);
    // For a first child the popped path already ends at the parent, which is its predecessor in
    // pre-order.
    if (it == children.end() || it == children.begin())
        return true;
    path.push_back(*(it - 1));
    // Follows last children down to the deepest one: from R-B, where A is the previous sibling and
    // has the child A1, the path becomes R-A-A1.
    for (;;)
    {
        if (!window.HasChildren(path.back()))
            return true;
        window.GetChildren(path.back(), children);
        if (children.empty())
            return true;
        path.push_back(children.back());
    }
}

// Depth-first search that leaves the path from the starting item to the target, both included. A
// failed branch pops what it pushed, so the caller's path comes back unchanged.
bool FindPath(QoRelDisp& window, QoRelDispItem from, QoRelDispItem item, TreePath& path)
{
    path.push_back(from);
    if (from == item)
        return true;
    std::vector<QoRelDispItem> children;
    window.GetChildren(from, children);
    for (QoRelDispItem child : children)
        if (FindPath(window, child, item, path))
            return true;
    path.pop_back();
    return false;
}

// An item that cannot be reached from the root gives a path holding just that item, which the
// searches detect by comparing the front with the root.
TreePath PathTo(QoRelDisp& window, QoRelDispItem item)
{
    TreePath path = window.GetAncestors(item);
    path.push_back(item);
    return path;
}
} // namespace

// Returns the ancestors from the root down to the parent, without the item itself. The result is
// empty for 0, for the root and for an item not found in the tree.
std::vector<QoRelDispItem> QoRelDisp::GetAncestors(QoRelDispItem item)
{
    const QoRelDispItem root = GetRootItem();
    std::vector<QoRelDispItem> chain;
    if (item == 0 || item == root)
        return chain;
    // The model's own parent links first; a model that does not give them is searched from the root.
    for (QoRelDispItem parent = GetParentItem(item); parent != 0; parent = GetParentItem(parent))
    {
        // A parent seen before means the links form a cycle; leaving the loop here falls back to
        // the search from the root.
        if (std::find(chain.begin(), chain.end(), parent) != chain.end())
            break;
        chain.insert(chain.begin(), parent);
        if (parent == root)
            return chain;
    }
    // The links ended or looped before reaching the root, so the partial chain is dropped before
    // FindPath appends to it.
    chain.clear();
    if (root != 0 && FindPath(*this, root, item, chain))
        chain.pop_back();
    else
        chain.clear();
    return chain;
}

bool QoRelDisp::Find(QoRelDispFindData& findData)
{
    bool wrapped = false;
    return FindText(findData, false, wrapped);
}

// Tries the focus item first, then walks the tree in the requested direction. An empty search text
// returns false without a message, and silent suppresses every prompt.
bool QoRelDisp::FindText(QoRelDispFindData& findData, bool silent, bool& wrapped)
{
    wrapped = false;
    if (findData.findText.IsEmpty())
        return false;
    QoString text = findData.findText;
    if (!findData.matchCase)
        text.MakeUpper(false);

    QoRelDispItem start = GetFocusItem();
    // Without a focus item the search starts at the root, provided there is render data.
    if (start == 0)
        start = renderingBase != nullptr && renderingBase->GetRenderDataCount() != 0 ? GetRootItem() : 0;
    if (start == 0)
    {
        if (!silent)
            AskUser(this, IDS_RELDISP_FIND_NOT_FOUND, MB_OK | MB_ICONINFORMATION, &findData.findText);
        return false;
    }
    // Looks for a hit within the focus item before moving on. The last argument is false here,
    // while MatchItem passes true for items it visits. The test fails when the root was
    // substituted for a missing focus.
    if (start == GetFocusItem())
        if (QoRelDispItemViewBase_NoCellId* view = GetItemView(start);
            view != nullptr && view->IsItemSearchable(start) && view->FindInItem(findData, start, false))
        {
            SelectItem(start, true, false);
            Invalidate(true);
            return true;
        }

    // Both directions report a hit through this flag; their own return value is false on every
    // path.
    bool found = false;
    if (findData.findForward)
        FindForward(text, start, start, start, found, silent, wrapped, findData);
    else
    {
        OnFindStarted(start, findData);
        FindBackward(text, start, start, start, found, silent, wrapped, findData, true);
    }
    if (!found && !silent)
        AskUser(this, IDS_RELDISP_FIND_NOT_FOUND, MB_OK | MB_ICONINFORMATION, &findData.findText);
    return found;
}

// Walks from the item after the start to the end of the tree, then from the root round to
// stopItem. In the order R, A, B, C with the start at B, it tests C, R, A and finally B.
bool QoRelDisp::FindForward(const QoString& text, QoRelDispItem item, QoRelDispItem stopItem, QoRelDispItem,
                            bool& found, bool silent, bool& wrapped, QoRelDispFindData& findData)
{
    const QoRelDispItem root = GetRootItem();
    TreePath path = PathTo(*this, item);
    if (path.front() != root)
        return false;
    for (bool secondPass = false;;)
    {
        while (NextInPreOrder(*this, path))
        {
            const QoRelDispItem current = path.back();
            if (MatchItem(text, current, findData))
            {
                found = true;
                return false;
            }
            // Compared after the match test, so the starting item is itself tested last, before
            // the search gives up.
            if (current == stopItem)
                return false;
        }
        // The end of the tree: the root itself, then once more from the beginning.
        if (root == stopItem || secondPass)
            return false;
        // The root is tested before the question is asked, so a hit there leaves wrapped false.
        if (MatchItem(text, root, findData))
        {
            found = true;
            return false;
        }
        wrapped = true;
        if (!silent && AskUser(this, IDS_RELDISP_FIND_REACHED_END, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        // Bounds the search to two passes even if stopItem is never met.
        secondPass = true;
        path.assign(1, root);
    }
}

// Mirror of FindForward: in the order R, A, B, C with the start at B, it tests A, R, C and then B.
// Here wrapped doubles as the second-pass mark, so it must be false on entry; FindText resets it.
bool QoRelDisp::FindBackward(const QoString& text, QoRelDispItem item, QoRelDispItem stopItem, QoRelDispItem,
                             bool& found, bool silent, bool& wrapped, QoRelDispFindData& findData, bool)
{
    const QoRelDispItem root = GetRootItem();
    TreePath path = PathTo(*this, item);
    if (path.front() != root)
        return false;
    for (;;)
    {
        while (PreviousInPreOrder(*this, path))
        {
            const QoRelDispItem current = path.back();
            if (MatchItem(text, current, findData))
            {
                found = true;
                return false;
            }
            if (current == stopItem)
                return false;
        }
        // Before the root: once more from the last item, which is itself the first one tested.
        if (wrapped)
            return false;
        if (!silent &&
            AskUser(this, IDS_RELDISP_FIND_REACHED_BEGINNING, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        wrapped = true;
        const QoRelDispItem last = GetLastItem();
        // With no item besides the root there is nothing further to visit.
        if (last == 0 || last == root)
            return false;
        if (MatchItem(text, last, findData))
        {
            found = true;
            return false;
        }
        if (last == stopItem)
            return false;
        path = PathTo(*this, last);
    }
}

// A hit has a side effect: the item is revealed and selected before true is returned. The root
// takes part only when findRoot is set.
bool QoRelDisp::MatchItem(const QoString&, QoRelDispItem item, QoRelDispFindData& findData)
{
    if (item == 0 || (!findRoot && item == GetRootItem()))
        return false;
    QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
    if (view == nullptr || !view->FindInItem(findData, item, true))
        return false;
    RevealAndSelect(item, false);
    return true;
}

// The last item in pre-order, reached by following last children from the root; it is the root
// itself when that has no children, and 0 when there is no root.
QoRelDispItem QoRelDisp::GetLastItem()
{
    QoRelDispItem item = GetRootItem();
    std::vector<QoRelDispItem> children;
    while (item != 0 && HasChildren(item))
    {
        GetChildren(item, children);
        if (children.empty())
            break;
        item = children.back();
    }
    return item;
}

void QoRelDisp::RevealAndSelect(QoRelDispItem item, bool viaCommand)
{
    bool expanded = false;
    // Ancestors come root first, so collapsed levels are opened from the outside in.
    for (QoRelDispItem ancestor : GetAncestors(item))
        if (!IsItemExpanded(ancestor))
        {
            SetItemExpanded(ancestor, true);
            expanded = true;
        }
    if (viaCommand)
    {
        SetSelection(item, true, false, true);
        if (expanded)
        {
            // The scroll is registered before the layout is requested, because newly expanded rows
            // have no final position yet.
            BringItemIntoViewAfterLayout(item);
            RequestLayout();
        }
        Invalidate(true);
        return;
    }
    // On this path the layout is redone at once, before the item is selected.
    if (expanded)
        RelayoutAll(nullptr);
    // Selecting may change the anchor, so the anchor and a copy of its snapshot are saved, cleared
    // for the call and written back, leaving them as they were before the search.
    const QoRelDispItem anchor = anchorItem;
    const std::vector<QoRelDispItem> snapshot = anchorSnapshot;
    SetAnchorItem(0);
    SelectItem(item, true, false);
    anchorItem = anchor;
    anchorSnapshot = snapshot;
}
