/*
 * Lets the user pick a file or folder location on a server, by typing it or by browsing a tree,
 * and leaves the choice in m_strResult. OnInitDialog fits the controls to the mode and fills the
 * histories. Browse puts the server in as the root item, whose expansion runs OnTreeExpanding and
 * ListChildren, a request for each folder opened. Selecting an item writes the location field, and
 * OnOK stores the settings and ends the dialog. The tree's items hold pointers into m_entries, so
 * items go before their entries. Requests use the login members, so UpdateData(TRUE) comes before
 * them and TakeLogin puts a changed login back.
 */
#include "app/shell/QoURLDlg.h"

#include <algorithm>

#include <wx/image.h>

#include "Libs/qocore/QoLocationText.h"
#include "app/QoSettingsGroupInstance.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoURLVersioning.h"
#include "gui/controls/QoDialogLayout.h"
#include "gui/controls/QoDialogLayoutTables.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "io/url/QoURLUtil.h"
#include "platform/mfc/IconHandle.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Wnd.h"
#include "settings/QoSettingsGroups.h"

namespace qo_url_dlg_detail
{
constexpr int kLocationCombo = 15503;
constexpr int kOpenAsGroup = 15516;
constexpr int kDocTypeAuto = 15506;
constexpr int kDocTypeXML = 15501;
constexpr int kDocTypeDTD = 15502;
constexpr int kFileLoadGroup = 15512;
constexpr int kUseCache = 15504;
constexpr int kReload = 15505;
constexpr int kUserEdit = 15514;
constexpr int kPasswordEdit = 15511;
constexpr int kSavePassword = 15515;
constexpr int kServerCombo = 15507;
constexpr int kBrowse = 15517;
constexpr int kSharePoint = 18219;
// The dialog's topic in the program's help.
constexpr DWORD_PTR kHelpTopic = 32103;
// The template's placeholder and the tree that takes its place share this id, so the ON_NOTIFY
// entries for it receive the tree's notifications.
constexpr int kTreePlaceholder = 15513;
constexpr int kNewFolder = 15500;
constexpr int kDelete = 15518;
constexpr int kSwitchFile = 18215;
constexpr int kSwitchGlobal = 18214;
constexpr int kSwitchWide = 18216;
// The layout's switch element: page 1 is chosen when the owner has a single switch button, page 0
// otherwise.
constexpr int kLayoutSwitch = -1;
constexpr UINT kVersioningMenu = 32950;
constexpr UINT kCheckIn = 32951;
constexpr UINT kCheckOut = 32952;
constexpr UINT kUndoCheckOut = 32953;

// The object returned is the shared one and is edited in place: addresses that OnInitDialog and
// Browse add to its histories stay there even when the dialog is not ended with OK.
QoURLParams* Params()
{
    return QoGetSettingsGroupInstance<QoURLParams>();
}

QoString Trimmed(const QoString& text)
{
    QoString out(text);
    out.TrimLeft();
    out.TrimRight();
    return out;
}

// Shows the text of the combo box's chosen list entry in its edit field.
void ShowChosenText(CComboBox* combo)
{
    // CBN_SELCHANGE arrives before the edit field has taken the new entry. The handlers call this
    // first so that UpdateControls, which reads the window text, judges the chosen entry and not
    // the previous one. Without a selection GetCurSel is negative and the text stays.
    if (combo != nullptr && combo->GetCurSel() >= 0)
    {
        std::u16string text;
        combo->GetLBText(combo->GetCurSel(), text);
        combo->SetWindowText(text.c_str());
    }
}

// A small picture of the tree: a filled box in the colour, its outline darker; with onlyCorner
// just a dot in the lower left corner (the overlays).
HICON__ Picture(unsigned char r, unsigned char g, unsigned char b, bool onlyCorner)
{
    HICON__ icon;
    icon.color = wxImage(16, 16);
    icon.mask = wxImage(16, 16);
    // White in the mask is transparent and black is drawn, so the mask starts all white and the
    // area is cut out in black. The overlay's dot covers columns 0 to 6 and rows 9 to 15; the full
    // box covers 2 to 13 both ways, which leaves a margin of two pixels.
    icon.mask.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
    const wxRect area = onlyCorner ? wxRect(0, 9, 7, 7) : wxRect(2, 2, 12, 12);
    icon.color.SetRGB(area, r, g, b);
    icon.mask.SetRGB(area, 0, 0, 0);
    return icon;
}
} // namespace qo_url_dlg_detail
using namespace qo_url_dlg_detail;

// Carries the SharePoint choice from one dialog to the next. OnOK sets it and the constructor
// reads it; it is not among the settings written to QoURLParams.
bool QoURLDlg::s_bSharePoint = false;

bool QoURLRequestsShowMessages()
{
    QoApplication* application = QoApplication::Instance();
    // Without an application object there is nothing that hides the user interface, so requests
    // may show their messages.
    return application == nullptr || !application->IsUIHidden(0);
}

// --- tree ---

BEGIN_MESSAGE_MAP(QoURLDlgTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void QoURLDlgTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    const HTREEITEM selected = GetSelectedItem();
    const HTREEITEM hit = HitTest(point);
    // The dialog takes the double click only for a file that is already the selected item. The
    // handler then returns without Default(), because OnTreeDoubleClick ends the dialog.
    if (m_pDialog != nullptr && hit != nullptr && hit == selected)
    {
        QoURLDlgFolderEntry* entry = m_pDialog->GetEntry(hit);
        if (entry != nullptr && !entry->isFolder)
        {
            m_pDialog->OnTreeDoubleClick(hit);
            return;
        }
    }
    Default(); // folders open and close
}

void QoURLDlgTreeCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (m_pDialog != nullptr)
        m_pDialog->OnTreeRightClick(point);
}

void QoURLNewFolderDlg::DoDataExchange(CDataExchange* dx)
{
    // The same code serves both directions. When the field is being filled, DDX_Text leaves the
    // local text alone and the copy back changes nothing; when it is being read, the copy back is
    // what stores the typed name.
    std::u16string name(m_strName.View());
    DDX_Text(dx, 15508, name);
    m_strName = QoString(name.c_str(), static_cast<long long>(name.size()));
}

// --- dialog ---

BEGIN_MESSAGE_MAP(QoURLDlg, QoFileDialogExt)
ON_BN_CLICKED(kBrowse, Browse)
ON_BN_CLICKED(kNewFolder, NewFolder)
ON_BN_CLICKED(kDelete, DeleteSelected)
ON_BN_CLICKED(kSharePoint, OnSharePointClicked)
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_BN_CLICKED(kSwitchGlobal, SwitchToGlobalResources)
ON_BN_CLICKED(kSwitchFile, SwitchToFileDialog)
ON_BN_CLICKED(kSwitchWide, SwitchToFileDialog)
ON_COMMAND(kCheckIn, OnCheckIn)
ON_COMMAND(kCheckOut, OnCheckOut)
ON_COMMAND(kUndoCheckOut, OnUndoCheckOut)
ON_UPDATE_COMMAND_UI(kCheckIn, OnUpdateVersionCommand)
ON_UPDATE_COMMAND_UI(kCheckOut, OnUpdateVersionCommand)
ON_UPDATE_COMMAND_UI(kUndoCheckOut, OnUpdateVersionCommand)
ON_CBN_EDITCHANGE(kLocationCombo, OnLocationEdited)
ON_CBN_EDITCHANGE(kServerCombo, OnServerEdited)
ON_CBN_SELCHANGE(kLocationCombo, OnLocationChosen)
ON_CBN_SELCHANGE(kServerCombo, OnServerChosen)
ON_NOTIFY(TVN_ITEMEXPANDING, kTreePlaceholder, OnTreeExpanding)
ON_NOTIFY(TVN_SELCHANGED, kTreePlaceholder, OnTreeSelChanged)
END_MESSAGE_MAP()

QoURLDlg::QoURLDlg(int mode, const QoString& initialLocation, bool browseAtStart, CWnd* parent)
    : QoFileDialogExt(15509u, &QoURLDlgLayout(), parent), m_nMode(mode), m_bBrowseAtStart(browseAtStart),
      m_strInitialLocation(initialLocation)
{
    const QoURLParams* params = Params();
    // The radio group counts from 0 at its first button, kDocTypeAuto, while the setting counts
    // from -1. A stored -1 thus selects button 0 and a stored 1 selects button 2; OnOK takes the
    // one off again.
    m_nDocType = params->docType + 1;
    m_bReload = params->noCache;
    m_bSavePassword = params->savePassword;
    m_strUser = params->userName;
    m_strPassword = params->password;
    m_bSharePoint = s_bSharePoint;
    m_wndTree.m_pDialog = this;
}

QoURLDlg::~QoURLDlg()
{
    // The tree is a member and outlives this body. Its mouse handlers test the pointer, so a
    // message that still reaches them does not call into a dialog being destroyed.
    m_wndTree.m_pDialog = nullptr;
}

QoURLDlgFolderEntry* QoURLDlg::GetEntry(HTREEITEM item) const
{
    // The item data is the address InsertEntry stored. It stays good as long as that element is in
    // m_entries, and a null item gives a null entry, which callers use as their test for "nothing
    // selected".
    return item != nullptr ? reinterpret_cast<QoURLDlgFolderEntry*>(m_wndTree.GetItemData(item)) : nullptr;
}

QoString QoURLDlg::ComboText(CComboBox* combo) const
{
    return combo != nullptr ? QoString(combo->QoGetWindowText().c_str()) : QoString();
}

void QoURLDlg::SetComboText(CComboBox* combo, const QoString& text)
{
    if (combo != nullptr)
        combo->SetWindowText(text.c_str());
}

void QoURLDlg::FillCombo(CComboBox* combo, const qovector<QoString>& history)
{
    if (combo == nullptr)
        return;
    // Resetting a combo box clears its edit field along with the list, so callers that want to
    // keep a text set it again after this call.
    combo->ResetContent();
    for (const QoString& entry : history)
        combo->AddString(entry.c_str());
}

void QoURLDlg::DoDataExchange(CDataExchange* dx)
{
    // Covers the options and the login but not the two combo boxes, which are read and written
    // through ComboText and SetComboText. UpdateData(FALSE) writes all these fields from the
    // members, so whatever was typed must first be fetched with UpdateData(TRUE) or it is lost.
    QoFileDialogExt::DoDataExchange(dx);
    DDX_Radio(dx, kDocTypeAuto, m_nDocType);
    int reload = m_bReload ? 1 : 0;
    // The group starts at kUseCache, so index 0 means using the cache and index 1 means reloading.
    DDX_Radio(dx, kUseCache, reload);
    m_bReload = reload == 1;
    int save = m_bSavePassword ? 1 : 0;
    DDX_Check(dx, kSavePassword, save);
    m_bSavePassword = save != 0;
    std::u16string user(m_strUser.View()), password(m_strPassword.View());
    DDX_Text(dx, kUserEdit, user);
    DDX_Text(dx, kPasswordEdit, password);
    m_strUser = QoString(user.c_str(), static_cast<long long>(user.size()));
    m_strPassword = QoString(password.c_str(), static_cast<long long>(password.size()));
    if (GetDlgItem(kSharePoint) != nullptr)
    {
        int sharePoint = m_bSharePoint ? 1 : 0;
        DDX_Check(dx, kSharePoint, sharePoint);
        m_bSharePoint = sharePoint != 0;
    }
}

