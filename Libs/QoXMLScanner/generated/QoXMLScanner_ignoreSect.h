/*
 * Declares the scan of an ignoreSect, which moves position through the pointer.
 */
#pragma once
// Production 80, ignoreSect.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_ignoreSect(uint64_t* position, QoXMLScannerState* state);
