// The progress dialog: its show delay on an injected clock, the bar's range, Cancel by the button,
// by Escape and by the close box (and none of them when cancelling is not allowed), the thread
// mode's bouncing dialog, transparency, and the owner-drawn bouncing group.

#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "gui/controls/QoMemDC.h"
#include "gui/controls/QoProgressBar.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// Gives null when the outermost wx window is not a top-level window. The callers use the result
// unchecked, so the dialog must already have its real window.
wxTopLevelWindow* FrameOf(CWnd* window)
{
    return dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window->QoGetWxWindow()));
}

// A key typed into the dialog, as the user does.
void Type(CWnd* dialog, int key)
{
    wxTopLevelWindow* frame = FrameOf(dialog);
    frame->Raise();
    frame->SetFocus();
    // The simulator sends keys to whichever window has the focus, and the focus change arrives
    // through the event loop. Typing before it lies within this frame could send the key to
    // another window.
    QoPumpUntil(
        [&]
        { return wxWindow::FindFocus() != nullptr && wxGetTopLevelParent(wxWindow::FindFocus()) == frame; });
    wxUIActionSimulator().Char(key);
    // The key is only queued by the simulator; pumping lets the dialog handle it before the caller
    // checks the outcome.
    QoPumpFor(50);
}

// Gives each test a visible parent window and a clock that moves only when the test changes it, so
// show delays can be tested to the millisecond without waiting.
class ProgressBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is static and the lambda holds this fixture, so TearDown must remove it before
        // the fixture is gone. It is installed before a test builds its dialog, because the delay
        // is measured with it.
        QoProgressBar::SetClock([this] { return now; });
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 500),
                                    nullptr, 0));
        QoPumpFor(20);
    }
    void TearDown() override
    {
        // Drops the lambda, which would otherwise point to a destroyed fixture in later tests.
        QoProgressBar::SetClock(nullptr);
        parent.DestroyWindow();
        QoPumpFor(5);
    }

    // Starting at 1000, a delay of 2000 ends at 3000.
    DWORD now = 1000;
    CWnd parent;
};

