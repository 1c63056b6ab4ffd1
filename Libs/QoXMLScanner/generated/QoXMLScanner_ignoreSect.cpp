/*
 * Matches one ignored section by running two shared steps in order, SectionOpening and then
 * SectionAfterBracket in its Ignored form. The work is done on a copy of position, which is
 * written back only on a match, while the scope stack is cut back on either outcome.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSect.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"

namespace
{
using namespace QoXMLScannerSubsetSteps;
constexpr const char16_t* ignoredUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSect";
const int32_t ignoredScope[] = {IgnoreSect, IgnoreSect, 0};

bool IgnoredBody(uint64_t& p, QoXMLScannerState* state)
{
    // Kept because SectionOpening advances p, and the second step still needs the section's start.
    const uint64_t lt = p;
    if (!SectionOpening(p, state, IgnoreSect, ignoredUnit))
        return false;
    return SectionAfterBracket(p, state, lt, SectionForm::Ignored, ignoredUnit);
}
} // namespace

// '<![' S? ('IGNORE' | PEReference) S? '[' ignoreSectContents* ']]>'
bool QoXMLScanner_ignoreSect(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = QoXMLScannerSteps::Open(state, start, ignoredScope);
    uint64_t p = start;
    const bool matched = IgnoredBody(p, state);
    if (matched)
    {
        // Even a match offers a failure just past its end, with nothing expected there.
        state->OfferFailure(p + 1, 0, QoXMLScannerSteps::nothingExpected, ignoredUnit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
