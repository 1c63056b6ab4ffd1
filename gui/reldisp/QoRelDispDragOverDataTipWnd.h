#pragma once
// The data tip of item windows: a tooltip, or a picture in a pop-up of its own, shown near the pointer
// after a delay (hover tips and drag-over tips), hidden after an optional time or when the pointer
// leaves its owner.

#include "Libs/qocore/QoString.h"
#include "platform/mfc/ToolTip.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <string>

class CFont;
class QoMemDC;
class wxTimer;

class QoRelDispDragOverDataTipWnd : public CWnd
{
    DECLARE_DYNAMIC(QoRelDispDragOverDataTipWnd)
public:
    static constexpr UINT_PTR kShowTimer = 667;
    static constexpr UINT_PTR kHideTimer = 668;

    QoRelDispDragOverDataTipWnd();
    QoRelDispDragOverDataTipWnd(const QoRelDispDragOverDataTipWnd&) = delete;
    QoRelDispDragOverDataTipWnd& operator=(const QoRelDispDragOverDataTipWnd&) = delete;
    ~QoRelDispDragOverDataTipWnd() override;

    void SetMaxTipWidth(int width) { maxTipWidth = width; }
    void SetTitle(int icon, const QoString* text);
    // A copy of the source's picture of that size; the tip shows it instead of a text.
    void SetImage(QoMemDC* source, int width, int height);
    void ShowTip(CWnd* owner, const QoString& text);
    void ShowTipNow(CWnd* owner, const QoString& text);
    // Without always nothing happens while the pointer rests where it was when the text was set.
    void HideTip(bool always);
    void MoveTip(POINT screen);
    void OnTimer(UINT_PTR id);

    bool IsShown() const { return shown; }
    const QoString& GetText() const { return text; }
    CWnd* GetTipOwner() const { return owner; }
    bool IsImageMode() const { return imageMode; }
    // Whether the show timer runs.
    bool IsShowPending() const;
    // Layer: the toolkit window that shows the tip, null while none.
    wxWindow* GetTipWindow() const { return shown ? QoGetWxWindow() : nullptr; }

    CFont* font = nullptr;
    bool customBackground = false;
    bool customTextColor = false;
    COLORREF backgroundColor = 0xFFFFFF;
    COLORREF textColor = 0;
    bool title = false;
    int titleIcon = 0;
    QoString titleText;
    int autoHideDelay = -1;
    POINT trackPosition{-1, -1};
    bool adjustPosition = false;
    bool balloon = false;
    bool noAnimation = false;
    int showDelay = 500;
    bool forceTracking = false;
    int maxTipWidth = 0x7FFF;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Request(CWnd* owner, const QoString& text, bool now);
    // Creates the tip's window anew and shows it.
    void Show();
    void StopTimer(UINT_PTR id);
    void Paint();
    void OnMouseMoveOverTip(POINT client);

    bool imageMode = false;
    std::unique_ptr<QoMemDC> image;
    SIZE imageSize{0, 0};
    CWnd* owner = nullptr;
    POINT cursorPosition{0, 0};
    QoString text;
    std::u16string toolText;
    bool shown = false;
    std::unique_ptr<wxTimer> showTimer;
    std::unique_ptr<wxTimer> hideTimer;
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};
