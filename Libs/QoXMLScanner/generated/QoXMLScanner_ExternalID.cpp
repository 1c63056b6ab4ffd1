/*
 * Matches an external identifier: SYSTEM with one literal, or PUBLIC with two. Body walks p
 * through the keyword, the required white space and the literals, and the entry point opens the
 * scope around it. Only a full match raises OnExternalID and moves *position.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ExternalID.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t SystemLiteral = 30;
constexpr int32_t PubidLiteral = 66;
constexpr int32_t ExternalID = 78;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_ExternalID";
const int32_t scope[] = {ExternalID, 0};

// Plain white space after p, required.
bool RequiredBlank(uint64_t& p, QoXMLScannerState* state)
{
    // A separate q keeps p on the last accepted character if there is no white space, so the
    // failure can be placed at p + 1.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return Fail(state, p + 1, ExternalID, expectS, unit, __LINE__);
    p = q;
    return true;
}

bool Body(uint64_t& p, QoXMLScannerState* state)
{
    const char16_t c = state->CharAt(p);
    if (c != u'P' && c != u'S')
        return Fail(state, p, ExternalID, expectPublicSystem, unit, __LINE__);
    // The start event goes out on the first letter alone, before the keyword is checked, so a
    // handler can see it without a later OnExternalID.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnExternalIDStart>(state, &p);
    if (c == u'P')
    {
        // The first letter is already settled by c, so only the remaining ones are compared.
        if (!MatchKeywordLetters(p, state, u"UBLIC", ExternalID, unit, __LINE__) || !RequiredBlank(p, state))
            return false;
        ++p;
        if (!PubidLiteralAt(p, state, PubidLiteral, expectQuote, unit) || !RequiredBlank(p, state))
            return false;
    }
    else if (!MatchKeywordLetters(p, state, u"YSTEM", ExternalID, unit, __LINE__) || !RequiredBlank(p, state))
    {
        return false;
    }
    // Both forms meet here with p on the last white-space character, so this step lands where the
    // system literal must open.
    ++p;
    return SystemLiteralAt(p, state, SystemLiteral, expectQuote, unit);
}
} // namespace

// 'SYSTEM' S SystemLiteral | 'PUBLIC' S PubidLiteral S SystemLiteral
bool QoXMLScanner_ExternalID(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = Open(state, start, scope);
    uint64_t p = start;
    const bool matched = Body(p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        // The completion runs before the scope is cut back and before *position moves.
        Complete<&QoXMLScannerXMLBuilder::OnExternalID>(state, p, ExternalID, start);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
