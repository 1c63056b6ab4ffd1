#pragma once

// JSON (124): a whole JSON text, one object or one array with optional white space around it.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_JSON(uint64_t* position, QoXMLScannerState* state); // 124
