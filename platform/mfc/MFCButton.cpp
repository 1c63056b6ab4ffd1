/*
 * Shows an icon as a borderless bitmap button of fixed size. SetImage stores a copy of the icon,
 * and ShowImage turns that copy into an alpha bitmap for the native control if there is one.
 * Clicks travel from the native button through a weak token back to the object's QoClick.
 */
#include "platform/mfc/MFCButton.h"

#include <wx/bmpbuttn.h>
#include <wx/image.h>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/IconHandle.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CMFCButton, CButton)

CMFCButton::~CMFCButton()
{
    if (m_icon != nullptr)
        DestroyIcon(m_icon);
}

wxWindow* CMFCButton::MakeNative(wxWindow* host)
{
    // A fully transparent placeholder, which gives the button its size before a picture is set.
    wxImage blank(QO_MFC_IMAGE_BUTTON_SIZE, QO_MFC_IMAGE_BUTTON_SIZE);
    blank.InitAlpha();
    for (int y = 0; y < blank.GetHeight(); ++y)
        for (int x = 0; x < blank.GetWidth(); ++x)
            blank.SetAlpha(x, y, 0);
    auto* button = new wxBitmapButton(host, wxID_ANY, wxBitmap(blank), wxDefaultPosition, wxDefaultSize,
                                      wxBORDER_NONE | wxBU_EXACTFIT);
    // The handler can outlast the object; an expired or emptied token then makes the click do
    // nothing.
    std::weak_ptr<QoNativeControl*> token = Token();
    button->Bind(wxEVT_BUTTON,
                 [token](wxCommandEvent&)
                 {
                     if (auto self = token.lock(); self && *self)
                         static_cast<CMFCButton*>(*self)->QoClick();
                 });
    return button;
}

void CMFCButton::SetImage(HICON icon, bool autoDestroy)
{
    (void)autoDestroy; // the button keeps a copy of its own either way
    if (m_icon != nullptr)
        DestroyIcon(m_icon);
    // The copy is what the destructor frees; the caller's handle is left alone.
    m_icon = icon != nullptr ? CopyIcon(icon) : nullptr;
    m_hasImage = m_icon != nullptr;
    ShowImage();
}

void CMFCButton::ShowImage()
{
    auto* button = dynamic_cast<wxBitmapButton*>(m_native);
    if (button == nullptr || m_icon == nullptr || !m_icon->color.IsOk())
        return;
    // Transparent where the mask is white, scaled to the button's picture size.
    wxImage picture = m_icon->color.Copy();
    // Starts opaque; white mask pixels are cleared below, and pixels outside the mask stay opaque.
    picture.InitAlpha();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (m_icon->mask.IsOk() && x < m_icon->mask.GetWidth() && y < m_icon->mask.GetHeight() &&
                m_icon->mask.GetRed(x, y) >= 128)
                picture.SetAlpha(x, y, 0);
    // Scaled after the alpha is set, so picture and transparency shrink together.
    if (picture.GetWidth() != QO_MFC_IMAGE_BUTTON_SIZE || picture.GetHeight() != QO_MFC_IMAGE_BUTTON_SIZE)
        picture.Rescale(QO_MFC_IMAGE_BUTTON_SIZE, QO_MFC_IMAGE_BUTTON_SIZE, wxIMAGE_QUALITY_HIGH);
    button->SetBitmap(wxBitmap(picture));
}

void CMFCButton::SetTooltip(LPCWSTR text)
{
    // Null counts as empty text, which removes the tooltip. The text is kept even without a native
    // control.
    m_tooltip = text != nullptr ? text : u"";
    if (m_native != nullptr)
    {
        if (m_tooltip.empty())
            m_native->UnsetToolTip();
        else
            m_native->SetToolTip(QoWxString(m_tooltip.c_str()));
    }
}

void CMFCButton::SizeToContent()
{
    SetWindowPos(nullptr, 0, 0, QO_MFC_IMAGE_BUTTON_SIZE, QO_MFC_IMAGE_BUTTON_SIZE,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
