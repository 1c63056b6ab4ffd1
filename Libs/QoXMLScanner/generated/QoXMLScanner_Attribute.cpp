/*
 * Matches a name, an '=' with optional white space around it, and a quoted value, and raises the
 * builder's events on the way. The production run alone opens the Attribute scope, matches the
 * name and leaves the rest to QoXMLScanner_AttributeAfterName, which other callers can enter with
 * a name already matched. Both work on a local position and write the caller's only on a match.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Attribute.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"

namespace
{
constexpr int32_t Eq = 53;
constexpr int32_t AttValue = 71;
constexpr int32_t Attribute = 75;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_Attribute";

const int32_t ownScope[] = {Attribute, Attribute, 0};
const int32_t eqScope[] = {Eq, 0};
const int32_t attValueScope[] = {AttValue, 0};

// Token indices: 5 S, 8 Name, 25 "=", 33 the double quote, 34 "'".
const int32_t expectNothing[] = {End};
const int32_t expectName[] = {8, End};
const int32_t expectEqOrS[] = {25, 5, End};
const int32_t expectEq[] = {25, End};
const int32_t expectQuoteOrS[] = {33, 34, 5, End};
const int32_t expectQuote[] = {33, 34, End};

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}
} // namespace

bool QoXMLScanner_AttributeAfterName(uint64_t* position, QoXMLScannerState* state, uint64_t nameStart,
                                     const char16_t* sourceUnit, bool offerAfterValue)
{
    // Eq: S? '=' S?
    uint64_t p = *position + 1;
    const uint64_t eqStart = p;
    // Nothing in Eq reads the scopes: its scope is opened only when it fails, and stays open then.
    if (state->CharAt(p) != u'=')
    {
        // S leaves p on its last blank, hence the step after it. For a = "v" from 0, p goes from 1
        // to the '=' at 2, then over the blank at 3 to the quote at 4, and the value ends at 6.
        if (!QoXMLScanner_S(&p, state))
        {
            state->PushExpectedTokens(eqStart, eqScope);
            state->OfferFailure(p, Eq, expectEqOrS, sourceUnit, __LINE__);
            return false;
        }
        ++p;
        if (state->CharAt(p) != u'=')
        {
            state->PushExpectedTokens(eqStart, eqScope);
            state->OfferFailure(p, Eq, expectEq, sourceUnit, __LINE__);
            return false;
        }
    }
    state->SetLastMatch(Eq, eqStart, p);
    state->PushPopExpectedTokens(eqScope);

    ++p;
    state->PushExpectedTokens(p, attValueScope);
    if (!IsQuote(state->CharAt(p)))
    {
        // The value's scope was opened one character too early if white space comes first, so it
        // is closed before S runs and opened again after it. Until then a failure belongs to
        // Attribute and also expects S; afterwards only a quote will do, under AttValue.
        state->PopExpectedTokens(AttValue);
        if (!QoXMLScanner_S(&p, state))
        {
            state->OfferFailure(p, Attribute, expectQuoteOrS, sourceUnit, __LINE__);
            return false;
        }
        state->SetLastMatch(Eq, nameStart, p);
        ++p;
        state->PushExpectedTokens(p, attValueScope);
        if (!IsQuote(state->CharAt(p)))
        {
            state->OfferFailure(p, AttValue, expectQuote, sourceUnit, __LINE__);
            return false;
        }
    }
    // Passing false keeps the value from offering its own end, since the offer after the closing
    // quote is made below when the caller wants it. On success the value has closed its own scope.
    if (!QoXMLScanner_AttValueInline(&p, state, sourceUnit, false))
        return false;
    if (offerAfterValue)
        state->OfferFailure(p + 1, 0, expectNothing, sourceUnit, __LINE__);
    *position = p;
    state->SetLastMatch(Attribute, nameStart, p);
    // The last match must already be set, so that the state describes the whole attribute during
    // the event.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnAttributeEnd>(state, &p);
    state->PopExpectedTokens(Attribute);
    return true;
}

// Name Eq AttValue, run alone.
bool QoXMLScanner_Attribute(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, ownScope);
    uint64_t p = entry;
    bool matched = false;
    if (!QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(p, Attribute, expectName, unit, __LINE__);
    }
    else
    {
        // Both events go out before '=' and the value are checked, so a later failure leaves an
        // attribute started with no OnAttributeEnd.
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnAttributeStart>(state, &p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        matched = QoXMLScanner_AttributeAfterName(&p, state, entry, unit, true);
    }
    if (matched)
        *position = p;
    // A failure in the rest can leave Eq or AttValue scopes open above Attribute; cutting back to
    // the entry depth removes them all.
    state->scopes.Truncate(depth);
    return matched;
}
