#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerdriverxmldatatest
{
namespace
{
constexpr int32_t ExtParsedEnt = 54;
constexpr int32_t ExtSubset = 57;
constexpr int32_t Document = 89;
constexpr int32_t Element = 92;

// Memory, windows that can be loaded again and a stream that only goes forward, in windows of 1, 2,
// 3 and 7 units: every table gives the same results over each.
struct InputPath
{
    std::string name;
    std::function<QoTextFrameBuffer(const std::u16string&)> make;
};

std::vector<InputPath> InputPaths()
{
    std::vector<InputPath> paths;
    paths.push_back({"memory", [](const std::u16string& text) {
                         return QoTextFrameBuffer(
                             new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
                     }});
    for (uint64_t size : {1, 2, 3, 7})
        for (bool seekBack : {true, false})
            paths.push_back(
                {(seekBack ? "windows of " : "stream of ") + std::to_string(size),
                 [size, seekBack](const std::u16string& text)
                 { return QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, size, seekBack)); }});
    return paths;
}

std::u16string Str(const QoString& text)
{
    return std::u16string(text.View());
}

std::u16string MessageText(const QoXMLScannerError& error)
{
    QoString text;
    error.GetMessageText(text);
    return Str(text);
}

struct TreeCase
{
    int32_t production;
    std::u16string text;
    bool matched;
    std::string tree; // the children of the target after a successful run
    int32_t kind = 0; // for a failure
    uint64_t position = 0;
    char16_t character = 0;
    std::u16string message = u""; // the failure as one text
};

TEST(QoXMLScannerDriverXMLDataTest, ANumberedProductionBuildsIntoTheTarget)
{
    const TreeCase cases[] = {
        {Document, u"<a/>", true, "a"},
        {Document, u"<a>t<b x='1'/>u</a>", true, "a(\"t\",b(@x=1),\"u\")"},
        {Document, u"<!--c--><a/><?p d?>", true, "!c,a,?p"},
        // Text after the root element fails the run at its first character, and nothing stays built.
        {Document, u"<a/>x", false, "", 1, 4, u'x', u"Character 'x' is grammatically unexpected"},
        {Document, u"<a><b/><c/></a>\t", true, "a(b,c)"},
        {Document, u"<a><b/><c/></a>\t&", false, "", 1, 16, u'&',
         u"Character '&' is grammatically unexpected"},
        {Document, u"", false, "", 1, 0, 0, u"More characters are grammatically required"},
        {Document, u"<a>", false, "", 1, 3, 0, u"More characters are grammatically required"},
        {Document, u"<a>\x1F</a>", false, "", 1, 3, 0x1F, u"Character #x001F is grammatically unexpected"},
        // The builder stops a run whose end tag does not match, at the end tag's name.
        {Document, u"<a><b/></c>", false, "", 3, 9, u'c', u"End tag must not have name 'c'"},
        // The character is read back also from a stream that has gone past it.
        {Document, u"<a></bcdefgh>", false, "", 3, 5, u'b', u"End tag must not have name 'bcdefgh'"},
        // Character data before or after the only element: an external parsed entity, not a document.
        {ExtParsedEnt, u"t<a/>u", true, "\"t\",a,\"u\""},
        {ExtParsedEnt, u"text only", true, "\"text only\""},
        {Document, u"t<a/>u", false, "", 1, 0, u't', u"Character 't' is grammatically unexpected"},
        {Element, u"<a>x</a>", true, "a=x"},
    };
    for (const InputPath& path : InputPaths())
    {
        for (const TreeCase& c : cases)
        {
            SCOPED_TRACE(path.name + ": " + xmldatatest::Utf8(c.text.c_str()));
            NodeHolder doc = NewDocument();
            QoXMLScannerDriver driver(false);
            const bool matched = driver.ParseBufferIntoXMLData(doc.get(), path.make(c.text), c.production,
                                                               false, false, false);
            ASSERT_EQ(matched, c.matched);
            if (matched)
            {
                EXPECT_EQ(xmldatatest::DescribeChildren(doc.get()), c.tree);
                continue;
            }
            EXPECT_FALSE(doc->HasChildren());
            const QoXMLScannerError& error = driver.GetLastError();
            EXPECT_EQ(error.kind, c.kind);
            EXPECT_EQ(error.position, c.position);
            EXPECT_EQ(error.character, c.character);
            EXPECT_EQ(MessageText(error), c.message);
        }
    }
}

TEST(QoXMLScannerDriverXMLDataTest, AFailedParseLeavesTheTargetEmpty)
{
    NodeHolder doc = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringIntoXMLData(doc.get(), u"<a/>", Document, false, nullptr, false, false));
    ASSERT_TRUE(doc->HasChildren());
    // What was there before goes too, as does the part of the new tree that was built.
    EXPECT_FALSE(driver.ParseStringIntoXMLData(doc.get(), u"<b><c>text</c><d/></b>x", Document, false,
                                               nullptr, false, false));
    EXPECT_FALSE(doc->HasChildren());
}

