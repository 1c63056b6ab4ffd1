#pragma once

// The controls of dialog templates: each a CWnd (found by its id with GetDlgItem) whose window holds
// one toolkit control that fills it. Texts set with SetWindowText reach the toolkit control; what
// the user types or chooses is kept as the window text, and reaches the parent as WM_COMMAND with
// the notification code in the high word and the control's handle in lParam.

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/WndMessages.h"

class wxWindow;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD LBS_MULTIPLESEL = 0x8;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr DWORD UDS_WRAP = 0x1;
constexpr DWORD UDS_SETBUDDYINT = 0x2;
constexpr DWORD UDS_AUTOBUDDY = 0x10;
constexpr DWORD UDS_HORZ = 0x40;
constexpr DWORD PBS_VERTICAL = 0x4;

// Notification codes (high word of WM_COMMAND's wParam, or NMHDR::code of WM_NOTIFY).
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT CLBN_CHKCHANGE = 40;
constexpr UINT TCN_SELCHANGE = UINT(-551);
constexpr UINT HDN_ITEMCLICKW = UINT(-322);

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// Message-map entries for control notifications.
#define ON_CONTROL(code, id, fn)                                                                             \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id),                                                             \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT                                                            \
     {                                                                                                       \
         static_cast<ThisClass*>(t)->fn();                                                                   \
         return 1;                                                                                           \
     }},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_CLBN_CHKCHANGE(id, fn) ON_CONTROL(CLBN_CHKCHANGE, id, fn)

// Layer: the base of the controls. The toolkit control fills the window and follows its size,
// font and state; a control keeps its window text in step with what the toolkit control shows.
class QoNativeControl : public CWnd
{
    DECLARE_DYNAMIC(QoNativeControl)
public:
    QoNativeControl();
    ~QoNativeControl() override;
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr) override;
    BOOL DestroyWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Layer: the toolkit control, null before creation.
    wxWindow* QoGetNative() const { return m_native; }
    // Layer: the toolkit control's preferred height (combo boxes are as high as their edit field).
    int QoGetNativeHeight() const;
    // Layer: as if the user had clicked, typed or chosen (runs the notifications the user would).
    virtual void QoClick() {}

protected:
    // Makes the toolkit control as a child of the window.
    virtual wxWindow* MakeNative(wxWindow* host) = 0;
    // Shows the text in the toolkit control.
    virtual void ShowText(const std::u16string& text) { (void)text; }
    // Sends WM_COMMAND with the code to the parent.
    void Notify(UINT code);
    // Keeps the text the toolkit control now shows as the window text, without showing it again.
    void TakeText(const std::u16string& text);
    // A guard for toolkit callbacks: false once the control object or its window is gone.
    std::weak_ptr<QoNativeControl*> Token() const { return m_token; }

    wxWindow* m_native = nullptr;
    // Layer: above zero while an event of the toolkit control runs; a control destroyed then parks
    // its toolkit control hidden until the event is over.
    int m_nativeBusy = 0;

private:
    std::shared_ptr<QoNativeControl*> m_token;
    bool m_takingText = false;
};

// Push buttons, check boxes, radio buttons and group boxes by the BS_ type of the style.
class CButton : public QoNativeControl
{
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    // Check boxes and radio buttons toggle or check as a click would; buttons notify BN_CLICKED.
    void QoClick() override;

protected:
    wxWindow* MakeNative(wxWindow* host) override;
    void ShowText(const std::u16string& text) override;

private:
    void Clicked();
    int m_check = BST_UNCHECKED;
    wxWindow* m_offRadio = nullptr;
};

class CStatic : public QoNativeControl
{
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

protected:
    wxWindow* MakeNative(wxWindow* host) override;
    void ShowText(const std::u16string& text) override;
};

// Edit control messages and notifications.
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NOHIDESEL = 0x100;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT CTLCOLOR_EDIT = 1;

// WM_CTLCOLOREDIT: the parent sets the colours on the DC and answers the background brush.
#define ON_WM_CTLCOLOR()                                                                                     \
    QO_MSG_ENTRY(WM_CTLCOLOREDIT, return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(self->OnCtlColor(     \
                                      CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                        \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), CTLCOLOR_EDIT)));)

