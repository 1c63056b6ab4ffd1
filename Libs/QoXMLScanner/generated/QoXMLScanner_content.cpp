#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRecursionGuard.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"

namespace
{
constexpr int32_t Content = 33;
constexpr int32_t PI = 35;
constexpr int32_t Comment = 47;
constexpr int32_t CDSect = 50;
constexpr int32_t Element = 92;
constexpr int32_t ETag = 94;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_content";

const int32_t contentScope[] = {Content, Content, 0};
const int32_t markupScope[] = {Comment, PI, CDSect, Element, 0};
const int32_t endTagScope[] = {ETag, 0};

// Token indices: 0 "<", 1 "<!--", 3 "<?", 6 "!", 7 "?", 8 Name, 11 "-", 15 "&", 16 "&#", 17 "&#x",
// 18 "<![CDATA[", 19 "</", 20 CharData, 27 "/", 37 "[".
const int32_t expectItem[] = {15, 16, 17, 0, 1, 18, 3, 20, End};
const int32_t expectAfterCharData[] = {15, 16, 17, 0, 1, 18, 3, End};
const int32_t expectAfterLess[] = {6, 7, 8, End};
const int32_t expectAfterBang[] = {11, 37, End};
const int32_t expectEndTag[] = {19, End};
const int32_t expectSlash[] = {27, End};

// An element once its name has matched and its start events are reported: the position on the
// name's last character, start on the '<'.
bool ScanElementAfterName(uint64_t* position, QoXMLScannerState* state, uint64_t start)
{
    uint64_t p = *position;
    switch (QoXMLScanner_TagBody(&p, state, start, QoXMLScannerTagForm::Element, unit))
    {
    case QoXMLScannerTagEnd::Failed:
        return false;
    case QoXMLScannerTagEnd::Empty:
        break;
    case QoXMLScannerTagEnd::Start:
        // The element's own content, one level deeper; it ends before the first item that fails,
        // which for a well-formed element is its end tag.
        ++p;
        QoXMLScanner_content(&p, state);
        ++p;
        state->PushExpectedTokens(p, endTagScope);
        if (state->CharAt(p) != u'<')
        {
            state->OfferFailure(p, ETag, expectEndTag, unit, __LINE__);
            return false;
        }
        ++p;
        if (state->CharAt(p) != u'/')
        {
            state->OfferFailure(p, ETag, expectSlash, unit, __LINE__);
            return false;
        }
        if (!QoXMLScanner_ETagInline(&p, state, unit))
            return false;
        break;
    }
    *position = p;
    state->SetLastMatch(Element, start, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnElementEnd>(state, &p);
    state->PopExpectedTokens(Element);
    return true;
}

// An item that begins with '<', the position on it.
bool ScanMarkup(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t start = *position;
    uint64_t p = start + 1;
    bool matched;
    const char16_t c = state->CharAt(p);
    if (c == u'!')
    {
        ++p;
        const char16_t d = state->CharAt(p);
        if (d == u'-')
        {
            matched = QoXMLScanner_CommentInline(&p, state, unit);
        }
        else if (d == u'[')
        {
            matched = QoXMLScanner_CDSectInline(&p, state, unit);
        }
        else
        {
            state->OfferFailure(p, Content, expectAfterBang, unit, __LINE__);
            matched = false;
        }
    }
    else if (c == u'?')
    {
        matched = QoXMLScanner_PIInline(&p, state, unit);
    }
    else if (!QoXMLScanner_Name(&p, state))
    {
        // Also how the content of an element ends: at the '/' of its end tag.
        state->OfferFailure(p, Content, expectAfterLess, unit, __LINE__);
        matched = false;
    }
    else
    {
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnStartTagStart>(state, &p);
        QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
        matched = ScanElementAfterName(&p, state, start);
    }
    if (matched)
        *position = p;
    return matched;
}
} // namespace

// CharData? ((element | Reference | CDSect | PI | Comment) CharData?)*. Never fails: a malformed item
// ends the content before it, leaving its failure in the record for the caller's next test to meet.
bool QoXMLScanner_content(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    QoXMLScannerRecursionGuard guard(state, entry);
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, contentScope);
    uint64_t item = entry;
    bool afterCharData = false;
    for (;;)
    {
        uint64_t p = item;
        const char16_t c = state->CharAt(p);
        bool charData = false;
        bool matched;
        if (c == u'&')
        {
            // Under a scope naming Reference at the '&', which the reference closes again.
            matched = QoXMLScanner_ReferenceInline(&p, state, unit);
        }
        else if (c == u'<')
        {
            state->PushExpectedTokens(p, markupScope);
            matched = ScanMarkup(&p, state);
        }
        else if (afterCharData)
        {
            // Character data took all it could: what stopped it is no item.
            state->OfferFailure(p, Content, expectAfterCharData, unit, __LINE__);
            matched = false;
        }
        else
        {
            matched = charData = QoXMLScanner_CharData(&p, state);
            if (matched)
                QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCharDataRun>(state, &p);
            else
                state->OfferFailure(p, Content, expectItem, unit, __LINE__);
        }
        if (!matched)
            break;
        afterCharData = charData;
        item = p + 1;
    }
    *position = item - 1;
    state->SetLastMatch(Content, state->TopScopePosition(), *position);
    state->scopes.Truncate(depth);
    return true;
}
