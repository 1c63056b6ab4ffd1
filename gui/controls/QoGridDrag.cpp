// Drag and drop of rows or columns: the grid as drag source and drop target, the insertion line
// on the grid line before the drop position, and scrolling while the pointer is near an edge.

#include "gui/controls/QoGrid.h"

#include <algorithm>
#include <cstdlib>

// The data of a drag from a grid, rendered by the grid when a target first asks for it.
class QoGridDataSource : public COleDataSource
{
public:
    explicit QoGridDataSource(QoGrid* grid) : m_grid(grid) {}
    BOOL OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block) override
    {
        // A block already supplied by the caller is refused, because this source only hands out
        // memory that RenderData allocates.
        if (formatEtc == nullptr || formatEtc->cfFormat != m_grid->GetClipboardFormat() || block == nullptr ||
            *block != nullptr)
            return FALSE;
        *block = m_grid->RenderData();
        return *block != nullptr ? TRUE : FALSE;
    }

private:
    QoGrid* m_grid;
};

// Keeps the pointer's cursor until the drag really started.
class QoGridDropSource : public COleDropSource
{
public:
    explicit QoGridDropSource(QoGrid* grid) : m_grid(grid) {}
    SCODE GiveFeedback(DROPEFFECT effect) override
    {
        // S_OK tells OLE that the source looks after the cursor itself, so none of the standard
        // drop cursors appears.
        if (!m_grid->GiveDragFeedback())
            return S_OK;
        return COleDropSource::GiveFeedback(effect);
    }

private:
    QoGrid* m_grid;
};

class QoGridDropTarget : public COleDropTarget
{
public:
    explicit QoGridDropTarget(QoGrid* grid) : m_grid(grid) {}
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        // OnDrop is given no key state, so the buttons held on entry are kept for it; by then the
        // release has already happened.
        m_keyState = keyState;
        return m_grid->OnDragEnter(data, keyState, point);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
    {
        return m_grid->OnDragOver(data, keyState, point);
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override
    {
        // The drop goes to the position the last OnDragOver stored, not to one worked out from the
        // drop point, so the data lands where the insertion line stood.
        return m_grid->OnDrop(data, effect, m_keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON),
                              m_grid->m_dropPosition)
                   ? TRUE
                   : FALSE;
    }
    void OnDragLeave(CWnd*) override { m_grid->OnDragLeave(); }

private:
    QoGrid* m_grid;
    DWORD m_keyState = 0;
};

namespace qo_griddrag_detail
{
// Returns a reference, so one loop over both axes can read and write either half of a position;
// true stands for rows.
int32_t& Component(QoGridCellPos& cell, bool vertical)
{
    return vertical ? cell.row : cell.column;
}
} // namespace qo_griddrag_detail

void QoGrid::EnableDragDrop(bool left, bool right)
{
    m_dragLeft = left;
    m_dragRight = right;
    if (left || right)
    {
        if (m_dropTarget == nullptr)
            m_dropTarget = std::make_unique<QoGridDropTarget>(this);
        // Registration needs a window handle; without a window only the target object is made
        // here.
        if (GetSafeHwnd() != nullptr)
            m_dropTarget->Register(this);
        m_dragSelect = false;
    }
    else if (m_dropTarget != nullptr)
        m_dropTarget->Revoke();
}

void QoGrid::OfferDragData(COleDataSource* source)
{
    source->DelayRenderData(CLIPFORMAT(m_clipboardFormat));
}

DROPEFFECT QoGrid::GetAllowedDropEffects()
{
    return DROPEFFECT_COPY | DROPEFFECT_MOVE;
}

COleDataSource* QoGrid::CreateDataSource()
{
    return new QoGridDataSource(this);
}

bool QoGrid::DeleteMovedData()
{
    return DeleteData();
}

// Asked with dropping false on each OnDragOver, where buttons is the whole key state, and once
// more with dropping true from OnDrop, where it holds mouse buttons only. The default takes only
// drags that this grid began.
bool QoGrid::CanAcceptDrop(COleDataObject* data, QoGridCellPos position, DROPEFFECT effect, DWORD buttons,
                           bool dropping)
{
    (void)data;
    (void)position;
    (void)effect;
    (void)buttons;
    (void)dropping;
    return m_dragFromSelf;
}

