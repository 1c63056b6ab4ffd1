/*
 * Declares the matcher for an entity's value or external identifier.
 */
#pragma once
// Production 58, EntityDef.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EntityDef(uint64_t* position, QoXMLScannerState* state);
