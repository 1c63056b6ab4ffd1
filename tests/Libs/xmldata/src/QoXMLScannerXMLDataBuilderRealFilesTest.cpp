// The data-tree builder on real files, read as the editor reads them (decoded through the file and
// recoding buffers, a stream that cannot go back, so the scan keeps its own history): the ontologies
// and RDF/XML tests of the shared test data, and Debian's DocBook and W3C SGML library packages.
// Every node's recorded range must hold exactly its markup, and the tree must say what libxml2's
// tree of the same file says (names, attributes and namespace declarations, texts, CDATA sections,
// comments and processing instructions).

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "tests/Libs/xmldata/src/SourceRangeCheck.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

namespace fs = std::filesystem;

namespace
{
struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using NodeHolder = std::unique_ptr<QoXMLData, DeleteNode>;

// The file decoded to UTF-16 through the buffers of the I/O layer, as a stream.
QoTextFrameBuffer OpenText(const fs::path& file)
{
    const QoString location = QoString::FromUTF8(file.string());
    QoIOEventHandler* handler = &QoIODefaultEventHandler::Instance();
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, location, handler, QoIOAccessOptions());
    return text;
}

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

void AppendCodePoint(std::u16string& out, uint32_t c)
{
    if (c >= 0x10000)
    {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    else
    {
        out += static_cast<char16_t>(c);
    }
}

// General entities declared with a literal value in a document's internal subset, by name.
using EntityValues = std::map<std::u16string, std::u16string>;

// The declarations "<!ENTITY name 'value'>" between the DOCTYPE's brackets; parameter entities and
// external entities are left out.
EntityValues DeclaredEntities(const std::u16string& text, size_t subsetEnd)
{
    EntityValues values;
    auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    for (size_t i = text.find(u"<!ENTITY"); i < subsetEnd; i = text.find(u"<!ENTITY", i + 1))
    {
        size_t p = i + 8;
        while (p < text.size() && isSpace(text[p]))
            ++p;
        if (p >= text.size() || text[p] == u'%')
            continue;
        const size_t nameStart = p;
        while (p < text.size() && !isSpace(text[p]))
            ++p;
        const std::u16string name = text.substr(nameStart, p - nameStart);
        while (p < text.size() && isSpace(text[p]))
            ++p;
        if (p >= text.size() || (text[p] != u'"' && text[p] != u'\''))
            continue;
        const size_t close = text.find(text[p], p + 1);
        if (close != std::u16string::npos)
            values[name] = text.substr(p + 1, close - p - 1);
    }
    return values;
}

// The five predefined entities and character references replaced, as a parser without a DTD does;
// with entities given, their references too (as in attribute values).
std::u16string ExpandReferences(std::u16string_view text, const EntityValues* entities = nullptr)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const size_t semicolon = text[i] == u'&' ? text.find(u';', i) : std::u16string_view::npos;
        if (semicolon == std::u16string_view::npos)
        {
            out += text[i];
            continue;
        }
        const std::u16string_view name = text.substr(i + 1, semicolon - i - 1);
        if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else if (name == u"amp")
            out += u'&';
        else if (name == u"apos")
            out += u'\'';
        else if (name == u"quot")
            out += u'"';
        else if (name.size() > 1 && name[0] == u'#')
        {
            const bool hex = name[1] == u'x';
            uint32_t c = 0;
            for (char16_t d : name.substr(hex ? 2 : 1))
                c = c * (hex ? 16 : 10) + (d <= u'9' ? d - u'0' : (d | 0x20) - u'a' + 10);
            AppendCodePoint(out, c);
        }
        else if (entities != nullptr && entities->count(std::u16string(name)) != 0)
        {
            out += ExpandReferences(entities->at(std::u16string(name)), entities);
        }
        else
        {
            out += text.substr(i, semicolon - i + 1);
        }
        i = semicolon;
    }
    return out;
}