bool QoGrid::GiveDragFeedback()
{
    if (!m_dropFeedback)
    {
        POINT screen{};
        GetCursorPos(&screen);
        CPoint point(screen);
        ScreenToClient(&point);
        // More than 3 pixels on either axis start the drag: from a press at (100, 50), (103, 47)
        // is still a click and (104, 50) is a drag. From then on m_dropFeedback stays set, so the
        // start is reported once.
        if (std::abs(point.x - m_pressPoint.x) <= 3 && std::abs(point.y - m_pressPoint.y) <= 3)
            return false;
        m_dropFeedback = true;
        OnDragStarted(m_pressCell);
        if (!(m_pressCell == QoGridNoCell))
            DispatchCellMouse(m_pressCell, m_pressOffset, 1, m_pressButton, m_pressFlags);
    }
    return true;
}

// Returns whether the press became a drag, so false leaves it a plain click. effect receives what
// the target did.
bool QoGrid::DoDragDrop(DROPEFFECT& effect)
{
    m_dragFromSelf = true;
    m_droppedOnSelf = false;
    m_dropFeedback = false;
    // The press's own axis: what is dragged and where the insertion line goes.
    m_dropAxis = m_dragAxis;
    QoGridDropSource dropSource(this);
    std::unique_ptr<COleDataSource> source(CreateDataSource());
    if (CanDrag())
        OfferDragData(source.get());
    BeforeDrag();
    effect = source->DoDragDrop(GetAllowedDropEffects(), nullptr, &dropSource);
    // The drag runs a message loop of its own in which the window can be destroyed; nothing may
    // then be drawn or deleted.
    if (GetSafeHwnd() == nullptr)
    {
        m_dragFromSelf = false;
        return true;
    }
    // A move into another target leaves the originals here to delete. A move within the grid was
    // completed by MoveData in OnDrop, and deleting again would lose data.
    if (effect == DROPEFFECT_MOVE && !m_droppedOnSelf)
    {
        DeleteMovedData();
        OnDataChanged();
    }
    bool started = false;
    if (m_dropFeedback)
    {
        DrawResizeTracking();
        m_insertLine[0] = m_insertLine[1] = -1;
        m_dropFeedback = false;
        m_pressPoint = CPoint(-1, -1);
        OnDragFinished(m_pressCell, effect);
        m_pressCell = QoGridNoCell;
        started = true;
    }
    m_dragFromSelf = false;
    return started;
}

bool QoGrid::GetDropAxis(COleDataObject* data)
{
    (void)data;
    return m_orientation;
}

// A drag from elsewhere counts as started on entry. One of the grid's own must first pass the
// distance test in GiveDragFeedback, and until then OnDragOver refuses it.
DROPEFFECT QoGrid::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    if (!m_dragFromSelf)
    {
        m_dropFeedback = true;
        m_dropAxis = GetDropAxis(data);
    }
    m_insertLine[0] = m_insertLine[1] = -1;
    m_lineOffset = -1;
    m_dropPosition = QoGridNoCell;
    return OnDragOver(data, keyState, point);
}

// Gives for each axis the index before which the data goes, from 0 to m_size, where m_size means
// after the last. In a column 80 pixels wide, offset 40 still drops before it and offset 41 drops
// after it.
QoGridCellPos QoGrid::GetDropPosition(CPoint point)
{
    using qo_griddrag_detail::Component;
    QoGridCellPos position;
    for (bool vertical : {false, true})
    {
        int32_t index;
        int offset;
        int32_t& out = Component(position, vertical);
        if (HitTestAxis(vertical, vertical ? point.y : point.x, index, offset, true) && index < m_size[vertical])
        {
            auto [start, endLine] = GetAxisExtent(index, vertical, true, true);
            // Over the fixed header the next index on the screen is the first visible one.
            if (index < 0)
                out = Component(m_firstVisible, vertical);
            else
                out = offset > (endLine - start) / 2 ? index + 1 : index;
        }
        else
            out = m_size[vertical];
    }
    return position;
}

