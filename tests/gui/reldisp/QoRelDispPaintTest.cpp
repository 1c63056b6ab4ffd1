/*
 * Draws tree windows off screen and checks the resulting pixels, then checks point snapping and
 * the memory DC by themselves. The window tests share one pattern: a local window gets its items,
 * is created inside the fixture's frame, laid out and scrolled, and is then asked to draw into a
 * surface whose image is compared with the expected colours. Counters in the window class and its
 * helpers show how often layout and painting ran. Because the windows are locals, each test
 * destroys its own before returning, ahead of the fixture destroying the frame that is their
 * parent.
 */
#include "gui/reldisp/QoRelDispMemDC.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlue = RGB(0, 0, 255);

// Counts the two ways a paint can end, drawing the items or handing over to the embedded path, so
// a test can tell which one was taken. The drawing itself is still done by the base class, so
// pictures are unaffected.
class PaintWindow : public TableWindow
{
public:
    void PaintEmbedded() override { ++embeddedPaints; }
    void DrawItems(CDC* dc, const RECT* clip, int dx, int dy) override
    {
        ++paints;
        TableWindow::DrawItems(dc, clip, dx, dy);
    }
    void SetEmbedded(bool on) { embedded = on; }
    int embeddedPaints = 0;
    int paints = 0;
};

class PaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests may take the frame
        // for granted.
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"reldisp", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override { frame.DestroyWindow(); }
    void Create(PaintWindow& w, bool left = false, bool hScroll = false, bool vScroll = true)
    {
        // A failed ASSERT in a helper leaves only the helper: the calling test goes on after it,
        // with the failure recorded.
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 100, hScroll, vScroll, 1, left));
    }
    // The window's picture as WM_PRINTCLIENT draws it into a white surface.
    wxImage Picture(PaintWindow& w)
    {
        // The surface is 200 x 100 whatever the window's size, so a smaller window leaves the rest
        // white and pictures of different windows can be compared pixel by pixel. SendMessage
        // returns only after the message is handled, so the image can be read at once.
        QoMemorySurface surface(200, 100);
        w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        return surface.Image();
    }
    CWnd frame;
};

// Rows of 20 pixels every 40 pixels, from x 10 to 60.
void SpacedRows(PaintWindow& w, int count)
{
    for (int i = 0; i < count; ++i)
        w.items.push_back({QoRelDispItem(i + 1), 0, RECT{10, 40 * i, 60, 40 * i + 20}});
}

TEST_F(PaintTest, ItemsAppearAtTheirScrolledPlaceWithOrWithoutTheBuffer)
{
    // At scroll 30 the second row, 40 to 60 in the content, lands at 10 to 30. The samples at 12,
    // 16, 20, 24 and 28 hit it, which gives three dots and then five marks. The bar's side must
    // not change the column, as x is measured from the item area.
    const struct
    {
        bool buffered;
        bool leftBar;
        int scroll;
        const char* column; // x = item area left + 30, one character per 4 pixels from the top
    } cases[] = {
        {true, false, 0, "#####.....#####.....#####"},  {false, false, 0, "#####.....#####.....#####"},
        {true, false, 30, "...#####.....#####.....##"}, {false, false, 30, "...#####.....#####.....##"},
        {true, true, 30, "...#####.....#####.....##"},  {false, true, 30, "...#####.....#####.....##"},
    };
    for (const auto& c : cases)
    {
        PaintWindow w;
        SpacedRows(w, 25);
        Create(w, c.leftBar);
        w.SetDoubleBuffer(c.buffered);
        w.Relayout(nullptr, true);
        w.SetScrollPos(SB_VERT, c.scroll, false);
        const wxImage image = Picture(w);
        RECT area;
        w.GetItemAreaRect(area);
        const int x = area.left + 30;
        std::string column;
        for (int y = 0; y < 100; y += 4)
            column += QoImagePixel(image, x, y) == kBlue ? '#' : '.';
        EXPECT_EQ(column, c.column) << c.buffered << c.leftBar << " " << c.scroll;
        // The item's left edge lies at 10 less the horizontal rest position, inside the item area.
        const int left = area.left + 10 - w.GetScrollPos(SB_HORZ);
        // The probe's height is the middle of the second row: 50 unscrolled, 20 at scroll 30. It
        // is blue at the row's left edge and white one pixel before it, which pins the edge
        // exactly.
        EXPECT_EQ(QoImagePixel(image, left, 10 - c.scroll + 40), kBlue);
        EXPECT_EQ(QoImagePixel(image, left - 1, 10 - c.scroll + 40), kWhite);
        w.DestroyWindow();
    }
}

