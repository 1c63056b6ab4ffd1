// The grid-view operations of every node: expansion, layout in cells, the view filter, the cell and
// column queries of table rows, and marking for output.

#include <algorithm>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLUndoPart.h"

namespace QoXMLDataViewStateDetail
{
// A null name counts as equal to an empty one.
bool HaveEqualNames(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a != nullptr ? a : u"") == std::u16string_view(b != nullptr ? b : u"");
}

bool Passes(const QoXMLData* node, const QoXMLDataViewFilter* filter)
{
    return filter == nullptr || node->IsVisibleWithFilter(filter);
}
} // namespace QoXMLDataViewStateDetail

// Answers null unless the node is a row of a live table. A table whose conf is already destroyed
// counts as none, so callers then treat the node as a plain one.
QoXMLDataGridTable* QoXMLData::GetGridTable() const
{
    if (link == nullptr || QoXMLDataNodeLink::IsPrimary(link) || link->GetViewState() == nullptr)
        return nullptr;
    QoXMLDataGridTable* table = link->GetViewState()->gridTable;
    return table != nullptr && !table->conf->IsDestroyed() ? table : nullptr;
}

QoXMLDataTableLayout* QoXMLData::GetLayout() const
{
    if (link == nullptr || QoXMLDataNodeLink::IsPrimary(link))
        return nullptr;
    return link->GetTableLayout();
}

// Creates the layout on first use. Code that only reads asks GetLayout instead and takes null as
// collapsed, without table mode and without a size.
QoXMLDataTableLayout* QoXMLData::OwnLayout()
{
    QoXMLDataNodeLink* own = OwnLink();
    if (own->GetTableLayout() == nullptr)
        own->TableLayout() = new QoXMLDataTableLayout();
    return own->GetTableLayout();
}

bool QoXMLData::IsMarkedForOutput() const
{
    if (GetViewFlag(nullptr, QoXMLDataViewState::FlagMarkedForOutput))
        return true;
    const QoXMLDataGridTable* table = GetGridTable();
    return table != nullptr && table->visible != 0;
}

bool QoXMLData::CanBeExpanded() const
{
    const int32_t kind = GetKind();
    // The range test relies on the numeric order of the kind constants from ExternalID to
    // DefNotation.
    const bool expandable = kind == QoXMLDataKind::Element ||
                            (kind >= QoXMLDataKind::ExternalID && kind <= QoXMLDataKind::DefNotation);
    return expandable && HasChildren();
}

// For a table row the conf answers, so all rows of a table are expanded or collapsed together. For
// other nodes a missing layout or a lack of children reads as collapsed.
bool QoXMLData::IsExpanded() const
{
    if (const QoXMLDataGridTable* table = GetGridTable())
        return table->conf->expanded != 0;
    const QoXMLDataTableLayout* layout = GetLayout();
    return layout != nullptr && HasChildren() && layout->expanded != 0;
}

void QoXMLData::SetExpanded(bool value)
{
    if (QoXMLDataGridTable* table = GetGridTable())
    {
        table->conf->expanded = value ? 1 : 0;
        return;
    }
    // A node without layout already reads as collapsed, so none is created just to store that.
    if (!value && GetLayout() == nullptr)
        return;
    OwnLayout()->expanded = value ? 1 : 0;
}

uint8_t QoXMLData::IsTableMode() const
{
    const QoXMLDataTableLayout* layout = GetLayout();
    return layout != nullptr ? layout->tableMode : 0;
}

void QoXMLData::SetTableMode(uint8_t mode)
{
    // Mode 0 is what a missing layout reads as, so it needs no layout either.
    if (mode == 0 && GetLayout() == nullptr)
        return;
    OwnLayout()->tableMode = mode;
}

// Returns the size that ComputeLayout stored last and computes nothing, so an expanded subtree
// must have been laid out before its extent is used.
QoXMLDataCellExtent QoXMLData::GetCellExtent() const
{
    if (IsExpanded() && HasChildren())
    {
        const QoXMLDataTableLayout* layout = GetLayout();
        if (layout != nullptr)
            return {layout->width, layout->height};
    }
    // A collapsed box or a leaf; the cells of a table row are narrower.
    const bool inRow = parent != nullptr && parent->GetGridTable() != nullptr;
    return {inRow ? 2 : 4, 1};
}

