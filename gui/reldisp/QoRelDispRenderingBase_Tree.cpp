/*
 * Lays out, draws and steers a tree with connector lines and expander buttons. LayoutItems walks
 * the items depth first and fills renderData with items and buttons and treeLines with connectors;
 * painting, hit tests and keyboard moves then read these lists. Rows out of sight may enter
 * renderData as placeholders with little more than a rectangle, and RealisePlaceholder swaps in
 * full data when one is painted, hit or looked up. DrawItems narrows a paint with span indexes,
 * rebuilt after the lists change. A repositioning layout consumes renderData in the order a full
 * layout filled it, so both must visit items alike.
 */
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

namespace
{
constexpr int kColorInactiveCaptionText = 19;

// The two axes of a tree: items stack along one and indent along the other.
struct TreeAxes
{
    // When true, items stack along y and indent along x; when false the two swap. dx and dy are
    // the growth directions as +1 or -1, so they can serve directly as factors for sizes and gaps.
    bool vertical = true;
    int dx = 1;
    int dy = 1;

    LONG& I(POINT& p) const { return vertical ? p.x : p.y; }
    LONG& S(POINT& p) const { return vertical ? p.y : p.x; }
    LONG I(const POINT& p) const { return vertical ? p.x : p.y; }
    LONG S(const POINT& p) const { return vertical ? p.y : p.x; }
    int DirI() const { return vertical ? dx : dy; }
    int DirS() const { return vertical ? dy : dx; }
    // The edge at which an item begins along the indentation axis: with dx = -1 in a vertical tree
    // that is the right edge, since the tree grows leftwards.
    LONG NearI(const RECT& r) const
    {
        return vertical ? (dx > 0 ? r.left : r.right) : (dy > 0 ? r.top : r.bottom);
    }
    // The edge at which the next item along the stacking axis would follow: the bottom when
    // growing downwards, the top when growing upwards.
    LONG FarS(const RECT& r) const
    {
        return vertical ? (dy > 0 ? r.bottom : r.top) : (dx > 0 ? r.right : r.left);
    }
    LONG FarI(const RECT& r) const
    {
        return vertical ? (dx > 0 ? r.right : r.left) : (dy > 0 ? r.bottom : r.top);
    }
    // Integer division drops the half pixel: a top of 10 and a bottom of 25 give a centre of 17.
    LONG CentreI(const RECT& r) const { return vertical ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2; }
    LONG CentreS(const RECT& r) const { return vertical ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2; }
    // Signed: a rectangle whose edges are swapped gives a negative extent, which is why LayoutItem
    // normalises before it multiplies by the direction.
    LONG ExtentS(const RECT& r) const { return vertical ? r.bottom - r.top : r.right - r.left; }
    POINT Make(LONG i, LONG s) const { return vertical ? POINT{i, s} : POINT{s, i}; }
};

// Reduces the window's directions to their sign, with zero counting as +1. Without a window the
// result is a vertical tree growing right and down, so the measuring methods still work before
// SetWindow.
TreeAxes AxesOf(QoRelDisp* window)
{
    TreeAxes axes;
    if (window != nullptr)
    {
        axes.vertical = window->IsVertical();
        axes.dx = window->GetAxisDirection(0) < 0 ? -1 : 1;
        axes.dy = window->GetAxisDirection(1) < 0 ? -1 : 1;
    }
    return axes;
}

// Process-wide: every tree window shares what was typed.
QoString& TypeAheadBuffer()
{
    static QoString buffer;
    return buffer;
}

// The pending reset of the typed characters: a thread timer of the GUI thread, shared by every tree.
UINT_PTR& TypeAheadTimerId()
{
    static UINT_PTR id = 0;
    return id;
}

// An id of 0 means that no reset is pending. Clearing the id after the kill keeps a later SetTimer
// from reusing a number that no longer belongs to this timer.
void KillTypeAheadTimer()
{
    if (TypeAheadTimerId() != 0)
        KillTimer(nullptr, TypeAheadTimerId());
    TypeAheadTimerId() = 0;
}

// A thread timer repeats until it is killed, so the callback ends it first and thereby acts once.
// The next typed character then begins a new search word.
void OnTypeAheadTimer(HWND, UINT, UINT_PTR, DWORD)
{
    KillTypeAheadTimer();
    TypeAheadBuffer().Clear();
}

// A rectangle touches the update rectangle when each axis overlaps; a box of zero width or height
// counts when its start lies inside.
bool Touches(const RECT& r, const RECT& update)
{
    // Ends are exclusive. With an update range of 5 to 20, a box from 3 to 12 is measured by its
    // own end (5 < 12, a hit), while one from 10 to 10 is measured by the update's end (10 < 20,
    // also a hit). That second case keeps straight lines, which have no width, from being dropped.
    auto overlaps = [](LONG start, LONG end, LONG updateStart, LONG updateEnd)
    {
        const LONG later = std::max(start, updateStart);
        const LONG firstEnd = start < updateStart ? end : updateEnd;
        return later < firstEnd;
    };
    return overlaps(r.left, r.right, update.left, update.right) &&
           overlaps(r.top, r.bottom, update.top, update.bottom);
}
} // namespace

QoRelDispRenderingBase_Tree::QoRelDispRenderingBase_Tree() : hotColor(GetSysColor(kColorInactiveCaptionText))
{
    treeLines.reserve(300);
}

QoRelDispRenderingBase_Tree::~QoRelDispRenderingBase_Tree()
{
    // The render data point to the expander view: they go first.
    renderData.Clear();
    expanderView.reset();
}

// Drops the typed characters and their pending timer together. Both belong to the process, so this
// also ends a search word begun in another tree.
void QoRelDispRenderingBase_Tree::ResetTypeAhead()
{
    KillTypeAheadTimer();
    TypeAheadBuffer().Clear();
}

const QoString& QoRelDispRenderingBase_Tree::GetTypeAheadBuffer()
{
    return TypeAheadBuffer();
}

// Binds the renderer to a window, or unbinds it with null. The render data are cleared before the
// expander view is replaced, because the buttons among them refer to the old view.
void QoRelDispRenderingBase_Tree::SetWindow(QoRelDisp* newWindow)
{
    QoRelDispRenderingBase::SetWindow(newWindow);
    if (newWindow != nullptr)
    {
        newWindow->scrollFocusMain = true;
        newWindow->scrollFocusCross = false;
    }
    renderData.Clear();
    expanderView.reset(CreateDefaultItemView(newWindow));
    if (newWindow != nullptr)
        newWindow->EnableLeaveTracking();
}

// Ownership passes to the caller; SetWindow stores the result in expanderView, which deletes the
// previous one.
QoRelDispItemViewBase_ExpandButtonGrid*
QoRelDispRenderingBase_Tree::CreateDefaultItemView(QoRelDisp* newWindow)
{
    return new QoRelDispItemViewBase_ExpandButtonGrid(newWindow);
}

