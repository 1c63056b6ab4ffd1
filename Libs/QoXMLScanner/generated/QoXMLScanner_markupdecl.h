/*
 * Declares the scan of one markup declaration, comment or processing instruction.
 */
#pragma once
// Production 19, markupdecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_markupdecl(uint64_t* position, QoXMLScannerState* state);
