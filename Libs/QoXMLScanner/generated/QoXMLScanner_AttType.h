/*
 * Declares the entry point; a pointer to the state needs no full type.
 */
#pragma once
// Production 83, AttType.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_AttType(uint64_t* position, QoXMLScannerState* state);
