// Drags with the real pointer: xdotool presses, moves and releases while the drag loop runs.
#include "gui/reldisp/QoRelDispDragDrop.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/gui/reldisp/ScreenGrab.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// DrawDragImageContent paints with it and the tests count exact matches in screen grabs, so
// nothing else near a drop point may show this colour.
constexpr COLORREF kPictureColour = RGB(220, 0, 0);

// A tree whose items drag with a red picture of themselves and take drops onto items.
class DragTree : public TreeWindow
{
public:
    // Each call counts, also one for the background. Item 0 goes to the base class, which decides
    // whether a rubber band may start; a real item may be both copied and moved.
    DROPEFFECT GetDragEffects(QoRelDispItem item, POINT point, POINT grabOffset) override
    {
        ++drags;
        if (item == 0)
            return QoRelDisp::GetDragEffects(item, point, grabOffset);
        return DROPEFFECT_COPY | DROPEFFECT_MOVE;
    }
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, POINT point) override
    {
        // The base class runs first even when its answer is replaced below, so that what it does
        // during a drag still happens in a window that takes foreign drags.
        const DROPEFFECT base = QoRelDisp::OnDragOver(data, keyState, point);
        if (acceptForeign && !IsDragSource())
            return data != nullptr && data->IsDataAvailable(clipFormat) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return base;
    }
    // The root is the one item that refuses; a drag resting on any other row can be dropped there.
    bool CanDropOnItem(COleDataObject*, DWORD, QoRelDispItem item, POINT) override { return item != root; }
    // Records the target and the payload as "item:text". The payload is plain ASCII ending in a
    // NUL, so cutting each unit to a char loses nothing and the loop stops at the terminator.
    bool InsertDroppedItems(HGLOBAL block, bool, QoRelDispItem item, QoRelDispItem, POINT) override
    {
        const auto* text = static_cast<const char16_t*>(GlobalLock(block));
        std::string ascii;
        for (const char16_t* c = text; c != nullptr && *c != 0; ++c)
            ascii.push_back(char(*c));
        inserts.push_back(std::to_string(item) + ":" + (text != nullptr ? ascii : std::string("no block")));
        return true;
    }
    void OnDragFinished(bool dropped) override { finished.push_back(dropped); }
    void GetDragImageRect(RECT& out) override { out = RECT{0, 0, 60, 14}; }
    bool DrawDragImageContent(CDC* dc, const RECT& rect) override
    {
        // One row more than the rectangle is high, since the drag picture block carries that extra
        // row: 15 rows for the 14 of GetDragImageRect.
        dc->FillSolidRect(0, 0, rect.right - rect.left, rect.bottom - rect.top + 1, kPictureColour);
        return true;
    }

    int drags = 0;
    bool acceptForeign = false;
    std::vector<std::string> inserts;
    std::vector<bool> finished;
};

