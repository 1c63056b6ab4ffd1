/*
 * Declares the matcher that leaves position on the reference's ';'.
 */
#pragma once
// Production 61, PEReference.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PEReference(uint64_t* position, QoXMLScannerState* state);
