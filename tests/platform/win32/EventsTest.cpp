/*
 * Checks event objects through waits with a timeout of zero, which poll the state without
 * blocking: WAIT_OBJECT_0 means signalled, WAIT_TIMEOUT means not. A table covers combinations of
 * reset kind, initial state and number of sets. The remaining tests cover resetting, waking a wait
 * from another thread, and the error codes for refused names and handles.
 */
#include "platform/win32/Events.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/SystemErrors.h"

namespace
{
struct EventCase
{
    const char* name;
    BOOL manualReset;
    BOOL initialState;
    int setCount;
    // Zero waits after setting: which of two consecutive ones see the event.
    bool firstSees, secondSees;
};

const EventCase eventCases[] = {
    {"auto-reset releases one wait", FALSE, FALSE, 1, true, false},
    {"auto-reset folds two sets into one", FALSE, FALSE, 2, true, false},
    {"auto-reset created signalled", FALSE, TRUE, 0, true, false},
    {"auto-reset never set", FALSE, FALSE, 0, false, false},
    {"manual-reset stays signalled", TRUE, FALSE, 1, true, true},
    {"manual-reset created signalled", TRUE, TRUE, 0, true, true},
};

TEST(Events, ZeroWaitsAfterSetting)
{
    for (const EventCase& c : eventCases)
    {
        SCOPED_TRACE(c.name);
        HANDLE event = CreateEventW(nullptr, c.manualReset, c.initialState, nullptr);
        ASSERT_NE(event, nullptr);
        // A setCount of 0 skips the loop, so those rows observe the initial state alone.
        for (int i = 0; i < c.setCount; ++i)
            EXPECT_TRUE(SetEvent(event));
        // The order matters: a successful wait consumes the signal of an auto-reset event. After
        // two sets the second wait still times out, because an event holds a state and not a
        // count.
        EXPECT_EQ(WaitForSingleObject(event, 0), c.firstSees ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.secondSees ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST(Events, ResetClearsBothKinds)
{
    for (BOOL manual : {FALSE, TRUE})
    {
        // Created signalled, so the timeout below can only come from ResetEvent.
        HANDLE event = CreateEventW(nullptr, manual, TRUE, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        // Resetting an event that is not signalled is fine.
        EXPECT_TRUE(ResetEvent(event));
        CloseHandle(event);
    }
}

TEST(Events, SetOnAnotherThreadReleasesAWaitWithoutTimeOut)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // The set may happen before or during the wait. Either order passes, because the event stays
    // signalled until a wait takes it.
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    // Joining before CloseHandle keeps the thread from using a closed handle.
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, RefusesNamesAndForeignHandles)
{
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"Global\\shared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ResetEvent(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
} // namespace
