/*
 * Supplies a window whose items, tree structure and geometry all come from one table that the test
 * fills in. The window answers the base class's questions about children and expansion by scanning
 * that table. A layout pass turns each visible row into render data at the row's own rectangle,
 * and drawing then walks the render data rather than the table. A change to the table therefore
 * shows only after the next layout. Selection and focus hooks are written to a text log, and typed
 * input is kept in the shared item view.
 */
#pragma once
// A small item window over a table of items: each item has a parent, a rectangle and an expansion
// state; the test rendering lays the visible ones out at their given rectangles.

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispLayer.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"

#include <map>
#include <string>
#include <vector>

class FixedItemView : public QoRelDispItemViewBase_NoCellId
{
public:
    using QoRelDispItemViewBase_NoCellId::QoRelDispItemViewBase_NoCellId;
    // Nothing is built here because LayoutItems creates the render data itself.
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem, QoRelDispItem, POINT, POINT, CDC*) override
    {
        return nullptr;
    }
    void DrawItem(CDC*, QoRelDispRenderItemDataBase*, POINT, const RECT*, bool) override {}
    int GetKind() const override { return kind; }
    bool OnChar(QoRelDispItem item, UINT ch, UINT, UINT) override
    {
        chars.push_back({item, ch});
        return true;
    }
    // The key is recorded but reported as false, whereas OnChar returns true.
    bool OnKeyDown(QoRelDispItem item, UINT key, UINT, UINT) override
    {
        keys.push_back({item, key});
        return false;
    }
    int kind = 0;
    std::vector<std::pair<QoRelDispItem, UINT>> chars;
    std::vector<std::pair<QoRelDispItem, UINT>> keys;
};

struct PlainRenderData : QoRelDispRenderItemDataBase
{
    void Draw(CDC*, POINT, const RECT*, bool) override {}
};

struct TestItem
{
    QoRelDispItem item;
    QoRelDispItem parent;
    RECT rect;
    bool expanded = true;
    // Marks a further row of an item that already has a main row; the tree queries skip it, but
    // the layout still places it.
    bool secondary = false;
};

class TableRendering : public QoRelDispRenderingBase
{
public:
    // Each item's rectangle filled, at its place on the screen.
    void DrawItems(CDC* dc, const RECT&) override;
    void LayoutItems(CDC*, const RECT&, bool) override;
    int layouts = 0;
    COLORREF itemColor = RGB(0, 0, 255);
};

// The rendering is made before the window that it is handed to.
struct TableRenderingHolder
{
    TableRendering rendering;
};

// Bases are constructed in the order listed, so the holder must stay first: QoRelDisp receives the
// address of a rendering that already exists, and that rendering is destroyed after it.
class TableWindow : public TableRenderingHolder, public QoRelDisp
{
public:
    TableWindow() : QoRelDisp(&rendering), view(this) {}
    ~TableWindow() override { renderingBaseGone = true; }

    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    void ResetItemViewCaches() override {}
    bool IsItemExpanded(QoRelDispItem item) override
    {
        for (const TestItem& t : items)
            if (t.item == item && !t.secondary)
                return t.expanded;
        return false;
    }
    // Writes to all rows of the item, secondary ones included, while IsItemExpanded reads the
    // first main row.
    void SetItemExpanded(QoRelDispItem item, const bool& expanded) override
    {
        for (TestItem& t : items)
            if (t.item == item)
                t.expanded = expanded;
    }
    QoRelDispItem GetRootItem() override { return root; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) override
    {
        children.clear();
        // Secondary rows are left out so that an item with two rows is listed once, and an item
        // that is its own parent is not listed as its own child.
        for (const TestItem& t : items)
            if (t.parent == item && !t.secondary && t.item != item)
                children.push_back(t.item);
    }
    void OnItemSelected(QoRelDispItem item) override { log.push_back("+" + std::to_string(item)); }
    void OnItemDeselected(QoRelDispItem item) override
    {
        QoRelDisp::OnItemDeselected(item);
        log.push_back("-" + std::to_string(item));
    }
    void OnFocusItemChanged(QoRelDispItem item) override { log.push_back("f" + std::to_string(item)); }
    void OnFocusItemLeft(QoRelDispItem item) override { log.push_back("l" + std::to_string(item)); }
    bool IsVisible(QoRelDispItem item)
    {
        // A parent of 0 ends the climb, so top items show whatever their own expansion. With 3
        // under 2 under 1, item 3 shows only if both 2 and 1 are expanded. An item not in the
        // table is hidden.
        for (const TestItem& t : items)
            if (t.item == item)
                return t.parent == 0 || (IsItemExpanded(t.parent) && IsVisible(t.parent));
        return false;
    }
    // Joins the entries with spaces, such as "+3 f3", and empties the log, so the next call
    // returns only what happened since.
    std::string TakeLog()
    {
        std::string s;
        for (const std::string& e : log)
            s += (s.empty() ? "" : " ") + e;
        log.clear();
        return s;
    }

    FixedItemView view;
    std::vector<TestItem> items;
    QoRelDispItem root = 0;
    std::vector<std::string> log;
    bool renderingBaseGone = false;
};

inline void TableRendering::LayoutItems(CDC*, const RECT&, bool)
{
    ++layouts;
    auto* w = static_cast<TableWindow*>(GetWindow());
    renderData.Clear();
    QoRelDispRenderItemDataBase* lastMain = nullptr;
    for (const TestItem& t : w->items)
    {
        if (!w->IsVisible(t.item))
            continue;
        auto* data = new PlainRenderData;
        data->Init(t.item, &w->view, t.parent, t.secondary);
        data->rect = t.rect;
        // A secondary row is linked only when the latest visible main row is of the same item, so
        // it must follow that row in the table. Rows 5, 5 (secondary), 6 link the first two; in
        // the order 5, 6, 5 (secondary) nothing is linked.
        if (t.secondary && lastMain != nullptr && lastMain->item == t.item)
            lastMain->linked = data;
        if (!t.secondary)
            lastMain = data;
        renderData.Add(data);
    }
}

inline void TableRendering::DrawItems(CDC* dc, const RECT&)
{
    POINT origin;
    GetWindow()->GetScrollOffset(origin, false);
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        // Layout rectangles are in content coordinates, so the scroll offset is taken off: a top
        // of 40 with an offset of 30 is drawn at 10.
        RECT r = data->rect;
        ::OffsetRect(&r, -origin.x, -origin.y);
        dc->FillSolidRect(&r, itemColor);
    }
}

// Rows of 20 pixels, 100 wide, one after the other in table order.
inline RECT Row(int index, int left = 0, int width = 100)
{
    // Row(2, 10, 50) gives left 10, top 40, right 60, bottom 60; the bottom equals the top of row
    // 3, so rows touch without overlapping.
    return RECT{left, index * 20, left + width, index * 20 + 20};
}
