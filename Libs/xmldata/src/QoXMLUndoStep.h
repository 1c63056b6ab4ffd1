#pragma once

// The undo step of one editing command: the parts that the tree operations record, in order. The
// undo framework owns the parts; the view that opens the step keeps it on its undo manager.

#include <cstddef>

#include "Libs/xmldata/src/QoXMLUndoPart.h"
#include "settings/undo/QoUndoManager.h"

class QoXMLData;

class QoXMLUndoStep : public morvane::utility::UndoStep
{
public:
    QoXMLUndoStep() = default;

    // The part factory. A subclass that makes other parts makes subclasses of QoXMLUndoPart.
    morvane::utility::UndoPart* CreatePart() override { return new QoXMLUndoPart; }
    // The framework's NewPart, typed for the tree operations.
    QoXMLUndoPart* AddPart() { return static_cast<QoXMLUndoPart*>(NewPart()); }

    size_t GetPartCount() const noexcept { return static_cast<size_t>(UndoStep::GetPartCount()); }
    QoXMLUndoPart* GetPart(size_t index) const
    {
        return static_cast<QoXMLUndoPart*>(UndoStep::GetPart(static_cast<int32_t>(index)));
    }

    // The node inserted last with this step; insertions below it need no record of their own.
    QoXMLData* lastInsertedRoot = nullptr;
};
