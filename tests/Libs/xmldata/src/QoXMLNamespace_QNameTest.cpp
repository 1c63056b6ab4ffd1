/*
 * Splits qualified names into prefix and local part and checks which naming violations are
 * reported, and in which order. Reports go to one globally set handler, so a test installs a
 * recorder or a thrower, constructs names, and has to uninstall the handler before that object
 * dies. The expected reports come from a fixed table and, for the names found in a conformance
 * suite, from libxml2's verdict on the same text. The last test reaches the same split through the
 * element and attribute nodes of a built document.
 */
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/Libs/xmldata/src/SuiteDocuments.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlnamespace_qnametest
{
namespace
{
// Keeps every report as "line production text"; installs itself for its lifetime.
class RecordingQNameHandler : public QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler
{
public:
    // There is one handler pointer for the program, so two recorders must not overlap: the
    // destructor sets null and does not bring back an earlier handler.
    RecordingQNameHandler() { SetNamespaceConstraintHandler(this); }
    ~RecordingQNameHandler() override { SetNamespaceConstraintHandler(nullptr); }
    void Report(int32_t kind, const char16_t* sourceUnit, int32_t sourceLine, const char16_t* production,
                const char16_t* text) override
    {
        EXPECT_EQ(kind, 53);
        EXPECT_EQ(std::u16string(sourceUnit), u"Libs/xmldata/src/QoXMLNamespace_QName");
        // The reported line number is part of the text, so the expectations below pin it: 108 goes
        // with an empty local part, 126 with a bad local part, 148 with a bad prefix.
        reports.push_back(std::to_string(sourceLine) + " " + Utf8(production) + " " + Utf8(text));
    }
    std::vector<std::string> reports;
};

const QoXMLCharsAndTokens* QNameTable()
{
    return QoXMLCharsAndTokens_1_0::GetInstance();
}

TEST(QoXMLQName, SplitsAndReportsEachViolationOnce)
{
    struct Row
    {
        const char16_t* text;
        const char* prefix;
        const char* local;
        std::vector<std::string> reports;
    };
    // The split is at the first colon, so "p:a:b" gives "p" and "a:b". The local part is judged
    // before the prefix: "-p:1a" reports 126 for "1a" and then 148 for "-p".
    const Row rows[] = {
        {u"p:l", "p", "l", {}},
        {u"l", "", "l", {}},
        {u"rdf:RDF", "rdf", "RDF", {}},
        {u"_x.y-z", "", "_x.y-z", {}},
        {u":l", "", "l", {"108 QName :l"}},
        {u":", "", "", {"108 QName :"}},
        {u"", "", "", {"108 QName "}},
        // The empty local part is reported, the valid prefix is then checked without a second report.
        {u"p:", "p", "", {"108 QName p:"}},
        {u"1p:", "1p", "", {"108 QName 1p:", "148 NCName 1p"}},
        {u"p:a:b", "p", "a:b", {"126 NCName a:b"}},
        {u"p:1a", "p", "1a", {"126 NCName 1a"}},
        {u"1p:a", "1p", "a", {"148 NCName 1p"}},
        {u"-p:1a", "-p", "1a", {"126 NCName 1a", "148 NCName -p"}},
        {u"1a", "", "1a", {"126 NCName 1a"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        // A new recorder per row starts with an empty list and uninstalls itself before the next
        // row makes its own.
        RecordingQNameHandler handler;
        const QoXMLQName name(row.text, QNameTable(), true);
        EXPECT_EQ(name.qualifiedName, row.text);
        EXPECT_EQ(Utf8(name.prefix), row.prefix);
        EXPECT_EQ(Utf8(name.localPart), row.local);
        EXPECT_EQ(handler.reports, row.reports);

        // Without the check nothing is reported, and the split is the same.
        handler.reports.clear();
        const QoXMLQName unchecked(row.text, QNameTable(), false);
        EXPECT_EQ(Utf8(unchecked.prefix), row.prefix);
        EXPECT_EQ(unchecked.localPart, name.localPart);
        EXPECT_TRUE(handler.reports.empty());
    }
}

TEST(QoXMLQName, EmptyNameAndNoHandler)
{
    const QoXMLQName empty;
    EXPECT_EQ(empty.qualifiedName, nullptr);
    EXPECT_EQ(empty.localPart, nullptr);
    EXPECT_TRUE(empty.prefix.IsEmpty());

    // Stops here if an earlier test left its handler installed. Both parts of the name that
    // follows are violations, yet with no handler the construction finishes and the split is
    // complete.
    ASSERT_EQ(GetNamespaceConstraintHandler(), nullptr);
    const QoXMLQName bad(u"1p:a:b", QNameTable(), true);
    EXPECT_EQ(Utf8(bad.prefix), "1p");
    EXPECT_EQ(Utf8(bad.localPart), "a:b");
}

TEST(QoXMLQName, AThrowingHandlerEndsTheConstruction)
{
    // Unlike the recorder, this class neither installs nor removes itself; the test does both
    // around it.
    class ThrowingHandler : public QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler
    {
    public:
        void Report(int32_t, const char16_t*, int32_t, const char16_t* production, const char16_t*) override
        {
            throw std::runtime_error(Utf8(production));
        }
    } handler;
    SetNamespaceConstraintHandler(&handler);
    EXPECT_EQ(GetNamespaceConstraintHandler(), &handler);
    try
    {
        // The bad prefix "1p" triggers the report, and the exception has to leave through the
        // constructor. Without the failure line after it, a handler that is not called would go
        // unnoticed.
        QoXMLQName name(u"1p:a", QNameTable(), true);
        ADD_FAILURE() << "no report";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "NCName");
    }
    EXPECT_NO_THROW(QoXMLQName(u"p:a", QNameTable(), true));
    // The handler is a local object, so the global pointer must be cleared before the test
    // returns. It stays set until here so that the valid name above is built with the thrower in
    // place.
    SetNamespaceConstraintHandler(nullptr);
}

// ---- beside libxml2, over the names of the conformance suite ----

void QNameCollectNames(QoXMLData* node, std::set<std::u16string>& names)
{
    // Attributes stand among the children, so one walk meets both kinds. The recursion enters each
    // child whether or not its name was taken, and the set keeps a repeated name once.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->IsElement() || child->IsAttribute())
            names.insert(child->GetName());
        QNameCollectNames(child, names);
    }
}

TEST(QoXMLQName, ChecksAgreeWithLibxml2OnTheSuiteNames)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf";
    const std::vector<std::filesystem::path> files = suitedocs::Collect({root}, {".xml"});
    if (files.empty())
        GTEST_SKIP() << "no conformance suite under " << root << " (shared test data missing)";
    std::set<std::u16string> names;
    for (const std::filesystem::path& file : files)
    {
        // A document that yields no tree gives an empty holder and adds no names.
        if (NodeHolder doc = suitedocs::Parse(file))
            QNameCollectNames(doc.get(), names);
    }
    // Names that the documents cannot hold but a caller may pass.
    for (const char16_t* extra :
         {u"", u":", u":a", u"a:", u"a::b", u"a:b:c", u"1a:b", u"a:1b", u"a:-b", u"-a"})
        names.insert(extra);

    int rejected = 0;
    for (const std::u16string& name : names)
    {
        SCOPED_TRACE(Utf8(name));
        const std::string utf8 = Utf8(name);
        // Points into utf8, which has to stay alive and unchanged while libxml2 reads it.
        const xmlChar* peerName = reinterpret_cast<const xmlChar*>(utf8.c_str());
        RecordingQNameHandler handler;
        const QoXMLQName qname(name.c_str(), QNameTable(), true);
        // libxml2 returns 0 for a valid name, and the second argument 0 disallows blanks around
        // it.
        const bool peerQName = xmlValidateQName(peerName, 0) == 0;
        EXPECT_EQ(handler.reports.empty(), peerQName);
        const char16_t* stop = nullptr;
        EXPECT_EQ(QNameTable()->IsNCName(name.c_str(), -1, &stop), xmlValidateNCName(peerName, 0) == 0);
        rejected += peerQName ? 0 : 1;
    }
    std::cout << "[ qnames   ] " << names.size() << " names of " << files.size()
              << " conformance files judged as libxml2 judges them, " << rejected << " not qualified names\n";
    EXPECT_GT(names.size(), 500u);
    // The ten extra names above are all rejected, so a count over ten means the documents supplied
    // at least one invalid name too.
    EXPECT_GT(rejected, 10);
}
} // namespace