// Switching off also forgets the hot item, so that switching on again does not light up a row the
// pointer left long ago.
void QoRelDispRenderingBase_Tree::SetHotTracking(bool on, COLORREF color)
{
    hotTracking = on;
    hotColor = color;
    if (!on)
        hotItem = 0;
    // The hot row goes when the pointer leaves the window.
    if (window != nullptr)
        window->EnableLeaveTracking();
}

// A width of 0 turns the clipping off. The width counts in content coordinates, so drawing
// subtracts the scroll offset from it.
void QoRelDispRenderingBase_Tree::SetColumnWidth(int width)
{
    clipFirstColumn = width != 0;
    firstColumnWidth = width;
    if (window != nullptr)
        window->Invalidate(true);
}

// The pen is shared and stays with the GDI object store. Line segments keep the bare pointer until
// the next layout, so a pen returned here has to live at least that long; DrawLines also compares
// these pointers to skip needless selections.
CPen* QoRelDispRenderingBase_Tree::GetLinePen(QoRelDispItem, QoRelDispItem)
{
    return &QoRelDispGdiObjects::Get().dottedPen;
}

// Two pixels scaled by the zoom, signed by the indentation direction and cut towards zero: a zoom
// of 1.5 with direction -1 gives -3, a zoom of 1.3 with direction +1 gives 2.
int QoRelDispRenderingBase_Tree::GetIndentGap()
{
    const TreeAxes axes = AxesOf(window);
    return int(2.0f * float(axes.DirI()) * (window != nullptr ? window->GetZoom() : 1.0f));
}

// The space between neighbouring items, signed by the stacking direction so that it can be added
// to a position without a further test. Fractions are cut: factor 1 at zoom 1.5 gives 1.
int QoRelDispRenderingBase_Tree::GetItemGap()
{
    const TreeAxes axes = AxesOf(window);
    const int factor = window != nullptr ? window->GetItemGapFactor() : 1;
    return int(float(axes.DirS()) * float(factor) * (window != nullptr ? window->GetZoom() : 1.0f));
}

// The stacking coordinate at which a connector line meets the item, here the middle of its
// rectangle.
int QoRelDispRenderingBase_Tree::GetItemAnchor(QoRelDispRenderItemDataBase* data)
{
    return AxesOf(window).CentreS(data->rect);
}

// Each side carries the sign of its direction, so that near corner plus size gives the far corner
// in mirrored trees too. Rectangles built from it need normalising. Without an expander view the
// size is zero.
SIZE QoRelDispRenderingBase_Tree::ExpanderSize(CDC* dc)
{
    const TreeAxes axes = AxesOf(window);
    SIZE size = expanderView ? expanderView->MeasureExpander(dc) : SIZE{};
    size.cx *= axes.dx;
    size.cy *= axes.dy;
    return size;
}

// The signed step from one level to the next: gap plus expander, for instance 2 + 9 = 11 for a 9
// pixel expander at zoom 1. AdjustIndent is then applied for the given parent and item.
int QoRelDispRenderingBase_Tree::LevelIndent(CDC* dc, QoRelDispItem parent, QoRelDispItem item)
{
    // One layout measures the gap and the expander once, on its own device context: only the hook
    // varies the indent from item to item.
    if (!layingOut || !levelIndentKnown)
    {
        const TreeAxes axes = AxesOf(window);
        const SIZE size = ExpanderSize(dc);
        levelIndent = GetIndentGap() + (axes.vertical ? size.cx : size.cy);
        // Outside a layout the flag stays false, so the value is measured afresh on each call and
        // a changed zoom or device context is honoured.
        levelIndentKnown = layingOut;
    }
    return AdjustIndent(levelIndent, parent, item);
}

// The root still takes part in the layout when hidden, but gets no render data and counts as
// expanded.
bool QoRelDispRenderingBase_Tree::HidesRoot() const
{
    return window != nullptr && !window->findRoot;
}

// The level at which the tree visibly begins: the root itself, or its direct children when the
// root is hidden. The test for parent 0 keeps an item without a parent from matching a missing
// root.
bool QoRelDispRenderingBase_Tree::IsRootLevel(QoRelDispItem item, QoRelDispItem parent) const
{
    const QoRelDispItem root = window->GetRootItem();
    return item == root || (HidesRoot() && parent == root && parent != 0);
}

// Normalising loses which end came first, which does not matter for the straight horizontal and
// vertical segments added here, and gives the overlap test and the span index ordered edges.
void QoRelDispRenderingBase_Tree::AddLine(POINT a, POINT b, CPen* pen)
{
    TreeLineSegment segment;
    segment.box = QoRelDispNormalized(RECT{a.x, a.y, b.x, b.y});
    segment.pen = pen;
    treeLines.push_back(segment);
}

// Tries to renew just the item being edited. False asks the caller for a full layout; true with
// continueRepositioning false means the layout is finished; true with it set means the new data
// are in place but the remaining entries have to be moved.
bool QoRelDispRenderingBase_Tree::RelayoutEditedItem(CDC* dc, bool& continueRepositioning)
{
    continueRepositioning = false;
    if (!window->IsEditing() || window->editingView == nullptr)
        return false;
    QoRelDispItemViewBase_NoCellId* view = window->editingView;
    const QoRelDispItem item = view->GetEditingItem();
    QoRelDispRenderItemDataBase* old = item != 0 ? FindRenderData(item, false, true, true) : nullptr;
    const size_t index = old != nullptr ? renderData.FindFirstOf(item) : renderData.size();
    if (old == nullptr || index >= renderData.size())
        return false;
    const TreeAxes axes = AxesOf(window);
    // The near corner on both axes, from which the new data grow in the tree's directions. It
    // stays fixed while the item's size may change.
    const POINT corner{axes.dx < 0 ? old->rect.right : old->rect.left,
                       axes.dy < 0 ? old->rect.bottom : old->rect.top};
    const POINT directions{axes.dx, axes.dy};
    QoRelDispRenderItemDataBase* built = view->BuildRenderData(item, old->parentItem, corner, directions, dc);
    if (built == nullptr)
        return false;
    built->MoveTo(corner, directions);
    // Taken over before Replace, while the old entry is still in the list: without the link the
    // item would lose its expander button.
    built->linked = old->linked;
    built->layer = old->layer;
    renderData.Replace(index, built);
    // The view can demand a full rebuild. The list is emptied and false sends the caller down the
    // path of the complete layout.
    if (view->RebuildsLayoutAfterEdit(item))
    {
        renderData.Clear();
        return false;
    }
    // In a vertical tree the other entries keep their places and just the extent is updated. In a
    // horizontal one the caller goes on to reposition the whole list around the new data.
    if (axes.vertical)
    {
        UpdateExtent();
        return true;
    }
    continueRepositioning = true;
    return true;
}

