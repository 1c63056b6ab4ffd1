/*
 * Checks attribute queries, replacing, moving and deleting against real files in a temporary
 * folder. Each test prepares files with plain POSIX or helper calls, runs the wide function, then
 * compares its answer with the file system's own view. Failures are judged by the return value
 * and, in nearly all cases, by the last error, which is read directly after the failing call.
 */
#include "platform/win32/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win32/SystemErrors.h"
#include "tests/support/TempFolder.h"

namespace
{
TEST(FileSystemTest, AttributesTellFoldersAndReadOnlyFiles)
{
    TempFolder folder;
    const std::string file = folder / "a.txt";
    TempFolder::Write(file, "12345");
    // NORMAL stands alone: it is the answer when no other attribute applies, so equality is tested
    // and not a single bit.
    EXPECT_EQ(GetFileAttributesW(U16(file).c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(U16(folder.Path().string()).c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // Without any write bit the file is read-only even for a privileged process.
    chmod(file.c_str(), 0444);
    EXPECT_EQ(GetFileAttributesW(U16(file).c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(U16(folder / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u""), INVALID_FILE_ATTRIBUTES);
}

TEST(FileSystemTest, AttributeDataCarriesSizesBeyond32Bits)
{
    TempFolder folder;
    const std::string file = folder / "big.bin";
    TempFolder::Write(file, "");
    // A sparse file: no disk space is used.
    ASSERT_EQ(truncate(file.c_str(), 0x100000005LL), 0);
    // Zeroed first, so a field the call leaves unset cannot pass by accident.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(U16(file).c_str(), GetFileExInfoStandard, &data));
    // The size 0x100000005 is 1 * 2^32 + 5, hence 1 in the high half and 5 in the low half. A size
    // cut to 32 bits would report 0 and 5.
    EXPECT_EQ(data.nFileSizeHigh, 1u);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    struct stat info;
    stat(file.c_str(), &info);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // A FILETIME counts units of 100 nanoseconds since 1601. Dividing by 10,000,000 gives whole
    // seconds, and 11,644,473,600 is the number of seconds from 1601 to 1970, where Unix time
    // starts.
    EXPECT_EQ(ticks / 10000000ULL - 11644473600ULL, static_cast<unsigned long long>(info.st_mtim.tv_sec));
    EXPECT_FALSE(GetFileAttributesExW(U16(folder / "missing").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileSystemTest, ReplacingKeepsThePermissionsOfTheReplacedFile)
{
    TempFolder folder;
    const std::string target = folder / "doc.xml";
    const std::string temp = folder / "doc.tmp";
    TempFolder::Write(target, "old");
    chmod(target.c_str(), 0640);
    TempFolder::Write(temp, "new");
    // The two modes differ on purpose: afterwards 0640 shows that the target's permissions
    // survived, where a bare rename would leave 0666.
    chmod(temp.c_str(), 0666);
    ASSERT_TRUE(ReplaceFileW(U16(target).c_str(), U16(temp).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(target), "new");
    // The replacement is used up: its content now lives under the target's name.
    EXPECT_FALSE(std::filesystem::exists(temp));
    struct stat info;
    stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Nothing to replace: the replacement stays where it is.
    TempFolder::Write(temp, "x");
    EXPECT_FALSE(ReplaceFileW(U16(folder / "none").c_str(), U16(temp).c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::exists(temp));
}

TEST(FileSystemTest, MovingReplacesOnlyWhenAsked)
{
    TempFolder folder;
    const std::string a = folder / "a", b = folder / "b";
    TempFolder::Write(a, "A");
    TempFolder::Write(b, "B");
    // Without MOVEFILE_REPLACE_EXISTING an existing target refuses the move and keeps its content.
    EXPECT_FALSE(MoveFileExW(U16(a).c_str(), U16(b).c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TempFolder::Read(b), "B");
    EXPECT_TRUE(
        MoveFileExW(U16(a).c_str(), U16(b).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(TempFolder::Read(b), "A");
    // The source name is gone, so this was a move and not a copy.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"b"});
    EXPECT_TRUE(DeleteFileW(U16(b).c_str()));
    // The second delete finds nothing, which also confirms that the first one removed the file.
    EXPECT_FALSE(DeleteFileW(U16(b).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}
} // namespace
