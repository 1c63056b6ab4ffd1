/*
 * Matches single JSON productions on their own, each from its first character to its last. The
 * small Row helpers do the shared work: RowScope holds the expected-token scope, RowWord and
 * RowSpace advance a local p, and RowFail or RowSucceed closes the attempt. Because p is local,
 * *position stays as it was on failure. Values and the insides of objects and arrays are left to
 * the matchers in QoXMLScanner_JSON_Value.h.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Rows.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerJSONTokens.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerJSONRowsDetail
{
// These numbers go into the scope lists, failure records and last-match entries, and equal the
// ones noted beside the declarations in the header.
constexpr int32_t Null = 109;
constexpr int32_t ArrayEpilog = 111;
constexpr int32_t Array = 112;
constexpr int32_t NextValue = 114;
constexpr int32_t String = 115;
constexpr int32_t ObjectProlog = 117;
constexpr int32_t Epilog = 119;
constexpr int32_t Object = 120;
constexpr int32_t ArrayProlog = 121;
constexpr int32_t KeyValue = 127;
constexpr int32_t ValueSpace = 128;
constexpr int32_t HexDigits = 129;
constexpr int32_t Boolean = 130;
constexpr int32_t ObjectEpilog = 131;

using namespace QoXMLScannerJSONTokens;

constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Rows";

const int32_t expectTrueFalse[] = {TokTrue, TokFalse, End};
const int32_t expectTrue[] = {TokTrue, End};
const int32_t expectFalse[] = {TokFalse, End};
const int32_t expectNull[] = {TokNull, End};
const int32_t expectQuote[] = {TokQuote, End};
const int32_t expectString[] = {TokString, End};
const int32_t expectOpenBrace[] = {TokOpenBrace, End};
const int32_t expectOpenBracket[] = {TokOpenBracket, End};
const int32_t expectCloseBrace[] = {TokCloseBrace, End};
const int32_t expectCloseBracket[] = {TokCloseBracket, End};
const int32_t expectComma[] = {TokComma, End};
const int32_t expectColonS[] = {TokColon, TokS, End};
const int32_t expectColon[] = {TokColon, End};
const int32_t expectValueS[] = {TokValue, TokS, End};
const int32_t expectValue[] = {TokValue, End};
const int32_t expectS[] = {TokS, End};
const int32_t nothing[] = {End};

// The production's own scope for the length of a call; the stack is cut back however it ends.
class RowScope
{
public:
    // depth is read before the push, so the destructor removes this list and anything still
    // stacked above it.
    RowScope(QoXMLScannerState* state, uint64_t position, const int32_t* list)
        : state(state), depth(state->scopes.Size())
    {
        state->PushExpectedTokens(position, list);
    }
    ~RowScope() { state->scopes.Truncate(depth); }
    // A copy would cut the stack back a second time, perhaps below scopes opened since.
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

private:
    QoXMLScannerState* state;
    size_t depth;
};

bool RowFail(QoXMLScannerState* state, uint64_t position, int32_t production, const int32_t* tokens,
             uint64_t line)
{
    // The result is false in all cases, so a caller can record the failure and leave in one return
    // statement.
    state->OfferFailure(position, production, tokens, unit, line);
    return false;
}

// Optional white space after p; p ends on its last unit. Whether there was any.
bool RowSpace(uint64_t& p, QoXMLScannerState* state)
{
    // Trying on q leaves p where it was when no white space follows; callers rely on that to read
    // the next character at p + 1.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return false;
    p = q;
    return true;
}

// The end of a success: the position after the text, naming the production that white space there
// would still have belonged to.
void RowSucceed(QoXMLScannerState* state, uint64_t* position, uint64_t last, int32_t production,
                uint64_t start, int32_t spaceProduction)
{
    // A spaceProduction of 0 means white space is not offered here, and the record then lists no
    // tokens. A prolog that read "{" at 4 with no blank records white space at 5 under its own
    // number.
    state->OfferFailure(last + 1, spaceProduction, spaceProduction != 0 ? expectS : nothing, unit, __LINE__);
    state->SetLastMatch(production, start, last);
    *position = last;
}

// A keyword letter by letter; failures name the production at the first wrong letter.
bool RowWord(uint64_t& p, QoXMLScannerState* state, const char16_t* word, int32_t production,
             const int32_t* tokens)
{
    // For u"null" at 10, the text "nulx" fails at 13 and leaves p at 10, while "null" leaves q at
    // 14 and so p at 13.
    uint64_t q = p;
    for (const char16_t* w = word; *w != 0; ++w, ++q)
        if (state->CharAt(q) != *w)
            return RowFail(state, q, production, tokens, __LINE__);
    p = q - 1;
    return true;
}

// '{' or '[' and the white space after it, with the opened event after each; p ends on the last.
template <void (QoXMLScannerXMLBuilder::*Event)(QoXMLScannerState*, uint64_t*)>
bool RowProlog(uint64_t* position, QoXMLScannerState* state, int32_t production, char16_t bracket,
               const int32_t* tokens)
{
    static const int32_t objectScope[] = {ObjectProlog, 0};
    static const int32_t arrayScope[] = {ArrayProlog, 0};
    const uint64_t open = *position;
    // The scope list follows the production number, so a caller must pass ObjectProlog or
    // ArrayProlog together with the fitting bracket.
    const RowScope scope(state, open, production == ObjectProlog ? objectScope : arrayScope);
    if (state->CharAt(open) != bracket)
        return RowFail(state, open, production, tokens, __LINE__);
    uint64_t p = open;
    // The last match is set before the event, so the handler finds the bracket's own range in the
    // state.
    state->SetLastMatch(production, open, open);
    QoXMLScannerRaise<Event>(state, &p);
    const bool space = RowSpace(p, state);
    if (space)
    {
        // With white space the same event is raised a second time, now with the range widened to
        // the last blank. A handler must therefore accept two calls for one bracket.
        state->SetLastMatch(production, open, p);
        QoXMLScannerRaise<Event>(state, &p);
    }
    RowSucceed(state, position, p, production, open, space ? 0 : production);
    return true;
}

// One closing character.
bool RowEpilog(uint64_t* position, QoXMLScannerState* state, int32_t production, char16_t closing,
               const int32_t* tokens)
{
    const uint64_t at = *position;
    // This helper opens no scope of its own, and its failure is recorded under production 0, not
    // under the epilog's number.
    if (state->CharAt(at) != closing)
        return RowFail(state, at, 0, tokens, __LINE__);
    RowSucceed(state, position, at, production, at, 0);
    return true;
}
} // namespace QoXMLScannerJSONRowsDetail

bool QoXMLScanner_JSON_Null(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {Null, 0};
    // The guard needs a name: an unnamed temporary would be destroyed at once and take the scope
    // with it.
    const RowScope guard(state, *position, scope);
    uint64_t p = *position;
    if (!RowWord(p, state, u"null", Null, expectNull))
        return false;
    const uint64_t start = *position;
    // RowSucceed sets the same range again, but only after the event; the handler needs it now.
    state->SetLastMatch(Null, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnJSONNull>(state, &p);
    RowSucceed(state, position, p, Null, start, 0);
    return true;
}

bool QoXMLScanner_JSON_Boolean(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {Boolean, 0};
    const RowScope guard(state, *position, scope);
    uint64_t p = *position;
    const char16_t first = state->CharAt(p);
    // Both words are listed only while neither has begun. Once the first letter fits, just that
    // word is expected: "fast" fails at its third letter with "false" as the token.
    if (first != u't' && first != u'f')
        return RowFail(state, p, Boolean, expectTrueFalse, __LINE__);
    if (!RowWord(p, state, first == u't' ? u"true" : u"false", Boolean,
                 first == u't' ? expectTrue : expectFalse))
        return false;
    const uint64_t start = *position;
    state->SetLastMatch(Boolean, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnJSONBoolean>(state, &p);
    RowSucceed(state, position, p, Boolean, start, 0);
    return true;
}

bool QoXMLScanner_JSON_String(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {String, 0};
    const uint64_t open = *position;
    const RowScope guard(state, open, scope);
    if (state->CharAt(open) != u'"')
        return RowFail(state, open, String, expectQuote, __LINE__);
    uint64_t q = open + 1;
    // The content matcher fails only on a bad escape, which has already offered its own record;
    // this one is placed at the start of the content.
    if (!QoXMLScanner_string(&q, state))
        return RowFail(state, open + 1, String, expectString, __LINE__);
    // The content ends on its last character, or on the opening quote when empty, so one step
    // reaches the closing quote in both cases. For "" at 5, q starts at 6, comes back as 5 and
    // steps to 6.
    ++q;
    // Content also stops at a unit below 0x20, and such a string is turned down here.
    if (state->CharAt(q) != u'"')
        return RowFail(state, q, String, expectQuote, __LINE__);
    RowSucceed(state, position, q, String, open, 0);
    return true;
}

bool QoXMLScanner_JSON_4HexDigits(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {HexDigits, 0};
    const uint64_t start = *position;
    const RowScope guard(state, start, scope);
    // Exactly four units are read and the first that is not a hex digit is the one reported. From
    // 20 the loop covers 20 to 23, and a match ends at 23.
    for (uint64_t p = start; p < start + 4; ++p)
    {
        const char16_t c = state->CharAt(p);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return RowFail(state, p, HexDigits, expectString, __LINE__);
    }
    RowSucceed(state, position, start + 3, HexDigits, start, 0);
    return true;
}

bool QoXMLScanner_JSON_Object_prolog(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    // The event is a template argument, so the object and array prologs share one body and differ
    // in event, number, bracket and token list.
    return RowProlog<&QoXMLScannerXMLBuilder::OnJSONObjectMembers>(position, state, ObjectProlog, u'{',
                                                                   expectOpenBrace);
}

bool QoXMLScanner_JSON_Array_prolog(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    return RowProlog<&QoXMLScannerXMLBuilder::OnJSONArrayItems>(position, state, ArrayProlog, u'[',
                                                                expectOpenBracket);
}

bool QoXMLScanner_JSON_Object_epilog(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    return RowEpilog(position, state, ObjectEpilog, u'}', expectCloseBrace);
}

bool QoXMLScanner_JSON_Array_epilog(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    return RowEpilog(position, state, ArrayEpilog, u']', expectCloseBracket);
}

bool QoXMLScanner_JSON_epilog(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    // Optional white space: an empty match ends one before its start.
    const uint64_t start = *position;
    // RowSpace looks at p + 1, so p begins one below start. With start at 7 and no white space the
    // result is 6 and the record goes at 7; this production cannot fail.
    uint64_t p = start - 1;
    RowSpace(p, state);
    RowSucceed(state, position, p, Epilog, start, 0);
    return true;
}

bool QoXMLScanner_JSON_Object(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {Object, 0};
    const uint64_t open = *position;
    const RowScope guard(state, open, scope);
    if (state->CharAt(open) != u'{')
        return RowFail(state, open, Object, expectOpenBrace, __LINE__);
    // The guard lives through the body call, just as it does for nested containers in
    // QoXMLScanner_JSON_Value.
    const QoXMLScannerRecursionGuard recursion(state, open);
    uint64_t p = open;
    // Passing false suppresses OnJSONObjectStart; the member and end events still go out. The last
    // argument is the production named if neither a quote, a brace nor white space follows the
    // '{'.
    if (!QoXMLScanner_JSON_ObjectBody(&p, state, false, Object))
        return false;
    RowSucceed(state, position, p, Object, open, 0);
    return true;
}

bool QoXMLScanner_JSON_Array(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {Array, 0};
    const uint64_t open = *position;
    const RowScope guard(state, open, scope);
    if (state->CharAt(open) != u'[')
        return RowFail(state, open, Array, expectOpenBracket, __LINE__);
    const QoXMLScannerRecursionGuard recursion(state, open);
    uint64_t p = open;
    // False suppresses OnJSONArrayStart here too, while the item and end events remain.
    if (!QoXMLScanner_JSON_ArrayBody(&p, state, false))
        return false;
    RowSucceed(state, position, p, Array, open, 0);
    return true;
}

bool QoXMLScanner_JSON_Value_space(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {ValueSpace, 0};
    const uint64_t start = *position;
    const RowScope guard(state, start, scope);
    uint64_t p = start;
    // Nothing is recorded here, because QoXMLScanner_JSON_Value offers a failure of its own before
    // it returns false.
    if (!QoXMLScanner_JSON_Value(&p, state))
        return false;
    const bool space = RowSpace(p, state);
    // Once trailing white space has been taken no more is offered; otherwise the record after the
    // value still lists it.
    RowSucceed(state, position, p, ValueSpace, start, space ? 0 : ValueSpace);
    return true;
}

bool QoXMLScanner_JSON_KeyValue(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {KeyValue, 0};
    const uint64_t start = *position;
    const RowScope guard(state, start, scope);
    uint64_t p = start;
    if (!QoXMLScanner_JSON_String(&p, state))
        return false;
    const bool spaceBeforeColon = RowSpace(p, state);
    // p is on the closing quote or on the last blank after it, so one step reaches the expected
    // colon in both cases.
    if (state->CharAt(++p) != u':')
        return RowFail(state, p, KeyValue, spaceBeforeColon ? expectColon : expectColonS, __LINE__);
    const bool spaceAfterColon = RowSpace(p, state);
    const uint64_t valueStart = ++p;
    // A missing value is reported where it should begin. After white space it counts against
    // ValueSpace, otherwise against KeyValue with white space listed too. In "a":1 from 0 the
    // colon is at 3, and valueStart and the end are both 4.
    if (!QoXMLScanner_JSON_Value_space(&p, state))
        return RowFail(state, valueStart, spaceAfterColon ? ValueSpace : KeyValue,
                       spaceAfterColon ? expectValue : expectValueS, __LINE__);
    // This comes after the nested matchers, so the last match ends up naming the whole member
    // instead of its value.
    RowSucceed(state, position, p, KeyValue, start, 0);
    return true;
}

bool QoXMLScanner_JSON_Next_Value(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerJSONRowsDetail;
    static const int32_t scope[] = {NextValue, 0};
    const uint64_t comma = *position;
    const RowScope guard(state, comma, scope);
    if (state->CharAt(comma) != u',')
        return RowFail(state, comma, NextValue, expectComma, __LINE__);
    uint64_t p = comma;
    // For ", 5" at 8 the blank is at 9, valueStart is 10 and the match ends at 10. Whether a blank
    // was read also picks the production and tokens of a failure, as for a member's value.
    const bool space = RowSpace(p, state);
    const uint64_t valueStart = ++p;
    if (!QoXMLScanner_JSON_Value_space(&p, state))
        return RowFail(state, valueStart, space ? ValueSpace : NextValue, space ? expectValue : expectValueS,
                       __LINE__);
    RowSucceed(state, position, p, NextValue, comma, 0);
    return true;
}
