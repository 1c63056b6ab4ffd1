#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

namespace
{
constexpr int32_t PITarget = 7;

bool IsReservedTarget(QoXMLScannerState* state, uint64_t start, uint64_t end)
{
    if (end - start != 2)
        return false;
    const char16_t x = state->CharAt(start);
    const char16_t m = state->CharAt(start + 1);
    const char16_t l = state->CharAt(start + 2);
    return (x == u'x' || x == u'X') && (m == u'm' || m == u'M') && (l == u'l' || l == u'L');
}
} // namespace

// A Name that is not "xml" in any case; longer names that begin with those letters are targets.
bool QoXMLScanner_PITarget(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    uint64_t p = entry;
    if (!QoXMLScanner_Name(&p, state))
    {
        state->SetLastMatch(PITarget, entry, entry);
        return false;
    }
    if (IsReservedTarget(state, entry, p))
    {
        // No list: the message names PITarget itself.
        state->SetFailure(entry, PITarget, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_PITarget",
                          __LINE__);
        return false;
    }
    *position = p;
    state->SetLastMatch(PITarget, entry, p);
    return true;
}
