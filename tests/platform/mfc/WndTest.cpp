#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/popupwin.h>
#include <wx/scrolbar.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/PopupFrames.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/LastError.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ShownScrollBar.h"

namespace
{
struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

constexpr UINT kAsk = WM_USER + 1;

class RecordingWnd : public CWnd
{
    DECLARE_DYNCREATE(RecordingWnd)
public:
    std::vector<Received> received;
    std::vector<UINT> commands;
    bool eatKeys = false;
    bool enableCommand = true;
    int paints = 0;
    int erases = 0;
    // The rectangle each paint was asked to cover.
    std::vector<CRect> painted;
    // Called inside the paint handler.
    std::function<void()> whilePainting;

    std::vector<Received> Of(UINT message) const
    {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.message == message)
                out.push_back(r);
        return out;
    }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (eatKeys && msg->message == WM_KEYDOWN)
        {
            received.push_back({msg->message | 0x10000, msg->wParam, msg->lParam});
            return TRUE;
        }
        return FALSE;
    }

protected:
    void Record()
    {
        received.push_back(
            {GetCurrentMessage()->message, GetCurrentMessage()->wParam, GetCurrentMessage()->lParam});
    }
    afx_msg void OnTimer(UINT_PTR) { Record(); }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { Record(); }
    afx_msg void OnKeyUp(UINT, UINT, UINT) { Record(); }
    afx_msg void OnChar(UINT, UINT, UINT) { Record(); }
    afx_msg void OnSize(UINT, int, int) { Record(); }
    afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Record(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Record(); }
    afx_msg BOOL OnMouseWheel(UINT, short, CPoint)
    {
        Record();
        return TRUE;
    }
    afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM lParam)
    {
        Record();
        return LRESULT(wParam) + lParam;
    }
    afx_msg void OnRange(UINT id) { commands.push_back(id); }
    afx_msg void OnUpdateRange(CCmdUI* ui) { ui->Enable(enableCommand); }
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        ++erases;
        return dc != nullptr;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        painted.push_back(dc.m_ps.rcPaint);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(10, 200, 30));
        if (whilePainting)
            whilePainting();
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(RecordingWnd, CWnd)

BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(kAsk, OnAsk)
ON_COMMAND_RANGE(100, 109, OnRange)
ON_UPDATE_COMMAND_UI_RANGE(100, 104, OnUpdateRange)
END_MESSAGE_MAP()

class WndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 320), nullptr, 0));
        ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(CS_DBLCLKS), nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                                   CRect(10, 10, 310, 210), &frame, 77));
        QoPumpFor(50);
    }
    void TearDown() override
    {
        child.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(10);
    }

    RecordingWnd frame;
    RecordingWnd child;
};

TEST_F(WndTest, SendMessageRunsTheMappedHandlerWithItsParameters)
{
    EXPECT_EQ(child.SendMessage(kAsk, 40, 2), 42);
    EXPECT_EQ(SendMessageW(child.GetSafeHwnd(), kAsk, 1, 1), 2);
    ASSERT_EQ(child.Of(kAsk).size(), 2u);
    EXPECT_EQ(child.Of(kAsk)[0].wParam, 40u);
    EXPECT_EQ(child.Of(kAsk)[0].lParam, 2);
    EXPECT_EQ(child.SendMessage(WM_USER + 50, 1, 1), 0) << "no handler: the default procedure answers";
    EXPECT_EQ(CWnd::FromHandle(child.GetSafeHwnd()), &child);
    EXPECT_EQ(child.GetParent(), &frame);
    EXPECT_EQ(child.GetDlgCtrlID(), 77);
    EXPECT_TRUE(frame.IsChild(&child));
}

TEST_F(WndTest, PostMessageFromAWorkerArrivesInOrderOnTheGuiThread)
{
    HWND handle = child.GetSafeHwnd();
    std::atomic<int> failures{0};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                if (!PostMessageW(handle, kAsk, WPARAM(i), 0))
                    ++failures;
        });
    worker.join();
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(QoPumpUntil([&] { return child.Of(kAsk).size() == 20; }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(child.Of(kAsk)[size_t(i)].wParam, WPARAM(i));
}

TEST_F(WndTest, PostingToADestroyedWindowFails)
{
    HWND handle = child.GetSafeHwnd();
    ASSERT_TRUE(child.PostMessage(kAsk, 5, 0));
    child.DestroyWindow();
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(handle, kAsk, 6, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    QoPumpFor(30);
    EXPECT_TRUE(child.Of(kAsk).empty()) << "a message queued before destruction is dropped";
}

TEST_F(WndTest, TimersFireWithTheirIdUntilKilled)
{
    EXPECT_EQ(child.SetTimer(7, 5, nullptr), 7u);
    ASSERT_TRUE(QoPumpUntil([&] { return child.Of(WM_TIMER).size() >= 3; }));
    for (const Received& r : child.Of(WM_TIMER))
        EXPECT_EQ(r.wParam, 7u);
    EXPECT_TRUE(child.KillTimer(7));
    EXPECT_FALSE(child.KillTimer(7));
    QoPumpFor(20);
    size_t count = child.Of(WM_TIMER).size();
    QoPumpFor(60);
    EXPECT_EQ(child.Of(WM_TIMER).size(), count);
}

TEST_F(WndTest, CommandsAndTheirUpdatesReachTheMap)
{
    EXPECT_EQ(child.SendMessage(WM_COMMAND, MAKEWPARAM(105, 0), 0), 1);
    EXPECT_TRUE(child.OnCmdMsg(109, CN_COMMAND, nullptr));
    EXPECT_FALSE(child.OnCmdMsg(110, CN_COMMAND, nullptr));
    EXPECT_EQ(child.commands, (std::vector<UINT>{105, 109}));

    struct Case
    {
        UINT id;
        bool enable;
        BOOL handled;
        BOOL enabled;
    };
    const Case cases[] = {{101, true, TRUE, TRUE},
                          {102, false, TRUE, FALSE},
                          {106, true, FALSE, TRUE},
                          {120, true, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        child.enableCommand = c.enable;
        CCmdUI ui;
        ui.m_nID = c.id;
        EXPECT_EQ(ui.DoUpdate(&child, TRUE), c.handled);
        EXPECT_EQ(ui.m_enabled, c.enabled)
            << "without an update handler a command is enabled when it has a handler";
    }
}

TEST_F(WndTest, ScrollInfoKeepsPositionInsideRangeLessPage)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    child.SetScrollInfo(SB_VERT, &info);
    SCROLLINFO back{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(child.GetScrollInfo(SB_VERT, &back));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    EXPECT_EQ(back.nPos, 90);
    EXPECT_EQ(child.SetScrollPos(SB_VERT, -5), 90);
    EXPECT_EQ(child.GetScrollPos(SB_VERT), 0);
    child.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    EXPECT_FALSE(child.QoIsScrollBarEnabled(SB_VERT));
    child.EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    EXPECT_TRUE(child.QoIsScrollBarEnabled(SB_VERT));
    child.ShowScrollBar(SB_HORZ, FALSE);
    EXPECT_FALSE(child.QoIsScrollBarVisible(SB_HORZ));
    EXPECT_TRUE(child.QoIsScrollBarVisible(SB_VERT));

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 100), &frame, 5));
    SCROLLINFO control{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 4, 8, 0};
    bar.SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&control));
    SCROLLINFO read{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(bar.GetScrollInfo(&read));
    EXPECT_EQ(read.nPos, 6);
    EXPECT_EQ(read.nPage, 4u);
}

