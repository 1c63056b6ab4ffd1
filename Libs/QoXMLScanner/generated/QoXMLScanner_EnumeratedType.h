/*
 * Declares the entry point that forwards to the shared enumerated-type step.
 */
#pragma once
// Production 52, EnumeratedType.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EnumeratedType(uint64_t* position, QoXMLScannerState* state);
