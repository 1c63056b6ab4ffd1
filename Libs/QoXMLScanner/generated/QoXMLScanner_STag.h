/*
 * Declares the entry point for a start tag run alone.
 */
#pragma once
// Production 69, STag.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_STag(uint64_t* position, QoXMLScannerState* state);
