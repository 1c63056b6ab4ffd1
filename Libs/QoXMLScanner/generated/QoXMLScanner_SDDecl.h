/*
 * Declares the matcher for the standalone part of an XML declaration.
 */
#pragma once
// Production 51, SDDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_SDDecl(uint64_t* position, QoXMLScannerState* state);
