#include "platform/mfc/DialogControls.h"
#include "platform/mfc/OptionControls.h"
#include "platform/mfc/PopupFrames.h"

#include <algorithm>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/gauge.h>
#include <wx/graphics.h>
#include <wx/headerctrl.h>
#include <wx/listbox.h>
#include <wx/nativewin.h>
#include <wx/notebook.h>
#include <wx/popupwin.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/GdiObjects.h"

IMPLEMENT_DYNAMIC(QoNativeControl, CWnd)
IMPLEMENT_DYNAMIC(CButton, QoNativeControl)
IMPLEMENT_DYNAMIC(CStatic, QoNativeControl)
IMPLEMENT_DYNAMIC(CEdit, QoNativeControl)
IMPLEMENT_DYNAMIC(CComboBox, QoNativeControl)
IMPLEMENT_DYNAMIC(CListBox, QoNativeControl)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, QoNativeControl)
IMPLEMENT_DYNAMIC(CTabCtrl, QoNativeControl)
IMPLEMENT_DYNAMIC(CProgressCtrl, QoNativeControl)
IMPLEMENT_DYNAMIC(CHeaderCtrl, QoNativeControl)

namespace
{
char16_t Fold(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix, bool whole)
{
    if (text.size() < prefix.size() || (whole && text.size() != prefix.size()))
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    return true;
}

// Searches after the index and wraps around, as the system's list controls do.
int FindItem(const std::vector<std::u16string>& items, int after, const char16_t* text, bool whole)
{
    if (text == nullptr || items.empty())
        return -1;
    const std::u16string wanted(text);
    const int count = int(items.size());
    int start = after < 0 || after >= count ? 0 : after + 1;
    for (int k = 0; k < count; ++k)
    {
        int i = (start + k) % count;
        if (StartsWithNoCase(items[size_t(i)], wanted, whole))
            return i;
    }
    return -1;
}

// A sorted control inserts by the text; the index the item went to.
int SortedIndex(const std::vector<std::u16string>& items, const std::u16string& text)
{
    auto less = [](const std::u16string& a, const std::u16string& b)
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (Fold(a[i]) != Fold(b[i]))
                return Fold(a[i]) < Fold(b[i]);
        return a.size() < b.size();
    };
    return int(std::upper_bound(items.begin(), items.end(), text, less) - items.begin());
}

wxString Wx(const std::u16string& text)
{
    return QoWxString(text.c_str(), (long long)text.size());
}

// The '&' of a mnemonic is shown by the toolkit as its own mnemonic mark.
wxString WxLabel(const std::u16string& text)
{
    return Wx(text);
}
} // namespace

// --- base ---

namespace
{
// The window that controls deleted inside their own events wait in: a pop-up that is never shown,
// made once. Nothing in it is realized, so a control moved there is taken off the screen's windows
// without being built again for another one.
wxWindow* ParkingWindow()
{
    static wxWeakRef<wxWindow> parking;
    if (!parking && wxTheApp != nullptr)
        parking = new wxPopupWindow(nullptr, wxBORDER_NONE);
    return parking.get();
}

// Takes back a multi-line edit field's toolkit control whose window goes, for the next such field
// (defined with the edit field). In place, the control stays hidden in its window, which is kept.
bool KeepEditField(wxWindow* native, bool inPlace = false);
// Nothing a toolkit edit field does reaches the control it served any more.
void ForgetEditFieldOwner(wxWindow* native);
// A hidden multi-line field's scroll bars held from following its adjustments, or let go.
void HoldFieldBars(wxWindow* native, bool hold);

// The control a control's window hands the focus on to.
struct FocusForward : wxClientData
{
    std::weak_ptr<QoNativeControl*> control;
};
} // namespace

QoNativeControl::QoNativeControl() : m_token(std::make_shared<QoNativeControl*>(this)) {}

QoNativeControl::~QoNativeControl()
{
    // A control deleted with its window still there goes the way DestroyWindow takes, which the
    // base's destructor can no longer reach: one deleted inside its own toolkit event is parked.
    *m_token = nullptr;
    if (m_hWnd != nullptr)
        QoNativeControl::DestroyWindow();
}

BOOL QoNativeControl::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                               const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    // Controls are always children.
    if (!CWnd::CreateEx(exStyle, className, windowName, style | WS_CHILD, rect, parent, id, param))
        return FALSE;
    wxWindow* host = QoGetWxWindow();
    m_native = MakeNative(host);
    if (m_native == nullptr)
    {
        DestroyWindow();
        return FALSE;
    }
    if (parent->QoGetWxWindow() != nullptr)
        m_native->SetFont(parent->QoGetWxWindow()->GetFont());
    m_native->SetSize(host->GetClientSize());
    if ((style & WS_DISABLED) != 0)
        m_native->Enable(false);
    // Focus given to the window goes on to the control inside it: the control the window serves now,
    // as a kept window that serves again is already bound.
    if (auto* forward = dynamic_cast<FocusForward*>(host->GetClientObject()))
        forward->control = m_token;
    else
    {
        forward = new FocusForward;
        forward->control = m_token;
        host->SetClientObject(forward);
        host->Bind(wxEVT_SET_FOCUS,
                   [host](wxFocusEvent& event)
                   {
                       event.Skip();
                       auto* forward = dynamic_cast<FocusForward*>(host->GetClientObject());
                       if (auto self = forward != nullptr ? forward->control.lock() : nullptr;
                           self && *self && (*self)->m_native != nullptr)
                           (*self)->m_native->SetFocus();
                   });
    }
    ShowText(QoGetWindowText());
    return TRUE;
}

BOOL QoNativeControl::DestroyWindow()
{
    // The toolkit control goes first, so that nothing it does while dying reaches this object.
    if (wxWindow* native = std::exchange(m_native, nullptr))
    {
        if (QoKeepsWindowOnDestroy(*this))
        {
            // The window stays, and a field that can serve again stays hidden in it, even while the
            // toolkit is inside one of its events: nothing is pulled from under that event.
            ForgetEditFieldOwner(native);
            native->Hide();
            HoldFieldBars(native, true);
            wxWeakRef<wxWindow> kept(native);
            if (m_nativeBusy == 0)
            {
                if (!KeepEditField(native, true))
                    native->Destroy();
            }
            else if (wxTheApp != nullptr)
                wxTheApp->CallAfter(
                    [kept]
                    {
                        if (kept && !KeepEditField(kept.get(), true))
                            kept->Destroy();
                    });
        }
        else if (m_nativeBusy > 0)
        {
            // The toolkit is still inside one of the control's events: deleting it now would pull
            // the control from under that event. It waits, hidden, in a window that is never shown,
            // so that the toolkit does not make its parts again for a window on the screen.
            ForgetEditFieldOwner(native);
            native->Hide();
            if (wxWindow* parking = ParkingWindow())
                native->Reparent(parking);
            else if (wxWindow* top = wxGetTopLevelParent(native); top != nullptr && top != native)
                native->Reparent(top);
            wxWeakRef<wxWindow> parked(native);
            if (wxTheApp != nullptr)
                wxTheApp->CallAfter(
                    [parked]
                    {
                        if (parked && !KeepEditField(parked.get()))
                            parked->Destroy();
                    });
        }
        else if (!KeepEditField(native))
            native->Destroy();
    }
    return CWnd::DestroyWindow();
}

int QoNativeControl::QoGetNativeHeight() const
{
    return m_native != nullptr ? m_native->GetBestSize().y : 0;
}

LRESULT QoNativeControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        if (m_native != nullptr)
            m_native->SetSize(0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_SETTEXT:
        if (!m_takingText && m_native != nullptr)
            ShowText(reinterpret_cast<const char16_t*>(lParam));
        return TRUE;
    case WM_ENABLE:
        if (m_native != nullptr)
            m_native->Enable(wParam != 0);
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    {
        LRESULT result = 0;
        QoPaintDialogFace(this, message, wParam, result);
        return result;
    }
    case WM_COMMAND:
        // Notifications travel from a control to its parent, not through it.
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void QoNativeControl::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void QoNativeControl::TakeText(const std::u16string& text)
{
    m_takingText = true;
    SetWindowText(text.c_str());
    m_takingText = false;
}

// --- button ---

BOOL CButton::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"Button", caption, style, rect, parent, id);
}