void QoURLDlg::CreateTreeAndImages()
{
    // The image list is built once and kept if the dialog window is initialised again.
    if (m_images.GetSafeHandle() == nullptr)
    {
        // Folder, file, then the overlays checked in, checked out and checked out by another.
        m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
        HICON__ folder = Picture(230, 190, 60, false);
        HICON__ file = Picture(250, 250, 250, false);
        file.color.SetRGB(wxRect(2, 2, 12, 1), 90, 90, 90);
        HICON__ in = Picture(40, 160, 40, true);
        HICON__ out = Picture(200, 40, 40, true);
        HICON__ other = Picture(120, 120, 120, true);
        // The order fixes the image numbers: the folder becomes 0 and the file 1, which
        // InsertEntry uses directly.
        m_images.Add(&folder);
        m_images.Add(&file);
        for (int overlay = 1; overlay <= 3; ++overlay)
        {
            HICON__* icon = overlay == 1 ? &in : overlay == 2 ? &out : &other;
            // Add returns 2, 3 and 4 in turn, and these become overlays 1, 2 and 3. InsertEntry
            // and ShowVersionState pass the same three numbers to INDEXTOOVERLAYMASK, so the order
            // of the pictures must match theirs.
            m_images.SetOverlayImage(m_images.Add(icon), overlay);
        }
    }
    CRect place(0, 0, 10, 10);
    if (CWnd* placeholder = GetDlgItem(kTreePlaceholder))
    {
        // GetWindowRect answers in screen coordinates, but a child window is placed in its
        // parent's client coordinates. Without a placeholder the tree starts as a small square
        // that the layout has to size.
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_wndTree.CreateEx(WS_EX_CLIENTEDGE,
                       WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_DISABLEDRAGDROP |
                           TVS_SHOWSELALWAYS,
                       place, this, kTreePlaceholder);
    m_wndTree.SetImageList(&m_images, TVSIL_NORMAL);
    if (m_pLayout != nullptr)
        m_pLayout->ReplaceControl(kTreePlaceholder, &m_wndTree);
}

BOOL QoURLDlg::OnInitDialog()
{
    // The placeholder's place is taken before the layout moves anything.
    QoFileDialogExt::OnInitDialog();
    // Each cast yields null when the control is absent or of another class, which is why these
    // pointers are tested before use throughout.
    m_pLocationCombo = dynamic_cast<CComboBox*>(GetDlgItem(kLocationCombo));
    m_pServerCombo = dynamic_cast<CComboBox*>(GetDlgItem(kServerCombo));
    m_pDeleteButton = dynamic_cast<CButton*>(GetDlgItem(kDelete));
    m_pNewFolderButton = dynamic_cast<CButton*>(GetDlgItem(kNewFolder));
    m_pOKButton = dynamic_cast<CButton*>(GetDlgItem(IDOK));
    m_pBrowseButton = dynamic_cast<CButton*>(GetDlgItem(kBrowse));

    const bool single = HasOwner() && GetOwner()->IsSingleButton();
    if (m_pLayout != nullptr)
        m_pLayout->SelectPage(kLayoutSwitch, single ? 1 : 0, true);

    // The mode.
    static const unsigned captions[] = {8644, 8646, 8645, 8647, 8644, 8643};
    // The mode indexes the six captions, so a value outside 0 to 5 is brought to the nearest end.
    const int mode = std::clamp(m_nMode, 0, 5);
    auto hide = [&](std::initializer_list<int> ids)
    {
        for (int id : ids)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    };
    // Of the six modes, the document type choice remains in 0 and 2, and the cache choice in 0 and
    // 4. Mode 0 therefore shows both groups, while 1, 3 and 5 show neither.
    const bool hideOpenAs = mode == 1 || mode == 3 || mode == 4 || mode == 5;
    const bool hideFileLoad = mode == 1 || mode == 2 || mode == 3 || mode == 5;
    if (hideOpenAs)
        hide({kOpenAsGroup, kDocTypeAuto, kDocTypeXML, kDocTypeDTD});
    if (hideFileLoad)
        hide({kFileLoadGroup, kUseCache, kReload});
    if (mode == 4 || mode == 5)
        hide({kNewFolder, kDelete});
    // In these modes the location cannot be typed. It comes from the initial location or from the
    // tree, whose selection still writes into the disabled field.
    if ((mode == 3 || mode == 5) && m_pLocationCombo != nullptr)
        m_pLocationCombo->EnableWindow(FALSE);
    if (mode == 1 && m_pOKButton != nullptr)
    {
        QoString save;
        save.LoadString(12964);
        m_pOKButton->SetWindowText(save.c_str());
    }
    if (mode == 5)
        if (CWnd* button = GetDlgItem(kSwitchFile))
        {
            QoString text;
            text.LoadString(8642);
            button->SetWindowText(text.c_str());
        }
    ShowSwitchButtons();
    // The owner's title, shown already, stays unless the dialog has a caption of its own.
    QoString caption;
    caption.LoadString(captions[mode]);
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption.c_str());
    else if (!HasOwner() || GetOwner()->GetTitle().IsEmpty())
        SetWindowText(caption.c_str());

    // The histories.
    QoURLParams* params = Params();
    FillCombo(m_pLocationCombo, params->urls);
    FillCombo(m_pServerCombo, params->serverURLs);
    if (m_pServerCombo != nullptr && m_pServerCombo->GetCount() > 0)
    {
        m_pServerCombo->SetCurSel(0);
        std::u16string first;
        m_pServerCombo->GetLBText(0, first);
        m_pServerCombo->SetWindowText(first.c_str());
    }

    CreateTreeAndImages();

    // Opened from the file dialog: its folder when that is on a server (which also becomes the
    // server URL), followed by its file name.
    if (HasOwner())
    {
        QoString start;
        // A folder that is not on a server is left out, so a local folder with the file a.xml
        // starts the dialog with just "a.xml". A server folder and the name are joined as they
        // stand, which needs a folder ending in a slash.
        const unsigned kind = GetURLKind(m_strInitialFolder.c_str(), false);
        if ((kind & (QoURLKindHttp | QoURLKindHttps | QoURLKindFtp)) != 0)
        {
            start = m_strInitialFolder;
            QoAddToURLHistory(params->serverURLs, m_strInitialFolder);
            FillCombo(m_pServerCombo, params->serverURLs);
            if (m_pServerCombo != nullptr)
                m_pServerCombo->SetCurSel(0);
            SetComboText(m_pServerCombo, m_strInitialFolder);
        }
        start.Append(m_strInitialFile);
        // With an owner, this replaces the location given to the constructor, even when folder and
        // file are both empty. OnTreeSelChanged later compares against it.
        m_strInitialLocation = start;
    }
    const QoString initial = Trimmed(m_strInitialLocation);
    if (!initial.IsEmpty())
    {
        const QoString normal = NormalizeLocation(initial);
        QoAddToURLHistory(params->urls, normal);
        FillCombo(m_pLocationCombo, params->urls);
        if (m_pLocationCombo != nullptr)
            m_pLocationCombo->SetCurSel(0);
        SetComboText(m_pLocationCombo, normal);
    }
    // The fields are filled before UpdateControls runs, because UpdateControls may put the login
    // from the server URL over the user and password fields. In the other order the stored login
    // would overwrite it.
    UpdateData(FALSE);
    UpdateControls();
    if (m_pLocationCombo != nullptr)
        m_pLocationCombo->SetFocus();
    if (m_bBrowseAtStart && !initial.IsEmpty())
        Browse();
    m_bInitialisedOnce = true;
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control.
    return FALSE;
}

