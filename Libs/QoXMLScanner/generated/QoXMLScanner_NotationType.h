/*
 * Declares the entry point for the NOTATION form of attribute type.
 */
#pragma once
// Production 74, NotationType.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_NotationType(uint64_t* position, QoXMLScannerState* state);
