// Folder creation, file copies, attribute changes and the path queries of the file layer.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/win32/FileOperations.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Modules.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"
#include "tests/support/TempFolder.h"

namespace
{
// Converts a UTF-8 path to the UTF-16 text the wide functions take. The result is a temporary, so
// its c_str() may be used within the calling expression but not stored.
std::u16string Wide(const std::string& path)
{
    return QoUTF8ToUTF16(path);
}

TEST(FileOperationsTest, CopyFileWCopiesBytesAndPermissionsAndKeepsTargetsItMayNotReplace)
{
    TempFolder folder;
    const std::string source = folder / "source.txt";
    TempFolder::Write(source, "new");
    ::chmod(source.c_str(), 0750);
    // The target does not exist yet, so the copy succeeds although failIfExists is TRUE.
    const std::string target = folder / "target.txt";
    ASSERT_TRUE(CopyFileW(Wide(source).c_str(), Wide(target).c_str(), TRUE));
    EXPECT_EQ("new", TempFolder::Read(target));
    struct stat info;
    ASSERT_EQ(0, ::stat(target.c_str(), &info));
    // The mask drops the file type bits of st_mode. The execute bits in 0750 would be missing if
    // the target had been created with the usual default mode and not that of the source.
    EXPECT_EQ(0750u, info.st_mode & 07777);

    struct Case
    {
        std::string from;
        std::string to;
        BOOL failIfExists;
        DWORD error;
    };
    // The target now differs from the source, so reading "old" after the loop proves that no
    // refused copy touched it.
    TempFolder::Write(target, "old");
    // A blocking open of a pipe without a writer would hang the test, so the copy has to refuse it
    // without waiting for data.
    ASSERT_EQ(0, ::mkfifo((folder / "pipe").c_str(), 0644));
    const Case cases[] = {
        {source, target, TRUE, ERROR_FILE_EXISTS},
        {target, target, FALSE, ERROR_SHARING_VIOLATION}, // the file itself must survive
        {folder / "pipe", folder / "from-pipe", FALSE, ERROR_ACCESS_DENIED},
        {folder.Path().string(), folder / "from-folder", FALSE, ERROR_ACCESS_DENIED},
        {folder / "missing", folder / "x", FALSE, ERROR_FILE_NOT_FOUND},
        {source, folder / "missing/x", FALSE, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(CopyFileW(Wide(c.from).c_str(), Wide(c.to).c_str(), c.failIfExists))
            << c.from << " " << c.to;
        // The last error is read straight after the failed call, before other calls can overwrite
        // it. A missing source and a missing target folder both give ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(c.error, GetLastError()) << c.from << " " << c.to;
    }
    EXPECT_EQ("old", TempFolder::Read(target));
    EXPECT_FALSE(std::filesystem::exists(folder / "from-pipe"));

    // A read-only target refuses a copy until its attribute is cleared, also to a privileged process.
    ASSERT_TRUE(SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
    // Masked, so the check does not depend on other attribute bits.
    EXPECT_NE(0u, GetFileAttributesW(Wide(target).c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFileW(Wide(source).c_str(), Wide(target).c_str(), FALSE));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    // Setting FILE_ATTRIBUTE_NORMAL is what clears the read-only state here. Without this step the
    // next copy would be refused again.
    ASSERT_TRUE(SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(CopyFileW(Wide(source).c_str(), Wide(target).c_str(), FALSE));
    EXPECT_EQ("new", TempFolder::Read(target));
    // Nothing of the copies' working files is left behind.
    EXPECT_EQ((std::vector<std::string>{"pipe", "source.txt", "target.txt"}), folder.Names());
}

TEST(FileOperationsTest, CreateDirectoryWReportsExistingAndMissingParents)
{
    TempFolder folder;
    EXPECT_TRUE(CreateDirectoryW(Wide(folder / "new").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(Wide(folder / "new").c_str(), nullptr));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    // One call creates one level: a missing parent is reported and not created.
    EXPECT_FALSE(CreateDirectoryW(Wide(folder / "missing/new").c_str(), nullptr));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST(FileOperationsTest, PathQueriesAnswerTheSizeNeededWhenTheBufferIsShort)
{
    TempFolder folder;
    const std::u16string path = Wide(folder.Path().string());
    WCHAR small[4];
    // A short buffer yields the length with the terminator, a sufficient one the length without
    // it. For a path of 12 characters that is 13 here and 12 from the call below.
    EXPECT_EQ(path.size() + 1, GetShortPathNameW(path.c_str(), small, 4));
    // Filled with a visible character, so the comparison below succeeds only if the call writes
    // the terminator itself.
    std::u16string buffer(path.size() + 1, u'x');
    EXPECT_EQ(path.size(), GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())));
    EXPECT_EQ(path, std::u16string(buffer.c_str()));
    EXPECT_EQ(0u, GetShortPathNameW(Wide(folder / "missing").c_str(), buffer.data(), 10));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    // The link names the running executable, which gives an expected value that does not come from
    // the functions under test.
    const std::u16string program = Wide(std::filesystem::read_symlink("/proc/self/exe").string());
    std::u16string name(program.size() + 1, u'x');
    EXPECT_EQ(program.size(), GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
    EXPECT_EQ(program, std::u16string(name.c_str()));
    // A name that does not fit is cut, and the whole buffer is reported.
    EXPECT_EQ(5u, GetModuleFileNameW(GetModuleHandleW(nullptr), name.data(), 5));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // Five units hold four characters and the terminator, although the call above returned 5.
    EXPECT_EQ(program.substr(0, 4), std::u16string(name.c_str()));
    EXPECT_EQ(nullptr, GetModuleHandleW(u"other.so"));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}
} // namespace
