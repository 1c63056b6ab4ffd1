/*
 * Runs the popup list that completes text in an editor: a child tree grid shows the candidate
 * entries, and an optional toolbar filters them by category. Creating the window sets up the
 * header, attaches the control to its parameter record, builds the toolbar and fills the list, in
 * that order. A fill filters and sorts the record's entries and keeps pointers to them in rows;
 * each grid line stores its index in rows, which is how drawing, clicks and selection get back to
 * an entry. A click in the grid stores the cell and posts a message that runs the editor's action,
 * and GetValue supplies the text of the chosen or checked rows. Destroying the window writes the
 * column widths back to the record and detaches from it.
 */
#include "gui/autocompletion/QoAutoCompletionControl.h"

#include <algorithm>
#include <cwctype>

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "gui/reldisp/QoRelDispRenderData.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/WndMessages.h"
#include "resources/resource.h"

namespace
{
// Ticks every 150 ms while a category on the toolbar is not ready yet; each tick animates the
// toolbar.
constexpr UINT_PTR BusyTimer = 2;
// Works as a one-shot: it is set for 1 ms and killed on its first tick, so the focus moves to the
// editor only after the message being handled has finished.
constexpr UINT_PTR FocusTimer = 3;

// Folds case one UTF-16 unit at a time, so "Print" begins with "PRI". An empty start matches any
// text, and a start longer than the text never matches.
bool BeginsIgnoringCase(std::u16string_view text, std::u16string_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::towlower(wint_t(text[i])) != std::towlower(wint_t(start[i])))
            return false;
    return true;
}

// With equal lengths checked first, the prefix test covers the whole of both texts.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && BeginsIgnoringCase(a, b);
}

// Compares the folded units of the common length first and lets the length decide last, so "foo"
// comes before "foobar" and "FOO" equals "foo".
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const wint_t x = std::towlower(wint_t(a[i]));
        const wint_t y = std::towlower(wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Compares raw code units, so "Z" comes before "a". The result is cut down to -1, 0 or 1, the same
// values CompareIgnoringCase gives.
int CompareUnits(std::u16string_view a, std::u16string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The sort order of one fill, as the parameters said at its start.
struct EntryOrder
{
    // Further sort keys, tried in this order when the primary column finds two entries equal.
    std::vector<int32_t> columns;
    // A value of 0 or more is a text column, -1 the category and -2 the check state, as CompareOn
    // reads them.
    int32_t primary;
    // Turns the result of the primary column and of the further columns alike; group order does
    // not follow it.
    bool ascending;
    bool caseSensitive;
    // When set, a higher group number comes first whatever the columns say, in descending order
    // too.
    bool groupFirst;

    // Negative when a sorts before b in ascending order on the column, positive after, 0 when the
    // column does not tell them apart.
    int CompareOn(const QoAutoCompletionEntry& a, const QoAutoCompletionEntry& b, int32_t column) const
    {
        // In ascending order checked entries come before unchecked ones.
        if (column == -2)
            return a.checked == b.checked ? 0 : (a.checked ? -1 : 1);
        if (column == -1)
            return a.category == b.category ? 0 : (a.category < b.category ? -1 : 1);
        const bool hasA = a.HasColumn(column);
        const bool hasB = b.HasColumn(column);
        // An entry without the column sorts before one that has it, so -1 here means that a lacks
        // it. When both lack it they tie and the next column decides.
        if (hasA != hasB)
            return hasA ? 1 : -1;
        if (!hasA)
            return 0;
        const std::u16string_view x = a.Column(column).View();
        const std::u16string_view y = b.Column(column).View();
        if (caseSensitive)
            return CompareUnits(x, y);
        // The case tie-break swaps its arguments: for "foo" and "Foo" it compares "Foo" with
        // "foo", gets -1 and so puts "foo" first. Only texts equal unit for unit give 0 and pass
        // the decision to the next column.
        const int c = CompareIgnoringCase(x, y);
        // Equal but for case: lower case first.
        return c != 0 ? c : CompareUnits(y, x);
    }
    // Tells whether a goes before b, as a strict ordering: entries that tie on every key give
    // false both ways round, which std::stable_sort needs to keep their original order.
    bool operator()(const QoAutoCompletionEntry* a, const QoAutoCompletionEntry* b) const
    {
        if (a == b)
            return false;
        if (groupFirst && a->group != b->group)
            return a->group > b->group;
        // Returns true once a column separates the two entries and leaves the answer in before. On
        // a tie before stays untouched and the caller goes on to the next column.
        auto decides = [&](int32_t column, bool& before)
        {
            const int c = CompareOn(*a, *b, column);
            if (c == 0)
                return false;
            before = ascending ? c < 0 : c > 0;
            return true;
        };
        bool before = false;
        if (decides(primary, before))
            return before;
        // The primary column has already tied at this point, so comparing it again could not
        // decide anything.
        for (int32_t column : columns)
            if (column != primary && decides(column, before))
                return before;
        return false;
    }
};

// Lightness on the 0 to 240 scale: (max + min) x 240 / 510 of the components, rounded.
int Lightness(COLORREF c)
{
    const int r = GetRValue(c);
    const int g = GetGValue(c);
    const int b = GetBValue(c);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    // Adding 255, half the divisor, rounds to the nearest step. White gives (510 x 240 + 255) /
    // 510 = 240, pure red (255 x 240 + 255) / 510 = 120 and black 0.
    return ((high + low) * 240 + 255) / 510;
}

COLORREF SystemColour(wxSystemColour which)
{
    return QoColorRef(wxSystemSettings::GetColour(which));
}

// Walks up the parent chain, starting with the window itself, until it meets the popup. Returns
// null when the window is null or does not stand inside one.
QoAutoCompletionControl* ControlOf(CWnd* window)
{
    for (CWnd* w = window; w != nullptr; w = w->GetParent())
        if (auto* control = dynamic_cast<QoAutoCompletionControl*>(w))
            return control;
    return nullptr;
}
} // namespace

// --- the list's classes ---

void QoAutocompletion_HeaderControl::OnSortColumnClicked()
{
    // The header keeps a descending flag while the control takes an ascending one, hence the
    // negation.
    if (QoAutoCompletionControl* control = ControlOf(host))
        control->SortByHeaderColumn(GetSortColumn(), !IsSortDescending());
}

// Replaces the normal drawing by a centred "no match" text when the attached control has no rows.
// In the other cases, a missing control or window included, the base draws.
void QoAutoCompletion_RenderingBase::DrawItems(CDC* dc, const RECT& updateRect)
{
    QoAutoCompletionControl* control = parameters != nullptr ? parameters->attachedControl : nullptr;
    if (control == nullptr || control->GetRowCount() > 0 || GetWindow() == nullptr)
    {
        QoRelDispRenderingBase_Tree::DrawItems(dc, updateRect);
        return;
    }
    RECT area;
    GetWindow()->GetItemAreaRect(area);
    CRect client(area);
    client.DeflateRect(3, 3);
    QoString text;
    text.LoadString(IDS_AUTOCOMPLETION_NO_MATCH);
    // The font, text colour and background mode are put back after the text, because the caller
    // goes on using the same device context.
    CFont* oldFont = dc->SelectObject(GetDefaultGuiFont());
    const COLORREF oldColour = dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text.c_str(), text.GetLength(), &client, DT_CENTER | DT_WORDBREAK);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
}

QoAutoCompletion_RenderingBase::QoAutoCompletion_RenderingBase(QoAutoCompletionParameters* parameters)
    : parameters(parameters)
{
    // The starting position lets OnMouseHover tell a real movement from a popup that merely opened
    // under a resting mouse.
    GetCursorPos(&lastCursor);
}

