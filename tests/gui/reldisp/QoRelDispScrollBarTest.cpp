/*
 * Drives the scroll bars of an item window with messages sent straight to the bar, and checks
 * three results: the scroll position, the scroll codes that reach the window, and the pixels
 * drawn. Most tests share a fixture whose window records codes and presses before handing them to
 * its base class, so the real scrolling still happens. Repeat ticks are sent by hand, but they
 * read the real mouse position, so the pointer has to be moved before a tick. The last two tests
 * build their own objects and cover the placing of both bars and the reset of the drawing cache.
 */
#include "gui/reldisp/QoRelDispScrollBar.h"

#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Records the scroll codes that reach the window and the middle and left presses it receives.
class RecordingWindow : public TableWindow
{
public:
    // Logs the code first and then lets the base scroll, so a test can check the order of codes
    // and the resulting position together. The count is passed on but not recorded.
    void Scroll(int axis, UINT code, int count) override
    {
        scrolls.push_back({axis, code});
        TableWindow::Scroll(axis, code, count);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The position is unpacked with sign, in the window's own client coordinates, not the
        // bar's.
        if (message == WM_MBUTTONDOWN || message == WM_LBUTTONDOWN)
            presses.push_back({message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}});
        return TableWindow::WindowProc(message, wParam, lParam);
    }
    void SetEmbedded(bool on) { embedded = on; }
    // Hands over the log and leaves it empty, so that each check sees just the codes since the
    // last call.
    std::vector<std::pair<int, UINT>> TakeScrolls() { return std::exchange(scrolls, {}); }

    std::vector<std::pair<int, UINT>> scrolls;
    std::vector<std::pair<UINT, POINT>> presses;
};

// Packs a client point as mouse messages carry it, 16 bits for each coordinate. A negative value
// such as -300 survives if the receiver unpacks it with sign, as the GET_X_LPARAM and GET_Y_LPARAM
// macros do.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// A window of 200 x 100 over 50 rows of 20 pixels (extent 0..1000, page 100): only the vertical bar.
class ScrollBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test meets the null
        // bar; TearDown still runs.
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"reldisp", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        for (int i = 0; i < 50; ++i)
            w.items.push_back({QoRelDispItem(i + 1), 0, Row(i)});
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 100, false, true, 1, false));
        w.Relayout(nullptr, true);
        bar = static_cast<QoRelDispScrollBar*>(w.GetScrollBar(SB_VERT));
        ASSERT_TRUE(w.IsScrollBarShown(SB_VERT));
        // Drops whatever codes the creation and layout caused, so the logs of the tests begin with
        // their own input.
        w.TakeScrolls();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT between press and release can leave the mouse
        // captured; it is let go before the windows are destroyed, the child before its frame.
        ReleaseCapture();
        w.DestroyWindow();
        frame.DestroyWindow();
    }
    // Puts the pointer on a point of the bar: the repeat timers look where the mouse is.
    void PointerTo(int x, int y)
    {
        // Warping may take effect later, so the helper waits until the system reports the pointer
        // at this point of the bar. A failed wait ends the helper, not the calling test.
        bar->QoGetWxWindow()->WarpPointer(x, y);
        ASSERT_TRUE(QoPumpUntil(
            [&]
            {
                POINT p{};
                GetCursorPos(&p);
                bar->ScreenToClient(&p);
                return p.x == x && p.y == y;
            }));
    }
    CWnd frame;
    RecordingWindow w;
    QoRelDispScrollBar* bar = nullptr;
};