void QoURLDlg::ShowSwitchButtons()
{
    // None without an owning file dialog (but "Switch to Folder" when browsing for a folder); the
    // one wide button when the owner offers a single switch; else the pair, each enabled when the
    // owner offers its kind.
    const bool single = HasOwner() && GetOwner()->IsSingleButton();
    // A negative answer counts as no kinds at all. Used as a bit mask, -1 would have every bit set
    // and would enable both buttons.
    const int offered = GetAvailableKinds() < 0 ? 0 : GetAvailableKinds();
    const bool folderSwitch = m_nMode == 5;
    for (int id : {kSwitchFile, kSwitchGlobal, kSwitchWide})
        if (CWnd* button = GetDlgItem(id))
        {
            bool shown = HasOwner() && (single ? id == kSwitchWide : id != kSwitchWide);
            bool enabled = id == kSwitchWide;
            if (id == kSwitchFile)
            {
                // Browsing for a folder keeps this button even without an owner;
                // SwitchToFileDialog then ends the dialog with the button's id.
                shown = shown || folderSwitch;
                enabled = folderSwitch || (offered & QoFileDialog::kKindFile) != 0;
            }
            else if (id == kSwitchGlobal)
                enabled = (offered & QoFileDialog::kKindGlobalResources) != 0;
            button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
            button->EnableWindow(enabled ? TRUE : FALSE);
        }
}

void QoURLDlg::OnShowWindow(BOOL show, UINT status)
{
    // Shown, the layout shows every control of the switch element's page: the buttons that do not
    // apply hide again.
    QoFileDialogExt::OnShowWindow(show, status);
    if (show)
        ShowSwitchButtons();
}

void QoURLDlg::UpdateControls()
{
    const QoString location = Trimmed(ComboText(m_pLocationCombo));
    QoString server = ComboText(m_pServerCombo);
    QoString serverBare(server);
    serverBare.TrimRightChar(u'/');
    // A file location must be more than the server itself. With the server "host/dir/", the
    // compared text is "host/dir", so a location of "host/dir" leaves OK disabled; when folders
    // are chosen, that same location is a valid answer.
    const bool okEnabled = !location.IsEmpty() && IsAcceptableLocation(location) &&
                           (ChoosesFolders() || location.View() != serverBare.View());
    if (m_pOKButton != nullptr)
        m_pOKButton->EnableWindow(okEnabled ? TRUE : FALSE);
    if (m_pBrowseButton != nullptr)
        m_pBrowseButton->EnableWindow(server.IsEmpty() ? FALSE : TRUE);

    // A login written into the server URL is the one used: the fields show it and are locked.
    QoString host, path, user, password;
    unsigned short port = 0;
    // Either part is enough: a server URL with a user name and no password also counts as a login.
    // GetServerParts is reached only for a server text that is not empty and parses as valid.
    const QoResourceIdentifier parsed(Trimmed(server).c_str());
    const bool withLogin = !server.IsEmpty() && parsed.IsValid() &&
                           parsed.GetServerParts(host, port, path, user, password) != 0 &&
                           (!user.IsEmpty() || !password.IsEmpty());
    CWnd* userEdit = GetDlgItem(kUserEdit);
    CWnd* passwordEdit = GetDlgItem(kPasswordEdit);
    if (withLogin)
    {
        // The texts go to the windows and not to the members; the next UpdateData(TRUE) picks them
        // up for the requests. When the login is later removed from the URL, the fields are
        // unlocked and keep what they show.
        if (userEdit != nullptr)
            userEdit->SetWindowText(user.c_str());
        if (passwordEdit != nullptr)
            passwordEdit->SetWindowText(password.c_str());
    }
    if (userEdit != nullptr)
        userEdit->EnableWindow(withLogin ? FALSE : TRUE);
    if (passwordEdit != nullptr)
        passwordEdit->EnableWindow(withLogin ? FALSE : TRUE);

    // The selection is asked for only if the tree window exists; without it, the folder and delete
    // buttons are disabled.
    const HTREEITEM selected = m_wndTree.GetSafeHwnd() != nullptr ? m_wndTree.GetSelectedItem() : nullptr;
    const QoURLDlgFolderEntry* entry = GetEntry(selected);
    if (m_pNewFolderButton != nullptr)
        m_pNewFolderButton->EnableWindow(entry != nullptr && entry->isFolder ? TRUE : FALSE);
    // The root item stands for the server and has no parent, so it cannot be deleted.
    // DeleteSelected makes the same test.
    if (m_pDeleteButton != nullptr)
        m_pDeleteButton->EnableWindow(
            selected != nullptr && m_wndTree.GetParentItem(selected) != nullptr ? TRUE : FALSE);
}

