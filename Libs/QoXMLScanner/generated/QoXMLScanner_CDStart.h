#pragma once

// CDStart: "<![CDATA["; reports nothing.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CDStart(uint64_t* position, QoXMLScannerState* state); // 17
