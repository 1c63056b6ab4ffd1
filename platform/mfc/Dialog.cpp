/*
 * Builds Windows-style dialogs from compiled templates on top of wxWidgets and GTK, and runs them
 * modeless or modal. CreateFromTemplate loads the template, measures its font for the base units,
 * creates the window and then its controls in template order, and sends WM_INITDIALOG, whose
 * default handler loads the controls through UpdateData. UpdateData passes a CDataExchange to
 * DoDataExchange, where the DDX and DDV functions move and check values; the first failure turns
 * the later ones into no-ops. Toolkit events reach the dialog through a shared token that is
 * emptied before the window is destroyed. EndDialog records the result and leaves the loop that
 * DoModal runs.
 */
#include "platform/mfc/Dialog.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <gtk/gtk.h>
#include <wx/weakref.h>
#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/fontutil.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

namespace
{
// Reads the compiled form of cmake/QoResgen.py, little-endian, every read checked against the end.
class TemplateReader
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    TemplateReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    // Steps past the expected bytes when they match; a mismatch fails the reader for good, just as
    // running out of data does.
    bool Bytes(const char* expected, size_t count)
    {
        if (!Has(count) || std::memcmp(m_data + m_pos, expected, count) != 0)
            return Fail();
        m_pos += count;
        return true;
    }
    // Puts a little-endian number of up to four bytes together from its highest byte down: the
    // bytes 34 12 (hex) give 0x12, then 0x1234. Past the end it gives 0 and marks the reader
    // failed, so a caller can read many fields and ask Ok once.
    uint32_t U(int bytes)
    {
        if (!Has(size_t(bytes)))
            return Fail(), 0;
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | m_data[m_pos + size_t(i)];
        m_pos += size_t(bytes);
        return value;
    }
    // The cast through int16_t brings the sign back: 0xFFFE reads as -2.
    int I16() { return int(int16_t(uint16_t(U(2)))); }
    // A 16-bit count of UTF-16 units followed by the units. The count is checked before the
    // resize, so one that is larger than the remaining data gives an empty text and a failed
    // reader.
    std::u16string Text()
    {
        size_t count = U(2);
        std::u16string text;
        if (!Has(count * 2))
            return Fail(), text;
        text.resize(count);
        for (size_t i = 0; i < count; ++i)
            text[i] = char16_t(m_data[m_pos + 2 * i] | (m_data[m_pos + 2 * i + 1] << 8));
        m_pos += count * 2;
        return text;
    }
    // Stored as a position and a size but returned as edges: 10, 20, 50, 14 becomes left 10, top
    // 20, right 60, bottom 34. The four reads must stay in this order.
    RECT Rect()
    {
        int x = I16();
        int y = I16();
        int cx = I16();
        int cy = I16();
        return RECT{x, y, x + cx, y + cy};
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_size; }

private:
    // Since m_pos does not pass m_size, the subtraction cannot wrap, while adding count to m_pos
    // could. Testing m_ok here makes a failure stick: after one, every further read fails too.
    bool Has(size_t count) const { return m_ok && count <= m_size - m_pos; }
    bool Fail()
    {
        m_ok = false;
        return false;
    }
    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Multiplies in 64 bits and rounds to the nearest whole number, halves away from zero; the
// denominator must be positive. 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 = 11, and -7 gives -11,
// because the sign is taken off before the division and put back after it.
int MulDivRound(int value, int numerator, int denominator)
{
    long long product = (long long)value * numerator;
    long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

// A null control or one of another class gives false, as dynamic_cast yields null for both, so
// callers need no check of their own.
bool IsButtonOfType(CWnd* control, DWORD type)
{
    auto* button = dynamic_cast<CButton*>(control);
    return button != nullptr && button->GetButtonStyle() == type;
}

bool IsRadio(CWnd* control)
{
    return IsButtonOfType(control, BS_RADIOBUTTON) || IsButtonOfType(control, BS_AUTORADIOBUTTON);
}

// The frame of a top-level window of the layer: the wx window its client window sits in.
wxTopLevelWindow* FrameOf(const CWnd* window)
{
    // Callers use a null result as the test for a dialog without a frame: a child dialog, or one
    // whose window does not exist.
    wxWindow* host = window->QoGetWxWindow();
    if (host == nullptr || (window->GetStyle() & WS_CHILD) != 0)
        return nullptr;
    return dynamic_cast<wxTopLevelWindow*>(host->GetParent());
}

// to_string yields just ASCII digits and a minus sign here, so widening each character is enough.
// The long long parameter holds any int and any UINT.
std::u16string Number(long long value)
{
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Takes blanks, one optional sign, at least one digit and blanks again; "", "-" and "12a" give
// false. On failure value may already hold part of the number, which is why callers parse into a
// local and copy it after their range check.
bool ParseWhole(const std::u16string& text, long long& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    size_t digits = 0;
    value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
    {
        // The bound of 2^33 lies beyond both int and UINT, so a long run of digits is refused well
        // before the multiplication could overflow. The exact range is left to the caller.
        value = value * 10 + (text[i] - u'0');
        if (value > (1LL << 33))
            return false;
    }
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (negative)
        value = -value;
    return digits > 0 && i == text.size();
}

// The height the toolkit gives a check box with one line of the font: its mark and padding are the
// theme's.
int CheckBoxHeight(const wxFont& font)
{
    // A new widget carries a floating reference. Sinking it makes this function an owner, so the
    // widget stays valid through gtk_widget_destroy until the final unref.
    GtkWidget* box = gtk_check_button_new_with_label("Ag");
    g_object_ref_sink(box);
    if (const wxNativeFontInfo* info = font.GetNativeFontInfo(); info != nullptr && info->description != nullptr)
    {
        // The override is deprecated in GTK 3, hence the silenced warning. The font goes to the
        // label inside the check button, whose text is what gets measured.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_widget_override_font(gtk_bin_get_child(GTK_BIN(box)), info->description);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    // A hidden widget asks for nothing.
    gtk_widget_show_all(box);
    int minimum = 0;
    int natural = 0;
    gtk_widget_get_preferred_height(box, &minimum, &natural);
    gtk_widget_destroy(box);
    g_object_unref(box);
    return natural;
}
} // namespace

// Accepts the data as a whole or not at all: null data, a wrong marker, a number other than 1
// after it, a read past the end, or bytes left over behind the last item all give nullopt. The
// fields have no tags, so the order of the reads is the format.
std::optional<QoDialogTemplate> QoReadDialogTemplate(const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    TemplateReader in(static_cast<const unsigned char*>(data), size);
    QoDialogTemplate dialog;
    if (!in.Bytes("QDLG", 4) || in.U(2) != 1)
        return std::nullopt;
    dialog.style = in.U(4);
    dialog.exStyle = in.U(4);
    dialog.rect = in.Rect();
    dialog.pointSize = int(in.U(2));
    dialog.caption = in.Text();
    dialog.face = in.Text();
    size_t count = in.U(2);
    // Testing Ok in each round stops a wrong count at the first failed read instead of adding up
    // to 65535 empty items. The half-read item is still pushed, but the check after the loop then
    // drops the whole dialog.
    for (size_t i = 0; i < count && in.Ok(); ++i)
    {
        QoDialogItemTemplate item;
        // Going through int32_t turns a stored 0xFFFFFFFF into -1, the id CreateFromTemplate
        // treats specially.
        item.id = int(int32_t(in.U(4)));
        item.style = in.U(4);
        item.exStyle = in.U(4);
        item.rect = in.Rect();
        item.className = in.Text();
        item.text = in.Text();
        dialog.items.push_back(std::move(item));
    }
    if (!in.Ok() || !in.AtEnd())
        return std::nullopt;
    return dialog;
}

// The module that holds the resource is found first, and the same module must then serve the find,
// load and size calls. A null name, no module or no such resource gives nullopt, as unreadable
// data does.
std::optional<QoDialogTemplate> QoLoadDialogTemplate(LPCWSTR name)
{
    if (name == nullptr)
        return std::nullopt;
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC found = module != nullptr ? FindResourceW(module, name, RT_DIALOG) : nullptr;
    if (found == nullptr)
        return std::nullopt;
    return QoReadDialogTemplate(LockResource(LoadResource(module, found)), SizeofResource(module, found));
}

// Copies the main window's icons to a frame that has none and returns TRUE when it did so. A child
// window, the main window itself, a frame with its own icons and a main window without icons are
// left alone.
BOOL QoGiveMainWindowIcons(CWnd* window)
{
    wxTopLevelWindow* frame = window != nullptr ? FrameOf(window) : nullptr;
    if (frame == nullptr || frame->GetIcons().GetIconCount() > 0 || wxTheApp == nullptr)
        return FALSE;
    auto* main = dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow());
    if (main == nullptr || main == frame || main->GetIcons().GetIconCount() == 0)
        return FALSE;
    frame->SetIcons(main->GetIcons());
    return TRUE;
}

// Draws the size grip itself and leaves every other kind of control to the CDC.
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (dc == nullptr || rect == nullptr)
        return FALSE;
    if (type != DFC_SCROLL || (state & DFCS_SCROLLSIZEGRIP) == 0)
        return dc->DrawFrameControl(rect, type, state);
    // Three pairs of ridges parallel to the diagonal, light above dark, as the system's grip.
    const int size = std::min(rect->right - rect->left, rect->bottom - rect->top);
    CPen light;
    CPen dark;
    light.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    dark.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    // Selecting a pen here mainly serves to get the old one back for the end; the loop selects the
    // pen for each line.
    CPen* old = dc->SelectObject(&dark);
    // d is the distance from the lower right corner along both edges, so each line is a 45 degree
    // diagonal. In a 13 by 13 square offset takes 11, 7 and 3, and the lines lie at 11, 10, 9,
    // then 7, 6, 5, then 3, 2, 1, the last of each three being the light one. A larger square gets
    // more groups.
    for (int offset = size - 2; offset > 1; offset -= 4)
    {
        for (int line = 0; line < 3; ++line)
        {
            int d = offset - line;
            if (d <= 0)
                break;
            dc->SelectObject(line == 2 ? &light : &dark);
            dc->MoveTo(rect->right - d, rect->bottom);
            dc->LineTo(rect->right, rect->bottom - d);
        }
    }
    // The two pens are locals, so the DC must let go of them before they are destroyed on return.
    dc->SelectObject(old);
    return TRUE;
}

// --- data exchange ---

CWnd* CDataExchange::PrepareCtrl(int id)
{
    // Remembered for Fail, which puts the focus on the control prepared last and selects its text
    // if it was prepared as an edit.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(id) : nullptr;
}

CWnd* CDataExchange::PrepareEditCtrl(int id)
{
    CWnd* control = PrepareCtrl(id);
    // Must come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// The first failure wins, so the message and the focus stay with the first control at fault.
// Nothing is thrown: the rest of DoDataExchange still runs, and so each DDX and DDV function has
// to look at m_bFailed before it acts.
void CDataExchange::Fail(const std::u16string& message)
{
    if (m_bFailed)
        return;
    m_bFailed = TRUE;
    m_failMessage = message;
    if (m_pDlgWnd != nullptr)
        if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl))
        {
            m_pDlgWnd->GotoDlgCtrl(control);
            // Selects the whole text, so that typing replaces the refused entry.
            if (auto* edit = dynamic_cast<CEdit*>(control); edit != nullptr && m_bEditLastControl)
                edit->SetSel(0, -1);
        }
}