wxWindow* CButton::MakeNative(wxWindow* host)
{
    std::weak_ptr<QoNativeControl*> token = Token();
    auto clicked = [token](wxCommandEvent&)
    {
        if (auto self = token.lock(); self && *self)
            static_cast<CButton*>(*self)->Clicked();
    };
    switch (GetButtonStyle())
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    {
        bool three = GetButtonStyle() == BS_3STATE || GetButtonStyle() == BS_AUTO3STATE;
        auto* box = new wxCheckBox(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   three ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE);
        box->Bind(wxEVT_CHECKBOX, clicked);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    {
        // Groups are the dialog's (WS_GROUP in template order), not the toolkit's: each button has
        // a toolkit group of its own with a hidden partner that is checked while it is not.
        auto* off =
            new wxRadioButton(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        off->Hide();
        m_offRadio = off;
        auto* radio = new wxRadioButton(host, wxID_ANY, wxString());
        off->SetValue(true);
        radio->Bind(wxEVT_RADIOBUTTON, clicked);
        return radio;
    }
    case BS_GROUPBOX:
        return new wxStaticBox(host, wxID_ANY, wxString());
    default:
    {
        // A box smaller than the toolkit's padding around a label (a one-character button) would
        // show no label at all: such a button gets no padding and its label fills the box. The
        // theme's padding and border take some 34 pixels of the width. The toolkit keeps a button
        // made without a label padded: it starts with a blank one until the window text is shown.
        // Made with its window text where it has one, the toolkit makes its label once instead of a
        // blank one first and then the label in its place.
        constexpr int smallButtonWidth = 40;
        const wxSize box = host->GetClientSize();
        const bool small = box.x < smallButtonWidth;
        const std::u16string text = QoGetWindowText();
        // Made at the size of its window, which it is given next anyway: made at the default size,
        // the toolkit would ask the theme for the button's natural size first, for a font that is
        // replaced at once. The size it is made with would be its minimum: it keeps none.
        const bool sized = box.x > 0 && box.y > 0;
        auto* button =
            new wxButton(host, wxID_ANY, small && text.empty() ? wxString(" ") : WxLabel(text),
                         wxDefaultPosition, sized ? box : wxDefaultSize, small ? wxBU_EXACTFIT : 0);
        if (sized)
            button->SetMinSize(wxDefaultSize);
        button->Bind(wxEVT_BUTTON, clicked);
        return button;
    }
    }
}

void CButton::ShowText(const std::u16string& text)
{
    // The toolkit makes a button's label again at every change, shown or not.
    if (m_native != nullptr && (m_native->GetLabel() != WxLabel(text) || text.empty()))
        m_native->SetLabel(WxLabel(text));
}

int CButton::GetCheck() const
{
    return m_check;
}

void CButton::SetCheck(int check)
{
    UINT type = GetButtonStyle();
    if (type != BS_3STATE && type != BS_AUTO3STATE && check == BST_INDETERMINATE)
        check = BST_CHECKED;
    m_check = std::clamp(check, BST_UNCHECKED, BST_INDETERMINATE);
    if (auto* box = dynamic_cast<wxCheckBox*>(m_native))
        box->Set3StateValue(m_check == BST_CHECKED         ? wxCHK_CHECKED
                            : m_check == BST_INDETERMINATE ? wxCHK_UNDETERMINED
                                                           : wxCHK_UNCHECKED);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(m_native))
    {
        if (m_check == BST_CHECKED)
            radio->SetValue(true);
        else if (auto* off = dynamic_cast<wxRadioButton*>(m_offRadio))
            off->SetValue(true);
    }
}

void CButton::Clicked()
{
    switch (GetButtonStyle())
    {
    case BS_AUTOCHECKBOX:
        SetCheck(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck((m_check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        if (auto* dialog = dynamic_cast<CDialog*>(GetParent()))
            for (CWnd* other : dialog->QoGetGroup(this))
                if (auto* button = dynamic_cast<CButton*>(other);
                    button != nullptr && button != this && button->GetButtonStyle() == BS_AUTORADIOBUTTON)
                    button->SetCheck(BST_UNCHECKED);
        break;
    default:
        // The toolkit changed what it shows; the state is ours until the notification says otherwise.
        SetCheck(m_check);
        break;
    }
    Notify(BN_CLICKED);
}

void CButton::QoClick()
{
    if (IsWindowEnabled())
        Clicked();
}

// --- static ---

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"Static", text, style, rect, parent, id);
}

wxWindow* CStatic::MakeNative(wxWindow* host)
{
    DWORD type = GetStyle() & SS_TYPEMASK;
    long align = type == SS_CENTER  ? wxALIGN_CENTER_HORIZONTAL
                 : type == SS_RIGHT ? wxALIGN_RIGHT
                                    : wxALIGN_LEFT;
    return new wxStaticText(host, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            align | wxST_NO_AUTORESIZE);
}

void CStatic::ShowText(const std::u16string& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(m_native))
        label->SetLabel(WxLabel(text));
}

// --- edit ---

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"Edit", u"", style, rect, parent, id);
}

namespace
{
// The widget that shows an edit field's text: the text view of a multi-line field, else the entry.
GtkWidget* EditTextWidget(wxWindow* native)
{
    GtkWidget* widget = native != nullptr ? native->GetHandle() : nullptr;
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget;
}

// A key pressed in a multi-line field may change its selection several times over: the typed
// character replaces the selected text, and the program's answer to the new text may select a
// completion. The toolkit claims the primary selection at each change, a round trip to the display
// server each time, and gives it up whenever the selection is empty for a moment. While the field
// handles keys its selection changes are held back; once the keys that came together are handled
// (nothing but idle work is left) they are told once, as the field's selection then stands. Keys
// typed faster than they are handled then cost no claim each: a selection held back was never
// claimed, so the next key's replacing it has nothing to give up.
constexpr const char* kHeldSelection = "qo-held-selection";
constexpr intptr_t kHeld = 1;
constexpr intptr_t kHeldAndChanged = 2;

void HoldSelectionChange(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer)
{
    if (g_object_get_data(G_OBJECT(buffer), kHeldSelection) == nullptr ||
        (mark != gtk_text_buffer_get_insert(buffer) && mark != gtk_text_buffer_get_selection_bound(buffer)))
        return;
    g_object_set_data(G_OBJECT(buffer), kHeldSelection, reinterpret_cast<gpointer>(kHeldAndChanged));
    g_signal_stop_emission_by_name(buffer, "mark-set");
}

gboolean ReleaseSelection(gpointer data)
{
    auto* buffer = GTK_TEXT_BUFFER(data);
    const bool changed =
        reinterpret_cast<intptr_t>(g_object_get_data(G_OBJECT(buffer), kHeldSelection)) == kHeldAndChanged;
    g_object_set_data(G_OBJECT(buffer), kHeldSelection, nullptr);
    if (changed)
    {
        GtkTextMark* insert = gtk_text_buffer_get_insert(buffer);
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, insert);
        g_signal_emit_by_name(buffer, "mark-set", &at, insert);
    }
    return G_SOURCE_REMOVE;
}

void HoldSelectionForKey(GtkWidget* widget)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    if (buffer != nullptr && g_object_get_data(G_OBJECT(buffer), kHeldSelection) == nullptr)
    {
        g_object_set_data(G_OBJECT(buffer), kHeldSelection, reinterpret_cast<gpointer>(kHeld));
        // Once no event is waiting: the handling of this key and of those queued behind it is over then.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, ReleaseSelection, g_object_ref(buffer), g_object_unref);
    }
}

// The same for a text view not yet on the screen: it has scrolled to its caret in a window of no size
// and its lines have no heights yet. The press counts from the text's beginning, where the field
// shows a new text, and each line's own layout gives its height and its characters' places.
long CharFromPointUnshown(GtkTextView* view, int x, int y)
{
    GdkRectangle visible;
    gtk_text_view_get_visible_rect(view, &visible);
    x -= visible.x;
    y -= visible.y;
    GtkTextIter line;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &line);
    for (int top = 0;;)
    {
        GdkRectangle box;
        gtk_text_view_get_iter_location(view, &line, &box);
        top += std::max(box.height, 1);
        GtkTextIter next = line;
        if (y < top || !gtk_text_iter_forward_line(&next))
            break;
        line = next;
    }
    // The first character whose middle lies right of the point; none: the line's end.
    GtkTextIter end = line;
    if (!gtk_text_iter_ends_line(&end))
        gtk_text_iter_forward_to_line_end(&end);
    int low = gtk_text_iter_get_offset(&line);
    int high = gtk_text_iter_get_offset(&end);
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        GtkTextIter at = line;
        gtk_text_iter_set_offset(&at, middle);
        GdkRectangle box;
        gtk_text_view_get_iter_location(view, &at, &box);
        if (2 * x < 2 * box.x + box.width)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The character boundary nearest a point of the control's client area, where a press there puts the
