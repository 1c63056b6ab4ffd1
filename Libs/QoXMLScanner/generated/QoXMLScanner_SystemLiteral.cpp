/*
 * Runs the system-identifier literal as a production of its own, wrapping the shared
 * SystemLiteralAt step in a scope that is removed whether or not it matches.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SystemLiteral.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t SystemLiteral = 30;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_SystemLiteral";
const int32_t scope[] = {SystemLiteral, 0};
} // namespace

// ('"' [^"]* '"') | ("'" [^']* "'")
bool QoXMLScanner_SystemLiteral(uint64_t* position, QoXMLScannerState* state)
{
    const size_t depth = Open(state, *position, scope);
    uint64_t p = *position;
    // p ends on the closing quote, not after it, which is why the offer below uses p + 1 and
    // position takes p itself.
    const bool matched = SystemLiteralAt(p, state, SystemLiteral, expectQuote, unit);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