namespace
{
// The control, or null after a failure or when the dialog has none of that id: a missing control
// fails the exchange, as a template and its members that disagree are a program error.
CWnd* Exchanged(CDataExchange* dx, int id, bool edit)
{
    if (dx == nullptr || dx->m_bFailed)
        return nullptr;
    // Preparing also records the id, and the DDV functions depend on that: they get a value but no
    // id, and their failure lands on the control exchanged last.
    CWnd* control = edit ? dx->PrepareEditCtrl(id) : dx->PrepareCtrl(id);
    if (control == nullptr)
        dx->Fail(u"The dialog has no control " + Number(id) + u".");
    return control;
}

// The control as the class an exchange needs; null, with the exchange failed, when it is another.
template <class Control> Control* ExchangedAs(CDataExchange* dx, int id, const char16_t* kind)
{
    CWnd* control = Exchanged(dx, id, false);
    if (control == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<Control*>(control);
    if (typed == nullptr)
        dx->Fail(u"Control " + Number(id) + u" is not a " + kind + u".");
    return typed;
}
// A number the control shows: read from it when saving, given to it otherwise.
template <class Control, class Getter, class Setter>
void ExchangeValue(CDataExchange* dx, int id, const char16_t* kind, int& value, Getter get, Setter set)
{
    Control* control = ExchangedAs<Control>(dx, id, kind);
    if (control == nullptr)
        return;
    // The getter and setter are member pointers, so check boxes, combo boxes and list boxes share
    // this one body. On a failed exchange it is not reached and value keeps what it had.
    if (dx->m_bSaveAndValidate)
        value = (control->*get)();
    else
        (control->*set)(value);
}
} // namespace

// The text is taken as it stands; limiting its length is left to DDV_MaxChars.
void DDX_Text(CDataExchange* dx, int id, std::u16string& value)
{
    CWnd* control = Exchanged(dx, id, true);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = control->QoGetWindowText();
    else
        control->SetWindowText(value.c_str());
}

// The text is parsed into a wider local first, so value changes only when the number fits:
// 2147483648 parses but lies above INT_MAX, and the exchange fails with the old value kept.
void DDX_Text(CDataExchange* dx, int id, int& value)
{
    CWnd* control = Exchanged(dx, id, true);
    if (control == nullptr)
        return;
    if (!dx->m_bSaveAndValidate)
    {
        control->SetWindowText(Number(value).c_str());
        return;
    }
    long long number = 0;
    if (!ParseWhole(control->QoGetWindowText(), number) || number < INT_MIN || number > INT_MAX)
        dx->Fail(u"Enter a whole number.");
    else
        value = int(number);
}

// Like the int form with the range 0 to UINT_MAX: "-1" parses and is then refused by the range,
// while "4294967295" is accepted because ParseWhole's own bound lies higher.
void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    CWnd* control = Exchanged(dx, id, true);
    if (control == nullptr)
        return;
    if (!dx->m_bSaveAndValidate)
    {
        control->SetWindowText(Number(value).c_str());
        return;
    }
    long long number = 0;
    if (!ParseWhole(control->QoGetWindowText(), number) || number < 0 || number > UINT_MAX)
        dx->Fail(u"Enter a positive whole number.");
    else
        value = UINT(number);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    ExchangeValue<CButton>(dx, id, u"check box", value, &CButton::GetCheck, &CButton::SetCheck);
}

