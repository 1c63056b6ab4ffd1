/*
 * Presents a run of sibling nodes as a table while the nodes stay in their parent's child list. A
 * configuration object remembers the first and last position of the run, and each row carries a
 * record that points back to it and holds, per column, the span of child positions forming that
 * cell. AddColumn fills the spans; the layout and the view check read them through ForEachRow. The
 * count of attached records decides when the configuration is deleted, so both have to change
 * together.
 */
#include "Libs/xmldata/src/QoXMLDataGridTable.h"

#include <algorithm>
#include <numeric>

#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

namespace QoXMLDataGridTableDetail
{
// A null name equals an empty one, so unnamed columns and unnamed nodes match.
bool SameName(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a != nullptr ? a : u"") == std::u16string_view(b != nullptr ? b : u"");
}

// The flag of one entry of a column: nested tables answer through their configuration.
enum EntryState
{
    // The numeric order matters: CheckViewChildren merges the entries of a cell with std::max, so
    // a partly flagged entry (2) outweighs a flagged one (1).
    EntryClear = 0,
    EntryFlagged = 1,
    EntryPartly = 2,
    EntryFails = 3,
};

// A flag on the node itself settles the answer; otherwise the children are checked, and any tells
// a partly flagged subtree from a clear one.
EntryState CheckEntry(QoXMLData* node, const QoXMLDataViewFilter* filter, uint8_t mask)
{
    if (QoXMLDataGridTableConf* nested = QoXMLDataGridTableConf::TableOf(node))
        node = nested;
    if (node->GetViewFlag(nullptr, mask))
        return EntryFlagged;
    bool any = false;
    if (!node->CheckViewChildren(filter, any, mask))
        return EntryFails;
    return any ? EntryPartly : EntryClear;
}
} // namespace QoXMLDataGridTableDetail

QoXMLDataGridTableConf* QoXMLDataGridTableConf::TableOf(const QoXMLData* node)
{
    const QoXMLDataGridTable* table = node != nullptr ? node->GetGridTable() : nullptr;
    return table != nullptr ? table->conf : nullptr;
}

// Visits the rows in list order and skips nodes in between that are not rows of this table. The
// next position is read after fn returns, so fn must leave the list links and lastRow intact. The
// walk has no early stop; callers keep their own flags for that.
template <class Fn> void QoXMLDataGridTableConf::ForEachRow(Fn fn) const
{
    for (QoXMLDataChildPos pos = firstRow; pos != nullptr; pos = pos == lastRow ? nullptr : pos->next)
    {
        QoXMLData* row = pos->node;
        // The end of the list: rows moved elsewhere are not followed.
        if (row == nullptr && pos != firstRow)
            break;
        if (row != nullptr && TableOf(row) == this)
            fn(pos, row, row->GetGridTable());
    }
}

// Makes a table over the positions from first up to, but not including, end, or up to the end of
// the list if that comes sooner. An empty range gives null.
QoXMLDataGridTableConf* QoXMLDataGridTableConf::CreateGridTable(QoXMLDataChildPos first,
                                                                QoXMLDataChildPos end)
{
    if (first == nullptr || first == end || first->node == nullptr)
        return nullptr;
    // A node is a row of one table at a time.
    for (QoXMLDataChildPos pos = first; pos != end && pos->node != nullptr; pos = pos->next)
    {
        // An overlapping table is dissolved as a whole, including its rows outside the new range.
        if (QoXMLDataGridTableConf* old = TableOf(pos->node))
            DestroyGridTable(old, false);
    }
    QoXMLDataGridTableConf* conf = new QoXMLDataGridTableConf();
    conf->parent = first->node->GetParent();
    // Remembered so that DestroyGridTable can give this state back to the rows on refresh.
    conf->expanded = first->node->IsExpanded() ? 1 : 0;
    conf->visible = 1;
    conf->SetExpanded(false);
    conf->firstRow = first;
    try
    {
        for (QoXMLDataChildPos pos = first; pos != end && pos->node != nullptr; pos = pos->next)
        {
            QoXMLData* row = pos->node;
            QoXMLDataNodeLink* own = row->OwnLink();
            if (own->GetViewState() == nullptr)
                own->ViewState() = new QoXMLDataViewState();
            own->GetViewState()->gridTable = new QoXMLDataGridTable(conf);
            // Counted right after the record is attached, with lastRow following: if a later
            // allocation throws, the cleanup walk covers exactly the rows done so far.
            ++conf->records;
            conf->lastRow = pos;
            ++conf->rowCount;
        }
    }
    catch (...)
    {
        if (conf->records == 0)
            delete conf;
        else
            DestroyGridTable(conf, false);
        throw;
    }
    return conf;
}

