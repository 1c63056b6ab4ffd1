// The elements the entry object offers at every child position of a DocBook 4.5 document (Debian's
// docbook-xml DTD), beside libxml2's xmlValidGetValidElements at the same places: libxml2 inserts
// each candidate and keeps it when the parent is then valid, which is mode 1 of the entry object.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorElementChildren.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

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

std::vector<xmlNodePtr> QoTestElementChildren(xmlNodePtr node)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

QoXMLDataChildEntry* PositionOf(QoXMLData* parent, QoXMLData* child)
{
    for (QoXMLDataChildPos pos = parent->BeginChildren(); pos && !parent->IsEnd(pos); pos = pos->next)
        if (pos->node == child)
            return pos;
    return nullptr;
}

TEST(EntryObjectDTDPeer, AllowedElementsMatchXmlValidGetValidElements)
{
    if (!fs::exists(kDTD))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook-xml is not installed: " << kDTD;
    }
    TempFolder folder;
    const std::string path = folder / "book.xml";
    std::ofstream(path, std::ios::binary)
        << "<?xml version='1.0'?>\n<!DOCTYPE book SYSTEM '" << kDTD << "'>\n"
        << "<book id='b'><title>T</title><chapter id='c1'><title>C</title>"
           "<para>Text <emphasis>e</emphasis> and <xref linkend='s1'/>.</para>"
           "<section id='s1'><title>S</title><para>P</para>"
           "<itemizedlist><listitem><para>one</para></listitem><listitem><para>two</para></listitem>"
           "</itemizedlist><orderedlist><listitem><para>x</para></listitem></orderedlist>"
           "<variablelist><varlistentry><term>t</term><listitem><para>d</para></listitem></varlistentry>"
           "</variablelist><note><title>N</title><para>n</para></note>"
           "<informaltable><tgroup cols='2'><colspec "
           "colname='c1'/><tbody><row><entry>a</entry><entry>b</entry>"
           "</row></tbody></tgroup></informaltable>"
           "<programlisting>x</programlisting></section></chapter>"
           "<appendix id='a1'><title>A</title><para>p</para></appendix></book>\n";

    // Ours.
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    const std::u16string location(path.begin(), path.end());
    QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    ASSERT_NE(document, nullptr);
    using V = QoXMLVal_XMLValidator_1_0;
    V validator(&facade, QoSymbol());
    validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, document, QoSymbol(location));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(entity).SetDoctype(validator.MakeDoctype(document));
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    auto* info = handle.As<QoXMLValidatorInfoImpl>();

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
                                          k < ourChildren.size() ? PositionOf(ours, ourChildren[k]) : nullptr,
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
} // namespace entryobjectdtdpeer
