/*
 * Scans a DTD's INCLUDE section from its '<![' to the closing ']]>' and reports its start and end
 * to the builder. IncludedBody matches the opening, the keyword and the '[' in order, then lets
 * IncludedContent read one subset item after another until a ']' stands where an item would begin.
 * Positions handed back rest on the last character consumed, so the next step begins one further
 * on. The scope stack in the shared state is cut back to its entry depth on both outcomes.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_includeSect.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerSubsetSteps.h"

namespace
{
using namespace QoXMLScannerSubsetSteps;
using QoXMLScannerSteps::End;
using QoXMLScannerSteps::Fail;
using QoXMLScannerSteps::SingleToken;
constexpr const char16_t* includedUnit = u"Libs/QoXMLScanner/generated/QoXMLScanner_includeSect";
const int32_t includedScope[] = {IncludeSect, IncludeSect, 0};
const int32_t includedScopeItem[] = {ExtSubsetDecl, 0};
const int32_t includedScopeBlank[] = {ConditionalSect, DeclSep, 0};
const ItemScopes includedItemScopes = {includedScopeItem, includedScopeItem, includedScopeBlank};
// Token lists end with End, not 0, because 0 is itself a token: it stands for "<" in
// includedExpectContent.
const int32_t includedExpectKeywordOrS[] = {118, 5, End}; // "INCLUDE", S
// "%", "<", "<!--", "<!ATTLIST", "<!ELEMENT", "<!ENTITY", "<!NOTATION", "<![", "<?", "]]>", S, includeSect
const int32_t includedExpectContent[] = {55, 0, 1, 56, 57, 58, 59, 116, 3, 62, 5, 142, End};
const int32_t includedExpectBracketOrS[] = {37, 5, End}; // "[", S

// The content up to the ']' that ends it (p on the '['); p ends on the last content character.
bool IncludedContent(uint64_t& p, QoXMLScannerState* state)
{
    // One past the last complete item. With nothing between the brackets it stays at p + 1, and p
    // is handed back still on the '['.
    uint64_t end = p + 1;
    for (;;)
    {
        const size_t itemDepth = state->scopes.Size();
        uint64_t q = end;
        const ItemEnd item = SubsetItem(q, state, includedItemScopes, includedUnit);
        // Scopes opened for one item must not pile up under the next.
        state->scopes.Truncate(itemDepth);
        if (item == ItemEnd::Failed)
            return false;
        if (item == ItemEnd::NoItem)
        {
            if (state->CharAt(end) != u']')
                return Fail(state, end, IncludeSect, includedExpectContent, includedUnit, __LINE__);
            p = end - 1;
            return true;
        }
        end = q + 1;
    }
}

bool IncludedBody(uint64_t& p, QoXMLScannerState* state)
{
    if (!SectionOpening(p, state, IncludeSect, includedUnit))
        return false;
    uint64_t k = p + 1;
    if (state->CharAt(k) != u'I')
    {
        if (!QoXMLScanner_S(&k, state))
            return Fail(state, k, IncludeSect, includedExpectKeywordOrS, includedUnit, __LINE__);
        ++k;
        if (state->CharAt(k) != u'I')
            return Fail(state, k, IncludeSect, SingleToken(118), includedUnit, __LINE__);
    }
    if (state->CharAt(k + 1) != u'N')
        return Fail(state, k + 1, IncludeSect, SingleToken(66), includedUnit, __LINE__);
    p = k + 1;
    // Raised once "IN" is read, with p on the 'N' and before "CLUDE" is checked; the end event
    // follows only if the whole section matches.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnIncludeSectStart>(state, &p);
    if (!QoXMLScannerSteps::MatchKeywordLetters(p, state, u"CLUDE", IncludeSect, includedUnit, __LINE__))
        return false;
    uint64_t q = p + 1;
    if (state->CharAt(q) != u'[')
    {
        if (!QoXMLScanner_S(&q, state))
            return Fail(state, p + 1, IncludeSect, includedExpectBracketOrS, includedUnit, __LINE__);
        ++q;
        if (state->CharAt(q) != u'[')
            return Fail(state, q, IncludeSect, SingleToken(37), includedUnit, __LINE__);
    }
    if (!IncludedContent(q, state))
        return false;
    // q is on the last content character; the ']' that ended the content follows.
    q += 2;
    // For "<![INCLUDE[]]>" the inner '[' is at 10 and the empty content returns 10, so q is now
    // 12, the second ']', and p ends on the '>' at 13.
    if (state->CharAt(q) != u']')
        return Fail(state, q, IncludeSect, SingleToken(60), includedUnit, __LINE__);
    if (state->CharAt(q + 1) != u'>')
        return Fail(state, q + 1, IncludeSect, SingleToken(10), includedUnit, __LINE__);
    p = q + 1;
    return true;
}
} // namespace

// '<![' S? 'INCLUDE' S? '[' extSubsetDecl ']]>': a whole section or nothing.
bool QoXMLScanner_includeSect(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    // Included content may itself hold conditional sections, so this function can be entered again
    // at each nesting level.
    QoXMLScannerRecursionGuard guard(state, start);
    const size_t depth = QoXMLScannerSteps::Open(state, start, includedScope);
    uint64_t p = start;
    const bool matched = IncludedBody(p, state);
    if (matched)
    {
        state->OfferFailure(p + 1, 0, QoXMLScannerSteps::nothingExpected, includedUnit, __LINE__);
        QoXMLScannerSteps::Complete<&QoXMLScannerXMLBuilder::OnIncludeSectEnd>(state, p, IncludeSect, start);
    }
    state->scopes.Truncate(depth);
    // After a failure the caller's position still stands on the '<'.
    if (matched)
        *position = p;
    return matched;
}
