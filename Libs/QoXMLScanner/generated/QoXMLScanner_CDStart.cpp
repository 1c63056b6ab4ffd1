/*
 * Matches the nine-unit CDATA opener by walking a table whose entries pair the wanted unit with
 * the tokens to name when it is missing. On success the position rests on the last unit matched,
 * the second '[', and on failure it is not written.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDStart.h"

namespace
{
constexpr int32_t CDStart = 17;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_CDStart";
const int32_t scope[] = {CDStart, CDStart, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};

// The literal "<![CDATA[" unit by unit with what a failure there expects.
struct Step
{
    char16_t c;
    int32_t tokens[2];
};
const Step steps[] = {
    {u'<', {18, QoXMLScannerError::TokenListEnd}}, // "<![CDATA["
    {u'!', {6, QoXMLScannerError::TokenListEnd}},  {u'[', {37, QoXMLScannerError::TokenListEnd}},
    {u'C', {30, QoXMLScannerError::TokenListEnd}}, {u'D', {12, QoXMLScannerError::TokenListEnd}},
    {u'A', {46, QoXMLScannerError::TokenListEnd}}, {u'T', {38, QoXMLScannerError::TokenListEnd}},
    {u'A', {46, QoXMLScannerError::TokenListEnd}}, {u'[', {37, QoXMLScannerError::TokenListEnd}},
};
} // namespace

bool QoXMLScanner_CDStart(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    for (const Step& step : steps)
    {
        // The failure is placed at the unit that differs, not at the entry: for "<![CDX" that is
        // entry + 5, with token 46.
        if (state->CharAt(p) != step.c)
        {
            state->OfferFailure(p, CDStart, step.tokens, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        ++p;
    }
    // p is now entry + 9, one past the literal, hence the p - 1 for the position.
    state->OfferFailure(p, 0, noTokens, unit, __LINE__);
    *position = p - 1;
    state->SetLastMatch(CDStart, entry, *position);
    state->scopes.Truncate(depth);
    return true;
}
