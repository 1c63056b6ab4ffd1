/*
 * Stores a set of grid cells as index ranges or as rectangles and edits it without expanding it
 * into single cells. The mode decides which of the two vectors is in use, and SetMode must choose
 * it before cells are added because a change discards them. In the range modes additions go
 * through AddIndexRange, and removal is built from Invert and AddRange; in block mode Subtract
 * does the cutting for additions, removals and inversion. First and Next share one cursor kept in
 * the object.
 */
#include "gui/controls/QoGridSelection.h"

#include <algorithm>

void QoGridSelection::SetMode(unsigned style)
{
    int32_t mode = (style & 2) != 0 ? 1 : (style & 1) != 0 ? 0 : 2;
    if (mode == m_mode)
        return;
    // Must precede the assignment, since Clear empties only the vector of the mode still in force.
    Clear();
    m_mode = mode;
    m_usesRows = mode == 1;
}

// Does not trim stored entries. SelectAll and Invert rely on these sizes, and so does RemoveRange
// in the range modes.
void QoGridSelection::SetSize(int32_t columns, int32_t rows)
{
    m_columns = columns;
    m_rows = rows;
}

void QoGridSelection::Clear()
{
    if (m_mode == 2)
        m_blocks.clear();
    else
        m_ranges.clear();
}

void QoGridSelection::SelectAll()
{
    Clear();
    if (m_mode == 2)
    {
        if (m_columns > 0 && m_rows > 0)
            m_blocks.push_back(Block{0, 0, m_columns, m_rows});
        return;
    }
    int32_t n = m_mode == 1 ? m_rows : m_columns;
    if (n > 0)
        m_ranges.push_back(Range{0, n - 1});
}

bool QoGridSelection::Contains(QoGridCellPos cell) const
{
    if (m_mode == 2)
    {
        for (const Block& b : m_blocks)
            if (cell.column >= b.left && cell.column < b.right && cell.row >= b.top && cell.row < b.bottom)
                return true;
        return false;
    }
    int32_t x = IndexOf(cell);
    for (const Range& r : m_ranges)
        if (x >= r.first && x <= r.last)
            return true;
    return false;
}

// Bits of several blocks are combined. The left cell of a block one row high and several columns
// wide gets 1, 2 and 4, together 7.
unsigned QoGridSelection::GetEdges(QoGridCellPos cell) const
{
    if (m_mode != 2)
        return 0;
    unsigned edges = 0;
    for (const Block& b : m_blocks)
    {
        if (cell.row == b.top)
            edges |= 1;
        if (cell.row == b.bottom - 1)
            edges |= 2;
        if (cell.column == b.left)
            edges |= 4;
        if (cell.column == b.right - 1)
            edges |= 8;
    }
    return edges;
}

// Inserts a..b, merging every range it overlaps or touches.
void QoGridSelection::AddIndexRange(int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    size_t i = 0;
    while (i < m_ranges.size())
    {
        Range r = m_ranges[i];
        // The 64-bit arithmetic keeps a - 1 and b + 1 from overflowing at the ends of the int32_t
        // range.
        if (int64_t(r.last) < int64_t(a) - 1)
        {
            ++i;
            continue;
        }
        if (int64_t(b) + 1 < int64_t(r.first))
        {
            m_ranges.insert(m_ranges.begin() + std::ptrdiff_t(i), Range{a, b});
            return;
        }
        m_ranges.erase(m_ranges.begin() + std::ptrdiff_t(i));
        a = std::min(a, r.first);
        b = std::max(b, r.last);
    }
    // The ranges still stored end before a, so appending keeps the order. Adding 4-6 to 1-3 and
    // 7-9 absorbs both and stores 1-9.
    m_ranges.push_back(Range{a, b});
}

