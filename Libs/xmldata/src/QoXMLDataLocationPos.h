#pragma once

// A position in a QoXMLDataLocationList: it holds one entry of the list, or none for "no position".
// Positions belong to their user; a position stays meaningful while its list lives. A position is the
// entry's address alone: making, copying and dropping one costs no allocation.

#include "Libs/xmldata/src/QoXMLDataLocation.h"

// One entry of a location list; the list's sentinel is an entry too, holding the empty location.
struct QoXMLDataLocationEntry
{
    QoXMLDataLocationEntry* prev;
    QoXMLDataLocationEntry* next;
    QoXMLDataLocation location;
};

class QoXMLDataLocationPos
{
public:
    QoXMLDataLocationPos() noexcept = default;
    // A position on the entry; a null entry gives no position.
    explicit QoXMLDataLocationPos(QoXMLDataLocationEntry* listEntry) noexcept : entry(listEntry) {}
    // A position of its own on the same entry; no position stays no position.
    QoXMLDataLocationPos(const QoXMLDataLocationPos& other) noexcept = default;
    QoXMLDataLocationPos& operator=(const QoXMLDataLocationPos& other) noexcept = default;
    ~QoXMLDataLocationPos() = default;

    // Two positions without an entry are equal; otherwise the entries decide.
    bool operator==(const QoXMLDataLocationPos& other) const noexcept { return entry == other.entry; }
    bool operator!=(const QoXMLDataLocationPos& other) const noexcept { return !(*this == other); }

    bool IsNull() const noexcept { return entry == nullptr; }
    QoXMLDataLocationEntry* GetListEntry() const noexcept { return entry; }
    static const QoXMLDataLocationPos& GetNull();
    // The position is no position afterwards.
    void DeletePointerAndClear() noexcept { entry = nullptr; }

private:
    QoXMLDataLocationEntry* entry = nullptr;
};