// caret: a point above or below the text counts as on its first or last line, one beside a line as at
// its start or end. The text's layout answers at once, also in a control not yet shown.
long CharFromPoint(wxTextCtrl* field, int x, int y)
{
    GtkWidget* outer = field->GetHandle();
    GtkWidget* widget = EditTextWidget(field);
    if (outer == nullptr || widget == nullptr)
        return -1;
    // A widget not yet on the screen stands at (-1, -1) with no size: it is taken as at the origin. (A
    // kept field put into a new window has lost its outer allocation, while its text view still has
    // the one of its last window.)
    const bool shown = gtk_widget_get_allocated_height(widget) > 1 && gtk_widget_get_allocated_height(outer) > 1;
    int wx = x;
    int wy = y;
    if (shown && widget != outer && !gtk_widget_translate_coordinates(outer, widget, x, y, &wx, &wy))
    {
        wx = x;
        wy = y;
    }
    if (GTK_IS_TEXT_VIEW(widget))
    {
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        int bx = 0;
        int by = 0;
        gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, wx, wy, &bx, &by);
        if (!shown)
            return CharFromPointUnshown(view, bx, by);
        GtkTextIter line;
        int lineTop = 0;
        gtk_text_view_get_line_at_y(view, &line, by, &lineTop);
        int height = 0;
        gtk_text_view_get_line_yrange(view, &line, &lineTop, &height);
        by = std::clamp(by, lineTop, lineTop + std::max(height, 1) - 1);
        GtkTextIter iter;
        int trailing = 0;
        gtk_text_view_get_iter_at_position(view, &iter, &trailing, bx, by);
        if (trailing > 0 && !gtk_text_iter_ends_line(&iter))
            gtk_text_iter_forward_chars(&iter, trailing);
        return gtk_text_iter_get_offset(&iter);
    }
    if (GTK_IS_ENTRY(widget))
    {
        GtkEntry* entry = GTK_ENTRY(widget);
        int left = 0;
        int top = 0;
        gtk_entry_get_layout_offsets(entry, &left, &top);
        PangoLayout* layout = gtk_entry_get_layout(entry);
        int index = 0;
        int trailing = 0;
        // Outside the layout the nearest position counts (the layout clamps both ways).
        pango_layout_xy_to_index(layout, (wx - left) * PANGO_SCALE, (wy - top) * PANGO_SCALE, &index,
                                 &trailing);
        const char* text = gtk_entry_get_text(entry);
        const int textIndex = gtk_entry_layout_index_to_text_index(entry, index);
        const long length = long(g_utf8_strlen(text, -1));
        return std::min(length, long(g_utf8_pointer_to_offset(text, text + textIndex)) + trailing);
    }
    return -1;
}

// The lines a field shows: a multi-line field counts its wrapped lines as laid out at its present
// width, a single-line field has one.
LRESULT EditLineCount(wxTextCtrl* field)
{
    GtkWidget* widget = EditTextWidget(field);
    if (widget == nullptr || !GTK_IS_TEXT_VIEW(widget))
        return 1;
    GtkTextView* view = GTK_TEXT_VIEW(widget);
    GtkTextIter iter;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &iter);
    LRESULT lines = 1;
    while (gtk_text_view_forward_display_line(view, &iter))
        ++lines;
    // A step onto the buffer's end counts as no step, yet after a final line break the end is the
    // start of an empty last line.
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(gtk_text_view_get_buffer(view), &end);
    if (gtk_text_iter_equal(&iter, &end) && gtk_text_iter_starts_line(&end) &&
        gtk_text_iter_get_offset(&end) > 0)
        ++lines;
    return lines;
}

void SetEditTabStop(wxTextCtrl* field, int dialogUnits)
{
    GtkWidget* widget = EditTextWidget(field);
    if (widget == nullptr || !GTK_IS_TEXT_VIEW(widget) || dialogUnits <= 0)
        return;
    const int pixels = std::max(1, dialogUnits * field->GetCharWidth() / 4);
    PangoTabArray* tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, pixels);
    gtk_text_view_set_tabs(GTK_TEXT_VIEW(widget), tabs);
    pango_tab_array_free(tabs);
}

// A multi-line field's text carries the font the field had when it was inserted, as a tag over
// the text, which wins over the style: the tags go, and later text is inserted without them. (A
// plain edit field shows one font and no styles of its own.)
void DropTextTags(wxTextCtrl* field)
{
    field->SetDefaultStyle(wxTextAttr());
    GtkWidget* widget = EditTextWidget(field);
    if (widget == nullptr || !GTK_IS_TEXT_VIEW(widget))
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_remove_all_tags(buffer, &start, &end);
}

// The margins of a new text view, which a kept one gets back.
struct TextViewLayout
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

TextViewLayout LayoutOf(GtkTextView* view)
{
    return TextViewLayout{gtk_text_view_get_left_margin(view), gtk_text_view_get_top_margin(view),
                          gtk_text_view_get_right_margin(view), gtk_text_view_get_bottom_margin(view)};
}

// Who a toolkit edit field works for. Its event bindings and draw handlers reach the control
// through this, so that a field kept for the next control changes hands without binding anew.
using EditFieldSlot = std::shared_ptr<std::weak_ptr<QoNativeControl*>>;

struct EditFieldOwner : wxClientData
{
    explicit EditFieldOwner(long wxStyle) : slot(std::make_shared<std::weak_ptr<QoNativeControl*>>()), style(wxStyle) {}
    EditFieldSlot slot;
    // The toolkit style the field was made with.
    long style;
    TextViewLayout fresh;
    // Whether its scroll bars are held from following its adjustments (`HoldFieldBars`).
    bool barsHeld = false;
};

EditFieldOwner* FieldOwner(wxWindow* native)
{
    return native != nullptr ? dynamic_cast<EditFieldOwner*>(native->GetClientObject()) : nullptr;
}

gboolean EditBeforeDraw(GtkWidget*, cairo_t*, gpointer data)
{
    auto* token = static_cast<EditFieldSlot*>(data)->get();
    if (auto self = token->lock(); self && *self)
        static_cast<CEdit*>(*self)->QoUpdateColors();
    return FALSE;
}

gboolean EditAfterDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    // The text view draws each of its windows in turn: over its text window, the last, alone.
    GdkWindow* shows = GTK_IS_TEXT_VIEW(widget)
                           ? gtk_text_view_get_window(GTK_TEXT_VIEW(widget), GTK_TEXT_WINDOW_TEXT)
                           : gtk_widget_get_window(widget);
    if (shows == nullptr || !gtk_cairo_should_draw_window(cr, shows))
        return FALSE;
    auto* token = static_cast<EditFieldSlot*>(data)->get();
    if (auto self = token->lock(); self && *self)
        static_cast<CEdit*>(*self)->QoPaintOver(cr);
    return FALSE;
}

void FreeEditToken(gpointer data, GClosure*)
{
    delete static_cast<EditFieldSlot*>(data);
}

wxColour WxColour(COLORREF color)
{
    return wxColour(GetRValue(color), GetGValue(color), GetBValue(color));
}

// A hidden field's scroll bars do not follow its adjustments while it waits to serve again. The
// field lays its text out once more after it is hidden (its caret goes with the focus), and each
// change of the adjustments had the bars read their styles, which the window around taking the focus
// back had just made stale (a grid after its in-place editor): the hidden field and its bars were
// restyled whole for nothing, as showing the field restyles them anyway. Let go, the bars catch up
// at the field's next layout, which sets its adjustments again.
void HoldFieldBars(wxWindow* native, bool hold)
{
    EditFieldOwner* owner = FieldOwner(native);
    GtkWidget* outer = native->GetHandle();
    if (owner == nullptr || owner->barsHeld == hold || outer == nullptr || !GTK_IS_SCROLLED_WINDOW(outer))
        return;
    owner->barsHeld = hold;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(outer);
    for (GtkWidget* bar :
         {gtk_scrolled_window_get_hscrollbar(scrolled), gtk_scrolled_window_get_vscrollbar(scrolled)})
    {
        if (bar == nullptr || !GTK_IS_RANGE(bar))
            continue;
        GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(bar));
        if (hold)
            g_signal_handlers_block_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, bar);
        else
            g_signal_handlers_unblock_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, bar);
    }
}

// Multi-line fields whose windows went wait, hidden in the parking window, for the next multi-line
// field of the same toolkit style: making and realizing a text view anew is most of the start of
// an in-place editor, which lives for one edit. A few are enough.
constexpr size_t kKeptEditFields = 2;

std::vector<wxWeakRef<wxTextCtrl>>& KeptEditFields()
{
    static std::vector<wxWeakRef<wxTextCtrl>> kept;
    return kept;
}

// A kept field as a new one: no text, selection, modification, scrolling, overwrite mode, tags,
// margins or tab stops of its last use, enabled. (Multi-line fields of the toolkit keep no undo
// history.) Its colours stay: the next control gives the field its own before the field is first
// drawn, and each change restyles a realized field, so that taking them back and giving the same
// ones again cost two restyles of each for nothing.
void ResetEditField(wxTextCtrl* field, const TextViewLayout& fresh)
{
    field->ChangeValue(wxString());
    field->DiscardEdits();
    field->Enable(true);
    DropTextTags(field);
    if (GtkWidget* widget = EditTextWidget(field); widget != nullptr && GTK_IS_TEXT_VIEW(widget))
    {
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        gtk_text_view_set_left_margin(view, fresh.left);
        gtk_text_view_set_top_margin(view, fresh.top);
        gtk_text_view_set_right_margin(view, fresh.right);
        gtk_text_view_set_bottom_margin(view, fresh.bottom);
        gtk_text_view_set_tabs(view, nullptr);
        gtk_text_view_set_overwrite(view, FALSE);
    }
    if (GtkWidget* outer = field->GetHandle(); outer != nullptr && GTK_IS_SCROLLED_WINDOW(outer))
    {
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(outer);
        gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(scrolled), 0);
        gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(scrolled), 0);
    }
}

// A kept field made with the style, taken out of the keeping; null when there is none.
wxTextCtrl* TakeEditField(long wxStyle, wxWindow* host)
{
    auto& kept = KeptEditFields();
    std::erase_if(kept, [](const wxWeakRef<wxTextCtrl>& field) { return !field; });
    // One kept in the window first: it needs no move.
    for (auto at = kept.begin(); at != kept.end(); ++at)
        if (const EditFieldOwner* owner = FieldOwner(at->get());
            owner != nullptr && owner->style == wxStyle && (*at)->GetParent() == host)
        {
            wxTextCtrl* field = at->get();
            kept.erase(at);
            return field;
        }
    // Then the one kept last.
    for (auto at = kept.rbegin(); at != kept.rend(); ++at)
        if (const EditFieldOwner* owner = FieldOwner(at->get()); owner != nullptr && owner->style == wxStyle)
        {
            wxTextCtrl* field = at->get();
            kept.erase(std::next(at).base());
            return field;
        }
    return nullptr;
}
} // namespace

