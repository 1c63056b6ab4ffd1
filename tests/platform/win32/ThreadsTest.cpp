/*
 * Checks that a thread handle becomes signalled when its routine returns, that closing the handle
 * doesn't stop the thread, and that unsupported arguments are refused. The routine waits on an
 * event the test controls, so the test decides when the thread may end and needs no sleeps.
 */
#include "platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32/Events.h"
#include "platform/win32/SystemErrors.h"

namespace
{
// Both events are manual-reset and start unsignalled, so once set they stay set for later waits.
struct Gate
{
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> runs{0};
    ~Gate()
    {
        CloseHandle(go);
        CloseHandle(finished);
    }
};

DWORD GatedRoutine(LPVOID parameter)
{
    auto* gate = static_cast<Gate*>(parameter);
    WaitForSingleObject(gate->go, INFINITE);
    // Counts before signalling, so whoever wakes on the finished event already sees the run.
    ++gate->runs;
    SetEvent(gate->finished);
    return 7;
}

TEST(Threads, HandleIsSignalledOnceTheRoutineReturned)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, GatedRoutine, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The routine can't pass its gate yet, so this zero wait times out however the threads are
    // scheduled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate.runs, 1);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, ClosingTheHandleOfARunningThreadLeavesItRunning)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, GatedRoutine, &gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(gate.go);
    // With the handle closed, this event is the sign that the thread ran on. The limit of 10
    // seconds makes a lost thread fail the test instead of hanging it.
    EXPECT_EQ(WaitForSingleObject(gate.finished, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(gate.runs, 1);
}

TEST(Threads, RefusesSuspendedThreadsAndNullRoutines)
{
    Gate gate;
    EXPECT_EQ(CreateThread(nullptr, 0, GatedRoutine, &gate, 4 /* CREATE_SUSPENDED */, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, &gate, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(gate.runs, 0);
}
} // namespace
