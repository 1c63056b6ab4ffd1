/*
 * Matches a whole parameter-entity declaration, from its opening keyword to the closing '>'. The
 * public function hands Match to the shared RunDeclarationForm, and Match walks one cursor through
 * keyword, '%', name and definition, reporting the start and the name to the builder on the way.
 * The first part that is missing ends the attempt.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_PEDecl";
const int32_t scope[] = {PEDecl, 0};
const int32_t definitionScope[] = {PEDef, 0};
const int32_t expectPercent[] = {55, QoXMLScannerError::TokenListEnd};

// kindSet tells the caller whether declarationKind and declarationScopeDepth were already written
// when a later step fails.
bool Match(uint64_t& p, QoXMLScannerState* state, bool& kindSet)
{
    if (!MatchKeyword(p, state, u"<!ENTITY", PEDecl, unit))
        return false;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, PEDecl, expectBlank, unit, __LINE__);
    if (state->CharAt(p) != u'%')
        return Fail(state, p, PEDecl, expectPercent, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPEDeclStart>(state, &p);
    // Set only once '%' is seen, because up to there the text could still declare a general
    // entity.
    state->declarationKind = QoXMLScannerState::DeclParameterEntity;
    state->declarationScopeDepth = state->scopes.Size();
    kindSet = true;
    ++p;
    // A blank is required after '%' as well: "%n" run together has the form of a reference.
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, PEDecl, expectBlank, unit, __LINE__);
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, PEDecl, expectName, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    // The name matcher leaves p on the last letter, so step past it before looking for the
    // separator.
    ++p;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, PEDecl, expectBlank, unit, __LINE__);
    // The definition is matched inline, not through its own production, so its scope is pushed by
    // hand; popping it before the end is checked puts a missing '>' under PEDecl.
    state->PushExpectedTokens(p, definitionScope);
    const char16_t first = state->CharAt(p);
    if (first == u'"' || first == u'\'')
    {
        if (!EntityValueAt(p, state, unit))
            return false;
    }
    else if (first == u'P' || first == u'S')
    {
        ExternalIDEnd end = ExternalIDEnd::Complete;
        if (!ExternalIDAt(p, state, unit, false, end))
            return false;
    }
    else
    {
        return Fail(state, p, PEDef, expectDefinition, unit, __LINE__);
    }
    state->PopExpectedTokens(PEDef);
    // A parameter entity has no notation clause: "NDATA" fails here, at its 'N'.
    return DeclarationEndAt(p, state, unit, false, PEDecl);
}
} // namespace

// '<!ENTITY' S '%' S Name S PEDef S? '>' with plain white space.
bool QoXMLScanner_PEDecl(uint64_t* position, QoXMLScannerState* state)
{
    return RunDeclarationForm(position, state, scope, PEDecl, unit, Match, __LINE__);
}
