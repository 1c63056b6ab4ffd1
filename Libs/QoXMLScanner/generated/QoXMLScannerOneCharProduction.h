#pragma once

// The shape that Digit, CombiningChar, BaseChar and Ideographic share: a scope of their own, one
// character of their class, a failure that names the class, and on success an empty expectation
// after the character. Within the unit, point 1 is the offer after a match and point 2 the failure.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

struct QoXMLScannerOneCharProduction
{
    int32_t production;
    const int32_t* scope;    // (n, n)
    const int32_t* expected; // the token naming the class
    const char16_t* unit;
};

template <class ClassTest>
bool QoXMLScannerMatchOneChar(uint64_t* position, QoXMLScannerState* state,
                              const QoXMLScannerOneCharProduction& p, ClassTest inClass)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, p.scope);
    const bool matched = inClass(state->CharAt(entry));
    if (matched)
    {
        state->OfferFailure(entry + 1, 0, QoXMLScannerNoTokens, p.unit, 1);
        state->SetLastMatch(p.production, entry, entry);
    }
    else
    {
        state->OfferFailure(entry, p.production, p.expected, p.unit, 2);
    }
    state->scopes.Truncate(depth);
    return matched;
}
