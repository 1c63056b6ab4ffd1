/*
 * Declares the document matcher, which leaves position unchanged on failure.
 */
#pragma once
// Production 89, document.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_document(uint64_t* position, QoXMLScannerState* state);
