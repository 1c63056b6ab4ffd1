// Archives made by Info-ZIP's zip and by Python's zipfile, read member by member and rewritten
// through QoZip; unzip and zipfile judge the results.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "io/zip/QoZip.h"
#include "tests/io/zip/ZipTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace QoZipPeerCases
{
using ZipTest::Quote;
using ZipTest::Shell;

// A tree of files zipped by Info-ZIP: stored and deflated members, a UTF-8 name, an empty folder,
// entry comments and an archive comment, and one member encrypted with a password.
class InfoZipArchive : public ::testing::Test
{
protected:
    // Each zip call after the first updates the same archive, so the order counts: the tree goes
    // in first, then one member is stored anew, one is added encrypted, and the comments come
    // last. A failed ASSERT here keeps the test body from running on a half-made archive.
    void SetUp() override
    {
        if (!ZipTest::HaveInfoZip() || !PythonPeer::Available())
            QO_SKIP_OR_FAIL_UNDER_CI() << "zip, unzip or python3 is not installed";
        const std::string src = folder / "src";
        std::filesystem::create_directories(src + "/docs/empty");
        std::filesystem::create_directories(src + "/docs/sub");
        std::string big;
        // Three thousand nearly equal lines are sure to shrink, so zip deflates this member; it
        // leaves a member stored when deflating gains nothing.
        for (int i = 0; i < 3000; ++i)
            big += "<item n=\"" + std::to_string(i) + "\">text</item>\n";
        TempFolder::Write(src + "/docs/big.xml", big);
        TempFolder::Write(src + "/docs/sub/small.owl", "<rdf:RDF/>");
        TempFolder::Write(src + "/docs/caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.xml", "<unicode/>");
        // The explicit length 5 is needed because the bytes begin with a zero: taken as a C string
        // the literal would give an empty file.
        TempFolder::Write(src + "/docs/raw.bin", std::string("\0\1\2\3\xff", 5));
        TempFolder::Write(src + "/secret.xml", "<secret/>");
        archive = folder / "made.zip";
        // Running zip inside the source folder makes the member names relative, 'docs/big.xml' and
        // not the path of the temporary folder.
        const std::string cd = "cd " + Quote(src) + " && ";
        ASSERT_EQ(Shell(cd + "zip -q -r -X " + Quote(archive) + " docs").status, 0);
        // Adding raw.bin a second time replaces its entry with a stored one, so the number of
        // entries does not grow.
        ASSERT_EQ(Shell(cd + "zip -q -0 " + Quote(archive) + " docs/raw.bin").status, 0);
        ASSERT_EQ(Shell(cd + "zip -q -P pw " + Quote(archive) + " secret.xml").status, 0);
        ASSERT_EQ(
            Shell(cd + "printf 'about big\\n.\\n' | zip -q -c " + Quote(archive) + " docs/big.xml").status,
            0);
        // zip reads the archive comment from its input up to a line that holds a single dot, which
        // printf supplies.
        ASSERT_EQ(Shell(cd + "printf 'the archive comment\\n.\\n' | zip -q -z " + Quote(archive)).status, 0);
        names = ZipTest::PythonNames(archive);
        // Three folders (docs, docs/empty, docs/sub), four files below docs and secret.xml make
        // eight names.
        ASSERT_GE(names.size(), 8u);
    }

    // What unzip -p gives for one member.
    std::string UnzipP(const std::string& name, const std::string& password = "")
    {
        // unzip takes a member argument as a wildcard pattern, so the pattern characters get a
        // backslash to stand for themselves: 'a[1].xml' is passed as 'a\[1\].xml'.
        std::string escaped;
        for (char c : name)
        {
            if (c == '[' || c == ']' || c == '*' || c == '?')
                escaped += '\\';
            escaped += c;
        }
        // The password goes into the command unquoted, so it must be free of characters that mean
        // something to the shell.
        const std::string pw = password.empty() ? "" : "-P " + password + " ";
        // The UTF-8 locale lets unzip match names beyond ASCII. Only the output is returned, so a
        // failing unzip shows as a mismatch with the expected bytes, not as an error of its own.
        return Shell("LC_ALL=C.UTF-8 unzip -p " + pw + Quote(archive) + " " + Quote(escaped)).output;
    }

    TempFolder folder;
    std::string archive;
    // Folders are listed with a trailing slash, by which CompareMembers leaves them out.
    std::vector<std::string> names;
};

// Python's zipfile: entries with their own extra fields, comments, dates and attributes,
// deflated and stored, with and without the UTF-8 flag.
std::string WritePythonArchive(const std::string& path)
{
    // The path travels as hex, so neither quoting nor encoding can alter it on its way into the
    // script. The extra field packs an id, the length 4 and four bytes, eight in all. Both dates
    // have even seconds, 6 and 58, because a zip entry keeps its time in steps of two seconds. The
    // name with an umlaut is what makes zipfile set the UTF-8 flag.
    PythonPeer::Run("import zipfile, struct\n"
                    "p = bytes.fromhex(lines[0]).decode()\n"
                    "with zipfile.ZipFile(p, 'w') as z:\n"
                    "    i = zipfile.ZipInfo('one.xml', (2001, 2, 3, 4, 5, 6))\n"
                    "    i.compress_type = zipfile.ZIP_DEFLATED\n"
                    "    i.comment = b'first entry'\n"
                    "    i.extra = struct.pack('<HH4s', 0xCAFE, 4, b'abcd')\n"
                    "    i.external_attr = 0o100644 << 16\n"
                    "    z.writestr(i, '<one>' + 'x' * 5000 + '</one>')\n"
                    "    i = zipfile.ZipInfo('d/\u00fcber.xml', (2010, 12, 31, 23, 59, 58))\n"
                    "    i.compress_type = zipfile.ZIP_STORED\n"
                    "    z.writestr(i, '<\u00fcber/>'.encode())\n"
                    "    z.writestr('d/empty/', b'')\n"
                    "    z.writestr('zero.txt', b'')\n"
                    "    z.comment = b'python made'\n",
                    {PythonPeer::HexBytes(path)});
    return path;
}

// Every member read through QoZip equals what the peer gives; returns the member count read.
template <class Peer>
size_t CompareMembers(const std::string& archive, const std::vector<std::string>& names, Peer peer,
                      const std::string& skip = "")
{
    QoZip zip;
    // ASSERT macros need a function that returns void, so a failed open is only recorded here and
    // the loop still runs.
    EXPECT_TRUE(zip.Open(U16(archive).c_str(), 0));
    size_t read = 0;
    for (const std::string& name : names)
    {
        // back() needs a name that is not empty. Folders and the skipped member are not counted
        // either, so the caller's expected number has to leave them out.
        if (name.back() == '/' || name == skip)
            continue;
        SCOPED_TRACE(name);
        bool ok = false;
        const std::string bytes = ZipTest::ReadMember(zip, U16(name), ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(bytes, peer(name));
        // Counted whether or not the bytes matched: the number proves that members were visited,
        // the expectations above that they were right.
        ++read;
    }
    return read;
}

// Rewrites archive through QoZip: every entry but member is copied raw and member is written anew
// with content. The result replaces the archive.
void ReplaceMember(const std::string& archive, const std::u16string& member, const std::string& content)
{
    // A failed ASSERT leaves only this function, not the calling test, whose later checks then run
    // on an archive that was not replaced.
    QoZip source;
    ASSERT_TRUE(source.Open(U16(archive).c_str(), 0));
    const std::string rewritten = archive + ".new";
    QoZip target;
    ASSERT_TRUE(target.Open(U16(rewritten).c_str(), 1));
    // Leaving the member out of the copy keeps it from being in the new archive twice. The raw
    // copy draws on source, which therefore stays open until target is finished.
    ASSERT_TRUE(target.CopyEntriesExcept(source, {QoString(member.c_str())})) << target.GetErrorCode();
    ASSERT_TRUE(target.OpenEntry(member.c_str()));
    ASSERT_TRUE(target.WriteEntry(content.data(), static_cast<unsigned>(content.size())));
    ASSERT_TRUE(target.CloseEntry());
    ASSERT_TRUE(target.Close());
    ASSERT_TRUE(source.Close());
    // The new file lies beside the old one, so the rename stays within one file system and puts
    // the result in place in a single step.
    ASSERT_EQ(rename(rewritten.c_str(), archive.c_str()), 0);
}

// The records of every entry but the ones named, in order.
std::vector<std::string> RecordsWithout(const std::string& archive, const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    // The order of the records is kept, so comparing two results also catches entries that changed
    // places.
    for (const std::string& record : ZipTest::PythonEntryRecords(archive))
    {
        bool named = false;
        for (const std::string& name : names)
        {
            // The space ends the name, so that only whole names match: 'a' is 61 in hex and would
            // otherwise also match 'ab', which is 6162.
            std::string hexName = PythonPeer::HexBytes(name) + " ";
            // The comparison is byte by byte, so the digits must agree in case. The cast to
            // unsigned char is needed because tolower is undefined for negative values.
            for (char& c : hexName)
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            named = named || record.compare(0, hexName.size(), hexName) == 0;
        }
        if (!named)
            kept.push_back(record);
    }
    return kept;
}

TEST_F(InfoZipArchive, MembersReadAsUnzipGivesThem)
{
    // With the eight names of SetUp four members are compared: big.xml, small.owl, raw.bin and the
    // one with the UTF-8 name. The count would expose a loop that skipped too much.
    EXPECT_EQ(CompareMembers(
                  archive, names, [&](const std::string& n) { return UnzipP(n); }, "secret.xml"),
              names.size() - 4); // less three folders and the encrypted member

    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(archive).c_str(), 0));
    QoZip::ZipInfo info;
    ASSERT_TRUE(zip.GetZipInfo(info));
    EXPECT_EQ(info.comment.View(), u"the archive comment");
    EXPECT_TRUE(info.containsEncrypted);
    // Asserted before the at() below, which would throw for a missing key and end the test without
    // a useful message.
    ASSERT_EQ(info.subfolders.count(QoString(u"docs")), 1u);
    const QoZip::ZipFolder& docs = *info.subfolders.at(QoString(u"docs"));
    EXPECT_EQ(docs.subfolders.count(QoString(u"empty")), 1u); // the empty folder is listed
    bool unicodeSeen = false;
    for (const QoZip::ZipFile& file : docs.files)
        unicodeSeen = unicodeSeen || file.name.View() == u"caf\u00e9 \u65e5\u672c.xml";
    EXPECT_TRUE(unicodeSeen);
}

