// The item window on the screen: real paints and real input from the X server.
#include "gui/reldisp/QoRelDispScrollBar.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/EditorTestSupport.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

namespace
{
// A tree of a root with 40 children, the third of which has three children of its own.
class ScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = w.Add(0, u"root");
        for (int i = 0; i < 40; ++i)
        {
            const QoRelDispItem child =
                w.Add(root, u"child " + std::u16string(1, char16_t(u'A' + i % 26)), false);
            if (i == 2)
            {
                parent = child;
                w.expandedItems.insert(child);
                for (int j = 0; j < 3; ++j)
                    w.Add(child, u"grandchild", false);
            }
        }
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"input", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 10, 10, 300, 200, false, true, 1, false));
        w.SetAutoScroll(SB_VERT, true);
        w.RelayoutAll(nullptr);
        w.SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
        QoPumpFor(50);
    }
    void TearDown() override
    {
        QoRelDispRenderingBase_Tree::ResetTypeAhead();
        w.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    POINT ClientOf(QoRelDispItem item)
    {
        const RECT r = w.tree.FindRenderData(item, false, false, false)->rect;
        POINT offset;
        w.GetScrollOffset(offset, false);
        return POINT{(r.left + r.right) / 2 - offset.x, (r.top + r.bottom) / 2 - offset.y};
    }
    void MoveTo(POINT client) { MovePointerTo(input, w, client); }
    CWnd frame;
    TreeWindow w;
    QoRelDispItem root = 0;
    QoRelDispItem parent = 0;
    wxUIActionSimulator input;
};

TEST_F(ScreenTest, TheScreenShowsWhatThePaintRoutineDraws)
{
    w.SelectItem(parent, true, false);
    w.CWnd::Invalidate(TRUE);
    w.UpdateWindow();
    QoPumpFor(100);
    CRect client;
    w.GetClientRect(&client);
    wxBitmap bitmap(client.Width(), client.Height(), 24);
    {
        wxClientDC source(w.QoGetWxWindow());
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, client.Width(), client.Height(), &source, 0, 0);
    }
    const wxImage screen = bitmap.ConvertToImage();
    QoMemorySurface surface(client.Width(), client.Height());
    w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    const wxImage printed = surface.Image();
    RECT area;
    w.GetItemAreaRect(area);
    int differences = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            differences += QoImagePixel(screen, x, y) != QoImagePixel(printed, x, y) ? 1 : 0;
    EXPECT_EQ(differences, 0);
    // The bar stands right of the items: its down arrow shows its black triangle.
    int ink = 0;
    for (int y = area.bottom - 16; y < area.bottom; ++y)
        for (int x = area.right; x < client.right; ++x)
            ink += QoImagePixel(screen, x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GE(ink, 16);
}

TEST_F(ScreenTest, ClicksSelectAndTheExpanderCollapses)
{
    MoveTo(ClientOf(parent + 1));
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == parent + 1; }));
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{parent + 1});
    // The expander of the third child.
    const RECT box = w.tree.FindRenderData(parent, true, false, false)->rect;
    MoveTo(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !w.IsItemExpanded(parent); }));
    ASSERT_TRUE(
        QoPumpUntil([&] { return w.tree.FindRenderData(parent + 1, false, false, false) == nullptr; }));
    // A double click on the item itself expands it again.
    MoveTo(ClientOf(parent));
    input.MouseDblClick();
    ASSERT_TRUE(QoPumpUntil([&] { return w.IsItemExpanded(parent); }));
}

TEST_F(ScreenTest, KeysFromTheKeyboardMoveCollapseAndSearch)
{
    w.SelectItem(root, true, false);
    for (int key : {WXK_DOWN, WXK_DOWN, WXK_DOWN})
        input.Char(key);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == parent; }));
    input.Char(WXK_LEFT);
    ASSERT_TRUE(QoPumpUntil([&] { return !w.IsItemExpanded(parent); }));
    input.Char('+', wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return w.IsItemExpanded(parent); }));
    input.Char(WXK_END);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == w.tree.GetRenderData().back()->item; }));
    EXPECT_EQ(w.GetRectVisibility(w.tree.GetRenderData().back()->rect), 2);
    input.Char(WXK_HOME);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == root; }));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    // Type-ahead: "c" then "h" finds the first child after the root.
    w.tree.typeAhead = true;
    input.Char('c');
    input.Char('h');
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == root + 1; }));
}

TEST_F(ScreenTest, WheelAndThumbScroll)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    MoveTo(POINT{100, 100});
    ASSERT_EQ(std::system("xdotool click 5"), 0);
    // Three lines of 17 pixels per notch.
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetScrollPos(SB_VERT) == 51; }));

    auto* bar = static_cast<QoRelDispScrollBar*>(w.GetScrollBar(SB_VERT));
    const QoRelDispScrollBar::Parts parts = bar->GetParts();
    ASSERT_TRUE(parts.hasThumb);
    RECT barRect;
    bar->GetWindowRect(&barRect);
    w.ScreenToClient(&barRect);
    const LONG x = barRect.left + 8;
    MoveTo(POINT{x, barRect.top + (parts.thumbStart + parts.thumbEnd) / 2});
    input.MouseDown();
    QoPumpFor(20);
    MoveTo(POINT{x, barRect.bottom + 200});
    input.MouseUp();
    SCROLLINFO info;
    w.GetScrollInfo(SB_VERT, info);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetScrollPos(SB_VERT) == info.nMax - int(info.nPage) + 1; }));

    // The up arrow: one line at once; nothing more once released.
    MoveTo(POINT{x, barRect.top + 4});
    const int before = w.GetScrollPos(SB_VERT);
    input.MouseDown();
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetScrollPos(SB_VERT) <= before - 17; }));
    input.MouseUp();
    ASSERT_TRUE(QoPumpUntil([&] { return bar->IsPressed() == 0; }));
    const int released = w.GetScrollPos(SB_VERT);
    QoPumpFor(400);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), released);
}

