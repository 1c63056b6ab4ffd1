/*
 * Declares the entry point that forwards to the shared enumeration step.
 */
#pragma once
// Production 26, Enumeration.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Enumeration(uint64_t* position, QoXMLScannerState* state);
