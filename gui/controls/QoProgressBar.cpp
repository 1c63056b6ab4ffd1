/*
 * Shows the progress of work that runs on the window's own thread and lets the user cancel it. The
 * worker reports through SetPos, which moves the bar, shows a delayed dialog once its deadline has
 * passed, pumps events and returns false after a cancel. In thread mode the outer QoProgressBar
 * has no window and forwards to a QoProgressThread, which starts no thread but owns an inner
 * dialog and pumps for it whenever IsEnded(true) is asked. A bouncing bar is driven by a timer
 * that feeds NextBouncePos into SetPos.
 */
#include "gui/controls/QoProgressBar.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowFunctions.h"

namespace
{
// Both ids must match the dialog template: this one binds m_label in DoDataExchange, kBarId picks
// m_bar in QoGetOwnControl.
constexpr int kStatusId = 102;
constexpr int kBarId = 101;
constexpr int kSwShowNoActivate = 4;

// The clock lives inside the function so that it exists at the first call, whatever the order of
// static initialisation. While it is empty, Now uses the system tick count.
QoProgressBar::Clock& ClockSlot()
{
    static QoProgressBar::Clock clock;
    return clock;
}

// Null when there is no wx window or its top-level parent is no wxTopLevelWindow, so callers test
// the result.
wxTopLevelWindow* ProgressFrameOf(const CWnd* window)
{
    if (window == nullptr || window->QoGetWxWindow() == nullptr)
        return nullptr;
    return dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window->QoGetWxWindow()));
}

// While the dialog pumps, mouse input, commands and activation of other windows are dropped: the
// worker runs on this thread and they would reach windows in the middle of its work.
class ForeignInputFilter : public wxEventFilter
{
public:
    // The filter sees the events of the whole program while the object lives, so PumpFor keeps it
    // just for the length of one Yield.
    explicit ForeignInputFilter(wxWindow* dialog) : m_dialog(dialog) { wxEvtHandler::AddFilter(this); }
    ~ForeignInputFilter() override { wxEvtHandler::RemoveFilter(this); }
    ForeignInputFilter(const ForeignInputFilter&) = delete;
    ForeignInputFilter& operator=(const ForeignInputFilter&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        const bool input = event.IsKindOf(wxCLASSINFO(wxMouseEvent)) || type == wxEVT_BUTTON ||
                           type == wxEVT_MENU || type == wxEVT_ACTIVATE;
        // Other types pass for all windows, timers and painting among them, so the bounce timer
        // runs on and windows behind the dialog are redrawn.
        if (!input)
            return Event_Skip;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window == nullptr || m_dialog == nullptr)
            return Event_Skip;
        // Comparing top-level parents lets the dialog's own controls through, Cancel above all.
        // Event_Ignore ends the handling of a foreign event here.
        return wxGetTopLevelParent(window) == m_dialog ? Event_Skip : Event_Ignore;
    }

private:
    wxWindow* m_dialog;
};

