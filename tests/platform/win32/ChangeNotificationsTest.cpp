#include "platform/win32/ChangeNotifications.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/SystemErrors.h"
#include "tests/support/TempFolder.h"

namespace
{
constexpr DWORD StoreFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// inotify queues an event within the system call that caused it, so a zero wait right after a
// change sees it.
bool Signalled(HANDLE notification)
{
    return WaitForSingleObject(notification, 0) == WAIT_OBJECT_0;
}

struct ChangeCase
{
    const char* name;
    std::function<void(const TempFolder& folder, const TempFolder& outside)> change;
    bool signals;
};

TEST(ChangeNotifications, WhatTheStoreFilterReports)
{
    namespace fs = std::filesystem;
    const ChangeCase cases[] = {
        {"file created", [](auto& f, auto&) { TempFolder::Write(f / "new.owl", "x"); }, true},
        {"file appended by another process",
         [](auto& f, auto&) { ASSERT_EQ(std::system(("echo x >> '" + f / "a.owl" + "'").c_str()), 0); },
         true},
        {"file deleted", [](auto& f, auto&) { fs::remove(f / "a.owl"); }, true},
        {"file renamed", [](auto& f, auto&) { fs::rename(f / "a.owl", f / "b.owl"); }, true},
        {"file moved in", [](auto& f, auto& o) { fs::rename(o / "c.owl", f / "c.owl"); }, true},
        {"file moved out", [](auto& f, auto& o) { fs::rename(f / "a.owl", o / "a.owl"); }, true},
        {"time set",
         [](auto& f, auto&) { ASSERT_EQ(utimensat(AT_FDCWD, (f / "a.owl").c_str(), nullptr, 0), 0); }, true},
        {"file read", [](auto& f, auto&) { TempFolder::Read(f / "a.owl"); }, false},
        {"file in a subfolder written", [](auto& f, auto&) { TempFolder::Write(f / "sub/d.owl", "x"); },
         false},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder, outside;
        TempFolder::Write(folder / "a.owl", "<a/>");
        TempFolder::Write(outside / "c.owl", "<c/>");
        fs::create_directory(folder / "sub");
        HANDLE notification =
            FindFirstChangeNotificationW(U16(folder.Path().string()).c_str(), FALSE, StoreFilter);
        ASSERT_NE(notification, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(Signalled(notification));
        c.change(folder, outside);
        EXPECT_EQ(Signalled(notification), c.signals);
        EXPECT_TRUE(FindCloseChangeNotification(notification));
    }
}

TEST(ChangeNotifications, NextReArmsAndLaterChangesSignalAgain)
{
    TempFolder folder;
    const std::string path = folder.Path().string() + "/";
    HANDLE notification = FindFirstChangeNotificationW(U16(path).c_str(), FALSE, StoreFilter);
    ASSERT_NE(notification, INVALID_HANDLE_VALUE);
    for (int i = 0; i < 3; ++i)
        TempFolder::Write(folder / "a.owl", std::string(i + 1, 'x'));
    // Stays signalled until re-armed, however often it is waited on.
    EXPECT_TRUE(Signalled(notification));
    EXPECT_TRUE(Signalled(notification));
    EXPECT_TRUE(FindNextChangeNotification(notification));
    EXPECT_FALSE(Signalled(notification));
    TempFolder::Write(folder / "a.owl", "y");
    EXPECT_TRUE(Signalled(notification));
    FindCloseChangeNotification(notification);
}

TEST(ChangeNotifications, Failures)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.owl", "x");
    struct
    {
        std::string path;
        BOOL subtree;
        DWORD filter;
        DWORD error;
    } cases[] = {
        {folder / "missing", FALSE, StoreFilter, ERROR_FILE_NOT_FOUND},
        {folder / "a.owl", FALSE, StoreFilter, ERROR_PATH_NOT_FOUND},
        {folder.Path().string(), TRUE, StoreFilter, ERROR_NOT_SUPPORTED},
        {folder.Path().string(), FALSE, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FindFirstChangeNotificationW(U16(c.path).c_str(), c.subtree, c.filter),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(FindNextChangeNotification(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindCloseChangeNotification(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ChangeNotifications, FolderNamesAreUTF8)
{
    TempFolder folder;
    const std::string name = folder / "\xC3\xA9t\xC3\xA9";
    std::filesystem::create_directory(name);
    HANDLE notification = FindFirstChangeNotificationW(U16(name).c_str(), FALSE, StoreFilter);
    ASSERT_NE(notification, INVALID_HANDLE_VALUE);
    TempFolder::Write(name + "/a.owl", "x");
    EXPECT_TRUE(Signalled(notification));
    FindCloseChangeNotification(notification);
}
} // namespace
