/*
 * Compares three units in turn with the closing mark of a CDATA section, moving the caller's
 * position only on a full match and restoring the scope depth either way.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDEnd.h"

namespace
{
constexpr int32_t CDEnd = 10;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_CDEnd";
const int32_t scope[] = {CDEnd, CDEnd, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};

struct Step
{
    char16_t c;
    int32_t tokens[2];
};
// The first step names the whole mark as expected, the later ones just their own unit: "]]x" at 5
// fails at 7 expecting ">".
const Step steps[] = {
    {u']', {62, QoXMLScannerError::TokenListEnd}}, // "]]>"
    {u']', {60, QoXMLScannerError::TokenListEnd}}, // "]"
    {u'>', {10, QoXMLScannerError::TokenListEnd}}, // ">"
};
} // namespace

bool QoXMLScanner_CDEnd(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    for (const Step& step : steps)
    {
        if (state->CharAt(p) != step.c)
        {
            state->OfferFailure(p, CDEnd, step.tokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        ++p;
    }
    // p is now one past the '>': from 5 it is 8, so the match is recorded as 5 to 7.
    state->OfferFailure(p, 0, noTokens, unit, __LINE__);
    *position = p - 1;
    state->SetLastMatch(CDEnd, entry, *position);
    state->scopes.Truncate(depth);
    return true;
}
