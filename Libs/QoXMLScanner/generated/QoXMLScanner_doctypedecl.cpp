#include "Libs/QoXMLScanner/generated/QoXMLScanner_doctypedecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t Doctypedecl = 38;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_doctypedecl";
const int32_t scope[] = {Doctypedecl, Doctypedecl, 0};
const int32_t expectStart[] = {2, End}; // "<!DOCTYPE"
const int32_t expectBang[] = {6, End};  // "!"
} // namespace

// '<!DOCTYPE' S Name (S ExternalID)? S? ('[' intSubset ']' S?)? '>'. The document and the prolog
// write the same steps out from the 'D' on, so the body after "<!" is theirs and this one's.
bool QoXMLScanner_doctypedecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    bool matched = false;
    if (state->CharAt(p) != u'<')
        Fail(state, p, Doctypedecl, expectStart, unit, __LINE__);
    else if (state->CharAt(p + 1) != u'!')
        Fail(state, p + 1, Doctypedecl, expectBang, unit, __LINE__);
    else if (state->CharAt(p + 2) != u'D')
        Fail(state, p + 2, Doctypedecl, LetterToken(u'D'), unit, __LINE__);
    else
    {
        p += 2;
        matched = DoctypeAfterD(p, state, entry, unit);
    }
    state->scopes.Truncate(depth);
    if (matched)
        *position = p;
    return matched;
}
