/*
 * Supplies what the globals grid shows and how its cells behave. The model picks a view for each
 * cell: the tool bar for the header, the button for column 0, text for the rest. These views take
 * their sizes from one rules view, which is also next in their chain and decides colours,
 * editability and which cells are joined. Texts come from the grid's row records, and an edited
 * text travels back through SetData and SetText to the grid's RenameRow.
 */
#include <array>
#include <cstring>
#include <string_view>

#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "rdf/views/QoRDFView_Icons.h"

namespace
{
// The header's height equals the side of its square buttons, so the buttons fill it from top to
// bottom.
constexpr int kHeaderHeight = 20;
constexpr int kHeaderButton = 20;
constexpr char16_t kNodeIdLabel[] = u"nodeID:";

QoRDFView_GlobalsGrid* GlobalsGridOf(const QoGridCellView& view)
{
    // The cast holds because these views are attached only to this model, in its constructor. The
    // result is null while a view has no provider or the model has no grid.
    QoGridCell* provider = view.GetProvider();
    return provider ? static_cast<QoRDFView_GlobalsGridCell*>(provider)->GetGlobalsGrid() : nullptr;
}

QoRDFView_GlobalsGridCell* ModelOf(const QoGridCellView& view)
{
    // A view without a provider gives null. Most callers use the result untested and so rely on
    // the constructor having attached the view.
    return static_cast<QoRDFView_GlobalsGridCell*>(view.GetProvider());
}

int TextWidth(CFont* font, const char16_t* text)
{
    // A memory device context allows measuring outside a paint. The old font is selected back
    // before the context goes, because a font still selected in a context cannot be deleted
    // properly, and UpdateFonts deletes these fonts at each refill.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(font);
    const int width = dc.GetTextExtent(text, static_cast<int>(std::char_traits<char16_t>::length(text))).cx;
    dc.SelectObject(old);
    return width;
}

// The pictures of the details button (15534) and of the header's "create" (15529) and "delete"
// (15530) buttons: 16 x 16 icons drawn from character maps, '.' clear.
HICON MakeIcon(const std::array<const char*, 16>& rows, COLORREF ink)
{
    return QoRDFView_MakeMapIcon(rows.data(), 16, 16, ink);
}

HICON GridIcon(int id)
{
    // The three icons are made together on the first call, whichever id it asks for, and are then
    // shared by all grids for the rest of the run. Callers must not destroy them.
    static const HICON details =
        MakeIcon({"................", "................", "................", "......#.........",
                  "......##........", "......###.......", "..#########.....", "..##########....",
                  "..#########.....", "......###.......", "......##........", "......#.........",
                  "................", "................", "................", "................"},
                 RGB(0, 0, 128));
    static const HICON create =
        MakeIcon({"................", "................", "......###.......", "......###.......",
                  "......###.......", "......###.......", ".##############.", ".##############.",
                  ".##############.", "......###.......", "......###.......", "......###.......",
                  "......###.......", "................", "................", "................"},
                 RGB(0, 128, 0));
    static const HICON remove =
        MakeIcon({"................", "................", "..##.......##...", "..###.....###...",
                  "...###...###....", "....###.###.....", ".....#####......", "......###.......",
                  ".....#####......", "....###.###.....", "...###...###....", "..###.....###...",
                  "..##.......##...", "................", "................", "................"},
                 RGB(192, 0, 0));
    switch (id)
    {
    case 15534:
        return details;
    case 15529:
        return create;
    case 15530:
        return remove;
    default:
        return nullptr;
    }
}
} // namespace

const char16_t* GetGlobalsTypeName(int32_t kind)
{
    // The model passes 0 for a null node, which falls to the default and shows an empty type cell.
    switch (kind)
    {
    case 2:
        return u"rdfs (Schema):Class";
    case 3:
        return u"owl:Class";
    case 8:
        return u"rdf:Property";
    case 9:
        return u"owl:ObjectProperty";
    case 10:
        return u"owl:DatatypeProperty";
    case 15:
        return u"owl:AnnotationProperty";
    case 16:
        return u"owl:OntologyProperty";
    case 59:
        return u"owl:Restriction";
    default:
        return u"";
    }
}

