#pragma once
// The tree rendering: items one after the other along the stacking axis, each level of children
// indented, with expanders, dotted tree lines, a hot row, keys, type-ahead and placeholders for items
// far outside the visible area.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispSpanIndex.h"

#include <memory>
#include <utility>
#include <vector>

class CPen;
class QoRelDispItemViewBase_ExpandButtonGrid;

struct TreeLineSegment
{
    RECT box{};
    CPen* pen = nullptr;
};

class QoRelDispRenderingBase_Tree : public QoRelDispRenderingBase
{
public:
    QoRelDispRenderingBase_Tree();
    ~QoRelDispRenderingBase_Tree() override;

    void DrawItems(CDC* dc, const RECT& updateRect) override;
    void LayoutItems(CDC* dc, const RECT& rect, bool repositionOnly) override;
    void SetWindow(QoRelDisp* window) override;
    QoRelDispRenderItemDataBase* ItemAtPoint(POINT point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    bool OnChar(UINT ch, UINT repeat, UINT flags) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnRButtonDown(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnMouseHover(POINT point) override;
    void ScrollItemIntoView(QoRelDispItem item, bool expanded) override;
    void SetColumnWidth(int width) override;
    QoRelDispItem GetHotItem() const override { return hotItem; }
    void ClearHotItem() override { hotItem = 0; }
    bool UsesPlaceholders() const override { return placeholders; }
    QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem item, bool wantLinked, bool skipHidden,
                                                bool skipLocked) override;
    // Lays out the item of the placeholder at the index in its place, measuring on the given device
    // context (a client DC of the window without one); the new render data, or null.
    QoRelDispRenderItemDataBase* RealisePlaceholder(size_t index, CDC* measuring = nullptr);

    virtual void LayoutItem(POINT& position, CDC* dc, QoRelDispItem item, QoRelDispItem parent,
                            POINT parentTrunk, const RECT& rect, size_t& cursor, bool isLast,
                            bool repositionOnly);
    virtual int GetItemAnchor(QoRelDispRenderItemDataBase* data);
    virtual void AdjustDragLine(POINT*, COLORREF&, int&) {}
    virtual CPen* GetLinePen(QoRelDispItem item, QoRelDispItem parent);
    virtual int AdjustIndent(int indent, QoRelDispItem, QoRelDispItem) { return indent; }
    virtual int GetIndentGap();
    virtual int GetItemGap();
    virtual void SetNoRootLines(bool on) { noRootLines = on; }
    virtual bool GetNoRootLines() const { return noRootLines; }
    virtual void SetNoRootExpanders(bool on) { noRootExpanders = on; }
    virtual bool IsRootExpanderHidden() const { return noRootExpanders || noExpanders; }
    virtual void SetDrawLines(bool on) { drawLines = on; }
    virtual bool GetDrawLines() const { return drawLines; }
    virtual void SetReserveExpanderSpace(bool on) { reserveExpanderSpace = on; }
    virtual bool GetReserveExpanderSpace() const { return reserveExpanderSpace; }
    virtual QoRelDispItemViewBase_ExpandButtonGrid* CreateDefaultItemView(QoRelDisp* window);
    virtual bool IsExpanderSuppressed(QoRelDispItem) { return false; }
    virtual void DrawHotRow(CDC* dc, const RECT& rect, COLORREF color);
    virtual void AfterHotRow(CDC*, const RECT&, COLORREF) {}

    void SetHotTracking(bool on, COLORREF color);
    void EnsureSubtreeVisible(QoRelDispItem item);
    const std::vector<TreeLineSegment>& GetTreeLines() const { return treeLines; }
    QoRelDispItemViewBase_ExpandButtonGrid* GetExpanderView() const { return expanderView.get(); }
    // Forgets what was typed, as the reset timer does a second after the last character.
    static void ResetTypeAhead();
    static const QoString& GetTypeAheadBuffer();

    bool clipFirstColumn = false;
    int firstColumnWidth = 0;
    bool drawLines = true;
    bool noRootLines = false;
    bool noRootExpanders = false;
    bool reserveExpanderSpace = true;
    bool noExpanders = false;
    bool typeAhead = false;
    QoRelDispCell typeAheadCell = kQoRelDispNoCell;
    bool hotTracking = false;
    COLORREF hotColor;
    QoRelDispItem hotItem = 0;
    bool doubleClickToggles = true;
    bool clickOnEmptyClears = false;
    bool placeholders = false;

private:
    bool IsRootLevel(QoRelDispItem item, QoRelDispItem parent) const;
    bool HidesRoot() const;
    // The indent of one level, signed by the direction of the indentation axis.
    int LevelIndent(CDC* dc, QoRelDispItem parent, QoRelDispItem item);
    SIZE ExpanderSize(CDC* dc);
    void AddLine(POINT a, POINT b, CPen* pen);
    // Rebuilds only the item being edited in place; false when the whole layout must run.
    bool RelayoutEditedItem(CDC* dc, bool& continueRepositioning);
    void LayoutItemsNow(CDC* dc, const RECT& rect, bool repositionOnly);
    void MoveTo(QoRelDispItem item, bool ctrl);
    void DrawLines(CDC* dc, const RECT& updateRect, POINT origin);
    // measuring: the client DC that lays out the placeholders the paint shows, made for the first.
    void DrawEntry(CDC* dc, size_t index, const RECT& updateRect, POINT origin, const RECT& firstColumnClip,
                   std::unique_ptr<CDC>& measuring);
    // Makes the spans of the render data match the list; false when a paint must look at every entry
    // (an open editor follows its cell out of sight).
    bool UpdateEntrySpans();
    // The render data that a paint of the rows from low to high must look at, in list order.
    void FindPaintedEntries(LONG low, LONG high, std::vector<size_t>& out);

    std::unique_ptr<QoRelDispItemViewBase_ExpandButtonGrid> expanderView;
    std::vector<TreeLineSegment> treeLines;
    // Items on the path from the root to the item being laid out: a model whose children lead
    // back to an ancestor is not followed round.
    std::vector<QoRelDispItem> layoutPath;
    // The rows each render data and each tree line covers, so that a paint finds its own without
    // walking the whole list; render data drawn even out of sight cover every row.
    QoRelDispSpanIndex entrySpans;
    uint64_t entrySpansAt = ~uint64_t(0);
    std::vector<QoRelDispItemViewBase_NoCellId*> entryViews;
    QoRelDispSpanIndex lineSpans;
    bool lineSpansValid = false;
    // Set while the layout runs: its own look-ups leave placeholders as they are.
    bool layingOut = false;
    // The rows along the stacking axis outside which the layout leaves placeholders, once taken.
    std::pair<LONG, LONG> visibleBand{};
    bool visibleBandKnown = false;
    // The indent of a level before the hook, once taken by the running layout.
    int levelIndent = 0;
    bool levelIndentKnown = false;
};
