#pragma once

// A set of grid cells: whole columns (mode 0), whole rows (mode 1) or blocks of cells (mode 2).
// Columns and rows are kept as sorted ranges that never touch; blocks never share a cell, so every
// selected cell is stored, and enumerated, exactly once.

#include <cstdint>
#include <vector>

struct QoGridCellPos
{
    int32_t column;
    int32_t row;

    bool operator==(const QoGridCellPos&) const = default;
};

// The position that stands for no cell.
constexpr QoGridCellPos QoGridNoCell{INT32_MIN, INT32_MIN};

class QoGridSelection
{
public:
    // Inclusive index range.
    struct Range
    {
        int32_t first;
        int32_t last;
        bool operator==(const Range&) const = default;
    };
    // Block of cells: left and top inclusive, right and bottom exclusive.
    struct Block
    {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
        bool operator==(const Block&) const = default;
    };

    // Mode 1 when the style has the flag 2, else 0 with the flag 1, else 2; a change empties the set.
    void SetMode(unsigned style);
    int GetMode() const { return m_mode; }
    void SetSize(int32_t columns, int32_t rows);
    void Clear();
    void SelectAll();
    bool Contains(QoGridCellPos cell) const;
    // Block mode only: 1 top row, 2 bottom row, 4 left column, 8 right column of some block.
    unsigned GetEdges(QoGridCellPos cell) const;
    void AddRange(QoGridCellPos from, QoGridCellPos to);
    void AddCell(QoGridCellPos cell) { AddRange(cell, cell); }
    void RemoveRange(QoGridCellPos from, QoGridCellPos to);
    void RemoveCell(QoGridCellPos cell) { RemoveRange(cell, cell); }
    void Invert();
    void Toggle(QoGridCellPos cell);
    // One enumeration at a time; QoGridNoCell after the last cell.
    QoGridCellPos First();
    QoGridCellPos Next();
    // Cells in block mode, indices in the range modes.
    int64_t Count() const;

    const std::vector<Range>& GetRanges() const { return m_ranges; }
    const std::vector<Block>& GetBlocks() const { return m_blocks; }

private:
    int32_t IndexOf(QoGridCellPos cell) const { return m_usesRows ? cell.row : cell.column; }
    void AddIndexRange(int32_t a, int32_t b);
    static void Subtract(std::vector<Block>& blocks, const Block& cut);

    std::vector<Range> m_ranges;
    std::vector<Block> m_blocks;
    int32_t m_mode = 1;
    bool m_usesRows = true;
    int32_t m_columns = -1;
    int32_t m_rows = -1;
    int64_t m_enumIndex = -1;
    int64_t m_enumPosition = -1;
};
