/*
 * Matches the pieces of entity declarations: separators, references, quoted values, external
 * identifiers, the notation clause and the closing '>'. A typical step opens its scope, moves p
 * over the text, sets the last match, raises its event with p on the last character, closes the
 * scope and then moves p on. The scope stack, the last match and the furthest failure live in the
 * shared state, so record and event must stay in that order. A failing step returns at once and
 * may leave scopes open and p moved. RunDeclarationForm wraps a whole declaration, truncates the
 * stack again and can recover by skipping to the declaration's end.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerEntitySteps
{
namespace
{
// The token lists are passed as bare pointers without a length, so this value has to close each of
// them.
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

// Scope lists hold production numbers and are closed by 0, unlike the token lists.
const int32_t peReferenceScope[] = {PEReference, 0};
const int32_t referenceScope[] = {Reference, 0};
const int32_t entityValueScope[] = {EntityValue, 0};
const int32_t externalIDScope[] = {ExternalID, 0};
const int32_t systemLiteralScope[] = {SystemLiteral, 0};
const int32_t pubidLiteralScope[] = {PubidLiteral, 0};
const int32_t notationScope[] = {NDataDecl, 0};

const int32_t expectPercent[] = {55, End};                   // "%"
const int32_t expectSemicolon[] = {35, End};                 // ";"
const int32_t expectQuote[] = {33, 34, End};                 // '"', "'"
const int32_t expectKeyword[] = {53, 54, End};               // "PUBLIC", "SYSTEM"
const int32_t expectValueCharQuot[] = {33, 55, 15, 83, End}; // '"', "%", "&", [^%&"]
const int32_t expectValueCharApos[] = {34, 55, 15, 84, End}; // "'", "%", "&", [^%&']
const int32_t expectSystemCharQuot[] = {33, 74, End};        // '"', [^"]
const int32_t expectSystemCharApos[] = {34, 75, End};        // "'", [^']
const int32_t expectPubidCharQuot[] = {33, 76, End};         // '"', PubidChar
const int32_t expectPubidCharApos[] = {34, 76, End};         // "'", PubidChar - "'"
const int32_t expectEndOrBlank[] = {10, 5, End};             // ">", S
const int32_t expectEndOrNotation[] = {10, 115, End};        // ">", "NDATA"
const int32_t noTokens[] = {End};

// The token of one letter of the keywords matched here.
const int32_t* LetterToken(char16_t letter)
{
    // Static storage keeps the returned pointer valid after the call, when the failure may still
    // refer to it. Each letter has a list of its own with its own terminator, and the case labels
    // below depend on the order of the rows.
    static const int32_t tokens[][2] = {
        {46, End}, {65, End}, {30, End}, {12, End}, {47, End}, {69, End}, {67, End}, {70, End},
        {66, End}, {44, End}, {64, End}, {38, End}, {63, End}, {42, End}, {58, End}, {6, End},
    };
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
    case u'I':
        return tokens[5];
    case u'L':
        return tokens[6];
    case u'M':
        return tokens[7];
    case u'N':
        return tokens[8];
    case u'P':
        return tokens[9];
    case u'S':
        return tokens[10];
    case u'T':
        return tokens[11];
    case u'U':
        return tokens[12];
    case u'Y':
        return tokens[13];
    case u'<':
        return tokens[14]; // "<!ENTITY"
    case u'!':
        return tokens[15];
    // A letter without an entry still fails to match in MatchKeyword; the failure then just names
    // no expected token.
    default:
        return noTokens;
    }
}

// PubidChar between double quotes: every public-identifier character, the apostrophe included.
bool IsPubidCharQuot(uint64_t* position, QoXMLScannerState* state)
{
    return state->CharAt(*position) == u'\'' || QoXMLScanner_IsPubidCharApos(position, state);
}

// A system or public literal from its opening quote; p ends one past the closing quote.
bool LiteralAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, int32_t production)
{
    const uint64_t open = p;
    const char16_t quote = state->CharAt(p);
    if (quote != u'"' && quote != u'\'')
        return Fail(state, p, production, expectQuote, unit, __LINE__);
    // Any production other than SystemLiteral is handled as a public literal. The choice fixes the
    // scope, the character test, the expected tokens and the event together.
    const bool isSystem = production == SystemLiteral;
    state->PushExpectedTokens(open, isSystem ? systemLiteralScope : pubidLiteralScope);
    bool (*test)(uint64_t*, QoXMLScannerState*) =
        isSystem
            ? (quote == u'"' ? QoXMLScanner_IsSystemLiteralCharQuot : QoXMLScanner_IsSystemLiteralCharApos)
            : (quote == u'"' ? IsPubidCharQuot : QoXMLScanner_IsPubidCharApos);
    const int32_t* expected = isSystem ? (quote == u'"' ? expectSystemCharQuot : expectSystemCharApos)
                                       : (quote == u'"' ? expectPubidCharQuot : expectPubidCharApos);
    ++p;
    // The quote is compared before the character test, so an empty literal is accepted: with
    // quotes at 5 and 6 the record is 5 to 6 and p ends at 7. The loop ends only at the opening
    // kind of quote or at a character the test refuses.
    while (state->CharAt(p) != quote)
    {
        if (!test(&p, state))
            return Fail(state, p, production, expected, unit, __LINE__);
        ++p;
    }
    state->SetLastMatch(production, open, p);
    if (isSystem)
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnSystemLiteral>(state, &p);
    else
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPubidLiteral>(state, &p);
    state->PopExpectedTokens(production);
    ++p;
    return true;
}
} // namespace

// These lists stand outside the unnamed namespace because the header declares them extern. That
// declaration also gives them external linkage, which a const object at namespace scope would not
// have by default.
const int32_t expectBlank[] = {5, End};                   // S
const int32_t expectName[] = {8, End};                    // Name
const int32_t expectEnd[] = {10, End};                    // ">"
const int32_t expectDefinition[] = {33, 34, 53, 54, End}; // a quote, "PUBLIC", "SYSTEM"
const int32_t expectNameOrPercent[] = {8, 55, End};       // Name, "%"

// Returning false lets a step offer its failure and leave in one statement.
bool Fail(QoXMLScannerState* state, uint64_t position, int32_t production, const int32_t* tokens,
          const char16_t* unit, uint64_t line)
{
    state->OfferFailure(position, production, tokens, unit, line);
    return false;
}

bool MatchKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* keyword, int32_t production,
                  const char16_t* unit)
{
    // p moves along with the keyword, so on a mismatch it is left on the wrong character, and the
    // failure is offered there. With "SYSTAM" at 10 and "YSTEM" matched from 11, the failure is at
    // 14 with the token of 'E'.
    for (const char16_t* k = keyword; *k != 0; ++k, ++p)
        if (state->CharAt(p) != *k)
            return Fail(state, p, production, LetterToken(*k), unit, __LINE__);
    return true;
}

Separator TakeSeparator(uint64_t& p, QoXMLScannerState* state, bool references)
{
    const uint64_t first = p;
    // The separator is read on a copy, so p has not moved when the result is None and the caller's
    // failure lies where the white space was missing.
    uint64_t q = p;
    if (!(references ? QoXMLScanner_SOrPEReference(&q, state) : QoXMLScanner_S(&q, state)))
        return Separator::None;
    p = q + 1;
    // Only a reference inside this separator counts; the record may still hold one that ended an
    // earlier item (a reference between declarations).
    const QoXMLScannerMatch& m = state->lastMatch;
    // Both ends of the record must lie inside the separator. For a separator from 20 to 24, a
    // reference recorded from 21 to 23 counts, while one left over from 5 to 8 does not and the
    // result is Blank.
    if (references && m.production == PEReference && m.start >= first && m.end <= q)
    {
        state->lastMatch.production = 0;
        return Separator::Reference;
    }
    return Separator::Blank;
}

bool PEReferenceAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t percent = p;
    if (state->CharAt(p) != u'%')
        return Fail(state, p, PEReference, expectPercent, unit, __LINE__);
    ++p;
    // The name is read in place and leaves p on its last character, where OnName is raised. For
    // "%ab;" at 4 that is 6; the reference is then recorded as 4 to 7 and p ends at 8.
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, PEReference, expectName, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    ++p;
    if (state->CharAt(p) != u';')
        return Fail(state, p, PEReference, expectSemicolon, unit, __LINE__);
    state->SetLastMatch(PEReference, percent, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPEReference>(state, &p);
    ++p;
    return true;
}

bool EntityValueAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t open = p;
    const char16_t quote = state->CharAt(p);
    if (quote != u'"' && quote != u'\'')
        return Fail(state, p, EntityValue, expectQuote, unit, __LINE__);
    state->PushExpectedTokens(open, entityValueScope);
    bool (*test)(uint64_t*, QoXMLScannerState*) =
        quote == u'"' ? QoXMLScanner_IsEntityValueCharQuot : QoXMLScanner_IsEntityValueCharApos;
    const int32_t* expected = quote == u'"' ? expectValueCharQuot : expectValueCharApos;
    ++p;
    for (;;)
    {
        const char16_t ch = state->CharAt(p);
        if (ch == quote)
            break;
        // Each character opens the scope of either reference form in turn, whether or not it
        // starts one. For an ordinary character pushes and pops cancel out, so only the entity
        // value's scope is left on top when the character is tested.
        state->PushExpectedTokens(p, peReferenceScope);
        if (ch == u'%')
        {
            if (!PEReferenceAt(p, state, unit))
                return false;
            state->PopExpectedTokens(PEReference);
            // PEReferenceAt has already moved p past the ';', so no further step is made here,
            // unlike after the '&' form below.
            continue;
        }
        state->PopExpectedTokens(PEReference);
        state->PushExpectedTokens(p, referenceScope);
        if (ch == u'&')
        {
            const uint64_t ampersand = p;
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReferenceStart>(state, &p);
            if (!QoXMLScannerReferenceBody::ScanAfterAmpersand(p, state, unit))
                return false;
            state->SetLastMatch(Reference, ampersand, p);
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReference>(state, &p);
            state->PopExpectedTokens(Reference);
            // ScanAfterAmpersand stops on the reference's last character, which is the end of the
            // record, so p is moved on by hand. "&lt;" at 10 is recorded as 10 to 13 and reading
            // resumes at 14.
            ++p;
            continue;
        }
        state->PopExpectedTokens(Reference);
        if (!test(&p, state))
            return Fail(state, p, EntityValue, expected, unit, __LINE__);
        ++p;
    }
    state->SetLastMatch(EntityValue, open, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEntityValue>(state, &p);
    state->PopExpectedTokens(EntityValue);
    ++p;
    return true;
}

bool ExternalIDAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references,
                  ExternalIDEnd& end)
{
    const uint64_t start = p;
    const char16_t first = state->CharAt(p);
    if (first != u'P' && first != u'S')
        return Fail(state, p, ExternalID, expectKeyword, unit, __LINE__);
    state->PushExpectedTokens(start, externalIDScope);
    // The start event is raised on the first letter alone, so a misspelt keyword fails after
    // OnExternalIDStart and no OnExternalID follows.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnExternalIDStart>(state, &p);
    ++p;
    if (first == u'P')
    {
        if (!MatchKeyword(p, state, u"UBLIC", ExternalID, unit))
            return false;
        const Separator afterKeyword = TakeSeparator(p, state, references);
        if (afterKeyword == Separator::None)
            return Fail(state, p, ExternalID, expectBlank, unit, __LINE__);
        // A reference after the keyword stands for the public literal: the system literal follows.
        if (afterKeyword != Separator::Reference)
        {
            if (!LiteralAt(p, state, unit, PubidLiteral))
                return false;
            const Separator between = TakeSeparator(p, state, references);
            if (between == Separator::None)
                return Fail(state, p, ExternalID, expectBlank, unit, __LINE__);
            // p is already past the reference and the white space around it. No ExternalID record
            // is set, and the caller learns from end that the separator after the identifier has
            // been used up, which GeneralTailAt needs as blankTaken.
            if (between == Separator::Reference)
            {
                state->PopExpectedTokens(ExternalID);
                end = ExternalIDEnd::LiteralReplaced;
                return true;
            }
        }
    }
    else
    {
        if (!MatchKeyword(p, state, u"YSTEM", ExternalID, unit))
            return false;
        const Separator afterKeyword = TakeSeparator(p, state, references);
        if (afterKeyword == Separator::None)
            return Fail(state, p, ExternalID, expectBlank, unit, __LINE__);
        // The same ending as after a public literal: in "SYSTEM %s;" the reference takes the place
        // of the only literal, so there is nothing left to read.
        if (afterKeyword == Separator::Reference)
        {
            state->PopExpectedTokens(ExternalID);
            end = ExternalIDEnd::LiteralReplaced;
            return true;
        }
    }
    if (!LiteralAt(p, state, unit, SystemLiteral))
        return false;
    // LiteralAt leaves p one past the closing quote, but the record and the event need the quote
    // itself. With SYSTEM "a.b" at 10 the closing quote is at 21, so the record is 10 to 21 while
    // p stays at 22.
    uint64_t last = p - 1;
    state->SetLastMatch(ExternalID, start, last);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnExternalID>(state, &last);
    state->PopExpectedTokens(ExternalID);
    end = ExternalIDEnd::Complete;
    return true;
}

bool DeclarationEndAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references,
                      int32_t production)
{
    if (state->CharAt(p) == u'>')
        return true;
    const Separator blank = TakeSeparator(p, state, references);
    // Without a separator either '>' or white space was possible, so both are named; after a blank
    // only '>' remains.
    if (blank == Separator::None)
        return Fail(state, p, production, expectEndOrBlank, unit, __LINE__);
    if (blank == Separator::Reference)
        return Fail(state, p, 0, noTokens, unit, __LINE__);
    if (state->CharAt(p) != u'>')
        return Fail(state, p, production, expectEnd, unit, __LINE__);
    return true;
}

bool GeneralTailAt(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool references, uint64_t lt,
                   bool blankTaken)
{
    // The notation clause is recorded from the white space before it. For " NDATA gif" at 30 the
    // record is 30 to 39; when blankTaken is set that white space is already behind p, so the
    // record starts at the 'N' instead, 31 to 39.
    const uint64_t blankStart = p;
    if (!blankTaken)
    {
        if (state->CharAt(p) == u'>')
            return true;
        state->PushExpectedTokens(p, notationScope);
        const Separator blank = TakeSeparator(p, state, references);
        if (blank == Separator::None)
            return Fail(state, p, GEDecl, expectEndOrBlank, unit, __LINE__);
        if (blank == Separator::Reference)
            return Fail(state, p, 0, noTokens, unit, __LINE__);
    }
    else
    {
        state->PushExpectedTokens(p, notationScope);
    }
    const char16_t ch = state->CharAt(p);
    // White space before '>' looked like the start of a notation clause, so the scope opened for
    // it has to be closed before returning.
    if (ch == u'>')
    {
        state->PopExpectedTokens(NDataDecl);
        return true;
    }
    if (ch != u'N')
        return Fail(state, p, GEDecl, expectEndOrNotation, unit, __LINE__);
    if (!MatchKeyword(p, state, u"NDATA", NDataDecl, unit))
        return false;
    const Separator beforeName = TakeSeparator(p, state, references);
    if (beforeName == Separator::None)
        return Fail(state, p, NDataDecl, expectBlank, unit, __LINE__);
    if (beforeName == Separator::Reference)
    {
        // The reference stands for the notation name: nothing to report.
        state->PopExpectedTokens(NDataDecl);
        return DeclarationEndAt(p, state, unit, references, GEDecl);
    }
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, NDataDecl, expectName, unit, __LINE__);
    state->SetLastMatch(NDataDecl, blankStart, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnNDataDecl>(state, &p);
    state->PopExpectedTokens(NDataDecl);
    // There is only one last match, so this second record may be set only after OnNDataDecl has
    // been raised, and must be set before OnName, which belongs to the entity definition as a
    // whole.
    state->SetLastMatch(EntityDef, lt, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    ++p;
    return DeclarationEndAt(p, state, unit, references, GEDecl);
}

// One character decides, without reading ahead: a 'P' that does not begin "PUBLIC" passes here and
// fails later in ExternalIDAt.
bool StartsDefinition(QoXMLScannerState* state, uint64_t p)
{
    const char16_t ch = state->CharAt(p);
    return ch == u'"' || ch == u'\'' || ch == u'P' || ch == u'S';
}

bool SkipDeclaration(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, int32_t failed,
                     int32_t fallback)
{
    // The tokens are fetched before a new failure is offered below, so the new one can carry on
    // what was expected at the original place. With no failure recorded the list is empty.
    const int32_t* tokens =
        state->failure.kind != QoXMLScannerError::KindNone ? state->failure.expectedTokens : noTokens;
    state->SetFlag(QoXMLScannerState::FlagResynchronised);
    // The skip moves the position, so it is made whether or not events are on.
    if (state->builder != nullptr)
        state->builder->SkipToMarkupBoundary(state, &p);
    else
        QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(state->buffer.GetPointer(), &p);
    if (state->CharAt(p) == u'>')
    {
        // The offer lies one past the '>', so it is further on than a failure inside the
        // declaration. Returning true makes the caller treat the skipped declaration as matched.
        state->OfferFailure(p + 1, failed, tokens, unit, __LINE__);
        return true;
    }
    state->OfferFailure(p, fallback, tokens, unit, __LINE__);
    return false;
}
// With entry 100 and the match stopped at 130, a failure at 120 makes the skip start at 120, while
// one at 40 belongs to earlier text and gives 130. NoPosition is excluded by a test of its own.
uint64_t SkipStart(const QoXMLScannerState* state, uint64_t entry, uint64_t stopped)
{
    return state->failure.kind != QoXMLScannerError::KindNone && state->failure.position >= entry &&
                   state->failure.position != QoXMLScannerError::NoPosition
               ? state->failure.position
               : stopped;
}

bool RunDeclarationForm(uint64_t* position, QoXMLScannerState* state, const int32_t* scope,
                        int32_t production, const char16_t* unit,
                        bool (*match)(uint64_t& p, QoXMLScannerState* state, bool& kindSet), uint64_t line)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    bool kindSet = false;
    bool matched = match(p, state, kindSet);
    // Recovery needs three things: the match failed, it had come far enough to set kindSet, and a
    // reference was consumed. Otherwise the failure goes back to the caller with the position
    // unchanged.
    if (!matched && kindSet && state->HasFlag(QoXMLScannerState::FlagPEConsumed))
    {
        // A reference taken before the declaration: close it at its '>'.
        state->declarationKind = QoXMLScannerState::DeclNone;
        uint64_t skip = SkipStart(state, entry, p);
        // The failed production is read from the state as an argument, before the skip offers a
        // failure of its own and may replace it.
        matched = SkipDeclaration(skip, state, unit, state->failure.production, production);
        p = skip;
    }
    else if (matched)
    {
        // A successful match also makes an offer, one past the '>', with production 0 and no
        // tokens. Failures left by alternatives tried inside the declaration are then no longer
        // the furthest.
        state->OfferFailure(p + 1, 0, QoXMLScannerNoTokens, unit, line);
    }
    if (matched)
    {
        *position = p;
        // The record covers the declaration from its entry to the '>' and is set for a skipped
        // declaration too, replacing whatever the inner steps recorded last.
        state->SetLastMatch(production, entry, p);
    }
    // Truncating to the saved depth also removes scopes that failing steps left open, so the stack
    // is as it was on entry whatever the result.
    state->scopes.Truncate(depth);
    return matched;
}

} // namespace QoXMLScannerEntitySteps
