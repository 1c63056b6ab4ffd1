/*
 * Tests the zip source of the file iteration on a real archive packed by the zip program, and on
 * stub collaborators where a failure is wanted. The fixture builds the folder, packs it and makes
 * the factory; the tests then take levels from the factory and check order, paths, sizes, dates
 * and the difference between an empty and a failed level. The last test lets the search walk into
 * the archive and compares the result with unzip's own list. A path inside an archive is the
 * archive's path, "|zip\" and the names joined with backslashes.
 */
#include "io/iteration/QoFileSystemElementImpl_Zip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>

#include "Libs/xmldata/src/QoIOError.h"
#include "io/iteration/QoFileSystemElementImpl_ZipReader.h"
#include "io/iteration/QoFileSystemSearch.h"
#include "tests/io/iteration/IterationTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace
{
using Paths = std::vector<std::string>;

// Runs a program to its end in a folder; its output lines.
Paths RunIn(const std::string& folder, std::vector<std::string> arguments)
{
    // After -c and the script, sh takes the next argument as $0, here the folder, and the rest as
    // "$@", so spaces in either need no further quoting. The && keeps the program from running in
    // the wrong folder when cd fails.
    const std::string script = "cd \"$0\" && exec \"$@\"";
    arguments.insert(arguments.begin(), {"/bin/sh", "-c", script, folder});
    ChildProcess child(arguments);
    child.CloseInput();
    Paths lines;
    std::string line;
    while (child.ReadLine(line))
        lines.push_back(line);
    // The exit status is not passed on, so callers must check the outcome themselves, as SetUp
    // does by looking for the archive.
    return lines;
}

// An archive made by zip from a folder holding z.txt, A/x.txt (5 bytes, dated 2021-03-04 05:06:08)
// and the empty folder b.
class ZipSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/zip"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "zip is absent";
        const std::string work = folder / "work";
        std::filesystem::create_directories(work + "/A");
        std::filesystem::create_directories(work + "/b");
        TempFolder::Write(work + "/z.txt", "zzz");
        TempFolder::Write(work + "/A/x.txt", "xxxxx");
        struct tm parts
        {
        };
        // Years count from 1900 and months from 0, so 121 and 2 mean March 2021. With tm_isdst at
        // -1, mktime works out whether summer time applies, and the local hour stays 5.
        parts.tm_year = 121, parts.tm_mon = 2, parts.tm_mday = 4, parts.tm_hour = 5, parts.tm_min = 6,
        parts.tm_sec = 8, parts.tm_isdst = -1;
        const struct utimbuf times
        {
            mktime(&parts), mktime(&parts)
        };
        // Must come before zip runs, because the archive records the file's time at that moment.
        utime((work + "/A/x.txt").c_str(), &times);
        archive = folder / "t.zip";
        // Run inside the work folder so that the stored names are relative. With -r the folders
        // get entries too, which makes four members: z.txt, A/, A/x.txt and b/.
        RunIn(work, {"/usr/bin/zip", "-q", "-r", archive, "z.txt", "A", "b"});
        ASSERT_TRUE(std::filesystem::exists(archive));
        // No recognizer is given, so the tests on this factory depend on what the reader makes of
        // a file.
        factory = boost::make_shared<QoFileSystemIteratorFactory_Zip>(
            boost::shared_ptr<QoZipArchiveRecognizer>(), boost::make_shared<QoZipArchiveReaderLocal>());
    }

    TempFolder folder;
    std::string archive;
    boost::shared_ptr<QoFileSystemIteratorFactory_Zip> factory;
};

