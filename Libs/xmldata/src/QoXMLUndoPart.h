#pragma once

// One recorded change of a tree edit. An erasure keeps the erased entry and its node alive here, so
// that the owner of the step can link it back.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "settings/undo/QoUndoManager.h"

class QoXMLData;

class QoXMLUndoPart : public morvane::utility::UndoPart
{
public:
    enum : int32_t
    {
        ChangeText = 1,
        ChangeInsert = 3,
        ChangeErase = 4,
        ChangeEraseTable = 5, // the erasure dropped the child's grid table
        ChangeMove = 6,
        ChangeNew = 7,
    };

    QoXMLUndoPart() = default;
    // Deletes every node still kept here, with its subtree.
    ~QoXMLUndoPart() override;

    // Takes the unlinked entry of an erased node over.
    void KeepEntry(QoXMLDataChildPos entry) noexcept;
    // Gives a kept entry back (for linking it in again); the part no longer owns it.
    void ReleaseEntry(QoXMLDataChildPos entry) noexcept;

    int32_t changeKind = ChangeNew;
    QoXMLDataChildPos position = nullptr;
    QoXMLDataChildPos nextPosition = nullptr;
    QoXMLData* parent = nullptr;
    QoXMLDataChildList keptEntries;
    QoString oldText;
    uint8_t viewFlag = 0;
};
