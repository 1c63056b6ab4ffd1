/*
 * Records the parts of an item as cells during layout and later draws, hit-tests and queries them
 * from that record. Each adder picks a content type and calls AddCell, which loads a shared
 * element, measures it, fills the cell and widens the caller's extent. DrawItem then walks the
 * cells and DrawCell reloads the element from each, while the queries go through FindRenderDataOf
 * and FindCell. The runs of a rich cell must be set before its adder is called. scratchText is one
 * buffer shared by layout, drawing and queries, so its content lasts only until its next use.
 */
#include "rdf/views/QoRelDispItemViewBase_Buffered.h"

#include <algorithm>

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"

namespace
{
void OffsetBy(RECT& r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Rectangles that merely touch do not meet: with a.right 10 and b.left 10 the result is 10 to 10,
// which has no width, so this returns false. The out rectangle is written even then.
bool Intersect(RECT& out, const RECT& a, const RECT& b)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}
} // namespace

// --- cell ---

void QoRelDispItemViewBase_Buffered_RenderData_Cell::Clear()
{
    // Only the content goes; id, type, element, sizes, rectangles and font stay as they were, and
    // AddCell overwrites them right afterwards.
    text.Clear();
    runs.clear();
    handle = 0;
}

QoString QoRelDispItemViewBase_Buffered_RenderData_Cell::GetText() const
{
    if (HasTextContent())
        return text;
    if (type == QO_CELL_RICHTEXT)
    {
        QoString joined;
        // The runs are joined in order without a separator, so "ab" and "cd" give "abcd".
        for (const QoRelDispTextRun& run : runs)
            joined.Append(run.text);
        return joined;
    }
    return QoString();
}

// --- render data ---

QoRelDispItemViewBase_Buffered_RenderData::QoRelDispItemViewBase_Buffered_RenderData(
    QoRelDispItem key, QoRelDispItemViewBase_Buffered* view, QoRelDispItem parent, int32_t cellCount)
    : cells(size_t(std::max(cellCount, 0))), bufferedView(view)
{
    // The cells already exist at this point. A negative cellCount was raised to 0 first, because
    // converted to size_t it would ask for an enormous vector. Fresh cells have no element, so
    // DrawItem skips them until an adder fills them.
    Init(key, view, parent, false);
}

// Drawing goes back to the view through its virtual DrawItem, so a subclass can paint around the
// cells. Without a view nothing is drawn.
void QoRelDispItemViewBase_Buffered_RenderData::Draw(CDC* dc, POINT scrollOffset, const RECT* clip,
                                                     bool visible)
{
    if (itemView != nullptr)
        itemView->DrawItem(dc, this, scrollOffset, clip, visible);
}

void QoRelDispItemViewBase_Buffered_RenderData::MoveTo(POINT position, POINT anchor)
{
    QoRelDispRenderItemDataBase::MoveTo(position, anchor);
}

// The cells and both points hold absolute positions, not offsets from the item, so each must shift
// by the same amount as the item's own rectangle. A position field added to the render data or to
// the cell has to be shifted here too.
void QoRelDispItemViewBase_Buffered_RenderData::MoveBy(LONG dx, LONG dy)
{
    QoRelDispRenderItemDataBase::MoveBy(dx, dy);
    point1.x += dx;
    point1.y += dy;
    point2.x += dx;
    point2.y += dy;
    for (Cell& cell : cells)
    {
        OffsetBy(cell.elementRect, dx, dy);
        OffsetBy(cell.hitRect, dx, dy);
    }
}

QoRelDispItemViewBase_Buffered_RenderData::Cell*
QoRelDispItemViewBase_Buffered_RenderData::FindCell(const QoRelDispCell& id)
{
    // The "no cell" id is turned away before the search, so it cannot match a cell that still
    // carries it.
    if (id == kQoRelDispNoCell)
        return nullptr;
    for (Cell& cell : cells)
        if (cell.id == id)
            return &cell;
    return nullptr;
}

const QoRelDispItemViewBase_Buffered_RenderData::Cell*
QoRelDispItemViewBase_Buffered_RenderData::FindCell(const QoRelDispCell& id) const
{
    // The cast is sound because the other overload changes nothing, and the result is const again
    // on return.
    return const_cast<QoRelDispItemViewBase_Buffered_RenderData*>(this)->FindCell(id);
}

