/*
 * Matches white space, the keyword NDATA, white space and a name, as one step that either takes
 * all of it or leaves the caller's position alone. Match works on a copy and leaves it one past
 * the name, while the entry function returns the position of the last character.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NDataDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerEntitySteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

using namespace QoXMLScannerEntitySteps;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_NDataDecl";
const int32_t scope[] = {NDataDecl, 0};

bool Match(uint64_t& p, QoXMLScannerState* state)
{
    // The recorded match includes the leading white space. For " NDATA gif" from 0 it runs from 0
    // to 9, and p ends on 10.
    const uint64_t blank = p;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, NDataDecl, expectBlank, unit, __LINE__);
    if (!MatchKeyword(p, state, u"NDATA", NDataDecl, unit))
        return false;
    if (TakeSeparator(p, state, false) == Separator::None)
        return Fail(state, p, NDataDecl, expectBlank, unit, __LINE__);
    if (!QoXMLScanner_Name(&p, state))
        return Fail(state, p, NDataDecl, expectName, unit, __LINE__);
    // The name is reported before the next line replaces the last match, so during OnName that
    // record is still the one of the name.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    state->SetLastMatch(NDataDecl, blank, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnNDataDecl>(state, &p);
    ++p;
    return true;
}
} // namespace

// S 'NDATA' S Name, with plain white space.
bool QoXMLScanner_NDataDecl(uint64_t* position, QoXMLScannerState* state)
{
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(*position, scope);
    uint64_t p = *position;
    const bool matched = Match(p, state);
    if (matched)
    {
        // A match also offers a record at the character after it, with production 0 and no tokens.
        // This comes before the scopes are cut back.
        state->OfferFailure(p, 0, QoXMLScannerNoTokens, unit, __LINE__);
        *position = p - 1;
    }
    state->scopes.Truncate(depth);
    return matched;
}