TEST_F(InfoZipArchive, EncryptedMembersAreRefusedAndNamedSo)
{
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(archive).c_str(), 0));
    EXPECT_FALSE(zip.OpenEntry(u"secret.xml"));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorEncrypted);
    // The refused open still leaves secret.xml as the current entry, so a caller can ask
    // afterwards why it failed.
    EXPECT_TRUE(zip.IsCurrentEntryEncrypted());
    EXPECT_FALSE(zip.ExtractToFile(u"secret.xml", U16(folder / "secret.out").c_str()));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorEncrypted);
    bool ok = false;
    // A refusal must not spoil the open archive: the next plain member reads, and the encrypted
    // mark goes with the change of entry.
    ZipTest::ReadMember(zip, u"docs/sub/small.owl", ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(zip.IsCurrentEntryEncrypted());
}

TEST_F(InfoZipArchive, RewrittenArchiveKeepsEveryOtherEntry)
{
    const std::string unicode = "docs/caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.xml";
    // Both members to be rewritten are left out, since their data and their places change; the
    // other six entries must come through unaltered.
    const auto before = RecordsWithout(archive, {"docs/sub/small.owl", unicode});
    ReplaceMember(archive, u"docs/sub/small.owl", "<rdf:RDF>changed</rdf:RDF>");
    // The second rewrite takes as its source an archive that QoZip wrote itself, the first one had
    // Info-ZIP's.
    ReplaceMember(archive, u"docs/caf\u00e9 \u65e5\u672c.xml", "<unicode>changed</unicode>");

    // unzip -t unpacks every member and checks its CRC; without the password it could not test
    // secret.xml.
    const auto test = Shell("unzip -t -P pw " + Quote(archive) + " 2>&1");
    EXPECT_EQ(test.status, 0) << test.output;
    // The encrypted member still opens with its password; the UTF-8 name stays UTF-8.
    EXPECT_EQ(UnzipP("secret.xml", "pw"), "<secret/>");
    EXPECT_EQ(UnzipP("docs/sub/small.owl"), "<rdf:RDF>changed</rdf:RDF>");
    EXPECT_EQ(UnzipP("docs/caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.xml"), "<unicode>changed</unicode>");

    EXPECT_EQ(RecordsWithout(archive, {"docs/sub/small.owl", unicode}), before);

    // unzip -z prints more than the comment, such as the archive's name, so the text is searched
    // for and not compared whole.
    const std::string comment = Shell("unzip -z " + Quote(archive)).output;
    EXPECT_NE(comment.find("the archive comment"), std::string::npos) << comment;
}