namespace
{
TEST(QoXMLQName, ItemsSplitTheirNamesWithAndWithoutChecks)
{
    QoXMLDataXMLDocStruct doc;
    // The element is named "p:a:b" and its attribute "1q:c": one has a bad local part, the other a
    // bad prefix, so each checked call adds one report.
    xmldatatest::Build(&doc, "p:a:b(@1q:c=v)");
    const QoInfoset_InformationItem element =
        QoInfoset_InformationItem::FromElementNode(xmldatatest::Child(&doc, 0));
    const QoInfoset_InformationItem attribute =
        QoInfoset_InformationItem::FromAttributeNode(xmldatatest::Child(element.GetNode(), 0));
    RecordingQNameHandler handler;
    QoXMLQName name;
    element.GetQName(name);
    EXPECT_EQ(Utf8(name.localPart), "a:b");
    EXPECT_TRUE(handler.reports.empty());
    // The same object is filled again by each call, which is why the prefix read afterwards is the
    // attribute's.
    element.GetQNameChecked(name);
    attribute.GetQNameChecked(name);
    EXPECT_EQ(Utf8(name.prefix), "1q");
    EXPECT_EQ(handler.reports, (std::vector<std::string>{"126 NCName a:b", "148 NCName 1q"}));
}
} // namespace

} // namespace qoxmlnamespace_qnametest
