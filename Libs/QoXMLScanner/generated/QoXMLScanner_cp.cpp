#include "Libs/QoXMLScanner/generated/QoXMLScanner_cp.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_cp";
}

// (Name | choice | seq) ('?' | '*' | '+')?, with the groups written out. Nested groups call this
// production again; each level counts in the state's recursion depth, so a content model nested
// past the limit ends the scan with an error instead of exhausting the stack.
bool QoXMLScanner_cp(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    QoXMLScannerRecursionGuard guard(state, start);
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, cpScope);
    uint64_t p = start;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCpStart>(state, &p);
    const size_t groupDepth = state->scopes.Size();
    state->PushExpectedTokens(start, seqOrChoiceScope);
    bool matched = false;
    if (state->CharAt(p) != u'(')
    {
        // The name event sees cp's own scope on top.
        state->scopes.Truncate(groupDepth);
        uint64_t q = p;
        if (QoXMLScanner_Name(&q, state))
        {
            p = q;
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
            matched = true;
        }
        else
        {
            state->OfferFailure(p, Cp, expectParticle, unit, __LINE__);
        }
    }
    else
    {
        ++p;
        const bool firstIsReference = TakeSeparator(p, state, true) == Separator::Reference;
        matched = GroupBody(p, state, start, firstIsReference, GroupRules{}, unit);
        state->scopes.Truncate(groupDepth);
    }
    if (matched)
    {
        if (TakeIndicator(p, state, Cp, unit, __LINE__))
            state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
        state->SetLastMatch(Cp, start, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCpEnd>(state, &p);
    }
    state->scopes.Truncate(depth);
    return matched;
}
