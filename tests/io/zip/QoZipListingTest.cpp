/*
 * Exercises the XML listing of a zip archive in both directions, reached by opening the archive's
 * path followed by "|zip". Reading gives nested Entry elements and an Info summary; writing a
 * listing back removes the entries it no longer names, adds new empty folders and leaves the kept
 * entries as they were. Python and unzip look at many of the results independently, so a mistake
 * shared by the reader and the writer under test does not pass unnoticed. Other tests cover
 * damaged archives, text that is not a listing, and the step that turns a parsed listing into
 * entry names.
 */
#include "io/zip/QoZipListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/io/zip/QoZipResolverTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// The listing of an archive as XML, read through the zip layer, and listings written back to delete
// entries and add empty folders.

namespace zipresolvertest
{
namespace
{
// The listing's bytes are UTF-16 code units, little-endian.
std::string ListingText(const std::string& bytes)
{
    // Two bytes make one unit, low byte first: 0x41 0x00 becomes 'A'. The casts to unsigned char
    // keep bytes from 0x80 up from being sign-extended into the high half, and an odd last byte is
    // left out.
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    return QoString(units.c_str()).ToUTF8String();
}

// Python's reading of a listing: one line per element of interest, indented by depth.
std::vector<std::string> ListingOutline(const std::string& text)
{
    // The text travels as hex, so its line breaks and non-ASCII bytes cannot disturb the
    // line-based input. The root stands at depth 0 and each level adds two spaces. Files also show
    // date, size and encryption, while folders show only their name. Every Entry visited must have
    // a Name child, or the script fails.
    return PythonPeer::Run(
        "import xml.etree.ElementTree as ET\n"
        "root = ET.fromstring(bytes.fromhex(lines[0]))\n"
        "def walk(e, depth):\n"
        "    kids = [c.tag for c in e]\n"
        "    t = lambda tag: e.find(tag).text or ''\n"
        "    if e.tag == 'Entry':\n"
        "        extra = '' if e.get('type') == 'Folder' else ' %s %s %s' % (t('Date'), t('Size'), "
        "t('Encrypted'))\n"
        "        print('  ' * depth + e.get('type') + ' [' + t('Name') + ']' + extra)\n"
        "    elif e.tag == 'Info':\n"
        "        print('  ' * depth + 'Info ' + ' '.join(c.tag + '=' + (c.text or '') for c in e))\n"
        "    for c in e:\n"
        "        if c.tag in ('Entry', 'Info'):\n"
        "            walk(c, depth + 1)\n"
        "walk(root, 0)\n",
        {PythonPeer::HexBytes(text)});
}

class ZipListingTest : public ZipLayerTest
{
protected:
    std::string Listing(const std::string& archive)
    {
        // With no member after "|zip" the location yields the listing itself and not an entry's
        // content.
        return ListingText(ReadLocation(Path(archive) + "|zip"));
    }
};

TEST_F(ZipListingTest, TheListingHoldsFoldersThenFilesWithASummary)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    // The archive's order is b.txt, A/x.txt, a/y.txt, a&b.xml, so the folders-first, sorted order
    // expected below must come from the listing. The sizes add up to 3 + 2 + 1 + 4 = 10.
    MakeArchive(Path("set.zip"),
                {{"b.txt", "bbb"}, {"A/x.txt", "xx", false}, {"a/y.txt", "y"}, {"a&b.xml", "<e/>"}},
                "the comment");
    const std::string text = Listing("set.zip");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<Name>a&amp;b.xml</Name>"), std::string::npos) << text;
    const auto outline = ListingOutline(text);
    // Seven lines: the root, the summary, one folder with two files, and two files at the top.
    ASSERT_EQ(outline.size(), 7u) << text;
    EXPECT_EQ(outline[0], "Folder []");
    // Only the beginning is compared, because the compressed size depends on the compressor.
    EXPECT_EQ(outline[1].rfind("  Info URI=set.zip Comment=the comment Files=4 CompressedSize=", 0), 0u)
        << outline[1];
    EXPECT_NE(outline[1].find("UncompressedSize=10 "), std::string::npos) << outline[1];
    EXPECT_NE(outline[1].find("ContainsEncryptedFiles=false"), std::string::npos) << outline[1];
    // A/ and a/ differ only in case and share one folder, shown with the spelling that comes first
    // in the archive.
    EXPECT_EQ(outline[2], "  Folder [A]");
    EXPECT_EQ(outline[3], "    File [x.txt] 2011-05-04 13:02:58 2 false");
    EXPECT_EQ(outline[4], "    File [y.txt] 2011-05-04 13:02:58 1 false");
    EXPECT_EQ(outline[5], "  File [a&b.xml] 2011-05-04 13:02:58 4 false");
    EXPECT_EQ(outline[6], "  File [b.txt] 2011-05-04 13:02:58 3 false");
}

TEST_F(ZipListingTest, EmptyArchivesAndImpossibleDates)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is missing";
    MakeArchive(Path("empty.zip"), {});
    // With both sizes at zero the ratio is expected as 0, so it must not come from a plain
    // division.
    EXPECT_EQ(
        ListingOutline(Listing("empty.zip")),
        (std::vector<std::string>{"Folder []", "  Info URI=empty.zip Comment= Files=0 CompressedSize=0 "
                                               "UncompressedSize=0 Ratio=0 ContainsEncryptedFiles=false"}));
    // A file of no bytes has not even an end record, yet it is listed like an empty archive: root
    // and summary only.
    TempFolder::Write(Path("zero.zip"), "");
    EXPECT_EQ(ListingOutline(Listing("zero.zip")).size(), 2u);

