#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
constexpr int32_t MorvaneCommentText = 143;
} // namespace

// Comment characters, and '-' only when one follows it. Always matches; the record marks the first
// unit not taken. Like every production it leaves the position on the last unit taken, one before
// the start when it took nothing, so that a text that begins with an invalid unit never counts as
// checked up to its end.
bool QoXMLScanner_MorvaneCommentText(uint64_t* position, QoXMLScannerState* state)
{
    uint64_t p = *position;
    for (;;)
    {
        if (QoXMLScanner_IsCommentChar(&p, state))
        {
            ++p;
            continue;
        }
        uint64_t next = p + 1;
        if (state->CharAt(p) == u'-' && QoXMLScanner_IsCommentChar(&next, state))
        {
            p += 2;
            continue;
        }
        break;
    }
    state->SetFailure(p, MorvaneCommentText, state->failure.expectedTokens,
                      QoXMLScannerAdditionalScannersUnit, __LINE__);
    *position = p - 1;
    return true;
}
