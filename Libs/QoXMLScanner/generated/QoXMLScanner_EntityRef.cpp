/*
 * Matches a general entity reference such as "&lt;" and reports its name and then the whole. It
 * records syntax only: the name is not looked up here. Failures share one exit, which restores the
 * scopes and leaves the caller's position unwritten.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityRef.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"

namespace
{
using namespace QoXMLScannerReferenceBody;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EntityRef";
const int32_t scope[] = {EntityRef, EntityRef, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};
const int32_t expectAmpersand[] = {15, QoXMLScannerError::TokenListEnd}; // "&"
const int32_t expectName[] = {8, QoXMLScannerError::TokenListEnd};       // Name
} // namespace

bool QoXMLScanner_EntityRef(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const int32_t* failed = nullptr;
    uint64_t line = 0;
    // For "&lt;" at 0, the name is scanned from 1 and ends at 2, and the ';' is found at 3, where
    // the position is left.
    if (state->CharAt(p) != u'&')
    {
        failed = expectAmpersand, line = __LINE__;
    }
    else if (!QoXMLScanner_Name(&++p, state))
    {
        failed = expectName, line = __LINE__;
    }
    else
    {
        // Raised before the ';' is checked, so a builder may receive a name without a following
        // OnEntityRef.
        if (state->EventsOn())
            state->builder->OnName(state, &p);
        if (state->CharAt(++p) != u';')
            failed = expectSemicolon, line = __LINE__;
    }
    if (failed != nullptr)
    {
        state->OfferFailure(p, EntityRef, failed, unit, line);
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    state->SetLastMatch(EntityRef, entry, p);
    if (state->EventsOn())
        state->builder->OnEntityRef(state, position);
    state->scopes.Truncate(depth);
    return true;
}
