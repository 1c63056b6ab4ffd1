#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSectContents.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
enum class IgnoredScan
{
    Text,
    AfterLt,
    AfterLtBang,
    AfterBracket,
    AfterTwoBrackets,
};
} // namespace

// Ignored text up to the "]]>" that closes its section: "<![" and "]]>" nest wherever they stand,
// inside would-be comments and literals too. One pass, no events, no scopes.
bool QoXMLScanner_ignoreSectContents(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    uint64_t p = start;
    uint64_t nesting = 0;
    IgnoredScan scan = IgnoredScan::Text;
    for (;;)
    {
        const char16_t c = state->CharAt(p);
        // A surrogate pair is one character of the text, a lone surrogate none.
        if (c == 0 || !QoXMLScanner_IsXMLCharUnitAt(c, p, state))
            break;
        if (c == u'>' && scan == IgnoredScan::AfterTwoBrackets)
        {
            if (nesting == 0)
            {
                p -= 2;
                break;
            }
            --nesting;
            scan = IgnoredScan::Text;
        }
        else if (c == u'<')
            scan = IgnoredScan::AfterLt;
        else if (c == u']')
            scan = scan == IgnoredScan::AfterBracket || scan == IgnoredScan::AfterTwoBrackets
                       ? IgnoredScan::AfterTwoBrackets
                       : IgnoredScan::AfterBracket;
        else if (c == u'!' && scan == IgnoredScan::AfterLt)
            scan = IgnoredScan::AfterLtBang;
        else if (c == u'[' && scan == IgnoredScan::AfterLtBang)
        {
            ++nesting;
            scan = IgnoredScan::Text;
        }
        else
            scan = IgnoredScan::Text;
        ++p;
    }
    if (nesting != 0)
    {
        *position = p;
        return false;
    }
    if (p == start)
        return false;
    *position = p - 1;
    return true;
}
