/*
 * Declares the extParsedEnt matcher, which returns true even without a complete item.
 */
#pragma once
// Production 54, extParsedEnt.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_extParsedEnt(uint64_t* position, QoXMLScannerState* state);