std::string Utf8(const std::u16string& text)
{
    return QoString(text.c_str()).ToUTF8String();
}

std::string OurText(const char16_t* raw)
{
    return Utf8(ExpandReferences(NormaliseLineEnds(raw)));
}

// An attribute value as a parser without a DTD reports it: white space characters as written become
// spaces, references are replaced.
std::string OurAttributeValue(const char16_t* raw, const EntityValues& entities)
{
    std::u16string text = NormaliseLineEnds(raw);
    for (char16_t& c : text)
        if (c == u'\t' || c == u'\n')
            c = u' ';
    return Utf8(ExpandReferences(text, &entities));
}

void AddText(std::vector<std::string>& out, const std::string& text)
{
    if (text.empty())
        return;
    if (!out.empty() && out.back().rfind("T:", 0) == 0)
        out.back() += text;
    else
        out.push_back("T:" + text);
}

void FlattenOurs(const QoXMLData* node, std::vector<std::string>& out, const EntityValues& entities)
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
            const std::u16string name = node->IsEnd(pos) ? u"" : pos->node->GetName();
            // libxml2 takes a namespace name without replacing declared entities in it.
            static const EntityValues none;
            const bool declaration = name == u"xmlns" || name.rfind(u"xmlns:", 0) == 0;
            const std::string value = OurAttributeValue(pos->node->GetText(), declaration ? none : entities);
            if (name == u"xmlns")
                out.push_back("N:=" + value);
            else if (declaration)
                out.push_back("N:" + Utf8(name.substr(6)) + "=" + value);
            else
                attributes.push_back("A:" + Utf8(name) + "=" + value);
        }
        out.insert(out.end(), attributes.begin(), attributes.end());
        AddText(out, OurText(node->GetText()));
        for (QoXMLDataChildPos pos = node->FirstNonAttributeChild(); !node->IsEnd(pos); pos = pos->next)
            FlattenOurs(pos->node, out, entities);
        out.push_back("/E");
        break;
    }
    case QoXMLDataKind::Text:
        AddText(out, OurText(node->GetText()));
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

std::string Str(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string QualifiedName(xmlNsPtr ns, const xmlChar* name)
{
    return ns && ns->prefix ? Str(ns->prefix) + ":" + Str(name) : Str(name);
}

void FlattenPeer(xmlDocPtr doc, xmlNodePtr node, std::vector<std::string>& out)
{
    switch (node->type)
    {
    case XML_ELEMENT_NODE:
    {
        out.push_back("E:" + QualifiedName(node->ns, node->name));
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            out.push_back("N:" + Str(ns->prefix) + "=" + Str(ns->href));
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
        {
            xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
            out.push_back("A:" + QualifiedName(attr->ns, attr->name) + "=" + Str(value));
            xmlFree(value);
        }
        for (xmlNodePtr child = node->children; child; child = child->next)
            FlattenPeer(doc, child, out);
        out.push_back("/E");
        break;
    }
    case XML_TEXT_NODE:
        AddText(out, Str(node->content));
        break;
    case XML_CDATA_SECTION_NODE:
        out.push_back("D:" + Str(node->content));
        break;
    case XML_COMMENT_NODE:
        out.push_back("C:" + Str(node->content));
        break;
    case XML_PI_NODE:
        out.push_back("P:" + Str(node->name) + " " + Str(node->content));
        break;
    case XML_ENTITY_REF_NODE:
        // An entity the parser could not read stays a reference, as it stays in our text.
        AddText(out, "&" + Str(node->name) + ";");
        break;
    default:
        break;
    }
}

// ---- the files ----

struct FileSet
{
    std::vector<fs::path> documents;
    std::vector<fs::path> dtds;
};

void Collect(const fs::path& root, FileSet& files, bool withDTDs)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext == ".xml" || ext == ".rdf" || ext == ".rdfs" || ext == ".owl")
            files.documents.push_back(entry.path());
        else if (withDTDs && (ext == ".dtd" || ext == ".mod" || ext == ".ent"))
            files.dtds.push_back(entry.path());
    }
}