void PumpFor(const CWnd* dialog)
{
    if (wxTheApp == nullptr)
        return;
    ForeignInputFilter filter(ProgressFrameOf(dialog));
    // The argument makes a nested call return quietly. That happens when OnTimer runs inside this
    // Yield and its SetPos pumps again.
    wxTheApp->Yield(true);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The bar

IMPLEMENT_DYNAMIC(QoProgressCtrl, CProgressCtrl)

BEGIN_MESSAGE_MAP(QoProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

QoProgressCtrl::QoProgressCtrl() : m_backColour(GetSysColor(COLOR_WINDOW)), m_barColour(RGB(40, 210, 43)) {}

void QoProgressCtrl::SetOwnerDrawn(bool on)
{
    m_ownerDrawn = on;
    // The native bar is hidden while this class paints, or the two would cover each other. It may
    // still be null if this is called before creation.
    if (m_native != nullptr)
        m_native->Show(!on);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void QoProgressCtrl::OnPaint()
{
    // Constructed even when nothing is painted, because it validates the window; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_ownerDrawn)
        return;
    RECT client;
    GetClientRect(&client);
    // A client rectangle starts at 0, 0, so right and bottom are the size. Drawing off screen
    // first avoids flicker.
    QoMemDC memory(&dc, client.right, client.bottom);
    if (memory.GetSafeHdc() == nullptr)
        return;
    Draw(&memory, client);
    memory.BlitTo(&dc, 0, 0, SRCCOPY);
}

void QoProgressCtrl::DrawBlock(CDC* dc, const RECT& block, COLORREF colour)
{
    if (!m_glassLook)
    {
        dc->FillSolidRect(&block, colour);
        return;
    }
    // An odd row goes to the upper half: from 0 to 15 the middle is 15 - 7 = 8, giving 8 rows
    // above and 7 below.
    const int middle = block.bottom - (block.bottom - block.top) / 2;
    RECT lower{block.left, middle, block.right, block.bottom};
    // The two gradients meet at the middle line in the plain colour and turn to the scaled colour
    // towards the outer edges.
    FillGradient(dc, lower, colour, ScaleColorSatLight(colour, 1.0f, 1.5f), 1);
    RECT upper{block.left, block.top, block.right, middle};
    FillGradient(dc, upper, ScaleColorSatLight(colour, 1.0f, 1.6f), colour, 1);
}

void QoProgressCtrl::Draw(CDC* dc, const RECT& client)
{
    int lower = 0;
    int upper = 0;
    GetRange(lower, upper);
    const int pos = GetPos();
    // Position 8 in a range of 0 to 32 gives 0.25. An empty range or a position at or below the
    // lower limit gives 0 and avoids a division by zero.
    const float fraction = pos > lower && upper > lower ? float(pos - lower) / float(upper - lower) : 0.0f;

    dc->FillSolidRect(&client, m_backColour);
    CPen grey(PS_SOLID, 0, RGB(128, 128, 128));
    CPen* oldPen = dc->SelectObject(&grey);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->RoundRect(client.left, client.top, client.right, client.bottom, 2, 2);
    // The pen must leave the DC before grey is destroyed at the end of the method.
    dc->SelectObject(oldPen);
    dc->SelectObject(static_cast<CBrush*>(oldBrush));

    RECT inner = client;
    InflateRect(&inner, -2, -2);
    // The saved state confines the clipping to the blocks; RestoreDC below lifts it again.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&inner);
    // Widened after the clip was set: a block starts one pixel right of its slot, so the first one
    // now touches the left edge of the clip area.
    inner.left -= 1;
    inner.right += 1;

    const int width = inner.right - inner.left;
    // This is the index of the last block, not their number: a width of ten pitches gives int(9.5)
    // = 9, for blocks 0 to 9.
    const int count = int(float(width) / kBlockPitch - 0.5f);
    // Rounded to the nearest block: with a count of 9, a fraction of 0.5 gives int(5.0) = 5.
    const int centre = int(float(count) * fraction + 0.5f);
    auto blockRect = [&](int b) {
        return RECT{inner.left + kBlockPitch * b + 1, inner.top, inner.left + kBlockPitch * b + 7,
                    inner.bottom};
    };
    if (m_bouncing)
    {
        // A group of 5 runs from -2 to 2 around the centre. An even size draws one block more than
        // it says, as 4 also gives a half of 2.
        const int half = m_groupSize / 2;
        for (int i = -half; i <= half; ++i)
        {
            const int b = centre + i;
            // Near the ends part of the group falls outside the bar and is left out, so the group
            // seems to slide in and out.
            if (b < 0 || b > count)
                continue;
            COLORREF colour = m_barColour;
            // The centre block keeps the bar colour; its neighbours get a factor of 1.2, the next
            // ones 1.4.
            const float factor = 1.0f + 0.2f * float(std::abs(i));
            if (m_fade && factor != 1.0f)
                colour = ScaleColorSatLight(colour, 1.0f, factor);
            DrawBlock(dc, blockRect(b), colour);
        }
    }
    else if (m_blockMode)
    {
        // Block 0 is drawn even at the lower limit, so this bar does not look empty at the start.
        for (int b = 0; b <= centre && b <= count; ++b)
            DrawBlock(dc, blockRect(b), m_barColour);
    }
    dc->RestoreDC(saved);
}

// ---------------------------------------------------------------------------------------------
// The dialog

IMPLEMENT_DYNAMIC(QoProgressBar, CDialog)

BEGIN_MESSAGE_MAP(QoProgressBar, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void QoProgressBar::SetClock(Clock clock)
{
    // Setting an empty clock brings GetTickCount back. The clock is shared by all dialogs.
    ClockSlot() = std::move(clock);
}

DWORD QoProgressBar::Now()
{
    return ClockSlot() ? ClockSlot()() : GetTickCount();
}

// Without ownThread the caption, status, bounceInterval and compact arguments have no effect here;
// the caller passes the first three to Begin and calls MakeCompact itself.
QoProgressBar::QoProgressBar(CWnd* parent, bool cancelAllowed, DWORD showDelay, bool ownThread, int opacity,
                             const QoString& caption, const QoString& status, UINT bounceInterval,
                             bool compact, bool activateOnShow, LPCWSTR templateName)
    : m_cancelAllowed(cancelAllowed), m_activateOnShow(activateOnShow)
{
    if (ownThread)
        StartThread(parent, showDelay, opacity, caption, status, bounceInterval, compact);
    else
        CreateDialog(parent, showDelay, opacity, templateName);
}

QoProgressBar::QoProgressBar(ThreadDialogTag, CWnd* parent, bool cancelAllowed, DWORD showDelay, int opacity,
                             bool activateOnShow)
    : m_cancelAllowed(cancelAllowed), m_activateOnShow(activateOnShow)
{
    // QoProgressThread::Pump does the pumping for this inner dialog, so its SetPos must not pump
    // as well.
    m_pumps = false;
    CreateDialog(parent, showDelay, opacity, u"IDD_PROGRESS_DIALOG");
}

void QoProgressBar::CreateDialog(CWnd* parent, DWORD showDelay, int opacity, LPCWSTR templateName)
{
    // A deadline of 0 means none, so a deadline that falls on tick 0 moves one tick on.
    if (showDelay != 0)
        m_showDeadline = std::max<DWORD>(Now() + showDelay, 1);
    // The deadline has to be set before this call, because OnInitDialog runs inside it and decides
    // about the focus from m_showDeadline.
    if (!Create(templateName, parent))
        return;
    if (opacity < 100)
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        // An opacity of 50 becomes 50 * 255 / 100 = 127, and negative values count as 0. The
        // layered style must be set first, or the attributes are refused.
        SetLayeredWindowAttributes(GetSafeHwnd(), 0, BYTE(std::max(0, opacity) * 255 / 100), LWA_ALPHA);
    }
    if (showDelay == 0)
        ShowNow();
    if (!m_cancelAllowed)
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
        {
            // Out of sight, and disabled: Escape, Enter and the close box must not cancel work that
            // the caller made uncancellable.
            RECT away{1000, 0, 1200, 20};
            cancel->MoveWindow(&away, FALSE);
            cancel->EnableWindow(FALSE);
        }
    m_cancelEnabled = true;
    m_cancelled = false;
}

QoProgressBar::~QoProgressBar()
{
    // The modes exclude each other: with a holder, window and timer belong to the inner dialog,
    // which StopThread destroys.
    if (m_threadHolder)
    {
        StopThread();
        m_threadHolder.reset();
    }
    else if (m_bounceTimer != 0 && GetSafeHwnd() != nullptr)
    {
        KillTimer(m_bounceTimer);
        m_bounceTimer = 0;
    }
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

QoNativeControl* QoProgressBar::QoGetOwnControl(int id, const std::u16string& className)
{
    (void)className;
    return id == kBarId ? &m_bar : nullptr;
}

void QoProgressBar::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kStatusId, m_label);
}

BOOL QoProgressBar::OnInitDialog()
{
    m_bounceTimer = 0;
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    // A dialog still hidden must not take the focus.
    return m_showDeadline == 0 ? TRUE : FALSE;
}

void QoProgressBar::ShowNow()
{
    wxTopLevelWindow* frame = ProgressFrameOf(this);
    // The frame is asked directly to appear without taking the focus from the user's window;
    // ShowWindow serves the other cases.
    if (!m_activateOnShow && frame != nullptr)
        frame->ShowWithoutActivating();
    else
        ShowWindow(m_activateOnShow ? SW_SHOW : kSwShowNoActivate);
}

void QoProgressBar::Begin(int rangeMin, int rangeMax, int pos, LPCWSTR status, LPCWSTR caption,
                          LPCWSTR cancelText, UINT bounceInterval)
{
    // Thread mode takes over the status and caption alone. InitInstance has already set up the
    // range, position and timer of the inner dialog.
    if (m_threadHolder)
    {
        // IsEnded(true) pumps, and the user may cancel during that, so it is asked anew before
        // each access. It also answers true for an empty holder, which guards the dereference.
        if (status != nullptr && !IsEnded(true))
        {
            m_status = QoString(status);
            (*m_threadHolder)->SetStatusText(m_status);
        }
        if (caption != nullptr && !IsEnded(true))
            (*m_threadHolder)->SetCaption(QoString(caption));
        return;
    }
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_label != nullptr)
        m_label->SetWindowText(status != nullptr ? status : u"");
    // Kept so that SetPos can skip texts that have not changed.
    m_status = QoString(status != nullptr ? status : u"");
    if (caption != nullptr)
        SetWindowText(caption);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (cancelText != nullptr && cancel != nullptr)
        cancel->SetWindowText(cancelText);
    // Read from the button itself, since CreateDialog disables it when cancelling is not allowed.
    m_cancelEnabled = cancel != nullptr && cancel->IsWindowEnabled();
    m_cancelled = false;
    if (bounceInterval != 0)
    {
        m_bounceStep = 1;
        // Draw is what paints a bouncing group, so the bar has to be owner-drawn for it.
        m_bar.SetOwnerDrawn(true);
        m_bar.m_bouncing = true;
        m_bounceTimer = SetTimer(kBounceTimer, bounceInterval, nullptr);
    }
    m_bar.SetRange32(rangeMin, rangeMax);
    m_bar.SetPos(pos);
    // Equal limits leave nothing to measure, so just the text is shown.
    m_bar.ShowWindow(rangeMin == rangeMax ? SW_HIDE : SW_SHOW);
}

// Returns true while the work may go on. In thread mode pos is ignored, since the inner dialog
// moves its own bar.
bool QoProgressBar::SetPos(int pos, LPCWSTR status, bool reactivate)
{
    if (status != nullptr && !(m_status == QoString(status)))
    {
        m_status = QoString(status);
        // A changed text or position clears the waiting time, so a call with reactivate may raise
        // the window at once.
        m_nextReactivation = 0;
        if (m_threadHolder)
        {
            if (!IsEnded(true))
                (*m_threadHolder)->SetStatusText(m_status);
        }
        else if (m_label != nullptr)
            m_label->SetWindowText(status);
    }
    if (m_threadHolder)
        return !IsEnded(true);
    // After a cancel the window may be gone; the flag still gives the answer.
    if (GetSafeHwnd() == nullptr)
        return !m_cancelled;

    const DWORD now = Now();
    bool changed = pos != m_lastPos;
    // The short way out for a hidden dialog with nothing new. The tick of the deadline itself
    // still counts as hidden.
    if (!changed && m_showDeadline != 0 && now <= m_showDeadline)
        return !m_cancelled;
    if (changed)
    {
        m_lastPos = pos;
        m_nextReactivation = 0;
        int lower = 0;
        int upper = 0;
        m_bar.GetRange(lower, upper);
        // A position past the end is shown as a full bar. m_lastPos keeps the value as given, so
        // repeating it does not count as a change.
        m_bar.SetPos(std::min(pos, upper));
        if (m_bar.IsOwnerDrawn())
            m_bar.Invalidate(FALSE);
    }
    if (m_showDeadline != 0)
    {
        if (now <= m_showDeadline)
            return !m_cancelled;
        // Timer ticks may have moved the bar while it was hidden, so it starts again at the lower
        // limit. The -1 makes the next position count as a change.
        if (m_bounceTimer != 0)
        {
            m_bounceStep = 1;
            int lower = 0;
            int upper = 0;
            m_bar.GetRange(lower, upper);
            m_bar.SetPos(lower);
            m_lastPos = -1;
        }
        // Centred at the moment of showing, so a resize during the delay is taken into account. A
        // rectangle from 100 to 500 and a width of 200 give x = 300 - 100 = 200.
        if (!IsRectEmpty(&m_centreRect))
        {
            RECT window;
            GetWindowRect(&window);
            const int width = window.right - window.left;
            const int height = window.bottom - window.top;
            const int x = (m_centreRect.left + m_centreRect.right) / 2 - width / 2;
            const int y = (m_centreRect.top + m_centreRect.bottom) / 2 - height / 2;
            MoveWindow(x, y, width, height, TRUE);
        }
        ShowNow();
        // Zero now means that the dialog is visible. This call ends without pumping; pumping
        // starts with the next one.
        m_showDeadline = 0;
        return !m_cancelled;
    }

    if (m_pumps)
    {
        Pump();
        // A handler run by the pump may have destroyed the window, so the handle is tested again
        // before it is used.
        if (GetSafeHwnd() == nullptr)
            return !m_cancelled;
    }
    if (reactivate && now > m_nextReactivation)
    {
        // Raises the window at most once in 500 ms as long as neither text nor position changes.
        m_nextReactivation = now + 500;
        if (wxTopLevelWindow* frame = ProgressFrameOf(this); frame != nullptr && !frame->IsActive())
            frame->Raise();
    }
    return !m_cancelled;
}

bool QoProgressBar::SetText(LPCWSTR status, bool reactivate)
{
    // Passes the present position so that just the text changes. In thread mode GetPos gives 0,
    // which SetPos ignores there.
    return SetPos(GetPos(), status, reactivate);
}

int QoProgressBar::GetPos()
{
    if (m_threadHolder || GetSafeHwnd() == nullptr)
        return 0;
    return m_bar.GetPos();
}

bool QoProgressBar::IsCancelled()
{
    // In thread mode this pumps, and any end counts as cancelled, also a dialog that could not be
    // created.
    return m_threadHolder ? IsEnded(true) : m_cancelled;
}

void QoProgressBar::Pump()
{
    PumpFor(this);
}

void QoProgressBar::OnCancel()
{
    // Escape and the close box reach here too: with Cancel disabled the work is not to be cancelled.
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!m_cancelAllowed || (cancel != nullptr && !cancel->IsWindowEnabled()))
        return;
    if (m_bounceTimer != 0)
    {
        KillTimer(m_bounceTimer);
        m_bounceTimer = 0;
    }
    // Set before the hook runs, so OnCancelled already sees the dialog as cancelled.
    m_cancelled = true;
    CDialog::OnCancel();
    OnCancelled();
}

