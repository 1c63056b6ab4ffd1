/*
 * Declares the scanner that matches one sequence group at a position.
 */
#pragma once
// Production 24, seq.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_seq(uint64_t* position, QoXMLScannerState* state);