// Follows the cell under the mouse for the hover colours. Item and cell are stored together, since
// IsHoverCell needs both to pick the cell it recolours.
void QoAutoCompletion_RenderingBase::OnMouseHover(POINT point)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // A hover call with an unmoved cursor is ignored. Without this, a list that scrolls under a
    // resting mouse during keyboard use would switch the keyboard mode off.
    if (cursor.x == lastCursor.x && cursor.y == lastCursor.y)
        return;
    lastCursor = cursor;
    if (!hotTracking || window == nullptr)
        return;
    // A real movement hands control back to the mouse: IsHoverCell shows no hover cell while the
    // keyboard mode is on.
    if (parameters != nullptr && parameters->attachedControl != nullptr)
        parameters->attachedControl->SetKeyboardMode(false);
    // While a layout is pending no item is looked up, and the hover then counts as being over
    // nothing.
    QoRelDispRenderItemDataBase* data = window->IsLayoutPending() ? nullptr : ItemAtPoint(point);
    const QoRelDispItem item = data != nullptr ? data->item : 0;
    QoRelDispCell cell = kQoRelDispNoCell;
    if (item != 0)
        if (auto* view = dynamic_cast<QoRelDispItemViewBase*>(data->itemView))
            cell = view->GetCellAt(item, data, point);
    // Repaints only when the hover reaches another item or cell, not for each pixel the mouse
    // moves.
    if (item == hotItem && cell == hoverCell)
        return;
    hotItem = item;
    hoverCell = cell;
    if (window->GetSafeHwnd() != nullptr)
        window->Invalidate(TRUE);
}

void QoAutoCompletion_RenderingBase::OnMouseLeave()
{
    hoverCell = kQoRelDispNoCell;
    QoRelDispRenderingBase_Tree::OnMouseLeave();
}

// The rendering stays null when there is no grid or when its rendering base is of another class;
// the hover code tests for that before using it.
QoAutoCompletionRelDispGrid_VB::QoAutoCompletionRelDispGrid_VB(QoRelDisp_TreeGrid_RelDisp* grid,
                                                               QoAutoCompletionParameters* parameters)
    : QoRelDisp_TreeGrid_VB(grid), parameters(parameters), grid(grid),
      rendering(grid != nullptr ? dynamic_cast<QoAutoCompletion_RenderingBase*>(grid->GetRenderingBase())
                                : nullptr)
{
    // The hover colours: the inactive caption's, ordered by lightness as the window's text and
    // background are; readable on the window's background; the button face's where the caption's
    // background would not show.
    hoverText = SystemColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT);
    hoverBack = SystemColour(wxSYS_COLOUR_INACTIVECAPTION);
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF windowBack = GetSysColor(COLOR_WINDOW);
    // Keeps the contrast the same way round as the window's. On a dark window, with light text, a
    // caption pair of dark text on a light background is swapped.
    if ((Lightness(hoverText) < Lightness(hoverBack)) != (Lightness(windowText) < Lightness(windowBack)))
        std::swap(hoverText, hoverBack);
    // On a window whose background is at least as light as its text, the window's own text colour
    // replaces the caption's.
    if (Lightness(windowBack) >= Lightness(windowText))
        hoverText = windowText;
    // A hover background equal to the window's could not be seen, so both colours are replaced
    // together to keep a matching pair.
    if (hoverBack == windowBack)
    {
        hoverBack = GetSysColor(COLOR_BTNFACE);
        hoverText = GetSysColor(COLOR_BTNTEXT);
    }
    // Hot tracking is turned on here for cell mode only; while it is off, OnMouseHover returns
    // before it changes the hover cell.
    if (rendering != nullptr && parameters != nullptr && parameters->cellMode)
        rendering->SetHotTracking(true, SystemColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
}

// Decides whether a cell gets the hover colours. The colour methods below and DrawCellRange all
// ask here, so they agree on which cell is highlighted.
bool QoAutoCompletionRelDispGrid_VB::IsHoverCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (parameters == nullptr || !parameters->cellMode || rendering == nullptr || item == 0 ||
        item != rendering->hotItem || rendering->hoverCell.x < 0)
        return false;
    QoAutoCompletionControl* control = parameters->attachedControl;
    if (control == nullptr || control->IsKeyboardMode())
        return false;
    // The line's data is the row index that AddEntryLine stored, and the control turns it back
    // into an entry.
    const QoAutoCompletionEntry* entry =
        control->GetEntryAtRow(int(QoRelDisp_TreeGrid_Line::FromItem(item)->data));
    if (entry == nullptr)
        return false;
    // Check box and type columns map to negative numbers and so are never highlighted themselves.
    // The hovered column goes through GetTextColumn first, so the highlight falls on the column
    // whose text is used, which can be another one than the column under the mouse.
    const int32_t drawn = parameters->MapHeaderColumn(cell.x);
    return drawn >= 0 &&
           parameters->GetTextColumn(entry, parameters->MapHeaderColumn(rendering->hoverCell.x)) == drawn;
}

// The hover text colour wins over the selection's, to match the hover background that
// GetSelectedBackColor returns for the same cell.
COLORREF QoAutoCompletionRelDispGrid_VB::GetSelectedCellTextColor(QoRelDispItem item,
                                                                  const QoRelDispCell& cell)
{
    return IsHoverCell(item, cell) ? hoverText : QoRelDisp_TreeGrid_VB::GetSelectedCellTextColor(item, cell);
}

// This and the three overrides below return the same hover background for plain, inactive and
// selected rows, so the hover cell looks alike in each state.
COLORREF QoAutoCompletionRelDispGrid_VB::GetBackColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    return IsHoverCell(item, cell) ? hoverBack : QoRelDisp_TreeGrid_VB::GetBackColor(item, cell);
}

COLORREF QoAutoCompletionRelDispGrid_VB::GetInactiveBackColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    return IsHoverCell(item, cell) ? hoverBack : QoRelDisp_TreeGrid_VB::GetInactiveBackColor(item, cell);
}

COLORREF QoAutoCompletionRelDispGrid_VB::GetSelectedBackColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    return IsHoverCell(item, cell) ? hoverBack : QoRelDisp_TreeGrid_VB::GetSelectedBackColor(item, cell);
}

COLORREF QoAutoCompletionRelDispGrid_VB::GetInactiveSelectedBackColor(QoRelDispItem item,
                                                                      const QoRelDispCell& cell)
{
    return IsHoverCell(item, cell) ? hoverBack
                                   : QoRelDisp_TreeGrid_VB::GetInactiveSelectedBackColor(item, cell);
}

// The base handles the press first, so its work on the click is done before the choice is posted.
// Without check boxes a single click chooses.
bool QoAutoCompletionRelDispGrid_VB::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    const bool handled = QoRelDisp_TreeGrid_VB::OnLButtonDown(item, flags, point);
    if (parameters != nullptr && !parameters->checkBoxes && parameters->attachedControl != nullptr)
        Choose(item, point);
    return handled;
}

// With check boxes a single click must stay free for ticking, so here the double click makes the
// choice.
bool QoAutoCompletionRelDispGrid_VB::OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    const bool handled = QoRelDisp_TreeGrid_VB::OnLButtonDblClk(item, flags, point);
    if (parameters != nullptr && parameters->checkBoxes && parameters->attachedControl != nullptr)
        Choose(item, point);
    return handled;
}

// Expects the caller to have checked that the parameters and the attached control exist.
void QoAutoCompletionRelDispGrid_VB::Choose(QoRelDispItem item, POINT point)
{
    QoAutoCompletionControl* control = parameters->attachedControl;
    // In cell mode the clicked column is the one inserted.
    POINT cell{-1, -1};
    if (parameters->cellMode && grid != nullptr && item != 0)
        if (QoRelDispRenderItemDataBase* data = grid->FindRenderData(item, false, true, false))
        {
            // The stored cell has the header column as x and the row index as y. A click on no
            // cell leaves both at -1.
            const QoRelDispCell at = GetCellAt(item, data, point);
            if (at.x >= 0)
                cell = POINT{at.x, LONG(QoRelDisp_TreeGrid_Line::FromItem(item)->data)};
        }
    // Stored on each choice, also as -1, -1, so that a cell from an earlier click does not decide
    // the column of this one.
    control->SetClickedCell(cell);
    // Posted and not called directly: the action may close the popup, and this handler, which runs
    // inside a window of that popup, has to return first.
    if (control->GetSafeHwnd() != nullptr)
        control->PostMessage(QoAutoCompletionChooseMessage);
}

RECT QoAutoCompletionRelDispGrid_VB::GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell)
{
    // DrawCellRange places its highlighted text with these same margins, so a change here moves
    // both drawings together.
    if (parameters != nullptr && parameters->compactRows)
        return RECT{0, 0, 0, 0};
    return QoRelDisp_TreeGrid_VB::GetCellMargins(item, cell);
}