// The arrow square is 16 pixels and the hit area one more: on a bar of 100, 0..16 is the first
// arrow, 83..99 the second and 17..82 neither. Short bars get no extra pixel: 20 gives 0..9 and
// 10..19, while 21 halves to 10 and leaves pixel 10 to neither arrow.
TEST_F(ScrollBarTest, ArrowsSplitShortBarsEvenlyAndReachOnePixelPastTheirSquare)
{
    const struct
    {
        DWORD style;
        int width, height;
        LONG x, y;
        // Expected result: 0 left, 1 up, 2 right, 3 down, -1 no arrow.
        int part;
    } cases[] = {
        {SBS_VERT, 16, 100, 8, 0, 1},
        {SBS_VERT, 16, 100, 8, 16, 1},
        {SBS_VERT, 16, 100, 8, 17, -1},
        {SBS_VERT, 16, 100, 8, 82, -1},
        {SBS_VERT, 16, 100, 8, 83, 3},
        {SBS_VERT, 16, 100, 15, 99, 3},
        {SBS_VERT, 16, 100, 8, 100, -1},
        {SBS_VERT, 16, 100, 16, 5, -1},
        {SBS_VERT, 16, 100, -1, 5, -1},
        // Shorter than two arrows: each has half.
        {SBS_VERT, 16, 20, 8, 9, 1},
        {SBS_VERT, 16, 20, 8, 10, 3},
        {SBS_VERT, 16, 21, 8, 10, -1},
        {SBS_HORZ, 100, 16, 0, 8, 0},
        {SBS_HORZ, 100, 16, 16, 8, 0},
        {SBS_HORZ, 100, 16, 50, 8, -1},
        {SBS_HORZ, 100, 16, 83, 8, 2},
        {SBS_HORZ, 30, 16, 14, 8, 0},
        {SBS_HORZ, 30, 16, 15, 8, 2},
    };
    for (const auto& c : cases)
    {
        // A new bar for each case, since direction and size are given at creation.
        QoRelDispScrollBar standalone(nullptr);
        ASSERT_TRUE(
            standalone.Create(WS_CHILD | WS_VISIBLE | c.style, RECT{0, 0, c.width, c.height}, &frame, 0));
        EXPECT_EQ(standalone.HitTestArrow(POINT{c.x, c.y}), c.part)
            << (c.style == SBS_VERT ? "vertical " : "horizontal ") << c.width << "x" << c.height << " at "
            << c.x << "," << c.y;
    }
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsWhileThePointerStaysOnIt)
{
    // The press takes its point from the message, but a tick carries none and looks at the real
    // pointer, so both have to agree.
    PointerTo(8, 95);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 95));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 17);
    EXPECT_EQ(bar->IsPressed(), 1);
    EXPECT_EQ(bar->GetPressedPart(), 3);
    EXPECT_EQ(CWnd::GetCapture(), bar);
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kArrowTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 34);
    // Off the arrow the repetition pauses without ending.
    PointerTo(8, 50);
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kArrowTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 34);
    EXPECT_EQ(bar->IsPressed(), 1);
    PointerTo(8, 95);
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kArrowTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 51);
    // The release ends the press and gives the capture back; a later tick finds nothing pressed.
    bar->SendMessage(WM_LBUTTONUP, 0, At(8, 95));
    EXPECT_EQ(bar->IsPressed(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // A tick that was already on its way scrolls no more.
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kArrowTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 51);
    // Three copies of one pair: the press and the two ticks with the pointer on the arrow. The
    // pause and the late tick add none, and releasing an arrow sends no SB_ENDSCROLL, unlike a
    // page area or the thumb.
    const std::vector<std::pair<int, UINT>> expected(3, {SB_VERT, SB_LINEDOWN});
    EXPECT_EQ(w.TakeScrolls(), expected);

    // The up arrow scrolls back; a double click presses it as well.
    bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(8, 3));
    bar->SendMessage(WM_LBUTTONUP, 0, At(8, 3));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 34);
}

TEST_F(ScrollBarTest, TheThumbFollowsADragAndStopsAtTheLastPage)
{
    // Track 16..84 (68 pixels); the thumb is 68 x 100 / 1001 = 6, raised to 8: 60 pixels of room
    // for 901 positions.
    const QoRelDispScrollBar::Parts parts = bar->GetParts();
    EXPECT_EQ(parts.arrow, 16);
    EXPECT_EQ(parts.trackStart, 16);
    EXPECT_EQ(parts.trackEnd, 84);
    ASSERT_TRUE(parts.hasThumb);
    EXPECT_EQ(parts.thumbStart, 16);
    EXPECT_EQ(parts.thumbEnd, 24);

    // Taken 2 pixels below the thumb's top, and that distance is kept during the drag: with the
    // pointer at 48 the thumb starts at 46, 30 pixels into the track.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 18));
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 48));
    // 30 pixels of 60: half of 901, rounded.
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 451);
    EXPECT_EQ(bar->GetParts().thumbStart, 46);
    // Far past either end the position is held at the limits: 901 is 1001 positions less the page
    // of 100, and the other end is 0.
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 500));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 901);
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, -300));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 48));
    bar->SendMessage(WM_LBUTTONUP, 0, At(8, 48));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 451);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The four moves account for four of the SB_THUMBTRACK codes; the fifth belongs to the press
    // or the release. SB_THUMBPOSITION and SB_ENDSCROLL close the drag, in this order.
    const std::vector<std::pair<int, UINT>> expected{{SB_VERT, SB_THUMBTRACK}, {SB_VERT, SB_THUMBTRACK},
                                                     {SB_VERT, SB_THUMBTRACK}, {SB_VERT, SB_THUMBTRACK},
                                                     {SB_VERT, SB_THUMBTRACK}, {SB_VERT, SB_THUMBPOSITION},
                                                     {SB_VERT, SB_ENDSCROLL}};
    EXPECT_EQ(w.TakeScrolls(), expected);
    // Moves without a press do nothing.
    bar->SendMessage(WM_MOUSEMOVE, 0, At(8, 70));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 451);
}

