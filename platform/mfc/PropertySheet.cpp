/*
 * Runs a tabbed dialog whose pages sit in a notebook above the OK, Cancel, Apply and optional Help
 * buttons. Create shows it modeless and DoModal runs it in a loop of its own; both build it in
 * MakeWindow, which creates the first page's window and leaves the others until their tabs are
 * chosen. Clicks, Escape and closing the window become WM_COMMAND messages, so OnWndMsg can offer
 * them to a derived sheet before the standard action. The active page's OnKillActive can refuse a
 * change of page or an apply. The sheet does not own its pages, so they have to outlive their use
 * in it.
 */
#include "platform/mfc/PropertySheet.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

namespace
{
// Loads into a buffer of 512 characters and cuts it to the length returned. An id of 0, or one
// found in no module, gives an empty caption.
std::u16string LoadCaption(UINT id)
{
    if (id == 0)
        return {};
    HINSTANCE module = AfxFindStringResourceHandle(id);
    std::u16string text(512, u'\0');
    text.resize(module != nullptr ? size_t(LoadStringW(module, id, text.data(), int(text.size()))) : 0);
    return text;
}

// The sheet's own window sits inside a top-level window, which is its parent; null while the sheet
// has no window.
wxTopLevelWindow* FrameOfSheet(const CWnd* sheet)
{
    wxWindow* host = sheet->QoGetWxWindow();
    return host != nullptr ? dynamic_cast<wxTopLevelWindow*>(host->GetParent()) : nullptr;
}
} // namespace

// --- page ---

IMPLEMENT_DYNAMIC(CMFCPropertyPage, CDialog)

BEGIN_MESSAGE_MAP(CMFCPropertyPage, CDialog)
END_MESSAGE_MAP()

