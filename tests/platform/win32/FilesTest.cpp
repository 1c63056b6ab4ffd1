/*
 * Exercises file handles from opening to closing: share modes, error codes, reading, writing,
 * seeking, cutting and the final path. The Open helper makes the handles, and a test closes what
 * it opened, since a handle left open would keep its share restrictions in force. Share conflicts
 * are checked between handles of this one process, including handles opened through different
 * spellings of a path. Content is compared through TempFolder::Read, independently of the handle
 * functions.
 */
#include "platform/win32/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/SystemErrors.h"
#include "tests/support/TempFolder.h"

namespace
{
// Opens with default security, normal attributes and no template, so tests vary only what matters
// to them. The caller owns the returned handle and must close it unless it is
// INVALID_HANDLE_VALUE.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileW(U16(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Two opens of the same file and whether the second may succeed while the first handle is still
// open.
struct ShareCase
{
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

const DWORD R = GENERIC_READ, W = GENERIC_WRITE;
// The check runs both ways: the first handle's share must allow the second's access, and the
// second's share must allow the first's access. A reader sharing only reading after a writer that
// shares reading passes the first half but fails the second, since the writer is already writing.
// A share of 7 is reading, writing and deleting together, 1 | 2 | 4.
const ShareCase shareCases[] = {
    {"two readers sharing reading", R, FILE_SHARE_READ, R, FILE_SHARE_READ, true},
    {"writer after a reader that does not share writing", R, FILE_SHARE_READ, W, FILE_SHARE_READ, false},
    {"writer after a reader that shares writing", R, FILE_SHARE_READ | FILE_SHARE_WRITE, W, FILE_SHARE_READ,
     true},
    {"reader after an exclusive writer, sharing everything", W, 0, R, 7, false},
    {"reader not sharing writing after a writer that shares reading", W, FILE_SHARE_READ, R, FILE_SHARE_READ,
     false},
    {"reader sharing writing after a writer that shares reading", W, FILE_SHARE_READ, R,
     FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    {"reader that shares nothing after a reader", R, FILE_SHARE_READ, R, 0, false},
    {"a handle without data access conflicts with nothing", 0, 0, W, 0, true},
};

TEST(FilesTest, ShareModesAreHonouredAmongTheHandlesOfTheProcess)
{
    for (const ShareCase& c : shareCases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string file = folder / "a.txt";
        // The folder and file are new for each row, because a second open that succeeds with
        // CREATE_ALWAYS empties the file.
        TempFolder::Write(file, "content");
        HANDLE first = Open(file, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        // The second open truncates: a refused one must not have touched the file.
        HANDLE second =
            Open(file, c.secondAccess, c.secondShare, c.secondAccess & W ? CREATE_ALWAYS : OPEN_EXISTING);
        if (c.secondOpens)
        {
            EXPECT_NE(second, INVALID_HANDLE_VALUE);
            CloseHandle(second);
        }
        else
        {
            EXPECT_EQ(second, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
            // The sharing check has to come before the truncation, otherwise the content would
            // already be lost when the open is refused.
            EXPECT_EQ(TempFolder::Read(file), "content");
        }
        CloseHandle(first);
        // Once the first handle is closed nothing stands in the way.
        second = Open(file, c.secondAccess, c.secondShare, OPEN_EXISTING);
        // This would fail if closing left an entry of either earlier handle behind. OPEN_EXISTING
        // is enough, as only the sharing matters here.
        EXPECT_NE(second, INVALID_HANDLE_VALUE);
        CloseHandle(second);
    }
}

// Sharing has to follow the file and not the text of its path, or a link or a dotted path would
// get around an exclusive writer.
TEST(FilesTest, OtherSpellingsOfTheSamePathShareOneEntry)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    const std::string file = folder / "sub/a.txt";
    TempFolder::Write(file, "x");
    std::filesystem::create_symlink(file, folder / "link");
    HANDLE writer = Open(file, W, 0, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    for (const std::string& other : {folder / "link", folder / "sub/../sub/./a.txt"})
    {
        // The result is not kept, because a refused open leaves no handle to close.
        EXPECT_EQ(Open(other, R, 7, OPEN_EXISTING), INVALID_HANDLE_VALUE) << other;
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    CloseHandle(writer);
}

TEST(FilesTest, OpenFailuresCarryTheSystemErrorCodes)
{
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    TempFolder::Write(folder / "readonly", "x");
    chmod((folder / "readonly").c_str(), 0444);
    // The failures that look alike are told apart: a missing file or parent folder gives
    // ERROR_FILE_NOT_FOUND, while a path that runs through a regular file gives
    // ERROR_PATH_NOT_FOUND. Folders are refused for reading and for writing alike.
    const struct
    {
        std::string path;
        DWORD access, disposition, error;
    } cases[] = {
        {folder / "missing", R, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {folder / "missing/x", W, CREATE_ALWAYS, ERROR_FILE_NOT_FOUND},
        {folder / "file/x", R, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {folder.Path().string(), R, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {folder.Path().string(), W, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {folder / "file", W, CREATE_NEW, ERROR_FILE_EXISTS},
        {folder / "readonly", W, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"", R, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, so a code left by the previous one cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(Open(c.path, c.access, 0, c.disposition), INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST(FilesTest, ReadsWritesSeeksAndCuts)
{
    TempFolder folder;
    const std::string file = folder / "a.bin";
    HANDLE h = Open(file, R | W, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    LARGE_INTEGER to{}, position{};
    // Ten bytes are written, so the position is 10. Moving by -4 from there gives 6, and the next
    // read returns the last four bytes.
    to.QuadPart = -4;
    ASSERT_TRUE(SetFilePointerEx(h, to, &position, FILE_CURRENT));
    EXPECT_EQ(position.QuadPart, 6);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    // The read asked for 16 bytes and got 4. A short read still succeeds, so n and not the buffer
    // size tells how much is valid.
    EXPECT_EQ(std::string(buffer, n), "6789");
    // Reading at the end succeeds with a count of 0, so callers must detect the end by the count
    // and not by a failure.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u) << "at the end";
    to.QuadPart = 3;
    ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
    // The file is cut at the current position, which the seek above set to 3, so "012" remains.
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 3);
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(TempFolder::Read(file), "012");

    // A handle opened for reading only cannot write, and the other way round.
    h = Open(file, R, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    h = Open(file, W, 0, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FilesTest, TheWriteSeamFailsAfterTheGivenNumberOfBytes)
{
    TempFolder folder;
    const std::string file = folder / "a.bin";
    HANDLE h = Open(file, W, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The limit of 6 spans calls: the first write uses 4 bytes, the second stores 2 more and then
    // fails with n at 2, and the third has nothing left.
    QoSetWriteFileFault(6, ERROR_DISK_FULL);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abcd", 4, &n, nullptr));
    EXPECT_FALSE(WriteFile(h, "efgh", 4, &n, nullptr));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(WriteFile(h, "i", 1, &n, nullptr)) << "the seam stays armed";
    // Switches the fault off again, so later writes succeed. The "j" lands right after the six
    // bytes that got through, which gives "abcdefj".
    QoSetWriteFileFault(0, ERROR_SUCCESS);
    EXPECT_TRUE(WriteFile(h, "j", 1, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(TempFolder::Read(file), "abcdefj");
}

TEST(FilesTest, TheFinalPathFollowsLinks)
{
    TempFolder folder;
    const std::string file = folder / "real.txt";
    TempFolder::Write(file, "x");
    std::filesystem::create_symlink(file, folder / "link.txt");
    // No data access is requested, as asking for the path needs none.
    HANDLE h = Open(folder / "link.txt", 0, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char16_t small[4];
    // With too small a buffer the result counts the terminator. The second call, given exactly
    // that many units, returns the length without it.
    const DWORD needed = GetFinalPathNameByHandleW(h, small, 4, 0);
    // The expected path is made canonical too, because the temporary folder itself may lie behind
    // a link.
    const std::u16string expected = U16(std::filesystem::canonical(file).string());
    EXPECT_EQ(needed, expected.size() + 1);
    std::u16string buffer(needed, u'\0');
    EXPECT_EQ(GetFinalPathNameByHandleW(h, buffer.data(), needed, 0), expected.size());
    // Going through c_str() stops at the terminator, which would otherwise count as a character of
    // the string.
    EXPECT_EQ(buffer.c_str(), expected);
    CloseHandle(h);
}
} // namespace
