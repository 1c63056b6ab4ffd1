#pragma once

// CDSect: "<![CDATA[" CData "]]>" (reports OnCDataStart, OnCData, OnCDataEnd).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CDSect(uint64_t* position, QoXMLScannerState* state); // 50
