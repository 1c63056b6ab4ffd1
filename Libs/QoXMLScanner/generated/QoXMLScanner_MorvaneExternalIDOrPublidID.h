/*
 * Matches an external identifier whose system part may be missing after PUBLIC.
 */
#pragma once
// Production 135, MorvaneExternalIDOrPublidID.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_MorvaneExternalIDOrPublidID(uint64_t* position, QoXMLScannerState* state);
