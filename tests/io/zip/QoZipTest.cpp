/*
 * Runs QoZip against real files in a temporary folder and checks results by reading them back
 * through QoZip, through Python's zipfile or as raw bytes. WriteArchive builds the input archives
 * for several tests, ChunkProvider feeds Add, and StringReceiver collects what Extract delivers.
 * Open takes a mode: 0 reads, 1 writes a new archive, 2 adds to one that may exist. A written
 * archive has to be closed before its file is examined, and GetErrorCode is read right after the
 * call that failed, before another call on the same object.
 */
#include "io/zip/QoZip.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/io/zip/ZipTestSupport.h"
#include "tests/support/TempFolder.h"

namespace QoZipUnitCases
{
// An archive written through QoZip: name and bytes of each entry, deflated.
void WriteArchive(const std::string& path, const std::vector<std::pair<std::u16string, std::string>>& entries)
{
    // ASSERT_TRUE returns from this helper alone, so after a failure here the calling test still
    // runs on, with no finished archive at path.
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 1));
    for (const auto& [name, bytes] : entries)
    {
        ASSERT_TRUE(zip.OpenEntry(name.c_str()));
        // Folder entries such as "dir/" and empty files come through here with a count of 0, which
        // has to succeed like any other write.
        ASSERT_TRUE(zip.WriteEntry(bytes.data(), static_cast<unsigned>(bytes.size())));
        ASSERT_TRUE(zip.CloseEntry());
    }
    ASSERT_TRUE(zip.Close());
}

// Sends fixed chunks; a negative count where asked.
class ChunkProvider : public QoZip::TDataProvider
{
public:
    // With failAtEnd the chunks are still delivered first, so a consumer has already taken data
    // when the failure arrives.
    explicit ChunkProvider(std::vector<std::string> chunks, bool failAtEnd = false)
        : m_chunks(std::move(chunks)), m_failAtEnd(failAtEnd)
    {
    }
    // Hands out one chunk a call and then reports the end with a null pointer and a count of 0, or
    // -1 when a failure was asked for. {"one ", "two"} gives counts 4, 3 and 0. An empty string
    // among the chunks would also give 0, so it could not be told from the end by its count.
    Chunk GetData() override
    {
        if (m_next < m_chunks.size())
        {
            // The returned pointer leads into m_chunks, which does not change after construction,
            // so it stays good for as long as the provider lives.
            const std::string& c = m_chunks[m_next++];
            return {c.data(), static_cast<int32_t>(c.size())};
        }
        return {nullptr, m_failAtEnd ? -1 : 0};
    }

private:
    std::vector<std::string> m_chunks;
    size_t m_next = 0;
    bool m_failAtEnd;
};

// Gathers a member in bytes through a buffer of 100 bytes, so a longer member has to arrive in
// several Write calls. Finish is counted rather than flagged, which lets a test see that it ran
// exactly once.
class StringReceiver : public QoZip::TDataReceiver
{
public:
    unsigned GetBufferSize(unsigned) override { return sizeof m_buffer; }
    void* GetBuffer() override { return m_buffer; }
    bool Write(unsigned count) override
    {
        // The bytes are already in m_buffer when Write is called. count must not exceed the 100
        // that GetBufferSize reports, since append reads that many bytes from the buffer.
        bytes.append(m_buffer, count);
        return true;
    }
    void Finish() override { ++finished; }
    std::string bytes;
    int finished = 0;

private:
    char m_buffer[100];
};

