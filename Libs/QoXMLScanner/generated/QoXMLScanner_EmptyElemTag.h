/*
 * Declares the matcher for a tag that closes itself.
 */
#pragma once
// Production 37, EmptyElemTag.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EmptyElemTag(uint64_t* position, QoXMLScannerState* state);