// value is the zero-based position of the checked button among the radio buttons of a group, or -1
// for none; loading -1 therefore unchecks them all. id must name the control that carries
// WS_GROUP, because counting from a later button would not match the group's start.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    CWnd* control = Exchanged(dx, id, false);
    if (control == nullptr)
        return;
    if (!IsRadio(control) || (control->GetStyle() & WS_GROUP) == 0)
    {
        dx->Fail(u"Control " + Number(id) + u" does not start a group of radio buttons.");
        return;
    }
    // Stays -1 when no button of the group turns out to be checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (CWnd* member : dx->m_pDlgWnd->QoGetGroup(control))
    {
        // Other controls in the group are passed over without being counted, so a label between
        // two buttons does not shift the index.
        if (!IsRadio(member))
            continue;
        // The static_cast holds because IsRadio has just found the object to be a CButton.
        auto* button = static_cast<CButton*>(member);
        if (dx->m_bSaveAndValidate)
        {
            if (button->GetCheck() == BST_CHECKED)
                value = index;
        }
        else
            button->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        ++index;
    }
}

namespace
{
// Saving takes the text the combo box shows, whether or not it is in the list. Loading looks for a
// matching item, with exact choosing which of the two searches is used. The two low style bits
// hold the kind of combo box as a number, so they are masked and compared as a whole;
// CBS_DROPDOWNLIST has both bits set, and testing single bits would confuse it with the others.
void ComboString(CDataExchange* dx, int id, std::u16string& value, bool exact)
{
    auto* combo = ExchangedAs<CComboBox>(dx, id, u"combo box");
    if (combo == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
    {
        value = combo->QoGetWindowText();
        return;
    }
    int found = exact ? combo->FindStringExact(-1, value.c_str()) : combo->FindString(-1, value.c_str());
    if (found != CB_ERR)
    {
        combo->SetCurSel(found);
        // A drop-down keeps the text as given; the item only chose the selection.
        if ((combo->GetStyle() & 0x3) != CBS_DROPDOWNLIST)
            combo->SetWindowText(value.c_str());
    }
    else if ((combo->GetStyle() & 0x3) != CBS_DROPDOWNLIST)
    {
        // A combo box with an edit field can show a text that is not in its list. The selection is
        // dropped first, since dropping it may also clear the field, and the text is set after
        // that.
        combo->SetCurSel(CB_ERR);
        combo->SetWindowText(value.c_str());
    }
    else
        combo->SetCurSel(CB_ERR);
}
} // namespace

void DDX_CBString(CDataExchange* dx, int id, std::u16string& value)
{
    ComboString(dx, id, value, false);
}

void DDX_CBStringExact(CDataExchange* dx, int id, std::u16string& value)
{
    ComboString(dx, id, value, true);
}

// With no item selected the index is -1 (CB_ERR), in both directions.
void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    ExchangeValue<CComboBox>(dx, id, u"combo box", index, &CComboBox::GetCurSel, &CComboBox::SetCurSel);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    ExchangeValue<CListBox>(dx, id, u"list box", index, &CListBox::GetCurSel, &CListBox::SetCurSel);
}

// Counts UTF-16 units, so a character outside the basic plane counts as two. Like the other DDV
// functions it checks only when saving, and it belongs right after the DDX call for the same
// value, because Fail points at the control prepared last.
void DDV_MaxChars(CDataExchange* dx, const std::u16string& value, int count)
{
    if (dx == nullptr || dx->m_bFailed || !dx->m_bSaveAndValidate)
        return;
    if (int(value.size()) > count)
        dx->Fail(u"Enter no more than " + Number(count) + u" characters.");
}

// Both bounds are allowed values: for 1 to 10, the numbers 1 and 10 pass while 0 and 11 fail.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    if (dx == nullptr || dx->m_bFailed || !dx->m_bSaveAndValidate)
        return;
    if (value < minimum || value > maximum)
        dx->Fail(u"Enter a whole number from " + Number(minimum) + u" to " + Number(maximum) + u".");
}

