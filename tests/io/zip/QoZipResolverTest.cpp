/*
 * Builds small archives in a temporary folder and reads or writes their members through location
 * strings of the form 'set.zip|zip/a.owl'. Outcomes are judged by the reason of the error, by the
 * archive's bytes or entry records taken before and after, and by unzip and Python as outside
 * readers. The records of opened archives and the resolver hook belong to the whole process, not
 * to one test, so pins are released again and tests that cripple or kill the writer do so in a
 * forked child.
 */
#include "io/zip/QoZipResolver.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/io/zip/QoZipResolverTestSupport.h"

// Members of archives as locations: reading as unzip does, writing that keeps every other entry as
// it was, nested archives, the failures that must leave the archive alone, sharing, and the copies
// that pins keep.

namespace zipresolvertest
{
namespace
{
// A handler that keeps the lines reported to it and counts archive updates.
class RecordingHandler : public QoIODefaultEventHandler
{
public:
    void BeginArchiveUpdate(const QoResourceIdentifier&) override { ++updatesBegun; }
    void EndArchiveUpdate(const QoResourceIdentifier&, bool success) override
    {
        // The conditional yields the counter itself, not its value, so the increment lands on one
        // of the two.
        ++(success ? updatesSucceeded : updatesFailed);
    }
    int updatesBegun = 0;
    int updatesSucceeded = 0;
    int updatesFailed = 0;
};

class ZipResolverTest : public ZipLayerTest
{
protected:
    // set.zip: stored and deflated members, comments, an extra field, a folder and a UTF-8 name.
    void MakeSet()
    {
        // The extra field of b.txt is an id, the length 4 in little-endian order and the four
        // bytes 'abcd'. Its size 8 is given because it contains a zero byte, and the literal is
        // split because 'abcd' would otherwise be read as more digits of the hex escape.
        MakeArchive(Path("set.zip"),
                    {{"a.owl", "<rdf:RDF/>\n", true, "first", ""},
                     {"b.txt", std::string(5000, 'b'), false, "",
                      std::string("\xfe\xca\x04\x00"
                                  "abcd",
                                  8)},
                     {"doc/", "", false},
                     {"doc/c.xml", "<c>\xc3\xa9</c>", true},
                     {"\xc3\xa9t\xc3\xa9.xml", "<e/>", true, "", ""}},
                    "global comment");
    }
    // Set("a.owl") gives the full path of set.zip followed by '|zip/a.owl'. The member is appended
    // as it is, so a test can also pass names that must be refused.
    std::string Set(const std::string& member) const { return Path("set.zip") + "|zip/" + member; }
};

TEST_F(ZipResolverTest, MembersReadAsUnzipGivesThem)
{
    QO_REQUIRE_ZIP_PEERS();
    // An archive of Info-ZIP's own: stored and deflated members, an empty folder, a UTF-8 name.
    const std::filesystem::path source = folder.Path() / "src";
    std::filesystem::create_directories(source / "empty");
    std::filesystem::create_directories(source / "sub");
    TempFolder::Write((source / "plain.txt").string(), "plain text\n");
    TempFolder::Write((source / "sub" / "big.xml").string(), std::string(100000, 'x') + "<a/>");
    TempFolder::Write((source / "\xc3\xbc.owl").string(), "<owl/>");
    // The archive is written outside the zipped folder, so it cannot take itself in. The second
    // call replaces the entry of plain.txt with a stored one.
    ASSERT_EQ(ZipTest::Shell("cd " + ZipTest::Quote(source.string()) +
                             " && zip -qr ../info.zip . && zip -q0 ../info.zip plain.txt")
                  .status,
              0);
    for (const std::string member : {"plain.txt", "sub/big.xml", "\xc3\xbc.owl"})
    {
        const std::string expected =
            ZipTest::Shell("unzip -p " + ZipTest::Quote(Path("info.zip")) + " " + ZipTest::Quote(member))
                .output;
        EXPECT_EQ(ReadLocation(Path("info.zip") + "|zip/" + member), expected) << member;
    }
}

TEST_F(ZipResolverTest, MissingMembersAndArchivesFailWithTheirReasons)
{
    MakeSet();
    TempFolder::Write(Path("text.zip"), "this is no archive");
    // The cases fail at different depths: the archive opens but lacks the member, the file is
    // there but is no archive, or there is no file. The last one shows that asking for the archive
    // itself, without a member, also requires a readable archive.
    const struct
    {
        std::string location;
        int32_t reason;
    } cases[] = {
        {Set("missing.owl"), QoZipReasonMemberNotFound},
        {Set("doc/missing.xml"), QoZipReasonMemberNotFound},
        {Path("text.zip") + "|zip/a.owl", QoZipReasonBadZip},
        {Path("nothere.zip") + "|zip/a.owl", 3}, // the local file's own "not found"
        {Path("text.zip") + "|zip", QoZipReasonBadZip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReasonOf([&] { ReadLocation(c.location); }), c.reason) << c.location;

    RecordingHandler handler;
    EXPECT_EQ(ReasonOf([&] { ReadLocation(Set("missing.owl"), &handler); }), QoZipReasonMemberNotFound);
    // The line names the member and the archive, and is filed under the location asked for.
    const auto* lines = handler.GetMessages(Location(Set("missing.owl")));
    ASSERT_NE(lines, nullptr);
    // Exactly one line: the failure must not be reported again by each layer it passes through.
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0]->GetMessageId(0), static_cast<uint32_t>(IDS_IO_ZIP_MEMBER_NOT_FOUND));
}

TEST_F(ZipResolverTest, ExistenceOfMembers)
{
    MakeSet();
    // 'A.OWL' is found although the entry is 'a.owl', so the existence check ignores case. The
    // archive itself, named without a member, counts as existing too.
    const struct
    {
        std::string location;
        bool exists;
    } cases[] = {{Set("a.owl"), true},
                 {Set("A.OWL"), true},
                 {Set("missing.owl"), false},
                 {Path("set.zip") + "|zip", true}};
    for (const auto& c : cases)
    {
        std::unique_ptr<QoIOQueries> queries(
            OpenIOQueries(Location(c.location), &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
        // Starting from the opposite of the expected answer exposes a call that reports success
        // without setting it.
        bool exists = !c.exists;
        ASSERT_TRUE(queries->Exists(exists)) << c.location;
        EXPECT_EQ(exists, c.exists) << c.location;
        uint64_t size = 0;
        // Members give no size through this interface; a caller has to be ready for the false.
        EXPECT_FALSE(queries->GetSize(size));
    }
}

// A member is as read-only as the archive file that holds it.
TEST_F(ZipResolverTest, AMemberIsReadOnlyWhenItsArchiveIs)
{
    MakeSet();
    // Writable comes first, then read-only. The queries object is made anew each round, so the
    // second answer cannot be one remembered from the first.
    for (const bool readOnly : {false, true})
    {
        std::filesystem::permissions(
            Path("set.zip"), readOnly
                                 ? std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                 : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::unique_ptr<QoIOQueries> queries(OpenIOQueries(
            Location(Set("doc/c.xml")), &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
        bool answer = !readOnly;
        ASSERT_TRUE(queries->IsReadOnly(answer));
        EXPECT_EQ(answer, readOnly);
    }
}

TEST_F(ZipResolverTest, WritingAMemberKeepsEveryOtherEntryAsItWas)
{
    QO_REQUIRE_ZIP_PEERS();
    MakeSet();
    auto before = EntryRecordsByName(Path("set.zip"));
    RecordingHandler handler;
    WriteLocation(Set("a.owl"), "<rdf:RDF>new</rdf:RDF>", &handler);

    EXPECT_TRUE(UnzipTestPasses(Path("set.zip")));
    auto after = EntryRecordsByName(Path("set.zip"));
    // The loop below walks the old names only, so an entry that was added would go unnoticed
    // without this check.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, record] : before)
    {
        if (name != "a.owl")
        {
            // operator[] gives an empty record for a name that has gone, which then fails the
            // comparison instead of throwing.
            EXPECT_EQ(after[name], record) << name;
        }
    }
    EXPECT_EQ(PythonMember(Path("set.zip"), "a.owl"), "<rdf:RDF>new</rdf:RDF>");
    // The new member comes last; the archive's comment stays.
    EXPECT_EQ(ZipTest::PythonNames(Path("set.zip")).back(), "a.owl");
    // The archive comment stands uncompressed in the file, so a plain search of its bytes finds
    // it.
    EXPECT_NE(FileBytes(Path("set.zip")).find("global comment"), std::string::npos);
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<rdf:RDF>new</rdf:RDF>");
    EXPECT_EQ(handler.updatesSucceeded, 1);
}

TEST_F(ZipResolverTest, WritingIntoAMissingArchiveCreatesIt)
{
    QO_REQUIRE_ZIP_PEERS();
    WriteLocation(Path("new.zip") + "|zip/dir/a.owl", "<a/>");
    EXPECT_TRUE(UnzipTestPasses(Path("new.zip")));
    // The one name shows that no separate entry is made for the folder 'dir/'.
    EXPECT_EQ(ZipTest::PythonNames(Path("new.zip")), std::vector<std::string>{"dir/a.owl"});
    EXPECT_EQ(PythonMember(Path("new.zip"), "dir/a.owl"), "<a/>");
}

// Only a missing archive starts empty: an archive that exists but cannot be read is never replaced
// by one that holds the new member alone.
TEST_F(ZipResolverTest, AnArchiveThatCannotBeReadIsNotReplacedByAWrite)
{
    MakeSet();
    // Half of a good archive has lost its end, where the central directory and the end record lie,
    // so it can no longer be listed although its first entries are intact.
    const std::string whole = FileBytes(Path("set.zip"));
    const struct
    {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"text.zip", "plain text, no archive"},
        {"cut.zip", whole.substr(0, whole.size() / 2)},
        {"folder.zip", ""}, // a folder of that name
    };
    for (const auto& c : cases)
    {
        if (c.name == "folder.zip")
            std::filesystem::create_directory(Path(c.name));
        else
            TempFolder::Write(Path(c.name), c.bytes);
        // The three cases fail for different reasons, so all that is asked is that the write
        // fails; what matters is the check of the file or folder after it.
        EXPECT_NE(ReasonOf([&] { WriteLocation(Path(c.name) + "|zip/a.owl", "<new/>"); }), 0) << c.name;
        if (c.name != "folder.zip")
        {
            EXPECT_EQ(FileBytes(Path(c.name)), c.bytes) << c.name;
        }
        else
        {
            EXPECT_TRUE(std::filesystem::is_directory(Path(c.name)));
        }
    }
}

// An archive whose location refuses reading (as a server or a locked file would) is neither
// replaced nor created by a member write.
TEST_F(ZipResolverTest, AnArchiveThatRefusesReadingIsNotReplaced)
{
    // Static because the hook is a plain function pointer, and a lambda that becomes one cannot
    // capture. The null check keeps a repeated run from installing the hook on top of itself,
    // where behind would lead back to the hook and recurse without end. The hook stays in place
    // for the rest of the process.
    static QoIOResolverHook behind = nullptr;
    if (behind == nullptr)
        behind = SetIOResolver(
            [](const QoResourceIdentifier& location, QoIOEventHandler* handler,
               const QoIOAccessOptions& options, int32_t kind) -> void*
            {
                struct RefusingInput : QoIOInput
                {
                    using QoIOInput::QoIOInput;
                    // The refusal comes from Open with reason 4, which differs from the 3 of a
                    // missing file; that difference is what must keep the write from starting an
                    // empty archive.
                    void Open() override { throw QoIOError(QoIOError::KindOpenInput, location, 4, nullptr); }
                    void Close() override {}
                    uint32_t Read(void*, uint32_t) override { return 0; }
                };
                QoString path;
                location.GetFilePath(path);
                // Only input requests for a path ending in 'locked.zip' are refused. Output
                // requests go on to the resolver behind, so nothing but the failed read protects
                // the file.
                if (kind == QoIORequestInput && (location.GetKindFlags() & 3) == 0 &&
                    path.View().ends_with(u"locked.zip"))
                    return static_cast<QoIOInput*>(new RefusingInput(handler, location));
                return behind(location, handler, options, kind);
            });
    MakeSet();
    std::filesystem::copy_file(Path("set.zip"), Path("locked.zip"));
    const std::string before = FileBytes(Path("locked.zip"));
    // The reason of the refused read reaches the caller unchanged, both for a member of the
    // archive and, below, for one in an archive nested in it.
    EXPECT_EQ(ReasonOf([&] { WriteLocation(Path("locked.zip") + "|zip/a.owl", "<new/>"); }), 4);
    EXPECT_EQ(ReasonOf([&] { WriteLocation(Path("locked.zip") + "|zip/in.zip|zip/a.owl", "<new/>"); }), 4);
    EXPECT_EQ(FileBytes(Path("locked.zip")), before);
}

TEST_F(ZipResolverTest, NestedArchivesReadAndWriteThroughEveryLevel)
{
    QO_REQUIRE_ZIP_PEERS();
    MakeArchive(Path("in.zip"),
                {{"a.owl", "<inner/>"}, {"keep.txt", std::string(3000, 'k'), false, "c", ""}});
    // The entries before and after in.zip show whether neighbours on both sides survive when the
    // nested archive is replaced.
    MakeArchive(Path("o.zip"),
                {{"first.txt", "1"}, {"in.zip", FileBytes(Path("in.zip")), false}, {"last.txt", "2"}});
    const std::string member = Path("o.zip") + "|zip/in.zip|zip/a.owl";
    EXPECT_EQ(ReadLocation(member), "<inner/>");

    const auto outerBefore = EntryRecordsByName(Path("o.zip"));
    const auto innerBefore = EntryRecordsByName(Path("in.zip"));
    RecordingHandler handler;
    // Writing the inner member makes a new in.zip, which in turn becomes a new member of o.zip.
    WriteLocation(member, "<changed/>", &handler);
    EXPECT_EQ(handler.updatesSucceeded, 1); // the outer archive is written back once

    EXPECT_TRUE(UnzipTestPasses(Path("o.zip")));
    auto outerAfter = EntryRecordsByName(Path("o.zip"));
    EXPECT_EQ(outerAfter["first.txt"], outerBefore.at("first.txt"));
    EXPECT_EQ(outerAfter["last.txt"], outerBefore.at("last.txt"));
    // The inner archive is unpacked to a file of its own, because unzip and the record reader work
    // on files and not on nested members.
    TempFolder::Write(Path("in2.zip"), PythonMember(Path("o.zip"), "in.zip"));
    EXPECT_TRUE(UnzipTestPasses(Path("in2.zip")));
    auto innerAfter = EntryRecordsByName(Path("in2.zip"));
    EXPECT_EQ(innerAfter["keep.txt"], innerBefore.at("keep.txt"));
    EXPECT_EQ(PythonMember(Path("in2.zip"), "a.owl"), "<changed/>");
    EXPECT_EQ(ReadLocation(member), "<changed/>");

    // A nested archive that is not there yet is made when a member is written into it.
    WriteLocation(Path("o.zip") + "|zip/new.zip|zip/x.xml", "<x/>");
    // The new nested archive is fetched from o.zip by Python, so the check does not rest on the
    // resolver that wrote it.
    TempFolder::Write(Path("new.zip"), PythonMember(Path("o.zip"), "new.zip"));
    EXPECT_EQ(PythonMember(Path("new.zip"), "x.xml"), "<x/>");
}

TEST_F(ZipResolverTest, ANestedArchiveThatCannotBeReadFailsTheWriteAndStays)
{
    QO_REQUIRE_ZIP_PEERS();
    // The outer archive is sound and only its member is not one, so the failure has to come from
    // the second level.
    MakeArchive(Path("o.zip"), {{"in.zip", "not an archive at all", false}, {"k.txt", "k"}});
    const std::string before = FileBytes(Path("o.zip"));
    // A nested member that exists but is no archive must not be treated like a missing one, which
    // would be replaced by a new archive.
    EXPECT_EQ(ReasonOf([&] { WriteLocation(Path("o.zip") + "|zip/in.zip|zip/a.owl", "<a/>"); }),
              QoZipReasonBadZip);
    EXPECT_EQ(FileBytes(Path("o.zip")), before);
    EXPECT_EQ(ReasonOf([&] { ReadLocation(Path("o.zip") + "|zip/in.zip|zip/a.owl"); }), QoZipReasonBadZip);
}

// An archive inside an archive whose entry declares more than may ever be unpacked: reading and
// writing end with the member read error before anything is unpacked.
TEST_F(ZipResolverTest, NestedBombsEndWithTheMemberReadError)
{
    QO_REQUIRE_ZIP_PEERS();
    MakeArchive(Path("in.zip"), {{"a.owl", "<a/>"}});
    // The script below patches the field of the unpacked size, 22 bytes into a local header and 24
    // into a central directory entry. 3 << 30 is 3221225472, which still fits the four unsigned
    // bytes of the field.
    MakeArchive(Path("o.zip"), {{"in.zip", FileBytes(Path("in.zip")), true}});
    // Declare 3 GB for in.zip in the local header and the central directory.
    PythonPeer::Run("import struct\n"
                    "p = bytes.fromhex(lines[0]).decode()\n"
                    "b = bytearray(open(p, 'rb').read())\n"
                    "for sig, at in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                    "    i = b.find(sig)\n"
                    "    b[i + at:i + at + 4] = struct.pack('<I', 3 << 30)\n"
                    "open(p, 'wb').write(b)\n"
                    "print('ok')\n",
                    {PythonPeer::HexBytes(Path("o.zip"))});
    // Taken after the patch, so the failed write is held to the bytes of the altered archive.
    const std::string before = FileBytes(Path("o.zip"));
    EXPECT_EQ(ReasonOf([&] { ReadLocation(Path("o.zip") + "|zip/in.zip|zip/a.owl"); }),
              QoZipReasonMemberRead);
    EXPECT_EQ(ReasonOf([&] { WriteLocation(Path("o.zip") + "|zip/in.zip|zip/a.owl", "<b/>"); }),
              QoZipReasonMemberRead);
    EXPECT_EQ(FileBytes(Path("o.zip")), before);
}

// Archives nested deeper than any real use are not unpacked level after level.
TEST_F(ZipResolverTest, NestingHasADepthLimit)
{
    QO_REQUIRE_ZIP_PEERS();
    // The loop builds from the inside out. With a limit of N, the first round packs x.txt into
    // what becomes l(N+1).zip, each further round wraps the last result, and round 0 gives o.zip
    // with l1.zip inside.
    PythonPeer::Run("import io, zipfile\n"
                    "data, name = b'deep', 'x.txt'\n"
                    "for level in range(int(lines[1]), -1, -1):\n"
                    "    buffer = io.BytesIO()\n"
                    "    with zipfile.ZipFile(buffer, 'w') as z:\n"
                    "        z.writestr(name, data)\n"
                    "    data, name = buffer.getvalue(), 'l%d.zip' % level\n"
                    "open(bytes.fromhex(lines[0]).decode(), 'wb').write(data)\n"
                    "print('ok')\n",
                    {PythonPeer::HexBytes(Path("o.zip")), std::to_string(QoZipLimits::kMaxNestingDepth + 1)});
    // nested(2) gives 'o.zip|zip/l1.zip|zip/l2.zip|zip/', ready for a member name to be added.
    auto nested = [&](int levels)
    {
        std::string location = Path("o.zip") + "|zip/";
        for (int level = 1; level <= levels; ++level)
            location += "l" + std::to_string(level) + ".zip|zip/";
        return location;
    };
    // At the limit the innermost archive can still be read as a plain member; its first two bytes,
    // 'PK', show that the right data came back.
    EXPECT_EQ(ReadLocation(nested(QoZipLimits::kMaxNestingDepth) + "l" +
                           std::to_string(QoZipLimits::kMaxNestingDepth + 1) + ".zip")
                  .substr(0, 2),
              "PK");
    // One level more means opening that innermost archive too, and this is refused although x.txt
    // is really there.
    EXPECT_EQ(ReasonOf([&] { ReadLocation(nested(QoZipLimits::kMaxNestingDepth + 1) + "x.txt"); }),
              QoZipReasonMemberRead);
}

TEST_F(ZipResolverTest, NamesThatClimbOutAreNeverOpenedOrWritten)
{
    QO_REQUIRE_ZIP_PEERS();
    // The archive does hold an entry named '../evil.txt', so a refused read cannot be mistaken for
    // a member that was not found.
    MakeArchive(Path("set.zip"), {{"a.owl", "<a/>"}, {"../evil.txt", "evil"}});
    const std::string before = FileBytes(Path("set.zip"));
    // In a file URL escapes are decoded; in a path a '%' is itself.
    const std::string url = "file://" + Path("set.zip") + "|zip/";
    // Decoded, the URLs ask for '../evil.txt' twice, 'd/../../evil.txt' and '\..\evil.txt'; the
    // plain paths try a leading slash, a leading backslash and a drive letter. A check made before
    // decoding would let the first four through.
    for (const std::string& location :
         {url + "%2E%2E/evil.txt", url + "..%2Fevil.txt", url + "d/%2E%2E/%2E%2E/evil.txt",
          url + "%5C..%5Cevil.txt", Set("/evil.txt"), Set("\\evil.txt"), Set("C:/evil.txt")})
    {
        EXPECT_EQ(ReasonOf([&] { WriteLocation(location, "bad"); }), QoZipReasonMemberWrite) << location;
        EXPECT_EQ(ReasonOf([&] { ReadLocation(location); }), QoZipReasonMemberRead) << location;
    }
    EXPECT_EQ(FileBytes(Path("set.zip")), before);
    // This is where '../evil.txt' would land if it were resolved against the folder of the
    // archive.
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "evil.txt"));
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<a/>");
}

TEST_F(ZipResolverTest, ReadersAndWritersOfOneArchiveExcludeEachOther)
{
    MakeSet();
    RecordingHandler handler;
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(Set("b.txt")), &handler, QoIOAccessOptions()));
    input->Open();
    // The open reader is on b.txt and the write goes to a.owl: the exclusion holds for the whole
    // archive, not for single members.
    EXPECT_EQ(ReasonOf([&] { WriteLocation(Set("a.owl"), "x", &handler); }), QoZipReasonWriteSharing);
    const auto* lines = handler.GetMessages(Location(Set("a.owl")));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->back()->GetMessageId(0), static_cast<uint32_t>(IDS_IO_ZIP_WRITE_SHARING_ERROR));
    input->Close();

