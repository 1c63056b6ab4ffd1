#pragma once

// What the XInclude tests share: a document loaded through a file store and a facade of its own and
// read with its inclusions, the outcome as the kind of the facade's record, and the information set
// in a canonical form that leaves namespace declarations and comments aside (libxml2 writes the
// expected documents in the same form).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValXInclude.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"

// The data tree's form leaves namespace declarations aside, as libxml2's attribute lists do.
inline void QoXIncludeCanonical(QoXMLData* node, std::string& out)
{
    QoInfosetCanonicalContent(node, out, false);
}

inline std::string QoXIncludeEscape(const xmlChar* text)
{
    const QoString wide = QoString::FromUTF8(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    return QoInfosetCanonicalEscape(wide.c_str());
}

inline std::string QoXIncludeQName(xmlNodePtr node)
{
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
    return name;
}

inline void QoXIncludeCanonical(xmlNodePtr node, std::string& out)
{
    for (; node != nullptr; node = node->next)
    {
        switch (node->type)
        {
        case XML_ELEMENT_NODE:
        {
            std::vector<std::pair<std::string, std::string>> attributes;
            for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                std::string name = reinterpret_cast<const char*>(attribute->name);
                if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
                    name = std::string(reinterpret_cast<const char*>(attribute->ns->prefix)) + ":" + name;
                xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
                attributes.emplace_back(name, QoXIncludeEscape(value));
                xmlFree(value);
            }
            std::sort(attributes.begin(), attributes.end());
            out += "<" + QoXIncludeQName(node);
            for (const auto& [name, value] : attributes)
                out += " " + name + "=\"" + value + "\"";
            out += ">";
            QoXIncludeCanonical(node->children, out);
            out += "</" + QoXIncludeQName(node) + ">";
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            out += QoXIncludeEscape(node->content);
            break;
        case XML_PI_NODE:
            out += "<?" + std::string(reinterpret_cast<const char*>(node->name)) + " " +
                   (node->content ? reinterpret_cast<const char*>(node->content) : "") + "?>";
            break;
        case XML_ENTITY_REF_NODE:
            out += "&" + std::string(reinterpret_cast<const char*>(node->name)) + ";";
            break;
        default:
            break;
        }
    }
}

// The file read by libxml2 (entities expanded, DTD defaults added) in the canonical form; empty when
// it does not read.
inline std::string QoXIncludeLibxml2Canonical(const std::string& file)
{
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT |
                        XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD;
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, options);
    std::string out;
    if (doc != nullptr)
        QoXIncludeCanonical(doc->children, out);
    xmlFreeDoc(doc);
    return out;
}

// The file read with its inclusions by `xmllint --xinclude` (offline) in the canonical form; failed
// tells whether xmllint reported an error. Run apart: libxml2's XInclude keeps memory of failed cases.
inline std::string QoXIncludeXmllintCanonical(const std::string& file, bool& failed)
{
    const std::string command =
        "xmllint --xinclude --noxincludenode --nonet --noent --dtdattr '" + file + "' 2>/dev/null";
    std::string bytes;
    failed = true;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.append(buffer, n);
        failed = ::pclose(pipe) != 0;
    }
    xmlDocPtr doc =
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOENT);
    std::string out;
    if (doc != nullptr)
        QoXIncludeCanonical(doc->children, out);
    xmlFreeDoc(doc);
    return out;
}

// One document read with its inclusions through a store and facade of its own.
struct QoXIncludeOutcome
{
    bool loaded = false;
    int32_t kind = 0; // the facade's record, 0 without one
    std::string detail;
    uint64_t number = 0;
    std::vector<int32_t> nested; // kinds of the record's nested records
    std::string canonical;
    std::vector<int32_t> warnings;
};

inline QoXIncludeOutcome QoXIncludeRead(const std::string& file)
{
    QoXIncludeOutcome outcome;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    const QoString location = QoString::FromUTF8(file);
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        outcome.detail = error.c_str() ? QoString(error.c_str()).ToUTF8String() : std::string();
        return outcome;
    }
    outcome.loaded = true;
    const QoInfoset_InformationItem item = QoXIncludeResolveDocument(facade, node);
    if (const QoXMLValidatorException* record = facade.GetCurrentException();
        record != nullptr && record->kind != 0)
    {
        outcome.kind = record->kind;
        outcome.number = record->number;
        for (const QoXMLValidatorException& part : record->nested)
            outcome.nested.push_back(part.kind);
        if (!record->detail.IsNull() && record->detail.c_str() != nullptr)
            outcome.detail = QoString(record->detail.c_str()).ToUTF8String();
    }
    else if (item.IsNull())
        outcome.kind = -1;
    for (const QoXMLValidatorException& warning : facade.GetWarningRecords())
        outcome.warnings.push_back(warning.kind);
    if (!item.IsNull())
        QoXIncludeCanonical(node, outcome.canonical);
    outcome.canonical = QoInfosetCanonicalWithoutSpaceBetweenTags(outcome.canonical);
    return outcome;
}
