// The data-tree builder on real files, read as the editor reads them (decoded through the file and
// recoding buffers, a stream that cannot go back, so the scan keeps its own history): the ontologies
// and RDF/XML tests of the shared test data, and Debian's DocBook and W3C SGML library packages.
// Documents are read whole, DOCTYPE and internal subset included. Every node's recorded range must
// hold exactly its markup, and the tree, its entities expanded, must say what libxml2's tree of the
// same file says with entities replaced (names, attributes and namespace declarations, texts, CDATA
// sections, comments and processing instructions).

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "tests/Libs/xmldata/src/PeerTreeFlattening.h"
#include "tests/Libs/xmldata/src/SourceRangeCheck.h"
#include "tests/Libs/xmldata/src/SuiteDocuments.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerxmldatabuilderrealfilestest
{
namespace fs = std::filesystem;

using namespace peertest;

namespace
{
std::u16string ReadText(const fs::path& file)
{
    QoTextFrameBuffer text = OpenText(file);
    std::u16string out;
    for (const char16_t* window = text->First(); window != nullptr; window = text->Next())
        out.append(window, text->windowEnd - text->windowStart);
    return out;
}

// ---- the flat form that both trees are compared in ----

std::u16string NormaliseLineEnds(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\r')
        {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

// Texts and attribute values are taken expanded (GetValue, after QoXMLDataExpandEntities): line ends,
// character references, the predefined and the declared internal entities replaced, attribute values
// normalised. Comments, processing instructions and CDATA sections hold no references.
void FlattenOurs(QoXMLData* node, std::vector<std::string>& out)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Element:
    {
        out.push_back("E:" + Utf8(node->GetName()));
        std::vector<std::string> attributes;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos) && pos->node->IsAttribute();
             pos = pos->next)
        {
            const std::u16string name = pos->node->GetName();
            const std::string value = Utf8(pos->node->GetValue());
            if (name == u"xmlns")
                out.push_back("N:=" + value);
            else if (name.rfind(u"xmlns:", 0) == 0)
                out.push_back("N:" + Utf8(name.substr(6)) + "=" + value);
            else
                attributes.push_back("A:" + Utf8(name) + "=" + value);
        }
        out.insert(out.end(), attributes.begin(), attributes.end());
        // An element whose content is one text holds it itself; its value is then that text expanded.
        if (node->GetText() != nullptr && *node->GetText() != 0)
            AddText(out, Utf8(node->GetValue()));
        for (QoXMLDataChildPos pos = node->FirstNonAttributeChild(); !node->IsEnd(pos); pos = pos->next)
            FlattenOurs(pos->node, out);
        out.push_back("/E");
        break;
    }
    case QoXMLDataKind::Text:
        AddText(out, Utf8(node->GetValue()));
        break;
    case QoXMLDataKind::CData:
        out.push_back("D:" + Utf8(NormaliseLineEnds(node->GetText())));
        break;
    case QoXMLDataKind::Comment:
        out.push_back("C:" + Utf8(NormaliseLineEnds(node->GetText())));
        break;
    case QoXMLDataKind::PI:
        out.push_back("P:" + Utf8(node->GetName()) + " " + Utf8(NormaliseLineEnds(node->GetText())));
        break;
    default:
        break;
    }
}

// ---- the files ----

using suitedocs::Collect;

const std::set<std::string> documentExtensions = {".xml", ".rdf", ".rdfs", ".owl"};

struct Tally
{
    int compared = 0;
    int withDocumentType = 0;
    int declaringEntities = 0;
    std::vector<std::string> notWellFormed;

    std::string Summary() const
    {
        std::string text = std::to_string(compared) + " documents read whole, every range checked and the " +
                           "tree compared with libxml2's (" + std::to_string(withDocumentType) +
                           " with a DOCTYPE, " + std::to_string(declaringEntities) +
                           " of them declaring entities, compared expanded); " +
                           std::to_string(notWellFormed.size()) + " not well-formed for both";
        for (const std::string& name : notWellFormed)
            text += "\n    not well-formed for both: " + name;
        return text;
    }
};

void CompareWithPeer(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
        ++i;
    if (i < ours.size() || i < theirs.size())
        ADD_FAILURE() << "trees differ at item " << i << ": ours '" << (i < ours.size() ? ours[i] : "(end)")
                      << "', libxml2 '" << (i < theirs.size() ? theirs[i] : "(end)") << "'";
}

// Internal general entities declared in the document's DOCTYPE.
int DeclaredEntities(QoXMLData* doc)
{
    int count = 0;
    for (QoXMLDataChildPos pos = doc->BeginChildren(); !doc->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Doctype)
            continue;
        for (QoXMLDataChildPos d = pos->node->BeginChildren(); !pos->node->IsEnd(d); d = d->next)
        {
            const char16_t* name = d->node->GetName();
            const char16_t* text = d->node->GetText();
            if (d->node->GetKind() == QoXMLDataKind::DefEntity && name != nullptr && *name != u'%' &&
                text != nullptr && (*text == u'"' || *text == u'\''))
                ++count;
        }
    }
    return count;
}

