/*
 * Scans a whole entity declaration, general or parameter, through Match, which takes the keyword,
 * separators and name and passes the definition on to GeneralDefinition or ParameterDefinition.
 * The helpers advance one shared p and return false at the first failure, leaving their scopes
 * open. QoXMLScanner_EntityDecl settles the outcome: it cuts the scopes back, writes the caller's
 * position only on a match, and can turn a failed scan into a match by skipping the declaration
 * when a parameter-entity reference was consumed. The kind and scope depth stored by SetKind steer
 * that recovery.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EntityDecl";
const int32_t scope[] = {EntityDecl, 0};
const int32_t formsScope[] = {PEDecl, GEDecl, 0};
const int32_t generalDefinitionScope[] = {EntityDef, 0};
const int32_t parameterDefinitionScope[] = {PEDef, 0};

// Sets the declaration kind and remembers it: only a kind this declaration set allows closing it by
// the skip, whatever a builder does with the state's kind meanwhile.
void SetKind(QoXMLScannerState* state, int32_t kind, int32_t& ownKind)
{
    state->declarationKind = kind;
    // The depth is taken again with each change of kind, before a definition scope is pushed, so
    // the recovery can drop the scopes opened later.
    state->declarationScopeDepth = state->scopes.Size();
    ownKind = kind;
}

// The definition of a general entity (an entity value, or an external identifier with an optional
// notation clause) and the end, p on the '>' on success.
bool GeneralDefinition(uint64_t& p, QoXMLScannerState* state, uint64_t lt)
{
    state->PushExpectedTokens(p, generalDefinitionScope);
    const char16_t first = state->CharAt(p);
    if (first == u'"' || first == u'\'')
    {
        if (!EntityValueAt(p, state, unit))
            return false;
        // The definition is complete, so its scope is closed first and a missing '>' is charged to
        // GEDecl, not to EntityDef.
        state->PopExpectedTokens(EntityDef);
        return DeclarationEndAt(p, state, unit, true, GEDecl);
    }
    // One unit picks the branch, as only PUBLIC and SYSTEM can start an external identifier; the
    // rest of the keyword is left to ExternalIDAt.
    if (first != u'P' && first != u'S')
        return Fail(state, p, EntityDef, expectDefinition, unit, __LINE__);
    ExternalIDEnd end = ExternalIDEnd::Complete;
    if (!ExternalIDAt(p, state, unit, true, end))
        return false;
    // The EntityDef scope is still open here, because a notation clause may follow. The tail is
    // also told whether the identifier ended with its literal replaced.
    return GeneralTailAt(p, state, unit, true, lt, end == ExternalIDEnd::LiteralReplaced);
}

// The definition of a parameter entity and the end.
bool ParameterDefinition(uint64_t& p, QoXMLScannerState* state)
{
    state->PushExpectedTokens(p, parameterDefinitionScope);
    const char16_t first = state->CharAt(p);
    if (first == u'"' || first == u'\'')
    {
        if (!EntityValueAt(p, state, unit))
            return false;
    }
    else if (first == u'P' || first == u'S')
    {
        // Needed for the call but not read afterwards: a parameter entity takes no notation
        // clause, so nothing depends on how the identifier ended.
        ExternalIDEnd end = ExternalIDEnd::Complete;
        if (!ExternalIDAt(p, state, unit, true, end))
            return false;
    }
    else
    {
        return Fail(state, p, PEDef, expectDefinition, unit, __LINE__);
    }
    state->PopExpectedTokens(PEDef);
    return DeclarationEndAt(p, state, unit, true, PEDecl);
}

// Returns true with p on the closing '>'. For <!ENTITY % x "v"> the path is blank, '%', blank,
// name, blank, ParameterDefinition; without the '%' it is blank, name, blank, GeneralDefinition.
bool Match(uint64_t& p, QoXMLScannerState* state, int32_t& ownKind)
{
    const uint64_t lt = p;
    // Four units are enough to tell this declaration from "<!ELEMENT", so the start is reported
    // before the rest of the keyword is matched.
    if (!MatchKeyword(p, state, u"<!EN", EntityDecl, unit))
        return false;
    // p is one past the 'N'; it steps back so that the event sees the last matched unit, then
    // forward again to the 'T'.
    --p;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEntityDeclStart>(state, &p);
    ++p;
    SetKind(state, QoXMLScannerState::DeclEntity, ownKind);
    if (!MatchKeyword(p, state, u"TITY", EntityDecl, unit))
        return false;
    const Separator afterKeyword = TakeSeparator(p, state, true);
    if (afterKeyword == Separator::None)
        return Fail(state, p, EntityDecl, expectBlank, unit, __LINE__);
    if (afterKeyword == Separator::Reference)
    {
        // The reference stands for the name (and a parameter entity's '%'): the kind stays open.
        return GeneralDefinition(p, state, lt);
    }
    if (state->CharAt(p) == u'%')
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPEDeclStart>(state, &p);
        // From here on the kind is decided, which lets a later recovery restore the scopes and
        // choose PEDecl as its fallback.
        SetKind(state, QoXMLScannerState::DeclParameterEntity, ownKind);
        ++p;
        const Separator afterPercent = TakeSeparator(p, state, true);
        if (afterPercent == Separator::None)
            return Fail(state, p, PEDecl, expectBlank, unit, __LINE__);
        // The reference takes the place of the name, so no OnName is raised and the definition
        // comes next.
        if (afterPercent == Separator::Reference)
            return ParameterDefinition(p, state);
        if (!QoXMLScanner_Name(&p, state))
            return Fail(state, p, PEDecl, expectName, unit, __LINE__);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        ++p;
        const Separator afterName = TakeSeparator(p, state, true);
        if (afterName == Separator::None)
            return Fail(state, p, PEDecl, expectBlank, unit, __LINE__);
        // The reference takes the place of the definition, so only the end of the declaration is
        // left to match.
        if (afterName == Separator::Reference)
            return DeclarationEndAt(p, state, unit, true, PEDecl);
        return ParameterDefinition(p, state);
    }
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, EntityDecl, expectNameOrPercent, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnGEDecl>(state, &p);
    // A general entity has no mark like '%', so its kind is set only when the name has been read,
    // after OnGEDecl and before OnName.
    SetKind(state, QoXMLScannerState::DeclGeneralEntity, ownKind);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    ++p;
    const Separator afterName = TakeSeparator(p, state, true);
    if (afterName == Separator::None)
        return Fail(state, p, GEDecl, expectBlank, unit, __LINE__);
    if (afterName == Separator::Reference)
        return DeclarationEndAt(p, state, unit, true, GEDecl);
    return GeneralDefinition(p, state, lt);
}
} // namespace

// GEDecl | PEDecl, both written out; every white space between tokens is an S-or-PE separator, so in
// the external subset a parameter-entity reference may stand for a name, a literal or a definition.
bool QoXMLScanner_EntityDecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    state->PushExpectedTokens(entry, formsScope);
    uint64_t p = entry;
    // Stays DeclNone until "<!EN" has matched, which keeps the recovery below from skipping text
    // that is no entity declaration.
    int32_t ownKind = QoXMLScannerState::DeclNone;
    bool matched = Match(p, state, ownKind);
    if (matched)
    {
        state->ClearFlag(QoXMLScannerState::FlagPEConsumed);
        state->OfferFailure(p + 1, 0, QoXMLScannerNoTokens, unit, __LINE__);
    }
    else if (ownKind != QoXMLScannerState::DeclNone && state->HasFlag(QoXMLScannerState::FlagPEConsumed))
    {
        // A reference made the declaration unreadable: close it at its '>' and keep its text.
        state->declarationKind = QoXMLScannerState::DeclNone;
        // False while only "<!EN" is certain, as when a reference stood right after the keyword
        // and the declaration could be of either kind.
        const bool decided = ownKind != QoXMLScannerState::DeclEntity;
        if (decided)
            state->scopes.Truncate(static_cast<size_t>(state->declarationScopeDepth));
        uint64_t skip = SkipStart(state, entry, p);
        // An undecided declaration falls back on the production of the recorded failure. A decided
        // one names its own form: with ownKind at DeclParameterEntity, that is PEDecl.
        const int32_t fallback = !decided
                                     ? state->failure.production
                                     : (ownKind == QoXMLScannerState::DeclGeneralEntity ? GEDecl : PEDecl);
        matched = SkipDeclaration(skip, state, unit, state->failure.production, fallback);
        p = skip;
        // After an undecided skip the flag stays set, unlike after an ordinary match or a decided
        // skip.
        if (matched && decided)
            state->ClearFlag(QoXMLScannerState::FlagPEConsumed);
    }
    if (matched)
    {
        *position = p;
        // Set for scanned and skipped declarations alike, so OnEntityDeclEnd finds the text from
        // '<' to '>' as the last match.
        state->SetLastMatch(EntityDecl, entry, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnEntityDeclEnd>(state, position);
    }
    state->scopes.Truncate(depth);
    return matched;
}
