// The overview beside a tall tree: the miniature's scale and place, the frame following the view,
// and the real mouse (xdotool) clicking beside the frame and dragging it past the miniature's edge.
#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispOverviewWnd.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
struct OverviewTest : testing::Test
{
    void SetUp() override
    {
        const QoRelDispItem root = w.Add(0, u"root");
        for (int i = 0; i < 220; ++i)
            w.Add(root, u"item " + std::u16string(QoString::FromUTF8(std::to_string(i)).c_str()));
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"overview", WS_POPUP | WS_VISIBLE, CRect(40, 40, 700, 440),
                                   nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 0, 0, 480, 380, true, true, 1, false));
        w.SetAutoScroll(SB_HORZ, true);
        w.SetAutoScroll(SB_VERT, true);
        w.RelayoutAll(nullptr);
        ASSERT_TRUE(
            overview.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(500, 20, 600, 170), &frame, 2));
        overview.SetRelDisp(&w);
        QoPumpFor(100);
    }
    void TearDown() override
    {
        overview.SetRelDisp(nullptr);
        overview.DestroyWindow();
        w.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The frame's top as the overview shows it for a scroll position.
    int FrameTopFor(int scroll) const
    {
        return overview.GetMiniatureOffset().y + int(float(scroll) / w.GetOverviewScale());
    }
    POINT Screen(int x, int y)
    {
        POINT p{x, y};
        overview.ClientToScreen(&p);
        return p;
    }
    static std::string Move(POINT p)
    {
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    }
    // Runs an xdotool script and pumps until it has ended and `settled` holds: on a loaded machine the
    // events can reach the window well after xdotool has exited.
    template <class Settled>
    bool Run(const std::string& script, Settled settled)
    {
        const std::string marker = ::testing::TempDir() + "overview_script_done";
        std::remove(marker.c_str());
        const std::string command = "(xdotool " + script + " >/dev/null 2>&1; touch '" + marker + "') &";
        if (std::system(command.c_str()) != 0)
            return false;
        const bool ended = QoPumpUntil(
            [&]
            {
                FILE* f = std::fopen(marker.c_str(), "r");
                if (f != nullptr)
                    std::fclose(f);
                return f != nullptr;
            },
            10000);
        QoPumpUntil(settled, 5000);
        QoPumpFor(50);
        return ended;
    }

    CWnd frame;
    TreeWindow w;
    QoRelDisp_OverviewWnd overview;
};

TEST_F(OverviewTest, TallContentIsScaledToTheOverviewsHeightAndCentredAcross)
{
    const RECT extent = w.GetRenderingBase()->GetDisplayExtent();
    RECT area;
    w.GetItemAreaRect(area);
    const float contentW = float(std::max(extent.right - extent.left, area.right - area.left));
    const float contentH = float(extent.bottom - extent.top);
    ASSERT_GT(contentH, 150 * contentW / 100) << "the content is taller than the overview's shape";
    EXPECT_FLOAT_EQ(contentH / 150, w.GetOverviewScale());
    const SIZE mini = overview.GetMiniatureSize();
    EXPECT_EQ(150, mini.cy);
    EXPECT_EQ(LONG(contentW / w.GetOverviewScale()), mini.cx);
    EXPECT_EQ((100 - mini.cx) / 2, overview.GetMiniatureOffset().x);
    EXPECT_EQ(0, overview.GetMiniatureOffset().y);
    const RECT view = overview.GetViewRect();
    EXPECT_EQ(0, view.top);
    EXPECT_NEAR(float(area.bottom - area.top) / w.GetOverviewScale(), float(view.bottom - view.top), 1.0f);
}

TEST(QoRelDispOverviewRaster, TheBuiltInHatchFollowsItsPixelRule)
{
    QoBitmap raster;
    ASSERT_TRUE(raster.LoadResourceBitmap(u"IDB_RASTER", nullptr));
    const wxImage image = QoBitmapPixels(static_cast<HBITMAP>(raster.GetSafeHandle()));
    ASSERT_EQ(100, image.GetWidth());
    ASSERT_EQ(100, image.GetHeight());
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            wrong += (image.GetRed(x, y) == 0) != ((x + y) % 5 == 4) ? 1 : 0;
    EXPECT_EQ(0, wrong);
}

TEST_F(OverviewTest, TheFrameFollowsTheWindowsView)
{
    for (int scroll : {900, 2000, 0})
    {
        w.SetScrollPos(SB_VERT, scroll, true);
        QoPumpFor(60);
        EXPECT_EQ(FrameTopFor(w.GetScrollPos(SB_VERT)), overview.GetViewRect().top) << scroll;
    }
}

TEST_F(OverviewTest, AClickBesideTheFrameCentresTheViewAndADragSlidesAlongTheEdge)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    const LONG x = overview.GetMiniatureOffset().x + overview.GetMiniatureSize().cx / 2;
    ASSERT_TRUE(Run(Move(Screen(x, 90)) + "click 1", [&] { return w.GetScrollPos(SB_VERT) > 0; }));
    RECT view = overview.GetViewRect();
    EXPECT_NEAR(90, (view.top + view.bottom) / 2, 2) << "the view is centred on the click";
    EXPECT_GT(w.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(FrameTopFor(w.GetScrollPos(SB_VERT)), view.top);

    // Grabbed in its middle and dragged to the overview's bottom row, where the frame would pass the
    // miniature's edge: the view follows to the end and the frame stops at the edge.
    // The press waits out the double-click time: a second press this close to the click would come as
    // a double click, which the overview leaves alone.
    const int middle = (view.top + view.bottom) / 2;
    ASSERT_TRUE(Run(Move(Screen(x, middle)) + "sleep 0.6 mousedown 1 sleep 0.1 " + Move(Screen(x, middle + 20)) +
                    "sleep 0.1 " + Move(Screen(x, 149)) + "sleep 0.2 mouseup 1",
                    [&]
                    {
                        SCROLLINFO end;
                        w.GetScrollInfo(SB_VERT, end);
                        return !overview.IsDragging() &&
                               w.GetScrollPos(SB_VERT) == end.nMax - int(end.nPage) + 1;
                    }));
    SCROLLINFO info;
    w.GetScrollInfo(SB_VERT, info);
    EXPECT_EQ(info.nMax - int(info.nPage) + 1, w.GetScrollPos(SB_VERT)) << "scrolled to the end";
    view = overview.GetViewRect();
    const LONG bottom = overview.GetMiniatureOffset().y + overview.GetMiniatureSize().cy;
    EXPECT_LE(view.bottom, bottom + 1);
    EXPECT_GE(view.bottom, bottom - 2);
    EXPECT_FALSE(overview.IsDragging());
}
} // namespace
