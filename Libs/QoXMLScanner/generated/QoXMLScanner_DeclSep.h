/*
 * Declares the separator matcher, which moves position only on a match.
 */
#pragma once
// Production 23, DeclSep.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_DeclSep(uint64_t* position, QoXMLScannerState* state);
