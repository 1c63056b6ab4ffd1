/*
 * Shows a tree of lines, each a row of text, icon and check box parts, under an optional header. A
 * line's address travels through the base classes as the item, and the item view turns it back
 * into the line to answer for each cell from the part in that column. The grid window supplies the
 * children and expanded state of lines and keeps the tree column wide enough. The host window
 * creates the rendering base, the grid and then the header, lays them out on resizing and deletes
 * them in that same order.
 */
#include "gui/reldisp/QoRelDisp_TreeGrid.h"

#include "gui/reldisp/QoRelDispElementIcon.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "gui/reldisp/QoRelDispScrollBar.h"
#include "platform/mfc/Dc.h"

#include <algorithm>

namespace
{
const char16_t kEmptyText[] = u"";

// The first column that is not hidden (one without width), or -1.
int TreeColumnIndex(QoHeaderControl* header)
{
    if (header == nullptr)
        return -1;
    const auto& columns = header->GetColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].right > columns[i].left)
            return int(i);
    return -1;
}
} // namespace

// --- lines and parts ---

// A tree of 100,000 lines holds 300,000 parts or more: each kind fills its blocks to the last byte.
static_assert(sizeof(void*) != 8 || (sizeof(QoRelDisp_TreeGrid_LinePart_StringPtr) == 32 &&
                                     sizeof(QoRelDisp_TreeGrid_LinePart_CheckBox) == 24 &&
                                     sizeof(QoRelDisp_TreeGrid_LinePart_Icon) == 24),
              "the parts' flags share the eight bytes after the table pointer");

// The vector owns its parts: each is deleted, then the emptied slots are dropped. The vector can
// be filled again afterwards.
void QoRelDisp_TreeGrid_LinePart::CLinePartVector::DeleteAll()
{
    for (QoRelDisp_TreeGrid_LinePart*& part : *this)
    {
        delete part;
        part = nullptr;
    }
    clear();
}

// The state of the box is not its value: IsCellChecked reads it through the state pointer, and
// this returns one fixed text shared by all check boxes.
const void* QoRelDisp_TreeGrid_LinePart_CheckBox::GetValue() const
{
    return kEmptyText;
}

void QoRelDisp_TreeGrid_Line::CLineVector::DeleteAll()
{
    for (QoRelDisp_TreeGrid_Line*& line : *this)
    {
        delete line;
        line = nullptr;
    }
    clear();
}

// The vector keeps ownership of the line it returns. Asked-for room goes from 0 to 1, then
// doubles, for example from 4 to 8, so the push_back after the allocation has room and cannot fail
// with the new line in hand.
QoRelDisp_TreeGrid_Line* QoRelDisp_TreeGrid_Line::CLineVector::AddLine(uint64_t data)
{
    // Room first, so that a full heap loses no line.
    if (size() == capacity())
        reserve(std::max<size_t>(2 * size(), 1));
    auto* line = new QoRelDisp_TreeGrid_Line(data);
    push_back(line);
    return line;
}

// Empties the line of its parts and child lines; the line itself stays usable.
void QoRelDisp_TreeGrid_Line::DeleteAll()
{
    CLinePartVector::DeleteAll();
    children.DeleteAll();
}

void QoRelDisp_TreeGrid_Line::RemoveAll()
{
    CLinePartVector::RemoveAll();
    children.RemoveAll();
}

// Must run before the new part is allocated, so that a failed reserve leaves no part without an
// owner. A fourth part asks for room for four; a ninth asks for sixteen.
void QoRelDisp_TreeGrid_Line::ReservePart()
{
    // A line has a handful of parts: their array grows by one up to eight, and does not keep room
    // that its last part does not fill in every line of a large tree.
    if (size() == capacity())
        reserve(size() < 8 ? size() + 1 : 2 * size());
}

// Parts are only appended, and GetGridSize reports one column for each part, so the order of the
// Add calls is the order of the columns.
QoRelDisp_TreeGrid_LinePart_StringPtr*
QoRelDisp_TreeGrid_Line::AddStringPart(const char16_t* text, bool clickable, COLORREF textColor,
                                       bool separator, int span, qovector<QoString>* list, bool ownsList)
{
    ReservePart();
    auto* part = new QoRelDisp_TreeGrid_LinePart_StringPtr(text, clickable, textColor, separator, span, list,
                                                           ownsList);
    push_back(part);
    return part;
}

