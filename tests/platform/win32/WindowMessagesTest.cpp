/*
 * Checks that a message posted to a window handle arrives at the window object behind it, and that
 * posting fails with an error code when there is no window or it refuses. A recording window
 * stands in for a real one and keeps what it receives.
 */
#include "platform/win32/WindowMessages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/LastError.h"

namespace
{
struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindow : public QoWindowObject
{
public:
    // Returning false stands for a closed window; nothing is recorded then.
    bool PostWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!open)
            return false;
        posted.push_back({message, wParam, lParam});
        return true;
    }

    bool open = true;
    std::vector<Posted> posted;
};

TEST(WindowMessages, PostReachesTheWindowObject)
{
    RecordingWindow window;
    HWND handle = QoWindowHandle(&window);
    EXPECT_EQ(QoWindowFromHandle(handle), &window);
    // The negative value shows that the sign of lParam survives the trip.
    EXPECT_TRUE(PostMessageW(handle, WM_COMMAND, 18121, -3));
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].message, WM_COMMAND);
    EXPECT_EQ(window.posted[0].wParam, 18121u);
    EXPECT_EQ(window.posted[0].lParam, -3);
}

TEST(WindowMessages, PostFailsForNoWindowOrAClosedOne)
{
    EXPECT_FALSE(PostMessageW(nullptr, WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    RecordingWindow window;
    window.open = false;
    // Clears the same code left by the null handle above, so the last check proves that this call
    // set it.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(QoWindowHandle(&window), WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}
} // namespace
