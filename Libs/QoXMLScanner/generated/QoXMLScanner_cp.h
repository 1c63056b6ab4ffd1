/*
 * Declares a bool matcher that takes a position pointer and the scanner state.
 */
#pragma once
// Production 55, cp.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_cp(uint64_t* position, QoXMLScannerState* state);
