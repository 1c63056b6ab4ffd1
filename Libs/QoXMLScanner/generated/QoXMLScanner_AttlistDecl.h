/*
 * Declares the entry point; a pointer to the state needs no full type.
 */
#pragma once
// Production 34, AttlistDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_AttlistDecl(uint64_t* position, QoXMLScannerState* state);
