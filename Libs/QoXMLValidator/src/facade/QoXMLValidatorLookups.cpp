/*
 * Finds elements by ID, attributes by expanded name and namespace declarations by scope, in trees
 * that are already built. An ID search from an item climbs to the top of its tree, asks the
 * validation's ID table there and the document context's table at the node, and lets document
 * order choose between the two hits. Failure is an empty item, a null pointer or an empty map, so
 * results can be chained without a test in between.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorLookups.h"

#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qovalidator_detail
{
// A string view must not be built from a null pointer, so null becomes the empty view; null and
// empty texts then compare equal.
std::u16string_view TextView(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool IsElementNode(const QoXMLData* node)
{
    return node != nullptr && node->IsElement();
}
} // namespace qovalidator_detail

QoInfoset_InformationItem LookUpElementID(const QoXMLDataIDTable& table, const char16_t* id)
{
    const auto found = table.find(QoString(id ? id : u""));
    // A key alone does not prove that an element exists: the infoset builder enters an IDREF with
    // a null symbol, which stays null when no definition of that ID follows.
    if (found == table.end() || found->second.IsNull())
        return QoInfoset_InformationItem();
    QoXMLData* node = found->second.GetXMLData();
    if (!qovalidator_detail::IsElementNode(node))
        return QoInfoset_InformationItem();
    return QoInfoset_InformationItem::MakeElementItem(node, nullptr);
}

QoInfoset_InformationItem LookUpElementID(const QoXMLValIDTable& table, const char16_t* id)
{
    const QoXMLValIDTable::Entry* entry = table.Find(id ? id : u"");
    if (entry == nullptr)
        return QoInfoset_InformationItem();
    QoXMLData* node = entry->definition.GetNode();
    // For a definition by attribute the element wanted is its parent; an attribute without a
    // parent gives null, which the element test below turns into the empty item.
    if (node != nullptr && node->IsAttribute())
        node = node->GetParent();
    if (!qovalidator_detail::IsElementNode(node))
        return QoInfoset_InformationItem();
    return QoInfoset_InformationItem::MakeElementItem(node, nullptr);
}

namespace qovalidator_detail
{
// The element at the top of the node's document: the root element under a document node, or the
// outermost element of a tree without one.
QoXMLData* DocumentElementOf(QoXMLData* node)
{
    // The node must not be null, since the climb reads its parent at once. The result can still be
    // null, for a top node that has no element child.
    QoXMLData* top = node;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    if (top->IsElement())
        return top;
    return top->GetFirstChildElement();
}
} // namespace qovalidator_detail

QoInfoset_InformationItem FindElementByID(const QoInfoset_InformationItem& item, const char16_t* id)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr)
        return QoInfoset_InformationItem();
    QoInfoset_InformationItem byValidation;
    if (QoXMLData* documentElement = qovalidator_detail::DocumentElementOf(node))
    {
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::MakeElementItem(documentElement, nullptr));
        // The ID table is read only from a record of the element PSVI class; with any other record
        // byValidation stays empty and the document's own table decides alone.
        if (record.GetClass() == QoXMLValInfoset_ElementPSVIImpl::GetElementPSVIClass())
            byValidation = LookUpElementID(GetElementPSVIIdTable(record), id);
    }
    QoInfoset_InformationItem byDocument;
    if (const QoXMLDataDocumentContext* context = node->GetDocumentContext())
        byDocument = LookUpElementID(context->GetIDTable(), id);
    // Either hit may be empty here; two empty ones give the empty item.
    return FirstInDocumentOrder(byValidation, byDocument);
}

QoInfoset_InformationItem FirstInDocumentOrder(const QoInfoset_InformationItem& a,
                                               const QoInfoset_InformationItem& b)
{
    QoXMLData* first = a.GetNode();
    QoXMLData* second = b.GetNode();
    if (first == nullptr)
        return b;
    if (second == nullptr || second == first)
        return a;
    // a and its element ancestors, innermost first.
    std::vector<QoXMLData*> chain;
    // For a = q in r/p/q the chain is q, p, r. It ends before the first node that is not an
    // element, so a document node is never in it.
    for (QoXMLData* n = first; qovalidator_detail::IsElementNode(n); n = n->GetParent())
        chain.push_back(n);
    // If b is on the chain it encloses a and so comes first.
    for (QoXMLData* n : chain)
        if (n == second)
            return b;
    // Climbs from b until the parent of x is on a's chain; the first such parent is the nearest
    // common ancestor, and x is then the branch that holds b. With a = q in r/p/q and b = s in
    // r/s, x is s, its parent r is chain[2], and the branches to compare are p (chain[1]) and s.
    for (QoXMLData* x = second; qovalidator_detail::IsElementNode(x); x = x->GetParent())
    {
        QoXMLData* parent = x->GetParent();
        for (size_t i = 0; i < chain.size(); ++i)
        {
            if (chain[i] != parent)
                continue;
            // Here a itself encloses b. The test must come before chain[i - 1] is read, which
            // would be out of range for i = 0.
            if (i == 0)
                return a;
            // The children of the common ancestor decide: a's branch or b's branch comes first.
            for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
            {
                if (pos->node == chain[i - 1])
                    return a;
                if (pos->node == x)
                    return b;
            }
            return a;
        }
    }
    // Without a common element ancestor no order is worked out and the first argument wins; in
    // FindElementByID that is the validation's hit.
    return a;
}

QoXMLData* FindAttributeByExpandedName(const QoXMLData* element, const char16_t* localName,
                                       const char16_t* namespaceName)
{
    if (!qovalidator_detail::IsElementNode(element))
        return nullptr;
    const std::u16string_view local = qovalidator_detail::TextView(localName);
    const std::u16string_view space = qovalidator_detail::TextView(namespaceName);
    // Attributes stand in the same child list as the content, so other kinds of node are skipped
    // rather than ending the search.
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child->IsAttribute())
            continue;
        // An attribute whose namespace is null matches both a null and an empty namespaceName. The
        // comparison is exact, case included.
        if (qovalidator_detail::TextView(child->GetLocalName()) == local &&
            qovalidator_detail::TextView(child->GetNamespaceURI()) == space)
            return child;
    }
    return nullptr;
}

QoXMLValNamespaceDeclarationMap GetNamespaceDeclarationsOfNode(const QoXMLData* node)
{
    QoXMLValNamespaceDeclarationMap map;
    if (node == nullptr || !(node->IsElement() || node->IsAttribute()))
        return map;
    QoXMLDataScopeRecord::PrefixMap declarations;
    CollectInScopeNamespaces(node, declarations, false);
    // The map's keys are bare pointers to the prefix texts, so it must not be used after the owner
    // of those texts is gone.
    for (const auto& [prefix, attribute] : declarations)
        map.emplace(prefix, QoInfoset_InformationItem::FromAttributeNode(attribute));
    return map;
}

QoSymbol MakeFileURLSymbol(const QoSymbol& location)
{
    const QoString url = QoString::PathToFileURL(location.c_str());
    return url.IsEmpty() ? QoSymbol() : QoSymbol(url.c_str());
}