// Replaces the placeholder at the index by full render data and returns them. Returns null, with
// the list unchanged, if the entry is no placeholder, lacks a view or window, or the view builds
// nothing. Pointers to the old entry must not be used after a success.
QoRelDispRenderItemDataBase* QoRelDispRenderingBase_Tree::RealisePlaceholder(size_t index, CDC* measuring)
{
    QoRelDispRenderItemDataBase* old = index < renderData.size() ? renderData[index] : nullptr;
    if (old == nullptr || !old->IsPlaceholder() || old->itemView == nullptr || window == nullptr)
        return nullptr;
    QoRelDispItemViewBase_NoCellId* view = old->itemView;
    const QoRelDispItem item = old->item;
    // The device context is another: what the draw cache holds is not selected there.
    ::ResetDrawCache();
    // Laid out where the layout put the placeholder: its near corner is the item's.
    const POINT origin{old->rect.left, old->rect.top};
    const POINT directions{window->GetAxisDirection(0) < 0 ? -1 : 1,
                           window->GetAxisDirection(1) < 0 ? -1 : 1};
    QoRelDispRenderItemDataBase* built = nullptr;
    // A paint passes one device context for all its placeholders. Other callers pass none and get
    // a temporary one of the window; without a window handle the view has to build with null.
    if (measuring != nullptr)
        built = view->BuildRenderData(item, old->parentItem, origin, directions, measuring);
    else if (window->GetSafeHwnd() != nullptr)
    {
        CClientDC dc(window);
        built = view->BuildRenderData(item, old->parentItem, origin, directions, &dc);
    }
    else
        built = view->BuildRenderData(item, old->parentItem, origin, directions, nullptr);
    if (built == nullptr)
        return nullptr;
    built->layer = old->layer;
    built->linked = old->linked;
    // A view may hand back the entry it was asked to renew, which then already stands in the list.
    if (built != old)
        renderData.Replace(index, built);
    view->OnRenderDataPlaced(item, this, built, POINT{1, 1}, nullptr);
    // The cells take the header's edges, as every item's did when the layout ended.
    window->ApplyHeaderColumnWidths(built);
    return built;
}

// While a layout runs, placeholders stay as they are, since replacing entries would disturb the
// list being built. Otherwise the placeholder is realised before the base search, so the pointer
// returned is to the new entry and not to the one just replaced.
QoRelDispRenderItemDataBase* QoRelDispRenderingBase_Tree::FindRenderData(QoRelDispItem item, bool wantLinked,
                                                                         bool skipHidden, bool skipLocked)
{
    // Whoever asks for one item's render data gets it laid out, as without placeholders.
    if (placeholders && !layingOut)
        if (QoRelDispRenderItemDataBase* data = renderData.FindByItem(item);
            data != nullptr && data->IsPlaceholder())
            RealisePlaceholder(renderData.FindFirstOf(item));
    return QoRelDispRenderingBase::FindRenderData(item, wantLinked, skipHidden, skipLocked);
}

// Brackets the layout with the flags under which the indent and the visible band are measured once
// and reused. Both are marked unknown first, because zoom, scrolling or window size may have
// changed since the last run. Early returns inside LayoutItemsNow still come back here to clear
// layingOut.
void QoRelDispRenderingBase_Tree::LayoutItems(CDC* dc, const RECT& rect, bool repositionOnly)
{
    if (window == nullptr)
        return;
    layingOut = true;
    visibleBandKnown = false;
    levelIndentKnown = false;
    LayoutItemsNow(dc, rect, repositionOnly);
    layingOut = false;
}

// Chooses between a full layout, which empties and refills the list, and repositioning, which
// moves existing entries. An open editor is tried first, as it may need neither or the cheaper
// repositioning.
void QoRelDispRenderingBase_Tree::LayoutItemsNow(CDC* dc, const RECT& rect, bool repositionOnly)
{
    size_t cursor = repositionOnly ? 0 : renderData.size();
    if (!repositionOnly)
    {
        bool reposition = false;
        if (RelayoutEditedItem(dc, reposition))
        {
            if (!reposition)
                return;
            repositionOnly = true;
            cursor = 0;
        }
        else
        {
            renderData.Clear();
            cursor = 0;
        }
    }
    // Connectors are made anew in both modes, since they hold absolute coordinates. Their span
    // index becomes stale with them and is rebuilt at the next drawing of lines.
    treeLines.clear();
    lineSpansValid = false;
    layoutPath.clear();
    const TreeAxes axes = AxesOf(window);
    RECT area;
    window->GetItemAreaRect(area);
    POINT start{0, 0};
    // A mirrored axis starts at the far side of the item area and grows back from there.
    if (axes.dx < 0)
        start.x = area.right + 1;
    if (axes.dy < 0)
        start.y = area.bottom;
    if (const QoRelDispItem root = window->GetRootItem())
    {
        POINT position = start;
        // The root has parent 0, which is what suppresses the connector lines towards a parent. A
        // window without a root ends up with no entries and no lines.
        LayoutItem(position, dc, root, 0, start, rect, cursor, false, repositionOnly);
    }
    // Repositioning moves the render data in place.
    renderData.NoteChanged();
    if (repositionOnly)
        UpdateExtent();
}

