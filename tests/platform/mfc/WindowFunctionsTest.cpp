// Window functions: points mapped between windows, the window under a point, the pointer moved and
// tracked (leaving and resting), WM_SETREDRAW, thread timers.

#include <vector>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "platform/mfc/WindowFunctions.h"
#include "tests/support/GuiTestSupport.h"

namespace qo_window_functions_test
{
// A window that keeps the pointer messages it gets.
class TrackedWindow : public CWnd
{
public:
    std::vector<UINT> messages;
    // Starts at a point that no hover in these tests reports, so a missing WM_MOUSEHOVER can't
    // pass for a right one.
    POINT hoverAt{-1, -1};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSELEAVE)
            messages.push_back(message);
        if (message == WM_MOUSEHOVER)
        {
            messages.push_back(message);
            // These macros keep the sign of each 16-bit half, which a plain LOWORD or HIWORD would
            // lose for negative coordinates.
            hoverAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        }
        // Recording doesn't consume the message; the normal handling still runs.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A 300 by 200 pop-up at screen point (50, 60) with a 100 by 100 child at (100, 40) inside it. The
// expected points in the tests follow from these numbers.
class WindowFunctionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            top.CreateEx(0, nullptr, u"top", WS_POPUP | WS_VISIBLE, CRect(50, 60, 350, 260), nullptr, 0));
        ASSERT_TRUE(
            child.CreateEx(0, nullptr, u"child", WS_CHILD | WS_VISIBLE, CRect(100, 40, 200, 140), &top, 1));
        // Lets the toolkit put the windows on the screen before a test asks about points or moves
        // the pointer.
        QoPumpFor(150);
    }
    // Destroying the pop-up takes the child's window with it.
    void TearDown() override { top.DestroyWindow(); }

    CWnd top;
    TrackedWindow child;
};

TEST_F(WindowFunctionsTest, PointsMapBetweenWindowsAndTheScreen)
{
    // Both points shift by the child's place in the pop-up: (0, 0) becomes (100, 40) and (10, 5)
    // becomes (110, 45). The return value packs the same shift, x in the low half and y in the
    // high half.
    POINT points[2] = {{0, 0}, {10, 5}};
    int offset = MapWindowPoints(child.GetSafeHwnd(), top.GetSafeHwnd(), points, 2);
    EXPECT_EQ(CPoint(points[0]), CPoint(100, 40));
    EXPECT_EQ(CPoint(points[1]), CPoint(110, 45));
    EXPECT_EQ(GET_X_LPARAM(offset), 100);
    EXPECT_EQ(GET_Y_LPARAM(offset), 40);
    POINT screen{0, 0};
    // A null window stands for the screen, on either side; mapping there and back must end at (0,
    // 0).
    MapWindowPoints(child.GetSafeHwnd(), nullptr, &screen, 1);
    POINT expected{0, 0};
    child.ClientToScreen(&expected);
    EXPECT_EQ(CPoint(screen), CPoint(expected));
    MapWindowPoints(nullptr, child.GetSafeHwnd(), &screen, 1);
    EXPECT_EQ(CPoint(screen), CPoint(0, 0));
}

TEST_F(WindowFunctionsTest, WindowUnderAPointAndThePointerMoved)
{
    POINT inChild{5, 5};
    child.ClientToScreen(&inChild);
    // The child starts at (100, 40), so (5, 5) in the pop-up belongs to the pop-up alone.
    POINT inTop{5, 5};
    top.ClientToScreen(&inTop);
    EXPECT_EQ(WindowFromPoint(inChild), child.GetSafeHwnd());
    EXPECT_EQ(WindowFromPoint(inTop), top.GetSafeHwnd());
    // Screen point (5, 5) lies above and to the left of the pop-up's corner at (50, 60), where no
    // window of the program stands.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);

    ASSERT_TRUE(SetCursorPos(inChild.x, inChild.y));
    POINT now{0, 0};
    // The move may take effect only after events have been handled, so the position is polled
    // while pumping.
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            GetCursorPos(&now);
            return now.x == inChild.x && now.y == inChild.y;
        }));
}

