#include "io/resolver/QoIOOutputLocal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "io/resolver/QoIORawWriter.h"
#include "io/resolver/QoIOResolver.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemErrors.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiooutputlocaltest
{
namespace
{
struct FileStamp
{
    ino_t inode;
    struct timespec modified;
    mode_t mode;
};

FileStamp StampOf(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("no file " + path);
    return {info.st_ino, info.st_mtim, info.st_mode};
}

// Sets the modification time into the past, so that a rewrite would be seen.
void Backdate(const std::string& path)
{
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Switches the write seam of the file layer off at the end of a test.
struct WriteFault
{
    WriteFault(uint64_t bytes, DWORD error) { QoSetWriteFileFault(bytes, error); }
    ~WriteFault() { QoSetWriteFileFault(0, ERROR_SUCCESS); }
};

void WriteLocation(const std::string& path, const std::string& content, QoIOEventHandler* handler,
                   const QoIOAccessOptions& options = {}, size_t pieces = 1)
{
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(path), handler, options));
    QoIORawWriter writer(output.get());
    const size_t step = content.size() / pieces + 1;
    for (size_t at = 0; at < content.size(); at += step)
        writer.WriteBytes(content.data() + at, std::min(step, content.size() - at));
    writer.Close();
}

std::string Pattern(size_t size, char seed)
{
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

TEST(QoIOOutputLocalTest, WritesNewFilesAndReplacesOldOnes)
{
    TempFolder folder;
    RecordingHandler handler;
    const std::string file = folder / "new.xml";
    WriteLocation(file, "first", &handler);
    EXPECT_EQ(TempFolder::Read(file), "first");
    chmod(file.c_str(), 0640);
    const FileStamp before = StampOf(file);
    WriteLocation("file://" + file, "second, longer", &handler);
    EXPECT_EQ(TempFolder::Read(file), "second, longer");
    const FileStamp after = StampOf(file);
    EXPECT_NE(after.inode, before.inode) << "the new content came in a new file";
    EXPECT_EQ(after.mode & 0777, 0640u) << "which kept the permissions";
    WriteLocation(file, "", &handler);
    EXPECT_EQ(TempFolder::Read(file), "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.xml"}) << "no file is left behind";
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOOutputLocalTest, AFailedWriteLeavesTheOldFileIntact)
{
    for (bool compare : {false, true})
    {
        SCOPED_TRACE(compare ? "comparing" : "plain");
        TempFolder folder;
        const std::string file = folder / "doc.xml";
        const std::string old = Pattern(200000, 1);
        TempFolder::Write(file, old);
        RecordingHandler handler;
        QoIOAccessOptions options;
        options.compareBeforeWrite = compare;
        std::string content = old;
        content[100] = '#'; // differs early, so that the comparing stream writes too
        {
            const WriteFault fault(150000, ERROR_DISK_FULL);
            const QoIOError error = CatchIOError([&] { WriteLocation(file, content, &handler, options, 4); });
            EXPECT_EQ(error.GetKind(), QoIOError::KindWrite);
            EXPECT_EQ(error.GetCode(), 1);
            EXPECT_EQ(handler.ReportedTypes(),
                      std::vector<std::string>{"QoIOMessageLine_LocalFileWriteError"});
            EXPECT_NE(Utf8(error.GetMessageText()).find("Error writing local file '" + file + "': "),
                      std::string::npos);
        }
        EXPECT_TRUE(TempFolder::Read(file) == old) << "the old content is gone";
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
        // A new file that fails is not created at all.
        const WriteFault fault(10, ERROR_DISK_FULL);
        EXPECT_THROW(WriteLocation(folder / "other.xml", content, &handler, options), QoIOError);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
    }
}

TEST(QoIOOutputLocalTest, AWriteAbandonedByAnotherFailureLeavesTheOldFileIntact)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file, "old content");
    RecordingHandler handler;
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, QoIOAccessOptions()));
    try
    {
        QoIORawWriter writer(output.get());
        writer.WriteBytes("new", 3);
        throw std::runtime_error("the encoder gave up");
    }
    catch (const std::runtime_error&)
    {
    }
    output.reset();
    EXPECT_EQ(TempFolder::Read(file), "old content");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});

    // A stream that failed and is closed in the ordinary way keeps the old file as well.
    QoIOOutputLocal direct(&handler, Location(file), QoIOAccessOptions());
    direct.Open();
    direct.Write("new", 3);
    {
        const WriteFault fault(0, ERROR_DISK_FULL);
        EXPECT_THROW(direct.Write("more", 4), QoIOError);
    }
    direct.Close();
    EXPECT_EQ(TempFolder::Read(file), "old content");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
}