// Takes the first colour that applies: the hover text colour, then the column's own, then the
// window text colour. CLR_INVALID marks a column without a colour of its own.
COLORREF QoAutoCompletionRelDispGrid_VB::GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (IsHoverCell(item, cell))
        return hoverText;
    if (parameters == nullptr)
        return GetSysColor(COLOR_WINDOWTEXT);
    // Check box and type columns map below 0, fail the range test and get the window text colour.
    const int32_t column = parameters->MapHeaderColumn(cell.x);
    if (column >= 0 && size_t(column) < parameters->columns.size() &&
        parameters->columns[size_t(column)].colour != CLR_INVALID)
        return parameters->columns[size_t(column)].colour;
    return GetSysColor(COLOR_WINDOWTEXT);
}

// In alternative mode the main column's cell shows the text of the record's last column instead.
// An entry whose alternative text is empty keeps its normal value.
QoRelDispCellValue QoAutoCompletionRelDispGrid_VB::GetCellValue(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (parameters != nullptr && parameters->IsAlternativeMode() && item != 0 &&
        parameters->attachedControl != nullptr &&
        parameters->MapHeaderColumn(cell.x) == parameters->mainColumn)
        if (const QoAutoCompletionEntry* entry = parameters->attachedControl->GetEntryAtRow(
                int(QoRelDisp_TreeGrid_Line::FromItem(item)->data)))
        {
            const QoString& alternative = entry->Column(int32_t(parameters->columns.size()) - 1);
            // The value is a pointer into the entry's own string, not a copy, so it holds only as
            // long as the entry and that text stay unchanged.
            if (!alternative.IsEmpty())
                return reinterpret_cast<QoRelDispCellValue>(alternative.c_str());
        }
    return QoRelDisp_TreeGrid_VB::GetCellValue(item, cell);
}

// Lets the base draw the cells and then draws over the main column: the alternative text with the
// main text marked inside it, and the part that matches what was typed.
void QoAutoCompletionRelDispGrid_VB::DrawCellRange(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data,
                                                   POINT offset, const RECT* clip, bool visible, int first,
                                                   int count)
{
    QoRelDisp_TreeGrid_VB::DrawCellRange(dc, data, offset, clip, visible, first, count);
    if (dc == nullptr || data == nullptr || !visible || parameters == nullptr || data->item == 0)
        return;
    const bool alternative = parameters->IsAlternativeMode();
    QoAutoCompletionControl* control = parameters->attachedControl;
    // Without highlighting or alternative mode the base's drawing is already complete.
    if ((!parameters->highlightTypedText && !alternative) || control == nullptr)
        return;
    const QoAutoCompletionEntry* entry =
        control->GetEntryAtRow(int(QoRelDisp_TreeGrid_Line::FromItem(data->item)->data));
    if (entry == nullptr || !entry->HasColumn(parameters->mainColumn))
        return;
    const bool rowSelected = grid != nullptr && grid->IsItemSelected(data->item);
    // Replaces a missing column colour by the window text colour, the same fallback
    // GetCellTextColor uses.
    const auto colour = [](COLORREF c) { return c == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : c; };
    // Both limits count: the range asked for may reach past the last cell the row has.
    for (int i = first; i < first + count && i < data->CellCount(); ++i)
    {
        const QoRelDispCellRecord& rec = data->Cells()[size_t(i)];
        // Skips cells without an element, cells covered by another cell's span, and cells outside
        // the main column.
        if (rec.element == nullptr || rec.spanOrigin != rec.id ||
            parameters->MapHeaderColumn(rec.id.x) != parameters->mainColumn)
            continue;
        // Where the cell's text stands: inside its margins, in its font and format.
        RECT r{rec.drawRect.left - offset.x, rec.drawRect.top - offset.y, rec.drawRect.right - offset.x,
               rec.drawRect.bottom - offset.y};
        // The drawing has to land exactly on the base's text, or the two would show as a doubled
        // image.
        const RECT margins = GetCellMargins(data->item, rec.id);
        r.left += margins.left;
        r.top += margins.top;
        r.right -= margins.right;
        r.bottom -= margins.bottom;
        // The hover cell is drawn as an unselected one.
        const bool selected = rowSelected && !IsHoverCell(data->item, rec.id);
        CFont* oldFont = dc->SelectObject(GetCellDrawFont(data->item, rec.id));
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        // Without DT_NOPREFIX an "&" in the text would be taken as a mnemonic mark, and the
        // characters after it would shift.
        const UINT format = GetCellTextFormat(data->item, rec.id) | DT_NOPREFIX;
        const QoString& main = entry->Column(parameters->mainColumn);
        const int32_t last = int32_t(parameters->columns.size()) - 1;
        const bool showsAlternative = alternative && !entry->Column(last).IsEmpty();
        const QoString& shown = showsAlternative ? entry->Column(last) : main;
        // Where the main text was found inside the alternative one; it stays -1 when that search
        // is not made, as for a selected row.
        int kept = -1;
        if (showsAlternative && !selected)
        {
            // The alternative text in the last column's colour, the main text inside it in its own.
            const COLORREF old = dc->SetTextColor(colour(parameters->columns[size_t(last)].colour));
            // DrawText gets a copy of the rectangle, so r stays as it is for the DrawMatch calls
            // that follow.
            RECT whole = r;
            dc->DrawText(shown.c_str(), int(shown.GetLength()), &whole, format);
            dc->SetTextColor(old);
            kept = parameters->DrawMatch(entry, selected, dc, shown, main,
                                         colour(parameters->columns[size_t(parameters->mainColumn)].colour),
                                         r, format, int(shown.GetLength()), true);
        }
        if (parameters->highlightTypedText && !control->GetTypedFilterText().IsEmpty())
        {
            // Inside an alternative text: from the main text found in it on, or backwards from its end.
            const bool backwards = alternative && kept < 0;
            // In normal mode the search starts at 0 and runs forwards. In alternative mode, with
            // the main text found at 5, it starts at 5 and runs forwards; with nothing found in a
            // text of 12 units, it starts at 12 and runs backwards.
            const int start = !alternative ? 0 : (kept >= 0 ? kept : int(shown.GetLength()));
            parameters->DrawMatch(entry, selected, dc, shown, control->GetTypedFilterText(),
                                  selected ? parameters->selectedHighlightColour
                                           : parameters->highlightColour,
                                  r, format, start, backwards);
        }
        // The mode and font are restored for each cell, since the next cell may have another font.
        dc->SetBkMode(oldMode);
        dc->SelectObject(oldFont);
    }
}

QoRelDisp_HeaderControl* QoAutoCompletion_RelDisp_TreeGridParent::CreateHeaderControl(QoRelDisp* treeGrid)
{
    // The header gets this window as its host, and from there a click on a column finds the popup
    // through ControlOf. It is created even when hidden, because its columns carry the widths of
    // the list.
    auto* header = new QoAutocompletion_HeaderControl(treeGrid, this);
    header->hidden = parameters != nullptr && !parameters->headerShown;
    return header;
}

QoRelDispRenderingBase* QoAutoCompletion_RelDisp_TreeGridParent::CreateRenderingBase()
{
    return new QoAutoCompletion_RenderingBase(parameters);
}

QoRelDisp* QoAutoCompletion_RelDisp_TreeGridParent::CreateTreeGrid(QoRelDispRenderingBase* renderingBase)
{
    return new QoAutoCompletion_TreeGrid_RelDisp(renderingBase, this);
}

QoRelDisp_TreeGrid_VB*
QoAutoCompletion_RelDisp_TreeGridParent::CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid)
{
    // A null grid means the parent's own one; when that does not exist either, no view is created.
    if (grid == nullptr)
        grid = GetTreeGridWindow();
    return grid != nullptr ? new QoAutoCompletionRelDispGrid_VB(grid, parameters) : nullptr;
}

// --- the popup ---