TEST_F(ZipSource, ListsFoldersFirstThenFilesAndEntersFolders)
{
    auto top = factory->CreateIterator(QoString::FromUTF8(archive), true);
    const std::string base = archive + "|zip\\";
    // The members were packed as z.txt, A, b, so this order shows that the level puts folders
    // first instead of following the archive.
    EXPECT_EQ(PathsOf(top), (Paths{base + "A", base + "b", base + "z.txt"}));

    top = factory->CreateIterator(QoString::FromUTF8(archive), true);
    const QoFileSystemElement a = top.GetCurrent();
    top.Next();
    const QoFileSystemElement b = top.GetCurrent();
    top.Next();
    const QoFileSystemElement z = top.GetCurrent();
    top.Next();
    EXPECT_FALSE(top.IsValid());
    EXPECT_FALSE(top.HasFailed());

    EXPECT_TRUE(a.GetImpl()->IsDirectory()) << "elements keep their item while the iterator moves on";
    // A folder reports size 0, and the date asked for below stays invalid.
    EXPECT_EQ(a.GetImpl()->GetSize(), 0u);
    QoDateTime none;
    a.GetImpl()->GetModificationTime(none);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(z.GetImpl()->GetSize(), 3u);
    EXPECT_FALSE(z.GetImpl()->IsDirectory());

    auto inA = factory->CreateChildIterator(a, true);
    ASSERT_TRUE(inA.IsValid());
    const QoFileSystemElement x = inA.GetCurrent();
    QoString path;
    x.GetPath(path);
    EXPECT_EQ(Utf8(path), base + "A\\x.txt");
    EXPECT_EQ(x.GetImpl()->GetSize(), 5u);
    QoDateTime time;
    x.GetImpl()->GetModificationTime(time);
    EXPECT_EQ(time.date.year, 2021);
    EXPECT_EQ(time.date.month, 3);
    EXPECT_EQ(time.date.day, 4);
    EXPECT_EQ(time.time.hour, 5);
    EXPECT_EQ(time.time.minute, 6);
    // The basic time field of a zip entry counts seconds in steps of two, so an odd second might
    // not come back exactly; the fixture uses 8 for that reason.
    EXPECT_EQ(time.time.second, 8) << "the archive keeps even seconds";
    inA.Next();
    EXPECT_FALSE(inA.IsValid());

    auto inB = factory->CreateChildIterator(b, true);
    EXPECT_FALSE(inB.IsValid()) << "an empty folder is at its end at once";
    EXPECT_FALSE(inB.HasFailed());
    // Taking a file as the parent is not an error: the level is simply at its end, like that of an
    // empty folder.
    auto inZ = factory->CreateChildIterator(z, false);
    EXPECT_FALSE(inZ.IsValid());
    EXPECT_FALSE(inZ.HasFailed());
}

TEST_F(ZipSource, TheEmptyPathAndUnreadableArchives)
{
    EXPECT_TRUE(factory->CanIterate(u""));
    // Passing true would turn a failure into an exception, so this also shows that the empty path
    // counts as an empty level and not as a failed one.
    auto empty = factory->CreateIterator(u"", true);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.HasFailed());
    EXPECT_TRUE(factory->CanIterate(QoString::FromUTF8(archive)));
    // The name ends in .zip but the content is plain text, so the content has to decide.
    const std::string notZip = folder / "fake.zip";
    TempFolder::Write(notZip, "not an archive");
    EXPECT_FALSE(factory->CanIterate(QoString::FromUTF8(notZip)));
    EXPECT_FALSE(factory->CanIterate(QoString::FromUTF8(folder / "work/z.txt")));
    // One failure in its two forms: with false the level is returned and reports it, with true the
    // call throws.
    auto failed = factory->CreateIterator(QoString::FromUTF8(notZip), false);
    EXPECT_TRUE(failed.HasFailed());
    EXPECT_THROW(factory->CreateIterator(QoString::FromUTF8(notZip), true),
                 QoFileSystemIteratorInternal::TException);
}

// A reader whose archives cannot be read: it throws the layer's error.
class ThrowingReader : public QoZipArchiveReader
{
public:
    bool LoadZipInfo(QoZip::ZipInfo*, const char16_t* path, QoString*) override
    {
        throw QoIOError(QoIOError::KindOpenInput, QoResourceIdentifier(path), 2, nullptr);
    }
    // Says yes to every path, so when CanIterate refuses one in the test below, the refusal must
    // come from the recognizer.
    bool IsZipArchive(const char16_t*) override { return true; }
};

