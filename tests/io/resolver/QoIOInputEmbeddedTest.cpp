#include "io/resolver/QoIOInputEmbedded.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/resolver/QoIOResolver.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioinputembeddedtest
{
namespace
{
std::string ReadBuiltIn(const std::string& location, QoIOEventHandler* handler)
{
    // The caller owns the returned input. Nothing has been looked up yet, so a missing document
    // shows only in Open.
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(location), handler, QoIOAccessOptions()));
    input->Open();
    std::string all;
    char buffer[4096];
    // Read returns the number of bytes it delivered, and 0 at the end ends the loop. Appending by
    // count keeps the short last piece exact.
    while (uint32_t n = input->Read(buffer, sizeof buffer))
        all.append(buffer, n);
    return all;
}

const std::filesystem::path sourceFolder = std::filesystem::path(QO_SOURCE_DIR) / "resources/ystream";

TEST(QoIOInputEmbeddedTest, EveryBuiltInDocumentReadsBackByteForByte)
{
    const char* names[] = {"XMLSchema.xsd",       "XMLSchema-instance.xsd", "xml.xsd",
                           "XInclude.xsd",        "XMLSchema.dtd",          "datatypes.dtd",
                           "ValidatorCatalog.xml"};
    RecordingHandler handler;
    for (const char* name : names)
    {
        const std::string bytes = ReadBuiltIn(std::string("morvane://ystream/") + name, &handler);
        EXPECT_FALSE(bytes.empty()) << name;
        // A plain condition keeps a mismatch from printing whole documents; the name is enough to
        // find it.
        EXPECT_TRUE(bytes == TempFolder::Read((sourceFolder / name).string())) << name << " differs";
    }
    // Names are found without regard to letter case.
    EXPECT_EQ(ReadBuiltIn("morvane://ystream/xmlschema.xsd", &handler).size(),
              ReadBuiltIn("morvane://ystream/XMLSCHEMA.XSD", &handler).size());
    // A fixed size as well, since the comparison of two spellings would also hold if both gave the
    // same wrong document.
    EXPECT_EQ(ReadBuiltIn("morvane://ystream/xmlschema.xsd", &handler).size(), 87677u);
    EXPECT_TRUE(handler.reported.empty());
}

// The W3C copies are the ones whose hashes the licence notes list.
TEST(QoIOInputEmbeddedTest, TheBuiltInW3CDocumentsAreTheRecordedCopies)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3 to compute the hashes";
    // The hashes are taken from the files in the source folder; the byte comparison in the test
    // above is what ties them to the built-in copies. The first line sent is the folder and the
    // rest are names, so the results come back in the order of this list, which the expected
    // hashes must follow.
    const std::vector<std::string> sums =
        PythonPeer::Run("import hashlib\n"
                        "for name in lines[1:]: print(hashlib.sha256(open(lines[0] + '/' + name, "
                        "'rb').read()).hexdigest())\n",
                        {sourceFolder.string(), "XMLSchema.xsd", "XMLSchema.dtd", "datatypes.dtd", "xml.xsd",
                         "XMLSchema-instance.xsd", "XInclude.xsd"});
    EXPECT_EQ(sums,
              (std::vector<std::string>{"e767a159c179bd6e4dc2bac2a63a62f50cbd027ec19d6b5cc9eb1c2f33e0cb2e",
                                        "2032ead9fd47a61b22fe56aa02be1840bd9bb9015b0c0d3f1e8aac75dd91c3b9",
                                        "6946432ca7af2e9584f91b48564111fd2c73c8debbbcd9a0e3f5ddd382eeb51c",
                                        "61960fb3131e38022caad5360e2f33a3382578ab3c80cd58bd74320ede61b20c",
                                        "21992a2e3e7825a9d6dedd65d74a2ff7c2e3eb537c82e3e32342189428413637",
                                        "b52447336740b6290f2549064b75b9d0995093e319ecfcf5a97da40a2047f96a"}));
}