QoRelDisp_TreeGrid_LinePart_Icon* QoRelDisp_TreeGrid_Line::AddIconPart(HICON icon, bool clickable,
                                                                       bool separator, int span)
{
    ReservePart();
    auto* part = new QoRelDisp_TreeGrid_LinePart_Icon(icon, clickable, separator, span);
    push_back(part);
    return part;
}

// IsCellChecked reads through state without a null test: it must point to a bool that lives at
// least as long as the part.
QoRelDisp_TreeGrid_LinePart_CheckBox* QoRelDisp_TreeGrid_Line::AddCheckBoxPart(bool* state, bool clickable,
                                                                               bool separator, int span)
{
    ReservePart();
    auto* part = new QoRelDisp_TreeGrid_LinePart_CheckBox(state, clickable, separator, span);
    push_back(part);
    return part;
}

// --- item view ---

QoRelDisp_TreeGrid_VB::QoRelDisp_TreeGrid_VB(QoRelDispItemDataSource* source)
    : QoRelDispItemViewBase_GridItem(source)
{
    // One grey pen serves all cells. GetCellLinePen hands out its address, so it stays owned by
    // the view.
    linePen.CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
}

// Caches the result of the dynamic_cast, which would otherwise run for each cell measured. The
// type is compared as well as the address, because an object's dynamic type changes while it is
// constructed or destroyed at the same address.
QoRelDisp* QoRelDisp_TreeGrid_VB::GetItemWindow()
{
    CWnd* window = dataSource != nullptr ? dataSource->GetWindow() : nullptr;
    const std::type_info* type = window != nullptr ? &typeid(*window) : nullptr;
    if (window != castWindow || type != castType)
    {
        castWindow = window;
        castType = type;
        itemWindow = dynamic_cast<QoRelDisp*>(window);
    }
    return itemWindow;
}

// Finds the text part under the point, or null over other kinds of part and outside the cells. The
// cell is meaningful to the caller only when a part is returned.
QoRelDisp_TreeGrid_LinePart_StringPtr*
QoRelDisp_TreeGrid_VB::TextPartAt(POINT point, QoRelDispRenderItemDataBase* data, QoRelDispCell& cell)
{
    if (data == nullptr || data->item == 0)
        return nullptr;
    cell = GetCellAt(data->item, data, point);
    if (cell == GetNoCell())
        return nullptr;
    QoRelDisp_TreeGrid_LinePart* part = QoRelDisp_TreeGrid_Line::FromItem(data->item)->GetPart(cell);
    return part != nullptr && part->GetKind() == 1 ? static_cast<QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)
                                                   : nullptr;
}

// A tip is due when the cell is partly out of view or its text does not fit. The text is measured
// with the same kind of element that draws it, as plain text (kind 1) even if the part has a list.
bool QoRelDisp_TreeGrid_VB::HasDataTip(POINT point, QoRelDispRenderItemDataBase* data)
{
    QoRelDispCell cell;
    if (TextPartAt(point, data, cell) == nullptr)
        return false;
    auto* grid = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(data);
    QoRelDisp* window = GetItemWindow();
    const QoRelDispCellRecord* record = grid != nullptr ? grid->GetCellRecord(cell) : nullptr;
    QoRelDispBasisGuiElement* element = GetElement(data->item, cell, 1);
    if (record == nullptr || window == nullptr || window->GetSafeHwnd() == nullptr || element == nullptr)
        return false;
    // The draw cache is cleared before and after measuring, so that neither the drawing nor this
    // measurement works on what the other left there.
    ResetDrawCache();
    element->Attach(data->item, cell);
    CClientDC dc(window);
    const SIZE size = element->Measure(&dc);
    ResetDrawCache();
    const RECT margins = GetCellMargins(data->item, cell);
    const LONG needed = size.cx + margins.left + margins.right;
    if (!window->IsRectWhollyVisible(record->drawRect))
        return true;
    // A text of 90 with margins of 4 and 4 needs 98: a cell 95 wide gets a tip, one exactly 98
    // wide does not.
    return needed > record->drawRect.right - record->drawRect.left;
}

