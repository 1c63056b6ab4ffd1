/*
 * Declares the element content scanner; empty content still returns true, with *position one
 * before its start.
 */
#pragma once
// Production 33, content.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_content(uint64_t* position, QoXMLScannerState* state);
