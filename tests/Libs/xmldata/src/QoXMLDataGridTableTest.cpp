#include "Libs/xmldata/src/QoXMLDataGridTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLUndoPart.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatagridtabletest
{
namespace
{
using xmldatatest::Child;
using xmldatatest::PosOf;

std::string GridText(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += static_cast<char>(*text);
    return out;
}

// A document with one element p whose children are given in the text form of the test support.
class GridTableTest : public ::testing::Test
{
protected:
    void Make(const std::string& children)
    {
        xmldatatest::Build(doc.get(), "p(" + children + ")");
        p = Child(doc.get(), 0);
    }
    // The children of p from index first on (to the end when count is -1) become one table.
    QoXMLDataGridTableConf* Table(int first = 0, int count = -1)
    {
        QoXMLDataChildPos end = count < 0 ? p->EndChildren() : PosOf(p, first + count);
        return QoXMLDataGridTableConf::CreateGridTable(PosOf(p, first), end);
    }
    QoXMLDataGridTableConf* TableOf(int n) { return QoXMLDataGridTableConf::TableOf(Child(p, n)); }
    int IndexOf(QoXMLDataChildPos entry) const
    {
        int index = 0;
        for (QoXMLDataChildPos pos = p->BeginChildren(); pos != entry && !p->IsEnd(pos); pos = pos->next)
            ++index;
        return index;
    }

    NodeHolder doc = NewDocument();
    QoXMLData* p = nullptr;
};

TEST_F(GridTableTest, CreateMakesEveryRowOfTheRunAMemberAndDestroyLeavesTheRowsAsTheyWere)
{
    Make("x,r(c=1),r(c=2),r(c=3),y");
    QoXMLDataGridTableConf* conf = Table(1, 3);
    ASSERT_NE(conf, nullptr);
    EXPECT_EQ(conf->GetParent(), p);
    EXPECT_EQ(conf->firstRow, PosOf(p, 1));
    EXPECT_EQ(conf->lastRow, PosOf(p, 3));
    EXPECT_EQ(conf->rowCount, 3);
    EXPECT_EQ(conf->visible, 1);
    EXPECT_EQ(conf->GetSourceStart(), -1);
    EXPECT_EQ(conf->GetLink(), nullptr) << "the configuration reaches its store through the parent";
    EXPECT_EQ(conf->GetStore(), p->GetStore());
    EXPECT_EQ(TableOf(0), nullptr);
    EXPECT_EQ(TableOf(1), conf);
    EXPECT_EQ(TableOf(3), conf);
    EXPECT_EQ(TableOf(4), nullptr);
    EXPECT_TRUE(conf->IsGridTableConf());
    EXPECT_FALSE(p->IsGridTableConf());

    // It stands for its first row and walks the rows.
    EXPECT_EQ(conf->GetKind(), QoXMLDataKind::Element);
    EXPECT_EQ(GridText(conf->GetKindName()), "Element");
    EXPECT_EQ(GridText(conf->GetName()), "r");
    std::vector<QoXMLData*> walked;
    for (QoXMLDataChildPos pos = conf->BeginChildren(); !conf->IsEnd(pos); pos = pos->next)
        walked.push_back(pos->node);
    EXPECT_EQ(walked, (std::vector<QoXMLData*>{Child(p, 1), Child(p, 2), Child(p, 3)}));

    conf->SetName(u"row");
    EXPECT_EQ(xmldatatest::DescribeChildren(p), "x,row(c=1),row(c=2),row(c=3),y");

    EXPECT_EQ(QoXMLDataGridTableConf::CreateGridTable(PosOf(p, 1), PosOf(p, 1)), nullptr) << "empty run";

    QoXMLDataGridTableConf::DestroyGridTable(conf, true);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(TableOf(i), nullptr) << i;
        EXPECT_TRUE(QoXMLDataNodeLink::IsPrimary(Child(p, i)->GetLink())) << "no side data is left on " << i;
    }
    EXPECT_EQ(xmldatatest::DescribeChildren(p), "x,row(c=1),row(c=2),row(c=3),y")
        << "the rows keep their children";
}

TEST_F(GridTableTest, WalkOfTheRowsStopsAtANodeOfAnotherTable)
{
    Make("r,r,r,r");
    QoXMLDataGridTableConf* first = Table(0, 2);
    QoXMLDataGridTableConf* second = Table(2, 2);
    // Stretch the first table over the second to see the walk stop.
    first->lastRow = PosOf(p, 3);
    int rows = 0;
    for (QoXMLDataChildPos pos = first->BeginChildren(); !first->IsEnd(pos); pos = pos->next)
        ++rows;
    EXPECT_EQ(rows, 2);
    first->lastRow = PosOf(p, 1);
    EXPECT_EQ(TableOf(2), second);
    // A run over rows of another table moves them into the new one; the old table goes.
    QoXMLDataGridTableConf* merged = Table(1, 2);
    EXPECT_EQ(TableOf(0), nullptr);
    EXPECT_EQ(TableOf(1), merged);
    EXPECT_EQ(TableOf(2), merged);
    EXPECT_EQ(TableOf(3), nullptr);
}

// Table extent and column widths, in cells.
TEST_F(GridTableTest, ExtentAndColumnWidths)
{
    struct Case
    {
        const char* rows;
        int32_t kind;
        const char16_t* column;
        int32_t columnWidth, width, height;
    };
    const Case cases[] = {
        // three rows, one leaf per cell: the narrow cell
        {"r(c=1),r(c=2),r(c=3)", QoXMLDataKind::Element, u"c", 2, 4, 5},
        // two leaves of the column in one row
        {"r(c=1,c=2),r(c=3)", QoXMLDataKind::Element, u"c", 4, 6, 4},
        // no entry in any row
        {"r(d=1),r(d=2)", QoXMLDataKind::Element, u"c", 2, 4, 4},
        // the rows' own texts
        {"r=1,r=2", QoXMLDataKind::Text, nullptr, 2, 4, 4},
        // a collapsed element with children is a narrow box in a row
        {"r(c(x,y)),r(c=1)", QoXMLDataKind::Element, u"c", 2, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows);
        doc = NewDocument();
        Make(c.rows);
        QoXMLDataGridTableConf* conf = Table();
        EXPECT_EQ(conf->AddColumn(c.kind, c.column), 0);
        conf->ComputeLayout(nullptr);
        ASSERT_EQ(conf->columnWidths.size(), 1u);
        EXPECT_EQ(conf->columnWidths[0], c.columnWidth);
        EXPECT_EQ(conf->width, c.width);
        EXPECT_EQ(conf->height, c.height);
        EXPECT_EQ(conf->rowCount,
                  static_cast<int32_t>(std::count(c.rows, c.rows + std::strlen(c.rows), 'r')));
        EXPECT_EQ(conf->GetCellExtent().width, c.width);
    }
}

TEST_F(GridTableTest, ExpandedEntriesAndNestedTablesGiveTheirOwnExtent)
{
    Make("r(c(x=1,y=2)),r(c=1)");
    QoXMLData* expandedCell = Child(Child(p, 0), 0);
    expandedCell->SetExpanded(true);
    expandedCell->ComputeLayout(nullptr);
    // Two leaves, four wide, under a frame of two.
    EXPECT_EQ(expandedCell->GetCellExtent().width, 6);
    EXPECT_EQ(expandedCell->GetCellExtent().height, 3);

    QoXMLDataGridTableConf* conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    conf->ComputeLayout(nullptr);
    EXPECT_EQ(conf->columnWidths[0], 6);
    EXPECT_EQ(conf->width, 8);

    // A cell that is itself a table takes that table's width.
    doc = NewDocument();
    Make("r(c(q=1),c(q=2)),r");
    QoXMLData* row = Child(p, 0);
    QoXMLDataGridTableConf* inner =
        QoXMLDataGridTableConf::CreateGridTable(PosOf(row, 0), row->EndChildren());
    inner->AddColumn(QoXMLDataKind::Element, u"q");
    inner->ComputeLayout(nullptr);
    EXPECT_EQ(inner->width, 4);
    QoXMLDataGridTableConf* outer = Table();
    outer->AddColumn(QoXMLDataKind::Element, u"c");
    outer->ComputeLayout(nullptr);
    EXPECT_EQ(outer->columnWidths[0], 4);
    EXPECT_EQ(outer->width, 6);
}

TEST_F(GridTableTest, FilteredLayoutCountsShownColumnsAndVisibleRows)
{
    Make("r(c=1,d=2),r(c=3,d=4)");
    QoXMLDataGridTableConf* conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    conf->AddColumn(QoXMLDataKind::Element, u"d");
    QoXMLDataViewFilter all;
    for (int32_t kind = 0; kind < QoXMLDataViewFilter::KindCount; ++kind)
        all.values[kind] = 1;
    bool any = false;
    EXPECT_TRUE(conf->CheckViewChildren(&all, any, 1));
    conf->ComputeLayout(&all);
    EXPECT_EQ(conf->width, 6);
    EXPECT_EQ(conf->height, 4);

    // Only one row is visible, one column shown.
    Child(p, 1)->GetGridTable()->visible = 0;
    conf->shownColumns = {1, 0};
    conf->ComputeLayout(&all);
    EXPECT_EQ(conf->width, 4);
    EXPECT_EQ(conf->height, 3);
    EXPECT_EQ(conf->rowCount, 2) << "every row is counted";

    // Without shown columns, the table's own flag 1 decides for all of them.
    conf->shownColumns.clear();
    conf->ComputeLayout(&all);
    EXPECT_EQ(conf->shownColumns, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(conf->width, 2);
    conf->ResetColumnFlags(1);
    EXPECT_EQ(conf->shownColumns, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(conf->summary[0] + conf->summary[1] + conf->summary[2] + conf->summary[3], 4);
}

TEST_F(GridTableTest, NormalizePutsAttributeColumnsFirstInEveryRow)
{
    Make("r(@x=1,@y=2,a=3,\"t\"),r(@x=4,@y=5,a=6,\"u\")");
    QoXMLDataGridTableConf* conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"a");
    conf->AddColumn(QoXMLDataKind::Attribute, u"x");
    conf->AddColumn(QoXMLDataKind::Text, u"Text");
    conf->AddColumn(QoXMLDataKind::Attribute, u"y");
    QoXMLData* row = Child(p, 1);
    const std::vector<QoXMLDataGridColumnRecord> before = row->GetGridTable()->columns;
    conf->columnFlags = {10, 11, 12, 13};

    conf->Normalize(nullptr, nullptr);
    std::string columns;
    for (int32_t i = 0; i < conf->GetColumnCount(); ++i)
        columns += std::to_string(conf->columnKinds[i]) + ":" + GridText(conf->columnNames[i].c_str()) + " ";
    EXPECT_EQ(columns, "5:x 5:y 4:a 6:Text ");
    EXPECT_EQ(conf->columnFlags, (std::vector<uint8_t>{11, 13, 10, 12}));
    const std::vector<QoXMLDataGridColumnRecord>& after = row->GetGridTable()->columns;
    const size_t moved[] = {1, 3, 0, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i].first, before[moved[i]].first) << i;
    // Each record still names the child of its column.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i].first->node->GetTableColumnIndex(), i);
}

TEST_F(GridTableTest, CellAndColumnQueries)
{
    Make("r(@id=1,c=x,d(e=1),n=1,n=2),r=own,s(c=y)");
    QoXMLDataGridTableConf* conf = Table(0, 2);
    conf->AddColumn(QoXMLDataKind::Attribute, u"id"); // 0
    conf->AddColumn(QoXMLDataKind::Element, u"c");    // 1
    conf->AddColumn(QoXMLDataKind::Element, u"d");    // 2
    conf->AddColumn(QoXMLDataKind::Element, u"n");    // 3
    conf->AddColumn(QoXMLDataKind::Text, nullptr);    // 4
    QoXMLData* row = Child(p, 0);
    QoXMLData* leafRow = Child(p, 1);

    struct Case
    {
        const QoXMLData* row;
        int32_t column;
        bool has;
        const char* text;
    };
    const Case cells[] = {
        {row, 0, true, "1"}, {row, 1, true, "x"},       {row, 2, false, ""}, // children: no single text
        {row, 3, false, ""},                                                 // two entries
        {row, 4, false, ""}, {leafRow, 4, true, "own"}, {leafRow, 1, false, ""},
        {row, 9, false, ""}, {row, -1, false, ""},      {Child(p, 2), 0, false, ""}, // no row
    };
    for (const Case& c : cells)
    {
        const char16_t* text = nullptr;
        EXPECT_EQ(c.row->GetTableCellText(c.column, &text), c.has) << c.column;
        if (c.has)
        {
            EXPECT_EQ(GridText(text), c.text) << c.column;
        }
    }

    const int32_t expected[] = {0, 1, 2, 3, 3};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Child(row, i)->GetTableColumnIndex(), expected[i]) << i;
        EXPECT_EQ(Child(row, i)->GetTableColumn(), &row->GetGridTable()->columns[expected[i]]) << i;
    }
    EXPECT_EQ(Child(Child(row, 2), 0)->GetTableColumnIndex(), -1) << "below a cell, not in a row";
    EXPECT_EQ(Child(Child(p, 2), 0)->GetTableColumnIndex(), -1) << "outside tables";
    EXPECT_EQ(Child(Child(p, 2), 0)->GetTableColumn(), nullptr);
    EXPECT_EQ(p->GetTableColumnIndex(), -1);

    // Names of cells are the columns'; the rows and the table keep theirs editable.
    EXPECT_FALSE(Child(row, 1)->IsNameEditable());
    EXPECT_TRUE(Child(Child(p, 2), 0)->IsNameEditable());
    EXPECT_TRUE(conf->IsNameEditable());
}