// Turns the rows back into ordinary nodes. With refresh, rows that have children take over the
// remembered expanded state, and the layouts are computed again without a filter.
void QoXMLDataGridTableConf::DestroyGridTable(QoXMLDataGridTableConf* conf, bool refresh)
{
    if (conf == nullptr || conf->destroyed)
        return;
    // The rows are gathered while they still answer to TableOf; ForEachRow would find none of them
    // once the records are gone.
    std::vector<QoXMLData*> rows;
    conf->ForEachRow([&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable*) { rows.push_back(row); });
    // From here on no node answers as a row. A row that the walk cannot reach (moved to another list)
    // keeps its record until it goes itself, and the configuration lives until then.
    conf->destroyed = true;
    for (QoXMLData* row : rows)
        DropRowRecord(row);
    if (refresh)
    {
        for (QoXMLData* row : rows)
        {
            if (row->HasChildren())
                row->SetExpanded(conf->expanded != 0);
            row->ComputeLayout(nullptr);
        }
        if (conf->parent != nullptr)
            conf->parent->InvalidateLayout();
    }
    // Records left here belong to rows the walk missed. With 3 records and 2 rows reached, the
    // count is 1, and ReleaseRowState deletes the configuration when that last record goes.
    if (conf->records == 0)
        delete conf;
}

// Takes the table record off one row but leaves the configuration in place even when the count
// reaches 0; deleting it is up to the caller.
void QoXMLDataGridTableConf::DropRowRecord(QoXMLData* row) noexcept
{
    QoXMLDataNodeLink* link = row->link;
    if (link == nullptr || QoXMLDataNodeLink::IsPrimary(link) || link->GetViewState() == nullptr)
        return;
    if (QoXMLDataGridTable* record = link->GetViewState()->gridTable)
    {
        link->GetViewState()->gridTable = nullptr;
        --record->conf->records;
        delete record;
    }
    // A state that only held the table goes, and with it, maybe, the row's own link.
    if (link->GetViewState()->flags == 0)
    {
        delete link->GetViewState();
        link->ViewState() = nullptr;
        row->CompactLink();
    }
}

// Losing one row's state this way dissolves the whole table, and the other rows lose their records
// through DestroyGridTable. If the table is already destroyed, the last record to go deletes the
// configuration.
void QoXMLDataGridTableConf::ReleaseRowState(QoXMLDataViewState* state) noexcept
{
    if (state == nullptr || state->gridTable == nullptr)
        return;
    // Detached first, so that the walk over the rows leaves this one alone.
    QoXMLDataGridTable* record = state->gridTable;
    state->gridTable = nullptr;
    QoXMLDataGridTableConf* conf = record->conf;
    --conf->records;
    delete record;
    if (!conf->destroyed)
        DestroyGridTable(conf, false);
    else if (conf->records == 0)
        delete conf;
}

// Takes the child at pos out of its table, and out of the column spans if the parent is itself a
// row. It reads pos->next and pos->prev, so it has to run while the entry is still linked. True
// means the child was the one remaining row and its table is gone.
bool QoXMLDataGridTableConf::LeaveTable(QoXMLData* parent, QoXMLDataChildPos pos)
{
    bool dropped = false;
    QoXMLData* child = pos->node;
    if (QoXMLDataGridTableConf* conf = TableOf(child))
    {
        if (conf->firstRow == pos && conf->lastRow == pos)
        {
            // Detaches the single record; the walk in DestroyGridTable then finds no row, the
            // count is 0 and the configuration is deleted.
            ReleaseRowState(child->link->GetViewState());
            dropped = true;
        }
        else
        {
            if (conf->firstRow == pos)
                conf->firstRow = pos->next;
            if (conf->lastRow == pos)
                conf->lastRow = pos->prev;
            --conf->rowCount;
        }
        // After ReleaseRowState conf is no longer valid and the record is gone; this call then
        // just clears a view state left without flags.
        DropRowRecord(child);
    }
    if (QoXMLDataGridTable* table = parent->GetGridTable())
    {
        // A span of one entry becomes empty, and a longer one shrinks at the end that leaves. For
        // entries 4 to 6, removing 4 gives 5 to 6, and removing 5 changes nothing.
        for (QoXMLDataGridColumnRecord& column : table->columns)
        {
            if (column.first == pos && column.last == pos)
                column.first = column.last = nullptr;
            else if (column.first == pos)
                column.first = pos->next;
            else if (column.last == pos)
                column.last = pos->prev;
        }
    }
    return dropped;
}

