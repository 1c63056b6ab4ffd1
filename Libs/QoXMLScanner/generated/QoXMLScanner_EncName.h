/*
 * Declares the encoding name matcher, which moves position only on success.
 */
#pragma once
// Production 68, EncName.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EncName(uint64_t* position, QoXMLScannerState* state);
