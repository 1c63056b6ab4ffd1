#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDef.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PEDef";
const int32_t scope[] = {PEDef, 0};
} // namespace

// EntityValue | ExternalID. It ends on the closing quote and never looks past it, so a notation
// clause after an external identifier is the caller's to refuse.
bool QoXMLScanner_PEDef(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const char16_t first = state->CharAt(p);
    bool matched = false;
    if (first == u'"' || first == u'\'')
    {
        matched = EntityValueAt(p, state, unit);
    }
    else if (first == u'P' || first == u'S')
    {
        ExternalIDEnd end = ExternalIDEnd::Complete;
        matched = ExternalIDAt(p, state, unit, false, end);
    }
    else
    {
        Fail(state, p, PEDef, expectDefinition, unit, __LINE__);
    }
    if (matched)
    {
        state->OfferFailure(p, 0, QoXMLScannerNoTokens, unit, __LINE__);
        *position = p - 1;
        state->SetLastMatch(PEDef, entry, *position);
    }
    state->scopes.Truncate(depth);
    return matched;
}