// Kept apart from the int form because a value such as 4000000000 would turn negative as an int
// and fail a range it lies in.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum)
{
    if (dx == nullptr || dx->m_bFailed || !dx->m_bSaveAndValidate)
        return;
    if (value < minimum || value > maximum)
        dx->Fail(u"Enter a whole number from " + Number(minimum) + u" to " + Number(maximum) + u".");
}

// --- dialog ---

BEGIN_MESSAGE_MAP(CDialog, CWnd)
QO_MSG_ENTRY(WM_INITDIALOG, return LRESULT(self->OnInitDialog());)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra)
{
    // The dialog's own message map comes first; the owner and the application are asked only about
    // what it did not take.
    if (CWnd::OnCmdMsg(id, code, extra))
        return TRUE;
    // Passes on just commands and their update requests, with ids from 0x8000 to 0xEFFF. Smaller
    // ids, IDOK and IDCANCEL among them, stay here, so an owner that is itself a dialog does not
    // take this one's OK for its own.
    if ((code != int(CN_COMMAND) && code != int(CN_UPDATE_COMMAND_UI)) || (id & 0x8000) == 0 || id >= 0xF000)
        return FALSE;
    CWnd* owner = GetParent();
    if (owner != nullptr && owner != this && owner->OnCmdMsg(id, code, extra))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra);
}

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog() : m_token(std::make_shared<CDialog*>(this)) {}

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog()
{
    m_templateId = templateId;
    // The id travels as a pointer whose value is the number itself. IS_INTRESOURCE recognizes that
    // form, and such a pointer must not be read as text.
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : CDialog()
{
    if (templateName != nullptr && IS_INTRESOURCE(templateName))
        m_lpszTemplateName = templateName;
    else if (templateName != nullptr)
    {
        // A real name is copied, so m_lpszTemplateName stays valid after the caller's string is
        // gone.
        m_templateNameText = templateName;
        m_lpszTemplateName = m_templateNameText.c_str();
    }
    m_pParentWnd = parent;
}

// The token is emptied first so that toolkit events raised while the window goes find no dialog.
// The derived parts are already destroyed at this point, so virtual calls made from here end in
// CDialog's or its bases' versions, not in an override.
CDialog::~CDialog()
{
    *m_token = nullptr;
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Creates a modeless dialog and returns at once; it is shown if its template has WS_VISIBLE. A
// parent given here takes the place of the one given to the constructor.
BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateNameText.clear();
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
    return CreateFromTemplate(parent != nullptr ? parent : m_pParentWnd, false);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent)
{
    if (templateName == nullptr)
        return FALSE;
    if (IS_INTRESOURCE(templateName))
        m_lpszTemplateName = templateName;
    else
    {
        m_templateNameText = templateName;
        m_lpszTemplateName = m_templateNameText.c_str();
    }
    return CreateFromTemplate(parent != nullptr ? parent : m_pParentWnd, false);
}

// Shared by Create and DoModal. It returns FALSE when the object already has a window, the
// template cannot be loaded, a child template lacks a living parent, a control cannot be made, or
// the window is gone after WM_INITDIALOG. When a control fails, the window made so far is
// destroyed with it.
BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal)
{
    if (GetSafeHwnd() != nullptr)
        return FALSE;
    std::optional<QoDialogTemplate> dialog = QoLoadDialogTemplate(m_lpszTemplateName);
    if (!dialog)
        return FALSE;
    const bool child = (dialog->style & WS_CHILD) != 0;
    if (child && (parent == nullptr || parent->GetSafeHwnd() == nullptr))
        return FALSE;
    // The same object may be created again after its window is gone, so the state of an earlier
    // run is cleared. m_controls owns controls that m_controlOrder merely points at, which is why
    // the pointers go first.
    m_controlOrder.clear();
    m_controls.clear();
    m_ended = false;
    m_dataFailure.clear();

    // The font and its base units turn dialog units into pixels.
    LOGFONTW log{};
    int points = dialog->pointSize > 0 ? dialog->pointSize : 8;
    // A point is 1/72 inch and the screen is taken as 96 pixels per inch: 9 points give 12 pixels,
    // and 8 points give 10.67, rounded to 11. The negative sign asks for the height of the
    // characters rather than that of the line cell.
    log.lfHeight = -MulDivRound(points, 96, 72);
    log.lfWeight = 400;
    std::u16string face = dialog->face.empty() ? u"MS Shell Dlg" : dialog->face;
    // log starts zeroed and at most LF_FACESIZE - 1 units are copied, so the name stays terminated
    // even when it is cut.
    std::copy_n(face.c_str(), std::min<size_t>(face.size(), LF_FACESIZE - 1), log.lfFaceName);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&log);
    const auto* font = static_cast<const HFONT__*>(m_font.m_hObject);
    {
        // The font has to be measured before the window exists, as the window's own size depends
        // on the result; a small bitmap supplies a DC to measure on.
        wxBitmap scratch(8, 8, 24);
        wxMemoryDC dc(scratch);
        QoUseScreenFontOptions(dc);
        dc.SetFont(font->font);
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
        // The toolkit's check boxes, radio buttons and combo boxes take more room than a line of the
        // font: a template's check box line (ten units high) holds the toolkit's check box, and the
        // average character width is rounded up, which leaves their wider marks room before the text.
        const int lineHeight = std::max(1, font->ascent + font->descent);
        // The width is that of the 52 letters divided by 52 and rounded up: 365 pixels give (365 +
        // 51) / 52 = 8. A vertical unit is an eighth of the height, so for ten units to hold a
        // check box of 22 pixels the height must be at least (22 * 8 + 9) / 10 = 18; a taller line
        // of text wins over that.
        m_baseUnits = SIZE{std::max(1, int((w + 51) / 52)),
                           std::max(lineHeight, (CheckBoxHeight(font->font) * 8 + 9) / 10)};
    }

    // Needs the base units set just above; before that the mapping would use those of an earlier
    // creation or the initial ones.
    RECT rect = dialog->rect;
    MapDialogRect(&rect);
    // A top-level dialog is created at 0, 0 and placed once its frame exists, while a child keeps
    // its position within the parent.
    if (!child)
        OffsetRect(&rect, -rect.left, -rect.top);
    // Created hidden, so that the controls are in place and WM_INITDIALOG has run before anything
    // is shown.
    DWORD style = dialog->style & ~WS_VISIBLE;
    if (!CreateEx(dialog->exStyle | m_qoCreateExStyle, u"#32770", dialog->caption.c_str(), style, rect,
                  parent, 0))
        return FALSE;
    wxWindow* host = QoGetWxWindow();
    host->SetFont(font->font);
    if (wxTopLevelWindow* frame = FrameOf(this))
    {
        // A position other than 0, 0 counts only without DS_CENTER and with a parent, and is then
        // relative to the parent's client area. In all other cases the frame is centred.
        bool placed = (dialog->style & DS_CENTER) == 0 && (dialog->rect.left != 0 || dialog->rect.top != 0);
        if (placed && parent != nullptr)
        {
            POINT origin{rect.left, rect.top};
            // rect was shifted to 0, 0 above, so the position is mapped from the template once
            // more.
            RECT mapped = dialog->rect;
            MapDialogRect(&mapped);
            origin = POINT{mapped.left, mapped.top};
            parent->ClientToScreen(&origin);
            frame->Move(origin.x, origin.y);
        }
        else
            frame->Centre(wxBOTH);
    }
    BindToolkitEvents();
    ApplyFrameStyle();

    for (const QoDialogItemTemplate& item : dialog->items)
    {
        // A control that QoGetOwnControl supplies is used in place and not put into m_controls, so
        // the dialog does not delete it. One made here is owned by m_controls.
        QoNativeControl* made = QoGetOwnControl(item.id, item.className);
        if (made == nullptr)
        {
            std::unique_ptr<QoNativeControl> control = QoMakeControl(item.className, item.style);
            if (!control)
            {
                DestroyWindow();
                return FALSE;
            }
            made = control.get();
            m_controls.push_back(std::move(control));
        }
        RECT at = item.rect;
        MapDialogRect(&at);
        // This list keeps the template's order, on which the radio groups, the choice of the first
        // focus and the search for the default button all rest.
        m_controlOrder.push_back(made);
        // An id of -1 is passed in its 16-bit form, 0xFFFF.
        if (!made->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style, at, this,
                            UINT(item.id == -1 ? 0xFFFF : item.id)))
        {
            DestroyWindow();
            return FALSE;
        }
        // A drop-down combo box is as high as its edit field; the template's height is its list's.
        if (auto* combo = dynamic_cast<CComboBox*>(made);
            combo != nullptr && (item.style & 0x3) != CBS_SIMPLE)
            combo->MoveWindow(at.left, at.top, at.right - at.left, combo->QoGetNativeHeight(), FALSE);
    }
    (void)modal;

    // A nonzero answer leaves the focus to the dialog, which gives it to the first control that is
    // a visible tab stop and not disabled. Zero means that the handler has set the focus itself,
    // and it stays there.
    if (SendMessage(WM_INITDIALOG, 0, 0) != 0)
        for (CWnd* control : m_controlOrder)
            if ((control->GetStyle() & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE))
            {
                GotoDlgCtrl(control);
                break;
            }
    // A WM_INITDIALOG handler may destroy the window, and then there is nothing left to size or
    // show.
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    QoApplyTrackSizes();
    // A modal dialog is not shown here: DoModal does that after it has disabled the other windows.
    if ((dialog->style & WS_VISIBLE) != 0 && !modal)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::BindToolkitEvents()
{
    // The handlers hold a weak reference to the token, not the dialog itself. Once DestroyWindow
    // or the destructor has emptied the token, live gives null, and an event that arrives late
    // touches nothing of the dialog.
    std::weak_ptr<CDialog*> token = m_token;
    auto live = [token]() -> CDialog*
    {
        auto self = token.lock();
        return self && *self && (*self)->GetSafeHwnd() != nullptr ? *self : nullptr;
    };
    wxWindow* host = QoGetWxWindow();
    wxTopLevelWindow* frame = FrameOf(this);
    // A top-level dialog is shown and hidden through its frame, a child dialog through its own
    // window.
    wxWindow* shown = frame != nullptr ? static_cast<wxWindow*>(frame) : host;
    shown->Bind(wxEVT_SHOW,
                [live](wxShowEvent& event)
                {
                    event.Skip();
                    if (CDialog* self = live())
                    {
                        self->SendMessage(WM_SHOWWINDOW, WPARAM(event.IsShown()), 0);
                        self->QoApplyTrackSizes();
                    }
                });
    host->Bind(wxEVT_MOTION,
               [live](wxMouseEvent& event)
               {
                   event.Skip();
                   CDialog* self = live();
                   if (self == nullptr)
                       return;
                   // The event has client coordinates, but WM_NCHITTEST takes screen coordinates.
                   POINT screen{event.GetX(), event.GetY()};
                   self->ClientToScreen(&screen);
                   LRESULT hit = self->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                   // The hit code goes into the low word, where DefWindowProc looks to choose the
                   // cursor. A dialog that answers the hit test with a sizing code therefore gets
                   // the matching sizing cursor.
                   self->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(self->GetSafeHwnd()),
                                     MAKELPARAM(int(hit), WM_MOUSEMOVE));
               });
    host->Bind(wxEVT_LEFT_DOWN,
               [live](wxMouseEvent& event)
               {
                   event.Skip();
                   CDialog* self = live();
                   wxTopLevelWindow* top = self != nullptr ? FrameOf(self) : nullptr;
                   if (top == nullptr)
                       return;
                   POINT screen{event.GetX(), event.GetY()};
                   self->ClientToScreen(&screen);
                   LRESULT hit = self->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                   GdkWindowEdge edge;
                   // Only the right edge, the bottom edge and their common corner start a drag;
                   // any other hit, the plain client area included, leaves the click to the usual
                   // handling.
                   switch (hit)
                   {
                   case HTBOTTOMRIGHT:
                       edge = GDK_WINDOW_EDGE_SOUTH_EAST;
                       break;
                   case HTBOTTOM:
                       edge = GDK_WINDOW_EDGE_SOUTH;
                       break;
                   case HTRIGHT:
                       edge = GDK_WINDOW_EDGE_EAST;
                       break;
                   default:
                       return;
                   }
                   // A hit on a sizing border inside the client area (the grip) starts the
                   // window manager's own sizing drag, as the frame's border would.
                   if (GtkWidget* widget = top->GetHandle(); widget != nullptr && GTK_IS_WINDOW(widget))
                       gtk_window_begin_resize_drag(GTK_WINDOW(widget), edge, 1, screen.x, screen.y,
                                                    GDK_CURRENT_TIME);
               });
    if (frame == nullptr)
        return;
    frame->Bind(wxEVT_SIZE,
                [live](wxSizeEvent& event)
                {
                    event.Skip();
                    if (CDialog* self = live())
                        self->QoApplyTrackSizes();
                });
    frame->Bind(wxEVT_ICONIZE,
                [live](wxIconizeEvent& event)
                {
                    event.Skip();
                    CDialog* self = live();
                    if (self == nullptr)
                        return;
                    // The restored dialog is told its client size in WM_SIZE, the minimized one 0
                    // by 0.
                    CRect client;
                    self->GetClientRect(&client);
                    if (event.IsIconized())
                        self->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
                    else
                        self->SendMessage(WM_SIZE, SIZE_RESTORED,
                                          MAKELPARAM(client.Width(), client.Height()));
                });
    frame->Bind(wxEVT_CLOSE_WINDOW,
                [live](wxCloseEvent& event)
                {
                    CDialog* self = live();
                    // A close that cannot be vetoed is left to the toolkit. Any other is vetoed
                    // and turned into QoCloseBox, so the frame stays until the dialog itself
                    // decides to end, by default through WM_CLOSE and the Cancel command.
                    if (self == nullptr || !event.CanVeto())
                    {
                        event.Skip();
                        return;
                    }
                    event.Veto();
                    self->QoCloseBox();
                });
    frame->Bind(wxEVT_CHAR_HOOK,
                [live](wxKeyEvent& event)
                {
                    // The hook sees a key before the focused control does. Returning without Skip
                    // uses the key up, while Skip lets it travel on to the control, so each exit
                    // below is a choice between the two.
                    CDialog* self = live();
                    int key = event.GetKeyCode();
                    if (self != nullptr && key == WXK_F1 && !event.HasAnyModifiers())
                    {
                        self->QoAskForHelp();
                        return;
                    }
                    if (self == nullptr || event.HasAnyModifiers() ||
                        (key != WXK_ESCAPE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER))
                    {
                        event.Skip();
                        return;
                    }
                    if (self->OfferKeyToControls(key == WXK_ESCAPE ? VK_ESCAPE : VK_RETURN))
                        return;
                    // Windows of the layer that want the key keep it; so do multi-line edits and
                    // focused buttons, which Enter presses.
                    if (CWnd* focus = CWnd::GetFocus();
                        focus != nullptr && (focus->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS) != 0)
                    {
                        event.Skip();
                        return;
                    }
                    wxWindow* focused = wxWindow::FindFocus();
                    if (key != WXK_ESCAPE && focused != nullptr &&
                        (dynamic_cast<wxButton*>(focused) != nullptr ||
                         (dynamic_cast<wxTextCtrl*>(focused) != nullptr &&
                          static_cast<wxTextCtrl*>(focused)->IsMultiLine())))
                    {
                        event.Skip();
                        return;
                    }
                    int id = key == WXK_ESCAPE ? IDCANCEL : self->DefaultButtonId();
                    // When no control has the id, the command is still sent with a null handle, so
                    // OnOK or OnCancel runs in a dialog without such a button. A disabled button
                    // uses the key up and nothing happens.
                    CWnd* control = self->GetDlgItem(id);
                    if (control != nullptr && !control->IsWindowEnabled())
                        return;
                    self->SendMessage(
                        WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED),
                        reinterpret_cast<LPARAM>(control != nullptr ? control->GetSafeHwnd() : nullptr));
                });
}

