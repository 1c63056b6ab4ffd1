#pragma once

// The numbers of the productions (1 to 144) with their grammar names and functions. A number's
// name and function never change; several numbers share a name (pull and JSON variants).

#include <cstdint>

class QoXMLScannerState;

// A production: on entry *position is the first character to examine; on success it is left on the
// last character consumed, on failure it is restored.
using QoXMLScannerProductionFunction = bool (*)(uint64_t* position, QoXMLScannerState* state);

// Production 0 stands for none; the table ends after the last number.
constexpr int32_t QoXMLScannerProductionCount = 144;

// The grammar name of a production; the empty text for 0 and for numbers out of the table.
const char16_t* GetProductionName(int32_t production);
// The function of a production; null for 0, for numbers out of the table and for productions that
// are not built.
QoXMLScannerProductionFunction GetProductionFunction(int32_t production);
