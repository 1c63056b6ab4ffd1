/*
 * Declares the doctypedecl matcher, which moves position only on a match.
 */
#pragma once
// Production 38, doctypedecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_doctypedecl(uint64_t* position, QoXMLScannerState* state);
