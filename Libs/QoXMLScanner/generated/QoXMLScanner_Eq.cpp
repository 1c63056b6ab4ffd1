/*
 * Matches an equals sign with optional white space on either side. p stays on the last character
 * accepted, so the next one is read at p + 1. Only a match writes *position, and the scope stack
 * is cut back on both outcomes.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Eq.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t Eq = 53;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Eq";
const int32_t scope[] = {Eq, Eq, 0};
const int32_t expectEqOrBlank[] = {25, 5, End}; // "=", S
const int32_t expectEq[] = {25, End};
const int32_t expectBlank[] = {5, End};
} // namespace

// S? '=' S?
bool QoXMLScanner_Eq(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // Starting one before the entry makes p + 1 the entry when no white space comes first. At
    // entry 0 the unsigned value wraps and p + 1 wraps back to 0.
    uint64_t p = entry - 1;
    uint64_t q = entry;
    const bool blankBefore = QoXMLScanner_S(&q, state);
    if (blankBefore)
        p = q;
    if (state->CharAt(p + 1) != u'=')
    {
        // White space is listed as expected only if none has been read yet.
        Fail(state, p + 1, Eq, blankBefore ? expectEq : expectEqOrBlank, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    ++p;
    q = p + 1;
    if (QoXMLScanner_S(&q, state))
    {
        p = q;
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
    }
    else
    {
        // White space could still have followed the '='.
        state->OfferFailure(p + 1, Eq, expectBlank, unit, __LINE__);
    }
    state->SetLastMatch(Eq, entry, p);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}
