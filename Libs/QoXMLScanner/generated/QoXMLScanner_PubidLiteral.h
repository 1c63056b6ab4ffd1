/*
 * Declares the matcher that leaves position on the closing quote.
 */
#pragma once
// Production 66, PubidLiteral.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PubidLiteral(uint64_t* position, QoXMLScannerState* state);
