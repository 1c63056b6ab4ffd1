#pragma once
// The item window: an owner-drawn child window that shows a model's items through a rendering strategy.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispLayer.h"
#include "platform/mfc/OleDragDrop.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QoHeaderControl;
class QoRelDispRenderingBase;
class QoRelDispRenderItemDataBase;
class QoRelDispScrollBar;
class QoRelDispDropTarget;
class QoRelDispDragOverDataTipWnd;
struct QoRelDispFindData;
class QoRelDisp_OverviewWnd;
class QoRelDisp_SaveDiagramAsImage_Callbacks;
class QoBitmap;

class QoRelDisp : public CWnd, public QoRelDispItemDataSource
{
    DECLARE_DYNAMIC(QoRelDisp)
public:
    // The rendering base stays the caller's; it must outlive the window.
    explicit QoRelDisp(QoRelDispRenderingBase* renderingBase);
    ~QoRelDisp() override;

    bool Create(CWnd* parent, int x, int y, int cx, int cy, bool hScroll, bool vScroll, UINT id,
                bool leftScrollBar, DWORD style = 0, DWORD exStyle = 0);

    QoRelDispRenderingBase* GetRenderingBase() const { return renderingBase; }
    QoRelDispItem GetFocusItem() const { return printing ? 0 : focusItem; }
    void SetVertical(bool isVertical, bool relayout);
    void SetAxisDirection(int axis, int direction);
    float GetZoom() const { return zoom; }
    CDC* GetPaintDC() const { return paintDC; }
    void SetPaintDC(CDC* dc) { paintDC = dc; }
    void EndEditForced(bool commit);
    void EndEditCommit() { EndEditForced(true); }
    bool EndEditValidated(bool commit);
    RECT GetVisibleContentRect();
    void UnzoomRect(RECT& rect) const;
    int GetRectVisibility(const RECT& contentRect);
    bool IsRectWhollyVisible(const RECT& contentRect) { return GetRectVisibility(contentRect) == 2; }
    void SetEmptyText(const QoString& text) { emptyText = text; }
    bool IsLayoutPending() const { return layoutPending; }
    bool HasLaidOutOnce() const { return laidOutOnce; }
    bool IsScrollBarShown(int axis) const { return axis == SB_HORZ ? hScrollShown : vScrollShown; }
    bool IsScrollBarWanted(int axis) const { return axis == SB_HORZ ? hScrollWanted : vScrollWanted; }
    bool IsScrollBarVisible(int axis) const { return IsScrollBarShown(axis) || IsScrollBarWanted(axis); }
    CScrollBar* GetScrollBar(int axis) const;
    int GetScrollBarSize() const { return scrollBarSize; }

