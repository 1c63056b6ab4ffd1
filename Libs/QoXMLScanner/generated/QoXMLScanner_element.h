/*
 * Declares the element matcher, which calls itself for child elements.
 */
#pragma once
// Production 92, element.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_element(uint64_t* position, QoXMLScannerState* state);