TEST_F(ScrollBarTest, APageAreaRepeatsUntilTheThumbPassesThePointer)
{
    // At position 0 the thumb covers 16..24, so 80 lies in the track below it and each step is a
    // page of 100.
    PointerTo(8, 80);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 80));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 100);
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kPageTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 200);
    // The pointer above the thumb now: a page down area no longer lies under it.
    PointerTo(8, 17);
    bar->SendMessage(WM_TIMER, QoRelDispScrollBar::kPageTimer, 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 200);
    // The release sends SB_ENDSCROLL even though the last tick scrolled nothing. At position 200
    // the thumb starts near 29, so 17, the first pixel past the up arrow, is in the page up area.
    bar->SendMessage(WM_LBUTTONUP, 0, At(8, 17));
    const std::vector<std::pair<int, UINT>> expected{
        {SB_VERT, SB_PAGEDOWN}, {SB_VERT, SB_PAGEDOWN}, {SB_VERT, SB_ENDSCROLL}};
    EXPECT_EQ(w.TakeScrolls(), expected);
}

TEST_F(ScrollBarTest, ADisabledBarHasNoThumbAndTakesNoPress)
{
    w.EnableScrollBarArrows(SB_VERT, ESB_DISABLE_BOTH);
    EXPECT_FALSE(bar->GetParts().hasThumb);
    // This point is on the down arrow, which would scroll by 17 if the bar were enabled. Disabled,
    // it sends no code for the press and none for the release.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 95));
    bar->SendMessage(WM_LBUTTONUP, 0, At(8, 95));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    EXPECT_TRUE(w.TakeScrolls().empty());
}

TEST_F(ScrollBarTest, MiddleButtonsAndPressesOfAnInactiveEmbeddedWindowGoToTheWindow)
{
    bar->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, At(5, 40));
    ASSERT_EQ(w.presses.size(), 1u);
    EXPECT_EQ(w.presses[0].first, WM_MBUTTONDOWN);
    // The bar's left edge is at 184 (200 less its width of 16) and its top at 0, so the bar's
    // point (5, 40) becomes (189, 40) in the window.
    EXPECT_EQ(w.presses[0].second.x, 184 + 5);
    EXPECT_EQ(w.presses[0].second.y, 40);
    w.presses.clear();
    // Embedded, the same press that scrolls in the other tests is handed to the window and the bar
    // starts nothing.
    w.SetEmbedded(true);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 95));
    ASSERT_EQ(w.presses.size(), 1u);
    EXPECT_EQ(w.presses[0].first, WM_LBUTTONDOWN);
    EXPECT_EQ(w.presses[0].second.x, 184 + 8);
    EXPECT_EQ(w.presses[0].second.y, 95);
    // It is the window's click, not the arrow's.
    EXPECT_EQ(bar->IsPressed(), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    w.SetEmbedded(false);
}

TEST_F(ScrollBarTest, TheWindowForwardsPressesOnItsShownBars)
{
    // The result tells whether the point is on a shown bar; the first argument decides whether the
    // press is passed on as well. With false, a point on the bar gives true but the position stays
    // 0.
    EXPECT_FALSE(w.ForwardMouseToScrollBar(true, WM_LBUTTONDOWN, MK_LBUTTON, POINT{100, 95}));
    EXPECT_TRUE(w.ForwardMouseToScrollBar(false, WM_LBUTTONDOWN, MK_LBUTTON, POINT{190, 95}));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    EXPECT_TRUE(w.ForwardMouseToScrollBar(true, WM_LBUTTONDOWN, MK_LBUTTON, POINT{190, 95}));
    // The release goes straight to the bar, so it uses the bar's coordinates: 190 in the window is
    // 6 here.
    bar->SendMessage(WM_LBUTTONUP, 0, At(6, 95));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 17);
    // The horizontal bar is not shown: the bottom edge is items.
    EXPECT_FALSE(w.ForwardMouseToScrollBar(false, WM_LBUTTONDOWN, MK_LBUTTON, POINT{100, 99}));
}

