/*
 * Declares the entry point; a pointer to the state needs no full type.
 */
#pragma once
// Production 56, AttDef.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_AttDef(uint64_t* position, QoXMLScannerState* state);