void QoProgressBar::OnTimer(UINT_PTR id)
{
    (void)id;
    // Going through SetPos gives the bounce the same delay, showing and repainting as a reported
    // position.
    SetPos(NextBouncePos(), nullptr, false);
}

void QoProgressBar::OnDestroy()
{
    if (m_bounceTimer != 0)
    {
        KillTimer(m_bounceTimer);
        m_bounceTimer = 0;
    }
}

// The sign of m_bounceStep is the direction. In a range of 0 to 32 with step 1, position 32 turns
// the step to -1 and returns 31; at 0 with step -1 it turns back to 1 and returns 1. Larger steps
// stop exactly at a limit before they turn.
int QoProgressBar::NextBouncePos()
{
    int lower = 0;
    int upper = 0;
    m_bar.GetRange(lower, upper);
    const int p = GetPos();
    const int s = m_bounceStep;
    if (s >= 1 && p < upper)
        return std::min(p + s, upper);
    if (s <= 0 && p > lower)
        return std::max(p + s, lower);
    m_bounceStep = -s;
    return (s >= 1 ? upper : lower) - s;
}

void QoProgressBar::EnableCancel(bool on)
{
    if (m_threadHolder)
    {
        if (!IsEnded(true))
            (*m_threadHolder)->EnableCancel(on);
        return;
    }
    // Repeating the present state does nothing, so the focus is not taken again.
    if (on == m_cancelEnabled || GetSafeHwnd() == nullptr)
        return;
    // An uncancellable dialog keeps its Cancel button disabled.
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (cancel != nullptr && m_cancelAllowed)
    {
        cancel->EnableWindow(on ? TRUE : FALSE);
        if (on)
            cancel->SetFocus();
    }
    // The flag follows the request even where the button was left alone.
    m_cancelEnabled = on;
}