int32_t QoXMLData::GetRowSpan() const
{
    const QoXMLDataTableLayout* layout = GetLayout();
    if (GetGridTable() != nullptr && layout != nullptr && layout->height > 0)
        return layout->height;
    return 1;
}

// Works from the extents of the direct children as they stand and does not descend, so the
// children have to be laid out first, as UpdateLayout does. A collapsed or childless node keeps
// its old numbers.
void QoXMLData::ComputeLayout(const QoXMLDataViewFilter* filter)
{
    using namespace QoXMLDataViewStateDetail;
    if (!HasChildren() || !IsExpanded())
        return;
    QoXMLDataTableLayout* layout = OwnLayout();
    if (const QoXMLDataGridTable* table = GetGridTable())
    {
        // A row: as high as its highest cell.
        const QoXMLDataGridTableConf* conf = table->conf;
        // Starting at 1 keeps a row one line high even when its columns are empty or their entries
        // are filtered out.
        int32_t rows = 1;
        for (size_t i = 0; i < table->columns.size() && i < conf->columnKinds.size(); ++i)
        {
            const QoXMLDataGridColumnRecord& column = table->columns[i];
            if (column.first == nullptr || column.first->node == nullptr)
                continue;
            int32_t need = 0;
            if (column.first->node == this)
                need = 1;
            else if (const QoXMLDataGridTable* nested = column.first->node->GetGridTable())
                need = nested->conf->GetCellExtent().height;
            else
            {
                // Adds up the column's consecutive entries: heights of 1, 2 and 1 need 4 lines.
                // The run ends at the column's last entry or before the first entry of another
                // kind or name. Entries hidden by the filter add nothing.
                for (QoXMLDataChildPos pos = column.first; !IsEnd(pos); pos = pos->next)
                {
                    QoXMLData* entry = pos->node;
                    if (entry->GetKind() != conf->columnKinds[i] ||
                        !HaveEqualNames(entry->GetName(), conf->columnNames[i].c_str()))
                        break;
                    if (Passes(entry, filter))
                        need += entry->GetCellExtent().height;
                    if (pos == column.last)
                        break;
                }
            }
            rows = std::max(rows, need);
        }
        // The height belongs to this row, while the width is taken from the conf and is therefore
        // the same for the rows of one table.
        layout->height = rows;
        layout->width = conf->width;
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    // One remembered table is enough as long as the rows of a table are not interrupted by rows of
    // another. A plain child between them does not reset it.
    const QoXMLDataGridTableConf* lastTable = nullptr;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!Passes(child, filter))
            continue;
        QoXMLDataCellExtent extent;
        if (const QoXMLDataGridTable* table = child->GetGridTable())
        {
            // A table counts once, with its own extent.
            if (table->conf == lastTable)
                continue;
            lastTable = table->conf;
            extent = table->conf->GetCellExtent();
        }
        else
            extent = child->GetCellExtent();
        // Children are stacked, so the widest sets the width and the heights add up. Two leaves of
        // 4 by 1 and a box of 6 by 3 give 6 by 5, and 8 by 6 with the frame.
        w = std::max(w, extent.width);
        h += extent.height;
    }
    if (parent != nullptr)
    {
        // The frame around the box.
        w += 2;
        h += 1;
    }
    layout->width = w;
    layout->height = h;
}

// Lays out the subtree from the bottom up: children first, then the tables they belong to, then
// this node, because each step reads the extents stored by the one before. A filter can let the
// walk enter collapsed nodes, whose children are then laid out although ComputeLayout leaves the
// collapsed node itself alone.
void QoXMLData::UpdateLayout(const QoXMLDataViewFilter* filter)
{
    using namespace QoXMLDataViewStateDetail;
    const bool descend = IsExpanded() || (filter != nullptr && !filter->ForbidsCollapsedDescent());
    if (!descend || !HasChildren())
        return;
    // The tables among the children, each once, laid out after their rows.
    std::vector<QoXMLDataGridTableConf*> tables;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(child);
            conf != nullptr && (tables.empty() || tables.back() != conf))
            tables.push_back(conf);
        if (Passes(child, filter))
            child->UpdateLayout(filter);
    }
    for (QoXMLDataGridTableConf* conf : tables)
        conf->ComputeLayout(filter);
    ComputeLayout(filter);
}

