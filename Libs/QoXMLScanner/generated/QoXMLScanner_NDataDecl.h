/*
 * Matches the white space, NDATA keyword and notation name together.
 */
#pragma once
// Production 46, NDataDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_NDataDecl(uint64_t* position, QoXMLScannerState* state);
