/*
 * Declares the matcher for general and parameter entity declarations.
 */
#pragma once
// Production 5, EntityDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_EntityDecl(uint64_t* position, QoXMLScannerState* state);
