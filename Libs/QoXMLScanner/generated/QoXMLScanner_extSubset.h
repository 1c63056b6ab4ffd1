/*
 * Declares the extSubset matcher, whose first item may be a text declaration.
 */
#pragma once
// Production 57, extSubset.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_extSubset(uint64_t* position, QoXMLScannerState* state);