// Lays out one item and then, recursively, its children. On return the stacking coordinate of
// position lies past everything laid out, while its indentation is as on entry: two rows 20 high
// with a gap of 1 start at 0 and 21 and leave it at 42. parentTrunk is where the parent's line to
// its children begins; cursor is the next list entry to move when repositioning.
void QoRelDispRenderingBase_Tree::LayoutItem(POINT& position, CDC* dc, QoRelDispItem item,
                                             QoRelDispItem parent, POINT parentTrunk, const RECT& rect,
                                             size_t& cursor, bool isLast, bool repositionOnly)
{
    const TreeAxes axes = AxesOf(window);
    const POINT directions{axes.dx, axes.dy};
    const QoRelDispItem root = window->GetRootItem();
    const POINT entry = position;
    const bool hasChildren = window->HasChildren(item);
    const bool rootLevel = IsRootLevel(item, parent);
    const bool hiddenRoot = item == root && HidesRoot();

    // Makes room for the expander in front of the item. A childless item gets the room only when
    // space is reserved, which lines its text up with siblings that have an expander. The button
    // itself is placed at entry, the position before this step.
    if (!(rootLevel && IsRootExpanderHidden()) && !noExpanders && (hasChildren || reserveExpanderSpace))
        axes.I(position) += LevelIndent(dc, parent, item);

    POINT trunk{0, 0};
    if (!hiddenRoot)
    {
        QoRelDispItemViewBase_NoCellId* view = window->GetItemView(item);
        QoRelDispRenderItemDataBase* data = nullptr;
        if (repositionOnly)
        {
            // The list may hold fewer entries than the walk has items; the walk then stops here
            // instead of reading past the end.
            if (cursor >= renderData.size())
                return;
            data = renderData[cursor++];
            data->MoveTo(position, directions);
        }
        else
        {
            // An item without an item view has nothing to show: it and its children are left out.
            if (view == nullptr)
            {
                // The indentation added for the expander is taken back, so that the next sibling
                // starts at the right level.
                axes.I(position) = axes.I(entry);
                return;
            }
            if (placeholders)
            {
                bool mayBePlaceholder = false;
                // Asks for the size alone, which is enough to place the following items; the view
                // also says whether this item may be put off.
                const SIZE size = view->GetItemInfo(item, parent, position, directions, dc, mayBePlaceholder);
                // The visible rows hold still while the layout runs: it takes them once.
                if (!layingOut || !visibleBandKnown)
                {
                    const RECT visible = window->GetVisibleContentRect();
                    // The margin of 30 on each side lets rows just beyond the edge be built in
                    // full, so that a small scroll finds them ready.
                    visibleBand = {(axes.vertical ? visible.top : visible.left) - 30,
                                   (axes.vertical ? visible.bottom : visible.right) + 30};
                    visibleBandKnown = layingOut;
                }
                const LONG low = visibleBand.first;
                const LONG high = visibleBand.second;
                const LONG itemStart = axes.S(position);
                const LONG itemEnd = itemStart + (axes.vertical ? size.cy : size.cx);
                auto outside = [&](LONG v) { return v < low || v > high; };
                // With visible rows from 0 to 600 the band runs from -30 to 630: a row from 700 to
                // 720 may become a placeholder, one from 620 to 640 is built in full because its
                // start lies inside. Selected items are built in full wherever they are.
                if (mayBePlaceholder && outside(itemStart) && outside(itemEnd) &&
                    !window->IsItemSelected(item))
                {
                    auto* placeholder = new QoRelDispRenderItemDataBase_Placeholder;
                    placeholder->Init(item, view, parent, false);
                    placeholder->rect = placeholder->hitRect =
                        RECT{position.x, position.y, position.x + size.cx, position.y + size.cy};
                    data = placeholder;
                }
            }
            if (data == nullptr)
                data = view->BuildRenderData(item, parent, position, directions, dc);
            if (data == nullptr)
            {
                axes.I(position) = axes.I(entry);
                return;
            }
            data->MoveTo(POINT{data->rect.left, data->rect.top}, directions);
        }
        // The extent is made positive first and then signed by the direction, so the position
        // moves the right way in trees that grow up or left too.
        axes.S(position) += axes.ExtentS(QoRelDispNormalized(data->rect)) * axes.DirS();

        // The connector: the near edge along the indentation axis; along the stacking axis the first
        // cell's centre of an inactive grid item, else the item's anchor.
        POINT connector = axes.Make(axes.NearI(data->rect), 0);
        QoRelDispRenderItemDataBase_GridItem* grid = data->AsGridItem();
        if (view != nullptr && view->GetKind() == 1 && grid != nullptr && !data->IsPlaceholder() &&
            grid->CellCount() > 0 && !view->IsGridItemActive(item))
            axes.S(connector) = axes.CentreS(grid->Cells()[0].drawRect);
        else
            axes.S(connector) = GetItemAnchor(data);

        // The item enters the list before its expander button; repositioning takes the two entries
        // in this same order.
        if (!repositionOnly)
            renderData.Add(data);

        if (hasChildren)
        {
            // The size is signed, and so is its half, which centres the box on the connector in
            // either direction: 9 high at a connector of 30 gives half 4 and a box from 26 to 35.
            const SIZE expander = ExpanderSize(dc);
            const LONG expanderS = axes.vertical ? expander.cy : expander.cx;
            const LONG half = expanderS / 2;
            POINT nearCorner;
            // With the root expander hidden no room was made for it, so the box is measured from
            // the item's own near edge instead of from the entry position.
            if (rootLevel && IsRootExpanderHidden())
                nearCorner = axes.Make(axes.I(connector), axes.S(connector) - half);
            else
                nearCorner = axes.Make(axes.I(entry), axes.S(connector) - half);
            const RECT box = QoRelDispNormalized(
                RECT{nearCorner.x, nearCorner.y, nearCorner.x + expander.cx, nearCorner.y + expander.cy});
            // trunk is where the line down to this item's children starts. It is handed to them as
            // their parentTrunk.
            if (rootLevel && IsRootExpanderHidden())
                trunk = axes.Make(axes.CentreI(box) + GetIndentGap(), axes.FarS(box) + axes.DirS());
            else
            {
                trunk = axes.Make(axes.CentreI(box), axes.FarS(box));
                // The short line from the parent's trunk to the expander. Children of the root go
                // without it when the root is hidden or root lines are off, as there is no trunk
                // to join. Where the expander is suppressed, the line runs on through the empty
                // box and past it by the indent gap.
                const bool stub = parent != root || (parent == root && !HidesRoot() && !noRootLines);
                if (stub)
                {
                    const LONG stubEnd =
                        IsExpanderSuppressed(item) ? axes.FarI(box) + GetIndentGap() : axes.NearI(box);
                    AddLine(axes.Make(axes.I(parentTrunk), axes.CentreS(box)),
                            axes.Make(stubEnd, axes.CentreS(box)), GetLinePen(item, parent));
                }
                if (!noExpanders && expanderView)
                {
                    if (!repositionOnly)
                    {
                        QoRelDispRenderItemDataBase* button =
                            expanderView->BuildRenderData(item, parent, nearCorner, directions, dc);
                        if (button != nullptr)
                        {
                            // A suppressed expander keeps its entry but shrinks to a point, so it
                            // takes up no area. The trunk then begins next to the middle of the
                            // box, closing the gap the button would have filled.
                            if (IsExpanderSuppressed(item))
                            {
                                const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
                                button->rect = button->hitRect = RECT{centre.x, centre.y, centre.x, centre.y};
                                axes.S(trunk) = axes.CentreS(box) + axes.DirS();
                            }
                            renderData.Add(button);
                            data->linked = button;
                        }
                    }
                    else if (cursor < renderData.size() && renderData[cursor]->secondary)
                    {
                        QoRelDispRenderItemDataBase* button = renderData[cursor++];
                        button->MoveTo(nearCorner, directions);
                        data->linked = button;
                    }
                }
            }
        }

        // The parent's trunk is one segment, added by its last child and spanning all the
        // siblings: from a trunk at 20 with children centred at 30, 50 and 70 it runs from 20 to
        // 70.
        const bool parentLines = parent != root || (!HidesRoot() && !noRootLines);
        if (parent != 0 && isLast && parentLines)
            AddLine(parentTrunk, axes.Make(axes.I(parentTrunk), axes.S(connector)), GetLinePen(item, parent));
        // A childless item gets its line from the trunk right up to its own near edge. An item
        // with children has been given the stub to its expander instead.
        if (!hasChildren && parent != 0 && (parent != root || !noRootLines))
            AddLine(axes.Make(axes.I(parentTrunk), axes.S(connector)), connector, GetLinePen(item, parent));

        axes.S(position) += GetItemGap();
        axes.I(position) = axes.I(entry);
    }

    // A hidden root counts as expanded, because the user has no button with which to open it.
    if (!hasChildren || !(window->IsItemExpanded(item) || hiddenRoot))
        return;
    // layoutPath holds the items from the root down to here. An item that turns up again below
    // itself would recurse without end; the same item in another branch is still allowed.
    if (std::find(layoutPath.begin(), layoutPath.end(), item) != layoutPath.end())
        return;
    layoutPath.push_back(item);
    std::vector<QoRelDispItem> children;
    window->GetChildren(item, children);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const QoRelDispItem child = children[i];
        if (child == 0 || std::find(layoutPath.begin(), layoutPath.end(), child) != layoutPath.end())
            continue;
        const LONG saved = axes.I(position);
        // Added and taken back for each child, since AdjustIndent can give every child a different
        // indent.
        axes.I(position) += LevelIndent(dc, item, child);
        // A hidden root has no row from which a trunk could start, so its children receive the
        // zero point.
        LayoutItem(position, dc, child, item, hiddenRoot ? POINT{0, 0} : trunk, rect, cursor,
                   i + 1 == children.size(), repositionOnly);
        axes.I(position) = saved;
    }
    // Leaving the item frees it to appear again in a sibling branch.
    layoutPath.pop_back();
}