// A window's own scroll bars lie beside its client area, not over it: a press at the client area's
// right or bottom edge, with both bars scrolling and the pointer come there, reaches the window.
TEST_F(WndTest, TheWindowsOwnScrollBarsLeaveItsClientAreaToItsPresses)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
    child.SetScrollInfo(SB_VERT, &info);
    child.SetScrollInfo(SB_HORZ, &info);
    QoPumpFor(50);
    CRect client;
    child.GetClientRect(&client);
    CRect window;
    child.GetWindowRect(&window);
    EXPECT_LT(client.Width(), window.Width() - 8)
        << "the vertical bar takes its width beside the client area";
    EXPECT_LT(client.Height(), window.Height() - 8) << "the horizontal bar takes its height below it";
    wxUIActionSimulator input;
    for (const CPoint at :
         {CPoint(client.right - 2, client.Height() / 2), CPoint(client.Width() / 2, client.bottom - 2)})
    {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        child.received.clear();
        POINT p = at;
        child.ClientToScreen(&p);
        input.MouseMove(p.x - 30, p.y - 30);
        QoPumpFor(30);
        input.MouseMove(p.x, p.y);
        QoPumpFor(300);
        input.MouseClick();
        const bool pressed = QoPumpUntil([&] { return !child.Of(WM_LBUTTONDOWN).empty(); }, 1000);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(GET_X_LPARAM(child.Of(WM_LBUTTONDOWN)[0].lParam), at.x);
        EXPECT_EQ(GET_Y_LPARAM(child.Of(WM_LBUTTONDOWN)[0].lParam), at.y);
    }
}

// The window's own vertical bar shows the range, page and position the window gives it, and what
// the user does to the bar (a press on its trough, a drag of its thumb) reaches the window as
// WM_VSCROLL; the bar stays where the window's own position puts it.
TEST_F(WndTest, TheWindowsOwnScrollBarShowsItsInfoAndReportsPressesAndDrags)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 40, 30, 0};
    child.SetScrollInfo(SB_VERT, &info);
    QoPumpFor(50);
    QoShownScrollBar bar = QoVerticalScrollBarOf(child);
    ASSERT_TRUE(bar.shown);
    EXPECT_EQ(bar.range, 100);
    EXPECT_EQ(bar.page, 40);
    EXPECT_EQ(bar.value, 30);
    ASSERT_GT(bar.TroughLength(), 100);
    const int thumb = bar.thumbBottom - bar.thumbTop;
    EXPECT_NEAR(thumb, bar.TroughLength() * 4 / 10, 3) << "the thumb shows the page";
    EXPECT_NEAR(bar.thumbTop, bar.troughTop + (bar.TroughLength() - thumb) / 2, 3)
        << "and the position, halfway to the last";
    EXPECT_EQ(child.SetScrollPos(SB_VERT, 95), 30);
    EXPECT_EQ(QoVerticalScrollBarOf(child).value, 60) << "the page leaves 60 as the last position";
    child.SetScrollPos(SB_VERT, 10);
    bar = QoVerticalScrollBarOf(child);
    EXPECT_EQ(bar.value, 10);

    wxUIActionSimulator input;
    auto pressAt = [&](int y)
    {
        input.MouseMove(bar.x - 40, y);
        QoPumpFor(30);
        input.MouseMove(bar.x, y);
        QoPumpFor(300);
        child.received.clear();
        input.MouseDown();
        QoPumpFor(100);
    };
    // A press on the trough below the thumb asks for the next page, or, where the toolkit's setting
    // sends the thumb to the pointer, tracks the thumb to there.
    GtkSettings* settings = gtk_settings_get_default();
    gboolean warps = FALSE;
    g_object_get(settings, "gtk-primary-button-warps-slider", &warps, nullptr);
    for (const gboolean toPointer : {FALSE, TRUE})
    {
        SCOPED_TRACE(toPointer ? "the thumb goes to the pointer" : "a page");
        g_object_set(settings, "gtk-primary-button-warps-slider", toPointer, nullptr);
        pressAt(bar.TroughAt(0.7));
        input.MouseUp();
        ASSERT_TRUE(QoPumpUntil([&] { return !child.Of(WM_VSCROLL).empty(); }, 1000));
        QoPumpFor(100);
        const auto got = child.Of(WM_VSCROLL);
        if (toPointer)
        {
            EXPECT_EQ(LOWORD(got[0].wParam), SB_THUMBTRACK);
            EXPECT_NEAR(HIWORD(got[0].wParam), 50, 3) << "the thumb's middle at the pointer";
        }
        else
        {
            ASSERT_EQ(got.size(), 1u) << LOWORD(got.back().wParam);
            EXPECT_EQ(LOWORD(got[0].wParam), SB_PAGEDOWN);
        }
        EXPECT_EQ(QoVerticalScrollBarOf(child).value, 10) << "the window did not move: its bar stays";
        QoPumpFor(600);
    }
    g_object_set(settings, "gtk-primary-button-warps-slider", warps, nullptr);

    // A drag of the thumb reports the positions it passes, then where it was let go.
    bar = QoVerticalScrollBarOf(child);
    pressAt(bar.ThumbMiddle());
    // A fifth of the trough is a third of the 60 positions the thumb can take.
    for (int step = 1; step <= 6; ++step)
    {
        input.MouseMove(bar.x, bar.ThumbMiddle() + step * bar.TroughLength() / 30);
        QoPumpFor(40);
    }
    input.MouseUp();
    ASSERT_TRUE(QoPumpUntil(
        [&] {
            return !child.Of(WM_VSCROLL).empty() &&
                   LOWORD(child.Of(WM_VSCROLL).back().wParam) == SB_ENDSCROLL;
        },
        1000));
    std::vector<int> tracked;
    for (const Received& r : child.Of(WM_VSCROLL))
        if (LOWORD(r.wParam) == SB_THUMBTRACK)
            tracked.push_back(HIWORD(r.wParam));
    ASSERT_GE(tracked.size(), 3u);
    EXPECT_TRUE(std::is_sorted(tracked.begin(), tracked.end()));
    EXPECT_NEAR(tracked.back(), 30, 3);
    const auto all = child.Of(WM_VSCROLL);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(LOWORD(all[all.size() - 2].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(all[all.size() - 2].wParam), tracked.back()) << "where the thumb was let go";
    SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    child.GetScrollInfo(SB_VERT, &track, SIF_TRACKPOS);
    EXPECT_EQ(track.nTrackPos, tracked.back());
    EXPECT_EQ(QoVerticalScrollBarOf(child).value, 10);
}

