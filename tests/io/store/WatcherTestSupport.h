#pragma once

// What the watcher's tests share: a target window that queues its notices, and an edit made by
// another process.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "io/store/QoXMLFileStorageWatcher.h"
#include "platform/win32/WindowMessages.h"

extern char** environ;

namespace watchertest
{
using namespace std::chrono_literals;

inline constexpr int AlertCommand = 18121;
// Long enough for any burst the watcher folds to have reached the window.
inline constexpr auto Settle = std::chrono::milliseconds(4 * QoXMLFileStorageWatcher::QuietPeriod);
inline constexpr auto Deadline = 10s;

// A window whose posted messages queue up until the test looks at them.
class QueueWindow : public QoWindowObject
{
public:
    bool PostWindowMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back({message, wParam});
        arrived.notify_all();
        return true;
    }

    HWND Handle() { return QoWindowHandle(this); }

    // Waits until at least count messages arrived (or the deadline passed) and answers how many.
    size_t WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, Deadline, [&] { return messages.size() >= count; });
        return messages.size();
    }

    // Waits for the first message, lets a later one have time to follow, and answers the count.
    size_t CountAfterFirst()
    {
        if (WaitFor(1) == 0)
            return 0;
        std::this_thread::sleep_for(Settle);
        return Count();
    }

    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }

    std::vector<std::pair<UINT, WPARAM>> Messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<UINT, WPARAM>> messages;
};

// Appends a line to the file from a separate process.
inline void AppendFromOtherProcess(const std::string& file)
{
    const char* argv[] = {"sh", "-c", "echo x >> \"$0\"", file.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace watchertest
