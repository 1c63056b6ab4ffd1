#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace QoXMLScannerAttlist
{
namespace
{
using Builder = QoXMLScannerXMLBuilder;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

constexpr int32_t TokenizedType = 18;
constexpr int32_t DefaultDecl = 25;
constexpr int32_t Enumeration = 26;
constexpr int32_t StringType = 29;
constexpr int32_t AttlistDecl = 34;
constexpr int32_t EnumeratedType = 52;
constexpr int32_t AttDef = 56;
constexpr int32_t PEReference = 61;
constexpr int32_t AttValue = 71;
constexpr int32_t NotationType = 74;
constexpr int32_t AttType = 83;

const int32_t scopeAttlistDecl[] = {AttlistDecl, AttlistDecl, 0};
const int32_t scopeAttDefOwn[] = {AttDef, AttDef, 0};
const int32_t scopeAttDef[] = {AttDef, 0};
const int32_t scopeAttTypeOwn[] = {AttType, AttType, 0};
const int32_t scopeAttType[] = {AttType, 0};
const int32_t scopeStringType[] = {StringType, StringType, 0};
const int32_t scopeTokenizedType[] = {TokenizedType, TokenizedType, 0};
const int32_t scopeEnumeratedType[] = {EnumeratedType, EnumeratedType, 0};
const int32_t scopeNotationType[] = {NotationType, NotationType, 0};
const int32_t scopeEnumeration[] = {Enumeration, Enumeration, 0};
const int32_t scopeDefaultDeclOwn[] = {DefaultDecl, DefaultDecl, 0};
const int32_t scopeDefaultDecl[] = {DefaultDecl, 0};

const int32_t expectNothing[] = {End};
const int32_t expectKeyword[] = {56, End};                // "<!ATTLIST"
const int32_t expectBang[] = {6, End};                    // "!"
const int32_t expectBlank[] = {5, End};                   // S
const int32_t expectName[] = {8, End};                    // Name
const int32_t expectEndOrBlank[] = {10, 5, End};          // ">", S
const int32_t expectEndOrName[] = {10, 8, End};           // ">", Name
const int32_t expectOpen[] = {80, End};                   // "("
const int32_t expectNmtoken[] = {100, End};               // Nmtoken
const int32_t expectCloseOrBar[] = {97, 99, End};         // ")", "|"
const int32_t expectCloseBarOrBlank[] = {97, 99, 5, End}; // ")", "|", S
const int32_t expectMOrO[] = {70, 22, End};               // "M", "O"
const int32_t expectYOrI[] = {42, 69, End};               // "Y", "I"
const int32_t expectR[] = {103, End};                     // "R"
const int32_t expectS[] = {64, End};                      // "S"
const int32_t expectM[] = {70, End};                      // "M"
const int32_t expectRIF[] = {103, 69, 108, End};          // "R", "I", "F"
const int32_t expectQuote[] = {33, 34, End};              // '"', "'"
const int32_t expectDefault[] = {33, 105, 106, 107, 34, End};
const int32_t expectType[] = {80, 88, 89, 90, 91, 92, 93, 94, 95, 96, End};
const int32_t expectTokenized[] = {89, 90, 91, 92, 93, 94, 95, End};
const int32_t expectEnumerated[] = {80, 96, End};           // "(", "NOTATION"
const int32_t expectInQuoted[] = {33, 15, 16, 17, 39, End}; // '"', "&", "&#", "&#x", [^<&"]
const int32_t expectInApostrophed[] = {15, 16, 17, 34, 40, End};

// The token of one upper-case letter of the keywords of this grammar.
const int32_t* Letter(char16_t c)
{
    static const int32_t tokens[26][2] = {
        {46, End},  {65, End},  {30, End},  {12, End},  {47, End}, {108, End}, {119, End},
        {End, End}, {69, End},  {End, End}, {109, End}, {67, End}, {70, End},  {66, End},
        {22, End},  {44, End},  {113, End}, {103, End}, {64, End}, {38, End},  {63, End},
        {End, End}, {End, End}, {112, End}, {42, End},  {End, End}};
    if (c < u'A' || c > u'Z')
        return expectNothing;
    return tokens[c - u'A'];
}

// How a definition, or the part of it that a reference stood for, ended.
enum class DefEnd
{
    Failed,
    Complete,    // OnAttDefEnd reported
    ByReference, // a reference stood for the default declaration or the #FIXED value
};

// Which production a type scan is, and so where it stops and what it reports last.
enum class TypeRun
{
    Declaration,    // inside AttDef or AttlistDecl
    AttType,        // run by number
    TokenizedType,  // run by number: only the tokenized keywords, each reported
    StringType,     // run by number
    EnumeratedType, // run by number: '(' or NOTATION, ending with OnEnumeratedTypeEnd
    Enumeration,    // run by number: ends with record 26
    NotationType,   // run by number: ends with record 74
};

class Scan
{
public:
    Scan(QoXMLScannerState* s, const char16_t* u, bool refs) : state(s), unit(u), references(refs) {}

    bool Declaration(uint64_t& p, uint64_t lt, bool resynchronise);
    DefEnd AttDefFromName(uint64_t& p, int32_t nameProduction, const int32_t* nameTokens);
    DefEnd AttDefFromType(uint64_t& p);
    bool Type(uint64_t& p, TypeRun run);
    DefEnd Default(uint64_t& p, bool valueFromQuote);

    // The failure point most recently offered, for the resynchronisation.
    uint64_t failPosition = QoXMLScannerError::NoPosition;
    int32_t failProduction = 0;
    const int32_t* failTokens = nullptr;

    bool Fail(uint64_t position, int32_t production, const int32_t* tokens, uint64_t line)
    {
        state->OfferFailure(position, production, tokens, unit, line);
        failPosition = position;
        failProduction = production;
        failTokens = tokens;
        return false;
    }

    // A success that nothing could have continued: the empty expectation after the last character.
    void Succeeded(uint64_t p) { state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__); }

    // The separator at p + 1: white space, or in a declaration white space with an optional
    // parameter-entity reference. p ends on its last character; reference tells whether the
    // separator took a reference, whose record is then cleared to production 0 at once.
    bool Separator(uint64_t& p, bool& reference)
    {
        reference = false;
        uint64_t q = p + 1;
        if (!references)
        {
            if (!QoXMLScanner_S(&q, state))
                return false;
            p = q;
            return true;
        }
        if (!QoXMLScanner_SOrPEReference(&q, state))
            return false;
        const QoXMLScannerMatch& m = state->lastMatch;
        if (m.production == PEReference && m.start - (p + 1) <= q - (p + 1))
        {
            reference = true;
            state->lastMatch.production = 0;
        }
        p = q;
        return true;
    }

    // The letters of keyword from p + 1 on, each a failure point of production.
    bool Letters(uint64_t& p, const char16_t* keyword, int32_t production, uint64_t line)
    {
        for (const char16_t* k = keyword; *k != 0; ++k)
        {
            if (state->CharAt(p + 1) != *k)
                return Fail(p + 1, production, Letter(*k), line);
            ++p;
        }
        return true;
    }

    void Record(int32_t production, uint64_t start, uint64_t end)
    {
        state->SetLastMatch(production, start, end);
    }

    template <void (QoXMLScannerXMLBuilder::*Event)(QoXMLScannerState*, uint64_t*)> void Raise(uint64_t& p)
    {
        QoXMLScannerRaise<Event>(state, &p);
    }

private:
    enum class Tokenized
    {
        Failed,
        Reported,
        Silent, // a complete keyword that nothing reported
    };
    Tokenized TokenizedKeyword(uint64_t& p, TypeRun run);
    bool EnumerationList(uint64_t& p, TypeRun run);
    bool NotationList(uint64_t& p, TypeRun run);
    bool ValueList(uint64_t& p, bool names, int32_t production);
    bool Value(uint64_t& p, uint64_t recordStart);

    QoXMLScannerState* state;
    const char16_t* unit;
    bool references;
};

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// p on the first letter ('E', 'I' or 'N' followed by 'M'). Inside a declaration a complete keyword is
// reported only when white space follows it; the tokenized-type production reports every one.
Scan::Tokenized Scan::TokenizedKeyword(uint64_t& p, TypeRun run)
{
    const uint64_t first = p;
    const bool prefixOnFinalS = run == TypeRun::AttType || run == TypeRun::TokenizedType;
    const int32_t* continuation = expectNothing;
    int32_t continuationProduction = 0;
    switch (state->CharAt(p))
    {
    case u'E':
        if (!Letters(p, u"NT", TokenizedType, __LINE__))
            return Tokenized::Failed;
        Raise<&Builder::OnTokenizedTypePrefix>(p);
        if (!Letters(p, u"IT", TokenizedType, __LINE__))
            return Tokenized::Failed;
        if (state->CharAt(p + 1) == u'Y')
            ++p;
        else if (state->CharAt(p + 1) != u'I')
            return Fail(p + 1, TokenizedType, expectYOrI, __LINE__), Tokenized::Failed;
        else if (!Letters(p, u"IES", TokenizedType, __LINE__))
            return Tokenized::Failed;
        break;
    case u'I':
        if (!Letters(p, u"D", TokenizedType, __LINE__))
            return Tokenized::Failed;
        continuation = expectR;
        continuationProduction = TokenizedType;
        if (state->CharAt(p + 1) == u'R')
        {
            ++p;
            Raise<&Builder::OnTokenizedTypePrefix>(p);
            if (!Letters(p, u"EF", TokenizedType, __LINE__))
                return Tokenized::Failed;
            continuation = expectS;
            if (state->CharAt(p + 1) == u'S')
            {
                ++p;
                continuation = expectNothing;
                continuationProduction = 0;
                if (prefixOnFinalS)
                    Raise<&Builder::OnTokenizedTypePrefix>(p);
            }
        }
        break;
    default: // 'N'
        if (state->CharAt(p + 1) != u'M')
            return Fail(p + 1, TokenizedType, expectM, __LINE__), Tokenized::Failed;
        if (!Letters(p, u"MT", TokenizedType, __LINE__))
            return Tokenized::Failed;
        Raise<&Builder::OnTokenizedTypePrefix>(p);
        if (!Letters(p, u"OKEN", TokenizedType, __LINE__))
            return Tokenized::Failed;
        continuation = expectS;
        continuationProduction = TokenizedType;
        if (state->CharAt(p + 1) == u'S')
        {
            ++p;
            continuation = expectNothing;
            continuationProduction = 0;
            if (prefixOnFinalS)
                Raise<&Builder::OnTokenizedTypePrefix>(p);
        }
        break;
    }
    state->OfferFailure(p + 1, continuationProduction, continuation, unit, __LINE__);
    if (run != TypeRun::TokenizedType && !IsBlank(state->CharAt(p + 1)))
        return Tokenized::Silent;
    Record(TokenizedType, first, p);
    Raise<&Builder::OnTokenizedType>(p);
    return Tokenized::Reported;
}

// The values of an enumeration (Nmtokens) or of a NOTATION list (Names) from the '(' at p to the ')'.
// A reference right after '(' or '|' stands for the next value; one after a value stands for nothing.
bool Scan::ValueList(uint64_t& p, bool names, int32_t production)
{
    bool expectValue = true;
    for (;;)
    {
        bool reference = false;
        if (expectValue)
        {
            expectValue = false;
            Separator(p, reference);
            if (!reference)
            {
                uint64_t q = p + 1;
                const bool matched = names ? QoXMLScanner_Name(&q, state) : QoXMLScanner_Nmtoken(&q, state);
                if (!matched)
                    return Fail(p + 1, production, names ? expectName : expectNmtoken, __LINE__);
                p = q;
                if (names)
                    Raise<&Builder::OnName>(p);
                else
                    Raise<&Builder::OnNmtoken>(p);
            }
            else
            {
                // The reference was the value: ')' or '|' must follow at once.
                const char16_t c = state->CharAt(p + 1);
                if (c != u')' && c != u'|')
                    return Fail(p + 1, production, expectCloseOrBar, __LINE__);
            }
        }
        const char16_t c = state->CharAt(p + 1);
        if (c == u')')
        {
            ++p;
            return true;
        }
        if (c == u'|')
        {
            ++p;
            expectValue = true;
            continue;
        }
        if (!Separator(p, reference))
            return Fail(p + 1, production, expectCloseBarOrBlank, __LINE__);
        if (reference)
            return Fail(p + 1, 0, nullptr, __LINE__);
        const char16_t after = state->CharAt(p + 1);
        if (after != u')' && after != u'|')
            return Fail(p + 1, production, expectCloseOrBar, __LINE__);
    }
}

// p on the '('.
bool Scan::EnumerationList(uint64_t& p, TypeRun run)
{
    const uint64_t first = p;
    Raise<&Builder::OnEnumerationStart>(p);
    if (!ValueList(p, false, Enumeration))
        return false;
    Record(Enumeration, first, p);
    if (run == TypeRun::Enumeration)
        return true;
    Record(EnumeratedType, first, p);
    Raise<&Builder::OnEnumeratedTypeEnd>(p);
    return true;
}

// p on the 'N' of "NOTATION".
bool Scan::NotationList(uint64_t& p, TypeRun run)
{
    const uint64_t first = p;
    if (!Letters(p, u"O", NotationType, __LINE__))
        return false;
    Raise<&Builder::OnNotationTypeStart>(p);
    if (!Letters(p, u"TATION", NotationType, __LINE__))
        return false;
    bool reference = false;
    if (!Separator(p, reference))
        return Fail(p + 1, NotationType, expectBlank, __LINE__);
    if (reference)
        return Fail(p + 1, 0, nullptr, __LINE__);
    if (state->CharAt(p + 1) != u'(')
        return Fail(p + 1, NotationType, expectOpen, __LINE__);
    ++p;
    if (!ValueList(p, true, NotationType))
        return false;
    Record(NotationType, first, p);
    if (run == TypeRun::NotationType)
        return true;
    Record(EnumeratedType, first, p);
    Raise<&Builder::OnEnumeratedTypeEnd>(p);
    return true;
}

// The type from p + 1; p ends on its last character. The caller has opened the type's scope.
bool Scan::Type(uint64_t& p, TypeRun run)
{
    const uint64_t first = p + 1;
    const char16_t c = state->CharAt(first);
    const char16_t next = state->CharAt(first + 1);
    bool recordType = run == TypeRun::Declaration || run == TypeRun::AttType;
    switch (run)
    {
    case TypeRun::StringType:
        if (c != u'C')
            return Fail(first, StringType, Letter(u'C'), __LINE__);
        break;
    case TypeRun::TokenizedType:
        if (c != u'E' && c != u'I' && c != u'N')
            return Fail(first, TokenizedType, expectTokenized, __LINE__);
        break;
    case TypeRun::EnumeratedType:
        if (c != u'(' && c != u'N')
            return Fail(first, EnumeratedType, expectEnumerated, __LINE__);
        break;
    case TypeRun::Enumeration:
        if (c != u'(')
            return Fail(first, Enumeration, expectOpen, __LINE__);
        break;
    case TypeRun::NotationType:
        if (c != u'N')
            return Fail(first, NotationType, Letter(u'N'), __LINE__);
        break;
    default:
        if (c == u'N' && next != u'M' && next != u'O')
            return Fail(first + 1, AttType, expectMOrO, __LINE__);
        if (c != u'(' && c != u'C' && c != u'E' && c != u'I' && c != u'N')
            return Fail(first, AttType, expectType, __LINE__);
        break;
    }

    p = first;
    if (c == u'(')
    {
        if (!EnumerationList(p, run))
            return false;
        Succeeded(p);
    }
    else if (c == u'C')
    {
        if (!Letters(p, u"DATA", StringType, __LINE__))
            return false;
        Record(StringType, first, p);
        Raise<&Builder::OnStringType>(p);
        Succeeded(p);
    }
    else if (c == u'N' && (next == u'O' || run == TypeRun::EnumeratedType || run == TypeRun::NotationType))
    {
        if (!NotationList(p, run))
            return false;
        Succeeded(p);
    }
    else
    {
        const Tokenized t = TokenizedKeyword(p, run);
        if (t == Tokenized::Failed)
            return false;
        // A keyword that was not reported is consumed without a record: the separator decides.
        if (t == Tokenized::Silent && run == TypeRun::Declaration)
            recordType = false;
    }
    if (recordType)
        Record(AttType, first, p);
    return true;
}

// The quoted value from the quote at p + 1 to the closing one (p ends on it). The caller has raised
// nothing for it yet.
bool Scan::Value(uint64_t& p, uint64_t recordStart)
{
    const char16_t quote = state->CharAt(p + 1);
    if (quote != u'"' && quote != u'\'')
        return Fail(p + 1, AttValue, expectQuote, __LINE__);
    ++p;
    Raise<&Builder::OnDefaultDecl>(p);
    const bool quot = quote == u'"';
    for (;;)
    {
        uint64_t q = p + 1;
        const char16_t c = state->CharAt(q);
        if (c == quote)
        {
            p = q;
            break;
        }
        if (c == u'&')
        {
            // One Reference scope at the '&', references reported and left in the text.
            if (!QoXMLScanner_ReferenceInline(&q, state, unit))
            {
                failPosition = state->failure.position;
                failProduction = state->failure.production;
                failTokens = state->failure.expectedTokens;
                return false;
            }
            p = q;
            continue;
        }
        if (!(quot ? QoXMLScanner_IsAttValueCharQuot(&q, state) : QoXMLScanner_IsAttValueCharApos(&q, state)))
            return Fail(q, AttValue, quot ? expectInQuoted : expectInApostrophed, __LINE__);
        p = q;
    }
    Record(AttValue, recordStart, p);
    Raise<&Builder::OnAttValueEnd>(p);
    return true;
}

// The default declaration from p + 1; the caller has opened its scope. valueFromQuote: the value's
// record starts at its quote also after "#FIXED" (the production run by number).
DefEnd Scan::Default(uint64_t& p, bool valueFromQuote)
{
    const uint64_t first = p + 1;
    const char16_t c = state->CharAt(first);
    if (c == u'#')
    {
        p = first;
        Raise<&Builder::OnDefaultDecl>(p);
        const char16_t which = state->CharAt(p + 1);
        const char16_t* rest = which == u'R' ? u"REQUIRED" : which == u'I' ? u"IMPLIED" : u"FIXED";
        if (which != u'R' && which != u'I' && which != u'F')
            return Fail(p + 1, DefaultDecl, expectRIF, __LINE__), DefEnd::Failed;
        if (!Letters(p, rest, DefaultDecl, __LINE__))
            return DefEnd::Failed;
        if (which == u'F')
        {
            bool reference = false;
            if (!Separator(p, reference))
                return Fail(p + 1, DefaultDecl, expectBlank, __LINE__), DefEnd::Failed;
            if (reference)
                return DefEnd::ByReference;
            if (!Value(p, valueFromQuote ? p + 1 : first))
                return DefEnd::Failed;
        }
    }
    else if (c == u'"' || c == u'\'')
    {
        if (!Value(p, first))
            return DefEnd::Failed;
    }
    else
    {
        return Fail(first, DefaultDecl, expectDefault, __LINE__), DefEnd::Failed;
    }
    Record(DefaultDecl, first, p);
    Succeeded(p);
    return DefEnd::Complete;
}

// From the type on (p on the last character of the separator before it).
DefEnd Scan::AttDefFromType(uint64_t& p)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(p + 1, scopeAttType);
    if (!Type(p, TypeRun::Declaration))
        return DefEnd::Failed;
    state->scopes.Truncate(depth);
    bool reference = false;
    if (!Separator(p, reference))
        return Fail(p + 1, AttDef, expectBlank, __LINE__), DefEnd::Failed;
    Raise<&Builder::OnTokenizedTypePrefix>(p);
    if (reference)
        return DefEnd::ByReference;
    state->PushExpectedTokens(p + 1, scopeDefaultDecl);
    const DefEnd end = Default(p, false);
    if (end != DefEnd::Complete)
        return end;
    state->scopes.Truncate(depth);
    Record(AttDef, state->TopScopePosition(), p);
    Raise<&Builder::OnAttDefEnd>(p);
    state->PopExpectedTokens(AttDef);
    return DefEnd::Complete;
}

