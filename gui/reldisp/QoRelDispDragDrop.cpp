/*
 * Runs drag and drop for the item window, as source and as target. StartDragSelection prepares a
 * rubber-band or item drag, hands a delayed-render data source to the modal OLE loop and tidies up
 * when that loop returns. Meanwhile the drop target forwards enter, over, leave and drop to the
 * window, which scrolls near its edges, expands hovered parents, draws the marker and asks the
 * CanDrop hooks for an answer. Both sides share the window's state, such as rubberBand,
 * dragSource, selection and markerShown. The marker is an inverted figure, so it has to be taken
 * away before the window scrolls or expands under it.
 */
#include "gui/reldisp/QoRelDispDragDrop.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "gui/reldisp/QoRelDispGeometry.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Of one process-wide drag scroll step per 10 ms.
DWORD lastAutoScrollTick = 0;
// Tells "no step yet" from a stored tick of 0, so the first step is never held back.
bool autoScrolled = false;

// The main axis is y when vertical is set and x otherwise: the rectangle {10, 20, 110, 40} starts
// at 20 vertically and at 10 horizontally.
LONG MainStart(const RECT& r, bool vertical)
{
    return vertical ? r.top : r.left;
}

LONG MainEnd(const RECT& r, bool vertical)
{
    return vertical ? r.bottom : r.right;
}

// The cast through unsigned char keeps a byte above 0x7F from being sign-extended into a 0xFFxx
// unit. Callers pass a fixed tag, digits and line ends, so no code page is involved.
void AppendAscii(std::u16string& out, const std::string& text)
{
    for (char c : text)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
}
} // namespace

// Registered once, on first use. Windows gives the same name the same id in each process of a
// session, which is how two programs agree on the format.
CLIPFORMAT QoRelDisp::GetSharedClipFormat()
{
    static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(u"QoRelDispClipFormat UNICODE"));
    return format;
}

// Offered alone during a rubber-band drag. RenderDragData has no case for it, so such a drag does
// not carry the item list under this format.
CLIPFORMAT QoRelDisp::GetSelRectClipFormat()
{
    static const CLIPFORMAT format =
        CLIPFORMAT(RegisterClipboardFormatW(u"QoRelDispClipFormatSelRect UNICODE"));
    return format;
}

// Turning both sides off revokes the target but keeps the object, so a later call can register it
// again. dragEnabled is the gate that StartDragSelection tests first.
void QoRelDisp::EnableDragDrop(bool left, bool right)
{
    dragLeft = left;
    dragRight = right;
    dragEnabled = left || right;
    if (!dragEnabled)
    {
        if (dropTarget != nullptr)
            dropTarget->Revoke();
        return;
    }
    if (dropTarget == nullptr)
        dropTarget = std::make_unique<QoRelDispDropTarget>();
    // The handlers turn a drag away when it is reported for another window than the target's own,
    // so the target learns its window before it is registered.
    dropTarget->SetWindow(this);
    dropTarget->Register(this);
}

