/*
 * Declares the matcher for an external entity's text declaration.
 */
#pragma once
// Production 15, TextDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_TextDecl(uint64_t* position, QoXMLScannerState* state);