    // --- data source ---
    CWnd* GetWindow() override { return this; }
    CWnd* GetRootWindow() override;
    bool IsEmbedded() const override { return embedded; }
    void SetEmbedded(bool on) { embedded = on; }
    int GetAxisDirection(int axis) const override { return axisDirection[axis == 0 ? 0 : 1]; }
    virtual void OnContentMouseMove(POINT contentPoint);
    void GetItemAreaRect(RECT& out) override;
    bool IsLastItem(QoRelDispItem item) override;
    QoRelDispRenderItemDataBase* HitTest(POINT contentPoint) override;
    QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem item, bool wantLink, bool skipHidden,
                                                bool skipLocked) override;
    bool ScrollRectIntoView(const RECT& rect) override;
    bool IsItemSelected(QoRelDispItem item) override;
    void EnsureItemVisible(QoRelDispItem item, bool expanded) override;
    void OnItemExpansionChanged(QoRelDispItem item, bool expanded) override;
    void OnItemExpanded(QoRelDispItem item) override;
    void OnItemCollapsed(QoRelDispItem item) override;
    void RelayoutAll(CDC* dc) override { Relayout(dc, false); }
    void RefreshItem(QoRelDispItem item, CDC* dc, bool keepState) override;
    void InvalidateAll() override;
    void InvalidateContentRect(const RECT& rect) override;
    void RedrawWindow(UINT flags) override;
    int GetLeftScrollBarWidth() const override;
    void GetItemOrigin(POINT& out, const QoRelDispRenderItemDataBase* data, bool lessLeftBar) override;
    void GetScrollOffset(POINT& out, bool lessLeftBar) override;
    void GetScrollOffsetNoPartial(POINT& out, bool lessLeftBar) override;
    void GetPartialPaintOffset(POINT& out) override;
    bool IsVertical() const override { return vertical; }
    void GetPrintRect(RECT& out) override { out = printRect; }
    bool IsPaintingOverview() const override { return paintWholeExtent; }
    float GetOverviewScale() const override { return overviewScale; }
    void RegisterAnimatedItem(QoRelDispItem item, QoRelDispItemViewBase_NoCellId* view) override;
    int GetDataTipMaxWidth() const override { return tipMaxWidth; }

    // --- the window's own operations ---
    virtual bool IsActive();
    virtual void OnHover(POINT) {}
    virtual void OnMouseLeft();
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual bool PreKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool PreKeyUp(UINT, UINT, UINT) { return false; }
    virtual bool PreChar(UINT, UINT, UINT) { return false; }
    virtual bool PostKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool PostKeyUp(UINT, UINT, UINT) { return false; }
    virtual bool PostChar(UINT, UINT, UINT) { return false; }
    virtual void CollectVisibleDescendants(QoRelDispItem item, std::vector<QoRelDispItem>& out);
    virtual void Relayout(CDC* dc, bool full);
    virtual void RequestLayout(bool full, bool redraw);
    void RequestLayout() { layoutPending = true; }
    void RequestLayout(bool full)
    {
        layoutPending = true;
        layoutFull = full;
    }
    virtual bool EnsureLayout(CDC* dc);
    virtual QoRelDispRenderItemDataBase* RecreateItemView(QoRelDispItem item, CDC* dc, bool keepState);
    virtual void OnItemViewRecreated(QoRelDispItem item);
    virtual QoRelDispItem GetRootItem() = 0;
    virtual bool HasChildren(QoRelDispItem item);
    virtual void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) = 0;
    // Tells the model a new order of an item's children; the window keeps no order of its own.
    virtual void OnChildOrderChanged(QoRelDispItem, const std::vector<QoRelDispItem>&) {}
    virtual int GetItemGapFactor() { return 1; }
    virtual void OnSized(UINT&, int&, int&) {}
    virtual void UpdateScrollBars();
    virtual int GetLineScrollStep() { return 17; }
    virtual void Scroll(int axis, UINT code, int count);
    virtual bool BringItemIntoView(QoRelDispItem item, const RECT* margins);
    virtual void BringItemIntoViewAfterLayout(QoRelDispItem item) { scrollItemAfterLayout = item; }
    virtual void OnCreated() {}
    virtual bool OnBackgroundButtonDown(bool, POINT) { return false; }
    virtual bool OnBackgroundDoubleClick(bool, POINT) { return false; }
    virtual void OnItemClicked(QoRelDispItem, bool) {}
    virtual bool DefersSelectionOnPress(QoRelDispItem) { return false; }
    virtual void OnScrolled() {}
    virtual void OnEmbeddedScrolled() {}
    virtual bool ZoomToRect(const RECT& rect);
    virtual bool ZoomToFit();
    virtual void OnZoomApplied(float) {}
    virtual void ExpandAllBelow(QoRelDispItem item);
    virtual void CollapseAllBelow(QoRelDispItem item);
    virtual void ExpandRecursive(QoRelDispItem item, std::vector<QoRelDispItem> visited);
    virtual void CollapseRecursive(QoRelDispItem item, std::vector<QoRelDispItem> visited);
    virtual UINT MapArrowKey(UINT key);
    virtual void Invalidate(bool erase = true);

    // Painting.
    virtual void DrawItems(CDC* dc, const RECT* clip, int dx, int dy);
    virtual void DrawAll(CDC* dc, int dx, int dy) { DrawItems(dc, nullptr, dx, dy); }
    virtual void DrawEmptyText(CDC* dc);
    virtual void DrawOverlay(CDC*, const RECT&) {}
    virtual void DrawGrid(CDC* dc);
    virtual COLORREF GetGridColor() { return RGB(0xC4, 0xC4, 0xC4); }
    virtual void AfterPaint(CDC*) {}
    virtual bool UsesUpdateRect() { return false; }
    // A scroll moves the kept picture's pixels and draws only what it uncovers when everything this
    // window draws moves with the content, but for the rendering's fixed parts (DrawFixedParts), which
    // stay inside the part of the item area named here (empty: none). False: every paint draws the
    // whole area.
    virtual bool GetFixedPaintPart(RECT&) { return false; }
    virtual void DrawTextBox(CDC* dc, const QoString& text);
    virtual void DrawBackground(CDC* dc);
    virtual void FillBackground(CDC* dc, int x, int y, int width, int height, COLORREF color);
    virtual void PaintEmbedded() {}
    virtual bool DefersOverviewRefresh() { return false; }
    // Unless painting for it, the attached overview rebuilds its miniature.
    virtual void RefreshOverview();
    void SnapRect(RECT& out, const RECT& rect, bool zoomed) const;
    void SnapPoint(POINT& out, POINT point, bool zoomed) const;
    void SetBackgroundBitmap(CBitmap* bitmap) { backgroundBitmap = bitmap; }
    void SetBackgroundStretch(bool on) { backgroundStretch = on; }
    void SetBackgroundSource(const RECT& rect) { backgroundSource = rect; }
    void SetGridVisible(bool on) { gridVisible = on; }
    void SetGridSnap(bool on) { gridSnap = on; }
    void SetGridSpacing(int spacing) { gridSpacing = spacing; }
    void SetPrintRect(const RECT& rect) { printRect = rect; }
    // Hook: the printing view has moved the items off its page breaks.
    virtual void OnPaginationDone() {}
    void SetDoubleBuffer(bool on) { doubleBuffer = on; }
    const RECT& GetVisibleRect() const { return visibleRect; }
    void SetVisibleRect(const RECT& rect) { visibleRect = rect; }
    bool IsContentChanged() const { return contentChanged; }
    // The number of layouts and item views made again so far: where the items lie and what parts
    // they have change only with it.
    uint64_t GetLayoutCount() const { return layouts; }

    // Scrolling.
    int GetScrollPos(int axis) const;
    void GetScrollPos(POINT& out) const;
    void SetScrollPos(int axis, int pos, bool redraw);
    void GetScrollInfo(int axis, SCROLLINFO& info, UINT mask = SIF_ALL) const;
    void SetScrollInfo(int axis, SCROLLINFO& info, bool redraw);
    void SetScrollBarWanted(int axis, bool wanted);
    void SetAutoScroll(int axis, bool on) { (axis == SB_HORZ ? hAutoScroll : vAutoScroll) = on; }
    void ShowScrollBar(int axis, bool show);
    void EnableScrollBarArrows(int axis, UINT arrows);
    void PlaceScrollBars();
    // Hands a mouse message at a window point to the shown bar under it (the vertical bar first);
    // false when no shown bar lies there. Without forward it only tells.
    bool ForwardMouseToScrollBar(bool forward, UINT message, UINT flags, POINT point);

    // --- overview and image export ---
    // Attaches an overview (not owned): the previous one is detached, the new one gets this window.
    void SetOverviewWindow(QoRelDisp_OverviewWnd* wnd);
    QoRelDisp_OverviewWnd* GetOverviewWindow() const { return overviewWnd; }
    void SetOverviewScale(float scale) { overviewScale = scale; }
    // The attached overview is redrawn to show where the view is now.
    void UpdateOverviewFrame();
    // Asks for a file and writes the whole diagram there as PNG or EMF; true when a file was written.
    bool SaveDiagramAsImage(POINT margin, bool showProgress, QoBitmap* logo, LPCWSTR initialFileName,
                            bool displayExtentOnly, QoRelDisp_SaveDiagramAsImage_Callbacks* callbacks);
    bool SaveDiagramToFile(POINT margin, bool showProgress, LPCWSTR path, bool asEMF, QoBitmap* logo,
                           bool displayExtentOnly, QoRelDisp_SaveDiagramAsImage_Callbacks* callbacks);
    // Painting for the overview: the whole extent is drawn, scaled down.
    void SetPaintWholeExtent(bool on) { paintWholeExtent = on; }

    // --- drag and drop ---
    // Dragging with the left and the right button; either registers the window's drop target.
    void EnableDragDrop(bool left, bool right);
    bool IsDragEnabled() const { return dragEnabled; }
    // Runs the drag (or the rubber band) of a press at the content point; true when it ended with a
    // drop effect, which effect receives.
    virtual bool StartDragSelection(POINT contentPoint, DROPEFFECT& effect);
    bool StartDragSelection(POINT contentPoint)
    {
        DROPEFFECT effect = DROPEFFECT_NONE;
        return StartDragSelection(contentPoint, effect);
    }
    virtual DROPEFFECT GetDragEffects(QoRelDispItem item, POINT point, POINT grabOffset);
    virtual void PrepareDataSource(COleDataSource* dataSource, QoRelDispItem item);
    virtual bool RenderDragData(LPFORMATETC formatEtc, HGLOBAL& block);
    virtual HGLOBAL BuildDragText();
    // The item payload: "RDNAT", the window's handle value, the count and the items, each line ended
    // by CR LF, then a NUL; UTF-16. Null when the memory is not there.
    static HGLOBAL BuildDragPayload(int64_t windowValue, const std::vector<QoRelDispItem>& items);
    virtual void SetDragSource(bool on)
    {
        dragSource = on;
        if (!on)
            draggedItem = nullptr;
    }
    bool IsDragSource() const { return dragSource; }
    bool IsDragStarting() const { return dragStarting; }
    void SetLastMouseButton(int button) { lastButton = button; }
    int GetLastMouseButton() const { return lastButton; }
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, POINT point);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave();
    virtual bool OnDrop(COleDataObject* data, DROPEFFECT dropEffect, DWORD buttons, POINT point, bool between,
                        QoRelDispItem item, QoRelDispItem nextItem);
    virtual bool CanDropOnItem(COleDataObject*, DWORD, QoRelDispItem, POINT) { return false; }
    virtual bool CanDropBetween(COleDataObject*, DWORD, QoRelDispItem, QoRelDispItem, POINT) { return false; }
    virtual void OnDragFinished(bool) {}
    virtual bool RemoveDraggedItems(HGLOBAL, bool, QoRelDispItem) { return false; }
    virtual bool InsertDroppedItems(HGLOBAL, bool, QoRelDispItem, QoRelDispItem, POINT) { return false; }
    virtual bool MoveDroppedItems(HGLOBAL block, bool between, QoRelDispItem item, QoRelDispItem nextItem,
                                  POINT point);
    virtual void HideDropMarker();
    virtual void HideDragOverTip();
    virtual void MoveDragImage(POINT clientPoint);
    virtual bool GiveDragFeedback(DROPEFFECT) { return false; }
    // The picture of the dragged items, asked by the drop target's picture support.
    virtual void GetDragImageRect(RECT& out) { out = RECT{}; }
    virtual void AdjustDragImageHotSpot(POINT&) {}
    virtual bool DrawDragImageContent(CDC*, const RECT&) { return false; }
    virtual bool GetDragImageTransparentColor(COLORREF& out)
    {
        out = 0xFFFFFF;
        return true;
    }
    virtual bool MoveImageBeforeDragOver(POINT, POINT, DWORD) { return false; }
    virtual bool MoveImageAfterDragOver(POINT, POINT) { return false; }
    virtual bool AutoScrollNearEdge(POINT clientPoint);
    virtual bool HoverExpand(POINT clientPoint);
    void SetDropFlag(const bool& on) { dropFlag = on; }
    bool GetDropFlag() const { return dropFlag; }
    QoRelDispDropTarget* GetDropTarget() const { return dropTarget.get(); }
    POINT ToContent(POINT clientPoint) const;
    POINT ToClient(POINT contentPoint) const;
    // True when the vector holds as many items as the selection, each of them selected; empties it.
    bool IsSameSelection(std::vector<QoRelDispItem>& other);
    // Whether the point (content) over the render data counts as between two items.
    bool IsBetweenPoint(const QoRelDispRenderItemDataBase* data, POINT contentPoint) const;
    // The shared item-drag format and the rubber band's.
    static CLIPFORMAT GetSharedClipFormat();
    static CLIPFORMAT GetSelRectClipFormat();

    CLIPFORMAT clipFormat = 0;
    bool dragLeft = false;
    bool dragRight = false;
    bool dragEnabled = false;
    bool dragStarting = false;
    POINT dragStart{-1, -1};
    int dragThreshold = 3;
    void* draggedItem = nullptr;
    bool rubberBandEnabled = false;
    bool rubberBand = false;
    bool rubberBandStarted = false;
    std::vector<QoRelDispItem> rubberBandSnapshot;
    POINT rubberStart{0, 0};
    POINT rubberCurrent{0, 0};
    bool markerShown = false;
    bool activateOnDragEnter = false;
    bool dropOnItems = true;
    bool dropBetween = true;
    int dropEdgeMargin = 0;
    bool hoverExpand = true;
    QoRelDispItem hoverCandidate = 0;
    DWORD hoverSince = DWORD(-1);
    bool dropFlag = true;
    bool hDragScroll = true;
    bool vDragScroll = true;

    // --- data tips ---
    // Hover tips on: the style flag (balloon), the auto-hide delay, the show delay and a value kept.
    // Whether the window exists.
    bool SetDataTipOptions(bool style, int showTime, int delay, int spare);
    virtual void UpdateDataTip(POINT contentPoint);
    // The tips go unless the pointer still rests where they appeared.
    void HideTipsSoftly();
    QoRelDispDragOverDataTipWnd& GetHoverTip() { return *hoverTip; }
    QoRelDispDragOverDataTipWnd& GetDragOverTip() { return *dragOverTip; }
    bool AreTipsEnabled() const { return tipsEnabled; }
    QoRelDispItem GetTipItem() const { return tipItem; }
    bool tipStyle = false;
    int tipShowTime = 0;
    int tipDelay = 0;
    int tipSpare = 0;
    QoRelDispItem tipItem = 0;
    POINT tipPoint{-1, -1};
    QoString tipText;
    QoString tipTitle;
    int tipMaxWidth = 32767;
    COLORREF tipTextColor = 0;
    COLORREF tipBackColor = 0xE1FFFF;

    // --- find ---
    virtual bool Find(QoRelDispFindData& findData);
    // Searches from the focus item in the direction of the find data; silent answers every question
    // with yes and shows no message. wrapped tells whether the search passed an end of the tree.
    bool FindText(QoRelDispFindData& findData, bool silent, bool& wrapped);
    // The result tells the caller to go on (true) or stop (false).
    virtual bool FindForward(const QoString& text, QoRelDispItem item, QoRelDispItem stopItem,
                             QoRelDispItem startItem, bool& found, bool silent, bool& wrapped,
                             QoRelDispFindData& findData);
    virtual bool FindBackward(const QoString& text, QoRelDispItem item, QoRelDispItem stopItem,
                              QoRelDispItem startItem, bool& found, bool silent, bool& wrapped,
                              QoRelDispFindData& findData, bool climb);
    virtual bool MatchItem(const QoString& text, QoRelDispItem item, QoRelDispFindData& findData);
    // The item's parent; 0 when the model does not tell, and the window then finds it from the root.
    virtual QoRelDispItem GetParentItem(QoRelDispItem) { return 0; }
    virtual QoRelDispItem GetLastItem();
    virtual void OnFindStarted(QoRelDispItem, QoRelDispFindData&) {}
    void SetFindRoot(bool on) { findRoot = on; }
    // Expands the item's collapsed ancestors and selects it.
    virtual void RevealAndSelect(QoRelDispItem item, bool viaCommand);
    // The items from the root down to the item's parent; empty for the root or an item not in the tree.
    std::vector<QoRelDispItem> GetAncestors(QoRelDispItem item);

    // --- column widths ---
    // The header whose column edges the cells of grid items follow; not owned, may be null.
    void SetHeaderControl(QoHeaderControl* header) { headerCtrl = header; }
    QoHeaderControl* GetHeaderControl() const { return headerCtrl; }
    // Copies the header's edges into one item's cells (the given render data, else the item's own), or
    // into every item's for item 0.
    virtual void UpdateColumnWidths(QoRelDispItem item, QoRelDispRenderItemDataBase* data, bool redraw);
    virtual void UpdateAllColumnWidths(int column, bool tracking, int edge);
    virtual void OnHeaderColumnDoubleClick(int, int) {}
    virtual void OnHeaderColumnClick(int, int, int) {}
    // Whether the last column reaches the item area's right edge.
    virtual bool LastColumnFills() { return true; }
    virtual void ApplyColumnWidths(QoRelDispRenderItemDataBase* data, const int* edges, int count);
    // The header's column edges as the cells take them (the last reaching the item area's right edge
    // when it fills); empty without a header.
    void GetColumnEdges(std::vector<int>& edges);
    // Copies the header's edges into one render data, touching nothing else.
    void ApplyHeaderColumnWidths(QoRelDispRenderItemDataBase* data);
    bool updateAllColumnsWhileEditing = true;

    // --- selection ---
    virtual void ClearSelection() { DeselectAll(); }
    virtual void SelectItem(QoRelDispItem item, bool clearOthers, bool shiftRange);
    virtual void SetSelection(QoRelDispItem item, bool clearOthers, bool shiftRange, bool setFocus);
    virtual void DeselectAll();
    virtual void SetFocusItem(QoRelDispItem item);
    virtual QoRelDispItem DeselectItem(QoRelDispItem item);
    virtual void OnItemSelected(QoRelDispItem) {}
    virtual void OnItemDeselected(QoRelDispItem item);
    virtual void OnFocusItemChanged(QoRelDispItem) {}
    virtual void OnFocusItemLeft(QoRelDispItem) {}
    virtual void PurgeSelection();
    QoRelDispItem GetAnchorItem() const { return anchorItem; }
    void RemoveFromSelection(QoRelDispItem item);
    bool ToggleItemSelection(QoRelDispItem item);
    void SetAnchorItem(QoRelDispItem item);
    size_t GetSelectedCount() const { return selection.size(); }
    QoRelDispItem GetSelectedItem(size_t index) const
    {
        return index < selection.size() ? selection[index] : 0;
    }
    QoRelDispItem GetFirstSelectedItem() const { return selection.empty() ? 0 : selection.front(); }
    bool IsMultiSelect() const { return multiSelect; }
    void SetMultiSelect(bool on) { multiSelect = on; }
    bool ClearsOnEmptyClick() const { return clearOnEmptyClick; }
    void SetPendingSelect(QoRelDispItem item) { pendingSelect = item; }
    QoRelDispItem GetPendingSelect() const { return pendingSelect; }
    void SetPendingDeselect(QoRelDispItem item) { pendingDeselect = item; }
    QoRelDispItem GetPendingDeselect() const { return pendingDeselect; }
    QoRelDispItem GetLastVisibleDescendant(QoRelDispItem item);
    const std::vector<QoRelDispItem>& GetSelection() const { return selection; }
    std::vector<QoRelDispItem>& SelectionVector() { return selection; }
    const std::vector<QoRelDispItem>& GetAnchorSnapshot() const { return anchorSnapshot; }
    RECT GetSelectionBounds(bool skipKinds);

    // --- layers (QoRelDispLayers.cpp): off unless a window enables them ---
    bool AreLayersEnabled() const override { return layersEnabled; }
    virtual void SetShowLayerItemCount(bool on) { showLayerItemCount = on; }
    virtual void CountItemInLayer(QoRelDispRenderItemDataBase* data);
    virtual void SetLayerVisible(QoRelDispLayer* layer, bool on);
    virtual void SetLayersVisible(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle);
    virtual void SetLayerLocked(QoRelDispLayer* layer, bool on);
    virtual void SetLayersLocked(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle);
    virtual void SetLayerPale(QoRelDispLayer* layer, bool on);
    virtual void SetLayersPale(const std::vector<QoRelDispLayer*>& list, bool on, bool toggle);
    virtual void SetLayerName(QoRelDispLayer* layer, const QoString& name);
    virtual void SetCurrentLayer(QoRelDispLayer* layer) { currentLayer = layer; }
    virtual void ResetLayers();
    virtual void SelectNextItemInLayer(bool forward);
    virtual void CollectItemsOfLayer(const std::vector<QoRelDispRenderItemDataBase*>& objects,
                                     std::vector<QoRelDispRenderItemDataBase*>& out, QoRelDispLayer* layer);
    virtual void SortByPosition(std::vector<QoRelDispRenderItemDataBase*>& objects);
    virtual QoRelDispLayer* AddLayer(int index);
    virtual void DeleteLayers(const std::vector<QoRelDispLayer*>& list, QoRelDispLayer* target);
    virtual void DeleteLayerWithDialog(QoRelDispLayer* layer);
    virtual void MoveItemsToLayer(const std::vector<QoRelDispItem>& items, QoRelDispLayer* layer);
    QoRelDispLayer* LayerAt(int index) const;
    QoRelDispLayer* FirstLayer() const;
    QoRelDispLayer* CurrentLayer() const;
    QoRelDispLayer* FindLayerById(int32_t id) const;
    bool IsLayerShown(const QoRelDispLayer* layer) const;
    bool IsLayerLocked(const QoRelDispLayer* layer) const;
    bool IsLayerAccessible(const QoRelDispLayer* layer) const;
    bool IsItemOnAccessibleLayer(QoRelDispItem item);
    bool LayerVisibilityOn() const { return layersEnabled && layerVisibilityEnabled; }
    bool LayerLockOn() const { return layersEnabled && layerLockEnabled; }
    bool LayerPaleOn() const { return layersEnabled && layerPaleEnabled; }
    void RemoveLayerItemsFromSelection(QoRelDispLayer* layer);
    void EraseLayer(QoRelDispLayer* layer);
    void MoveLayerItemsTo(QoRelDispLayer* layer, QoRelDispLayer* target);
    void RecountLayerItems();
    size_t GetLayerCount() const { return layers.size(); }
    int GetLayerItemCount(QoRelDispLayer* layer) const
    {
        auto found = layerItemCount.find(layer);
        return found != layerItemCount.end() ? found->second : 0;
    }
    // Commands 8320 to 8339 move the selection to the first 20 layers.
    static constexpr UINT kFirstLayerCommand = 8320;
    static constexpr UINT kLastLayerCommand = 8339;
    void OnLayerCommand(UINT id);
    void OnUpdateLayerCommand(CCmdUI* ui);

    bool layersEnabled = false;
    bool layerVisibilityEnabled = false;
    bool layerLockEnabled = false;
    bool layerPaleEnabled = false;
    bool layerCommandsDisabled = false;
    bool showLayerItemCount = false;
    std::map<int32_t, QoRelDispLayer> layerMap;
    std::vector<QoRelDispLayer*> layers;
    int32_t nextLayerId = 1;
    QoRelDispLayer* currentLayer = nullptr;
    QoRelDispLayer* lastDeleteTarget = nullptr;
    std::map<QoRelDispLayer*, int> layerItemCount;
    // A grid listing the layers; none in this program.
    CWnd* layerListWindow = nullptr;

    // Settings the rendering base reads.
    bool ctrlClickToggles = true;
    bool clearOnEmptyClick = false;
    bool rectTouchSelects = true;
    bool keyboardReachesRoot = false;
    int dropTolerance = 4;
    bool collapseAllKey = false;
    bool keepCursorOverMain = false;
    bool keepCursorOverSecondary = false;
    bool rubberBandFrame = true;
    bool findRoot = true;
    bool multiSelect = false;
    bool notifyFocusAlways = false;
    bool scrollFocusAlways = true;
    bool scrollFocusMain = true;
    bool scrollFocusCross = true;
    bool printSelectionOnly = false;
    bool hotTrackingLeave = false;

    // Pointer tracking: WM_MOUSEHOVER after the hover time, WM_MOUSELEAVE when the pointer leaves.
    void SetHoverTime(UINT ms)
    {
        hoverTracking = true;
        hoverTime = ms;
    }
    void EnableLeaveTracking() { leaveTracking = true; }
    bool IsHoverTracking() const { return hoverTracking; }
    bool IsLeaveTracking() const { return leaveTracking; }

    // The animation timer: each registered item's view moves its frames on; the timer waits for
    // the nearest frame (40 ms at most) and stops when no animation runs. Answers the interval, 0
    // when the timer stopped.
    static constexpr UINT_PTR kAnimationTimer = 669;
    unsigned RescheduleAnimation();
    const std::map<QoRelDispItem, QoRelDispItemViewBase_NoCellId*>& GetAnimatedItems() const
    {
        return animatedItems;
    }