TEST_F(GridTableTest, ExpansionOfRowsIsTheTables)
{
    struct Case
    {
        const char* tree;
        bool expandable;
    };
    const Case cases[] = {
        {"e(c)", true}, {"e", false}, {"#12:el(#12:x)", true}, {"#15:n", false}, {"\"t\"", false},
    };
    for (const Case& c : cases)
    {
        doc = NewDocument();
        Make(c.tree);
        EXPECT_EQ(Child(p, 0)->CanBeExpanded(), c.expandable) << c.tree;
    }
    EXPECT_FALSE(doc->CanBeExpanded()) << "documents are never boxes";

    doc = NewDocument();
    Make("r(c=1),r(c=2),e(c=3)");
    QoXMLData* first = Child(p, 0);
    first->SetExpanded(true);
    EXPECT_TRUE(first->IsExpanded());
    QoXMLDataGridTableConf* conf = Table(0, 2);
    EXPECT_EQ(conf->expanded, 1) << "the table starts with the first row's state";
    EXPECT_TRUE(Child(p, 1)->IsExpanded());
    Child(p, 1)->SetExpanded(false);
    EXPECT_EQ(conf->expanded, 0);
    EXPECT_FALSE(first->IsExpanded());
    EXPECT_EQ(first->GetUndoViewFlag(), 0);

    // Destroying with refresh gives the rows the table's state back.
    conf->expanded = 1;
    QoXMLDataGridTableConf::DestroyGridTable(conf, true);
    EXPECT_TRUE(first->IsExpanded());
    EXPECT_TRUE(Child(p, 1)->IsExpanded());
    EXPECT_EQ(Child(p, 1)->GetCellExtent().width, 6) << "laid out again";

    // A leaf is four cells wide, two inside a row; erasing the last child collapses a box.
    QoXMLData* e = Child(p, 2);
    EXPECT_EQ(Child(e, 0)->GetCellExtent().width, 4);
    EXPECT_EQ(Child(e, 0)->GetCellExtent().height, 1);
    Table(0, 2);
    EXPECT_EQ(Child(first, 0)->GetCellExtent().width, 2);
    e->SetExpanded(true);
    e->SetTableMode(3);
    EXPECT_EQ(e->IsTableMode(), 3);
    e->EraseChild(e->BeginChildren(), nullptr);
    EXPECT_FALSE(e->IsExpanded());
    EXPECT_EQ(e->IsTableMode(), 0);
}

