// Archives as outside input: members that climb out of the archive, zip bombs, and writes that fail
// or are killed midway.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/zip/QoZip.h"
#include "tests/io/zip/ZipTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace QoZipSafetyCases
{
// Writes an archive with Python's zipfile, then changes header fields of the entries as asked:
// each patch names an entry by index, which header ('c' central, 'l' local), the field offset in
// that header and the new 32-bit value ('=' + index copies that entry's local header offset).
void WriteCrafted(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::vector<std::string>& patches = {})
{
    // Paths, names and data travel as hex, so spaces, line breaks or quotes in them cannot upset a
    // script that splits each line on single spaces.
    std::vector<std::string> input{PythonPeer::HexBytes(path)};
    for (const auto& [name, data] : entries)
        input.push_back(PythonPeer::HexBytes(name) + " " + PythonPeer::HexBytes(data));
    // Ends the list of entries and starts the patches. Hex never contains a dash, so no entry line
    // can equal this marker.
    input.push_back("--");
    for (const auto& patch : patches)
        input.push_back(patch);
    // The archive is first written intact, then patched in place. The script finds the end record
    // by its last signature, takes the directory's start from offset 16 there, and steps through
    // the central headers, each 46 bytes plus name, extra field and comment. Local offsets are
    // read before any patch is applied, so "2 c 42 =1" gives entry 2 the offset that entry 1 had
    // originally. A patch overwrites four bytes and the file keeps its length.
    PythonPeer::Run("import zipfile, struct\n"
                    "p = bytes.fromhex(lines[0]).decode()\n"
                    "end = lines.index('--')\n"
                    "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "    for line in lines[1:end]:\n"
                    "        n, d = (line.split(' ') + [''])[:2]\n"
                    "        z.writestr(bytes.fromhex(n).decode(), bytes.fromhex(d))\n"
                    "infos = zipfile.ZipFile(p).infolist()\n"
                    "data = bytearray(open(p, 'rb').read())\n"
                    "cd = data.rfind(b'PK\\x05\\x06')\n"
                    "cdstart = struct.unpack('<I', data[cd + 16:cd + 20])[0]\n"
                    "central = []\n"
                    "at = cdstart\n"
                    "for i in infos:\n"
                    "    central.append(at)\n"
                    "    n, e, c = struct.unpack('<HHH', data[at + 28:at + 34])\n"
                    "    at += 46 + n + e + c\n"
                    "for line in lines[end + 1:]:\n"
                    "    index, where, offset, value = line.split(' ')\n"
                    "    index, offset = int(index), int(offset)\n"
                    "    if value.startswith('='):\n"
                    "        value = infos[int(value[1:])].header_offset\n"
                    "    base = central[index] if where == 'c' else infos[index].header_offset\n"
                    "    data[base + offset:base + offset + 4] = struct.pack('<I', int(value))\n"
                    "open(p, 'wb').write(data)\n",
                    input);
}

// An archive of one member, kept.xml; returns its bytes.
std::string WriteKeptArchive(const std::string& path)
{
    // The calls are chained, so the first failure skips the rest and the result is an empty
    // string, which callers must check before using it as the reference content.
    QoZip zip;
    const bool written = zip.Open(U16(path).c_str(), 1) && zip.OpenEntry(u"kept.xml") &&
                         zip.WriteEntry("<kept/>", 7) && zip.CloseEntry() && zip.Close();
    return written ? TempFolder::Read(path) : std::string();
}

// Central header fields: 20 compressed size, 24 uncompressed size, 42 local header offset.
// Local header fields: 18 compressed size, 22 uncompressed size.
const std::string kSmall = "<small>" + std::string(300, 's') + "</small>";

// Each case damages one property of a three-member archive and checks every member on its own: the
// damaged ones must fail both in reading and in extraction, while their neighbours still give
// their full content.
TEST(QoZipSafetyTest, BombsEndWithAReadErrorBeforeAnyByte)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    TempFolder folder;
    const std::vector<std::pair<std::string, std::string>> entries{
        {"a.xml", kSmall}, {"b.xml", kSmall}, {"c.xml", kSmall}};
    struct Case
    {
        // Names the case in failure messages.
        const char* what;
        // Sizes are patched in the central and the local header alike where the declared size
        // itself is under test, so that the two headers agree. The cases that run into other data
        // change the central header only.
        std::vector<std::string> patches;
        // Same order as the entries. Where c.xml points at the local header of b.xml, both are
        // expected to be refused, because the overlap does not tell which one is genuine.
        std::vector<bool> refused; // per entry
    } cases[] = {
        {"sound", {}, {false, false, false}},
        {"declares 2 GiB", {"1 c 24 2147483648", "1 l 22 2147483648"}, {false, true, false}},
        {"declares 150 MB from a few bytes", {"0 c 24 157286400", "0 l 22 157286400"}, {true, false, false}},
        {"shares a local header", {"2 c 42 =1"}, {false, true, true}},
        {"data runs into the next entry", {"0 c 20 2000"}, {true, false, false}},
        {"data runs into the directory", {"2 c 20 2000"}, {false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "bomb.zip";
        // Rewrites the archive from scratch, so patches of earlier cases do not add up.
        WriteCrafted(path, entries, c.patches);
        QoZip zip;
        // Opening must succeed even for a damaged archive, since refusal is decided per member.
        ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const std::u16string name = U16(entries[i].first);
            SCOPED_TRACE(entries[i].first);
            bool ok = false;
            const std::string bytes = ZipTest::ReadMember(zip, name, ok);
            EXPECT_EQ(ok, !c.refused[i]);
            if (c.refused[i])
            {
                EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorRefused);
                EXPECT_TRUE(bytes.empty());
                // No case may create this file, so one name serves all members and cases, and its
                // mere existence shows that a refused extraction touched the disk.
                const std::string out = folder / "out.bin";
                EXPECT_FALSE(zip.ExtractToFile(name.c_str(), U16(out).c_str()));
                EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorRefused);
                EXPECT_FALSE(std::filesystem::exists(out));
            }
            else
                EXPECT_EQ(bytes, kSmall);
        }
    }
}

