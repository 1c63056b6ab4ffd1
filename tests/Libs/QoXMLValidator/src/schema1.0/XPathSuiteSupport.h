#pragma once

// What the identity-constraint tests read from the W3C XML Schema suite: the schema and instance
// documents of a test set (through its metadata), every selector and field of a schema with its
// element, the namespaces in scope at a node, and both trees' elements and attributes in document
// order so that node sets of the data tree and of libxml2 can be compared.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/TestPaths.h"

namespace xpathsuite
{
namespace fs = std::filesystem;

inline std::string Utf8(const char16_t* text)
{
    return QoString(text).ToUTF8String();
}

// One group of a test set: its schema documents with the expected verdict, its instance documents.
struct SuiteGroup
{
    std::string name;
    std::vector<fs::path> schemas;
    std::string schemaExpected; // "valid", "invalid" or empty
    std::vector<fs::path> instances;
};

inline const xmlNode* FirstChildNamed(const xmlNode* parent, const char* name)
{
    for (const xmlNode* n = parent->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == name)
            return n;
    return nullptr;
}

inline std::string Prop(const xmlNode* node, const char* name, const char* ns = nullptr)
{
    xmlChar* value =
        ns ? xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns))
           : xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

// The groups of a metadata file of the suite, in file order; empty when the suite is absent.
inline std::vector<SuiteGroup> ReadTestSet(const std::string& metadata)
{
    std::vector<SuiteGroup> out;
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "xsdtests" / metadata;
    if (!fs::exists(file))
        return out;
    xmlDocPtr doc = xmlReadFile(file.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (doc == nullptr)
        return out;
    const char* xlink = "http://www.w3.org/1999/xlink";
    const fs::path base = file.parent_path();
    for (const xmlNode* g = xmlDocGetRootElement(doc)->children; g != nullptr; g = g->next)
    {
        if (g->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(g->name)) != "testGroup")
            continue;
        SuiteGroup group;
        group.name = Prop(g, "name");
        for (const xmlNode* t = g->children; t != nullptr; t = t->next)
        {
            if (t->type != XML_ELEMENT_NODE)
                continue;
            const std::string kind = reinterpret_cast<const char*>(t->name);
            const xmlNode* expected = FirstChildNamed(t, "expected");
            if (kind == "schemaTest")
            {
                for (const xmlNode* d = t->children; d != nullptr; d = d->next)
                    if (d->type == XML_ELEMENT_NODE &&
                        std::string(reinterpret_cast<const char*>(d->name)) == "schemaDocument")
                        group.schemas.push_back(fs::weakly_canonical(base / Prop(d, "href", xlink)));
                group.schemaExpected = expected ? Prop(expected, "validity") : "";
            }
            else if (kind == "instanceTest")
            {
                if (const xmlNode* d = FirstChildNamed(t, "instanceDocument"))
                    group.instances.push_back(fs::weakly_canonical(base / Prop(d, "href", xlink)));
            }
        }
        out.push_back(group);
    }
    xmlFreeDoc(doc);
    return out;
}

// The document parsed into a new data tree; null when it cannot be read or is not well-formed.
inline NodeHolder ParseTree(const fs::path& file)
{
    std::u16string text;
    if (!QoDecodeTestFile(file, text))
        return nullptr;
    NodeHolder doc = NewDocument();
    QoXMLScannerDriver driver(false);
    if (!driver.ParseStringIntoXMLData(doc.get(), text.c_str(), 89, false, nullptr, false, false))
        return nullptr;
    return doc;
}

// The namespaces in scope at a node, prefix to name, the nearest declaration winning; "xml" included.
inline std::map<std::u16string, std::u16string> InScopeNamespaces(const QoXMLData* node)
{
    std::map<std::u16string, std::u16string> out;
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        if (const QoXMLDataScopeRecord::PrefixMap* map = n->GetNamespaceDeclarations())
            for (const auto& [prefix, attr] : *map)
                out.emplace(prefix, attr->GetValue());
    }
    out.erase(u"");
    out[u"xml"] = u"http://www.w3.org/XML/1998/namespace";
    return out;
}

struct SchemaXPath
{
    const QoXMLData* element; // the xs:selector or xs:field
    bool isSelector;
    std::u16string text;
};

inline bool IsNamespaceDeclaration(const QoXMLData* attr)
{
    const std::u16string name = attr->GetName();
    return name == u"xmlns" || name.rfind(u"xmlns:", 0) == 0;
}

// Every xs:selector and xs:field with an xpath attribute under node, in document order.
inline void CollectXPaths(const QoXMLData* node, std::vector<SchemaXPath>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        const std::u16string local = child->GetLocalName();
        if ((local == u"selector" || local == u"field") &&
            std::u16string(child->GetNamespaceURI()) == u"http://www.w3.org/2001/XMLSchema")
        {
            if (const QoXMLDataAttr* attr = child->FindAttribute(u"xpath"))
                out.push_back({child, local == u"selector", const_cast<QoXMLDataAttr*>(attr)->GetValue()});
        }
        CollectXPaths(child, out);
    }
}

// The elements of a data tree in document order.
inline void CollectElements(const QoXMLData* node, std::vector<const QoXMLData*>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsElement())
            continue;
        out.push_back(pos->node);
        CollectElements(pos->node, out);
    }
}

// The elements of a libxml2 tree in document order.
inline void CollectPeerElements(const xmlNode* node, std::vector<const xmlNode*>& out)
{
    for (const xmlNode* n = node->children; n != nullptr; n = n->next)
    {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        out.push_back(n);
        CollectPeerElements(n, out);
    }
}
} // namespace xpathsuite