TEST_F(PaintTest, ABufferKeptBetweenPaintsShowsOnlyTheLastPaintAtEverySize)
{
    // What a window that paints for the first time shows at the size and scroll position.
    auto firstPaint = [&](int width, int height, int scroll)
    {
        PaintWindow w;
        SpacedRows(w, 25);
        EXPECT_TRUE(w.Create(&frame, 0, 0, width, height, false, true, 1, false));
        w.Relayout(nullptr, true);
        w.SetScrollPos(SB_VERT, scroll, false);
        const wxImage image = Picture(w);
        w.DestroyWindow();
        return image;
    };
    // Walks the size of the first image, so both must be equally large; Picture sees to that.
    auto differing = [](const wxImage& a, const wxImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                count += QoImagePixel(a, x, y) != QoImagePixel(b, x, y) ? 1 : 0;
        return count;
    };
    PaintWindow w;
    SpacedRows(w, 25);
    Create(w);
    w.Relayout(nullptr, true);
    Picture(w);
    // One window is drawn over and over while firstPaint makes a new one each time, so pixels left
    // from an earlier paint show as a difference. At scroll 30 a row covers 10 to 30; at scroll 7
    // the rows cover 0 to 13 and 33 to 53, so height 20 has to turn white again.
    for (int scroll : {30, 7, 0})
    {
        w.SetScrollPos(SB_VERT, scroll, false);
        EXPECT_EQ(differing(Picture(w), firstPaint(200, 100, scroll)), 0) << scroll;
    }
    // Smaller, then larger again: the buffer follows the window.
    for (const SIZE size : {SIZE{150, 80}, SIZE{200, 100}})
    {
        w.MoveWindow(0, 0, size.cx, size.cy, TRUE);
        w.SetScrollPos(SB_VERT, 20, false);
        EXPECT_EQ(differing(Picture(w), firstPaint(size.cx, size.cy, 20)), 0) << size.cx;
    }
    w.DestroyWindow();
}

TEST_F(PaintTest, TheSquareBetweenTheBarsHasTheMenuColourAndNoItem)
{
    // If the menu colour were the item colour, the checks below could not tell the corner from an
    // item.
    ASSERT_NE(GetSysColor(COLOR_MENU), kBlue);
    for (bool buffered : {true, false})
        for (bool left : {false, true})
        {
            PaintWindow w;
            // Larger than the window both ways, so that both bars are needed and a corner exists
            // between them.
            w.items = {{1, 0, RECT{0, 0, 500, 400}}};
            Create(w, left, true, true);
            w.SetDoubleBuffer(buffered);
            w.Relayout(nullptr, true);
            ASSERT_TRUE(w.IsScrollBarShown(SB_HORZ) && w.IsScrollBarShown(SB_VERT));
            const wxImage image = Picture(w);
            // The bars are 16 pixels thick: in a 200 x 100 window the corner starts at 200 - 16 =
            // 184 across and 100 - 16 = 84 down, or at 0 across with the bar on the left.
            const int cornerLeft = left ? 0 : 184;
            const int barLeft = left ? 0 : 184;
            for (int x = cornerLeft; x < cornerLeft + 16; x += 5)
                for (int y = 84; y < 100; y += 5)
                    EXPECT_EQ(QoImagePixel(image, x, y), GetSysColor(COLOR_MENU)) << x << "," << y;
            // The bars' places are left to the bars: no item colour under them.
            EXPECT_NE(QoImagePixel(image, barLeft + 8, 40), kBlue) << buffered << left;
            EXPECT_NE(QoImagePixel(image, 100, 92), kBlue) << buffered << left;
            EXPECT_EQ(QoImagePixel(image, left ? 100 : 90, 40), kBlue) << buffered << left;
            w.DestroyWindow();
        }
}

// The bounding box of the pixels of one colour.
RECT BoundsOf(const wxImage& image, COLORREF color)
{
    // Starts inside out, so the first match sets all four sides. With no match right stays -1,
    // which callers use as the sign that the colour is absent. Right and bottom are exclusive.
    RECT r{image.GetWidth(), image.GetHeight(), -1, -1};
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (QoImagePixel(image, x, y) == color)
                r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                         std::max<LONG>(r.bottom, y + 1)};
    return r;
}

