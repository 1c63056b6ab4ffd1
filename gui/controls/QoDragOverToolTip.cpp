#include "gui/controls/QoDragOverToolTip.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <wx/dcclient.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "platform/mfc/GdiObjects.h"

// The tip's window: a popup that never takes the focus, drawing its title and text itself.
class QoDragOverToolTipPopup
{
public:
    QoDragOverToolTipPopup()
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTimer(); });
    }
    ~QoDragOverToolTipPopup()
    {
        timer.Stop();
        if (window)
            window->Destroy();
    }

    void Show(wxWindow* parent, const wxPoint& at, const wxString& title, const wxString& text)
    {
        if (!window || window->GetParent() != parent)
        {
            if (window)
                window->Destroy();
            window = new wxPopupWindow(parent, wxBORDER_SIMPLE);
            window->SetBackgroundStyle(wxBG_STYLE_PAINT);
            // The toolkit may paint the window after this object is gone: the paint asks first.
            window->Bind(wxEVT_PAINT,
                         [this, alive = std::weak_ptr<bool>(alive)](wxPaintEvent& event)
                         {
                             if (alive.expired())
                             {
                                 wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
                                 return;
                             }
                             Paint();
                         });
        }
        this->title = title;
        this->text = text;
        wxClientDC measure(window);
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        wxFont bold = font.Bold();
        wxSize size;
        if (!title.empty())
        {
            measure.SetFont(bold);
            wxSize t = measure.GetMultiLineTextExtent(title);
            size.x = t.x;
            size.y = t.y + 2;
        }
        measure.SetFont(font);
        wxSize t = measure.GetMultiLineTextExtent(text);
        size.x = std::max(size.x, t.x) + 8;
        size.y += t.y + 6;
        window->SetSize(at.x, at.y, size.x, size.y);
        window->Show();
        window->Refresh();
    }

    void Hide()
    {
        if (window)
            window->Hide();
    }

    void Paint()
    {
        wxPaintDC dc(window);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
        dc.Clear();
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        int y = 3;
        if (!title.empty())
        {
            dc.SetFont(font.Bold());
            dc.DrawText(title, 4, y);
            y += dc.GetMultiLineTextExtent(title).y + 2;
        }
        dc.SetFont(font);
        dc.DrawText(text, 4, y);
    }

    // The owner's window takes the tip with it when it goes.
    wxWeakRef<wxPopupWindow> window;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    wxTimer timer;
    std::function<void()> onTimer;
    wxString title;
    wxString text;
};

QoDragOverToolTip::QoDragOverToolTip() = default;

QoDragOverToolTip::~QoDragOverToolTip() = default;

void QoDragOverToolTip::Hide(bool force)
{
    if (!force)
    {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        if (visible && cursor.x == m_shownAt.x && cursor.y == m_shownAt.y)
            return;
    }
    m_text.Clear();
    if (m_popup)
        m_popup->timer.Stop();
    if (visible)
    {
        if (m_popup)
            m_popup->Hide();
        visible = false;
        if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr)
            m_owner->Invalidate(FALSE);
    }
    m_owner = nullptr;
    m_title.Clear();
    m_titled = false;
    m_titleIcon = 0;
}

void QoDragOverToolTip::ShowFor(CWnd* owner, const QoString& text)
{
    Request(owner, text, false);
}

void QoDragOverToolTip::ShowForNow(CWnd* owner, const QoString& text)
{
    Request(owner, text, true);
}

void QoDragOverToolTip::SetTitle(int titleIcon, const QoString& title)
{
    m_titled = true;
    m_titleIcon = titleIcon;
    m_title = title;
}

void QoDragOverToolTip::Request(CWnd* owner, const QoString& text, bool now)
{
    m_owner = owner;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    const bool moved = cursor.x != m_shownAt.x || cursor.y != m_shownAt.y;
    if (visible && (!(text == m_text) || moved))
    {
        m_popup->Hide();
        visible = false;
    }
    m_text = text;
    if (text.IsEmpty() || owner == nullptr || owner->GetSafeHwnd() == nullptr)
        return;
    if (!m_popup)
        m_popup = std::make_unique<QoDragOverToolTipPopup>();
    m_popup->onTimer = [this]
    {
        m_popup->timer.Stop();
        ShowNow();
    };
    m_popup->timer.Stop();
    if (now || initialDelay <= 0)
        ShowNow();
    else
        m_popup->timer.StartOnce(initialDelay);
}

void QoDragOverToolTip::ShowNow()
{
    if (m_owner == nullptr || m_owner->GetSafeHwnd() == nullptr || m_text.IsEmpty())
        return;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    m_shownAt = cursor;
    const wxString title = m_titled ? QoWxString(m_title.c_str()) : wxString();
    // Below the pointer, clear of the cursor's picture.
    m_popup->Show(m_owner->QoGetWxWindow(), wxPoint(cursor.x, cursor.y + 20), title,
                  QoWxString(m_text.c_str()));
    visible = true;
}

bool QoDragOverToolTip::ContainsScreenPoint(POINT screen) const
{
    if (!visible || !m_popup || !m_popup->window)
        return false;
    return m_popup->window->GetScreenRect().Contains(wxPoint(screen.x, screen.y));
}

wxWindow* QoDragOverToolTip::QoGetTipWindow() const
{
    return m_popup ? m_popup->window.get() : nullptr;
}