    // Works only because the reader was closed above; now the open writer keeps readers out in the
    // same way.
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(Set("a.owl")), &handler, QoIOAccessOptions()));
    output->Open();
    EXPECT_EQ(ReasonOf([&] { ReadLocation(Set("b.txt")); }), QoZipReasonReadSharing);
    // Closed without a commit: the archive stays and readers get in again.
    const std::string before = FileBytes(Path("set.zip"));
    // The bytes go to the member's output, but without a commit Close drops them and writes
    // nothing back to the archive.
    output->Write("abandoned", 9);
    output->Close();
    EXPECT_EQ(FileBytes(Path("set.zip")), before);
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<rdf:RDF/>\n");
}

// A write that fails midway (here the file-size limit of the process) fails the save and leaves the
// archive as it was.
TEST_F(ZipResolverTest, AFailedMemberWriteFailsTheSave)
{
    QO_REQUIRE_ZIP_PEERS();
    MakeSet();
    const std::string before = FileBytes(Path("set.zip"));
    // The limit applies to a whole process, and a lowered hard limit cannot be raised again
    // without privileges, so it is set in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default the signal would kill the child at the limit; ignored, the write fails with
        // an error that the save has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string big;
        // The numbers jump about (i = 126 gives 997794, i = 127 gives 5710), so 4 MB of them
        // cannot be deflated below the limit of 64 KB. The unsigned factor makes an overflow of
        // the product wrap in a defined way.
        for (int i = 0; big.size() < 4 * 1024 * 1024; ++i)
            big += std::to_string(i * 7919u % 1000003u);
        // The verdict travels in the exit status, since expectations recorded in the child would
        // never reach the parent. _exit runs no destructors, so the child does not clean up the
        // fixture's folder while the parent still needs it.
        const int32_t reason = ReasonOf([&] { WriteLocation(Set("a.owl"), big); });
        ::_exit(reason == QoZipReasonMemberWrite || reason == QoZipReasonInternalFile ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status below has a meaning only if the child ended by itself and was not killed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileBytes(Path("set.zip")), before);
}

