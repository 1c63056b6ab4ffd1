/*
 * Declares the matcher for a '|' group, which returns false without moving *position.
 */
#pragma once
// Production 14, choice.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_choice(uint64_t* position, QoXMLScannerState* state);