// The declaration productions that a DOCTYPE with an external ID or an internal subset needs.
bool DeclarationProductionsExist()
{
    return GetProductionFunction(78) != nullptr && GetProductionFunction(19) != nullptr &&
           GetProductionFunction(57) != nullptr;
}

bool HasDocumentType(const std::u16string& text)
{
    return text.find(u"<!DOCTYPE") != std::u16string::npos;
}

struct Tally
{
    int compared = 0;
    int awaitingDeclarations = 0;
    int notWellFormed = 0;
    int bodiesCompared = 0;
};

// One past the '>' that ends the DOCTYPE (quoted literals and the internal subset skipped); npos when
// there is none.
size_t EndOfDocumentType(const std::u16string& text)
{
    size_t i = text.find(u"<!DOCTYPE");
    if (i == std::u16string::npos)
        return i;
    char16_t quote = 0;
    int depth = 0;
    for (; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']')
            --depth;
        else if (c == u'>' && depth == 0)
            return i + 1;
    }
    return std::u16string::npos;
}

void CompareWithPeer(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
        ++i;
    if (i < ours.size() || i < theirs.size())
        ADD_FAILURE() << "trees differ at item " << i << ": ours '" << (i < ours.size() ? ours[i] : "(end)")
                      << "', libxml2 '" << (i < theirs.size() ? theirs[i] : "(end)") << "'";
}

// Until the declaration productions exist a document with a DOCTYPE cannot be read whole: what
// follows its DOCTYPE (comments, processing instructions, the root element, white space) is read as
// an external parsed entity instead, streamed, with ranges counted from there.
void CheckBodyAfterDocumentType(const std::u16string& text, xmlDocPtr peer, Tally& tally)
{
    const size_t cut = EndOfDocumentType(text);
    ASSERT_NE(cut, std::u16string::npos);
    const std::u16string body = text.substr(cut);
    const EntityValues entities = DeclaredEntities(text, cut);
    NodeHolder entity(QoXMLDataInitializer::Instance().CreateXMLEntityDocStruct());
    QoXMLScannerDriver driver(false);
    const QoTextFrameBuffer stream(new WindowedTestBuffer<char16_t>(body, 4096, false));
    if (!driver.ParseBufferIntoXMLData(entity.get(), stream, 54, false, false, false))
    {
        QoString message;
        driver.GetLastError().GetMessageText(message);
        ADD_FAILURE() << "the part after the DOCTYPE: " << message.ToUTF8String();
        return;
    }
    for (const std::string& problem : databuildertest::CheckSourceRanges(body, entity.get(), false))
        ADD_FAILURE() << problem;
    std::vector<std::string> ours, theirs;
    for (QoXMLDataChildPos pos = entity->BeginChildren(); !entity->IsEnd(pos); pos = pos->next)
    {
        // White space around the root is no node of libxml2's document.
        if (pos->node->GetKind() != QoXMLDataKind::Text)
            FlattenOurs(pos->node, ours, entities);
    }
    // What stands before the DOCTYPE was not read.
    xmlNodePtr node = peer->children;
    while (node != nullptr && node->type != XML_DTD_NODE)
        node = node->next;
    for (node = node ? node->next : nullptr; node; node = node->next)
        FlattenPeer(peer, node, theirs);
    CompareWithPeer(ours, theirs);
    ++tally.bodiesCompared;
}