void CDialog::QoAskForHelp()
{
    // F1: the dialog hears WM_HELP about the focused control, or about itself.
    CWnd* focus = CWnd::GetFocus();
    // A focus outside the dialog counts as the dialog itself, and the control id reported is then
    // 0.
    CWnd* about = focus != nullptr && (focus == this || IsChild(focus)) ? focus : this;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, about == this ? 0 : about->GetDlgCtrlID(),
                  about->GetSafeHwnd(), 0, cursor};
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

bool CDialog::OfferKeyToControls(UINT key)
{
    // The focused control and the windows up to the dialog see the key first, as a message loop
    // shows it to them; a dialog ended there takes no more.
    CWnd* focus = CWnd::GetFocus();
    // The message is made up for this walk: a key press with a repeat count of 1 and no time or
    // position.
    MSG msg{focus != nullptr ? focus->GetSafeHwnd() : nullptr, WM_KEYDOWN, key, 1, 0, {0, 0}};
    for (CWnd* w = focus; w != nullptr; w = w == this ? nullptr : w->GetParent())
        if (w->PreTranslateMessage(&msg))
            return true;
    // Covers a window that ended the dialog but reported the key as not handled: without this the
    // same key would go on to press a button of a dialog that is already over.
    return m_ended;
}

void CDialog::ApplyFrameStyle()
{
    QoApplyTrackSizes();
}

