/*
 * Declares the matcher for the SYSTEM and PUBLIC identifier forms.
 */
#pragma once
// Production 78, ExternalID.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_ExternalID(uint64_t* position, QoXMLScannerState* state);
