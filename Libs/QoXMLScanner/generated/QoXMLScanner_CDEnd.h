/*
 * Declares the matcher, which on success leaves the position on '>'.
 */
#pragma once

// CDEnd: "]]>"; reports nothing.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CDEnd(uint64_t* position, QoXMLScannerState* state); // 10
