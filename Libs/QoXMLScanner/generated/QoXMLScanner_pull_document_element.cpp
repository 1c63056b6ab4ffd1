/*
 * Scans one item of element content, chosen by its first one to three units: character data,
 * comment, CDATA section, end tag, processing instruction or the tag that opens an element. Item
 * leaves p on the last unit taken; the public function converts that to one past it and moves the
 * caller's position only on success.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerContentMarkup.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"

namespace
{
using namespace QoXMLScannerSteps;
constexpr int32_t Content = 97;
constexpr int32_t Element = 103;
constexpr const char16_t* unit = u"Libs/QoXMLScanner/generated/QoXMLScanner_pull_document_element";
const int32_t scope[] = {Content, Content, 0};
const int32_t markupScope[] = {94, Content, 0};
// Token indices: 1 "<!--", 3 "<?", 8 Name, 11 "-", 15 "&", 16 "&#", 17 "&#x", 18 "<![CDATA[", 19 "</",
// 20 CharData, 21 element, 37 "[".
const int32_t expectItem[] = {15, 16, 17, 1, 18, 19, 3, 20, 21, End};
const int32_t expectAfterBang[] = {11, 37, End};
const int32_t expectName[] = {8, End};

// One item at entry; p ends on its last character.
bool Item(uint64_t entry, uint64_t& p, QoXMLScannerState* state)
{
    const char16_t c = state->CharAt(entry);
    // The end of the input is no item, so a caller that loops over content gets false here.
    if (c == 0)
        return Fail(state, entry, Content, expectItem, unit, __LINE__);
    if (c != u'<')
    {
        // The character-data step pushes and drops its own scope, so this path returns before the
        // markup scope is opened.
        p = entry;
        return QoXMLScanner_pull_document_chardata(&p, state);
    }
    const char16_t next = state->CharAt(entry + 1);
    const size_t depth = Open(state, entry, markupScope);
    bool matched;
    if (next == u'!')
    {
        // The scanners start on different units: comment and CDATA section on the one after "<!",
        // end tag and processing instruction on the '/' or '?' itself.
        p = entry + 2;
        const char16_t third = state->CharAt(p);
        if (third == u'-')
            matched = QoXMLScanner_CommentInline(&p, state, unit);
        else if (third == u'[')
            matched = QoXMLScanner_CDSectInline(&p, state, unit);
        else
            matched = Fail(state, p, Content, expectAfterBang, unit, __LINE__);
    }
    else if (next == u'/')
    {
        p = entry + 1;
        matched = QoXMLScanner_ETagInline(&p, state, unit);
    }
    else if (next == u'?')
    {
        p = entry + 1;
        matched = QoXMLScanner_PIInline(&p, state, unit);
    }
    else
    {
        p = entry + 1;
        if (!QoXMLScanner_Name(&p, state))
            matched = Fail(state, entry + 1, Content, expectName, unit, __LINE__);
        else
        {
            // Both events come before the tag body is scanned, so a tag that fails later in its
            // attributes has already raised them.
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnPullContent>(state, &p);
            QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
            matched = QoXMLScanner_TagBody(&p, state, entry, QoXMLScannerTagForm::Element, unit) !=
                      QoXMLScannerTagEnd::Failed;
            if (matched)
                state->SetLastMatch(Element, entry, p);
        }
    }
    state->scopes.Truncate(depth);
    return matched;
}
} // namespace

// content: one item, the position left one past it
bool QoXMLScanner_pull_document_element(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const size_t depth = state->scopes.Size();
    state->PushExpectedTokens(entry, scope);
    uint64_t p = entry;
    const bool matched = Item(entry, p, state);
    if (matched)
    {
        // Offered on success too, with no expected tokens, at the unit after the item. For "<a>"
        // at 0, p is 2 and both this record and the new position are at 3.
        state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
        *position = p + 1;
    }
    state->scopes.Truncate(depth);
    return matched;
}