BEGIN_MESSAGE_MAP(QoAutoCompletionControl, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_NCHITTEST()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(QoAutoCompletionChooseMessage, OnChoose)
ON_COMMAND_RANGE(QoAutoCompletionSuggestionCommand, QoAutoCompletionAlternativeCommand, OnToolCommand)
END_MESSAGE_MAP()

QoAutoCompletionControl::QoAutoCompletionControl(QoAutoCompletionParameters* parameters)
    : listParent(parameters), parameters(parameters),
      toolbarWanted(parameters != nullptr && parameters->toolbar)
{
}

QoAutoCompletionControl::~QoAutoCompletionControl()
{
    // The window has to go while this is still a complete QoAutoCompletionControl, so that
    // OnDestroy can save the widths and detach from the record.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Covers a control that is still attached after that, so the record does not keep a pointer to
    // a control that is gone. Another control attached in the meantime is left alone.
    if (parameters != nullptr && parameters->attachedControl == this)
        parameters->DetachControl();
}

// Creates the window hidden, at a provisional place and size. The result is false when OnCreate
// gives up with -1.
BOOL QoAutoCompletionControl::CreatePopup(CWnd* editorWindow)
{
    static const std::u16string className = AfxRegisterWndClass(0x400B);
    // Set before CreateEx, because OnCreate runs inside that call and binds the handlers that
    // later send the focus to this window.
    editor = editorWindow;
    DWORD style = WS_POPUP | WS_BORDER;
    if (parameters != nullptr && parameters->resizableAtCreate)
        style |= WS_THICKFRAME;
    // Topmost: the layer's pop-up that never takes the focus from the editor.
    return CreateEx(WS_EX_TOPMOST, className.c_str(), u"ac", style, CRect(100, 100, 250, 180), editorWindow,
                    0);
}

// Builds the contents in an order that matters: list, header, attachment, toolbar, sort columns,
// then the first fill. Returning -1 makes the creation of the window fail.
int QoAutoCompletionControl::OnCreate(LPCREATESTRUCT)
{
    if (parameters == nullptr)
        return -1;
    // Created with an empty rectangle, since OnSize gives the list its place.
    if (!listParent.CreateEx(0, nullptr, u"content", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0),
                             this, 1639))
        return -1;
    // The columns keep the widths the record gives them (and the user drags): a selection does not
    // widen the first one to its longest text, which would measure every row.
    if (QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid())
        grid->treeColumnWidthFixed = true;
    SetupHeader();
    // Attached before the first fill, because the grid's views and rendering reach the rows
    // through this pointer.
    parameters->attachedControl = this;
    if (!parameters->resizable)
        parameters->grip = false;
    // Remembers the grip after the resizable test but before a missing toolbar switches it off.
    gripAtCreate = parameters->grip;
    if (!toolbarWanted)
        parameters->grip = false;
    else if (!CreateToolBar())
        return -1;
    // Has to come before the fill, which copies the sort columns when it starts.
    parameters->BuildDefaultSortColumns();
    FillList(true);

    wxWindow* host = QoGetWxWindow();
    // A click anywhere in the popup gives the focus back to the editor.
    host->Bind(wxEVT_CHILD_FOCUS,
               [this](wxChildFocusEvent& event)
               {
                   // Skipping the event lets other handlers see it too. The focus is moved by the
                   // timer, after the current change of focus is over.
                   event.Skip();
                   SetTimer(FocusTimer, 1, nullptr);
               });
    // Showing the top-level window is passed on as WM_SHOWWINDOW, so OnShowWindow runs for it as
    // well. When the host is itself the top-level window, nothing needs passing on.
    if (wxWindow* top = wxGetTopLevelParent(host); top != nullptr && top != host)
        top->Bind(wxEVT_SHOW,
                  [this](wxShowEvent& event)
                  {
                      event.Skip();
                      if (GetSafeHwnd() != nullptr)
                          SendMessage(WM_SHOWWINDOW, WPARAM(event.IsShown()), 0);
                  });
    return 0;
}

// Lays out the header as check box column, type column, then text columns. AddEntryLine adds the
// parts of a line in this order and OnDestroy reads the widths back in it, so the three must
// change together.
void QoAutoCompletionControl::SetupHeader()
{
    QoRelDisp_HeaderControl* header = listParent.GetHeader();
    if (header == nullptr)
        return;
    header->SetSortDescending(false);
    header->RemoveAllColumns();
    const COLORREF background = parameters->headerColour;
    int x = 0;
    // Places each column at the right edge of the one before: widths of 20 and 100 give 0 to 20
    // and 20 to 120.
    auto add = [&](const QoString& text, int width, COLORREF colour, bool sortable)
    {
        header->AddColumn(text, x, x + width, colour == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : colour,
                          background, nullptr, nullptr, QoHeaderControl::kRightEdgeSizable, sortable);
        x += width;
    };
    if (parameters->checkBoxes)
        add(QoString(), parameters->checkColumn.width, parameters->checkColumn.colour, true);
    if (parameters->typeColumnShown)
    {
        // A width of -1 asks for the caption's width plus 12. The result is stored in the record,
        // so the caption is measured only once.
        if (parameters->typeColumn.width == -1)
            parameters->typeColumn.width = header->GetTextWidth(parameters->typeColumn.text) + 12;
        add(parameters->typeColumn.text, parameters->typeColumn.width, parameters->typeColumn.colour, true);
    }
    size_t count = parameters->columns.size();
    // The alternative text is the last column and gets no header of its own; it is shown inside
    // the main column.
    if (parameters->alternativeColumn && count > 0)
        --count;
    for (size_t c = 0; c < count; ++c)
    {
        QoAutoCompletionColumn& column = parameters->columns[c];
        if (column.width == -1)
            column.width = header->GetTextWidth(column.text) + 12;
        add(column.text, column.width, column.colour, true);
    }
    header->Relayout();
}

// Adds the buttons in a fixed order: switches, set and clear all, alternative text, extra buttons,
// then one button for each present category. Returns false only when the toolbar window cannot be
// created.
bool QoAutoCompletionControl::CreateToolBar()
{
    // Having no categories counts as success, so OnCreate goes on without a toolbar.
    if (parameters->categories.empty())
        return true;
    parameters->commandMap.clear();
    if (!toolbar.Create(this))
        return false;
    toolbar.wrap = parameters->wrapToolbar;
    // Room for the grip is reserved only when the toolbar may wrap and the grip is shown.
    toolbar.gripAllowance = parameters->wrapToolbar && parameters->grip ? GripSize : 0;
    auto fixed = [&](UINT id, bool check)
    {
        QoAutoCompletionToolbarButton button;
        button.id = id;
        button.check = check;
        QoString text;
        text.LoadString(id);
        const std::u16string_view all = text.View();
        // The resource text holds a long form, a line break and a short form. From "Show
        // everything\nAll" the button takes "All", and a text without a break is used whole.
        const size_t newline = all.find(u'\n');
        // The caption is the short form after "\n".
        const std::u16string_view caption =
            newline == std::u16string_view::npos ? all : all.substr(newline + 1);
        button.caption = QoString(caption.data(), static_cast<long long>(caption.size()));
        toolbar.AddButton(button);
    };
    if (parameters->suggestionButton)
        fixed(QoAutoCompletionSuggestionCommand, true);
    if (parameters->singleModeButton)
        fixed(QoAutoCompletionSingleModeCommand, true);
    if (parameters->suggestionButton || parameters->singleModeButton)
        toolbar.AddSeparator();
    if (parameters->setClearAllButtons)
    {
        fixed(QoAutoCompletionSetAllCommand, false);
        fixed(QoAutoCompletionClearAllCommand, false);
        for (UINT id : {QoAutoCompletionSetAllCommand, QoAutoCompletionClearAllCommand})
        {
            QoString text;
            text.LoadString(id);
            const std::u16string_view all = text.View();
            // The tooltip takes the part before the line break. Without a break, find returns npos
            // and the minimum brings it down to the whole length.
            const std::u16string_view tip = all.substr(0, std::min(all.find(u'\n'), all.size()));
            toolbar.tooltips[int32_t(id)] = QoString(tip.data(), static_cast<long long>(tip.size()));
        }
    }
    if (parameters->alternativeColumn)
    {
        QoAutoCompletionToolbarButton button;
        button.id = QoAutoCompletionAlternativeCommand;
        button.check = true;
        button.icon = parameters->alternativeIcon;
        button.caption = parameters->alternativeCaption;
        toolbar.AddButton(button);
        toolbar.tooltips[int32_t(button.id)] = parameters->alternativeCaption + QoString(u" (Alt)");
    }
    // A separator is added only after a real button, so that two never stand side by side here.
    if (!parameters->extraButtons.empty() && toolbar.GetCount() > 0 &&
        !toolbar.GetButton(toolbar.GetCount() - 1).separator)
        toolbar.AddSeparator();
    for (const QoAutoCompletionButton& extra : parameters->extraButtons)
    {
        QoAutoCompletionToolbarButton button;
        button.id = UINT(extra.command);
        button.icon = extra.icon;
        button.caption = extra.caption;
        // A button without an icon has to show its caption, or it would be blank.
        button.showCaption = extra.icon == nullptr || parameters->textLabels;
        toolbar.AddButton(button);
        if (!extra.tooltip.IsEmpty())
            toolbar.tooltips[extra.command] = extra.tooltip;
    }
    if (parameters->suggestionButton || parameters->setClearAllButtons)
        toolbar.AddSeparator();
    UINT next = QoAutoCompletionFirstCategoryCommand;
    bool allReady = true;
    for (QoAutoCompletionCategory* category : parameters->categoryOrder)
    {
        // Categories that are not present use up no command number. Once the range for categories
        // is full, the remaining ones get no button.
        if (!category->present || next > QoAutoCompletionLastCategoryCommand)
            continue;
        QoAutoCompletionToolbarButton button;
        button.id = next;
        button.check = true;
        button.icon = category->icon;
        button.caption = category->name;
        button.showCaption =
            category->icon == nullptr || parameters->categoryCaptions || parameters->textLabels;
        button.category = category;
        toolbar.AddButton(button);
        // Command numbers are given out by position, so this map is what leads from a clicked
        // button back to its category.
        parameters->commandMap[int32_t(next)] = category->id;
        toolbar.tooltips[int32_t(next)] = category->name;
        // Only categories that have a button count here; one that is not ready keeps the animation
        // going.
        allReady = allReady && category->ready;
        ++next;
    }
    // A separator left at either end shows nothing.
    toolbar.Rebuild(parameters->textLabels);
    RefreshToolbar();
    if (!allReady)
    {
        // A busyTimer of -1 means that no timer runs, which keeps a second one from being started.
        if (busyTimer == UINT_PTR(-1))
            busyTimer = SetTimer(BusyTimer, 150, nullptr);
    }
    else if (busyTimer != UINT_PTR(-1))
    {
        KillTimer(BusyTimer);
        toolbar.Animate();
        busyTimer = UINT_PTR(-1);
    }
    return true;
}

