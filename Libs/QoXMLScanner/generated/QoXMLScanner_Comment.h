#pragma once

// Comment: "<!--" text "-->", where "--" must be followed by ">" (reports OnCommentStart and
// OnCommentEnd).

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

bool QoXMLScanner_Comment(uint64_t* position, QoXMLScannerState* state); // 47
