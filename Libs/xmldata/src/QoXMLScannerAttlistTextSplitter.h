#pragma once

// The tolerant split of the raw text of an attribute-list declaration whose definitions came partly
// from parameter entities and so could not be scanned token by token. Quoted strings become literals
// (default values) and the runs of text before them names (an attribute's name, type and default
// keywords together, references left as written). The text must alternate that way; the first token
// that does not fit stops the split with a failure record.

#include <cstdint>
#include <vector>

class QoXMLScannerError;

struct QoXMLScannerAttlistPiece
{
    bool literal = false;
    // The piece's own text as positions of the input: [first, end).
    uint64_t first = 0;
    uint64_t end = 0;
};

// Splits the length units of text, which stood at position base of the input. True with the pieces
// in order; false with failure filled in (kind 1, production 34, the position and the expected
// tokens of the token that did not fit).
bool QoXMLScannerSplitAttlistText(const char16_t* text, uint64_t length, uint64_t base,
                                  std::vector<QoXMLScannerAttlistPiece>& pieces, QoXMLScannerError& failure);
