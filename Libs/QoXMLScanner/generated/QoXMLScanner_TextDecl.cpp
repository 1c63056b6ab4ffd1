/*
 * Matches the text declaration that can open an external entity, checking the first characters
 * here and leaving the rest to the shared TextDeclAfterX.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TextDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t TextDecl = 15;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_TextDecl";
const int32_t scope[] = {TextDecl, TextDecl, 0};
const int32_t expectStart[] = {4, End}; // "<?xml"
} // namespace

// '<?xml' VersionInfo? EncodingDecl S? '?>'
bool QoXMLScanner_TextDecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    bool matched = false;
    // A wrong first character is reported against the whole "<?xml" token. After '<', the && keeps
    // TextDeclAfterX from running unless "?x" matched; it is given entry because p has moved on.
    if (state->CharAt(p) != u'<')
        Fail(state, p, TextDecl, expectStart, unit, __LINE__);
    else
        matched =
            MatchLetters(p, state, u"?x", TextDecl, unit, __LINE__) && TextDeclAfterX(p, state, entry, unit);
    state->scopes.Truncate(depth);
    if (matched)
        *position = p;
    return matched;
}