// Only grows, never shrinks. Growing may move the vector's storage, so Cell pointers and
// references taken earlier must be fetched again after this call.
void QoRelDispItemViewBase_Buffered_RenderData::EnsureCells(int32_t count)
{
    if (count > GetCellCount())
        cells.resize(size_t(count));
}

// --- item view ---

QoRelDispItemViewBase_Buffered::QoRelDispItemViewBase_Buffered(QoRelDispItemDataSource* source)
    : QoRelDispItemViewBase(source)
{
}

QoRelDispItemViewBase_Buffered::~QoRelDispItemViewBase_Buffered()
{
    pendingRuns.clear();
}

// The owner test comes before the downcast: data laid out by a different view may be of another
// type, and its cells would not belong to this one. Callers must expect null.
QoRelDispItemViewBase_Buffered::RenderData*
QoRelDispItemViewBase_Buffered::FindRenderDataOf(QoRelDispItem item) const
{
    if (dataSource == nullptr || item == 0)
        return nullptr;
    QoRelDispRenderItemDataBase* data = dataSource->FindRenderData(item, false, false, false);
    if (data == nullptr || data->itemView != this)
        return nullptr;
    return static_cast<RenderData*>(data);
}

// A subclass that needs more data per item overrides this and returns a type derived from
// RenderData, which the casts in this class rely on.
QoRelDispItemViewBase_Buffered::RenderData*
QoRelDispItemViewBase_Buffered::CreateRenderData(QoRelDispItem key, QoRelDispItem parent, int32_t cellCount)
{
    return new RenderData(key, this, parent, cellCount);
}

void QoRelDispItemViewBase_Buffered::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset,
                                              const RECT* clip, bool visible)
{
    if (!visible || data == nullptr || dc == nullptr)
        return;
    // The cast is unchecked, so data must be a RenderData. Cells are painted in index order, so a
    // later cell covers an earlier one, which agrees with the choice made in GetCellAt.
    auto* buffered = static_cast<RenderData*>(data);
    for (Cell& cell : buffered->cells)
        if (cell.element != nullptr)
            DrawCell(dc, buffered, cell, scrollOffset, clip, buffered->flags);
}

void QoRelDispItemViewBase_Buffered::DrawCell(CDC* dc, RenderData* data, Cell& cell, POINT origin,
                                              const RECT* clip, uint32_t flags)
{
    if (cell.element == nullptr || dc == nullptr || data == nullptr)
        return;
    RECT r = cell.elementRect;
    // Turns content coordinates into drawing coordinates: a left edge of 120 with an origin of 100
    // is drawn at 20. The copy r is shifted, so the stored rectangle stays independent of
    // scrolling.
    OffsetBy(r, -origin.x, -origin.y);
    // Cells wholly outside the clip are skipped, except when printing, where the clip is ignored
    // and each cell is drawn.
    if (clip != nullptr && dc->IsPrinting() == FALSE)
    {
        RECT meet;
        if (!Intersect(meet, r, *clip))
            return;
    }
    QoRelDispBasisGuiElement* element = cell.element;
    // One element can serve many cells, so it has to be pointed at this item and cell before it
    // receives the value and draws.
    element->Attach(data->item, cell.id);
    switch (cell.type)
    {
    case QO_CELL_TEXT:
    case QO_CELL_COMBO:
    case QO_CELL_CHECKBOX:
        element->SetValueOverride(QoRelDispTextValue(cell.text.c_str()));
        break;
    case QO_CELL_RICHTEXT:
        // The joined text is put in a member because the element gets a bare character pointer,
        // which must stay valid until Draw below has run.
        scratchText = cell.GetText();
        element->SetValueOverride(QoRelDispTextValue(scratchText.c_str()));
        break;
    default:
        element->SetValueOverride(QoRelDispCellValue(cell.handle));
        break;
    }
    if (cell.font != nullptr)
        element->SetFontOverride(cell.font);
    if ((flags & 1) != 0)
        element->SetTextColorOverride(cell.textColor);
    element->Draw(r, dc, true);
    element->Attach(data->item, cell.id);
}

