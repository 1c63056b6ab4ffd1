/*
 * Exercises folder change notifications built on inotify: a test opens a handle on a folder with a
 * filter, changes something there and asks with a zero wait whether the handle is signalled. A
 * signal lasts until FindNextChangeNotification re-arms the handle, so a later check on the same
 * handle depends on the re-arm before it. Handles on one folder share one inotify watch, and
 * counts taken before and after show when it is made and dropped. Further tests cover blocked
 * waits, several threads at once, and child processes that start without a thread or exit with
 * handles open.
 */
#include "platform/win32/ChangeNotifications.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/SystemErrors.h"
#include "tests/support/InotifyCounts.h"
#include "tests/support/TempFolder.h"

namespace
{
constexpr DWORD StoreFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// inotify queues an event within the system call that caused it, and a wait hands out what is
// queued before it polls, so a zero wait right after a change sees it.
bool Signalled(HANDLE notification)
{
    return WaitForSingleObject(notification, 0) == WAIT_OBJECT_0;
}

// Opens a handle on the folder alone, without its subfolders. The caller must compare the result
// with INVALID_HANDLE_VALUE before using it, and close it.
HANDLE Watch(const std::string& folder, DWORD filter)
{
    return FindFirstChangeNotificationW(U16(folder).c_str(), FALSE, filter);
}

// Adds one byte, and makes the file if it is missing. The stream is closed at the end of the
// statement, so the write has reached the system before the caller waits for it.
void Append(const std::string& file)
{
    std::ofstream(file, std::ios::app) << "x";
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
    // Reading is not a change, and the write into the subfolder stays silent because the handle is
    // opened without the subtree. Setting the time, with the content untouched, counts through the
    // write-time part of the filter.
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
        // Each case gets new folders, as some delete or move a.owl. The files are in place before
        // the handle is opened, so the preparation is not heard, which the first check confirms.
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
    // Signals are not counted: one re-arm clears what the three writes caused.
    EXPECT_TRUE(FindNextChangeNotification(notification));
    EXPECT_FALSE(Signalled(notification));
    TempFolder::Write(folder / "a.owl", "y");
    EXPECT_TRUE(Signalled(notification));
    // A change not yet waited for when the handle is re-armed is dropped as well.
    for (int i = 0; i < 20; ++i)
    {
        TempFolder::Write(folder / "a.owl", std::to_string(i));
        EXPECT_TRUE(FindNextChangeNotification(notification));
        EXPECT_FALSE(Signalled(notification)) << i;
    }
    FindCloseChangeNotification(notification);
}

TEST(ChangeNotifications, Failures)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.owl", "x");
    // Each row differs from a good call in one thing, so the errors can be told apart: no such
    // path, a path that is a file, a request for subfolders, and an empty filter.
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
    // The name is "été": five bytes in UTF-8, three UTF-16 units in the call. It must be turned
    // back into the same bytes for the folder to be found.
    const std::string name = folder / "\xC3\xA9t\xC3\xA9";
    std::filesystem::create_directory(name);
    HANDLE notification = FindFirstChangeNotificationW(U16(name).c_str(), FALSE, StoreFilter);
    ASSERT_NE(notification, INVALID_HANDLE_VALUE);
    TempFolder::Write(name + "/a.owl", "x");
    EXPECT_TRUE(Signalled(notification));
    FindCloseChangeNotification(notification);
}

