#pragma once

// Aborts the test program when a test outlives a generous limit, so that a hang (a hostile input
// that the bounds no longer hold) fails the run instead of stalling it. Never a timing assertion:
// the limit is far beyond any sensible time.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class QoTestWatchdog
{
public:
    QoTestWatchdog(std::chrono::seconds limit, const char* what)
        : thread(
              [this, limit, what]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (!done.wait_for(lock, limit, [this] { return finished; }))
                  {
                      std::fprintf(stderr, "watchdog: %s still runs after %lld s\n", what,
                                   static_cast<long long>(limit.count()));
                      std::abort();
                  }
              })
    {
    }
    QoTestWatchdog(const QoTestWatchdog&) = delete;
    QoTestWatchdog& operator=(const QoTestWatchdog&) = delete;
    ~QoTestWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};