TEST_F(ScreenTest, ClicksAndArrowsCallTheSelectionHooksInOrder)
{
    w.SelectItem(root, true, false);
    w.TakeHooks();
    // A click on another item: the old one leaves the selection (and with it the focus), the new
    // one joins and takes the focus.
    MoveTo(ClientOf(root + 1));
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == root + 1; }));
    EXPECT_EQ(w.TakeHooks(), "-1 +2 f2");
    // A click on the selected focus item calls nothing.
    input.MouseClick();
    QoPumpFor(50);
    EXPECT_EQ(w.TakeHooks(), "");
    input.Char(WXK_DOWN);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == root + 2; }));
    EXPECT_EQ(w.TakeHooks(), "-2 +3 f3");
}

TEST_F(ScreenTest, TypeAheadStartsAfreshASecondAfterTheLastCharacter)
{
    w.SelectItem(root, true, false);
    w.tree.typeAhead = true;
    input.Char('c');
    input.Char('h');
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == root + 1; }));
    // At once "g" would make "CHG", which nothing starts with.
    ASSERT_TRUE(
        QoPumpUntil([] { return QoRelDispRenderingBase_Tree::GetTypeAheadBuffer().IsEmpty(); }, 3000));
    input.Char('g');
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetFocusItem() == parent + 1; }));
    EXPECT_EQ(w.texts[w.GetFocusItem()], u"grandchild");
}

TEST_F(ScreenTest, TheHotRowFollowsThePointerAndGoesWhenItLeaves)
{
    w.tree.SetHotTracking(true, RGB(1, 2, 3));
    MoveTo(ClientOf(root + 1));
    // A loaded X server may drop a motion into a window it has just mapped: the pointer moves on by
    // a pixel until the window hears of it.
    for (int dx = 1; dx <= 3 && w.tree.GetHotItem() != root + 2; ++dx)
    {
        MoveTo(POINT{ClientOf(root + 2).x + dx, ClientOf(root + 2).y});
        QoPumpUntil([&] { return w.tree.GetHotItem() == root + 2; });
    }
    ASSERT_EQ(w.tree.GetHotItem(), root + 2);
    // Out of the window (onto its parent): the window hears WM_MOUSELEAVE and the row goes.
    MoveTo(POINT{-5, -5});
    ASSERT_TRUE(QoPumpUntil([&] { return w.tree.GetHotItem() == 0; }));
}

TEST_F(ScreenTest, APointerAtRestIsReportedInContentCoordinates)
{
    w.Scroll(SB_VERT, SB_LINEDOWN, 2);
    ASSERT_EQ(w.GetScrollPos(SB_VERT), 34);
    w.SetHoverTime(100);
    MoveTo(POINT{61, 50});
    ASSERT_TRUE(QoPumpUntil([&] { return !w.hovers.empty(); }));
    // Content coordinates start where the scroll positions are (the tree's extent begins left of 0).
    EXPECT_EQ(w.hovers[0].x, 61 + w.GetScrollPos(SB_HORZ));
    EXPECT_EQ(w.hovers[0].y, 50 + 34);
}

TEST_F(ScreenTest, CtrlWheelZoomsAboutThePointUnderTheCursor)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    w.maxZoom = 2.0f;
    w.Scroll(SB_VERT, SB_LINEDOWN, 3);
    ASSERT_EQ(w.GetScrollPos(SB_VERT), 51);
    const POINT cursor{100, 100};
    MoveTo(cursor);
    const float before = float(51 + cursor.y) / w.GetZoomFactor();
    ASSERT_EQ(std::system("xdotool keydown ctrl click 4 keyup ctrl"), 0);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetZoomFactor() > 1.0f; }));
    EXPECT_FLOAT_EQ(w.GetZoomFactor(), 1.1f);
    const float after = float(w.GetScrollPos(SB_VERT) + cursor.y) / w.GetZoomFactor();
    EXPECT_NEAR(after, before, 1.0f);
}

TEST(TrackingTest, MovesTrackThePointerOnlyWhenAsked)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"tracking", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    TableWindow w;
    w.items = {{1, 0, Row(0)}};
    w.root = 1;
    ASSERT_TRUE(w.Create(&frame, 0, 0, 100, 100, false, false, 1, false));
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, 0u);
    w.SetHoverTime(5000);
    w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    query = TRACKMOUSEEVENT{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, w.GetSafeHwnd());
    EXPECT_EQ(query.dwFlags & TME_HOVER, TME_HOVER);
    EXPECT_EQ(query.dwHoverTime, 5000u);
    // A tree asks for WM_MOUSELEAVE for its hot row.
    TreeWindow tree;
    EXPECT_TRUE(tree.IsLeaveTracking());
    w.DestroyWindow();
    frame.DestroyWindow();
    // The hover timer of a destroyed window is freed by the next turn of the event loop.
    QoPumpFor(5);
}
} // namespace