TEST(QoZipSafetyTest, RatioOfLargeDeclaredTotals)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    TempFolder folder;
    const std::string path = folder / "large.zip";
    // Totals whose product with 100 leaves 32 bits; the entry tree reads only the directory.
    WriteCrafted(path, {{"a.xml", kSmall}, {"b.xml", kSmall}},
                 {"0 c 20 50000000", "0 c 24 50000000", "1 c 20 1", "1 c 24 150000000"});
    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    QoZip::ZipInfo info;
    ASSERT_TRUE(zip.GetZipInfo(info));
    EXPECT_EQ(info.compressedTotal, 50000001u);
    EXPECT_EQ(info.uncompressedTotal, 200000000u);
    // 50000001 * 100 / 200000000 is 25 in whole numbers. The product 5000000100 does not fit 32
    // bits; wrapped, it would be 705032804 and give 3.
    EXPECT_EQ(info.ratio, 25u);
    // Neither member is read: one runs past the archive, the other declares 150 MB from one byte.
    bool ok = true;
    ZipTest::ReadMember(zip, u"a.xml", ok);
    EXPECT_FALSE(ok);
    ZipTest::ReadMember(zip, u"b.xml", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorRefused);
}

// Pins both sides of each limit. From 100 MiB (104857600 bytes) on, the ratio counts: 104858 *
// 1000 reaches that size and passes, 104857 * 1000 falls short and fails. Above 1 GiB a member is
// refused even when it hardly compresses.
TEST(QoZipSafetyTest, SizeLimits)
{
    struct Case
    {
        uint64_t compressed, uncompressed;
        bool acceptable;
    } cases[] = {
        {10, 10, true},
        {1, 99u << 20, true},       // highly compressible, but below the size where ratios count
        {104858, 100u << 20, true}, // 1000:1 at most
        {104857, 100u << 20, false},
        {1u << 30, (1u << 30) + 1, false},
        {1u << 30, 1u << 30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoZipLimits::SizesAcceptable(c.compressed, c.uncompressed), c.acceptable)
            << c.compressed << " " << c.uncompressed;
}

TEST(QoZipSafetyTest, ClimbingNamesAreNeverOpenedNorWritten)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    TempFolder folder;
    const std::string path = folder / "climb.zip";
    // One name for each way out: a parent step, an absolute path, a drive letter, a parent step
    // hidden behind a folder, and a leading backslash. In a/../../up.xml the first step back only
    // cancels a, and the second leaves the root.
    const std::vector<std::string> climbing{"../evil.xml", "/abs.xml", "C:/drive.xml", "a/../../up.xml",
                                            "\\back.xml"};
    std::vector<std::pair<std::string, std::string>> entries{{"ok.xml", "<ok/>"}};
    for (const auto& name : climbing)
        entries.push_back({name, "<evil/>"});
    WriteCrafted(path, entries);

    QoZip zip;
    ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
    for (const std::string& name : climbing)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(zip.OpenEntry(U16(name).c_str()));
        EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorBadName);
        // The target is a harmless path, so the refusal must come from the member's name alone.
        EXPECT_FALSE(zip.ExtractToFile(U16(name).c_str(), U16(folder / "out.xml").c_str()));
        EXPECT_EQ(zip.GetErrorCode(), QoZip::kErrorBadName);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.xml"));
    // This is where ../evil.xml would land if it were resolved against the test folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "evil.xml"));
    bool ok = false;
    // The same object still reads a good member after all the refusals, so an earlier error does
    // not stick.
    EXPECT_EQ(ZipTest::ReadMember(zip, u"ok.xml", ok), "<ok/>");
    EXPECT_TRUE(ok);

    // A writer refuses them too and stays sound.
    QoZip writer;
    ASSERT_TRUE(writer.Open(U16(folder / "new.zip").c_str(), 1));
    for (const std::string& name : climbing)
    {
        EXPECT_FALSE(writer.OpenEntry(U16(name).c_str())) << name;
        EXPECT_EQ(writer.GetErrorCode(), QoZip::kErrorBadName);
    }
    ASSERT_TRUE(writer.OpenEntry(u"fine.xml"));
    ASSERT_TRUE(writer.CloseEntry());
    EXPECT_TRUE(writer.Close());
    // The directory lists only the accepted name, so the refused calls left no half-made entries
    // behind.
    EXPECT_EQ(ZipTest::PythonNames(folder / "new.zip"), std::vector<std::string>{"fine.xml"});
}

