/*
 * Matches a name token or a parameter-entity reference in its place.
 */
#pragma once
// Production 137, MorvaneNmtokenOrPEReference.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvaneNmtokenOrPEReference(uint64_t* position, QoXMLScannerState* state);
