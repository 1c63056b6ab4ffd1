#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubset.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDeclarationSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"

namespace
{
using namespace QoXMLScannerSubsetSteps;
constexpr int32_t TextDecl = 15;
constexpr const char16_t* subsetUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_extSubset";
const int32_t subsetScope[] = {ExtSubset, ExtSubset, 0};
const int32_t subsetScopeItem[] = {ExtSubsetDecl, 0};
const int32_t subsetScopeTextDecl[] = {ExtSubsetDecl, TextDecl, 0};
const ItemScopes subsetItemScopes = {subsetScopeItem, subsetScopeItem, subsetScopeItem};
const ItemScopes subsetFirstItemScopes = {subsetScopeItem, subsetScopeTextDecl, subsetScopeItem};
// The item tokens with "<?xml" before S, for the very first item.
const int32_t subsetExpectFirstItem[] = {55, 0, 1, 56, 57, 58, 59, 116, 3, 4, 5, QoXMLScannerSteps::End};
const int32_t subsetExpectXOrTarget[] = {13, 14, QoXMLScannerSteps::End}; // "x", PITarget

enum class FirstItem
{
    Item,     // a complete item, p on its last character
    TextDecl, // the text declaration, p on its '>'
    Failed,
};

// The first item, which alone may be the text declaration.
FirstItem ReadFirstItem(uint64_t& p, QoXMLScannerState* state)
{
    const uint64_t at = p;
    if (state->CharAt(at) == u'<' && state->CharAt(at + 1) == u'?')
    {
        uint64_t target = at + 2;
        if (!QoXMLScanner_PITarget(&target, state))
        {
            if (state->CharAt(at + 2) != u'x')
            {
                state->OfferFailure(at + 2, ExtSubset, subsetExpectXOrTarget, subsetUnit, __LINE__);
                return FirstItem::Failed;
            }
            state->PushExpectedTokens(at, subsetScopeTextDecl);
            uint64_t q = at + 2;
            if (!QoXMLScannerSteps::TextDeclAfterX(q, state, at, subsetUnit))
                return FirstItem::Failed;
            state->PopExpectedTokens(TextDecl);
            p = q;
            return FirstItem::TextDecl;
        }
    }
    switch (SubsetItem(p, state, subsetFirstItemScopes, subsetUnit))
    {
    case ItemEnd::Complete:
        return FirstItem::Item;
    case ItemEnd::NoItem:
        state->OfferFailure(at, ExtSubsetDecl, subsetExpectFirstItem, subsetUnit, __LINE__);
        return FirstItem::Failed;
    default:
        return FirstItem::Failed;
    }
}

// Every complete item ends as a declaration of the subset from its first character.
ItemEnd ReadSubsetItem(uint64_t& p, QoXMLScannerState* state, bool first)
{
    const uint64_t at = p;
    if (first)
    {
        const FirstItem item = ReadFirstItem(p, state);
        if (item == FirstItem::Item)
            state->SetLastMatch(ExtSubsetDecl, at, p);
        return item == FirstItem::Failed ? ItemEnd::Failed : ItemEnd::Complete;
    }
    const ItemEnd item = SubsetItem(p, state, subsetItemScopes, subsetUnit);
    if (item == ItemEnd::NoItem)
        state->OfferFailure(at, ExtSubsetDecl, expectItem, subsetUnit, __LINE__);
    else if (item == ItemEnd::Complete)
        state->SetLastMatch(ExtSubsetDecl, at, p);
    return item;
}
} // namespace

// TextDecl? extSubsetDecl: always matches, ending after the last complete item; the driver requires the
// end of the input there.
bool QoXMLScanner_extSubset(uint64_t* position, QoXMLScannerState* state)
{
    return RunSubset(position, state, subsetScope, ExtSubset, ReadSubsetItem);
}