TEST(QoZipTest, EmptyFilesOpenAsEmptyArchives)
{
    TempFolder folder;
    // The end-of-central-directory record of a zip without entries or comment: a signature of 4
    // bytes and 18 zero bytes, 22 in all. The loop runs once with a file of 0 bytes and once with
    // this record alone.
    const std::string kEmptyEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    for (const std::string& content : {std::string(), kEmptyEnd})
    {
        SCOPED_TRACE(content.size());
        const std::string path = folder / "empty.zip";
        TempFolder::Write(path, content);
        QoZip zip;
        ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
        EXPECT_TRUE(zip.IsOpen());
        EXPECT_TRUE(zip.IsEmptyArchive());
        QoZip::ZipInfo info;
        // A value other than 0 beforehand shows that GetZipInfo sets the count itself instead of
        // leaving the caller's number.
        info.fileCount = 7;
        EXPECT_TRUE(zip.GetZipInfo(info));
        EXPECT_EQ(info.fileCount, 0u);
        EXPECT_TRUE(info.files.empty() && info.subfolders.empty());
        StringReceiver receiver;
        EXPECT_FALSE(zip.Extract(u"a.xml", receiver));
        EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorNoEntry);
        EXPECT_TRUE(zip.Close());

        // Adding to an empty archive starts a new one.
        QoZip writer;
        ASSERT_TRUE(writer.Open(U16(path).c_str(), 2));
        // The mode asked for was 2, yet GetMode reports 1: with nothing to keep, the writer works
        // as if a new archive had been requested.
        EXPECT_EQ(writer.GetMode(), 1);
        ASSERT_TRUE(writer.OpenEntry(u"n.txt"));
        ASSERT_TRUE(writer.WriteEntry("new", 3));
        ASSERT_TRUE(writer.CloseEntry());
        ASSERT_TRUE(writer.Close());
        QoZip reader;
        ASSERT_TRUE(reader.Open(U16(path).c_str(), 0));
        bool ok = false;
        EXPECT_EQ(ZipTest::ReadMember(reader, u"n.txt", ok), "new");
        EXPECT_TRUE(ok);
    }
}

TEST(QoZipTest, OpenFailuresTellWhatTheFileIs)
{
    TempFolder folder;
    TempFolder::Write(folder / "text.zip", "just some text, no archive");
    // The file begins with the signature of a local entry header, so it counts as a zip that
    // cannot be opened and not as some other kind of file. That is why its expected errors differ
    // from those of text.zip.
    TempFolder::Write(folder / "broken.zip", "PK\x03\x04 then nothing useful");
    // missing.zip is tried for reading only, because adding to a file that does not exist succeeds
    // and starts a new archive.
    struct Case
    {
        std::string file;
        int32_t mode;
        int32_t error;
    } cases[] = {
        {"text.zip", 0, QoZip::kErrorNotZip},      {"broken.zip", 0, QoZip::kErrorOpenRead},
        {"missing.zip", 0, QoZip::kErrorOpenRead}, {"text.zip", 2, QoZip::kErrorNotZip},
        {"broken.zip", 2, QoZip::kErrorOpenWrite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file + " mode " + std::to_string(c.mode));
        QoZip zip;
        EXPECT_FALSE(zip.Open(U16(folder / c.file).c_str(), c.mode));
        EXPECT_EQ(zip.GetErrorCode(), c.error);
        EXPECT_FALSE(zip.IsOpen());
    }
    // A failed writer leaves neither the file changed nor a temporary file behind.
    EXPECT_EQ(TempFolder::Read(folder / "text.zip"), "just some text, no archive");
    // The list also shows that the failed read of missing.zip did not create that file.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"broken.zip", "text.zip"}));
}

