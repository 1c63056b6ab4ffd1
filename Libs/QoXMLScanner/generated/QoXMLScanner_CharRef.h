#pragma once

// CharRef: "&#" digits ";" or "&#x" hexadecimal digits ";" (reports OnCharRef).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CharRef(uint64_t* position, QoXMLScannerState* state); // 42
