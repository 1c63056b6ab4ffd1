#pragma once

// The grid-view records that a node keeps in its link: the view state (flags and grid-table
// membership) and, for nodes with children, the table layout. Both are plain values; a copied link
// copies them member by member.

#include <cstdint>

class QoXMLDataGridTable;

struct QoXMLDataViewState
{
    // Two bits per flag: a value bit (mask m) and a subtree bit (mask 2m) that extends the value
    // to the whole subtree.
    enum : uint8_t
    {
        FlagExpanded = 1,
        FlagMarkedForOutput = 4,
    };

    QoXMLDataViewState() = default;
    // A copied node is no row of the source's table: the table record belongs to the row it was made
    // for, and the table is destroyed with that row.
    QoXMLDataViewState(const QoXMLDataViewState& other) : flags(other.flags) {}
    QoXMLDataViewState& operator=(const QoXMLDataViewState& other)
    {
        flags = other.flags;
        return *this;
    }

    uint8_t flags = 0;
    QoXMLDataGridTable* gridTable = nullptr; // set while the node is a row of a grid table
};

struct QoXMLDataTableLayout
{
    uint8_t expanded = 0;
    uint8_t tableMode = 0;
    int32_t width = 0;  // in cells
    int32_t height = 0; // in cells
    int32_t extra = 0;

    // A node that has lost its last child is shown collapsed and not as a table.
    void ResetBytes() noexcept
    {
        expanded = 0;
        tableMode = 0;
    }
};