namespace
{
void ForgetEditFieldOwner(wxWindow* native)
{
    if (EditFieldOwner* owner = FieldOwner(native))
        *owner->slot = std::weak_ptr<QoNativeControl*>();
}

bool KeepEditField(wxWindow* native, bool inPlace)
{
    auto* field = dynamic_cast<wxTextCtrl*>(native);
    EditFieldOwner* owner = FieldOwner(native);
    wxWindow* parking = ParkingWindow();
    if (field == nullptr || owner == nullptr || !field->IsMultiLine() || parking == nullptr ||
        field->IsBeingDeleted())
        return false;
    ForgetEditFieldOwner(field);
    field->Hide();
    HoldFieldBars(field, true);
    if (!inPlace && field->GetParent() != parking)
        field->Reparent(parking);
    ResetEditField(field, owner->fresh);
    auto& kept = KeptEditFields();
    std::erase_if(kept, [](const wxWeakRef<wxTextCtrl>& kept) { return !kept; });
    while (kept.size() >= kKeptEditFields)
    {
        kept.front()->Destroy();
        kept.erase(kept.begin());
    }
    kept.emplace_back(field);
    return true;
}
} // namespace

wxWindow* CEdit::MakeNative(wxWindow* host)
{
    DWORD style = GetStyle();
    long wxStyle = wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER;
    const bool multiline = (style & ES_MULTILINE) != 0;
    if (multiline)
    {
        wxStyle |= wxTE_MULTILINE;
        // Without ES_AUTOHSCROLL a multi-line field wraps its lines, with it it scrolls.
        if ((style & ES_AUTOHSCROLL) != 0 && (style & WS_HSCROLL) == 0)
            wxStyle |= wxTE_DONTWRAP;
        if ((style & WS_BORDER) == 0 && (GetExStyle() & WS_EX_CLIENTEDGE) == 0)
            wxStyle |= wxBORDER_NONE;
    }
    if ((style & ES_PASSWORD) != 0)
        wxStyle |= wxTE_PASSWORD;
    if ((style & ES_READONLY) != 0)
        wxStyle |= wxTE_READONLY;
    if ((style & ES_CENTER) != 0)
        wxStyle |= wxTE_CENTER;
    else if ((style & ES_RIGHT) != 0)
        wxStyle |= wxTE_RIGHT;
    // Made at the size it will have (it fills its window): a default size would first have the toolkit
    // measure the field's preferred size, which costs more than the rest of its making.
    const wxSize size = host->GetClientSize();
    if (wxTextCtrl* kept = multiline ? TakeEditField(wxStyle, host) : nullptr)
    {
        // Its bindings, draw handlers and scrolling policy are those of the style: it only changes
        // hands (and windows, unless it was kept in this one).
        HoldFieldBars(kept, false);
        if (kept->GetParent() != host)
            kept->Reparent(host);
        kept->SetSize(0, 0, size.x, size.y);
        kept->SetEditable((wxStyle & wxTE_READONLY) == 0);
        *FieldOwner(kept)->slot = Token();
        kept->Show();
        return kept;
    }
    auto* text = new wxTextCtrl(host, wxID_ANY, wxString(), wxDefaultPosition,
                                size.x > 0 && size.y > 0 ? size : wxDefaultSize, wxStyle);
    // That size would otherwise stay the field's least size, under which the toolkit never puts the
    // height it prefers for it.
    text->SetMinSize(wxDefaultSize);
    auto* owner = new EditFieldOwner(wxStyle);
    text->SetClientObject(owner);
    if (GtkWidget* widget = EditTextWidget(text); widget != nullptr && GTK_IS_TEXT_VIEW(widget))
        owner->fresh = LayoutOf(GTK_TEXT_VIEW(widget));
    const EditFieldSlot token = owner->slot;
    *token = Token();
    text->Bind(wxEVT_TEXT,
               [token, text](wxCommandEvent&)
               {
                   if (auto self = token->lock(); self && *self && !static_cast<CEdit*>(*self)->m_showingText)
                   {
                       auto* edit = static_cast<CEdit*>(*self);
                       const UINT limit = edit->m_limit;
                       if (limit != 0 && size_t(text->GetValue().length()) > limit)
                       {
                           // Typed or pasted past the limit: the change is refused, the old text
                           // and caret stay (the toolkit's own limit covers single-line fields only).
                           const std::u16string old = edit->QoGetWindowText();
                           long caret = text->GetInsertionPoint();
                           const long grown = long(text->GetValue().length()) - long(old.size());
                           edit->m_showingText = true;
                           text->ChangeValue(QoWxString(old.c_str(), (long long)old.size()));
                           edit->m_showingText = false;
                           caret = std::clamp(caret - grown, 0L, long(old.size()));
                           text->SetSelection(caret, caret);
                           wxBell();
                           return;
                       }
                       edit->TakeText(QoFromWxString(text->GetValue()));
                       edit->Notify(EN_UPDATE);
                       if (*self)
                           edit->Notify(EN_CHANGE);
                   }
               });
    auto forward = [token](wxEvent& event)
    {
        if (auto self = token->lock(); self && *self)
            static_cast<CEdit*>(*self)->ForwardNative(event);
        else
            event.Skip();
    };
    for (const auto& type : {wxEVT_KEY_UP, wxEVT_CHAR})
        text->Bind(type, [forward](wxKeyEvent& event) { forward(event); });
    text->Bind(wxEVT_KEY_DOWN,
               [forward, text](wxKeyEvent& event)
               {
                   if (GtkWidget* widget = EditTextWidget(text);
                       widget != nullptr && GTK_IS_TEXT_VIEW(widget))
                       HoldSelectionForKey(widget);
                   forward(event);
               });
    for (const auto& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        text->Bind(type, [forward](wxMouseEvent& event) { forward(event); });
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        text->Bind(type, [forward](wxFocusEvent& event) { forward(event); });
    if (GtkWidget* widget = text->GetHandle();
        multiline && widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
    {
        // Bars only when the style asks for them; the field still scrolls to its caret.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget),
                                       (style & WS_HSCROLL) != 0 ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL,
                                       (style & WS_VSCROLL) != 0 ? GTK_POLICY_AUTOMATIC
                                                                 : GTK_POLICY_EXTERNAL);
        if ((wxStyle & wxBORDER_NONE) != 0)
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_NONE);
    }
    if (GtkWidget* widget = EditTextWidget(text))
    {
        g_signal_connect_data(widget, "draw", G_CALLBACK(EditBeforeDraw),
                              new EditFieldSlot(token), FreeEditToken, GConnectFlags(0));
        g_signal_connect_data(widget, "draw", G_CALLBACK(EditAfterDraw),
                              new EditFieldSlot(token), FreeEditToken, G_CONNECT_AFTER);
        if (GTK_IS_TEXT_VIEW(widget))
        {
            g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), "mark-set",
                             G_CALLBACK(HoldSelectionChange), nullptr);
        }
    }
    return text;
}