// Builds zero-terminated UTF-16 text with one value per line. Window value 4660 with items 7 and 9
// gives the lines RDNAT, 4660, 2, 7 and 9, each ended by CR LF: 22 characters and the terminator,
// 46 bytes. The count lets a reader know how many ids follow. The caller owns the returned block;
// null means the allocation failed.
HGLOBAL QoRelDisp::BuildDragPayload(int64_t windowValue, const std::vector<QoRelDispItem>& items)
{
    std::u16string text;
    AppendAscii(text, "RDNAT\r\n" + std::to_string(windowValue) + "\r\n" +
                          std::to_string(int32_t(items.size())) + "\r\n");
    for (QoRelDispItem item : items)
        AppendAscii(text, std::to_string(int64_t(item)) + "\r\n");
    text.push_back(0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() * sizeof(char16_t));
    if (block == nullptr)
        return nullptr;
    std::memcpy(GlobalLock(block), text.data(), text.size() * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

HGLOBAL QoRelDisp::BuildDragText()
{
    return BuildDragPayload(int64_t(reinterpret_cast<intptr_t>(m_hWnd)), selection);
}

// Answers for the rubber band only. With rubberBandEnabled off it returns no effect, on which
// StartDragSelection gives up before the OLE loop. The band's start is kept in content
// coordinates, and the band itself waits until OnDragOver sees enough movement.
DROPEFFECT QoRelDisp::GetDragEffects(QoRelDispItem, POINT point, POINT)
{
    if (!rubberBandEnabled)
        return DROPEFFECT_NONE;
    rubberBand = true;
    rubberBandStarted = false;
    rubberStart = point;
    return DROPEFFECT_MOVE;
}

// Only promises formats. Nothing is built until a target asks, at which point OnRenderGlobalData
// calls RenderDragData.
void QoRelDisp::PrepareDataSource(COleDataSource* dataSource, QoRelDispItem)
{
    if (dataSource == nullptr)
        return;
    if (rubberBand)
    {
        dataSource->DelayRenderData(GetSelRectClipFormat());
        return;
    }
    if (AreLayersEnabled())
        dataSource->DelayRenderData(GetSharedClipFormat());
    dataSource->DelayRenderData(clipFormat);
}

// Fills only an empty handle, because it always hands out a block of its own and cannot write into
// one the target supplied. The list comes from the selection at the time of the request, not at
// the start of the drag.
bool QoRelDisp::RenderDragData(LPFORMATETC formatEtc, HGLOBAL& block)
{
    if (formatEtc == nullptr || block != nullptr ||
        (formatEtc->cfFormat != clipFormat && formatEtc->cfFormat != GetSharedClipFormat()))
        return false;
    block = BuildDragText();
    return true;
}

// Blocks inside DoDragDrop until the drag ends, so all that follows that call is clean-up. Two
// flags mark the phases: dragStarting holds from the press on, dragSource only once GiveFeedback
// has seen the pointer pass the threshold. The result is true when the loop reports any effect at
// all.
bool QoRelDisp::StartDragSelection(POINT contentPoint, DROPEFFECT& effect)
{
    effect = DROPEFFECT_NONE;
    if (!dragEnabled || editing)
        return false;
    dragStarting = true;
    SetDragSource(false);
    QoRelDispRenderItemDataBase* data = HitTest(contentPoint);
    dragStart = contentPoint;
    // An offset of -1 means "no grab point", which BeginDragImage turns into the middle of the
    // picture. With an item whose left edge is at 100, a press at 112 gives an x offset of 12.
    POINT grabOffset{-1, -1};
    const QoRelDispItem item = data != nullptr ? data->item : 0;
    if (dropTarget != nullptr && dropTarget->IsEnabled() && data != nullptr)
        grabOffset = POINT{contentPoint.x - data->rect.left, contentPoint.y - data->rect.top};
    // Has to run before the data source is filled: it may set rubberBand, which decides both the
    // formats offered and whether a picture is added.
    const DROPEFFECT effects = GetDragEffects(item, contentPoint, grabOffset);
    QoRelDispDropSource dropSource(this);
    QoRelDispDataSource dataSource(this);
    if (effects == DROPEFFECT_NONE)
    {
        dragStarting = false;
        return false;
    }
    PrepareDataSource(&dataSource, item);
    if (dropTarget != nullptr && !rubberBand)
        dropTarget->AddDragImage(&dataSource, grabOffset);
    // The drop must fire on the release of the button that began the drag. Any other value of
    // lastButton counts as the left button.
    dropSource.m_dwButtonDrop = lastButton == MK_RBUTTON   ? MK_RBUTTON
                                : lastButton == MK_MBUTTON ? MK_MBUTTON
                                                           : MK_LBUTTON;
    effect = dataSource.DoDragDrop(effects, nullptr, &dropSource);
    // Here the source takes its own items out; the null block tells this call from the one in
    // MoveDroppedItems, which passes the dropped data.
    if (effect == DROPEFFECT_MOVE)
        RemoveDraggedItems(nullptr, false, 0);
    if (dragSource)
        dragStart = POINT{-1, -1};
    else if (m_hWnd != nullptr)
    {
        // The drag never started: the loop took the release, which the window still waits for.
        UINT message = 0;
        if (lastButton == MK_LBUTTON)
            message = WM_LBUTTONUP;
        else if (lastButton == MK_RBUTTON)
            message = WM_RBUTTONUP;
        else if (lastButton == MK_MBUTTON)
            message = WM_MBUTTONUP;
        if (message != 0)
        {
            POINT cursor{0, 0};
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            WPARAM keys = 0;
            if (::GetKeyState(VK_CONTROL) < 0)
                keys |= MK_CONTROL;
            if (::GetKeyState(VK_SHIFT) < 0)
                keys |= MK_SHIFT;
            // Posted rather than sent, so the release is handled from the message loop and not in
            // the middle of this clean-up. WORD keeps the low 16 bits: a cursor at x -5 packs as
            // 0xFFFB and reads back as -5 when taken as a signed short.
            PostMessage(message, keys, LPARAM(uint32_t(WORD(cursor.x)) | (uint32_t(WORD(cursor.y)) << 16)));
        }
    }
    // The screen keeps inverted figures across paints here: they are taken away before the repaint.
    HideDropMarker();
    QoDropWindowOverlay(this);
    rubberBand = false;
    HideDragOverTip();
    if (dragSource)
        SetDragSource(false);
    dragStarting = false;
    // Called after SetDragSource(false) and the reset of dragStarting, so the hook sees a window
    // that is no longer dragging.
    OnDragFinished(effect != DROPEFFECT_NONE);
    Invalidate(true);
    return effect != DROPEFFECT_NONE;
}

// Takes off the scroll position and makes room for a scroll bar on the left. Content point (120,
// 300) with scroll positions 20 and 250 and a left bar 17 wide becomes client point (117, 50).
POINT QoRelDisp::ToClient(POINT content) const
{
    return POINT{content.x - GetScrollPos(SB_HORZ) + GetLeftScrollBarWidth(),
                 content.y - GetScrollPos(SB_VERT)};
}

// The strips along both main-axis edges of an item count as the gap beside it. For a vertical item
// from 100 to 120 with a margin of 4, positions below 104 and from 116 on are "between", while 104
// to 115 are on the item. OnDragOver and the target's OnDrop both ask here, so feedback and drop
// agree.
bool QoRelDisp::IsBetweenPoint(const QoRelDispRenderItemDataBase* data, POINT content) const
{
    if (data == nullptr || !dropBetween)
        return false;
    const RECT r = QoRelDispNormalized(data->rect);
    const LONG pos = vertical ? content.y : content.x;
    return pos < MainStart(r, vertical) + dropEdgeMargin || pos >= MainEnd(r, vertical) - dropEdgeMargin;
}

DROPEFFECT QoRelDisp::OnDragEnter(COleDataObject*, DWORD, POINT)
{
    // A drag over a document that is not the active one brings its frame to the front, so that the
    // user sees where the drop lands.
    if (activateOnDragEnter)
        if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
        {
            CMDIChildWnd* frame = nullptr;
            for (CWnd* w = GetParent(); w != nullptr && frame == nullptr; w = w->GetParent())
                frame = dynamic_cast<CMDIChildWnd*>(w);
            // Only a child frame of this very main frame is activated, and only when it is not
            // active yet.
            if (frame != nullptr && frame->GetMDIFrame() == main && main->MDIGetActive() != frame)
            {
                main->MDIActivate(frame);
                // Painted at once, so the frame is complete before the drag picture starts to move
                // over it.
                frame->UpdateWindow();
            }
        }
    // No hook has been asked yet; OnDragOver settles which effect holds.
    return DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
}

// Sets rubberStart, the fixed end of the marker, in client coordinates. An axis direction of -1
// swaps start and end edge. A negative crossShift means the middle of the other axis. For a
// vertical item {10, 20, 110, 40} and its end edge, -1 gives content point (60, 40) and 6 gives
// (16, 40). With no object it returns false and leaves rubberStart alone, so callers can try
// another lookup.
bool QoRelDisp::AnchorAt(QoRelDispRenderItemDataBase* object, bool endEdge, int crossShift)
{
    if (object == nullptr)
        return false;
    const RECT r = QoRelDispNormalized(object->rect);
    const int direction = GetAxisDirection(vertical ? 1 : 0);
    const bool useEnd = direction == -1 ? !endEdge : endEdge;
    const LONG main = useEnd ? MainEnd(r, vertical) : MainStart(r, vertical);
    POINT p{};
    if (crossShift < 0)
        p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    else
        p = vertical ? POINT{r.left + crossShift, r.top} : POINT{r.left, r.top + crossShift};
    (vertical ? p.y : p.x) = main;
    rubberStart = ToClient(p);
    return true;
}

// Works in a fixed order: scroll and expand, place the marker's anchor, then answer for the rubber
// band, the item under the pointer or the gap between two items. The first case that applies
// returns.
DROPEFFECT QoRelDisp::OnDragOver(COleDataObject* data, DWORD keyState, POINT point)
{
    HideTipsSoftly();
    AutoScrollNearEdge(point);
    if (hoverExpand)
        HoverExpand(point);
    // Converted and hit-tested only now, because the scroll or the expansion above may have put
    // another item under the pointer.
    const POINT content = ToContent(point);
    QoRelDispRenderItemDataBase* over = HitTest(content);
    // True when the target has already moved the picture in this round; the branches below then
    // leave it alone.
    const bool moved = dropTarget != nullptr && dropTarget->IsMoved();
    if (over == nullptr)
    {
        if (markerShown)
            HideDropMarker();
    }
    else if (content.x != rubberCurrent.x || content.y != rubberCurrent.y)
    {
        if (markerShown)
            HideDropMarker();
        if (rubberBand)
            rubberCurrent = content;
        else
        {
            bool anchored = false;
            // A child hangs from the end edge of its parent, an item without a parent from its own
            // start edge.
            if (over->parentItem != 0)
                anchored = AnchorAt(FindRenderData(over->parentItem, true, true, true), true, -1);
            else
                anchored = AnchorAt(FindRenderData(over->item, true, true, true), false, -1);
            // The second lookup runs when the first finds nothing to anchor to. Its shift grows
            // with the zoom: 6 at zoom 1, since (9 + 3) * 0.5 is 6, and 10 at zoom 2, where 10.5
            // is cut down.
            if (!anchored)
            {
                const QoRelDispItem of = over->parentItem != 0 ? over->parentItem : over->item;
                anchored = AnchorAt(FindRenderData(of, false, true, true), true, int((zoom * 9 + 3) * 0.5));
            }
            if (anchored)
                rubberCurrent = point;
        }
    }

    if (rubberBand)
    {
        rubberCurrent = content;
        if (!rubberBandStarted)
        {
            // Both axes must pass the threshold here, while in GiveFeedback one is enough. With a
            // threshold of 4, a pull of 10 by 3 does not start the band and the selection stays as
            // it was.
            if (std::abs(rubberCurrent.x - rubberStart.x) > dragThreshold &&
                std::abs(rubberCurrent.y - rubberStart.y) > dragThreshold)
            {
                // Ctrl together with ctrlMultiSelect keeps the earlier selection, which then
                // becomes the base of the band through the snapshot.
                if (!((keyState & MK_CONTROL) != 0 && ctrlMultiSelect))
                    DeselectAll();
                rubberBandSnapshot = selection;
                rubberBandStarted = true;
            }
            else
                return DROPEFFECT_MOVE;
        }
        if (!markerShown)
        {
            renderingBase->DrawRubberBand(nullptr);
            markerShown = true;
        }
        const RECT band =
            QoRelDispNormalized(RECT{rubberStart.x, rubberStart.y, rubberCurrent.x, rubberCurrent.y});
        const std::vector<QoRelDispItem> before = selection;
        // Each move starts again from the snapshot, so items the band has shrunk away from fall
        // out. With snapshot {3}, if the band adds 5 and 6 and later only 5, the selection goes
        // from {3, 5, 6} to {3, 5} and 6 is reported as deselected.
        selection = rubberBandSnapshot;
        renderingBase->SelectItemsInRect(band);
        // IsSameSelection empties its argument, so it gets a copy; before is still needed for the
        // two loops below.
        std::vector<QoRelDispItem> compare = before;
        if (!IsSameSelection(compare))
            Invalidate(true);
        // The loops run over copies, so a hook that changes the selection does not disturb them.
        const std::vector<QoRelDispItem> after = selection;
        for (QoRelDispItem item : after)
            if (std::find(before.begin(), before.end(), item) == before.end())
                OnItemSelected(item);
        for (QoRelDispItem item : before)
            if (std::find(after.begin(), after.end(), item) == after.end())
                OnItemDeselected(item);
        return DROPEFFECT_MOVE;
    }

    const bool between = IsBetweenPoint(over, content);
    // Both drop cases require dragSource. Without it, a drag other than the rubber band gets no
    // effect at the end of this method.
    if (over != nullptr && dragSource && dropOnItems && !between)
    {
        if (!moved)
            MoveDragImage(point);
        // The hooks answer yes or no; yes is the first effect, a copy.
        return CanDropOnItem(data, keyState, over->item, point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    if (dragSource && dropBetween)
    {
        QoRelDispRenderItemDataBase* before = nullptr;
        QoRelDispRenderItemDataBase* after = nullptr;
        renderingBase->FindInsertPosition(before, after, content);
        if (before != nullptr || after != nullptr)
        {
            // The line starts at the parent of the following item. Over empty space it starts at
            // the parent of the preceding item instead, unless that preceding item is itself the
            // parent already found.
            QoRelDispItem anchor = after != nullptr ? after->parentItem : 0;
            if (over == nullptr && before != nullptr && before->item != anchor)
                anchor = before->parentItem;
            if (anchor != 0 && AnchorAt(FindRenderData(anchor, true, true, true), true, -1))
                rubberCurrent = point;
            LONG gap = 0;
            // The gap lies one unit before the following item or, failing that, on the end edge of
            // the preceding one: a following item that starts at 80 gives 79, a lone preceding
            // item that ends at 80 gives 80. When both are the same item, its end edge counts.
            if ((after != nullptr && before != nullptr && after->item != before->item) ||
                (after != nullptr && before == nullptr))
                gap = MainStart(QoRelDispNormalized(after->rect), vertical) - 1;
            else
                gap = MainEnd(QoRelDispNormalized(before->rect), vertical);
            // Only the main-axis coordinate is replaced; the other one keeps its value.
            const POINT gapClient = ToClient(vertical ? POINT{0, gap} : POINT{gap, 0});
            (vertical ? rubberCurrent.y : rubberCurrent.x) = vertical ? gapClient.y : gapClient.x;
            if (!moved)
                MoveDragImage(point);
            // Drawn again from scratch: an inverted figure drawn twice would vanish.
            if (markerShown)
                HideDropMarker();
            renderingBase->DrawRubberBand(nullptr);
            markerShown = true;
            // Id 0 tells the hook that there is no item on that side.
            return CanDropBetween(data, keyState, before != nullptr ? before->item : 0,
                                  after != nullptr ? after->item : 0, point)
                       ? DROPEFFECT_COPY
                       : DROPEFFECT_NONE;
        }
    }
    if (!moved)
        MoveDragImage(point);
    return DROPEFFECT_NONE;
}

void QoRelDisp::OnDragLeave()
{
    HideDropMarker();
    HideDragOverTip();
}

// With between set, item and nextItem are the two neighbours of the gap; otherwise item is the one
// dropped on, or 0 for none. The block from GetGlobalData belongs to this method and is freed at
// the end, so the helpers must not keep it.
bool QoRelDisp::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, DWORD, POINT point, bool between,
                       QoRelDispItem item, QoRelDispItem nextItem)
{
    HideDropMarker();
    if (data == nullptr || !data->IsDataAvailable(clipFormat))
        return false;
    HGLOBAL block = data->GetGlobalData(clipFormat);
    const bool done = dropEffect == DROPEFFECT_MOVE
                          ? MoveDroppedItems(block, between, item, nextItem, point)
                          : InsertDroppedItems(block, between, item, nextItem, point);
    GlobalFree(block);
    return done;
}

bool QoRelDisp::MoveDroppedItems(HGLOBAL block, bool between, QoRelDispItem item, QoRelDispItem nextItem,
                                 POINT point)
{
    // Removal comes first, and a refusal ends the move before anything is inserted.
    if (!RemoveDraggedItems(block, between, item))
        return false;
    return InsertDroppedItems(block, between, item, nextItem, point);
}

// Drawing the inverted figure a second time takes it away. markerShown therefore has to be exact:
// drawing while nothing is shown would put a marker up instead.
void QoRelDisp::HideDropMarker()
{
    if (!markerShown)
        return;
    renderingBase->DrawRubberBand(nullptr);
    markerShown = false;
}

void QoRelDisp::HideDragOverTip()
{
    if (dragOverTip != nullptr)
        dragOverTip->HideTip(true);
}

void QoRelDisp::MoveDragImage(POINT clientPoint)
{
    if (dropTarget != nullptr)
        dropTarget->MoveDragImage(clientPoint);
}

// Scrolls by up to 15 units for each axis whose edge is near, and tells whether anything moved.
// The position is always clamped to the range of the scroll bar.
bool QoRelDisp::AutoScrollNearEdge(POINT clientPoint)
{
    RECT area;
    GetItemAreaRect(area);
    if (!QoRelDispPtInRect(area, clientPoint))
        return false;
    const DWORD now = GetTickCount();
    // GetTickCount wraps to 0 after about 49.7 days. A tick below the stored one lets the step
    // through, so scrolling does not stall then.
    if (autoScrolled && now >= lastAutoScrollTick && now - lastAutoScrollTick <= 10)
        return false;
    lastAutoScrollTick = now;
    autoScrolled = true;
    constexpr int kEdge = 15;
    bool movedAny = false;
    bool imageHidden = false;
    for (int axis : {SB_HORZ, SB_VERT})
    {
        if (!(axis == SB_HORZ ? hDragScroll : vDragScroll) || !IsScrollBarShown(axis))
            continue;
        SCROLLINFO info;
        GetScrollInfo(axis, info);
        const LONG at = axis == SB_HORZ ? clientPoint.x : clientPoint.y;
        const LONG start = axis == SB_HORZ ? area.left : area.top;
        const LONG end = axis == SB_HORZ ? area.right : area.bottom;
        // In an area from 0 to 200 with position 100, a pointer at 8 gives 85 and one at 190 gives
        // 115. With nMax 299 and a page of 100 the last position is 200, so from 190 the step ends
        // at 200 rather than 205.
        int position = info.nPos;
        if (at < start + kEdge && info.nPos > info.nMin)
            position = std::max(info.nMin, info.nPos - kEdge);
        else if (at >= end - kEdge && info.nPos + int(info.nPage) <= info.nMax)
            position = std::min(info.nPos + kEdge, info.nMax - std::max(int(info.nPage) - 1, 0));
        if (position == info.nPos)
            continue;
        // Marker and picture lie on the window's pixels, so both go before the scroll, which could
        // carry traces of them along.
        HideDropMarker();
        if (dropTarget != nullptr && dropTarget->IsVisible())
        {
            dropTarget->HideDragImage();
            imageHidden = true;
        }
        SetScrollPos(axis, position, true);
        movedAny = true;
    }
    if (movedAny)
    {
        if (embedded)
            OnEmbeddedScrolled();
        // The window is painted in full before the picture returns, because the picture has to lie
        // over finished pixels.
        Invalidate(true);
        UpdateWindow();
        if (imageHidden)
            dropTarget->ShowDragImage();
    }
    return movedAny;
}

// The first call over an item notes it and the time; a later call over the same item expands it
// once more than 1000 ms have passed. Noted at tick 5000, it opens from tick 6001 on. Moving to
// another item or to empty space starts over.
bool QoRelDisp::HoverExpand(POINT clientPoint)
{
    QoRelDispRenderItemDataBase* data = HitTest(ToContent(clientPoint));
    const QoRelDispItem item = data != nullptr ? data->item : 0;
    const DWORD now = GetTickCount();
    if (item != 0 && item == hoverCandidate)
    {
        // The unsigned subtraction stays right when the tick counter wraps between the two
        // readings.
        if (!HasChildren(item) || IsItemExpanded(item) || hoverSince == DWORD(-1) || now - hoverSince <= 1000)
            return false;
        const bool images = dropTarget != nullptr && dropTarget->IsVisible();
        if (images)
            dropTarget->HideDragImage();
        HideDropMarker();
        SetItemExpanded(item, true);
        RelayoutAll(nullptr);
        Invalidate(true);
        UpdateWindow();
        if (images)
            dropTarget->ShowDragImage();
        // Cleared so that the next call has to note an item afresh.
        hoverCandidate = 0;
        return true;
    }
    hoverCandidate = item;
    hoverSince = now;
    return false;
}

// Compares without regard to order, so {3, 5} equals {5, 3}. It relies on each id standing only
// once in a list, as it checks the size and one direction. The argument is emptied whatever the
// result.
bool QoRelDisp::IsSameSelection(std::vector<QoRelDispItem>& other)
{
    bool same = other.size() == selection.size();
    for (size_t i = 0; same && i < other.size(); ++i)
        same = std::find(selection.begin(), selection.end(), other[i]) != selection.end();
    other.clear();
    return same;
}

void QoRelDisp::HideTipsSoftly()
{
    if (hoverTip != nullptr)
        hoverTip->HideTip(false);
    if (dragOverTip != nullptr)
        dragOverTip->HideTip(false);
}

// --- the drop target ---

QoRelDisp* QoRelDispDropTarget::GetRelDisp() const
{
    // No window and a window of another kind both come out as null, which is why the callers test
    // the result.
    return dynamic_cast<QoRelDisp*>(window);
}

// False also covers a missing window. RenderDragImage stores the answer as the block's
// transparency flag.
bool QoRelDispDropTarget::GetTransparentColor(COLORREF& out)
{
    QoRelDisp* w = GetRelDisp();
    return w != nullptr && w->GetDragImageTransparentColor(out);
}

void QoRelDispDropTarget::GetDragRect(RECT& out)
{
    // Cleared first, so without a window the rectangle is empty and CreateDragBitmap makes no
    // bitmap.
    out = RECT{};
    if (QoRelDisp* w = GetRelDisp())
        w->GetDragImageRect(out);
}

bool QoRelDispDropTarget::DrawDragImage(CDC* dc, const RECT& rect)
{
    QoRelDisp* w = GetRelDisp();
    return w != nullptr && w->DrawDragImageContent(dc, rect);
}

void QoRelDispDropTarget::AdjustHotSpot(POINT& point)
{
    if (QoRelDisp* w = GetRelDisp())
        w->AdjustDragImageHotSpot(point);
}

DROPEFFECT QoRelDispDropTarget::OnDragEnter(CWnd* target, COleDataObject* data, DWORD keys, CPoint point)
{
    QoRelDisp* w = GetRelDisp();
    if (w == nullptr || target != w)
        return DROPEFFECT_NONE;
    // OnDrop is not handed the keys, so it works with those stored here on entry.
    keyState = keys;
    currentPoint = lastPoint = point;
    // The picture draws over a finished paint.
    w->CWnd::RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    BeginDragImage(data);
    moved = false;
    return w->OnDragEnter(data, keys, point);
}

DROPEFFECT QoRelDispDropTarget::OnDragOver(CWnd* target, COleDataObject* data, DWORD keys, CPoint point)
{
    QoRelDisp* w = GetRelDisp();
    if (w == nullptr || target != w)
        return DROPEFFECT_NONE;
    // Until GiveFeedback has turned the press into a drag, the window refuses its own data, so a
    // slight movement neither scrolls nor expands anything.
    if (w->IsDragStarting() && !w->IsDragSource())
        return DROPEFFECT_NONE;
    // MoveDragImage sets this flag. Clearing it for each call lets the steps before, inside and
    // after the window's OnDragOver see whether the picture has already followed.
    moved = false;
    currentPoint = point;
    if (w->MoveImageBeforeDragOver(point, lastPoint, keys))
        MoveDragImage(point);
    const DROPEFFECT result = w->OnDragOver(data, keys, point);
    if (!moved && w->MoveImageAfterDragOver(point, lastPoint))
        MoveDragImage(point);
    lastPoint = point;
    return result;
}

BOOL QoRelDispDropTarget::OnDrop(CWnd* target, COleDataObject* data, DROPEFFECT dropEffect, CPoint point)
{
    // The picture goes first, before the drop changes the window under it.
    EndDragImage();
    QoRelDisp* w = GetRelDisp();
    if (w == nullptr || target != w)
        return FALSE;
    const POINT content = w->ToContent(point);
    QoRelDispRenderItemDataBase* over = w->HitTest(content);
    bool between = false;
    QoRelDispItem item = 0;
    QoRelDispItem nextItem = 0;
    bool accepted = false;
    // The place is worked out anew from the drop point. If the item does not accept, the gap is
    // tried; if that fails too, the window's OnDrop is still called, with item 0 and between
    // false.
    if (over != nullptr && w->dropOnItems && !w->IsBetweenPoint(over, content) &&
        w->CanDropOnItem(data, keyState, over->item, point))
    {
        item = over->item;
        accepted = true;
    }
    if (!accepted && w->dropBetween)
    {
        QoRelDispRenderItemDataBase* before = nullptr;
        QoRelDispRenderItemDataBase* after = nullptr;
        w->GetRenderingBase()->FindInsertPosition(before, after, content);
        const QoRelDispItem b = before != nullptr ? before->item : 0;
        const QoRelDispItem a = after != nullptr ? after->item : 0;
        if ((before != nullptr || after != nullptr) && w->CanDropBetween(data, keyState, b, a, point))
        {
            between = true;
            item = b;
            nextItem = a;
        }
    }
    return w->OnDrop(data, dropEffect, keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), point, between,
                     item, nextItem)
               ? TRUE
               : FALSE;
}

void QoRelDispDropTarget::OnDragLeave(CWnd* target)
{
    EndDragImage();
    if (QoRelDisp* w = GetRelDisp(); w != nullptr && target == w)
        w->OnDragLeave();
}

BOOL QoRelDispDataSource::OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block)
{
    if (window == nullptr || block == nullptr)
        return FALSE;
    // RenderDragData returns true even when the allocation failed, so the handle is tested as
    // well.
    return window->RenderDragData(formatEtc, *block) && *block != nullptr ? TRUE : FALSE;
}

// Called by the OLE loop as the drag goes on; this is where a press becomes a drag. dragStart is
// in content coordinates, so the scroll offset is added to the cursor. With start (100, 300),
// cursor (104, 52) and offset (0, 250) the distance is 4 by 2, and a threshold of 3 is passed
// because one axis is enough.
SCODE QoRelDispDropSource::GiveFeedback(DROPEFFECT effect)
{
    if (!window->IsDragSource() && window->GetSafeHwnd() != nullptr)
    {
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        window->ScreenToClient(&cursor);
        POINT offset;
        window->GetScrollOffset(offset, true);
        const LONG dx = cursor.x + offset.x - window->dragStart.x;
        const LONG dy = cursor.y + offset.y - window->dragStart.y;
        if (std::abs(dx) > window->dragThreshold || std::abs(dy) > window->dragThreshold)
            window->SetDragSource(true);
    }
    // S_OK tells OLE that the source looks after the cursor itself, so the pointer does not change
    // before the drag has begun.
    if (!window->IsDragSource())
        return S_OK;
    if (window->GiveDragFeedback(effect))
        return S_OK;
    return COleDropSource::GiveFeedback(effect);
}
