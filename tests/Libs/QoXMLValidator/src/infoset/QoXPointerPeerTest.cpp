// XPointer against libxml2 on real documents: for every element of DocBook's example documents and
// of the shared ontologies, its element() child sequence, and its ID where it has one, selects the
// element that `xmllint --xinclude` brings in for the same pointer. One xmllint process per file reads
// a document holding one include per pointer; elements are compared by their qualified name and the
// names of all their descendant elements. Files with the tree of an earlier file (DocBook's examples
// differ in their DOCTYPE alone) are compared once.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXPointer.h"
#include "io/store/QoXMLCatalog.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

struct PeerPointer
{
    std::string pointer;
    std::string expected; // the element as the source file has it
};

std::string PeerQName(xmlNodePtr node)
{
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
    return name;
}

// The element's name, then the names of its descendant elements in document order.
void PeerFingerprint(xmlNodePtr node, std::string& out)
{
    out += PeerQName(node) + "(";
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            PeerFingerprint(child, out);
    out += ")";
}

void OurFingerprint(QoXMLData* node, std::string& out)
{
    out += QoString(node->GetName()).ToUTF8String() + "(";
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Element)
            OurFingerprint(pos->node, out);
    out += ")";
}

// Every element's child sequence, and its ID (an attribute typed ID by the DTD, or xml:id).
void CollectPointers(xmlNodePtr node, const std::string& sequence, std::vector<PeerPointer>& out)
{
    std::string fingerprint;
    PeerFingerprint(node, fingerprint);
    out.push_back({"element(" + sequence + ")", fingerprint});
    for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        if (attribute->atype == XML_ATTRIBUTE_ID)
        {
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            out.push_back({reinterpret_cast<const char*>(value), fingerprint});
            xmlFree(value);
        }
    int index = 0;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            CollectPointers(child, sequence + "/" + std::to_string(++index), out);
}

// libxml2's complaints about the files (predefined entities declared again) are not the test's.
void PeerQuiet(void*, const char*, ...) {}

std::string PeerEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '\'' ? "&apos;" : std::string(1, c);
    return out;
}

// What xmllint brings in for each pointer, in their order: the fingerprint of the first element that
// the include gives, "nothing" where it gives none, all "failed" when xmllint reads nothing.
std::vector<std::string> XmllintSelections(const fs::path& file, const std::vector<PeerPointer>& pointers,
                                           const fs::path& folder)
{
    const fs::path driver = folder / "driver.xml";
    {
        std::ofstream out(driver, std::ios::binary);
        out << "<d xmlns:xi='http://www.w3.org/2001/XInclude'>";
        for (const PeerPointer& pointer : pointers)
            out << "<w><xi:include href='file://" << PeerEscape(file.string()) << "' xpointer='"
                << PeerEscape(pointer.pointer) << "'><xi:fallback/></xi:include></w>";
        out << "</d>";
    }
    const std::string command =
        "xmllint --xinclude --noxincludenode --nonet --loaddtd '" + driver.string() + "' 2>/dev/null";
    std::string bytes;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.append(buffer, n);
        ::pclose(pipe);
    }
    std::vector<std::string> found;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "driver.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (doc == nullptr)
        return std::vector<std::string>(pointers.size(), "failed");
    for (xmlNodePtr w = xmlDocGetRootElement(doc)->children; w != nullptr; w = w->next)
    {
        if (w->type != XML_ELEMENT_NODE)
            continue;
        std::string fingerprint = "nothing";
        for (xmlNodePtr child = w->children; child != nullptr; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
            {
                fingerprint.clear();
                PeerFingerprint(child, fingerprint);
                break;
            }
        found.push_back(fingerprint);
    }
    xmlFreeDoc(doc);
    return found;
}

constexpr size_t MaxPointersPerFile = 400;
constexpr size_t LargeFilePointers = 5000;

std::vector<fs::path> PeerFiles()
{
    std::vector<fs::path> files;
    const fs::path examples = "/usr/share/doc/docbook-xml/examples";
    if (fs::exists(examples))
        for (const fs::directory_entry& entry : fs::directory_iterator(examples))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path());
    const fs::path ontologies = fs::path(QO_TESTDATA_DIR) / "ontologies";
    if (fs::exists(ontologies))
        for (const fs::directory_entry& entry : fs::directory_iterator(ontologies))
            if (const std::string extension = entry.path().extension().string();
                extension == ".rdf" || extension == ".rdfs" || extension == ".owl")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

