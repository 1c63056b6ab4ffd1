/*
 * Declares the matcher for the version part of a declaration.
 */
#pragma once
// Production 48, VersionInfo.
#include <cstdint>
class QoXMLScannerState;
bool QoXMLScanner_VersionInfo(uint64_t* position, QoXMLScannerState* state);
