/*
 * Declares the matcher for an equals sign with optional surrounding white space.
 */
#pragma once
// Production 53, Eq.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Eq(uint64_t* position, QoXMLScannerState* state);
