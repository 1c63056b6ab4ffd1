#pragma once
// Production 136, MorvaneExternalID.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvaneExternalID(uint64_t* position, QoXMLScannerState* state);
// The body that 135 and 136 share, from the keyword's first letter (p on it) to the last character.
// publicOnly lets the identifier end after its public part (stopProduction then becomes 138).
bool MorvaneExternalIDBody(uint64_t& p, QoXMLScannerState* state, bool publicOnly, int32_t& stopProduction,
                           const char16_t* unit);