TEST(ChangeNotifications, HandlesOnOneFolderShareItsWatchAndEachHearsItsOwnFilter)
{
    namespace fs = std::filesystem;
    const struct
    {
        const char* name;
        std::function<void(const TempFolder& folder)> change;
        // Which of the three handles must hear the change. An empty new file changes a name but no
        // size, a new mode is an attribute alone, and an append to a file that exists touches only
        // the size among these three.
        bool names, attributes, size;
    } cases[] = {
        {"empty file created", [](auto& f) { TempFolder::Write(f / "new.owl", ""); }, true, false, false},
        {"file renamed", [](auto& f) { fs::rename(f / "a.owl", f / "b.owl"); }, true, false, false},
        {"mode changed", [](auto& f) { fs::permissions(f / "a.owl", fs::perms::owner_read); }, false, true,
         false},
        {"file appended", [](auto& f) { Append(f / "a.owl"); }, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder::Write(folder / "a.owl", "<a/>");
        const int watches = inotifycount::InotifyWatches();
        HANDLE names = Watch(folder.Path().string(), FILE_NOTIFY_CHANGE_FILE_NAME);
        HANDLE attributes = Watch(folder.Path().string(), FILE_NOTIFY_CHANGE_ATTRIBUTES);
        // Another spelling of the same folder.
        HANDLE size = Watch(folder.Path().string() + "/.", FILE_NOTIFY_CHANGE_SIZE);
        ASSERT_NE(names, INVALID_HANDLE_VALUE);
        ASSERT_NE(attributes, INVALID_HANDLE_VALUE);
        ASSERT_NE(size, INVALID_HANDLE_VALUE);
        EXPECT_NE(names, attributes);
        // Three handles under two spellings of the path add one watch, so a folder is recognised
        // by more than its text.
        EXPECT_EQ(inotifycount::InotifyWatches(), watches + 1);

        c.change(folder);
        EXPECT_EQ(Signalled(names), c.names);
        EXPECT_EQ(Signalled(attributes), c.attributes);
        EXPECT_EQ(Signalled(size), c.size);
        for (HANDLE handle : {names, attributes, size})
            EXPECT_TRUE(FindCloseChangeNotification(handle));
        EXPECT_EQ(inotifycount::InotifyWatches(), watches);
    }
}

TEST(ChangeNotifications, ClosingOrReArmingOneHandleLeavesTheOthersAsTheyAre)
{
    TempFolder folder;
    const int watches = inotifycount::InotifyWatches();
    // The first two have the same filter and the third hears names only, so a signal kept for the
    // watch or the filter, and not for the handle, would show.
    HANDLE first = Watch(folder.Path().string(), StoreFilter);
    HANDLE second = Watch(folder.Path().string(), StoreFilter);
    HANDLE third = Watch(folder.Path().string(), FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_NE(third, INVALID_HANDLE_VALUE);

    TempFolder::Write(folder / "a.owl", "x");
    EXPECT_TRUE(FindNextChangeNotification(first));
    EXPECT_FALSE(Signalled(first));
    EXPECT_TRUE(Signalled(second));
    EXPECT_TRUE(Signalled(third));

    // The handle that made the watch goes first; the watch stays for the others.
    EXPECT_TRUE(FindCloseChangeNotification(first));
    EXPECT_EQ(inotifycount::InotifyWatches(), watches + 1);
    // Both are re-armed first, so that only the append is heard. It changes the size and write
    // time of a file that exists: the second handle is signalled and the third is not.
    EXPECT_TRUE(FindNextChangeNotification(second));
    EXPECT_TRUE(FindNextChangeNotification(third));
    Append(folder / "a.owl");
    EXPECT_TRUE(Signalled(second));
    EXPECT_FALSE(Signalled(third));

    // Closed with CloseHandle, as any handle may be.
    EXPECT_TRUE(CloseHandle(second));
    TempFolder::Write(folder / "b.owl", "x");
    EXPECT_TRUE(Signalled(third));
    EXPECT_TRUE(FindCloseChangeNotification(third));
    EXPECT_EQ(inotifycount::InotifyWatches(), watches);

    // A new handle on the folder makes a new watch.
    HANDLE again = Watch(folder.Path().string(), StoreFilter);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Signalled(again));
    Append(folder / "b.owl");
    EXPECT_TRUE(Signalled(again));
    FindCloseChangeNotification(again);
}

TEST(ChangeNotifications, ADeletedFolderSignalsItsHandlesWhateverTheirFilter)
{
    TempFolder parent;
    const std::string folder = parent / "watched";
    std::filesystem::create_directory(folder);
    const int watches = inotifycount::InotifyWatches();
    HANDLE names = Watch(folder, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE size = Watch(folder, FILE_NOTIFY_CHANGE_SIZE);
    ASSERT_NE(names, INVALID_HANDLE_VALUE);
    ASSERT_NE(size, INVALID_HANDLE_VALUE);
    // Neither filter names this event. The handles are signalled all the same, otherwise a waiter
    // would block on a folder that no longer exists.
    std::filesystem::remove(folder);
    EXPECT_TRUE(Signalled(names));
    EXPECT_TRUE(Signalled(size));
    // The system removes a watch together with its folder, so the count is back before either
    // handle is closed.
    EXPECT_EQ(inotifycount::InotifyWatches(), watches);

    // Re-armed, they stay quiet: nothing is left to watch, even a folder made again in its place.
    EXPECT_TRUE(FindNextChangeNotification(names));
    EXPECT_TRUE(FindNextChangeNotification(size));
    std::filesystem::create_directory(folder);
    TempFolder::Write(folder + "/a.owl", "x");
    EXPECT_FALSE(Signalled(names));
    EXPECT_FALSE(Signalled(size));
    // The new folder has the same path but needs a handle of its own. Closing the two old handles
    // afterwards must not take the new watch away, which the write to b.owl shows.
    HANDLE fresh = Watch(folder, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindCloseChangeNotification(names));
    EXPECT_TRUE(FindCloseChangeNotification(size));
    TempFolder::Write(folder + "/b.owl", "x");
    EXPECT_TRUE(Signalled(fresh));
    FindCloseChangeNotification(fresh);
}

TEST(ChangeNotifications, TwoHundredFoldersTakeOneInotifyInstance)
{
    // Linux commonly allows a user 128 inotify instances, so one for each folder would run out
    // before 200; watches have a far higher limit.
    constexpr int Count = 200;
    TempFolder root;
    const int instances = inotifycount::InotifyInstances();
    const int watches = inotifycount::InotifyWatches();
    std::vector<HANDLE> handles;
    for (int i = 0; i < Count; ++i)
    {
        const std::string folder = root / std::to_string(i);
        std::filesystem::create_directory(folder);
        handles.push_back(Watch(folder, StoreFilter));
        ASSERT_NE(handles.back(), INVALID_HANDLE_VALUE) << i;
    }
    // An earlier test may have made the instance already, so the count may rise by one or stay as
    // it is, but one must exist.
    EXPECT_LE(inotifycount::InotifyInstances(), instances + 1);
    EXPECT_GE(inotifycount::InotifyInstances(), 1);
    EXPECT_EQ(inotifycount::InotifyWatches(), watches + Count);

    // The first folder, one in the middle and the last are changed. The other 197 handles must
    // stay quiet, which shows that an event finds its own folder among many on one instance.
    for (int i : {0, 117, Count - 1})
        TempFolder::Write(root / (std::to_string(i) + "/a.owl"), "x");
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(Signalled(handles[i]), i == 0 || i == 117 || i == Count - 1) << i;
    for (HANDLE handle : handles)
        EXPECT_TRUE(FindCloseChangeNotification(handle));
    EXPECT_EQ(inotifycount::InotifyWatches(), watches);
}

TEST(ChangeNotifications, AChangeEndsAWaitThatIsAlreadyBlocked)
{
    TempFolder folder;
    HANDLE notification = Watch(folder.Path().string(), StoreFilter);
    ASSERT_NE(notification, INVALID_HANDLE_VALUE);
    // Starts as WAIT_FAILED, so a wait that never stored its result cannot pass for WAIT_OBJECT_0.
    std::atomic<DWORD> result{WAIT_FAILED};
    // Ten seconds bound the test: a change that is not handed out ends as WAIT_TIMEOUT and fails
    // the check, where an endless wait would hang in the join.
    std::thread waiter([&] { result = WaitForSingleObject(notification, 10000); });
    // Nobody polls the folder's events for the waiter: the change is handed out on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TempFolder::Write(folder / "a.owl", "x");
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    FindCloseChangeNotification(notification);
}

TEST(ChangeNotifications, HandlesMadeAndClosedFromSeveralThreads)
{
    TempFolder shared;
    const int watches = inotifycount::InotifyWatches();
    // This handle stays open throughout, so the shared folder's watch must outlast the 6 * 150 =
    // 900 others opened and closed on it.
    HANDLE lasting = Watch(shared.Path().string(), FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(lasting, INVALID_HANDLE_VALUE);

    constexpr int Threads = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Only this thread writes to its own folder, so a zero wait on onOwn has a certain
                // answer. The shared folder gets events from the other threads as well, so the
                // state of onShared is not checked.
                TempFolder own;
                for (int i = 0; i < 150; ++i)
                {
                    // Handles on the shared folder come and go while events for it are handed out.
                    HANDLE onShared =
                        Watch(shared.Path().string(), i % 2 ? StoreFilter : FILE_NOTIFY_CHANGE_ATTRIBUTES);
                    HANDLE onOwn = Watch(own.Path().string(), StoreFilter);
                    if (onShared == INVALID_HANDLE_VALUE || onOwn == INVALID_HANDLE_VALUE)
                    {
                        ++failures;
                        return;
                    }
                    // The first append makes the file and the later ones only lengthen it, so the
                    // lasting handle, which hears names, is signalled by six new files.
                    Append(shared / ("t" + std::to_string(t)));
                    TempFolder::Write(own / "a.owl", std::to_string(i));
                    if (!Signalled(onOwn) || !FindNextChangeNotification(onOwn))
                        ++failures;
                    if (i % 3 == 0)
                        std::this_thread::yield();
                    FindCloseChangeNotification(onShared);
                    FindCloseChangeNotification(onOwn);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(inotifycount::InotifyWatches(), watches + 1);

    // The lasting handle heard the files made and still works.
    EXPECT_TRUE(Signalled(lasting));
    EXPECT_TRUE(FindNextChangeNotification(lasting));
    EXPECT_FALSE(Signalled(lasting));
    TempFolder::Write(shared / "last.owl", "x");
    EXPECT_TRUE(Signalled(lasting));
    EXPECT_TRUE(FindCloseChangeNotification(lasting));
    EXPECT_EQ(inotifycount::InotifyWatches(), watches);
}

// The threads of this process, from its task folder.
int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A process that only makes handles runs no thread of its own for them; its first wait hears the
// changes queued before it, and a wait that blocks hears a change made meanwhile. In a process of its
// own, as the other tests have waited already.
TEST(ChangeNotifications, HandlesWithoutAWaitStartNoThreadAndTheFirstWaitHearsEarlierChanges)
{
    // In this style the child process runs the test program anew instead of going on from a copy
    // of the present state, so no thread or watch of the earlier tests is there to upset the count
    // of threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step went wrong: 2 a handle was not made, 3 a thread was already
    // running, 4 the first wait missed the earlier change, 5 a handle heard what its filter leaves
    // out, 6 the re-arm failed, 7 the blocked wait missed its change. The inner block ends before
    // std::exit, which destroys no local objects, so that the handles are closed and the temporary
    // folder is removed.
    EXPECT_EXIT(
        {
            int code = 0;
            {
                TempFolder folder;
                HANDLE notification = Watch(folder.Path().string(), StoreFilter);
                HANDLE other = Watch(folder.Path().string(), FILE_NOTIFY_CHANGE_ATTRIBUTES);
                if (notification == INVALID_HANDLE_VALUE || other == INVALID_HANDLE_VALUE)
                    std::_Exit(2);
                TempFolder::Write(folder / "before.owl", "x");
                if (ThreadCount() != 1)
                    code = 3;
                // The change came before any thread or wait: a blocking wait finds it at once.
                else if (WaitForSingleObject(notification, 10000) != WAIT_OBJECT_0)
                    code = 4;
                // Each handle hears only what its filter names.
                else if (Signalled(other))
                    code = 5;
                else if (!FindNextChangeNotification(notification) || Signalled(notification))
                    code = 6;
                else
                {
                    std::atomic<DWORD> result{WAIT_FAILED};
                    std::thread waiter([&] { result = WaitForSingleObject(notification, 10000); });
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    TempFolder::Write(folder / "during.owl", "x");
                    waiter.join();
                    if (result != WAIT_OBJECT_0)
                        code = 7;
                }
                FindCloseChangeNotification(notification);
                FindCloseChangeNotification(other);
            }
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

// The thread that hands out events ends with the program, also with handles still open and a
// wait blocked on one: the program exits without a hang and without a sanitizer report.
TEST(ChangeNotifications, TheProgramEndsCleanlyWithHandlesOpen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The detached thread captures the handle by value, as it may outlive this block, and its wait
    // has no time limit. An exit that waited for this thread to finish could hang for good, and
    // the parent would never see code 0.
    EXPECT_EXIT(
        {
            // The temporary folder itself, so that nothing is left behind by the exit.
            const std::string temp = std::filesystem::temp_directory_path().string();
            HANDLE open = Watch(temp, StoreFilter);
            HANDLE waited = Watch(temp, FILE_NOTIFY_CHANGE_ATTRIBUTES);
            if (open == INVALID_HANDLE_VALUE || waited == INVALID_HANDLE_VALUE)
                std::_Exit(2);
            std::thread([waited] { WaitForSingleObject(waited, INFINITE); }).detach();
            {
                TempFolder made; // events for the open handle
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
