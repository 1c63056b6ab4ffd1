#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t VersionInfo = 48;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo";
const int32_t scope[] = {VersionInfo, VersionInfo, 0};
} // namespace

// S 'version' Eq ("'" VersionNum "'" | '"' VersionNum '"')
bool QoXMLScanner_VersionInfo(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry - 1;
    const bool matched = VersionInfoAfterBlank(p, state, unit);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
