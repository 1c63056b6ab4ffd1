/*
 * Matches a whole CDATA section: the opening mark in two runs, the content through
 * QoXMLScanner_CData, then the closing mark. Local p moves from the last unit of one part to the
 * first of the next, and the caller's position is written only once all have matched. Start and
 * end events reach the builder only while events are on.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDSect.h"

#include "Libs/QoXMLScanner/generated/QoXMLScanner_CData.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t CDEnd = 10;
constexpr int32_t CDStart = 17;
constexpr int32_t CDSect = 50;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_CDSect";
const int32_t scope[] = {CDSect, CDSect, 0};
const int32_t startScope[] = {CDStart, 0};
const int32_t endScope[] = {CDEnd, 0};
const int32_t noTokens[] = {QoXMLScannerError::TokenListEnd};

struct Step
{
    char16_t c;
    int32_t tokens[2];
};
// "<![" and then "CDATA[": the builder hears of the section after the '['.
const Step opening[] = {
    {u'<', {18, QoXMLScannerError::TokenListEnd}}, // "<![CDATA["
    {u'!', {6, QoXMLScannerError::TokenListEnd}},
    {u'[', {37, QoXMLScannerError::TokenListEnd}},
};
// Both 'A' steps expect the same token, so only the position of the failure tells them apart.
const Step keyword[] = {
    {u'C', {30, QoXMLScannerError::TokenListEnd}}, {u'D', {12, QoXMLScannerError::TokenListEnd}},
    {u'A', {46, QoXMLScannerError::TokenListEnd}}, {u'T', {38, QoXMLScannerError::TokenListEnd}},
    {u'A', {46, QoXMLScannerError::TokenListEnd}}, {u'[', {37, QoXMLScannerError::TokenListEnd}},
};
const Step closing[] = {
    {u']', {62, QoXMLScannerError::TokenListEnd}}, // "]]>"
    {u']', {60, QoXMLScannerError::TokenListEnd}},
    {u'>', {10, QoXMLScannerError::TokenListEnd}},
};

// Matches the steps from p on, leaving p on the last; on a mismatch offers the failure there. The
// failure point is the caller's line with the step's expected token.
template <size_t N>
bool MatchSteps(const Step (&steps)[N], uint64_t& p, QoXMLScannerState* state, int32_t production,
                uint64_t line)
{
    for (size_t i = 0; i < N; ++i)
    {
        // Stepping before each unit but the first leaves p on the last one matched, not one past
        // it.
        if (i != 0)
            ++p;
        if (state->CharAt(p) != steps[i].c)
        {
            state->OfferFailure(p, production, steps[i].tokens, unit, line);
            return false;
        }
    }
    return true;
}
} // namespace

bool QoXMLScanner_CDSect(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    state->PushExpectedTokens(entry, startScope);
    uint64_t p = entry;
    // On a mismatch p stays on the unit that differs, and the CDStart and CDSect scopes are still
    // open until the cut below.
    if (!MatchSteps(opening, p, state, CDStart, __LINE__))
    {
        state->scopes.Truncate(depth);
        return false;
    }
    // This comes before "CDATA[" is checked, so a section that fails there has been started for
    // the builder but never gets its OnCDataEnd.
    if (state->EventsOn())
        state->builder->OnCDataStart(state, &p);
    ++p;
    if (!MatchSteps(keyword, p, state, CDStart, __LINE__))
    {
        state->scopes.Truncate(depth);
        return false;
    }
    state->SetLastMatch(CDStart, entry, p);
    state->PopExpectedTokens(CDStart);
    ++p;
    // The result is not looked at; the closing steps decide. They need p left one before the first
    // ']', even with no content: in "<![CDATA[]]>" from 0, p enters as 9 and must come back as 8
    // for closeStart to be 9.
    QoXMLScanner_CData(&p, state);
    ++p;
    const uint64_t closeStart = p;
    state->PushExpectedTokens(p, endScope);
    if (!MatchSteps(closing, p, state, CDEnd, __LINE__))
    {
        state->scopes.Truncate(depth);
        return false;
    }
    state->SetLastMatch(CDEnd, closeStart, p);
    state->PopExpectedTokens(CDEnd);
    state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    *position = p;
    state->SetLastMatch(CDSect, entry, p);
    // The handler gets the caller's own position, so that must already stand on the '>', with
    // CDSect as the last match.
    if (state->EventsOn())
        state->builder->OnCDataEnd(state, position);
    state->scopes.Truncate(depth);
    return true;
}
