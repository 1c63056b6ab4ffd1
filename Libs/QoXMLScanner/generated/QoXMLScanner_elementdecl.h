/*
 * Declares the elementdecl matcher, which can also match by skipping a broken declaration.
 */
#pragma once
// Production 9, elementdecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_elementdecl(uint64_t* position, QoXMLScannerState* state);