void QoURLDlg::OnLocationEdited()
{
    UpdateControls();
}

void QoURLDlg::OnServerEdited()
{
    UpdateControls();
}

void QoURLDlg::OnLocationChosen()
{
    ShowChosenText(m_pLocationCombo);
    UpdateControls();
}

void QoURLDlg::OnServerChosen()
{
    ShowChosenText(m_pServerCombo);
    UpdateControls();
}

void QoURLDlg::OnOK()
{
    UpdateData(TRUE);
    s_bSharePoint = m_bSharePoint;
    QoURLParams* params = Params();
    // These settings are written here and not earlier, so leaving the dialog another way keeps
    // their former values.
    params->docType = m_nDocType - 1;
    params->noCache = m_bReload;
    params->savePassword = m_bSavePassword;
    params->userName = m_strUser;
    params->password = m_strPassword;
    // The combo box is not part of the data exchange, so its text is fetched directly.
    const QoString location = Trimmed(ComboText(m_pLocationCombo));
    params->lastURL = location;
    // A chosen folder becomes the last URL and the result but does not enter the history of
    // document locations.
    if (!ChoosesFolders())
        QoAddToURLHistory(params->urls, location);
    m_strResult = location;
    EndDialog(IDOK);
}

void QoURLDlg::TakeLogin(const QoString& user, const QoString& password)
{
    // Keeps the login a request ended with, so that the next request starts from it.
    // UpdateData(FALSE) rewrites every exchanged field, so callers run UpdateData(TRUE) before
    // their request to keep other changes made meanwhile in the dialog.
    m_strUser = user;
    m_strPassword = password;
    UpdateData(FALSE);
}

// --- the tree ---

void QoURLDlg::ListChildren(QoURLDlgFolderEntry& entry, std::vector<QoURLDlgFolderEntry>& entries)
{
    CWaitCursor wait;
    UpdateData(TRUE);
    // The request works on copies of the login, and TakeLogin then moves them into the members and
    // fields together.
    QoString user(m_strUser), password(m_strPassword);
    ListRemoteFolder(entry, entries, m_bReload, user, password, QoURLRequestsShowMessages(), m_bSharePoint);
    TakeLogin(user, password);
    // When a folder is being chosen, files are dropped before they reach the tree. A folder that
    // holds nothing but files then counts as empty and loses its expand button in OnTreeExpanding.
    if (ChoosesFolders())
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const QoURLDlgFolderEntry& e) { return !e.isFolder; }),
                      entries.end());
}

HTREEITEM QoURLDlg::InsertEntry(HTREEITEM parent, HTREEITEM after, const QoURLDlgFolderEntry& entry)
{
    // The tree keeps the address of this copy, so the container must not move its elements when
    // others are added or removed.
    m_entries.push_back(entry);
    QoURLDlgFolderEntry* copy = &m_entries.back();
    const int image = entry.isFolder ? 0 : 1;
    // A folder not yet listed claims to have children, which gives it an expand button before the
    // server has been asked. Files, and folders already listed, start without one.
    TVINSERTSTRUCTW insert{parent, after,
                           TVITEMW{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN,
                                   nullptr, 0, 0, const_cast<LPWSTR>(copy->name.c_str()), 0, image, image,
                                   entry.isFolder && !entry.childrenListed ? 1 : 0,
                                   reinterpret_cast<LPARAM>(copy)}};
    const HTREEITEM item = m_wndTree.InsertItem(&insert);
    if (item == nullptr)
    {
        // No item refers to the copy, so it is taken out again to keep the list in step with the
        // tree.
        m_entries.pop_back();
        return nullptr;
    }
    UINT overlay = 0;
    // One overlay fits on an item, so the first state that applies wins: checked in, then checked
    // out, then checked out by another. Folders get none.
    if (!entry.isFolder)
        overlay = entry.checkedIn           ? INDEXTOOVERLAYMASK(1)
                  : entry.checkedOut        ? INDEXTOOVERLAYMASK(2)
                  : entry.checkedOutByOther ? INDEXTOOVERLAYMASK(3)
                                            : 0;
    m_wndTree.SetItemState(item, overlay, TVIS_OVERLAYMASK);
    return item;
}