// Adding to an archive that exists but cannot be read fails the open: the archive is never replaced
// by one that holds the new entries alone. The adding runs in a child without the right to read the
// file (as nobody when the tests run as root, since root reads every file).
TEST(QoZipTest, AnArchiveThatCannotBeReadIsNeverReplaced)
{
    TempFolder folder;
    const std::string path = folder / "locked.zip";
    WriteArchive(path, {{u"a.xml", "<a/>"}, {u"b.xml", "<b/>"}});
    const std::string original = TempFolder::Read(path);
    // The folder takes new files from anyone, as a shared folder would; the archive is readable by
    // nobody but its owner (and, not being root, not even by the owner).
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    // Run as root, the child becomes nobody, and mode 0600 shuts it out because root owns the
    // file. Run as another user, the child keeps that user, so 0200 has to take the read right
    // from the owner too.
    ASSERT_EQ(chmod(path.c_str(), ::geteuid() == 0 ? 0600 : 0200), 0);
    // The lookup is done before the fork so that a missing user fails an assertion in the parent.
    // The child has only its exit status to report with.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(::geteuid() != 0 || nobody != nullptr) << "no user to drop to";

    // The child leaves through _exit on every path, so it does not run the rest of the test
    // program or its exit handlers. Its status tells what happened: 0 is the expected refusal, 1
    // an open that succeeded, 2 a wrong error or an archive left open, 3 a failed change of user,
    // 4 a file that was readable.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group has to change first: once setuid has given up root, the process no longer has
        // the right to call setgid for another group.
        if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(3);
        // access judges by the real user id, which setuid changes together with the effective one
        // when root calls it.
        if (::access(path.c_str(), R_OK) == 0)
            ::_exit(4); // the file is readable after all: nothing would be shown
        QoZip zip;
        if (zip.Open(U16(path).c_str(), 2))
        {
            // What the caller does next: the archive would hold n.xml alone.
            zip.OpenEntry(u"n.xml");
            zip.WriteEntry("n", 1);
            zip.CloseEntry();
            zip.Close();
            ::_exit(1);
        }
        ::_exit(zip.GetErrorCode() == QoZip::kErrorOpenWrite && !zip.IsOpen() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Gives the read right back to the owner, without which the comparison below could not read
    // the file when the tests do not run as root.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(TempFolder::Read(path), original);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"locked.zip"});
    // A missing archive still starts empty.
    QoZip fresh;
    ASSERT_TRUE(fresh.Open(U16(folder / "new.zip").c_str(), 2));
    EXPECT_EQ(fresh.GetMode(), 1);
    EXPECT_TRUE(fresh.Close());
}

TEST(QoZipTest, NamesOfExtractAndOpenEntry)
{
    TempFolder folder;
    const std::string path = folder / "names.zip";
    WriteArchive(path, {{u"a/b.xml", "<b/>"}, {u"caf\u00e9.xml", "<c/>"}, {u"Mixed/Case.XML", "<m/>"}});
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    StringReceiver receiver;
    // The entry was stored as "a/b.xml"; a backslash in the requested name finds it all the same.
    EXPECT_TRUE(zip.Extract(u"a\\b.xml", receiver));
    EXPECT_EQ(receiver.bytes, "<b/>");
    EXPECT_EQ(receiver.finished, 1);

    // Extract takes ASCII names only; OpenEntry takes any name as UTF-8.
    StringReceiver refused;
    // The entry exists in the archive, so the refusal comes from the name itself, and the error is
    // kErrorBadName rather than kErrorNoEntry.
    EXPECT_FALSE(zip.Extract(u"caf\u00e9.xml", refused));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorBadName);
    bool ok = false;
    EXPECT_EQ(ZipTest::ReadMember(zip, u"caf\u00e9.xml", ok), "<c/>");
    EXPECT_TRUE(ok);

    // ASCII case is ignored both ways; a missing member is -100.
    EXPECT_EQ(ZipTest::ReadMember(zip, u"mixed/case.xml", ok), "<m/>");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(zip.OpenEntry(u"nothing.xml"));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorNoEntry);
    StringReceiver missing;
    EXPECT_FALSE(zip.Extract(u"nothing.xml", missing));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorNoEntry);
}

