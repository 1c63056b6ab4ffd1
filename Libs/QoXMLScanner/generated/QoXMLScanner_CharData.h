#pragma once

// CharData: one or more units of character data (reports OnCharDataRun, then OnCharData).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CharData(uint64_t* position, QoXMLScannerState* state); // 39