// Runs the pointer script in the background and pumps until the drags it starts are over.
class DragScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both tools are looked for before a window exists. Googletest still runs TearDown after a
        // skip, so TearDown also meets windows that were never created.
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
        if (!QoCanGrabScreen())
            QO_SKIP_OR_FAIL_UNDER_CI() << "ImageMagick's import is not installed";
        for (DragTree* w : {&left, &right})
        {
            const QoRelDispItem root = w->Add(0, u"root");
            for (int i = 0; i < 30; ++i)
            {
                const QoRelDispItem child = w->Add(root, u"child", false);
                // The tests reach items as root plus their place in the order of adding. The fifth
                // child is root + 5 and its grandchildren take + 6 and + 7, so root + 10 is the
                // eighth child. Adding items earlier shifts all these numbers.
                if (i == 4)
                {
                    w->Add(child, u"grandchild", false);
                    w->Add(child, u"grandchild", false);
                }
            }
        }
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"drags", WS_POPUP | WS_VISIBLE, CRect(100, 50, 700, 410),
                                   nullptr, 0));
        // The windows lie side by side with 30 pixels of frame between them: client x 10 to 270
        // and 300 to 560. A drag from one to the other crosses that gap.
        ASSERT_TRUE(left.Create(&frame, 10, 10, 260, 300, false, true, 1, false));
        ASSERT_TRUE(right.Create(&frame, 300, 10, 260, 300, false, true, 2, false));
        for (DragTree* w : {&left, &right})
        {
            w->SetMultiSelect(true);
            w->EnableDragDrop(true, false);
            w->RelayoutAll(nullptr);
        }
        QoPumpFor(100);
    }
    void TearDown() override
    {
        left.DestroyWindow();
        right.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The screen point of an item's centre.
    POINT At(DragTree& w, QoRelDispItem item, int dx = 0)
    {
        // The item needs render data, which one under a collapsed parent lacks. Its rectangle is
        // in content coordinates, so it passes through client to screen coordinates, and the point
        // holds only until the window scrolls or is laid out again.
        const RECT r = w.tree.FindRenderData(item, false, false, false)->rect;
        POINT p{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2};
        p = w.ToClient(p);
        w.ClientToScreen(&p);
        return p;
    }
    static std::string Move(POINT p)
    {
        // The closing space lets the pieces be joined into one xdotool command line.
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    }
    // Starts the script and pumps until it ended and no drag runs.
    bool Run(const std::string& script, int milliseconds = 10000)
    {
        const std::string marker = ::testing::TempDir() + "drag_script_done";
        // A marker left by an earlier run would end the wait below before the new script had
        // pressed anything.
        std::remove(marker.c_str());
        // The ampersand lets system() return at once, leaving this thread free to pump messages
        // while xdotool plays. The semicolon creates the marker even if xdotool fails, so a failed
        // script shows up in the checks that follow and not as a timeout.
        const std::string command = "(xdotool " + script + " >/dev/null 2>&1; touch '" + marker + "') &";
        if (std::system(command.c_str()) != 0)
            return false;
        return QoPumpUntil(
            [&]
            {
                FILE* f = std::fopen(marker.c_str(), "r");
                if (f != nullptr)
                    std::fclose(f);
                // Neither condition is enough alone: no session runs before the press, and the
                // drag loop may still be handling the release when the script has ended.
                return f != nullptr && !QoIsDragSessionRunning();
            },
            milliseconds);
    }
    CWnd frame;
    DragTree left;
    DragTree right;
};

// Grabs the screen around the pointer once, while a drag runs and the pointer rests at the point.
class DragGrabber
{
public:
    DragGrabber(POINT at, int restMs) : at(at), restMs(restMs)
    {
        // The ticks arrive while the test is inside Run, so the grabber must be made before Run is
        // called and outlive it.
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        timer.Start(20);
    }
    void Tick()
    {
        POINT now{};
        GetCursorPos(&now);
        if (!QoIsDragSessionRunning() || now.x != at.x || now.y != at.y)
        {
            // Any tick away from the point or outside a drag clears the clock, so merely passing
            // over the point never adds up to a rest. The default time point means "not resting".
            restingSince = std::chrono::steady_clock::time_point{};
            return;
        }
        if (restingSince == std::chrono::steady_clock::time_point{})
            restingSince = std::chrono::steady_clock::now();
        if (!image.IsOk() &&
            std::chrono::steady_clock::now() - restingSince > std::chrono::milliseconds(restMs))
        {
            // The pointer is at column 80, row 40 of the 160 by 80 image. The script has to rest
            // there clearly longer than restMs, or no image is taken.
            image = QoGrabScreen(wxRect(at.x - 80, at.y - 40, 160, 80));
            expandedWhenGrabbed = true;
        }
    }
    wxTimer timer;
    POINT at;
    int restMs;
    std::chrono::steady_clock::time_point restingSince{};
    wxImage image;
    bool expandedWhenGrabbed = false;
};