TEST(QoZipTest, EntryNameRules)
{
    // One character more than the longest valid name. Dropping one with substr(1) leaves 256,
    // which the table expects to be accepted.
    const std::u16string longName(257, u'a');
    // The two answers are independent. Validity concerns ASCII and length, so "../x.xml" is valid.
    // Safety concerns where the path leads: a ".." component, a leading slash or backslash, or a
    // drive letter makes it false, while "..x/y.." passes because its dots are only parts of
    // longer components. The empty name is valid but not safe.
    struct Case
    {
        std::u16string name;
        bool valid;
        bool safe;
    } cases[] = {
        {u"a/b.xml", true, true},    {u"caf\u00e9", false, true},
        {longName, false, true},     {longName.substr(1), true, true},
        {u"../x.xml", true, false},  {u"a/../../x", true, false},
        {u"a\\..\\x", true, false},  {u"/etc/passwd", true, false},
        {u"\\x.xml", true, false},   {u"C:x.xml", true, false},
        {u"c:\\x.xml", true, false}, {u"..x/y..", true, true},
        {u"a/./b", true, true},      {u"", true, false},
    };
    for (const Case& c : cases)
    {
        // Each UTF-16 unit is cut to one char here, which is good enough for a label in the
        // failure output but is no conversion to UTF-8.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(QoZip::IsValidEntryName(c.name.c_str()), c.valid);
        EXPECT_EQ(QoZip::IsSafeEntryName(c.name.c_str()), c.safe);
    }
    EXPECT_FALSE(QoZip::IsValidEntryName(nullptr));
    EXPECT_FALSE(QoZip::IsSafeEntryName(nullptr));
}

TEST(QoZipTest, EntryTreeFoldsFoldersByCase)
{
    TempFolder folder;
    const std::string path = folder / "tree.zip";
    WriteArchive(path, {{u"Doc/A.xml", "aaaa"},
                        {u"doc/b.xml", "bb"},
                        {u"DOC/", ""},
                        {u"top.xml", "t"},
                        {u"Doc/Sub/deep.xml", "d"},
                        {u"TOP.xml", "T"}});
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    QoZip::ZipInfo info;
    ASSERT_TRUE(zip.GetZipInfo(info));
    // Six entries were written, but "DOC/" is a folder and is not counted. The sizes add up as 4 +
    // 2 + 1 + 1 + 1 = 9.
    EXPECT_EQ(info.fileCount, 5u);
    EXPECT_EQ(info.uncompressedTotal, 9u);
    ASSERT_EQ(info.subfolders.size(), 1u);
    // Doc, doc and DOC end up as one folder. The map key is the lower-case form, while name keeps
    // the spelling met first, "Doc". The reference points into info and must not outlive it.
    const QoZip::ZipFolder& doc = *info.subfolders.begin()->second;
    EXPECT_EQ(info.subfolders.begin()->first.View(), u"doc");
    EXPECT_EQ(doc.name.View(), u"Doc");
    // Only A.xml and b.xml belong to the folder directly: deep.xml sits under Sub, and the "DOC/"
    // entry adds no file.
    ASSERT_EQ(doc.files.size(), 2u);
    EXPECT_EQ(doc.files.begin()->name.View(), u"A.xml");
    EXPECT_EQ(doc.files.begin()->key.View(), u"a.xml");
    EXPECT_EQ(doc.files.begin()->uncompressedSize, 4u);
    ASSERT_EQ(doc.subfolders.size(), 1u);
    EXPECT_EQ(doc.subfolders.begin()->second->name.View(), u"Sub");
    // Two files whose names differ only in case are both kept.
    EXPECT_EQ(info.files.size(), 2u);
    const QoZip::ZipFile& file = *info.files.begin();
    // WriteArchive passes no date, so the test can only hold the year and month to loose bounds.
    EXPECT_GE(file.year, 2024);
    EXPECT_GE(file.month, 1);
    EXPECT_LE(file.month, 12);
    // The product is formed in 64 bits because a large total times 100 may not fit in 32, and the
    // division drops the remainder. The result may pass 100, as deflate can make tiny members
    // larger: 15 compressed bytes for 9 would give 166.
    EXPECT_EQ(info.ratio, uint32_t(uint64_t(info.compressedTotal) * 100 / info.uncompressedTotal));
}

