/*
 * Matches a list of names separated by single spaces.
 */
#pragma once
// Production 95, Names.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_Names(uint64_t* position, QoXMLScannerState* state);
