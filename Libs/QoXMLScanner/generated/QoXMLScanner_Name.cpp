#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

namespace
{
constexpr int32_t Name = 90;
const int32_t scope[] = {Name, 0};
} // namespace

// ('_' | ':' | Letter) NameChar*. A failure replaces the record whatever it held, naming Name.
bool QoXMLScanner_Name(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    const char16_t first = state->CharAt(entry);
    if (first != u'_' && first != u':' && !QoXMLScanner_Letter(position, state))
    {
        state->scopes.Truncate(depth);
        state->SetFailure(entry, Name, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_Name", __LINE__);
        return false;
    }
    uint64_t p = entry + 1;
    while (QoXMLScanner_NameChar(&p, state))
        ++p;
    *position = p - 1;
    state->SetLastMatch(Name, entry, *position);
    state->PopExpectedTokens(Name);
    return true;
}