TEST(QoZipTest, CopyEntriesExceptAndSelected)
{
    TempFolder folder;
    const std::string source = folder / "source.zip";
    WriteArchive(source, {{u"a.xml", "A"}, {u"x.xml", "X"}, {u"dir/", ""}, {u"b.xml", "B"}});

    QoZip reader;
    ASSERT_TRUE(reader.Open(U16(source).c_str(), 0));
    {
        QoZip writer;
        ASSERT_TRUE(writer.Open(U16(folder / "except.zip").c_str(), 1));
        // "A.XML" leaves out a.xml, so the exceptions are matched without regard to case. The
        // other entries keep their order.
        ASSERT_TRUE(writer.CopyEntriesExcept(reader, {QoString(u"A.XML")}));
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(ZipTest::PythonNames(folder / "except.zip"),
              (std::vector<std::string>{"x.xml", "dir/", "b.xml"}));
    {
        QoZip writer;
        ASSERT_TRUE(writer.Open(U16(folder / "selected.zip").c_str(), 1));
        // The three names cover three outcomes. X.xml finds x.xml in spite of its case; empty/ is
        // not in the source, yet becomes a folder entry in the result; gone.xml is not there
        // either and is passed over without failing the copy.
        QoZip::NameSet names{QoString(u"X.xml"), QoString(u"empty/"), QoString(u"gone.xml")};
        ASSERT_TRUE(writer.CopySelectedEntries(reader, names));
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(ZipTest::PythonNames(folder / "selected.zip"), (std::vector<std::string>{"x.xml", "empty/"}));

    // The copy keeps bytes and everything the entries carry.
    const auto before = ZipTest::PythonEntryRecords(source);
    const auto after = ZipTest::PythonEntryRecords(folder / "except.zip");
    ASSERT_EQ(before.size(), 4u);
    // The first record is skipped because a.xml was excepted. The other three must match
    // completely, including the hash of their compressed bytes.
    EXPECT_EQ(std::vector<std::string>(before.begin() + 1, before.end()), after);
}

TEST(QoZipTest, AddStoresOrDeflatesAndKeepsTheFileDate)
{
    TempFolder folder;
    const std::string data = folder / "data.txt";
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "line " + std::to_string(i) + "\n";
    TempFolder::Write(data, content);
    // The first element stands for the access time and is left alone by UTIME_OMIT; the second
    // sets the modification time that the archive has to carry.
    const struct timespec when[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, data.c_str(), when, 0), 0);

    const std::string path = folder / "added.zip";
    {
        QoZip zip;
        ASSERT_TRUE(zip.Open(U16(path).c_str(), 1));
        EXPECT_TRUE(zip.AddFromFile(u"stored.txt", U16(data).c_str(), 0, 0));
        // The backslash is stored as a slash: the member is read back below as "dir/deflated.txt".
        EXPECT_TRUE(zip.AddFromFile(u"dir\\deflated.txt", U16(data).c_str(), 9, 1));
        ChunkProvider chunks({"one ", "two"});
        EXPECT_TRUE(zip.Add(u"chunks.txt", chunks, 6, 1));
        // Names that Add refuses leave the archive sound.
        ChunkProvider unused({"x"});
        EXPECT_FALSE(zip.Add(u"caf\u00e9.txt", unused, 6, 1));
        EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorBadName);
        EXPECT_FALSE(zip.Add(u"../up.txt", unused, 6, 1));
        EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorBadName);
        // A missing file adds no empty member.
        EXPECT_FALSE(zip.AddFromFile(u"missing.txt", U16(folder / "missing").c_str(), 9, 1));
        // Refused names and a missing source file do not spoil the archive: Close succeeds and
        // exactly three records follow.
        ASSERT_TRUE(zip.Close());
    }
    const auto records = ZipTest::PythonEntryRecords(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records[0].find(" 0 "), std::string::npos) << records[0]; // stored
    struct tm local
    {
    };
    const time_t stamp = 1600000000;
    localtime_r(&stamp, &local);
    char date[64];
    // Builds the date as Python prints its tuple. tm_year counts from 1900 and tm_mon from 0,
    // hence the additions. Zip times have steps of two seconds, so the lowest bit of the seconds
    // is cleared: 41 would become 40.
    snprintf(date, sizeof date, "(%d, %d, %d, %d, %d, %d)", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec & ~1);
    EXPECT_NE(records[1].find(date), std::string::npos) << records[1];

    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    bool ok = false;
    EXPECT_EQ(ZipTest::ReadMember(zip, u"stored.txt", ok), content);
    EXPECT_EQ(ZipTest::ReadMember(zip, u"dir/deflated.txt", ok), content);
    EXPECT_EQ(ZipTest::ReadMember(zip, u"chunks.txt", ok), "one two");
    EXPECT_TRUE(ok);

    // Extraction into a file gives the bytes and the entry's date.
    const std::string out = folder / "out.txt";
    ASSERT_TRUE(zip.ExtractToFile(u"dir/deflated.txt", U16(out).c_str()));
    EXPECT_EQ(TempFolder::Read(out), content);
    struct stat st
    {
    };
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, stamp & ~time_t(1));
}