// Adds a column, looks up its cell in each row and returns its index. A cell is the first unbroken
// run of children with this kind and name: for children a, b, b, c, b, column b spans the second
// and third, and the last b stays outside.
int32_t QoXMLDataGridTableConf::AddColumn(int32_t kind, const char16_t* name)
{
    using QoXMLDataGridTableDetail::SameName;
    const int32_t index = GetColumnCount();
    columnKinds.push_back(static_cast<uint8_t>(kind));
    columnNames.emplace_back(name != nullptr ? name : u"");
    columnWidths.push_back(2);
    columnFlags.push_back(0);
    ForEachRow(
        [&](QoXMLDataChildPos self, QoXMLData* row, QoXMLDataGridTable* table)
        {
            QoXMLDataGridColumnRecord record;
            if (!row->HasChildren())
            {
                // A row without children can still hold plain text. Its cell then points at the
                // row's own position, which the layout and the view check recognise by comparing
                // the entry's node with the row.
                if (kind == QoXMLDataKind::Text && *row->GetText() != 0)
                    record.first = record.last = self;
            }
            else
            {
                for (QoXMLDataChildPos pos = row->BeginChildren(); !row->IsEnd(pos); pos = pos->next)
                {
                    const bool match = pos->node->GetKind() == kind && SameName(pos->node->GetName(), name);
                    if (match && record.first == nullptr)
                        record.first = pos;
                    if (match)
                        record.last = pos;
                    else if (record.first != nullptr)
                        break;
                }
            }
            // Bringing the row's list to length index first keeps record i in step with column i.
            table->columns.resize(static_cast<size_t>(index));
            table->columns.push_back(record);
        });
    return index;
}

void QoXMLDataGridTableConf::ResetColumnFlags(uint8_t value)
{
    std::fill(std::begin(summary), std::end(summary), value);
    shownColumns.resize(columnKinds.size());
    std::fill(shownColumns.begin(), shownColumns.end(), value);
}

QoXMLData* QoXMLDataGridTableConf::Clone(bool /*dropViewState*/) const
{
    // A table is no member of any list: it is made again over the copied rows, never copied.
    return nullptr;
}

int32_t QoXMLDataGridTableConf::GetKind() const
{
    const QoXMLData* row = FirstRowNode();
    return row != nullptr ? row->GetKind() : QoXMLDataKind::Element;
}

const char16_t* QoXMLDataGridTableConf::GetKindName() const
{
    const QoXMLData* row = FirstRowNode();
    return row != nullptr ? row->GetKindName() : u"Element";
}

const char16_t* QoXMLDataGridTableConf::GetName() const
{
    const QoXMLData* row = FirstRowNode();
    return row != nullptr ? row->GetName() : EmptyText();
}

bool QoXMLDataGridTableConf::IsNameEditable() const
{
    const QoXMLData* row = FirstRowNode();
    return row != nullptr && row->IsNameEditable();
}

// The name is set on the rows themselves; GetName reads it back from the first one.
void QoXMLDataGridTableConf::SetNameN(const char16_t* name, long long length)
{
    ForEachRow([&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable*) { row->SetNameN(name, length); });
}

QoXMLDataChildPos QoXMLDataGridTableConf::EndChildren() const
{
    return lastRow != nullptr ? lastRow->next : nullptr;
}

bool QoXMLDataGridTableConf::IsEnd(QoXMLDataChildPos pos) const
{
    // The walk ends after the last row, and early at a node of another table.
    return pos == nullptr || pos->node == nullptr || lastRow == nullptr || pos == lastRow->next ||
           TableOf(pos->node) != this;
}

void QoXMLDataGridTableConf::SetViewFlag(bool value, bool subtree, uint8_t mask)
{
    ForEachRow([&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable*)
               { row->SetViewFlag(value, subtree, mask); });
    QoXMLData::SetViewFlag(value, subtree, mask);
}

// The table counts as marked through its own flag or through one marked row.
bool QoXMLDataGridTableConf::IsMarkedForOutput() const
{
    if (GetViewFlag(nullptr, QoXMLDataViewState::FlagMarkedForOutput))
        return true;
    bool marked = false;
    ForEachRow([&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable*)
               { marked = marked || row->IsMarkedForOutput(); });
    return marked;
}

