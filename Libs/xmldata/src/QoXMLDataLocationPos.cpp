#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

QoXMLDataLocationPos::QoXMLDataLocationPos(QoXMLDataLocationEntry* entry)
    : record(entry ? new Record{entry} : nullptr)
{
}

QoXMLDataLocationPos::QoXMLDataLocationPos(const QoXMLDataLocationPos& other)
    : QoXMLDataLocationPos(other.GetListEntry())
{
}

QoXMLDataLocationPos& QoXMLDataLocationPos::operator=(const QoXMLDataLocationPos& other)
{
    // The new record is made before the old one goes, so a position assigned to itself survives.
    Record* copy = other.record ? new Record{other.record->entry} : nullptr;
    DeletePointerAndClear();
    record = copy;
    return *this;
}

bool QoXMLDataLocationPos::operator==(const QoXMLDataLocationPos& other) const noexcept
{
    if (record == nullptr || other.record == nullptr)
        return record == other.record;
    return record->entry == other.record->entry;
}

const QoXMLDataLocationPos& QoXMLDataLocationPos::GetNull()
{
    static const QoXMLDataLocationPos none;
    return none;
}

void QoXMLDataLocationPos::DeletePointerAndClear() noexcept
{
    delete record;
    record = nullptr;
}
