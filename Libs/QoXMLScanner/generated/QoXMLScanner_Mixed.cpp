#include "Libs/QoXMLScanner/generated/QoXMLScanner_Mixed.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Mixed";
const int32_t mixedScope[] = {Mixed, 0};
const int32_t expectOpen[] = {80, QoXMLScannerError::TokenListEnd};
} // namespace

// '(' S? "#PCDATA" (S? '|' S? Name)* S? ')*' | '(' S? "#PCDATA" S? ')', with plain white space; a '*'
// right after the ')' of the second form belongs to it. OnMixedEnd is the end event.
bool QoXMLScanner_Mixed(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, mixedScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'(')
    {
        state->OfferFailure(p, Mixed, expectOpen, unit, __LINE__);
    }
    else
    {
        ++p;
        TakeSeparator(p, state, false);
        matched = MixedFromHash(p, state, start, false, unit);
    }
    if (matched)
    {
        // Without the '*' the group could have gone on; the mixed step offered that already.
        if (state->CharAt(p) == u'*')
            state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