// Parses one document whole (its DOCTYPE with the internal subset included), checks every node's
// range, expands its entities and compares the tree with libxml2's, whose parser replaces entities
// too.
void CheckDocument(const fs::path& file, Tally& tally)
{
    SCOPED_TRACE(file.string());
    const std::u16string text = ReadText(file);
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    const bool parsed = driver.ParseBufferIntoXMLData(doc.get(), OpenText(file), 89, false, false, false);

    xmlDocPtr peer = xmlReadFile(file.string().c_str(), nullptr,
                                 XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                     XML_PARSE_NOWARNING);
    if (!parsed)
    {
        if (peer == nullptr)
        {
            tally.notWellFormed.push_back(file.string());
        }
        else
        {
            QoString message;
            driver.GetLastError().GetMessageText(message);
            ADD_FAILURE() << "libxml2 reads it, we do not: " << message.ToUTF8String();
        }
        xmlFreeDoc(peer);
        return;
    }
    EXPECT_NE(peer, nullptr) << "we read a file that libxml2 rejects";
    for (const std::string& problem : databuildertest::CheckSourceRanges(text, doc.get(), false))
        ADD_FAILURE() << problem;

    QoXMLDataEntityError error;
    const QoXMLDataEntityResult expansion =
        QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), &error);
    EXPECT_EQ(expansion, QoXMLDataEntityResult::Done)
        << "the expansion stopped at the entity '" << error.entityName.ToUTF8String() << "'";
    if (peer == nullptr)
        return;

    std::vector<std::string> ours, theirs;
    for (QoXMLDataChildPos pos = doc->BeginChildren(); !doc->IsEnd(pos); pos = pos->next)
        FlattenOurs(pos->node, ours);
    for (xmlNodePtr node = peer->children; node; node = node->next)
        FlattenPeer(peer, node, theirs);
    xmlFreeDoc(peer);
    CompareWithPeer(ours, theirs);
    ++tally.compared;
    if (text.find(u"<!DOCTYPE") != std::u16string::npos)
        ++tally.withDocumentType;
    if (DeclaredEntities(doc.get()) > 0)
        ++tally.declaringEntities;
}

TEST(QoXMLScannerXMLDataBuilderRealFiles, SharedTestDataDocuments)
{
    const fs::path data(QO_TESTDATA_DIR);
    const std::vector<fs::path> documents =
        Collect({data / "ontologies", data / "rdf-tests"}, documentExtensions);
    if (documents.empty())
        GTEST_SKIP() << "no documents under " << QO_TESTDATA_DIR << " (shared test data missing)";
    Tally tally;
    for (const fs::path& file : documents)
        CheckDocument(file, tally);
    std::cout << "[ ranges   ] shared test data: " << tally.Summary() << "\n";
    EXPECT_EQ(tally.compared + static_cast<int>(tally.notWellFormed.size()),
              static_cast<int>(documents.size()));
    EXPECT_GT(tally.compared, 100);
    // The ontologies that declare their namespaces as entities are among them.
    EXPECT_GT(tally.declaringEntities, 0);
}

const std::vector<fs::path> debianRoots = {"/usr/share/xml/docbook/schema/dtd",
                                           "/usr/share/doc/docbook-xml/examples",
                                           "/usr/share/xml/w3c-sgml-lib"};

TEST(QoXMLScannerXMLDataBuilderRealFiles, DebianPackageDocuments)
{
    const std::vector<fs::path> documents = Collect(debianRoots, documentExtensions);
    if (documents.empty())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "packages docbook-xml and w3c-sgml-lib are not installed (scripts/packages.txt)";
    Tally tally;
    for (const fs::path& file : documents)
        CheckDocument(file, tally);
    std::cout << "[ ranges   ] docbook-xml and w3c-sgml-lib: " << tally.Summary() << "\n";
    EXPECT_EQ(tally.compared + static_cast<int>(tally.notWellFormed.size()),
              static_cast<int>(documents.size()));
    EXPECT_GT(tally.compared, 40);
    EXPECT_GT(tally.withDocumentType, 0);
}

