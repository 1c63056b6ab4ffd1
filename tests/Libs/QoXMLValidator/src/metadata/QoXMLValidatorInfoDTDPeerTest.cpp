// The elements the entry object offers at every child position of a DocBook 4.5 document (Debian's
// docbook-xml DTD), beside libxml2's xmlValidGetValidElements at the same places: libxml2 inserts
// each candidate and keeps it when the parent is then valid, which is mode 1 of the entry object.
// And what the validators then accept: copies of offered elements inserted there leave the document
// valid for our DTD validator, libxml2's and xmllint --valid; names not offered make it invalid.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorLibxml2Pairs.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmllintValid.h"

namespace entryobjectdtdpeer
{
namespace fs = std::filesystem;

constexpr const char* kDTD = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

std::string U8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(*s < 128 ? char(*s) : '?');
    return out;
}

// A small DocBook 4.5 book naming the local DTD: chapters, sections, lists, a table, a note, inline
// elements and cross references.
void WriteBook(const std::string& path)
{
    std::ofstream(path, std::ios::binary)
        << "<?xml version='1.0'?>\n<!DOCTYPE book SYSTEM '" << kDTD << "'>\n"
        << "<book id='b'><title>T</title><chapter id='c1'><title>C</title>"
           "<para>Text <emphasis>e</emphasis> and <xref linkend='s1'/>.</para>"
           "<section id='s1'><title>S</title><para>P <filename class='headerfile'>f.h</filename> "
           "<command>c</command> <ulink url='http://example.org/'>u</ulink> <indexterm><primary>p</primary>"
           "<secondary>s</secondary></indexterm> &amp; <literal>l</literal>.</para>"
           "<itemizedlist><listitem><para>one</para></listitem><listitem><para>two</para></listitem>"
           "</itemizedlist><orderedlist><listitem><para>x</para></listitem></orderedlist>"
           "<variablelist><varlistentry><term><option>--t</option></term><listitem><para>d</para></listitem>"
           "</varlistentry>"
           "</variablelist><note><title>N</title><para>n</para></note>"
           "<informaltable><tgroup cols='2'><colspec "
           "colname='c1'/><thead><row><entry>h</entry><entry>i</entry></row></thead>"
           "<tbody><row><entry>a</entry><entry>b</entry>"
           "</row></tbody></tgroup></informaltable>"
           "<programlisting>x</programlisting></section></chapter>"
           "<appendix id='a1'><title>A</title><para>p</para></appendix></book>\n";
}

// A document loaded by our facade with its DTD, validated, and the entry object made over it.
struct OpenedBook
{
    using V = QoXMLVal_XMLValidator_1_0;

    bool Open(const std::string& path)
    {
        QoSymbol error;
        const std::u16string location(path.begin(), path.end());
        document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        if (!document)
            return false;
        validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, document, QoSymbol(location));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(entity).SetDoctype(validator.MakeDoctype(document));
        handle = QoXMLValidatorMetaData(new QoXMLValidatorInfoImpl(entity, &facade));
        info = handle.As<QoXMLValidatorInfoImpl>();
        return true;
    }

    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
    QoXMLValidator facade{&storage, 52};
    V validator{&facade, QoSymbol()};
    QoXMLData* document = nullptr;
    QoXMLValidatorMetaData handle;
    QoXMLValidatorInfoImpl* info = nullptr;
};

// The book, opened once for the suite: reading the DTD is most of a test's time.
class EntryObjectDTDPeer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!fs::exists(kDTD))
            return;
        folder = new TempFolder;
        path = *folder / "book.xml";
        WriteBook(path);
        book = new OpenedBook;
        if (!book->Open(path))
        {
            delete book;
            book = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete book;
        book = nullptr;
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        if (!fs::exists(kDTD))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "docbook-xml is not installed: " << kDTD;
        }
        ASSERT_NE(book, nullptr) << "the book does not load";
    }

    static inline TempFolder* folder = nullptr;
    static inline std::string path;
    static inline OpenedBook* book = nullptr;
};