// Bit 0 of corner chooses the right side and bit 1 the bottom: 0 is top left, 1 top right, 2
// bottom left, 3 bottom right. Other values are ignored.
void QoProgressBar::SetPlacement(int corner)
{
    if (m_threadHolder)
    {
        if (!IsEnded(true))
            (*m_threadHolder)->SetPlacement(corner);
        return;
    }
    // A popup's parent is its owner.
    CWnd* parent = GetParent() != nullptr ? GetParent() : GetOwner();
    if (GetSafeHwnd() == nullptr || parent == nullptr || parent->GetSafeHwnd() == nullptr || corner < 0 ||
        corner > 3)
        return;
    RECT window;
    GetWindowRect(&window);
    RECT area;
    parent->GetClientRect(&area);
    // A popup is placed in screen coordinates, a child in those of its parent's client area, so
    // the area is converted for popups alone.
    if ((GetStyle() & WS_POPUP) != 0)
        parent->ClientToScreen(&area);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int x = (corner & 1) != 0 ? area.right - width : area.left;
    const int y = (corner & 2) != 0 ? area.bottom - height : area.top;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int QoProgressBar::MeasureWindowText(CWnd* window, bool captionFont, int width)
{
    CClientDC dc(window);
    CFont bold;
    CFont* font = nullptr;
    if (captionFont)
    {
        // The toolkit names no caption font: the window manager draws captions in the bold GUI font.
        LOGFONTW log = *GetDefaultGuiLogFont();
        log.lfWeight = FW_BOLD;
        bold.CreateFontIndirect(&log);
        font = &bold;
    }
    else
        font = CFont::FromHandle(reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT)));
    // Null also marks that nothing was selected and nothing needs restoring.
    CFont* old = font != nullptr && font->GetSafeHandle() != nullptr ? dc.SelectObject(font) : nullptr;
    const std::u16string text = window->QoGetWindowText();
    RECT rect{0, 0, width, 0};
    // DT_CALCRECT draws nothing and fits the rectangle to the text, wrapped at the given width.
    dc.DrawText(text.c_str(), int(text.size()), &rect,
                DT_WORDBREAK | DT_NOCLIP | DT_CALCRECT | DT_NOPREFIX | DT_EDITCONTROL);
    // The bold font is destroyed before dc, so it must be deselected first.
    if (old != nullptr)
        dc.SelectObject(old);
    return rect.right - rect.left;
}