// Does not ask whether the text fits; that is HasDataTip's question. A text part with a null text
// still succeeds, with an empty string.
bool QoRelDisp_TreeGrid_VB::GetDataTipText(POINT point, QoRelDispRenderItemDataBase* data, QoString& text)
{
    QoRelDispCell cell;
    QoRelDisp_TreeGrid_LinePart_StringPtr* part = TextPartAt(point, data, cell);
    if (part == nullptr)
        return false;
    text = part->text != nullptr ? QoString(part->text) : QoString();
    return true;
}

// Translates the part's own kind into the kind of element that draws the cell; the two number
// ranges differ. A text part becomes 3 when it carries a list of choices and 1 when it does not. 0
// means there is nothing to draw.
int QoRelDisp_TreeGrid_VB::GetCellKind(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (item == 0)
        return 0;
    const QoRelDisp_TreeGrid_LinePart* part = QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell);
    if (part == nullptr)
        return 0;
    switch (part->GetKind())
    {
    case 0:
        return 4;
    case 1:
        return static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->list != nullptr ? 3 : 1;
    case 2:
        return 10;
    default:
        return 0;
    }
}

// The value is the part's pointer carried as an integer, and 0 where the item or the part is
// missing.
QoRelDispCellValue QoRelDisp_TreeGrid_VB::GetCellValue(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return part != nullptr ? reinterpret_cast<QoRelDispCellValue>(part->GetValue()) : 0;
}

// The text is reduced to a flag: an empty text and "0" give false, and any other text gives true,
// "1" and "false" alike.
void QoRelDisp_TreeGrid_VB::SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text)
{
    QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    if (part != nullptr)
        part->SetValue(!text.IsEmpty() && text != QoString(u"0"));
}

// Combo entries are looked up in row 0, the only row of a line. The text is cleared first, so a
// part without a list or an index out of range yields an empty text: with three entries, index 2
// is the last that gives one.
void QoRelDisp_TreeGrid_VB::GetComboEntryText(QoString& text, QoRelDispItem item, int column, int index)
{
    text.Clear();
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(QoRelDispCell{column, 0}) : nullptr;
    if (part == nullptr || part->GetKind() != 1)
        return;
    const qovector<QoString>* list = static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->list;
    if (list != nullptr && index >= 0 && size_t(index) < list->size())
        text = (*list)[size_t(index)];
}

// The valid indexes for GetComboEntryText run from 0 to one less than this count.
int QoRelDisp_TreeGrid_VB::GetComboEntryCount(QoRelDispItem item, int column)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(QoRelDispCell{column, 0}) : nullptr;
    if (part == nullptr || part->GetKind() != 1)
        return 0;
    const qovector<QoString>* list = static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->list;
    return list != nullptr ? int(list->size()) : 0;
}

// Without onlyFlagged every cell gets the pen, even one without a part. With it, null means that
// no separator follows the cell, and GetItemInfo then adds no pixel for it.
CPen* QoRelDisp_TreeGrid_VB::GetCellLinePen(QoRelDispItem item, const QoRelDispCell& cell, bool onlyFlagged)
{
    if (!onlyFlagged)
        return &linePen;
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return part != nullptr && part->separator ? &linePen : nullptr;
}

// Only text parts carry a colour; the others report 0, which is black as a COLORREF.
COLORREF QoRelDisp_TreeGrid_VB::GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return part != nullptr && part->GetKind() == 1
               ? static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->textColor
               : 0;
}

// The kind is tested before the cast, since only a check box part has a state to read.
bool QoRelDisp_TreeGrid_VB::IsCellChecked(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return part != nullptr && part->GetKind() == 2 &&
           *static_cast<const QoRelDisp_TreeGrid_LinePart_CheckBox*>(part)->state;
}

// Toggles a check box. For other kinds of part IsCellChecked is false, so their SetValue receives
// true on every click. The clickable flag is not tested here; IsCellClickable reports it.
void QoRelDisp_TreeGrid_VB::OnCellClicked(QoRelDispItem item, const QoRelDispCell& cell)
{
    QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    if (part == nullptr)
        return;
    part->SetValue(!IsCellChecked(item, cell));
    dataSource->InvalidateAll();
}

