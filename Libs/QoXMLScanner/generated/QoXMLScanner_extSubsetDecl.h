/*
 * Declares the matcher for a run of external subset declarations.
 */
#pragma once
// Production 41, extSubsetDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_extSubsetDecl(uint64_t* position, QoXMLScannerState* state);
