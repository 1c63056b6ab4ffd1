/*
 * Declares the matcher for a complete parameter-entity declaration.
 */
#pragma once
// Production 1, PEDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PEDecl(uint64_t* position, QoXMLScannerState* state);
