/*
 * Builds and searches a node's children, which hold the attributes ahead of other content in one
 * list. The append methods create a node in this node's store and hand it to InsertNew, which
 * deletes it if the insertion throws. The find methods return the first match in list order, or
 * else null or an end iterator, and compare names unit by unit, so case counts. The document
 * checks use the same child searches to judge a document by its declaration, doctype and content.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"

namespace
{
// One pass that stops at the first difference: names compared here mostly differ in their first
// unit, where measuring both strings first would walk each to its end.
bool Equals(const char16_t* a, const char16_t* b)
{
    // Both pointers must be non-null. The end of the shorter string stops the loop as a
    // difference: "ab" against "abc" ends at 0 versus c.
    while (*a == *b)
    {
        if (*a == 0)
            return true;
        ++a;
        ++b;
    }
    return false;
}

// Inserts a new node, or deletes it when the insertion fails half-way.
template <class Node>
Node* InsertNew(QoXMLData* parent, QoXMLDataChildPos before, Node* node, QoXMLUndoStep* undo)
{
    try
    {
        parent->InsertChild(before, node, undo);
    }
    catch (...)
    {
        node->DeleteSelf();
        throw;
    }
    return node;
}
} // namespace

// ---- building ----

QoXMLDataAttr* QoXMLData::AppendNewAttribute(const char16_t* name, const char16_t* value, QoXMLUndoStep* undo)
{
    if (!CanHaveChildren())
        return nullptr;
    QoXMLDataAttr* attr = new QoXMLDataAttr(name, value, GetStore());
    // Inserted before the first non-attribute child, the new attribute becomes the last attribute
    // and stays ahead of the content. Nothing here looks for an attribute of the same name;
    // SetAttribute does that first.
    return InsertNew(this, FirstNonAttributeChild(), attr, undo);
}

QoXMLDataElement* QoXMLData::AppendNewElement(const char16_t* name, const char16_t* text, QoXMLUndoStep* undo)
{
    if (!CanHaveChildren())
        return nullptr;
    QoXMLDataElement* element = new QoXMLDataElement(name, text, GetStore());
    return InsertNew(this, EndChildren(), element, undo);
}

void QoXMLData::SetAttribute(const char16_t* name, const char16_t* value)
{
    if (QoXMLDataAttr* attr = FindAttribute(name))
        attr->SetText(value);
    else
        AppendNewAttribute(name, value, nullptr);
}

// ---- finding ----

QoXMLData* QoXMLData::FindChildOfKindAndName(int32_t kind, const char16_t* name, const QoXMLData* after) const
{
    if (name == nullptr)
        return nullptr;
    QoXMLDataChildPos pos = BeginChildren();
    if (after != nullptr)
    {
        // Passing the previous result as after steps through the matches one call at a time; an
        // after that is not a child of this node gives null.
        while (!IsEnd(pos) && pos->node != after)
            pos = pos->next;
        if (IsEnd(pos))
            return nullptr;
        pos = pos->next;
    }
    for (; !IsEnd(pos); StepAfterVisit(pos))
    {
        if (pos->node != nullptr && pos->node->GetKind() == kind && Equals(pos->node->GetName(), name))
            return pos->node;
    }
    return nullptr;
}

QoXMLDataAttr* QoXMLData::FindAttribute(const char16_t* name) const
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    for (QoXMLDataKindIterator it = BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd(); it.Next())
    {
        if (Equals(it.Node()->GetName(), name))
            return static_cast<QoXMLDataAttr*>(it.Node());
    }
    return nullptr;
}

const char16_t* QoXMLData::GetAttributeValue(const char16_t* name, const char16_t* defaultValue) const
{
    QoXMLDataAttr* attr = FindAttribute(name);
    // The default stands in only for a missing attribute; one that is present gives its own text,
    // even if that is empty.
    return attr ? attr->GetText() : defaultValue;
}

QoXMLDataKindIterator QoXMLData::FindAttributePosition(const char16_t* name) const
{
    QoXMLDataKindIterator it = BeginChildrenOfKind(QoXMLDataKind::Attribute);
    if (name == nullptr || name[0] == 0)
        return EndChildrenOfKind();
    while (!it.IsEnd() && !Equals(it.Node()->GetName(), name))
        it.Next();
    return it;
}

QoXMLDataElement* QoXMLData::FindElementByName(const char16_t* name, bool deep) const
{
    if (name == nullptr)
        return nullptr;
    for (QoXMLDataKindIterator it = BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd(); it.Next())
    {
        QoXMLData* child = it.Node();
        // A child is tested before its descendants, and those before the next sibling, so a deep
        // search can return a nested match ahead of a later direct child. The node the search
        // starts from is not tested.
        if (Equals(child->GetName(), name))
            return static_cast<QoXMLDataElement*>(child);
        if (deep)
        {
            if (QoXMLDataElement* found = child->FindElementByName(name, true))
                return found;
        }
    }
    return nullptr;
}

QoXMLDataElement* QoXMLData::GetFirstChildElement() const
{
    return static_cast<QoXMLDataElement*>(BeginChildrenOfKind(QoXMLDataKind::Element).Node());
}

QoXMLData* QoXMLData::FindElementByScanHandle(QoXMLData* root, int64_t handle)
{
    if (root == nullptr)
        return nullptr;
    // Unlike FindElementByName, this tests the starting node too, whatever its kind; below it only
    // elements are entered.
    if (root->GetScanHandle() == handle)
        return root;
    for (QoXMLDataKindIterator it = root->BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd(); it.Next())
    {
        if (QoXMLData* found = FindElementByScanHandle(it.Node(), handle))
            return found;
    }
    return nullptr;
}

bool QoXMLData::CheckDocumentDeclaration(const QoXMLData* node)
{
    if (node == nullptr)
        return false;
    int32_t kind = node->GetKind();
    if (kind != QoXMLDataKind::XMLDocument && kind != QoXMLDataKind::XMLEntity &&
        kind != QoXMLDataKind::XMLFragment)
        return false;
    if (QoXMLData* decl = node->BeginChildrenOfKind(QoXMLDataKind::XMLDecl).Node())
    {
        if (decl->FindAttribute(u"version") == nullptr)
            return false;
    }
    // Comments and processing instructions beside the single element do not affect the answer.
    return node->CountChildrenOfKind(QoXMLDataKind::Element) == 1 &&
           node->CountChildrenOfKind(QoXMLDataKind::Text) == 0 &&
           node->CountChildrenOfKind(QoXMLDataKind::CData) == 0;
}

bool QoXMLData::LacksDoctypeAndStandalone(const QoXMLData* node)
{
    if (node == nullptr)
        return true;
    int32_t kind = node->GetKind();
    // Entities answer true without a look at their children, while fragments and other
    // non-document kinds answer false below.
    if (kind == QoXMLDataKind::XMLEntity)
        return true;
    if (kind != QoXMLDataKind::XMLDocument)
        return false;
    if (QoXMLData* decl = node->BeginChildrenOfKind(QoXMLDataKind::XMLDecl).Node())
    {
        if (decl->FindAttribute(u"standalone") != nullptr)
            return false;
    }
    return node->BeginChildrenOfKind(QoXMLDataKind::Doctype).IsEnd();
}

int32_t QoXMLData::GetContextCode() const
{
    if (QoXMLDataDocumentContext* context = GetDocumentContext())
        return context->GetPropertyCode();
    // This test must come before the name test: a node for which it holds answers with the initial
    // code even when its name declares a namespace.
    if (HasContextOrRecord())
        return QoXMLDataDocumentContext::InitialPropertyCode;
    return IsNamespaceDeclarationName(GetName()) ? 19 : QoXMLDataDocumentContext::InitialPropertyCode;
}
