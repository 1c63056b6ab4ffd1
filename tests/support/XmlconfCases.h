#pragma once

// The XML 1.0 cases (fifth edition, no namespace tests) of the conformance suite's collections
// under one folder, read with libxml2: each case's file and its TYPE (valid, invalid, not-wf, error).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/XmlconfCollections.h"

struct QoXmlconfCase
{
    std::filesystem::path file;
    std::string type;
};

inline std::string QoXmlconfAttribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

inline void QoXmlconfCollectCases(xmlNode* node, const std::filesystem::path& base,
                                  std::vector<QoXmlconfCase>& cases)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (std::string(reinterpret_cast<const char*>(node->name)) == "TEST")
        {
            const std::string recommendation = QoXmlconfAttribute(node, "RECOMMENDATION");
            const std::string edition = QoXmlconfAttribute(node, "EDITION");
            const bool other = recommendation.find("1.1") != std::string::npos ||
                               recommendation.find("NS") != std::string::npos ||
                               (!edition.empty() && edition.find('5') == std::string::npos);
            if (!other)
                cases.push_back({base / QoXmlconfAttribute(node, "URI"), QoXmlconfAttribute(node, "TYPE")});
        }
        QoXmlconfCollectCases(node->children, base, cases);
    }
}

inline std::vector<QoXmlconfCase> QoReadXmlconfCases(const std::filesystem::path& root, const char* folder)
{
    std::vector<QoXmlconfCase> cases;
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
    {
        if (collection.file.string().find(std::string("/") + folder + "/") == std::string::npos)
            continue;
        xmlDoc* doc =
            xmlReadMemory(collection.wrappedText.data(), static_cast<int>(collection.wrappedText.size()),
                          nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr)
            continue;
        QoXmlconfCollectCases(xmlDocGetRootElement(doc), collection.file.parent_path(), cases);
        xmlFreeDoc(doc);
    }
    return cases;
}
