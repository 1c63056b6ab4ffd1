/*
 * Declares the entry point for a notation declaration at a caller-supplied position.
 */
#pragma once
// Production 36, NotationDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_NotationDecl(uint64_t* position, QoXMLScannerState* state);
