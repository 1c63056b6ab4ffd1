/*
 * Matches a parenthesised group whose particles are joined by '|', and takes no indicator after
 * it. The opening parenthesis is tested here, then GroupBody does the rest under rules that narrow
 * it to this production. A match leaves *position on the last character of the group; a mismatch
 * leaves it unmoved.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_choice.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_choice";
const int32_t choiceScope[] = {Choice, 0};
const int32_t expectOpen[] = {80, QoXMLScannerError::TokenListEnd};
} // namespace

// '(' S? cp (S? '|' S? cp)+ S? ')' with plain white space: at least two particles. The group's
// OnChoiceEnd is the end event.
bool QoXMLScanner_choice(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, choiceScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'(')
    {
        state->OfferFailure(p, Choice, expectOpen, unit, __LINE__);
    }
    else
    {
        ++p;
        TakeSeparator(p, state, false);
        GroupRules rules;
        rules.references = false;
        rules.firstFailure = Choice;
        rules.afterFirstFailure = Choice;
        // Limits the shared group reader to alternatives, so "(a,b)" does not match here though
        // children accepts it.
        rules.onlyConnector = u'|';
        matched = GroupBody(p, state, start, false, rules, unit);
    }
    if (matched)
    {
        // p is on the closing parenthesis: for "(a|b)" starting at 10 it is 14, and the failure is
        // offered at 15.
        state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