TEST(QoXMLScannerDriverXMLDataTest, ProductionZeroFollowsTheMode)
{
    const std::u16string entity = u"t<a/>";
    struct Case
    {
        int32_t mode;
        bool entityMatches;
        bool documentMatches;
    };
    const Case cases[] = {
        {QoXMLScannerDriver::ModeDocument, false, true},
        {QoXMLScannerDriver::ModeExternalEntity, true, true},
    };
    for (const Case& c : cases)
    {
        QoXMLScannerDriver driver(false);
        driver.SetMode(c.mode);
        NodeHolder doc = NewDocument();
        EXPECT_EQ(driver.ParseStringIntoXMLData(doc.get(), entity.c_str(), 0, false, nullptr, false, false),
                  c.entityMatches)
            << c.mode;
        EXPECT_EQ(driver.ParseStringIntoXMLData(doc.get(), u"<a/>", 0, false, nullptr, false, false),
                  c.documentMatches)
            << c.mode;
        EXPECT_EQ(driver.CheckStringPrefix(u"<a/>", 4, 0, false, false), c.documentMatches) << c.mode;
    }

    // No mode, and a mode whose production is not there: nothing runs and the last error stays.
    for (int32_t mode :
         {int32_t(QoXMLScannerDriver::ModeNone), int32_t(QoXMLScannerDriver::ModeExternalSubset), 3})
    {
        if (mode == QoXMLScannerDriver::ModeExternalSubset)
            continue;
        QoXMLScannerDriver driver(false);
        NodeHolder doc = NewDocument();
        ASSERT_FALSE(
            driver.ParseStringIntoXMLData(doc.get(), u"<a/>x", Document, false, nullptr, false, false));
        driver.SetMode(mode);
        EXPECT_FALSE(driver.ParseStringIntoXMLData(doc.get(), u"<a/>", 0, false, nullptr, false, false))
            << mode;
        EXPECT_EQ(driver.GetLastError().position, 4u) << mode;
        EXPECT_EQ(driver.GetLastError().character, u'x') << mode;
    }
}

TEST(QoXMLScannerDriverXMLDataTest, KindsPickTheirStartProductions)
{
    struct Case
    {
        int32_t kind;
        const char16_t* text;
        bool matched;
    };
    const Case cases[] = {
        {QoXMLScannerDriver::ModeExternalEntity, u"t<a/>", true},
        {QoXMLScannerDriver::ModeDocument, u"t<a/>", false},
        {QoXMLScannerDriver::ModeDocument, u"<a/>", true},
        // Any other kind is a document.
        {7, u"<a/>", true},
        {7, u"t<a/>", false},
        {-1, u"<a/>", true},
    };
    for (const InputPath& path : InputPaths())
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(path.name + ": " + std::to_string(c.kind));
            QoXMLScannerDriver driver(false);
            NodeHolder doc = NewDocument();
            EXPECT_EQ(driver.ParseIntoXMLDataByKind(doc.get(), path.make(c.text), c.kind, false, false),
                      c.matched);
            NodeHolder other = NewDocument();
            EXPECT_EQ(driver.ParseStringIntoXMLDataByKind(other.get(), c.text, c.kind, nullptr, false, false),
                      c.matched);
            EXPECT_EQ(xmldatatest::DescribeChildren(doc.get()), xmldatatest::DescribeChildren(other.get()));
        }
    }
}