TEST_F(PaintTest, AnEmptyWindowShowsItsTextInACentredBox)
{
    const COLORREF back = GetSysColor(COLOR_INFOBK);
    // The surface is white, so a white box could not be told from its surroundings.
    ASSERT_NE(back, kWhite);
    PaintWindow w;
    Create(w, false, false, false);
    w.SetEmptyText(u"No items");
    wxImage image = Picture(w);
    const RECT box = BoundsOf(image, back);
    ASSERT_LT(box.left, box.right);
    EXPECT_NEAR(box.left, 200 - box.right, 1);
    EXPECT_NEAR(box.top, 100 - box.bottom, 1);
    EXPECT_GT(box.right - box.left, 20);

    // A text wider than the window starts 5 pixels from its left edge; the box reaches past it.
    PaintWindow narrow;
    ASSERT_TRUE(narrow.Create(&frame, 0, 0, 60, 100, false, false, 1, false));
    narrow.SetEmptyText(u"A text far wider than the window it is shown in");
    QoMemorySurface surface(60, 100);
    narrow.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    image = surface.Image();
    const RECT inside = BoundsOf(image, back);
    EXPECT_EQ(inside.left, 0);
    // The text's first pixel, away from the frame's rounded corners: a smoothed glyph need not reach the
    // text colour itself, so ink is any pixel nearer the text colour than the background.
    const COLORREF text = GetSysColor(COLOR_INFOTEXT);
    const auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
               std::abs(int(GetBValue(a)) - int(GetBValue(b)));
    };
    // Starts at the window's width: if no ink is found it stays 60 and the upper limit below
    // fails.
    LONG inkLeft = 60;
    for (LONG y = inside.top + 5; y < inside.bottom - 5; ++y)
        for (LONG x = 0; x < 60; ++x)
        {
            const COLORREF pixel = QoImagePixel(image, x, y);
            if (distance(pixel, text) < distance(pixel, back))
                inkLeft = std::min(inkLeft, x);
        }
    EXPECT_GE(inkLeft, 5);
    EXPECT_LT(inkLeft, 10);

    // With items there is no box.
    w.items = {{1, 0, Row(0)}};
    w.Relayout(nullptr, true);
    EXPECT_EQ(BoundsOf(Picture(w), back).right, -1);
    narrow.DestroyWindow();
    w.DestroyWindow();
}

TEST_F(PaintTest, GridDotsFollowSpacingZoomAndScroll)
{
    const COLORREF dot = RGB(0xC4, 0xC4, 0xC4);
    PaintWindow w;
    // Ten pixels wide, so even at zoom 2 it ends at 20, where the sampled columns begin, and
    // cannot cover a dot. Its height gives the window something to scroll.
    w.items = {{1, 0, RECT{0, 0, 10, 1000}}};
    Create(w);
    w.Relayout(nullptr, true);
    w.SetGridVisible(true);
    w.SetScrollPos(SB_VERT, 12, false);
    const struct
    {
        float zoom;
        int spacing;
    } cases[] = {{1.0f, 5}, {2.0f, 5}, {1.0f, 7}, {0.5f, 5}, {0.5f, 10}};
    for (const auto& c : cases)
    {
        w.SetZoom(c.zoom, false);
        w.SetGridSpacing(c.spacing);
        const wxImage image = Picture(w);
        POINT scroll;
        // Read after the zoom and spacing are set, so the expected dots follow the offset in force
        // when the picture was taken.
        w.GetScrollOffset(scroll, false);
        // Truncated to whole pixels: spacing 5 at zoom 0.5 gives 2 and no dots, while spacing 10
        // gives 5 and dots again.
        const int step = int(float(c.spacing) * c.zoom);
        // Dots only where spacing x zoom reaches five pixels.
        std::string expected;
        std::string seen;
        for (int y = 0; y < 100; ++y)
            for (int x = 20; x < 60; ++x)
            {
                const bool onGrid = step >= 5 && (x + scroll.x) % step == 0 && (y + scroll.y) % step == 0;
                expected += onGrid ? '#' : '.';
                seen += QoImagePixel(image, x, y) == dot ? '#' : '.';
            }
        EXPECT_EQ(seen, expected) << c.zoom << " " << c.spacing;
    }
    w.DestroyWindow();
}

TEST_F(PaintTest, ThePaintServesPendingLayoutRequestsOnce)
{
    PaintWindow w;
    w.items = {{1, 0, Row(0)}};
    Create(w);
    w.RequestLayout(true, true);
    w.RequestLayout(false, true);
    w.RequestLayout();
    EXPECT_EQ(w.rendering.layouts, 0);
    Picture(w);
    Picture(w);
    // Three requests with different flags are merged into one layout at the first picture, and the
    // second picture finds nothing pending.
    EXPECT_EQ(w.rendering.layouts, 1);
    EXPECT_TRUE(w.HasLaidOutOnce());
    // A window never laid out lays out at its first paint.
    PaintWindow fresh;
    fresh.items = {{1, 0, Row(0)}};
    Create(fresh);
    const wxImage image = Picture(fresh);
    EXPECT_EQ(fresh.rendering.layouts, 1);
    EXPECT_EQ(QoImagePixel(image, 20, 10), kBlue);
    fresh.DestroyWindow();
    w.DestroyWindow();
}

