#include "Libs/QoXMLScanner/generated/QoXMLScanner_intSubset.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t MarkupDecl = 19;
constexpr int32_t DeclSep = 23;
constexpr int32_t PEReference = 61;
constexpr int32_t IntSubset = 82;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_intSubset";
const int32_t scope[] = {IntSubset, IntSubset, 0};
const int32_t scopeDeclSep[] = {DeclSep, 0};
const int32_t scopeMarkupDecl[] = {MarkupDecl, 0};
const int32_t expectItem[] = {55, 0, 1, 56, 57, 58, 59, 3, 5, End};
const int32_t expectName[] = {8, End};
const int32_t expectSemicolon[] = {35, End};

// One item from p (the first character of it); p ends on its last character. The item's scope is
// open on top.
bool Item(uint64_t& p, QoXMLScannerState* state)
{
    const uint64_t at = p;
    const char16_t c = state->CharAt(at);
    if (c == u'%')
    {
        uint64_t q = at + 1;
        if (!QoXMLScanner_Name(&q, state))
            return Fail(state, at + 1, PEReference, expectName, unit, __LINE__);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &q);
        if (state->CharAt(q + 1) != u';')
            return Fail(state, q + 1, PEReference, expectSemicolon, unit, __LINE__);
        ++q;
        Complete<&QoXMLScannerXMLBuilder::OnPEReference>(state, q, PEReference, at);
        state->SetLastMatch(DeclSep, state->TopScopePosition(), q);
        p = q;
        return true;
    }
    state->scopes.Pop();
    state->scopes.Push(QoXMLScannerScope{at, scopeMarkupDecl});
    if (c == u'<')
    {
        // The markup declaration, with the recovery of a declaration that took in a reference.
        const QoXMLScannerProductionFunction markupdecl = GetProductionFunction(MarkupDecl);
        uint64_t q = at;
        if (markupdecl == nullptr)
            return Fail(state, at, MarkupDecl, nullptr, unit, __LINE__);
        if (!markupdecl(&q, state))
            return false;
        state->SetLastMatch(MarkupDecl, state->TopScopePosition(), q);
        p = q;
        return true;
    }
    state->scopes.Pop();
    state->scopes.Push(QoXMLScannerScope{at, scopeDeclSep});
    uint64_t q = at;
    if (!QoXMLScanner_S(&q, state))
        return Fail(state, at, IntSubset, expectItem, unit, __LINE__);
    state->SetLastMatch(DeclSep, state->TopScopePosition(), q);
    p = q;
    return true;
}
} // namespace

// (markupdecl | DeclSep)*: always matches, ending after the last complete item; a broken item ends
// the subset before it and its failure stays in the record for the caller.
bool QoXMLScanner_intSubset(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t end = entry; // one past the last complete item
    for (;;)
    {
        const size_t itemDepth = state->scopes.Size();
        state->scopes.Push(QoXMLScannerScope{end, scopeDeclSep});
        uint64_t p = end;
        const bool item = Item(p, state);
        state->scopes.Truncate(itemDepth);
        if (!item)
            break;
        end = p + 1;
    }
    *position = end - 1;
    state->SetLastMatch(IntSubset, state->TopScopePosition(), end - 1);
    state->scopes.Truncate(depth);
    return true;
}
