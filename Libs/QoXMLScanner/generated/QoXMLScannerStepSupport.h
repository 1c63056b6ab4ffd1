#pragma once

// What the steps that the document-level productions write out inline share: failing at a point,
// one-token expected lists, keywords matched letter by letter, ending a construct.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerSteps
{
// Token lists end with this; a list of this alone expects nothing in particular.
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
extern const int32_t nothingExpected[];

// The expected-token list that holds exactly the token of that index.
const int32_t* SingleToken(int32_t index);
// The token of one lower-case or upper-case letter of a keyword (the letters of the keywords that
// the document-level productions match one unit at a time).
const int32_t* LetterToken(char16_t letter);

// Records the failure point under the furthest-failure rule; always false, for "return Fail(...)".
inline bool Fail(QoXMLScannerState* state, uint64_t position, int32_t production, const int32_t* tokens,
                 const char16_t* unit, uint64_t line)
{
    state->OfferFailure(position, production, tokens, unit, line);
    return false;
}

// Matches the letters of keyword one after the other from the character after p; a letter that does
// not match fails there, expecting that letter, under production. On success p is on the last one.
bool MatchLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit, uint64_t line);

// Sets the last match and reports the event that ends the construct.
template <void (QoXMLScannerXMLBuilder::*Event)(QoXMLScannerState*, uint64_t*)>
inline void Complete(QoXMLScannerState* state, uint64_t& p, int32_t production, uint64_t start)
{
    state->SetLastMatch(production, start, p);
    QoXMLScannerRaise<Event>(state, &p);
}

// Opens a scope and gives the depth before it, so that dropping it again cuts back to that depth
// (a push that an equal list on top suppressed then drops nothing).
inline size_t Open(QoXMLScannerState* state, uint64_t position, const int32_t* productions)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(position, productions);
    return depth;
}
} // namespace QoXMLScannerSteps