DROPEFFECT QoGrid::GetDropEffect(DWORD keyState)
{
    return (keyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT QoGrid::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    using qo_griddrag_detail::Component;
    m_textTip.Hide(true);
    QoGridCellPos position = GetDropPosition(point);
    const DROPEFFECT effect = GetDropEffect(keyState);
    if (!CanAcceptDrop(data, position, effect, keyState, false) || !m_dropFeedback)
        return DROPEFFECT_NONE;
    const bool axis = m_dropAxis;
    // -1 means no insertion line, and the drop is then refused at the end. An axis without any
    // items has no grid line to use, so the line goes to pixel 1.
    int line = -1;
    if (m_size[axis] == 0)
        line = 1;
    // Near an edge the grid scrolls one column or row for each report of the drag.
    for (bool vertical : {false, true})
    {
        if (!m_autoScroll[vertical] || m_size[vertical] == 0)
            continue;
        const int at = vertical ? point.y : point.x;
        CRect area = GetScrollAreaRect(false, false);
        // From the first ordinary column (row) to the end of the window.
        const int areaStart = vertical ? GetScrollAreaRect(false, true).top : GetScrollAreaRect(true, false).left;
        const int areaEnd = vertical ? area.bottom : area.right;
        QoGridCellPos first = m_firstVisible;
        int32_t& index = Component(first, vertical);
        // With an area from 40 to 400, a pointer before 55 scrolls back and one beyond 385 scrolls
        // forward, until the last index is fully visible.
        if (at < areaStart + 15 && index > 0)
            --index;
        else if (at > areaEnd - 15 && !IsIndexFullyVisible(m_size[vertical] - 1, vertical, true))
            ++index;
        if (!(first == m_firstVisible))
        {
            // The line must go before the content moves under it, and -1 makes the code below draw
            // it afresh. The position is taken again because another cell now lies under the
            // pointer.
            DrawResizeTracking();
            m_insertLine[axis] = -1;
            ScrollTo(first, CPoint(0, 0), true);
            UpdateWindow();
            position = GetDropPosition(point);
        }
    }
    const int32_t dropIndex = Component(position, axis);
    QoGridCellPos firstSelected = GetFirstSelected();
    if (line == -1 && !(firstSelected == QoGridNoCell))
    {
        bool onItself = false;
        // Moving a selection to either of its own edges or between them would change nothing. With
        // rows 3 to 5 selected, drop indexes 3 to 6 show no line. Only the first and last selected
        // cells count, so gaps in between are covered too; a copy is let through.
        if (m_suppressSelfDrop && m_dragFromSelf && effect != DROPEFFECT_COPY)
        {
            QoGridCellPos last = firstSelected;
            for (QoGridCellPos next = GetNextSelected(); !(next == QoGridNoCell); next = GetNextSelected())
                last = next;
            const int32_t from = Component(firstSelected, axis);
            const int32_t to = Component(last, axis) + 1;
            onItself = dropIndex >= from && dropIndex <= to;
        }
        if (!onItself)
        {
            // The line lies at the end of the preceding index, which for drop index 0 is the fixed
            // header's. Without a header nothing precedes it, so pixel 1 is used.
            if (dropIndex == 0 && m_fixed[axis] == 0)
                line = 1;
            else
                line = GetAxisExtent(dropIndex - 1, axis, true, true).second;
            if (!m_autoScroll[axis])
            {
                CRect area = GetScrollAreaRect(false, false);
                line = std::clamp(line, int(axis ? area.top : area.left), int(axis ? area.bottom : area.right) - 1);
            }
        }
    }
    // The first call works on the old line and the second on the new one, so the fields may change
    // only between the two.
    if (line != m_insertLine[axis] || !(position == m_dropPosition))
    {
        DrawResizeTracking();
        m_dropPosition = position;
        m_insertLine[axis] = line;
        DrawResizeTracking();
    }
    return line != -1 ? effect : DROPEFFECT_NONE;
}

void QoGrid::OnDragLeave()
{
    if (m_dropFeedback && m_insertLine[m_dropAxis] != -1)
    {
        DrawResizeTracking();
        m_insertLine[m_dropAxis] = -1;
    }
    // The grid's own drag stays started while the pointer is outside, since it may come back and
    // DoDragDrop reads the flag at the end.
    if (!m_dragFromSelf)
        m_dropFeedback = false;
}

bool QoGrid::OnDrop(COleDataObject* data, DROPEFFECT effect, DWORD buttons, QoGridCellPos position)
{
    // Takes the line away while the cells still lie where it was drawn, before the data changes.
    OnDragLeave();
    const CLIPFORMAT format = CLIPFORMAT(m_clipboardFormat);
    if (data == nullptr || !data->IsDataAvailable(format) || !CanAcceptDrop(data, position, effect, buttons, true))
        return false;
    HGLOBAL block = data->GetGlobalData(format);
    if (block == nullptr)
        return false;
    const bool result = effect == DROPEFFECT_MOVE && m_dragFromSelf ? MoveData(block, position)
                                                                     : InsertData(block, position);
    // GetGlobalData hands over ownership of the block, so it is freed whether or not the insertion
    // succeeded; MoveData and InsertData must not keep it.
    GlobalFree(block);
    if (result)
    {
        if (m_dragFromSelf)
            m_droppedOnSelf = true;
        OnDataChanged();
    }
    return result;
}
