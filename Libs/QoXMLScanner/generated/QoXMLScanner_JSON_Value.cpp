/*
 * Matches JSON values recursively. QoXMLScanner_JSON_Value picks a branch from the first one or
 * two characters, and the object and array bodies call it back for their contents. Local positions
 * are kept on the last accepted character, and a match ends on its last one. The shared state
 * carries the scope stack, last match and failure records, and its builder gets events while
 * EventsOn holds; events already sent are not taken back when a later step fails.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerJSONTokens.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t ArrayItems = 112;
constexpr int32_t ArrayNext = 114;
constexpr int32_t Key = 115;
constexpr int32_t ObjectMembers = 117;
constexpr int32_t Object = 120;
constexpr int32_t ArrayStart = 121;
constexpr int32_t Number = 122;
constexpr int32_t Value = 125;
constexpr int32_t StringContent = 126;
constexpr int32_t Member = 127;
constexpr int32_t ValueScope = 128;
constexpr int32_t Boolean = 130;
constexpr int32_t Null = 109;
constexpr int32_t Escape = 132;
constexpr int32_t HexDigits = 129;

using namespace QoXMLScannerJSONTokens;

constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value";

// Scope lists end in 0, whereas the token lists below end in End.
const int32_t scopeValue[] = {ValueScope, 0};
const int32_t scopeMember[] = {Member, 0};
const int32_t scopeNextItem[] = {ArrayNext, 0};

// The lists come in pairs with and without TokS: the longer one is for places where no white space
// has been read yet.
const int32_t expectQuoteBraceS[] = {TokQuote, TokCloseBrace, TokS, End};
const int32_t expectQuoteBrace[] = {TokQuote, TokCloseBrace, End};
const int32_t expectString[] = {TokString, End};
const int32_t expectQuote[] = {TokQuote, End};
const int32_t expectColonS[] = {TokColon, TokS, End};
const int32_t expectColon[] = {TokColon, End};
const int32_t expectValueS[] = {TokValue, TokS, End};
const int32_t expectValue[] = {TokValue, End};
const int32_t expectCommaBraceS[] = {TokComma, TokCloseBrace, TokS, End};
const int32_t expectCommaBrace[] = {TokComma, TokCloseBrace, End};
const int32_t expectQuoteS[] = {TokQuote, TokS, End};
const int32_t expectBracketValueS[] = {TokCloseBracket, TokValue, TokS, End};
const int32_t expectBracketValue[] = {TokCloseBracket, TokValue, End};
const int32_t expectCommaBracketS[] = {TokComma, TokCloseBracket, TokS, End};
const int32_t expectCommaBracket[] = {TokComma, TokCloseBracket, End};
const int32_t expectTrue[] = {TokTrue, End};
const int32_t expectFalse[] = {TokFalse, End};
const int32_t expectNull[] = {TokNull, End};

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsHexDigit(char16_t ch)
{
    return IsDigit(ch) || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// Skips white space after p: on success p is on the last white-space unit.
bool SkipWhitespaceAfter(uint64_t& p, QoXMLScannerState* state)
{
    // The attempt runs on q, so without white space p stays put and p + 1 is still the next
    // character to read.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return false;
    p = q;
    return true;
}

// A literal word from p; on success p is on its last letter.
bool MatchWord(uint64_t& p, QoXMLScannerState* state, const char16_t* word, int32_t production,
               const int32_t* tokens)
{
    // q does the walking, so on failure p still stands on the word's first letter and the record
    // names the first wrong one.
    uint64_t q = p;
    for (const char16_t* w = word; *w != 0; ++w, ++q)
    {
        if (state->CharAt(q) != *w)
        {
            state->OfferFailure(q, production, tokens, unit, __LINE__);
            return false;
        }
    }
    p = q - 1;
    return true;
}

// A string from its opening quote at p to its closing quote; p ends on the closing quote.
bool ScanQuotedString(uint64_t& p, QoXMLScannerState* state)
{
    const uint64_t open = p;
    uint64_t q = p + 1;
    // q is dropped on failure. The bad escape has its own record already, and this one adds the
    // start of the content under Key.
    if (!QoXMLScanner_string(&q, state))
    {
        state->OfferFailure(open + 1, Key, expectString, unit, __LINE__);
        return false;
    }
    // Empty content comes back on the opening quote, so this step finds the closing quote for
    // empty and non-empty strings alike.
    ++q;
    if (state->CharAt(q) != u'"')
    {
        state->OfferFailure(q, Key, expectQuote, unit, __LINE__);
        return false;
    }
    // This widens the range set for the content: for "ab" at 4 the content was 5 to 6 and the key
    // or string is now 4 to 7.
    state->SetLastMatch(Key, open, q);
    p = q;
    return true;
}
} // namespace

bool QoXMLScanner_JSON_StringEscape(uint64_t* position, QoXMLScannerState* state)
{
    // The position is on the backslash.
    const uint64_t start = *position;
    // p moves to the character after the backslash, which alone decides the kind of escape.
    uint64_t p = start + 1;
    switch (state->CharAt(p))
    {
    case u'"':
    case u'/':
    case u'\\':
    case u'b':
    case u'f':
    case u'n':
    case u'r':
    case u't':
        break;
    case u'u':
        for (int i = 0; i < 4; ++i)
        {
            if (!IsHexDigit(state->CharAt(++p)))
            {
                state->OfferFailure(p, HexDigits, expectString, unit, __LINE__);
                return false;
            }
        }
        break;
    default:
        state->OfferFailure(p, Escape, expectString, unit, __LINE__);
        return false;
    }
    // The range leaves out the backslash, so a handler finds the 'u' or the escape letter first;
    // in the example above it is 11 to 15.
    state->SetLastMatch(Escape, start + 1, p);
    if (state->EventsOn())
        state->builder->OnJSONStringChars(state, &p);
    *position = p;
    return true;
}

bool QoXMLScanner_string(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    uint64_t p = start;
    for (;;)
    {
        const char16_t ch = state->CharAt(p);
        if (ch == u'\\')
        {
            // The escape is consumed whole, so an escaped quote does not end the content. p comes
            // back on its last character and is then moved on by one.
            if (!QoXMLScanner_JSON_StringEscape(&p, state))
                return false;
            ++p;
        }
        else if (ch >= 0x20 && ch != u'"')
        {
            ++p;
        }
        else
        {
            // A quote or a unit below 0x20 ends the content without an error. The caller has to
            // check which of them it was.
            break;
        }
    }
    // Empty content ends one before its start, on the opening quote.
    *position = p - 1;
    // The range is the content without its quotes. Set before OnJSONString, it replaces the range
    // of the last escape; for empty content it ends one before it starts.
    state->SetLastMatch(StringContent, start, p - 1);
    if (state->EventsOn())
        state->builder->OnJSONString(state, position);
    return true;
}

bool QoXMLScanner_number(uint64_t* position, QoXMLScannerState* state)
{
    // Here p is the next unread character, one past what has been accepted. On failure *position
    // is set to the place where the number broke off, which QoXMLScanner_JSON_Value uses for its
    // record.
    const uint64_t start = *position;
    uint64_t p = start;
    if (state->CharAt(p) == u'-')
        ++p;
    // A leading zero ends the integer part. "012" therefore matches just the "0", and the caller
    // meets the "1" as an unexpected character.
    if (state->CharAt(p) == u'0')
    {
        ++p;
    }
    else if (IsDigit(state->CharAt(p)))
    {
        while (IsDigit(state->CharAt(p)))
            ++p;
    }
    else
    {
        *position = p;
        return false;
    }
    if (state->CharAt(p) == u'.')
    {
        // At least one digit must follow the point: "1." from 0 fails with *position at 2.
        if (!IsDigit(state->CharAt(++p)))
        {
            *position = p;
            return false;
        }
        while (IsDigit(state->CharAt(p)))
            ++p;
    }
    if (state->CharAt(p) == u'e' || state->CharAt(p) == u'E')
    {
        ++p;
        if (state->CharAt(p) == u'+' || state->CharAt(p) == u'-')
            ++p;
        // A sign does not replace the digits of the exponent, so "1e+" from 0 fails at 3.
        if (!IsDigit(state->CharAt(p)))
        {
            *position = p;
            return false;
        }
        while (IsDigit(state->CharAt(p)))
            ++p;
    }
    *position = p - 1;
    // p is one past the number, so "-12.5" from 0 leaves p at 5 and the match ends at 4. The range
    // must be in place before OnJSONNumber runs.
    state->SetLastMatch(Number, start, p - 1);
    if (state->EventsOn())
        state->builder->OnJSONNumber(state, position);
    return true;
}

bool QoXMLScanner_JSON_Value(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    // The scope is pushed before the branch is chosen, so nested scopes stack on top of it and one
    // Truncate removes them all.
    state->PushExpectedTokens(start, scopeValue);
    uint64_t p = start;
    bool matched = false;
    // A keyword is chosen by its first two characters; anything else that is not a string or a
    // container is read as a number.
    char16_t choice = state->CharAt(p);
    // A wrong second letter sends the text to the number branch, which fails at the start. "tx" is
    // thus reported just as a missing value, while "trx" also gets a record at its third letter
    // naming "true".
    if ((choice == u't' && state->CharAt(p + 1) != u'r') ||
        (choice == u'f' && state->CharAt(p + 1) != u'a') || (choice == u'n' && state->CharAt(p + 1) != u'u'))
        choice = 0;
    // Only a broken number moves this forward; the other branches report the value at its first
    // character.
    uint64_t failedAt = start;
    switch (choice)
    {
    case u'"':
        matched = ScanQuotedString(p, state);
        break;
    case u'{':
    {
        // The braces of this case end the guard as soon as the body is done, so it covers this one
        // level of nesting.
        QoXMLScannerRecursionGuard guard(state, p);
        static const int32_t scopeObject[] = {Object, 0};
        state->PushExpectedTokens(p, scopeObject);
        // Unlike the stand-alone object matcher, this asks for the start event as well.
        matched = QoXMLScanner_JSON_ObjectBody(&p, state, true, Object);
        break;
    }
    case u'[':
    {
        QoXMLScannerRecursionGuard guard(state, p);
        static const int32_t scopeArray[] = {ArrayItems, 0};
        state->PushExpectedTokens(p, scopeArray);
        matched = QoXMLScanner_JSON_ArrayBody(&p, state);
        break;
    }
    case u't':
        if ((matched = MatchWord(p, state, u"true", Boolean, expectTrue)))
        {
            // Set before the event so that the handler can tell from the range which of the two
            // words was read; "false" raises the same event.
            state->SetLastMatch(Boolean, start, p);
            if (state->EventsOn())
                state->builder->OnJSONBoolean(state, &p);
        }
        break;
    case u'f':
        if ((matched = MatchWord(p, state, u"false", Boolean, expectFalse)))
        {
            state->SetLastMatch(Boolean, start, p);
            if (state->EventsOn())
                state->builder->OnJSONBoolean(state, &p);
        }
        break;
    case u'n':
        if ((matched = MatchWord(p, state, u"null", Null, expectNull)))
        {
            state->SetLastMatch(Null, start, p);
            if (state->EventsOn())
                state->builder->OnJSONNull(state, &p);
        }
        break;
    default:
        // Any unexpected character lands here too. A ']' or '}' where a value should be fails at
        // once, with p still at the start.
        matched = QoXMLScanner_number(&p, state);
        if (!matched)
            failedAt = p;
        break;
    }
    // The stack is cut back first, so the Value failure is offered with the caller's scopes in
    // place.
    state->scopes.Truncate(depth);
    if (!matched)
    {
        state->OfferFailure(failedAt, Value, expectValue, unit, __LINE__);
        return false;
    }
    // This replaces the narrower entry left by the chosen branch, over the same characters.
    state->SetLastMatch(ValueScope, start, p);
    *position = p;
    return true;
}

bool QoXMLScanner_JSON_ObjectBody(uint64_t* position, QoXMLScannerState* state, bool reportStart,
                                  int32_t openFailure)
{
    // The caller must have checked that *position is on '{'; the brace is not tested here.
    const uint64_t open = *position;
    const size_t depth = state->scopes.Size();
    uint64_t p = open;
    if (reportStart && state->EventsOn())
        state->builder->OnJSONObjectStart(state, &p);
    // The members event is first raised for the brace alone. If white space follows, it is raised
    // again with the range widened.
    state->SetLastMatch(ObjectMembers, open, open);
    if (state->EventsOn())
        state->builder->OnJSONObjectMembers(state, &p);

    // Each use drops every scope opened since entry, a half-read member's included, and gives back
    // false for the return statement.
    auto fail = [&](uint64_t at, int32_t production, const int32_t* tokens, uint64_t line)
    {
        state->OfferFailure(at, production, tokens, unit, line);
        state->scopes.Truncate(depth);
        return false;
    };

    ++p;
    char16_t ch = state->CharAt(p);
    if (ch != u'"' && ch != u'}')
    {
        // SkipWhitespaceAfter looks at p + 1, so p goes back to the brace first. In { "a" from 0,
        // p goes to 1, back to 0, ends on the blank at 1 and then steps to the quote at 2.
        --p;
        // p is unchanged if there was no white space, so p + 1 is the unexpected character itself.
        if (!SkipWhitespaceAfter(p, state))
            return fail(p + 1, openFailure, expectQuoteBraceS, __LINE__);
        state->SetLastMatch(ObjectMembers, open, p);
        if (state->EventsOn())
            state->builder->OnJSONObjectMembers(state, &p);
        ch = state->CharAt(++p);
        if (ch != u'"' && ch != u'}')
            return fail(p, Object, expectQuoteBrace, __LINE__);
    }
    // ch steers the loop: a quote starts a member and '}' ends the object. A comma is accepted
    // only before another quote, so {"a":1,} from 0 fails at 7.
    while (ch == u'"')
    {
        // A member: key, ':', value.
        const uint64_t keyOpen = p;
        // A separate depth lets each member's scope be removed before the next one opens, while
        // the scopes below stay.
        const size_t memberDepth = state->scopes.Size();
        state->PushExpectedTokens(keyOpen, scopeMember);
        // The string scan has offered its own failure, so only the stack needs restoring.
        if (!ScanQuotedString(p, state))
        {
            state->scopes.Truncate(depth);
            return false;
        }
        const bool spaceBeforeColon = SkipWhitespaceAfter(p, state);
        if (state->CharAt(++p) != u':')
            return fail(p, Member, spaceBeforeColon ? expectColon : expectColonS, __LINE__);
        const bool spaceAfterColon = SkipWhitespaceAfter(p, state);
        // The start is kept for the record: a missing value counts against ValueScope after white
        // space, otherwise against Member with white space listed too.
        const uint64_t valueStart = ++p;
        if (!QoXMLScanner_JSON_Value(&p, state))
        {
            if (spaceAfterColon)
                return fail(valueStart, ValueScope, expectValue, __LINE__);
            return fail(valueStart, Member, expectValueS, __LINE__);
        }
        // The member runs from the key's opening quote to the value's last character; white space
        // after the value is not part of it.
        state->SetLastMatch(Member, keyOpen, p);
        state->scopes.Truncate(memberDepth);

        const bool spaceAfterValue = SkipWhitespaceAfter(p, state);
        // p is on the value's end or the last blank after it, so this step reaches the comma or
        // brace either way.
        ch = state->CharAt(++p);
        if (ch == u',')
        {
            const bool spaceAfterComma = SkipWhitespaceAfter(p, state);
            ch = state->CharAt(++p);
            if (ch != u'"')
            {
                if (spaceAfterComma)
                    return fail(p, Key, expectQuote, __LINE__);
                return fail(p, Object, expectQuoteS, __LINE__);
            }
        }
        else if (ch != u'}')
        {
            return fail(p, Object, spaceAfterValue ? expectCommaBrace : expectCommaBraceS, __LINE__);
        }
    }
    // p is on the '}' whichever way the loop was left or skipped; "{}" from 0 gives the range 0 to
    // 1.
    state->SetLastMatch(Object, open, p);
    if (state->EventsOn())
        state->builder->OnJSONObjectEnd(state, &p);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}

bool QoXMLScanner_JSON_ArrayBody(uint64_t* position, QoXMLScannerState* state, bool reportStart)
{
    // As with objects, the opening bracket is the caller's check. Position, depth and event
    // handling follow the same pattern.
    const uint64_t open = *position;
    const size_t depth = state->scopes.Size();
    uint64_t p = open;
    if (reportStart && state->EventsOn())
        state->builder->OnJSONArrayStart(state, &p);
    state->SetLastMatch(ArrayStart, open, open);
    if (state->EventsOn())
        state->builder->OnJSONArrayItems(state, &p);

    auto fail = [&](uint64_t at, int32_t production, const int32_t* tokens, uint64_t line)
    {
        state->OfferFailure(at, production, tokens, unit, line);
        state->scopes.Truncate(depth);
        return false;
    };

    // p is still on the bracket here, so no step back is needed before the skip.
    const bool spaceAfterOpen = SkipWhitespaceAfter(p, state);
    if (spaceAfterOpen)
    {
        state->SetLastMatch(ArrayStart, open, p);
        if (state->EventsOn())
            state->builder->OnJSONArrayItems(state, &p);
    }
    // The next character is only peeked at, and both branches then step onto it: as the first
    // item, or as the end of an empty array.
    if (state->CharAt(p + 1) != u']')
    {
        const uint64_t itemStart = ++p;
        // The first item gets no scope of its own. A failure also lists the closing bracket, since
        // the array could still have been empty.
        if (!QoXMLScanner_JSON_Value(&p, state))
            return fail(itemStart, ArrayItems, spaceAfterOpen ? expectBracketValue : expectBracketValueS,
                        __LINE__);
        for (;;)
        {
            const bool spaceAfterItem = SkipWhitespaceAfter(p, state);
            const char16_t ch = state->CharAt(++p);
            if (ch == u']')
                break;
            if (ch != u',')
                return fail(p, ArrayItems, spaceAfterItem ? expectCommaBracket : expectCommaBracketS,
                            __LINE__);
            // Later items begin at their comma, for the scope and the range alike. In [1, 2] from
            // 0 the comma is at 2 and the value at 4, so the range is 2 to 4.
            const uint64_t comma = p;
            const size_t itemDepth = state->scopes.Size();
            state->PushExpectedTokens(comma, scopeNextItem);
            const bool spaceAfterComma = SkipWhitespaceAfter(p, state);
            const uint64_t nextStart = ++p;
            // A closing bracket is no value, so [1,] from 0 fails here at 3 under ArrayNext.
            if (!QoXMLScanner_JSON_Value(&p, state))
            {
                if (spaceAfterComma)
                    return fail(nextStart, ValueScope, expectValue, __LINE__);
                return fail(nextStart, ArrayNext, expectValueS, __LINE__);
            }
            state->SetLastMatch(ArrayNext, comma, p);
            // Dropping the scope on each round keeps the stack from growing with the number of
            // items.
            state->scopes.Truncate(itemDepth);
        }
    }
    else
    {
        ++p;
    }
    // Both paths arrive with p on the ']', so the range covers the whole array and is set before
    // the end event.
    state->SetLastMatch(ArrayItems, open, p);
    if (state->EventsOn())
        state->builder->OnJSONArrayEnd(state, &p);
    state->scopes.Truncate(depth);
    *position = p;
    return true;
}
