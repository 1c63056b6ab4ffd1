#pragma once

// The program's open and save dialog: the toolkit's file chooser with a larger name buffer, the
// process's current folder to start in, and one more, empty run when the chooser refuses the name it
// was given. It can host extension dialogs, which stand in for the chooser to pick a location of
// another kind (a URL, a global resource); switch buttons under the chooser's file-type row lead to
// them and their own buttons lead back. Only one of them shows at a time, always at the same place.

#include <array>
#include <string>

#include "Libs/qocore/QoString.h"
#include "app/dialogs/QoResizableDialog.h"
#include "platform/mfc/FileDialog.h"

class QoFileDialogExt;
class wxFileDialog;

// The chooser's errors.
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;

class QoFileDialog : public CFileDialog
{
public:
    // Dialog kinds, as bits; a set of kinds is their sum.
    static constexpr int kKindFile = 1;
    static constexpr int kKindURL = 2;
    static constexpr int kKindGlobalResources = 4;
    // The switch buttons.
    static constexpr UINT kSwitchToURL = 1059;
    static constexpr UINT kSwitchToGlobalResources = 1060;
    // The chooser's built-in name buffer and the larger one the dialog brings.
    static constexpr DWORD kBuiltInNameCapacity = 260;
    static constexpr DWORD kLongNameCapacity = 8000;
    // Longest name of one folder entry on this file system, in UTF-8 bytes.
    static constexpr size_t kMaxEntryNameBytes = 255;

    // bufferSize is the capacity of a caller's own name buffer in UTF-16 units, 0 for the built-in one.
    QoFileDialog(bool open, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                 DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                 CWnd* parent = nullptr, DWORD bufferSize = 0);
    ~QoFileDialog() override;

    // IDOK or IDCANCEL. After IDOK through an extension dialog the chosen path is that dialog's result.
    INT_PTR DoModal() override;

    // The title extension dialogs show: the caller's, else "Open" or "Save As".
    QoString GetTitle();
    // The text of the chooser's file-name box; nothing while the chooser is not shown.
    void SetFileNameText(const QoString& text);
    void OnSwitchToURL();
    void OnSwitchToGlobalResources();

    // Set before DoModal: the extension dialog of a kind (2 or 4; not owned), the kinds the switch
    // buttons offer (1: none), and the kind shown first (0: from the initial name).
    void SetExtension(int kind, QoFileDialogExt* extension);
    void SetAvailableKinds(int kinds, bool singleButton = false);
    void SetStartKind(int kind) { m_nStartKind = kind; }

    int GetAvailableKinds() const { return m_nAvailableKinds; }
    bool IsSingleButton() const { return m_bSingleButton; }
    // An extension dialog shows over the chooser: the chooser hides meanwhile.
    void HideCommonDialog() { ShowCommonDialog(false); }
    int GetRequestedKind() const { return m_nRequestedKind; }
    void SetRequestedKind(int kind) { m_nRequestedKind = kind; }
    QoFileDialogExt* GetCurrentExtension() const { return m_pCurrentExtension; }
    DWORD GetExtendedError() const { return m_dwExtendedError; }
    const QoString& GetInitialName() const { return m_strInitialName; }
    const QoString& GetFolderPart() const { return m_strFolderPart; }
    bool IsStarting() const { return m_bStarting; }
    // The capacity of the name buffer in use and the name it holds.
    DWORD GetNameCapacity() const { return m_nNameCapacity; }
    const std::u16string& GetNameBuffer() const { return m_name; }

    // The kind shown first for an initial name, given the extensions present.
    static int ClassifyStartKind(const QoString& name, bool urlExtension, bool globalExtension);
    // Whether the chooser takes a name to start with (in the folder it starts in when the name has
    // no folder): the name fits the buffer, its folder exists and no entry name is too long.
    static bool IsAcceptableInitialName(const std::u16string& name, const std::u16string& folder,
                                        DWORD capacity);
    // The switch buttons under the file-type row: from the file-type label's left edge to the
    // file-type box's right edge, side by side or, single, the one button across. A hidden button
    // gets an empty rectangle.
    static void LayoutSwitchButtons(const RECT& typeLabel, const RECT& typeBox, int top, int height,
                                    int kinds, bool singleButton, RECT& urlButton, RECT& globalButton);
    // The folder part of a location (up to and including its last '/' or '\') and the rest.
    static void SplitLocation(const QoString& location, QoString& folder, QoString& file);

