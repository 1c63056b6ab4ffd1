#pragma once

// The progress dialog of long operations: a status text, a bar, an optional Cancel button and a
// caption, shown after an optional delay. The worker reports with SetPos, which keeps the program's
// windows painted and answers false once the user cancelled. For phases of unknown length the bar
// bounces a small group of blocks between its ends. The "thread" mode keeps its own dialog that
// always bounces and counts any end of that dialog as a cancel; on Linux that dialog lives on the
// GUI thread too and moves whenever SetPos or IsCancelled pump.

#include <functional>
#include <memory>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogControls.h"

class QoProgressCtrl : public CProgressCtrl
{
    DECLARE_DYNAMIC(QoProgressCtrl)
public:
    // Distance between the starts of two blocks.
    static constexpr int kBlockPitch = 8;

    QoProgressCtrl();

    // Draws the bar itself (needed for bouncing); the toolkit's bar is hidden then.
    void SetOwnerDrawn(bool on);
    bool IsOwnerDrawn() const { return m_ownerDrawn; }
    // The owner-drawn picture of the client rectangle.
    void Draw(CDC* dc, const RECT& client);

    bool m_bouncing = false;
    bool m_blockMode = true;
    bool m_glassLook = true;
    bool m_fade = true;
    int m_groupSize = 5;
    COLORREF m_backColour;
    COLORREF m_barColour;

    void OnPaint();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void DrawBlock(CDC* dc, const RECT& block, COLORREF colour);
    bool m_ownerDrawn = false;
};

class QoProgressThread;

class QoProgressBar : public CDialog
{
    DECLARE_DYNAMIC(QoProgressBar)
public:
    static constexpr UINT_PTR kBounceTimer = 1347;

    // The caption and status text, bounce interval and compact flag are for the thread mode, which
    // always uses the standard template.
    QoProgressBar(CWnd* parent, bool cancelAllowed, DWORD showDelay, bool ownThread, int opacity = 100,
                  const QoString& caption = QoString(), const QoString& status = QoString(),
                  UINT bounceInterval = 150, bool compact = false, bool activateOnShow = true,
                  LPCWSTR templateName = u"IDD_PROGRESS_DIALOG");
    ~QoProgressBar() override;

    // Starts a phase; null texts keep what is shown. A bounce interval makes the bar bounce.
    void Begin(int rangeMin, int rangeMax, int pos, LPCWSTR status = nullptr, LPCWSTR caption = nullptr,
               LPCWSTR cancelText = nullptr, UINT bounceInterval = 0);
    // False once cancelled.
    bool SetPos(int pos, LPCWSTR status = nullptr, bool reactivate = false);
    bool SetText(LPCWSTR status, bool reactivate = false);
    int GetPos();
    bool IsCancelled();
    void EnableCancel(bool on);
    // Moves the dialog into a corner of its parent's client area: 0 top left, 1 top right, 2 bottom
    // left, 3 bottom right.
    void SetPlacement(int corner);
    // Widens the dialog so that the status text fits in one line of at most width pixels.
    void FitWidthToText(int width);
    void MakeCompact(bool removeCaption, bool removeBorder);
    // The next position of the bouncing group.
    int NextBouncePos();

    // The clock of the show delay and the re-activation (milliseconds); tests put their own.
    using Clock = std::function<DWORD()>;
    static void SetClock(Clock clock);
    static DWORD Now();

    QoProgressCtrl& GetBar() { return m_bar; }
    CStatic* GetLabel() const { return m_label; }
    bool IsThreadMode() const { return m_threadHolder != nullptr; }
    // The thread mode's dialog, null when there is none.
    QoProgressBar* GetThreadDialog() const;
    DWORD GetShowDeadline() const { return m_showDeadline; }

    // When not empty, the delayed show centres the dialog on it (screen coordinates).
    RECT m_centreRect{0, 0, 0, 0};