// One flag of the part decides both editing and clicking, so changing this answer changes
// IsCellClickable too.
bool QoRelDisp_TreeGrid_VB::IsCellEditable(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return part != nullptr && part->clickable;
}

bool QoRelDisp_TreeGrid_VB::IsCellClickable(QoRelDispItem item, const QoRelDispCell& cell)
{
    return IsCellEditable(item, cell);
}

// A line is a grid one row high with a column for each part. Item 0 has no columns, which
// GetItemInfo takes as a reason to give no size.
SIZE QoRelDisp_TreeGrid_VB::GetGridSize(QoRelDispItem item)
{
    return SIZE{item != 0 ? LONG(QoRelDisp_TreeGrid_Line::FromItem(item)->size()) : 0, 1};
}

// Cells span columns only, never rows; a missing part counts as a single column.
SIZE QoRelDisp_TreeGrid_VB::GetCellSpan(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDisp_TreeGrid_LinePart* part =
        item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell) : nullptr;
    return SIZE{part != nullptr ? part->span : 1, 1};
}

void QoRelDisp_TreeGrid_VB::ResetDrawCache()
{
    // The heights of lines, measured on a device context of their own, stay until the next layout.
    QoRelDispItemViewBase_GridItem::ResetDrawCache();
}

// On success the width is 0, because the columns supply it, and only the height counts. False
// means that the cell must be measured by itself.
bool QoRelDisp_TreeGrid_VB::GetFixedCellSize(QoRelDispItem item, const QoRelDispCell& cell, SIZE& size)
{
    // Under a header every text cell takes its width from the columns once laid out: a text of one
    // line needs only the height of a line, the same for every such text in the font, and not a
    // layout of its own. Printing measures on its own device, and an edit relays out only its item.
    QoRelDisp* window = GetItemWindow();
    if (item == 0 || window == nullptr || window->GetSafeHwnd() == nullptr || dataSource->IsPrinting() ||
        dataSource->IsEditing())
        return false;
    // A part beyond the last header column has no column to take its width from.
    QoHeaderControl* header = window->GetHeaderControl();
    if (header == nullptr || cell.x < 0 || size_t(cell.x) >= header->GetColumns().size())
        return false;
    const auto& columns = header->GetColumns();
    // A hidden first column keeps the width its text gives it.
    if (cell.x == 0 && columns.front().right <= columns.front().left)
        return false;
    const QoRelDisp_TreeGrid_LinePart* part = QoRelDisp_TreeGrid_Line::FromItem(item)->GetPart(cell);
    if (part == nullptr || part->GetKind() != 1 ||
        static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->list != nullptr)
        return false;
    const char16_t* text = static_cast<const QoRelDisp_TreeGrid_LinePart_StringPtr*>(part)->text;
    // A line break would make the text taller than one line. A null text passes as a single line.
    for (const char16_t* c = text; c != nullptr && *c != 0; ++c)
        if (*c == u'\r' || *c == u'\n')
            return false;
    // With word breaks the height would depend on the width and could not be shared between texts.
    const UINT format = GetCellMeasureFormat(item, cell);
    if ((format & (DT_WORDBREAK | DT_CALCRECT)) != 0)
        return false;
    CFont* font = GetCellFont(item, cell);
    // The handle is part of the key because a CFont object can be given another font while its
    // address stays the same.
    const LineHeightKey key{font, font != nullptr ? font->m_hObject : nullptr, format};
    // A run of cells with the same font and format is answered here without searching the map; a
    // negative height means that none is remembered.
    if (lastHeight >= 0 && key == lastHeightKey)
    {
        size = SIZE{0, lastHeight};
        return true;
    }
    auto found = lineHeights.find(key);
    if (found == lineHeights.end())
    {
        CClientDC dc(window);
        CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
        RECT r{0, 0, GetCellMaxWidth(item, cell), 0};
        // The height of a single line does not depend on its characters, so one stands for all.
        // DT_CALCRECT only grows the rectangle and draws nothing.
        dc.DrawText(u"!", 1, &r, format | DT_CALCRECT);
        // The old font goes back before the device context is destroyed, as GDI requires.
        if (old != nullptr)
            dc.SelectObject(old);
        found = lineHeights.emplace(key, r.bottom - r.top).first;
    }
    lastHeightKey = key;
    lastHeight = found->second;
    size = SIZE{0, found->second};
    return true;
}

