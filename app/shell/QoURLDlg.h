#pragma once

// The URL dialog: a document location on an HTTP, HTTPS, FTP or WebDAV server (or a file URL),
// typed, taken from the history or found in the server's folder tree, with the login, cache use and
// document type; the tree makes and deletes folders and checks files of versioning servers out and
// in. The location chosen is the dialog's result and the current location of the URL settings.

#include <list>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "app/dialogs/QoResizableDialog.h"
#include "app/shell/QoFileDialog.h"
#include "app/shell/QoURLRemoteFolder.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/TreeCtrl.h"

class QoURLDlg;
class QoURLUtil;

// The server tree: double clicks and right presses go to the dialog.
class QoURLDlgTreeCtrl : public CTreeCtrl
{
public:
    QoURLDlg* m_pDialog = nullptr;

    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);

protected:
    DECLARE_MESSAGE_MAP()
};

// The name of a new server folder.
class QoURLNewFolderDlg : public CDialog
{
public:
    explicit QoURLNewFolderDlg(CWnd* parent = nullptr) : CDialog(15510u, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    QoString m_strName;
};

class QoURLDlg : public QoFileDialogExt
{
public:
    // Modes: 0 open, 1 save to URL, 2 add URL to project, 3 add web folder to project, 4 open
    // (without the document type and folder commands), 5 browse for a web folder.
    QoURLDlg(int mode, const QoString& initialLocation, bool browseAtStart, CWnd* parent = nullptr);
    ~QoURLDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    static bool IsAcceptableLocation(const QoString& text) { return QoIsAcceptableURLLocation(text); }
    static QoString NormalizeLocation(const QoString& text) { return QoNormalizeURLLocation(text); }

    void UpdateControls();
    void OnShowWindow(BOOL show, UINT status) override;
    void Browse();
    void NewFolder();
    void DeleteSelected();
    void OnSharePointClicked();
    // F1: the application shows the dialog's help topic.
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    void SwitchToFileDialog() override;
    void SwitchToGlobalResources() override;

    void ListChildren(QoURLDlgFolderEntry& entry, std::vector<QoURLDlgFolderEntry>& entries);
    HTREEITEM InsertEntry(HTREEITEM parent, HTREEITEM after, const QoURLDlgFolderEntry& entry);
    void UpdateChildrenFlag(HTREEITEM item);
    QoURLDlgFolderEntry* GetEntry(HTREEITEM item) const;

    // Tree events (also reached by the tree's own handlers).
    void OnTreeExpanding(NMHDR* header, LRESULT* result);
    void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    void OnTreeDoubleClick(HTREEITEM item);
    // The versioning context menu of the file under the point (tree coordinates).
    void OnTreeRightClick(CPoint point);

    // The versioning commands and their states.
    void OnCheckIn();
    void OnCheckOut();
    void OnUndoCheckOut();
    void OnUpdateVersionCommand(CCmdUI* ui);
    bool IsVersionCommandEnabled(UINT id) const;
    // The selected item's overlay for the state, and the application told.
    void ShowVersionState(int state);

    int m_nMode = 0;
    int m_nDocType = 0;
    QoURLDlgTreeCtrl m_wndTree;
    std::list<QoURLDlgFolderEntry> m_entries; // the tree items' data
    CImageList m_images;
    bool m_bBrowseAtStart = false;
    int m_nVersionState = 0;
    QoString m_strVersionedURL;
    bool m_bInitialisedOnce = false;
    bool m_bSharePoint = false;
    CComboBox* m_pServerCombo = nullptr;
    CButton* m_pDeleteButton = nullptr;
    CButton* m_pNewFolderButton = nullptr;
    CButton* m_pOKButton = nullptr;
    CButton* m_pBrowseButton = nullptr;
    CComboBox* m_pLocationCombo = nullptr;
    QoString m_strUser;
    QoString m_strPassword;
    QoString m_strCaption;
    bool m_bReload = false;
    bool m_bSavePassword = false;
    QoString m_strInitialLocation;

    // The SharePoint check box's state for the dialogs of this run.
    static bool s_bSharePoint;

protected:
    void OnLocationEdited();
    void OnLocationChosen();
    void OnServerEdited();
    void OnServerChosen();
    bool ChoosesFolders() const { return m_nMode == 3 || m_nMode == 5; }
    void CreateTreeAndImages();
    // The switch buttons that apply, shown and enabled.
    void ShowSwitchButtons();
    void FillCombo(CComboBox* combo, const qovector<QoString>& history);
    QoString ComboText(CComboBox* combo) const;
    void SetComboText(CComboBox* combo, const QoString& text);
    // A util-level request's login copied back into the fields.
    void TakeLogin(const QoString& user, const QoString& password);
    void QueryVersionState();
    // The location and its unescaped last segment kept for the dialog switched to.
    void KeepLocationForSwitch();
    // Sends a check-out or its undo for the versioned file, the SharePoint or the DeltaV request, and
    // shows the state it leaves.
    void SendCheckOutRequest(bool (QoURLUtil::*sharePoint)(const char16_t*),
                             bool (QoURLUtil::*deltaV)(const char16_t*));

    DECLARE_MESSAGE_MAP()
};

// Whether failures of server requests are shown: the application runs with visible windows (or
// there is no application object, as in tools and tests).
bool QoURLRequestsShowMessages();