// The toolkit's complaints (criticals and warnings) while it lives. The toolkit logs through the
// structured writer, which a process sets once: the first collector sets it, and it passes every
// message no collector waits for on to the default writer.
class ToolkitComplaints
{
public:
    ToolkitComplaints()
    {
        static const bool installed = [] {
            g_log_set_writer_func(&ToolkitComplaints::Write, nullptr, nullptr);
            return true;
        }();
        (void)installed;
        Active() = this;
    }
    ~ToolkitComplaints() { Active() = nullptr; }
    ToolkitComplaints(const ToolkitComplaints&) = delete;
    ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

    std::string Text() const
    {
        std::string text;
        for (const std::string& message : m_messages)
            text += message + "\n";
        return text;
    }

private:
    static ToolkitComplaints*& Active()
    {
        static ToolkitComplaints* active = nullptr;
        return active;
    }

    static GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
    {
        if (Active() != nullptr && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0)
        {
            std::string text;
            for (gsize i = 0; i < count; ++i)
                if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].value != nullptr)
                    text = fields[i].length < 0
                               ? std::string(static_cast<const char*>(fields[i].value))
                               : std::string(static_cast<const char*>(fields[i].value), size_t(fields[i].length));
            Active()->m_messages.push_back(text);
            return G_LOG_WRITER_HANDLED;
        }
        return g_log_writer_default(level, fields, count, data);
    }

    std::vector<std::string> m_messages;
};

// A window too short or too narrow for the toolkit's bars (a pane pulled small, a window made small
// and laid out later) is laid out without the toolkit's complaint: a bar with room stays beside the
// client area, one without goes, and grown again the window has its bars as before.
TEST_F(WndTest, TheWindowsOwnScrollBarsFitAWindowTooSmallForThem)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
    child.SetScrollInfo(SB_VERT, &info);
    child.SetScrollInfo(SB_HORZ, &info);
    QoPumpFor(50);
    const QoShownScrollBar before = QoVerticalScrollBarOf(child);
    ASSERT_TRUE(before.shown);
    struct Case
    {
        int width;
        int height;
        bool verticalBeside;
        bool horizontalBelow; // checked where the window is taller than the bar
    };
    for (const Case& size : {Case{300, 80, true, true}, Case{300, 36, false, true}, Case{36, 200, true, false},
                             Case{300, 6, false, false}, Case{4, 4, false, false}})
    {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        {
            ToolkitComplaints complaints;
            child.MoveWindow(10, 10, size.width, size.height);
            QoPumpFor(100);
            EXPECT_EQ(complaints.Text(), "");
        }
        EXPECT_EQ(QoVerticalScrollBarOf(child).shown, size.verticalBeside);
        CRect client;
        child.GetClientRect(&client);
        const int frame = 4; // the sunken edge
        if (size.verticalBeside)
        {
            EXPECT_LT(client.Width(), size.width - frame - 8) << "the vertical bar beside the client area";
        }
        else
        {
            EXPECT_GE(client.Width(), size.width - frame) << "the client area where the bar was";
        }
        if (size.horizontalBelow)
        {
            EXPECT_LT(client.Height(), size.height - frame - 8) << "the horizontal bar below it";
        }

        child.MoveWindow(10, 10, 300, 200);
        QoPumpFor(100);
        const QoShownScrollBar bar = QoVerticalScrollBarOf(child);
        ASSERT_TRUE(bar.shown);
        EXPECT_EQ(bar.value, before.value) << "the bar kept its position";
        EXPECT_EQ(bar.x, before.x);
        EXPECT_EQ(bar.TroughLength(), before.TroughLength());
        EXPECT_EQ(bar.thumbBottom - bar.thumbTop, before.thumbBottom - before.thumbTop);
    }

    // Made small, laid out later: no complaint either, and the bar shows once there is room.
    ToolkitComplaints complaints;
    RecordingWnd small;
    ASSERT_TRUE(small.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                               CRect(0, 0, 10, 10), &frame, 78));
    small.SetScrollInfo(SB_VERT, &info);
    QoPumpFor(100);
    small.MoveWindow(0, 0, 120, 150);
    QoPumpFor(100);
    EXPECT_TRUE(QoVerticalScrollBarOf(small).shown);
    small.DestroyWindow();
    EXPECT_EQ(complaints.Text(), "");
}

TEST_F(WndTest, ScrollBarControlShowsItsInfoAndReportsToItsParent)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(370, 0, 386, 200), &frame, 6));
    auto* shown = dynamic_cast<wxScrollBar*>(bar.QoGetBarWindow());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return shown->IsShownOnScreen(); }));
    EXPECT_TRUE(shown->IsVertical());
    EXPECT_EQ(shown->GetSize(), wxSize(16, 200));

    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 10, 109, 20, 50, 0};
    bar.SetScrollInfo(&info);
    EXPECT_EQ(shown->GetRange(), 100);
    EXPECT_EQ(shown->GetPageSize(), 20);
    EXPECT_EQ(shown->GetThumbSize(), 20);
    EXPECT_EQ(shown->GetThumbPosition(), 40) << "positions count from the minimum";

    auto scroll = [&](wxEventType type, int position)
    {
        wxScrollEvent event(type, shown->GetId(), position, wxVERTICAL);
        event.SetEventObject(shown);
        shown->GetEventHandler()->ProcessEvent(event);
    };
    frame.received.clear();
    scroll(wxEVT_SCROLL_PAGEDOWN, 45);
    scroll(wxEVT_SCROLL_THUMBTRACK, 60);
    auto got = frame.Of(WM_VSCROLL);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LOWORD(got[0].wParam), SB_PAGEDOWN);
    EXPECT_EQ(HIWORD(got[0].wParam), 55);
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(bar.GetSafeHwnd())) << "the control's handle";
    EXPECT_EQ(LOWORD(got[1].wParam), SB_THUMBTRACK);
    SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    bar.GetScrollInfo(&track, SIF_TRACKPOS);
    EXPECT_EQ(track.nTrackPos, 70);

    bar.MoveWindow(370, 0, 16, 120);
    ASSERT_TRUE(QoPumpUntil([&] { return shown->GetSize() == wxSize(16, 120); }));
    bar.ShowWindow(SW_HIDE);
    EXPECT_FALSE(shown->IsShownOnScreen());
    bar.DestroyWindow();
}