// Data built by this view is used directly; otherwise the item's data is looked up. The point is
// compared with unscrolled rectangles, so it must be in content coordinates.
QoRelDispCell QoRelDispItemViewBase_Buffered::GetCellAt(QoRelDispItem item, QoRelDispRenderItemDataBase* data,
                                                        POINT point)
{
    QoRelDispCell found = GetNoCell();
    RenderData* buffered =
        data != nullptr && data->itemView == this ? static_cast<RenderData*>(data) : FindRenderDataOf(item);
    if (buffered == nullptr)
        return found;
    // The loop does not stop at the first hit: if cells 0 and 3 both contain the point, 3 is
    // returned, the one painted on top.
    for (const Cell& cell : buffered->cells)
        if (cell.id != kQoRelDispNoCell && cell.type > 0 && QoRelDispPtInRect(cell.hitRect, point))
            found = cell.id;
    return found;
}

int QoRelDispItemViewBase_Buffered::GetCellKind(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    // A cell not yet filled has type -1 and is reported as 0, the same answer as for an unknown
    // id.
    return cell != nullptr && cell->type > 0 ? cell->type : 0;
}

QoRelDispCellValue QoRelDispItemViewBase_Buffered::GetCellValue(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    if (cell == nullptr)
        return QoRelDispTextValue(u"");
    if (cell->HasTextContent())
        return QoRelDispTextValue(cell->text.c_str());
    if (cell->type == QO_CELL_RICHTEXT)
    {
        // The buffer behind this result is the shared member, so the next rich text drawn or
        // queried overwrites it. Use the value before making another such call.
        scratchText = cell->GetText();
        return QoRelDispTextValue(scratchText.c_str());
    }
    return QoRelDispCellValue(cell->handle);
}

QoString QoRelDispItemViewBase_Buffered::GetCellText(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    if (cell == nullptr)
        return QoString();
    scratchText = cell->GetText();
    return scratchText;
}

// Gives the rectangle including margins, in content coordinates; an unknown item or cell yields an
// all-zero rectangle.
RECT QoRelDispItemViewBase_Buffered::GetCellRect(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    return cell != nullptr ? cell->elementRect : RECT{};
}

CFont* QoRelDispItemViewBase_Buffered::GetCellFont(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    // A cell without its own font, such as an icon, falls back to the view's font, so the result
    // is never null.
    return cell != nullptr && cell->font != nullptr ? cell->font : &font;
}

COLORREF QoRelDispItemViewBase_Buffered::GetCellTextColor(QoRelDispItem item, const QoRelDispCell& id)
{
    RenderData* data = FindRenderDataOf(item);
    const Cell* cell = data != nullptr ? data->FindCell(id) : nullptr;
    // Reading data->flags needs no null test of its own, because a cell can only have been found
    // through non-null data.
    return cell != nullptr && (data->flags & 1) != 0 ? cell->textColor : 0;
}

void QoRelDispItemViewBase_Buffered::OnItemContentChanged(QoRelDispItem item, bool quiet)
{
    if (!quiet && dataSource != nullptr)
        dataSource->RefreshItem(item, nullptr, true);
}

COLORREF QoRelDispItemViewBase_Buffered::GetCellBackColor(QoRelDispItem item, bool selected)
{
    bool focused = false;
    if (dataSource != nullptr)
    {
        CWnd* window = dataSource->GetWindow();
        // The window must be non-null before the comparison, since GetFocus returns null when no
        // window of the thread has the focus and two nulls would look like a match. Printing and
        // painting the overview count as focused, so their colours do not depend on where the
        // keyboard focus is.
        focused = (window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() == window) ||
                  dataSource->IsEditing() || dataSource->IsEmbeddedChildFocused() ||
                  dataSource->IsPrinting() || dataSource->IsPaintingOverview();
    }
    const QoRelDispCell none = GetNoCell();
    if (!selected)
        return focused ? GetBackColor(item, none) : GetInactiveBackColor(item, none);
    return focused ? GetSelectedBackColor(item, none) : GetInactiveSelectedBackColor(item, none);
}

// The cell id is ignored, so all parts of an item share one background. Without a data source the
// item counts as unselected.
COLORREF QoRelDispItemViewBase_Buffered::GetCellBackColor(QoRelDispItem item, const QoRelDispCell&)
{
    return GetCellBackColor(item, dataSource != nullptr && dataSource->IsItemSelected(item));
}

