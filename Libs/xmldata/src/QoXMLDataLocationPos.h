#pragma once

// A position in a QoXMLDataLocationList: a small heap record that holds one entry of the list, or no
// record at all for "no position". Positions belong to their user; a position stays meaningful while its
// list lives.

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
    explicit QoXMLDataLocationPos(QoXMLDataLocationEntry* entry);
    // A record of its own on the same entry; no position stays no position.
    QoXMLDataLocationPos(const QoXMLDataLocationPos& other);
    QoXMLDataLocationPos& operator=(const QoXMLDataLocationPos& other);
    ~QoXMLDataLocationPos() { DeletePointerAndClear(); }

    // Two positions without a record are equal; otherwise the entries decide.
    bool operator==(const QoXMLDataLocationPos& other) const noexcept;
    bool operator!=(const QoXMLDataLocationPos& other) const noexcept { return !(*this == other); }

    bool IsNull() const noexcept { return record == nullptr; }
    QoXMLDataLocationEntry* GetListEntry() const noexcept { return record ? record->entry : nullptr; }
    static const QoXMLDataLocationPos& GetNull();
    // Frees the record; the position is no position afterwards.
    void DeletePointerAndClear() noexcept;

private:
    struct Record
    {
        QoXMLDataLocationEntry* entry;
    };
    Record* record = nullptr;
};
