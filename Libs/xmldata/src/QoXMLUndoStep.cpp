/*
 * Appends a new part to the step, which keeps ownership of it.
 */
#include "Libs/xmldata/src/QoXMLUndoStep.h"

QoXMLUndoPart* QoXMLUndoStep::AddPart()
{
    std::unique_ptr<QoXMLUndoPart> part = NewPart();
    if (!part)
        return nullptr;
    parts.push_back(std::move(part));
    return parts.back().get();
}
