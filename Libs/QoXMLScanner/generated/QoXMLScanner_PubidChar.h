/*
 * Declares a one-character test that leaves the caller's position unchanged.
 */
#pragma once
// Production 16, PubidChar.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PubidChar(uint64_t* position, QoXMLScannerState* state);