TEST_F(GridTableTest, LayoutOfBoxesAndRows)
{
    Make("e(a=1,b(x=1,y=2),c=3),r(c=1,c=2,d=3),r(c=4,d=5)");
    QoXMLData* e = Child(p, 0);
    e->SetExpanded(true);
    Child(e, 1)->SetExpanded(true);
    // Leaves are 4x1; b is 4 + 2 wide and 2 + 1 high with its frame; e adds its own frame.
    e->UpdateLayout(nullptr);
    EXPECT_EQ(Child(e, 1)->GetCellExtent().width, 6);
    EXPECT_EQ(Child(e, 1)->GetCellExtent().height, 3);
    EXPECT_EQ(e->GetCellExtent().width, 8);
    EXPECT_EQ(e->GetCellExtent().height, 6);
    e->RemoveLayoutFrame();
    EXPECT_EQ(e->GetCellExtent().width, 6);
    EXPECT_EQ(e->GetCellExtent().height, 5);

    // A row's span is its highest cell; the table counts once in its parent.
    QoXMLDataGridTableConf* conf = Table(1, 2);
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    conf->AddColumn(QoXMLDataKind::Element, u"d");
    conf->expanded = 1;
    Child(p, 1)->ComputeLayout(nullptr);
    EXPECT_EQ(Child(p, 1)->GetRowSpan(), 2);
    EXPECT_EQ(Child(p, 2)->GetRowSpan(), 1) << "not laid out yet";
    p->SetExpanded(true);
    p->UpdateLayout(nullptr);
    EXPECT_EQ(Child(p, 2)->GetRowSpan(), 1);
    EXPECT_EQ(conf->height, 2 + 2 + 1);
    EXPECT_EQ(conf->width, 2 + 4 + 2);
    // p is the root's child: its frame adds 2 and 1 to e (8 x 6) and the table (8 x 5).
    EXPECT_EQ(p->GetCellExtent().width, 10);
    EXPECT_EQ(p->GetCellExtent().height, 12);

    // A changed box lays itself and its ancestors out again.
    Child(e, 1)->SetExpanded(false);
    Child(e, 1)->InvalidateLayout();
    EXPECT_EQ(e->GetCellExtent().height, 4);
    EXPECT_EQ(p->GetCellExtent().height, 10);
}