TEST_F(WndTest, PaintEraseAndSizeArriveFromTheToolkit)
{
    child.received.clear();
    child.MoveWindow(10, 10, 250, 150);
    ASSERT_TRUE(QoPumpUntil([&] { return !child.Of(WM_SIZE).empty(); }));
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(GET_X_LPARAM(child.Of(WM_SIZE).back().lParam), client.Width());
    EXPECT_EQ(GET_Y_LPARAM(child.Of(WM_SIZE).back().lParam), client.Height());
    int paints = child.paints;
    child.Invalidate();
    ASSERT_TRUE(QoPumpUntil([&] { return child.paints > paints; }));
    EXPECT_GE(child.erases, child.paints) << "BeginPaint erases before the paint handler draws";
}

// UpdateWindow draws what waits to be painted before it returns, in the window and in its children,
// and nothing when nothing waits; a hidden window paints nothing.
TEST_F(WndTest, UpdateWindowPaintsWhatWaitsBeforeItReturns)
{
    RecordingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(100, 50, 160, 90), &child, 5));
    ASSERT_TRUE(QoPumpUntil([&] { return inner.paints > 0 && child.paints > 0; }));
    QoPumpFor(100);
    int outer = child.paints;
    int own = inner.paints;
    child.UpdateWindow();
    EXPECT_EQ(child.paints, outer);
    child.InvalidateRect(CRect(0, 0, 40, 30));
    inner.Invalidate();
    child.UpdateWindow();
    EXPECT_EQ(child.paints, outer + 1);
    EXPECT_EQ(inner.paints, own + 1);
    inner.ShowWindow(SW_HIDE);
    QoPumpFor(50);
    own = inner.paints;
    inner.Invalidate();
    inner.UpdateWindow();
    EXPECT_EQ(inner.paints, own);
    inner.DestroyWindow();
}

// The toolkit draws a parent again wherever a child of it is drawn; the parent is asked to paint
// only where it shows itself, so that a child's own paints, or a paint that raises or redraws a
// child, cannot keep the parent painting.
TEST_F(WndTest, AWindowPaintsOnlyWhereItShowsItself)
{
    RecordingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(100, 50, 160, 90), &child, 5));
    ASSERT_TRUE(QoPumpUntil([&] { return inner.paints > 0; }));
    QoPumpFor(100);

    int outer = child.paints;
    int own = inner.paints;
    inner.Invalidate();
    ASSERT_TRUE(QoPumpUntil([&] { return inner.paints > own; }));
    QoPumpFor(100);
    EXPECT_EQ(child.paints, outer) << "a child's paint alone paints its parent";

    // A parent that raises and redraws its child in every paint paints once for one change.
    child.whilePainting = [&]
    {
        inner.BringWindowToTop();
        inner.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    };
    outer = child.paints;
    child.InvalidateRect(CRect(0, 0, 20, 20));
    ASSERT_TRUE(QoPumpUntil([&] { return child.paints > outer; }));
    QoPumpFor(100);
    const int settled = child.paints;
    QoPumpFor(300);
    EXPECT_EQ(child.paints, settled);
    EXPECT_LE(settled - outer, 2);

    // A change that reaches past the child paints the parent as before.
    child.whilePainting = nullptr;
    child.InvalidateRect(CRect(90, 40, 170, 100));
    EXPECT_TRUE(QoPumpUntil([&] { return child.paints > settled; }));
    inner.DestroyWindow();
}

// A child that is hidden has its parent paint where it stood, and only there; one that is shown
// paints itself; switching a window's redrawing off and on again paints what waited meanwhile. Only
// a window that was asked to draw while its redrawing was off (which it could not) paints in full.
TEST_F(WndTest, ChildrenComingAndGoingAndRedrawingOnAgainPaintWhatChanged)
{
    RecordingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(100, 50, 160, 90), &child, 5));
    ASSERT_TRUE(QoPumpUntil([&] { return inner.paints > 0 && child.paints > 0; }));
    QoPumpFor(100);
    CRect client;
    child.GetClientRect(&client);
    // Paints the child's waiting area now; the rectangles its paints covered since.
    auto paintsNow = [&]
    {
        child.painted.clear();
        child.UpdateWindow();
        return child.painted;
    };

    child.InvalidateRect(CRect(0, 0, 20, 20));
    inner.ShowWindow(SW_HIDE);
    EXPECT_EQ(paintsNow(), std::vector<CRect>{CRect(0, 0, 160, 90)})
        << "what waited and where the child stood";
    int own = inner.paints;
    inner.ShowWindow(SW_SHOW);
    EXPECT_EQ(paintsNow(), std::vector<CRect>{}) << "a shown child covers its place";
    EXPECT_GT(inner.paints, own);
    inner.DestroyWindow();
    EXPECT_EQ(paintsNow(), std::vector<CRect>{CRect(100, 50, 160, 90)});

    child.SendMessage(WM_SETREDRAW, FALSE);
    child.InvalidateRect(CRect(5, 5, 25, 25));
    child.SendMessage(WM_SETREDRAW, TRUE);
    EXPECT_EQ(paintsNow(), std::vector<CRect>{CRect(5, 5, 25, 25)});

    child.SendMessage(WM_SETREDRAW, FALSE);
    child.InvalidateRect(CRect(5, 5, 25, 25));
    EXPECT_EQ(paintsNow(), std::vector<CRect>{}) << "no paint while redrawing is off";
    child.SendMessage(WM_SETREDRAW, TRUE);
    EXPECT_EQ(paintsNow(), std::vector<CRect>{client}) << "the paint it could not do, and all else";
}

// A native control (a button) has no window of its own and draws over its parent's picture: where it
// stands the parent paints first, or the control shows what stood there before it (the text of a
// button that was there, its own text drawn twice). A window of the toolkit's own hides its parent.
TEST_F(WndTest, AParentPaintsBelowItsNativeControls)
{
    RecordingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(200, 50, 260, 90), &child, 5));
    auto* button = new wxButton(child.QoGetWxWindow(), wxID_ANY, "Find", wxPoint(100, 50), wxSize(60, 30));
    ASSERT_TRUE(QoPumpUntil([&] { return inner.paints > 0 && button->IsShownOnScreen(); }));
    QoPumpFor(100);

    int outer = child.paints;
    child.InvalidateRect(CRect(105, 55, 150, 75));
    EXPECT_TRUE(QoPumpUntil([&] { return child.paints > outer; })) << "the place below a button";

    QoPumpFor(100);
    outer = child.paints;
    child.InvalidateRect(CRect(205, 55, 250, 75));
    QoPumpFor(200);
    EXPECT_EQ(child.paints, outer) << "the place below a window of its own";
    button->Destroy();
    inner.DestroyWindow();
}

