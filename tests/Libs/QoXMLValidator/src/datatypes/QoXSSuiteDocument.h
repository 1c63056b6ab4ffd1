#pragma once

// Reading the schema test suites with the project's own parser: a document's tree, element
// children, local names, attribute values and the namespace declarations in scope. The facets are
// applied as the schema components will: white space first, then the value, then each facet
// through the datatype's own operations.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/PeerTreeFlattening.h"

namespace QoXSSuite
{
struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using Document = std::unique_ptr<QoXMLData, DeleteNode>;

inline Document Load(const std::filesystem::path& file)
{
    Document doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseBufferIntoXMLData(doc.get(), peertest::OpenText(file), 89, false, false, false))
        return nullptr;
    return doc;
}

inline std::vector<QoXMLData*> Elements(const QoXMLData* node)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildPos pos = node->FirstNonAttributeChild(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            out.push_back(pos->node);
    return out;
}

inline QoXMLData* Root(const Document& doc)
{
    auto elements = Elements(doc.get());
    return elements.empty() ? nullptr : elements.front();
}

inline std::u16string LocalName(const QoXMLData* node)
{
    std::u16string name = node->GetName();
    const size_t colon = name.find(u':');
    return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// The attribute's expanded value; absent gives false.
inline bool Attribute(const QoXMLData* node, const std::u16string& name, std::u16string& value)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos) && pos->node->IsAttribute();
         pos = pos->next)
        if (name == pos->node->GetName())
        {
            const char16_t* v = pos->node->GetValue();
            value = v ? v : u"";
            return true;
        }
    return false;
}

// The namespace bound to a prefix at this element ("" for the default); false when unbound.
inline bool LookupNamespace(const QoXMLData* node, const std::u16string& prefix, std::u16string& ns)
{
    const std::u16string attribute = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;
    for (; node != nullptr && node->IsElement(); node = node->GetParent())
        if (Attribute(node, attribute, ns))
            return true;
    if (prefix == u"xml")
    {
        ns = u"http://www.w3.org/XML/1998/namespace";
        return true;
    }
    ns.clear();
    return prefix.empty();
}

inline std::u16string ElementText(QoXMLData* element)
{
    const char16_t* v = element->GetValue();
    return v ? v : u"";
}

// The whiteSpace facet: 0 preserve, 1 replace, 2 collapse.
inline std::u16string ApplyWhiteSpace(const std::u16string& text, int mode)
{
    std::u16string out;
    for (char16_t c : text)
        out += (mode > 0 && (c == u'\t' || c == u'\n' || c == u'\r')) ? u' ' : c;
    if (mode < 2)
        return out;
    std::u16string collapsed;
    for (char16_t c : out)
        if (c != u' ' || (!collapsed.empty() && collapsed.back() != u' '))
            collapsed += c;
    if (!collapsed.empty() && collapsed.back() == u' ')
        collapsed.pop_back();
    return collapsed;
}

inline int BuiltinWhiteSpace(const std::string& type)
{
    return type == "string" ? 0 : type == "normalizedString" ? 1 : 2;
}
} // namespace QoXSSuite