// From the attribute name at p + 1.
DefEnd Scan::AttDefFromName(uint64_t& p, int32_t nameProduction, const int32_t* nameTokens)
{
    uint64_t q = p + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(p + 1, nameProduction, nameTokens, __LINE__), DefEnd::Failed;
    p = q;
    Raise<&Builder::OnName>(p);
    bool reference = false;
    if (!Separator(p, reference))
        return Fail(p + 1, AttDef, expectBlank, __LINE__), DefEnd::Failed;
    if (!reference)
        return AttDefFromType(p);
    // The reference stood for the type: the default declaration follows.
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(p + 1, scopeDefaultDecl);
    const DefEnd end = Default(p, false);
    if (end != DefEnd::Complete)
        return end;
    state->scopes.Truncate(depth);
    Record(AttDef, state->TopScopePosition(), p);
    Raise<&Builder::OnAttDefEnd>(p);
    state->PopExpectedTokens(AttDef);
    return DefEnd::Complete;
}

// p on the 'A'.
bool Scan::Declaration(uint64_t& p, uint64_t lt, bool resynchronise)
{
    const uint64_t entry = p;
    const size_t depth = state->scopes.Size();
    Raise<&Builder::OnAttlistDeclStart>(p);
    state->declarationKind = QoXMLScannerState::DeclAttlist;
    state->declarationScopeDepth = depth;

    bool matched = false;
    [&]
    {
        if (!Letters(p, u"TTLIST", AttlistDecl, __LINE__))
            return;
        bool reference = false;
        if (!Separator(p, reference))
            return void(Fail(p + 1, AttlistDecl, expectBlank, __LINE__));
        if (!reference)
        {
            uint64_t q = p + 1;
            if (!QoXMLScanner_Name(&q, state))
                return void(Fail(p + 1, AttlistDecl, expectName, __LINE__));
            p = q;
            Raise<&Builder::OnName>(p);
        }
        // After a complete name or definition a separator opens the next definition; after a
        // reference that stood for the name, a definition or a default, the next name follows.
        bool separatorNeeded = !reference;
        for (;;)
        {
            const size_t before = state->scopes.Size();
            if (separatorNeeded)
            {
                if (state->CharAt(p + 1) == u'>')
                    break;
                state->PushExpectedTokens(p + 1, scopeAttDef);
                if (!Separator(p, reference))
                    return void(Fail(p + 1, AttlistDecl, expectEndOrBlank, __LINE__));
                Raise<&Builder::OnAttDefStart>(p);
            }
            else
            {
                reference = false;
            }
            DefEnd end;
            if (reference)
            {
                end = AttDefFromType(p);
            }
            else
            {
                if (state->CharAt(p + 1) == u'>')
                {
                    state->scopes.Truncate(before);
                    break;
                }
                end = AttDefFromName(p, AttlistDecl, expectEndOrName);
            }
            if (end == DefEnd::Failed)
                return;
            state->scopes.Truncate(before);
            separatorNeeded = end == DefEnd::Complete;
        }
        ++p;
        matched = true;
    }();

    if (matched)
    {
        Succeeded(p);
        Record(AttlistDecl, lt, p);
        Raise<&Builder::OnAttlistDeclEnd>(p);
        return true;
    }
    if (!resynchronise || !state->HasFlag(QoXMLScannerState::FlagPEConsumed) ||
        state->declarationKind != QoXMLScannerState::DeclAttlist)
    {
        p = entry;
        state->scopes.Truncate(depth);
        return false;
    }

    // A reference may have stood for any part of the declaration: skip to its end.
    state->declarationKind = QoXMLScannerState::DeclNone;
    state->scopes.Truncate(state->declarationScopeDepth);
    state->SetFlag(QoXMLScannerState::FlagResynchronised);
    uint64_t q = failPosition != QoXMLScannerError::NoPosition ? failPosition : p + 1;
    if (state->builder != nullptr)
        state->builder->SkipToMarkupBoundary(state, &q);
    else
        QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(state->buffer.GetPointer(), &q);
    if (state->CharAt(q) != u'>')
    {
        state->OfferFailure(q, failProduction, failTokens, unit, __LINE__);
        p = entry;
        return false;
    }
    state->OfferFailure(q + 1, failProduction, expectNothing, unit, __LINE__);
    p = q;
    Record(AttlistDecl, lt, p);
    Raise<&Builder::OnAttlistDeclEnd>(p);
    return true;
}

