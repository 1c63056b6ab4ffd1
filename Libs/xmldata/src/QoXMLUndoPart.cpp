/*
 * Keeps erased nodes alive between an erasure and its undo: entries move in and out by relinking,
 * without copying, and whatever is still linked when the part dies is deleted with it.
 */
#include "Libs/xmldata/src/QoXMLUndoPart.h"

#include "Libs/xmldata/src/QoXMLData.h"

QoXMLUndoPart::~QoXMLUndoPart()
{
    for (QoXMLDataChildPos pos = keptEntries.Begin(); pos != keptEntries.End(); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        // Cleared before the deletion, so the entry never points at a node that is already gone.
        pos->node = nullptr;
        if (node != nullptr)
            node->DeleteSelf();
    }
    keptEntries.FreeEntries();
}

void QoXMLUndoPart::KeepEntry(QoXMLDataChildPos entry) noexcept
{
    keptEntries.LinkBefore(keptEntries.End(), entry);
}

void QoXMLUndoPart::ReleaseEntry(QoXMLDataChildPos entry) noexcept
{
    keptEntries.Unlink(entry);
}
