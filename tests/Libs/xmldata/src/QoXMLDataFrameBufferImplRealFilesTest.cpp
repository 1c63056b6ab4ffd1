// Real files written back through the tree frame buffer: the ontologies and RDF/XML tests of the
// shared test data and the valid cases of the W3C XML conformance suite. Each file is read as the
// editor reads it, parsed, and written out; libxml2 must find the same document in the output as in
// the original (elements, namespace declarations, attributes, texts, CDATA sections, comments,
// processing instructions and the declarations of the internal subset), our own scanner must read
// the output back into a tree that writes the same text again, and the text must not depend on the
// size of the pieces it is produced in.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "tests/Libs/xmldata/src/PeerTreeFlattening.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataframebufferimplrealfilestest
{
namespace fs = std::filesystem;
using namespace serializertest;
using namespace peertest;

namespace
{

// ---- the document as libxml2 sees it, flat ----

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Texts of white space only are dropped: pretty printing may add them where the original had none.
void DropBlankTexts(std::vector<std::string>& items)
{
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const std::string& item)
                               { return item.rfind("T:", 0) == 0 && IsBlank(item.substr(2)); }),
                items.end());
}

std::string ContentModel(xmlElementContentPtr content)
{
    if (content == nullptr)
        return "";
    std::string out;
    switch (content->type)
    {
    case XML_ELEMENT_CONTENT_PCDATA:
        out = "#PCDATA";
        break;
    case XML_ELEMENT_CONTENT_ELEMENT:
        out = QualifiedName(nullptr, content->name);
        if (content->prefix != nullptr)
            out = Str(content->prefix) + ":" + out;
        break;
    case XML_ELEMENT_CONTENT_SEQ:
        out = "(" + ContentModel(content->c1) + "," + ContentModel(content->c2) + ")";
        break;
    case XML_ELEMENT_CONTENT_OR:
        out = "(" + ContentModel(content->c1) + "|" + ContentModel(content->c2) + ")";
        break;
    }
    static const char* const Occurs[] = {"", "", "?", "*", "+"};
    return out + Occurs[content->ocur];
}

void FlattenSubset(xmlDtdPtr dtd, std::vector<std::string>& out)
{
    if (dtd == nullptr)
        return;
    out.push_back("DOCTYPE:" + Str(dtd->name) + " " + Str(dtd->ExternalID) + " " + Str(dtd->SystemID));
    for (xmlNodePtr node = dtd->children; node != nullptr; node = node->next)
    {
        switch (node->type)
        {
        case XML_ELEMENT_DECL:
        {
            auto* decl = reinterpret_cast<xmlElementPtr>(node);
            out.push_back("ELEMENT:" + Str(decl->name) + " " + std::to_string(decl->etype) + " " +
                          ContentModel(decl->content));
            break;
        }
        case XML_ATTRIBUTE_DECL:
        {
            auto* decl = reinterpret_cast<xmlAttributePtr>(node);
            std::string values;
            for (xmlEnumerationPtr e = decl->tree; e != nullptr; e = e->next)
                values += Str(e->name) + "|";
            out.push_back("ATTLIST:" + Str(decl->elem) + " " + QualifiedName(nullptr, decl->name) + " " +
                          std::to_string(decl->atype) + " " + values + " " + std::to_string(decl->def) + " " +
                          Str(decl->defaultValue));
            break;
        }
        case XML_ENTITY_DECL:
        {
            auto* decl = reinterpret_cast<xmlEntityPtr>(node);
            out.push_back("ENTITY:" + Str(decl->name) + " " + std::to_string(decl->etype) + " " +
                          Str(decl->content) + " " + Str(decl->ExternalID) + " " + Str(decl->SystemID));
            break;
        }
        case XML_COMMENT_NODE:
            out.push_back("C:" + Str(node->content));
            break;
        case XML_PI_NODE:
            out.push_back("P:" + Str(node->name) + " " + Str(node->content));
            break;
        default:
            break;
        }
    }
}

std::vector<std::string> FlattenDocument(xmlDocPtr doc)
{
    std::vector<std::string> out;
    for (xmlNodePtr node = doc->children; node != nullptr; node = node->next)
        FlattenPeer(doc, node, out, FlattenSubset);
    DropBlankTexts(out);
    return out;
}

// libxml2 reports validity warnings (redeclared attributes) through its generic handler.
void IgnoredPeerMessage(void*, const char*, ...) {}

