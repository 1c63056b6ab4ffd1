/*
 * Checks the selection set of a grid on its own, with no window. The set works in one of three
 * modes that SetMode derives from style flags: two keep a sorted list of index ranges, for columns
 * or for rows, and the third keeps rectangular blocks of cells. Tests set the mode and size,
 * change the set by adding, removing, toggling or inverting, then compare the stored ranges or
 * blocks, or walk the cells with First and Next. Ranges include both ends, while a block's right
 * and bottom lie one past its last cell.
 */
#include <gtest/gtest.h>

#include "gui/controls/QoGridSelection.h"

namespace
{
using Range = QoGridSelection::Range;
using Block = QoGridSelection::Block;

// Column 0 is only a filler here: the sets built by Rows look at the row index.
QoGridCellPos Row(int32_t row)
{
    return QoGridCellPos{0, row};
}

// Style 2 gives row mode, so the 5 columns play no part in the ranges the tests expect.
QoGridSelection Rows(int32_t rows)
{
    QoGridSelection set;
    set.SetMode(2);
    set.SetSize(5, rows);
    return set;
}

// Style 0 gives block mode, where both the column and the row of a position count.
QoGridSelection Blocks(int32_t columns, int32_t rows)
{
    QoGridSelection set;
    set.SetMode(0);
    set.SetSize(columns, rows);
    return set;
}

// First starts the walk and Next continues it from a position held in the set, hence the non-const
// reference. QoGridNoCell marks the end, so an empty set gives an empty vector.
std::vector<QoGridCellPos> Enumerate(QoGridSelection& set)
{
    std::vector<QoGridCellPos> cells;
    for (QoGridCellPos c = set.First(); !(c == QoGridNoCell); c = set.Next())
        cells.push_back(c);
    return cells;
}

TEST(QoGridSelection, ModesFollowTheStyleFlags)
{
    struct Case
    {
        unsigned style;
        int mode;
    };
    // Bit 2 wins over bit 1: style 3 has both and gives mode 1, as 2 does. Bit 1 without bit 2
    // gives mode 0, and with neither bit the mode is 2. Higher bits do not matter, so 9 (8 + 1)
    // still gives 0.
    const Case cases[] = {{2, 1}, {3, 1}, {1, 0}, {0, 2}, {4, 2}, {6, 1}, {9, 0}};
    for (const Case& c : cases)
    {
        QoGridSelection set;
        set.SetMode(c.style);
        EXPECT_EQ(set.GetMode(), c.mode) << "style " << c.style;
    }
    QoGridSelection fresh;
    EXPECT_EQ(fresh.GetMode(), 1);
    EXPECT_EQ(fresh.First(), QoGridNoCell);
}

TEST(QoGridSelection, RangesMergeSplitAndInvert)
{
    struct Case
    {
        const char* name;
        void (*apply)(QoGridSelection&);
        // Expected ranges in ascending order, both ends included: {3, 8} stands for six rows.
        std::vector<Range> ranges;
    };
    const Case cases[] = {
        {"touching ranges merge",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(3), Row(5));
             s.AddRange(Row(6), Row(8));
         },
         {{3, 8}}},
        {"apart ranges stay apart",
         [](QoGridSelection& s)
         {
             s.AddCell(Row(2));
             s.AddCell(Row(4));
         },
         {{2, 2}, {4, 4}}},
        {"toggling the gap joins",
         [](QoGridSelection& s)
         {
             s.AddCell(Row(2));
             s.AddCell(Row(4));
             // Row 3 touches both neighbours, so this one toggle has to fuse two stored ranges
             // into one instead of only extending the first.
             s.Toggle(Row(3));
         },
         {{2, 4}}},
        {"toggling inside splits",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(0), Row(9));
             s.Toggle(Row(4));
         },
         {{0, 3}, {5, 9}}},
        {"toggling an end shortens",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(2), Row(5));
             s.Toggle(Row(2));
             s.Toggle(Row(5));
         },
         {{3, 4}}},
        {"toggling next to a range extends it",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(2), Row(5));
             s.Toggle(Row(6));
             s.Toggle(Row(1));
         },
         {{1, 6}}},
        {"a new range goes in order",
         [](QoGridSelection& s)
         {
             s.AddCell(Row(8));
             s.AddCell(Row(1));
             s.Toggle(Row(5));
         },
         {{1, 1}, {5, 5}, {8, 8}}},
        {"adding over several ranges swallows them",
         [](QoGridSelection& s)
         {
             s.AddCell(Row(1));
             s.AddCell(Row(4));
             s.AddCell(Row(9));
             // The new range 2 to 8 covers row 4 and touches rows 1 and 9 at its ends, so all four
             // pieces become {1, 9}.
             s.AddRange(Row(2), Row(8));
         },
         {{1, 9}}},
        {"removing the middle",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(0), Row(9));
             s.RemoveRange(Row(4), Row(6));
         },
         {{0, 3}, {7, 9}}},
        {"removing everything",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(0), Row(9));
             s.RemoveRange(Row(0), Row(9));
         },
         {}},
        {"inverting",
         [](QoGridSelection& s)
         {
             s.AddRange(Row(2), Row(3));
             s.AddCell(Row(6));
             s.Invert();
         },
         {{0, 1}, {4, 5}, {7, 9}}},
        {"select all", [](QoGridSelection& s) { s.SelectAll(); }, {{0, 9}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new set of rows 0 to 9, which is why select all yields {0, 9} and the
        // last inverted range ends at 9.
        QoGridSelection set = Rows(10);
        c.apply(set);
        EXPECT_EQ(set.GetRanges(), c.ranges);
    }
}