TEST_F(WndTest, MessagesFromSendMessageAndRealInputMatch)
{
    child.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &child; }));
    child.received.clear();
    wxUIActionSimulator input;
    input.Char(WXK_DOWN);
    input.Char('a');
    ASSERT_TRUE(QoPumpUntil([&] { return child.Of(WM_CHAR).size() >= 1 && child.Of(WM_KEYUP).size() >= 2; }));
    std::vector<Received> downs = child.Of(WM_KEYDOWN);
    ASSERT_GE(downs.size(), 2u);
    EXPECT_EQ(downs[0].wParam, VK_DOWN);
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1) << "repeat count";
    EXPECT_EQ(downs[0].lParam & (LPARAM(1) << 30), 0) << "first press";
    EXPECT_EQ(downs[1].wParam, WPARAM('A'));
    ASSERT_EQ(child.Of(WM_CHAR).size(), 1u) << "arrow keys give no character";
    EXPECT_EQ(child.Of(WM_CHAR)[0].wParam, WPARAM('a'));
    EXPECT_NE(child.Of(WM_KEYUP)[0].lParam & (LPARAM(1) << 31), 0);

    // The same through SendMessage.
    child.received.clear();
    child.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(child.Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(child.Of(WM_KEYDOWN)[0].wParam, VK_DOWN);

    // A parent's PreTranslateMessage sees the child's keys first and may keep them.
    frame.eatKeys = true;
    child.received.clear();
    input.Char(WXK_UP);
    ASSERT_TRUE(QoPumpUntil([&] { return frame.Of(WM_KEYDOWN | 0x10000).size() >= 1; }));
    EXPECT_EQ(frame.Of(WM_KEYDOWN | 0x10000)[0].wParam, VK_UP);
    EXPECT_TRUE(child.Of(WM_KEYDOWN).empty());
    frame.eatKeys = false;
}

TEST_F(WndTest, MouseButtonsAndWheelCarryFlagsAndPositions)
{
    wxUIActionSimulator input;
    POINT p{40, 30};
    child.ClientToScreen(&p);
    input.MouseMove(p.x, p.y);
    QoPumpFor(30);
    child.received.clear();
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !child.Of(WM_LBUTTONDOWN).empty(); }));
    Received down = child.Of(WM_LBUTTONDOWN)[0];
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 40);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 30);
    EXPECT_NE(down.wParam & MK_LBUTTON, 0u);
    // A wheel notch from the toolkit: one step of 120 towards the user is negative.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_x = 5;
    wheel.m_y = 6;
    wheel.SetEventObject(child.QoGetWxWindow());
    child.QoGetWxWindow()->GetEventHandler()->ProcessEvent(wheel);
    ASSERT_EQ(child.Of(WM_MOUSEWHEEL).size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(child.Of(WM_MOUSEWHEEL)[0].wParam), -120);
    POINT screen{5, 6};
    child.ClientToScreen(&screen);
    EXPECT_EQ(GET_X_LPARAM(child.Of(WM_MOUSEWHEEL)[0].lParam), screen.x);
}

TEST(WndRuntimeClass, ClassesAreCreatedFromTheirName)
{
    const CRuntimeClass* found = CRuntimeClass::FromName("RecordingWnd");
    ASSERT_NE(found, nullptr);
    std::unique_ptr<CCmdTarget> made(found->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(RecordingWnd)));
    EXPECT_FALSE(CWnd().IsKindOf(RUNTIME_CLASS(RecordingWnd)));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
}

// The splash asks to stay above the other windows once it is made: the window manager is told so,
// and told again when it is taken back.
TEST(WndTopMost, TheExtendedStyleKeepsAWindowAboveOrLetsItGo)
{
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, u"", WS_POPUP | WS_BORDER, CRect(10, 10, 110, 60), nullptr, 0));
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(popup.QoGetWxWindow()));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    EXPECT_TRUE(popup.ModifyStyleEx(0, WS_EX_TOPMOST, 0));
    EXPECT_NE(top->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    EXPECT_NE(popup.GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_TRUE(popup.ModifyStyleEx(WS_EX_TOPMOST, 0, 0));
    EXPECT_EQ(top->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    // A child window has no such place: nothing changes in the toolkit.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 20, 20), &popup, 1));
    EXPECT_TRUE(child.ModifyStyleEx(0, WS_EX_TOPMOST, 0));
    EXPECT_EQ(top->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    popup.DestroyWindow();
}

TEST(WndSystem, ColoursMetricsAndWheelLines)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    QoOverrideKeyState(VK_SHIFT, 1);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    QoOverrideKeyState(VK_SHIFT, -1);
    RECT work = QoGetMonitorWorkArea(POINT{1, 1});
    EXPECT_FALSE(IsRectEmpty(&work));
}
} // namespace

TEST(WndDialogItemsTest, ControlsAreFoundMovedAndReparentedAndTheirHandlesDieWithThem)
{
    CWnd dialog;
    ASSERT_TRUE(
        dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP | WS_VISIBLE, CRect(30, 30, 330, 230), nullptr, 0));
    auto button = std::make_unique<CWnd>();
    CWnd panel;
    CWnd inner;
    ASSERT_TRUE(button->Create(nullptr, u"", WS_VISIBLE, CRect(10, 20, 90, 45), &dialog, 1001));
    ASSERT_TRUE(panel.Create(nullptr, u"", WS_VISIBLE, CRect(100, 50, 280, 180), &dialog, 1002));
    ASSERT_TRUE(inner.Create(nullptr, u"", WS_VISIBLE, CRect(5, 5, 50, 30), &panel, 1003));

    EXPECT_EQ(dialog.GetDlgItem(1001), button.get());
    EXPECT_EQ(dialog.GetDlgItem(1002), &panel);
    // Only direct children count, as with dialog controls.
    EXPECT_EQ(dialog.GetDlgItem(1003), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);

    auto inDialog = [&](CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(inDialog(*button), CRect(10, 20, 90, 45));
    button->SetWindowPos(nullptr, 15, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(inDialog(*button), CRect(15, 25, 95, 50));
    button->SetWindowPos(nullptr, 0, 0, 100, 40, SWP_NOMOVE | SWP_HIDEWINDOW);
    EXPECT_EQ(inDialog(*button), CRect(15, 25, 115, 65));
    EXPECT_EQ(button->GetStyle() & WS_VISIBLE, 0u);
    button->SetWindowPos(&panel, 1, 2, 3, 4, SWP_SHOWWINDOW);
    EXPECT_EQ(inDialog(*button), CRect(1, 2, 4, 6));
    EXPECT_NE(button->GetStyle() & WS_VISIBLE, 0u);

    EXPECT_EQ(button->SetParent(&panel), &dialog);
    EXPECT_EQ(button->GetParent(), &panel);
    EXPECT_EQ(panel.GetDlgItem(1001), button.get());
    EXPECT_EQ(dialog.GetDlgItem(1001), nullptr);
    // A window cannot go under itself or under one of its own children.
    EXPECT_EQ(panel.SetParent(&inner), nullptr);
    EXPECT_EQ(panel.GetParent(), &dialog);

    HWND handle = button->m_hWnd;
    EXPECT_TRUE(IsWindow(handle));
    button.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindow(nullptr));
    // Destroying a parent destroys its children's windows, and their objects know it.
    HWND innerHandle = inner.m_hWnd;
    panel.DestroyWindow();
    EXPECT_EQ(inner.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(innerHandle));
    EXPECT_FALSE(inner.DestroyWindow());
    dialog.DestroyWindow();
    QoPumpFor(10);
}

namespace
{
TEST_F(WndTest, FocusGivenToAWindowNotMadeYetComesWhenItIsAndNoKeyIsLostMeanwhile)
{
    child.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &child; }));

    // A frame not shown yet: the toolkit has made none of its windows.
    RecordingWnd later;
    RecordingWnd inside;
    ASSERT_TRUE(later.CreateEx(0, nullptr, u"later", WS_POPUP, CRect(40, 40, 340, 240), nullptr, 0));
    ASSERT_TRUE(inside.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 210, 110), &later, 78));
    inside.SetFocus();

    // Keys typed meanwhile still reach the window that has the focus.
    child.received.clear();
    wxUIActionSimulator input;
    input.Char('a');
    EXPECT_TRUE(QoPumpUntil([&] { return child.Of(WM_CHAR).size() >= 1; }));
    EXPECT_TRUE(inside.Of(WM_CHAR).empty());

    // Shown, the frame's window takes the focus it was given, and the keys.
    later.ShowWindow(SW_SHOW);
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &inside; }));
    input.Char('b');
    EXPECT_TRUE(QoPumpUntil([&] { return inside.Of(WM_CHAR).size() >= 1; }));
    inside.DestroyWindow();
    later.DestroyWindow();
    QoPumpFor(10);
}