// Gives the window manager the smallest and largest size of the frame. It runs again on creation,
// on showing, on each size event and on a style change, so the limits follow whatever the
// WM_GETMINMAXINFO handler answers at that moment. A child dialog has no frame, and nothing
// happens.
void CDialog::QoApplyTrackSizes()
{
    wxTopLevelWindow* frame = FrameOf(this);
    if (frame == nullptr)
        return;
    if ((GetStyle() & WS_THICKFRAME) == 0)
    {
        // A thin frame keeps its size: the window manager is told that it cannot be sized.
        wxSize size = frame->GetSize();
        m_appliedMin = m_appliedMax = SIZE{size.x, size.y};
        frame->SetSizeHints(size, size);
        return;
    }
    // The defaults are filled in before the message is sent, so a handler needs to set only the
    // fields it cares about.
    MINMAXINFO info{};
    info.ptMaxSize = POINT{wxGetDisplaySize().x, wxGetDisplaySize().y};
    info.ptMinTrackSize = POINT{0, 0};
    info.ptMaxTrackSize = POINT{INT_MAX, INT_MAX};
    SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // For the toolkit -1 means no limit. A minimum of 0 and a maximum left at INT_MAX both become
    // -1, while a minimum of 300 stays 300.
    auto limit = [](int value, bool isMax) { return (isMax && value == INT_MAX) || value <= 0 ? -1 : value; };
    wxSize minimum(limit(info.ptMinTrackSize.x, false), limit(info.ptMinTrackSize.y, false));
    wxSize maximum(limit(info.ptMaxTrackSize.x, true), limit(info.ptMaxTrackSize.y, true));
    // Records the limits as the handler gave them, before the change to -1.
    m_appliedMin = SIZE{info.ptMinTrackSize.x, info.ptMinTrackSize.y};
    m_appliedMax = SIZE{info.ptMaxTrackSize.x, info.ptMaxTrackSize.y};
    frame->SetSizeHints(minimum, maximum);
}

