/*
 * Declares the matcher for an XML declaration's encoding part.
 */
#pragma once
// Production 21, EncodingDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EncodingDecl(uint64_t* position, QoXMLScannerState* state);
