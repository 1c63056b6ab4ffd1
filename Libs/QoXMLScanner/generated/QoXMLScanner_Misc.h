/*
 * Declares the scanner for one comment, processing instruction or white space.
 */
#pragma once
// Production 76, Misc.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Misc(uint64_t* position, QoXMLScannerState* state);