CMFCPropertyPage::CMFCPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId, nullptr), m_pageTemplate(templateId)
{
    // Without a caption id the title flag stays clear, and QoGetTabText falls back to the caption
    // in the dialog template.
    if (captionId != 0)
    {
        m_psp.pszTitle = LoadCaption(captionId);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CMFCPropertyPage::~CMFCPropertyPage() = default;

// The sheet looks at all its pages again to set the Apply button; a page not yet added to a sheet
// only keeps the flag.
void CMFCPropertyPage::SetModified(BOOL changed)
{
    m_modified = changed;
    if (m_sheet != nullptr)
        m_sheet->QoPageModified();
}

// Clearing the flag is what lets ApplyPages disable the Apply button afterwards, so an override
// has to clear it as well.
BOOL CMFCPropertyPage::OnApply()
{
    OnOK();
    m_modified = FALSE;
    return TRUE;
}

std::u16string CMFCPropertyPage::QoGetTabText() const
{
    if ((m_psp.dwFlags & PSP_USETITLE) != 0)
        return m_psp.pszTitle;
    std::optional<QoDialogTemplate> dialog = QoLoadDialogTemplate(MAKEINTRESOURCEW(m_pageTemplate));
    return dialog ? dialog->caption : std::u16string();
}

// --- sheet ---

IMPLEMENT_DYNAMIC(CMFCPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CMFCPropertySheet, CWnd)
END_MESSAGE_MAP()

CMFCPropertySheet::CMFCPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_caption(LoadCaption(captionId)), m_parentWnd(parent), m_firstPage(selectPage),
      m_token(std::make_shared<CMFCPropertySheet*>(this))
{
}

CMFCPropertySheet::CMFCPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : m_caption(caption != nullptr ? caption : u""), m_parentWnd(parent), m_firstPage(selectPage),
      m_token(std::make_shared<CMFCPropertySheet*>(this))
{
}

// The event handlers hold weak pointers to the token. It is nulled before the window goes, because
// it can still be locked while this destructor runs, and a handler called then must find no sheet.
CMFCPropertySheet::~CMFCPropertySheet()
{
    *m_token = nullptr;
    DestroyWindow();
}

// The sheet keeps only the pointer. Pages are to be added before the window is made, since
// MakeWindow builds the tabs from this list.
void CMFCPropertySheet::AddPage(CMFCPropertyPage* page)
{
    if (page == nullptr)
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
}

CMFCPropertyPage* CMFCPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

void CMFCPropertySheet::SetLook(PropSheetLook look, int navigationWidth)
{
    (void)navigationWidth;
    m_look = look;
}

bool CMFCPropertySheet::QoIsPageCreated(int index) const
{
    CMFCPropertyPage* page = GetPage(index);
    return page != nullptr && page->GetSafeHwnd() != nullptr;
}

bool CMFCPropertySheet::QoIsApplyEnabled() const
{
    return m_applyButton != nullptr && m_applyButton->IsEnabled();
}

// Apply is enabled while at least one page is modified. Without a window there is no button to
// set.
void CMFCPropertySheet::QoPageModified()
{
    if (m_applyButton == nullptr)
        return;
    bool any = std::any_of(m_pages.begin(), m_pages.end(),
                           [](const CMFCPropertyPage* page) { return page->m_modified != FALSE; });
    m_applyButton->Enable(any);
}

// Builds the window hidden and leaves showing it to the caller. Fails when a window already exists
// or there are no pages.
BOOL CMFCPropertySheet::MakeWindow(CWnd* parent)
{
    if (GetSafeHwnd() != nullptr || m_pages.empty())
        return FALSE;
    // Reset before any page code runs: a page may end the sheet while it is being made, and
    // DoModal checks for that afterwards.
    m_ended = false;
    m_result = -1;
    if (!CreateEx(0, u"#32770", m_caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 400, 300),
                  parent, 0))
        return FALSE;
    wxWindow* host = QoGetWxWindow();
    host->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE));
    auto* book = new wxNotebook(host, wxID_ANY);
    m_book = book;
    m_holders.clear();
    // Each page gets its tab and an empty holder now, in list order; MakePage finds the holder by
    // the page's index.
    for (CMFCPropertyPage* page : m_pages)
    {
        auto* holder = new wxPanel(book, wxID_ANY);
        holder->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_holders.push_back(holder);
        book->AddPage(holder, QoWxString(page->QoGetTabText().c_str()));
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    m_okButton = new wxButton(host, wxID_OK, "OK");
    m_cancelButton = new wxButton(host, wxID_CANCEL, "Cancel");
    m_applyButton = new wxButton(host, wxID_APPLY, "&Apply");
    // Stays disabled until a page reports a change through SetModified.
    m_applyButton->Enable(false);
    buttons->Add(m_okButton, 0, wxLEFT, 6);
    buttons->Add(m_cancelButton, 0, wxLEFT, 6);
    buttons->Add(m_applyButton, 0, wxLEFT, 6);
    m_helpButton = nullptr;
    if ((m_psh.dwFlags & PSH_HASHELP) != 0)
    {
        m_helpButton = new wxButton(host, wxID_HELP, "Help");
        buttons->Add(m_helpButton, 0, wxLEFT, 6);
    }
    m_okButton->SetDefault();
    std::weak_ptr<CMFCPropertySheet*> token = m_token;
    // Sends the click as a command with lParam 0, the form OnWndMsg handles, and does nothing once
    // the sheet is gone.
    auto send = [token](UINT id)
    {
        if (auto self = token.lock(); self && *self)
            (*self)->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    };
    m_okButton->Bind(wxEVT_BUTTON, [send](wxCommandEvent&) { send(IDOK); });
    m_cancelButton->Bind(wxEVT_BUTTON, [send](wxCommandEvent&) { send(IDCANCEL); });
    m_applyButton->Bind(wxEVT_BUTTON, [send](wxCommandEvent&) { send(ID_APPLY_NOW); });
    if (m_helpButton != nullptr)
        m_helpButton->Bind(wxEVT_BUTTON, [send](wxCommandEvent&) { send(IDHELP); });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND | wxALL, 7);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    host->SetSizer(sizer);

    // Changes of tab made by the code itself, marked by m_switching, are ignored here, since
    // SetActivePage has already asked the page.
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING,
               [token](wxBookCtrlEvent& event)
               {
                   auto self = token.lock();
                   if (!self || *self == nullptr || (*self)->m_switching)
                       return;
                   // The page left reads its controls; a refusal keeps it shown.
                   if (CMFCPropertyPage* page = (*self)->GetActivePage();
                       page != nullptr && page->GetSafeHwnd() != nullptr && !page->OnKillActive())
                       event.Veto();
               });
    // The page's window is made when its tab is first chosen, and m_active moves only if that
    // succeeds.
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
               [token](wxBookCtrlEvent& event)
               {
                   auto self = token.lock();
                   if (!self || *self == nullptr || (*self)->m_switching)
                       return;
                   int index = event.GetSelection();
                   if ((*self)->MakePage(index))
                   {
                       (*self)->m_active = index;
                       (*self)->GetPage(index)->OnSetActive();
                   }
               });
    // The hook sees Escape whichever control has the focus. Other keys are skipped, so that the
    // controls still receive them.
    if (wxTopLevelWindow* frame = FrameOfSheet(this))
        frame->Bind(wxEVT_CHAR_HOOK,
                    [token](wxKeyEvent& event)
                    {
                        auto self = token.lock();
                        if (self && *self != nullptr && event.GetKeyCode() == WXK_ESCAPE)
                            (*self)->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                        else
                            event.Skip();
                    });

    // Every page as large as the largest template.
    int first = std::clamp(int(m_firstPage), 0, int(m_pages.size()) - 1);
    // Made before the sizes are worked out, because its window supplies the base units. The start
    // index was clamped: with three pages, 7 becomes 2.
    if (!MakePage(first))
    {
        DestroyWindow();
        return FALSE;
    }
    SIZE units = m_pages[size_t(first)]->QoGetBaseUnits();
    wxSize largest(0, 0);
    for (CMFCPropertyPage* page : m_pages)
        if (std::optional<QoDialogTemplate> dialog =
                QoLoadDialogTemplate(MAKEINTRESOURCEW(page->m_pageTemplate)))
        {
            // Templates measure a quarter of the base width and an eighth of the base height: with
            // units of 6 x 13, a template of 252 x 218 needs 378 x 354 pixels.
            largest.x = std::max(largest.x, int((dialog->rect.right - dialog->rect.left) * units.cx / 4));
            largest.y = std::max(largest.y, int((dialog->rect.bottom - dialog->rect.top) * units.cy / 8));
        }
    for (wxPanel* holder : m_holders)
        holder->SetMinSize(largest);
    // Keeps the two notebook handlers quiet during the selection; OnSetActive is called once,
    // directly, further down.
    m_switching = true;
    book->SetSelection(size_t(first));
    m_switching = false;
    m_active = first;
    if (wxTopLevelWindow* frame = FrameOfSheet(this))
    {
        frame->SetClientSize(sizer->GetMinSize());
        host->Layout();
        frame->Centre(wxBOTH);
    }
    m_pages[size_t(first)]->OnSetActive();
    if (!OnInitDialog())
        return TRUE;
    return TRUE;
}