// Parses one document into a tree and checks ranges and content against libxml2.
void CheckDocument(const fs::path& file, Tally& tally)
{
    SCOPED_TRACE(file.string());
    const std::u16string text = ReadText(file);
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    const bool parsed = driver.ParseBufferIntoXMLData(doc.get(), OpenText(file), 89, false, false, false);

    xmlDocPtr peer = xmlReadFile(file.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed)
    {
        if (HasDocumentType(text) && !DeclarationProductionsExist())
        {
            ++tally.awaitingDeclarations;
            if (peer != nullptr)
                CheckBodyAfterDocumentType(text, peer, tally);
        }
        else if (peer == nullptr)
            ++tally.notWellFormed;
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
    if (peer == nullptr)
        return;

    std::vector<std::string> ours, theirs;
    const EntityValues none;
    for (QoXMLDataChildPos pos = doc->BeginChildren(); !doc->IsEnd(pos); pos = pos->next)
        FlattenOurs(pos->node, ours, none);
    for (xmlNodePtr node = peer->children; node; node = node->next)
        FlattenPeer(peer, node, theirs);
    xmlFreeDoc(peer);
    CompareWithPeer(ours, theirs);
    ++tally.compared;
}

TEST(QoXMLScannerXMLDataBuilderRealFiles, SharedTestDataDocuments)
{
    FileSet files;
    Collect(fs::path(QO_TESTDATA_DIR) / "ontologies", files, false);
    Collect(fs::path(QO_TESTDATA_DIR) / "rdf-tests", files, false);
    if (files.documents.empty())
        GTEST_SKIP() << "no documents under " << QO_TESTDATA_DIR << " (shared test data missing)";
    Tally tally;
    for (const fs::path& file : files.documents)
        CheckDocument(file, tally);
    std::cout << "[ ranges   ] " << tally.compared << " documents checked and compared with libxml2, "
              << tally.notWellFormed << " not well-formed for both, " << tally.awaitingDeclarations
              << " with a DOCTYPE awaiting the declaration productions (" << tally.bodiesCompared
              << " of them checked and compared after their DOCTYPE)\n";
    EXPECT_GT(tally.compared, 100);
}

TEST(QoXMLScannerXMLDataBuilderRealFiles, DebianDTDPackages)
{
    FileSet files;
    Collect("/usr/share/xml/docbook/schema/dtd", files, true);
    Collect("/usr/share/doc/docbook-xml/examples", files, true);
    Collect("/usr/share/xml/w3c-sgml-lib", files, true);
    if (files.documents.empty() && files.dtds.empty())
        GTEST_SKIP() << "packages docbook-xml and w3c-sgml-lib are not installed (scripts/packages.txt)";
    Tally tally;
    for (const fs::path& file : files.documents)
        CheckDocument(file, tally);

    // External DTD subsets: each declaration, section and reference spans its markup.
    int dtdsChecked = 0;
    if (GetProductionFunction(57) != nullptr)
    {
        for (const fs::path& file : files.dtds)
        {
            SCOPED_TRACE(file.string());
            const std::u16string text = ReadText(file);
            QoXMLScannerDriver driver(false);
            NodeHolder dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
            if (!driver.ParseBufferIntoXMLData(dtd.get(), OpenText(file), 57, true, false, false))
            {
                QoString message;
                driver.GetLastError().GetMessageText(message);
                ADD_FAILURE() << message.ToUTF8String();
                continue;
            }
            for (const std::string& problem : databuildertest::CheckSourceRanges(text, dtd.get(), false))
                ADD_FAILURE() << problem;
            ++dtdsChecked;
        }
    }
    std::cout
        << "[ ranges   ] " << tally.compared << " package documents checked whole and compared with libxml2; "
        << tally.awaitingDeclarations << " with a DOCTYPE and " << (files.dtds.size() - dtdsChecked)
        << " DTD files awaiting the declaration productions (ExternalID 78, markupdecl 19, extSubset 57), of "
        << "those documents " << tally.bodiesCompared << " checked and compared after their DOCTYPE; "
        << dtdsChecked << " DTD files checked\n";
    if (DeclarationProductionsExist())
    {
        EXPECT_EQ(tally.awaitingDeclarations, 0);
    }
    EXPECT_GT(tally.compared + tally.bodiesCompared, 40);
}
} // namespace
