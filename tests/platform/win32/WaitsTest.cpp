/*
 * Checks waiting on several events at once: which index is reported, what the wait consumes, and
 * which arguments make it fail. Each test gets three fresh events, so no signal carries over from
 * one test to the next.
 */
#include "platform/win32/Waits.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Events.h"
#include "platform/win32/SystemErrors.h"

namespace
{
class Waits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (HANDLE& event : events)
        {
            // Auto-reset and initially unsignalled: a successful wait takes the signal away, which
            // lets the tests see which event was consumed.
            event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            ASSERT_NE(event, nullptr);
        }
    }
    void TearDown() override
    {
        for (HANDLE event : events)
            CloseHandle(event);
    }

    HANDLE events[3] = {};
};

TEST_F(Waits, TheLowestSignalledIndexWinsAndOnlyItIsConsumed)
{
    // Set in falling order on purpose: index 1 is reported first although event 2 was signalled
    // earlier.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
}

TEST_F(Waits, NothingSignalledTimesOut)
{
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 20), WAIT_TIMEOUT);
}

TEST_F(Waits, BadArgumentsFail)
{
    HANDLE withNull[2] = {events[0], nullptr};
    // The valid handle is signalled, so a wait that took handles one by one could consume it
    // before reaching the null.
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, withNull, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The failed wait consumed nothing.
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);

    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // One handle above the limit, all of them valid, so the count is the sole reason for the
    // failure.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, events[0]);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0),
              WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
} // namespace