void QoProgressBar::FitWidthToText(int width)
{
    if (m_threadHolder)
    {
        if (!IsEnded(true))
            (*m_threadHolder)->FitWidthToText(width);
        return;
    }
    if (GetSafeHwnd() == nullptr || m_label == nullptr)
        return;
    // The dialog must hold both the label and the caption, so the wider one decides.
    const int w = std::max(MeasureWindowText(m_label, false, width), MeasureWindowText(this, true, width));
    RECT label;
    m_label->GetWindowRect(&label);
    ScreenToClient(&label);
    // A label from 10 to 210 with a text of 260 gives 10 + 260 - 210 = 60. The dialog is widened
    // but not narrowed.
    const int extra = label.left + w - label.right;
    if (extra <= 0)
        return;
    RECT window;
    GetWindowRect(&window);
    // Half of the growth goes to the left, which keeps the dialog centred where it was.
    MoveAndSize(window.left - extra / 2, window.top, window.right - window.left + extra,
                window.bottom - window.top);
    auto widen = [this, extra](CWnd* control)
    {
        RECT r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        control->MoveWindow(r.left, r.top, r.right - r.left + extra, r.bottom - r.top, TRUE);
    };
    widen(m_label);
    widen(&m_bar);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
    {
        RECT r;
        cancel->GetWindowRect(&r);
        ScreenToClient(&r);
        // Cancel keeps its size and moves by the full growth, so its distance to the right edge
        // stays the same.
        cancel->MoveWindow(r.left + extra, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    m_label->Invalidate();
}

void QoProgressBar::MakeCompact(bool removeCaption, bool removeBorder)
{
    if (GetSafeHwnd() == nullptr || m_label == nullptr)
        return;
    RECT client;
    GetClientRect(&client);
    int height = client.bottom;
    if (removeCaption)
    {
        ModifyStyle(WS_CAPTION, 0);
        RECT label;
        m_label->GetWindowRect(&label);
        ScreenToClient(&label);
        // The label moves to the top edge and the other controls follow by the same distance,
        // which keeps the gaps between them.
        const int shift = label.top;
        m_label->MoveWindow(label.left, 0, label.right - label.left, label.bottom - label.top, FALSE);
        std::vector<CWnd*> moved{&m_bar};
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // Added last on purpose: the loop below takes the height from the last control it moves.
        // An uncancellable dialog leaves out the button, which CreateDialog put out of sight.
        if (m_cancelAllowed && cancel != nullptr)
            moved.push_back(cancel);
        height = label.bottom - shift;
        for (CWnd* control : moved)
        {
            RECT r;
            control->GetWindowRect(&r);
            ScreenToClient(&r);
            control->MoveWindow(r.left, r.top - shift, r.right - r.left, r.bottom - r.top, FALSE);
            // With a shift of 12 and a lower edge at 80 the dialog becomes 68 high, or 69 when
            // Cancel is among the moved controls.
            height = r.bottom - shift;
        }
        if (moved.size() > 1)
            height += 1;
    }
    if (removeBorder)
    {
        ModifyStyle(WS_BORDER | WS_THICKFRAME | DS_MODALFRAME, 0);
        ModifyStyleEx(0x20101, 0);
    }
    RECT window;
    GetWindowRect(&window);
    MoveAndSize(window.left, window.top, client.right, height);
}

void QoProgressBar::MoveAndSize(int x, int y, int width, int height)
{
    // The thin frame keeps the user from sizing the dialog, not the dialog itself.
    if (wxTopLevelWindow* frame = ProgressFrameOf(this))
        frame->SetSizeHints(-1, -1);
    MoveWindow(x, y, width, height, TRUE);
    QoApplyTrackSizes();
}

QoProgressBar* QoProgressBar::GetThreadDialog() const
{
    return m_threadHolder && *m_threadHolder ? (*m_threadHolder)->GetDialog() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Thread mode

void QoProgressBar::StartThread(CWnd* parent, DWORD showDelay, int opacity, const QoString& caption,
                                const QoString& status, UINT bounceInterval, bool compact)
{
    CWnd* reference = parent;
    // Without a parent the main window serves as reference, and the loop climbs from a child
    // window to the one that holds it.
    if (reference == nullptr)
        if (CWnd* main = AfxGetMainWnd())
        {
            reference = main;
            while (reference->GetParent() != nullptr && (reference->GetStyle() & WS_CHILD) != 0)
                reference = reference->GetParent();
        }
    // Created before anything can fail, because its presence marks thread mode. If it stays empty,
    // IsEnded answers true and SetPos returns false.
    m_threadHolder = std::make_unique<std::unique_ptr<QoProgressThread>>();
    if (reference == nullptr)
        return;
    auto thread =
        std::make_unique<QoProgressThread>(parent, reference, m_cancelAllowed, showDelay, bounceInterval,
                                           opacity, caption, status, compact, m_activateOnShow);
    m_status = status;
    // Handed over after success; otherwise the object is destroyed on return and the holder stays
    // empty.
    if (thread->InitInstance())
        *m_threadHolder = std::move(thread);
}

void QoProgressBar::StopThread()
{
    if (m_threadHolder && *m_threadHolder)
    {
        (*m_threadHolder)->Stop();
        // Just the inner pointer is cleared: the holder remains, so the object stays in thread
        // mode and counts as ended.
        m_threadHolder->reset();
    }
}

bool QoProgressBar::IsEnded(bool pump)
{
    if (!m_threadHolder || !*m_threadHolder)
        return true;
    QoProgressThread& thread = **m_threadHolder;
    // Pumping comes before the answer, so a click on Cancel handled in this very call is already
    // reported.
    if (pump && !thread.IsEnded())
        thread.Pump();
    return thread.IsEnded();
}

QoProgressThread::QoProgressThread(CWnd* givenParent, CWnd* reference, bool cancelAllowed, DWORD showDelay,
                                   UINT bounceInterval, int opacity, const QoString& caption,
                                   const QoString& status, bool compact, bool activateOnShow)
    : m_cancelAllowed(cancelAllowed), m_showDelay(showDelay), m_bounceInterval(bounceInterval),
      m_opacity(opacity), m_caption(caption), m_status(status), m_reference(reference),
      m_givenParent(givenParent), m_compact(compact), m_activateOnShow(activateOnShow)
{
}

QoProgressThread::~QoProgressThread()
{
    m_dialog.reset();
}

bool QoProgressThread::InitInstance()
{
    m_dialog =
        std::make_unique<QoMTProgressBar>(this, m_cancelAllowed, m_showDelay, m_opacity, m_activateOnShow);
    if (m_dialog->GetSafeHwnd() == nullptr)
    {
        m_dialog.reset();
        // Marked as ended, so nobody waits for a dialog that does not exist.
        End(0);
        return false;
    }
    // Done before the window is measured below, so the centring uses the final size.
    if (m_compact)
        m_dialog->MakeCompact(true, true);
    // The inner dialog has no holder of its own, so this takes the direct path in Begin and starts
    // the timer. The range of 0 to 32 is what the bounce moves through.
    m_dialog->Begin(0, 32, 0, m_status.c_str(), m_caption.IsEmpty() ? nullptr : m_caption.c_str(), nullptr,
                    m_bounceInterval);
    RECT dialogRect;
    m_dialog->GetWindowRect(&dialogRect);
    const int width = dialogRect.right - dialogRect.left;
    const int height = dialogRect.bottom - dialogRect.top;
    CWnd* around =
        m_givenParent != nullptr && m_givenParent->GetSafeHwnd() != nullptr ? m_givenParent : m_reference;
    if (around != nullptr && around->GetSafeHwnd() != nullptr)
    {
        RECT rect;
        around->GetWindowRect(&rect);
        // A delayed dialog with a given parent just remembers the rectangle, and SetPos centres it
        // when it is shown. In the other cases it moves now.
        if (around == m_givenParent && m_showDelay != 0)
            m_dialog->SetCentreRect(rect);
        else
            m_dialog->MoveWindow((rect.left + rect.right) / 2 - width / 2,
                                 (rect.top + rect.bottom) / 2 - height / 2, width, height,
                                 around == m_givenParent);
    }
    // A corner chosen while there was no dialog was kept here; -1 means none.
    if (m_pendingPlacement != -1)
        m_dialog->SetPlacement(m_pendingPlacement);
    m_dialog->UpdateWindow();
    return true;
}

void QoProgressThread::End(int exitCode)
{
    // The first exit code stays: after a cancel has set 1, the End(0) of Stop changes nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_exitCode = exitCode;
}

void QoProgressThread::SetStatusText(const QoString& text)
{
    m_status = text;
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr && m_dialog->GetLabel() != nullptr)
        m_dialog->GetLabel()->SetWindowText(m_status.c_str());
}

void QoProgressThread::SetCaption(const QoString& caption)
{
    m_caption = caption;
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr)
        m_dialog->SetWindowText(m_caption.c_str());
}

void QoProgressThread::SetPlacement(int corner)
{
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr)
        m_dialog->SetPlacement(corner);
    else
        m_pendingPlacement = corner;
}

