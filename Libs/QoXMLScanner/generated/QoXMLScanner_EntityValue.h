/*
 * Declares the matcher for one quoted literal; the state is needed only as a pointer.
 */
#pragma once
// Production 86, EntityValue.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EntityValue(uint64_t* position, QoXMLScannerState* state);