// Cuts a rectangle out of the blocks; a cut block leaves its remaining pieces in its place.
void QoGridSelection::Subtract(std::vector<Block>& blocks, const Block& cut)
{
    size_t i = 0;
    while (i < blocks.size())
    {
        Block b = blocks[i];
        Block in{std::max(b.left, cut.left), std::max(b.top, cut.top), std::min(b.right, cut.right),
                 std::min(b.bottom, cut.bottom)};
        if (in.left >= in.right || in.top >= in.bottom)
        {
            ++i;
            continue;
        }
        blocks.erase(blocks.begin() + std::ptrdiff_t(i));
        if (in == b)
            continue;
        // Left strip over the full height, top strip, right strip, then the part below the cut;
        // they do not overlap. Cutting 1,1,3,3 out of 0,0,4,4 leaves pieces of 4, 3, 3 and 2
        // cells, which is 16 - 4.
        const Block pieces[] = {{b.left, b.top, in.left, b.bottom},
                                {in.left, b.top, b.right, in.top},
                                {in.right, in.top, b.right, b.bottom},
                                {in.left, in.bottom, in.right, b.bottom}};
        for (const Block& piece : pieces)
        {
            if (piece.left < piece.right && piece.top < piece.bottom)
            {
                blocks.insert(blocks.begin() + std::ptrdiff_t(i), piece);
                // Steps past the piece just inserted, so it is not cut again and the next one
                // lands behind it.
                ++i;
            }
        }
    }
}

