/*
 * Matches a name without colons, then records it and, when events are on, reports it to the
 * builder itself, which QoXMLScanner_Name leaves to its callers.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t NCName = 49;
const int32_t scope[] = {NCName, 0};
} // namespace

// ('_' | Letter) NCNameChar*. A failure replaces the record whatever it held, naming NCName.
bool QoXMLScanner_NCName(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    if (state->CharAt(entry) != u'_' && !QoXMLScanner_Letter(position, state))
    {
        // The failure path does not reach PopExpectedTokens, so the scope opened above is removed
        // here.
        state->scopes.Truncate(depth);
        state->SetFailure(entry, NCName, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_NCName",
                          __LINE__);
        return false;
    }
    uint64_t p = entry + 1;
    // p stops on the first character that does not belong, and the match ends one before it: for
    // ab:c from 0, p stops at 2 and the position becomes 1.
    while (QoXMLScanner_NCNameChar(&p, state))
        ++p;
    *position = p - 1;
    state->SetLastMatch(NCName, entry, *position);
    state->PopExpectedTokens(NCName);
    if (state->EventsOn())
        state->builder->OnXPathNCName(state, position);
    return true;
}
