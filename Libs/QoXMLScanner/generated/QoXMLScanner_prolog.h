/*
 * Declares the prolog scan, which returns true even when nothing matched.
 */
#pragma once
// Production 81, prolog.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_prolog(uint64_t* position, QoXMLScannerState* state);
