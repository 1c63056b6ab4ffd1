/*
 * Matches an encoding name by running the shared scan inside its own scope, then completing the
 * production with OnEncName. The caller's position is written last and only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncName.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t EncName = 68;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EncName";
const int32_t scope[] = {EncName, EncName, 0};
const int32_t expectEncName[] = {104, End};
} // namespace

// [A-Za-z] ([A-Za-z0-9._] | '-')*
bool QoXMLScanner_EncName(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    if (!QoXMLScanner_ScanEncName(&p, state))
    {
        // The failure is offered at entry, the place where the name should begin, and does not
        // depend on where the scan left p.
        Fail(state, entry, EncName, expectEncName, unit, __LINE__);
        state->scopes.Truncate(depth);
        return false;
    }
    state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
    Complete<&QoXMLScannerXMLBuilder::OnEncName>(state, p, EncName, entry);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}
