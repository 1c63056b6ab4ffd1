/*
 * Declares the conditional section matcher, which reports a mismatch by returning false.
 */
#pragma once
// Production 73, conditionalSect.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_conditionalSect(uint64_t* position, QoXMLScannerState* state);