TEST(QoZipTest, ExtractionFailuresFail)
{
    TempFolder folder;
    const std::string path = folder / "x.zip";
    // 70000 bytes need at least 70 fills of the 1000-byte buffer used further down, so that
    // receiver can refuse while data is still to come.
    WriteArchive(path, {{u"empty.txt", ""}, {u"full.txt", std::string(70000, 'f')}});
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    // Even an entry of 0 bytes fails when its file cannot be created.
    const std::string nowhere = folder / "no/such/folder/out.txt";
    EXPECT_FALSE(zip.ExtractToFile(u"empty.txt", U16(nowhere).c_str()));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorReceiver);
    EXPECT_FALSE(zip.ExtractToFile(u"full.txt", U16(nowhere).c_str()));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorReceiver);
    // The same open archive still extracts after two failed attempts.
    EXPECT_TRUE(zip.ExtractToFile(u"empty.txt", U16(folder / "empty.out").c_str()));
    EXPECT_EQ(TempFolder::Read(folder / "empty.out"), "");

    // A receiver that refuses midway: Finish still runs.
    class Refusing : public QoZip::TDataReceiver
    {
    public:
        unsigned GetBufferSize(unsigned) override { return 1000; }
        void* GetBuffer() override { return m_buffer; }
        // Accepts the first two writes and refuses the third.
        bool Write(unsigned) override { return ++m_writes < 3; }
        void Finish() override { finished = true; }
        bool finished = false;

    private:
        char m_buffer[1000];
        int m_writes = 0;
    } refusing;
    EXPECT_FALSE(zip.Extract(u"full.txt", refusing));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorReceiver);
    EXPECT_TRUE(refusing.finished);
}

TEST(QoZipTest, FailedMemberWriteFailsTheWholeArchive)
{
    TempFolder folder;
    const std::string path = folder / "keep.zip";
    WriteArchive(path, {{u"a.xml", "<a/>"}});
    const std::string original = TempFolder::Read(path);

    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 2));
    // Delivers 12 bytes and then -1, so the failure strikes after the member has been started.
    ChunkProvider failing({"partial data"}, true);
    EXPECT_FALSE(zip.Add(u"b.xml", failing, 9, 1));
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorProvider);
    // Once a member has failed, Close fails as well, and the file keeps the bytes it had before
    // the open.
    EXPECT_FALSE(zip.Close());
    EXPECT_EQ(TempFolder::Read(path), original);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.zip"});

    // A member still open when the archive closes was cut short: nothing is committed.
    {
        QoZip cut;
        ASSERT_TRUE(cut.Open(U16(path).c_str(), 2));
        ASSERT_TRUE(cut.OpenEntry(u"c.xml"));
        // The scope ends without CloseEntry or Close, which leaves the clean-up to the destructor.
        ASSERT_TRUE(cut.WriteEntry("<c>", 3));
    }
    EXPECT_EQ(TempFolder::Read(path), original);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.zip"});

    // Entry calls out of order fail instead of passing silently.
    QoZip reader;
    ASSERT_TRUE(reader.Open(U16(path).c_str(), 0));
    // The archive is open for reading and has no entry open, so neither writing nor closing an
    // entry has anything to act on.
    EXPECT_FALSE(reader.WriteEntry("x", 1));
    EXPECT_FALSE(reader.CloseEntry());
}
} // namespace QoZipUnitCases