// The recorded ranges of a tree's nodes in document order.
std::vector<int32_t> SourceRanges(const QoXMLData* node)
{
    std::vector<int32_t> out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        out.push_back(pos->node->GetSourceStart());
        out.push_back(pos->node->GetSourceEnd());
        const std::vector<int32_t> inner = SourceRanges(pos->node);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// External DTD subsets and the entity sets and modules they read, each read whole by the external-subset
// production over windows of 1, 2, 3 and 7 units and over the whole text: the same tree every time,
// each declaration, section and reference spanning its markup. libxml2 judges beside it (a DTD it
// loads on its own must be read here too): the files rejected are SGML DTDs, which libxml2 rejects as
// well. Modules that use parameter entities declared elsewhere load in libxml2 only inside their
// driver DTD; the scanner does not look references up, so they scan alone.
// Each package is a test of its own, so that a sharded run shares them out.
struct DTDTally
{
    int read = 0;
    int loadedByPeer = 0;
    std::vector<std::string> rejected;
    std::set<std::string> readWithPeer;
};

DTDTally CheckDTDFiles(const std::vector<fs::path>& roots, const char* what)
{
    DTDTally tally;
    const std::vector<fs::path> dtds = Collect(roots, {".dtd", ".mod", ".ent"});
    int& read = tally.read;
    int& loadedByPeer = tally.loadedByPeer;
    std::vector<std::string>& rejected = tally.rejected;
    std::set<std::string>& readWithPeer = tally.readWithPeer;
    // libxml2 speaks of the undeclared references of lone modules; only its verdict counts here.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    for (const fs::path& file : dtds)
    {
        SCOPED_TRACE(file.string());
        const std::u16string text = ReadText(file);
        xmlDtdPtr peer = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(file.c_str()));
        const bool peerLoads = peer != nullptr;
        xmlFreeDtd(peer);
        loadedByPeer += peerLoads ? 1 : 0;

        QoXMLScannerDriver driver(false);
        NodeHolder dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
        if (!driver.ParseBufferIntoXMLData(dtd.get(), OpenText(file), 57, true, false, false))
        {
            QoString message;
            driver.GetLastError().GetMessageText(message);
            EXPECT_FALSE(peerLoads) << "libxml2 loads it, we do not: " << message.ToUTF8String() << " at "
                                    << driver.GetLastError().position;
            rejected.push_back(file.filename().string());
            continue;
        }
        ++read;
        if (peerLoads)
            readWithPeer.insert(file.filename().string());
        for (const std::string& problem : databuildertest::CheckSourceRanges(text, dtd.get(), false))
            ADD_FAILURE() << problem;
        // The other windows must give the same nodes with the same ranges.
        const std::string whole = xmldatatest::DescribeChildren(dtd.get());
        const std::vector<int32_t> ranges = SourceRanges(dtd.get());
        for (uint64_t window : {1, 2, 3, 7})
        {
            QoXMLScannerDriver windowed(false);
            NodeHolder again(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
            EXPECT_TRUE(windowed.ParseIntoXMLDataByKind(
                again.get(), QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false)), 0,
                false, false))
                << "window " << window;
            EXPECT_EQ(xmldatatest::DescribeChildren(again.get()), whole) << "window " << window;
            EXPECT_TRUE(SourceRanges(again.get()) == ranges) << "window " << window;
        }
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    std::string names;
    for (const std::string& name : rejected)
        names += " " + name;
    std::cout << "[ ranges   ] DTD files of " << what << ": " << read << " of " << dtds.size()
              << " read at every window; " << loadedByPeer
              << " load alone in libxml2; rejected, SGML:" << names << "\n";
    return tally;
}

TEST(QoXMLScannerXMLDataBuilderRealFiles, DocBookDTDFiles)
{
    if (!fs::exists("/usr/share/xml/docbook/schema/dtd"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "package docbook-xml is not installed (scripts/packages.txt)";
    const DTDTally tally = CheckDTDFiles({"/usr/share/xml/docbook/schema/dtd"}, "docbook-xml");
    EXPECT_GE(tally.read, 50);
    EXPECT_TRUE(tally.rejected.empty());
    EXPECT_EQ(tally.readWithPeer.count("docbookx.dtd"), 1u);
}

TEST(QoXMLScannerXMLDataBuilderRealFiles, W3CSGMLLibraryDTDFiles)
{
    if (!fs::exists("/usr/share/xml/w3c-sgml-lib"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "package w3c-sgml-lib is not installed (scripts/packages.txt)";
    const DTDTally tally = CheckDTDFiles({"/usr/share/xml/w3c-sgml-lib"}, "w3c-sgml-lib");
    EXPECT_GT(tally.read, 200);
    // The drivers that pull the modules in are among those read.
    EXPECT_GE(tally.loadedByPeer, 100);
    for (const char* driverDTD : {"xhtml11.dtd", "svg11.dtd", "xhtml-basic11.dtd"})
        EXPECT_EQ(tally.readWithPeer.count(driverDTD), 1u) << driverDTD;
}
} // namespace

} // namespace qoxmlscannerxmldatabuilderrealfilestest
