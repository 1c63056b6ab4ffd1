#pragma once

// EntityRef: "&" Name ";" (reports OnName and OnEntityRef).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_EntityRef(uint64_t* position, QoXMLScannerState* state); // 79