TEST_F(DragScreenTest, AnItemDraggedOntoAnotherCarriesItsPictureAndDropsItsPayload)
{
    const QoRelDispItem dragged = left.root + 2;
    const QoRelDispItem target = left.root + 10;
    const POINT from = At(left, dragged);
    const POINT to = At(left, target);
    DragGrabber grab(to, 250);
    // The short first move turns the press into a drag. The final rest of 0.6 s leaves room for
    // the grabber's 250 ms, a timer tick and the grab itself before the release.
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x + 8, from.y + 8}) +
                    "sleep 0.2 " + Move(POINT{to.x, to.y - 20}) + "sleep 0.2 " + Move(to) +
                    "sleep 0.6 mouseup 1"));
    EXPECT_EQ(left.drags, 1);
    ASSERT_EQ(left.inserts.size(), 1u);
    EXPECT_EQ(left.inserts[0], std::to_string(target) + ":RDNAT\r\n" +
                                   std::to_string(int64_t(reinterpret_cast<intptr_t>(left.m_hWnd))) +
                                   "\r\n1\r\n" + std::to_string(dragged) + "\r\n");
    EXPECT_EQ(left.finished, std::vector<bool>{true});
    EXPECT_EQ(left.GetSelection(), std::vector<QoRelDispItem>{dragged});

    // The picture showed under the pointer while the drag ran, and is gone afterwards.
    ASSERT_TRUE(grab.image.IsOk());
    grab.image.SaveFile(std::string(QO_BINARY_DIR) + "/reldisp_drag_in_progress.png", wxBITMAP_TYPE_PNG);
    // The picture has 60 * 14 = 840 pixels, of which more than 420 must show in the exact colour.
    EXPECT_GT(QoCountPixels(grab.image, kPictureColour), 60 * 14 / 2);
    QoPumpFor(200);
    EXPECT_EQ(QoCountPixels(QoGrabScreen(wxRect(to.x - 80, to.y - 40, 160, 80)), kPictureColour), 0);
    EXPECT_EQ(QoGetDragImageWindow(), nullptr);
}

TEST_F(DragScreenTest, AnotherWindowTakesTheDropOnlyWhenItAnswersForeignDrags)
{
    const QoRelDispItem dragged = left.root + 3;
    for (bool accept : {true, false})
    {
        // With false, the right window keeps the base class's answer, which is no effect for a
        // drag from another window, so the release drops nothing.
        right.acceptForeign = accept;
        left.inserts.clear();
        right.inserts.clear();
        const POINT from = At(left, dragged);
        const POINT to = At(right, right.root + 3);
        ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x + 10, from.y}) +
                        "sleep 0.2 " + Move(POINT{to.x - 30, to.y}) + "sleep 0.2 " + Move(to) +
                        "sleep 0.3 mouseup 1"));
        EXPECT_TRUE(left.inserts.empty());
        if (accept)
        {
            ASSERT_EQ(right.inserts.size(), 1u);
            // Dropped onto the item under the pointer, with the payload of the left window.
            EXPECT_EQ(right.inserts[0], std::to_string(right.root + 3) + ":RDNAT\r\n" +
                                            std::to_string(int64_t(reinterpret_cast<intptr_t>(left.m_hWnd))) +
                                            "\r\n1\r\n" + std::to_string(dragged) + "\r\n");
        }
        else
            EXPECT_TRUE(right.inserts.empty());
        // The list is not cleared between the rounds, so only its last entry belongs to this one.
        EXPECT_EQ(left.finished.back(), accept);
    }
}

TEST_F(DragScreenTest, APressWithoutMovementEndsAsAClickThatAppliesThePendingSelection)
{
    const QoRelDispItem b = left.root + 2;
    const QoRelDispItem c = left.root + 3;
    left.SelectItem(b, true, false);
    // The false keeps b selected. Pressing on c, which is already selected, must leave both
    // selected, because the press could still become a drag of the two; only the release narrows
    // the selection.
    left.SelectItem(c, false, false);
    ASSERT_EQ(left.GetSelectedCount(), 2u);
    ASSERT_TRUE(Run(Move(At(left, c)) + "sleep 0.1 click 1"));
    // The drag loop ran, nothing was dropped, and the click made c the only selected item.
    ASSERT_TRUE(QoPumpUntil([&] { return left.GetSelectedCount() == 1; }, 2000));
    EXPECT_EQ(left.drags, 1);
    EXPECT_TRUE(left.inserts.empty());
    EXPECT_EQ(left.finished, std::vector<bool>{false});
    EXPECT_EQ(left.GetSelection(), std::vector<QoRelDispItem>{c});
    EXPECT_FALSE(left.IsDragSource());
    // dragStart is in content coordinates, so it is compared with the centre of the item's
    // rectangle as it stands, without the conversions in At.
    EXPECT_EQ(left.dragStart.x, ((left.tree.FindRenderData(c, false, false, false)->rect.left +
                                  left.tree.FindRenderData(c, false, false, false)->rect.right) /
                                 2));
}

