/*
 * Declares the matcher for a grouped content model; *position moves only on success.
 */
#pragma once
// Production 2, children.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_children(uint64_t* position, QoXMLScannerState* state);