TEST_F(GridTableTest, ViewFilter)
{
    Make("e(c),e,\"t\",!c,r,r");
    QoXMLDataViewFilter filter;
    filter.values[QoXMLDataKind::Text] = 1;
    Table(4);
    struct Case
    {
        int child;
        bool flaggedOnly;
        bool flagged;
        bool visible;
    };
    const Case cases[] = {
        {0, false, false, true},  // an element with children is always shown
        {1, false, false, false}, // a leaf element needs its kind
        {2, false, false, true},  {3, false, false, false},
        {0, true, false, false}, // flagged nodes only
        {0, true, true, true},    {2, true, true, true},
        {4, false, false, false}, // a row: its table record's visible byte (not checked yet)
    };
    for (const Case& c : cases)
    {
        QoXMLData* node = Child(p, c.child);
        node->SetViewFlag(c.flagged, false, QoXMLDataViewState::FlagExpanded);
        filter.values[QoXMLDataViewFilter::FlaggedOnly] = c.flaggedOnly ? 1 : 0;
        EXPECT_EQ(node->IsVisibleWithFilter(&filter), c.visible) << c.child << c.flaggedOnly << c.flagged;
        EXPECT_TRUE(node->IsVisibleWithFilter(nullptr)) << "no filter shows everything";
    }
    Child(p, 4)->GetGridTable()->visible = 1;
    EXPECT_TRUE(Child(p, 4)->IsVisibleWithFilter(&filter));
}

