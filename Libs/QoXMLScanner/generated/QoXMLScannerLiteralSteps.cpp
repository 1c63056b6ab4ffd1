/*
 * Matches the pieces that declarations share: quoted system and public literals, the letters of a
 * keyword, the separator between tokens and the skip to the next delimiter. The matchers look
 * ahead from the caller's position and move it only over what they have accepted, so after a
 * failure the position is still inside the matched part. Both literal kinds run through one loop
 * that differs only in the character test, the expected tokens and the event. Results travel
 * through the shared scanner state, as the last match, the scope stack and the failure record, so
 * the order of these updates matters to the handlers.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace QoXMLScannerSteps
{
namespace
{
// These numbers are row numbers of the production tables, so they have to change together with the
// rows there.
constexpr int32_t SystemLiteral = 30;
constexpr int32_t PEReference = 61;
constexpr int32_t PubidLiteral = 66;

// The first number of each pair is the production that PopExpectedTokens is given when the literal
// closes.
const int32_t scopeSystemLiteral[] = {SystemLiteral, 0};
const int32_t scopePubidLiteral[] = {PubidLiteral, 0};

// Each list has to finish with End, because it is handed on as a bare pointer without a length.
const int32_t expectQuotOrChar[] = {33, 74, End};  // '"', [^"]
const int32_t expectAposOrChar[] = {34, 75, End};  // "'", [^']
const int32_t expectQuotOnly[] = {33, End};        // '"' (a refused character inside "...")
const int32_t expectAposOrPubid[] = {34, 76, End}; // "'", PubidChar - "'"

// The token of one letter of "PUBLIC", "SYSTEM", "NOTATION" and the other declaration keywords.
const int32_t* KeywordLetterToken(char16_t letter)
{
    // Static, because the returned pointer outlives the call: the failure record keeps a pointer
    // to the list, not a copy. The rows follow the order of the cases below, so a new letter needs
    // a row and a case with the same index.
    static const int32_t tokens[][2] = {
        {46, End},  {65, End},  {30, End}, {12, End}, {47, End}, {108, End}, {119, End},
        {69, End},  {109, End}, {67, End}, {70, End}, {66, End}, {22, End},  {44, End},
        {113, End}, {103, End}, {64, End}, {38, End}, {63, End}, {112, End}, {42, End},
    };
    // For example, the 'U' of "PUBLIC" selects row 18, whose list is token 63 followed by End.
    switch (letter)
    {
    case u'A':
        return tokens[0];
    case u'B':
        return tokens[1];
    case u'C':
        return tokens[2];
    case u'D':
        return tokens[3];
    case u'E':
        return tokens[4];
    case u'F':
        return tokens[5];
    case u'G':
        return tokens[6];
    case u'I':
        return tokens[7];
    case u'K':
        return tokens[8];
    case u'L':
        return tokens[9];
    case u'M':
        return tokens[10];
    case u'N':
        return tokens[11];
    case u'O':
        return tokens[12];
    case u'P':
        return tokens[13];
    case u'Q':
        return tokens[14];
    case u'R':
        return tokens[15];
    case u'S':
        return tokens[16];
    case u'T':
        return tokens[17];
    case u'U':
        return tokens[18];
    case u'X':
        return tokens[19];
    case u'Y':
        return tokens[20];
    default:
        // H, J, V, W, Z and everything that is not an upper-case letter have no row. The null
        // result means a failure without an expected-token list, so a new keyword with one of
        // these letters would fail without naming it.
        return nullptr;
    }
}

// Walks a local position q from the opening quote to the next quote of the same kind and hands it
// to p only once the literal is complete. With "ab" opening at 10, q passes 11 and 12 and stops at
// 13; p becomes 13 and the last match covers 10 to 13, both quotes included. An empty literal is
// accepted, since the first character looked at may already be the closing quote.
bool LiteralAt(uint64_t& p, QoXMLScannerState* state, bool system, int32_t noQuoteProduction,
               const int32_t* noQuoteTokens, const char16_t* unit)
{
    const char16_t quote = state->CharAt(p);
    // This failure comes before the literal's scope is opened, so it belongs to the caller's
    // production and p has not moved.
    if (quote != u'"' && quote != u'\'')
        return Fail(state, p, noQuoteProduction, noQuoteTokens, unit, __LINE__);
    const int32_t production = system ? SystemLiteral : PubidLiteral;
    state->PushExpectedTokens(p, system ? scopeSystemLiteral : scopePubidLiteral);
    const uint64_t open = p;
    // On a refused character p still stands on the opening quote, while the failure is placed at
    // q.
    uint64_t q = p + 1;
    for (;;)
    {
        const char16_t c = state->CharAt(q);
        // The closing quote is tested before the character class. In a public literal this order
        // matters: an apostrophe is data between double quotes but ends a literal that an
        // apostrophe opened. The loop has no other exit than this quote or a refused character.
        if (c == quote)
            break;
        bool accepted;
        // The quote kind picks the test, because the other quote character may appear inside the
        // literal.
        if (system)
            accepted = quote == u'"' ? QoXMLScanner_IsSystemLiteralCharQuot(&q, state)
                                     : QoXMLScanner_IsSystemLiteralCharApos(&q, state);
        else
            accepted = quote == u'"' ? IsPubidUnit(c) : QoXMLScanner_IsPubidCharApos(&q, state);
        if (!accepted)
        {
            // The list has to agree with the test chosen above, so the same two conditions select
            // it.
            const int32_t* tokens = system ? (quote == u'"' ? expectQuotOrChar : expectAposOrChar)
                                           : (quote == u'"' ? expectQuotOnly : expectAposOrPubid);
            return Fail(state, q, production, tokens, unit, __LINE__);
        }
        ++q;
    }
    // The order counts from here on: p and the last match are set before the event, so a handler
    // sees the finished literal, and the scope is closed after it, so the literal's scope is still
    // open while the handler runs.
    p = q;
    state->SetLastMatch(production, open, q);
    if (system)
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnSystemLiteral>(state, &p);
    else
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPubidLiteral>(state, &p);
    state->PopExpectedTokens(production);
    return true;
}
} // namespace

// The extern declarations in the header give these arrays external linkage. A const array at
// namespace scope is otherwise local to its source unit, and the declaration productions could not
// link to it.
const int32_t expectQuote[] = {33, 34, End};
const int32_t expectGreater[] = {10, End};
const int32_t expectGreaterOrS[] = {10, 5, End};
const int32_t expectPublicSystem[] = {53, 54, End};
const int32_t expectS[] = {5, End};

bool IsPubidUnit(char16_t c)
{
    // The class for apostrophe-quoted literals leaves out the apostrophe, so it is added back here
    // for text between double quotes.
    return c == u'\'' || QoXMLScanner_IsPubidUnitApos(c);
}

bool SystemLiteralAt(uint64_t& p, QoXMLScannerState* state, int32_t noQuoteProduction,
                     const int32_t* noQuoteTokens, const char16_t* unit)
{
    return LiteralAt(p, state, true, noQuoteProduction, noQuoteTokens, unit);
}

bool PubidLiteralAt(uint64_t& p, QoXMLScannerState* state, int32_t noQuoteProduction,
                    const int32_t* noQuoteTokens, const char16_t* unit)
{
    return LiteralAt(p, state, false, noQuoteProduction, noQuoteTokens, unit);
}

// Looks one character ahead each time, so after a mismatch p stays on the last letter that
// matched. With p at 4 and "SYSTAM" in the text from 5, S, Y, S and T move p to 8, and the failure
// is placed at 9 with the list for 'E'. The line comes from the caller, so failures at different
// call sites can be told apart although they all arise here. An empty keyword succeeds without
// moving p.
bool MatchKeywordLetters(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                         const char16_t* unit, uint64_t line)
{
    for (const char16_t* k = keyword; *k != 0; ++k)
    {
        if (state->CharAt(p + 1) != *k)
            return Fail(state, p + 1, production, KeywordLetterToken(*k), unit, line);
        ++p;
    }
    return true;
}

bool DeclarationSeparator(uint64_t& p, QoXMLScannerState* state, bool& referenceTaken)
{
    // The scan runs on a copy, so a failure leaves both p and referenceTaken as the caller had
    // them.
    uint64_t q = p + 1;
    if (!QoXMLScanner_SOrPEReference(&q, state))
        return false;
    // The reference leaves its own match (61, '%', ';'); one from before the separator starts earlier.
    referenceTaken =
        state->lastMatch.production == PEReference && state->lastMatch.start > p && state->lastMatch.end <= q;
    // With p at 20 and "%a;" at 21 to 23, the last match is (61, 21, 23). It starts after p and
    // ends no later than q, so it counts as taken, even if white space carries q further. Clearing
    // only the production number leaves the match's positions as they were.
    if (referenceTaken)
        state->lastMatch.production = 0;
    p = q;
    return true;
}

void SkipToMarkupDelimiter(uint64_t& p, QoXMLScannerState* state)
{
    // Neither branch reports a result; the caller has to look at the character under p to learn
    // whether it reached a delimiter or the end.
    if (state->builder != nullptr)
        state->builder->SkipToMarkupBoundary(state, &p);
    else
        QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(state->buffer.GetPointer(), &p);
}
} // namespace QoXMLScannerSteps
