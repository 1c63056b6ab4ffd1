/*
 * Declares the scanner for a parenthesised group that begins with #PCDATA.
 */
#pragma once
// Production 45, Mixed.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Mixed(uint64_t* position, QoXMLScannerState* state);