    // Hour 24 is possible in a damaged DOS date; such a date is left empty.
    PythonPeer::Run("import zipfile\n"
                    "with zipfile.ZipFile(bytes.fromhex(lines[0]).decode(), 'w') as z:\n"
                    "    z.writestr(zipfile.ZipInfo('late.txt', (2011, 5, 4, 24, 0, 0)), 'x')\n"
                    "    z.writestr(zipfile.ZipInfo('jun31.txt', (2011, 6, 31, 10, 0, 0)), 'x')\n"
                    "print('ok')\n",
                    {PythonPeer::HexBytes(Path("dates.zip"))});
    const auto outline = ListingOutline(Listing("dates.zip"));
    // The entries come out by name, jun31 before late, although they were added the other way
    // round.
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[2], "  File [jun31.txt] 2011-07-01 10:00:00 1 false"); // normalised into July
    // The two spaces after the name are the separators on either side of the empty date.
    EXPECT_EQ(outline[3], "  File [late.txt]  1 false");
}

TEST_F(ZipListingTest, ABrokenArchiveHasNoListing)
{
    MakeArchive(Path("set.zip"), {{"a.txt", "a"}});
    // Local headers start with a different signature, so the search passes over the entry's own
    // header and stops at the first central directory record.
    std::string bytes = FileBytes(Path("set.zip"));
    // Damage the central directory's signature.
    bytes[bytes.find("PK\x01\x02")] = 'Q';
    TempFolder::Write(Path("bad.zip"), bytes);
    const int32_t reason = ReasonOf([&] { ReadLocation(Path("bad.zip") + "|zip"); });
    // Either reason will do; the test fixes that the read fails, not which check notices the
    // damage first.
    EXPECT_TRUE(reason == QoZipReasonBadDirectory || reason == QoZipReasonBadZip) << reason;
}