void QoURLDlg::UpdateChildrenFlag(HTREEITEM item)
{
    // InsertEntry sets the flag explicitly, so the tree does not work it out from the real
    // children. Whoever adds the first child or removes the last one must call this, or the expand
    // button shows the wrong state.
    TVITEMW change{
        TVIF_CHILDREN, item, 0, 0, nullptr, 0, 0, 0, m_wndTree.GetChildItem(item) != nullptr ? 1 : 0, 0};
    m_wndTree.SetItem(&change);
}

void QoURLDlg::Browse()
{
    // Logins remembered for servers are forgotten (the browser session ends): the server is asked
    // afresh.
    QoURLUtil::ClearCredentialsCache();
    // The items go first. Deleting them can report a selection change, and its handler looks up
    // entries that must still exist.
    m_wndTree.DeleteAllItems();
    m_entries.clear();
    UpdateData(TRUE);

    QoString server = Trimmed(ComboText(m_pServerCombo));
    // Brings different spellings to one form for the history: trailing blanks and slashes go, then
    // http and https servers get exactly one slash back. "host/dir//" behind an http scheme ends
    // as "host/dir/", while an ftp server stays without a slash.
    server.TrimRightChars(u" /");
    if (server.StartsWithNoCase(u"http"))
        server.Append(u"/");
    SetComboText(m_pServerCombo, server);
    QoURLParams* params = Params();
    QoAddToURLHistory(params->serverURLs, server);
    // Refilling the list disturbs the edit field, so the server text is set once more below.
    FillCombo(m_pServerCombo, params->serverURLs);
    SetComboText(m_pServerCombo, server);

    // Expanding the new root sends TVN_ITEMEXPANDING, and OnTreeExpanding lists the server's top
    // folder within that call. Drawing is off meanwhile so that the items appear together, and
    // must be turned on again even if the root could not be inserted.
    m_wndTree.SendMessage(WM_SETREDRAW, FALSE, 0);
    if (const HTREEITEM root = InsertEntry(TVI_ROOT, TVI_LAST, QoURLDlgFolderEntry(server, true)))
        m_wndTree.Expand(root, TVE_EXPAND);
    m_wndTree.SendMessage(WM_SETREDRAW, TRUE, 0);
    m_wndTree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    UpdateControls();
}

void QoURLDlg::OnTreeExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
    // The notification also comes when an item closes; that needs no request.
    if (info->action != TVE_EXPAND)
        return;
    const HTREEITEM item = info->itemNew.hItem;
    QoURLDlgFolderEntry* entry = GetEntry(item);
    if (entry == nullptr || !entry->isFolder || entry->childrenListed)
        return;
    std::vector<QoURLDlgFolderEntry> entries;
    ListChildren(*entry, entries);
    if (entries.empty())
        UpdateChildrenFlag(item);
    else
        for (const QoURLDlgFolderEntry& child : entries)
            InsertEntry(item, TVI_LAST, child);
    // Set for an empty answer too, whatever its cause, so a folder is requested once and not on
    // every opening. Building the tree anew with Browse creates fresh entries and asks again.
    entry->childrenListed = true;
    UpdateControls();
}

void QoURLDlg::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
    const QoURLDlgFolderEntry* entry = GetEntry(info->itemNew.hItem);
    // Modes 0, 2 and 4 ask for a file, so selecting a folder there leaves the location as it is.
    // In modes 1, 3 and 5 a folder's URL goes into the location field.
    if (entry == nullptr || (entry->isFolder && (m_nMode == 0 || m_nMode == 2 || m_nMode == 4)))
    {
        UpdateControls();
        return;
    }
    QoString location = entry->url;
    if (entry->isFolder && m_nMode == 1 && !location.View().ends_with(u'/'))
        location.Append(u"/");
    if (m_nMode == 1)
    {
        // A name typed before browsing follows the chosen folder.
        const QoString current = ComboText(m_pLocationCombo);
        // With the initial name "a.xml" and the field at "old/a.xml", choosing the folder "new/"
        // gives "new/a.xml". If the field's last part is no longer the initial name, the location
        // becomes the folder alone.
        const QoString lastSegment = current.AfterLast(u'/', current.c_str());
        const QoString initial = NormalizeLocation(Trimmed(m_strInitialLocation));
        if (!initial.IsEmpty() && lastSegment.View() == initial.View() && entry->isFolder)
            location.Append(initial);
    }
    SetComboText(m_pLocationCombo, NormalizeLocation(location));
    UpdateControls();
}

void QoURLDlg::OnTreeDoubleClick(HTREEITEM item)
{
    const QoURLDlgFolderEntry* entry = GetEntry(item);
    if (entry == nullptr || entry->isFolder)
        return;
    // The location field may have been edited since the item was selected, so it is set again
    // before OnOK reads it.
    SetComboText(m_pLocationCombo, NormalizeLocation(entry->url));
    OnOK();
}

