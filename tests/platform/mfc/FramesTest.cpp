/*
 * Puts top-level frames through closing, the main loop, dropped files and window placement, and
 * compares what the frame reports with the state of the toolkit window beneath it. Requests go in
 * at the toolkit window or as messages and come out in FrFrame's handlers, which write to an
 * FrRecord owned by the test. The record has to outlive the frame, because it is read after the
 * frame has deleted itself. Some effects arrive only with later events, so the tests pump or wait
 * between an action and its check. Maximising needs a window manager, which one test runs as a
 * child process for its own duration.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/Utf8.h"

// Handed to posix_spawnp so that the window manager inherits this process's environment, including
// the display to connect to.
extern char** environ;

namespace
{
// A top-level frame that tells what reached it; its records outlive it, as it deletes itself.
struct FrRecord
{
    // Counts refused requests as well as granted ones.
    int closeRequests = 0;
    // One entry for each call of OnDropFiles, so a drop delivered twice or in pieces would show in
    // the size.
    std::vector<std::vector<std::u16string>> drops;
};

class FrFrame : public CFrameWnd
{
public:
    FrFrame(FrRecord& record, bool allowClose) : m_record(record), m_allowClose(allowClose) {}

protected:
    DECLARE_MESSAGE_MAP()
    void OnCloseRequest()
    {
        // Counted before the decision, so a refusal leaves a trace too. Without the base class's
        // OnClose nothing destroys the window, and the frame stays.
        ++m_record.closeRequests;
        if (m_allowClose)
            CFrameWnd::OnClose();
    }
    void OnDropFiles(const std::vector<std::u16string>& paths) override { m_record.drops.push_back(paths); }

private:
    FrRecord& m_record;
    bool m_allowClose;
};

// The entry returns 0 itself, so WM_CLOSE ends here and the default closing happens only when
// OnCloseRequest calls it.
BEGIN_MESSAGE_MAP(FrFrame, CFrameWnd)
QO_MSG_ENTRY(WM_CLOSE, self->OnCloseRequest(); return 0;)
END_MESSAGE_MAP()

FrFrame* MakeFrame(FrRecord& record, bool allowClose = true)
{
    // The frame deletes itself when its window is destroyed, so callers never delete it and must
    // not use the pointer after that.
    auto* frame = new FrFrame(record, allowClose);
    EXPECT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    return frame;
}

TEST(FrameWindow, TheToolkitsCloseRequestBecomesWmClose)
{
    FrRecord record;
    FrFrame* keeping = MakeFrame(record, false);
    keeping->ShowWindow(SW_SHOW);
    const HWND keptHandle = keeping->GetSafeHwnd();
    keeping->QoGetTopFrame()->Close();
    QoPumpFor(20);
    EXPECT_EQ(1, record.closeRequests);
    EXPECT_TRUE(IsWindow(keptHandle)) << "the frame's OnClose said no";
    EXPECT_TRUE(keeping->QoGetTopFrame()->IsShown());
    keeping->DestroyWindow();

    FrRecord closing;
    FrFrame* frame = MakeFrame(closing);
    frame->ShowWindow(SW_SHOW);
    // Taken before the close, because the frame object is gone afterwards and the handle is what
    // is left to ask about.
    const HWND handle = frame->GetSafeHwnd();
    frame->QoGetTopFrame()->Close();
    // Checked before any pumping: the close has to be finished by the time Close() returns.
    EXPECT_EQ(1, closing.closeRequests);
    EXPECT_FALSE(IsWindow(handle));
    QoPumpFor(20);
}

wxArrayString Names(const std::vector<std::string>& names)
{
    wxArrayString out;
    for (const std::string& name : names)
        out.Add(wxString::FromUTF8(name));
    return out;
}

// The program's loop ends with its main window, as it would with the toolkit's last window: a
// top-level window still up (the start's splash, a modeless dialog) does not keep the program
// running. Closing a window that is not the main one leaves the loop running.
TEST(FrameWindow, TheMainWindowsEndEndsTheMainLoop)
{
    CWinApp app(u"FramesTest");
    // A second toolkit window stays open throughout, so the loop cannot end just because the last
    // window has closed.
    auto* other = new wxFrame(nullptr, wxID_ANY, "still up");
    other->Show();
    FrRecord mainRecord;
    FrFrame* main = MakeFrame(mainRecord);
    main->ShowWindow(SW_SHOW);
    app.m_pMainWnd = main;
    FrRecord childRecord;
    FrFrame* second = MakeFrame(childRecord);
    second->ShowWindow(SW_SHOW);
    const HWND secondHandle = second->GetSafeHwnd();
    // The callbacks below set these flags by reference while MainLoop runs, and they are read
    // after it has returned.
    bool secondClosed = false;
    bool stillRunning = false;
    bool guardFired = false;
    // Without the main window's end the loop would run on: the guard ends it, and says so.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   guardFired = true;
                   wxTheApp->ExitMainLoop();
               });
    guard.StartOnce(15000);
    // Queued before the loop starts, so it runs as soon as the loop handles events.
    wxTheApp->CallAfter(
        [&]
        {
            second->SendMessage(WM_CLOSE);
            secondClosed = !IsWindow(secondHandle);
            // The main window is closed from a second queued call, so the loop has to go on after
            // the first closing to get there. That is what `stillRunning` records.
            wxTheApp->CallAfter(
                [&]
                {
                    stillRunning = true;
                    main->SendMessage(WM_CLOSE);
                });
        });
    wxTheApp->MainLoop();
    guard.Stop();
    EXPECT_TRUE(secondClosed);
    EXPECT_TRUE(stillRunning) << "closing a window that is not the main one ended the loop";
    EXPECT_FALSE(guardFired) << "the loop ran on after the main window had gone";
    EXPECT_EQ(1, mainRecord.closeRequests);
    // The application must have dropped its pointer, since the main frame has deleted itself by
    // now.
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    // The toolkit puts off deleting a top-level window, so events are pumped to let that happen
    // inside this test.
    other->Destroy();
    QoPumpFor(20);
}

TEST(FrameWindow, DroppedFilesReachOnDropFilesInOrder)
{
    FrRecord record;
    FrFrame* frame = MakeFrame(record);
    EXPECT_EQ(nullptr, frame->QoGetTopFrame()->GetDropTarget()) << "no drops until asked for";
    frame->DragAcceptFiles(TRUE);
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->QoGetTopFrame()->GetDropTarget());
    ASSERT_NE(nullptr, target);
    // Calls the drop target as the toolkit would. The names are deliberately out of alphabetical
    // order, to show that the order is kept, and one has a space and a two-byte UTF-8 letter, to
    // check the conversion to UTF-16.
    EXPECT_TRUE(target->OnDropFiles(5, 5, Names({"/b/second.owl", "/a/first \xC3\xBC.rdf", "/c/third"})));
    EXPECT_TRUE(record.drops.empty()) << "handed over after the drop's own event";
    ASSERT_TRUE(QoPumpUntil([&] { return !record.drops.empty(); }));
    ASSERT_EQ(1u, record.drops.size());
    EXPECT_EQ((std::vector<std::u16string>{u"/b/second.owl", u"/a/first \u00FC.rdf", u"/c/third"}),
              record.drops[0]);

    frame->DragAcceptFiles(FALSE);
    EXPECT_EQ(nullptr, frame->QoGetTopFrame()->GetDropTarget());
    frame->DestroyWindow();
}

TEST(FrameWindow, AFrameClosedBeforeItsDropIsHandedOverIsLeftAlone)
{
    FrRecord record;
    FrFrame* frame = MakeFrame(record);
    frame->DragAcceptFiles(TRUE);
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->QoGetTopFrame()->GetDropTarget());
    ASSERT_NE(nullptr, target);
    EXPECT_TRUE(target->OnDropFiles(5, 5, Names({"/a.owl"})));
    // The drop has been accepted but not yet delivered, so the frame goes away in between. The
    // pumping that follows gives the delivery its chance to run without a frame.
    frame->DestroyWindow();
    QoPumpFor(50);
    EXPECT_TRUE(record.drops.empty());
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes left,top and right,bottom for failure messages: RECT{130, 110, 650, 450} gives "130,110
// 650,450".
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(FrameWindow, PlacementOfTheNormalRectangleComesBack)
{
    FrRecord record;
    FrFrame* frame = MakeFrame(record);
    WINDOWPLACEMENT placement;
    placement.showCmd = SW_SHOWNORMAL;
    // A RECT holds edges and a wxRect a size: the right edge is 130 + 520 = 650 and the bottom 110
    // + 340 = 450, which matches wxRect(130, 110, 520, 340) below.
    placement.rcNormalPosition = RECT{130, 110, 130 + 520, 110 + 340};
    EXPECT_TRUE(frame->SetWindowPlacement(&placement));
    // The result is not checked here; the wait gives the window time to move, and the expectations
    // below report a failure with the values found.
    QoPumpUntil([&] { return frame->QoGetTopFrame()->GetRect() == wxRect(130, 110, 520, 340); });

    WINDOWPLACEMENT back;
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_EQ(UINT(SW_SHOWNORMAL), back.showCmd);
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, back.rcNormalPosition)) << Text(back.rcNormalPosition);
    EXPECT_EQ(wxRect(130, 110, 520, 340), frame->QoGetTopFrame()->GetRect());
    EXPECT_FALSE(frame->IsZoomed());
    EXPECT_FALSE(frame->IsIconic());

    // Moved and sized again while shown.
    placement.rcNormalPosition = RECT{40, 30, 40 + 600, 30 + 400};
    EXPECT_TRUE(frame->SetWindowPlacement(&placement));
    QoPumpUntil([&] { return frame->QoGetTopFrame()->GetRect() == wxRect(40, 30, 600, 400); });
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, back.rcNormalPosition)) << Text(back.rcNormalPosition);

    // An empty rectangle leaves the window where it is.
    placement.rcNormalPosition = RECT{0, 0, 0, 0};
    EXPECT_TRUE(frame->SetWindowPlacement(&placement));
    QoPumpFor(20);
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    // The rectangle set before the empty one is still reported.
    EXPECT_TRUE(SameRect(RECT{40, 30, 40 + 600, 30 + 400}, back.rcNormalPosition))
        << Text(back.rcNormalPosition);

    placement.showCmd = SW_HIDE;
    placement.rcNormalPosition = RECT{40, 30, 40 + 600, 30 + 400};
    EXPECT_TRUE(frame->SetWindowPlacement(&placement));
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_EQ(UINT(SW_HIDE), back.showCmd);
    EXPECT_FALSE(frame->SetWindowPlacement(nullptr));
    EXPECT_FALSE(frame->GetWindowPlacement(nullptr));
    frame->DestroyWindow();
}

// A window manager of the test's own on the X display, for what only one can do (maximising).
class WindowManager
{
public:
    // Starts openbox, looked up on the PATH. A failed start leaves m_pid at -1, which Running()
    // and the destructor take as no process.
    WindowManager()
    {
        char program[] = "openbox";
        char* argv[] = {program, nullptr};
        if (posix_spawnp(&m_pid, "openbox", nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }
    ~WindowManager()
    {
        // This guard matters because kill() with -1 would signal every process the user may
        // signal.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        // Waiting collects the ended child, so no zombie process remains, and the display is free
        // of the manager before the next test.
        int status = 0;
        waitpid(m_pid, &status, 0);
        // The windows go back to the bare server.
        QoPumpFor(100);
    }
    // Whether it runs and manages the display.
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        // Asks for up to five seconds, since the process exists before it has taken over the
        // display.
        return QoPumpUntil(
                   [&]
                   {
                       int status = 0;
                       // A child that has already ended is collected here and forgotten, so the
                       // destructor cannot signal a process id that has been reused. Returning
                       // true only stops the polling; the check of m_pid after it turns the answer
                       // into false.
                       if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                       {
                           m_pid = -1;
                           return true;
                       }
                       // A window manager that follows the EWMH standard sets this property on the
                       // root window, so finding it means the display is managed.
                       return std::system(
                                  "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") ==
                              0;
                   },
                   5000) &&
               m_pid > 0;
    }

private:
    pid_t m_pid = -1;
};

TEST(FrameWindow, MaximisedPlacementKeepsTheNormalRectangle)
{
    if (std::system("command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "openbox and xprop are needed to maximise a window";
    WindowManager manager;
    if (!manager.Running())
        QO_SKIP_OR_FAIL_UNDER_CI() << "openbox did not start on the display";

    FrRecord record;
    FrFrame* frame = MakeFrame(record);
    WINDOWPLACEMENT placement;
    // The frame is maximised from the start and never shown at its normal size first, so the
    // normal rectangle must be remembered from the placement.
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = RECT{120, 100, 120 + 500, 100 + 320};
    EXPECT_TRUE(frame->SetWindowPlacement(&placement));
    // The window manager does the maximising in its own process, so the state changes some time
    // after the call.
    ASSERT_TRUE(QoPumpUntil([&] { return frame->IsZoomed() != FALSE; }, 5000)) << "never maximised";
    QoPumpFor(200);

    WINDOWPLACEMENT back;
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_EQ(UINT(SW_SHOWMAXIMIZED), back.showCmd);
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, back.rcNormalPosition)) << Text(back.rcNormalPosition);

    // Restored, the window is back at its normal rectangle, not at the size the window manager
    // first saw (nothing but its decorations when the window was maximised from the start).
    frame->ShowWindow(SW_RESTORE);
    ASSERT_TRUE(QoPumpUntil([&] { return frame->IsZoomed() == FALSE; }, 5000)) << "never restored";
    // The same rectangle as in the placement, by position and size: right 620 - 120 = 500 wide and
    // bottom 420 - 100 = 320 high.
    const wxRect normal(120, 100, 500, 320);
    EXPECT_TRUE(QoPumpUntil([&] { return frame->QoGetTopFrame()->GetRect() == normal; }, 5000))
        << frame->QoGetTopFrame()->GetRect().x << "," << frame->QoGetTopFrame()->GetRect().y << " "
        << frame->QoGetTopFrame()->GetSize().x << "x" << frame->QoGetTopFrame()->GetSize().y;
    QoPumpFor(200);
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_EQ(UINT(SW_SHOWNORMAL), back.showCmd);
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, back.rcNormalPosition)) << Text(back.rcNormalPosition);

    // Maximised and restored again by the window's own state, as the title bar does it.
    frame->QoGetTopFrame()->Maximize(true);
    ASSERT_TRUE(QoPumpUntil([&] { return frame->IsZoomed() != FALSE; }, 5000)) << "never maximised again";
    frame->QoGetTopFrame()->Maximize(false);
    ASSERT_TRUE(QoPumpUntil([&] { return frame->IsZoomed() == FALSE; }, 5000)) << "never restored again";
    EXPECT_TRUE(QoPumpUntil([&] { return frame->QoGetTopFrame()->GetRect() == normal; }, 5000));
    QoPumpFor(200);
    EXPECT_TRUE(frame->GetWindowPlacement(&back));
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, back.rcNormalPosition)) << Text(back.rcNormalPosition);
    frame->DestroyWindow();
}
} // namespace