// Recomputes this node, then the table it belongs to, then each ancestor up to the root. The order
// matters because a parent reads the extents of its children and of their tables. No filter is
// applied on this path.
void QoXMLData::InvalidateLayout()
{
    ComputeLayout(nullptr);
    if (QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(this))
        conf->ComputeLayout(nullptr);
    if (parent != nullptr)
        parent->InvalidateLayout();
}

// Takes back the 2 by 1 frame that ComputeLayout added. The root and table rows get no frame there
// and are skipped here. Each call subtracts again, so it may run once for each computed layout.
void QoXMLData::RemoveLayoutFrame()
{
    if (parent == nullptr || GetGridTable() != nullptr)
        return;
    if (QoXMLDataTableLayout* layout = GetLayout())
    {
        layout->width -= 2;
        layout->height -= 1;
    }
}

bool QoXMLData::IsVisibleWithFilter(const QoXMLDataViewFilter* filter) const
{
    if (filter == nullptr)
        return true;
    // A row is shown or hidden by its table record alone; the filter is not consulted.
    if (const QoXMLDataGridTable* table = GetGridTable())
        return table->visible != 0;
    // An element with children is let through even if its kind is not admitted.
    const bool shown = filter->AdmitsKind(GetKind()) || (IsElement() && HasChildren());
    return shown && (!filter->FlaggedNodesOnly() || GetViewFlag(nullptr, QoXMLDataViewState::FlagExpanded));
}

// Finds the column of the parent row that holds this node, or -1 if the parent is no row or no
// column holds it. Matching kind and name are not enough: the node must also lie between the
// column's first and last entry, otherwise the search goes on with the next column.
int32_t QoXMLData::GetTableColumnIndex() const
{
    using namespace QoXMLDataViewStateDetail;
    const QoXMLDataGridTable* table = parent != nullptr ? parent->GetGridTable() : nullptr;
    if (table == nullptr)
        return -1;
    const QoXMLDataGridTableConf* conf = table->conf;
    for (size_t i = 0; i < table->columns.size() && i < conf->columnKinds.size(); ++i)
    {
        if (conf->columnKinds[i] != GetKind() || !HaveEqualNames(conf->columnNames[i].c_str(), GetName()))
            continue;
        const QoXMLDataGridColumnRecord& column = table->columns[i];
        for (QoXMLDataChildPos pos = column.first; pos != nullptr && !parent->IsEnd(pos); pos = pos->next)
        {
            if (pos->node == this)
                return static_cast<int32_t>(i);
            if (pos == column.last)
                break;
        }
    }
    return -1;
}

// Points into the row's column vector, so the result is valid until that vector changes size.
QoXMLDataGridColumnRecord* QoXMLData::GetTableColumn() const
{
    const int32_t index = GetTableColumnIndex();
    return index < 0 ? nullptr : &parent->GetGridTable()->columns[static_cast<size_t>(index)];
}

// Succeeds when the cell can be shown as one plain text: the row's own text, or a single entry
// without children that is no table row. On false, out is left untouched.
bool QoXMLData::GetTableCellText(int32_t column, const char16_t** out) const
{
    const QoXMLDataGridTable* table = GetGridTable();
    if (table == nullptr || column < 0 || static_cast<size_t>(column) >= table->columns.size())
        return false;
    const QoXMLDataGridColumnRecord& record = table->columns[static_cast<size_t>(column)];
    if (record.first == nullptr || record.first->node == nullptr)
        return false;
    const QoXMLData* entry = record.first->node;
    if (entry == this)
    {
        *out = GetText();
        return true;
    }
    if (record.first == record.last && !entry->HasChildren() && entry->GetGridTable() == nullptr)
    {
        *out = entry->GetText();
        return true;
    }
    return false;
}

// Tells whether the flagged nodes below can be reached along a single path. Any number of flagged
// children passes, as does one child with flagged nodes somewhere below it; two such children, or
// one next to a flagged child, fail. The parameter any is set when something was found but is not
// cleared here, so the caller must start it as false.
bool QoXMLData::CheckViewChildren(const QoXMLDataViewFilter* filter, bool& any, uint8_t mask)
{
    if (!HasChildren())
        return true;
    int flagged = 0;
    int partly = 0;
    const QoXMLDataGridTableConf* lastTable = nullptr;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        // A table answers for all its rows at once.
        if (QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(child))
        {
            if (conf == lastTable)
                continue;
            lastTable = conf;
            child = conf;
        }
        if (filter != nullptr && filter->FlaggedNodesOnly() &&
            !child->GetViewFlag(nullptr, QoXMLDataViewState::FlagExpanded))
            continue;
        if (child->GetViewFlag(nullptr, mask))
            ++flagged;
        else
        {
            bool childAny = false;
            if (!child->CheckViewChildren(filter, childAny, mask))
                return false;
            if (childAny)
                ++partly;
        }
        // For example, three flagged children pass, while one flagged and one partly flagged child
        // end the walk here.
        if (partly >= 2 || (partly >= 1 && flagged >= 1))
            return false;
    }
    if (flagged != 0 || partly != 0)
        any = true;
    return true;
}

