#pragma once

// The tokens that failure records name as expected: index into one constant table of texts, each
// with its kind. Expected-token lists are arrays of indices ended by QoXMLScannerError::TokenListEnd.

#include <cstdint>

struct QoXMLScannerToken
{
    enum : int32_t
    {
        KindLiteral = 0,    // shown in quotes
        KindCharClass = 1,  // a bracketed class
        KindSymbol = 2,     // a grammar symbol
        KindExpression = 3, // a character-class expression
    };

    const char16_t* text;
    int32_t kind;
};

constexpr int32_t QoXMLScannerTokenCount = 166;

// Row index of the table; an index outside it gives an empty literal.
const QoXMLScannerToken& GetExpectedToken(int32_t index);

// The expected-token list of a success that nothing could have continued: empty.
extern const int32_t QoXMLScannerNoTokens[1];

// Indices the productions of this folder name.
enum : int32_t
{
    QoXMLScannerTokenBlank = 139, // "0x20": the one blank between name tokens
};
