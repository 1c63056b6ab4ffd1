/*
 * Matches the percent sign and name of a parameter-entity declaration.
 */
#pragma once
// Production 134, MorvanePEDeclName.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvanePEDeclName(uint64_t* position, QoXMLScannerState* state);
