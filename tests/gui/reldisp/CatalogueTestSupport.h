#pragma once
// The XML test catalogue as a tree of element rows (name and own text, entity contents in place), and
// the class tree that rapper reads from an ontology, for the tests that compare item windows with
// peers.

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/XmlconfCollections.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace catalogue_rows
{
namespace fs = std::filesystem;

// The rdfs:subClassOf statements that rapper reads from an RDF/XML file, in its order, as pairs of
// class and superclass named by the last step of their IRIs.
inline std::vector<std::pair<std::string, std::string>> RapperSubclassPairs(const fs::path& file)
{
    const std::string out = QoRunPeer("rapper -q -i rdfxml -o ntriples '" + file.string() + "' 2>/dev/null");
    const std::regex line(
        "^<[^>]*/([^/>]*)> <http://www.w3.org/2000/01/rdf-schema#subClassOf> <[^>]*/([^/>]*)> \\.$");
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);)
        if (std::smatch m; std::regex_match(text, m, line))
            pairs.emplace_back(m[1].str(), m[2].str());
    return pairs;
}

// Element names with their own text, white space runs made one blank; entity contents in place.
struct ElementRow
{
    std::u16string text;
    std::vector<ElementRow> children;
};

inline void CollectElementRows(const QoXMLData* node, std::vector<ElementRow>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child->GetKind() == QoXMLDataKind::XMLEntity)
        {
            CollectElementRows(child, out);
            continue;
        }
        if (!child->IsElement())
            continue;
        ElementRow row;
        std::u16string own;
        for (QoXMLDataChildPos t = child->BeginChildren(); !child->IsEnd(t); t = t->next)
            if (t->node->GetKind() == QoXMLDataKind::Text || t->node->GetKind() == QoXMLDataKind::CData)
                own += t->node->GetText();
        // An element whose content is one text may keep it as its own text, without a text child.
        if (own.empty() && child->GetText() != nullptr)
            own = child->GetText();
        row.text = child->GetName();
        bool blank = true;
        for (char16_t c : own)
        {
            const bool space = c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
            if (space && blank)
                continue;
            if (row.text.size() == std::u16string(child->GetName()).size())
                row.text += u": ";
            row.text += space ? u' ' : c;
            blank = space;
        }
        CollectElementRows(child, row.children);
        out.push_back(std::move(row));
    }
}

// The rows of a text parsed with the program's scanner; false when it is not well-formed.
inline bool ParseRows(const std::string& utf8, std::vector<ElementRow>& rows)
{
    const QoString text = QoString::FromUTF8(utf8);
    QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    const bool parsed =
        driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument, false,
                                      &QoXMLDataInitializer::Instance(), false, true);
    if (parsed)
        CollectElementRows(document, rows);
    document->DeleteSelf();
    return parsed;
}

// The catalogue with its external entities in place: the collection files that each TESTCASES
// element of the master file names, read as the suite's own helper gives them.
inline bool CatalogueRows(const fs::path& root, ElementRow& suite)
{
    std::ifstream in(root / "xmlconf.xml");
    std::stringstream body;
    body << in.rdbuf();
    const std::string all = body.str();
    std::map<std::string, std::string> entityFiles;
    const std::regex declaration("<!ENTITY\\s+(\\S+)\\s+SYSTEM\\s+\"([^\"]+)\"");
    for (std::sregex_iterator it(all.begin(), all.end(), declaration), end; it != end; ++it)
        entityFiles[(*it)[1].str()] = (root / (*it)[2].str()).lexically_normal().string();
    std::map<std::string, std::string> wrapped;
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
        wrapped[collection.file.lexically_normal().string()] = collection.wrappedText;

    // The master file without its references parses on its own.
    const std::string plain = std::regex_replace(all, std::regex("&[A-Za-z0-9.-]+;"), "");
    std::vector<ElementRow> top;
    if (!ParseRows(plain, top) || top.size() != 1)
        return false;
    suite = std::move(top.front());
    // The n-th TESTCASES block of the text is the n-th TESTCASES child of the suite.
    const size_t bodyStart = all.find("]>");
    size_t block = bodyStart;
    for (ElementRow& cases : suite.children)
    {
        block = all.find("<TESTCASES", block + 1);
        const size_t blockEnd = all.find("</TESTCASES>", block);
        if (block == std::string::npos || blockEnd == std::string::npos)
            return false;
        const std::string inner = all.substr(block, blockEnd - block);
        const std::regex reference("&([A-Za-z0-9.-]+);");
        for (std::sregex_iterator it(inner.begin(), inner.end(), reference), end; it != end; ++it)
        {
            std::vector<ElementRow> collection;
            if (!ParseRows(wrapped[entityFiles[(*it)[1].str()]], collection) || collection.size() != 1)
                return false;
            for (ElementRow& row : collection.front().children)
                cases.children.push_back(std::move(row));
        }
    }
    return true;
}

inline size_t CountRows(const ElementRow& row)
{
    size_t count = 1;
    for (const ElementRow& child : row.children)
        count += CountRows(child);
    return count;
}
} // namespace catalogue_rows
