#pragma once

// Property sheets: a top-level window with a row of tabs, one page per tab, and the buttons OK,
// Cancel and Apply (and Help when asked for). Each page is a child dialog made from its template
// the first time its tab is shown; OK and Apply run the OK processing of every page made so far,
// Cancel their cancel processing. Apply is enabled while some page is marked modified.

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Dialog.h"

class wxBookCtrlBase;
class wxButton;
class wxGUIEventLoop;
class wxPanel;

constexpr UINT ID_APPLY_NOW = 12321;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;

class CMFCPropertySheet;

class CMFCPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CMFCPropertyPage)
public:
    struct PageHeader
    {
        DWORD dwFlags = PSP_HASHELP;
        std::u16string pszTitle;
    };

    explicit CMFCPropertyPage(UINT templateId, UINT captionId = 0);
    ~CMFCPropertyPage() override;

    // Marks the page changed (Apply becomes available) or unchanged.
    void SetModified(BOOL changed = TRUE);
    BOOL QoIsModified() const { return m_modified; }

    // The page's tab became the shown one; its controls are made by then.
    virtual BOOL OnSetActive() { return TRUE; }
    // Its tab is left or OK/Apply runs: the controls are read (FALSE keeps the page shown).
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    // The page's OK processing: nothing by default (no end of a dialog, as a plain dialog's OK).
    void OnOK() override {}
    void OnCancel() override {}
    // Apply or OK: the OK processing, and the page is unchanged afterwards.
    virtual BOOL OnApply();

    PageHeader m_psp;

    // Layer: the sheet the page was added to.
    CMFCPropertySheet* QoGetSheet() const { return m_sheet; }
    UINT QoGetTemplateId() const { return m_pageTemplate; }
    // Layer: the text the page's tab shows (the title when set, else the template's caption).
    std::u16string QoGetTabText() const;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend class CMFCPropertySheet;
    UINT m_pageTemplate;
    BOOL m_modified = FALSE;
    CMFCPropertySheet* m_sheet = nullptr;
};

class CMFCPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CMFCPropertySheet)
public:
    enum PropSheetLook
    {
        PropSheetLook_Tabs,
        PropSheetLook_OutlookBar,
        PropSheetLook_Tree,
        PropSheetLook_OneNoteTabs,
        PropSheetLook_List,
    };
    struct SheetHeader
    {
        DWORD dwFlags = PSH_HASHELP;
    };

    CMFCPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    CMFCPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CMFCPropertySheet() override;

    void AddPage(CMFCPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CMFCPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    CMFCPropertyPage* GetActivePage() const { return GetPage(m_active); }
    // Shows the page's tab (its controls are made first when they were not yet).
    BOOL SetActivePage(int index);
    void SetLook(PropSheetLook look, int navigationWidth = -1);
    PropSheetLook GetLook() const { return m_look; }

    // Runs the sheet until OK or Cancel: IDOK or IDCANCEL, -1 when the window could not be made.
    virtual INT_PTR DoModal();
    // Modeless: makes and shows the window.
    BOOL Create(CWnd* parent = nullptr);
    BOOL DestroyWindow() override;
    // As a click on the button (PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW).
    BOOL PressButton(int button);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();

    SheetHeader m_psh;

    // Layer: the state of the buttons.
    bool QoIsApplyEnabled() const;
    bool QoHasHelpButton() const { return m_helpButton != nullptr; }
    bool QoIsEnded() const { return m_ended; }
    int QoGetResult() const { return m_result; }
    // Layer: the toolkit's tab control (pages by index).
    wxBookCtrlBase* QoGetBook() const { return m_book; }
    // Layer: whether the page's controls were made (it was shown once).
    bool QoIsPageCreated(int index) const;
    // Layer: some page changed its modified mark.
    void QoPageModified();

protected:
    DECLARE_MESSAGE_MAP()
    // The buttons' default processing; a derived sheet runs it first and then its own.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnApplyNow();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL MakeWindow(CWnd* parent);
    bool MakePage(int index);
    // The active page read and every made page's OK processing; false when the page refused.
    bool ApplyPages();

    std::u16string m_caption;
    CWnd* m_parentWnd = nullptr;
    std::vector<CMFCPropertyPage*> m_pages;
    std::vector<wxPanel*> m_holders;
    int m_active = 0;
    UINT m_firstPage = 0;
    PropSheetLook m_look = PropSheetLook_Tabs;
    wxBookCtrlBase* m_book = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_applyButton = nullptr;
    wxButton* m_helpButton = nullptr;
    wxGUIEventLoop* m_loop = nullptr;
    bool m_ended = false;
    bool m_switching = false;
    int m_result = -1;
    std::shared_ptr<CMFCPropertySheet*> m_token;
};
