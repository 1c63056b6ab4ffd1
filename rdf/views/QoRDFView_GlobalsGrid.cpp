/*
 * Fills the grid with one row per node of the list that the mode asks for, and keeps three things
 * in step with its selection: the sibling grid, the details bar and the view's details. A
 * selection change refills the sibling when the sibling's list depends on this grid, and then
 * tells the details bar. Renames run through the view, which may refill the grid, so a rename
 * committed during an edit waits until the editor has closed. Row records are replaced at every
 * refill, so nodes and symbols are copied out before such a call.
 */
#include "rdf/views/QoRDFView_GlobalsGrid.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Libs/qocore/QoProcessEnd.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFResourceListing.h"

namespace
{
// The header row's style flags: typing starts an edit (4) beside the bits 2 and 8 of the layout.
constexpr unsigned kGlobalsStyleFlags = 14;
constexpr int32_t kRenameEntry = 1;

// Restores the grid's quiet flag when the scope ends.
class QuietScope
{
public:
    // The earlier value is kept, not assumed to be false, so a scope opened inside another leaves
    // the grid quiet until the outer one ends.
    explicit QuietScope(QoRDFView_GlobalsGrid& grid) : m_grid(grid), m_before(grid.IsQuiet())
    {
        grid.SetQuiet(true);
    }
    ~QuietScope() { m_grid.SetQuiet(m_before); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    QoRDFView_GlobalsGrid& m_grid;
    bool m_before;
};
} // namespace

QoRDFView_GlobalsGrid::QoRDFView_GlobalsGrid() = default;

// The rows move into a heap vector that is never deleted, so the member's own destructor finds
// nothing to release.
QoRDFView_GlobalsGrid::~QoRDFView_GlobalsGrid()
{
    // At the program's end the rows' nodes, one per listed resource, are left to the process's end
    // with the model they show, which the view leaves there too.
    if (QoProcessEnd::LeavesFreeingToExit())
        static_cast<void>(new std::vector<Row>(std::move(m_rows)));
}

const QoRDFView_GlobalsGrid::Row* QoRDFView_GlobalsGrid::GetRow(int32_t row) const
{
    // Row -1 is the header, so a negative row is ordinary input and answers null. The pointer
    // returned below holds only until the next refill clears the rows.
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return nullptr;
    return &m_rows[static_cast<size_t>(row)];
}

QoRDFGUINode QoRDFView_GlobalsGrid::GetRowNode(int32_t row) const
{
    const Row* record = GetRow(row);
    return record ? record->node : QoRDFGUINode();
}

bool QoRDFView_GlobalsGrid::IsIdentifiedBlankNode(int32_t row) const
{
    const Row* record = GetRow(row);
    return record && !record->node.IsNull() && record->node->GetNameForm() == 3;
}

bool QoRDFView_GlobalsGrid::IsLabelCell(QoGridCellPos cell) const
{
    if (!IsIdentifiedBlankNode(cell.row))
        return false;
    // For such a node in row 5, the label is cell (2, 5) in a class list and (1, 5) in an instance
    // list.
    return cell.column == 2 || (cell.column == 1 && !HasTypeColumn());
}

void QoRDFView_GlobalsGrid::Refill(int32_t mode)
{
    if (m_firstRefillPending)
    {
        m_firstRefillPending = false;
        QuietScope quiet(*this);
        SetStyleFlags(kGlobalsStyleFlags);
    }
    if (IsEditing())
    {
        // The edit is dropped, not committed, because its row is about to go. The waiting rename
        // is cleared first, and the base class is called directly so that this class's EndEdit
        // cannot start a rename in the middle of the refill.
        m_pendingRename.reset();
        QoGrid::EndEdit(false, true);
    }
    UpdateFonts();
    // The cached widths depend on the fonts and on whether the mode has a type column. They are
    // only forgotten here; the measuring comes later, when m_mode holds the new mode.
    if (auto* model = dynamic_cast<QoRDFView_GlobalsGridCell*>(GetCellProvider()))
        model->GetRulesView().ForgetColumnWidths();
    m_mode = mode;
    m_rows.clear();
    if (!m_context)
        return;

    QoRDFGUINodeList nodes;
    const bool blank = m_view && m_view->GetShowBlankNodes();
    // Only the three lists that depend on the other grid ask for its current node. Without a
    // sibling the answer is null.
    auto sibling = [this]
    {
        QoRDFView_GlobalsGrid* other = GetSiblingGrid();
        return other ? other->GetCurrentNode() : QoRDFGUINode();
    };
    switch (mode)
    {
    case QO_GLOBALS_INSTANCES:
        ListInstances(*m_context, &nodes, blank);
        break;
    case QO_GLOBALS_CLASSES:
        ListClasses(*m_context, &nodes, blank);
        break;
    case QO_GLOBALS_PROPERTIES:
        ListProperties(*m_context, &nodes, blank);
        break;
    case QO_GLOBALS_ALL_DIFFERENT:
        // This list passes true whatever the view's blank node setting is.
        ListAllDifferent(*m_context, &nodes, true);
        break;
    case QO_GLOBALS_ONTOLOGIES:
        ListOntologies(*m_context, &nodes, blank);
        break;
    case QO_GLOBALS_INSTANCES_FOR_CLASS:
    case QO_GLOBALS_CLASS_PROPERTIES:
    case QO_GLOBALS_DOMAINS_FOR_PROPERTY:
        // With nothing selected in the other grid, the list stays empty.
        if (const QoRDFGUINode selected = sibling(); !selected.IsNull())
        {
            if (mode == QO_GLOBALS_INSTANCES_FOR_CLASS)
                ListInstancesOfClass(*m_context, &nodes, blank, selected);
            else if (mode == QO_GLOBALS_CLASS_PROPERTIES)
                ListPropertiesOfClass(*m_context, &nodes, blank, selected);
            else
                ListDomainsOfProperty(*m_context, &nodes, blank, selected);
        }
        break;
    default:
        break;
    }
    m_rows.reserve(nodes.size());
    for (const QoRDFGUINode& node : nodes)
    {
        Row& row = m_rows.emplace_back();
        // The index equals the position in m_rows, so it also serves as the grid row.
        row.index = static_cast<int32_t>(m_rows.size() - 1);
        row.node = node;
    }

    if (mode == QO_GLOBALS_EMPTY)
    {
        SetSize(CSize(0, 0));
        SetFixedCount(CSize(0, 0));
    }
    else
    {
        // Twelve nodes in the upper grid give four columns and rows 0 to 11, plus one fixed row,
        // the header, addressed as row -1. The lower grid has no header.
        SetSize(CSize(4, static_cast<int>(m_rows.size())));
        SetFixedCount(CSize(0, m_upper ? 1 : 0));
    }
    if (GetSafeHwnd())
    {
        RecalcLayout(false);
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

QoRDFGUINode QoRDFView_GlobalsGrid::GetCurrentNode()
{
    // A current cell that is not selected is no current row: the grid starts with (0, 0) current,
    // and the lists that follow this grid stay empty until the user selects an item.
    int32_t row = GetCurrentCell().row;
    const bool usable =
        row >= 0 && static_cast<size_t>(row) < m_rows.size() && IsCellSelected(GetCurrentCell());
    // When the current cell is not usable, the first selected cell decides. Row -1, for no
    // selection or the header, matches no record below, so the answer is null.
    if (!usable)
        row = HasSelection() ? GetFirstSelected().row : -1;
    for (const Row& record : m_rows)
        if (record.index == row)
            return record.node;
    return QoRDFGUINode();
}

QoSymbol QoRDFView_GlobalsGrid::GetCurrentResource()
{
    const QoRDFGUINode node = GetCurrentNode();
    return node.IsNull() ? QoSymbol() : node.GetResource();
}

QoRDFGUINode QoRDFView_GlobalsGrid::FindRowNode(const QoSymbol& resource, int32_t& row) const
{
    for (const Row& record : m_rows)
        if (!record.node.IsNull() && record.node.GetResource() == resource)
        {
            // The row is written only on a match, so callers must test the returned node before
            // using it. If a resource is listed twice, the first row wins.
            row = record.index;
            return record.node;
        }
    return QoRDFGUINode();
}

void QoRDFView_GlobalsGrid::SelectResource(const QoSymbol& resource, bool edit)
{
    int32_t row = 0;
    if (resource.IsNull() || FindRowNode(resource, row).IsNull())
        return;
    // An identified blank node has its name in column 3, other nodes in column 2. The owner lookup
    // then finds the joined cell: for row 5 of an instance list, (2, 5) becomes (1, 5), while (3,
    // 5) of a blank node stays.
    const QoGridCellPos cell{IsIdentifiedBlankNode(row) ? 3 : 2, row};
    const QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    SelectOnly(owner, true);
    if (edit)
        BeginEdit(owner);
}

void QoRDFView_GlobalsGrid::SelectResourceQuietly(const QoSymbol& resource, bool edit)
{
    // Quiet holds back only the details bar; a dependent sibling grid is still refilled.
    QuietScope quiet(*this);
    SelectResource(resource, edit);
}

void QoRDFView_GlobalsGrid::NotifyDetailsBar()
{
    // A details bar that is being edited is left alone, so a selection change does not replace the
    // node under its editor.
    if (!m_detailsBar || m_detailsBar->IsEditing() || m_quiet)
        return;
    if (m_view && m_view->IsGlobalsMode())
        m_detailsBar->ShowNode(m_view, GetCurrentNode());
}

int QoRDFView_GlobalsGrid::CollectSelectedResources(QoRDFGUINodeList& list)
{
    // The selection is walked cell by cell, and several cells may lie in one row; the set lets
    // each row through once. Entries already in the list stay and count in the result.
    std::set<int32_t> seen;
    for (QoGridCellPos cell = GetFirstSelected(); !(cell == QoGridNoCell); cell = GetNextSelected())
    {
        const Row* record = GetRow(cell.row);
        if (record && seen.insert(cell.row).second)
            list.push_back(record->node);
    }
    return static_cast<int>(list.size());
}

void QoRDFView_GlobalsGrid::EnsureCurrentRow()
{
    // A selection that starts inside the rows is kept. After a refill to a shorter list it may lie
    // past the end, and then the first cell is selected instead, even when the list is empty.
    const QoGridCellPos first = HasSelection() ? GetFirstSelected() : QoGridNoCell;
    if (first == QoGridNoCell || first.row >= static_cast<int32_t>(m_rows.size()))
    {
        ClearSelection();
        SelectOnly(QoGridCellPos{0, 0}, false);
    }
}

QoRDFView_GlobalsGrid* QoRDFView_GlobalsGrid::GetSiblingGrid()
{
    return m_view ? m_view->GetSiblingGrid(this) : nullptr;
}

void QoRDFView_GlobalsGrid::UpdateFonts()
{
    LOGFONTW name{};
    LOGFONTW label{};
    if (m_view)
    {
        m_view->GetViewFont(0, name, m_nameColour);
        m_view->GetViewFont(4, label, m_labelColour);
    }
    else
    {
        QoGridTextView::DefaultTextFont()->GetLogFont(&name);
        label = name;
        m_nameColour = m_labelColour = RGB(0, 0, 0);
    }
    LOGFONTW struck = name;
    struck.lfStrikeOut = TRUE;
    // Each font object must give up its old handle before CreateFontIndirect attaches a new one,
    // since this runs again at every refill.
    m_nameFont.DeleteObject();
    m_struckOutFont.DeleteObject();
    m_labelFont.DeleteObject();
    m_nameFont.CreateFontIndirect(&name);
    m_struckOutFont.CreateFontIndirect(&struck);
    m_labelFont.CreateFontIndirect(&label);
}

void QoRDFView_GlobalsGrid::OnSelectionChanged(QoGridCellPos from, QoGridCellPos to)
{
    QoGrid::OnSelectionChanged(from, to);
    QoRDFView_GlobalsGrid* sibling = GetSiblingGrid();
    // The dependent modes are the consecutive values 5 to 7, so a range test finds them. Refilling
    // with the sibling's own mode keeps its kind of list and changes only the item it is listed
    // for.
    if (sibling && sibling->GetMode() >= QO_GLOBALS_INSTANCES_FOR_CLASS &&
        sibling->GetMode() <= QO_GLOBALS_DOMAINS_FOR_PROPERTY)
        sibling->Refill(sibling->GetMode());
    NotifyDetailsBar();
}

void QoRDFView_GlobalsGrid::OnButtonDown(int button, UINT flags, CPoint point)
{
    QoGrid::OnButtonDown(button, flags, point);
    if (button != 1 && button != 2)
        return;
    QoGridCellPos cell;
    CPoint offset;
    // Only column 0, the details button's column, opens a node. A press on the header there ends
    // at the null node test below.
    if (!HitTestCell(point, cell, offset, false) || cell.column != 0)
        return;
    QoRDFGUINode node = GetRowNode(cell.row);
    if (node.IsNull())
        return;
    node->Refresh(false);
    if (m_view)
        m_view->ShowDetails(node);
}

bool QoRDFView_GlobalsGrid::EndEdit(bool commit, bool force)
{
    // The base call may commit the text, which reaches RenameRow while the editor is still open
    // and is stored there as pending.
    const bool ended = QoGrid::EndEdit(commit, force);
    if (ended && !IsEditing() && m_pendingRename)
    {
        // The pending rename is taken out and cleared before it runs, so an EndEdit called from
        // within the rename cannot run it twice.
        PendingRename pending = std::move(*m_pendingRename);
        m_pendingRename.reset();
        RenameRow(pending.row, pending.text);
    }
    return ended;
}

void QoRDFView_GlobalsGrid::RenameRow(int32_t row, const QoString& text)
{
    if (IsEditing())
    {
        // The rename refills the grid, which would close the editor under the edit that commits.
        m_pendingRename = PendingRename{row, text};
        return;
    }
    const Row* record = GetRow(row);
    if (!record || !m_view)
        return;
    // Node and symbol are copied because the action can refill the grid, after which the record
    // pointer is no longer valid. The row is then looked up again by the symbol, as its position
    // may have changed.
    const QoRDFGUINode node = record->node;
    const QoSymbol resource = node.GetResource();
    m_view->RunActionAt(node, kRenameEntry, text, true);
    SelectResource(resource, false);
}
