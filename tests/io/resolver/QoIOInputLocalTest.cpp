#include "io/resolver/QoIOInputLocal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "io/resolver/QoIOOutputLocal.h"
#include "io/resolver/QoIOResolver.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioinputlocaltest
{
namespace
{
// Expects an open input and reads from its current position, so after a partial read it gives only
// the rest.
std::string ReadAll(QoIOInput& input)
{
    std::string all;
    char buffer[7]; // small, so that reading takes several calls
    while (uint32_t n = input.Read(buffer, sizeof buffer))
        all.append(buffer, n);
    return all;
}

std::string ReadLocation(const std::string& text, QoIOEventHandler* handler,
                         const QoIOAccessOptions& options = {})
{
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(text), handler, options));
    input->Open();
    return ReadAll(*input);
}

// Runs the test in a folder made current for its duration.
class CurrentFolder
{
public:
    // The old folder is saved in the initialiser, before the body changes it. The current folder
    // belongs to the whole process, so relative names used elsewhere at the same time would be
    // affected.
    explicit CurrentFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Also runs when the test leaves early or throws, so later tests do not start in a folder that
    // may be gone.
    ~CurrentFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

TEST(QoIOInputLocalTest, ReadsPathsFileURLsAndRelativeNames)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "a b");
    const std::string file = folder / "a b/d\xC3\xA9j\xC3\xA0.xml";
    TempFolder::Write(file, "<doc>\xE2\x82\xAC</doc>\n");
    RecordingHandler handler;
    // The path already begins with a slash, so the URL has three. %20 stands for the space and
    // %C3%A9 and %C3%A0 for the UTF-8 bytes of the two accented letters, which makes it the same
    // file as above.
    const std::string url = "file://" + (folder.Path() / "a%20b/d%C3%A9j%C3%A0.xml").string();
    for (const std::string& text : {file, url})
        EXPECT_EQ(ReadLocation(text, &handler), "<doc>\xE2\x82\xAC</doc>\n") << text;
    // Declared after the temporary folder and so destroyed before it, which means the process has
    // left the folder by the time it is removed.
    CurrentFolder current(folder.Path() / "a b");
    EXPECT_EQ(ReadLocation("d\xC3\xA9j\xC3\xA0.xml", &handler), "<doc>\xE2\x82\xAC</doc>\n");
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOInputLocalTest, AnEscapedNameIsTriedDecodedWhenItDoesNotOpen)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "My Files");
    TempFolder::Write(folder / "My Files/a.xml", "decoded");
    RecordingHandler handler;
    const std::string escaped = folder / "My%20Files/a.xml";
    // No folder is called "My%20Files" yet, so the first attempt fails and the second one, with
    // %20 turned into a space, finds "My Files".
    EXPECT_EQ(ReadLocation(escaped, &handler), "decoded");
    // When both exist, the literal name wins.
    std::filesystem::create_directory(folder.Path() / "My%20Files");
    TempFolder::Write(folder / "My%20Files/a.xml", "literal");
    EXPECT_EQ(ReadLocation(escaped, &handler), "literal");
}

TEST(QoIOInputLocalTest, AMissingFileReportsOneLineAndThrows)
{
    TempFolder folder;
    const std::string missing = folder / "missing.xml";
    RecordingHandler handler;
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(missing), &handler, QoIOAccessOptions()));
    const QoIOError error = CatchIOError([&] { input->Open(); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenInput);
    EXPECT_EQ(error.GetCode(), 3);
    EXPECT_TRUE(error.IsNotFound());
    EXPECT_EQ(handler.ReportedTypes(), std::vector<std::string>{"QoIOMessageLine_LocalFileNotFound"});
    EXPECT_EQ(Utf8(error.GetMessageText()), "Local file '" + missing + "' was not found.");
    // The number of lines already reported when the question was asked. A report made before it
    // would remain even if a retry then succeeded.
    EXPECT_EQ(handler.reportsBeforeQuestion, std::vector<size_t>{0}) << "asked before the report";
    // The default handler collects the line under the location.
    QoIOEventHandler& byDefault = QoIODefaultEventHandler::Instance();
    // This handler is one shared instance, so lines left by others under the same location would
    // spoil the count. It is emptied again afterwards for the same reason.
    byDefault.EraseMessages(Location(missing));
    std::unique_ptr<QoIOInput> again(OpenIOInput(Location(missing), &byDefault, QoIOAccessOptions()));
    EXPECT_THROW(again->Open(), QoIOError);
    ASSERT_NE(byDefault.GetMessages(Location(missing)), nullptr);
    EXPECT_EQ(byDefault.GetMessages(Location(missing))->size(), 1u);
    byDefault.EraseMessages(Location(missing));
    // The null pointer makes the point: an input that is not open must return before it touches
    // the buffer.
    EXPECT_EQ(again->Read(nullptr, 10), 0u) << "a stream that did not open reads nothing";
}

