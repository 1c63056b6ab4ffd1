#pragma once

// The rows of the expected-token table that the JSON productions name in their failures.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

namespace QoXMLScannerJSONTokens
{
constexpr int32_t TokS = 5;
constexpr int32_t TokQuote = 33;
constexpr int32_t TokOpenBracket = 37;
constexpr int32_t TokCloseBracket = 60;
constexpr int32_t TokComma = 98;
constexpr int32_t TokFalse = 123;
constexpr int32_t TokNull = 124;
constexpr int32_t TokTrue = 125;
constexpr int32_t TokOpenBrace = 126;
constexpr int32_t TokString = 128;
constexpr int32_t TokCloseBrace = 130;
constexpr int32_t TokColon = 131;
constexpr int32_t TokValue = 137;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
} // namespace QoXMLScannerJSONTokens
