/*
 * Matches a run of one or more name characters and records it. No event is raised here, so callers
 * report the token themselves.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

namespace
{
constexpr int32_t Nmtoken = 22;
const int32_t scope[] = {Nmtoken, 0};
} // namespace

// NameChar+. A failure replaces the record whatever it held, naming Nmtoken.
bool QoXMLScanner_Nmtoken(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    if (!QoXMLScanner_NameChar(position, state))
    {
        // The scope must go on this path as well, because only a success reaches
        // PopExpectedTokens.
        state->scopes.Truncate(depth);
        state->SetFailure(entry, Nmtoken, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_Nmtoken",
                          __LINE__);
        return false;
    }
    uint64_t p = entry + 1;
    // For "a1 b" from 0, p stops on the space at 2 and the position becomes 1, the last character
    // of the token.
    while (QoXMLScanner_NameChar(&p, state))
        ++p;
    *position = p - 1;
    state->SetLastMatch(Nmtoken, entry, *position);
    state->PopExpectedTokens(Nmtoken);
    return true;
}
