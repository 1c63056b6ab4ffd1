/*
 * Runs the parameter-entity reference production on its own: it opens a scope, lets PEReferenceAt
 * do the matching, and moves the caller's position only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEReference.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PEReference";
const int32_t scope[] = {PEReference, 0};
} // namespace

// '%' Name ';', reported and never resolved; the S-or-PE separator reaches it through the table.
bool QoXMLScanner_PEReference(uint64_t* position, QoXMLScannerState* state)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position;
    // PEReferenceAt leaves p one past the ';', so the offer below goes at p while the caller gets
    // p - 1.
    const bool matched = PEReferenceAt(p, state, unit);
    if (matched)
    {
        state->OfferFailure(p, 0, QoXMLScannerNoTokens, unit, __LINE__);
        *position = p - 1;
    }
    state->scopes.Truncate(depth);
    return matched;
}
