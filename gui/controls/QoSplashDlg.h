#pragma once

// A picture with two lines of text in a borderless dialog sized to the picture and centred on the
// desktop; a left click closes it, and so does its timer when it was given a period.

#include <functional>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/Dialog.h"

class QoSplashDlg : public CDialog
{
    DECLARE_DYNAMIC(QoSplashDlg)
public:
    static constexpr UINT_PTR kTimerId = 42;

    // A null title takes the template without a caption. period: milliseconds, 0 for no timer.
    QoSplashDlg(LPCWSTR bitmapName, const QoString& line1, const QoString& line2, int period, LPCWSTR title);
    ~QoSplashDlg() override;

    // Non-zero cx or cy replace that side of the picture's size; false when the window failed.
    bool CreateModeless(int cx = 0, int cy = 0, LPCWSTR templateName = nullptr);
    // The toolkit maps and paints a window from its event loop, which a program's start does not run:
    // lets the window's events through until it has been painted, at most the given time. True once
    // it was painted.
    bool WaitUntilPainted(int milliseconds);
    bool WasPainted() const { return painted; }
    // Lets window events through until done answers true, at most the given time, also before the
    // program's main loop runs; the last answer.
    static bool YieldUntil(const std::function<bool()>& done, int milliseconds);
    // The first call closes the window; later calls do nothing.
    void Close();
    bool IsClosing() const { return closing; }
    bool HasPicture() const { return bitmap.GetSafeHandle() != nullptr; }
    SIZE GetClientSize() const { return SIZE{cx, cy}; }
    // Where the next text line would start after the last paint.
    int GetTextY() const { return textY; }

    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnLButtonUp(UINT flags, CPoint point);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Draw(CDC* dc);
    // The client area takes the picture's size, centred on the desktop.
    void FitToPicture();

    QoBitmap bitmap;
    // The lines' font, made at the first paint.
    CFont font;
    QoString title;
    int period = 0;
    bool timerArmed = false;
    bool closing = false;
    bool modeless = false;
    bool painted = false;
    int cx = 0;
    int cy = 0;
    QoString line1;
    QoString line2;
    int textY = 0;
    int lineHeight = 0;
};