// Computes the extent from a base of 2 by 2. Shown columns add their widest cell and shown rows
// their row span: columns of 2 and 4 over two rows spanning 3 give width 8 and height 8. With a
// filter, the visible marks of rows and columns are those left by CheckViewChildren.
void QoXMLDataGridTableConf::ComputeLayout(const QoXMLDataViewFilter* filter)
{
    width = 2;
    height = 2;
    std::fill(columnWidths.begin(), columnWidths.end(), 2);
    columnWidths.resize(columnKinds.size(), 2);
    rowCount = 0;
    ForEachRow(
        [&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable* table)
        {
            ++rowCount;
            // A row hidden by the filter still counts in rowCount but widens no column and adds no
            // height.
            if (filter != nullptr && !row->IsVisibleWithFilter(filter))
                return;
            for (size_t i = 0; i < columnKinds.size() && i < table->columns.size(); ++i)
            {
                const QoXMLDataGridColumnRecord& column = table->columns[i];
                int32_t cell = 2;
                // A cell that is missing or is the row's own text keeps the minimum width of 2.
                if (column.first != nullptr && column.first->node != nullptr && column.first->node != row)
                {
                    if (const QoXMLDataGridTable* nested = column.first->node->GetGridTable())
                        cell = nested->conf->GetCellExtent().width;
                    else
                    {
                        const bool single = column.first == column.last;
                        cell = 0;
                        for (QoXMLDataChildPos pos = column.first; !row->IsEnd(pos); pos = pos->next)
                        {
                            QoXMLData* entry = pos->node;
                            if (filter == nullptr || entry->IsVisibleWithFilter(filter))
                            {
                                // A plain entry takes 2 when alone and 4 in a cell with several;
                                // one with children or a table takes its own width.
                                const int32_t w = entry->HasChildren() || entry->GetGridTable() != nullptr
                                                      ? entry->GetCellExtent().width
                                                  : single ? 2
                                                           : 4;
                                cell = std::max(cell, w);
                            }
                            if (pos == column.last)
                                break;
                        }
                    }
                }
                columnWidths[i] = std::max(columnWidths[i], cell);
            }
            if (filter == nullptr || table->visible != 0)
                height += row->GetRowSpan();
        });
    // The column marks have not been filled yet, so the table's own expanded flag stands in for
    // them.
    if (filter != nullptr && shownColumns.empty())
        ResetColumnFlags(GetViewFlag(nullptr, QoXMLDataViewState::FlagExpanded) ? 1 : 0);
    for (size_t i = 0; i < columnWidths.size(); ++i)
    {
        if (filter == nullptr || (i < shownColumns.size() && shownColumns[i] != 0))
            width += columnWidths[i];
    }
}