void QoURLDlg::NewFolder()
{
    const HTREEITEM parent = m_wndTree.GetSelectedItem();
    QoURLDlgFolderEntry* folder = GetEntry(parent);
    if (folder == nullptr || !folder->isFolder)
        return;
    QoURLNewFolderDlg ask(this);
    if (ask.DoModal() != IDOK || ask.m_strName.IsEmpty())
        return;
    QoString url = folder->url;
    if (!url.View().ends_with(u'/'))
        url.Append(u"/");
    QoString name = ask.m_strName;
    QoString lead(folder->url);
    lead.TrimLeft();
    // Only the new name is escaped, not the folder's URL in front of it. For an ftp folder the
    // name goes out as typed.
    if (!lead.StartsWithNoCase(u"ftp://"))
        name.EscapeURI(1);
    url.Append(name);
    // Fetches the login and options as they stand in the fields, both for the request and so that
    // TakeLogin below does not undo them.
    UpdateData(TRUE);
    QoURLUtil util(m_strUser.c_str(), m_strPassword.c_str());
    util.SetShowMessages(QoURLRequestsShowMessages());
    util.SetAllowPrompt(true);
    if (!util.CreateFolder(url.c_str()))
        return;
    TakeLogin(util.GetUserName(), util.GetPassword());
    QoURLDlgFolderEntry made(url + u"/", true);
    if (folder->childrenListed)
    {
        // Among the children: before the first that sorts after it.
        HTREEITEM after = TVI_FIRST;
        for (HTREEITEM child = m_wndTree.GetChildItem(parent); child != nullptr;
             child = m_wndTree.GetNextSiblingItem(child))
        {
            // Sorting the new folder and one child as a pair applies the listing's own order
            // without repeating its rules. With children a and c and a new b, the pair with a puts
            // a first, so the search moves on; the pair with c puts b first, so b goes in after a.
            // With no children it stays at TVI_FIRST.
            std::vector<QoURLDlgFolderEntry> pair{made, *GetEntry(child)};
            SortFolderEntries(pair);
            if (pair.front().url.View() == made.url.View() && GetEntry(child)->url.View() != made.url.View())
                break;
            after = child;
        }
        // A folder just created is empty, so it is marked as listed: it gets no expand button and
        // causes no request.
        made.childrenListed = true;
        const HTREEITEM item = InsertEntry(parent, after, made);
        UpdateChildrenFlag(parent);
        m_wndTree.SelectItem(item);
    }
    else
    {
        // The folder was not listed yet, so expanding it asks the server, whose answer can already
        // contain the new folder. Inserting an item here as well could show it twice. The folder
        // is then looked up by name without regard to case and selected.
        m_wndTree.Expand(parent, TVE_EXPAND);
        for (HTREEITEM child = m_wndTree.GetChildItem(parent); child != nullptr;
             child = m_wndTree.GetNextSiblingItem(child))
        {
            QoURLDlgFolderEntry* entry = GetEntry(child);
            QoString a(entry->name), b(made.name);
            a.MakeLower(false);
            b.MakeLower(false);
            if (entry->isFolder && a.View() == b.View())
            {
                m_wndTree.SelectItem(child);
                break;
            }
        }
    }
    UpdateControls();
}

void QoURLDlg::DeleteSelected()
{
    const HTREEITEM item = m_wndTree.GetSelectedItem();
    const HTREEITEM parent = item != nullptr ? m_wndTree.GetParentItem(item) : nullptr;
    QoURLDlgFolderEntry* entry = GetEntry(item);
    // Refuses the root as well as an empty selection; the same rule disables the button in
    // UpdateControls.
    if (entry == nullptr || parent == nullptr)
        return;
    const QoString question = QoString(u"Are you sure, you want to delete \"") + entry->name + u"\"?";
    QoApplication* application = QoApplication::Instance();
    const int answer =
        application != nullptr
            ? application->MessageBox(question, MB_YESNO | MB_ICONQUESTION, 0, nullptr)
            : MessageBoxW(GetSafeHwnd(), question.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    UpdateData(TRUE);
    QoURLUtil util(m_strUser.c_str(), m_strPassword.c_str());
    util.SetShowMessages(QoURLRequestsShowMessages());
    util.SetAllowPrompt(true);
    if (!util.DeleteRecursive(entry->url.c_str(), 1))
        return;
    TakeLogin(util.GetUserName(), util.GetPassword());
    // The item to select afterwards is found while the deleted one still has its neighbours: the
    // next sibling, else the previous one, else the parent, which exists because the root was
    // refused above.
    HTREEITEM next = m_wndTree.GetNextSiblingItem(item);
    if (next == nullptr)
        next = m_wndTree.GetPrevSiblingItem(item);
    if (next == nullptr)
        next = parent;
    m_wndTree.DeleteItem(item);
    // The entry goes after its item, which points to it. It is matched by address, so another
    // entry with equal contents stays.
    m_entries.remove_if([&](const QoURLDlgFolderEntry& e) { return &e == entry; });
    UpdateChildrenFlag(parent);
    m_wndTree.SelectItem(next);
    UpdateControls();
}

LRESULT QoURLDlg::OnHelpMessage(WPARAM, LPARAM)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(kHelpTopic);
    return TRUE;
}

void QoURLDlg::OnSharePointClicked()
{
    UpdateData(TRUE);
    // The switch decides how ListChildren asks the server, so a tree listed under the other
    // setting no longer fits. It is emptied, and the user has to browse again.
    m_wndTree.DeleteAllItems();
    m_entries.clear();
    UpdateControls();
}

void QoURLDlg::KeepLocationForSwitch()
{
    // Leaves the location and the bare file name in the members before another dialog takes over.
    // A location "dir/my%20file.xml" gives the name "my file.xml", since a file dialog works with
    // unescaped names.
    UpdateData(TRUE);
    m_strInitialLocation = ComboText(m_pLocationCombo);
    QoString name = m_strInitialLocation.AfterLast(u'/', m_strInitialLocation.c_str());
    name.UnescapeURI();
    m_strInitialFile = name;
}

void QoURLDlg::SwitchToFileDialog()
{
    KeepLocationForSwitch();
    // Opened from the file dialog, the file dialog takes over with the name; browsing alone, the
    // dialog ends with the switch button's id.
    if (HasOwner())
        QoFileDialogExt::SwitchToFileDialog();
    else if (m_nMode == 5)
        EndDialog(kSwitchFile);
}

void QoURLDlg::SwitchToGlobalResources()
{
    KeepLocationForSwitch();
    if (HasOwner())
        QoFileDialogExt::SwitchToGlobalResources();
}

