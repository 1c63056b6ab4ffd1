#pragma once

// PI: "<?" PITarget (S data)? "?>" (reports OnPIStart, OnPITarget, OnPIData, OnPIEnd).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_PI(uint64_t* position, QoXMLScannerState* state); // 35