// A window that records its presses and double clicks of the left and right buttons, in order.
class PressRecordingWnd : public CWnd
{
public:
    std::vector<UINT> presses;

protected:
    void Record() { presses.push_back(GetCurrentMessage()->message); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Record(); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Record(); }
    afx_msg void OnRButtonDown(UINT, CPoint) { Record(); }
    afx_msg void OnRButtonDblClk(UINT, CPoint) { Record(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PressRecordingWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
QO_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
END_MESSAGE_MAP()

// Two quick presses of a button come as a press and a double click only to a window whose class
// asks for double clicks, or of the default class; any other window takes two presses.
TEST_F(WndTest, ASecondQuickPressIsADoubleClickOnlyForAClassThatAsksForIt)
{
    const struct
    {
        const char* what;
        LPCWSTR className;
        int button;
        std::vector<UINT> expected;
    } cases[] = {
        {"left, no double clicks", AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), wxMOUSE_BTN_LEFT,
         {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"left, double clicks", AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW), wxMOUSE_BTN_LEFT,
         {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"left, default class", nullptr, wxMOUSE_BTN_LEFT, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"right, no double clicks", AfxRegisterWndClass(0), wxMOUSE_BTN_RIGHT, {WM_RBUTTONDOWN, WM_RBUTTONDOWN}},
        {"right, double clicks", AfxRegisterWndClass(CS_DBLCLKS), wxMOUSE_BTN_RIGHT,
         {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
    };
    wxUIActionSimulator input;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PressRecordingWnd pressed;
        ASSERT_TRUE(pressed.CreateEx(0, c.className, nullptr, WS_CHILD | WS_VISIBLE, CRect(150, 20, 350, 120),
                                     &frame, 90));
        QoPumpFor(50);
        POINT p{100, 50};
        pressed.ClientToScreen(&p);
        input.MouseMove(p.x, p.y);
        QoPumpFor(100);
        input.MouseClick(c.button);
        input.MouseClick(c.button);
        QoPumpUntil([&] { return pressed.presses.size() >= 2; }, 2000);
        // Long enough for the next case's first press to be a press of its own.
        QoPumpFor(600);
        EXPECT_EQ(pressed.presses, c.expected);
        pressed.DestroyWindow();
    }
}

// A pop-up that closes itself when it is pressed, as a splash does.
class ClosingPopup : public CWnd
{
public:
    bool pressed = false;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint)
    {
        pressed = true;
        DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClosingPopup, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A window inside a tab control is pressed where it shows, whichever tab is shown and however it came
// to be: the tabs' pages are the program's own windows, so nothing of the control may come over them.
TEST(TabControlChildTest, AWindowInsideTheTabsTakesThePressesAfterEveryChangeOfTab)
{
    RecordingWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"tabs", WS_POPUP | WS_VISIBLE, CRect(40, 40, 440, 340), nullptr, 0));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &frame, 5));
    for (const char16_t* caption : {u"First", u"Second", u"Third"})
        tabs.InsertItem(tabs.GetItemCount(), caption);
    RecordingWnd inside;
    ASSERT_TRUE(inside.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 60, 390, 290), &tabs, 6));
    QoPumpFor(50);
    const struct
    {
        const char* change;
        std::function<void()> run;
    } changes[] = {
        {"none", [] {}},
        {"the user's choice", [&] { tabs.QoChoose(1); }},
        {"a choice in code", [&] { tabs.SetCurSel(2); }},
        {"the shown tab deleted", [&] { tabs.DeleteItem(2); }},
        {"all deleted and one inserted",
         [&]
         {
             tabs.DeleteAllItems();
             tabs.InsertItem(0, u"New");
         }},
    };
    wxUIActionSimulator input;
    // Each press lands apart from the last, so that no two make a double click.
    int x = 20;
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.change);
        c.run();
        QoPumpFor(50);
        inside.received.clear();
        x += 60;
        POINT p{x, 80};
        inside.ClientToScreen(&p);
        input.MouseMove(p.x, p.y);
        QoPumpFor(30);
        input.MouseClick();
        const bool pressed = QoPumpUntil([&] { return !inside.Of(WM_LBUTTONDOWN).empty(); });
        EXPECT_TRUE(pressed);
        if (pressed)
        {
            EXPECT_EQ(GET_X_LPARAM(inside.Of(WM_LBUTTONDOWN)[0].lParam), x);
        }
    }
    inside.DestroyWindow();
    tabs.DestroyWindow();
    frame.DestroyWindow();
    QoPumpFor(10);
}