TEST_F(EntryObjectDTDPeer, AllowedElementsMatchXmlValidGetValidElements)
{
    QoXMLData* document = book->document;
    auto* info = book->info;

    // libxml2's.
    xmlDocPtr peer = xmlReadFile(path.c_str(), nullptr, XML_PARSE_DTDLOAD | XML_PARSE_NONET);
    ASSERT_NE(peer, nullptr);

    size_t positions = 0, differing = 0;
    std::vector<std::pair<QoXMLData*, xmlNodePtr>> work{
        {document->GetFirstChildElement(), xmlDocGetRootElement(peer)}};
    while (!work.empty())
    {
        auto [ours, theirs] = work.back();
        work.pop_back();
        const std::vector<QoXMLData*> ourChildren = QoTestElementChildren(ours);
        const std::vector<xmlNodePtr> theirChildren = QoTestElementChildren(theirs);
        ASSERT_EQ(ourChildren.size(), theirChildren.size());
        for (size_t i = 0; i < ourChildren.size(); ++i)
            work.emplace_back(ourChildren[i], theirChildren[i]);
        for (size_t k = 0; k <= theirChildren.size(); ++k)
        {
            xmlNodePtr prev = k > 0 ? theirChildren[k - 1] : nullptr;
            xmlNodePtr next = k < theirChildren.size() ? theirChildren[k] : nullptr;
            if (!prev && !next)
                continue;
            const xmlChar* names[256];
            const int n = xmlValidGetValidElements(prev, next, names, 256);
            std::set<std::string> expected;
            for (int i = 0; i < n; ++i)
                expected.insert(reinterpret_cast<const char*>(names[i]));
            std::vector<QoString> offered;
            info->GetExpectedElementNames(ours,
                                          k < ourChildren.size() ? QoTestPositionOf(ours, ourChildren[k]) : nullptr,
                                          1, nullptr, &offered, nullptr);
            std::set<std::string> got;
            for (const QoString& name : offered)
                got.insert(U8(name.c_str()));
            ++positions;
            if (got != expected)
            {
                ++differing;
                std::string only, missing;
                for (const std::string& g : got)
                    if (!expected.count(g))
                        only += " " + g;
                for (const std::string& e : expected)
                    if (!got.count(e))
                        missing += " " + e;
                ADD_FAILURE() << reinterpret_cast<const char*>(theirs->name) << " at " << k
                              << ": ours only:" << only << "; libxml2 only:" << missing;
            }
        }
    }
    xmlFreeDoc(peer);
    EXPECT_GT(positions, 40u);
    std::cout << "  positions: " << positions << ", differing: " << differing << "\n";
}
void Quiet(void*, const char*, ...) {}

// Whether the DTD of the document declares the attribute of the element with type ID.
bool IsIdAttribute(xmlDocPtr doc, const xmlChar* element, const xmlChar* attribute)
{
    for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset})
        if (xmlAttributePtr declaration = dtd ? xmlGetDtdAttrDesc(dtd, element, attribute) : nullptr)
            return declaration->atype == XML_ATTRIBUTE_ID;
    return false;
}

// Removes the attributes of type ID from libxml2's element and its descendants.
void DropIds(xmlDocPtr doc, xmlNodePtr node)
{
    for (xmlAttrPtr a = node->properties; a;)
    {
        xmlAttrPtr next = a->next;
        if (IsIdAttribute(doc, node->name, a->name))
            xmlRemoveProp(a);
        a = next;
    }
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            DropIds(doc, c);
}

// The same for our element and its descendants.
void DropIds(xmlDocPtr doc, QoXMLData* node)
{
    const std::string element = U8(node->GetName());
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos);)
    {
        QoXMLData* child = pos->node;
        if (child->IsAttribute() &&
            IsIdAttribute(doc, BAD_CAST element.c_str(), BAD_CAST U8(child->GetName()).c_str()))
        {
            pos = node->EraseChild(pos);
            continue;
        }
        if (child->GetKind() == QoXMLDataKind::Element)
            DropIds(doc, child);
        pos = pos->next;
    }
}

