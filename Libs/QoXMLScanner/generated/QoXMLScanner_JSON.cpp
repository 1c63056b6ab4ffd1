/*
 * Matches a whole JSON text: one object or array with optional white space before and after. The
 * root bracket is tried first and white space is skipped only if it is not there; the object or
 * array body then takes p from the opening to the closing bracket. Each way out cuts the scope
 * stack back, and *position moves only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value.h"

namespace
{
constexpr int32_t JSON = 124;
constexpr int32_t Object = 120;
constexpr int32_t Array = 112;
constexpr int32_t TokS = 5;
constexpr int32_t TokOpenBracket = 37;
constexpr int32_t TokOpenBrace = 126;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_JSON";

const int32_t scopeJSON[] = {JSON, JSON, 0};
const int32_t scopeObject[] = {Object, 0};
const int32_t scopeArray[] = {Array, 0};
const int32_t expectRootS[] = {TokOpenBracket, TokOpenBrace, TokS, End};
const int32_t expectRoot[] = {TokOpenBracket, TokOpenBrace, End};
const int32_t expectS[] = {TokS, End};
const int32_t noTokens[] = {End};
} // namespace

bool QoXMLScanner_JSON(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scopeJSON);
    uint64_t p = entry;
    char16_t ch = state->CharAt(p);
    if (ch != u'{' && ch != u'[')
    {
        if (!QoXMLScanner_S(&p, state))
        {
            // No white space was found, so it is listed next to the two brackets; the later
            // failure, after white space, leaves it out.
            state->OfferFailure(p, JSON, expectRootS, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
        // QoXMLScanner_S ends on the last white-space character, so the bracket is looked for one
        // further on.
        ch = state->CharAt(++p);
        if (ch != u'{' && ch != u'[')
        {
            state->OfferFailure(p, JSON, expectRoot, unit, __LINE__);
            state->scopes.Truncate(depth);
            return false;
        }
    }
    bool matched;
    if (ch == u'{')
    {
        // This scope goes on top of the JSON one and begins at the bracket, not at the entry.
        // Truncating to depth drops both.
        state->PushExpectedTokens(p, scopeObject);
        matched = QoXMLScanner_JSON_ObjectBody(&p, state);
    }
    else
    {
        state->PushExpectedTokens(p, scopeArray);
        matched = QoXMLScanner_JSON_ArrayBody(&p, state);
    }
    if (!matched)
    {
        state->scopes.Truncate(depth);
        return false;
    }
    // Only white space may follow; the driver checks that the input ends after it and reports
    // anything else with the record left here.
    uint64_t q = p + 1;
    // For "{} " read from 0 the body ends at 1, the white space at 2, the record goes at 3 and
    // *position becomes 2. Without the trailing blank the record goes at 2 and lists white space.
    if (QoXMLScanner_S(&q, state))
    {
        p = q;
        state->OfferFailure(p + 1, 0, noTokens, unit, __LINE__);
    }
    else
    {
        state->OfferFailure(p + 1, JSON, expectS, unit, __LINE__);
    }
    state->SetLastMatch(JSON, entry, p);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}