BOOL CDialog::DestroyWindow()
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    // Toolkit events of the dying frame no longer reach this object. A modeless dialog may delete
    // itself once its window is gone (PostNcDestroy), so nothing of it is touched after that.
    *m_token = nullptr;
    // The fresh token readies the object for another creation. Handlers bound to the old frame
    // still refer to the old token and stay cut off.
    m_token = std::make_shared<CDialog*>(this);
    return CWnd::DestroyWindow();
}

// Returns the value given to EndDialog, or -1 when the object already has a window or cannot be
// created. The window is gone by the time it returns, but members filled by the data exchange
// remain for the caller to read.
INT_PTR CDialog::DoModal()
{
    if (GetSafeHwnd() != nullptr)
        return -1;
    // Must be set before the creation, because a WM_INITDIALOG handler may already call EndDialog,
    // which acts differently inside DoModal.
    m_inDoModal = true;
    m_modalResult = -1;
    // The window that had the focus gets it back, as the owner's does when it is activated again:
    // disabled while the dialog ran, it lost it.
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    if (!CreateFromTemplate(m_pParentWnd, true))
    {
        m_inDoModal = false;
        return -1;
    }
    // A dialog ended during its initialization is not shown at all. Running the loop for it would
    // wait for an exit that has already been asked for.
    if (!m_ended)
    {
        // Every other top-level window waits until the dialog ends.
        wxWindowDisabler others(FrameOf(this) != nullptr ? static_cast<wxWindow*>(FrameOf(this))
                                                         : QoGetWxWindow());
        ShowWindow(SW_SHOW);
        // Showing the window sends WM_SHOWWINDOW, and a handler of that may end the dialog before
        // there is a loop to leave, hence the second test.
        if (!m_ended)
        {
            wxGUIEventLoop loop;
            // EndDialog leaves the loop through this pointer. The loop is a local, so the pointer
            // is cleared as soon as Run returns.
            m_modalLoop = &loop;
            loop.Run();
            m_modalLoop = nullptr;
        }
    }
    // The scope of the disabler has ended, so the other windows are enabled again before this one
    // goes; otherwise there might be none left that could be activated in its place.
    INT_PTR result = m_modalResult;
    DestroyWindow();
    m_inDoModal = false;
    // The reference is weak, so it is null if that window was destroyed while the dialog ran.
    QoRestoreFocusLater(focus);
    return result;
}

// Loads the controls from the members. Returning TRUE lets CreateFromTemplate choose the first
// focus; an override that sets the focus itself returns FALSE.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed check keeps the dialog open; Fail has already moved the focus to the control at
    // fault.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Ends the dialog without destroying it. DoModal destroys a modal one after its loop, whereas a
// modeless one is just hidden and keeps its window until DestroyWindow. Inside DoModal but before
// the loop runs, only the result and m_ended are recorded, and DoModal looks at m_ended before it
// goes on.
void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    m_ended = true;
    if (m_modalLoop != nullptr)
    {
        ShowWindow(SW_HIDE);
        m_modalLoop->Exit();
    }
    else if (!m_inDoModal)
        ShowWindow(SW_HIDE);
}

void CDialog::QoCloseBox()
{
    SendMessage(WM_CLOSE);
}

// TRUE saves the controls into the members and checks them, FALSE loads the controls from the
// members. A failure does not undo the values saved before it. Its message is not shown here but
// kept in m_dataFailure.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    if (dx.m_bFailed)
    {
        m_dataFailure = dx.m_failMessage;
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* dx)
{
    (void)dx;
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height:
// with base units of 8 by 18, the point 50, 14 maps to 100, 32 (31.5 rounded up). Edges are mapped
// rather than sizes, so two controls that share an edge still share it after rounding.
void CDialog::MapDialogRect(LPRECT rect) const
{
    if (rect == nullptr)
        return;
    rect->left = MulDivRound(rect->left, m_baseUnits.cx, 4);
    rect->right = MulDivRound(rect->right, m_baseUnits.cx, 4);
    rect->top = MulDivRound(rect->top, m_baseUnits.cy, 8);
    rect->bottom = MulDivRound(rect->bottom, m_baseUnits.cy, 8);
}

void CDialog::SetDlgItemText(int id, LPCWSTR text)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetWindowText(text);
}

// Returns the length in UTF-16 units; 0 stands both for an empty text and for a missing control.
int CDialog::GetDlgItemText(int id, std::u16string& text) const
{
    CWnd* control = GetDlgItem(id);
    text = control != nullptr ? control->QoGetWindowText() : std::u16string();
    return int(text.size());
}

// isSigned decides how the bits are read: 0xFFFFFFFF is shown as -1 when signed and as 4294967295
// when not.
void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    SetDlgItemText(id, (isSigned ? Number(int(value)) : Number(value)).c_str());
}

// Gives 0 on failure, so translated is the way to tell a typed 0 from text that is no number or
// out of range. A signed -5 comes back in its UINT form, for the caller to cast to int.
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::u16string text;
    GetDlgItemText(id, text);
    long long value = 0;
    bool ok = ParseWhole(text, value) &&
              (isSigned ? value >= INT_MIN && value <= INT_MAX : value >= 0 && value <= UINT_MAX);
    if (translated != nullptr)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(value) : 0;
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    // An id without a control, or with one that is not a button, is ignored. CheckRadioButton
    // relies on this for gaps in its range of ids.
    if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id)))
        button->SetCheck(int(check));
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button != nullptr ? UINT(button->GetCheck()) : 0;
}

