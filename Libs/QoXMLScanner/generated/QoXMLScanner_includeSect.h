/*
 * Declares the scan of an INCLUDE section; position moves on success only.
 */
#pragma once
// Production 40, includeSect.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_includeSect(uint64_t* position, QoXMLScannerState* state);
