#pragma once
// Production 75, Attribute.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Attribute(uint64_t* position, QoXMLScannerState* state);

// The rest of an attribute once its name has matched under a scope naming Attribute (the position on
// the name's last character): Eq, the value, OnAttributeEnd with the last match Attribute from
// nameStart to the closing quote, and the scope closed. offerAfterValue offers an empty expectation
// after the closing quote, as the production run alone does. A failure is offered under sourceUnit.
bool QoXMLScanner_AttributeAfterName(uint64_t* position, QoXMLScannerState* state, uint64_t nameStart,
                                     const char16_t* sourceUnit, bool offerAfterValue);