TEST(QoXMLScannerDriverXMLDataTest, EntityDocumentsOfEachKind)
{
    QoXMLScannerDriver driver(false);
    NodeHolder document(driver.ParseStringToEntityDocument(u"<a>t</a>", 1, false, nullptr, false));
    ASSERT_NE(document, nullptr);
    EXPECT_NE(dynamic_cast<QoXMLDataXMLDocStruct*>(document.get()), nullptr);
    EXPECT_EQ(dynamic_cast<QoXMLDataXMLEntityDocStruct*>(document.get()), nullptr);
    EXPECT_EQ(xmldatatest::DescribeChildren(document.get()), "a=t");

    NodeHolder entity(driver.ParseEntityDocument(
        QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(u"x<a/>y", 2, false)), 2, false, nullptr, false));
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(dynamic_cast<QoXMLDataXMLEntityDocStruct*>(entity.get()), nullptr);
    EXPECT_EQ(xmldatatest::DescribeChildren(entity.get()), "\"x\",a,\"y\"");

    // The document goes when the parse fails; the failure is the driver's.
    EXPECT_EQ(driver.ParseStringToEntityDocument(u"<a/><b/>", 1, false, nullptr, false), nullptr);
    EXPECT_EQ(driver.GetLastError().position, 4u);
    EXPECT_EQ(driver.GetLastError().character, u'<');
    // Another kind is only checked: never a document.
    EXPECT_EQ(driver.ParseStringToEntityDocument(u"<a/>", 5, false, nullptr, false), nullptr);
    EXPECT_EQ(driver.ParseStringToEntityDocument(u"<a/>x", 5, false, nullptr, false), nullptr);
    EXPECT_EQ(driver.GetLastError().position, 4u);
    EXPECT_EQ(driver.GetLastError().character, u'x');
}

