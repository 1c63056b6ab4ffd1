/*
 * Delimits one character or entity reference, either as a production of its own or inline for a
 * calling production. Both functions share ScanAfterAmpersand for all that follows the '&'; they
 * differ in the scopes they push, in whether the '&' is checked, and in whether an expectation is
 * offered after the ';'.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"

namespace
{
using namespace QoXMLScannerReferenceBody;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Reference";
const int32_t scope[] = {Reference, Reference, 0};
const int32_t innerScope[] = {CharRef, EntityRef, 0};
const int32_t inlineScope[] = {Reference, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
const int32_t expectReference[] = {15, 16, 17, QoXMLScannerError::TokenListEnd}; // "&", "&#", "&#x"
} // namespace

bool QoXMLScanner_Reference(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // The second scope names both alternatives, since which one applies is known only after the
    // '&'.
    state->PushExpectedTokens(entry, innerScope);
    uint64_t p = entry;
    if (state->CharAt(p) != u'&')
    {
        state->OfferFailure(p, Reference, expectReference, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    // Sent before the body is scanned, so a builder can see a start with no matching OnReference
    // when the body fails.
    if (state->EventsOn())
        state->builder->OnReferenceStart(state, &p);
    if (!ScanAfterAmpersand(p, state, unit))
    {
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    // The span is recorded before OnReference, which is also given the updated position.
    state->SetLastMatch(Reference, entry, p);
    if (state->EventsOn())
        state->builder->OnReference(state, position);
    state->scopes.Truncate(depth);
    return true;
}

bool QoXMLScanner_ReferenceInline(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, inlineScope);
    uint64_t p = entry;
    if (state->EventsOn())
        state->builder->OnReferenceStart(state, &p);
    // There is no test for '&' here: calling this at another character would skip it unchecked.
    if (!ScanAfterAmpersand(p, state, sourceUnit))
    {
        state->scopes.Truncate(depth);
        return false;
    }
    *position = p;
    state->SetLastMatch(Reference, entry, p);
    if (state->EventsOn())
        state->builder->OnReference(state, position);
    state->scopes.Truncate(depth);
    return true;
}