bool QoAutoCompletionControl::IsCommandChecked(UINT id) const
{
    switch (id)
    {
    case QoAutoCompletionSuggestionCommand:
        return parameters->suggestionFilterActive;
    case QoAutoCompletionSingleModeCommand:
        return parameters->singleMode;
    case QoAutoCompletionAlternativeCommand:
        return parameters->alternativeToggle;
    default:
        break;
    }
    if (id >= QoAutoCompletionFirstCategoryCommand && id <= QoAutoCompletionLastCategoryCommand)
    {
        // A category button is checked while its category is shown. A command missing from the map
        // is looked up as category -1.
        const auto mapped = parameters->commandMap.find(int32_t(id));
        return !parameters->IsCategoryHidden(mapped != parameters->commandMap.end() ? mapped->second : -1);
    }
    return false;
}

// Set all needs a hidden category and clear all a shown one, and single mode disables both. Other
// commands stay enabled.
bool QoAutoCompletionControl::IsCommandEnabled(UINT id) const
{
    if (id == QoAutoCompletionSetAllCommand)
        return !parameters->singleMode && parameters->AnyCategoryHidden();
    if (id == QoAutoCompletionClearAllCommand)
        return !parameters->singleMode && parameters->AnyCategoryShown();
    return true;
}

// Asks for the checked and enabled state of the buttons anew, so it has to follow each change to
// the filters.
void QoAutoCompletionControl::RefreshToolbar()
{
    if (!HasToolBar())
        return;
    toolbar.UpdateStates([this](UINT id) { return IsCommandChecked(id); },
                         [this](UINT id) { return IsCommandEnabled(id); });
}

// Changes the parameter record according to the button. An id outside the handled ranges returns
// early and leaves the buttons alone.
void QoAutoCompletionControl::OnToolCommand(UINT id)
{

    switch (id)
    {
    case QoAutoCompletionSuggestionCommand:
        parameters->ToggleSuggestion();
        break;
    case QoAutoCompletionSetAllCommand:
        parameters->ShowAllCategories();
        break;
    case QoAutoCompletionClearAllCommand:
        parameters->HideAllCategories();
        break;
    case QoAutoCompletionSingleModeCommand:
        parameters->ToggleSingleMode();
        break;
    case QoAutoCompletionAlternativeCommand:
        parameters->SetAlternativeMode(!parameters->alternativeToggle);
        break;
    default:
        if (id >= QoAutoCompletionFirstCategoryCommand && id <= QoAutoCompletionLastCategoryCommand)
        {
            const auto mapped = parameters->commandMap.find(int32_t(id));
            parameters->ToggleCategory(mapped != parameters->commandMap.end() ? mapped->second : -1);
        }
        else if (id >= QoAutoCompletionFirstExtraCommand && id <= QoAutoCompletionLastExtraCommand)
            parameters->OnExtraCommand(int32_t(id));
        else
            return;
        break;
    }
    // The toggles themselves refill; what is left is the buttons' states.
    RefreshToolbar();
}

// Ends what is still running, saves the column widths, and only then detaches from the record and
// drops the rows.
void QoAutoCompletionControl::OnDestroy()
{
    if (sizing != HTNOWHERE)
    {
        // Cleared before the capture is released, so a mouse move that arrives on the way out
        // finds no drag.
        sizing = HTNOWHERE;
        ReleaseCapture();
    }
    if (busyTimer != UINT_PTR(-1))
    {
        KillTimer(BusyTimer);
        if (HasToolBar())
            toolbar.Animate();
        busyTimer = UINT_PTR(-1);
    }
    // The tips are windows of their own and are taken down while the grid still exists.
    if (QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
        grid != nullptr && listParent.GetSafeHwnd() != nullptr)
    {
        grid->GetHoverTip().HideTip(true);
        grid->GetDragOverTip().HideTip(true);
    }
    if (parameters != nullptr && listParent.GetSafeHwnd() != nullptr)
    {
        // The widths the user gave the columns serve the next popup.
        if (QoRelDisp_HeaderControl* header = listParent.GetHeader())
        {
            const std::vector<QoHeaderControl::Column>& headerColumns = header->GetColumns();
            // h walks the header in the order SetupHeader used: with a check box and a type
            // column, these are 0 and 1 and the text columns start at 2. The alternative column
            // has no header, so the loop ends before it and its width stays as it was.
            size_t h = 0;
            auto width = [&](size_t index)
            { return int32_t(headerColumns[index].right - headerColumns[index].left); };
            if (parameters->checkBoxes && h < headerColumns.size())
                parameters->checkColumn.width = width(h++);
            if (parameters->typeColumnShown && h < headerColumns.size())
                parameters->typeColumn.width = width(h++);
            for (size_t c = 0; c < parameters->columns.size() && h < headerColumns.size(); ++c, ++h)
                parameters->columns[c].width = width(h);
        }
    }
    if (parameters != nullptr)
        parameters->DetachControl();
    // The rows only point at entries owned by the record, so clearing them frees no entry.
    rows.clear();
    CWnd::Default();
}

// The client area without the sizing band at the right and bottom. The maximum keeps a very small
// window from giving a rectangle with negative width or height.
CRect QoAutoCompletionControl::ContentRect()
{
    CRect client;
    GetClientRect(&client);
    if (parameters != nullptr && parameters->resizableAtCreate)
    {
        client.right = std::max(client.left, client.right - SizingBand);
        client.bottom = std::max(client.top, client.bottom - SizingBand);
    }
    return client;
}

bool QoAutoCompletionControl::IsGripShown() const
{
    return parameters != nullptr && parameters->grip && parameters->resizable;
}