// Moves the node's own text into a new text child. It does nothing and returns false if the node
// already has children, cannot have any or has no text. The optional row and index name a table
// cell that is then pointed at this node.
bool QoXMLData::SplitTextIntoChild(QoXMLData* row, int32_t index, QoXMLUndoStep* undo)
{
    if (HasChildren() || !CanHaveChildren() || *GetText() == 0)
        return false;
    QoXMLData* child = new QoXMLDataText(GetText(), GetStore());
    const QoXMLDataChildPos self = GetPositionInParent();
    QoXMLDataChildPos entry = nullptr;
    try
    {
        entry = InsertChild(EndChildren(), child, undo);
    }
    catch (...)
    {
        // The insertion failed, so the child is deleted here before the exception goes on.
        child->DeleteSelf();
        throw;
    }
    // Emptied after the insertion, so that a failed insertion leaves the node's text in place.
    SetTextUndoable(EmptyText(), undo);
    // Columns that showed this node's own text now show its text child.
    if (QoXMLDataGridTable* table = GetGridTable(); table != nullptr && self != nullptr)
    {
        for (QoXMLDataGridColumnRecord& column : table->columns)
        {
            if (column.first == self)
                column.first = column.last = entry;
        }
    }
    if (QoXMLDataGridTable* rowTable = row != nullptr ? row->GetGridTable() : nullptr;
        rowTable != nullptr && index >= 0 && static_cast<size_t>(index) < rowTable->columns.size())
    {
        QoXMLDataGridColumnRecord& cell = rowTable->columns[static_cast<size_t>(index)];
        // A node without a position in a parent leaves the cell at the row's end position, which
        // stands for no entry.
        cell.first = cell.last = self != nullptr ? self : row->EndChildren();
    }
    return true;
}

void QoXMLData::CopyDisplayFlagToOutputFlag()
{
    const uint8_t flags = link != nullptr && !QoXMLDataNodeLink::IsPrimary(link) && link->GetViewState() != nullptr
                              ? link->GetViewState()->flags
                              : 0;
    // Bits 1 and 2 are carried over to bits 4 and 8: flags of 3 become 15, and flags of 1 become
    // 5. Clear display bits also clear the output bits.
    const bool value = (flags & QoXMLDataViewState::FlagExpanded) != 0;
    const bool subtree = (flags & (QoXMLDataViewState::FlagExpanded << 1)) != 0;
    SetViewFlagBits(QoXMLDataViewState::FlagMarkedForOutput, value);
    SetViewFlagBits(QoXMLDataViewState::FlagMarkedForOutput << 1, subtree);
    if (QoXMLDataGridTable* table = GetGridTable())
    {
        for (QoXMLDataGridColumnRecord& column : table->columns)
        {
            if ((column.flags & QoXMLDataViewState::FlagExpanded) != 0)
                column.flags |= QoXMLDataViewState::FlagMarkedForOutput;
            else
                column.flags &= static_cast<uint8_t>(~QoXMLDataViewState::FlagMarkedForOutput);
        }
        // The table itself once, when its first row is met.
        QoXMLDataGridTableConf* conf = table->conf;
        if (conf->firstRow != nullptr && conf->firstRow->node == this)
        {
            for (uint8_t& column : conf->columnFlags)
            {
                if ((column & QoXMLDataViewState::FlagExpanded) != 0)
                    column |= QoXMLDataViewState::FlagMarkedForOutput;
                else
                    column &= static_cast<uint8_t>(~QoXMLDataViewState::FlagMarkedForOutput);
            }
        }
    }
    // The subtree bit just copied makes this node's value hold for everything below, so the
    // descendants need no bits of their own.
    if (subtree)
        return;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
        pos->node->CopyDisplayFlagToOutputFlag();
}
