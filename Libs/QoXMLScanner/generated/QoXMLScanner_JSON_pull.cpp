/*
 * Scans a JSON text in single steps, so that the caller and not the call stack keeps track of
 * nesting. The prolog takes the root bracket. The caller then runs the first-item or first-member
 * step and repeats the matching next step until a closing bracket is taken. When a step takes a
 * nested opening bracket, the caller goes on with the first step of that inner container. Steps
 * work on a copy of the position inside a scope of their own, and report through builder events,
 * the last match and the failure record.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_pull.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerJSONTokens.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t Null = 109;
constexpr int32_t Key = 115;
constexpr int32_t ObjectMembers = 117;
constexpr int32_t Value = 118;
constexpr int32_t ArrayItems = 121;
constexpr int32_t Boolean = 130;

using namespace QoXMLScannerJSONTokens;

constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_JSON_pull";

// Each list ends with End and names what could have stood at the failing position. The variants
// with TokS serve places where no white space has been taken yet, so that it is still a possible
// continuation.
const int32_t expectRootS[] = {TokOpenBracket, TokOpenBrace, TokS, End};
const int32_t expectRoot[] = {TokOpenBracket, TokOpenBrace, End};
const int32_t expectFirstItem[] = {TokQuote, TokOpenBracket, TokCloseBracket, TokFalse, TokNull,
                                   TokTrue,  TokOpenBrace,   TokValue,        End};
const int32_t expectCommaBracket[] = {TokComma, TokCloseBracket, End};
const int32_t expectValueS[] = {TokQuote,     TokOpenBracket, TokFalse, TokNull, TokTrue,
                                TokOpenBrace, TokValue,       TokS,     End};
const int32_t expectValue[] = {TokQuote, TokOpenBracket, TokFalse, TokNull,
                               TokTrue,  TokOpenBrace,   TokValue, End};
const int32_t expectQuoteBrace[] = {TokQuote, TokCloseBrace, End};
const int32_t expectCommaBrace[] = {TokComma, TokCloseBrace, End};
const int32_t expectQuoteS[] = {TokQuote, TokS, End};
const int32_t expectQuote[] = {TokQuote, End};
const int32_t expectString[] = {TokString, End};
const int32_t expectColonS[] = {TokColon, TokS, End};
const int32_t expectColon[] = {TokColon, End};
const int32_t expectTrue[] = {TokTrue, End};
const int32_t expectFalse[] = {TokFalse, End};
const int32_t expectNull[] = {TokNull, End};
const int32_t expectS[] = {TokS, End};
const int32_t expectNothing[] = {End};

// The result is false in every case, so a caller can record a mismatch and leave in one return
// statement. The line is the caller's own, which keeps the places of failure apart.
bool Fail(QoXMLScannerState* state, uint64_t position, int32_t production, const int32_t* tokens,
          uint64_t line)
{
    state->OfferFailure(position, production, tokens, unit, line);
    return false;
}

// White space from p; p ends on the first character after it. False when there was none.
bool SkipSpace(uint64_t& p, QoXMLScannerState* state)
{
    // QoXMLScanner_S leaves q on the last white space character, hence the added one: with two
    // spaces at 0 and 1, q ends at 1 and p becomes 2. Without white space p is untouched.
    uint64_t q = p;
    if (!QoXMLScanner_S(&q, state))
        return false;
    p = q + 1;
    return true;
}

// The record of what may follow a step's end: white space, unless the step ended after some.
void OfferEnd(QoXMLScannerState* state, uint64_t p, bool afterSpace)
{
    state->OfferFailure(p, 0, afterSpace ? expectNothing : expectS, unit, __LINE__);
}

// Compares unit by unit and moves p only after the whole word has matched. A mismatch is recorded
// at the unit that differs: "trux" at 10 fails at 13, with the whole word as the expected token.
// What follows the word is not looked at, so "nullx" passes here and the x is left to the next
// step.
bool Word(uint64_t& p, QoXMLScannerState* state, const char16_t* word, int32_t production,
          const int32_t* tokens)
{
    uint64_t q = p;
    for (const char16_t* w = word; *w != 0; ++w, ++q)
        if (state->CharAt(q) != *w)
            return Fail(state, q, production, tokens, __LINE__);
    p = q;
    return true;
}

// An opening bracket and the white space after it; p ends after them.
template <void (QoXMLScannerXMLBuilder::*Event)(QoXMLScannerState*, uint64_t*)>
void Container(uint64_t& p, QoXMLScannerState* state, int32_t production)
{
    // The event is raised once for the bracket alone and once more if white space follows, with
    // the match extended over it. For a bracket at 0 and spaces at 1 and 2 the matches are 0 to 0
    // and 0 to 2, and p ends at 3. The last match is set before each raise, so it is current while
    // the handler runs.
    const uint64_t open = p;
    uint64_t at = p;
    state->SetLastMatch(production, open, open);
    QoXMLScannerRaise<Event>(state, &at);
    // Counted from open and not from at, because the event was given the address of at and may
    // have changed it.
    p = open + 1;
    if (SkipSpace(p, state))
    {
        at = p - 1;
        state->SetLastMatch(production, open, at);
        QoXMLScannerRaise<Event>(state, &at);
    }
}

// A string from its opening quote at p; p ends after the closing quote.
bool QuotedString(uint64_t& p, QoXMLScannerState* state)
{
    // The content scanner leaves q on the last unit of the content, so the closing quote is looked
    // for one further. For "abc" with its opening quote at 4, q goes from 5 to 7, the closing
    // quote is at 8 and p ends at 9. The recorded match includes both quotes.
    const uint64_t open = p;
    uint64_t q = p + 1;
    if (!QoXMLScanner_string(&q, state))
        return Fail(state, open + 1, Key, expectString, __LINE__);
    ++q;
    if (state->CharAt(q) != u'"')
        return Fail(state, q, Key, expectQuote, __LINE__);
    state->SetLastMatch(Key, open, q);
    p = q + 1;
    return true;
}

// One value (118) at p; p ends after it. A value that cannot begin here fails with the production
// and tokens given.
bool PullValue(uint64_t& p, QoXMLScannerState* state, int32_t production, const int32_t* tokens)
{
    // The value is scanned on q while p keeps the start, so p stays unchanged on every failure.
    // The production and tokens passed in let the caller say what else was possible at this place.
    const uint64_t start = p;
    uint64_t q = p;
    // A keyword is chosen by its first two characters, as the value production chooses it.
    char16_t choice = state->CharAt(p);
    // A wrong second character clears the choice and leads to the default branch. So "tx" fails at
    // the t as something that is no value, while "trx" goes on to Word and fails at the x as a
    // broken "true".
    if ((choice == u't' && state->CharAt(p + 1) != u'r') ||
        (choice == u'f' && state->CharAt(p + 1) != u'a') || (choice == u'n' && state->CharAt(p + 1) != u'u'))
        choice = 0;
    switch (choice)
    {
    case u'"':
        if (!QuotedString(q, state))
            return false;
        break;
    case u't':
    case u'f':
    {
        const bool isTrue = state->CharAt(p) == u't';
        if (!Word(q, state, isTrue ? u"true" : u"false", Boolean, isTrue ? expectTrue : expectFalse))
            return false;
        // The event gets a copy of the end position, so q stays right whatever the handler writes
        // to it. For "true" at 5, q is 9 and last is 8.
        uint64_t last = q - 1;
        state->SetLastMatch(Boolean, start, last);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnJSONBoolean>(state, &last);
        break;
    }
    case u'n':
    {
        if (!Word(q, state, u"null", Null, expectNull))
            return false;
        uint64_t last = q - 1;
        state->SetLastMatch(Null, start, last);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnJSONNull>(state, &last);
        break;
    }
    case u'{':
        // q now stands on the first member or on the closing brace, which is where the
        // first-member step has to start.
        Container<&QoXMLScannerXMLBuilder::OnJSONObjectMembers>(q, state, ObjectMembers);
        break;
    case u'[':
        Container<&QoXMLScannerXMLBuilder::OnJSONArrayItems>(q, state, ArrayItems);
        break;
    default:
    {
        const char16_t c = state->CharAt(p);
        if (c != u'-' && (c < u'0' || c > u'9'))
            return Fail(state, p, production, tokens, __LINE__);
        if (!QoXMLScanner_number(&q, state))
            return Fail(state, q, production, tokens, __LINE__); // where the number broke
        // The number scanner ends on the last character of the number. Unlike for the keywords, no
        // event is raised here for a number or a string.
        ++q;
        break;
    }
    }
    // Both ends are inclusive. For a container the match covers just the opening bracket and the
    // white space after it.
    state->SetLastMatch(Value, start, q - 1);
    p = q;
    return true;
}

// A member from its key's opening quote: key, ':', value, white space; p ends after it.
bool Member(uint64_t& p, QoXMLScannerState* state, int32_t production)
{
    // For a key "a", a colon, a space and the value 1, starting at 0, q is 3 after the key, 4
    // after the colon, 5 after the space and 6 after the value. If the value opens a container, p
    // ends inside that container.
    uint64_t q = p;
    if (!QuotedString(q, state))
        return false;
    const bool spaceBeforeColon = SkipSpace(q, state);
    if (state->CharAt(q) != u':')
        return Fail(state, q, production, spaceBeforeColon ? expectColon : expectColonS, __LINE__);
    ++q;
    const bool spaceAfterColon = SkipSpace(q, state);
    // After white space only a value can follow, so the failure is put down to the value
    // production. Without it white space was possible too, so the failure belongs to the calling
    // step and the list includes TokS.
    if (!PullValue(q, state, spaceAfterColon ? Value : production,
                   spaceAfterColon ? expectValue : expectValueS))
        return false;
    OfferEnd(state, q, SkipSpace(q, state));
    p = q;
    return true;
}

// The closing bracket at p and the white space after it; p ends after them.
bool Close(uint64_t& p, QoXMLScannerState* state)
{
    // The bracket is not checked here: callers have already seen it at p. No event is raised for
    // it, and the constant true lets a step return the call directly.
    ++p;
    OfferEnd(state, p, SkipSpace(p, state));
    return true;
}

// Runs a step body with its own scope; the position moves only on success.
template <class Body>
bool RunStep(uint64_t* position, QoXMLScannerState* state, int32_t production, Body body)
{
    // The depth is taken before the push and restored on both outcomes, so scopes that the body
    // leaves behind on a failure are removed as well.
    const size_t depth = state->scopes.Size();
    const int32_t scope[] = {production, production, 0};
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position;
    const bool matched = body(p);
    if (matched)
        *position = p;
    state->scopes.Truncate(depth);
    return matched;
}
} // namespace

// Only an array or object is accepted as root: a bare 12 fails at its first character.
bool QoXMLScanner_JSON_prolog(uint64_t* position, QoXMLScannerState* state)
{
    return RunStep(position, state, 116,
                   [state](uint64_t& p)
                   {
                       const bool space = SkipSpace(p, state);
                       const char16_t c = state->CharAt(p);
                       if (c == u'[')
                           Container<&QoXMLScannerXMLBuilder::OnJSONArrayItems>(p, state, ArrayItems);
                       else if (c == u'{')
                           Container<&QoXMLScannerXMLBuilder::OnJSONObjectMembers>(p, state, ObjectMembers);
                       else
                           return Fail(state, p, 116, space ? expectRoot : expectRootS, __LINE__);
                       return true;
                   });
}

// An item and the closing bracket both give true, so the caller has to tell them apart itself, for
// instance by the character at the position before the call. White space is not skipped at the
// start, since the step before has already taken it.
bool QoXMLScanner_JSON_First_Value_pull(uint64_t* position, QoXMLScannerState* state)
{
    return RunStep(position, state, 108,
                   [state](uint64_t& p)
                   {
                       if (state->CharAt(p) == u']')
                           return Close(p, state);
                       if (!PullValue(p, state, 108, expectFirstItem))
                           return false;
                       OfferEnd(state, p, SkipSpace(p, state));
                       return true;
                   });
}

// A comma commits the step to a value, so in "[1,]" the bracket after the comma is a failure and
// does not close the array.
bool QoXMLScanner_JSON_Next_Value_pull(uint64_t* position, QoXMLScannerState* state)
{
    return RunStep(position, state, 123,
                   [state](uint64_t& p)
                   {
                       const char16_t c = state->CharAt(p);
                       if (c == u']')
                           return Close(p, state);
                       if (c != u',')
                           return Fail(state, p, 123, expectCommaBracket, __LINE__);
                       ++p;
                       const bool space = SkipSpace(p, state);
                       if (!PullValue(p, state, Value, space ? expectValue : expectValueS))
                           return false;
                       OfferEnd(state, p, SkipSpace(p, state));
                       return true;
                   });
}

// A brace right away closes an empty object; a comma is not accepted before the first member.
bool QoXMLScanner_JSON_First_KeyValue_pull(uint64_t* position, QoXMLScannerState* state)
{
    return RunStep(position, state, 113,
                   [state](uint64_t& p)
                   {
                       const char16_t c = state->CharAt(p);
                       if (c == u'}')
                           return Close(p, state);
                       if (c != u'"')
                           return Fail(state, p, 113, expectQuoteBrace, __LINE__);
                       return Member(p, state, 113);
                   });
}

bool QoXMLScanner_JSON_Next_KeyValue_pull(uint64_t* position, QoXMLScannerState* state)
{
    return RunStep(position, state, 110,
                   [state](uint64_t& p)
                   {
                       const char16_t c = state->CharAt(p);
                       if (c == u'}')
                           return Close(p, state);
                       if (c != u',')
                           return Fail(state, p, 110, expectCommaBrace, __LINE__);
                       ++p;
                       const bool space = SkipSpace(p, state);
                       // As with array items, a comma rules out the closing brace: after it only a
                       // key may come, with or without white space before it.
                       if (state->CharAt(p) != u'"')
                           return space ? Fail(state, p, Key, expectQuote, __LINE__)
                                        : Fail(state, p, 110, expectQuoteS, __LINE__);
                       return Member(p, state, 110);
                   });
}

// value_pull (118): one value, a container only up to its opening bracket and the white space after
// it; the position is left on the last character taken.
bool QoXMLScanner_JSON_Value_pull(uint64_t* position, QoXMLScannerState* state)
{
    // Does without RunStep, since its scope list differs and the position must end on the last
    // character taken, one before p.
    static const int32_t scope[] = {Value, 0};
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position;
    const bool matched = PullValue(p, state, Value, expectValue);
    state->scopes.Truncate(depth);
    if (!matched)
        return false;
    state->OfferFailure(p, 0, expectNothing, unit, __LINE__);
    *position = p - 1;
    return true;
}
