/*
 * Matches one separator between declarations, choosing by the first unit: '%' starts a reference
 * and anything else must be white space. Both branches leave p on the last unit of the match and
 * share one ending, which records the match, writes the position and restores the scopes.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DeclSep.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t DeclSep = 23;
constexpr int32_t PEReference = 61;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_DeclSep";
const int32_t scope[] = {DeclSep, DeclSep, 0};
const int32_t scopeReference[] = {PEReference, 0};
const int32_t expectSeparator[] = {55, 5, End}; // "%", S
const int32_t expectName[] = {8, End};
const int32_t expectSemicolon[] = {35, End};
} // namespace

// PEReference | S: one reference or one run of white space between declarations. The reference is
// reported, never read.
bool QoXMLScanner_DeclSep(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    // Both scopes start at entry, as the branch is not yet chosen; the white space branch drops
    // this one again by truncating to depth + 1.
    state->PushExpectedTokens(entry, scopeReference);
    uint64_t p = entry;
    bool matched = false;
    if (state->CharAt(entry) == u'%')
    {
        // The name is scanned with a copy, so p moves only once the name is complete. For "%ab;"
        // at 0, q goes from 1 to 2, and the ';' is looked for at 3.
        uint64_t q = entry + 1;
        if (!QoXMLScanner_Name(&q, state))
            Fail(state, entry + 1, PEReference, expectName, unit, __LINE__);
        else
        {
            p = q;
            // The name is reported before the ';' is checked, so OnName alone does not prove that
            // a whole reference follows.
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
            if (state->CharAt(p + 1) != u';')
                Fail(state, p + 1, PEReference, expectSemicolon, unit, __LINE__);
            else
            {
                ++p;
                Complete<&QoXMLScannerXMLBuilder::OnPEReference>(state, p, PEReference, entry);
                state->PopExpectedTokens(PEReference);
                matched = true;
            }
        }
    }
    else
    {
        state->scopes.Truncate(depth + 1);
        matched = QoXMLScanner_S(&p, state);
        if (!matched)
            Fail(state, entry, DeclSep, expectSeparator, unit, __LINE__);
    }
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        // The top scope was opened at entry in either branch, so the match runs from the first
        // unit of the separator.
        state->SetLastMatch(DeclSep, state->TopScopePosition(), p);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
