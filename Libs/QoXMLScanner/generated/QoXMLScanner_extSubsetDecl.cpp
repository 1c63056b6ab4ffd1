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

ItemEnd ReadDeclarationItem(uint64_t& p, QoXMLScannerState* state, bool /*first*/)
{
    const ItemEnd item = SubsetItem(p, state, declarationsItemScopes, declarationsUnit);
    if (item == ItemEnd::NoItem)
        state->OfferFailure(p, ExtSubsetDecl, expectItem, declarationsUnit, __LINE__);
    return item;
}
} // namespace

// (markupdecl | conditionalSect | DeclSep)*: always matches, ending after the last complete item; what
// must follow (the end of the DTD, "]]>" of an include section) is the caller's to check.
bool QoXMLScanner_extSubsetDecl(uint64_t* position, QoXMLScannerState* state)
{
    return RunSubset(position, state, declarationsScope, ExtSubsetDecl, ReadDeclarationItem);
}