TEST_F(ProgressBarTest, StaysHiddenWithoutPumpingUntilTheDelayHasPassed)
{
    QoProgressBar progress(&parent, true, 2000, false);
    ASSERT_NE(progress.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(progress.IsWindowVisible());
    // The middle of this rectangle is (300, 400), away from the parent's own middle, so the later
    // position check shows which of the two was used.
    progress.m_centreRect = RECT{200, 300, 400, 500};

    bool pumped = false;
    // CallAfter queues the lambda for the event loop, so the flag turns true only once something
    // pumps events. That makes it a probe for whether SetPos pumps.
    wxTheApp->CallAfter([&] { pumped = true; });
    progress.Begin(0, 100, 0, u"Reading");
    // 1500 of the 2000 milliseconds have passed, so the dialog must still be hidden.
    now = 2500;
    EXPECT_TRUE(progress.SetPos(10));
    EXPECT_EQ(10, progress.GetBar().GetPos()) << "the bar follows while hidden";
    now = 3000; // the deadline itself is not past it
    EXPECT_TRUE(progress.SetPos(20));
    EXPECT_FALSE(progress.IsWindowVisible());
    EXPECT_FALSE(pumped) << "no pumping while the delay runs";

    // One millisecond past the deadline is the first moment at which SetPos may show the dialog.
    now = 3001;
    EXPECT_TRUE(progress.SetPos(20));
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_FALSE(pumped) << "the call that shows the dialog does not pump either";
    RECT window;
    progress.GetWindowRect(&window);
    // One pixel of slack covers windows of odd size, whose middle falls between two pixels.
    EXPECT_NEAR((window.left + window.right) / 2, 300, 1) << "centred on the rectangle";
    EXPECT_NEAR((window.top + window.bottom) / 2, 400, 1);

    EXPECT_TRUE(progress.SetPos(30));
    EXPECT_TRUE(pumped) << "once shown, SetPos keeps the windows going";
}

TEST_F(ProgressBarTest, ShownAtOnceWithoutDelayWithTheTemplatesControls)
{
    // With a delay of 0 the constructor itself shows the dialog; neither Begin nor SetPos is
    // needed.
    QoProgressBar progress(&parent, true, 0, false);
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_EQ(u"Ontoforge", progress.QoGetWindowText()) << "the caption is the program's name";
    ASSERT_NE(progress.GetLabel(), nullptr);
    // Comparing addresses proves that the dialog's bar object is attached to the template's
    // control and is not a second bar beside it.
    EXPECT_EQ(progress.GetDlgItem(101), &progress.GetBar()) << "the template's bar is the dialog's own";
    EXPECT_EQ(progress.GetDlgItem(102), progress.GetLabel());
    CWnd* cancel = progress.GetDlgItem(IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->IsWindowEnabled());
}

TEST_F(ProgressBarTest, PositionsAboveTheRangeShowTheMaximumAndAnEmptyRangeHidesTheBar)
{
    QoProgressBar progress(&parent, true, 0, false);
    // The numbers are the lower end, the upper end and the starting position; the texts are the
    // status, the caption and the button label.
    progress.Begin(10, 50, 10, u"First", u"Importing", u"Stop");
    EXPECT_EQ(u"Importing", progress.QoGetWindowText());
    EXPECT_EQ(u"Stop", progress.GetDlgItem(IDCANCEL)->QoGetWindowText());
    // The result tells whether work may go on, not whether the position was in range, so 80 is cut
    // to 50 and still returns true.
    EXPECT_TRUE(progress.SetPos(80));
    EXPECT_EQ(50, progress.GetBar().GetPos());
    EXPECT_TRUE(progress.SetPos(20, u"Second"));
    EXPECT_EQ(20, progress.GetPos());
    EXPECT_EQ(u"Second", progress.GetLabel()->QoGetWindowText());
    EXPECT_TRUE(progress.SetText(u"Third"));
    EXPECT_EQ(20, progress.GetPos()) << "SetText keeps the position";
    EXPECT_EQ(u"Third", progress.GetLabel()->QoGetWindowText());

    // With equal ends there is no progress to show. The caption argument is left out here, which
    // keeps the old caption, whereas the null status empties the label.
    progress.Begin(5, 5, 5, nullptr);
    EXPECT_FALSE(progress.GetBar().IsWindowVisible());
    EXPECT_EQ(u"", progress.GetLabel()->QoGetWindowText()) << "a phase without text clears the label";
    EXPECT_EQ(u"Importing", progress.QoGetWindowText()) << "the caption stays";
}

// Each way the user ends the dialog. Enter ends only the thread mode's dialog (as a cancel); the
// plain dialog's Enter is its OK, which does not cancel.
struct EndCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
    // in through the dialog argument.
    void (*act)(QoProgressBar& progress);
    bool threadOnly = false;
};

// The entries take different routes: a direct click on the button object, real key events that
// need the focus, and a close request to the frame. The tests walk this one table so that plain
// and thread dialogs face the same endings.
const EndCase kEnds[] = {
    {"Cancel clicked", [](QoProgressBar& p) { static_cast<CButton*>(p.GetDlgItem(IDCANCEL))->QoClick(); }},
    {"Escape", [](QoProgressBar& p) { Type(&p, WXK_ESCAPE); }},
    {"close box", [](QoProgressBar& p) { FrameOf(&p)->Close(); }},
    {"Enter", [](QoProgressBar& p) { Type(&p, WXK_RETURN); }, true},
};

TEST_F(ProgressBarTest, CancelByButtonEscapeOrCloseBoxUntilTheNextPhase)
{
    for (const EndCase& end : kEnds)
    {
        if (end.threadOnly)
            continue;
        SCOPED_TRACE(end.name);
        // A new dialog for each way, so that a cancel from the previous round cannot make this one
        // pass.
        QoProgressBar progress(&parent, true, 0, false);
        progress.Begin(0, 10, 0, u"Working");
        ASSERT_TRUE(progress.SetPos(1));
        end.act(progress);
        EXPECT_TRUE(progress.IsCancelled());
        // The cancel persists: SetPos keeps returning false, which is how a working loop learns
        // that it should stop, until Begin starts another phase.
        EXPECT_FALSE(progress.SetPos(2));
        progress.Begin(0, 10, 0, u"Again");
        EXPECT_FALSE(progress.IsCancelled()) << "a new phase clears it";
        EXPECT_TRUE(progress.SetPos(3));
    }
}