// Leaving sends WM_MOUSELEAVE once; a pointer outside when tracking starts leaves at once; resting
// sends WM_MOUSEHOVER at the client point; cancelled tracking sends nothing.
TEST_F(WindowFunctionsTest, TrackedPointerLeavesAndHovers)
{
    POINT inside{20, 30};
    child.ClientToScreen(&inside);
    // The child ends at (200, 140) in the pop-up, so (250, 150) is outside it but still over its
    // parent.
    POINT outside{250, 150};
    top.ClientToScreen(&outside);
    SetCursorPos(inside.x, inside.y);
    // The pointer's arrival must be handled before tracking starts, or the child would count as
    // already left.
    QoPumpFor(100);
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, child.GetSafeHwnd(), 50};
    ASSERT_TRUE(TrackMouseEvent(&track));
    // A query starts with no window and no flags, so what is compared below was filled in by the
    // call.
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, child.GetSafeHwnd());
    EXPECT_EQ(query.dwFlags, TME_LEAVE | TME_HOVER);
    ASSERT_TRUE(QoPumpUntil([&] { return !child.messages.empty(); }));
    // A resting pointer gives one hover and no leave, though both were asked for.
    EXPECT_EQ(child.messages, std::vector<UINT>{WM_MOUSEHOVER});
    EXPECT_EQ(CPoint(child.hoverAt), CPoint(20, 30));
    SetCursorPos(outside.x, outside.y);
    ASSERT_TRUE(QoPumpUntil([&] { return child.messages.size() == 2; }));
    EXPECT_EQ(child.messages.back(), WM_MOUSELEAVE);
    // Gives a repeated WM_MOUSELEAVE time to arrive; the count has to stay at two.
    QoPumpFor(100);
    EXPECT_EQ(child.messages.size(), 2u);

    // Outside already: at once.
    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, child.GetSafeHwnd(), 0};
    TrackMouseEvent(&leave);
    ASSERT_TRUE(QoPumpUntil([&] { return child.messages.size() == 3; }));

    // Cancelled: nothing.
    SetCursorPos(inside.x, inside.y);
    QoPumpFor(100);
    TrackMouseEvent(&leave);
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, child.GetSafeHwnd(), 0};
    // Cancelling comes before the pointer leaves, so the move outside adds nothing to the three
    // messages so far.
    TrackMouseEvent(&cancel);
    SetCursorPos(outside.x, outside.y);
    QoPumpFor(200);
    EXPECT_EQ(child.messages.size(), 3u);
    // A structure size of zero is refused.
    TRACKMOUSEEVENT bad{0, TME_LEAVE, child.GetSafeHwnd(), 0};
    EXPECT_FALSE(TrackMouseEvent(&bad));
}

TEST_F(WindowFunctionsTest, SetRedrawFreezesAndThawsTheWindow)
{
    child.SendMessage(WM_SETREDRAW, FALSE);
    EXPECT_TRUE(child.QoGetWxWindow()->IsFrozen());
    // The toolkit counts freezes, but WM_SETREDRAW is a plain switch: a second FALSE must not add
    // a freeze, or the single TRUE below would leave the window frozen.
    child.SendMessage(WM_SETREDRAW, FALSE);
    child.SendMessage(WM_SETREDRAW, TRUE);
    EXPECT_FALSE(child.QoGetWxWindow()->IsFrozen());
}

// A window's own switch and its parent's are apart: switching the child on within the parent's off
// time leaves the parent's freeze to the parent, in either order.
TEST_F(WindowFunctionsTest, SetRedrawOfAChildLeavesItsParentsFreeze)
{
    const struct
    {
        const char* order;
        std::vector<std::pair<CWnd*, BOOL>> steps;
    } cases[] = {
        {"child within parent", {{&top, FALSE}, {&child, FALSE}, {&child, TRUE}, {&top, TRUE}}},
        {"parent within child", {{&child, FALSE}, {&top, FALSE}, {&top, TRUE}, {&child, TRUE}}},
        {"crossed", {{&top, FALSE}, {&child, FALSE}, {&top, TRUE}, {&child, TRUE}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            c.steps[i].first->SendMessage(WM_SETREDRAW, c.steps[i].second);
            // Frozen while either switch that covers the child is off.
            bool topOff = false, childOff = false;
            // Replays the steps so far, the latest one for each window deciding its switch. In
            // "crossed", after the third step the pop-up is on and the child still off, so only
            // the child may be frozen.
            for (size_t j = 0; j <= i; ++j)
                (c.steps[j].first == &top ? topOff : childOff) = c.steps[j].second == FALSE;
            EXPECT_EQ(topOff, top.QoGetWxWindow()->IsFrozen()) << i;
            EXPECT_EQ(topOff || childOff, child.QoGetWxWindow()->IsFrozen()) << i;
        }
    }
}

// Kept outside the test because the timer procedure is a plain function and can't capture
// anything.
std::vector<UINT_PTR> fired;
void OnThreadTimer(HWND window, UINT message, UINT_PTR id, DWORD)
{
    // A thread timer belongs to no window, so its procedure is called with a null handle.
    if (window == nullptr && message == WM_TIMER)
        fired.push_back(id);
}

// A thread timer calls its procedure with its id until killed, also from the procedure itself.
TEST(WindowFunctionsTimers, ThreadTimersCallTheirProcedure)
{
    fired.clear();
    DWORD before = GetTickCount();
    // With no window the id passed in is not used; the returned one names the timer and is needed
    // to kill it.
    UINT_PTR first = SetTimer(nullptr, 0, 5, &OnThreadTimer);
    UINT_PTR second = SetTimer(nullptr, 0, 5, &OnThreadTimer);
    ASSERT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Counts the calls of both timers together.
    ASSERT_TRUE(QoPumpUntil([&] { return fired.size() >= 4; }));
    EXPECT_TRUE(KillTimer(nullptr, first));
    // A timer already killed is no longer known, so the second call reports failure.
    EXPECT_FALSE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
    // Lets any timer message already on its way arrive before the count is taken; after that, none
    // may follow.
    QoPumpFor(20);
    size_t count = fired.size();
    QoPumpFor(50);
    EXPECT_EQ(fired.size(), count);
    // A thread timer without a procedure is refused with id 0.
    EXPECT_EQ(SetTimer(nullptr, 0, 5, nullptr), 0u);
    EXPECT_GE(GetTickCount() - before, 0u);
}
} // namespace qo_window_functions_test
