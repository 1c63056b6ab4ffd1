#pragma once

// The pieces of external identifiers that several DTD productions write out: the quoted system and
// public literals, the letters of "PUBLIC" and "SYSTEM", the separator between the tokens of a
// declaration and the skip that closes a declaration after a parameter-entity reference.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSteps
{
// p on the character that should open the literal. Without a quote there the failure names
// noQuoteProduction and noQuoteTokens. Otherwise the literal's scope (30 or 66) is opened at the
// quote; on success p is on the closing quote, the last match is (30 or 66, opening, closing quote),
// OnSystemLiteral or OnPubidLiteral has been reported and the scope is closed again. A character
// the literal refuses fails under the literal's own production. Failures are offered under unit;
// the caller restores the position and the scope stack.
bool SystemLiteralAt(uint64_t& p, QoXMLScannerState* state, int32_t noQuoteProduction,
                     const int32_t* noQuoteTokens, const char16_t* unit);
bool PubidLiteralAt(uint64_t& p, QoXMLScannerState* state, int32_t noQuoteProduction,
                    const int32_t* noQuoteTokens, const char16_t* unit);

// Matches the upper-case letters of keyword one by one from the character after p; a wrong letter
// fails there under production, expecting that letter. On success p is on the last letter.
bool MatchKeywordLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                         const char16_t* unit, uint64_t line);

// The separator between the tokens of a declaration, from the character after p: white space and,
// while parameter-entity references are recognised, one reference. On success p is on its last
// character and referenceTaken tells whether a reference was part of it (the last match then names
// no production any more, so that the reference is not taken for a later one).
bool DeclarationSeparator(uint64_t& p, QoXMLScannerState* state, bool& referenceTaken);

// Moves p to the next '<' or '>' outside a quoted stretch, or to the end of the input: through the
// builder when there is one, whatever the events flag, and the same walk without one.
void SkipToMarkupDelimiter(uint64_t& p, QoXMLScannerState* state);

// XML 1.0 PubidChar for one unit.
bool IsPubidUnit(char16_t c);

// Expected-token lists shared by the declaration productions.
extern const int32_t expectQuote[];        // '"', "'"
extern const int32_t expectGreater[];      // ">"
extern const int32_t expectGreaterOrS[];   // ">", S
extern const int32_t expectPublicSystem[]; // "PUBLIC", "SYSTEM"
extern const int32_t expectS[];            // S
} // namespace QoXMLScannerSteps
