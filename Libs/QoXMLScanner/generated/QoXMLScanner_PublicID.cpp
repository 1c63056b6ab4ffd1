/*
 * Matches the PUBLIC keyword, white space and a public-identifier literal, then reports the whole
 * to the builder. Body does the matching on a working cursor, while the public function owns the
 * scope and updates the caller's position only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PublicID.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t PubidLiteral = 66;
constexpr int32_t PublicID = 96;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PublicID";
const int32_t scope[] = {PublicID, 0};
const int32_t expectPublic[] = {53, End}; // "PUBLIC"

bool Body(uint64_t& p, QoXMLScannerState* state)
{
    if (state->CharAt(p) != u'P')
        return Fail(state, p, PublicID, expectPublic, unit, __LINE__);
    if (!MatchKeywordLetters(p, state, u"UBLIC", PublicID, unit, __LINE__))
        return false;
    // p is on the 'C' here. For PUBLIC at 0 that is 5, so the blank is sought at 6 and, with one
    // blank, the literal starts at 7.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return Fail(state, p + 1, PublicID, expectS, unit, __LINE__);
    p = q + 1;
    return PubidLiteralAt(p, state, PubidLiteral, expectQuote, unit);
}
} // namespace

// 'PUBLIC' S PubidLiteral
bool QoXMLScanner_PublicID(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = Open(state, start, scope);
    uint64_t p = start;
    const bool matched = Body(p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        // Takes start as well as p, because the completed match covers the keyword and not just
        // the literal.
        Complete<&QoXMLScannerXMLBuilder::OnPublicID>(state, p, PublicID, start);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
