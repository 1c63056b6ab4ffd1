/*
 * Supplies a window that runs the tree rendering over a model held in maps keyed by item number.
 * Tests build the model with Add, parents before their children since a child needs its parent's
 * number, and the window's overrides answer structure and expansion queries from those maps. One
 * item view serves all items and looks up each text through its data source, which must be a
 * TreeWindow. Selection, focus and hover hooks are collected in call order until TakeHooks empties
 * them.
 */
#pragma once
// A tree window over a small model: items with texts, children in order and an expansion state;
// every item is a one-cell grid item with its text.

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class TreeItemView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 1; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell&) override;
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell&, SIZE& size) override
    {
        // Only the width is tested, so a width of zero turns the fixed size off whatever the
        // height, and size is then left untouched.
        if (fixedSize.cx == 0)
            return false;
        size = fixedSize;
        return true;
    }
    bool IsCellEditable(QoRelDispItem, const QoRelDispCell&) override { return editable; }
    // A fixed size keeps layouts independent of the fonts; zero measures the texts.
    SIZE fixedSize{50, 14};
    bool editable = false;
};

struct TreeRenderingHolder
{
    QoRelDispRenderingBase_Tree tree;
};

// The holder comes first among the bases so that the tree exists before QoRelDisp is given its
// address. It also outlives the view member, which is why the destructor clears the render data
// while the view is still there.
class TreeWindow : public TreeRenderingHolder, public QoRelDisp
{
public:
    TreeWindow() : QoRelDisp(&tree), view(this) {}
    ~TreeWindow() override
    {
        // The render data point to the views of this window.
        tree.GetRenderData().Clear();
    }

    // Adds an item under a parent (0: the root itself).
    QoRelDispItem Add(QoRelDispItem parent, const std::u16string& text, bool expanded = true)
    {
        // Numbers run 1, 2, 3 in order of adding, which leaves 0 free to mean no item. They stay
        // unique only as long as nothing is erased from texts.
        const QoRelDispItem item = QoRelDispItem(texts.size() + 1);
        texts[item] = text;
        // Leaves are entered as expanded too by default, so membership in this set says nothing
        // about having children.
        if (expanded)
            expandedItems.insert(item);
        // Adding with parent 0 again replaces the root; the earlier root keeps its entries but is
        // no longer reached from GetRootItem.
        if (parent == 0)
            root = item;
        else
            children[parent].push_back(item);
        return item;
    }
    using QoRelDisp::Find;
    // The overload taking a text would hide the base class's Find functions without the using
    // declaration above. Items are searched in ascending number, so of two equal texts the one
    // added first is found; 0 means no match.
    QoRelDispItem Find(const std::u16string& text) const
    {
        for (const auto& [item, t] : texts)
            if (t == text)
                return item;
        return 0;
    }

    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    void ResetItemViewCaches() override
    {
        view.ResetDrawCache();
        // The expander view can be null, so it is checked before its cache is reset.
        if (tree.GetExpanderView() != nullptr)
            tree.GetExpanderView()->ResetDrawCache();
    }
    bool IsItemExpanded(QoRelDispItem item) override { return expandedItems.count(item) != 0; }
    void SetItemExpanded(QoRelDispItem item, const bool& expanded) override
    {
        if (expanded)
            expandedItems.insert(item);
        else
            expandedItems.erase(item);
    }
    QoRelDispItem GetRootItem() override { return root; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out) override
    {
        auto it = children.find(item);
        // An item without an entry yields an empty list, so nothing from an earlier call remains
        // in out.
        out = it != children.end() ? it->second : std::vector<QoRelDispItem>{};
    }
    bool HasChildren(QoRelDispItem item) override
    {
        auto it = children.find(item);
        return it != children.end() && !it->second.empty();
    }

    // The hooks called, in order: "+item" selected, "-item" deselected, "f item" focus changed,
    // "l item" focus left, "h" hover (content point in hovers).
    void OnItemSelected(QoRelDispItem item) override { hooks.push_back("+" + std::to_string(item)); }
    // The base class runs first, so any hook it triggers would be recorded ahead of this entry.
    void OnItemDeselected(QoRelDispItem item) override
    {
        QoRelDisp::OnItemDeselected(item);
        hooks.push_back("-" + std::to_string(item));
    }
    void OnFocusItemChanged(QoRelDispItem item) override { hooks.push_back("f" + std::to_string(item)); }
    void OnFocusItemLeft(QoRelDispItem item) override { hooks.push_back("l" + std::to_string(item)); }
    void OnHover(POINT contentPoint) override
    {
        hooks.push_back("h");
        hovers.push_back(contentPoint);
    }
    std::string TakeHooks()
    {
        std::string s;
        for (const std::string& e : hooks)
            s += (s.empty() ? "" : " ") + e;
        // Only hooks is emptied; the points in hovers keep accumulating across calls.
        hooks.clear();
        return s;
    }

    TreeItemView view;
    std::vector<std::string> hooks;
    std::vector<POINT> hovers;
    QoRelDispItem root = 0;
    std::map<QoRelDispItem, std::u16string> texts;
    std::map<QoRelDispItem, std::vector<QoRelDispItem>> children;
    std::set<QoRelDispItem> expandedItems;
};

// Defined down here because the cast and the lookup need the complete TreeWindow.
inline QoRelDispCellValue TreeItemView::GetCellValue(QoRelDispItem item, const QoRelDispCell&)
{
    auto* window = static_cast<TreeWindow*>(GetDataSource());
    auto it = window->texts.find(item);
    // The pointer passed on refers to the string stored in texts, not to a temporary; an unknown
    // item gives 0 instead of a text.
    return it != window->texts.end() ? QoRelDispTextValue(it->second.c_str()) : 0;
}