// Works out a line's size without laying it out, so that the line can wait as a placeholder. An
// empty size with mayBePlaceholder false means that the size cannot be foretold here; a single
// unsuitable cell is enough for that.
SIZE QoRelDisp_TreeGrid_VB::GetItemInfo(QoRelDispItem item, QoRelDispItem, POINT, POINT, CDC*,
                                        bool& mayBePlaceholder)
{
    mayBePlaceholder = false;
    QoRelDisp* window = GetItemWindow();
    const SIZE gridSize = GetGridSize(item);
    if (item == 0 || window == nullptr || !window->IsVertical() || gridSize.cx <= 0 || gridSize.cy != 1)
        return SIZE{};
    // The tree's connector meets the first cell's middle, which is the item's middle only without
    // margins above and below.
    const RECT margins = GetItemMargins(item);
    if (margins.top != 0 || margins.bottom != 0)
        return SIZE{};
    // What the grid layout gives a row of fixed-size cells, each spanning itself.
    LONG x = margins.left;
    LONG right = x;
    LONG rowHeight = 0;
    for (LONG c = 0; c < gridSize.cx; ++c)
    {
        const QoRelDispCell cell{c, 0};
        SIZE size{0, 0};
        const SIZE span = GetCellSpan(item, cell);
        if (span.cx > 1 || span.cy > 1 || CentresCellVertically(item, cell) ||
            !GetFixedCellSize(item, cell, size))
            return SIZE{};
        const RECT cellMargins = GetCellMargins(item, cell);
        LONG width = size.cx + cellMargins.left + cellMargins.right;
        // The maximum is applied last, so it wins if the minimum is larger.
        width = std::max<LONG>(width, GetCellMinWidth(item, cell));
        width = std::min<LONG>(width, GetCellMaxWidth(item, cell));
        rowHeight = std::max<LONG>(rowHeight, size.cy + cellMargins.top + cellMargins.bottom);
        // The separator's pixel moves the next cell but does not count after the last one. With no
        // left margin, a cell of 100 with a separator ends at 100 and the next starts at 101; if
        // that one is 50 wide, the line ends at 151.
        right = x + width;
        x = right + (GetCellLinePen(item, cell, true) != nullptr ? 1 : 0);
    }
    mayBePlaceholder = true;
    // The top and bottom margins were found to be zero above, so the row height is the whole
    // height.
    return SIZE{right + margins.right, rowHeight};
}

QoRelDispBasisGuiElement* QoRelDisp_TreeGrid_VB::CreateIcon()
{
    return new QoRelDispBasisGuiElement_Icon;
}

// --- the window ---

IMPLEMENT_DYNAMIC(QoRelDisp_TreeGrid_RelDisp, QoRelDisp)

QoRelDisp_TreeGrid_RelDisp::QoRelDisp_TreeGrid_RelDisp(QoRelDispRenderingBase* base,
                                                       QoRelDisp_HeaderParent* host)
    : QoRelDisp(base)
{
    // The root line is never shown: it always shows its children.
    rootLine.expanded = true;
    // The toolkit paints every window through a buffer of its own: a second one would only add a
    // copy of the whole window to each paint.
    SetDoubleBuffer(false);
    // Only a tree grid host can make the item view; with another host it stays null, which is why
    // the methods below test it. The grid passes itself, because the host's treeGrid is not yet
    // assigned while this constructor runs.
    if (auto* parent = dynamic_cast<QoRelDisp_TreeGridParent*>(host))
        itemView.reset(parent->CreateItemView(this));
}

QoRelDisp_TreeGrid_RelDisp::~QoRelDisp_TreeGrid_RelDisp()
{
    // An open edit is ended first, while the window and the item view still exist.
    EndEditForced(false);
    // The window goes before the item view and the lines its messages may still reach.
    hScrollBar.reset();
    vScrollBar.reset();
    if (m_hWnd != nullptr)
        DestroyWindow();
    // The render data refers to the item view and the lines, so it is cleared before they go. The
    // rendering base must therefore outlive the grid, as the host's destructor ensures.
    if (renderingBase != nullptr)
        renderingBase->GetRenderData().Clear();
}

