#pragma once
// The item window's scroll bar. It draws itself (arrows, track, thumb), so that it can stand on
// either side of the window, repeat its arrows at its own pace and print into the picture of a
// window that hosts its item window.

#include "platform/mfc/Wnd.h"

class QoRelDisp;

class QoRelDispScrollBar : public CScrollBar
{
    DECLARE_DYNAMIC(QoRelDispScrollBar)
public:
    static constexpr int kThickness = 16;
    static constexpr UINT_PTR kArrowTimer = 666;
    // The page areas repeat on a timer of their own, so that they never disturb the arrows'.
    static constexpr UINT_PTR kPageTimer = 667;

    explicit QoRelDispScrollBar(QoRelDisp* window);
    ~QoRelDispScrollBar() override;

    // The control window alone: the toolkit's bar is not made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetPrintTarget(CDC* dc) { printTarget = dc; }
    // 0 left, 1 up, 2 right, 3 down arrow; -1 anywhere else.
    int HitTestArrow(POINT point) const;
    LRESULT PressArrow(UINT flags, POINT point);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The standard bar's own handling: painting, printing, the thumb and the page areas.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where the parts lie along the bar, in client pixels.
    struct Parts
    {
        int length = 0;
        int arrow = 0;
        int trackStart = 0;
        int trackEnd = 0;
        bool hasThumb = false;
        int thumbStart = 0;
        int thumbEnd = 0;
    };
    Parts GetParts() const;
    // Draws the whole bar with its top-left corner at (0, 0) of the device context.
    void Draw(CDC* dc);

    bool IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }
    int IsPressed() const { return pressed; }
    int GetPressedPart() const { return pressedPart; }
    LPARAM GetLastMousePosition() const { return lastMousePosition; }

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    enum class Track
    {
        None,
        Thumb,
        PageUp,
        PageDown
    };
    // Sends WM_HSCROLL or WM_VSCROLL with the code (and position) to the parent.
    void SendScroll(UINT code, int position);
    int Along(POINT point) const { return IsVertical() ? point.y : point.x; }
    POINT CursorInClient() const;
    bool PageStillUnderCursor() const;
    void StartTracking(POINT point);
    void EndTracking();
    int ThumbPositionAt(int along) const;

    int pressed = 0;
    int pressedPart = -1;
    CDC* printTarget = nullptr;
    QoRelDisp* window;
    LPARAM lastMousePosition = -1;

    Track track = Track::None;
    int grabOffset = 0;
    int trackPos = 0;
};