// Shared by all adders, whose arguments decide which steps apply. The extent is only ever widened,
// so a caller can pass the same one through a series of adders and end up with the bounds of them
// all.
void QoRelDispItemViewBase_Buffered::AddCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                             int32_t type, int elementKind, const QoString* text,
                                             uintptr_t handle, POINT position, POINT spacing, POINT& extent,
                                             CFont* cellFont, COLORREF colour, bool withText, CDC* dc,
                                             bool reuseSize, bool collapseEmpty, const SIZE* givenSize)
{
    lastMeasured = false;
    QoRelDispBasisGuiElement* element = GetElement(key, id, elementKind);
    // True only while the element is editing exactly this cell. Its live content may then differ
    // from the stored one, so the old size is not reused and the cell is not treated as empty.
    const bool editingThis = element != nullptr && element->IsEditing() && element->GetEditItem() == key &&
                             element->GetEditCell() == id;
    // 1. and 2. the content, on the shared element.
    const QoString copy = text != nullptr ? *text : QoString();
    // The element works on the local copy made above. The caller's text may be the cell's own
    // string, which Clear empties further down.
    if (element != nullptr)
    {
        element->Attach(key, id);
        if (withText)
        {
            element->SetValueOverride(QoRelDispTextValue(copy.c_str()));
            element->SetFontOverride(cellFont);
            element->SetTextColorOverride(colour);
        }
        else
            element->SetValueOverride(QoRelDispCellValue(handle));
    }
    // 3. size.
    SIZE size{};
    // A given size wins, then the stored size if allowed, then a measurement. Reuse compares the
    // cell's previous id, type and element, so this must run before the cell is overwritten. It
    // does not compare the text: a caller whose text or font has changed must pass reuseSize as
    // false. With neither a stored size nor a dc the size stays zero.
    if (givenSize != nullptr)
        size = *givenSize;
    else if (reuseSize && !editingThis && cell.element == element && cell.id == id && cell.type == type)
        size = cell.size;
    else if (element != nullptr && dc != nullptr)
    {
        // The font is selected for measuring and the previous one is put back, so the caller's dc
        // leaves here unchanged.
        CFont* old = cellFont != nullptr ? dc->SelectObject(cellFont) : nullptr;
        size = element->Measure(dc);
        if (old != nullptr)
            dc->SelectObject(old);
        lastMeasured = true;
    }
    // The minimum width applies to reused sizes as well; taking the larger value again changes
    // nothing.
    if (type == QO_CELL_TEXT || type == QO_CELL_COMBO || type == QO_CELL_RICHTEXT)
        size.cx = std::max<LONG>(size.cx, GetCellMinWidth(key, id));
    // 4. margins.
    const RECT margins = GetCellMargins(key, id);
    SIZE outer{size.cx + margins.left + margins.right, size.cy + margins.top + margins.bottom};
    // 5. collapse.
    bool empty = false;
    // Rich text is empty when it has no runs, so a single run with empty text still counts as
    // content. An expand button is left out of the test because its handle 0 means collapsed, not
    // absent.
    if (withText || type == QO_CELL_RICHTEXT)
        empty = (type == QO_CELL_RICHTEXT ? pendingRuns.empty() : copy.IsEmpty()) && !editingThis;
    else if (type != QO_CELL_EXPANDBUTTON)
        empty = handle == 0;
    // Collapsing removes both dimensions. An empty text cell that may not collapse loses only its
    // width: measured 16 high with margins of 2 above and below, it becomes 0 wide and 20 high, so
    // the row keeps its height.
    if (collapseEmpty && empty)
        outer = SIZE{0, 0};
    else if (type == QO_CELL_TEXT && empty)
        outer.cx = 0;
    // 6. store.
    cell.Clear();
    cell.id = id;
    cell.element = element;
    cell.type = type;
    // Stored without margins, because a later layout that reuses this size adds them again.
    cell.size = size;
    cell.elementRect = RECT{position.x, position.y, position.x + outer.cx, position.y + outer.cy};
    cell.hitRect = cell.elementRect;
    if (withText)
    {
        cell.text = copy;
        cell.font = cellFont;
        cell.textColor = colour;
    }
    else if (type == QO_CELL_RICHTEXT)
    {
        // Copied, so a later SetTextRuns for another cell does not alter this one.
        cell.runs = pendingRuns;
        cell.font = cellFont;
        cell.textColor = colour;
    }
    else
    {
        cell.handle = handle;
        cell.font = nullptr;
    }
    // 7. extent.
    extent.x = std::max<LONG>(extent.x, position.x + outer.cx - spacing.x);
    // The spacing is taken off the far edge: a cell at y 10 with an outer height of 20 and a
    // spacing of 4 raises the extent to 26, unless it is already larger.
    extent.y = std::max<LONG>(extent.y, position.y + outer.cy - spacing.y);
    // 8. the shared element keeps no pointer into the cell.
    if (element != nullptr && withText)
        element->SetValueOverride(0);
}