// While the archive is pinned its copy serves every read; a write-back that fails puts the copy
// back as it was, so the cached member is the old one.
TEST_F(ZipResolverTest, PinnedCopiesServeReadsAndSurviveAFailedWriteBack)
{
    MakeSet();
    const QoResourceIdentifier member = Location(Set("a.owl"));
    // The pin names a member but holds its archive, so the copy outlives the streams that read
    // from it.
    PinZipArchive(member);
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<rdf:RDF/>\n");
    MakeArchive(Path("set.zip"), {{"a.owl", "<changed on disk/>"}});
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<rdf:RDF/>\n"); // the cached copy
    QoIOAccessOptions reload;
    // Reload drops the pinned copy in favour of the file on disk, and the new content then becomes
    // the copy that later reads get.
    reload.reload = 1;
    EXPECT_EQ(ReadLocation(Set("a.owl"), nullptr, reload), "<changed on disk/>");

    // The archive's folder goes away: the write-back fails and the copy stays as it was.
    std::filesystem::rename(folder.Path(), folder.Path().string() + ".away");
    EXPECT_NE(ReasonOf([&] { WriteLocation(Set("a.owl"), "<lost/>"); }), 0);
    // The folder returns before the read, so what the next line checks is which content the copy
    // holds and not whether the file can be reached.
    std::filesystem::rename(folder.Path().string() + ".away", folder.Path());
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<changed on disk/>");

    // Closing the copies makes the next read fetch the archive again.
    MakeArchive(Path("set.zip"), {{"a.owl", "<third/>"}});
    CloseZipArchiveCopies(member, false);
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<third/>");
    UnpinZipArchive(member);
    // Records are filed under the archive's location, so the member part is cut off before the
    // lookup. Finding none shows that the single pin was the last thing to hold the record.
    QoResourceIdentifier key = member;
    key.RemoveLastArchivePath();
    EXPECT_EQ(QoXMLFileIOZipInfoRecord::Find(key), nullptr);
}