TEST_F(PaintTest, AnEmbeddedWindowLeavesItsPaintToItsParent)
{
    PaintWindow w;
    w.items = {{1, 0, Row(0)}};
    Create(w);
    w.Relayout(nullptr, true);
    w.SetEmbedded(true);
    // The qualified call runs CWnd's own Invalidate, whatever the window's classes declare under
    // that name. This test goes through a real paint instead of WM_PRINTCLIENT, hence the pumping
    // below.
    w.CWnd::Invalidate(TRUE);
    w.UpdateWindow();
    ASSERT_TRUE(QoPumpUntil([&] { return w.embeddedPaints > 0; }));
    EXPECT_EQ(w.paints, 0);
    w.SetEmbedded(false);
    w.DestroyWindow();
}

TEST(QoRelDispGridSnap, PointsRoundToTheNearestLineHalfDown)
{
    PaintWindow w;
    // With lines every 5, 7 goes to 5 and 8 to 10, but negative values do not mirror this: -8 goes
    // to -5. The zoom counts only when asked for: at zoom 2, 16 goes to 20 on the zoomed grid and
    // to 15 on the plain one.
    const struct
    {
        bool snap;
        bool zoomed;
        float zoom;
        LONG in;
        LONG out;
    } cases[] = {
        {true, false, 1.0f, 7, 5},   {true, false, 1.0f, 8, 10},  {true, false, 1.0f, -7, -5},
        {true, false, 1.0f, -8, -5}, {true, false, 1.0f, 12, 10}, {true, false, 1.0f, 0, 0},
        {false, false, 1.0f, 7, 7},  {true, true, 2.0f, 16, 20},  {true, true, 2.0f, 14, 10},
        {true, true, 0.5f, 4, 5},    {true, false, 2.0f, 16, 15},
    };
    for (const auto& c : cases)
    {
        w.SetGridSnap(c.snap);
        w.SetZoom(c.zoom, false);
        POINT out;
        w.SnapPoint(out, POINT{c.in, c.in}, c.zoomed);
        EXPECT_EQ(out.x, c.out) << c.in << " zoom " << c.zoom << (c.zoomed ? " zoomed" : "");
        EXPECT_EQ(out.y, c.out);
    }
    w.SetGridSnap(true);
    w.SetZoom(1.0f, false);
    RECT snapped;
    // Only the top-left corner is snapped, (8, 7) to (10, 5); the size of 22 x 33 is kept, so the
    // right side becomes 32 and is not itself on a line.
    w.SnapRect(snapped, RECT{8, 7, 30, 40}, false);
    EXPECT_EQ(snapped.left, 10);
    EXPECT_EQ(snapped.top, 5);
    EXPECT_EQ(snapped.right, 32);
    EXPECT_EQ(snapped.bottom, 38);
}

TEST(QoRelDispMemDC, APrinterGetsTheBitmapAsItIsAndAScreenWithTheRasterOperation)
{
    for (bool printer : {false, true})
    {
        QoMemorySurface target(20, 10);
        target.dc.m_bPrinting = printer;
        {
            // Lives in a scope of its own, so the buffer is gone before the target's image is
            // read.
            QoRelDispMemDC buffer(&target.dc, 8, 4);
            ASSERT_NE(buffer.GetSafeHdc(), nullptr);
            buffer.FillSolidRect(0, 0, 8, 4, RGB(255, 0, 0));
            EXPECT_TRUE(buffer.Blit(&target.dc, 5, 3, SRCINVERT));
        }
        target.dc.m_bPrinting = FALSE;
        const wxImage image = target.Image();
        // White inverted by red is cyan on a screen; the printer ignores the operation.
        EXPECT_EQ(QoImagePixel(image, 5, 3), printer ? RGB(255, 0, 0) : RGB(0, 255, 255)) << printer;
        // An 8 x 4 bitmap placed at (5, 3) covers 5 to 12 across and 3 to 6 down. This is its last
        // pixel, and the two checks after it lie just outside.
        EXPECT_EQ(QoImagePixel(image, 12, 6), printer ? RGB(255, 0, 0) : RGB(0, 255, 255)) << printer;
        EXPECT_EQ(QoImagePixel(image, 13, 6), kWhite);
        EXPECT_EQ(QoImagePixel(image, 5, 7), kWhite);
    }
    QoMemorySurface target(4, 4);
    // A zero width yields no device context, and Blit then reports failure.
    QoRelDispMemDC empty(&target.dc, 0, 10);
    EXPECT_EQ(empty.GetSafeHdc(), nullptr);
    EXPECT_FALSE(empty.Blit(&target.dc, 0, 0, SRCCOPY));
}
} // namespace