// Runs body with the production's own scope open at the entry, restoring position and scopes on
// failure and cutting them back on success.
template <typename Body>
bool RunOwn(uint64_t* position, QoXMLScannerState* state, const int32_t* scope, Body body)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position - 1; // the productions start at the character after p
    const bool matched = body(p);
    state->scopes.Truncate(depth);
    if (matched)
        *position = p;
    return matched;
}
} // namespace

bool DeclarationAfterA(uint64_t* position, QoXMLScannerState* state, uint64_t lt, const char16_t* unit,
                       bool resynchronise)
{
    Scan scan(state, unit, true);
    uint64_t p = *position;
    if (!scan.Declaration(p, lt, resynchronise))
        return false;
    *position = p;
    return true;
}

bool RunAttlistDecl(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    Scan scan(state, unit, true);
    return RunOwn(position, state, scopeAttlistDecl,
                  [&](uint64_t& p)
                  {
                      const uint64_t lt = p + 1;
                      if (state->CharAt(lt) != u'<')
                          return scan.Fail(lt, AttlistDecl, expectKeyword, __LINE__);
                      if (state->CharAt(lt + 1) != u'!')
                          return scan.Fail(lt + 1, AttlistDecl, expectBang, __LINE__);
                      if (state->CharAt(lt + 2) != u'A')
                          return scan.Fail(lt + 2, AttlistDecl, Letter(u'A'), __LINE__);
                      p = lt + 2;
                      return scan.Declaration(p, lt, true);
                  });
}