TEST_F(DragScreenTest, ACollapsedItemOpensWhenTheDragRestsOnItAndEscapeCancels)
{
    const QoRelDispItem folded = left.root + 5;
    ASSERT_TRUE(left.HasChildren(folded));
    ASSERT_FALSE(left.IsItemExpanded(folded));
    const POINT from = At(left, left.root + 1);
    const POINT to = At(left, folded);
    // The rest of 1.5 s exceeds the one-second wait for opening. Escape has to come before the
    // release, since this item accepts drops and the release would otherwise insert there.
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x, from.y + 10}) + "sleep 0.2 " +
                    Move(to) + "sleep 1.5 keydown Escape sleep 0.3 keyup Escape sleep 0.2 mouseup 1"));
    EXPECT_TRUE(left.IsItemExpanded(folded));
    EXPECT_NE(left.tree.FindRenderData(folded + 1, false, false, false), nullptr);
    EXPECT_TRUE(left.inserts.empty());
    EXPECT_EQ(left.finished, std::vector<bool>{false});
}

TEST_F(DragScreenTest, HeldNearTheBottomEdgeTheWindowScrollsAtMostFifteenPixelsEveryTenMilliseconds)
{
    const POINT from = At(left, left.root + 1);
    RECT area;
    left.GetItemAreaRect(area);
    // Eight pixels above the bottom of the item area, inside the strip where a drag scrolls.
    POINT edge{50, area.bottom - 8};
    left.ClientToScreen(&edge);
    ASSERT_EQ(left.GetScrollPos(SB_VERT), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x, from.y + 10}) + "sleep 0.2 " +
                    Move(edge) + "sleep 0.4 keydown Escape sleep 0.2 keyup Escape mouseup 1"));
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    const int scrolled = left.GetScrollPos(SB_VERT);
    SCROLLINFO info;
    left.GetScrollInfo(SB_VERT, info);
    // More than 15 means that at least two steps were made.
    EXPECT_GT(scrolled, 15);
    // The whole drag took ms: no more than one step of 15 pixels per 10 ms of it.
    EXPECT_LE(scrolled, 15 * int(ms / 10 + 1));
    // Steps start at 0, so any position short of the end is a multiple of 15. The last step may be
    // cut: with an end at 400, the position goes from 390 to 400.
    if (scrolled < info.nMax - int(info.nPage) + 1)
    {
        EXPECT_EQ(scrolled % 15, 0);
    }
    // Escape: nothing dropped.
    EXPECT_TRUE(left.inserts.empty());
}

TEST_F(DragScreenTest, ARubberBandFromTheBackgroundSelectsTheRowsItCrossesAndShowsItsFrame)
{
    left.rubberBandEnabled = true;
    const POINT b = At(left, left.root + 2);
    const POINT d = At(left, left.root + 4);
    RECT client;
    left.GetClientRect(&client);
    // Client x 200 is meant to lie to the right of the rows, so the press hits the background; the
    // y is then replaced by that of the first row to be selected.
    POINT from{200, 0};
    left.ClientToScreen(&from);
    from.y = b.y;
    const POINT to{b.x - 40, d.y};
    DragGrabber grab(to, 200);
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x - 20, from.y + 5}) +
                    "sleep 0.2 " + Move(to) + "sleep 0.5 mouseup 1"));
    EXPECT_EQ(left.GetSelection(), (std::vector<QoRelDispItem>{left.root + 2, left.root + 3, left.root + 4}));
    // The inverted frame showed its corners while the band ran; nothing of it stays.
    ASSERT_TRUE(grab.image.IsOk());
    grab.image.SaveFile(std::string(QO_BINARY_DIR) + "/reldisp_rubber_band.png", wxBITMAP_TYPE_PNG);
    // Inverting the white background gives black.
    const COLORREF inverted = RGB(0, 0, 0);
    // The frame's left edge runs through the grab's centre column above the pointer.
    int dark = 0;
    // Rows 20 to 39 end just above the pointer at row 40, and more than 10 of these 20 pixels must
    // be black.
    for (int y = 20; y < 40; ++y)
        dark += QoImagePixel(grab.image, 80, y) == inverted ? 1 : 0;
    EXPECT_GT(dark, 10);
    QoPumpFor(200);
    EXPECT_EQ(QoWindowOverlayCount(&left), 0u);
}
} // namespace