TEST(QoIOInputEmbeddedTest, TheValidatorCatalogMapsTheSchemaDocumentsToBuiltInOnes)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3 to parse the catalog";
    RecordingHandler handler;
    const std::string bytes = ReadBuiltIn("morvane://ystream/ValidatorCatalog.xml", &handler);
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    // The document travels as one line of hex, so its mark and line breaks survive a protocol made
    // of lines. The script prints the root tag, then for each child its tag without the namespace,
    // its name or public identifier, and its target.
    const std::vector<std::string> entries = PythonPeer::Run(
        "import xml.etree.ElementTree as ET\n"
        "root = ET.fromstring(bytes.fromhex(lines[0]))\n"
        "print(root.tag)\n"
        "for e in root: print(e.tag.split('}')[1], e.get('name') or e.get('publicId'), e.get('uri'))\n",
        {PythonPeer::HexBytes(bytes)});
    EXPECT_EQ(entries,
              (std::vector<std::string>{
                  "{urn:oasis:names:tc:entity:xmlns:xml:catalog}catalog",
                  "uri http://www.w3.org/2001/XMLSchema morvane://ystream/XMLSchema.xsd",
                  "uri http://www.w3.org/2001/XMLSchema-instance morvane://ystream/XMLSchema-instance.xsd",
                  "uri http://www.w3.org/XML/1998/namespace morvane://ystream/xml.xsd",
                  "public -//W3C//DTD XMLSCHEMA 200102//EN morvane://ystream/XMLSchema.dtd"}));
    // Every target of the catalog is built in.
    for (const char* target : {"XMLSchema.xsd", "XMLSchema-instance.xsd", "xml.xsd", "XMLSchema.dtd"})
    {
        uint32_t size = 0;
        EXPECT_NE(FindYStreamResource(U16(target).c_str(), size), nullptr) << target;
    }
    // Looked for in the raw bytes because the parser used above does not report namespace
    // declarations.
    EXPECT_NE(bytes.find("xmlns:ext=\"http://www.morvane.com/catalog_ext\""), std::string::npos);
}

TEST(QoIOInputEmbeddedTest, AMissingDocumentIsReportedAndThrown)
{
    RecordingHandler handler;
    const QoResourceIdentifier location = Location("morvane://ystream/NoSuch.xsd");
    std::unique_ptr<QoIOInput> input(OpenIOInput(location, &handler, QoIOAccessOptions()));
    const QoIOError error = CatchIOError([&] { input->Open(); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenInput);
    EXPECT_EQ(error.GetCode(), 12);
    // Unlike a missing local file, which has code 3, this error does not count as not found,
    // although the document does not exist.
    EXPECT_FALSE(error.IsNotFound());
    EXPECT_EQ(handler.ReportedTypes(), std::vector<std::string>{"QoIOMessageLine_YStreamFileNotFound"});
    EXPECT_EQ(Utf8(error.GetMessageText()), "Embedded file 'morvane://ystream/NoSuch.xsd' does not exist.");
}

// The handler is asked after each failed lookup. With answers 2, 2, 0 the lookup runs three times
// and fails on the third question, while 0, 1 or 3 ends it at the first. The error is reported
// once, however often it was asked about.
TEST(QoIOInputEmbeddedTest, OnlyTheAnswerTwoLooksAgainAndEveryOtherAnswerFails)
{
    const struct
    {
        std::deque<int32_t> answers;
        size_t questions;
    } cases[] = {
        {{0}, 1},
        {{1}, 1}, // once gave a stream over no data
        {{3}, 1},
        {{2, 2, 0}, 3},
    };
    for (const auto& c : cases)
    {
        RecordingHandler handler;
        handler.answers = c.answers;
        // Built directly, without OpenIOInput, so that each row starts with a fresh input and its
        // own list of answers.
        QoIOInputEmbedded input(&handler, Location("morvane://ystream/NoSuch.xsd"));
        const QoIOError error = CatchIOError([&] { input.Open(); });
        EXPECT_EQ(error.GetCode(), 12);
        EXPECT_EQ(handler.errorsAsked.size(), c.questions);
        EXPECT_EQ(handler.reported.size(), 1u);
    }
}

TEST(QoIOInputEmbeddedTest, ReadsInPiecesAndNothingAfterClose)
{
    RecordingHandler handler;
    QoIOInputEmbedded input(&handler, Location("morvane://ystream/XMLSchema-instance.xsd"));
    char buffer[1000];
    EXPECT_EQ(input.Read(buffer, sizeof buffer), 0u) << "not open";
    input.Open();
    EXPECT_EQ(input.Read(buffer, 1000), 1000u);
    // The document is 1215 bytes long: 1000 in the first piece, 215 in the second, then 0 for the
    // end.
    EXPECT_EQ(input.Read(buffer, 1000), 215u);
    EXPECT_EQ(input.Read(buffer, 1000), 0u);
    input.Close();
    EXPECT_EQ(input.Read(buffer, 1000), 0u);
    input.Open(); // looks the document up again
    EXPECT_EQ(input.ReadFully(buffer, 1000), 1000u);
}

TEST(QoIOInputEmbeddedTest, LookupNamesLongerThanTheBufferAreNotFound)
{
    // Starts as 7 to show that a failed lookup sets the size to 0 and does not leave the caller's
    // old value.
    uint32_t size = 7;
    EXPECT_EQ(FindYStreamResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0u);
    // 304 characters in all. A name of this length has to be refused as not found, neither cut
    // short nor copied past the end of a buffer.
    const std::u16string longName = std::u16string(300, u'a') + u".xsd";
    EXPECT_EQ(FindYStreamResource(longName.c_str(), size), nullptr);
    EXPECT_NE(FindYStreamResource(u"Xml.Xsd", size), nullptr);
    EXPECT_EQ(size, 8836u);
}
} // namespace

} // namespace qoioinputembeddedtest
