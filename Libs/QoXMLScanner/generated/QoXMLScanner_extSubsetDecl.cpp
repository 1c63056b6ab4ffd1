#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubsetDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"

namespace
{
using namespace QoXMLScannerSubsetSteps;
constexpr const char16_t* declarationsUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_extSubsetDecl";
const int32_t declarationsScope[] = {ExtSubsetDecl, ExtSubsetDecl, 0};
const int32_t declarationsScopeSeparator[] = {DeclSep, 0};
const int32_t declarationsScopeMarkup[] = {ConditionalSect, MarkupDecl, 0};
const ItemScopes declarationsItemScopes = {declarationsScopeSeparator, declarationsScopeMarkup,
                                           declarationsScopeSeparator};
} // namespace

// (markupdecl | conditionalSect | DeclSep)*: always matches, ending after the last complete item; what
// must follow (the end of the DTD, "]]>" of an include section) is the caller's to check.
bool QoXMLScanner_extSubsetDecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, declarationsScope);
    ++state->parameterEntityDepth;
    uint64_t end = entry; // one past the last complete item
    for (;;)
    {
        const size_t itemDepth = state->scopes.Size();
        uint64_t p = end;
        const ItemEnd item = SubsetItem(p, state, declarationsItemScopes, declarationsUnit);
        state->scopes.Truncate(itemDepth);
        if (item == ItemEnd::NoItem)
            state->OfferFailure(end, ExtSubsetDecl, expectItem, declarationsUnit, __LINE__);
        if (item != ItemEnd::Complete)
            break;
        end = p + 1;
    }
    *position = end - 1;
    state->SetLastMatch(ExtSubsetDecl, entry, end - 1);
    state->scopes.Truncate(depth);
    --state->parameterEntityDepth;
    return true;
}