void CEdit::ForwardNative(wxEvent& event)
{
    // Focus moving between the window and its own control is no change of focus: the window
    // hears of the control's first gain and of a loss to any other window.
    if (event.GetEventType() == wxEVT_SET_FOCUS || event.GetEventType() == wxEVT_KILL_FOCUS)
    {
        const bool gained = event.GetEventType() == wxEVT_SET_FOCUS;
        if (gained == m_focusReported ||
            (!gained && static_cast<wxFocusEvent&>(event).GetWindow() == QoGetWxWindow()))
        {
            event.Skip();
            return;
        }
        m_focusReported = gained;
    }
    std::shared_ptr<QoNativeControl*> alive = Token().lock();
    const bool savedForwarding = m_forwarding;
    const bool savedDefault = m_defaultReached;
    m_forwarding = true;
    m_defaultReached = false;
    ++m_nativeBusy;
    const bool known = QoDispatchControlEvent(this, event);
    if (!alive || *alive == nullptr)
        return; // the control is gone; its toolkit control is parked and does nothing more
    --m_nativeBusy;
    const bool defaultReached = m_defaultReached;
    m_forwarding = savedForwarding;
    m_defaultReached = savedDefault;
    if (!known || defaultReached || event.GetEventType() == wxEVT_SET_FOCUS ||
        event.GetEventType() == wxEVT_KILL_FOCUS)
        event.Skip();
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* field = dynamic_cast<wxTextCtrl*>(m_native);
    switch (message)
    {
    case WM_CHAR:
        if (field != nullptr && (wParam == u'\t' || wParam == u'\r') && (GetStyle() & ES_MULTILINE) != 0 &&
            GetKeyState(VK_CONTROL) < 0)
        {
            // Ctrl+Tab and Ctrl+Enter put a tab and a line break into a multi-line field.
            field->WriteText(wParam == u'\t' ? wxString("\t") : wxString("\n"));
            return 0;
        }
        if (!m_forwarding)
        {
            // A character sent by the program, not typed: it replaces the selection.
            if (field != nullptr && wParam >= 0x20 && wParam != 0x7F)
            {
                long from = 0;
                long to = 0;
                field->GetSelection(&from, &to);
                field->Replace(from, to, wxString(wxUniChar(unsigned(wParam))));
            }
            return 0;
        }
        m_defaultReached = true;
        return 0;
    case WM_LBUTTONDOWN:
        if (!m_forwarding)
        {
            // A press sent by the program puts the caret at the character boundary nearest the point.
            if (field != nullptr)
                if (const long position = CharFromPoint(field, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                    position >= 0)
                    field->SetSelection(position, position);
            return 0;
        }
        m_defaultReached = true;
        return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        if (field != nullptr)
        {
            if (message == WM_COPY)
                field->Copy();
            else if (field->IsEditable() && message == WM_CUT)
                field->Cut();
            else if (field->IsEditable() && message == WM_PASTE)
                field->Paste();
            else if (field->IsEditable() && message == WM_CLEAR)
                field->RemoveSelection();
        }
        return 0;
    case WM_KEYDOWN:
        if (!m_forwarding)
        {
            // Delete sent by the program deletes the selection or the character after the caret.
            if (field != nullptr && wParam == VK_DELETE && field->IsEditable())
            {
                long from = 0;
                long to = 0;
                field->GetSelection(&from, &to);
                if (from == to && to < field->GetLastPosition())
                    ++to;
                if (from != to)
                    field->Remove(from, to);
            }
            return 0;
        }
        m_defaultReached = true;
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_defaultReached = true;
        return 0;
    case WM_PAINT:
        // A paint with a device context comes after the toolkit drew the control: nothing is left
        // to draw.
        if (wParam != 0)
            return 0;
        return QoNativeControl::DefWindowProc(message, wParam, lParam);
    case WM_SETFONT:
        m_font.reset(wParam != 0 ? CreateFontIndirectW(&reinterpret_cast<const HFONT__*>(wParam)->log)
                                 : nullptr);
        if (const auto* font = reinterpret_cast<const HFONT__*>(wParam);
            font != nullptr && m_native != nullptr)
        {
            // The font goes to the toolkit control's style, which all its text takes. (The text
            // control's own way would insert a multi-line field's whole text again, which for a long
            // text costs as much as setting it, and moves the caret to the end.)
            m_native->wxWindow::SetFont(font->font);
            if (field != nullptr && field->IsMultiLine())
                DropTextTags(field);
            if (LOWORD(lParam) != 0)
                m_native->Refresh();
        }
        return 0;
    case EM_LIMITTEXT:
        m_limit = UINT(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(m_limit != 0 ? m_limit : 0x7FFFFFFE);
    case EM_GETSEL:
    {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        if (wParam != 0)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
        if (lParam != 0)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
        return LRESULT(MAKELPARAM(std::min(start, 0xFFFF), std::min(end, 0xFFFF)) & 0xFFFFFFFF);
    }
    case EM_SETSEL:
        if (field != nullptr)
        {
            const long last = field->GetLastPosition();
            long start = long(int(wParam));
            long end = long(int(lParam));
            if (start < 0)
            {
                // -1 takes the selection away and leaves the caret where it was.
                const long caret = field->GetInsertionPoint();
                field->SetSelection(caret, caret);
                return 0;
            }
            if (end < 0 || end > last)
                end = last;
            start = std::min(start, last);
            if (start > end)
                std::swap(start, end);
            field->SetSelection(start, end);
        }
        return 0;
    case EM_SCROLLCARET:
        if (field != nullptr)
            field->ShowPosition(field->GetInsertionPoint());
        return 0;
    case EM_GETLINECOUNT:
        return field != nullptr ? EditLineCount(field) : 1;
    case EM_SETTABSTOPS:
        // Stops in dialog units: a quarter of the font's average character width each.
        if (field != nullptr && wParam == 1 && lParam != 0)
            SetEditTabStop(field, *reinterpret_cast<const int*>(lParam));
        return field != nullptr && field->IsMultiLine() ? TRUE : FALSE;
    case EM_CANUNDO:
        return field != nullptr && field->CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        if (field == nullptr || !field->CanUndo())
            return FALSE;
        field->Undo();
        return TRUE;
    case EM_SETREADONLY:
        SetReadOnly(BOOL(wParam));
        if (wParam != 0)
            ModifyStyle(0, ES_READONLY);
        else
            ModifyStyle(ES_READONLY, 0);
        return TRUE;
    case EM_GETRECT:
        if (lParam != 0)
            GetRect(reinterpret_cast<RECT*>(lParam));
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam == 0)
        {
            m_hasFormatRect = false;
        }
        else
        {
            m_hasFormatRect = true;
            m_formatRect = *reinterpret_cast<const RECT*>(lParam);
        }
        ApplyFormatRect();
        if (message == EM_SETRECT && m_native != nullptr)
            m_native->Refresh();
        return 0;
    case WM_SIZE:
    {
        const LRESULT result = QoNativeControl::DefWindowProc(message, wParam, lParam);
        ApplyFormatRect();
        return result;
    }
    default:
        return QoNativeControl::DefWindowProc(message, wParam, lParam);
    }
}

void CEdit::GetRect(LPRECT rect) const
{
    // Without a rectangle of its own the text uses the whole client area.
    if (m_hasFormatRect)
        *rect = m_formatRect;
    else
        GetClientRect(rect);
}

void CEdit::ApplyFormatRect()
{
    GtkWidget* widget = EditTextWidget(m_native);
    if (widget == nullptr || !GTK_IS_TEXT_VIEW(widget))
        return;
    // The text's rectangle inside the field becomes the text view's margins.
    RECT client;
    GetClientRect(&client);
    const RECT r = m_hasFormatRect ? m_formatRect : client;
    GtkTextView* view = GTK_TEXT_VIEW(widget);
    gtk_text_view_set_left_margin(view, std::max<LONG>(0, r.left));
    gtk_text_view_set_top_margin(view, std::max<LONG>(0, r.top));
    gtk_text_view_set_right_margin(view, std::max<LONG>(0, client.right - r.right));
    gtk_text_view_set_bottom_margin(view, std::max<LONG>(0, client.bottom - r.bottom));
}

void CEdit::QoUpdateColors()
{
    CWnd* parent = GetParent();
    if (parent == nullptr || m_native == nullptr)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const COLORREF defaultText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF defaultBack = GetSysColor(COLOR_WINDOW);
    dc.SetTextColor(defaultText);
    dc.SetBkColor(defaultBack);
    const auto* brush = reinterpret_cast<const HBRUSH__*>(parent->SendMessage(
        WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(GetSafeHwnd())));
    if (m_native == nullptr)
        return;
    COLORREF text = dc.GetTextColor();
    COLORREF back = defaultBack;
    if (brush != nullptr && !brush->hollow)
    {
        back = brush->color;
        // A pattern brush shows the colour at the middle of its picture.
        if (brush->pattern.IsOk() && brush->pattern.GetWidth() > 0 && brush->pattern.GetHeight() > 0)
        {
            const int x = brush->pattern.GetWidth() / 2;
            const int y = brush->pattern.GetHeight() / 2;
            back =
                RGB(brush->pattern.GetRed(x, y), brush->pattern.GetGreen(x, y), brush->pattern.GetBlue(x, y));
        }
    }
    else if (brush == nullptr)
        back = dc.GetBkMode() == OPAQUE ? dc.GetBkColor() : defaultBack;
    if (text != m_shownText)
    {
        m_shownText = text;
        m_native->SetForegroundColour(WxColour(text));
    }
    if (back != m_shownBack)
    {
        m_shownBack = back;
        m_native->SetBackgroundColour(WxColour(back));
    }
}

void CEdit::FontDeleter::operator()(HFONT__* font) const
{
    DeleteObject(font);
}

void CEdit::QoPaintOver(void* cairo)
{
    auto* cr = static_cast<cairo_t*>(cairo);
    if (cr == nullptr || m_native == nullptr)
        return;
    std::weak_ptr<QoNativeControl*> alive = Token();
    // The toolkit goes on drawing with this context: its state is handed back as it was.
    cairo_save(cr);
    {
        CDC dc;
        dc.QoAttach(new wxGCDC(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr)),
                    true);
        if (m_font != nullptr)
            dc.SelectObject(static_cast<HGDIOBJ>(m_font.get()));
        dc.SetTextColor(m_shownText != CLR_INVALID ? m_shownText : GetSysColor(COLOR_WINDOWTEXT));
        dc.SetBkMode(TRANSPARENT);
        ++m_nativeBusy;
        SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        if (auto self = alive.lock(); self && *self)
            --m_nativeBusy;
    }
    cairo_restore(cr);
}

DWORD CEdit::GetSel() const
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return DWORD(std::min(start, 0xFFFF)) | (DWORD(std::min(end, 0xFFFF)) << 16);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
    {
        long from = 0;
        long to = 0;
        field->GetSelection(&from, &to);
        start = int(from);
        end = int(to);
    }
}