TEST(QoZipSafetyTest, WriteThatFailsLeavesTheArchiveAsItWas)
{
    TempFolder folder;
    const std::string path = folder / "full.zip";
    const std::string original = WriteKeptArchive(path);
    ASSERT_FALSE(original.empty());

    // Incompressible data, so that the archive must grow.
    TempFolder sourceFolder;
    // Kept in a second folder, so that the listing at the end of each case shows the archive and
    // anything a failed save left beside it.
    const std::string noisePath = sourceFolder / "noise.bin";
    std::string noise(256 * 1024, '\0');
    unsigned state = 1;
    // A fixed seed gives the same bytes on every run. Unsigned overflow wraps by definition, and
    // the shift takes higher bits because the low bits of such a generator repeat quickly.
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    TempFolder::Write(noisePath, noise);

    // The child may write only a little beyond the archive's size: its writes fail as on a full disk.
    struct Case
    {
        int mode;
        bool add;
    } cases[] = {{1, false}, {2, false}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + (c.add ? " Add" : " WriteEntry"));
        // The size limit holds for a whole process, so it is set in a child and the parent can go
        // on writing files freely.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // By default this signal kills a process that exceeds the limit; when it is ignored,
            // the write call returns an error instead, which QoZip has to handle.
            signal(SIGXFSZ, SIG_IGN);
            // The limit applies to each file. The 262144 bytes of noise cannot fit into 20000
            // extra bytes, so the save is bound to fail.
            const rlimit limit{original.size() + 20000, original.size() + 20000};
            setrlimit(RLIMIT_FSIZE, &limit);
            QoZip zip;
            // Leaving with _exit skips destructors and exit handlers, so the child does not tear
            // down its copies of the parent's objects, such as the temporary folders. Status 2
            // means that opening failed, 3 that the failure was not reported, 0 that it was.
            if (!zip.Open(U16(path).c_str(), c.mode))
                _exit(2);
            bool failed = false;
            if (c.add)
                failed = !zip.AddFromFile(u"big.bin", U16(noisePath).c_str(), 9, 1);
            else
            {
                failed = !zip.OpenEntry(u"big.bin");
                for (size_t at = 0; at < noise.size() && !failed; at += 4096)
                    failed = !zip.WriteEntry(noise.data() + at, 4096);
                // CloseEntry stands on the left so that it runs even after a failed write; its own
                // failure counts too, as an error may only show up there.
                failed = !zip.CloseEntry() || failed;
            }
            const bool closed = zip.Close();
            // Both the entry and the final Close must report the failure; a Close that claims
            // success would hide the loss.
            _exit(failed && !closed ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that crashed has no exit status, so this is checked before the status is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(TempFolder::Read(path), original);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"full.zip"});
    }
}

TEST(QoZipSafetyTest, SaveKilledMidwayLeavesTheArchiveAsItWas)
{
    TempFolder folder;
    const std::string path = folder / "killed.zip";
    const std::string original = WriteKeptArchive(path);
    ASSERT_FALSE(original.empty());

    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(ready[0]);
            QoZip zip;
            // The new entry reuses the name of the existing member, so any change that reached the
            // archive would show up in its content.
            if (!zip.Open(U16(path).c_str(), mode) || !zip.OpenEntry(u"kept.xml"))
                _exit(2);
            const std::string chunk(100000, 'k');
            // The loop has no normal end: the child leaves through _exit or is killed, and never
            // returns into the test.
            for (int i = 0;; ++i)
            {
                if (!zip.WriteEntry(chunk.data(), static_cast<unsigned>(chunk.size())))
                    _exit(3);
                // By now 21 chunks, 2100000 bytes, have been written. The child completes this
                // entry, starts another and only then signals, so the kill falls inside an
                // unfinished save. The short sleeps afterwards slow down the growth of the file.
                if (i == 20)
                {
                    zip.CloseEntry();
                    zip.OpenEntry(u"second.xml");
                    (void)!write(ready[1], "w", 1);
                }
                if (i > 20)
                    usleep(1000);
            }
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // below return 0 instead of blocking forever.
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        close(ready[0]);
        // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Shows that the child was still writing when it was killed; an early _exit would fail
        // here.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(TempFolder::Read(path), original);
        QoZip zip;
        // Beyond the unchanged bytes, whatever the killed save left behind must not keep the
        // archive from opening and reading normally.
        ASSERT_TRUE(zip.Open(U16(path).c_str(), 0));
        bool ok = false;
        EXPECT_EQ(ZipTest::ReadMember(zip, u"kept.xml", ok), "<kept/>");
        EXPECT_TRUE(ok);
    }
}
} // namespace QoZipSafetyCases
