#pragma once

// A text tip shown next to the mouse pointer while it rests over a target window (a tab of the view
// chooser, a grid cell, something dragged over them): after a delay, or at once, when the text and
// the pointer stay the same; hidden when either changes. It may look like a balloon, carry a title,
// a font and colours, hide itself after a time, and hold links that open web pages. The tip is a
// tooltip control made anew for every showing.

#include <memory>
#include <string>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Wnd.h"

class wxTimer;

class QoDragOverToolTip : public CWnd
{
    DECLARE_DYNAMIC(QoDragOverToolTip)
public:
    static constexpr UINT_PTR kShowTimer = 667;
    static constexpr UINT_PTR kHideTimer = 668;

    QoDragOverToolTip();
    QoDragOverToolTip(const QoDragOverToolTip&) = delete;
    QoDragOverToolTip& operator=(const QoDragOverToolTip&) = delete;
    ~QoDragOverToolTip() override;

    // Arms the tip to show after the show delay; an empty text shows nothing.
    void ShowDelayed(CWnd* target, const QoString& text);
    // The same, shown at once.
    void ShowNow(CWnd* target, const QoString& text);
    // Without force nothing happens while the pointer stays where it was last seen; otherwise the
    // text, target and the options below are forgotten and a shown tip goes.
    void Hide(bool forced);

    // Options for the next showing; cleared whenever the tip hides.
    void SetTitle(int titleIcon, const QoString& title);
    void SetFont(CFont* font) { m_font = font; }
    void SetBackgroundColour(COLORREF colour);
    void SetTextColour(COLORREF colour);

    // Whether the screen point lies inside the shown tip.
    bool ContainsScreenPoint(POINT screen) const;
    const QoString& GetText() const { return m_text; }
    const QoString& GetTitle() const { return m_title; }
    CWnd* GetOwner() const { return m_target; }
    // Layer: the tip's toolkit window, null while there is none.
    wxWindow* QoGetTipWindow() const;

    bool balloon = false;
    bool linksEnabled = false;
    int initialDelay = 500;
    // Milliseconds after which a shown tip hides itself; -1 never.
    int autoHide = -1;
    bool visible = false;

    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    // The first href="..." of the text opens: unchanged when it holds "http://", else relative to
    // the program's web site. The tip hides in any case.
    void OnLinkClick();
    // The link target of a text, empty when it has none.
    static QoString LinkTarget(const QoString& text);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

private:
    void Request(CWnd* target, const QoString& text, bool now);
    void HideForced() { Hide(true); }
    void Show();
    void StartTimer(UINT_PTR id, int elapse);
    void StopTimer(UINT_PTR id);
    // Runs the call once the current event is over, while this object lives.
    void Later(void (QoDragOverToolTip::*call)());

    CFont* m_font = nullptr;
    bool m_setBackground = false;
    bool m_setTextColour = false;
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_textColour = RGB(0, 0, 0);
    bool m_setTitle = false;
    int m_titleIcon = 0;
    QoString m_title;
    CWnd* m_target = nullptr;
    POINT m_lastCursor{0, 0};
    QoString m_text;
    // The text the tool shows, kept while it does.
    std::u16string m_toolText;
    std::unique_ptr<wxTimer> m_showTimer;
    std::unique_ptr<wxTimer> m_hideTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
