/*
 * Declares the matcher that leaves position on the definition's last character.
 */
#pragma once
// Production 11, PEDef.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_PEDef(uint64_t* position, QoXMLScannerState* state);
