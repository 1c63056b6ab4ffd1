/*
 * Matches one character reference: the "&#" is tested here and the rest is left to the shared
 * ScanCharRefDigits. Success records the match before OnCharRef is raised, while a failure cuts
 * the scopes back and leaves the caller's position alone.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharRef.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"

namespace
{
using namespace QoXMLScannerReferenceBody;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_CharRef";
const int32_t scope[] = {CharRef, CharRef, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
const int32_t expectCharRef[] = {16, 17, QoXMLScannerError::TokenListEnd}; // "&#", "&#x"
const int32_t expectHash[] = {26, QoXMLScannerError::TokenListEnd};        // "#"
} // namespace

bool QoXMLScanner_CharRef(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    bool matched = false;
    // A missing '&' is offered at the entry with both openers as expected tokens. The second test
    // has already stepped p, so a missing '#' is offered at entry + 1.
    if (state->CharAt(p) != u'&')
        state->OfferFailure(p, CharRef, expectCharRef, unit, __LINE__);
    else if (state->CharAt(++p) != u'#')
        state->OfferFailure(p, CharRef, expectHash, unit, __LINE__);
    else
        matched = ScanCharRefDigits(p, state, unit);
    if (!matched)
    {
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    state->SetLastMatch(CharRef, entry, p);
    if (state->EventsOn())
        state->builder->OnCharRef(state, position);
    state->scopes.Truncate(depth);
    return true;
}
