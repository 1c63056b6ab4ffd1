/*
 * Declares the scan of a document type declaration's internal subset.
 */
#pragma once
// Production 82, intSubset.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_intSubset(uint64_t* position, QoXMLScannerState* state);
