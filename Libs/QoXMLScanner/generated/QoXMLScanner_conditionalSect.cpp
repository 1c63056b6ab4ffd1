/*
 * Matches a whole conditional section of a DTD in two steps: SectionOpening takes the start, then
 * SectionAfterBracket continues from where it stopped. Both advance a local position, which is
 * copied to *position only when both succeed. The scopes opened for the attempt are removed on
 * either result.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_conditionalSect.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"

namespace
{
using namespace QoXMLScannerSubsetSteps;
constexpr const char16_t* conditionalUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_conditionalSect";
const int32_t conditionalScope[] = {ConditionalSect, ConditionalSect, 0};
const int32_t conditionalScopeKind[] = {IgnoreSect, IncludeSect, 0};

bool ConditionalBody(uint64_t& p, QoXMLScannerState* state)
{
    // Kept because SectionOpening moves p, while the second step still needs the place where the
    // section began.
    const uint64_t lt = p;
    if (!SectionOpening(p, state, ConditionalSect, conditionalUnit))
        return false;
    return SectionAfterBracket(p, state, lt, SectionForm::Conditional, conditionalUnit);
}
} // namespace

// includeSect | ignoreSect, the kind named by the keyword; a reference in its place makes it ignored.
bool QoXMLScanner_conditionalSect(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = QoXMLScannerSteps::Open(state, start, conditionalScope);
    // Pushed above the scope from Open, after its depth was taken, so the one Truncate at the end
    // removes both.
    state->PushExpectedTokens(start, conditionalScopeKind);
    uint64_t p = start;
    const bool matched = ConditionalBody(p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, QoXMLScannerSteps::nothingExpected, conditionalUnit, __LINE__);
        state->SetLastMatch(ConditionalSect, start, p);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
