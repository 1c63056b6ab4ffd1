/*
 * Turns scanner events into tree nodes for a document that is read a step at a time. In the
 * children builder, current decides which node an event belongs to, and events that do not fit it
 * are ignored. A step begins with Reset and ends with TakeChild, which hands the node over; a node
 * left behind is deleted by the next Reset or by the destructor. Names and white space that may
 * never be asked for are kept as ranges in the input. The prolog builder leaves the scan by
 * throwing once the root's start tag has been recorded in the document.
 */
#include "Libs/QoXMLScanner/src/QoXMLScannerPullBuilders.h"

#include <string>
#include <utility>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"

namespace QoXMLScannerPullDetail
{
bool IsBlankUnit(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace QoXMLScannerPullDetail

// ---- children ----

QoXMLScannerPullChildrenXMLDataBuilder::~QoXMLScannerPullChildrenXMLDataBuilder()
{
    // Until OnName appends it, the attribute has no owner but this builder, so deleting the
    // element would not reach it. Once appended, unlistedAttr is null and the element answers for
    // it.
    if (unlistedAttr != nullptr)
        unlistedAttr->DeleteSelf();
    if (child != nullptr)
        child->DeleteSelf();
}

void QoXMLScannerPullChildrenXMLDataBuilder::Reset()
{
    if (unlistedAttr != nullptr)
        unlistedAttr->DeleteSelf();
    if (child != nullptr)
        child->DeleteSelf();
    child = current = attrOwner = nullptr;
    element = nullptr;
    attr = unlistedAttr = nullptr;
    // First 1 and last 0 make an empty range, since last + 1 - first is 0.
    endTagNameFirst = 1;
    endTagNameLast = 0;
    blankFirst = 1;
    blankLast = 0;
    endTag = sawBlank = false;
    // A step that failed within a run leaves its placeholders behind.
    if (!placeholder.IsEmpty())
        placeholder = QoString();
}

// Ownership passes to the caller. The pointers into the node are cleared with it, or the next
// Reset would delete a node that is already in the tree.
QoXMLData* QoXMLScannerPullChildrenXMLDataBuilder::TakeChild()
{
    QoXMLData* taken = child;
    child = current = nullptr;
    element = nullptr;
    attr = nullptr;
    return taken;
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPullContent(QoXMLScannerState* /*state*/,
                                                           uint64_t* /*position*/)
{
    // The element is made before its name is known and stays unnamed until OnName. If the step
    // turns out to hold another kind of node, ReplaceChild deletes it.
    element = new QoXMLScannerPullXMLDataElement(document, document->NextElementNumber());
    ReplaceChild(element);
}

void QoXMLScannerPullChildrenXMLDataBuilder::ReplaceChild(QoXMLData* node)
{
    if (child != nullptr && child != node)
    {
        // OnPullContent sets element before calling here, so when one element replaces another
        // this test fails and the new pointer survives. It is cleared when a node of another kind
        // takes the element's place.
        if (child == element)
            element = nullptr;
        attr = nullptr;
        child->DeleteSelf();
    }
    child = current = node;
}

// One event reports the names of elements, attributes and end tags alike, so the builder's state
// tells them apart. An attribute waiting for its name comes first, then an element whose name is
// still empty; with no current node and an end tag begun, the name is the end tag's and its range
// is kept.
void QoXMLScannerPullChildrenXMLDataBuilder::OnName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    if (current != nullptr)
    {
        if (current == unlistedAttr)
        {
            // Named before it joins the list: the element registers it once, by its name.
            unlistedAttr->AssignOwnName(state, match.start, match.end);
            unlistedAttr = nullptr;
            attrOwner->AppendChild(current);
            return;
        }
        // Otherwise a reference inside an attribute value, or the target of a PI.
        if (current == element && element->GetName()[0] == 0)
            element->AssignName(state, match.start, match.end);
    }
    else if (endTag)
    {
        endTagNameFirst = match.start;
        endTagNameLast = match.end;
    }
}

bool QoXMLScannerPullChildrenXMLDataBuilder::EndTagNameIs(QoXMLScannerState* state,
                                                          std::u16string_view name) const
{
    // The sums avoid wrapping below zero: units 12 to 14 give 3, and the initial range of 1 to 0
    // gives 0.
    const uint64_t length = endTagNameLast + 1 > endTagNameFirst ? endTagNameLast + 1 - endTagNameFirst : 0;
    if (length != name.size())
        return false;
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    // windowEnd is one past the last loaded unit. A name that lies wholly in the window is
    // compared in place; one that crosses its edge is compared unit by unit through CharAt below.
    if (length != 0 && buffer != nullptr && buffer->window != nullptr &&
        endTagNameFirst >= buffer->windowStart && endTagNameLast < buffer->windowEnd)
        return std::u16string_view(buffer->window + (endTagNameFirst - buffer->windowStart), name.size()) ==
               name;
    for (size_t i = 0; i < name.size(); ++i)
        if (state->CharAt(endTagNameFirst + i) != name[i])
            return false;
    return true;
}

// Outside placeholder mode the text is read from the input here, so this must be called before the
// next Reset, which empties the range.
void QoXMLScannerPullChildrenXMLDataBuilder::GetBlankText(QoXMLScannerState* state, QoString& out) const
{
    if (document->IsPlaceholderText())
        out = blankText;
    else
        QoXMLScannerPullDetail::AssignRange(state, blankFirst, blankLast, out);
}

QoString QoXMLScannerPullChildrenXMLDataBuilder::GetEndTagName(QoXMLScannerState* state) const
{
    return QoXMLScannerPullDetail::RangeText(state, endTagNameFirst, endTagNameLast);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttributeStart(QoXMLScannerState* /*state*/,
                                                              uint64_t* /*position*/)
{
    if (current == nullptr || current != element || unlistedAttr != nullptr)
        return;
    attr = unlistedAttr = new QoXMLScannerPullXMLDataAttr();
    // current moves on to the attribute, so the element is remembered here for OnName to append
    // to.
    attrOwner = current;
    current = unlistedAttr;
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    // The match includes both quotes: "ab" at 10 to 13 gives 11 to 12, and "" at 10 to 11 gives
    // the empty range 11 to 10. The length test rules out a match too short to hold two quotes.
    if (current != nullptr && current == attr && match.end >= match.start + 1)
        attr->AssignOwnText(state, match.start + 1, match.end - 1);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttributeEnd(QoXMLScannerState* /*state*/,
                                                            uint64_t* /*position*/)
{
    if (current != nullptr && current == attr)
    {
        // The parent is known because OnName has appended the attribute by now. Further attributes
        // and the tag's end are accepted only while current is the element again.
        current = attr->GetParent();
        attr = nullptr;
    }
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnStartTagEnd(QoXMLScannerState* /*state*/, uint64_t* position)
{
    if (current == nullptr || current != element)
        return;
    // The element is entered first, so the depth stored in it counts the element itself.
    // IsContentFinished relies on this: the content is over once the document's depth falls below
    // the stored one.
    document->EnterElement(element->GetName());
    element->CompleteStartTag(*position + 1, document->GetDepth(), false);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnEmptyElementTagEnd(QoXMLScannerState* /*state*/,
                                                                  uint64_t* position)
{
    if (current == nullptr || current != element)
        return;
    // An empty tag has no end tag to lower the depth again, so it is not entered; the flag alone
    // marks its content as finished.
    element->CompleteStartTag(*position + 1, document->GetDepth(), true);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnEndTagStart(QoXMLScannerState* /*state*/,
                                                           uint64_t* /*position*/)
{
    endTag = true;
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnEndTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    // The depth goes down once the pull step has compared the name.
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPIStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    ReplaceChild(new QoXMLScannerPullXMLDataPI(document));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPITarget(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The kind is checked because the cast is not. Without a processing instruction as the current
    // node the event has no effect.
    if (current != nullptr && current->GetKind() == QoXMLDataKind::PI)
        static_cast<QoXMLScannerPullXMLDataPI*>(current)->AssignOwnName(state, state->lastMatch.start,
                                                                        state->lastMatch.end);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPIData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (current != nullptr && current->GetKind() == QoXMLDataKind::PI)
        static_cast<QoXMLScannerPullXMLDataPI*>(current)->AssignOwnText(state, state->lastMatch.start,
                                                                        state->lastMatch.end);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCDataStart(QoXMLScannerState* /*state*/,
                                                          uint64_t* /*position*/)
{
    ReplaceChild(new QoXMLScannerPullXMLDataCData(document));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (current != nullptr && current->GetKind() == QoXMLDataKind::CData)
        static_cast<QoXMLScannerPullXMLDataCData*>(current)->AssignOwnText(state, state->lastMatch.start,
                                                                           state->lastMatch.end);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCommentEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    auto* comment = new QoXMLScannerPullXMLDataComment(document);
    ReplaceChild(comment);
    const QoXMLScannerMatch& match = state->lastMatch;
    // The match spans the whole comment, with four units of opening and three of closing. A
    // one-letter comment at 0 to 7 gives the range 4 to 4; an empty one ends at 6, fails the
    // length test and is assigned no text.
    if (document->IsPlaceholderText())
        comment->SetOwnText(QoString(u"."));
    else if (match.end >= match.start + 7)
        comment->AssignOwnText(state, match.start + 4, match.end - 3);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (!document->IsPlaceholderText())
        return;
    const QoXMLScannerMatch& match = state->lastMatch;
    // A run is reduced to one unit, a space if it is all white space and a full stop otherwise.
    // With OnReference adding references as written, ab&amp;cd becomes .&amp;. in placeholder
    // mode.
    bool blank = true;
    for (uint64_t p = match.start; p <= match.end && blank; ++p)
        blank = QoXMLScannerPullDetail::IsBlankUnit(state->CharAt(p));
    placeholder += blank ? u" " : u".";
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnReference(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // References in attribute values are part of the value as written.
    if (current != nullptr || !document->IsPlaceholderText())
        return;
    placeholder += QoXMLScannerPullDetail::RangeText(state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPullCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    // The units are tested as written, so a run holding &#32; is text and not white space: the
    // ampersand already decides it.
    bool blank = true;
    for (uint64_t p = match.start; p <= match.end && blank; ++p)
        blank = QoXMLScannerPullDetail::IsBlankUnit(state->CharAt(p));
    if (blank)
    {
        // White space between markup makes no child; alone in an element it is the element's text,
        // copied only when asked for.
        sawBlank = true;
        blankFirst = match.start;
        blankLast = match.end;
        if (document->IsPlaceholderText())
            blankText = std::move(placeholder);
        placeholder = QoString();
        return;
    }
    auto* node = new QoXMLScannerPullXMLDataText(document);
    ReplaceChild(node);
    if (document->IsPlaceholderText())
        node->SetOwnText(std::move(placeholder), match.start);
    else
        node->AssignOwnText(state, match.start, match.end);
    placeholder = QoString();
}

// ---- prolog ----

QoXMLScannerPullPrologXMLDataBuilder::QoXMLScannerPullPrologXMLDataBuilder(
    QoXMLScannerPullXMLDataXMLDocStruct* document)
    : QoXMLScannerXMLDataBuilder(document, &QoXMLDataInitializer::Instance(), true), document(document)
{
}

void QoXMLScannerPullPrologXMLDataBuilder::OnStartTagStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    OnFlushCharData(state, true);
    // A start tag tried again after a failed attempt replaces the first root.
    if (root != nullptr)
    {
        current = root->GetParent();
        current->EraseChild(root->GetPositionInParent());
    }
    auto* element = new QoXMLScannerPullXMLDataRootElement(document);
    root = element;
    // The document keeps the root as well, since expanding the root's attributes and restarting
    // the scan both go through that pointer.
    document->SetRoot(element);
    Open(element);
}

void QoXMLScannerPullPrologXMLDataBuilder::OnStartTagEnd(QoXMLScannerState* state, uint64_t* position)
{
    StopAfterRootTag(state, *position, false, __LINE__);
}

void QoXMLScannerPullPrologXMLDataBuilder::OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position)
{
    StopAfterRootTag(state, *position, true, __LINE__);
}

void QoXMLScannerPullPrologXMLDataBuilder::StopAfterRootTag(QoXMLScannerState* state, uint64_t position,
                                                            bool emptyTag, uint64_t line)
{
    // Ends the prolog scan by throwing, so whatever Open needs has to be stored before the last
    // statement. The error carries no position; Open fetches contentStart from the builder
    // instead.
    if (root == nullptr || current != root)
        return;
    contentStart = position + 1;
    // An empty root leaves the depth at 0, which is what ScanStep requires before it reads the
    // items after the root.
    if (!emptyTag)
        document->EnterElement(root->GetName());
    root->CompleteStartTag(contentStart, document->GetDepth(), emptyTag);
    root->SetSourceRange(static_cast<long long>(state->lastMatch.start), static_cast<long long>(position));
    throw QoXMLScannerError(u"Libs/QoXMLScanner/src/QoXMLScannerPullPrologXMLDataBuilder", line,
                            QoXMLScannerError::NoPosition, 0, QoXMLScannerError::KindPullSuspended, nullptr,
                            nullptr);
}
