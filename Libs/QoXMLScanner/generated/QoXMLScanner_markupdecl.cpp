#include "Libs/QoXMLScanner/generated/QoXMLScanner_markupdecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerMarkupSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationDecl.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t PEDecl = 1;
constexpr int32_t EntityDecl = 5;
constexpr int32_t Elementdecl = 9;
constexpr int32_t Markupdecl = 19;
constexpr int32_t AttlistDecl = 34;
constexpr int32_t PI = 35;
constexpr int32_t NotationDecl = 36;
constexpr int32_t Comment = 47;
constexpr int32_t GEDecl = 60;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_markupdecl";
const int32_t scope[] = {Markupdecl, Markupdecl, 0};
const int32_t scopeAlternatives[] = {Comment, PI, NotationDecl, EntityDecl, AttlistDecl, Elementdecl, 0};

const int32_t expectMarkupStart[] = {0, 1, 56, 57, 58, 59, 3, End}; // "<", "<!--", "<!ATTLIST", ... "<?"
const int32_t expectBangOrQuestion[] = {6, 7, End};                 // "!", "?"
const int32_t expectAfterBang[] = {11, 46, 47, 66, End};            // "-", "A", "E", "N"
const int32_t expectAfterE[] = {67, 66, End};                       // "L", "N"
const int32_t expectElementClose[] = {101, 10, 5, End};             // "*", ">", S
const int32_t expectAttlistClose[] = {10, 8, End};                  // ">", Name
const int32_t expectEntityClose[] = {10, 115, End};                 // ">", "NDATA"

// One of the four declarations, run from the '<' as its own production does. Those that live with
// other grammar parts are reached through the table; while one is missing it does not scan.
bool Declaration(uint64_t& p, QoXMLScannerState* state, int32_t production)
{
    const QoXMLScannerProductionFunction function =
        production == NotationDecl ? &QoXMLScanner_NotationDecl : GetProductionFunction(production);
    if (function == nullptr)
        return Fail(state, p, production, nullptr, unit, __LINE__);
    uint64_t q = p;
    if (!function(&q, state))
        return false;
    p = q;
    state->PopExpectedTokens(production);
    return true;
}

// A declaration whose skip after a parameter-entity reference found no '>' (the declaration itself
// skipped and failed: kind cleared, the skip flag and the reference flag still set). The point where
// the skip stopped is the failure: what would have closed the declaration there.
void OfferUnclosedDeclaration(QoXMLScannerState* state, int32_t production)
{
    const uint64_t at = state->failure.position;
    switch (production)
    {
    case Elementdecl:
        state->OfferFailure(at, Elementdecl, expectElementClose, unit, __LINE__);
        break;
    case AttlistDecl:
        state->OfferFailure(at, AttlistDecl, expectAttlistClose, unit, __LINE__);
        break;
    case NotationDecl:
        state->OfferFailure(at, NotationDecl, expectGreater, unit, __LINE__);
        break;
    default:
        if (state->failure.production == PEDecl)
            state->OfferFailure(at, PEDecl, expectGreater, unit, __LINE__);
        else
            state->OfferFailure(at, GEDecl, expectEntityClose, unit, __LINE__);
        break;
    }
}

// The alternative that the characters after '<' choose (p on the '<').
bool Alternative(uint64_t& p, QoXMLScannerState* state, const uint64_t start, bool& declaration)
{
    if (state->CharAt(p) != u'<')
        return Fail(state, p, Markupdecl, expectMarkupStart, unit, __LINE__);
    const char16_t second = state->CharAt(p + 1);
    if (second == u'?')
    {
        ++p;
        return QoXMLScanner_PIInline(&p, state, unit);
    }
    if (second != u'!')
        return Fail(state, p + 1, Markupdecl, expectBangOrQuestion, unit, __LINE__);
    const char16_t third = state->CharAt(p + 2);
    int32_t production = 0;
    switch (third)
    {
    case u'-':
        p += 2;
        return PrologCommentAfterFirstDash(p, state, start, unit);
    case u'A':
        production = AttlistDecl;
        break;
    case u'N':
        production = NotationDecl;
        break;
    case u'E':
    {
        const char16_t fourth = state->CharAt(p + 3);
        if (fourth == u'L')
            production = Elementdecl;
        else if (fourth == u'N')
            production = EntityDecl;
        else
            return Fail(state, p + 3, Markupdecl, expectAfterE, unit, __LINE__);
        break;
    }
    default:
        return Fail(state, p + 2, Markupdecl, expectAfterBang, unit, __LINE__);
    }
    declaration = true;
    if (Declaration(p, state, production))
    {
        // A reference taken in belonged to this declaration only.
        state->ClearFlag(QoXMLScannerState::FlagPEConsumed);
        return true;
    }
    if (state->HasFlag(QoXMLScannerState::FlagPEConsumed) &&
        state->HasFlag(QoXMLScannerState::FlagResynchronised) &&
        state->declarationKind == QoXMLScannerState::DeclNone &&
        state->failure.position != QoXMLScannerError::NoPosition)
        OfferUnclosedDeclaration(state, production);
    return false;
}
} // namespace

// elementdecl | AttlistDecl | EntityDecl | NotationDecl | PI | Comment
bool QoXMLScanner_markupdecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = Open(state, start, scope);
    state->PushExpectedTokens(start, scopeAlternatives);
    uint64_t p = start;
    bool declaration = false;
    const bool matched = Alternative(p, state, start, declaration);
    if (matched)
    {
        // The declaration offered its own end already (after a recovery, with the production that failed).
        if (!declaration || state->failure.position != p + 1)
            state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        state->SetLastMatch(Markupdecl, start, p);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
