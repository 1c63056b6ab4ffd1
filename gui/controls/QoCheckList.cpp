/*
 * Feeds a grid from a list of records: the grid asks the cell model for a view and for data by
 * cell, and both answers depend on the column. Row numbers are record indices, and they are
 * checked against the current count before a record is read or changed. Clicks come back through
 * SetCheck to the list, which alone holds the checked state. The model and its views store nothing
 * per record, so a changed list shows at the next query.
 */
#include "gui/controls/QoCheckList.h"

#include <algorithm>
#include <string>

namespace qo_checklist_detail
{
constexpr int kLine = 16;

// Null when the provider is null or is some other kind of cell model.
QoCheckList* ListOf(QoGridCell* provider)
{
    auto* model = dynamic_cast<QoGridCellCheckList*>(provider);
    return model != nullptr ? model->GetList() : nullptr;
}

// Rejects negative rows as well as rows past the end, which can occur when the list has shrunk
// since the grid last counted.
bool IsRecord(QoCheckList* list, int32_t row)
{
    return list != nullptr && row >= 0 && row < list->GetCount();
}
} // namespace qo_checklist_detail

int QoCheckList::GetCheckedCount()
{
    int checked = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (IsChecked(i))
            ++checked;
    return checked;
}

// A list without pictures can leave this and GetIcon alone; the model then treats no column as an
// icon column.
bool QoCheckList::HasIcons()
{
    return false;
}

HICON QoCheckList::GetIcon(int index)
{
    (void)index;
    return nullptr;
}

int QoGridCellViewCheckList::GetSize(int index, bool vertical)
{
    (void)index;
    (void)vertical;
    return qo_checklist_detail::kLine;
}

// Cells that are not drawn selected keep the base colour. For selected ones, a negative column has
// one colour whatever the focus, while the other columns are blue only when the grid has the focus
// and white otherwise.
COLORREF QoGridCellViewCheckList::GetBackColor(QoGridCellPos cell)
{
    QoGrid* grid = GetGrid();
    if (grid == nullptr || !Outer()->IsDrawnSelected(cell))
        return QoGridCellView::GetBackColor(cell);
    if (cell.column < 0)
        return RGB(226, 238, 250);
    return grid->HasFocus() ? RGB(166, 203, 240) : RGB(255, 255, 255);
}

std::pair<COLORREF, COLORREF> QoGridCellViewCheckList::GetGridLineColors(QoGridCellPos cell)
{
    std::pair<COLORREF, COLORREF> colours = QoGridCellView::GetGridLineColors(cell);
    if (Outer()->IsDrawnSelected(cell))
        colours = {RGB(192, 192, 192), RGB(192, 192, 192)};
    // Comes after the selection's colours so that rows above the first record keep their darker
    // second line even when selected.
    if (cell.row < 0)
        colours.second = RGB(128, 128, 128);
    return colours;
}

int QoGridTextViewCheckList::GetSize(int index, bool vertical)
{
    auto* model = dynamic_cast<QoGridCellCheckList*>(m_provider);
    QoGrid* grid = GetGrid();
    // Heights are settled first because they need neither the model nor the grid.
    if (vertical)
        return qo_checklist_detail::kLine;
    if (model == nullptr || grid == nullptr)
        return QoGridTextView::GetSize(index, vertical);
    bool icons = model->GetList()->HasIcons();
    if (index == model->m_textColumn)
    {
        // Every column before the text column is a 16-pixel box or icon column: the text takes the
        // rest of the client width, so that the end of a shortened path stays in view.
        CRect client;
        // With a box, an icon and then the text, the text column is 2, and a client width of 300
        // leaves 300 - 32 = 268. The max keeps a negative index from adding width.
        grid->GetClientRect(&client);
        return client.Width() - qo_checklist_detail::kLine * std::max(index, 0);
    }
    if (icons && index == model->m_iconColumn)
        return qo_checklist_detail::kLine;
    return QoGridTextView::GetSize(index, vertical);
}

std::pair<int, int> QoGridTextViewCheckList::GetAlignment(QoGridCellPos cell)
{
    (void)cell;
    return {-1, 0};
}

void QoGridTextViewCheckList::AdjustDrawTextFlags(QoGridCellPos cell, UINT& flags)
{
    (void)cell;
    // Added to the caller's flags, not replacing them. It makes DrawText put the ellipsis in the
    // middle of a path, so the file name at the end survives.
    flags |= DT_PATH_ELLIPSIS;
}

QoGridCellPos QoGridTextViewCheckList::GetOwnerCell(QoGridCellPos cell)
{
    return cell;
}

COLORREF QoGridTextViewCheckList::GetTextColor(QoGridCellPos cell)
{
    (void)cell;
    return RGB(0, 0, 0);
}

CSize QoGridIconViewCheckList::GetGridLineWidths(QoGridCellPos cell)
{
    (void)cell;
    return CSize(0, 1);
}

