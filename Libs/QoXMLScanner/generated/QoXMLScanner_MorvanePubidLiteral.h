/*
 * Matches a public literal, white space and a system literal.
 */
#pragma once
// Production 138, MorvanePubidLiteral.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvanePubidLiteral(uint64_t* position, QoXMLScannerState* state);
