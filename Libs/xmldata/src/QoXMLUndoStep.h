#pragma once

// The undo step of one editing command: the parts that the tree operations record, in order.

#include <memory>

#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLUndoPart.h"

class QoXMLData;

class QoXMLUndoStep
{
public:
    QoXMLUndoStep() = default;
    QoXMLUndoStep(const QoXMLUndoStep&) = delete;
    QoXMLUndoStep& operator=(const QoXMLUndoStep&) = delete;
    virtual ~QoXMLUndoStep() = default;

    // The part factory.
    virtual std::unique_ptr<QoXMLUndoPart> NewPart() { return std::make_unique<QoXMLUndoPart>(); }
    // A new part from the factory, appended to the step; null when the factory gives none.
    QoXMLUndoPart* AddPart();

    size_t GetPartCount() const noexcept { return parts.size(); }
    QoXMLUndoPart* GetPart(size_t index) const { return parts[index].get(); }

    // The node inserted last with this step; insertions below it need no record of their own.
    QoXMLData* lastInsertedRoot = nullptr;

private:
    qovector<std::unique_ptr<QoXMLUndoPart>> parts;
};