// Fills the row's background. DrawEntry calls it before the item draws, so that the cells come out
// on top.
void QoRelDispRenderingBase_Tree::DrawHotRow(CDC* dc, const RECT& rect, COLORREF color)
{
    dc->FillSolidRect(&rect, color);
}

namespace
{
// The span indexes work in y whatever the tree's orientation, because they are searched with the
// top and bottom of the update rectangle.
QoRelDispSpanIndex::Span RowsOf(const RECT& r)
{
    return QoRelDispSpanIndex::Span{std::min(r.top, r.bottom), std::max(r.top, r.bottom)};
}
} // namespace

// Brings the index from rows to entries up to date. False means that the index must not be used
// and the caller has to walk the whole list, which is the case while something is being edited.
bool QoRelDispRenderingBase_Tree::UpdateEntrySpans()
{
    if (window->IsEditing())
        return false;
    // The change counter catches replaced and moved entries that leave the size as it was;
    // NoteChanged raises it after a repositioning.
    if (entrySpansAt != renderData.GetChanges() || entrySpans.size() != renderData.size())
    {
        entryViews.clear();
        QoRelDispItemViewBase_NoCellId* lastView = nullptr;
        entrySpans.Build(renderData.size(),
                         [&](size_t i)
                         {
                             const QoRelDispRenderItemDataBase* data = renderData[i];
                             if (data == nullptr)
                                 return QoRelDispSpanIndex::Span{};
                             QoRelDispItemViewBase_NoCellId* view = data->itemView;
                             // Remembering the previous view spares the search through entryViews
                             // for a run of entries that share one.
                             if (view != nullptr && view != lastView)
                             {
                                 lastView = view;
                                 if (std::find(entryViews.begin(), entryViews.end(), view) ==
                                     entryViews.end())
                                     entryViews.push_back(view);
                             }
                             // What DrawItems draws even out of sight: hosted windows and items
                             // that are not grids.
                             if (data->hostsWindows != 0 || view == nullptr ||
                                 (view->GetKind() != 1 && view->GetKind() != 2))
                                 return QoRelDispSpanIndex::kEverywhere;
                             return RowsOf(data->rect);
                         });
        entrySpansAt = renderData.GetChanges();
    }
    // Asked on each paint, even with a current index, since editing can start without a change to
    // the list. The cell being edited has to be visited also when its rows lie outside the update
    // rectangle.
    for (const QoRelDispItemViewBase_NoCellId* view : entryViews)
        if (view->IsEditing())
            return false;
    return true;
}

// Collects the indexes to draw, in ascending order, which keeps the drawing order of a full walk.
void QoRelDispRenderingBase_Tree::FindPaintedEntries(LONG low, LONG high, std::vector<size_t>& out)
{
    entrySpans.Find(low, high, out);
    // The hot row is drawn also for a hot item out of sight.
    if (!hotTracking || hotItem == 0)
        return;
    QoRelDispRenderItemDataBase* hot = renderData.FindByItem(hotItem);
    if (hot == nullptr)
        return;
    // The search by item yields the entry but not its index. Looking through the entries in the
    // same rows finds the index without a pass over the whole list.
    const QoRelDispSpanIndex::Span rows = RowsOf(hot->rect);
    std::vector<size_t> around;
    entrySpans.Find(rows.low, rows.high, around);
    for (size_t i : around)
        if (renderData[i] == hot)
        {
            // Inserted at its sorted place, and left out if the row was found already, so that it
            // is not drawn twice.
            auto at = std::lower_bound(out.begin(), out.end(), i);
            if (at == out.end() || *at != i)
                out.insert(at, i);
        }
}

// Draws the entries first and the connector lines after them. The origin is subtracted from
// content coordinates to get device coordinates.
void QoRelDispRenderingBase_Tree::DrawItems(CDC* dc, const RECT& updateRect)
{
    if (window == nullptr || dc == nullptr)
        return;
    POINT origin;
    // The overview shows the whole content, so it starts at the corner of the extent and ignores
    // the scroll position.
    if (!window->IsEmbedded() && window->IsPaintingOverview())
    {
        const RECT extent = GetDisplayExtent();
        origin = POINT{extent.left, extent.top};
    }
    else
        window->GetScrollOffset(origin, false);
    RECT area;
    window->GetItemAreaRect(area);
    // A first column 120 wide, scrolled by 50, ends at 70 on the screen.
    const RECT firstColumnClip{area.left, area.top, firstColumnWidth - origin.x, area.bottom};
    // Realising a placeholder replaces list entries: walk by index.
    std::unique_ptr<CDC> measuring;
    auto walkFrom = [&](size_t from)
    {
        for (size_t i = from; i < renderData.size(); ++i)
            DrawEntry(dc, i, updateRect, origin, firstColumnClip, measuring);
    };
    if (!UpdateEntrySpans())
    {
        walkFrom(0);
        if (GetDrawLines())
            DrawLines(dc, updateRect, origin);
        return;
    }
    // Every other entry lies outside the update rectangle's rows: the walk would only test it.
    std::vector<size_t> painted;
    FindPaintedEntries(std::min(updateRect.top, updateRect.bottom),
                       std::max(updateRect.top, updateRect.bottom), painted);
    for (size_t i : painted)
    {
        // Drawing may shorten the list, which would leave the indexes collected earlier beyond its
        // end.
        if (i >= renderData.size())
            break;
        const QoRelDispRenderItemDataBase* was = renderData[i];
        const uint64_t changes = renderData.GetChanges();
        DrawEntry(dc, i, updateRect, origin, firstColumnClip, measuring);
        if (renderData.GetChanges() == changes)
            continue;
        // A placeholder realised in its place changes one span; after any other change the list
        // is walked as it stands.
        if (renderData.GetChanges() == changes + 1 && renderData.size() == entrySpans.size() &&
            renderData[i] != was && renderData[i] != nullptr)
        {
            entrySpans.Set(i, RowsOf(renderData[i]->rect));
            entrySpansAt = renderData.GetChanges();
            continue;
        }
        // The collected indexes no longer fit the list, so the remaining entries are tested one by
        // one.
        walkFrom(i + 1);
        break;
    }
    if (GetDrawLines())
        DrawLines(dc, updateRect, origin);
}