TEST_F(GridTableTest, CheckViewChildrenCountsFlaggedAndPartlyFlaggedChildren)
{
    struct Case
    {
        const char* tree;
        std::vector<int> flagged;              // children of e with flag 4
        std::vector<int> flaggedGrandchildren; // children of e's child 0 with flag 4
        bool ok;
        bool any;
    };
    const Case cases[] = {
        {"e", {}, {}, true, false},
        {"e(a,b,c)", {}, {}, true, false},
        {"e(a,b,c)", {0, 2}, {}, true, true},
        {"e(a(x,y),b)", {}, {0}, true, true},    // one partly flagged child
        {"e(a(x,y),b)", {1}, {0}, false, false}, // partly and flagged
        {"e(a(x,y),b(z))", {}, {0}, true, true},
    };
    for (const Case& c : cases)
    {
        doc = NewDocument();
        Make(c.tree);
        QoXMLData* e = Child(p, 0);
        for (int i : c.flagged)
            Child(e, i)->SetViewFlag(true, false, 4);
        for (int i : c.flaggedGrandchildren)
            Child(Child(e, 0), i)->SetViewFlag(true, false, 4);
        bool any = false;
        EXPECT_EQ(e->CheckViewChildren(nullptr, any, 4), c.ok) << c.tree;
        if (c.ok)
        {
            EXPECT_EQ(any, c.any) << c.tree;
        }
    }
    // Two partly flagged children fail.
    doc = NewDocument();
    Make("e(a(x,y),b(z,w))");
    QoXMLData* e = Child(p, 0);
    Child(Child(e, 0), 0)->SetViewFlag(true, false, 4);
    Child(Child(e, 1), 0)->SetViewFlag(true, false, 4);
    bool any = false;
    EXPECT_FALSE(e->CheckViewChildren(nullptr, any, 4));
}

TEST_F(GridTableTest, TableAnswersTheCheckForItsRows)
{
    Make("r(c=1,d=2),r(c=3,d=4)");
    QoXMLDataGridTableConf* conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    conf->AddColumn(QoXMLDataKind::Element, u"d");
    bool any = false;
    EXPECT_TRUE(conf->CheckViewChildren(nullptr, any, 4));
    EXPECT_FALSE(any);
    EXPECT_EQ(conf->shownColumns, (std::vector<uint8_t>{1, 1}));

    // The same column flagged in every row: the rows agree.
    Child(Child(p, 0), 0)->SetViewFlag(true, false, 4);
    Child(Child(p, 1), 0)->SetViewFlag(true, false, 4);
    EXPECT_TRUE(conf->CheckViewChildren(nullptr, any, 4));
    EXPECT_TRUE(any);
    EXPECT_TRUE(p->CheckViewChildren(nullptr, any = false, 4)) << "p sees one partly flagged table";
    EXPECT_TRUE(any);
    // Rows that differ do not.
    Child(Child(p, 1), 1)->SetViewFlag(true, false, 4);
    EXPECT_FALSE(conf->CheckViewChildren(nullptr, any = false, 4));
    EXPECT_FALSE(p->CheckViewChildren(nullptr, any = false, 4));

    // An ancestor's subtree flag answers for the whole table.
    doc->SetViewFlag(true, true, 4);
    EXPECT_TRUE(conf->CheckViewChildren(nullptr, any = false, 4));
    EXPECT_TRUE(any);
    EXPECT_EQ(conf->summary[0], 1);
    EXPECT_EQ(conf->shownColumns, (std::vector<uint8_t>{1, 1}));

    // With flagged nodes only, a row's flag 1 decides whether it is visible.
    QoXMLDataViewFilter filter;
    filter.values[QoXMLDataViewFilter::FlaggedOnly] = 1;
    Child(p, 0)->SetViewFlag(true, false, 1);
    conf->CheckViewChildren(&filter, any = false, 4);
    EXPECT_EQ(Child(p, 0)->GetGridTable()->visible, 1);
    EXPECT_EQ(Child(p, 1)->GetGridTable()->visible, 0);
}

TEST_F(GridTableTest, ViewFlagsOfTablesAndTheirColumns)
{
    Make("r(c=1),r(c=2)");
    QoXMLDataGridTableConf* conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    // The table sets the flag on its rows, then on itself.
    conf->SetViewFlag(true, true, 4);
    bool inherited = false;
    EXPECT_TRUE(Child(p, 0)->GetViewFlag(&inherited, 4));
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(Child(Child(p, 1), 0)->GetViewFlag(&inherited, 4));
    EXPECT_TRUE(conf->GetViewFlag(nullptr, 4));
    EXPECT_FALSE(p->GetViewFlag(nullptr, 4));
    EXPECT_TRUE(conf->IsMarkedForOutput());

    // A push-down from a governing ancestor reaches the column records of the rows.
    doc = NewDocument();
    Make("r(c=1),r(c=2)");
    conf = Table();
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    p->SetViewFlag(true, true, 1);
    Child(Child(p, 0), 0)->SetViewFlag(false, false, 1);
    EXPECT_EQ(Child(p, 1)->GetGridTable()->columns[0].flags & 1, 1);
    EXPECT_FALSE(p->GetViewFlag(&inherited, 1) && inherited) << "p lost its subtree bit";
    EXPECT_TRUE(Child(p, 1)->GetViewFlag(&inherited, 1));
    EXPECT_TRUE(inherited);
}