// Accepts the paths it was given.
class NamedRecognizer : public QoZipArchiveRecognizer
{
public:
    bool IsZipArchive(const QoString& path) override { return path == u"/only/this.zip"; }
};

TEST(ZipSourceCollaboratorsTest, AReaderThatThrowsGivesAFailedLevelAndTheRecognizerDecides)
{
    QoFileSystemIteratorFactory_Zip throwing(boost::make_shared<NamedRecognizer>(),
                                             boost::make_shared<ThrowingReader>());
    // The reader's QoIOError must not escape: it becomes a failed level here and a TException when
    // throwing is asked for.
    auto level = throwing.CreateIterator(u"/x.zip", false);
    EXPECT_TRUE(level.HasFailed());
    EXPECT_FALSE(level.IsValid());
    EXPECT_THROW(throwing.CreateIterator(u"/x.zip", true), QoFileSystemIteratorInternal::TException);
    EXPECT_TRUE(throwing.CanIterate(u"/only/this.zip"));
    EXPECT_FALSE(throwing.CanIterate(u"/x.zip")) << "the recognizer is asked before the reader";
}

TEST_F(ZipSource, TheSearchEntersArchivesAndAddressesFoldersInsideThem)
{
    const std::string root = folder.Path().string();
    QoFileSystemSearch search;
    search.m_searchArchives = true;
    const Paths found = PathsFound(search.Find(QoString::FromUTF8(root)));
    // The members as unzip lists them, in the walk's form.
    Paths members;
    // unzip -Z1 prints bare names, one per line, with a '/' after folders. "A/" becomes the
    // archive's path plus "|zip\A", and "A/x.txt" the same plus "|zip\A\x.txt".
    for (std::string name : RunIn(root, {"/usr/bin/unzip", "-Z1", archive}))
    {
        if (!name.empty() && name.back() == '/')
            name.pop_back();
        std::replace(name.begin(), name.end(), '/', '\\');
        members.push_back(archive + "|zip\\" + name);
    }
    ASSERT_EQ(members.size(), 4u);
    const auto at = std::find(found.begin(), found.end(), archive);
    ASSERT_NE(at, found.end()) << "the archive itself is reported";
    // The min keeps the range within the list when fewer than four paths follow the archive; the
    // comparison then fails instead of reading past the end.
    Paths inside(at + 1, at + 1 + std::min<ptrdiff_t>(4, found.end() - at - 1));
    // Both sides are sorted because the walk and the archive may order the members differently;
    // only their place right after the archive matters.
    EXPECT_EQ(Sorted(inside), Sorted(members)) << "its members follow it at once";

    // Without the option the archive is a file like any other.
    QoFileSystemSearch plain;
    size_t count = 0;
    for (auto it = plain.Find(QoString::FromUTF8(root)); it != plain.End(); ++it)
        ++count;
    // Only the four members drop out; the archive itself is still counted.
    EXPECT_EQ(count, found.size() - 4);

    // A folder inside the archive as the root of a search.
    QoFileSystemSearch inner;
    inner.m_searchArchives = true;
    // The folder is asked for as "a" but stored as "A": the lookup ignores case, and the reported
    // path has the stored spelling. The folder itself is not among the results, only its content.
    EXPECT_EQ(PathsFound(inner.Find(QoString::FromUTF8(archive + "|zip\\a"))),
              (Paths{archive + "|zip\\A\\x.txt"}));

    // Name filters reach the members.
    QoFileSystemSearch filtered;
    filtered.m_searchArchives = true;
    filtered.m_useConstraints = true;
    filtered.m_constraints.m_includeFiles = u"x*;*.zip";
    Paths names;
    for (auto it = filtered.Find(QoString::FromUTF8(archive)); it != filtered.End(); ++it)
    {
        QoString name;
        (*it).GetName(name);
        names.push_back(Utf8(name));
    }
    // x.txt lies in folder A, whose name matches neither pattern, so the include patterns must not
    // stop the walk from entering folders.
    EXPECT_TRUE(std::find(names.begin(), names.end(), "x.txt") != names.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "z.txt") == names.end());
}
} // namespace
