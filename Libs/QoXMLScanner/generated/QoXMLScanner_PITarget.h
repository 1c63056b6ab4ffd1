#pragma once

// PITarget: a Name other than "xml" in any mix of cases; reports nothing.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_PITarget(uint64_t* position, QoXMLScannerState* state); // 7
