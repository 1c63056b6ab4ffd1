/*
 * Declares the content specification matcher; a match leaves *position on its last character.
 */
#pragma once
// Production 77, contentspec.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_contentspec(uint64_t* position, QoXMLScannerState* state);
