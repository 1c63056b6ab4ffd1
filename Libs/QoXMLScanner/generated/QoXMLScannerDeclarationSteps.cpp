/*
 * Matches the XML declaration, the text declaration and their version, encoding and standalone
 * pseudo-attributes by looking one character ahead of p. A declaration step opens a scope at the
 * white space before a pseudo-attribute, lets the keyword step match name, '=' and quoted value,
 * and closes the scope afterwards. The keyword steps read the start of their record from that open
 * scope, so the push has to come before them and the pop after them. The state carries scopes,
 * last match and offered failures from step to step, and a false result is passed straight up.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncName.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionNum.h"

namespace QoXMLScannerSteps
{
namespace
{
// Production numbers, used in scope lists, failure records and last matches alike.
constexpr int32_t XMLDecl = 12;
constexpr int32_t TextDecl = 15;
constexpr int32_t EncodingDecl = 21;
constexpr int32_t VersionInfo = 48;
constexpr int32_t SDDecl = 51;
constexpr int32_t Eq = 53;

// Scope lists end with 0. The two lists with two productions are for white space after which
// either pseudo-attribute may still follow.
const int32_t scopeEq[] = {Eq, 0};
const int32_t scopeVersionInfo[] = {VersionInfo, 0};
const int32_t scopeSDDeclOrEncodingDecl[] = {SDDecl, EncodingDecl, 0};
const int32_t scopeSDDecl[] = {SDDecl, 0};
const int32_t scopeEncodingDeclOrVersionInfo[] = {EncodingDecl, VersionInfo, 0};
const int32_t scopeEncodingDecl[] = {EncodingDecl, 0};

// Token indices that a failure point reports as expected, closed by End. Several points have a
// variant with S (5) and one without, because white space that has just been consumed is no longer
// expected.
const int32_t expectBlank[] = {5, End};                          // S
const int32_t expectVersion[] = {43, End};                       // "version"
const int32_t expectEncoding[] = {71, End};                      // "encoding"
const int32_t expectStandalone[] = {72, End};                    // "standalone"
const int32_t expectEqOrBlank[] = {25, 5, End};                  // "=", S
const int32_t expectEq[] = {25, End};                            // "="
const int32_t expectQuoteOrBlank[] = {33, 34, 5, End};           // '"', "'", S
const int32_t expectQuote[] = {33, 34, End};                     // '"', "'"
const int32_t expectVersionNum[] = {68, End};                    // VersionNum
const int32_t expectEncName[] = {104, End};                      // EncName
const int32_t expectNoOrYes[] = {110, 111, End};                 // "no", "yes"
const int32_t expectEndOrBlank[] = {23, 5, End};                 // "?>", S
const int32_t expectEndEncodingStandalone[] = {23, 71, 72, End}; // "?>", "encoding", "standalone"
const int32_t expectEndOrStandalone[] = {23, 72, End};           // "?>", "standalone"
const int32_t expectEnd[] = {23, End};                           // "?>"
const int32_t expectGreater[] = {10, End};                       // ">"
const int32_t expectEncodingOrVersion[] = {71, 43, End};         // "encoding", "version"

// Optional white space after p; whether there was some.
bool SkipBlank(uint64_t& p, QoXMLScannerState* state)
{
    // The attempt runs on a copy, so p stays where it was when there is no white space. On success
    // p is on the last blank.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return false;
    p = q;
    return true;
}

// Eq written out: from the keyword's last letter, S? '=' S?; blankAfter tells whether white space
// followed the '=', which decides what a missing quote expects.
bool EqAfterKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, bool& blankAfter)
{
    // The scope starts right after the keyword, and its position becomes the start of the Eq
    // record below.
    state->PushExpectedTokens(p + 1, scopeEq);
    if (state->CharAt(p + 1) != u'=')
    {
        // White space is tried only when '=' does not follow at once. With neither present both
        // are expected; after a blank only '=' is.
        if (!SkipBlank(p, state))
            return Fail(state, p + 1, Eq, expectEqOrBlank, unit, __LINE__);
        if (state->CharAt(p + 1) != u'=')
            return Fail(state, p + 1, Eq, expectEq, unit, __LINE__);
    }
    ++p;
    // The start is read from the top scope, so this must precede the pop. After the pop the
    // pseudo-attribute's own scope is on top again, which its final record relies on.
    state->SetLastMatch(Eq, state->TopScopePosition(), p);
    state->PopExpectedTokens(Eq);
    // Blanks after '=' are consumed here but lie outside the Eq record, which ends on the '='.
    blankAfter = SkipBlank(p, state);
    return true;
}

// The opening quote of a pseudo-attribute's value.
bool OpenQuote(uint64_t& p, QoXMLScannerState* state, int32_t production, bool blankAfterEq, char16_t& quote,
               const char16_t* unit)
{
    const char16_t c = state->CharAt(p + 1);
    if (c != u'"' && c != u'\'')
        return Fail(state, p + 1, production, blankAfterEq ? expectQuote : expectQuoteOrBlank, unit,
                    __LINE__);
    // Kept for CloseQuote, since a value opened with one kind of quote cannot be closed with the
    // other.
    quote = c;
    ++p;
    return true;
}

// The closing quote: the same as the opening one.
bool CloseQuote(uint64_t& p, QoXMLScannerState* state, int32_t production, char16_t quote,
                const char16_t* unit)
{
    // A value such as '1.0" fails at the double quote with token 34, the single quote, as the one
    // expected token.
    if (state->CharAt(p + 1) != quote)
        return Fail(state, p + 1, production, SingleToken(quote == u'"' ? 33 : 34), unit, __LINE__);
    ++p;
    return true;
}

// The final "?>" of a declaration whose '?' is the next character; blankBefore says whether white
// space was just read, which decides what a missing '?' expects.
bool DeclarationEnd(uint64_t& p, QoXMLScannerState* state, int32_t production, const int32_t* missingQuestion,
                    const char16_t* unit)
{
    // The caller chooses the list because only it knows whether white space could still have stood
    // here.
    if (state->CharAt(p + 1) != u'?')
        return Fail(state, p + 1, production, missingQuestion, unit, __LINE__);
    ++p;
    // The '?' is already consumed, so only ">" is expected here and no longer the whole "?>".
    if (state->CharAt(p + 1) != u'>')
        return Fail(state, p + 1, production, expectGreater, unit, __LINE__);
    ++p;
    // Nothing can continue a complete declaration.
    state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
    return true;
}
} // namespace

// Goes on from the 'v' through the remaining letters, Eq, the opening quote, the number and the
// same quote again. In <?xml version="1.0"?> with '<' at 0, the scope was opened at the blank at 5
// and the closing quote is at 18, so the record is (48, 5, 18).
bool VersionInfoFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    if (!MatchLetters(p, state, u"ersion", VersionInfo, unit, __LINE__))
        return false;
    bool blankAfterEq = false;
    char16_t quote = 0;
    if (!EqAfterKeyword(p, state, unit, blankAfterEq) ||
        !OpenQuote(p, state, VersionInfo, blankAfterEq, quote, unit))
        return false;
    // The number is matched on a copy, so a failure is offered at the first character after the
    // quote, however far the attempt got.
    uint64_t q = p + 1;
    if (!QoXMLScanner_VersionNum(&q, state))
        return Fail(state, p + 1, VersionInfo, expectVersionNum, unit, __LINE__);
    p = q;
    if (!CloseQuote(p, state, VersionInfo, quote, unit))
        return false;
    // The record starts at the top scope, so the caller must not pop that scope before this step
    // returns.
    Complete<&QoXMLScannerXMLBuilder::OnVersionInfo>(state, p, VersionInfo, state->TopScopePosition());
    return true;
}

bool VersionInfoAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    // White space is required here, so <?xmlversion fails at the 'v' with S expected.
    if (!SkipBlank(p, state))
        return Fail(state, p + 1, VersionInfo, expectBlank, unit, __LINE__);
    if (state->CharAt(p + 1) != u'v')
        return Fail(state, p + 1, VersionInfo, expectVersion, unit, __LINE__);
    ++p;
    return VersionInfoFromKeyword(p, state, unit);
}

// Works like the version step with the encoding name as its value. The 'e' under p was checked by
// the caller and is not tested again.
bool EncodingDeclFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    if (!MatchLetters(p, state, u"ncoding", EncodingDecl, unit, __LINE__))
        return false;
    bool blankAfterEq = false;
    char16_t quote = 0;
    if (!EqAfterKeyword(p, state, unit, blankAfterEq) ||
        !OpenQuote(p, state, EncodingDecl, blankAfterEq, quote, unit))
        return false;
    uint64_t q = p + 1;
    if (!QoXMLScanner_EncName(&q, state))
        return Fail(state, p + 1, EncodingDecl, expectEncName, unit, __LINE__);
    p = q;
    if (!CloseQuote(p, state, EncodingDecl, quote, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnEncodingDecl>(state, p, EncodingDecl, state->TopScopePosition());
    return true;
}

// Has no value production to call: the first letter of the value decides between "yes" and "no",
// and the rest is matched as letters.
bool SDDeclFromKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    if (!MatchLetters(p, state, u"tandalone", SDDecl, unit, __LINE__))
        return false;
    bool blankAfterEq = false;
    char16_t quote = 0;
    if (!EqAfterKeyword(p, state, unit, blankAfterEq) ||
        !OpenQuote(p, state, SDDecl, blankAfterEq, quote, unit))
        return false;
    const char16_t first = state->CharAt(p + 1);
    // While neither word has begun, both are expected. Once a letter has chosen one, the other is
    // not tried any more.
    if (first != u'y' && first != u'n')
        return Fail(state, p + 1, SDDecl, expectNoOrYes, unit, __LINE__);
    ++p;
    // For "nope" the 'n' selects the rest "o", which matches, and CloseQuote then fails at the
    // 'p'.
    if (!MatchLetters(p, state, first == u'y' ? u"es" : u"o", SDDecl, unit, __LINE__))
        return false;
    if (!CloseQuote(p, state, SDDecl, quote, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnStandalone>(state, p, SDDecl, state->TopScopePosition());
    return true;
}

// Version is required, then at most one encoding and one standalone value follow in that order.
// Each optional part is chosen by the single character after the white space, so nothing is read
// twice.
bool XMLDeclAfterX(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    // Raised before the rest of the keyword is checked, so a builder can see this start event
    // without a matching OnXMLDeclEnd when a later step fails.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnXMLDeclStart>(state, &p);
    if (!MatchLetters(p, state, u"ml", XMLDecl, unit, __LINE__))
        return false;
    // Opened at the white space before "version", where the version record has to begin.
    state->PushExpectedTokens(p + 1, scopeVersionInfo);
    if (!VersionInfoAfterBlank(p, state, unit))
        return false;
    state->PopExpectedTokens(VersionInfo);

    // Encoding and standalone value, each optional, in this order, each after white space.
    bool standalone = false;
    // Set only after a standalone value, because only there can the end be reached without '?'
    // having been seen.
    bool blankBeforeEnd = false;
    if (state->CharAt(p + 1) != u'?')
    {
        // This white space may belong to an encoding, a standalone value or just the end, so the
        // scope names both productions until the next character decides.
        state->PushExpectedTokens(p + 1, scopeSDDeclOrEncodingDecl);
        if (!SkipBlank(p, state))
            return Fail(state, p + 1, XMLDecl, expectEndOrBlank, unit, __LINE__);
        const char16_t c = state->CharAt(p + 1);
        if (c == u'?')
        {
            // The blank only preceded "?>", so the scope is closed without a pseudo-attribute.
            state->PopExpectedTokens(EncodingDecl);
        }
        else if (c == u'e')
        {
            // Puts p on the 'e', where the keyword step expects it.
            ++p;
            if (!EncodingDeclFromKeyword(p, state, unit))
                return false;
            state->PopExpectedTokens(EncodingDecl);
            if (state->CharAt(p + 1) != u'?')
            {
                // A new scope, so that the standalone record starts at its own white space and not
                // at the one before the encoding. Encoding is not listed, as it cannot come a
                // second time.
                state->PushExpectedTokens(p + 1, scopeSDDecl);
                if (!SkipBlank(p, state))
                    return Fail(state, p + 1, XMLDecl, expectEndOrBlank, unit, __LINE__);
                const char16_t after = state->CharAt(p + 1);
                if (after == u'?')
                    state->PopExpectedTokens(SDDecl);
                else if (after == u's')
                    standalone = true;
                else
                    return Fail(state, p + 1, XMLDecl, expectEndOrStandalone, unit, __LINE__);
            }
        }
        else if (c == u's')
        {
            // The scope opened above stays open, because the standalone step takes the start of
            // its record from it.
            standalone = true;
        }
        else
        {
            return Fail(state, p + 1, XMLDecl, expectEndEncodingStandalone, unit, __LINE__);
        }
    }
    // Both ways here have p before the 's' and exactly one scope open at the white space in front
    // of it, which is closed after the match.
    if (standalone)
    {
        ++p;
        if (!SDDeclFromKeyword(p, state, unit))
            return false;
        state->PopExpectedTokens(SDDecl);
        blankBeforeEnd = SkipBlank(p, state);
    }
    // Without a standalone value the next character is known to be '?', so the choice of list
    // matters only after one: standalone="yes"x expects "?>" or S, while with a blank before the x
    // only "?>" is left.
    if (!DeclarationEnd(p, state, XMLDecl, blankBeforeEnd ? expectEnd : expectEndOrBlank, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnXMLDeclEnd>(state, p, XMLDecl, lt);
    return true;
}

// Differs from the XML declaration in its order of choices: the first white space may lead to
// version or encoding, but after a version the encoding is still required.
bool TextDeclAfterX(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnTextDeclStart>(state, &p);
    if (!MatchLetters(p, state, u"ml", TextDecl, unit, __LINE__))
        return false;
    state->PushExpectedTokens(p + 1, scopeEncodingDeclOrVersionInfo);
    if (!SkipBlank(p, state))
        return Fail(state, p + 1, TextDecl, expectBlank, unit, __LINE__);
    const char16_t c = state->CharAt(p + 1);
    if (c == u'v')
    {
        ++p;
        if (!VersionInfoFromKeyword(p, state, unit))
            return false;
        state->PopExpectedTokens(VersionInfo);
        // The encoding gets a scope at its own white space. For <?xml version="1.0"?> the failure
        // falls on the '?', under EncodingDecl with S expected.
        state->PushExpectedTokens(p + 1, scopeEncodingDecl);
        if (!SkipBlank(p, state))
            return Fail(state, p + 1, EncodingDecl, expectBlank, unit, __LINE__);
        if (state->CharAt(p + 1) != u'e')
            return Fail(state, p + 1, EncodingDecl, expectEncoding, unit, __LINE__);
    }
    else if (c != u'e')
    {
        return Fail(state, p + 1, TextDecl, expectEncodingOrVersion, unit, __LINE__);
    }
    // Both branches arrive with the 'e' as the next character and a scope open at the white space
    // before it.
    ++p;
    if (!EncodingDeclFromKeyword(p, state, unit))
        return false;
    state->PopExpectedTokens(EncodingDecl);
    // White space before "?>" is optional, and whether it was there decides if S is still expected
    // when the '?' is missing.
    const bool blank = SkipBlank(p, state);
    if (!DeclarationEnd(p, state, TextDecl, blank ? expectEnd : expectEndOrBlank, unit))
        return false;
    Complete<&QoXMLScannerXMLBuilder::OnTextDeclEnd>(state, p, TextDecl, lt);
    return true;
}
namespace
{
// The shared start of the stand-alone encoding and standalone declarations. first is the keyword's
// first letter, and p must be on it when fromKeyword is called, since that step matches from the
// second letter on.
bool BlankThenKeyword(uint64_t& p, QoXMLScannerState* state, const char16_t* unit, int32_t production,
                      char16_t first, const int32_t* expectKeyword,
                      bool (*fromKeyword)(uint64_t& p, QoXMLScannerState* state, const char16_t* unit))
{
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return Fail(state, p + 1, production, expectBlank, unit, __LINE__);
    p = q;
    if (state->CharAt(p + 1) != first)
        return Fail(state, p + 1, production, expectKeyword, unit, __LINE__);
    ++p;
    return fromKeyword(p, state, unit);
}
} // namespace

bool EncodingDeclAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    return BlankThenKeyword(p, state, unit, EncodingDecl, u'e', expectEncoding, EncodingDeclFromKeyword);
}

bool SDDeclAfterBlank(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    return BlankThenKeyword(p, state, unit, SDDecl, u's', expectStandalone, SDDeclFromKeyword);
}

// Adapts a step that works from the last matched character to a caller whose position is the first
// character to match. The position moves only on a match, to the last matched character.
bool RunPseudoAttribute(uint64_t* position, QoXMLScannerState* state, const int32_t* scope,
                        const char16_t* unit,
                        bool (*afterBlank)(uint64_t& p, QoXMLScannerState* state, const char16_t* unit),
                        uint64_t line)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    // The pseudo-attribute's record starts at the top scope, so this scope at the entry position
    // must exist before afterBlank runs.
    state->PushExpectedTokens(entry, scope);
    // At entry 0 the unsigned value wraps around, and the p + 1 that the steps look at is 0 again.
    uint64_t p = entry - 1;
    const bool matched = afterBlank(p, state, unit);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, line);
        *position = p;
    }
    // Runs after a match and after a failure, so scopes left open by a failed step are dropped as
    // well.
    state->scopes.Truncate(depth);
    return matched;
}

} // namespace QoXMLScannerSteps