// Safe to repeat: a page that has its window is left as it is. A page whose tab was never chosen
// has none, so applying and cancelling pass it by.
bool CMFCPropertySheet::MakePage(int index)
{
    CMFCPropertyPage* page = GetPage(index);
    if (page == nullptr)
        return false;
    if (page->GetSafeHwnd() != nullptr)
        return true;
    if (!page->Create(page->m_pageTemplate, this))
        return false;
    // The page's window lives on its tab; as a window it stays the sheet's child.
    wxWindow* window = page->QoGetWxWindow();
    wxPanel* holder = m_holders[size_t(index)];
    window->Reparent(holder);
    window->Move(0, 0);
    // In the sizer the page fills its tab when the sheet is laid out.
    holder->GetSizer()->Add(window, 1, wxEXPAND);
    page->ShowWindow(SW_SHOW);
    holder->Layout();
    return true;
}

BOOL CMFCPropertySheet::OnInitDialog()
{
    return TRUE;
}

BOOL CMFCPropertySheet::Create(CWnd* parent)
{
    if (!MakeWindow(parent != nullptr ? parent : m_parentWnd))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Returns the value given to EndDialog, or -1 when the sheet already has a window or cannot be
// made.
INT_PTR CMFCPropertySheet::DoModal()
{
    if (GetSafeHwnd() != nullptr)
        return -1;
    // A weak reference, as the focused window may be destroyed while the sheet is up.
    wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    if (!MakeWindow(m_parentWnd))
        return -1;
    // A page that ended the sheet during its creation leaves nothing to show or wait for.
    if (!m_ended)
    {
        wxTopLevelWindow* frame = FrameOfSheet(this);
        // Disables the program's other top-level windows for this block only, so they are enabled
        // again before the sheet is destroyed.
        wxWindowDisabler others(frame != nullptr ? static_cast<wxWindow*>(frame) : QoGetWxWindow());
        ShowWindow(SW_SHOW);
        // Checked again, since showing the window can run code that ends the sheet; the loop would
        // then have nobody to stop it.
        if (!m_ended)
        {
            wxGUIEventLoop loop;
            // EndDialog stops the loop through this pointer, which is cleared because the loop is
            // a local of this block.
            m_loop = &loop;
            loop.Run();
            m_loop = nullptr;
        }
    }
    INT_PTR result = m_result;
    DestroyWindow();
    QoRestoreFocusLater(focus);
    return result;
}

// The pages' windows go first, while the tabs that hold them still exist. The control pointers are
// then cleared, because the controls go with the sheet's window; QoPageModified and SetActivePage
// test them for null.
BOOL CMFCPropertySheet::DestroyWindow()
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    for (CMFCPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() != nullptr)
            page->DestroyWindow();
    m_book = nullptr;
    m_okButton = m_cancelButton = m_applyButton = m_helpButton = nullptr;
    m_holders.clear();
    return CWnd::DestroyWindow();
}