// The root line counts as having children even when it is empty.
bool QoRelDisp_TreeGrid_RelDisp::HasChildren(QoRelDispItem item)
{
    if (item == 0)
        return false;
    if (item == rootLine.AsItem())
        return true;
    return !QoRelDisp_TreeGrid_Line::FromItem(item)->children.empty();
}

// Replaces the contents of out rather than adding to them; null entries are skipped.
void QoRelDisp_TreeGrid_RelDisp::GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out)
{
    out.clear();
    if (item == 0)
        return;
    for (QoRelDisp_TreeGrid_Line* child : QoRelDisp_TreeGrid_Line::FromItem(item)->children)
        if (child != nullptr)
            out.push_back(child->AsItem());
}

// With keepSelectionPosition the selection stays at its index, not on its item. The index must be
// noted before the base call, which renews the render data. If index 5 was selected and nine
// entries remain, the new entry 5 is selected; if three remain, the last one is.
void QoRelDisp_TreeGrid_RelDisp::Relayout(CDC* dc, bool full)
{
    const auto& data = renderingBase->GetRenderData();
    const QoRelDispItem selected = GetFirstSelectedItem();
    const size_t position = keepSelectionPosition && selected != 0 ? data.FindFirstOf(selected) : data.size();
    const bool noted = position < data.size();
    // A layout measures the lines' heights anew; the lines it leaves waiting take the same heights
    // when they are shown.
    if (itemView)
        itemView->ResetLineHeights();
    QoRelDisp::Relayout(dc, full);
    if (!noted || data.empty())
        return;
    // The reference now shows the new layout, so the old index is checked against the new size.
    const QoRelDispRenderItemDataBase* target = position < data.size() ? data[position] : data.back();
    if (target != nullptr && target->item != 0)
        SetSelection(target->item, true, false, true);
}

// A change to the tree column made through here, as when the user drags its edge, fixes its width:
// WidenTreeColumn leaves it alone from then on. Changes to other columns have no such effect.
void QoRelDisp_TreeGrid_RelDisp::UpdateAllColumnWidths(int column, bool tracking, int edge)
{
    QoRelDisp::UpdateAllColumnWidths(column, tracking, edge);
    if (column == TreeColumnIndex(headerCtrl))
        treeColumnWidthFixed = true;
}

void QoRelDisp_TreeGrid_RelDisp::ResetItemViewCaches()
{
    if (itemView)
        itemView->ResetDrawCache();
}

bool QoRelDisp_TreeGrid_RelDisp::IsItemExpanded(QoRelDispItem item)
{
    return item != 0 && QoRelDisp_TreeGrid_Line::FromItem(item)->expanded;
}

// The state is kept in the line itself, so it does not depend on the line being laid out or
// visible.
void QoRelDisp_TreeGrid_RelDisp::SetItemExpanded(QoRelDispItem item, const bool& expanded)
{
    if (item != 0)
        QoRelDisp_TreeGrid_Line::FromItem(item)->expanded = expanded;
}

void QoRelDisp_TreeGrid_RelDisp::EnsureItemVisible(QoRelDispItem, bool)
{
    WidenTreeColumn();
}

