/*
 * Matches one parenthesised content model group and its optional indicator, starting at the
 * character in *position. The opening parenthesis and the white space after it are taken here,
 * GroupBody reads the particles, and TakeIndicator then tries the tail. On success *position moves
 * to the last character taken and OnChildrenEnd is raised; on failure it keeps its value.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_children.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_children";
const int32_t childrenScope[] = {Children, 0};
const int32_t expectOpen[] = {80, QoXMLScannerError::TokenListEnd};
} // namespace

// (choice | seq) ('?' | '*' | '+')? with plain white space between the tokens of the group.
bool QoXMLScanner_children(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, childrenScope);
    const size_t groupDepth = state->scopes.Size();
    state->PushExpectedTokens(start, seqOrChoiceScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'(')
    {
        state->OfferFailure(p, Children, expectOpen, unit, __LINE__);
    }
    else
    {
        ++p;
        TakeSeparator(p, state, false);
        GroupRules rules;
        rules.references = false;
        rules.firstFailure = Children;
        rules.afterFirstFailure = Children;
        matched = GroupBody(p, state, start, false, rules, unit);
    }
    if (matched)
    {
        // Drops the group's inner scope first, so that the indicator is tried and the end event
        // raised with the children scope on top.
        state->scopes.Truncate(groupDepth);
        if (TakeIndicator(p, state, Children, unit, __LINE__))
            state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
        // The range is inclusive: for "(a,b)*" starting at 10 it runs from 10 to 15, and the next
        // character is at 16.
        state->SetLastMatch(Children, start, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnChildrenEnd>(state, &p);
    }
    state->scopes.Truncate(depth);
    return matched;
}
