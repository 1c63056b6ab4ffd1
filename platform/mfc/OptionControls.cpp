/*
 * Wraps a toolkit slider, colour dialog and button as controls that keep their own state and
 * report through window messages. Values live in the controls' fields, so they can be set before
 * the native widget exists, and a show method copies them to the widget. User input goes the
 * opposite way: a toolkit event updates the field first and then notifies the parent. Since a
 * parent's handler may destroy the control, callbacks and multi-step notifications hold a weak
 * token and check it before touching the control again. The Qo methods for steps, drags and
 * choices send the same notifications without the pointer.
 */
#include "platform/mfc/OptionControls.h"

#include <algorithm>
#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include <gtk/gtk.h>

namespace
{
wxColour ToWx(COLORREF color)
{
    return wxColour(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromWx(const wxColour& colour)
{
    return RGB(colour.Red(), colour.Green(), colour.Blue());
}

// Draws a bitmap filled with the colour inside a grey border, used on the button and in its
// palette.
wxBitmap Swatch(COLORREF color, int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(wxBrush(ToWx(color)));
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.DrawRectangle(0, 0, width, height);
    // The bitmap has to be released from the drawing context before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// One answer for the whole process: while it is set, every CColorDialog::DoModal calls it and
// shows no dialog.
CColorDialog::Answer& ColorAnswer()
{
    static CColorDialog::Answer answer;
    return answer;
}

// Four rows of ten: the greys, the full colours, and their lighter and darker shades.
std::vector<COLORREF> StandardPalette()
{
    return {
        RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
        RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
        RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
        RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
        RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
        RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
        RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
        RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255)};
}
} // namespace

// --- slider ---

IMPLEMENT_DYNAMIC(CSliderCtrl, QoNativeControl)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"msctls_trackbar32", u"", style, rect, parent, id);
}

// Builds the toolkit slider from the fields as they stand, so a range or position set earlier
// takes effect here.
wxWindow* CSliderCtrl::MakeNative(wxWindow* host)
{
    long style = (GetStyle() & TBS_VERT) != 0 ? wxSL_VERTICAL : wxSL_HORIZONTAL;
    auto* slider = new wxSlider(host, wxID_ANY, m_pos, m_min, std::max(m_min + 1, m_max), wxDefaultPosition,
                                wxDefaultSize, style);
    // The theme's scale wants more height than a dialog's slider line has; a smaller knob and no
    // padding let it show in the line.
    static GtkCssProvider* const compact = []
    {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider,
                                        "scale { padding: 0px; min-height: 0px; min-width: 0px; }"
                                        "scale trough { margin: 0px; }"
                                        "scale slider { min-width: 12px; min-height: 12px; margin: -5px; }",
                                        -1, nullptr);
        return provider;
    }();
    if (auto* widget = static_cast<GtkWidget*>(slider->GetHandle()))
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(compact),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The toolkit's callback can outlive the control, so it holds the weak token and not a plain
    // this.
    std::weak_ptr<QoNativeControl*> token = Token();
    QoBindScrollCodes(slider,
                      [token](UINT code, int position)
                      {
                          if (auto self = token.lock(); self && *self)
                              static_cast<CSliderCtrl*>(*self)->Moved(code, position);
                      });
    return slider;
}

// Copies range, position and step sizes to the native slider. Without one it does nothing; the
// fields keep the values.
void CSliderCtrl::Show()
{
    auto* slider = dynamic_cast<wxSlider*>(m_native);
    if (slider == nullptr)
        return;
    // The toolkit wants a range of at least one step.
    slider->SetRange(m_min, std::max(m_min + 1, m_max));
    slider->SetValue(m_pos);
    slider->SetLineSize(m_line);
    slider->SetPageSize(m_page);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    (void)redraw;
    m_min = minimum;
    // A maximum below the minimum is raised to it: SetRange(10, 3) gives 10..10 and position 10.
    // This must come before the clamp, which needs ordered bounds.
    m_max = std::max(minimum, maximum);
    m_pos = std::clamp(m_pos, m_min, m_max);
    Show();
}

// Moves the slider from code. The parent is not notified; that is left to Moved.
void CSliderCtrl::SetPos(int position)
{
    m_pos = std::clamp(position, m_min, m_max);
    Show();
}

int CSliderCtrl::SetLineSize(int size)
{
    // A step is at least 1, so a size of 0 cannot make the line codes stand still. The former size
    // is returned.
    int old = std::exchange(m_line, std::max(1, size));
    Show();
    return old;
}

int CSliderCtrl::SetPageSize(int size)
{
    int old = std::exchange(m_page, std::max(1, size));
    Show();
    return old;
}

