/*
 * Lists real folders through the find functions and checks names, attributes, sizes and error
 * codes, then converts file times to calendar times. The List helper runs the whole sequence of
 * first, next and close and returns the entries by name, so tests can look up single files
 * whatever the order of the listing. One test arms a fault for a folder and must switch it off
 * before listing that folder again. The time test changes the process-wide time zone and restores
 * it at the end.
 */
#include "platform/win32/FindFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"
#include "tests/support/TempFolder.h"

namespace
{
// Every entry of a listing by name.
std::map<std::string, WIN32_FIND_DATAW> List(const std::u16string& pattern)
{
    std::map<std::string, WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    // A failed start returns an empty map, so callers that need the reason must call
    // FindFirstFileW themselves.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    // The first call already delivers an entry, so it is stored before asking for the next one. A
    // plain while loop would lose it.
    do
        entries[QoUTF16ToUTF8(data.cFileName)] = data;
    while (FindNextFileW(find, &data));
    // Tells a finished listing from one that broke off. It is read before FindClose, which might
    // change the last error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return entries;
}

TEST(FindFilesTest, ListsEntriesAsTheyAreWithoutTheDotEntries)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.txt", "12345");
    TempFolder::Write(folder / ".hidden", "");
    TempFolder::Write(folder / "ro.txt", "x");
    chmod((folder / "ro.txt").c_str(), 0444);
    std::filesystem::create_directory(folder / "sub");
    // Relative link targets are resolved from the folder that holds the link, so these two reach
    // the entries created above and the third reaches nothing.
    std::filesystem::create_symlink("sub", folder / "tosub");
    std::filesystem::create_symlink("plain.txt", folder / "toplain");
    std::filesystem::create_symlink("missing", folder / "dangling");
    TempFolder::Write(folder / "\xc3\xa9t\xc3\xa9.txt", "");

    const auto entries = List(U16(folder.Path().string() + "/*"));
    // Four files, one folder and three links make eight. Dot entries would raise the count.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries.count("."), 0u);
    EXPECT_EQ(entries.at("plain.txt").dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(entries.at("plain.txt").nFileSizeLow, 5u);
    // A leading dot in the name is what makes an entry hidden.
    EXPECT_EQ(entries.at(".hidden").dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries.at("ro.txt").dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(entries.at("sub").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // A link to a folder carries both flags, while links to a file or to nothing carry just the
    // reparse flag. Code that walks a tree has to test that flag before descending, or it may
    // follow links in circles.
    EXPECT_EQ(entries.at("tosub").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(entries.at("tosub").dwReserved0, IO_REPARSE_TAG_SYMLINK);
    EXPECT_EQ(entries.at("toplain").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    // The size of a symbolic link is the length of its target text, and "plain.txt" has 9
    // characters. The file it points to has 5 bytes.
    EXPECT_EQ(entries.at("toplain").nFileSizeLow, 9u) << "a link's own size";
    EXPECT_EQ(entries.at("dangling").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    // The accented name survives the way to UTF-16 and back to the same UTF-8 bytes.
    EXPECT_EQ(entries.count("\xc3\xa9t\xc3\xa9.txt"), 1u);
    EXPECT_EQ(List(U16(folder.Path().string() + "\\*.*")).size(), 8u) << "both separators, both patterns";
}

TEST(FindFilesTest, EmptyMissingAndRefusedFolders)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "empty");
    TempFolder::Write(folder / "file", "");
    WIN32_FIND_DATAW data;
    // An empty folder has no first entry to return, as dot entries are left out, so it fails with
    // ERROR_FILE_NOT_FOUND. A folder part that is missing or is a file gives ERROR_PATH_NOT_FOUND.
    // A filter such as *.txt, or a pattern without a folder, is refused as a parameter.
    const struct
    {
        std::string pattern;
        DWORD error;
    } cases[] = {
        {folder / "empty/*", ERROR_FILE_NOT_FOUND},
        {folder / "missing/*", ERROR_PATH_NOT_FOUND},
        {folder / "file/*", ERROR_PATH_NOT_FOUND},
        {folder / "empty/*.txt", ERROR_INVALID_PARAMETER},
        {"*", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FindFirstFileW(U16(c.pattern).c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    }
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(nullptr));

    // The seam refuses one folder on this thread until it is switched off.
    TempFolder::Write(folder / "empty/x", "");
    // The fault is given the folder itself, without the pattern that the search adds.
    QoSetFindFirstFileFault(U16(folder / "empty").c_str(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(FindFirstFileW(U16(folder / "empty/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The two entries are "empty" and "file": the refused folder still appears in its parent's
    // listing.
    EXPECT_EQ(List(U16(folder.Path().string() + "/*")).size(), 2u) << "other folders are listed";
    QoSetFindFirstFileFault(nullptr, 0);
    EXPECT_EQ(List(U16(folder / "empty/*")).size(), 1u);
    EXPECT_FALSE(List(u"/*").empty()) << "the root folder";
}

TEST(FindFilesTest, FileTimesBecomeUniversalAndLocalTimes)
{
    // 2024-02-29 23:59:58.123 UTC.
    const unsigned long long ticks = (1709251198ULL + 11644473600ULL) * 10000000ULL + 1230000ULL;
    // The cast keeps the lower 32 bits and the shift supplies the upper ones. In the tick count,
    // 1,230,000 units of 100 nanoseconds are the 123 milliseconds expected below.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal{};
    ASSERT_TRUE(FileTimeToSystemTime(&time, &universal));
    EXPECT_EQ(universal.wYear, 2024);
    EXPECT_EQ(universal.wMonth, 2);
    EXPECT_EQ(universal.wDay, 29);
    EXPECT_EQ(universal.wHour, 23);
    EXPECT_EQ(universal.wMinute, 59);
    EXPECT_EQ(universal.wSecond, 58);
    EXPECT_EQ(universal.wMilliseconds, 123);
    // Weekdays count from Sunday as 0, so 4 is Thursday.
    EXPECT_EQ(universal.wDayOfWeek, 4);

    const char* zone = getenv("TZ");
    // Copied, because setenv may invalidate the pointer from getenv. The pointer itself is later
    // used only to tell whether the variable was set.
    const std::string saved = zone ? zone : "";
    // POSIX zone strings count the offset westwards, so UTC-2 lies two hours ahead of UTC: 23:59
    // on 29 February becomes 01:59 on 1 March.
    setenv("TZ", "UTC-2", 1);
    tzset();
    SYSTEMTIME local{};
    EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
    EXPECT_EQ(local.wDay, 1) << "two hours east of Greenwich it is March already";
    EXPECT_EQ(local.wMonth, 3);
    EXPECT_EQ(local.wHour, 1);
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Rereads the restored variable, so tests that run later do not inherit the changed zone.
    tzset();
}
} // namespace