// A pop-up kept on top is the toolkit's pop-up, named by its text as a frame is (the toolkit would
// name it after the program); destroyed by a press on it, it leaves the screen at once and the
// toolkit's window is deleted only once the press is over, not inside it.
TEST_F(WndTest, APopupKeptOnTopIsNamedByItsTextAndMayCloseItselfWhenPressed)
{
    ClosingPopup popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOPMOST, nullptr, u"Tip", WS_POPUP | WS_VISIBLE,
                               CRect(500, 400, 600, 460), nullptr, 0));
    wxWeakRef<wxWindow> top(popup.QoGetWxWindow()->GetParent());
    ASSERT_NE(dynamic_cast<wxPopupWindow*>(top.get()), nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(top->GetHandle())), "Tip");
    popup.SetWindowText(u"");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(top->GetHandle())), "");
    QoPumpFor(50);
    wxUIActionSimulator input;
    input.MouseMove(550, 430);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return popup.pressed; }));
    EXPECT_EQ(popup.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(top == nullptr || !top->IsShown());
    EXPECT_TRUE(QoPumpUntil([&] { return top == nullptr; })) << "the pop-up's window stayed";
}

// A pop-up that asks for reuse takes the frame an earlier one of the same owner left: placed and sized
// as asked, hidden until shown, unshaped, holding only the new window, which alone hears of the presses
// on it. The frame's client window serves the next pop-up of the same style; one of another style
// gets its own.
TEST_F(WndTest, APopupFrameLeftForReuseServesTheNextPopupAsNew)
{
    auto make = [&](RecordingWnd& popup, const CRect& rect, DWORD style)
    {
        QoReusePopupFrame(popup);
        return popup.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"", WS_POPUP | style, rect, &frame,
                              0) != FALSE;
    };
    RecordingWnd first;
    ASSERT_TRUE(make(first, CRect(60, 60, 260, 200), WS_VISIBLE));
    QoPumpFor(50);
    const wxWindow* firstClient = first.QoGetWxWindow();
    auto* firstFrame = dynamic_cast<wxNonOwnedWindow*>(first.QoGetWxWindow()->GetParent());
    ASSERT_NE(firstFrame, nullptr);
    firstFrame->SetShape(wxRegion(0, 0, 20, 20));
    QoPumpFor(30);
    first.DestroyWindow();
    QoPumpFor(30);
    first.received.clear();

    RecordingWnd second;
    ASSERT_TRUE(make(second, CRect(100, 80, 220, 180), 0));
    wxWindow* secondFrame = second.QoGetWxWindow()->GetParent();
    ASSERT_EQ(secondFrame, firstFrame);
    EXPECT_EQ(second.QoGetWxWindow(), firstClient);
    EXPECT_FALSE(second.IsWindowVisible());
    EXPECT_EQ(secondFrame->GetChildren().size(), 1u);
    CRect client;
    second.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 120, 100));
    second.ShowWindow(SW_SHOWNA);
    QoPumpFor(50);
    EXPECT_TRUE(secondFrame->IsShown());
    CRect placed;
    second.GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(100, 80, 220, 180));
    // Presses inside the old shape and outside it land on the new window.
    wxUIActionSimulator input;
    for (POINT at : {POINT{5, 5}, POINT{60, 50}})
    {
        second.received.clear();
        POINT screen = at;
        second.ClientToScreen(&screen);
        input.MouseMove(screen.x, screen.y);
        QoPumpFor(30);
        input.MouseClick();
        ASSERT_TRUE(QoPumpUntil([&] { return !second.Of(WM_LBUTTONDOWN).empty(); })) << at.x;
        EXPECT_EQ(GET_X_LPARAM(second.Of(WM_LBUTTONDOWN)[0].lParam), at.x);
    }
    EXPECT_TRUE(first.received.empty());
    wxWeakRef<wxWindow> secondClient(second.QoGetWxWindow());
    second.DestroyWindow();
    QoPumpFor(30);

    RecordingWnd third;
    ASSERT_TRUE(make(third, CRect(90, 70, 250, 190), WS_VSCROLL));
    EXPECT_EQ(third.QoGetWxWindow()->GetParent(), firstFrame);
    EXPECT_FALSE(secondClient) << "a client of another style goes";
    EXPECT_EQ(firstFrame->GetChildren().size(), 1u);
    EXPECT_TRUE(third.QoGetWxWindow()->HasFlag(wxVSCROLL));
    third.DestroyWindow();
    QoPumpFor(30);
}

// A pop-up's window on the display takes each size it is given, growing and shrinking, shown or hidden
// meanwhile, and a child shown inside it leaves it at that size; a frame kept for reuse does the same
// for the next pop-up.
TEST_F(WndTest, APopupTakesEachSizeItIsGivenOnTheDisplay)
{
    auto displayed = [](CWnd& popup)
    {
        GdkWindow* window = gtk_widget_get_window(popup.QoGetWxWindow()->GetParent()->GetHandle());
        int x = 0, y = 0, width = 0, height = 0;
        if (window != nullptr)
            gdk_window_get_geometry(window, &x, &y, &width, &height);
        return CSize(width, height);
    };
    RecordingWnd popup;
    QoReusePopupFrame(popup);
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"", WS_POPUP | WS_VISIBLE,
                               CRect(60, 60, 160, 140), &frame, 0));
    QoPumpFor(50);
    EXPECT_EQ(displayed(popup), CSize(100, 80));
    struct Step
    {
        CRect rect;
        bool hiddenMeanwhile;
    };
    for (const Step& step : {Step{CRect(60, 60, 300, 260), false}, Step{CRect(60, 60, 90, 100), false},
                             Step{CRect(70, 50, 250, 150), true}, Step{CRect(70, 50, 120, 90), true}})
    {
        if (step.hiddenMeanwhile)
            popup.ShowWindow(SW_HIDE);
        popup.MoveWindow(step.rect, TRUE);
        if (step.hiddenMeanwhile)
            popup.ShowWindow(SW_SHOWNA);
        QoPumpFor(50);
        EXPECT_EQ(displayed(popup), step.rect.Size()) << step.rect.Width() << " x " << step.rect.Height();
        CRect placed;
        popup.GetWindowRect(&placed);
        EXPECT_EQ(placed, step.rect);
    }
    RecordingWnd inside;
    ASSERT_TRUE(inside.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &popup, 3));
    QoPumpFor(50);
    EXPECT_EQ(displayed(popup), CSize(50, 40)) << "a larger child leaves the pop-up as it is";
    inside.DestroyWindow();
    popup.DestroyWindow();
    QoPumpFor(30);

    RecordingWnd next;
    QoReusePopupFrame(next);
    ASSERT_TRUE(next.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"", WS_POPUP | WS_VISIBLE,
                              CRect(80, 80, 110, 105), &frame, 0));
    QoPumpFor(50);
    EXPECT_EQ(displayed(next), CSize(30, 25));
    next.DestroyWindow();
    QoPumpFor(30);
}