// Only hides the window. A modal sheet is destroyed by DoModal once its loop has returned; a
// modeless one keeps its window until DestroyWindow is called.
void CMFCPropertySheet::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop != nullptr)
    {
        ShowWindow(SW_HIDE);
        m_loop->Exit();
    }
    else
        ShowWindow(SW_HIDE);
}

// Sends the same command as a click. A button other than these three gives id 0 and FALSE.
BOOL CMFCPropertySheet::PressButton(int button)
{
    UINT id = button == PSBTN_OK         ? IDOK
              : button == PSBTN_CANCEL   ? IDCANCEL
              : button == PSBTN_APPLYNOW ? ID_APPLY_NOW
                                         : 0;
    if (id == 0 || GetSafeHwnd() == nullptr)
        return FALSE;
    // A disabled Apply button could not be clicked either.
    if (id == ID_APPLY_NOW && !QoIsApplyEnabled())
        return FALSE;
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return TRUE;
}

// The active page is asked first, so a refusal leaves every page unapplied. Only pages with a
// window are applied, and the Apply button is then set from their flags.
bool CMFCPropertySheet::ApplyPages()
{
    if (CMFCPropertyPage* active = GetActivePage();
        active != nullptr && active->GetSafeHwnd() != nullptr && !active->OnKillActive())
        return false;
    for (CMFCPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() != nullptr)
            page->OnApply();
    QoPageModified();
    return true;
}

void CMFCPropertySheet::OnOK()
{
    if (ApplyPages())
        EndDialog(IDOK);
}

// Each page that was created hears of the cancel before the sheet ends.
void CMFCPropertySheet::OnCancel()
{
    for (CMFCPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() != nullptr)
            page->OnCancel();
    EndDialog(IDCANCEL);
}

void CMFCPropertySheet::OnApplyNow()
{
    ApplyPages();
}

BOOL CMFCPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Picks out the clicks sent by the sheet's buttons, PressButton, Escape and WM_CLOSE, which
    // carry no control handle.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == BN_CLICKED)
    {
        // A derived sheet's own entry for the button comes first.
        if (CWnd::OnWndMsg(message, wParam, lParam, result))
            return TRUE;
        switch (LOWORD(wParam))
        {
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            OnCancel();
            break;
        case ID_APPLY_NOW:
            OnApplyNow();
            break;
        // The Help command ends here when no derived sheet handled it.
        default:
            return FALSE;
        }
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CMFCPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window counts as Cancel, so the pages are told and a modal loop ends with
    // IDCANCEL.
    if (message == WM_CLOSE)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    if (message == WM_ERASEBKGND)
    {
        LRESULT result = 0;
        QoPaintDialogFace(this, message, wParam, result);
        return result;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Changes page from code in the order a click on a tab does: the old page is asked, the new one
// made, then selected and activated. A refusal or a failure leaves the old tab in place.
BOOL CMFCPropertySheet::SetActivePage(int index)
{
    if (GetPage(index) == nullptr)
        return FALSE;
    // Without a window the index is kept as the page MakeWindow will open first.
    if (m_book == nullptr)
    {
        m_firstPage = UINT(index);
        return TRUE;
    }
    if (index == m_active)
        return TRUE;
    if (CMFCPropertyPage* page = GetActivePage();
        page != nullptr && page->GetSafeHwnd() != nullptr && !page->OnKillActive())
        return FALSE;
    if (!MakePage(index))
        return FALSE;
    // Otherwise the notebook's handlers would ask the old page and activate the new one a second
    // time.
    m_switching = true;
    m_book->SetSelection(size_t(index));
    m_switching = false;
    m_active = index;
    GetPage(index)->OnSetActive();
    return TRUE;
}