TEST_F(ZipListingTest, AWrittenListingKeepsExactlyTheEntriesItLists)
{
    QO_REQUIRE_ZIP_PEERS();
    // The last string of keep.txt contains a zero byte, so its length of 6 is passed explicitly;
    // otherwise the string would end there. The literal is split because a and b would be taken as
    // further hex digits of \x00.
    MakeArchive(Path("set.zip"),
                {{"keep.txt", "k", false, "entry comment",
                  std::string("\xfe\xca\x02\x00"
                              "ab",
                              6)},
                 {"doc/gone.xml", "<g/>"},
                 {"doc/stay.xml", "<s/>"},
                 {"a&b.xml", "<amp/>"},
                 {"drop.txt", "d"}},
                "global");
    // Taken before the write, as the reference for the entries that must come through unchanged.
    const auto before = EntryRecordsByName(Path("set.zip"));
    std::string text = Listing("set.zip");
    // Remove two entries and add an empty folder, as an editor of the listing would.
    auto cut = [&](const std::string& name)
    {
        // Works on plain text: from the name back to the nearest "<Entry" and on to the first
        // "</Entry>", whose 8 characters are included. This suits files only, since in a folder
        // the first closing tag may belong to a nested entry. The name must be given as it is
        // escaped in the listing.
        const size_t at = text.find("<Name>" + name + "</Name>");
        ASSERT_NE(at, std::string::npos) << name;
        const size_t start = text.rfind("<Entry", at);
        const size_t end = text.find("</Entry>", at) + 8;
        text.erase(start, end - start);
    };
    cut("gone.xml");
    cut("drop.txt");
    // Adding 7 steps over "</Info>", so the folder becomes a direct child of the root. The summary
    // still says Files=5 although three files remain, and the write is expected to succeed all the
    // same.
    const size_t info = text.find("</Info>") + 7;
    text.insert(info, "<Entry type=\"Folder\"><Name>new</Name><Date/></Entry>");
    // A second flush without new bytes commits nothing more.
    {
        std::unique_ptr<QoIOOutput> output(OpenIOOutput(
            Location(Path("set.zip") + "|zip"), &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
        output->Open();
        // The bytes are UTF-8, as the text's own declaration says, whereas reading the listing
        // delivers UTF-16.
        output->WriteFully(text.data(), text.size());
        output->Flush();
        output->Flush();
        output->Close();
    }

    EXPECT_TRUE(UnzipTestPasses(Path("set.zip")));
    auto after = EntryRecordsByName(Path("set.zip"));
    EXPECT_EQ(after.count("doc/gone.xml"), 0u);
    EXPECT_EQ(after.count("drop.txt"), 0u);
    // An empty folder is stored as an entry whose name ends in a slash.
    EXPECT_EQ(after.count("new/"), 1u);
    // Indexing after with a missing name inserts an empty record, so a lost entry shows up as a
    // mismatch under its name and not as an exception.
    for (const std::string name : {"keep.txt", "doc/stay.xml", "a&b.xml"})
        EXPECT_EQ(after[name], before.at(name)) << name;
    // The next read of the listing returns what was written.
    EXPECT_NE(Listing("set.zip").find("<Name>new</Name>"), std::string::npos);
}

// Text that does not parse, or parses as something else than a listing, would delete entries it
// never meant to: the archive stays as it was and the write fails.
TEST_F(ZipListingTest, AListingThatIsNotOneLeavesTheArchive)
{
    MakeArchive(Path("set.zip"), {{"a.txt", "a"}, {"b.txt", "b"}});
    const std::string before = FileBytes(Path("set.zip"));
    const std::string good = Listing("set.zip");
    const std::string cases[] = {
        good.substr(0, good.size() / 2),                        // cut short: not well-formed
        "<Entry type=\"Folder\"><Name></Name><Entry></Folder>", // mismatched tags
        "<other/>",                                             // another document
        "",
    };
    // The same archive serves all cases, because each of them must leave its bytes untouched.
    for (const std::string& text : cases)
    {
        EXPECT_EQ(ReasonOf([&] { WriteLocation(Path("set.zip") + "|zip", text); }), QoZipReasonMemberWrite)
            << text;
        EXPECT_EQ(FileBytes(Path("set.zip")), before) << text;
    }
    // The archive can still be read after all the refused writes.
    EXPECT_EQ(ReadLocation(Path("set.zip") + "|zip/b.txt"), "b");
}

// Entry names longer than 256 bytes, ASCII or not, stay whole when other entries are written: by a
// member save and by a listing written back.
TEST_F(ZipListingTest, LongNamesSurviveEveryRewrite)
{
    // The peers judge the archive; under CI they must be there.
    if (!PythonPeer::Available() || !ZipTest::HaveInfoZip())
    {
        if (std::getenv("CI") != nullptr)
            FAIL() << "python3, zip or unzip is missing under CI";
        GTEST_SKIP() << "python3, zip or unzip is missing";
    }
    // 5 + 291 + 4 = 300 bytes.
    const std::string ascii = "deep/" + std::string(291, 'x') + ".owl"; // 300 bytes
    std::string cyrillic = "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/"; // "папка/"
    for (int i = 0; i < 16; ++i)
        cyrillic +=
            "\xd0\xbe\xd0\xbd\xd1\x82\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xb3\xd0\xb8\xd1\x8f-"; // "онтология-"
    cyrillic += ".owl";
    // The folder takes 11 bytes, the 16 repetitions 19 each and the ending 4: 11 + 304 + 4 = 319.
    // That is only 170 characters, so this name passes 256 in bytes but not in characters.
    ASSERT_GT(cyrillic.size(), 300u);
    // The first pass replaces a.owl and must carry the long names along; the second writes the
    // listing back unchanged and must keep all three entries.
    const struct
    {
        const char* save;
        bool listing;
    } saves[] = {{"a member", false}, {"the listing", true}};
    for (const auto& save : saves)
    {
        SCOPED_TRACE(save.save);
        // Made anew for each pass, so the second does not start from what the first wrote.
        MakeArchive(Path("long.zip"), {{ascii, "<a/>"}, {cyrillic, "<c/>", false}, {"a.owl", "<old/>"}});
        const auto before = EntryRecordsByName(Path("long.zip"));
        const std::string listing = Listing("long.zip");
        // The listing names them whole.
        EXPECT_NE(listing.find("<Name>" + ascii.substr(5) + "</Name>"), std::string::npos);
        EXPECT_NE(listing.find("<Name>" + cyrillic.substr(cyrillic.find('/') + 1) + "</Name>"),
                  std::string::npos);
        if (save.listing)
            WriteLocation(Path("long.zip") + "|zip", listing);
        else
            WriteLocation(Path("long.zip") + "|zip/a.owl", "<new/>");

        EXPECT_TRUE(UnzipTestPasses(Path("long.zip")));
        auto after = EntryRecordsByName(Path("long.zip"));
        // A shortened name would appear under another key, which the comparison of the two records
        // below reveals. a.owl is left out there because the member save changes it.
        EXPECT_EQ(after.size(), 3u);
        for (const std::string& name : {ascii, cyrillic})
            EXPECT_EQ(after[name], before.at(name)) << name;
        EXPECT_EQ(PythonMember(Path("long.zip"), cyrillic), "<c/>");
        // Only the ASCII name is looked for in unzip's output; the Cyrillic one is checked through
        // Python.
        EXPECT_NE(ZipTest::Shell("unzip -l " + ZipTest::Quote(Path("long.zip"))).output.find(ascii),
                  std::string::npos);
        EXPECT_EQ(ReadLocation(Path("long.zip") + "|zip/" + ascii), "<a/>");
    }
}

TEST_F(ZipListingTest, NamesReadBackFromAWrittenListing)
{
    const struct
    {
        std::string text;
        // The names are expected in the set's order, which ignores case: a&b.xml stands before
        // X.XML. First case: an unnamed root adds no prefix, and the empty folder e becomes "e/".
        // Second: the folder without a Name is dropped together with in.xml, the type FILE counts
        // as File, and x.xml is a duplicate of X.XML, whose spelling came first. Third: the root's
        // name leads the path, and folders with content get no entry of their own.
        std::vector<std::string> names;
    } cases[] = {
        {R"(<Entry type="Folder"><Name/><Entry type="file"><Name>x.xml</Name></Entry>)"
         R"(<Entry type="Folder"><Name>e</Name></Entry></Entry>)",
         {"e/", "x.xml"}},
        {R"(<Entry type="Folder"><Name/><Entry type="Folder"><Date/><Entry type="File"><Name>in.xml</Name></Entry>)"
         R"(</Entry><Entry type="FILE"><Name>a&amp;b.xml</Name></Entry><Entry type="File"><Name>X.XML</Name></Entry>)"
         R"(<Entry type="File"><Name>x.xml</Name></Entry></Entry>)",
         {"a&b.xml", "X.XML"}},
        {R"(<Entry type="Folder"><Name>top</Name><Entry type="Folder"><Name>d</Name>)"
         R"(<Entry type="File"><Name>f.txt</Name></Entry></Entry></Entry>)",
         {"top/d/f.txt"}},
    };
    for (const auto& c : cases)
    {
        TempFolder::Write(Path("listing.xml"), c.text);
        QoXMLFileError error;
        std::unique_ptr<QoXMLData> document(
            LoadXMLDocumentFromLocation(QoString::FromUTF8(Path("listing.xml")).c_str(), 1, nullptr, error,
                                        QoIOAccessOptions(), QoIODecoderOptions()));
        ASSERT_NE(document, nullptr) << c.text;
        QoZip::NameSet names;
        // Starts with an empty prefix at the root element; the names found at every level are
        // gathered in the one set.
        CollectZipListingNames(QoString(), document->GetFirstChildElement(), names);
        std::vector<std::string> got;
        for (const QoString& name : names)
            got.push_back(name.ToUTF8String());
        EXPECT_EQ(got, c.names) << c.text;
    }
}

TEST_F(ZipListingTest, TheStoreReadsAListingAsADocument)
{
    MakeArchive(Path("set.zip"), {{"a.txt", "a"}});
    QoXMLFileStorage store(nullptr, nullptr, nullptr, nullptr);
    QoXMLFileError error;
    // Passes the listing's location as it would any other document's; the root element found must
    // be the listing's Entry.
    QoXMLData* document = store.LoadDocument(QoString::FromUTF8(Path("set.zip") + "|zip").c_str(), 1, error,
                                             nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
    const QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(QoString(root->GetName()).ToUTF8String(), "Entry");
}
} // namespace
} // namespace zipresolvertest