// The chain's rules.

int QoRDFView_GlobalsGrid_CellView::GetSize(int index, bool vertical)
{
    // Vertical sizes are row heights and are computed on every call; horizontal ones are column
    // widths, of which the first three are cached.
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    QoRDFView_GlobalsGridCell* model = ModelOf(*this);
    if (!grid || !model)
        return 0;
    QoRDFView_GlobalsGrid_TextView& text = model->GetTextView();
    if (vertical)
    {
        if (index < 0)
            return kHeaderHeight;
        // The height is measured at the name column. A text height of 14 with margins of 2 above
        // and below gives 18. The row's existence is not checked, so this also works for an empty
        // list.
        const QoGridCellPos cell{3, index};
        const QoGridMargins margins = text.GetMargins(cell);
        return text.GetTextHeight(cell, 0) + margins.top + margins.bottom;
    }
    // The widths stay cached until ForgetColumnWidths resets them, so a change of font or mode
    // must be followed by that call, as Refill does.
    if (!m_widths)
    {
        std::array<int, 3> widths{};
        const QoGridMargins margins = text.GetMargins(QoGridCellPos{1, 0});
        // Column 0 is as wide as row 0 is high, which makes the details button square.
        widths[0] = GetSize(0, true);
        widths[1] = 0;
        // In the other lists column 1 has no width of its own. Its cells are joined with column 2,
        // which gives them the room for the label.
        if (grid->HasTypeColumn())
        {
            for (const char16_t* name : {u"rdfs (Schema):Class", u"owl:Class", u"owl:Restriction",
                                         u"rdf:Property", u"owl:DatatypeProperty", u"owl:ObjectProperty"})
                widths[1] = std::max(widths[1], text.GetTextWidth(QoGridCellPos{1, 0}, name));
            widths[1] += margins.left + margins.right + 5;
        }
        // The label has its own font, so it is measured with that one and not through the text
        // view.
        widths[2] = TextWidth(grid->GetLabelFont(), kNodeIdLabel) + 5;
        m_widths = widths;
    }
    if (index >= 0 && index < 3)
        return (*m_widths)[static_cast<size_t>(index)];
    // The name column takes the rest of the width, measured live so that it follows the window.
    const CRect area = grid->GetScrollAreaRect(false, false);
    // With an area 400 wide and columns of 18, 0 and 45, the name column gets 400 - 18 - 0 - 45 -
    // 3 = 334. In a very narrow window the result stops at 0 instead of going negative.
    return std::max(0, area.Width() - (*m_widths)[0] - (*m_widths)[1] - (*m_widths)[2] - 3);
}

COLORREF QoRDFView_GlobalsGrid_CellView::GetBackColor(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    if (!grid || grid->IsTipPainting())
        return QoGridCellView::GetBackColor(cell);
    const bool selected = Outer()->IsDrawnSelected(cell);
    const QoRDFGUINode node = grid->GetRowNode(cell.row);
    COLORREF assigned = 0;
    bool hasColour = false;
    // A namespace colour wins over the selection colours. The selection then shows as a darker
    // shade of it, so the namespace stays recognisable.
    if (!node.IsNull() && grid->GetView())
        hasColour = grid->GetView()->GetNamespaceColor(node->GetNamespaceText(), assigned);
    if (hasColour)
    {
        if (!selected)
            return assigned;
        // Each part is cut to four fifths, rounded down: 255 becomes 204 and 128 becomes 102.
        auto darker = [](BYTE part) { return static_cast<BYTE>(part * 0.8); };
        return RGB(darker(GetRValue(assigned)), darker(GetGValue(assigned)), darker(GetBValue(assigned)));
    }
    // Without a namespace colour, a selected cell is bluish while the grid has the focus and grey
    // when it has not.
    if (selected)
        return grid->HasFocus() ? RGB(220, 220, 255) : RGB(220, 220, 220);
    return QoGridCellView::GetBackColor(cell);
}