// Stores the size for the next popup only after the window has been shown, so the provisional size
// it was created with does not replace the remembered one. The toolbar is then placed at the
// bottom and the list gets the rest.
void QoAutoCompletionControl::OnSize(UINT, int cx, int cy)
{
    // The size the next popup opens at is the window's, border included: the editor sizes the
    // window from it, so a client size stored here would shrink each popup by the border.
    if (shown && parameters != nullptr && cx > 0 && cy > 0)
    {
        CRect window;
        GetWindowRect(&window);
        parameters->popupWidth = window.Width();
        parameters->popupHeight = window.Height();
    }
    const CRect content = ContentRect();
    if (HasToolBar())
    {
        // The grip sits in the bottom right corner, so the toolbar has to end before it.
        const int available = content.Width() - (IsGripShown() ? GripSize : 0);
        const SIZE size = toolbar.CalcFixedLayout(available);
        // Leaves the list at least 50 pixels where the height allows it: with a content height of
        // 200, a toolbar that wants 170 gets 150. Below a height of 50 the toolbar gets 0.
        toolbarHeight = std::max(0, std::min<int>(size.cy, content.Height() - 50));
        toolbarWidth = std::max(0, std::min<int>(size.cx, available));
        toolbar.SetWindowPos(nullptr, 0, content.Height() - toolbarHeight, toolbarWidth, toolbarHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
        toolbar.LayoutRows();
    }
    else
        toolbarHeight = toolbarWidth = 0;
    if (listParent.GetSafeHwnd() != nullptr)
    {
        listParent.SetWindowPos(nullptr, 0, 0, content.Width(), std::max(0, content.Height() - toolbarHeight),
                                SWP_NOZORDER | SWP_NOACTIVATE);
        listParent.Invalidate(TRUE);
    }
    Invalidate(TRUE);
}

// Shrinks the window when its rows need less height than it has, then shows the description of the
// focus row.
void QoAutoCompletionControl::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (parameters != nullptr && parameters->fitToContent && grid != nullptr &&
        grid->GetSafeHwnd() != nullptr)
    {
        CRect client;
        grid->GetClientRect(&client);
        const RECT extent = grid->GetRenderingBase()->GetDisplayExtent();
        const int contentHeight = extent.bottom - extent.top;
        // With a list 200 high and rows needing 120, the window loses 80. A content height of 0 or
        // less is not used for fitting.
        if (contentHeight > 0 && contentHeight < client.Height())
        {
            CRect window;
            GetWindowRect(&window);
            const int less = client.Height() - contentHeight;
            // A popup above the anchor keeps its bottom edge next to the text: top 300 and height
            // 200 become 380 and 120, and the bottom stays at 500. In the other case the top edge
            // stays.
            if (window.top < anchor.y)
                SetWindowPos(nullptr, window.left, window.top + less, window.Width(), window.Height() - less,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            else
                SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - less,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        }
    }
    // Set after the fitting, so on the first show the reduced height is not stored as the size for
    // the next popup.
    shown = true;
    PlaceDescriptionTip();
}

// Turns a screen point into client coordinates and lets HitTestClient decide. Points outside the
// window give HTNOWHERE.
LRESULT QoAutoCompletionControl::HitTest(POINT screen)
{
    // The window's client area sits inside its border, the same width on every side.
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(screen))
        return HTNOWHERE;
    CRect client;
    GetClientRect(&client);
    // Half the difference in width is one border: a window 152 wide with a client width of 150 has
    // a border of 1.
    const int border = std::max(0, int(window.Width() - client.Width()) / 2);
    return HitTestClient(POINT{screen.x - window.left - border, screen.y - window.top - border});
}

LRESULT QoAutoCompletionControl::HitTestClient(POINT point)
{
    if (parameters == nullptr || !parameters->resizable)
        return HTCLIENT;
    CRect client;
    GetClientRect(&client);
    // The sizing band stands for the frame's right and bottom borders; no other edge sizes.
    const bool right = point.x >= client.right - SizingBand;
    const bool bottom = point.y >= client.bottom - SizingBand;
    // The corner is tested before the single edges, otherwise it would count as the right edge and
    // size the width alone.
    if (right && bottom)
        return HTBOTTOMRIGHT;
    if (right)
        return HTRIGHT;
    if (bottom)
        return HTBOTTOM;
    if (IsGripShown())
    {
        const CRect content = ContentRect();
        // x and y count from the top left of the grip's square. Only the half below its diagonal
        // sizes the window, so the square's top left corner still counts as client area.
        const int x = point.x - (content.right - GripSize);
        const int y = point.y - (content.bottom - GripSize);
        if (x >= 0 && y >= 0 && x < GripSize && y < GripSize && x + y >= GripSize)
            return HTBOTTOMRIGHT;
    }
    return HTCLIENT;
}

LRESULT QoAutoCompletionControl::OnNcHitTest(CPoint point)
{
    return HitTest(point);
}

// Paints only what the child windows leave open. Returning TRUE tells the caller that the
// background is done.
BOOL QoAutoCompletionControl::OnEraseBkgnd(CDC* dc)
{
    if (dc == nullptr)
        return TRUE;
    const CRect content = ContentRect();
    CRect client;
    GetClientRect(&client);
    // Beside the toolbar, and the sizing band: the button face darkening downwards.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = SetColorLightness(face, 220);
    // Starts one pixel inside the toolbar's right edge and reaches down through the sizing band.
    // With neither a toolbar nor a band its height is 0 and nothing is drawn.
    CRect strip(std::max(0, toolbarWidth - 1), content.bottom - toolbarHeight, client.right, client.bottom);
    if (strip.Height() > 0)
        FillGradient(dc, strip, face, light, 0);
    if (parameters != nullptr && parameters->resizableAtCreate)
    {
        // Drawn after the gradient, so the band ends up in the plain button face.
        dc->FillSolidRect(content.right, 0, client.right - content.right, client.bottom, face);
        dc->FillSolidRect(0, content.bottom, client.right, client.bottom - content.bottom, face);
    }
    if (IsGripShown())
    {
        const int w = content.right;
        const int h = content.bottom;
        // Six dots, 4 pixels apart, in rows of three, two and one that form a triangle in the
        // corner.
        const POINT dots[] = {{w - 3, h - 3}, {w - 7, h - 3}, {w - 11, h - 3},
                              {w - 3, h - 7}, {w - 7, h - 7}, {w - 3, h - 11}};
        for (const POINT& dot : dots)
        {
            // The white square is shifted by one pixel and drawn first. The grey one then covers
            // all but its right and bottom edges, which remain as a highlight.
            dc->FillSolidRect(dot.x + 1, dot.y + 1, 2, 2, 0xFFFFFF);
            dc->FillSolidRect(dot.x, dot.y, 2, 2, 0xB4B4B4);
        }
    }
    return TRUE;
}

void QoAutoCompletionControl::OnPaint()
{
    // Painting repeats the background drawing, since the popup has no other content of its own.
    CPaintDC dc(this);
    OnEraseBkgnd(&dc);
}

void QoAutoCompletionControl::OnTimer(UINT_PTR id)
{
    if (id == BusyTimer)
    {
        if (HasToolBar())
            toolbar.Animate();
    }
    else if (id == FocusTimer)
    {
        // Killed before the focus is moved, so the timer fires once for each request.
        KillTimer(FocusTimer);
        if (editor != nullptr && editor->GetSafeHwnd() != nullptr)
            editor->SetFocus();
    }
}

void QoAutoCompletionControl::OnSetFocus(CWnd*)
{
    // The popup does not keep the focus: the timer passes it to the editor once this message is
    // done.
    SetTimer(FocusTimer, 1, nullptr);
}

// Starts sizing only on the edges HitTestClient reports; a press elsewhere in the popup does
// nothing here.
void QoAutoCompletionControl::OnLButtonDown(UINT, CPoint point)
{
    const LRESULT hit = HitTestClient(point);
    if (hit != HTRIGHT && hit != HTBOTTOM && hit != HTBOTTOMRIGHT)
        return;
    // The pop-up has no frame the window manager would size: the drag is followed here.
    sizing = hit;
    // Kept in screen coordinates, so the window's changing size does not disturb the distance
    // measured during the drag.
    GetCursorPos(&sizingStart);
    GetWindowRect(&sizingRect);
    // The capture keeps the moves and the release coming when the mouse leaves the window.
    SetCapture();
}