TEST(QoGridSelection, ColumnModeUsesTheColumnIndex)
{
    QoGridSelection set;
    set.SetMode(1);
    set.SetSize(6, 100);
    set.Invert();
    EXPECT_EQ(set.GetRanges(), (std::vector<Range>{{0, 5}})) << "inverting an empty set selects every column";
    set.Clear();
    // Row 50 is dropped when the cell is added: column 3 then counts as selected at row 0 too,
    // while column 2 is not selected even at row 50.
    set.AddCell(QoGridCellPos{3, 50});
    EXPECT_TRUE(set.Contains(QoGridCellPos{3, 0}));
    EXPECT_FALSE(set.Contains(QoGridCellPos{2, 50}));
    EXPECT_EQ(set.GetEdges(QoGridCellPos{3, 0}), 0u);
    // In the range modes an enumerated position carries the index in both coordinates, so column 3
    // comes back as {3, 3}.
    EXPECT_EQ(Enumerate(set), (std::vector<QoGridCellPos>{{3, 3}}));
}

TEST(QoGridSelection, RowEnumerationAndCount)
{
    QoGridSelection set = Rows(20);
    set.AddRange(Row(2), Row(4));
    set.AddCell(Row(10));
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(Enumerate(set), (std::vector<QoGridCellPos>{{2, 2}, {3, 3}, {4, 4}, {10, 10}}));
    EXPECT_EQ(set.Next(), QoGridNoCell) << "the enumeration stays ended";
}

TEST(QoGridSelection, BlocksStayDisjoint)
{
    QoGridSelection set = Blocks(10, 10);
    set.AddRange(QoGridCellPos{0, 0}, QoGridCellPos{4, 4});
    set.AddRange(QoGridCellPos{2, 2}, QoGridCellPos{6, 6});
    // Both blocks are 5 by 5 and share columns and rows 2 to 4, which is 9 cells, so 41 remain.
    EXPECT_EQ(set.Count(), 25 + 25 - 9);
    std::vector<QoGridCellPos> cells = Enumerate(set);
    EXPECT_EQ(cells.size(), size_t(25 + 25 - 9));
    // Sorting puts equal cells side by side, which adjacent_find needs to detect a duplicate.
    std::sort(cells.begin(), cells.end(),
              [](QoGridCellPos a, QoGridCellPos b)
              { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << "no cell twice";
    for (const QoGridCellPos& c : cells)
        EXPECT_TRUE((c.column <= 4 && c.row <= 4) ||
                    (c.column >= 2 && c.column <= 6 && c.row >= 2 && c.row <= 6));
}

TEST(QoGridSelection, RemovingACellSplitsTheBlockInOrder)
{
    QoGridSelection set = Blocks(3, 3);
    set.AddRange(QoGridCellPos{0, 0}, QoGridCellPos{2, 2});
    set.RemoveCell(QoGridCellPos{1, 1});
    // The numbers are left, top, right, bottom. Around the hole lie the left column (3 cells), the
    // rest of the top row (2), the rest of the right column (2) and the cell below the hole (1), 8
    // in total. The comparison also fixes the order of the pieces.
    EXPECT_EQ(set.GetBlocks(), (std::vector<Block>{{0, 0, 1, 3}, {1, 0, 3, 1}, {2, 1, 3, 3}, {1, 2, 2, 3}}));
    EXPECT_EQ(set.Count(), 8);
    EXPECT_FALSE(set.Contains(QoGridCellPos{1, 1}));
    set.Toggle(QoGridCellPos{1, 1});
    EXPECT_TRUE(set.Contains(QoGridCellPos{1, 1}));
    EXPECT_EQ(set.Count(), 9);
}

TEST(QoGridSelection, BlockOperations)
{
    QoGridSelection set = Blocks(4, 3);
    set.AddRange(QoGridCellPos{1, 0}, QoGridCellPos{3, 1});
    set.AddRange(QoGridCellPos{1, 0}, QoGridCellPos{3, 1});
    EXPECT_EQ(set.GetBlocks().size(), 1u) << "an equal block changes nothing";
    EXPECT_EQ(set.Count(), 6) << "3 by 2 cells";
    // Edge bits 1 and 4 belong to the top left corner, 2 and 8 to the bottom right one. A cell
    // outside the selection reports 0.
    EXPECT_EQ(set.GetEdges(QoGridCellPos{1, 0}), 1u | 4u);
    EXPECT_EQ(set.GetEdges(QoGridCellPos{3, 1}), 2u | 8u);
    EXPECT_EQ(set.GetEdges(QoGridCellPos{2, 2}), 0u);
    EXPECT_EQ(Enumerate(set), (std::vector<QoGridCellPos>{{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}))
        << "row by row, left to right";
    set.Invert();
    EXPECT_EQ(set.Count(), 12 - 6);
    EXPECT_FALSE(set.Contains(QoGridCellPos{2, 1}));
    EXPECT_TRUE(set.Contains(QoGridCellPos{0, 0}));
    set.SelectAll();
    EXPECT_EQ(set.GetBlocks(), (std::vector<Block>{{0, 0, 4, 3}}));
    set.AddRange(QoGridCellPos{0, 0}, QoGridCellPos{1, 1});
    EXPECT_EQ(set.Count(), 12);
}

TEST(QoGridSelection, AModeChangeEmptiesTheSet)
{
    QoGridSelection set = Rows(10);
    set.AddRange(Row(1), Row(3));
    set.SetMode(2);
    EXPECT_EQ(set.GetRanges().size(), 1u) << "same mode: kept";
    // Style 0 is a real change to block mode and drops the ranges; going back to rows does not
    // restore them.
    set.SetMode(0);
    set.SetMode(2);
    EXPECT_TRUE(set.GetRanges().empty());
    EXPECT_EQ(set.First(), QoGridNoCell);
}
} // namespace