bool QoRDFView_GlobalsGrid_CellView::IsEditable(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    if (!grid || cell.row < 0 || cell.column == 0)
        return false;
    // Type names are fixed texts and cannot be edited. The label is refused below for the same
    // reason, as the id beside it in column 3 is the editable part.
    if (cell.column == 1 && grid->HasTypeColumn() && !grid->GetRows().empty())
        return false;
    return !grid->IsLabelCell(cell);
}

int QoRDFView_GlobalsGrid_CellView::GetEditAction(QoGridCellPos cell)
{
    // This answers for every text cell, even a type or label cell; whether an edit may really
    // start there is for IsEditable to say.
    if (cell.column != 0 && cell.row >= 0)
        return 4;
    return QoGridCellView::GetEditAction(cell);
}

QoGridCellPos QoRDFView_GlobalsGrid_CellView::GetOwnerCell(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    // All header cells belong to one cell, so the tool bar spans the whole width.
    if (cell.row < 0)
        return QoGridCellPos{0, -1};
    if (!grid)
        return cell;
    const bool typeColumn = grid->HasTypeColumn();
    // An ordinary name runs on through column 3: in row 5, (3, 5) belongs to (2, 5) beside a type
    // column and to (1, 5) without one. An identified blank node keeps column 3 separate for its
    // id.
    if (cell.column == 3 && !grid->IsIdentifiedBlankNode(cell.row))
        return QoGridCellPos{typeColumn ? 2 : 1, cell.row};
    // Without a type column, column 2 joins column 1 for every node. For an identified blank node
    // this pair holds the label.
    if (cell.column == 2 && !typeColumn)
        return QoGridCellPos{1, cell.row};
    return cell;
}

// Text cells.

int QoRDFView_GlobalsGrid_TextView::GetSize(int index, bool vertical)
{
    return ModelOf(*this)->GetRulesView().GetSize(index, vertical);
}

const char16_t* QoRDFView_GlobalsGrid_TextView::GetText(QoGridCellPos cell)
{
    // While the cell is being edited, the editor's own text is shown in place of the row's.
    size_t size = 0;
    if (const void* edited = ModelOf(*this)->GetEditData(cell, size))
        return static_cast<const char16_t*>(edited);
    // The member keeps the text alive after the return. The pointer holds only until the next
    // call, so a caller that needs two texts must copy the first.
    m_text = ModelOf(*this)->GetText(cell);
    return m_text.c_str() ? m_text.c_str() : u"";
}

CFont* QoRDFView_GlobalsGrid_TextView::GetFont(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    if (!grid)
        return QoGridTextView::GetFont(cell);
    // A deprecated node has its type name struck out, and only in lists with a type column; the
    // name itself keeps the normal font.
    if (cell.column == 1 && grid->HasTypeColumn() && !grid->GetRows().empty())
    {
        const QoRDFGUINode node = grid->GetRowNode(cell.row);
        return !node.IsNull() && node->IsDeprecated() ? grid->GetStruckOutNameFont() : grid->GetNameFont();
    }
    if (grid->IsLabelCell(cell))
        return grid->GetLabelFont();
    return grid->GetNameFont();
}

COLORREF QoRDFView_GlobalsGrid_TextView::GetTextColor(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    if (!grid)
        return QoGridTextView::GetTextColor(cell);
    if (grid->IsLabelCell(cell))
        return grid->GetLabelColor();
    return grid->GetNameColor();
}

void QoRDFView_GlobalsGrid_TextView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button,
                                             UINT keyFlags)
{
    // A click with the button flags still set belongs to a double click that starts the edit.
    if (action == 3 && button == 1 && (keyFlags & 0x11) != 0)
        return;
    QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
}

// The details button of column 0.

int QoRDFView_GlobalsGrid_ButtonCellView::GetSize(int index, bool vertical)
{
    return ModelOf(*this)->GetRulesView().GetSize(index, vertical);
}

