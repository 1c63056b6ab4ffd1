#pragma once

// The validator's side of an information set under construction. The validator implements it; the
// data model only asks which node is being validated, to record it as the owner of the items it makes.

class QoXMLData;

class QoInfosetValidator
{
public:
    virtual ~QoInfosetValidator() = default;

    // The node that the validator is visiting now, or null. Changes nothing.
    virtual QoXMLData* GetCurrentNode() const = 0;
};
