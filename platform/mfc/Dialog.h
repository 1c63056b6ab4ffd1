#pragma once

// Dialogs made from the dialog templates of the resource modules (resources/dialogs, compiled by
// cmake/QoResgen.py): the template gives the caption, style, font and the controls in dialog units,
// which the dialog's font turns into pixels. A dialog is modal (DoModal runs its own event loop
// until EndDialog) or modeless (Create); data exchange moves values between members and controls.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WndMessages.h"

constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDC_STATIC = -1;

// One control of a template, in dialog units.
struct QoDialogItemTemplate
{
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    std::u16string className;
    std::u16string text;
};

struct QoDialogTemplate
{
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    int pointSize = 0; // 0: the template names no font
    std::u16string caption;
    std::u16string face;
    std::vector<QoDialogItemTemplate> items;
};

// Reads a compiled template; nullopt when the bytes are not a whole, well-formed template.
std::optional<QoDialogTemplate> QoReadDialogTemplate(const void* data, size_t size);
// Finds the template by name or id (MAKEINTRESOURCE) in the resource modules and reads it.
std::optional<QoDialogTemplate> QoLoadDialogTemplate(LPCWSTR name);

// Layer: gives a top-level window without icons those of the program's main window (the toolkit's
// top window); TRUE when it did.
BOOL QoGiveMainWindowIcons(CWnd* window);

class CDialog;

// The direction and state of one UpdateData: DDX_ functions read (m_bSaveAndValidate) or write
// the controls; DDV_ functions check what was read and Fail() ends the exchange.
class CDataExchange
{
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }

    // The control of the id, remembered as the one a failure gives the focus to; null when absent.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Ends the exchange with the message; the last prepared control gets the focus.
    void Fail(const std::u16string& message);

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    BOOL m_bFailed = FALSE;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
    std::u16string m_failMessage;
};

// Text of edits, statics, buttons (any control's window text).
void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
// A whole number in the control's text; a text that is not one fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// BST_ state of a check box.
void DDX_Check(CDataExchange* dx, int id, int& value);
// Index of the checked radio button in the group that starts at the control (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Text of a combo box: for a drop-down list, writing selects the first item that begins with it.
void DDX_CBString(CDataExchange* dx, int id, std::u16string& value);
// Writing selects the item equal to the text; a list without one keeps its text empty.
void DDX_CBStringExact(CDataExchange* dx, int id, std::u16string& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Attaches nothing: the control object is the dialog's own; the pointer is set to it.
template <class Control> void DDX_Control(CDataExchange* dx, int id, Control*& control)
{
    control = dynamic_cast<Control*>(dx->PrepareCtrl(id));
}
void DDV_MaxChars(CDataExchange* dx, const std::u16string& value, int count);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum);

class wxGUIEventLoop;

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // F1: sends the dialog WM_HELP with a HELPINFO of the focused control (or of the dialog).
    void QoAskForHelp();

    // Modeless: makes the window from the template; shown when the template says WS_VISIBLE.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    // Modal: shows the dialog with its owner disabled until EndDialog; its result, or -1 when the
    // template is missing or the window could not be made.
    virtual INT_PTR DoModal();
    BOOL DestroyWindow() override;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A command the dialog does not handle (ids 0x8000 to 0xEFFF, such as Print Setup) goes on to its
    // owner, then to the application; a control's notification stays with the dialog.
    BOOL OnCmdMsg(UINT id, int code, void* extra) override;
    // Ends a modal dialog with the result; a modeless one is hidden.
    void EndDialog(int result);
    // Whether EndDialog was called: the dialog still gets messages until its window goes.
    bool QoIsEnded() const { return m_ended; }
    // Reads the controls into the members (TRUE) or writes them; FALSE when a check failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Dialog units to pixels by the dialog font.
    void MapDialogRect(LPRECT rect) const;

    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, std::u16string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks the one button and unchecks the others of first..last.
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    // The next (or previous) control of the same group (WS_GROUP starts a group), wrapping round.
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
    void GotoDlgCtrl(CWnd* control);

    LPCWSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    // Layer: the controls the template made, in template order.
    const std::vector<CWnd*>& QoGetControls() const { return m_controlOrder; }
    // Layer: the controls of the control's group, in template order.
    std::vector<CWnd*> QoGetGroup(const CWnd* control) const;
    // Layer: the control made just before this one (the last one when it is not the dialog's).
    CWnd* QoGetLastControlBefore(const CWnd* control) const;
    // Layer: the dialog font's base units (average character width and height, in pixels).
    SIZE QoGetBaseUnits() const { return m_baseUnits; }
    // Layer: asks the window for its sizing limits (WM_GETMINMAXINFO) and has the window keep them.
    void QoApplyTrackSizes();
    // Layer: the limits last applied (window sizes), as the window keeps them.
    SIZE QoGetAppliedMinTrackSize() const { return m_appliedMin; }
    SIZE QoGetAppliedMaxTrackSize() const { return m_appliedMax; }
    // Layer: TRUE while DoModal runs.
    bool QoIsModal() const { return m_modalLoop != nullptr || m_inDoModal; }
    // Layer: the message of the last failed UpdateData.
    const std::u16string& QoGetDataFailure() const { return m_dataFailure; }
    // Layer: the user closed the window with its frame's close box (WM_CLOSE).
    void QoCloseBox();

protected:
    // Layer: extended styles the window made from the template gets besides the template's own, set
    // before Create. A pop-up kept on top (WS_EX_TOPMOST) is then one the window manager never
    // handles, as it cannot be made one once it exists.
    DWORD m_qoCreateExStyle = 0;

    virtual void DoDataExchange(CDataExchange* dx);
    // Layer: a control object of the dialog's own (a member of a derived class) that the template's
    // control with the id is made into, as subclassing does; null makes the class's standard one.
    virtual QoNativeControl* QoGetOwnControl(int id, const std::u16string& className)
    {
        (void)id;
        (void)className;
        return nullptr;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* message) override;
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(CWnd* parent, bool modal);
    void BindToolkitEvents();
    void ApplyFrameStyle();
    int DefaultButtonId() const;
    // Enter or Escape through PreTranslateMessage of the focus and its parents up to the dialog;
    // true when one of them took it or the dialog ended meanwhile.
    bool OfferKeyToControls(UINT key);

    UINT m_templateId = 0;
    std::u16string m_templateNameText;
    std::vector<std::unique_ptr<QoNativeControl>> m_controls;
    std::vector<CWnd*> m_controlOrder;
    CFont m_font;
    SIZE m_baseUnits{0, 0};
    SIZE m_appliedMin{0, 0};
    SIZE m_appliedMax{0, 0};
    wxGUIEventLoop* m_modalLoop = nullptr;
    bool m_inDoModal = false;
    bool m_ended = false;
    int m_modalResult = -1;
    std::u16string m_dataFailure;
    std::shared_ptr<CDialog*> m_token;
};

// The dialog with the newer base; it behaves as CDialog here.
class CDialogEx : public CDialog
{
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    explicit CDialogEx(LPCWSTR templateName, CWnd* parent = nullptr) : CDialog(templateName, parent) {}

protected:
    DECLARE_MESSAGE_MAP()
};
