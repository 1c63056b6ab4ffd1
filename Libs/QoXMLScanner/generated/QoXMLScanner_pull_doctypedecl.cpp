// The pull form of the document type declaration (107), of its internal subset (106) and of a
// parameter-entity reference between the subset's declarations (102). Each scans its whole construct
// and leaves the position on its last character, as ordinary productions do.

#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerPullDoctypeSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace QoXMLScannerPullDoctypeDetail
{
using namespace QoXMLScannerSteps;
constexpr int32_t MarkupDecl = 19;
constexpr int32_t PEReference = 102;
constexpr int32_t IntSubset = 106;
constexpr int32_t Doctypedecl = 107;
constexpr const char16_t* referenceUnit =
    u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_intSubset_PEReference";
constexpr const char16_t* subsetUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_intSubset";
constexpr const char16_t* doctypeUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_doctypedecl";

const int32_t referenceScope[] = {PEReference, 0};
const int32_t subsetScope[] = {IntSubset, 0};
const int32_t doctypeScope[] = {Doctypedecl, 0};

const int32_t expectPercent[] = {55, End}; // "%"
const int32_t expectName[] = {8, End};     // Name
const int32_t expectSubsetItem[] = {55, 0, 1, 56, 57, 58, 59, 3, 60, 5, End};
const int32_t expectSemicolon[] = {35, End}; // ";"

// '%' Name ';' with p on the '%'; p ends on the ';'.
bool PullReference(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t percent = p;
    if (state->CharAt(p) != u'%')
        return Fail(state, p, PEReference, expectPercent, unit, __LINE__);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPullInternalSubset>(state, &p);
    uint64_t q = p + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(state, p + 1, PEReference, expectName, unit, __LINE__);
    p = q;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    if (state->CharAt(p + 1) != u';')
        return Fail(state, p + 1, PEReference, expectSemicolon, unit, __LINE__);
    ++p;
    state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
    Complete<&QoXMLScannerXMLBuilder::OnPullPEReference>(state, p, PEReference, percent);
    return true;
}

enum class PullItem
{
    Scanned,
    None, // no item begins here
    Failed,
};

// One subset item at the character after p; p ends on its last character.
PullItem SubsetItem(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    const uint64_t at = p + 1;
    const char16_t c = state->CharAt(at);
    uint64_t q = at;
    if (c == u'%')
    {
        if (!PullReference(q, state, unit))
            return PullItem::Failed;
    }
    else if (c == u'<')
    {
        // The markup declarations, comments and processing instructions of the DTD grammar.
        if (!GetProductionFunction(MarkupDecl)(&q, state))
            return PullItem::Failed;
        state->SetLastMatch(MarkupDecl, at, q);
    }
    else if (!QoXMLScanner_S(&q, state))
        return PullItem::None;
    p = q;
    return PullItem::Scanned;
}

// The items after '[' up to the ']' (p ends before it); an item that does not scan fails.
bool DoctypeSubset(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    for (;;)
    {
        const uint64_t at = p + 1;
        if (state->CharAt(at) == u']')
            return true;
        const size_t depth = Open(state, at, subsetScope);
        const PullItem item = SubsetItem(p, state, unit);
        state->scopes.Truncate(depth);
        if (item == PullItem::Failed)
            return false;
        if (item == PullItem::None)
            return Fail(state, at, Doctypedecl, expectSubsetItem, unit, __LINE__);
        state->SetLastMatch(IntSubset, at, p);
    }
}
} // namespace QoXMLScannerPullDoctypeDetail

namespace QoXMLScannerSteps
{
bool PullDoctypeAfterD(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    static const QoXMLScannerDoctypeForm pull{
        &QoXMLScannerXMLBuilder::OnPullDoctypeStart, &QoXMLScannerXMLBuilder::OnPullDoctypeEnd,
        QoXMLScannerPullDoctypeDetail::Doctypedecl, QoXMLScannerPullDoctypeDetail::DoctypeSubset};
    return DoctypeWithForm(p, state, lt, unit, pull);
}
} // namespace QoXMLScannerSteps

// pull_intSubset_PEReference: '%' Name ';' between declarations, reported and not resolved
bool QoXMLScanner_pull_intSubset_PEReference(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullDoctypeDetail;
    const size_t depth = Open(state, *position, referenceScope);
    uint64_t p = *position;
    const bool matched = PullReference(p, state, referenceUnit);
    if (matched)
        *position = p;
    state->scopes.Truncate(depth);
    return matched;
}

// pull_intSubset: subset items as far as they go; always matches, perhaps nothing
bool QoXMLScanner_pull_intSubset(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullDoctypeDetail;
    const uint64_t entry = *position;
    const size_t depth = Open(state, entry, subsetScope);
    uint64_t p = entry - 1;
    for (;;)
    {
        const uint64_t at = p + 1;
        const PullItem item = SubsetItem(p, state, subsetUnit);
        if (item == PullItem::Failed)
            break;
        if (item == PullItem::None)
        {
            state->OfferFailure(at, IntSubset, expectSubsetItem, subsetUnit, __LINE__);
            break;
        }
    }
    state->SetLastMatch(IntSubset, entry, p);
    *position = p;
    state->scopes.Truncate(depth);
    return true;
}

// pull_doctypedecl: the whole declaration with its internal subset, the position left on its '>'
bool QoXMLScanner_pull_doctypedecl(uint64_t* position, QoXMLScannerState* state)
{
    using namespace QoXMLScannerPullDoctypeDetail;
    const uint64_t entry = *position;
    const size_t depth = Open(state, entry, doctypeScope);
    uint64_t p = entry;
    bool matched;
    if (state->CharAt(entry) != u'<')
        matched = Fail(state, entry, Doctypedecl, SingleToken(2), doctypeUnit, __LINE__);
    else if (state->CharAt(entry + 1) != u'!')
        matched = Fail(state, entry + 1, Doctypedecl, SingleToken(2), doctypeUnit, __LINE__);
    else if (state->CharAt(entry + 2) != u'D')
        matched = Fail(state, entry + 2, Doctypedecl, SingleToken(2), doctypeUnit, __LINE__);
    else
    {
        p = entry + 2;
        matched = PullDoctypeAfterD(p, state, entry, doctypeUnit);
    }
    if (matched)
        *position = p;
    state->scopes.Truncate(depth);
    return matched;
}
