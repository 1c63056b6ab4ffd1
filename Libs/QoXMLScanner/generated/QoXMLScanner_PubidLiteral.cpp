/*
 * Runs the public-identifier literal as a production of its own, wrapping the shared
 * PubidLiteralAt step in a scope that is removed on success and failure alike.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidLiteral.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t PubidLiteral = 66;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PubidLiteral";
const int32_t scope[] = {PubidLiteral, 0};
} // namespace

// '"' PubidChar* '"' | "'" (PubidChar - "'")* "'"
bool QoXMLScanner_PubidLiteral(uint64_t* position, QoXMLScannerState* state)
{
    const size_t depth = Open(state, *position, scope);
    uint64_t p = *position;
    // On success p rests on the closing quote, so p + 1 is the first place where nothing more is
    // expected.
    const bool matched = PubidLiteralAt(p, state, PubidLiteral, expectQuote, unit);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