// A multi-line or single-line edit field. Keys, characters, presses and focus changes of the toolkit
// control reach the window as its messages (keys and characters through PreTranslateMessage of the
// window and its parents first); what the message's default handling would do, the toolkit does.
// Before the control paints, its parent is asked for the colours (WM_CTLCOLOREDIT). A change of the
// text notifies EN_UPDATE and then EN_CHANGE.
class CEdit : public QoNativeControl
{
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end);
    void ReplaceSel(LPCWSTR text);
    void SetReadOnly(BOOL readOnly = TRUE);
    // The most characters the user can type or paste (0: as many as the field holds); texts set by
    // the program are not cut.
    void SetLimitText(UINT count) { SendMessage(EM_LIMITTEXT, WPARAM(count), 0); }
    void LimitText(int count = 0) { SetLimitText(UINT(count)); }
    UINT GetLimitText() const { return UINT(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT, 0, 0)); }
    // Layer: replaces the text as typing would (EN_CHANGE follows).
    void QoType(const std::u16string& text);
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    void SetRect(LPCRECT rect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void SetRectNP(LPCRECT rect) { SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetRect(LPRECT rect) const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Layer: the colours the control shows, from the parent's last answer (CLR_INVALID before one).
    COLORREF QoGetShownTextColor() const { return m_shownText; }
    COLORREF QoGetShownBackColor() const { return m_shownBack; }
    // Layer: asks the parent for the colours now and shows them (as before a paint).
    void QoUpdateColors();
    // Layer: once the toolkit has drawn the control, WM_PAINT with a device context over what it drew
    // in wParam (with the control's font and text colour, background mode transparent), so that a
    // handler can draw over it.
    void QoPaintOver(void* cairo);

protected:
    wxWindow* MakeNative(wxWindow* host) override;
    void ShowText(const std::u16string& text) override;

private:
    // Hands a toolkit event to the window as its message; the toolkit goes on with it only when
    // the message reached the default handling.
    void ForwardNative(wxEvent& event);
    void ApplyFormatRect();

    RECT m_formatRect{};
    bool m_hasFormatRect = false;
    bool m_forwarding = false;
    bool m_defaultReached = false;
    bool m_focusReported = false;
    bool m_showingText = false;
    UINT m_limit = 0;
    COLORREF m_shownText = CLR_INVALID;
    COLORREF m_shownBack = CLR_INVALID;
    struct FontDeleter
    {
        void operator()(HFONT__* font) const;
    };
    // The font last given, as a font of the field's own: the giver may delete its handle first.
    std::unique_ptr<HFONT__, FontDeleter> m_font;
};

// Translating a key message makes no character here: the toolkit delivers characters by itself.
inline BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}
// Runs the message's window procedure at once.
LRESULT DispatchMessage(const MSG* message);

// A drop-down combo box with an edit field (CBS_DROPDOWN, CBS_SIMPLE) or a drop-down list
// (CBS_DROPDOWNLIST, whose text is always the selected item's).
class CComboBox : public QoNativeControl
{
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text);
    int InsertString(int index, LPCWSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::u16string& text) const;
    int GetLBTextLen(int index) const;
    // The first item equal to the text (case ignored) after the index, or CB_ERR.
    int FindStringExact(int after, LPCWSTR text) const;
    // The first item that begins with the text (case ignored) after the index, or CB_ERR.
    int FindString(int after, LPCWSTR text) const;
    // Selects the first item that begins with the text; CB_ERR when none does.
    int SelectString(int after, LPCWSTR text);
    // Layer: chooses the item as the user would (CBN_SELCHANGE follows).
    void QoChoose(int index);

protected:
    wxWindow* MakeNative(wxWindow* host) override;
    void ShowText(const std::u16string& text) override;

private:
    bool IsList() const { return (GetStyle() & 0x3) == CBS_DROPDOWNLIST; }
    std::vector<std::u16string> m_items;
    int m_selected = CB_ERR;
};

