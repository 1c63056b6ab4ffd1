#pragma once

// A text tip shown near the mouse pointer for a window (a tab of the view chooser, a grid cell):
// after a delay, or at once; with a bold title line when one is set; hidden again when the owner
// asks, unless the pointer has not moved since the tip was shown.

#include <memory>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Wnd.h"

class QoDragOverToolTipPopup;

class QoDragOverToolTip
{
public:
    // The timer that shows a tip after its delay.
    static constexpr UINT_PTR kShowTimer = 667;

    QoDragOverToolTip();
    QoDragOverToolTip(const QoDragOverToolTip&) = delete;
    QoDragOverToolTip& operator=(const QoDragOverToolTip&) = delete;
    ~QoDragOverToolTip();

    // Without force nothing happens while the pointer stays where the tip was shown; otherwise the
    // text, title and owner are forgotten and a shown tip is hidden.
    void Hide(bool force);
    // Shows the text for the owner after the initial delay; an empty text shows nothing.
    void ShowFor(CWnd* owner, const QoString& text);
    // The same, shown at once.
    void ShowForNow(CWnd* owner, const QoString& text);
    // The next tip gets a title line (icon kind 0 = none).
    void SetTitle(int titleIcon, const QoString& title);

    // Whether the screen point lies inside the shown tip.
    bool ContainsScreenPoint(POINT screen) const;
    const QoString& GetText() const { return m_text; }
    const QoString& GetTitle() const { return m_title; }
    CWnd* GetOwner() const { return m_owner; }
    // Layer: the tip's toolkit window, null before the first tip.
    wxWindow* QoGetTipWindow() const;

    bool balloon = false;
    bool linksEnabled = false;
    int initialDelay = 500;
    bool visible = false;

private:
    void Request(CWnd* owner, const QoString& text, bool now);
    void ShowNow();

    CWnd* m_owner = nullptr;
    QoString m_text;
    QoString m_title;
    int m_titleIcon = 0;
    bool m_titled = false;
    POINT m_shownAt{0, 0};
    std::unique_ptr<QoDragOverToolTipPopup> m_popup;
};
