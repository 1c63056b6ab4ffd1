#include "Libs/QoXMLScanner/generated/QoXMLScanner_CData.h"

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t CData = 27;
} // namespace

// Chars up to the first "]]>" (two or more ']' in a row, then '>') or the first unit that is no
// Char; the "]]" before the '>' is left to CDEnd.
bool QoXMLScanner_CData(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    uint64_t p = entry;
    unsigned brackets = 0;
    for (;;)
    {
        const char16_t c = state->CharAt(p);
        if (c == u'>' && brackets >= 2)
        {
            p -= 2;
            break;
        }
        if (!QoXMLScanner_IsXMLCharUnitAt(c, p, state))
            break;
        brackets = c == u']' ? brackets + 1 : 0;
        ++p;
    }
    *position = p - 1;
    state->SetLastMatch(CData, entry, *position);
    if (state->EventsOn())
        state->builder->OnCData(state, position);
    return true;
}