TEST_F(GridTableTest, CopyDisplayFlagToOutputFlag)
{
    Make("a(x,y),b(z),r(c=1),r(c=2)");
    QoXMLDataGridTableConf* conf = Table(2);
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    Child(p, 0)->SetViewFlag(true, true, 1);
    Child(Child(p, 1), 0)->SetViewFlag(true, false, 1);
    Child(p, 2)->GetGridTable()->columns[0].flags = 1;
    conf->columnFlags[0] = 1;
    Child(p, 3)->GetGridTable()->columns[0].flags = 4;
    // Stale output flags go.
    Child(Child(p, 1), 0)->SetViewFlag(false, false, 4);
    Child(p, 1)->SetViewFlag(true, false, 4);

    p->CopyDisplayFlagToOutputFlag();
    bool inherited = false;
    EXPECT_TRUE(Child(p, 0)->GetViewFlag(&inherited, 4));
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(Child(Child(p, 0), 1)->GetViewFlag(&inherited, 4));
    EXPECT_TRUE(inherited);
    EXPECT_FALSE(Child(p, 1)->GetViewFlag(nullptr, 4));
    EXPECT_TRUE(Child(Child(p, 1), 0)->GetViewFlag(&inherited, 4));
    EXPECT_FALSE(inherited);
    EXPECT_EQ(Child(p, 2)->GetGridTable()->columns[0].flags, 5);
    EXPECT_EQ(Child(p, 3)->GetGridTable()->columns[0].flags, 0);
    EXPECT_EQ(conf->columnFlags[0], 5);
}

TEST_F(GridTableTest, IsMarkedForOutput)
{
    Make("e(a(x),b),r,r");
    QoXMLData* e = Child(p, 0);
    EXPECT_FALSE(e->IsMarkedForOutput());
    e->SetViewFlag(true, true, 4);
    // Own and inherited marks, through SetViewFlag.
    EXPECT_TRUE(e->IsMarkedForOutput());
    EXPECT_TRUE(Child(Child(e, 0), 0)->IsMarkedForOutput());
    EXPECT_FALSE(p->IsMarkedForOutput());
    Child(e, 1)->SetViewFlag(false, false, 4);
    EXPECT_FALSE(Child(e, 1)->IsMarkedForOutput());
    EXPECT_TRUE(Child(e, 0)->IsMarkedForOutput());

    // A visible row is written; the table answers for its rows.
    QoXMLDataGridTableConf* conf = Table(1);
    EXPECT_FALSE(Child(p, 1)->IsMarkedForOutput());
    EXPECT_FALSE(conf->IsMarkedForOutput());
    Child(p, 2)->GetGridTable()->visible = 1;
    EXPECT_TRUE(Child(p, 2)->IsMarkedForOutput());
    EXPECT_TRUE(conf->IsMarkedForOutput());
}

TEST_F(GridTableTest, SplitTextIntoChild)
{
    Make("r(c=abc,d=1),r(c=x,d=2),e(f)");
    QoXMLDataGridTableConf* conf = Table(0, 2);
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    QoXMLData* row = Child(p, 0);
    QoXMLData* cell = Child(row, 0);
    QoXMLUndoStep undo;
    ASSERT_TRUE(cell->SplitTextIntoChild(row, 0, &undo));
    EXPECT_EQ(xmldatatest::Describe(cell), "c(\"abc\")");
    EXPECT_EQ(row->GetGridTable()->columns[0].first, PosOf(row, 0)) << "the cell names the node";
    ASSERT_EQ(undo.GetPartCount(), 2u);
    EXPECT_EQ(undo.GetPart(0)->changeKind, QoXMLUndoPart::ChangeInsert);
    EXPECT_EQ(undo.GetPart(1)->changeKind, QoXMLUndoPart::ChangeText);
    EXPECT_EQ(undo.GetPart(1)->oldText, QoString(u"abc"));
    xmldatatest::TakeBack(undo);
    EXPECT_EQ(xmldatatest::Describe(cell), "c=abc");

    // A row whose own text is its cell: the column follows the text into the new child.
    doc = NewDocument();
    Make("r=1,r=2");
    conf = Table();
    conf->AddColumn(QoXMLDataKind::Text, nullptr);
    row = Child(p, 0);
    EXPECT_EQ(row->GetGridTable()->columns[0].first, PosOf(p, 0));
    ASSERT_TRUE(row->SplitTextIntoChild(nullptr, 0, nullptr));
    EXPECT_EQ(row->GetGridTable()->columns[0].first, PosOf(row, 0));
    const char16_t* text = nullptr;
    EXPECT_TRUE(row->GetTableCellText(0, &text));
    EXPECT_EQ(GridText(text), "1");

    // Nothing to split.
    EXPECT_FALSE(row->SplitTextIntoChild(nullptr, 0, nullptr)) << "has children";
    EXPECT_FALSE(Child(row, 0)->SplitTextIntoChild(nullptr, 0, nullptr)) << "a text cannot hold children";
    xmldatatest::Build(p, "z");
    EXPECT_FALSE(Child(p, 2)->SplitTextIntoChild(nullptr, 0, nullptr)) << "empty text";
}