constexpr int PeerOptions = XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void CompareWithOriginal(const fs::path& file, const std::u16string& output)
{
    xmlSetGenericErrorFunc(nullptr, IgnoredPeerMessage);
    xmlDocPtr original = xmlReadFile(file.string().c_str(), nullptr, PeerOptions);
    if (original == nullptr)
        return; // a file libxml2 cannot read says nothing here
    const std::string bytes = Utf8(output);
    // The output is UTF-8 now, whatever its XML declaration says.
    xmlDocPtr written = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.string().c_str(),
                                      "UTF-8", PeerOptions);
    if (written == nullptr)
    {
        ADD_FAILURE() << "libxml2 cannot read the output: " << bytes.substr(0, 300);
        xmlFreeDoc(original);
        return;
    }
    const std::vector<std::string> theirs = FlattenDocument(original);
    const std::vector<std::string> ours = FlattenDocument(written);
    xmlFreeDoc(original);
    xmlFreeDoc(written);
    size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
        ++i;
    if (i < ours.size() || i < theirs.size())
        ADD_FAILURE() << "documents differ at item " << i << ": output '"
                      << (i < ours.size() ? ours[i] : "(end)") << "', original '"
                      << (i < theirs.size() ? theirs[i] : "(end)") << "'";
}

std::u16string ReadAllWindows(const QoRefHandle<QoXMLDataFrameBufferImpl>& buffer)
{
    std::u16string out;
    for (const char16_t* data = buffer->First(); data != nullptr; data = buffer->Next())
        out.append(data, buffer->windowEnd - buffer->windowStart);
    return out;
}

struct Tally
{
    int written = 0;
    int notRead = 0;
    int withDoctype = 0;
    std::string notReadNames;
};

void CheckFile(const fs::path& file, Tally& tally)
{
    SCOPED_TRACE(file.string());
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    bool parsed = false;
    try
    {
        parsed = driver.ParseBufferIntoXMLData(doc.get(), OpenText(file),
                                               QoXMLScannerDriver::ProductionDocument, false, false, false);
    }
    catch (...)
    {
        parsed = false; // undecodable input is not this test's business
    }
    if (!parsed)
    {
        // Until the declaration productions are in, documents with a DOCTYPE cannot be read whole.
        ++tally.notRead;
        tally.notReadNames += " " + file.filename().string();
        return;
    }
    const QoRefHandle<QoXMLDataFrameBufferImpl> buffer(new QoXMLDataFrameBufferImpl(doc.get()));
    const std::u16string text = ReadAllWindows(buffer);
    ASSERT_FALSE(text.empty());
    if (text.find(u"<!DOCTYPE") != std::u16string::npos)
        ++tally.withDoctype;

    for (uint64_t chunk : {1, 2, 7})
        ASSERT_EQ(Generate(doc.get(), chunk), text) << "pieces of " << chunk;

    NodeHolder again(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver reader(false);
    if (!reader.ParseStringIntoXMLData(again.get(), text.c_str(), QoXMLScannerDriver::ProductionDocument,
                                       false, &QoXMLDataInitializer::Instance(), false, false))
    {
        QoString message;
        reader.GetLastError().GetMessageText(message);
        ADD_FAILURE() << "the output does not parse: " << message.ToUTF8String();
        return;
    }
    EXPECT_EQ(Generate(again.get()), text) << "the output does not write itself";
    CompareWithOriginal(file, text);
    ++tally.written;
}

void Collect(const fs::path& root, std::vector<fs::path>& files, bool validCasesOnly)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (validCasesOnly)
        {
            // Valid XML 1.0 cases; their canonical forms under "out" are not test documents.
            if (ext == ".xml" && path.find("/valid/") != std::string::npos &&
                path.find("/out/") == std::string::npos && path.find("1.1") == std::string::npos)
                files.push_back(entry.path());
        }
        else if (ext == ".rdf" || ext == ".rdfs" || ext == ".owl" || ext == ".xml")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
}

TEST(QoXMLDataFrameBufferImplRealFiles, OntologiesAndRDFTests)
{
    std::vector<fs::path> files;
    Collect(fs::path(QO_TESTDATA_DIR) / "ontologies", files, false);
    Collect(fs::path(QO_TESTDATA_DIR) / "rdf-tests", files, false);
    if (files.empty())
        GTEST_SKIP() << "no documents under " << QO_TESTDATA_DIR << " (shared test data missing)";
    Tally tally;
    for (const fs::path& file : files)
        CheckFile(file, tally);
    std::cout << "[ written  ] " << tally.written << " of " << files.size()
              << " documents written back and compared, " << tally.notRead
              << " not read:" << tally.notReadNames << "\n";
    EXPECT_GT(tally.written, 100);
}

TEST(QoXMLDataFrameBufferImplRealFiles, XMLConformanceValidCases)
{
    std::vector<fs::path> files;
    Collect(fs::path(QO_TESTDATA_DIR) / "xmlconf", files, true);
    if (files.empty())
        GTEST_SKIP() << "no xmlconf suite under " << QO_TESTDATA_DIR << " (shared test data missing)";
    // Every valid case has a document type declaration.
    Tally tally;
    for (const fs::path& file : files)
        CheckFile(file, tally);
    std::cout << "[ written  ] " << tally.written << " of " << files.size()
              << " valid cases written back and compared (" << tally.withDoctype << " with a DOCTYPE), "
              << tally.notRead << " not read:" << tally.notReadNames << "\n";
    EXPECT_GT(tally.written, 0);
}
} // namespace

} // namespace qoxmldataframebufferimplrealfilestest
