/*
 * Declares the matcher that leaves position on the closing quote.
 */
#pragma once
// Production 30, SystemLiteral.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_SystemLiteral(uint64_t* position, QoXMLScannerState* state);
