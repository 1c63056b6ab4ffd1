/*
 * Implements the element node and above all its string value, the character data of its subtree.
 * GetValue collects that text through two helpers that call each other down the tree, taking the
 * information-set members in place of the children where a context provides them. The result is
 * kept in cachedValue, which points to the element's own text or to a pooled string. Changing the
 * text or resetting the derived state drops the pointer, so the next GetValue computes it again.
 */
#include "Libs/xmldata/src/QoXMLDataElement.h"

#include <string_view>

#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
void AppendCharacterData(QoXMLData* node, QoString& out);

// The children of a node as the information set sees them: the members of an expanded node, else the
// members that follow its attribute members when there are any, else its own children.
void AppendChildrenCharacterData(QoXMLData* node, QoString& out)
{
    QoXMLDataDocumentContext* context = node->GetDocumentContext();
    bool fromMembers = false;
    if (context != nullptr && context->HasMembers())
    {
        if (context->IsExpanded())
            fromMembers = true;
        else
        {
            // Attribute members alone do not replace the children: an element with only defaulted
            // attributes as members still gets its text from its own content.
            for (QoXMLDataChildPos pos = context->GetMembers().Begin(); pos != context->GetMembers().End();
                 pos = pos->next)
            {
                if (pos->node != nullptr && !pos->node->IsAttribute())
                {
                    fromMembers = true;
                    break;
                }
            }
        }
    }
    if (fromMembers)
    {
        const QoXMLDataChildList& members = context->GetMembers();
        for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
        {
            if (pos->node != nullptr)
                AppendCharacterData(pos->node, out);
        }
        return;
    }
    // An expanded node without members has empty content, even if it has children of its own.
    if (context != nullptr && context->IsExpanded())
        return;
    // Text kept in the node's own field (an element whose only content is one text) is its content.
    if (node->IsElement() && !node->HasChildren())
        out.Append(node->GetText());
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
        AppendCharacterData(pos->node, out);
}

void AppendCharacterData(QoXMLData* node, QoString& out)
{
    QoXMLDataDocumentContext* context = node->GetDocumentContext();
    if (context != nullptr && context->IsExpanded())
    {
        AppendChildrenCharacterData(node, out);
        return;
    }
    // Comments, processing instructions and attributes fall to the default and add nothing, which
    // is why the callers can pass every member or child without sorting them out.
    switch (node->GetKind())
    {
    case QoXMLDataKind::Text:
    case QoXMLDataKind::CData:
        out.Append(node->GetValue());
        break;
    case QoXMLDataKind::Element:
        AppendChildrenCharacterData(node, out);
        break;
    default:
        break;
    }
}
} // namespace

QoXMLDataElement::QoXMLDataElement(const char16_t* name, const char16_t* text, QoXMLDataStore* store)
    : QoXMLDataBaseStruct(store)
{
    if (name != nullptr)
        SetName(name);
    if (text != nullptr)
        SetText(text);
}

QoXMLData* QoXMLDataElement::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

void QoXMLDataElement::ResetDerivedState()
{
    QoXMLDataBaseStruct::ResetDerivedState();
    cachedValue = nullptr;
}

void QoXMLDataElement::SetTextN(const char16_t* value, long long length)
{
    QoXMLDataBaseStruct::SetTextN(value, length);
    // The cached value may point to the text just replaced.
    cachedValue = nullptr;
}

bool QoXMLDataElement::CanContainKind(int32_t kind) const
{
    // Relies on the kind numbers from Element to PI forming one run.
    return kind >= QoXMLDataKind::Element && kind <= QoXMLDataKind::PI;
}

const char16_t* QoXMLDataElement::GetValue()
{
    if (cachedValue != nullptr)
        return cachedValue;
    QoXMLDataStore* store = GetStore();
    // Returned without being cached, so that a later call, once the information set is built,
    // still computes the full value.
    if (!store->IsInfosetBuilt() && text[0] != 0)
        return text;
    QoString value;
    AppendChildrenCharacterData(this, value);
    long long length = value.GetLength();
    // When the collected text equals the element's own, the cache points to that and nothing is
    // pooled.
    if (std::u16string_view(value.c_str(), length) == std::u16string_view(text))
    {
        cachedValue = text;
        return cachedValue;
    }
    // The value is owned by the store this node holds a reference on.
    store = StoreForInterning();
    // A string already in the name pool is reused; only a new one goes to the derived text pool.
    const char16_t* pooled = length == 0 ? EmptyText() : store->FindName(value, length);
    if (pooled == nullptr)
        pooled = store->GetDerivedTextPool().StoreText(value, length);
    cachedValue = pooled;
    return cachedValue;
}

const char16_t* QoXMLDataElement::RecomputeValue()
{
    // Without this GetValue would return early with the old value.
    cachedValue = nullptr;
    return GetValue();
}
