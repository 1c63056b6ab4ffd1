/*
 * Matches a general entity declaration whose definition is a quoted value or an external
 * identifier. RunDeclarationForm is given Match, which takes the keyword, a separator, the name
 * and a second separator, then branches on the definition's first character. Events go out along
 * the way, so some may have been raised for a declaration that fails later.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_GEDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_GEDecl";
const int32_t scope[] = {GEDecl, 0};
const int32_t definitionScope[] = {EntityDef, 0};

// kindSet becomes true once the declaration kind is this declaration's.
bool Match(uint64_t& p, QoXMLScannerState* state, bool& kindSet)
{
    // The position of '<' is kept because p moves on and GeneralTailAt needs it at the end.
    const uint64_t lt = p;
    if (!MatchKeyword(p, state, u"<!ENTITY", GEDecl, unit))
        return false;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, GEDecl, expectBlank, unit, __LINE__);
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, GEDecl, expectName, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnGEDecl>(state, &p);
    // Kind and depth are set after OnGEDecl but before OnName, so a name handler already finds
    // them in the state. kindSet stays true even if a later step fails.
    state->declarationKind = QoXMLScannerState::DeclGeneralEntity;
    state->declarationScopeDepth = state->scopes.Size();
    kindSet = true;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    // The name ends on its last character, so p steps past it before the separator is taken.
    ++p;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, GEDecl, expectBlank, unit, __LINE__);
    state->PushExpectedTokens(p, definitionScope);
    const char16_t first = state->CharAt(p);
    if (first == u'"' || first == u'\'')
    {
        if (!EntityValueAt(p, state, unit))
            return false;
        // The definition is finished, so its scope is popped before the closing '>' is matched for
        // GEDecl.
        state->PopExpectedTokens(EntityDef);
        return DeclarationEndAt(p, state, unit, false, GEDecl);
    }
    // The first character alone separates the two external forms from an error; the rest of the
    // keyword is left to ExternalIDAt.
    if (first != u'P' && first != u'S')
        return Fail(state, p, EntityDef, expectDefinition, unit, __LINE__);
    ExternalIDEnd end = ExternalIDEnd::Complete;
    if (!ExternalIDAt(p, state, unit, false, end))
        return false;
    return GeneralTailAt(p, state, unit, false, lt, false);
}
} // namespace

// '<!ENTITY' S Name S EntityDef S? '>' with plain white space. Whether a notation clause follows the
// external identifier is decided by looking past the white space after it.
bool QoXMLScanner_GEDecl(uint64_t* position, QoXMLScannerState* state)
{
    return RunDeclarationForm(position, state, scope, GEDecl, unit, Match, __LINE__);
}