// Erasing rows: the table shrinks, and goes with its only row; the record says which.
TEST_F(GridTableTest, ErasingRowsKeepsOrDropsTheTable)
{
    struct Case
    {
        int erase;        // index of the child erased
        int rows;         // rows left in the table (0: no table)
        int32_t kind;     // the erase record's kind
        const char* left; // rows of the remaining table as first..last child indexes
    };
    const Case cases[] = {
        {1, 2, QoXMLUndoPart::ChangeErase, "1..2"}, // first row
        {2, 2, QoXMLUndoPart::ChangeErase, "1..2"}, // middle row
        {3, 2, QoXMLUndoPart::ChangeErase, "1..2"}, // last row
        {0, 3, QoXMLUndoPart::ChangeErase, "0..2"}, // not a row
    };
    for (const Case& c : cases)
    {
        for (bool withUndo : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.erase) + (withUndo ? " with undo" : ""));
            doc = NewDocument();
            Make("x,r(c=1),r(c=2),r(c=3)");
            QoXMLDataGridTableConf* conf = Table(1);
            QoXMLData* erased = Child(p, c.erase);
            QoXMLUndoStep undo;
            p->EraseChild(PosOf(p, c.erase), withUndo ? &undo : nullptr);
            EXPECT_EQ(conf->rowCount, c.rows);
            EXPECT_EQ(std::to_string(IndexOf(conf->firstRow)) + ".." + std::to_string(IndexOf(conf->lastRow)),
                      c.left);
            if (withUndo)
            {
                ASSERT_EQ(undo.GetPartCount(), 1u);
                EXPECT_EQ(undo.GetPart(0)->changeKind, c.kind);
                EXPECT_EQ(QoXMLDataGridTableConf::TableOf(erased), nullptr) << "the kept node is no row";
                xmldatatest::TakeBack(undo);
                EXPECT_EQ(xmldatatest::DescribeChildren(p), "x,r(c=1),r(c=2),r(c=3)");
            }
        }
    }

    // The only row: the table goes (record kind 5), also without undo.
    for (bool withUndo : {false, true})
    {
        doc = NewDocument();
        Make("x,r(c=1)");
        Table(1);
        QoXMLData* row = Child(p, 1);
        QoXMLUndoStep undo;
        p->EraseChild(PosOf(p, 1), withUndo ? &undo : nullptr);
        if (withUndo)
        {
            ASSERT_EQ(undo.GetPartCount(), 1u);
            EXPECT_EQ(undo.GetPart(0)->changeKind, QoXMLUndoPart::ChangeEraseTable);
            EXPECT_EQ(QoXMLDataGridTableConf::TableOf(row), nullptr);
            EXPECT_TRUE(QoXMLDataNodeLink::IsPrimary(row->GetLink())) << "no side data left";
        }
    }
}

TEST_F(GridTableTest, ErasingTheEntriesOfACellMovesTheCellOffThem)
{
    Make("r(c=1,c=2,c=3,d=4),r(c=5)");
    Table();
    QoXMLDataGridTableConf* conf = TableOf(0);
    conf->AddColumn(QoXMLDataKind::Element, u"c");
    conf->AddColumn(QoXMLDataKind::Element, u"d");
    QoXMLData* row = Child(p, 0);
    const std::vector<QoXMLDataGridColumnRecord>& cells = row->GetGridTable()->columns;
    row->EraseChild(PosOf(row, 0), nullptr);
    EXPECT_EQ(cells[0].first, PosOf(row, 0));
    EXPECT_EQ(cells[0].last, PosOf(row, 1));
    row->EraseChild(PosOf(row, 1), nullptr);
    EXPECT_EQ(cells[0].first, PosOf(row, 0));
    EXPECT_EQ(cells[0].last, PosOf(row, 0));
    row->EraseChild(PosOf(row, 1), nullptr);
    EXPECT_EQ(cells[1].first, nullptr) << "a cell of that single entry is emptied";
    EXPECT_EQ(cells[1].last, nullptr);
    const char16_t* text = nullptr;
    EXPECT_TRUE(row->GetTableCellText(0, &text));
    EXPECT_EQ(GridText(text), "2");
    EXPECT_FALSE(row->GetTableCellText(1, &text));
}