// A folder that takes no new file has its files written in place. A write that does not complete
// puts the old bytes back, so the file is never left cut.
TEST(QoIOOutputLocalTest, AFolderThatRefusesNewFilesGetsItsFilesBackWhenAWriteFails)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    const std::string old = Pattern(200000, 3);
    TempFolder::Write(file, old);
    chmod(file.c_str(), 0666);
    chmod(folder.Path().c_str(), 0555);
    const ino_t inode = StampOf(file).inode;
    for (bool compare : {false, true})
    {
        SCOPED_TRACE(compare ? "comparing" : "plain");
        QoIOAccessOptions options;
        options.compareBeforeWrite = compare;
        std::string content = old;
        content[100] = '#';
        RecordingHandler handler;
        RunUnprivileged(
            [&]
            {
                QoIOOutputLocal output(&handler, Location(file), options);
                output.Open();
                output.Write(content.data(), 100000);
                {
                    // The disk fills up; the old bytes still fit where they were.
                    const WriteFault fault(0, ERROR_DISK_FULL);
                    const QoIOError error =
                        CatchIOError([&] { output.Write(content.data() + 100000, 100000); });
                    EXPECT_EQ(error.GetKind(), QoIOError::KindWrite);
                }
                output.Close();
            });
        EXPECT_EQ(handler.ReportedTypes(), std::vector<std::string>{"QoIOMessageLine_LocalFileWriteError"});
        EXPECT_TRUE(TempFolder::Read(file) == old) << "the file was left cut";

        // Given up for another failure, the same.
        RunUnprivileged(
            [&]
            {
                std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, options));
                try
                {
                    QoIORawWriter writer(output.get());
                    writer.WriteBytes("new", 3);
                    throw std::runtime_error("the encoder gave up");
                }
                catch (const std::runtime_error&)
                {
                }
            });
        EXPECT_TRUE(TempFolder::Read(file) == old) << "the file was left cut";
    }
    // A complete write replaces the content, shorter or longer, in the same file.
    for (const std::string& content : {std::string("short"), Pattern(300000, 5)})
    {
        RecordingHandler handler;
        RunUnprivileged([&] { WriteLocation(file, content, &handler); });
        EXPECT_TRUE(TempFolder::Read(file) == content);
        EXPECT_EQ(StampOf(file).inode, inode);
        EXPECT_TRUE(handler.reported.empty());
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
    chmod(folder.Path().c_str(), 0700);
}

TEST(QoIOOutputLocalTest, ComparingLeavesAnIdenticalFileUntouched)
{
    TempFolder folder;
    const std::string file = folder / "same.xml";
    const std::string content = Pattern(300000, 3);
    TempFolder::Write(file, content);
    Backdate(file);
    const FileStamp before = StampOf(file);
    RecordingHandler handler;
    QoIOAccessOptions options;
    options.compareBeforeWrite = 1;
    {
        // Any write at all would fail.
        const WriteFault fault(0, ERROR_DISK_FULL);
        WriteLocation(file, content, &handler, options, 1);
        WriteLocation(file, content, &handler, options, 7);
    }
    const FileStamp after = StampOf(file);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_TRUE(TempFolder::Read(file) == content);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"same.xml"});
}

TEST(QoIOOutputLocalTest, ComparingWritesWhatDiffersAndCutsAShorterContent)
{
    const size_t size = 200000;
    const std::string old = Pattern(size, 5);
    const struct
    {
        const char* name;
        std::string content;
        size_t pieces;
    } cases[] = {
        {"shorter, otherwise equal", old.substr(0, 123456), 1},
        {"differs at byte 70000, one call", old.substr(0, 70000) + "#" + old.substr(70001), 1},
        {"differs at byte 70000, several calls", old.substr(0, 70000) + "#" + old.substr(70001), 9},
        {"differs at the first byte", "#" + old.substr(1), 1},
        {"longer", old + "tail", 3},
        {"empty", "", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string file = folder / "doc.xml";
        TempFolder::Write(file, old);
        RecordingHandler handler;
        QoIOAccessOptions options;
        options.compareBeforeWrite = 1;
        WriteLocation(file, c.content, &handler, options, c.pieces);
        EXPECT_TRUE(TempFolder::Read(file) == c.content);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.xml"});
        EXPECT_TRUE(handler.reported.empty());
    }
    // Nothing to compare with: the file is simply created.
    TempFolder folder;
    RecordingHandler handler;
    QoIOAccessOptions options;
    options.compareBeforeWrite = 1;
    WriteLocation(folder / "fresh.xml", "fresh", &handler, options);
    EXPECT_EQ(TempFolder::Read(folder / "fresh.xml"), "fresh");
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOOutputLocalTest, WritingThroughALinkReplacesTheFileItPointsTo)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "real");
    const std::string real = folder / "real/doc.xml";
    TempFolder::Write(real, "old");
    std::filesystem::create_symlink(real, folder / "link.xml");
    RecordingHandler handler;
    WriteLocation(folder / "link.xml", "new", &handler);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.xml"));
    EXPECT_EQ(TempFolder::Read(real), "new");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.xml", "real"}));
}

