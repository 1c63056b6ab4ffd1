#pragma once

// The TEST entries of the XML conformance suite's collections in one folder of the suite, read with
// libxml2: the document, its type, its expected output and the version attributes.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/XmlconfCollections.h"

struct QoXmlconfCase
{
    std::filesystem::path file;
    std::string type;
    std::filesystem::path output; // empty without OUTPUT
    std::string recommendation;
    std::string edition;
    std::string sections; // the SECTIONS attribute: numbers of XML 1.0 sections, space-separated

    // XML 1.0 as its fifth edition reads it, without the namespace tests.
    bool IsXML10FifthEdition() const
    {
        return recommendation.find("1.1") == std::string::npos &&
               recommendation.find("NS") == std::string::npos &&
               (edition.empty() || edition.find('5') != std::string::npos);
    }
};

inline std::string QoXmlconfCaseAttribute(xmlNode* node, const char* name)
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
            const std::string output = QoXmlconfCaseAttribute(node, "OUTPUT");
            cases.push_back({base / QoXmlconfCaseAttribute(node, "URI"), QoXmlconfCaseAttribute(node, "TYPE"),
                             output.empty() ? std::filesystem::path() : base / output,
                             QoXmlconfCaseAttribute(node, "RECOMMENDATION"),
                             QoXmlconfCaseAttribute(node, "EDITION"),
                             QoXmlconfCaseAttribute(node, "SECTIONS")});
        }
        QoXmlconfCollectCases(node->children, base, cases);
    }
}

// Every case of the collections whose files lie in the folder of the suite at root.
inline std::vector<QoXmlconfCase> QoXmlconfCasesOf(const std::filesystem::path& root, const char* folder)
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

// The XML 1.0 fifth-edition cases of the folder, namespace tests left out.
inline std::vector<QoXmlconfCase> QoReadXmlconfCases(const std::filesystem::path& root, const char* folder)
{
    std::vector<QoXmlconfCase> cases;
    for (QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
        if (test.IsXML10FifthEdition())
            cases.push_back(std::move(test));
    return cases;
}

// The section numbers of a SECTIONS attribute ("3.3 3.3.1 [52] [56]": 3.3 and 3.3.1).
inline std::set<std::string> QoXmlconfSectionNumbers(const std::string& attribute)
{
    std::set<std::string> numbers;
    std::istringstream words(attribute);
    for (std::string word; words >> word;)
    {
        while (!word.empty() && (word.back() == ',' || word.back() == '.'))
            word.pop_back();
        if (!word.empty() && word.find_first_not_of("0123456789.") == std::string::npos)
            numbers.insert(word);
    }
    return numbers;
}

// Prints the cases of a suite run that differ from a peer or the suite, grouped by their listed cause.
inline void QoXmlconfPrintListedByCause(const std::map<std::string, std::vector<std::string>>& listed)
{
    for (const auto& [cause, names] : listed)
    {
        std::cout << "    " << cause << ": " << names.size() << "\n";
        for (const std::string& name : names)
            std::cout << "        " << name << "\n";
    }
}