// The range modes accept the ends in either order; block mode ignores a range whose to lies left
// of or above from.
void QoGridSelection::AddRange(QoGridCellPos from, QoGridCellPos to)
{
    if (m_mode != 2)
    {
        AddIndexRange(IndexOf(from), IndexOf(to));
        return;
    }
    Block r{from.column, from.row, to.column + 1, to.row + 1};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    // Blocks fully inside the new one are dropped first, so it is not split around them.
    for (size_t i = 0; i < m_blocks.size();)
    {
        const Block& b = m_blocks[i];
        if (b == r)
            return;
        if (b.left >= r.left && b.top >= r.top && b.right <= r.right && b.bottom <= r.bottom)
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // Only the parts not yet covered are added, which keeps the blocks disjoint and Count exact.
    std::vector<Block> pieces{r};
    for (const Block& b : m_blocks)
        Subtract(pieces, b);
    m_blocks.insert(m_blocks.end(), pieces.begin(), pieces.end());
}

void QoGridSelection::RemoveRange(QoGridCellPos from, QoGridCellPos to)
{
    if (m_mode == 2)
    {
        Subtract(m_blocks, Block{from.column, from.row, to.column + 1, to.row + 1});
        return;
    }
    // Removing is adding to the complement. With 10 indices all selected, removing 3-4 gives first
    // nothing, then 3-4, then 0-2 and 5-9.
    Invert();
    AddRange(from, to);
    Invert();
}

void QoGridSelection::Invert()
{
    if (m_mode == 2)
    {
        std::vector<Block> old;
        old.swap(m_blocks);
        if (m_columns > 0 && m_rows > 0)
            m_blocks.push_back(Block{0, 0, m_columns, m_rows});
        // Starts from the full grid and cuts out each old block.
        for (const Block& b : old)
            Subtract(m_blocks, b);
        return;
    }
    int32_t n = m_mode == 1 ? m_rows : m_columns;
    if (m_ranges.empty())
    {
        if (n > 0)
            m_ranges.push_back(Range{0, n - 1});
        return;
    }
    std::vector<Range> inverted;
    if (m_ranges.front().first > 0)
        inverted.push_back(Range{0, m_ranges.front().first - 1});
    // Stored ranges never touch, so each gap holds at least one index. Of 10 indices, 2-3 and 6-7
    // become 0-1, 4-5 and 8-9.
    for (size_t i = 0; i + 1 < m_ranges.size(); ++i)
        inverted.push_back(Range{m_ranges[i].last + 1, m_ranges[i + 1].first - 1});
    if (m_ranges.back().last < n - 1)
        inverted.push_back(Range{m_ranges.back().last + 1, n - 1});
    m_ranges.swap(inverted);
}

void QoGridSelection::Toggle(QoGridCellPos cell)
{
    if (m_mode == 2)
    {
        if (Contains(cell))
            RemoveCell(cell);
        else
            AddCell(cell);
        return;
    }
    int32_t x = IndexOf(cell);
    size_t next = 0;
    // Finds the first range that ends at or after x; it either contains x or is the neighbour
    // behind it.
    while (next < m_ranges.size() && m_ranges[next].last < x)
        ++next;
    if (next < m_ranges.size() && m_ranges[next].first <= x)
    {
        Range& r = m_ranges[next];
        if (r.first == r.last)
            m_ranges.erase(m_ranges.begin() + std::ptrdiff_t(next));
        else if (x == r.first)
            r.first = x + 1;
        else if (x == r.last)
            r.last = x - 1;
        else
        {
            // Copied before the insert, which may move the vector's storage and invalidate r.
            Range second{x + 1, r.last};
            r.last = x - 1;
            m_ranges.insert(m_ranges.begin() + std::ptrdiff_t(next) + 1, second);
        }
        return;
    }
    Range* before = next > 0 ? &m_ranges[next - 1] : nullptr;
    Range* after = next < m_ranges.size() ? &m_ranges[next] : nullptr;
    bool joinsBefore = before != nullptr && int64_t(before->last) == int64_t(x) - 1;
    bool joinsAfter = after != nullptr && int64_t(after->first) == int64_t(x) + 1;
    // Filling a gap of one index joins both neighbours: 1-3 and 5-8 with 4 become 1-8.
    if (joinsBefore && joinsAfter)
    {
        before->last = after->last;
        m_ranges.erase(m_ranges.begin() + std::ptrdiff_t(next));
    }
    else if (joinsAfter)
        after->first = x;
    else if (joinsBefore)
        before->last = x;
    else
        m_ranges.insert(m_ranges.begin() + std::ptrdiff_t(next), Range{x, x});
}

QoGridCellPos QoGridSelection::First()
{
    bool empty = m_mode == 2 ? m_blocks.empty() : m_ranges.empty();
    if (empty)
    {
        m_enumIndex = -1;
        m_enumPosition = -1;
        return QoGridNoCell;
    }
    m_enumIndex = 0;
    m_enumPosition = 0;
    return Next();
}

// Reads the cell at the cursor, then advances. Blocks run row by row, and after the last entry the
// cursor becomes -1, so further calls return QoGridNoCell until First is called. Editing the set
// does not reset the cursor.
QoGridCellPos QoGridSelection::Next()
{
    if (m_enumIndex < 0)
        return QoGridNoCell;
    QoGridCellPos cell;
    int64_t count;
    size_t entries;
    if (m_mode == 2)
    {
        if (size_t(m_enumIndex) >= m_blocks.size())
            return QoGridNoCell;
        const Block& b = m_blocks[size_t(m_enumIndex)];
        int64_t width = int64_t(b.right) - b.left;
        if (width <= 0)
            return QoGridNoCell;
        cell =
            QoGridCellPos{int32_t(b.left + m_enumPosition % width), int32_t(b.top + m_enumPosition / width)};
        count = width * (int64_t(b.bottom) - b.top);
        entries = m_blocks.size();
    }
    else
    {
        if (size_t(m_enumIndex) >= m_ranges.size())
            return QoGridNoCell;
        const Range& r = m_ranges[size_t(m_enumIndex)];
        int32_t index = int32_t(r.first + m_enumPosition);
        // Only one index exists in these modes, so it fills both components and the caller uses
        // the one that applies.
        cell = QoGridCellPos{index, index};
        count = int64_t(r.last) - r.first + 1;
        entries = m_ranges.size();
    }
    if (++m_enumPosition >= count)
    {
        m_enumPosition = 0;
        if (size_t(++m_enumIndex) >= entries)
        {
            m_enumIndex = -1;
            m_enumPosition = -1;
        }
    }
    return cell;
}

// Widens before multiplying, because a large block can hold more cells than int32_t can count.
int64_t QoGridSelection::Count() const
{
    int64_t total = 0;
    if (m_mode == 2)
    {
        for (const Block& b : m_blocks)
            total += (int64_t(b.right) - b.left) * (int64_t(b.bottom) - b.top);
        return total;
    }
    for (const Range& r : m_ranges)
        total += int64_t(r.last) - r.first + 1;
    return total;
}
