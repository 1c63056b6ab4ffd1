#include "Libs/xmldata/src/QoIOEncodingDetectorXML.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioencodingdetectorxmltest
{
namespace
{
struct Case
{
    std::u16string text;
    bool found;
    std::u16string name;
    uint64_t declarationEnd; // checked when the text starts with "<?xml"
};

const Case Cases[] = {
    {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true, u"UTF-8", 19},
    {u"<?xml version='1.0' encoding='ISO-8859-1'?>", true, u"ISO-8859-1", 19},
    {u"<?xml version=\"1.0\" encoding='Shift_JIS' standalone=\"yes\"?>", true, u"Shift_JIS", 19},
    {u"<?xml version='1.0' standalone='yes' encoding='UTF-16'?>", false, u"", 19},
    // White space of every kind around "=" and between pseudo-attributes.
    {u"<?xml\tversion\n=\r'1.0'\r\n encoding \t= \"windows-1252\"?>", true, u"windows-1252", 21},
    {u"<?xml encoding='EUC-JP'?>", true, u"EUC-JP", 5},
    // The value is taken as it is, spaces and case included; a quote of the other kind is part of it.
    {u"<?xml version='1.0' encoding=' utf 8 '?>", true, u" utf 8 ", 19},
    {u"<?xml version='1.0' encoding=\"a'b\"?>", true, u"a'b", 19},
    {u"<?xml version='1.0' encoding=''?>", true, u"", 19},
    // Names compare exactly.
    {u"<?xml version='1.0' Encoding='UTF-8'?>", false, u"", 19},
    {u"<?xml version='1.0' encodings='UTF-8'?>", false, u"", 19},
    // Only the first pseudo-attribute moves the declaration end.
    {u"<?xml version='1.0' other='x' encoding='US-ASCII'?>", true, u"US-ASCII", 19},
    // Not sniffed: no declaration at the very start.
    {u"\uFEFF<?xml version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u" <?xml version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u"<?XML version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u"<?xm", false, u"", 0},
    {u"", false, u"", 0},
    {u"<root encoding='UTF-8'/>", false, u"", 0},
    // The declaration ends before an encoding.
    {u"<?xml version='1.0'?><a encoding='UTF-8'/>", false, u"", 19},
    {u"<?xml?>", false, u"", 5},
    // The text ends inside the declaration.
    {u"<?xml version='1.0' encoding='UTF-8", false, u"", 19},
    {u"<?xml version='1.0' encoding=", false, u"", 19},
    {u"<?xml version='1.0", false, u"", 5},
    // Broken syntax ends the search.
    {u"<?xml version '1.0' encoding='UTF-8'?>", false, u"", 5},
    {u"<?xml version=1.0 encoding='UTF-8'?>", false, u"", 5},
    {u"<?xml version='1.0' encoding=UTF-8?>", false, u"", 19},
};

void Check(QoIOEncodingDetectorXML& detector, const QoTextFrameBuffer& buffer, const Case& c,
           const std::string& how)
{
    QoString name(u"unchanged");
    const bool found = detector.Detect(buffer, name);
    const std::string row =
        how + ": " + QoString(c.text.c_str(), static_cast<long long>(c.text.size())).ToUTF8String();
    ASSERT_EQ(found, c.found) << row;
    if (found)
    {
        EXPECT_EQ(std::u16string(name.View()), c.name) << row;
        // The name lies between the start and the closing quote.
        const uint64_t start = detector.GetEncodingStart();
        const uint64_t end = detector.GetEncodingEnd();
        EXPECT_EQ(c.text.substr(start, end - start), c.name) << row;
        EXPECT_EQ(c.text[end], c.text[start - 1]) << row;
    }
    else
    {
        EXPECT_EQ(name, u"unchanged") << row;
        EXPECT_EQ(detector.GetEncodingStart(), 0u) << row;
    }
    if (c.text.rfind(u"<?xml", 0) == 0)
    {
        EXPECT_EQ(detector.GetDeclarationEnd(), c.declarationEnd) << row;
    }
}

TEST(QoIOEncodingDetectorXMLTest, DeclarationsInMemory)
{
    for (const Case& c : Cases)
    {
        QoIOEncodingDetectorXML detector;
        QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(c.text.data(), c.text.size(), false));
        Check(detector, buffer, c, "memory");
    }
}

TEST(QoIOEncodingDetectorXMLTest, DeclarationsSpreadOverSmallWindows)
{
    for (uint64_t windowSize : {1u, 2u, 3u, 7u})
        for (const Case& c : Cases)
        {
            QoIOEncodingDetectorXML detector;
            QoTextFrameBuffer buffer(new WindowedTestBuffer<char16_t>(c.text, windowSize, false));
            Check(detector, buffer, c, "window " + std::to_string(windowSize));
        }
}

TEST(QoIOEncodingDetectorXMLTest, ANullBufferDeclaresNothing)
{
    QoIOEncodingDetectorXML detector;
    QoString name;
    EXPECT_FALSE(detector.Detect(QoTextFrameBuffer(), name));
}

TEST(QoIOEncodingDetectorXMLTest, AZeroUnitEndsTheText)
{
    const std::u16string text = u"<?xml version='1.0' encoding='UT" + std::u16string(1, u'\0') + u"F-8'?>";
    QoIOEncodingDetectorXML detector;
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false));
    QoString name;
    EXPECT_FALSE(detector.Detect(buffer, name));
}
// Validity remarks of the suite's documents are no concern here.
void Silent(void*, const char*, ...) {}

// The conformance suite's documents that start with an XML declaration in ASCII bytes: the sniffer
// names the encoding that libxml2 takes from the same declaration, and none where libxml2 finds
// none. Documents libxml2 does not accept are left out.
TEST(QoIOEncodingDetectorXMLTest, AgreesWithLibxml2OnTheConformanceSuite)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!std::filesystem::is_directory(root))
        GTEST_SKIP() << "the XML conformance suite is not at " << root;
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, Silent);
    int compared = 0;
    int declared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.rfind("<?xml", 0) != 0)
            continue;
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        ASSERT_NE(context, nullptr);
        context->vctxt.error = Silent;
        context->vctxt.warning = Silent;
        xmlDocPtr doc =
            xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), entry.path().c_str(),
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        xmlFreeParserCtxt(context);
        if (doc == nullptr)
            continue;
        const std::string expected = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "";
        xmlFreeDoc(doc);

        // The declaration is ASCII, so widening the bytes is a faithful provisional decoding.
        std::u16string text(bytes.begin(), bytes.end());
        for (char16_t& ch : text)
            ch = static_cast<unsigned char>(ch);
        QoIOEncodingDetectorXML detector;
        QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false));
        QoString name;
        const bool found = detector.Detect(buffer, name);
        EXPECT_EQ(found ? name.ToUTF8String() : std::string(), expected) << entry.path();
        ++compared;
        declared += found;
    }
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlCleanupParser();
    std::cout << compared << " documents compared, " << declared << " with an encoding\n";
    // The suite has hundreds of such documents; finding none means the walk went wrong.
    EXPECT_GT(compared, 400);
    EXPECT_GT(declared, 50);
}
} // namespace

} // namespace qoioencodingdetectorxmltest