bool RunAttDef(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    Scan scan(state, unit, true);
    return RunOwn(position, state, scopeAttDefOwn,
                  [&](uint64_t& p)
                  {
                      bool reference = false;
                      if (!scan.Separator(p, reference))
                          return scan.Fail(p + 1, AttDef, expectBlank, __LINE__);
                      scan.Raise<&Builder::OnAttDefStart>(p);
                      const DefEnd end =
                          reference ? scan.AttDefFromType(p) : scan.AttDefFromName(p, AttDef, expectName);
                      // Alone, a definition cannot end in a reference that stands for its default.
                      if (end == DefEnd::ByReference)
                          return scan.Fail(p + 1, 0, nullptr, __LINE__);
                      return end == DefEnd::Complete;
                  });
}

namespace
{
// The type productions run alone: one type run under the production's own scope.
bool RunTypeProduction(uint64_t* position, QoXMLScannerState* state, const char16_t* unit,
                       const int32_t* scope, TypeRun run)
{
    Scan scan(state, unit, false);
    return RunOwn(position, state, scope, [&](uint64_t& p) { return scan.Type(p, run); });
}
} // namespace

bool RunAttType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeAttTypeOwn, TypeRun::AttType);
}

bool RunStringType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeStringType, TypeRun::StringType);
}

bool RunTokenizedType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeTokenizedType, TypeRun::TokenizedType);
}

bool RunEnumeratedType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeEnumeratedType, TypeRun::EnumeratedType);
}

bool RunNotationType(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeNotationType, TypeRun::NotationType);
}

bool RunEnumeration(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    return RunTypeProduction(position, state, unit, scopeEnumeration, TypeRun::Enumeration);
}

bool RunDefaultDecl(uint64_t* position, QoXMLScannerState* state, const char16_t* unit)
{
    Scan scan(state, unit, false);
    return RunOwn(position, state, scopeDefaultDeclOwn,
                  [&](uint64_t& p) { return scan.Default(p, true) == DefEnd::Complete; });
}
} // namespace QoXMLScannerAttlist
