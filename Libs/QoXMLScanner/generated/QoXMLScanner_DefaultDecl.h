/*
 * Declares the entry point for scanning an attribute's default declaration.
 */
#pragma once
// Production 25, DefaultDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_DefaultDecl(uint64_t* position, QoXMLScannerState* state);