// Draws one entry in a fixed order: hot background, placeholder made real, the item itself, then
// AfterHotRow. Both the early return and the normal end have to call AfterHotRow for a hot row.
void QoRelDispRenderingBase_Tree::DrawEntry(CDC* dc, size_t i, const RECT& updateRect, POINT origin,
                                            const RECT& firstColumnClip, std::unique_ptr<CDC>& measuring)
{
    QoRelDispRenderItemDataBase* data = renderData[i];
    if (data == nullptr)
        return;
    RECT test = data->rect;
    // The rows alone decide for a placeholder: its sides are widened to the update rectangle, so
    // that its stored width cannot hide it.
    if (data->IsPlaceholder())
    {
        test.left = updateRect.left;
        test.right = updateRect.right;
    }
    const bool visible = Touches(test, updateRect);
    // Secondary entries are left out, as the row's background would otherwise be filled again over
    // an item already drawn.
    const bool hot = hotTracking && !data->secondary && data->item != 0 && data->item == hotItem;
    RECT hotRect{};
    if (hot)
    {
        // The hot row spans the full width of the update rectangle and not just the item's own.
        hotRect = RECT{updateRect.left - origin.x, data->rect.top - origin.y, updateRect.right - origin.x,
                       data->rect.bottom - origin.y};
        DrawHotRow(dc, hotRect, hotColor);
    }
    // Grid items out of sight draw nothing unless they host windows or an open editor (which
    // follows its cell out of sight).
    const bool edited = data->itemView != nullptr && data->itemView->IsEditing() &&
                        data->itemView->GetEditingItem() == data->item;
    if (!visible && data->hostsWindows == 0 && !edited && data->itemView != nullptr &&
        (data->itemView->GetKind() == 1 || data->itemView->GetKind() == 2))
    {
        if (hot)
            AfterHotRow(dc, hotRect, hotColor);
        return;
    }
    // The clip applies to secondary entries, such as the expander buttons, so that deep levels do
    // not paint into the columns behind the first.
    const bool clipped = clipFirstColumn && data->secondary;
    const int saved = clipped ? dc->SaveDC() : 0;
    if (clipped)
        dc->IntersectClipRect(&firstColumnClip);
    if (visible && data->IsPlaceholder())
    {
        if (!measuring && window->GetSafeHwnd() != nullptr)
            measuring = std::make_unique<CClientDC>(window);
        // Building the cells measured text on another device context, so what the draw cache
        // remembers does not hold for dc and is dropped before drawing.
        QoRelDispRenderItemDataBase* realised = RealisePlaceholder(i, measuring.get());
        if (realised != nullptr && realised->itemView != nullptr)
            realised->itemView->ResetDrawCache();
        // Read again, because a success put another object at this index. After a failure this is
        // still the placeholder.
        data = i < renderData.size() ? renderData[i] : nullptr;
    }
    if (data != nullptr && data->itemView != nullptr)
        data->itemView->DrawItem(dc, data, origin, &updateRect, visible);
    if (clipped)
    {
        dc->RestoreDC(saved);
        // Restoring gave the DC its earlier font back: the cache must not claim another.
        ResetDrawCache();
    }
    if (hot)
        AfterHotRow(dc, hotRect, hotColor);
}

// Draws the connectors. The saved state restores the clip at the end, so the clip for the first
// column does not outlive this method.
void QoRelDispRenderingBase_Tree::DrawLines(CDC* dc, const RECT& updateRect, POINT origin)
{
    const int saved = dc->SaveDC();
    if (clipFirstColumn)
    {
        RECT area;
        window->GetItemAreaRect(area);
        area.right = firstColumnWidth - origin.x;
        dc->IntersectClipRect(&area);
    }
    const bool overview = window->IsPaintingOverview();
    // A scale of zero or less is replaced by 1, because the mapping divides by it.
    const float scale = window->GetOverviewScale() > 0.0f ? window->GetOverviewScale() : 1.0f;
    CPen* current = nullptr;
    CPen* old = nullptr;
    // Out of the overview only the segments in the update rectangle's rows can touch it.
    std::vector<size_t> near;
    if (!overview)
    {
        // Built at the first drawing after a layout and reused by later paints, so scrolling costs
        // only a search.
        if (!lineSpansValid || lineSpans.size() != treeLines.size())
        {
            lineSpans.Build(treeLines.size(), [this](size_t i) { return RowsOf(treeLines[i].box); });
            lineSpansValid = true;
        }
        lineSpans.Find(std::min(updateRect.top, updateRect.bottom),
                       std::max(updateRect.top, updateRect.bottom), near);
    }
    const size_t count = overview ? treeLines.size() : near.size();
    for (size_t k = 0; k < count; ++k)
    {
        const TreeLineSegment& line = treeLines[overview ? k : near[k]];
        if (!overview && !Touches(line.box, updateRect))
            continue;
        // Selecting a pen just when it differs keeps long runs of equal lines cheap. The first pen
        // the device context gave back is kept in old and selected again at the end, so none of
        // the tree's pens stays selected.
        if (line.pen != current)
        {
            CPen* previous = dc->SelectObject(line.pen);
            if (old == nullptr)
                old = previous;
            current = line.pen;
        }
        // In the overview the distance from the origin is divided by the scale: 250 with an origin
        // of 50 and a scale of 4 maps to 50.
        auto map = [&](LONG v, LONG o) { return overview ? LONG(float(v - o) / scale) : v - o; };
        RECT box = line.box;
        if (!overview)
        {
            // A trunk may run through thousands of rows: only the part in the update rectangle is
            // drawn, starting an even number of pixels in so that the dots keep their places.
            auto clamp = [](LONG& from, LONG& to, LONG low, LONG high)
            {
                // For a trunk from 0 and an update start of 101 the new start is 100; for a start
                // of 100 it is 98, not 99. An odd shift would swap the dots and gaps of the pen
                // between one partial paint and the next.
                if (from < low - 1)
                    from += ((low - 1 - from) / 2) * 2;
                if (to > high + 1)
                    to = high + 1;
            };
            clamp(box.left, box.right, updateRect.left, updateRect.right);
            clamp(box.top, box.bottom, updateRect.top, updateRect.bottom);
        }
        dc->MoveTo(map(box.left, origin.x), map(box.top, origin.y));
        dc->LineTo(map(box.right, origin.x), map(box.bottom, origin.y));
    }
    if (old != nullptr)
        dc->SelectObject(old);
    dc->RestoreDC(saved);
}