class CListBox : public QoNativeControl
{
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text);
    int InsertString(int index, LPCWSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, std::u16string& text) const;
    int FindStringExact(int after, LPCWSTR text) const;
    // Layer: chooses the item as the user would (LBN_SELCHANGE follows with LBS_NOTIFY).
    void QoChoose(int index);

    // Lists of several selected items (LBS_MULTIPLESEL, LBS_EXTENDEDSEL); LB_ERR in a list of one.
    // SetSel with index -1 (de)selects every item.
    int SetSel(int index, BOOL select = TRUE);
    // Positive when the item is selected, 0 when not, LB_ERR for an index the list does not have.
    int GetSel(int index) const;
    int GetSelCount() const;
    // The indexes of the selected items in ascending order, at most count of them; how many.
    int GetSelItems(int count, int* items) const;
    // (De)selects the items first to last (either order).
    int SelItemRange(BOOL select, int first, int last);
    // Layer: (de)selects the item as a click with Ctrl held would (LBN_SELCHANGE follows with
    // LBS_NOTIFY).
    void QoToggleSel(int index);

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    bool IsMultiple() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    std::vector<std::u16string> m_items;
};

// A list box with a check box before each item: the list box of a template that is owner-drawn
// with strings. A click on a check box notifies CLBN_CHKCHANGE (with LBS_NOTIFY, as the others).
class CCheckListBox : public CListBox
{
    DECLARE_DYNAMIC(CCheckListBox)
public:
    void SetCheck(int index, int check);
    // BST_CHECKED or BST_UNCHECKED; LB_ERR for an index the list does not have.
    int GetCheck(int index) const;
    // Layer: the check box clicked as the user would (CLBN_CHKCHANGE follows).
    void QoToggle(int index);

protected:
    wxWindow* MakeNative(wxWindow* host) override;
};

// Up-down arrows. With UDS_SETBUDDYINT the buddy (by UDS_AUTOBUDDY the control made just before
// it) shows the position; the parent hears of changes as WM_VSCROLL (WM_HSCROLL with UDS_HORZ)
// with SB_THUMBPOSITION.
class CSpinButtonCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32() const { return m_pos; }
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const { return m_buddy; }
    // Layer: one step up (delta 1) or down (-1) as the arrows do.
    void QoStep(int delta);

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    void Moved(int pos);
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    CWnd* m_buddy = nullptr;
};

struct TCITEMW
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;

// The tabs only: the pages are the dialog's own controls, shown and hidden by the dialog when the
// parent hears TCN_SELCHANGE (WM_NOTIFY).
class CTabCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertItem(int index, LPCWSTR text);
    int InsertItem(int index, const TCITEMW* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    LPARAM GetItemData(int index) const;
    std::u16string QoGetItemText(int index) const;
    // Layer: chooses the tab as the user would (TCN_SELCHANGE follows).
    void QoChoose(int index);

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    std::vector<LPARAM> m_data;
    bool m_quiet = false;
};

class CProgressCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const { return m_pos; }
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    void Show();
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
};

struct HDITEMW
{
    UINT mask;
    int cxy;
    LPWSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
};
constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_LPARAM = 0x0008;

struct NMHEADERW
{
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMW* pitem;
};

class CHeaderCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertItem(int index, const HDITEMW* item);
    BOOL DeleteItem(int index);
    int GetItemCount() const;
    // Text, width and data by the mask.
    BOOL GetItem(int index, HDITEMW* item) const;
    std::u16string QoGetItemText(int index) const;
    // Layer: a click on the column as the user would (HDN_ITEMCLICK follows).
    void QoClickItem(int index);

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    struct Column
    {
        std::u16string text;
        int width;
        LPARAM data;
    };
    void ShowColumns();
    std::vector<Column> m_columns;
};

// Layer: a control object of the class a template names ("Button", "Static", "Edit", "ComboBox",
// "ListBox", "msctls_updown32", "SysTabControl32", "msctls_progress32", "SysHeader32"; case
// ignored); null for any other class. A list box owner-drawn with strings is a CCheckListBox.
std::unique_ptr<QoNativeControl> QoMakeControl(const std::u16string& className, DWORD style = 0);