    // The chooser is up: the start of the first switch (the chooser's own initialisation).
    void OnChooserInitialized();
    // The first switch, once the chooser runs its loop.
    void OnStartSwitch();
    // Shows the requested kind: the chooser, or an extension dialog run over it.
    void SwitchToRequestedKind();

protected:
    // Runs the chooser on the name buffer; false (and the extended error set) when it failed or was
    // cancelled. The paths chosen go to m_paths.
    virtual bool CallCommonDialog();
    // The shown chooser's window: its screen rectangle, placing, showing, ending it, and the path
    // and file name it shows now.
    virtual RECT GetCommonDialogRect() const;
    virtual void MoveCommonDialog(const RECT& rect);
    virtual void ShowCommonDialog(bool show);
    virtual void EndCommonDialog(bool ok);
    virtual QoString GetCommonDialogPathName() const;
    virtual void SetCommonDialogFileName(const QoString& name);

    INT_PTR RunCommonDialog();

    std::array<QoFileDialogExt*, 3> m_apExtensions{};
    QoFileDialogExt* m_pCurrentExtension = nullptr;
    int m_nAvailableKinds = kKindFile;
    bool m_bOpen;
    QoString m_strTitle;
    std::u16string m_strInitialFolder;
    QoString m_strFolderPart;
    DWORD m_dwCallerFlags;
    int m_nRequestedKind = kKindFile;
    bool m_bSingleButton = false;
    QoString m_strInitialName;
    int m_nStartKind = 0;
    bool m_bStarting = false;
    DWORD m_dwExtendedError = 0;

    // The name buffer: the caller's capacity, or the long buffer's when the built-in one was asked.
    DWORD m_nNameCapacity;
    std::u16string m_name;
    // The extension dialog that ended the dialog with OK, if one did.
    QoFileDialogExt* m_pResultExtension = nullptr;
    // The chooser while it runs.
    wxFileDialog* m_pChooser = nullptr;
};

// The base of the extension dialogs. It runs alone too (without an owner), then its switch
// operations only keep the control values.
class QoFileDialogExt : public QoResizableDialog<CDialogEx>
{
public:
    QoFileDialogExt(UINT templateId, QoDialogLayout* layout, CWnd* parent = nullptr);

    void SetOwner(QoFileDialog* owner) { m_pOwner = owner; }
    bool HasOwner() const { return m_pOwner != nullptr; }
    QoFileDialog* GetOwner() const { return m_pOwner; }
    void SetAvailableKinds(int kinds) { m_nAvailableKinds = kinds; }
    int GetAvailableKinds() const { return m_nAvailableKinds; }
    void SetInitialLocation(const QoString& folder, const QoString& file);
    const QoString& GetInitialFolder() const { return m_strInitialFolder; }
    const QoString& GetInitialFile() const { return m_strInitialFile; }
    // The rectangle counts when it is not empty.
    void SetStartRect(const RECT& rect);
    RECT GetStartRect() const { return m_rcStart; }
    bool HasStartRect() const { return m_bHasStartRect; }
    const QoString& GetResult() const { return m_strResult; }
    bool IsShownMark() const { return m_bShownMark; }

    BOOL OnInitDialog() override;
    virtual void SwitchToFileDialog();
    virtual void SwitchToURLDialog();
    virtual void SwitchToGlobalResources();

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    // Keeps the control values, and with an owner hands it the kind, the file name and the place,
    // then leaves with cancel.
    void SwitchTo(int kind);

    QoFileDialog* m_pOwner = nullptr;
    int m_nAvailableKinds = -1;
    QoString m_strInitialFolder;
    QoString m_strInitialFile;
    QoString m_strResult;
    bool m_bHasStartRect = false;
    RECT m_rcStart{0, 0, 0, 0};
    bool m_bFirstIdlePending = false;
    bool m_bShownMark = false;
};
