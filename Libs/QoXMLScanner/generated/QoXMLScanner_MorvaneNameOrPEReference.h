/*
 * Matches a name or a parameter-entity reference standing in its place.
 */
#pragma once
// Production 140, MorvaneNameOrPEReference.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvaneNameOrPEReference(uint64_t* position, QoXMLScannerState* state);