CSize QoGridIconViewCheckList::GetImageSize(QoGridCellPos cell)
{
    (void)cell;
    return CSize(16, 16);
}

HICON QoGridIconViewCheckList::GetIcon(QoGridCellPos cell)
{
    QoCheckList* list = qo_checklist_detail::ListOf(m_provider);
    // The row is checked first, so GetIcon of the list only ever sees a valid index from here.
    return qo_checklist_detail::IsRecord(list, cell.row) ? list->GetIcon(cell.row) : nullptr;
}

int QoGridCheckBoxViewCheckList::GetSize(int index, bool vertical)
{
    (void)index;
    (void)vertical;
    return qo_checklist_detail::kLine;
}

std::pair<int, int> QoGridCheckBoxViewCheckList::GetAlignment(QoGridCellPos cell)
{
    (void)cell;
    return {0, 0};
}

// Goes together with CanBeginEdit: the cell counts as editable, yet no edit is begun in it.
bool QoGridCheckBoxViewCheckList::IsEditable(QoGridCellPos cell)
{
    (void)cell;
    return true;
}

bool QoGridCheckBoxViewCheckList::CanBeginEdit(QoGridCellPos cell)
{
    (void)cell;
    return false;
}

COLORREF QoGridCheckBoxViewCheckList::GetCheckColor(QoGridCellPos cell)
{
    (void)cell;
    return RGB(0, 0, 0);
}

bool QoGridCheckBoxViewCheckList::UsesRadioLook(QoGridCellPos cell)
{
    (void)cell;
    return false;
}

bool QoGridCheckBoxViewCheckList::HitBoxOnly(QoGridCellPos cell)
{
    (void)cell;
    return true;
}

int QoGridCheckBoxViewCheckList::GetBoxSize()
{
    return 11;
}

BYTE QoGridCheckBoxViewCheckList::GetCheck(QoGridCellPos cell)
{
    // Boxes exist only in column 0, so other columns read as unchecked, and SetCheck ignores them.
    QoCheckList* list = m_model->GetList();
    if (cell.column != 0 || !qo_checklist_detail::IsRecord(list, cell.row))
        return 0;
    return list->IsChecked(cell.row) ? 1 : 0;
}

void QoGridCheckBoxViewCheckList::SetCheck(QoGridCellPos cell, BYTE value)
{
    QoCheckList* list = m_model->GetList();
    if (cell.column != 0 || !qo_checklist_detail::IsRecord(list, cell.row))
        return;
    // Any nonzero value checks the record. The list may change its count in response, so no index
    // should be kept across this call.
    list->SetChecked(cell.row, value != 0);
}

// The check view only stores the pointer to this model, which matters because m_list is declared
// later and has no value yet at that point.
QoGridCellCheckList::QoGridCellCheckList(QoCheckList* list) : m_checkView(this), m_list(list)
{
    m_sharedView.Attach(this);
    for (QoGridCellView* view :
         {static_cast<QoGridCellView*>(&m_checkView), static_cast<QoGridCellView*>(&m_textView),
          static_cast<QoGridCellView*>(&m_iconView)})
    {
        // Each drawing view passes on to the shared view, which therefore has to live as long as
        // they are used.
        view->SetNextView(&m_sharedView);
        view->Attach(this);
    }
}

// Sizes are in bytes and include the terminator, so "ab" gives 6. The text is the list's own
// pointer, not a copy, and must stay valid while the grid uses it. A null text, a box cell and a
// row outside the list all give an empty string of 2 bytes.
const void* QoGridCellCheckList::GetData(QoGridCellPos cell, size_t& size)
{
    size = 0;
    if (cell.column == m_textColumn && cell.row >= 0 && qo_checklist_detail::IsRecord(m_list, cell.row))
    {
        const char16_t* text = m_list->GetText(cell.row);
        if (text != nullptr)
        {
            size = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
            return text;
        }
    }
    else if (m_list->HasIcons() && cell.column == m_iconColumn &&
             qo_checklist_detail::IsRecord(m_list, cell.row))
    {
        // One member serves all icon cells, so the next icon query overwrites the handle behind
        // the returned pointer.
        m_iconData = m_list->GetIcon(cell.row);
        size = sizeof(m_iconData);
        return &m_iconData;
    }
    size = sizeof(char16_t);
    return u"";
}

QoGridCellView* QoGridCellCheckList::GetCellView(QoGridCellPos cell)
{
    // The text column is tested before column 0. With m_textColumn at its default of 0 the first
    // column shows text and no box; a list with boxes needs its texts in column 1 or later.
    if (cell.column == m_textColumn)
        return &m_textView;
    if (m_list->HasIcons() && cell.column == m_iconColumn)
        return &m_iconView;
    if (cell.column != 0)
        return &m_textView;
    return &m_checkView;
}