TEST(QoIOInputLocalTest, ARetriedOpenReportsOnlyTheLastFailure)
{
    TempFolder folder;
    const std::string file = folder / "late.xml";
    RecordingHandler handler;
    // 1 asks for another attempt and 0 gives up, so the file is tried twice and two questions are
    // recorded, but one line is reported.
    handler.answers = {1, 0};
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(file), &handler, QoIOAccessOptions()));
    EXPECT_THROW(input->Open(), QoIOError);
    EXPECT_EQ(handler.errorsAsked, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(handler.reported.size(), 1u);

    // A retry that finds the file succeeds.
    struct CreatingHandler : RecordingHandler
    {
        int32_t& OnError(int32_t& answer, const QoIOError& error) override
        {
            RecordingHandler::OnError(answer, error);
            // The file appears while the question is being answered, so the retry that answer 1
            // asks for finds it. The base call before it keeps the record of questions, and its
            // answer is overwritten.
            TempFolder::Write(path, "now here");
            return answer = 1;
        }
        std::string path;
    } creating;
    creating.path = file + "2";
    EXPECT_EQ(ReadLocation(file + "2", &creating), "now here");
    EXPECT_EQ(creating.errorsAsked.size(), 1u);
    EXPECT_TRUE(creating.reported.empty());
}

TEST(QoIOInputLocalTest, OtherOpenFailuresCarryTheSystemText)
{
    // A plain file, used below as if it were a folder, so that the path fails for another reason
    // than a missing name.
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    const struct
    {
        std::string path;
        int32_t reason;
        const char* text;
    } cases[] = {
        {folder.Path().string(), 4, "Is a directory"}, // a folder cannot be opened as a file
        {folder / "file/below", 1, "Not a directory"},
    };
    for (const auto& c : cases)
    {
        RecordingHandler handler;
        std::unique_ptr<QoIOInput> input(OpenIOInput(Location(c.path), &handler, QoIOAccessOptions()));
        const QoIOError error = CatchIOError([&] { input->Open(); });
        EXPECT_EQ(error.GetCode(), c.reason) << c.path;
        EXPECT_EQ(handler.ReportedTypes(),
                  std::vector<std::string>{"QoIOMessageLine_LocalFileOtherOpenError"});
        EXPECT_EQ(Utf8(error.GetMessageText()), "Error opening local file '" + c.path + "': " + c.text);
    }
}

TEST(QoIOInputLocalTest, AFileOpenedExclusivelyForWritingCannotBeRead)
{
    TempFolder folder;
    const std::string file = folder / "busy.xml";
    TempFolder::Write(file, "old");
    RecordingHandler handler;
    QoIOAccessOptions options;
    options.compareBeforeWrite = 1; // holds the file itself open while writing
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(Location(file), &handler, options));
    output->Open();
    std::unique_ptr<QoIOInput> input(OpenIOInput(Location(file), &handler, QoIOAccessOptions()));
    const QoIOError error = CatchIOError([&] { input->Open(); });
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_EQ(handler.ReportedTypes(), std::vector<std::string>{"QoIOMessageLine_LocalFileOtherOpenError"});
    output->Write("new", 3);
    output->Close();
    // The same input is opened again once the writer has closed: a failed Open does not use the
    // object up.
    input->Open();
    EXPECT_EQ(ReadAll(*input), "new");
}

TEST(QoIOInputLocalTest, AClosedStreamReadsNothingAndOpensAgain)
{
    TempFolder folder;
    TempFolder::Write(folder / "a", "abc");
    RecordingHandler handler;
    QoIOInputLocal input(&handler, Location(folder / "a"), QoIOAccessOptions());
    EXPECT_FALSE(input.IsOpen());
    input.Open();
    char c;
    EXPECT_EQ(input.Read(&c, 1), 1u);
    input.Close();
    // A second Close has to do nothing.
    input.Close();
    EXPECT_EQ(input.Read(&c, 1), 0u);
    // Opening again starts at the first byte, although one byte had been read before the close.
    input.Open();
    EXPECT_EQ(ReadAll(input), "abc");
}

// Records the chunk sizes it is asked for and claims to have read them, without touching memory.
class ChunkInput : public QoIOInput
{
public:
    ChunkInput() : QoIOInput(nullptr, QoResourceIdentifier()) {}
    void Open() override {}
    void Close() override {}
    uint32_t Read(void*, uint32_t count) override
    {
        chunks.push_back(count);
        // Counts down on each call and halves the one that finds it at 0. With 1 the first read is
        // full and the second short; from -1 it only moves further from 0, so no read is cut.
        return shortAfter-- == 0 ? count / 2 : count;
    }
    std::vector<uint64_t> chunks;
    int shortAfter = -1;
};

TEST(QoIOInputLocalTest, ReadFullySplitsLargeCountsInto32BitReads)
{
    const uint64_t max = 0xFFFFFFFFu;
    ChunkInput input;
    EXPECT_EQ(input.ReadFully(nullptr, 0), 0u);
    EXPECT_TRUE(input.chunks.empty());
    // A Read takes at most 4294967295 bytes, so this count becomes two full reads and one of 7.
    // The null buffer works because ChunkInput never writes to it.
    EXPECT_EQ(input.ReadFully(nullptr, 2 * max + 7), 2 * max + 7);
    EXPECT_EQ(input.chunks, (std::vector<uint64_t>{max, max, 7}));
    input.chunks.clear();
    EXPECT_EQ(input.ReadFully(nullptr, max), max);
    // A count that fits exactly takes one read, with no empty one after it.
    EXPECT_EQ(input.chunks, (std::vector<uint64_t>{max}));
    // A short read ends it.
    input.chunks.clear();
    input.shortAfter = 1;
    // The second read gives 2147483647 bytes, half of what was asked. That counts as the end of
    // the data, so the third read is not made.
    EXPECT_EQ(input.ReadFully(nullptr, 3 * max), max + max / 2);
    EXPECT_EQ(input.chunks.size(), 2u);
}
} // namespace

} // namespace qoioinputlocaltest