// Widens the tree column to the widest content among the lines in the render data, and moves the
// later columns along. It stops for good once UpdateAllColumnWidths has fixed the width.
void QoRelDisp_TreeGrid_RelDisp::WidenTreeColumn()
{
    const int treeColumn = TreeColumnIndex(headerCtrl);
    if (treeColumnWidthFixed || treeColumn < 0 || !itemView || m_hWnd == nullptr)
        return;
    auto& columns = headerCtrl->GetColumns();
    const int right = columns[size_t(treeColumn)].right;
    // Cells are placed at the header's edges moved by the extent's left.
    const LONG left = renderingBase->GetDisplayExtent().left;
    // Starting from the present edge means that the column can grow but never shrink.
    LONG wanted = right;
    CClientDC dc(this);
    for (QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
    {
        // Entries of another item view are passed over: their items need not be lines, and the
        // calls below treat them as such.
        if (data == nullptr || data->itemView != itemView.get() || data->item == 0)
            continue;
        const QoRelDispItem item = data->item;
        const QoRelDispCell cell{treeColumn, 0};
        LONG cellLeft = 0;
        int kind = 0;
        if (auto* grid = data->AsGridItem())
        {
            const QoRelDispCellRecord* record = grid->GetCellRecord(cell);
            if (record == nullptr)
                continue;
            cellLeft = record->drawRect.left;
            // A line already laid out has its position and element kind on record.
            kind = record->kind;
        }
        else if (data->IsPlaceholder() && treeColumn == 0)
        {
            // A line waiting for its layout: its first cell starts inside the item's margin.
            cellLeft = data->rect.left + itemView->GetItemMargins(item).left;
            kind = itemView->GetCellKind(item, cell);
        }
        else
            continue;
        QoRelDispBasisGuiElement* element = itemView->GetElement(item, cell, kind);
        if (element == nullptr)
            continue;
        // Cleared for each line, so that one line's measurement does not reuse another's.
        itemView->ResetDrawCache();
        element->Attach(item, cell);
        const SIZE size = element->Measure(&dc);
        const RECT margins = itemView->GetCellMargins(item, cell);
        // Turns the cell's position into header coordinates. With the extent's left at -10, a cell
        // at 30 starts at 40; a text of 90 and margins of 4 and 4 bring the edge to 138. If it was
        // at 120, the column grows by 18.
        wanted = std::max<LONG>(wanted, cellLeft - left + size.cx + margins.left + margins.right);
    }
    itemView->ResetDrawCache();
    const int delta = int(wanted - right);
    if (delta == 0)
        return;
    // The edges are changed directly and not through this class's UpdateAllColumnWidths, which
    // would mark the width as fixed.
    columns[size_t(treeColumn)].right += delta;
    for (size_t i = size_t(treeColumn) + 1; i < columns.size(); ++i)
    {
        // Both edges move by the same amount, so the later columns keep their widths.
        columns[i].left += delta;
        columns[i].right += delta;
    }
    headerCtrl->Invalidate(TRUE);
    UpdateColumnWidths(0, nullptr, true);
}

// --- header ---

QoRelDisp_HeaderControl::QoRelDisp_HeaderControl(QoRelDisp* grid, QoRelDisp_HeaderParent* parent)
    : QoHeaderControl(false, false), treeGrid(grid), host(parent)
{
}

// The grid decides when there is one; the header's own flag counts only without it.
bool QoRelDisp_HeaderControl::IsLastColumnStretched()
{
    return treeGrid != nullptr ? treeGrid->LastColumnFills() : m_lastStretched;
}

// The host hears of the double click before the grid does.
void QoRelDisp_HeaderControl::OnColumnDoubleClick(int index, CPoint point)
{
    if (host != nullptr)
        host->OnHeaderDoubleClick(index, point.x, point.y);
    if (treeGrid != nullptr)
        treeGrid->OnHeaderColumnDoubleClick(index, point.x);
}

// Called with the final width: tracking is false. The grid takes the new widths first, then the
// header lays itself out and repaints.
void QoRelDisp_HeaderControl::OnColumnResized(int index, int part)
{
    if (treeGrid != nullptr)
        treeGrid->UpdateAllColumnWidths(index, false, part);
    Relayout();
    Redraw();
}

// The same path as OnColumnResized, but with tracking true while the edge is still moving.
void QoRelDisp_HeaderControl::OnColumnResizing(int index, int part)
{
    if (treeGrid != nullptr)
        treeGrid->UpdateAllColumnWidths(index, true, part);
    Relayout();
    Redraw();
}

// The grid receives the sort column and 1 for descending or 0 for ascending, as the header holds
// them at this moment.
void QoRelDisp_HeaderControl::OnSortColumnClicked()
{
    if (treeGrid != nullptr)
        treeGrid->OnHeaderColumnClick(GetSortColumn(), IsSortDescending() ? 1 : 0, 0);
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

// --- hosts ---

IMPLEMENT_DYNAMIC(QoRelDisp_HeaderParent, CWnd)

BEGIN_MESSAGE_MAP(QoRelDisp_HeaderParent, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

QoRelDisp_HeaderParent::QoRelDisp_HeaderParent() = default;

// The order matters: the grid's destructor clears the render data of the rendering base, so the
// grid goes first. Each pointer is nulled at once, since OnSize tests the grid and the header
// before using them. The host's own window is destroyed last.
QoRelDisp_HeaderParent::~QoRelDisp_HeaderParent()
{
    if (treeGrid != nullptr)
        treeGrid->EndEditForced(false);
    delete treeGrid;
    treeGrid = nullptr;
    delete renderingBase;
    renderingBase = nullptr;
    delete header;
    header = nullptr;
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

QoRelDisp_HeaderControl* QoRelDisp_HeaderParent::CreateHeaderControl(QoRelDisp* grid)
{
    return new QoRelDisp_HeaderControl(grid, this);
}

// Builds the rendering base, the grid on top of it, and then the header for the grid. Returning -1
// makes the creation of the window fail; what was already made stays in the members for the
// destructor to delete.
int QoRelDisp_HeaderParent::OnCreate(LPCREATESTRUCT)
{
    renderingBase = CreateRenderingBase();
    treeGrid = CreateTreeGrid(renderingBase);
    if (treeGrid == nullptr ||
        !treeGrid->Create(this, 0, 0, 100, 100, false, true, 1, false, GetTreeGridStyle(), 0))
        return -1;
    if (!treeGrid->LastColumnFills())
        treeGrid->SetAxisDirection(0, 1);
    InitTreeGrid();
    header = CreateHeaderControl(treeGrid);
    // A derived host may return no header; the grid then works without one.
    if (header != nullptr)
    {
        header->Create(this);
        header->PositionInParent();
        treeGrid->SetHeaderControl(header);
        header->SetLastColumnStretched(treeGrid->LastColumnFills());
    }
    return 0;
}

// Puts the header at the top and gives the grid the rest. The children are tested because a size
// message can arrive before they exist. In a window 10 high with a header of 20, the grid's height
// is held at 0 instead of -10.
void QoRelDisp_HeaderParent::OnSize(UINT, int cx, int cy)
{
    int top = 0;
    if (header != nullptr && header->GetSafeHwnd() != nullptr)
    {
        header->PositionInParent();
        header->Invalidate(TRUE);
        top = header->GetHeight();
    }
    if (treeGrid != nullptr && treeGrid->GetSafeHwnd() != nullptr)
    {
        treeGrid->SetWindowPos(nullptr, 0, top, cx, std::max(cy - top, 0), SWP_NOZORDER | SWP_SHOWWINDOW);
        treeGrid->Invalidate(true);
        // The columns are updated last, when the header and the grid have their new sizes.
        treeGrid->UpdateColumnWidths(0, nullptr, true);
    }
}

IMPLEMENT_DYNAMIC(QoRelDisp_TreeGridParent, QoRelDisp_HeaderParent)

QoRelDispRenderingBase* QoRelDisp_TreeGridParent::CreateRenderingBase()
{
    return new QoRelDispRenderingBase_Tree;
}

// The host passes itself so that the grid's constructor can ask it for the item view.
QoRelDisp* QoRelDisp_TreeGridParent::CreateTreeGrid(QoRelDispRenderingBase* base)
{
    return new QoRelDisp_TreeGrid_RelDisp(base, this);
}

// OnCreate calls this once the grid's window exists and before there is a header, so nothing here
// may rely on the header.
void QoRelDisp_TreeGridParent::InitTreeGrid()
{
    if (auto* tree = dynamic_cast<QoRelDispRenderingBase_Tree*>(renderingBase))
    {
        tree->SetNoRootLines(true);
        // Lines far out of sight are laid out when they are first shown or asked for.
        tree->placeholders = true;
    }
    if (treeGrid != nullptr)
        treeGrid->SetFindRoot(false);
}

// The caller owns the view; the grid keeps it in itemView. Without an argument the host's present
// grid is used, and null is returned if there is none.
QoRelDisp_TreeGrid_VB* QoRelDisp_TreeGridParent::CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid)
{
    if (grid == nullptr)
        grid = GetTreeGridWindow();
    return grid != nullptr ? new QoRelDisp_TreeGrid_VB(grid) : nullptr;
}

// Null before the grid is assigned, and also when a derived host has created another kind of grid.
QoRelDisp_TreeGrid_RelDisp* QoRelDisp_TreeGridParent::GetTreeGridWindow() const
{
    return dynamic_cast<QoRelDisp_TreeGrid_RelDisp*>(treeGrid);
}