// Deleting, releasing, copying and moving rows never leaves a table behind that names a node that
// is gone (the sanitizers watch these).
TEST_F(GridTableTest, ReleasedRowsDestroyTheirTable)
{
    // Deleting the parent deletes the rows one by one.
    Make("r(c=1),r(c=2),r(c=3)");
    Table();
    doc = NewDocument();

    // A row deleted on its own: its link goes and the table with it.
    Make("r(c=1),r(c=2),r(c=3)");
    Table();
    QoXMLDataChildPos pos = PosOf(p, 1);
    QoXMLData* row = pos->node;
    p->GetChildList()->Unlink(pos);
    QoXMLDataChildList::FreeEntry(pos);
    row->DeleteSelf();
    EXPECT_EQ(TableOf(0), nullptr);
    EXPECT_EQ(TableOf(1), nullptr);

    // Dropping a row's view state drops the table too.
    doc = NewDocument();
    Make("r(c=1),r(c=2)");
    Table();
    Child(p, 1)->DropViewState();
    EXPECT_EQ(TableOf(0), nullptr);

    // Erase records that keep rows delete them with the step.
    doc = NewDocument();
    Make("r(c=1),r(c=2),r(c=3)");
    Table();
    {
        QoXMLUndoStep undo;
        p->EraseChild(PosOf(p, 0), &undo);
        p->EraseChild(PosOf(p, 0), &undo);
        EXPECT_NE(TableOf(0), nullptr);
    }
    p->EraseChild(PosOf(p, 0), nullptr);
    EXPECT_FALSE(p->HasChildren());
}

TEST_F(GridTableTest, CopiesAreNoRowsAndMovedRowsTakeTheTableAlong)
{
    Make("r(c=1),r(c=2)");
    QoXMLDataGridTableConf* conf = Table();
    Child(p, 0)->SetViewFlag(true, false, 4);

    // A copy of a row is no row of the source's table, with or without its view state.
    for (bool drop : {false, true})
    {
        NodeHolder copy(Child(p, 0)->Clone(drop));
        EXPECT_EQ(QoXMLDataGridTableConf::TableOf(copy.get()), nullptr);
        EXPECT_EQ(copy->GetViewFlag(nullptr, 4), !drop);
    }
    // A copy of the parent copies its children without view state.
    {
        NodeHolder copy(p->Clone(false));
        EXPECT_EQ(QoXMLDataGridTableConf::TableOf(Child(copy.get(), 0)), nullptr);
        EXPECT_EQ(xmldatatest::DescribeChildren(copy.get()), "r(c=1),r(c=2)");
    }
    EXPECT_EQ(TableOf(0), conf) << "the source keeps its table";

    // Rows moved into another document take their table, and its parent, along.
    NodeHolder other = NewDocument();
    xmldatatest::Build(other.get(), "q");
    QoXMLData* q = Child(other.get(), 0);
    conf->SetViewFlag(true, false, 1); // the table gets a link of its own
    ASSERT_NE(conf->GetLink(), nullptr);
    q->MoveChildrenFrom(q->EndChildren(), p, p->BeginChildren(), p->EndChildren(), nullptr, false);
    EXPECT_EQ(conf->GetParent(), q);
    EXPECT_EQ(conf->GetStore(), other->GetStore());
    EXPECT_EQ(conf->GetLink()->store, other->GetStore());
    EXPECT_TRUE(conf->GetViewFlag(nullptr, 1));
    EXPECT_EQ(QoXMLDataGridTableConf::TableOf(Child(q, 1)), conf);
    EXPECT_EQ(Child(q, 0)->GetStore(), other->GetStore());
    doc = NewDocument();
    other.reset();
}
} // namespace

namespace
{
// Rows moved apart: the table's walk stops at the end of its list, and a row it cannot reach keeps
// the table's record until it goes itself.
TEST_F(GridTableTest, RowsMovedToAnotherParentOutliveTheirTableSafely)
{
    Make("r(c=1),r(c=2),r(c=3),s");
    QoXMLDataGridTableConf* conf = Table(0, 3);
    QoXMLData* s = Child(p, 3);
    // The last row moves below s: the table's last row is now in another list.
    s->MoveChildrenFrom(s->EndChildren(), p, PosOf(p, 2), PosOf(p, 3), nullptr, false);
    QoXMLData* moved = Child(s, 0);
    int walked = 0;
    for (QoXMLDataChildPos pos = conf->BeginChildren(); !conf->IsEnd(pos); pos = pos->next)
        ++walked;
    EXPECT_EQ(walked, 2);
    conf->ComputeLayout(nullptr);

    // Dropping a row's view state destroys the table.
    Child(p, 1)->DropViewState();
    EXPECT_EQ(TableOf(0), nullptr);
    EXPECT_EQ(QoXMLDataGridTableConf::TableOf(moved), nullptr) << "the table is gone for every row";
    EXPECT_EQ(moved->GetGridTable(), nullptr);
    EXPECT_FALSE(moved->IsExpanded());
    doc = NewDocument();
}
} // namespace

} // namespace qoxmldatagridtabletest
