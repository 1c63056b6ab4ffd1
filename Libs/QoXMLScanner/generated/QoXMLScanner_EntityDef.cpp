/*
 * Matches an entity definition on its own, choosing by the first unit between a quoted value and
 * an external identifier with an optional NotationClause. The steps share p and leave it one past
 * what they matched, so the final position is p - 1: for "ab" with its quotes at 0, p ends at 4
 * and the position at 3. A failure leaves the position unwritten, and the scopes are cut back
 * either way.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDef.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EntityDef";
const int32_t scope[] = {EntityDef, 0};
const int32_t notationScope[] = {NDataDecl, 0};

// The notation clause after an external identifier. White space commits to it: nothing beyond the
// white space is looked at first. absent is set when no white space follows.
bool NotationClause(uint64_t& p, QoXMLScannerState* state, bool& absent)
{
    const uint64_t blank = p;
    state->PushExpectedTokens(blank, notationScope);
    if (TakeSeparator(p, state, false) == Separator::None)
    {
        // A missing clause counts as success; the flag only changes which failure the caller
        // offers past the match.
        absent = true;
        state->PopExpectedTokens(NDataDecl);
        return true;
    }
    // The blank has already been consumed, so SYSTEM "a" followed by a blank and no NDATA fails
    // the whole definition instead of ending after the literal.
    if (!MatchKeyword(p, state, u"NDATA", NDataDecl, unit))
        return false;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, NDataDecl, expectBlank, unit, __LINE__);
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, NDataDecl, expectName, unit, __LINE__);
    // The clause's match begins at the white space before NDATA, not at the keyword.
    state->SetLastMatch(NDataDecl, blank, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnNDataDecl>(state, &p);
    state->PopExpectedTokens(NDataDecl);
    // With the clause's scope popped, the top scope is that of the definition, so the match seen
    // by OnName runs from the start of the definition to the end of the name.
    state->SetLastMatch(EntityDef, state->TopScopePosition(), p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    // Moves past the name, so that p has the same meaning as on the path without a clause.
    ++p;
    return true;
}
} // namespace

// EntityValue | (ExternalID NDataDecl?), with plain white space.
bool QoXMLScanner_EntityDef(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const char16_t first = state->CharAt(p);
    bool matched = false;
    bool absent = false;
    if (first == u'"' || first == u'\'')
    {
        matched = EntityValueAt(p, state, unit);
    }
    else if (first == u'P' || first == u'S')
    {
        ExternalIDEnd end = ExternalIDEnd::Complete;
        matched = ExternalIDAt(p, state, unit, false, end) && NotationClause(p, state, absent);
    }
    else
    {
        Fail(state, p, EntityDef, expectDefinition, unit, __LINE__);
    }
    if (matched)
    {
        // Without the optional clause the scan could have gone on with it.
        if (absent)
            state->OfferFailure(p, NDataDecl, expectBlank, unit, __LINE__);
        else
            state->OfferFailure(p, 0, QoXMLScannerNoTokens, unit, __LINE__);
        *position = p - 1;
        state->SetLastMatch(EntityDef, entry, *position);
    }
    state->scopes.Truncate(depth);
    return matched;
}