// Goes by the range of ids, not by WS_GROUP, so the buttons need ids between first and last. A
// check outside that range unchecks them all.
void CDialog::CheckRadioButton(int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

// The lowest checked id wins, and 0 means that none is checked.
int CDialog::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

// A group runs in template order from a control with WS_GROUP up to, but not including, the next
// one. If the first and fourth of five controls have the style, asking for the third gives the
// first three. Controls before the first such style form a group from the start of the list, and a
// control that is not in the list gives an empty result.
std::vector<CWnd*> CDialog::QoGetGroup(const CWnd* control) const
{
    auto at = std::find(m_controlOrder.begin(), m_controlOrder.end(), control);
    if (at == m_controlOrder.end())
        return {};
    // Back to the control that starts the group, then on to the next start.
    auto start = at;
    while (start != m_controlOrder.begin() && ((*start)->GetStyle() & WS_GROUP) == 0)
        --start;
    auto end = start + 1;
    while (end != m_controlOrder.end() && ((*end)->GetStyle() & WS_GROUP) == 0)
        ++end;
    return std::vector<CWnd*>(start, end);
}

// The first control has none before it and gives null. A control that is not in the list gives the
// last control of the list, because the search then stops at its end.
CWnd* CDialog::QoGetLastControlBefore(const CWnd* control) const
{
    auto at = std::find(m_controlOrder.begin(), m_controlOrder.end(), control);
    if (at == m_controlOrder.begin())
        return nullptr;
    return *(at - 1);
}

// Walks round the group from the given control, skipping hidden and disabled ones, and returns the
// control itself when no other qualifies. A control outside the dialog gives null.
CWnd* CDialog::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    std::vector<CWnd*> group = QoGetGroup(control);
    if (group.empty())
        return nullptr;
    auto at = std::find(group.begin(), group.end(), control);
    const size_t count = group.size();
    size_t index = size_t(at - group.begin());
    for (size_t step = 1; step < count; ++step)
    {
        // Adding count before subtracting keeps the unsigned index from going below zero: from
        // index 0 of 3, one step back is (0 + 3 - 1) % 3 = 2.
        size_t next = previous ? (index + count - step) % count : (index + step) % count;
        CWnd* candidate = group[next];
        if ((candidate->GetStyle() & WS_VISIBLE) != 0 && candidate->IsWindowEnabled())
            return candidate;
    }
    return control;
}

// The toolkit's own widget inside a control takes the focus where there is one; otherwise the
// window of the layer does.
void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control == nullptr)
        return;
    if (auto* native = dynamic_cast<QoNativeControl*>(control);
        native != nullptr && native->QoGetNative() != nullptr)
        native->QoGetNative()->SetFocus();
    else
        control->SetFocus();
}

// The first visible default button in template order, or IDOK when there is none, so Enter then
// means OK. A disabled one is still returned, and the key handler then does nothing.
int CDialog::DefaultButtonId() const
{
    for (CWnd* control : m_controlOrder)
        if (IsButtonOfType(control, BS_DEFPUSHBUTTON) && (control->GetStyle() & WS_VISIBLE) != 0)
            return control->GetDlgCtrlID();
    return IDOK;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A control's notification is handled only by an entry for its code: an edit with the id of a
    // button must not press it by typing.
    if (message == WM_COMMAND && lParam != 0 && HIWORD(wParam) != BN_CLICKED)
    {
        // A nonzero lParam is the handle of the control that sent the notification. BN_CLICKED is
        // left to the general routing, as its value 0 is also the code of a plain command.
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
        if (entry == nullptr)
            return FALSE;
        *result = entry->handler(this, LOWORD(wParam), lParam);
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// The return value says whether the message was one of the two handled here; the answer to the
// message itself goes into result.
bool QoPaintDialogFace(CWnd* window, UINT message, WPARAM wParam, LRESULT& result)
{
    if (message == WM_PAINT)
    {
        // Constructing and destroying the paint DC begins and ends the painting, which marks the
        // area as painted. Nothing is drawn in between, since the face is filled by WM_ERASEBKGND.
        CPaintDC dc(window);
        result = 0;
        return true;
    }
    if (message != WM_ERASEBKGND)
        return false;
    result = 0;
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (dc == nullptr)
        return true;
    CRect client;
    window->GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // 1 reports the background as erased; without a DC the answer stays 0.
    result = 1;
    return true;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
    case WM_PAINT:
    {
        LRESULT result = 0;
        QoPaintDialogFace(this, message, wParam, result);
        return result;
    }
    case WM_SETREDRAW:
        QoSetRedraw(QoGetWxWindow(), wParam != FALSE);
        return 0;
    case WM_NCHITTEST:
    {
        // The macros take the coordinates as signed words, so a point on a monitor to the left of
        // or above the main one stays negative.
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ScreenToClient(&point);
        CRect client;
        GetClientRect(&client);
        // No border codes are given here, so the sizing cursors and the sizing drag need a handler
        // that answers this message itself.
        return client.PtInRect(point) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR:
        switch (LOWORD(lParam))
        {
        case HTBOTTOMRIGHT:
        case HTTOPLEFT:
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
            return TRUE;
        case HTBOTTOMLEFT:
        case HTTOPRIGHT:
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZENESW));
            return TRUE;
        case HTLEFT:
        case HTRIGHT:
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        case HTTOP:
        case HTBOTTOM:
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            return TRUE;
        default:
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return FALSE;
        }
    case WM_GETMINMAXINFO:
        // The values QoApplyTrackSizes filled in stay as they are and act as the defaults.
        return 0;
    case WM_STYLECHANGED:
        // A thin frame made thick (or back) changes whether the window may be sized.
        if (int(wParam) == GWL_STYLE)
            QoApplyTrackSizes();
        return 0;
    case WM_GETICON:
    {
        // An icon the base class reports comes first. Failing that, the answer is a plain 1 or 0
        // for whether the frame has icons, not a handle to draw with.
        if (LRESULT set = CWnd::DefWindowProc(message, wParam, lParam))
            return set;
        wxTopLevelWindow* frame = FrameOf(this);
        return frame != nullptr && frame->GetIcons().GetIconCount() > 0 ? 1 : 0;
    }
    case WM_CLOSE:
    {
        // As the system's dialogs: the close box is Cancel, unless Cancel is disabled.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // Without a Cancel button the command is still sent, so OnCancel runs and the close box
        // works in such a dialog too.
        if (cancel == nullptr || cancel->IsWindowEnabled())
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->GetSafeHwnd() : nullptr));
        return 0;
    }
    case WM_COMMAND:
        // Unhandled notifications end here: a child dialog's controls do not talk to its parent.
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    return CWnd::PreTranslateMessage(message);
}