    // Called by OnCancel; nothing here.
    virtual void OnCancelled() {}

    void OnTimer(UINT_PTR id);
    void OnDestroy();

protected:
    // The thread mode's dialog is made by its holder.
    struct ThreadDialogTag
    {
    };
    QoProgressBar(ThreadDialogTag, CWnd* parent, bool cancelAllowed, DWORD showDelay, int opacity,
                  bool activateOnShow);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    QoNativeControl* QoGetOwnControl(int id, const std::u16string& className) override;
    DECLARE_MESSAGE_MAP()

    // Takes the window's pending messages, the dialog's input only.
    void Pump();
    void ShowNow();
    int MeasureWindowText(CWnd* window, bool captionFont, int width);
    void MoveAndSize(int x, int y, int width, int height);

    CStatic* m_label = nullptr;
    QoProgressCtrl m_bar;
    bool m_cancelEnabled = true;
    bool m_cancelled = false;
    DWORD m_showDeadline = 0;
    int m_lastPos = -1;
    QoString m_status;
    DWORD m_nextReactivation = 0;
    std::unique_ptr<std::unique_ptr<QoProgressThread>> m_threadHolder;
    bool m_cancelAllowed;
    int m_bounceStep = 1;
    UINT_PTR m_bounceTimer = 0;
    bool m_activateOnShow;
    // The thread mode's dialog is moved by its own loop, not by SetPos.
    bool m_pumps = true;

private:
    void CreateDialog(CWnd* parent, DWORD showDelay, int opacity, LPCWSTR templateName);
    void StartThread(CWnd* parent, DWORD showDelay, int opacity, const QoString& caption,
                     const QoString& status, UINT bounceInterval, bool compact);
    void StopThread();
    bool IsEnded(bool pump);
};

// The thread mode's side: its dialog, its texts and placement, and whether it has ended. The
// commands that went to the progress thread as messages are direct calls here.
class QoProgressThread
{
public:
    class QoMTProgressBar;

    QoProgressThread(CWnd* givenParent, CWnd* reference, bool cancelAllowed, DWORD showDelay,
                     UINT bounceInterval, int opacity, const QoString& caption, const QoString& status,
                     bool compact, bool activateOnShow);
    ~QoProgressThread();

    // Makes and places the dialog; false (and ended) when it cannot be made.
    bool InitInstance();
    // Whether the dialog has ended, by the user or by Stop; exit code 1 for Cancel, 0 otherwise.
    bool IsEnded() const { return m_ended; }
    int GetExitCode() const { return m_exitCode; }
    void End(int exitCode);
    QoMTProgressBar* GetDialog() const { return m_dialog.get(); }

    void SetStatusText(const QoString& text);
    void SetCaption(const QoString& caption);
    void SetPlacement(int corner);
    void FitWidthToText(int width);
    void EnableCancel(bool on);
    // Deletes the dialog and ends.
    void Stop();
    // Runs the dialog's pending events (its bounce timer), or shows it once its delay is over.
    void Pump();

private:
    bool m_cancelAllowed;
    DWORD m_showDelay;
    UINT m_bounceInterval;
    int m_opacity;
    QoString m_caption;
    QoString m_status;
    std::unique_ptr<QoMTProgressBar> m_dialog;
    CWnd* m_reference;
    CWnd* m_givenParent;
    bool m_compact;
    bool m_activateOnShow;
    int m_pendingPlacement = -1;
    bool m_ended = false;
    int m_exitCode = 0;
};

class QoProgressThread::QoMTProgressBar : public QoProgressBar
{
public:
    QoMTProgressBar(QoProgressThread* thread, bool cancelAllowed, DWORD showDelay, int opacity,
                    bool activateOnShow);
    void SetCentreRect(const RECT& rect) { m_centreRect = rect; }
    // Shows the dialog when its delay is over; whether it is shown.
    bool ShowWhenDue();

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    QoProgressThread* m_thread;
};