// A child window that asks for reuse leaves its toolkit window hidden in the parent; the next child
// there that asks, of the same style, takes it: shown, placed and sized as asked, the only one to hear
// of the presses on it. A kept window answers for no id; a child that does not ask, or of another
// style, gets its own.
TEST_F(WndTest, AChildWindowLeftForReuseServesTheNextOneAsNew)
{
    auto make = [&](RecordingWnd& window, const CRect& rect, DWORD style, bool reuse)
    {
        if (reuse)
            QoReuseChildWindow(window);
        return window.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | style, rect, &frame, 5) != FALSE;
    };
    RecordingWnd first;
    ASSERT_TRUE(make(first, CRect(320, 10, 380, 40), 0, true));
    QoPumpFor(30);
    wxWeakRef<wxWindow> kept(first.QoGetWxWindow());
    first.DestroyWindow();
    QoPumpFor(30);
    ASSERT_TRUE(kept) << "kept in the parent";
    EXPECT_FALSE(kept->IsShown());
    EXPECT_EQ(frame.GetDlgItem(5), nullptr) << "a kept window answers for no window";

    RecordingWnd other;
    ASSERT_TRUE(make(other, CRect(320, 50, 380, 80), 0, false));
    EXPECT_NE(other.QoGetWxWindow(), kept.get());
    RecordingWnd scrolled;
    ASSERT_TRUE(make(scrolled, CRect(320, 90, 380, 120), WS_VSCROLL, true));
    EXPECT_NE(scrolled.QoGetWxWindow(), kept.get());

    RecordingWnd second;
    ASSERT_TRUE(make(second, CRect(320, 130, 390, 170), 0, true));
    EXPECT_EQ(second.QoGetWxWindow(), kept.get());
    EXPECT_TRUE(second.IsWindowVisible());
    CRect client;
    second.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 70, 40));
    CRect placed;
    second.GetWindowRect(&placed);
    frame.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(320, 130, 390, 170));
    other.DestroyWindow();
    first.received.clear();
    wxUIActionSimulator input;
    POINT at{30, 20};
    second.ClientToScreen(&at);
    input.MouseMove(at.x, at.y);
    QoPumpFor(30);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !second.Of(WM_LBUTTONDOWN).empty(); }));
    EXPECT_EQ(GET_X_LPARAM(second.Of(WM_LBUTTONDOWN)[0].lParam), 30);
    EXPECT_TRUE(first.received.empty());
    second.DestroyWindow();
    scrolled.DestroyWindow();
    QoPumpFor(30);
}

// A child's client area in a window it lies in, taken from the places the toolkit keeps for the
// windows between them, is the rectangle the display server gives from both windows' places on the
// screen: for a child of the window and one nested deeper, with a border and scroll bars on either,
// for one that reaches past its parent's edges or lies wholly outside them, and for one just moved.
TEST_F(WndTest, AChildsClientAreaInAnAncestorMatchesTheOneFromTheScreen)
{
    struct Case
    {
        const char* name;
        CRect middle;
        DWORD middleStyle;
        DWORD middleExStyle;
        CRect inner;
        DWORD innerStyle;
        DWORD innerExStyle;
    };
    const Case cases[] = {
        {"plain", CRect(20, 15, 200, 150), 0, 0, CRect(10, 12, 90, 60), 0, 0},
        {"borders", CRect(5, 7, 240, 170), WS_BORDER, WS_EX_CLIENTEDGE, CRect(3, 4, 120, 80), WS_BORDER,
         WS_EX_CLIENTEDGE},
        {"scroll bars", CRect(30, 20, 260, 180), WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE,
         CRect(8, 9, 140, 100), WS_VSCROLL, 0},
        {"past the edges", CRect(-15, -10, 120, 90), 0, 0, CRect(60, 40, 260, 200), WS_HSCROLL, 0},
        {"outside", CRect(250, 160, 400, 260), 0, 0, CRect(-90, -70, -10, -5), 0, 0},
    };
    auto fromScreen = [](const wxWindow* ancestor, const wxWindow* window) {
        return wxRect(ancestor->ScreenToClient(window->ClientToScreen(wxPoint(0, 0))),
                      window->GetClientSize());
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingWnd middle;
        ASSERT_TRUE(middle.CreateEx(c.middleExStyle, nullptr, u"", WS_CHILD | WS_VISIBLE | c.middleStyle,
                                    c.middle, &child, 6));
        RecordingWnd inner;
        ASSERT_TRUE(inner.CreateEx(c.innerExStyle, nullptr, u"", WS_CHILD | WS_VISIBLE | c.innerStyle,
                                   c.inner, &middle, 7));
        ASSERT_TRUE(QoPumpUntil([&] { return middle.paints > 0; }));
        QoPumpFor(30);
        const wxWindow* outer = child.QoGetWxWindow();
        const wxWindow* between = middle.QoGetWxWindow();
        const wxWindow* deepest = inner.QoGetWxWindow();
        EXPECT_EQ(QoChildClientRectInAncestor(outer, between), fromScreen(outer, between));
        EXPECT_EQ(QoChildClientRectInAncestor(between, deepest), fromScreen(between, deepest));
        EXPECT_EQ(QoChildClientRectInAncestor(outer, deepest), fromScreen(outer, deepest));
        EXPECT_EQ(QoChildClientRectInAncestor(frame.QoGetWxWindow(), deepest),
                  fromScreen(frame.QoGetWxWindow(), deepest));
        // Moved and sized, before and after the toolkit lays the window out again.
        middle.MoveWindow(c.middle.left + 7, c.middle.top - 3, c.middle.Width() + 5, c.middle.Height());
        child.SetScrollPos(SB_VERT, 5);
        EXPECT_EQ(QoChildClientRectInAncestor(outer, between), fromScreen(outer, between));
        EXPECT_EQ(QoChildClientRectInAncestor(outer, deepest), fromScreen(outer, deepest));
        QoPumpFor(30);
        EXPECT_EQ(QoChildClientRectInAncestor(outer, deepest), fromScreen(outer, deepest));
        inner.DestroyWindow();
        middle.DestroyWindow();
    }
}
} // namespace
