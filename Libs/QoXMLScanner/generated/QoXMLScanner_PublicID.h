/*
 * Declares the matcher for PUBLIC followed by its literal.
 */
#pragma once
// Production 96, PublicID.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PublicID(uint64_t* position, QoXMLScannerState* state);