protected:
    // Message handlers.
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    LRESULT OnPrintClient(HDC dc);
    // Step 9 of a paint: the square between the bars and the bars themselves.
    void PaintScrollBars(CDC* dc, int dx, int dy);
    void OnKeyDownMessage(UINT key, UINT repeat, UINT flags);
    void OnKeyUpMessage(UINT key, UINT repeat, UINT flags);
    void OnCharMessage(UINT ch, UINT repeat, UINT flags);
    void OnLButtonDownMessage(UINT flags, POINT point);
    void OnLButtonUpMessage(UINT flags, POINT point);
    void OnLButtonDblClkMessage(UINT flags, POINT point);
    void OnRButtonDownMessage(UINT flags, POINT point);
    void OnMouseMoveMessage(UINT flags, POINT point);
    void OnMouseLeaveMessage();
    void OnSetFocusMessage();
    void OnKillFocusMessage(HWND newWindow);
    void OnTimerMessage(UINT_PTR id);
    bool OnMouseWheelMessage(UINT flags, short delta, POINT screenPoint);
    void OnMouseHWheelMessage(short delta);
    // The drop marker's anchor from an object's edge (its end edge, or its start edge), at its centre
    // across, or shifted across from its corner by crossShift when that is not negative.
    bool AnchorAt(QoRelDispRenderItemDataBase* object, bool endEdge, int crossShift);
    DECLARE_MESSAGE_MAP()

    QoRelDispRenderingBase* renderingBase;
    bool embedded = false;
    std::unique_ptr<QoRelDispScrollBar> hScrollBar;
    std::unique_ptr<QoRelDispScrollBar> vScrollBar;
    int scrollBarSize = 16;
    bool leftScrollBar = false;
    bool hScrollWanted = false;
    bool vScrollWanted = false;
    bool hScrollShown = false;
    bool vScrollShown = false;
    bool hScrollRepaint = false;
    bool vScrollRepaint = false;
    bool hAutoScroll = false;
    bool vAutoScroll = false;
    int axisDirection[2] = {1, 1};
    bool vertical = true;
    bool layoutPending = false;
    bool layoutFull = false;
    bool laidOutOnce = false;
    bool suppressInvalidate = false;
    bool contentChanged = false;
    bool paintWholeExtent = false;
    float overviewScale = 1.0f;
    QoRelDisp_OverviewWnd* overviewWnd = nullptr;
    bool doubleBuffer = true;
    // The screen paint's off-screen bitmap, kept while the window keeps its size: a new one each
    // paint costs its allocation and the first touch of every pixel.
    std::unique_ptr<QoBitmap> paintBitmap;
    bool paintBitmapInUse = false;
    // What the kept bitmap shows: the item area at keptScroll, as the window's state was when the last
    // request to paint (keptStamp) had come; keptScrolled: only this window's scrolls asked since.
    struct KeptPicture
    {
        bool valid = false;
        bool scrolled = false;
        POINT scroll{};
        float zoom = 0.0f;
        COLORREF background = 0;
        uint64_t stamp = 0;
        uint64_t layouts = 0;
        uint64_t changes = 0;
        // The pixels under the fixed part (at fixed, clipped to the area), as the items left them.
        RECT fixed{};
        std::vector<uint32_t> under;
    };
    KeptPicture kept;
    // Counts the layouts and the item views made again.
    uint64_t layouts = 0;
    bool MoveKeptPicture(CDC* dc, int width, int height);
    bool KeepUnderFixedPart(CDC* dc, int width, int height);
    void NoteKeptPicture(bool valid);
    RECT printRect{};
    bool partialPaint = false;
    POINT partialOffset{};
    QoString emptyText;
    CBitmap* backgroundBitmap = nullptr;
    bool backgroundStretch = false;
    RECT backgroundSource{};
    bool gridSnap = false;
    bool gridVisible = false;
    int gridSpacing = 5;
    int gridMinPixels = 5;
    QoRelDispItem scrollItemAfterLayout = 0;
    bool hasFocus = false;
    bool forwarded = false;
    int lastButton = 3;
    bool hoverTracking = false;
    bool leaveTracking = false;
    UINT hoverTime = 0;
    bool tipsEnabled = false;
    std::map<QoRelDispItem, QoRelDispItemViewBase_NoCellId*> animatedItems;

    bool dragSource = false;
    std::unique_ptr<QoRelDispDropTarget> dropTarget;
    std::unique_ptr<QoRelDispDragOverDataTipWnd> hoverTip;
    std::unique_ptr<QoRelDispDragOverDataTipWnd> dragOverTip;
    QoHeaderControl* headerCtrl = nullptr;
    // The column edges last given to every render data, and the list's change count then: a drag
    // of a header edge ends with the widths it already applied.
    std::vector<int> appliedEdges;
    LONG appliedLeft = 0;
    bool appliedFirstHidden = false;
    uint64_t appliedChanges = ~uint64_t(0);

    std::vector<QoRelDispItem> selection;
    QoRelDispItem focusItem = 0;
    QoRelDispItem anchorItem = 0;
    std::vector<QoRelDispItem> anchorSnapshot;
    QoRelDispItem pendingSelect = 0;
    QoRelDispItem pendingDeselect = 0;
};
