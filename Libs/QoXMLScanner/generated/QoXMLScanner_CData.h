#pragma once

// CData: the text of a CDATA section up to "]]>", possibly empty; never fails; reports OnCData.
// An empty text leaves the position one before the entry position.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_CData(uint64_t* position, QoXMLScannerState* state); // 27