void QoProgressThread::FitWidthToText(int width)
{
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr)
        m_dialog->FitWidthToText(width);
}

void QoProgressThread::EnableCancel(bool on)
{
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr)
        m_dialog->EnableCancel(on);
}

void QoProgressThread::Stop()
{
    m_dialog.reset();
    End(0);
}

void QoProgressThread::Pump()
{
    if (!m_dialog || m_dialog->GetSafeHwnd() == nullptr)
        return;
    // Nothing is pumped before the dialog is due, so work that ends within the delay runs without
    // any event handling from here.
    if (!m_dialog->ShowWhenDue())
        return;
    PumpFor(m_dialog.get());
    // The window the user was in keeps the dialog in front of it.
    if (m_dialog && m_dialog->GetSafeHwnd() != nullptr && !m_ended)
        if (wxTopLevelWindow* frame = ProgressFrameOf(m_dialog.get()); frame != nullptr && frame->IsShown())
        {
            wxWindow* active = wxGetActiveWindow();
            if (active != nullptr && wxGetTopLevelParent(active) != frame && !frame->IsActive())
                frame->Raise();
        }
}

// The thread object owns this dialog and therefore outlives it, which keeps the plain back pointer
// valid. The null parent leaves the dialog without an owner.
QoProgressThread::QoMTProgressBar::QoMTProgressBar(QoProgressThread* thread, bool cancelAllowed,
                                                   DWORD showDelay, int opacity, bool activateOnShow)
    : QoProgressBar(ThreadDialogTag{}, nullptr, cancelAllowed, showDelay, opacity, activateOnShow),
      m_thread(thread)
{
}