// --- versioning ---

void QoURLDlg::QueryVersionState()
{
    // Uses the login members as they are, so the fields must have been read before;
    // OnTreeRightClick does that ahead of the menu. The SharePoint switch decides which of the two
    // queries supplies the state bits.
    QoXMLURLUtil util(m_strUser.c_str(), m_strPassword.c_str());
    util.SetShowMessages(QoURLRequestsShowMessages());
    m_nVersionState = m_bSharePoint ? util.GetCheckoutState(m_strVersionedURL.c_str())
                                    : util.GetVersionState(m_strVersionedURL.c_str(), 1);
}

void QoURLDlg::OnTreeRightClick(CPoint point)
{
    const HTREEITEM hit = m_wndTree.HitTest(point);
    // The clicked item is selected first, because ShowVersionState later marks the selected item
    // and it must be the one the menu was opened for.
    if (hit != nullptr && hit != m_wndTree.GetSelectedItem())
        m_wndTree.SelectItem(hit);
    // Cleared before anything can return, so that the commands are not enabled by the state of a
    // file clicked earlier.
    m_nVersionState = 0;
    const QoURLDlgFolderEntry* entry = GetEntry(hit);
    if (hit == nullptr || hit != m_wndTree.GetSelectedItem() || entry == nullptr || entry->isFolder)
        return;
    CPoint screen(point);
    m_wndTree.ClientToScreen(&screen);
    // The commands run after the menu and take their file from this member, not from the tree.
    m_strVersionedURL = entry->url;
    if (!m_strVersionedURL.IsEmpty())
    {
        UpdateData(TRUE);
        QueryVersionState();
    }
    QoApplication* application = QoApplication::Instance();
    QoUIManagerBCG* manager = application != nullptr ? application->GetUIManager() : nullptr;
    if (manager != nullptr &&
        manager->ShowContextMenuResource(kVersioningMenu, screen.x, screen.y, this, FALSE))
        return;
    // Without the UI manager, or with one that does not keep this menu, the plain menu shows, its
    // commands enabled by the state just queried.
    CMenu menu;
    if (!menu.LoadMenu(kVersioningMenu))
        return;
    // A menu resource is loaded as a bar, and the popup to show is its first submenu.
    if (CMenu* popup = menu.GetSubMenu(0))
    {
        QoUpdateMenuCommandUI(popup->m_hMenu, this, FALSE);
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
    }
}

// Both menus are enabled through this by way of OnUpdateVersionCommand. The state is a set of
// bits, so more than one command may be enabled at once, and a state of 0 disables all three.
bool QoURLDlg::IsVersionCommandEnabled(UINT id) const
{
    switch (id)
    {
    case kCheckIn:
        return (m_nVersionState & VS_CHECKED_OUT) != 0;
    case kCheckOut:
        return (m_nVersionState & VS_CHECKED_IN) != 0;
    case kUndoCheckOut:
        return (m_nVersionState & VS_UNDO_CHECKOUT) != 0;
    default:
        return false;
    }
}

void QoURLDlg::OnUpdateVersionCommand(CCmdUI* ui)
{
    ui->Enable(IsVersionCommandEnabled(ui->m_nID) ? TRUE : FALSE);
}

void QoURLDlg::ShowVersionState(int state)
{
    // The same order of precedence as in InsertEntry, so a file looks alike whether it was just
    // listed or just changed. A state without any of these bits removes the overlay.
    const UINT overlay = (state & VS_CHECKED_IN)    ? INDEXTOOVERLAYMASK(1)
                         : (state & VS_CHECKED_OUT) ? INDEXTOOVERLAYMASK(2)
                         : (state & VS_OTHER_USER)  ? INDEXTOOVERLAYMASK(3)
                                                    : 0;
    if (const HTREEITEM selected = m_wndTree.GetSelectedItem())
        m_wndTree.SetItemState(selected, overlay, TVIS_OVERLAYMASK);
    QoOnVersionStateChanged(m_strVersionedURL, state);
}

// Takes the SharePoint and the other form of one request and sends the one the switch selects.
// What the tree then shows comes from asking the server again, not from the request's return
// value, so it reflects the state the file really has afterwards.
void QoURLDlg::SendCheckOutRequest(bool (QoURLUtil::*sharePoint)(const char16_t*),
                                   bool (QoURLUtil::*deltaV)(const char16_t*))
{
    QoXMLURLUtil util(m_strUser.c_str(), m_strPassword.c_str());
    util.SetShowMessages(QoURLRequestsShowMessages());
    (util.*(m_bSharePoint ? sharePoint : deltaV))(m_strVersionedURL.c_str());
    QueryVersionState();
    ShowVersionState(m_nVersionState);
}

void QoURLDlg::OnCheckOut()
{
    SendCheckOutRequest(&QoURLUtil::SharePointCheckOut, &QoURLUtil::CheckOut);
}

void QoURLDlg::OnUndoCheckOut()
{
    SendCheckOutRequest(&QoURLUtil::SharePointUndoCheckOut, &QoURLUtil::UndoCheckOut);
}

void QoURLDlg::OnCheckIn()
{
    QoVersioningSet set;
    // Checking in goes through the shared versioning operation as a set of one request, which
    // carries the login and the state queried when the menu opened. The state is then queried
    // afresh, so the overlay is right whether or not the check-in took place.
    QoAddVersioningRequest(set,
                           QoVersioningRequest(m_strVersionedURL, m_strUser, m_strPassword, m_nVersionState));
    RunVersioningOperation(0, set);
    QueryVersionState();
    ShowVersionState(m_nVersionState);
}
