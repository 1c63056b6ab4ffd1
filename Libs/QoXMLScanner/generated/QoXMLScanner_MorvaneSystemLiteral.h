/*
 * Matches a system literal or a parameter-entity reference in its place.
 */
#pragma once
// Production 139, MorvaneSystemLiteral.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvaneSystemLiteral(uint64_t* position, QoXMLScannerState* state);
