#include "Libs/QoXMLScanner/generated/QoXMLScanner_element.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerElementContent.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"

namespace
{
constexpr int32_t EmptyElemTag = 37;
constexpr int32_t STag = 69;
constexpr int32_t Element = 92;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
// Element is a production of the shared generated header.
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScannerImpl";

// Builders read the scope stack: element at its '<' with the tag above it while the tag is read.
const int32_t elementScope[] = {Element, 0};
const int32_t tagScope[] = {STag, EmptyElemTag, 0};

// Token indices: 0 "<", 8 Name.
const int32_t expectNothing[] = {End};
const int32_t expectLess[] = {0, End};
const int32_t expectName[] = {8, End};
} // namespace

// STag content ETag | EmptyElemTag, with the start tag, the attributes, the content and the end tag
// written out; child elements by a call of this production each.
bool QoXMLScanner_element(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    QoXMLScannerRecursionGuard guard(state, start);
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(start, elementScope);
    state->PushExpectedTokens(start, tagScope);
    uint64_t p = start;
    bool matched = false;
    if (state->CharAt(p) != u'<')
    {
        state->OfferFailure(p, Element, expectLess, unit, __LINE__);
    }
    else if (++p, !QoXMLScanner_Name(&p, state))
    {
        state->OfferFailure(p, Element, expectName, unit, __LINE__);
    }
    else
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnStartTagStart>(state, &p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        switch (QoXMLScanner_TagBody(&p, state, start, QoXMLScannerTagForm::Element, unit))
        {
        case QoXMLScannerTagEnd::Failed:
            break;
        case QoXMLScannerTagEnd::Empty:
            matched = true;
            break;
        case QoXMLScannerTagEnd::Start:
            ++p;
            matched = QoXMLScanner_ElementContent(&p, state, unit);
            break;
        }
    }
    if (matched)
    {
        state->OfferFailure(p + 1, 0, expectNothing, unit, __LINE__);
        *position = p;
        state->SetLastMatch(Element, start, p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnElementEnd>(state, &p);
    }
    state->scopes.Truncate(depth);
    return matched;
}