const char16_t* QoRDFView_GlobalsGrid_ButtonCellView::GetText(QoGridCellPos cell)
{
    (void)cell;
    return u"";
}

void QoRDFView_GlobalsGrid_ButtonCellView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QoGridButtonView::DrawContent(dc, cell, rect);
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    // A cell without a row record gets the plain button and no picture.
    if (!grid || !grid->GetRow(cell.row))
        return;
    const CRect bounds = grid->GetCellRect(cell, false);
    const CPoint centre = bounds.CenterPoint();
    // The picture is scaled to the row's height, so it grows and shrinks with the font.
    const int side = ModelOf(*this)->GetRulesView().GetSize(cell.row, true);
    DrawIconEx(dc->GetSafeHdc(), centre.x - 5, centre.y - 5, GridIcon(15534), side, side, 0, nullptr,
               DI_NORMAL);
}

QoGridCellPos QoRDFView_GlobalsGrid_ButtonCellView::GetStepCell(QoGridCellPos cell)
{
    // Asking for the owner of column 3 lands on the name in every list: column 3 for an identified
    // blank node, otherwise column 2 or 1.
    const QoGridCellPos name{3, cell.row};
    return ModelOf(*this)->GetRulesView().GetOwnerCell(name);
}

// The header row's "create" and "delete" buttons.

int QoRDFView_GlobalsGrid_ToolBarView::GetSize(int index, bool vertical)
{
    return ModelOf(*this)->GetRulesView().GetSize(index, vertical);
}

void QoRDFView_GlobalsGrid_ToolBarView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect,
                                                       bool lines)
{
    // The fill comes before the base class draws, so that it does not cover what the base draws.
    // The pass for the lines skips it, since it would wipe out the background already there.
    if (!lines)
        dc->FillSolidRect(&rect, OuterToolBar()->GetBackColor(cell));
    QoGridToolBarView::DrawBackground(dc, cell, rect, lines);
}

CSize QoRDFView_GlobalsGrid_ToolBarView::GetButtonLayout(QoGridCellPos cell)
{
    (void)cell;
    return CSize(2, 1);
}

CRect QoRDFView_GlobalsGrid_ToolBarView::GetButtonRect(QoGridCellPos cell, QoGridCellPos button)
{
    QoGrid* grid = GetGrid();
    if (!grid)
        return CRect();
    const int width = grid->GetCellRect(cell, false).Width();
    // The rectangle is relative to the cell. In a header 300 wide, "create" covers 0 to 20 and
    // "delete" 280 to 300. Below a width of 20, "delete" starts at 0 as well.
    const int left = button.column == 0 ? 0 : std::max(0, width - kHeaderButton);
    return CRect(left, 0, left + kHeaderButton, kHeaderButton);
}

HICON QoRDFView_GlobalsGrid_ToolBarView::GetButtonIcon(QoGridCellPos cell, QoGridCellPos button)
{
    (void)cell;
    return GridIcon(button.column == 0 ? 15529 : 15530);
}

void QoRDFView_GlobalsGrid_ToolBarView::OnButtonClicked(QoGridCellPos cell, QoGridCellPos button)
{
    QoRDFView_GlobalsGrid* grid = GlobalsGridOf(*this);
    if (!grid || !grid->GetView())
        return;
    if (button.column == 0)
    {
        const CRect cellRect = grid->GetCellRect(cell, false);
        const CRect r = GetButtonRect(cell, button);
        // The menu opens at the button's lower left corner. The button's rectangle is relative to
        // the cell, so the cell's own position is added before the change to screen coordinates.
        CPoint corner(cellRect.left + r.left, cellRect.top + r.bottom);
        grid->ClientToScreen(&corner);
        grid->GetView()->ShowGridBackgroundMenu(corner);
        return;
    }
    // Delete reaches the view only when the selection starts on a real row. An empty selection,
    // the header or a cell past the last row does nothing.
    const QoGridCellPos first = grid->HasSelection() ? grid->GetFirstSelected() : QoGridNoCell;
    if (!(first == QoGridNoCell) && grid->GetRow(first.row))
        grid->GetView()->OnDelete();
}

