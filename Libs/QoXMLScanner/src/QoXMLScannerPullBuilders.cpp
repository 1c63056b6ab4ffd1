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
    if (child != nullptr)
        child->DeleteSelf();
}

QoXMLData* QoXMLScannerPullChildrenXMLDataBuilder::TakeChild()
{
    QoXMLData* taken = child;
    child = current = nullptr;
    return taken;
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPullContent(QoXMLScannerState* /*state*/,
                                                           uint64_t* /*position*/)
{
    if (child != nullptr)
        child->DeleteSelf();
    child = current = new QoXMLScannerPullXMLDataElement(document, document->NextElementNumber());
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    if (current != nullptr)
    {
        if (current->GetName()[0] != 0)
            return; // a reference inside an attribute value
        QoString name = QoXMLScannerPullDetail::RangeText(state, match.start, match.end);
        if (current->IsAttribute())
            static_cast<QoXMLScannerPullXMLDataAttr*>(current)->SetOwnName(std::move(name));
        else if (current->IsElement())
            static_cast<QoXMLScannerPullXMLDataElement*>(current)->SetOwnName(std::move(name));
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
    const uint64_t length = endTagNameLast + 1 > endTagNameFirst ? endTagNameLast + 1 - endTagNameFirst : 0;
    if (length != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (state->CharAt(endTagNameFirst + i) != name[i])
            return false;
    return true;
}

QoString QoXMLScannerPullChildrenXMLDataBuilder::GetEndTagName(QoXMLScannerState* state) const
{
    return QoXMLScannerPullDetail::RangeText(state, endTagNameFirst, endTagNameLast);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttributeStart(QoXMLScannerState* /*state*/,
                                                              uint64_t* /*position*/)
{
    if (current == nullptr || !current->IsElement())
        return;
    auto* attr = new QoXMLScannerPullXMLDataAttr();
    current->AppendChild(attr);
    current = attr;
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    if (current != nullptr && current->IsAttribute() && match.end >= match.start + 1)
        static_cast<QoXMLScannerPullXMLDataAttr*>(current)->SetOwnText(
            QoXMLScannerPullDetail::RangeText(state, match.start + 1, match.end - 1), match.start + 1);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnAttributeEnd(QoXMLScannerState* /*state*/,
                                                            uint64_t* /*position*/)
{
    if (current != nullptr && current->IsAttribute())
        current = current->GetParent();
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnStartTagEnd(QoXMLScannerState* /*state*/, uint64_t* position)
{
    if (current == nullptr || !current->IsElement())
        return;
    auto* element = static_cast<QoXMLScannerPullXMLDataElement*>(current);
    document->EnterElement(element->GetName());
    element->CompleteStartTag(*position + 1, document->GetDepth(), false);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnEmptyElementTagEnd(QoXMLScannerState* /*state*/,
                                                                  uint64_t* position)
{
    if (current == nullptr || !current->IsElement())
        return;
    static_cast<QoXMLScannerPullXMLDataElement*>(current)->CompleteStartTag(*position + 1,
                                                                            document->GetDepth(), true);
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
    if (child != nullptr)
        child->DeleteSelf();
    child = current = new QoXMLScannerPullXMLDataPI(document);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPITarget(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (current != nullptr && current->GetKind() == QoXMLDataKind::PI)
        static_cast<QoXMLScannerPullXMLDataPI*>(current)->SetOwnName(
            QoXMLScannerPullDetail::RangeText(state, state->lastMatch.start, state->lastMatch.end));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnPIData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (current != nullptr && current->GetKind() == QoXMLDataKind::PI)
        static_cast<QoXMLScannerPullXMLDataPI*>(current)->SetOwnText(
            QoXMLScannerPullDetail::RangeText(state, state->lastMatch.start, state->lastMatch.end));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCDataStart(QoXMLScannerState* /*state*/,
                                                          uint64_t* /*position*/)
{
    if (child != nullptr)
        child->DeleteSelf();
    child = current = new QoXMLScannerPullXMLDataCData(document);
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (current != nullptr && current->GetKind() == QoXMLDataKind::CData)
        static_cast<QoXMLScannerPullXMLDataCData*>(current)->SetOwnText(
            QoXMLScannerPullDetail::RangeText(state, state->lastMatch.start, state->lastMatch.end));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCommentEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (child != nullptr)
        child->DeleteSelf();
    auto* comment = new QoXMLScannerPullXMLDataComment(document);
    child = current = comment;
    const QoXMLScannerMatch& match = state->lastMatch;
    if (document->IsPlaceholderText())
        comment->SetOwnText(QoString(u"."));
    else if (match.end >= match.start + 7)
        comment->SetOwnText(QoXMLScannerPullDetail::RangeText(state, match.start + 4, match.end - 3));
}

void QoXMLScannerPullChildrenXMLDataBuilder::OnCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (!document->IsPlaceholderText())
        return;
    const QoXMLScannerMatch& match = state->lastMatch;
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
    bool blank = true;
    for (uint64_t p = match.start; p <= match.end && blank; ++p)
        blank = QoXMLScannerPullDetail::IsBlankUnit(state->CharAt(p));
    QoString text = document->IsPlaceholderText()
                        ? placeholder
                        : QoXMLScannerPullDetail::RangeText(state, match.start, match.end);
    placeholder = QoString();
    if (blank)
    {
        // White space between markup makes no child; alone in an element it is the element's text.
        sawBlank = true;
        blankText = text;
        return;
    }
    if (child != nullptr)
        child->DeleteSelf();
    auto* node = new QoXMLScannerPullXMLDataText(document);
    node->SetOwnText(std::move(text), match.start);
    child = current = node;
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
    if (root == nullptr || current != root)
        return;
    contentStart = position + 1;
    if (!emptyTag)
        document->EnterElement(root->GetName());
    root->CompleteStartTag(contentStart, document->GetDepth(), emptyTag);
    root->SetSourceRange(static_cast<long long>(state->lastMatch.start), static_cast<long long>(position));
    throw QoXMLScannerError(u"Libs/QoXMLScanner/src/QoXMLScannerPullPrologXMLDataBuilder", line,
                            QoXMLScannerError::NoPosition, 0, QoXMLScannerError::KindPullSuspended, nullptr,
                            nullptr);
}
