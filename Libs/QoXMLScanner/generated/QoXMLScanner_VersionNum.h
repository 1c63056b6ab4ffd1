/*
 * Declares the matcher that leaves position on the number's last character.
 */
#pragma once
// Production 13, VersionNum.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_VersionNum(uint64_t* position, QoXMLScannerState* state);