bool QoProgressThread::QoMTProgressBar::ShowWhenDue()
{
    // SetPos does the showing and clears the deadline once it has passed. The position is handed
    // back unchanged, and nothing is pumped since m_pumps is false here.
    if (m_showDeadline != 0)
        SetPos(GetPos(), nullptr, false);
    return m_showDeadline == 0;
}

void QoProgressThread::QoMTProgressBar::OnOK()
{
    // Enter ends the dialog as Cancel does, unless the work is not to be cancelled.
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!m_cancelAllowed || (cancel != nullptr && !cancel->IsWindowEnabled()))
        return;
    CDialog::OnOK();
    // Ending the thread object is what tells the worker: its next SetPos returns false. The window
    // goes at once, the dialog object later with Stop.
    m_thread->End(0);
    DestroyWindow();
}

void QoProgressThread::QoMTProgressBar::OnCancel()
{
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // Tested here although the base method does it too: that one returns without a result, and the
    // lines below would end the dialog anyway.
    if (!m_cancelAllowed || (cancel != nullptr && !cancel->IsWindowEnabled()))
        return;
    // Stops the timer and sets m_cancelled while the window still exists; the exit code of 1 then
    // sets a cancel apart from Enter.
    QoProgressBar::OnCancel();
    m_thread->End(1);
    DestroyWindow();
}
