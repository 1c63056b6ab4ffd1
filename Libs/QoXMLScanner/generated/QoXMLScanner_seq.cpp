/*
 * Scans a parenthesised sequence group: it checks the '(' itself and hands the rest to GroupBody,
 * with rules that turn references off and make ',' the only connector. The caller's position moves
 * only on a match.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_seq.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_seq";
const int32_t seqScope[] = {Seq, 0};
const int32_t expectOpen[] = {80, QoXMLScannerError::TokenListEnd};
} // namespace

// '(' S? cp (S? ',' S? cp)* S? ')' with plain white space; the group's OnSeqEnd is the end event.
bool QoXMLScanner_seq(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, seqScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'(')
    {
        state->OfferFailure(p, Seq, expectOpen, unit, __LINE__);
    }
    else
    {
        ++p;
        // Taken before GroupBody, which therefore starts past any blanks that follow the '('.
        TakeSeparator(p, state, false);
        GroupRules rules;
        rules.references = false;
        rules.firstFailure = Seq;
        rules.afterFirstFailure = Seq;
        rules.onlyConnector = u',';
        rules.particleBeforeBlank = true;
        matched = GroupBody(p, state, start, false, rules, unit);
    }
    if (matched)
    {
        // The record lies one past p, while the position stays on p itself, unlike in the pull
        // steps.
        state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