TEST(XPointerPeer, ElementSequencesAndIdsSelectWhatXmllintIncludes)
{
    if (std::system("xmllint --version > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    xmlSetGenericErrorFunc(nullptr, PeerQuiet);
    const std::vector<fs::path> files = PeerFiles();
    if (files.size() < 30)
        QO_SKIP_OR_FAIL_UNDER_CI() << "DocBook's examples (docbook-xml) or the shared ontologies are missing";
    size_t compared = 0;
    size_t ids = 0;
    size_t sampled = 0;
    size_t sameTree = 0;
    std::set<std::string> trees;
    // One facade for all files: DocBook's DTD is read once.
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage{&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        // The source as libxml2 reads it, its DTD through the system's catalogs.
        xmlDocPtr source = xmlReadFile(file.string().c_str(), nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                           XML_PARSE_DTDLOAD | XML_PARSE_HUGE);
        ASSERT_NE(source, nullptr);
        std::vector<PeerPointer> all;
        CollectPointers(xmlDocGetRootElement(source), "/1", all);
        xmlFreeDoc(source);
        // DocBook's examples differ in their document type declarations; of those with one tree of
        // elements the first is compared (without IDs, the pointers of the others are the same).
        if (!trees.insert(all.front().expected).second &&
            std::none_of(all.begin(), all.end(),
                         [](const PeerPointer& p) { return p.pointer.rfind("element(", 0) != 0; }))
        {
            ++sameTree;
            continue;
        }
        // A child sequence costs a walk over the siblings before each step: of the one large file
        // (schema.org, 18,000 elements) an even sample of 400 pointers is compared.
        const size_t stride =
            all.size() > LargeFilePointers ? (all.size() + MaxPointersPerFile - 1) / MaxPointersPerFile : 1;
        std::vector<PeerPointer> pointers;
        for (size_t i = 0; i < all.size(); i += stride)
            pointers.push_back(all[i]);
        sampled += all.size() - pointers.size();

        std::string failure;
        QoXMLData* node = QoInfosetLoadAndValidate(facade, file.string(), failure);
        ASSERT_NE(node, nullptr) << failure;
        const QoInfoset_InformationItem document = QoInfoset_InformationItem::FromDocumentNode(node);

        TempFolder folder;
        const std::vector<std::string> theirs = XmllintSelections(file, pointers, folder.Path());
        ASSERT_EQ(theirs.size(), pointers.size());
        for (size_t i = 0; i < pointers.size(); ++i)
        {
            const PeerPointer& pointer = pointers[i];
            QoXPointerProcessor processor(QoXPointerProcessor::SchemeElement |
                                          QoXPointerProcessor::SchemeXmlns);
            QoXPointerContextInfoset context;
            context.Init(document, nullptr, QoInfoset_InformationItem());
            const std::u16string text(QoString::FromUTF8(pointer.pointer).c_str());
            std::string ours = "nothing";
            if (processor.Evaluate(context, text.c_str()) != 0)
            {
                std::vector<QoInfoset_InformationItem> results;
                context.GetResults(results);
                if (!results.empty() && results.front().GetNode() != nullptr)
                {
                    ours.clear();
                    OurFingerprint(results.front().GetNode(), ours);
                }
            }
            EXPECT_EQ(ours, pointer.expected) << pointer.pointer;
            EXPECT_EQ(theirs[i], pointer.expected) << pointer.pointer << " (xmllint)";
            ++compared;
            ids += pointer.pointer.rfind("element(", 0) != 0;
        }
    }
    xmlSetGenericErrorFunc(nullptr, nullptr);
    std::cout << "[ xpointer ] " << files.size() << " files, " << compared << " pointers (" << ids
              << " of them IDs) select the element xmllint includes; " << sampled
              << " pointers of the large file left out of the sample, " << sameTree
              << " files with the tree of an earlier one\n";
}
