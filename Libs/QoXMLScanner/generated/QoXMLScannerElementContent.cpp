/*
 * Scans the content of an element item by item until its end tag, which it matches too. Here a
 * position is on the first character of the item to read, and that character with the next one
 * selects the kind of item. Every item opens a scope, and those before the end tag are recorded as
 * Content and closed again before the loop steps on. The caller's position changes only when the
 * end tag has matched.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerElementContent.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerRaise.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerReferenceBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_element.h"

namespace
{
constexpr int32_t Reference = 20;
constexpr int32_t Content = 33;
constexpr int32_t ETag = 94;
constexpr int32_t End = QoXMLScannerError::TokenListEnd;

// A reference in content gets no scope of its own: the entry below the content entry is then the
// element's, which is how builders tell a reference in content from one in an attribute value.
const int32_t contentScope[] = {Content, 0};
// Used when '<' is followed by '!', '/' or '?', the one case in which an end tag may begin. Both
// productions are therefore named.
const int32_t markupScope[] = {ETag, Content, 0};

// Token indices: 1 "<!--", 3 "<?", 11 "-", 15 "&", 16 "&#", 17 "&#x", 18 "<![CDATA[", 19 "</",
// 20 CharData, 21 element, 37 "[".
const int32_t expectItem[] = {15, 16, 17, 1, 18, 19, 3, 20, 21, End};
// Lacks token 20, since character data is not tried directly after character data.
const int32_t expectAfterCharData[] = {15, 16, 17, 1, 18, 19, 3, 21, End};
const int32_t expectAfterBang[] = {11, 37, End};

// The characters that, after a '<', rule out a start tag.
bool SelectsMarkup(char16_t c)
{
    return c == u'!' || c == u'/' || c == u'?';
}

// A reference, the position on its '&'.
bool ScanReference(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    const uint64_t ampersand = p;
    // Raised before the body is checked, so it can remain without an OnReference when the body
    // fails.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReferenceStart>(state, &p);
    if (!QoXMLScannerReferenceBody::ScanAfterAmpersand(p, state, sourceUnit))
        return false;
    *position = p;
    state->SetLastMatch(Reference, ampersand, p);
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnReference>(state, &p);
    return true;
}

// A comment, CDATA section or processing instruction, the position on its '<'.
bool ScanMarkup(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    // The steps called below take the position after the part checked here: on the '?' for a
    // processing instruction, on the first '-' or the '[' for the other two.
    uint64_t p = *position + 1;
    bool matched;
    if (state->CharAt(p) == u'?')
    {
        matched = QoXMLScanner_PIInline(&p, state, sourceUnit);
    }
    else
    {
        ++p;
        const char16_t c = state->CharAt(p);
        if (c == u'-')
        {
            matched = QoXMLScanner_CommentInline(&p, state, sourceUnit);
        }
        else if (c == u'[')
        {
            matched = QoXMLScanner_CDSectInline(&p, state, sourceUnit);
        }
        else
        {
            // For <!x the failure lies on the 'x', the third character, under Content.
            state->OfferFailure(p, Content, expectAfterBang, sourceUnit, __LINE__);
            matched = false;
        }
    }
    if (matched)
        *position = p;
    return matched;
}
} // namespace

bool QoXMLScanner_ElementContent(uint64_t* position, QoXMLScannerState* state, const char16_t* sourceUnit)
{
    uint64_t p = *position;
    bool afterCharData = false;
    for (;;)
    {
        // Start of the item's record. In ab<b/>&lt;</a> from 0 the records are (33, 0, 1), (33, 2,
        // 5) and (33, 6, 9), and the scan ends on the '>' at 13.
        const uint64_t item = p;
        const char16_t c = state->CharAt(p);
        const char16_t next = state->CharAt(p + 1);
        bool charData = false;
        if (c == u'&')
        {
            state->PushExpectedTokens(p, contentScope);
            if (!ScanReference(&p, state, sourceUnit))
                return false;
        }
        else if (c == u'<' && SelectsMarkup(next))
        {
            state->PushExpectedTokens(p, markupScope);
            if (next == u'/')
            {
                // The end tag step starts on the '/'.
                ++p;
                if (!QoXMLScanner_ETagInline(&p, state, sourceUnit))
                    return false;
                *position = p;
                // Leaves before the record and pop at the foot of the loop, so the end tag is not
                // recorded as a Content item here.
                return true;
            }
            if (!ScanMarkup(&p, state, sourceUnit))
                return false;
        }
        else
        {
            state->PushExpectedTokens(p, contentScope);
            // Character data is tried before an element, but not twice in a row.
            if (!afterCharData && QoXMLScanner_CharData(&p, state))
            {
                QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnCharDataRun>(state, &p);
                charData = true;
            }
            else if (SelectsMarkup(next) || !QoXMLScanner_element(&p, state))
            {
                // Nothing that may stand in content: also the end of the input inside an element.
                state->OfferFailure(p, Content, afterCharData ? expectAfterCharData : expectItem, sourceUnit,
                                    __LINE__);
                return false;
            }
        }
        // Replaces whatever the item's own production left as the last match, and must come before
        // p moves off the item's last character.
        state->SetLastMatch(Content, item, p);
        state->PopExpectedTokens(Content);
        // Holds for the next item only; a reference, markup or element in between allows character
        // data again.
        afterCharData = charData;
        ++p;
    }
}