// The bar's picture, as it prints itself into a host's memory surface.
TEST_F(ScrollBarTest, TheBarPrintsArrowsTrackAndThumb)
{
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF face = QoRelDispGdiObjects::Get().buttonFace;
    // Paints the bar into a surface of its own size. Print target and embedded state are set just
    // for this paint and taken back before the surface goes out of scope, so the bar keeps no
    // pointer to a destroyed surface.
    auto picture = [&]
    {
        QoMemorySurface surface(16, 100);
        bar->SetPrintTarget(&surface.dc);
        w.SetEmbedded(true);
        bar->SendMessage(WM_PAINT, 0, 0);
        w.SetEmbedded(false);
        bar->SetPrintTarget(nullptr);
        return surface.Image();
    };
    // The last position puts the 8 pixel thumb at 76..84, so the column through the track shows 60
    // pixels of track and then the thumb.
    w.SetScrollPos(SB_VERT, 901, false);
    wxImage image = picture();
    // Both arrows: a triangle of 4 rows, 1 to 7 pixels wide, pointing out of the bar.
    EXPECT_EQ(QoImageRow(image, 6, 0, 16, black), "........#.......");
    EXPECT_EQ(QoImageRow(image, 9, 0, 16, black), ".....#######....");
    // The down arrow mirrors the up arrow: row y matches row 99 - y, so 90 pairs with 9 and 93
    // with 6.
    EXPECT_EQ(QoImageRow(image, 90, 0, 16, black), ".....#######....");
    EXPECT_EQ(QoImageRow(image, 93, 0, 16, black), "........#.......");
    // The thumb sits at the end of the track, a raised button of 8 pixels: face, white edge, face,
    // grey and dark edges.
    EXPECT_EQ(QoImageColumn(image, 8, 16, 84, face), std::string(60, '.') + "#.####..");
    // Disabled: no thumb, grey arrows.
    w.EnableScrollBarArrows(SB_VERT, ESB_DISABLE_BOTH);
    image = picture();
    EXPECT_EQ(QoImageColumn(image, 8, 16, 84, face), std::string(68, '.'));
    EXPECT_EQ(QoImageRow(image, 9, 2, 14, black), std::string(12, '.'));
    // The same 7 pixels as before, 5..11, now grey; the strip starts at x = 2, which is why they
    // appear from its fourth character.
    EXPECT_EQ(QoImageRow(image, 9, 2, 14, QoRelDispGdiObjects::Get().grey), "...#######..");
}

TEST(QoRelDispScrollBarPlacement, BarsAndTheirCornerOnEitherSide)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"reldisp", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    for (bool left : {false, true})
    {
        TableWindow w;
        // One item larger than the window in both directions, so that both bars are needed.
        w.items = {{1, 0, RECT{0, 0, 500, 400}}};
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 100, true, true, 1, left));
        w.Relayout(nullptr, true);
        ASSERT_TRUE(w.IsScrollBarShown(SB_HORZ) && w.IsScrollBarShown(SB_VERT));
        // Gives a bar's edges in the window's client coordinates, whatever the frame's place on
        // the screen.
        auto placed = [&](int axis)
        {
            RECT r;
            w.GetScrollBar(axis)->GetWindowRect(&r);
            w.ScreenToClient(&r);
            return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
        };
        RECT area;
        w.GetItemAreaRect(area);
        if (left)
        {
            // The vertical bar stops at 84 and the horizontal one starts at 16, which leaves the
            // corner 0..16 by 84..100 to neither. On the other side the free corner is 184..200.
            EXPECT_EQ(placed(SB_VERT), (std::vector<LONG>{0, 0, 16, 84}));
            EXPECT_EQ(placed(SB_HORZ), (std::vector<LONG>{16, 84, 200, 100}));
            EXPECT_EQ(area.left, 16);
            EXPECT_EQ(area.right, 200);
        }
        else
        {
            EXPECT_EQ(placed(SB_VERT), (std::vector<LONG>{184, 0, 200, 84}));
            EXPECT_EQ(placed(SB_HORZ), (std::vector<LONG>{0, 84, 184, 100}));
            EXPECT_EQ(area.left, 0);
            EXPECT_EQ(area.right, 184);
        }
        EXPECT_EQ(area.bottom, 84);
        // Each turn has its own window under the same frame, so it is destroyed before the next
        // one is created.
        w.DestroyWindow();
    }
    frame.DestroyWindow();
}

TEST(QoRelDispDrawCache, AnItemViewResetForgetsTheFontAndTheMeasuringState)
{
    CFont font;
    CWnd control;
    // The cache is reached through free functions and outlives this test, while font and control
    // are locals: the reset also keeps their addresses from staying behind. Neither is created as
    // a real object, as only the pointers are compared.
    SetCachedFont(&font);
    SetCachedMeasureState(&control, &font);
    FixedItemView view(nullptr);
    view.ResetDrawCache();
    EXPECT_EQ(GetCachedFont(), nullptr);
    EXPECT_EQ(GetCachedMeasureFont(), nullptr);
    EXPECT_EQ(GetCachedMeasureControl(), nullptr);
}
} // namespace