// Checks that the shown rows carry the same flag pattern, column by column; false means they
// differ or an entry's own check failed. Apart from the subtree shortcut below, any is raised but
// not cleared, so the caller starts it at false.
bool QoXMLDataGridTableConf::CheckViewChildren(const QoXMLDataViewFilter* filter, bool& any, uint8_t mask)
{
    using namespace QoXMLDataGridTableDetail;
    const uint8_t subtreeBit = static_cast<uint8_t>(mask << 1);
    if (filter == nullptr)
    {
        // The outermost ancestor that sets the flag for its subtree decides for the whole table.
        const QoXMLData* governor = nullptr;
        // The loop runs on up to the root, so the last match kept is the outermost one.
        for (const QoXMLData* up = parent; up != nullptr; up = up->GetParent())
        {
            const QoXMLDataNodeLink* upLink = up->GetLink();
            if (upLink != nullptr && !QoXMLDataNodeLink::IsPrimary(upLink) && upLink->GetViewState() != nullptr &&
                (upLink->GetViewState()->flags & subtreeBit) != 0)
                governor = up;
        }
        if (governor != nullptr)
        {
            const bool value = (governor->GetLink()->GetViewState()->flags & mask) != 0;
            ResetColumnFlags(value ? 1 : 0);
            any = value;
            return true;
        }
    }

    // Which columns are shown: hidden kinds go (elements stay); with flagged nodes only, a column
    // shows when some row flags an entry of it.
    const bool flaggedOnly = filter != nullptr && filter->FlaggedNodesOnly();
    shownColumns.assign(columnKinds.size(), flaggedOnly ? 0 : 1);
    std::vector<bool> admitted(columnKinds.size(), true);
    // A column that is not admitted takes no part in the comparison: its state stays EntryClear in
    // each row.
    for (size_t i = 0; i < columnKinds.size(); ++i)
        admitted[i] = filter == nullptr || columnKinds[i] == QoXMLDataKind::Element ||
                      filter->AdmitsKind(columnKinds[i]);

    std::vector<EntryState> firstRowStates;
    bool haveFirst = false;
    bool sawFlaggedRow = false;
    bool sawPartlyRow = false;
    bool agree = true;
    bool anyRowVisible = false;
    ForEachRow(
        [&](QoXMLDataChildPos, QoXMLData* row, QoXMLDataGridTable* table)
        {
            // The walk cannot be stopped, so rows after a disagreement are passed over and keep
            // their earlier visible mark.
            if (!agree)
                return;
            const bool rowShown = !flaggedOnly || row->GetViewFlag(nullptr, QoXMLDataViewState::FlagExpanded);
            table->visible = rowShown ? 1 : 0;
            anyRowVisible = anyRowVisible || rowShown;
            if (!rowShown)
                return;
            std::vector<EntryState> states(columnKinds.size(), EntryClear);
            bool rowFlagged = false;
            bool rowPartly = false;
            for (size_t i = 0; i < columnKinds.size() && i < table->columns.size(); ++i)
            {
                if (!admitted[i])
                    continue;
                const QoXMLDataGridColumnRecord& column = table->columns[i];
                EntryState state = EntryClear;
                if (column.first != nullptr && column.first->node == row)
                    state = (column.flags & mask) != 0 ? EntryFlagged : EntryClear;
                else
                {
                    for (QoXMLDataChildPos pos = column.first; pos != nullptr && !row->IsEnd(pos);
                         pos = pos->next)
                    {
                        const EntryState entry = CheckEntry(pos->node, filter, mask);
                        if (entry == EntryFails)
                        {
                            agree = false;
                            return;
                        }
                        state = std::max(state, entry);
                        if (pos == column.last)
                            break;
                    }
                }
                states[i] = state;
                if (state != EntryClear)
                {
                    any = true;
                    shownColumns[i] = 1;
                }
                rowFlagged = rowFlagged || state == EntryFlagged;
                rowPartly = rowPartly || state == EntryPartly;
            }
            if (!haveFirst)
            {
                firstRowStates = states;
                haveFirst = true;
            }
            else if (states != firstRowStates || (rowPartly && sawFlaggedRow))
                agree = false;
            // Updated after the comparison, so a single row may mix flagged and partly flagged
            // cells. Two rows with states 1, 2 fail although they are equal, while two rows with
            // 1, 0 agree.
            sawFlaggedRow = sawFlaggedRow || rowFlagged;
            sawPartlyRow = sawPartlyRow || rowPartly;
        });
    // The summary: anything flagged, anything partly flagged, the rows agree, some row is shown.
    summary[0] = any ? 1 : 0;
    summary[1] = sawPartlyRow ? 1 : 0;
    summary[2] = agree ? 1 : 0;
    summary[3] = anyRowVisible ? 1 : 0;
    return agree;
}

// Moves the attribute columns in front of the others and keeps the order within both groups.
// Indexes returned earlier by AddColumn may no longer fit afterwards.
void QoXMLDataGridTableConf::Normalize(QoXMLData** /*rootRef*/, QoXMLUndoStep* /*undo*/)
{
    std::vector<size_t> order(columnKinds.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // order[i] is the old index of the column that ends up at i: Element, Attribute, Element,
    // Attribute gives 1, 3, 0, 2.
    std::stable_partition(order.begin(), order.end(),
                          [&](size_t i) { return columnKinds[i] == QoXMLDataKind::Attribute; });
    auto permute = [&](auto& values)
    {
        // A list of another length has no entry per column to move, such as shownColumns before a
        // check or reset has filled it.
        if (values.size() != order.size())
            return;
        auto old = values;
        for (size_t i = 0; i < order.size(); ++i)
            values[i] = old[order[i]];
    };
    permute(columnKinds);
    permute(columnNames);
    permute(columnWidths);
    permute(columnFlags);
    permute(shownColumns);
    // The records in the rows move the same way, so that record i still belongs to column i.
    ForEachRow([&](QoXMLDataChildPos, QoXMLData*, QoXMLDataGridTable* table) { permute(table->columns); });
}