// At every child position of every element of the book, names the entry object offers (mode 1),
// each inserted there as a copy (its IDs dropped) of the first element of that name in the book, leave
// the book valid for our DTD validator and for libxml2's (what xmllint --valid runs); a name of the
// book that is not offered there, inserted the same way, makes it invalid for both. Ours and libxml2
// validate the book in memory with the copy inserted, each having read the DTD once; xmllint --valid
// itself, one process, reads every eighth variant from a file (a process reads the DTD again for each
// file, some tens of milliseconds). Two offered names and one other at each place, taken in turn so
// that the book's names all come round; QO_SAMPLE_WHOLE_SETS=1 inserts every offered name and three
// others at each place, and xmllint reads every variant.
TEST_F(EntryObjectDTDPeer, OfferedElementsInsertedKeepTheBookValid)
{
    if (!fs::exists("/usr/bin/xmllint"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    }
    const char* whole = std::getenv("QO_SAMPLE_WHOLE_SETS");
    const bool all = whole && std::string(whole) == "1";
    OpenedBook& opened = *book;
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_DTDLOAD | XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlDtdPtr dtd = xmlParseDTD(nullptr, BAD_CAST kDTD);
    ASSERT_NE(dtd, nullptr);
    // The instance alone, the DTD's declarations kept from the first run: empty when valid.
    const auto ourVerdict = [&opened]() -> std::string
    {
        try
        {
            opened.validator.ValidateNode(opened.document,
                                          OpenedBook::V::FlagInstance | OpenedBook::V::FlagValidity);
            return "";
        }
        catch (const QoXMLValidatorException& record)
        {
            return std::to_string(record.kind) + " " + (record.clause ? U8(record.clause) : std::string());
        }
    };
    const auto libxml2Valid = [&doc, dtd]()
    {
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        context->error = Quiet;
        context->warning = Quiet;
        const bool valid = xmlValidateDtd(context, doc, dtd) == 1;
        xmlFreeValidCtxt(context);
        return valid;
    };
    ASSERT_EQ(ourVerdict(), "");
    ASSERT_TRUE(libxml2Valid());

    // Our elements beside libxml2's, in document order; the first of each name is its donor.
    const std::vector<std::pair<QoXMLData*, xmlNodePtr>> elements =
        QoTestElementPairs(opened.document->GetFirstChildElement(), xmlDocGetRootElement(doc));
    ASSERT_FALSE(elements.empty());
    std::map<std::string, std::pair<QoXMLData*, xmlNodePtr>> donors;
    for (const auto& [ours, theirs] : elements)
        donors.emplace(reinterpret_cast<const char*>(theirs->name), std::make_pair(ours, theirs));

    struct Variant
    {
        std::string what;
        bool offered;
        std::string ours; // our verdict, empty when valid
        bool libxml2;     // libxml2's, true when valid
        std::string file; // the variant written for xmllint, or empty
    };
    std::vector<Variant> variants;
    constexpr size_t XmllintStep = 8;
    std::vector<std::string> names;
    for (const auto& [name, donor] : donors)
        names.push_back(name);
    const auto offeredAt = [&](QoXMLData* parent, QoXMLDataChildEntry* position)
    {
        std::vector<QoString> offered;
        opened.info->GetExpectedElementNames(parent, position, 1, nullptr, &offered, nullptr);
        std::set<std::string> out;
        for (const QoString& name : offered)
            out.insert(U8(name.c_str()));
        return out;
    };
    QoTestForEachSampledInsertion(elements, names, all ? names.size() : 2, all ? 3 : 1, offeredAt,
                                  [&](const QoTestInsertion& at)
                                  {
                                      Variant v{at.name + " into " +
                                                    reinterpret_cast<const char*>(at.theirs->name) + " at " +
                                                    std::to_string(at.k),
                                                at.offered, "", false, ""};
                                      QoXMLData* ourCopy = donors[at.name].first->Clone(true);
                                      DropIds(doc, ourCopy);
                                      QoXMLDataChildPos inserted = at.ours->InsertChild(at.position, ourCopy);
                                      v.ours = ourVerdict();
                                      at.ours->EraseChild(inserted);
                                      xmlNodePtr copy = xmlDocCopyNode(donors[at.name].second, doc, 1);
                                      DropIds(doc, copy);
                                      QoTestInsertTheirs(at, copy);
                                      v.libxml2 = libxml2Valid();
                                      if (all || variants.size() % XmllintStep == 0)
                                      {
                                          v.file = *folder / ("v" + std::to_string(variants.size()) + ".xml");
                                          xmlSaveFile(v.file.c_str(), doc);
                                      }
                                      xmlUnlinkNode(copy);
                                      xmlFreeNode(copy);
                                      variants.push_back(std::move(v));
                                  });
    xmlFreeDtd(dtd);
    xmlFreeDoc(doc);
    // With every copy gone the book is valid again.
    EXPECT_EQ(ourVerdict(), "");

    std::vector<std::string> files;
    for (const Variant& v : variants)
        if (!v.file.empty())
            files.push_back(v.file);
    const std::map<std::string, std::string> xmllintInvalid =
        QoXmllintValidErrors(files, *folder / "variants.list");
    size_t offered = 0, mismatches = 0;
    std::string report;
    for (const Variant& v : variants)
    {
        offered += v.offered ? 1 : 0;
        const bool xmllint = v.file.empty() ? v.offered : !xmllintInvalid.count(v.file);
        if (v.ours.empty() == v.offered && v.libxml2 == v.offered && xmllint == v.offered)
            continue;
        if (++mismatches <= 30)
            report += (v.offered ? "offered " : "not offered ") + v.what + ": ours " +
                      (v.ours.empty() ? "valid" : "invalid (" + v.ours + ")") + ", libxml2 " +
                      (v.libxml2 ? "valid" : "invalid") +
                      (v.file.empty() ? "" : std::string(", xmllint ") + (xmllint ? "valid" : "invalid")) +
                      "\n";
    }
    EXPECT_EQ(mismatches, 0u) << report;
    EXPECT_GT(offered, 100u);
    EXPECT_GT(variants.size() - offered, 50u);
    EXPECT_GT(files.size(), variants.size() / XmllintStep);
    std::cout << "  " << variants.size() << " insertions, " << offered << " of offered names; "
              << files.size() << " read by xmllint\n";
}
} // namespace entryobjectdtdpeer
