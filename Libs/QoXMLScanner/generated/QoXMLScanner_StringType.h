/*
 * Declares the entry point for the string form of attribute type.
 */
#pragma once
// Production 29, StringType.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_StringType(uint64_t* position, QoXMLScannerState* state);
