#pragma once
// Production 71, AttValue.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_AttValue(uint64_t* position, QoXMLScannerState* state);

// A quoted value with the position on its opening quote, under a scope naming AttValue that the
// caller opened there: OnAttValueStart, the references inside, OnAttValueEnd with the last match
// AttValue from quote to quote, and the scope closed. offerAtEnd offers an empty expectation after
// the closing quote first, as the production run alone does. A failure is offered under sourceUnit.
bool QoXMLScanner_AttValueInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit,
                                 bool offerAtEnd);