TEST_F(ZipResolverTest, WithoutAPinTheCopyGoesWithTheLastStream)
{
    MakeSet();
    // Reading to the end closes the only stream, and with no pin the copy goes too. The next read
    // therefore sees the new file without asking for a reload.
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<rdf:RDF/>\n");
    MakeArchive(Path("set.zip"), {{"a.owl", "<changed/>"}});
    EXPECT_EQ(ReadLocation(Set("a.owl")), "<changed/>");
}

TEST_F(ZipResolverTest, MovingAPinFollowsTheDocument)
{
    MakeSet();
    MakeArchive(Path("other.zip"), {{"x.owl", "<x/>"}});
    const QoResourceIdentifier inSet = Location(Set("a.owl"));
    const QoResourceIdentifier inOther = Location(Path("other.zip") + "|zip/x.owl");
    // Both keys begin as copies of the member locations and are cut down to their archives, the
    // form under which Find looks records up.
    QoResourceIdentifier setKey = inSet, otherKey = inOther;
    setKey.RemoveLastArchivePath();
    otherKey.RemoveLastArchivePath();

    PinZipArchive(inSet);
    MoveZipArchivePin(inSet, inOther); // no record of other.zip yet: set.zip's record is rebased
    EXPECT_EQ(QoXMLFileIOZipInfoRecord::Find(setKey), nullptr);
    ASSERT_NE(QoXMLFileIOZipInfoRecord::Find(otherKey), nullptr);
    // The moved record must serve the content of other.zip, not what belonged to set.zip under its
    // former key.
    EXPECT_EQ(ReadLocation(Path("other.zip") + "|zip/x.owl"), "<x/>");

    const QoResourceIdentifier plain = Location(Path("plain.owl"));
    MoveZipArchivePin(inOther, plain); // out of every archive: unpinned
    EXPECT_EQ(QoXMLFileIOZipInfoRecord::Find(otherKey), nullptr);
    MoveZipArchivePin(plain, inSet); // into an archive: pinned
    // The record exists as soon as the pin is set, before any member has been read.
    EXPECT_NE(QoXMLFileIOZipInfoRecord::Find(setKey), nullptr);
    UnpinZipArchive(inSet);
    EXPECT_EQ(QoXMLFileIOZipInfoRecord::Find(setKey), nullptr);
}