// With hot tracking the whole row counts as the item, so a miss beside it falls back to a search
// along the stacking axis. If a placeholder cannot be realised, the placeholder itself is
// returned.
QoRelDispRenderItemDataBase* QoRelDispRenderingBase_Tree::ItemAtPoint(POINT point)
{
    QoRelDispRenderItemDataBase* hit = QoRelDispRenderingBase::ItemAtPoint(point);
    if (hit == nullptr && hotTracking)
        hit = ItemAtY(AxesOf(window).vertical ? point.y : point.x);
    // A line hit before a paint has shown it is laid out now: whoever hit it asks for its cells.
    if (hit != nullptr && hit->IsPlaceholder() && placeholders && !layingOut && !hit->secondary)
        if (QoRelDispRenderItemDataBase* realised = RealisePlaceholder(renderData.FindFirstOf(hit->item)))
            hit = realised;
    return hit;
}

// With ctrl just the focus moves and the selection stays. Item 0, as when there is no further
// item, leaves the selection alone in the plain case.
void QoRelDispRenderingBase_Tree::MoveTo(QoRelDispItem item, bool ctrl)
{
    if (ctrl)
        window->SetFocusItem(item);
    else if (item != 0)
        window->SelectItem(item, true, false);
    window->Invalidate(true);
}

// Keys that return true are finished here. Those that break out of the switch, paging and Home and
// End among them, are also offered to the view of the selected item.
bool QoRelDispRenderingBase_Tree::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const QoRelDispItem focus = window->GetFocusItem();
    // The key counts only where the window allows multiple selection with it; elsewhere Ctrl with
    // an arrow selects like the arrow alone.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0 && window->ctrlMultiSelect;
    auto redrawNow = [this] { window->RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); };
    switch (key)
    {
    case VK_SHIFT:
        // Pressing Shift fixes the focus item as the anchor before any movement key arrives.
        window->SetAnchorItem(focus);
        return true;
    case VK_ESCAPE:
        // Consumed while an editor is open, so it does not reach the selected item's view from
        // here.
        if (window->IsEditing())
            return true;
        break;
    case VK_SPACE:
        if (ctrl)
        {
            window->ToggleItemSelection(focus);
            window->Invalidate(true);
            return true;
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // Scrolling comes first, so that the visible item is taken from the new page and not from
        // the old one.
        window->Scroll(SB_VERT, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 1);
        MoveTo(GetVisibleItem(key == VK_PRIOR), ctrl);
        break;
    case VK_END:
    case VK_HOME:
    {
        window->Scroll(SB_VERT, key == VK_END ? SB_BOTTOM : SB_TOP, 1);
        QoRelDispItem target = 0;
        if (!renderData.empty())
        {
            QoRelDispRenderItemDataBase* data = key == VK_END ? renderData.back() : renderData.front();
            target = data != nullptr ? data->item : 0;
        }
        MoveTo(target, ctrl);
        break;
    }
    case VK_LEFT:
        if (focus == 0)
            return true;
        // An expanded item is collapsed first; pressed again on the collapsed item, the key goes
        // to its parent. A hidden root is no target, since it has no row to select.
        if (window->IsItemExpanded(focus))
        {
            window->SetItemExpanded(focus, false);
            window->OnItemExpansionChanged(focus, false);
            window->EnsureItemVisible(focus, false);
        }
        else if (QoRelDispRenderItemDataBase* data = FindRenderData(focus, false, true, true))
        {
            const QoRelDispItem parent = data->parentItem;
            if (parent != 0 && !(parent == window->GetRootItem() && HidesRoot()))
                window->SelectItem(parent, true, false);
        }
        redrawNow();
        return true;
    case VK_UP:
    case VK_DOWN:
        if (focus == 0)
            return true;
        MoveTo(key == VK_UP ? PreviousItem(focus) : NextItem(focus), ctrl);
        return true;
    case VK_RIGHT:
        if (focus == 0)
            return true;
        // The counterpart of the left key: a collapsed item is opened, an open one passes the
        // selection to its first child.
        if (window->IsItemExpanded(focus))
        {
            if (window->HasChildren(focus))
            {
                std::vector<QoRelDispItem> children;
                window->GetChildren(focus, children);
                if (!children.empty())
                    window->SelectItem(children.front(), true, false);
            }
        }
        else
        {
            window->SetItemExpanded(focus, true);
            window->OnItemExpansionChanged(focus, true);
            window->EnsureItemVisible(focus, true);
        }
        redrawNow();
        return true;
    default:
        break;
    }
    // With no item or several selected it would be unclear whose view should get the key.
    if (window->GetSelectedCount() != 1)
        return false;
    const QoRelDispItem selected = window->GetFirstSelectedItem();
    QoRelDispItemViewBase_NoCellId* view = window->GetItemView(selected);
    return view != nullptr && view->OnKeyDown(selected, key, repeat, flags);
}

