#pragma once

// The pieces that the element-type declaration and its content-model productions share: separators
// with the parameter-entity rules, the group of a sequence or choice, the mixed form and the
// occurrence indicator. Each step leaves the position on its own last character; a failure has been
// offered under the caller's source unit, and the caller restores the position and the scope stack.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerContentModel
{
constexpr int32_t Children = 2;
constexpr int32_t Elementdecl = 9;
constexpr int32_t Choice = 14;
constexpr int32_t Seq = 24;
constexpr int32_t Mixed = 45;
constexpr int32_t Cp = 55;
constexpr int32_t PEReference = 61;
constexpr int32_t Contentspec = 77;

// Scope lists: each begins with the production that builders take for the innermost one.
extern const int32_t cpScope[];
extern const int32_t seqOrChoiceScope[];
extern const int32_t childrenOrMixedScope[];
extern const int32_t contentspecScope[];

// Token lists of the failure points.
extern const int32_t expectParticle[];  // "(" Name
extern const int32_t expectIndicator[]; // "?" "*" "+"
extern const int32_t expectStar[];      // "*"
extern const int32_t expectNothing[];

enum class Separator
{
    None,
    Blank,
    Reference, // a parameter-entity reference was consumed, possibly with white space around it
};

// An optional separator at p: plain white space, or with references the S-or-PE separator. p ends
// on the first character after it. A consumed reference is taken from the last match at once (its
// production becomes 0).
Separator TakeSeparator(uint64_t& p, QoXMLScannerState* state, bool references);

// The failure of a reference where the grammar allows none, at p after its separator: production 0,
// no expected tokens.
bool FailAtReference(QoXMLScannerState* state, uint64_t p, const char16_t* unit, uint64_t line);

// How a group reads and which production each failure point records.
struct GroupRules
{
    bool references = true;           // S-or-PE separators with the reference rules
    int32_t firstFailure = Choice;    // the first particle is missing
    int32_t afterFirstFailure = Cp;   // no ')', ',' or '|' after the first particle
    char16_t onlyConnector = 0;       // 0: ',' and '|'; else the one connector allowed
    bool particleBeforeBlank = false; // after ',' a particle is tried before the white space
};

// The particles of a group and its ')'. p is on the first particle, or with firstIsReference on the
// character after the separator whose reference stood for it; open is the '('. On success p is on
// the ')', the record is (24 or 14, open, ')') and OnSeqEnd or OnChoiceEnd has been raised.
bool GroupBody(uint64_t& p, QoXMLScannerState* state, uint64_t open, bool firstIsReference,
               const GroupRules& rules, const char16_t* unit);

// "#PCDATA" from its '#' (p on it) to the ')' or the ')*' of the group that open began; the record
// is (45, open, last) and OnMixedEnd has been raised.
bool MixedFromHash(uint64_t& p, QoXMLScannerState* state, uint64_t open, bool references,
                   const char16_t* unit);

// An occurrence indicator right after p, taken onto p when there; when absent, the production
// whose tail it would have been is offered the position after p. True when one was taken.
bool TakeIndicator(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit,
                   uint64_t line);

// The letters of keyword after p, one at a time; the first that differs fails there under
// production, expecting that letter.
bool MatchLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit, uint64_t line);
} // namespace QoXMLScannerContentModel
