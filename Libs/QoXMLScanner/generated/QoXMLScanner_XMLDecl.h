/*
 * Declares the entry point for the XML declaration production.
 */
#pragma once
// Production 12, XMLDecl.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_XMLDecl(uint64_t* position, QoXMLScannerState* state);