// An external DTD through every entry that takes kind 0 or production 57: one tree over every input,
// the text declaration as the XML declaration node, each outermost section one text node.
TEST(QoXMLScannerDriverXMLDataTest, ExternalSubsetsThroughTheKindZeroEntries)
{
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!ENTITY % m \"x\">\n%m;\n"
        u"<![INCLUDE[<!ELEMENT a ANY><![IGNORE[<!x]]>]]>\n<![%m;[<!ELEMENT b ANY>]]>\n"
        u"<!ELEMENT c EMPTY>";
    const std::string tree = "XML(@version=1.0,@encoding=UTF-8),#14:% m,\"%m;\",\"<![INCLUDE[<!ELEMENT a "
                             "ANY><![IGNORE[<!x]]>]]>\",\"<![%m;[<!ELEMENT b ANY>]]>\",#12:c";
    for (const InputPath& path : InputPaths())
    {
        SCOPED_TRACE(path.name);
        QoXMLScannerDriver driver(false);
        NodeHolder document(driver.ParseEntityDocument(path.make(text), 0, false, nullptr, false));
        ASSERT_NE(document, nullptr) << xmldatatest::Utf8(MessageText(driver.GetLastError()).c_str());
        EXPECT_NE(dynamic_cast<QoXMLDataDTDDocStruct*>(document.get()), nullptr);
        EXPECT_EQ(xmldatatest::DescribeChildren(document.get()), tree);

        NodeHolder target(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
        EXPECT_TRUE(driver.ParseIntoXMLDataByKind(target.get(), path.make(text), 0, false, false));
        EXPECT_EQ(xmldatatest::DescribeChildren(target.get()), tree);
    }
    QoXMLScannerDriver driver(false);
    NodeHolder fromString(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
    EXPECT_TRUE(
        driver.ParseStringIntoXMLDataByKind(fromString.get(), text.c_str(), 0, nullptr, false, false));
    EXPECT_EQ(xmldatatest::DescribeChildren(fromString.get()), tree);
    NodeHolder fromNumber(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
    EXPECT_TRUE(driver.ParseStringIntoXMLData(fromNumber.get(), text.c_str(), ExtSubset, true, nullptr, false,
                                              false));
    EXPECT_EQ(xmldatatest::DescribeChildren(fromNumber.get()), tree);
    driver.SetMode(QoXMLScannerDriver::ModeExternalSubset);
    EXPECT_TRUE(driver.CheckStringPrefix(text.c_str(), text.size(), 0, false, false));
    // An empty text and white space only are external subsets too.
    NodeHolder empty(driver.ParseStringToEntityDocument(u"", 0, false, nullptr, false));
    EXPECT_NE(empty, nullptr);
    NodeHolder blank(driver.ParseStringToEntityDocument(u" \n", 0, false, nullptr, false));
    EXPECT_NE(blank, nullptr);
}

// The end of the input must follow the last complete item; otherwise the furthest failure is the
// driver's, and the DTD document goes.
TEST(QoXMLScannerDriverXMLDataTest, BrokenExternalSubsetsReportTheFurthestFailure)
{
    const struct
    {
        const char16_t* text;
        uint64_t position;
        int32_t production;
        const char16_t* message;
    } cases[] = {
        {u"<!ELEMENT a EMPTY><!ELEMENT b (c", 32, 2, u"More characters are grammatically required"},
        {u"<!ELEMENT a EMPTY>]]>", 18, 41, u"Character ']' is grammatically unexpected"},
        {u"<?xml version=\"1.0\"?>", 19, 21, u"Character '?' is grammatically unexpected"},
        {u"<![INCLUDE[<!ELEMENT a EMPTY>", 29, 40, u"More characters are grammatically required"},
        {u"<![IGNORE[<!-- <![ -->]]>", 25, 80, u"More characters are grammatically required"},
        {u" <?xml encoding=\"x\"?>", 3, 35, u"Character 'x' is grammatically unexpected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(xmldatatest::Utf8(c.text));
        QoXMLScannerDriver driver(false);
        EXPECT_EQ(driver.ParseStringToEntityDocument(c.text, 0, false, nullptr, false), nullptr);
        EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(driver.GetLastError().position, c.position);
        EXPECT_EQ(driver.GetLastError().production, c.production);
        EXPECT_EQ(xmldatatest::Utf8(MessageText(driver.GetLastError()).c_str()),
                  xmldatatest::Utf8(c.message));
    }
}

TEST(QoXMLScannerDriverXMLDataTest, CheckStringPrefixCountsOnlyThePrefix)
{
    QoXMLScannerDriver driver(false);
    const char16_t* text = u"<a/><b/>";
    EXPECT_TRUE(driver.CheckStringPrefix(text, 4, Document, false, false));
    // A prefix that ends inside a tag fails there.
    EXPECT_FALSE(driver.CheckStringPrefix(text, 3, Document, false, false));
    EXPECT_EQ(driver.GetLastError().position, 3u);
    EXPECT_EQ(driver.GetLastError().character, 0);
    EXPECT_FALSE(driver.CheckStringPrefix(text, 8, Document, false, false));
    EXPECT_TRUE(driver.CheckStringPrefix(text, 8, ExtParsedEnt, false, false));
    // A syntax check sees mismatched tags too.
    EXPECT_FALSE(driver.CheckStringPrefix(u"<a></b>", 7, Document, false, false));
    EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindTagMismatch);
}

TEST(QoXMLScannerDriverXMLDataTest, TheBlankTextOptionAndTheInitializerReachTheBuilder)
{
    NodeHolder kept = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(
        driver.ParseStringIntoXMLData(kept.get(), u"<a> <b/> </a>", Document, false, nullptr, false, false));
    EXPECT_EQ(xmldatatest::DescribeChildren(kept.get()), "a(\" \",b,\" \")");
    NodeHolder dropped = NewDocument();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        dropped.get(), QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(u"<a> <b/> </a>", 13, false)),
        Document, false, false, true));
    EXPECT_EQ(xmldatatest::DescribeChildren(dropped.get()), "a(b)");

    struct CountingInitializer : QoXMLDataInitializer
    {
        QoXMLDataElement* CreateElement(QoXMLDataStore* store) override
        {
            ++elements;
            return QoXMLDataInitializer::CreateElement(store);
        }
        int elements = 0;
    } initializer;
    NodeHolder doc = NewDocument();
    ASSERT_TRUE(driver.ParseStringIntoXMLData(doc.get(), u"<a><b/><c/></a>", Document, false, &initializer,
                                              false, false));
    EXPECT_EQ(initializer.elements, 3);
    NodeHolder other = NewDocument();
    ASSERT_TRUE(driver.ParseStringIntoXMLDataByKind(other.get(), u"<a/>", 1, &initializer, false, false));
    EXPECT_EQ(initializer.elements, 4);
}

// An input of more than SizedTableUnits units whose first part has a new value in every element and
// whose rest repeats one value.
std::u16string FrontLoadedValues(size_t distinct)
{
    std::u16string text = u"<r>";
    for (size_t i = 0; i < distinct; ++i)
    {
        const std::string digits = std::to_string(1000000 + i);
        text += u"<e a='v" + std::u16string(digits.begin(), digits.end()) + u"'/>";
    }
    while (text.size() < QoXMLScannerXMLDataBuilder::SizedTableUnits + 1000)
        text += u"<e a='v'/>";
    return text + u"</r>";
}