// A save killed midway, in the write-back of the archive, leaves the archive as it was.
TEST_F(ZipResolverTest, ASaveKilledMidwayLeavesTheArchive)
{
    QO_REQUIRE_ZIP_PEERS();
    MakeSet();
    std::string big;
    for (int i = 0; big.size() < 2 * 1024 * 1024; ++i)
        big += std::to_string(i * 7919u % 1000003u);
    // The large member makes the write-back take several blocks, so that it can be stopped
    // partway; with a tiny archive it might end before the stall.
    WriteLocation(Set("big.txt"), big);
    const std::string before = FileBytes(Path("set.zip"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The write-back stops after its first block and tells the parent, which kills it.
        static int signalTo = ready[1];
        // Static for the captureless lambda below. The hook is installed after the fork, so the
        // parent's resolver stays as it was.
        static QoIOResolverHook behind = nullptr;
        struct StallingOutput : QoIOOutput
        {
            explicit StallingOutput(QoIOOutput* inner)
                : QoIOOutput(inner->GetHandler(), inner->GetLocation()), inner(inner)
            {
            }
            void Open() override { inner->Open(); }
            void Close() override { inner->Close(); }
            void Flush() override { inner->Flush(); }
            uint32_t Write(const void* data, uint32_t count) override
            {
                const uint32_t written = inner->Write(data, count);
                // The second block is passed on before the stall, so the child is caught with part
                // of the new archive written and the rest still to come.
                if (++writes == 2)
                {
                    (void)!::write(signalTo, "x", 1);
                    // pause returns after a handled signal, hence the loop; the child leaves it
                    // only by being killed.
                    for (;;)
                        ::pause();
                }
                return written;
            }
            std::unique_ptr<QoIOOutput> inner;
            int writes = 0;
        };
        behind = SetIOResolver(
            [](const QoResourceIdentifier& location, QoIOEventHandler* handler,
               const QoIOAccessOptions& options, int32_t kind) -> void*
            {
                // The real output is made first and then wrapped. A null result is handed back as
                // it is, and so are inputs and other kinds.
                void* made = behind(location, handler, options, kind);
                if (kind == QoIORequestOutput && made && (location.GetKindFlags() & 3) == 0)
                    return static_cast<QoIOOutput*>(new StallingOutput(static_cast<QoIOOutput*>(made)));
                return made;
            });
        // Not meant to return. If the write-back never stalled, the exit below would end the child
        // without a byte sent to the parent.
        WriteLocation(Set("a.owl"), "<killed/>");
        ::_exit(3);
    }
    ::close(ready[1]);
    char signal = 0;
    // Blocks until the child has stalled. As the parent has closed its own writing end, a child
    // that exits early ends the pipe, and read gives 0 and fails the check instead of hanging.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGKILL cannot be caught, so no cleanup ran in the child; the archive has to be whole
    // without any help from the killed process.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(FileBytes(Path("set.zip")), before);
    EXPECT_TRUE(UnzipTestPasses(Path("set.zip")));
    EXPECT_EQ(PythonMember(Path("set.zip"), "a.owl"), "<rdf:RDF/>\n");
}
} // namespace
} // namespace zipresolvertest
