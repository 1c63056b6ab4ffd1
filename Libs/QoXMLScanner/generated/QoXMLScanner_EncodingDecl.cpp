#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t EncodingDecl = 21;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl";
const int32_t scope[] = {EncodingDecl, EncodingDecl, 0};
const int32_t expectBlank[] = {5, End};
const int32_t expectKeyword[] = {71, End};

bool Match(uint64_t& p, QoXMLScannerState* state)
{
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return Fail(state, p + 1, EncodingDecl, expectBlank, unit, __LINE__);
    p = q;
    if (state->CharAt(p + 1) != u'e')
        return Fail(state, p + 1, EncodingDecl, expectKeyword, unit, __LINE__);
    ++p;
    return EncodingDeclFromKeyword(p, state, unit);
}
} // namespace

// S 'encoding' Eq ('"' EncName '"' | "'" EncName "'")
bool QoXMLScanner_EncodingDecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry - 1;
    const bool matched = Match(p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p;
    }
    state->scopes.Truncate(depth);
    return matched;
}