LRESULT DispatchMessage(const MSG* message)
{
    CWnd* window = message != nullptr ? CWnd::FromHandle(message->hwnd) : nullptr;
    return window != nullptr ? window->SendMessage(message->message, message->wParam, message->lParam) : 0;
}

void CEdit::ShowText(const std::u16string& text)
{
    // Text set by the program notifies nothing (the toolkit reports a multi-line field's change).
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
    {
        const bool saved = std::exchange(m_showingText, true);
        field->ChangeValue(Wx(text));
        m_showingText = saved;
    }
}

void CEdit::SetSel(int start, int end)
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
        field->SetSelection(start, end < 0 ? -1 : end);
}

void CEdit::ReplaceSel(LPCWSTR text)
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
        field->WriteText(Wx(text != nullptr ? text : u""));
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
        field->SetEditable(readOnly == FALSE);
}

void CEdit::QoType(const std::u16string& text)
{
    // SetValue raises the toolkit's text event, which keeps the text and notifies.
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_native))
        field->SetValue(Wx(text));
}

// --- combo box ---

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"ComboBox", u"", style, rect, parent, id);
}

namespace
{
// The theme's combo box gives its drop button and its field wide side padding (a 58-px combo of a
// dialog line kept some 20 px for its text); dialog combo boxes take narrow sides as the layout's
// widths expect. The heights stay the theme's.
void QoMakeComboCompact(wxWindow* native)
{
    static GtkCssProvider* const compact = []
    {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider,
                                        "combobox.qo-compact button.combo { padding-left: 2px; padding-right: 2px; "
                                        "min-width: 0px; }"
                                        "combobox.qo-compact entry.combo { padding-left: 3px; padding-right: 3px; "
                                        "min-width: 0px; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return provider;
    }();
    (void)compact;
    if (auto* widget = static_cast<GtkWidget*>(native->GetHandle()))
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), "qo-compact");
}
} // namespace

wxWindow* CComboBox::MakeNative(wxWindow* host)
{
    std::weak_ptr<QoNativeControl*> token = Token();
    auto chosen = [token](wxCommandEvent& event)
    {
        if (auto self = token.lock(); self && *self)
            static_cast<CComboBox*>(*self)->QoChoose(event.GetSelection());
    };
    if (IsList())
    {
        auto* choice = new wxChoice(host, wxID_ANY);
        choice->Bind(wxEVT_CHOICE, chosen);
        QoMakeComboCompact(choice);
        return choice;
    }
    auto* combo = new wxComboBox(host, wxID_ANY);
    combo->Bind(wxEVT_COMBOBOX, chosen);
    QoMakeComboCompact(combo);
    combo->Bind(wxEVT_TEXT,
                [token, combo](wxCommandEvent&)
                {
                    if (auto self = token.lock(); self && *self)
                    {
                        auto* box = static_cast<CComboBox*>(*self);
                        box->TakeText(QoFromWxString(combo->GetValue()));
                        box->m_selected = box->FindStringExact(-1, box->QoGetWindowText().c_str());
                        box->Notify(CBN_EDITCHANGE);
                    }
                });
    return combo;
}

void CComboBox::ShowText(const std::u16string& text)
{
    if (auto* combo = dynamic_cast<wxComboBox*>(m_native))
        combo->ChangeValue(Wx(text));
}

int CComboBox::InsertString(int index, LPCWSTR text)
{
    if (text == nullptr || index > int(m_items.size()))
        return CB_ERR;
    if ((GetStyle() & CBS_SORT) != 0)
        index = SortedIndex(m_items, text);
    else if (index < 0)
        index = int(m_items.size());
    m_items.insert(m_items.begin() + index, text);
    if (m_selected >= index)
        ++m_selected;
    if (auto* items = dynamic_cast<wxItemContainer*>(m_native))
        items->Insert(Wx(text), unsigned(index));
    return index;
}

int CComboBox::AddString(LPCWSTR text)
{
    return InsertString(-1, text);
}

int CComboBox::DeleteString(UINT index)
{
    if (index >= m_items.size())
        return CB_ERR;
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    if (auto* items = dynamic_cast<wxItemContainer*>(m_native))
        items->Delete(index);
    if (m_selected == int(index))
        SetCurSel(CB_ERR);
    else if (m_selected > int(index))
        --m_selected;
    return int(m_items.size());
}

void CComboBox::ResetContent()
{
    m_items.clear();
    m_selected = CB_ERR;
    if (auto* items = dynamic_cast<wxItemContainer*>(m_native))
        items->Clear();
    if (IsList())
        TakeText(u"");
}

int CComboBox::GetCount() const
{
    return int(m_items.size());
}

int CComboBox::GetCurSel() const
{
    return m_selected;
}

int CComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= int(m_items.size()))
    {
        // Out of range clears the selection, and the text of a list with it; the result says so.
        m_selected = CB_ERR;
        if (auto* choice = dynamic_cast<wxChoice*>(m_native))
            choice->SetSelection(wxNOT_FOUND);
        if (IsList())
            TakeText(u"");
        return CB_ERR;
    }
    m_selected = index;
    if (auto* choice = dynamic_cast<wxChoice*>(m_native))
        choice->SetSelection(index);
    SetWindowText(m_items[size_t(index)].c_str());
    m_selected = index;
    return index;
}

int CComboBox::GetLBText(int index, std::u16string& text) const
{
    if (index < 0 || index >= int(m_items.size()))
        return CB_ERR;
    text = m_items[size_t(index)];
    return int(text.size());
}

int CComboBox::GetLBTextLen(int index) const
{
    return index < 0 || index >= int(m_items.size()) ? CB_ERR : int(m_items[size_t(index)].size());
}

int CComboBox::FindStringExact(int after, LPCWSTR text) const
{
    return FindItem(m_items, after, text, true);
}

int CComboBox::FindString(int after, LPCWSTR text) const
{
    return FindItem(m_items, after, text, false);
}

int CComboBox::SelectString(int after, LPCWSTR text)
{
    int found = FindString(after, text);
    if (found == CB_ERR)
        return CB_ERR;
    return SetCurSel(found);
}

void CComboBox::QoChoose(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    SetCurSel(index);
    Notify(CBN_SELCHANGE);
}

// --- list box ---

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"ListBox", u"", style, rect, parent, id);
}

wxWindow* CListBox::MakeNative(wxWindow* host)
{
    const DWORD style = GetStyle();
    const long wxStyle = (style & LBS_EXTENDEDSEL) != 0   ? wxLB_EXTENDED
                         : (style & LBS_MULTIPLESEL) != 0 ? wxLB_MULTIPLE
                                                          : wxLB_SINGLE;
    auto* list = new wxListBox(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxStyle);
    std::weak_ptr<QoNativeControl*> token = Token();
    list->Bind(wxEVT_LISTBOX,
               [token](wxCommandEvent&)
               {
                   if (auto self = token.lock(); self && *self && ((*self)->GetStyle() & LBS_NOTIFY) != 0)
                       static_cast<CListBox*>(*self)->Notify(LBN_SELCHANGE);
               });
    list->Bind(wxEVT_LISTBOX_DCLICK,
               [token](wxCommandEvent&)
               {
                   if (auto self = token.lock(); self && *self && ((*self)->GetStyle() & LBS_NOTIFY) != 0)
                       static_cast<CListBox*>(*self)->Notify(LBN_DBLCLK);
               });
    return list;
}

int CListBox::InsertString(int index, LPCWSTR text)
{
    if (text == nullptr || index > int(m_items.size()))
        return LB_ERR;
    if ((GetStyle() & LBS_SORT) != 0)
        index = SortedIndex(m_items, text);
    else if (index < 0)
        index = int(m_items.size());
    m_items.insert(m_items.begin() + index, text);
    if (auto* list = dynamic_cast<wxListBox*>(m_native))
        list->Insert(Wx(text), unsigned(index));
    return index;
}

int CListBox::AddString(LPCWSTR text)
{
    return InsertString(-1, text);
}

int CListBox::DeleteString(UINT index)
{
    if (index >= m_items.size())
        return LB_ERR;
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    if (auto* list = dynamic_cast<wxListBox*>(m_native))
        list->Delete(index);
    return int(m_items.size());
}

void CListBox::ResetContent()
{
    m_items.clear();
    if (auto* list = dynamic_cast<wxListBox*>(m_native))
        list->Clear();
}

int CListBox::GetCount() const
{
    return int(m_items.size());
}

int CListBox::GetCurSel() const
{
    auto* list = dynamic_cast<wxListBox*>(m_native);
    if (IsMultiple())
    {
        // The first selected item stands for the caret of a list of several.
        int first = LB_ERR;
        return GetSelItems(1, &first) == 1 ? first : LB_ERR;
    }
    int selected = list != nullptr ? list->GetSelection() : wxNOT_FOUND;
    return selected == wxNOT_FOUND ? LB_ERR : selected;
}

int CListBox::SetCurSel(int index)
{
    auto* list = dynamic_cast<wxListBox*>(m_native);
    if (list == nullptr || IsMultiple())
        return LB_ERR;
    if (index < 0 || index >= int(m_items.size()))
    {
        list->SetSelection(wxNOT_FOUND);
        return index == -1 ? 0 : LB_ERR;
    }
    list->SetSelection(index);
    return index;
}