// Without cancel allowed the button is out of sight and disabled, so that no key or the close box
// cancels work the caller made uncancellable.
TEST_F(ProgressBarTest, UncancellableDialogIgnoresEveryWayToEndIt)
{
    for (const EndCase& end : kEnds)
    {
        if (end.threadOnly)
            continue;
        SCOPED_TRACE(end.name);
        QoProgressBar progress(&parent, false, 0, false);
        progress.Begin(0, 10, 0, u"Working");
        CWnd* cancel = progress.GetDlgItem(IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(cancel->IsWindowEnabled());
        RECT at;
        // The button's rectangle comes in screen coordinates and is converted so that it can be
        // compared with the dialog's client area.
        cancel->GetWindowRect(&at);
        progress.ScreenToClient(&at);
        // The button is put out of sight by its position, not by hiding it. The next check makes
        // sure that the client area really ends before that position.
        EXPECT_EQ(1000, at.left);
        RECT client;
        progress.GetClientRect(&client);
        EXPECT_GE(at.left, client.right) << "out of sight";
        // A user has no way to click a disabled button outside the window, so this entry skips the
        // action and only the state is checked.
        if (std::string(end.name) != "Cancel clicked")
            end.act(progress);
        EXPECT_FALSE(progress.IsCancelled());
        EXPECT_TRUE(progress.SetPos(5));
        EXPECT_TRUE(progress.IsWindowVisible());
        // The choice made in the constructor outranks this call: EnableCancel can switch the
        // button only in a dialog built as cancellable.
        progress.EnableCancel(true);
        EXPECT_FALSE(cancel->IsWindowEnabled()) << "stays disabled";
    }
}

TEST_F(ProgressBarTest, EnableCancelSwitchesTheButtonAndEscapeWithIt)
{
    QoProgressBar progress(&parent, true, 0, false);
    progress.Begin(0, 10, 0, u"Working");
    progress.EnableCancel(false);
    EXPECT_FALSE(progress.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    // Escape follows the state of the Cancel button, so while the button is disabled the key must
    // leave the dialog running.
    Type(&progress, WXK_ESCAPE);
    EXPECT_FALSE(progress.IsCancelled());
    progress.EnableCancel(true);
    EXPECT_TRUE(progress.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    Type(&progress, WXK_ESCAPE);
    EXPECT_TRUE(progress.IsCancelled());
}

TEST_F(ProgressBarTest, OpacityUnderAHundredMakesTheDialogLayered)
{
    struct Case
    {
        int opacity;
        bool layered;
        int alpha;
    };
    // The percentage is scaled to 255 and rounded down: 50 gives 127.5, so 127. At 100 the window
    // is not layered at all, and its alpha is not checked.
    for (const Case& c : {Case{100, false, 255}, Case{50, true, 127}, Case{0, true, 0}})
    {
        SCOPED_TRACE(c.opacity);
        QoProgressBar progress(&parent, true, 0, false, c.opacity);
        EXPECT_EQ(c.layered, (progress.GetExStyle() & WS_EX_LAYERED) != 0);
        BYTE alpha = 255;
        DWORD flags = 0;
        // For a window without layered attributes the call returns FALSE, so its result has to
        // follow the expected style.
        EXPECT_EQ(c.layered ? TRUE : FALSE,
                  GetLayeredWindowAttributes(progress.GetSafeHwnd(), nullptr, &alpha, &flags));
        if (c.layered)
        {
            EXPECT_EQ(c.alpha, alpha);
            EXPECT_EQ(LWA_ALPHA, flags);
        }
    }
}

TEST_F(ProgressBarTest, BounceTimerRunsBetweenTheEndsAndNeverLeavesTheRange)
{
    QoProgressBar progress(&parent, true, 0, false);
    // The timer's own ticks come an hour apart: only the ticks sent here move the bar, however slow
    // the machine.
    progress.Begin(0, 3, 0, u"Waiting", nullptr, nullptr, 3600000);
    EXPECT_TRUE(progress.GetBar().IsOwnerDrawn());
    EXPECT_TRUE(progress.GetBar().m_bouncing);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i)
    {
        // SendMessage returns only after the tick has been handled, so the position can be read
        // straight away.
        progress.SendMessage(WM_TIMER, QoProgressBar::kBounceTimer);
        seen.push_back(progress.GetPos());
    }
    // From 0 the bar climbs to 3, turns, falls to 0 and turns again. Each end shows up once per
    // pass, so a turn costs no extra tick.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2, 3}), seen);
}

TEST_F(ProgressBarTest, BouncingGroupAtTheLeftEndDrawsOnlyBlocksInside)
{
    QoProgressBar progress(&parent, true, 0, false);
    QoProgressCtrl& bar = progress.GetBar();
    bar.SetRange32(0, 32);
    bar.SetOwnerDrawn(true);
    // The bouncing state is set directly, without a timer, so the group stays where SetPos puts
    // it. Glass look and fading are off to give the blocks one flat colour that can be compared
    // exactly.
    bar.m_bouncing = true;
    bar.m_glassLook = false;
    bar.m_fade = false;
    const RECT client{0, 0, 100, 12};
    struct Case
    {
        int pos;
        std::string row; // one character a block: '#' drawn
    };
    // 100 pixels: 11 blocks (0..11 counted); the group is the centre block and two each side.
    for (const Case& c : {Case{0, "###........."}, Case{16, "....#####..."}, Case{32, ".........###"}})
    {
        // Position 16 of 32 falls at 5.5 on the blocks 0 to 11 and is drawn around block 6, hence
        // 4 to 8. At position 0 the two blocks left of the centre would lie outside, so three
        // remain; position 32 mirrors this.
        SCOPED_TRACE(c.pos);
        bar.SetPos(c.pos);
        QoMemorySurface surface(client.right, client.bottom);
        bar.Draw(&surface.dc, client);
        const wxImage image = surface.Image();
        std::string row;
        for (int b = 0; b < 12; ++b)
        {
            // Samples inside the block, 4 pixels past its start, after the 1 pixel margin, to keep
            // clear of the gaps between blocks.
            const int x = 1 + QoProgressCtrl::kBlockPitch * b + 4;
            // A sample point in the right margin or beyond counts as not drawn, which also keeps
            // the read within the image.
            row += x < client.right - 2 && QoImagePixel(image, x, 6) == RGB(40, 210, 43) ? '#' : '.';
        }
        EXPECT_EQ(c.row, row);
    }
}

TEST_F(ProgressBarTest, ThreadModeBouncesAndAnyEndOfItsDialogIsACancel)
{
    for (const EndCase& end : kEnds)
    {
        SCOPED_TRACE(end.name);
        // The last argument is the tick interval of the bouncing bar, short here so that the bar
        // moves within the wait below.
        QoProgressBar progress(&parent, true, 0, true, 100, u"Exporting", u"Diagram 1", 20);
        ASSERT_TRUE(progress.IsThreadMode());
        // In thread mode the visible dialog is a second QoProgressBar owned by the first. The
        // user's actions go to that dialog, while the working code asks the outer object for the
        // outcome.
        QoProgressBar* dialog = progress.GetThreadDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(u"Exporting", dialog->QoGetWindowText());
        EXPECT_EQ(u"Diagram 1", dialog->GetLabel()->QoGetWindowText());
        EXPECT_EQ(0, progress.GetPos()) << "the GUI side has no bar";
        int lower = -1, upper = -1;
        dialog->GetBar().GetRange(lower, upper);
        EXPECT_EQ(0, lower);
        EXPECT_EQ(32, upper);
        // Positions are ignored; the pumps move the bar by its own timer.
        EXPECT_TRUE(
            QoPumpUntil([&] { return progress.SetPos(1000) && dialog->GetBar().GetPos() >= 3; }, 5000));
        EXPECT_LE(dialog->GetBar().GetPos(), 32);
        progress.SetText(u"Diagram 2");
        EXPECT_EQ(u"Diagram 2", dialog->GetLabel()->QoGetWindowText());

        // Enter is included this time, since it counts as a cancel in this mode.
        end.act(*dialog);
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_FALSE(progress.SetPos(0));
    }
}

TEST_F(ProgressBarTest, UncancellableThreadDialogIgnoresEscapeEnterAndClose)
{
    QoProgressBar progress(&parent, false, 0, true, 100, u"Exporting", u"Diagram", 20);
    QoProgressBar* dialog = progress.GetThreadDialog();
    ASSERT_NE(dialog, nullptr);
    // One dialog goes through all the endings in turn, which works only because none of them may
    // close it or leave a cancel behind.
    for (const EndCase& end : kEnds)
    {
        SCOPED_TRACE(end.name);
        if (std::string(end.name) != "Cancel clicked")
            end.act(*dialog);
        EXPECT_FALSE(progress.IsCancelled());
        EXPECT_TRUE(progress.SetPos(0));
    }
}

TEST_F(ProgressBarTest, ThreadModeWithoutAnyWindowToCentreOnReportsCancelled)
{
    // With no parent and no other window to centre on, no dialog is made. Reporting a cancel at
    // once makes a caller's loop stop at its first SetPos instead of working without any display.
    QoProgressBar progress(nullptr, true, 0, true, 100, u"Caption", u"Status", 150);
    EXPECT_EQ(nullptr, progress.GetThreadDialog());
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.SetPos(1));
}

TEST_F(ProgressBarTest, ThreadModeDialogWaitsForItsDelay)
{
    QoProgressBar progress(&parent, true, 1000, true, 100, u"Caption", u"Status", 20);
    QoProgressBar* dialog = progress.GetThreadDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(progress.SetPos(0));
    EXPECT_FALSE(dialog->IsWindowVisible());
    // The clock goes from 1000 to 2001, one past the deadline of 2000. The next SetPos on the
    // outer object is what shows the inner dialog.
    now += 1001;
    EXPECT_TRUE(progress.SetPos(0));
    EXPECT_TRUE(dialog->IsWindowVisible());
    RECT window, around;
    dialog->GetWindowRect(&window);
    parent.GetWindowRect(&around);
    EXPECT_NEAR((window.left + window.right) / 2, (around.left + around.right) / 2, 1)
        << "centred on the parent when the delay ends";
}

TEST_F(ProgressBarTest, PlacementPutsTheDialogInTheParentsCorners)
{
    QoProgressBar progress(&parent, true, 0, false);
    RECT area;
    // Corners are taken from the parent's client area, converted to screen coordinates because the
    // dialog's own rectangle is in those.
    parent.GetClientRect(&area);
    parent.ClientToScreen(&area);
    RECT window;
    progress.GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // The index is the placement number: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    // Right and bottom corners subtract the dialog's size, since a window is placed by its top
    // left point.
    const POINT expected[] = {{area.left, area.top},
                              {area.right - width, area.top},
                              {area.left, area.bottom - height},
                              {area.right - width, area.bottom - height}};
    for (int corner = 0; corner < 4; ++corner)
    {
        SCOPED_TRACE(corner);
        progress.SetPlacement(corner);
        // The X server moves the window when it gets to it.
        QoPumpUntil(
            [&]
            {
                progress.GetWindowRect(&window);
                return window.left == expected[corner].x && window.top == expected[corner].y;
            });
        EXPECT_EQ(expected[corner].x, window.left);
        EXPECT_EQ(expected[corner].y, window.top);
    }
    // The dialog should still be in the bottom right corner, where the last round of the loop left
    // it.
    progress.SetPlacement(7);
    RECT still;
    progress.GetWindowRect(&still);
    EXPECT_EQ(window.left, still.left) << "other corners do nothing";
}

TEST_F(ProgressBarTest, FitWidthToTextWidensTheDialogForALongStatus)
{
    QoProgressBar progress(&parent, true, 0, false);
    progress.Begin(0, 10, 0, u"A short one");
    RECT before;
    progress.GetWindowRect(&before);
    progress.FitWidthToText(2000);
    RECT same;
    progress.GetWindowRect(&same);
    EXPECT_EQ(before.right - before.left, same.right - same.left) << "a short text fits already";

    progress.Begin(
        0, 10, 0,
        u"/home/someone/ontologies/a/rather/long/path/that/does/not/fit/into/the/dialog/people.owl");
    RECT label;
    // Measured after the long text is set but before the fit, so the difference later is due to
    // the fit alone.
    progress.GetLabel()->GetWindowRect(&label);
    progress.FitWidthToText(2000);
    RECT after, wider;
    // Growing and moving may arrive as separate steps, so the wait asks for both a larger width
    // and a left edge further left before anything is measured.
    QoPumpUntil(
        [&]
        {
            progress.GetWindowRect(&after);
            return after.right - after.left > before.right - before.left && after.left < before.left;
        });
    progress.GetLabel()->GetWindowRect(&wider);
    const int extra = (after.right - after.left) - (before.right - before.left);
    EXPECT_GT(extra, 0);
    // Equal growth keeps the margins around the label as they were.
    EXPECT_EQ(extra, (wider.right - wider.left) - (label.right - label.left)) << "the label grows as much";
    // Half of the added width goes to each side: 100 extra pixels move the left edge 50 to the
    // left. The slack of 1 covers an odd number.
    EXPECT_NEAR(before.left - extra / 2, after.left, 1) << "and stays centred";
}

} // namespace