void QoAutoCompletionControl::OnMouseMove(UINT, CPoint)
{
    if (sizing == HTNOWHERE)
        return;
    POINT screen;
    GetCursorPos(&screen);
    // The size is worked out from the rectangle at the start of the drag and not from the last
    // step, so nothing adds up after the minimum has been reached.
    int width = sizingRect.Width();
    int height = sizingRect.Height();
    // With a start width of 250 and the mouse 180 to the left the result would be 70, and the
    // minimum makes it 100. The top left corner stays in place.
    if (sizing == HTRIGHT || sizing == HTBOTTOMRIGHT)
        width = std::max(100, width + int(screen.x - sizingStart.x));
    if (sizing == HTBOTTOM || sizing == HTBOTTOMRIGHT)
        height = std::max(100, height + int(screen.y - sizingStart.y));
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void QoAutoCompletionControl::OnLButtonUp(UINT flags, CPoint point)
{
    if (sizing == HTNOWHERE)
        return;
    // Applies the release position before the drag ends, as the last move may have been a little
    // earlier.
    OnMouseMove(flags, point);
    sizing = HTNOWHERE;
    ReleaseCapture();
}

// Runs when the message posted by Choose arrives, after the click handler has returned. Without an
// action set, the choice has no effect.
LRESULT QoAutoCompletionControl::OnChoose(WPARAM, LPARAM)
{
    if (doubleClickAction == nullptr)
        return 0;
    doubleClickAction(doubleClickData);
    return 0;
}

void QoAutoCompletionControl::SetDoubleClickAction(ScintillaNS::ListBox::DoubleClickAction action, void* data)
{
    // The data pointer is handed back to the action as it is and is never freed here.
    doubleClickAction = action;
    doubleClickData = data;
}

// Combines the window's present position with the remembered size. It also records that position
// as the anchor, by which OnShowWindow later tells whether the popup was moved above it.
RECT QoAutoCompletionControl::GetDesiredRect()
{
    CRect window;
    GetWindowRect(&window);
    anchor = POINT{window.left, window.top};
    return RECT{window.left, window.top, window.left + parameters->popupWidth,
                window.top + parameters->popupHeight};
}

// --- the list's rows ---

int QoAutoCompletionControl::GetRowCount() const
{
    // Reports 0 without a window or grid, whatever rows holds.
    return GetSafeHwnd() != nullptr && GetTreeGrid() != nullptr ? int(rows.size()) : 0;
}

const QoAutoCompletionEntry* QoAutoCompletionControl::GetEntryAtRow(int row) const
{
    // Any index outside the list, -1 included, gives null, so callers may pass a row without
    // checking it first.
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
}

// Looks in list order at the listed rows only; a checked entry that the filters hide is not found.
int QoAutoCompletionControl::GetFirstCheckedRow() const
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r]->checked)
            return int(r);
    return -1;
}

// Shows, moves or hides the description beside the focus row. It has to be called after each
// change of focus, scrolling or visibility made here.
void QoAutoCompletionControl::PlaceDescriptionTip()
{
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (grid == nullptr || grid->GetSafeHwnd() == nullptr)
        return;
    QoRelDispDragOverDataTipWnd& tip = grid->GetHoverTip();
    const QoRelDispItem focus = grid->GetFocusItem();
    const QoAutoCompletionEntry* entry =
        focus != 0 ? GetEntryAtRow(int(QoRelDisp_TreeGrid_Line::FromItem(focus)->data)) : nullptr;
    // Render data is looked up only for an entry that has a description. Without it there is no
    // row position to place the tip at, and the tip is hidden.
    QoRelDispRenderItemDataBase* data = entry != nullptr && !entry->description.IsEmpty()
                                            ? grid->FindRenderData(focus, false, true, false)
                                            : nullptr;
    if (data == nullptr || !IsWindowVisible())
    {
        if (tip.IsShown() || tip.IsShowPending())
            tip.HideTip(true);
        return;
    }
    // Beside the list, level with the focus row as far as the list reaches.
    POINT origin;
    grid->GetScrollOffset(origin, false);
    CRect client;
    grid->GetClientRect(&client);
    // A row at 500 with the list scrolled by 420 puts the tip at 80; in a list only 60 high this
    // becomes 59. The inner maximum keeps the upper limit from falling below 0, which std::clamp
    // does not allow.
    const POINT at{client.right,
                   std::clamp<LONG>(data->rect.top - origin.y, 0, std::max<LONG>(0, client.bottom - 1))};
    // A tip that already shows the right text is only moved, so it does not flicker.
    if (!tip.IsShown() || tip.GetText() != entry->description)
    {
        // Hiding forgets the tracked place: the old tip goes first, then the place is set.
        if (tip.IsShown())
            tip.HideTip(true);
        tip.trackPosition = at;
        tip.ShowTipNow(grid, entry->description);
    }
    // From the window's place on the screen: the toolkit converts client points of a pop-up's
    // children only once it counts the pop-up as shown.
    CRect list;
    grid->GetWindowRect(&list);
    tip.MoveTip(POINT{list.left + at.x, list.top + at.y});
}

// The row index is also the position among the root's lines, as AddEntryLine adds both together. A
// row out of range changes nothing.
void QoAutoCompletionControl::SelectLine(int row)
{
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (grid == nullptr || row < 0 || size_t(row) >= grid->GetRootLine()->children.size())
        return;
    const QoRelDispItem item = grid->GetRootLine()->children[size_t(row)]->AsItem();
    grid->SetSelection(item, true, false, true);
    // Scrolling comes before the tip is placed, because the tip's position depends on the scroll
    // offset.
    grid->EnsureItemVisible(item, false);
    PlaceDescriptionTip();
}

void QoAutoCompletionControl::ClearListSelection()
{
    if (QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid())
    {
        grid->ClearSelection();
        // The focus item is cleared as well as the selection, since GetSelectedRow goes by the
        // focus.
        grid->SetFocusItem(0);
        PlaceDescriptionTip();
    }
}

// Appends one entry to rows and to the grid and notes whether its row is the one to select after
// the fill. An entry focused before the fill takes precedence over text waiting to be matched.
void QoAutoCompletionControl::AddEntryLine(QoAutoCompletionEntry& entry, bool noPreviousFocus, bool reselect)
{
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    // The index is taken before the entry is appended, so it is the entry's own place in rows.
    const int row = int(rows.size());
    rows.push_back(&entry);
    QoRelDisp_TreeGrid_Line* line = grid->GetRootLine()->children.AddLine(uint64_t(row));
    // The check box part gets the address of the entry's flag, so the entry has to stay where it
    // is while the line exists.
    if (parameters->checkBoxes)
        line->AddCheckBoxPart(&entry.checked);
    if (parameters->typeColumnShown)
        line->AddIconPart(parameters->GetCategoryIcon(entry.category));
    // An entry with fewer columns than the record is filled up with empty texts, since the loop
    // below reads each shown column.
    if (entry.columns.size() < parameters->columns.size())
        entry.columns.resize(parameters->columns.size());
    size_t count = parameters->columns.size();
    if (parameters->alternativeColumn && count > 0)
        --count;
    for (size_t c = 0; c < count; ++c)
        line->AddStringPart(entry.columns[c].c_str());

    // The row is selected once the fill is laid out: the grid's layout still holds the lines
    // removed for this fill until then.
    if (reselect)
    {
        fillSelection = row;
        return;
    }
    // Pending text is used only when no entry had the focus before the fill.
    if (!noPreviousFocus || pendingSelectionText.IsEmpty())
        return;
    const std::u16string_view text = entry.Column(parameters->mainColumn).View();
    const std::u16string_view pending = pendingSelectionText.View();
    // The first row beginning with the pending text is noted, and a later exact match replaces it:
    // for "for" with the rows "foreach" and "for", row 0 is noted and then row 1. An exact match
    // empties the pending text, which ends the search.
    if (fillSelection < 0)
    {
        if (BeginsIgnoringCase(text, pending))
        {
            fillSelection = row;
            if (text.size() == pending.size())
                pendingSelectionText = QoString();
        }
    }
    else if (EqualsIgnoringCase(text, pending))
    {
        fillSelection = row;
        pendingSelectionText = QoString();
    }
}

// Rebuilds the list from the record: remember the focus, empty the grid, filter, sort, add lines,
// lay out, select. With keepSelection the entry that had the focus is selected again if it is
// still listed.
void QoAutoCompletionControl::FillList(bool keepSelection)
{
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (GetSafeHwnd() == nullptr || grid == nullptr)
        return;
    // Remembered as an entry and not as a row, because the rows are renumbered. It has to be read
    // before the selection and the rows are cleared.
    const QoAutoCompletionEntry* remembered = nullptr;
    if (const QoRelDispItem focus = grid->GetFocusItem(); focus != 0)
        remembered = GetEntryAtRow(int(QoRelDisp_TreeGrid_Line::FromItem(focus)->data));
    ClearListSelection();
    grid->DeleteAllLines();
    rows.clear();
    // Called before the order is copied and the entries are walked, so anything it changes there
    // already counts in this fill.
    parameters->OnBeforeFill();

    // A copy, so the comparison cannot change in the middle of the sort.
    const EntryOrder order{parameters->sortColumns, parameters->primarySortColumn, parameters->ascending,
                           parameters->caseSensitive, parameters->groupFirst};
    std::vector<QoAutoCompletionEntry*> listed;
    for (QoAutoCompletionEntry& entry : parameters->Entries())
    {
        if (parameters->IsCategoryHidden(entry.category))
            continue;
        // With the suggestion button present and its filter on, only entries marked as suggested
        // are listed.
        if (parameters->suggestionButton && parameters->suggestionFilterActive && entry.suggested == 0)
            continue;
        if (!parameters->PassesTextFilter(&entry))
            continue;
        listed.push_back(&entry);
    }
    // Entries that nothing tells apart keep the order of the list.
    std::stable_sort(listed.begin(), listed.end(), order);
    rows.reserve(listed.size());
    fillSelection = -1;
    for (QoAutoCompletionEntry* entry : listed)
        AddEntryLine(*entry, remembered == nullptr, keepSelection && entry == remembered);
    grid->RelayoutAll(nullptr);
    if (fillSelection >= 0)
        SelectLine(fillSelection);
    grid->Invalidate(TRUE);

    // A single remaining entry is reported together with the column to use. In alternative mode
    // that is the last column or, when this is empty, the one GetTextColumn finds starting from
    // the main column. An empty main column outside that mode reports -1.
    if (rows.size() == 1)
    {
        const QoAutoCompletionEntry* entry = rows.front();
        int32_t column = parameters->IsAlternativeMode() ? int32_t(parameters->columns.size()) - 1
                                                         : parameters->mainColumn;
        if (entry->Column(column).IsEmpty())
            column = column == parameters->mainColumn
                         ? -1
                         : parameters->GetTextColumn(entry, parameters->mainColumn);
        parameters->OnSingleEntryLeft(entry, column);
    }
}

