/*
 * Matches one quoted literal at *position by way of EntityValueAt, then hands back the position of
 * its last character. *position is written only on a match, while the scope stack returns to its
 * entry depth on both outcomes.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityValue.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EntityValue";
const int32_t scope[] = {EntityValue, 0};
} // namespace

// A quoted literal whose references are reported, not replaced.
bool QoXMLScanner_EntityValue(uint64_t* position, QoXMLScannerState* state)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position;
    const bool matched = EntityValueAt(p, state, unit);
    if (matched)
    {
        // p is already one past the match here, so the record goes at p itself and the match ends
        // at p - 1.
        state->OfferFailure(p, 0, QoXMLScannerNoTokens, unit, __LINE__);
        *position = p - 1;
    }
    state->scopes.Truncate(depth);
    return matched;
}
