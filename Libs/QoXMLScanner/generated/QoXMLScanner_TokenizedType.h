/*
 * Declares the entry point for the tokenized forms of attribute type.
 */
#pragma once
// Production 18, TokenizedType.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_TokenizedType(uint64_t* position, QoXMLScannerState* state);