// The model.

QoRDFView_GlobalsGridCell::QoRDFView_GlobalsGridCell()
{
    // The rules view ends the chain, so it gets no next view of its own; each of the other views
    // has it as the next one.
    m_cellView.Attach(this);
    for (QoGridCellView* view : std::initializer_list<QoGridCellView*>{&m_toolBarView, &m_buttonView,
                                                                       &m_textView, &m_plainButtonView})
    {
        view->Attach(this);
        view->SetNextView(&m_cellView);
    }
}

QoRDFView_GlobalsGridCell::~QoRDFView_GlobalsGridCell() = default;

QoRDFView_GlobalsGrid* QoRDFView_GlobalsGridCell::GetGlobalsGrid() const
{
    // The cast is unchecked, so this model may be attached only to a QoRDFView_GlobalsGrid.
    return static_cast<QoRDFView_GlobalsGrid*>(m_grid);
}

QoGridCellView* QoRDFView_GlobalsGridCell::GetCellView(QoGridCellPos cell)
{
    // The row is tested before the column, because the header's joined cell (0, -1) lies in column
    // 0 and would otherwise get the details button.
    if (cell.row < 0)
        return &m_toolBarView;
    if (cell.column == 0)
        return &m_buttonView;
    return &m_textView;
}

QoString QoRDFView_GlobalsGridCell::GetText(QoGridCellPos cell)
{
    QoRDFView_GlobalsGrid* grid = GetGlobalsGrid();
    const QoRDFView_GlobalsGrid::Row* row = grid ? grid->GetRow(cell.row) : nullptr;
    if (!row || cell.column == 0)
        return QoString();
    // The order of these tests matters. Column 3 is always the name, and the type column must be
    // settled before the label, or an identified blank node in a class list would show "nodeID:"
    // in place of its type.
    if (cell.column == 3)
        return row->GetText();
    if (cell.column == 1 && grid->HasTypeColumn())
        return QoString(GetGlobalsTypeName(row->node.IsNull() ? 0 : row->node.GetKind()));
    if (grid->IsIdentifiedBlankNode(cell.row))
        return QoString(kNodeIdLabel);
    // What remains is the name of an ordinary node, in column 2 or, without a type column, in
    // column 1.
    return row->GetText();
}

void QoRDFView_GlobalsGridCell::SetText(QoGridCellPos cell, const QoString& text)
{
    QoRDFView_GlobalsGrid* grid = GetGlobalsGrid();
    // A text equal to the one shown is no rename, so leaving the editor without a change does not
    // run the view's action.
    if (!grid || !grid->GetRow(cell.row) || text.View() == GetText(cell).View())
        return;
    grid->RenameRow(cell.row, text);
}

const void* QoRDFView_GlobalsGridCell::GetData(QoGridCellPos cell, size_t& size)
{
    // The member keeps the text alive for the caller until the next call replaces it.
    m_data = GetText(cell);
    // The size is in bytes and includes the closing zero: "abc" gives (3 + 1) * 2 = 8.
    size = static_cast<size_t>(m_data.GetLength() + 1) * 2;
    return m_data.c_str() ? m_data.c_str() : u"";
}

void QoRDFView_GlobalsGridCell::SetData(QoGridCellPos cell, const void* data, size_t size)
{
    const auto* text = static_cast<const char16_t*>(data);
    // This reverses the count in GetData: 8 bytes give 8 / 2 - 1 = 3 characters. The last unit is
    // taken to be the closing zero, so data without one would lose its last character. Sizes below
    // 2 give an empty text, as does null data.
    const size_t units = size >= 2 ? size / 2 - 1 : 0;
    SetText(cell, QoString(std::u16string(text ? text : u"", text ? units : 0).c_str()));
}