// Selecting by row drops any typed text still waiting for a match and turns the hover highlight
// off. A row out of range leaves the selection as it is.
void QoAutoCompletionControl::SelectRow(int row)
{
    pendingSelectionText = QoString();
    keyboardMode = true;
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (GetSafeHwnd() == nullptr || grid == nullptr || row < 0 || row >= GetRowCount())
        return;
    SelectLine(row);
    grid->Invalidate(TRUE);
}

int QoAutoCompletionControl::GetSelectedRow()
{
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (GetSafeHwnd() == nullptr || grid == nullptr)
        return -1;
    // The focus row comes first. In check box mode the first checked row stands in when nothing
    // has the focus, and otherwise the result is -1.
    if (const QoRelDispItem focus = grid->GetFocusItem(); focus != 0)
        return int(QoRelDisp_TreeGrid_Line::FromItem(focus)->data);
    if (parameters->checkBoxes)
        return GetFirstCheckedRow();
    return -1;
}

// Writes the text to insert into the caller's buffer, cut to fit and ended by a zero. A null
// buffer or a size below 1 is ignored.
void QoAutoCompletionControl::GetValue(int row, char16_t* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // Clearing the buffer first means that the early return below leaves an empty text behind.
    std::fill(buffer, buffer + size, u'\0');
    if (GetSafeHwnd() == nullptr || GetTreeGrid() == nullptr)
        return;
    // The cell stored by the last click decides the column; -1, -1 means that no particular cell
    // was clicked.
    const int32_t column = parameters->GetInsertColumn(clickedCell);
    QoString text;
    if (!parameters->checkBoxes)
    {
        if (const QoAutoCompletionEntry* entry = GetEntryAtRow(row))
            parameters->GetColumnText(text, entry, column);
    }
    else
    {
        // With check boxes the row argument is not used: the checked rows are joined in list
        // order, and entries that are filtered out do not take part.
        std::vector<const QoAutoCompletionEntry*> checked;
        for (const QoAutoCompletionEntry* entry : rows)
            if (entry->checked)
                checked.push_back(entry);
        parameters->JoinColumnTexts(text, checked, column);
    }
    // One place is kept for the closing zero: a text of 15 units in a buffer of 10 gives 9 units
    // and a zero at index 9.
    const int length = std::min(int(text.GetLength()), size - 1);
    std::copy_n(text.c_str(), length, buffer);
    buffer[length] = 0;
}

// Takes the text typed so far, filters the list by it if the record asks for that, and selects a
// fitting row.
void QoAutoCompletionControl::SelectByText(const QoString& text)
{
    keyboardMode = true;
    parameters->OnTextTyped(text);
    if (text.IsEmpty())
    {
        typedFilterText = QoString();
        // With nothing typed the list is filled again, and the entry that had the focus keeps it.
        if (parameters->filterByTypedText)
            FillList(true);
        return;
    }
    pendingSelectionText = text;
    if (!parameters->stripCharacters.IsEmpty())
    {
        const std::u16string_view pending = pendingSelectionText.View();
        // Leading characters from the strip set are dropped: with "$@" in the set, "$@foo" is
        // matched as "foo". A text made up of such characters alone ends the call here, with the
        // list left as it is.
        const size_t first = pending.find_first_not_of(parameters->stripCharacters.View());
        if (first == std::u16string_view::npos)
            return;
        if (first > 0)
            pendingSelectionText =
                QoString(pending.data() + first, static_cast<long long>(pending.size() - first));
    }
    // Kept apart from the pending text, which a fill may empty after an exact match; drawing still
    // needs the typed text for the highlight.
    typedFilterText = pendingSelectionText;
    QoRelDisp_TreeGrid_RelDisp* grid = GetTreeGrid();
    if (GetSafeHwnd() == nullptr || grid == nullptr)
        return;
    const QoAutoCompletionEntry* remembered = nullptr;
    if (const QoRelDispItem focus = grid->GetFocusItem(); focus != 0)
        remembered = GetEntryAtRow(int(QoRelDisp_TreeGrid_Line::FromItem(focus)->data));
    // The fill is told not to restore the selection, because the remembered entry is looked up
    // below.
    if (parameters->filterByTypedText)
        FillList(false);
    if (rows.empty())
        return;
    if (remembered != nullptr && parameters->filterByTypedText)
    {
        // The entry that had the focus keeps it while it still passes the filter; otherwise the
        // first row is selected.
        const auto found = std::find(rows.begin(), rows.end(), remembered);
        SelectLine(found != rows.end() ? int(found - rows.begin()) : 0);
    }
    else
    {
        const std::u16string_view pending = pendingSelectionText.View();
        int chosen = -1;
        // Takes the first row whose main text begins with the typed text and stops there. Once a
        // row is chosen a further call changes nothing, so a match in exact case is preferred: for
        // "Str" and the rows "string" and "String", a pass with exact case picks the second.
        auto search = [&](bool ignoreCase)
        {
            for (size_t r = 0; r < rows.size() && chosen < 0; ++r)
            {
                const std::u16string_view main = rows[r]->Column(parameters->mainColumn).View();
                if (ignoreCase ? BeginsIgnoringCase(main, pending)
                               : main.substr(0, pending.size()) == pending)
                    chosen = int(r);
            }
        };
        if (!parameters->caseSensitive)
            search(false);
        search(true);
        // When nothing matches the selection is cleared, so an earlier row does not stay chosen
        // for text it does not fit.
        if (chosen >= 0)
            SelectLine(chosen);
        else
            ClearListSelection();
    }
    grid->Invalidate(TRUE);
}

// Sorts by the clicked header column, which may be the check box or type column, mapped to a
// negative number.
void QoAutoCompletionControl::SortByHeaderColumn(int headerColumn, bool ascendingOrder)
{
    parameters->primarySortColumn = parameters->MapHeaderColumn(headerColumn);
    parameters->ascending = ascendingOrder;
    // Grouping is switched off so that the chosen column orders the whole list and not just each
    // group.
    parameters->groupFirst = false;
    FillList(true);
}

// --- the box ---

QoAutoCompletionBox::QoAutoCompletionBox(QoAutoCompletionParameters* parameters) : control(parameters) {}

// Closes the popup's window before the members of the box are destroyed.
QoAutoCompletionBox::~QoAutoCompletionBox()
{
    if (control.GetSafeHwnd() != nullptr)
        control.DestroyWindow();
}

// Uses only the parent, which becomes the owner of the popup and the editor that gets the focus
// back.
bool QoAutoCompletionBox::Create(CWnd* parent, int, POINT, int, bool)
{
    parentWindow = parent;
    if (!control.CreatePopup(parent))
        return false;
    // Set only once the popup exists, so a failed creation does not publish a control without a
    // window.
    window = &control;
    return true;
}

int QoAutoCompletionBox::Length()
{
    return control.GetRowCount();
}

// Gives an empty rectangle when the window does not exist, so the caller does not read leftover
// values.
void QoAutoCompletionBox::GetListWindowRect(RECT* rect)
{
    if (rect == nullptr)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (control.GetSafeHwnd() != nullptr)
        control.GetWindowRect(rect);
}
