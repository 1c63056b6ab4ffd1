/*
 * Declares the matcher for a whole general entity declaration.
 */
#pragma once
// Production 60, GEDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_GEDecl(uint64_t* position, QoXMLScannerState* state);