TEST(QoXMLScannerDriverXMLDataTest, ALargeInputSizesItsStoreTableFromASample)
{
    // 4000 new values in the first 68000 units: the sample's rate over the whole input would ask for
    // about 70000 texts, which the bound of one text per 32 units cuts to about 33000; filling the
    // table leaves it at 4096 buckets.
    const std::u16string text = FrontLoadedValues(4000);
    auto tableOf = [](QoXMLData* node) -> const QoStringPoolImpl::TextTable&
    { return node->GetStore()->GetNamePool().pool->table; };
    QoXMLScannerDriver driver(false);

    NodeHolder doc = NewDocument();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        doc.get(), QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false)),
        Document, false, false, false));
    EXPECT_EQ(tableOf(doc.get()).BucketCount(), 65536u);
    EXPECT_GE(tableOf(doc.get()).count, 4004u); // r, e, a, v and the 4000 values
    EXPECT_EQ(doc->GetFirstChildElement()->CountChildrenOfKind(QoXMLDataKind::Element),
              static_cast<long long>(4000 + (text.size() - 4000 * 17 - 7) / 10));

    // A buffer that does not know its length leaves the table to grow as it fills; a short input
    // sizes it from its length and lets it grow from there.
    NodeHolder streamed = NewDocument();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        streamed.get(), QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, 4096, false)), Document,
        false, false, false));
    EXPECT_EQ(tableOf(streamed.get()).BucketCount(), 4096u);
    const std::u16string shortText = text.substr(0, 4000 * 17 + 3) + u"</r>";
    NodeHolder small = NewDocument();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        small.get(),
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(shortText.data(), shortText.size(), false)),
        Document, false, false, false));
    EXPECT_EQ(tableOf(small.get()).BucketCount(), 4096u);
    std::u16string repeated = u"<r>";
    while (repeated.size() < 100000)
        repeated += u"<e a='v'/>";
    repeated += u"</r>";
    NodeHolder few = NewDocument();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        few.get(),
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(repeated.data(), repeated.size(), false)),
        Document, false, false, false));
    EXPECT_EQ(tableOf(few.get()).count, 4u);            // r, e, a and v
    EXPECT_EQ(tableOf(few.get()).BucketCount(), 1024u); // 100007 units / 128, rounded up to a power of two

    // A target on no store of its own borrows the process-wide default store, whose table is not sized.
    NodeHolder loose(new QoXMLDataElement());
    const size_t defaultBuckets = tableOf(loose.get()).BucketCount();
    ASSERT_TRUE(driver.ParseBufferIntoXMLData(
        loose.get(),
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false)), Element,
        false, false, false));
    EXPECT_LE(tableOf(loose.get()).BucketCount(), std::max<size_t>(defaultBuckets, 8192u));
}

// Elements nested levels deep below the root element.
std::u16string Nested(int levels)
{
    std::u16string text = u"<r>";
    for (int i = 0; i < levels; ++i)
        text += u"<e>";
    for (int i = 0; i < levels; ++i)
        text += u"</e>";
    return text + u"</r>";
}

TEST(QoXMLScannerDriverXMLDataTest, NestingBeyondTheLimitIsAScannerError)
{
    for (const InputPath& path : InputPaths())
    {
        SCOPED_TRACE(path.name);
        QoXMLScannerDriver driver(false);
        NodeHolder doc = NewDocument();
        EXPECT_TRUE(
            driver.ParseBufferIntoXMLData(doc.get(), path.make(Nested(1500)), Document, false, false, false));

        ASSERT_FALSE(
            driver.ParseBufferIntoXMLData(doc.get(), path.make(Nested(1501)), Document, false, false, false));
        EXPECT_FALSE(doc->HasChildren());
        const QoXMLScannerError& error = driver.GetLastError();
        EXPECT_EQ(error.kind, QoXMLScannerError::KindRecursionLimit);
        QoXMLAppOutputMsgLineVector lines;
        error.CreateMessageLines(lines, u"file:///deep.xml");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0]->GetChildLines().empty());
        EXPECT_EQ(MessageText(error), u"Recursion limit reached");
        // The mark covers the character where the innermost element begins, whatever the input.
        EXPECT_EQ(error.length, 1u);
        EXPECT_EQ(error.character, u'<');
    }
}
} // namespace

} // namespace qoxmlscannerdriverxmldatatest
