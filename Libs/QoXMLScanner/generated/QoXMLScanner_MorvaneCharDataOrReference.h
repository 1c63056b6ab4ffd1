#pragma once

// A text of character data and references without markup, as content holds it between tags;
// leading white space is skipped without events.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_MorvaneCharDataOrReference(uint64_t* position, QoXMLScannerState* state); // 133