int CListBox::GetText(int index, std::u16string& text) const
{
    if (index < 0 || index >= int(m_items.size()))
        return LB_ERR;
    text = m_items[size_t(index)];
    return int(text.size());
}

int CListBox::FindStringExact(int after, LPCWSTR text) const
{
    return FindItem(m_items, after, text, true);
}

void CListBox::QoChoose(int index)
{
    if (SetCurSel(index) == LB_ERR || index < 0)
        return;
    if ((GetStyle() & LBS_NOTIFY) != 0)
        Notify(LBN_SELCHANGE);
}

int CListBox::SetSel(int index, BOOL select)
{
    auto* list = dynamic_cast<wxListBox*>(m_native);
    if (list == nullptr || !IsMultiple() || index < -1 || index >= int(m_items.size()))
        return LB_ERR;
    if (index == -1)
    {
        for (int i = 0; i < int(m_items.size()); ++i)
            list->SetSelection(i, select != FALSE);
        return 0;
    }
    list->SetSelection(index, select != FALSE);
    return 0;
}

int CListBox::GetSel(int index) const
{
    auto* list = dynamic_cast<wxListBox*>(m_native);
    if (list == nullptr || index < 0 || index >= int(m_items.size()))
        return LB_ERR;
    return list->IsSelected(index) ? 1 : 0;
}

int CListBox::GetSelCount() const
{
    if (!IsMultiple())
        return LB_ERR;
    int count = 0;
    for (int i = 0; i < int(m_items.size()); ++i)
        count += GetSel(i) > 0 ? 1 : 0;
    return count;
}

int CListBox::GetSelItems(int count, int* items) const
{
    if (!IsMultiple())
        return LB_ERR;
    int found = 0;
    for (int i = 0; i < int(m_items.size()) && found < count; ++i)
        if (GetSel(i) > 0)
            items[found++] = i;
    return found;
}

int CListBox::SelItemRange(BOOL select, int first, int last)
{
    if (!IsMultiple())
        return LB_ERR;
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, int(m_items.size()) - 1);
    for (int i = first; i <= last; ++i)
        SetSel(i, select);
    return 0;
}

void CListBox::QoToggleSel(int index)
{
    const int selected = GetSel(index);
    if (selected == LB_ERR || SetSel(index, selected == 0) == LB_ERR)
        return;
    if ((GetStyle() & LBS_NOTIFY) != 0)
        Notify(LBN_SELCHANGE);
}

// --- check list box ---

wxWindow* CCheckListBox::MakeNative(wxWindow* host)
{
    auto* list = new wxCheckListBox(host, wxID_ANY);
    std::weak_ptr<QoNativeControl*> token = Token();
    auto notifying = [token]() -> CCheckListBox*
    {
        auto self = token.lock();
        return self && *self && ((*self)->GetStyle() & LBS_NOTIFY) != 0 ? static_cast<CCheckListBox*>(*self)
                                                                        : nullptr;
    };
    list->Bind(wxEVT_LISTBOX,
               [notifying](wxCommandEvent&)
               {
                   if (CCheckListBox* box = notifying())
                       box->Notify(LBN_SELCHANGE);
               });
    list->Bind(wxEVT_LISTBOX_DCLICK,
               [notifying](wxCommandEvent&)
               {
                   if (CCheckListBox* box = notifying())
                       box->Notify(LBN_DBLCLK);
               });
    list->Bind(wxEVT_CHECKLISTBOX,
               [notifying, list](wxCommandEvent& event)
               {
                   CCheckListBox* box = notifying();
                   if (box == nullptr)
                       return;
                   // The item whose box was clicked becomes the selection, as a click on its text.
                   if (list->GetSelection() != event.GetInt())
                   {
                       list->SetSelection(event.GetInt());
                       box->Notify(LBN_SELCHANGE);
                   }
                   box->Notify(CLBN_CHKCHANGE);
               });
    return list;
}

void CCheckListBox::SetCheck(int index, int check)
{
    auto* list = dynamic_cast<wxCheckListBox*>(m_native);
    if (list != nullptr && index >= 0 && index < GetCount())
        list->Check(unsigned(index), check == BST_CHECKED);
}

int CCheckListBox::GetCheck(int index) const
{
    auto* list = dynamic_cast<wxCheckListBox*>(m_native);
    if (list == nullptr || index < 0 || index >= GetCount())
        return LB_ERR;
    return list->IsChecked(unsigned(index)) ? BST_CHECKED : BST_UNCHECKED;
}

void CCheckListBox::QoToggle(int index)
{
    auto* list = dynamic_cast<wxCheckListBox*>(m_native);
    if (list == nullptr || index < 0 || index >= GetCount())
        return;
    list->Check(unsigned(index), !list->IsChecked(unsigned(index)));
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
    event.SetInt(index);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

// --- spin ---

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"msctls_updown32", u"", style, rect, parent, id);
}

namespace
{
// Horizontal arrows side by side, left and right, drawn by the control itself: the toolkit's own
// spin button needs more room than the narrow strips that carry these arrows give it.
class QoHorizontalArrows : public wxWindow
{
public:
    QoHorizontalArrows(wxWindow* parent, std::function<void(int)> step)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_step(std::move(step))
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
        Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Refresh(); });
        Bind(wxEVT_LEFT_DOWN, &QoHorizontalArrows::OnDown, this);
        Bind(wxEVT_LEFT_DCLICK, &QoHorizontalArrows::OnDown, this);
        Bind(wxEVT_LEFT_UP,
             [this](wxMouseEvent&)
             {
                 m_pressed = -1;
                 Refresh();
             });
    }

private:
    void OnDown(wxMouseEvent& event)
    {
        const int half = event.GetX() < GetClientSize().x / 2 ? 0 : 1;
        m_pressed = half;
        Refresh();
        // Left moves toward the lower end, right toward the upper end.
        m_step(half == 0 ? -1 : 1);
    }

    void Paint()
    {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        const int half = size.x / 2;
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        for (int i = 0; i < 2; ++i)
        {
            const wxRect button(i * half, 0, i == 0 ? half : size.x - half, size.y);
            wxRendererNative::Get().DrawPushButton(this, dc, button,
                                                   m_pressed == i ? int(wxCONTROL_PRESSED) : 0);
            const int h = std::max(2, std::min(button.width, button.height) / 4);
            const int cx = button.x + button.width / 2;
            const int cy = button.y + button.height / 2;
            const wxPoint left[] = {{cx + h / 2, cy - h}, {cx + h / 2, cy + h}, {cx - h / 2 - 1, cy}};
            const wxPoint right[] = {{cx - h / 2, cy - h}, {cx - h / 2, cy + h}, {cx + h / 2 + 1, cy}};
            const wxColour ink = IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                             : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
            dc.SetPen(wxPen(ink));
            dc.SetBrush(wxBrush(ink));
            dc.DrawPolygon(3, i == 0 ? left : right);
        }
    }

    std::function<void(int)> m_step;
    int m_pressed = -1;
};
} // namespace

wxWindow* CSpinButtonCtrl::MakeNative(wxWindow* host)
{
    if ((GetStyle() & UDS_HORZ) != 0)
    {
        std::weak_ptr<QoNativeControl*> token = Token();
        return new QoHorizontalArrows(host,
                                      [token](int delta)
                                      {
                                          if (auto self = token.lock(); self && *self)
                                              static_cast<CSpinButtonCtrl*>(*self)->QoStep(delta);
                                      });
    }
    long style = (GetStyle() & UDS_HORZ) != 0 ? wxSP_HORIZONTAL : wxSP_VERTICAL;
    auto* spin = new wxSpinButton(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxSP_ARROW_KEYS);
    // The toolkit's range is kept wide; the position and its limits are ours.
    spin->SetRange(-1, 1);
    spin->SetValue(0);
    std::weak_ptr<QoNativeControl*> token = Token();
    auto step = [token, spin](wxSpinEvent& event, int delta)
    {
        event.Veto();
        spin->SetValue(0);
        if (auto self = token.lock(); self && *self)
            static_cast<CSpinButtonCtrl*>(*self)->QoStep(delta);
    };
    spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& event) { step(event, 1); });
    spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& event) { step(event, -1); });
    // The buddy is the control made just before this one in the same parent.
    if ((GetStyle() & UDS_AUTOBUDDY) != 0)
        if (auto* dialog = dynamic_cast<CDialog*>(GetParent()))
            m_buddy = dialog->QoGetLastControlBefore(this);
    return spin;
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    SetPos32(m_pos);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    int old = m_pos;
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_buddy != nullptr && (GetStyle() & UDS_SETBUDDYINT) != 0)
        m_buddy->SetWindowText(std::u16string(QoFromWxString(wxString::Format("%d", m_pos))).c_str());
    return old;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* old = m_buddy;
    m_buddy = buddy;
    return old;
}

void CSpinButtonCtrl::QoStep(int delta)
{
    // The range may run either way; "up" moves toward the upper end.
    int direction = m_upper >= m_lower ? delta : -delta;
    int low = std::min(m_lower, m_upper);
    int high = std::max(m_lower, m_upper);
    int next = m_pos + direction;
    if (next < low || next > high)
    {
        if ((GetStyle() & UDS_WRAP) == 0)
            return;
        next = next < low ? high : low;
    }
    Moved(next);
}

