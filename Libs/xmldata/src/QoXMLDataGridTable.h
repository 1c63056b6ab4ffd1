#pragma once

// Grid tables: a run of sibling nodes (rows) shown as one table with a column per kind and name of the
// rows' children. Every row keeps a table record in its view state; the configuration node stands for
// the whole table in the parent's layout. The table lives as long as its rows: releasing a row's link,
// erasing its only row or dropping a row's view state destroys it.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"

struct QoXMLDataViewState;

// One column of one row: the entries [first, last] of the row's child list that the column shows.
// first is null when the row has no entry in the column; it is the row's own entry when the column
// shows the row's own text.
struct QoXMLDataGridColumnRecord
{
    QoXMLDataChildPos first = nullptr;
    QoXMLDataChildPos last = nullptr;
    uint8_t flags = 0; // view flags, as in QoXMLDataViewState
};

// The table record of one row.
class QoXMLDataGridTable
{
public:
    explicit QoXMLDataGridTable(QoXMLDataGridTableConf* conf) : conf(conf) {}

    QoXMLDataGridTableConf* conf;
    std::vector<QoXMLDataGridColumnRecord> columns;
    // Set by the table's view check: whether the row shows under the filter (and is written when
    // only marked nodes are).
    uint8_t visible = 0;
};

// What the grid view shows: one entry per node kind 0 to 15, then the rules below.
struct QoXMLDataViewFilter
{
    enum : int32_t
    {
        KindCount = 16,
        FlaggedOnly = 16,        // only nodes with view flag 1
        NoCollapsedDescent = 17, // collapsed nodes are not descended into
        GridCheck = 18,          // read by the grid-table check only
        ValueCount = 19,
    };
    int32_t values[ValueCount] = {};

    bool AdmitsKind(int32_t kind) const { return kind >= 0 && kind < KindCount && values[kind] != 0; }
    bool FlaggedNodesOnly() const { return values[FlaggedOnly] != 0; }
    bool ForbidsCollapsedDescent() const { return values[NoCollapsedDescent] != 0; }
};

class QoXMLDataGridTableConf : public QoXMLData
{
public:
    // Makes the rows [first, end) of a parent's list one table; null for an empty run.
    static QoXMLDataGridTableConf* CreateGridTable(QoXMLDataChildPos first, QoXMLDataChildPos end);
    // Frees every row's table record and deletes the configuration. With refresh, the rows take the
    // table's expanded value and are laid out again, and so is the parent.
    static void DestroyGridTable(QoXMLDataGridTableConf* conf, bool refresh);
    // A row's view state is going: its table record is freed and the table destroyed (no refresh).
    static void ReleaseRowState(QoXMLDataViewState* state) noexcept;
    // The entry at pos of parent's list is being erased: a row leaves its table (the table goes when
    // it was the only row) and the cells of a row parent move off the entry. True when a table went.
    static bool LeaveTable(QoXMLData* parent, QoXMLDataChildPos pos);
    // The table of which the node is a row, or null.
    static QoXMLDataGridTableConf* TableOf(const QoXMLData* node);

    // Adds a column of the kind and name; in every row it holds the first run of consecutive children
    // of that kind and name, or the row itself when the row is a childless node of that kind. Returns
    // the column index.
    int32_t AddColumn(int32_t kind, const char16_t* name);
    bool IsDestroyed() const { return destroyed; }
    int32_t GetColumnCount() const { return static_cast<int32_t>(columnKinds.size()); }
    void ResetColumnFlags(uint8_t value);

    // ---- the node's own answers ----
    QoXMLData* Clone(bool dropViewState) const override;
    int32_t GetKind() const override;
    const char16_t* GetKindName() const override;
    const char16_t* GetName() const override;
    bool IsNameEditable() const override;
    void SetNameN(const char16_t* name, long long length) override;
    bool HasChildren() const override { return firstRow != nullptr; }
    QoXMLDataChildPos BeginChildren() const override { return firstRow; }
    QoXMLDataChildPos EndChildren() const override;
    bool IsEnd(QoXMLDataChildPos pos) const override;
    void SetViewFlag(bool value, bool subtree, uint8_t mask) override;
    bool CheckViewChildren(const QoXMLDataViewFilter* filter, bool& any, uint8_t mask) override;
    QoXMLDataCellExtent GetCellExtent() const override { return {width, height}; }
    void ComputeLayout(const QoXMLDataViewFilter* filter) override;
    bool IsGridTableConf() const override { return true; }
    bool IsMarkedForOutput() const override;
    // Puts the attribute columns first, keeping their order.
    void Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo) override;

    // The table's rows: positions in the parent's list.
    QoXMLDataChildPos firstRow = nullptr;
    QoXMLDataChildPos lastRow = nullptr;
    std::vector<uint8_t> columnKinds;
    std::vector<QoString> columnNames;
    std::vector<int32_t> columnWidths;
    std::vector<uint8_t> columnFlags;
    int32_t rowCount = 0;
    uint8_t visible = 0;
    uint8_t summary[4] = {};
    std::vector<uint8_t> shownColumns;
    int32_t expanded = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    QoXMLDataGridTableConf() = default;
    // Rows whose records name this configuration; a destroyed table that some row still names lives
    // on, answering for no row, until that row goes.
    int32_t records = 0;
    bool destroyed = false;
    ~QoXMLDataGridTableConf() override = default;
    // Calls fn(row, record) for every row of this table.
    template <class Fn> void ForEachRow(Fn fn) const;
    // Frees the row's table record; a view state left empty goes too.
    static void DropRowRecord(QoXMLData* row) noexcept;
    QoXMLData* FirstRowNode() const { return firstRow != nullptr ? firstRow->node : nullptr; }
};