TEST(QoZipPeerTest, PythonArchiveReadAndRewritten)
{
    if (!ZipTest::HaveInfoZip() || !PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "zip, unzip or python3 is not installed";
    TempFolder folder;
    const std::string archive = WritePythonArchive(folder / "py.zip");
    const auto names = ZipTest::PythonNames(archive);
    // The names are one.xml, the umlaut member, the folder d/empty/ and zero.txt.
    ASSERT_EQ(names.size(), 4u);
    // Member bytes come back as hex, so that printing them cannot change line ends or bytes that
    // are no valid text.
    auto pythonRead = [&](const std::string& name)
    {
        return PythonPeer::BytesFromHex(
            PythonPeer::Run("import zipfile\n"
                            "z = zipfile.ZipFile(bytes.fromhex(lines[0]).decode())\n"
                            "print(z.read(bytes.fromhex(lines[1]).decode()).hex())\n",
                            {PythonPeer::HexBytes(archive), PythonPeer::HexBytes(name)})
                .at(0));
    };
    // Only the folder d/empty/ drops out; zero.txt counts although it has no content.
    EXPECT_EQ(CompareMembers(archive, names, pythonRead), 3u);

    const auto before = RecordsWithout(archive, {"zero.txt"});
    ReplaceMember(archive, u"zero.txt", "now filled");
    EXPECT_EQ(RecordsWithout(archive, {"zero.txt"}), before);
    const auto test = Shell("unzip -t " + Quote(archive) + " 2>&1");
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_EQ(pythonRead("zero.txt"), "now filled");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the b and e of 'ber' would become part of it.
    EXPECT_EQ(pythonRead("d/\xc3\xbc"
                         "ber.xml"),
              "<\xc3\xbc"
              "ber/>");
}
} // namespace QoZipPeerCases