void CSpinButtonCtrl::Moved(int pos)
{
    SetPos32(pos);
    if (CWnd* parent = GetParent())
        parent->SendMessage((GetStyle() & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL,
                            MAKEWPARAM(SB_THUMBPOSITION, unsigned(m_pos)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// --- tabs ---

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"SysTabControl32", u"", style, rect, parent, id);
}

wxWindow* CTabCtrl::MakeNative(wxWindow* host)
{
    auto* book = new wxNotebook(host, wxID_ANY);
    std::weak_ptr<QoNativeControl*> token = Token();
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
               [token](wxBookCtrlEvent& event)
               {
                   event.Skip();
                   if (auto self = token.lock(); self && *self && !static_cast<CTabCtrl*>(*self)->m_quiet)
                   {
                       CWnd* tabs = *self;
                       NMHDR header{tabs->GetSafeHwnd(), UINT_PTR(tabs->GetDlgCtrlID()), TCN_SELCHANGE};
                       if (CWnd* parent = tabs->GetParent())
                           parent->SendMessage(WM_NOTIFY, WPARAM(tabs->GetDlgCtrlID()),
                                               reinterpret_cast<LPARAM>(&header));
                   }
               });
    return book;
}

int CTabCtrl::InsertItem(int index, LPCWSTR text)
{
    TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0, -1, 0};
    return InsertItem(index, &item);
}

int CTabCtrl::InsertItem(int index, const TCITEMW* item)
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book == nullptr || item == nullptr || index < 0)
        return -1;
    index = std::min(index, int(m_data.size()));
    std::u16string text = (item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : u"";
    m_quiet = true;
    // The page is an empty stand-in: the dialog's controls are the real pages. It is a widget without
    // a window of its own, so that the page shown by a tab change does not come over the windows
    // inside the control and take their clicks and focus.
    book->InsertPage(size_t(index), new wxNativeWindow(book, wxID_ANY, gtk_fixed_new()), Wx(text), false);
    m_quiet = false;
    m_data.insert(m_data.begin() + index, (item->mask & TCIF_PARAM) != 0 ? item->lParam : 0);
    return index;
}

BOOL CTabCtrl::DeleteItem(int index)
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book == nullptr || index < 0 || index >= int(m_data.size()))
        return FALSE;
    m_quiet = true;
    book->DeletePage(size_t(index));
    m_quiet = false;
    m_data.erase(m_data.begin() + index);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book == nullptr)
        return FALSE;
    m_quiet = true;
    book->DeleteAllPages();
    m_quiet = false;
    m_data.clear();
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    return int(m_data.size());
}

int CTabCtrl::GetCurSel() const
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    int selected = book != nullptr ? book->GetSelection() : wxNOT_FOUND;
    return selected == wxNOT_FOUND ? -1 : selected;
}

int CTabCtrl::SetCurSel(int index)
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book == nullptr || index < 0 || index >= int(m_data.size()))
        return -1;
    int old = GetCurSel();
    // Choosing in code does not notify, as with the system's tab control.
    m_quiet = true;
    book->ChangeSelection(size_t(index));
    m_quiet = false;
    return old;
}

LPARAM CTabCtrl::GetItemData(int index) const
{
    return index >= 0 && index < int(m_data.size()) ? m_data[size_t(index)] : 0;
}

std::u16string CTabCtrl::QoGetItemText(int index) const
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book == nullptr || index < 0 || index >= int(m_data.size()))
        return {};
    return QoFromWxString(book->GetPageText(size_t(index)));
}

void CTabCtrl::QoChoose(int index)
{
    auto* book = dynamic_cast<wxNotebook*>(m_native);
    if (book != nullptr && index >= 0 && index < int(m_data.size()) && index != GetCurSel())
        book->SetSelection(size_t(index));
}

// --- progress ---

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"msctls_progress32", u"", style, rect, parent, id);
}

wxWindow* CProgressCtrl::MakeNative(wxWindow* host)
{
    return new wxGauge(host, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize,
                       (GetStyle() & PBS_VERTICAL) != 0 ? wxGA_VERTICAL : wxGA_HORIZONTAL);
}

void CProgressCtrl::Show()
{
    auto* gauge = dynamic_cast<wxGauge*>(m_native);
    if (gauge == nullptr)
        return;
    int span = std::max(1, m_upper - m_lower);
    gauge->SetRange(span);
    gauge->SetValue(std::clamp(m_pos - m_lower, 0, span));
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = std::max(lower, upper);
    m_pos = std::clamp(m_pos, m_lower, m_upper);
    Show();
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CProgressCtrl::SetPos(int pos)
{
    int old = m_pos;
    m_pos = std::clamp(pos, m_lower, m_upper);
    Show();
    return old;
}

int CProgressCtrl::OffsetPos(int delta)
{
    return SetPos(m_pos + delta);
}

int CProgressCtrl::SetStep(int step)
{
    return std::exchange(m_step, step);
}

int CProgressCtrl::StepIt()
{
    // The bar starts again from the bottom when a step passes the top, as the system's does.
    int old = m_pos;
    int next = m_pos + m_step;
    if (next > m_upper)
        next = m_lower + (next - m_upper);
    m_pos = std::clamp(next, m_lower, m_upper);
    Show();
    return old;
}

// --- header ---

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, u"SysHeader32", u"", style, rect, parent, id);
}

wxWindow* CHeaderCtrl::MakeNative(wxWindow* host)
{
    auto* header = new wxHeaderCtrlSimple(host, wxID_ANY);
    std::weak_ptr<QoNativeControl*> token = Token();
    header->Bind(wxEVT_HEADER_CLICK,
                 [token](wxHeaderCtrlEvent& event)
                 {
                     if (auto self = token.lock(); self && *self)
                         static_cast<CHeaderCtrl*>(*self)->QoClickItem(event.GetColumn());
                 });
    return header;
}

void CHeaderCtrl::ShowColumns()
{
    auto* header = dynamic_cast<wxHeaderCtrlSimple*>(m_native);
    if (header == nullptr)
        return;
    header->DeleteAllColumns();
    for (const Column& column : m_columns)
        header->AppendColumn(wxHeaderColumnSimple(Wx(column.text), column.width));
}

int CHeaderCtrl::InsertItem(int index, const HDITEMW* item)
{
    if (item == nullptr || index < 0)
        return -1;
    index = std::min(index, int(m_columns.size()));
    Column column{(item->mask & HDI_TEXT) != 0 && item->pszText != nullptr ? item->pszText : u"",
                  (item->mask & HDI_WIDTH) != 0 ? std::max(0, item->cxy) : 0,
                  (item->mask & HDI_LPARAM) != 0 ? item->lParam : 0};
    m_columns.insert(m_columns.begin() + index, column);
    ShowColumns();
    return index;
}

BOOL CHeaderCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= int(m_columns.size()))
        return FALSE;
    m_columns.erase(m_columns.begin() + index);
    ShowColumns();
    return TRUE;
}

int CHeaderCtrl::GetItemCount() const
{
    return int(m_columns.size());
}

BOOL CHeaderCtrl::GetItem(int index, HDITEMW* item) const
{
    if (item == nullptr || index < 0 || index >= int(m_columns.size()))
        return FALSE;
    const Column& column = m_columns[size_t(index)];
    if ((item->mask & HDI_WIDTH) != 0)
        item->cxy = column.width;
    if ((item->mask & HDI_LPARAM) != 0)
        item->lParam = column.data;
    if ((item->mask & HDI_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0)
    {
        size_t count = std::min(column.text.size(), size_t(item->cchTextMax - 1));
        std::copy_n(column.text.data(), count, item->pszText);
        item->pszText[count] = 0;
    }
    return TRUE;
}

std::u16string CHeaderCtrl::QoGetItemText(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].text : std::u16string();
}

void CHeaderCtrl::QoClickItem(int index)
{
    if (index < 0 || index >= int(m_columns.size()))
        return;
    NMHEADERW notice{{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), HDN_ITEMCLICKW}, index, 0, nullptr};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notice));
}

// --- by class name ---

std::unique_ptr<QoNativeControl> QoMakeControl(const std::u16string& className, DWORD style)
{
    std::u16string name;
    for (char16_t c : className)
        name += Fold(c);
    if (name == u"BUTTON")
        return std::make_unique<CButton>();
    if (name == u"STATIC")
        return std::make_unique<CStatic>();
    if (name == u"EDIT")
        return std::make_unique<CEdit>();
    if (name == u"COMBOBOX")
        return std::make_unique<CComboBox>();
    if (name == u"LISTBOX" &&
        (style & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)) == (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS))
        return std::make_unique<CCheckListBox>();
    if (name == u"LISTBOX")
        return std::make_unique<CListBox>();
    if (name == u"MSCTLS_UPDOWN32")
        return std::make_unique<CSpinButtonCtrl>();
    if (name == u"SYSTABCONTROL32")
        return std::make_unique<CTabCtrl>();
    if (name == u"MSCTLS_PROGRESS32")
        return std::make_unique<CProgressCtrl>();
    if (name == u"SYSHEADER32")
        return std::make_unique<CHeaderCtrl>();
    if (name == u"MSCTLS_TRACKBAR32")
        return std::make_unique<CSliderCtrl>();
    return nullptr;
}