// In rich mode the text argument is ignored and the content comes from the last SetTextRuns. The
// runs are not cleared afterwards, so the next rich cell repeats them unless new ones are set.
void QoRelDispItemViewBase_Buffered::AddTextCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                 const QoString& text, POINT position, POINT spacing,
                                                 POINT& extent, CFont* cellFont, COLORREF colour, CDC* dc,
                                                 bool reuseSize, bool collapseEmpty, bool rich)
{
    if (rich)
    {
        scratchText.Clear();
        for (const QoRelDispTextRun& run : pendingRuns)
            scratchText.Append(run.text);
        const QoString joined = scratchText;
        AddCell(key, id, cell, QO_CELL_RICHTEXT, 2, &joined, 0, position, spacing, extent, cellFont, colour,
                false, dc, reuseSize, collapseEmpty, nullptr);
        return;
    }
    AddCell(key, id, cell, QO_CELL_TEXT, 1, &text, 0, position, spacing, extent, cellFont, colour, true, dc,
            reuseSize, collapseEmpty, nullptr);
}

void QoRelDispItemViewBase_Buffered::AddComboCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                  const QoString& text, POINT position, POINT spacing,
                                                  POINT& extent, CFont* cellFont, COLORREF colour, CDC* dc,
                                                  bool reuseSize, bool collapseEmpty)
{
    AddCell(key, id, cell, QO_CELL_COMBO, 3, &text, 0, position, spacing, extent, cellFont, colour, true, dc,
            reuseSize, collapseEmpty, nullptr);
}

// Never collapses and gets no minimum width, so a box with an empty caption keeps its measured
// size.
void QoRelDispItemViewBase_Buffered::AddCheckBoxCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                     const QoString& caption, POINT position, POINT spacing,
                                                     POINT& extent, CFont* cellFont, COLORREF colour, CDC* dc,
                                                     bool reuseSize)
{
    AddCell(key, id, cell, QO_CELL_CHECKBOX, 10, &caption, 0, position, spacing, extent, cellFont, colour,
            true, dc, reuseSize, false, nullptr);
}

// A null icon collapses to nothing. The cell stores only the handle, so the icon must outlive the
// cell or be replaced by a new layout.
void QoRelDispItemViewBase_Buffered::AddIconCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                 HICON icon, POINT position, POINT spacing, POINT& extent,
                                                 CDC* dc, bool reuseSize)
{
    AddCell(key, id, cell, QO_CELL_ICON, 4, nullptr, uintptr_t(icon), position, spacing, extent, nullptr, 0,
            false, dc, reuseSize, true, nullptr);
}

void QoRelDispItemViewBase_Buffered::AddExpandButtonCell(QoRelDispItem key, const QoRelDispCell& id,
                                                         Cell& cell, bool expanded, POINT position,
                                                         POINT spacing, POINT& extent, CDC* dc,
                                                         bool reuseSize)
{
    // The expanded state travels as handle 1 or 0, which GetCellValue hands back.
    AddCell(key, id, cell, QO_CELL_EXPANDBUTTON, 5, nullptr, expanded ? 1 : 0, position, spacing, extent,
            nullptr, 0, false, dc, reuseSize, false, nullptr);
}

// A null window collapses to 0 by 0. The cell neither owns nor destroys the window.
void QoRelDispItemViewBase_Buffered::AddWindowCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                   CWnd* window, POINT position, POINT spacing, POINT& extent,
                                                   CDC* dc, bool reuseSize)
{
    AddCell(key, id, cell, QO_CELL_WINDOW, 6, nullptr, uintptr_t(window), position, spacing, extent, nullptr,
            0, false, dc, reuseSize, true, nullptr);
}

// The caller supplies the size, so no dc is needed and nothing is measured. Margins are still
// added: 200 by 100 with margins of 4 on each side takes up 208 by 108. A null diagram collapses
// to nothing whatever the size.
void QoRelDispItemViewBase_Buffered::AddDiagramCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell,
                                                    void* diagram, SIZE size, POINT position, POINT spacing,
                                                    POINT& extent)
{
    AddCell(key, id, cell, QO_CELL_DIAGRAM, 7, nullptr, uintptr_t(diagram), position, spacing, extent,
            nullptr, 0, false, nullptr, false, true, &size);
}