// Stores the position before sending, so the parent's handler already finds the new value in the
// control. The handler may destroy the control, so callers check their token before using it
// again.
void CSliderCtrl::Moved(UINT code, int position)
{
    m_pos = std::clamp(position, m_min, m_max);
    CWnd* parent = GetParent();
    if (parent == nullptr)
        return;
    // The slider's handle in the last parameter tells the parent which slider moved. The position
    // shares the first one with the code and has 16 bits there, so -1 arrives as 0xFFFF.
    parent->SendMessage((GetStyle() & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL,
                        MAKEWPARAM(code, unsigned(m_pos)), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Acts as one key or trough step: moves, reports the code, then reports the end of scrolling. With
// range 0..100, position 95 and page 10, SB_PAGEDOWN aims at 105, SetPos clamps it to 100, and
// both messages carry 100.
void CSliderCtrl::QoStep(UINT code)
{
    if (!IsWindowEnabled())
        return;
    int target = m_pos;
    switch (code)
    {
    case SB_LINEUP:
        target -= m_line;
        break;
    case SB_LINEDOWN:
        target += m_line;
        break;
    case SB_PAGEUP:
        target -= m_page;
        break;
    case SB_PAGEDOWN:
        target += m_page;
        break;
    case SB_TOP:
        target = m_min;
        break;
    case SB_BOTTOM:
        target = m_max;
        break;
    // Other codes leave the position as it is but are still reported.
    default:
        break;
    }
    SetPos(target);
    // Taken before the first message, as the control may be gone when Moved returns.
    std::weak_ptr<QoNativeControl*> token = Token();
    Moved(code, m_pos);
    if (auto self = token.lock(); self && *self)
        Moved(SB_ENDSCROLL, m_pos);
}

// Acts as a whole drag of the knob: the parent gets the tracking message, the final position and
// the end of scrolling, in that order. The sequence stops as soon as a handler has destroyed the
// control.
void CSliderCtrl::QoDrag(int position)
{
    if (!IsWindowEnabled())
        return;
    SetPos(position);
    std::weak_ptr<QoNativeControl*> token = Token();
    Moved(SB_THUMBTRACK, m_pos);
    if (auto self = token.lock(); !self || !*self)
        return;
    Moved(SB_THUMBPOSITION, m_pos);
    if (auto self = token.lock(); self && *self)
        Moved(SB_ENDSCROLL, m_pos);
}

// --- colour dialog ---

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent)
{
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
}

// The answer stays in force for later dialogs until another one is set.
void CColorDialog::QoSetAnswer(Answer answer)
{
    ColorAnswer() = std::move(answer);
}

// Returns IDOK with the chosen colour in m_cc.rgbResult. On any other result the initial colour
// stays there, so a cancelled dialog changes nothing.
INT_PTR CColorDialog::DoModal()
{
    if (ColorAnswer())
    {
        // The answer works on a copy that starts as the current colour; its change is taken over
        // only together with IDOK.
        COLORREF color = m_cc.rgbResult;
        INT_PTR result = ColorAnswer()(color);
        if (result == IDOK)
            m_cc.rgbResult = color;
        return result;
    }
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(ToWx(m_cc.rgbResult));
    wxWindow* owner = m_parent != nullptr ? m_parent->QoGetWxWindow() : wxTheApp->GetTopWindow();
    wxColourDialog dialog(owner, &data);
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    m_cc.rgbResult = FromWx(dialog.GetColourData().GetColour());
    return IDOK;
}

// --- colour button ---

IMPLEMENT_DYNAMIC(CMFCColorButton, CButton)

CMFCColorButton::CMFCColorButton() : m_palette(StandardPalette()) {}

CMFCColorButton::~CMFCColorButton() = default;

wxWindow* CMFCColorButton::MakeNative(wxWindow* host)
{
    auto* button =
        new wxButton(host, wxID_ANY, wxString(" "), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    std::weak_ptr<QoNativeControl*> token = Token();
    button->Bind(wxEVT_BUTTON,
                 [token](wxCommandEvent&)
                 {
                     if (auto self = token.lock(); self && *self)
                         static_cast<CMFCColorButton*>(*self)->PopUp();
                 });
    // ShowColor finds the button through m_native, so the field must be set first or the button
    // would start without its swatch.
    m_native = button;
    ShowColor();
    return button;
}

void CMFCColorButton::ShowColor()
{
    auto* button = dynamic_cast<wxButton*>(m_native);
    if (button == nullptr)
        return;
    // The swatch follows the size of the button's host, less room for the button's frame: a host
    // of 60 x 20 gives 44 x 8, and a tiny one of 10 x 10 gets the minimum of 8 x 6.
    wxSize size = button->GetParent() != nullptr ? button->GetParent()->GetClientSize() : wxSize(60, 20);
    int width = std::max(8, size.x - 16);
    int height = std::max(6, size.y - 12);
    // COLORREF(-1) stands for the automatic choice. It cannot collide with a real colour, because
    // RGB leaves the top byte 0.
    COLORREF shown = m_color == COLORREF(-1) ? m_automatic : m_color;
    button->SetBitmap(Swatch(shown, width, height));
    button->SetLabel(wxString());
}

// Sets the colour from code without a notification; QoChoose adds BN_CLICKED for a user's choice.
void CMFCColorButton::SetColor(COLORREF color)
{
    m_color = color;
    ShowColor();
}

void CMFCColorButton::EnableAutomaticButton(LPCWSTR label, COLORREF automatic, BOOL enable)
{
    m_automatic = automatic;
    m_automaticLabel = enable && label != nullptr ? label : u"";
    // The automatic colour may be the one on show, so the swatch is drawn again.
    ShowColor();
}

void CMFCColorButton::EnableOtherButton(LPCWSTR label, BOOL altColorDialog, BOOL enable)
{
    (void)altColorDialog;
    m_otherLabel = enable && label != nullptr ? label : u"";
}

// The colour is stored before the parent hears BN_CLICKED, so its handler reads the new one. A
// disabled button ignores the choice.
void CMFCColorButton::QoChoose(COLORREF color)
{
    if (!IsWindowEnabled())
        return;
    SetColor(color);
    Notify(BN_CLICKED);
}

void CMFCColorButton::QoChooseAutomatic()
{
    if (!IsWindowEnabled() || m_automaticLabel.empty())
        return;
    // Stores the marker and not the automatic colour itself, so a later change of that colour
    // shows on the button too.
    SetColor(COLORREF(-1));
    Notify(BN_CLICKED);
}

void CMFCColorButton::QoChooseOther()
{
    if (!IsWindowEnabled())
        return;
    // The dialog starts from the colour on show: the marker for automatic is replaced by the
    // actual colour, as it is no colour to edit.
    CColorDialog dialog(m_color == COLORREF(-1) ? m_automatic : m_color, CC_FULLOPEN, GetParent());
    if (dialog.DoModal() != IDOK)
        return;
    QoChoose(dialog.GetColor());
}

void CMFCColorButton::QoClick()
{
    PopUp();
}

// Shows the palette as a modal dialog under the button and applies the choice after it has closed.
// The buttons only record what was chosen, so the parent's handler and the colour dialog do not
// run inside the palette's own event loop.
void CMFCColorButton::PopUp()
{
    if (!IsWindowEnabled() || m_native == nullptr)
        return;
    wxWindow* owner = wxGetTopLevelParent(m_native);
    wxDialog palette(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // 0: palette colour by index + 1, -1 automatic, -2 other.
    int chosen = 0;
    if (!m_automaticLabel.empty())
    {
        auto* automatic = new wxButton(&palette, wxID_ANY, QoWxString(m_automaticLabel.c_str()));
        automatic->SetBitmap(Swatch(m_automatic, 12, 12));
        // The handlers capture locals by reference, which holds because ShowModal returns before
        // those locals go out of scope.
        automatic->Bind(wxEVT_BUTTON,
                        [&](wxCommandEvent&)
                        {
                            chosen = -1;
                            palette.EndModal(wxID_OK);
                        });
        sizer->Add(automatic, 0, wxEXPAND | wxALL, 3);
    }
    auto* grid = new wxGridSizer(m_columns, 2, 2);
    for (size_t i = 0; i < m_palette.size(); ++i)
    {
        auto* cell = new wxBitmapButton(&palette, wxID_ANY, Swatch(m_palette[i], 14, 14), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
        // Captured by value, as the loop variable has moved on by the time of a click. The third
        // cell stores 3 and later picks m_palette[2].
        int index = int(i) + 1;
        cell->Bind(wxEVT_BUTTON,
                   [&, index](wxCommandEvent&)
                   {
                       chosen = index;
                       palette.EndModal(wxID_OK);
                   });
        grid->Add(cell);
    }
    sizer->Add(grid, 0, wxALL, 3);
    if (!m_otherLabel.empty())
    {
        auto* other = new wxButton(&palette, wxID_ANY, QoWxString(m_otherLabel.c_str()));
        other->Bind(wxEVT_BUTTON,
                    [&](wxCommandEvent&)
                    {
                        chosen = -2;
                        palette.EndModal(wxID_OK);
                    });
        sizer->Add(other, 0, wxEXPAND | wxALL, 3);
    }
    // Escape closes the palette without a choice. Other keys are skipped on, or the dialog's
    // buttons would not get them.
    palette.Bind(wxEVT_CHAR_HOOK,
                 [&](wxKeyEvent& event)
                 {
                     if (event.GetKeyCode() == WXK_ESCAPE)
                         palette.EndModal(wxID_CANCEL);
                     else
                         event.Skip();
                 });
    palette.SetSizerAndFit(sizer);
    // The point at the button's left edge and full height, in screen coordinates, puts the palette
    // directly below it.
    wxPoint below = m_native->ClientToScreen(wxPoint(0, m_native->GetSize().y));
    palette.Move(below);
    std::weak_ptr<QoNativeControl*> token = Token();
    if (palette.ShowModal() != wxID_OK)
        return;
    // The control may have been destroyed while the palette was open; its members must not be used
    // then.
    if (auto self = token.lock(); !self || !*self)
        return;
    if (chosen == -1)
        QoChooseAutomatic();
    else if (chosen == -2)
        QoChooseOther();
    else if (chosen > 0)
        QoChoose(m_palette[size_t(chosen - 1)]);
}