// Type-ahead search: selects the next item whose text begins with the characters typed within a
// second of each other. Returns true even without a match, as the character has then still gone
// into the search word.
bool QoRelDispRenderingBase_Tree::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (QoRelDispRenderingBase::OnChar(ch, repeat, flags))
        return true;
    if (!typeAhead)
        return false;
    // The pending reset is killed here, or restarted below under the same id (which frees no timer
    // while it may still be running).
    QoRelDispItem start = window->GetFocusItem();
    // Without a focus item the search starts from what is on screen.
    if (start == 0 && renderData.size() >= 2)
        start = GetVisibleItem(true);
    if (renderData.size() < 2 || start == 0)
    {
        KillTypeAheadTimer();
        return false;
    }
    // Upper case through the core library's UTF-16 mapping, whatever the process locale is.
    QoString typed;
    const char16_t unit[2] = {char16_t(ch), 0};
    typed = unit;
    typed.MakeUpper(false);
    QoString& buffer = TypeAheadBuffer();
    // Repeating a single letter leaves the buffer at that letter: A and A again stays A and steps
    // to the next match, while A and then N gives AN.
    if (!(buffer.GetLength() == 1 && buffer[0] == typed[0]))
        buffer += typed;
    auto firstItem = [this]() -> QoRelDispItem
    {
        for (QoRelDispRenderItemDataBase* data : renderData)
            if (data != nullptr && !data->secondary)
                return data->item;
        return 0;
    };
    QoRelDispItem candidate = start;
    // A single letter searches from the item after the focus, so repeating it moves on. A longer
    // word starts at the focus item itself, which keeps the selection in place as long as it still
    // matches.
    if (buffer.GetLength() == 1)
    {
        candidate = NextItem(start);
        if (candidate == 0)
            candidate = firstItem();
    }
    const size_t length = size_t(buffer.GetLength());
    // One pass round the list, ending where it began.
    for (size_t steps = 0; candidate != 0 && steps <= renderData.size(); ++steps)
    {
        QoRelDispItemViewBase_NoCellId* view = window->GetItemView(candidate);
        if (view != nullptr && view->GetKind() == 1)
        {
            QoString text;
            view->AppendCellText(candidate, text, typeAheadCell);
            if (!text.IsEmpty())
            {
                text.MakeUpper(false);
                // Both sides are in upper case and only the first characters are compared, so AN
                // finds Anna. The length test comes first, as a text shorter than the word cannot
                // match and must not be read past its end.
                if (size_t(text.GetLength()) >= length &&
                    std::char_traits<char16_t>::compare(static_cast<const char16_t*>(text),
                                                        static_cast<const char16_t*>(buffer), length) == 0)
                {
                    window->SelectItem(candidate, true, false);
                    window->Invalidate(true);
                    break;
                }
            }
        }
        QoRelDispItem next = NextItem(candidate);
        if (next == 0)
            next = firstItem();
        if (next == start)
            break;
        candidate = next;
    }
    // Each character restarts the second. Without a pending timer the system chooses its own id
    // for a timer that has no window, so the returned value has to be kept for the later kill.
    TypeAheadTimerId() =
        SetTimer(nullptr, TypeAheadTimerId() != 0 ? TypeAheadTimerId() : 1638, 1000, OnTypeAheadTimer);
    return true;
}

// A plain click beside the items clears the selection before the base class handles the click.
// With Ctrl or Shift held the selection is being extended, so it is kept.
bool QoRelDispRenderingBase_Tree::OnLButtonDown(UINT flags, POINT point)
{
    if (clickOnEmptyClears && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0)
    {
        QoRelDispRenderItemDataBase* hit = window->HitTest(point);
        if (hit == nullptr || hit->item == 0)
            window->DeselectAll();
    }
    return QoRelDispRenderingBase::OnLButtonDown(flags, point);
}

// The same rule as for the left button, so a context menu opened on empty space does not act on an
// old selection.
bool QoRelDispRenderingBase_Tree::OnRButtonDown(UINT flags, POINT point)
{
    if (clickOnEmptyClears && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0)
    {
        QoRelDispRenderItemDataBase* hit = window->HitTest(point);
        if (hit == nullptr || hit->item == 0)
            window->DeselectAll();
    }
    return QoRelDispRenderingBase::OnRButtonDown(flags, point);
}

// Toggles an item with children, unless the base class has handled the double click or it has
// opened an editor.
bool QoRelDispRenderingBase_Tree::OnLButtonDblClk(UINT flags, POINT point)
{
    const bool handled = QoRelDispRenderingBase::OnLButtonDblClk(flags, point);
    if (handled || window->IsEditing())
        return handled;
    QoRelDispRenderItemDataBase* data = ItemAtPoint(point);
    if (data == nullptr || data->item == 0 || !window->HasChildren(data->item) || !doubleClickToggles)
        return handled;
    const QoRelDispItem item = data->item;
    const bool expanded = !window->IsItemExpanded(item);
    window->SetItemExpanded(item, expanded);
    window->OnItemExpansionChanged(item, expanded);
    window->EnsureItemVisible(item, expanded);
    window->Invalidate(true);
    return true;
}

// Without a hot item nothing on screen changes, so the repaint is saved.
void QoRelDispRenderingBase_Tree::OnMouseLeave()
{
    if (hotItem == 0)
        return;
    hotItem = 0;
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
        window->Invalidate(true);
}

// Moves the hot row to the item under the pointer, found along the stacking axis alone so that the
// space beside an item counts too.
void QoRelDispRenderingBase_Tree::OnMouseHover(POINT point)
{
    if (!hotTracking || window == nullptr)
        return;
    // The rectangles are out of date until the pending layout has run, and a search in them could
    // light up the wrong row.
    if (window->IsLayoutPending())
    {
        ClearHotItem();
        return;
    }
    QoRelDispRenderItemDataBase* found = ItemAtY(AxesOf(window).vertical ? point.y : point.x);
    const QoRelDispItem now = found != nullptr ? found->item : 0;
    // Movement within one row ends here, which avoids a repaint for every mouse message.
    if (now == hotItem)
        return;
    const QoRelDispItem old = hotItem;
    // Set before the refreshes, so that a view asked to renew its item already sees the new state.
    hotItem = now;
    if (old != 0)
        if (QoRelDispRenderItemDataBase* data = FindRenderData(old, false, true, true);
            data != nullptr && data->itemView != nullptr && data->itemView->RefreshesOnHotChange(old))
            window->RefreshItem(old, nullptr, true);
    if (now != 0 && found->itemView != nullptr && found->itemView->RefreshesOnHotChange(now))
        window->RefreshItem(now, nullptr, true);
    if (window->GetSafeHwnd() != nullptr)
        window->Invalidate(true);
}

// Scrolling is needed only after an expansion, when new rows may reach past the edge of the
// window.
void QoRelDispRenderingBase_Tree::ScrollItemIntoView(QoRelDispItem item, bool expanded)
{
    if (expanded)
        EnsureSubtreeVisible(item);
}

// Scrolls so that the item and its visible descendants can be seen, as far as they fit the page.
// Should the render data be missing, both ends fall back on the start of the extent.
void QoRelDispRenderingBase_Tree::EnsureSubtreeVisible(QoRelDispItem item)
{
    const bool vertical = window->IsVertical();
    const RECT extent = GetDisplayExtent();
    LONG head = vertical ? extent.top : extent.left;
    LONG end = head;
    if (QoRelDispRenderItemDataBase* data = FindRenderData(item, false, true, true))
        head = vertical ? data->rect.top : data->rect.left;
    if (QoRelDispRenderItemDataBase* last =
            FindRenderData(window->GetLastVisibleDescendant(item), false, true, true))
        end = vertical ? last->rect.bottom : last->rect.right;
    RECT area;
    window->GetItemAreaRect(area);
    const LONG page = vertical ? area.bottom - area.top : area.right - area.left;
    POINT offset;
    window->GetScrollOffset(offset, false);
    const LONG current = vertical ? offset.y : offset.x;
    LONG position = current;
    // With a page of 300, a subtree from 500 to 900 does not fit, so its head goes to the top at
    // 500. One from 500 to 700 seen from offset 350 ends 50 below the page and needs 400, the
    // smallest scroll that shows its end.
    if (page < end - head)
        position = head;
    else if (current + page < end)
        position = end - page;
    if (position != current)
        window->SetScrollPos(vertical ? SB_VERT : SB_HORZ, position, true);
}
