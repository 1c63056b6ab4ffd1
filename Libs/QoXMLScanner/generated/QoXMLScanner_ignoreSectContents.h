/*
 * Declares the scan of ignored section text; the result tells success.
 */
#pragma once
// Production 70, ignoreSectContents.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_ignoreSectContents(uint64_t* position, QoXMLScannerState* state);