TEST(QoIOOutputLocalTest, DevicesAreWrittenDirectly)
{
    RecordingHandler handler;
    WriteLocation("/dev/null", "discarded", &handler);
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null must never be replaced by a file";
}

TEST(QoIOOutputLocalTest, ACreateFailureIsReportedBeforeTheRetryQuestion)
{
    TempFolder folder;
    TempFolder::Write(folder / "readonly.xml", "keep");
    chmod((folder / "readonly.xml").c_str(), 0444);
    const struct
    {
        std::string path;
        int32_t reason;
        const char* text;
    } cases[] = {
        {folder / "missing/a.xml", 1, "No such file or directory"},
        {folder / "readonly.xml", 4, "Permission denied"},
        {folder.Path().string(), 4, "Is a directory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        RecordingHandler handler;
        handler.answers = {1, 0};
        std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(c.path), &handler, QoIOAccessOptions()));
        const QoIOError error = CatchIOError([&] { output->Open(); });
        EXPECT_EQ(error.GetKind(), QoIOError::KindOpenOutput);
        EXPECT_EQ(error.GetCode(), c.reason);
        EXPECT_EQ(Utf8(error.GetMessageText()), "Error creating local file '" + c.path + "': " + c.text);
        // Reported before each question, so the retried failure leaves its line too.
        EXPECT_EQ(handler.reportsBeforeQuestion, (std::vector<size_t>{1, 2}));
        EXPECT_EQ(handler.reported.size(), 2u);
    }
    EXPECT_EQ(TempFolder::Read(folder / "readonly.xml"), "keep");
}

TEST(QoIOOutputLocalTest, ShareModesKeepAReaderAndAWriterApart)
{
    TempFolder folder;
    const std::string file = folder / "doc.xml";
    TempFolder::Write(file, "old");
    RecordingHandler handler;
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(file), &handler, QoIOAccessOptions()));
    input->Open();
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, QoIOAccessOptions()));
    const QoIOError error = CatchIOError([&] { output->Open(); });
    EXPECT_EQ(error.GetCode(), 1);
    // A reader that shares writing lets the writer in.
    input.reset();
    QoIOAccessOptions sharing;
    sharing.inputShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    input.reset(OpenIOInput(Location(file), &handler, sharing));
    input->Open();
    QoIOAccessOptions writerSharing;
    writerSharing.outputShareMode = FILE_SHARE_READ;
    WriteLocation(file, "new", &handler, writerSharing);
    EXPECT_EQ(TempFolder::Read(file), "new");
}

TEST(QoIOOutputLocalTest, WriteFullySplitsLargeCountsInto32BitWrites)
{
    struct ChunkOutput : QoIOOutput
    {
        ChunkOutput() : QoIOOutput(nullptr, QoResourceIdentifier()) {}
        void Open() override {}
        void Close() override {}
        uint32_t Write(const void*, uint32_t count) override
        {
            chunks.push_back(count);
            return chunks.size() == 2 && stopEarly ? 5 : count;
        }
        std::vector<uint64_t> chunks;
        bool stopEarly = false;
    } output;
    const uint64_t max = 0xFFFFFFFFu;
    EXPECT_EQ(output.WriteFully(nullptr, 0), 0u);
    EXPECT_EQ(output.WriteFully(nullptr, 2 * max + 1), 2 * max + 1);
    EXPECT_EQ(output.chunks, (std::vector<uint64_t>{max, max, 1}));
    output.chunks.clear();
    output.stopEarly = true;
    EXPECT_EQ(output.WriteFully(nullptr, 3 * max), max + 5);
}
} // namespace

} // namespace qoiooutputlocaltest
