#include "Libs/QoXMLScanner/generated/QoXMLScanner_elementdecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentModel.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerElementDeclBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"

using namespace QoXMLScannerContentModel;

namespace
{
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_elementdecl";
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
const int32_t elementdeclScope[] = {Elementdecl, 0};
const int32_t expectKeyword[] = {57, End}; // "<!ELEMENT"
const int32_t expectBang[] = {6, End};
const int32_t expectE[] = {47, End};
const int32_t expectL[] = {67, End};

// Moves p to the next '<' or '>' outside quoted literals, or to the end of the input. A scan
// without a builder walks the buffer the way the default builder does.
void SkipToMarkupBoundary(QoXMLScannerState* state, uint64_t& p)
{
    if (state->builder != nullptr)
        state->builder->SkipToMarkupBoundary(state, &p);
    else
        QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(state->buffer.GetPointer(), &p);
}
} // namespace

// '<!ELEMENT' S Name S contentspec S? '>'. A declaration that breaks after a parameter-entity
// reference was taken between its tokens is skipped to its '>' and reported complete, its text left
// to the builder.
bool QoXMLScanner_elementdecl(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, elementdeclScope);
    uint64_t p = start;
    bool started = false;
    bool matched = false;
    if (state->CharAt(p) != u'<')
        state->OfferFailure(p, Elementdecl, expectKeyword, unit, __LINE__);
    else if (state->CharAt(++p) != u'!')
        state->OfferFailure(p, Elementdecl, expectBang, unit, __LINE__);
    else if (state->CharAt(++p) != u'E')
        state->OfferFailure(p, Elementdecl, expectE, unit, __LINE__);
    else if (state->CharAt(++p) != u'L')
        state->OfferFailure(p, Elementdecl, expectL, unit, __LINE__);
    else
    {
        started = true;
        matched = QoXMLScanner_ElementDeclAfterL(&p, state, unit);
    }

    int32_t offered = 0;
    // Only a declaration that began here is resynchronised: a kind and a flag left over from an
    // earlier declaration must not close one that never opened.
    if (!matched && started && state->HasFlag(QoXMLScannerState::FlagPEConsumed) &&
        state->declarationKind == QoXMLScannerState::DeclElement)
    {
        offered = state->failure.production;
        uint64_t skip =
            state->failure.position != QoXMLScannerError::NoPosition && state->failure.position > start
                ? state->failure.position
                : start;
        state->declarationKind = QoXMLScannerState::DeclNone;
        state->scopes.Truncate(state->declarationScopeDepth);
        state->SetFlag(QoXMLScannerState::FlagResynchronised);
        SkipToMarkupBoundary(state, skip);
        if (state->CharAt(skip) == u'>')
        {
            p = skip;
            matched = true;
        }
        else
        {
            state->OfferFailure(skip, offered, expectNothing, unit, __LINE__);
        }
    }
    if (matched)
    {
        state->OfferFailure(p + 1, offered, expectNothing, unit, __LINE__);
        *position = p;
        state->SetLastMatch(Elementdecl, start, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnElementDeclEnd>(state, &p);
    }
    state->scopes.Truncate(depth);
    return matched;
}
