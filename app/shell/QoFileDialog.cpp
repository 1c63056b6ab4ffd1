/*
 * Runs the toolkit's file chooser and lets extension dialogs take its place without ending its
 * modal run. DoModal settles the kind shown first, RunCommonDialog checks the name and folder, and
 * CallCommonDialog builds the chooser and collects its answer. While the chooser's loop runs, a
 * switch button or the queued start switch enters SwitchToRequestedKind, which runs extension
 * dialogs in nested modal loops until one is accepted or cancelled, or the chooser is wanted back.
 * An extension's SwitchTo leaves the requested kind, the file name and its window's place behind
 * before it closes. m_pChooser is set just for the chooser's run.
 */
#include "app/shell/QoFileDialog.h"

#include <sys/stat.h>

#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "Libs/qocore/QoLocationText.h"
#include "platform/mfc/GdiObjects.h"
#include "resources/resource.h"

namespace
{
// The first idle moment of an extension dialog's loop.
constexpr UINT kKickIdle = 0x36A;

// The dialog whose chooser is being made: the toolkit's hook for extra controls takes no context.
QoFileDialog* g_pChooserOwner = nullptr;

// Turns a kind bit into its slot in m_apExtensions: 2 gives 1 and 4 gives 2. Any other value,
// kKindFile included, gives 0, a slot SetExtension never fills, so a lookup with an unknown kind
// finds null and leads back to the chooser.
int BitNumberOfKind(int kind)
{
    return kind == QoFileDialog::kKindURL ? 1 : kind == QoFileDialog::kKindGlobalResources ? 2 : 0;
}

std::string ToUtf8(std::u16string_view text)
{
    return QoWxString(std::u16string(text).c_str()).ToStdString(wxConvUTF8);
}

// stat follows symbolic links, so a link to a folder counts as a folder. Any failure, such as a
// missing path, gives false, and a relative path is resolved against the process's current folder.
bool IsFolder(const std::u16string& path)
{
    struct stat info
    {
    };
    return stat(ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The switch buttons under the chooser's file-type row; each leads to its extension dialog.
wxWindow* CreateSwitchButtons(wxWindow* parent)
{
    QoFileDialog* dialog = g_pChooserOwner;
    auto* panel = new wxPanel(parent);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Without an owner there is no dialog for the buttons to call, so the chooser gets an empty
    // panel.
    if (dialog == nullptr)
    {
        panel->SetSizer(row);
        return panel;
    }
    const int kinds = dialog->GetAvailableKinds();
    const struct
    {
        UINT id;
        int kind;
        const char16_t* text;
    } buttons[] = {{QoFileDialog::kSwitchToURL, QoFileDialog::kKindURL, u"Switch to &URL"},
                   {QoFileDialog::kSwitchToGlobalResources, QoFileDialog::kKindGlobalResources,
                    u"Switch to &Global Resources"}};
    for (const auto& entry : buttons)
    {
        const bool available = (kinds & entry.kind) != 0;
        auto* button = new wxButton(panel, int(entry.id), QoWxString(entry.text));
        button->Enable(available);
        // Side by side both show; the single button is the available one alone.
        button->Show(available || !dialog->IsSingleButton());
        // The handler runs long after this loop has ended, so it captures the kind by value. The
        // dialog pointer stays valid because the chooser is a local of that dialog's
        // CallCommonDialog.
        const int kind = entry.kind;
        button->Bind(wxEVT_BUTTON,
                     [dialog, kind](wxCommandEvent&)
                     {
                         if (kind == QoFileDialog::kKindURL)
                             dialog->OnSwitchToURL();
                         else
                             dialog->OnSwitchToGlobalResources();
                     });
        row->Add(button, 1, wxEXPAND | wxRIGHT, 2);
    }
    // The chooser gives the row the room the buttons ask for.
    panel->SetSizerAndFit(row);
    return panel;
}
} // namespace

// A buffer size up to 260 is stored as 260, which RunCommonDialog later raises to 8000; a larger
// one is kept. So 100 ends up as 8000, while 500 stays 500.
QoFileDialog::QoFileDialog(bool open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                           CWnd* parent, DWORD bufferSize)
    : CFileDialog(open ? TRUE : FALSE, defaultExtension, fileName, flags, filter, parent, bufferSize),
      m_bOpen(open), m_dwCallerFlags(flags),
      m_nNameCapacity(bufferSize > kBuiltInNameCapacity ? bufferSize : kBuiltInNameCapacity)
{
    // Sizing is always on; the chooser starts in the process's current folder.
    m_initialFolder = QoFromWxString(wxGetCwd());
    m_strInitialFolder = m_initialFolder;
}

QoFileDialog::~QoFileDialog()
{
    // Another dialog may have registered itself since, so the hook's pointer is cleared just when
    // it is this one.
    if (g_pChooserOwner == this)
        g_pChooserOwner = nullptr;
}

void QoFileDialog::SetExtension(int kind, QoFileDialogExt* extension)
{
    const int index = BitNumberOfKind(kind);
    if (index > 0)
        m_apExtensions[size_t(index)] = extension;
}

void QoFileDialog::SetAvailableKinds(int kinds, bool singleButton)
{
    m_nAvailableKinds = kinds;
    m_bSingleButton = singleButton;
}

// The global resource test comes first, so it wins if a name carries both marks. A kind whose
// extension is absent falls through, and a URL without a URL extension therefore starts in the
// chooser.
int QoFileDialog::ClassifyStartKind(const QoString& name, bool urlExtension, bool globalExtension)
{
    const unsigned kind = GetURLKind(name.c_str(), false);
    if ((kind & QoURLKindGlobalResource) != 0 && globalExtension)
        return kKindGlobalResources;
    if ((kind & (QoURLKindHttp | QoURLKindHttps | QoURLKindFtp)) != 0 && urlExtension)
        return kKindURL;
    return kKindFile;
}

bool QoFileDialog::IsAcceptableInitialName(const std::u16string& name, const std::u16string& folder,
                                           DWORD capacity)
{
    // One unit is kept for the terminating null: a capacity of 260 takes at most 259 units. An
    // embedded null is refused because the name would end there once passed on as a C string.
    if (name.size() + 1 > capacity || name.find(u'\0') != std::u16string::npos)
        return false;
    // Every entry of the name must fit the file system.
    size_t start = 0;
    // The bound includes name.size(), so the piece after a trailing slash, or the one empty piece
    // of an empty name, is visited too. The last piece sets start to size + 1, which ends the
    // loop.
    while (start <= name.size())
    {
        size_t end = name.find(u'/', start);
        if (end == std::u16string::npos)
            end = name.size();
        // The limit is in bytes, not UTF-16 units: 200 letters "é" are 200 units but 400 bytes in
        // UTF-8, so such an entry is refused.
        if (ToUtf8(std::u16string_view(name).substr(start, end - start)).size() > kMaxEntryNameBytes)
            return false;
        start = end + 1;
    }
    // The folder the chooser starts in must still be there.
    const size_t slash = name.rfind(u'/');
    std::u16string start_folder;
    // An absolute name brings its own folder; a relative one is placed under the given folder.
    // With "/home/u", the name "sub/a.txt" gives "/home/u/sub/". The slash is kept, so "/a.txt"
    // gives "/" and not an empty string.
    if (slash != std::u16string::npos)
        start_folder = name[0] == u'/'
                           ? name.substr(0, slash + 1)
                           : (folder.empty() ? std::u16string() : folder + u"/") + name.substr(0, slash + 1);
    else
        start_folder = folder;
    // An empty folder means that neither the name nor the caller asked for one, and that is
    // accepted.
    return start_folder.empty() || IsFolder(start_folder);
}

// Halves the span with a small gap and puts the odd pixel into the gap, so both buttons stay
// equally wide. From left 10 to right 110 they take 10 to 59 and 61 to 110; with right 111 they
// take 10 to 59 and 62 to 111, 49 wide in both cases.
void QoFileDialog::LayoutSwitchButtons(const RECT& typeLabel, const RECT& typeBox, int top, int height,
                                       int kinds, bool singleButton, RECT& urlButton, RECT& globalButton)
{
    const int left = typeLabel.left;
    const int right = typeBox.right;
    const int span = right - left;
    urlButton = RECT{0, 0, 0, 0};
    globalButton = RECT{0, 0, 0, 0};
    if (singleButton)
    {
        RECT& only = (kinds & kKindGlobalResources) != 0 ? globalButton : urlButton;
        only = RECT{left, top, right, top + height};
        return;
    }
    urlButton = RECT{left, top, left + span / 2 - 1, top + height};
    globalButton = RECT{left + span / 2 + span % 2 + 1, top, right, top + height};
}

// "/a/b.xml" gives "/a/" and "b.xml"; "b.xml" gives an empty folder and the whole text as the
// file. The folder output must not be the same object as location, because it is assigned before
// location is read for the file.
void QoFileDialog::SplitLocation(const QoString& location, QoString& folder, QoString& file)
{
    const std::u16string_view text = location.View();
    const size_t last = text.find_last_of(u"/\\");
    if (last == std::u16string_view::npos)
    {
        folder = QoString();
        file = location;
        return;
    }
    folder = QoString(std::u16string(text.substr(0, last + 1)).c_str());
    file = QoString(std::u16string(text.substr(last + 1)).c_str());
}

QoString QoFileDialog::GetTitle()
{
    // The title is worked out on the first call and kept, so later changes to m_title or m_bOpen
    // do not alter it.
    if (m_strTitle.IsEmpty())
    {
        if (!m_title.empty())
            m_strTitle = QoString(m_title.c_str());
        else
            m_strTitle.LoadString(m_bOpen ? IDS_FILEDIALOG_OPEN : IDS_FILEDIALOG_SAVE_AS);
    }
    return m_strTitle;
}

void QoFileDialog::SetFileNameText(const QoString& text)
{
    SetCommonDialogFileName(text);
}

void QoFileDialog::OnSwitchToURL()
{
    m_nRequestedKind = kKindURL;
    SwitchToRequestedKind();
}

void QoFileDialog::OnSwitchToGlobalResources()
{
    m_nRequestedKind = kKindGlobalResources;
    SwitchToRequestedKind();
}

// Takes over the base's fields and clears what an earlier run left, above all m_pResultExtension,
// which would otherwise make a plain chooser answer look like an extension's. A start kind of 0 is
// replaced by the classified one and stays so for later runs of this object.
INT_PTR QoFileDialog::DoModal()
{
    // The base's fields may have been set anew since construction (assigned by a caller).
    m_bOpen = m_open != FALSE;
    m_dwCallerFlags = m_flags;
    m_strInitialName = QoString(m_fileName.c_str());
    m_pResultExtension = nullptr;
    m_pCurrentExtension = nullptr;
    m_dwExtendedError = 0;
    if (m_nStartKind == 0)
        m_nStartKind =
            ClassifyStartKind(m_strInitialName, m_apExtensions[1] != nullptr, m_apExtensions[2] != nullptr);
    INT_PTR result = RunCommonDialog();
    if (result == IDCANCEL && m_dwExtendedError == FNERR_INVALIDFILENAME)
    {
        // The chooser refused the name: it opens once more, empty.
        m_initialFolder.clear();
        m_fileName.clear();
        result = RunCommonDialog();
    }
    return result;
}

INT_PTR QoFileDialog::RunCommonDialog()
{
    m_paths.clear();
    // A built-in buffer gives way to the long one; a caller's own is used as it is.
    if (m_nNameCapacity <= kBuiltInNameCapacity)
        m_nNameCapacity = kLongNameCapacity;
    m_name = m_fileName;
    m_dwExtendedError = 0;
    // The initial folder is checked separately as well, since an absolute name makes the first
    // test pass over it. Refusal happens before a chooser is built, and the error code tells
    // DoModal to try again.
    if (!IsAcceptableInitialName(m_name, m_initialFolder, m_nNameCapacity) ||
        (!m_initialFolder.empty() && !IsFolder(m_initialFolder)))
    {
        m_dwExtendedError = FNERR_INVALIDFILENAME;
        return IDCANCEL;
    }
    m_bStarting = false;
    m_nRequestedKind = kKindFile;
    const bool ok = CallCommonDialog();
    m_pChooser = nullptr;
    // CallCommonDialog returns true without filling m_paths when an extension ended the run, so
    // the extension's result becomes the single path. The extension object must therefore still be
    // alive here.
    if (ok && m_pResultExtension != nullptr)
        m_paths = {std::u16string(m_pResultExtension->GetResult().View())};
    return ok ? IDOK : IDCANCEL;
}

void QoFileDialog::OnChooserInitialized()
{
    // A start kind of -1 counts as the plain chooser. For the other kinds m_bStarting stays set,
    // which makes CallCommonDialog queue OnStartSwitch.
    if (m_nStartKind == -1)
        m_nStartKind = kKindFile;
    m_bStarting = true;
    if (m_nStartKind == kKindFile)
        m_bStarting = false;
}

void QoFileDialog::OnStartSwitch()
{
    if (m_nStartKind != kKindFile)
    {
        m_nRequestedKind = m_nStartKind;
        SwitchToRequestedKind();
    }
    // Cleared after the switch loop has returned: until then each extension shown gets its
    // location from the initial name, not from the chooser.
    m_bStarting = false;
}

// Each round shows one kind. An extension that wants another kind stores it in the owner and
// closes with cancel, and the next round shows that kind. The loop ends with the chooser shown
// again, or with its modal run ended as OK or cancel.
void QoFileDialog::SwitchToRequestedKind()
{
    for (;;)
    {
        // On a later round the chooser first moves to where the user left the extension dialog, so
        // the rectangle read from it below hands that place on to the next dialog.
        if (m_pCurrentExtension != nullptr)
            MoveCommonDialog(m_pCurrentExtension->GetStartRect());
        QoFileDialogExt* extension = m_apExtensions[size_t(BitNumberOfKind(m_nRequestedKind))];
        if (m_nRequestedKind == kKindFile || extension == nullptr)
        {
            // Back to the chooser, which stays open; a kind without its dialog leads there too.
            m_nRequestedKind = kKindFile;
            m_pCurrentExtension = nullptr;
            ShowCommonDialog(true);
            return;
        }
        m_pCurrentExtension = extension;
        extension->SetOwner(this);
        extension->SetAvailableKinds(m_nAvailableKinds);
        QoString file;
        if (m_bStarting)
            SplitLocation(m_strInitialName, m_strFolderPart, file);
        else if (!m_strFolderPart.IsEmpty())
        {
            QoString unused;
            SplitLocation(GetCommonDialogPathName(), unused, file);
        }
        else
            SplitLocation(GetCommonDialogPathName(), m_strFolderPart, file);
        extension->SetInitialLocation(m_strFolderPart, file);
        extension->SetStartRect(GetCommonDialogRect());
        // Kept for the comparison after DoModal, since SwitchTo overwrites m_nRequestedKind while
        // the extension runs.
        const int requested = m_nRequestedKind;
        const INT_PTR result = extension->DoModal();
        // The result must be recorded before the chooser ends, because CallCommonDialog tests it
        // once ShowModal returns.
        if (result == IDOK)
        {
            m_pResultExtension = extension;
            EndCommonDialog(true);
            return;
        }
        // An unchanged kind means a real cancel, which cancels the whole dialog. With the URL
        // dialog up (2), its way back to the chooser stores 1, so 1 differs from 2 and the loop
        // goes on; a plain cancel leaves 2.
        if (m_nRequestedKind == requested)
        {
            m_pCurrentExtension = nullptr;
            EndCommonDialog(false);
            return;
        }
    }
}

bool QoFileDialog::CallCommonDialog()
{
    long style = m_bOpen ? wxFD_OPEN : wxFD_SAVE;
    if (m_bOpen && (m_dwCallerFlags & OFN_FILEMUSTEXIST) != 0)
        style |= wxFD_FILE_MUST_EXIST;
    if (m_bOpen && (m_dwCallerFlags & OFN_ALLOWMULTISELECT) != 0)
        style |= wxFD_MULTIPLE;
    if (!m_bOpen && (m_dwCallerFlags & OFN_OVERWRITEPROMPT) != 0)
        style |= wxFD_OVERWRITE_PROMPT;
    wxWindow* owner = nullptr;
    if (m_parent != nullptr && m_parent->QoGetWxWindow() != nullptr)
        owner = wxGetTopLevelParent(m_parent->QoGetWxWindow());
    const std::u16string wildcard = ToWildcard(m_filter);
    // The chooser takes a name and a folder apart.
    QoString folder;
    QoString file;
    SplitLocation(QoString(m_name.c_str()), folder, file);
    std::u16string startFolder(folder.View());
    // A relative folder in the name is placed under the initial folder, as IsAcceptableInitialName
    // does for its check: "sub/" under "/home/u" becomes "/home/u/sub/".
    if (startFolder.empty())
        startFolder = m_initialFolder;
    else if (startFolder[0] != u'/' && !m_initialFolder.empty())
        startFolder = m_initialFolder + u"/" + startFolder;
    wxFileDialog chooser(
        owner, QoWxString(GetTitle().c_str()), QoWxString(startFolder.c_str()), QoWxString(file.c_str()),
        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : QoWxString(wildcard.c_str()), style);
    // m_nFilterIndex counts from 1 with 0 for unset, while the toolkit counts from 0; the answer
    // is converted back below.
    if (m_nFilterIndex > 0)
        chooser.SetFilterIndex(int(m_nFilterIndex) - 1);
    const bool withExtensions = m_nAvailableKinds != kKindFile;
    if (withExtensions)
    {
        g_pChooserOwner = this;
        chooser.SetExtraControlCreator(&CreateSwitchButtons);
    }
    m_pChooser = &chooser;
    OnChooserInitialized();
    // Queued instead of called, because the switch hides or ends the chooser and so needs its
    // modal loop to be running already.
    if (m_bStarting)
        chooser.CallAfter([this] { OnStartSwitch(); });
    const int answer = chooser.ShowModal();
    m_pChooser = nullptr;
    if (g_pChooserOwner == this)
        g_pChooserOwner = nullptr;
    if (answer != wxID_OK)
        return false;
    // The OK came from EndCommonDialog on behalf of an extension, so the chooser's own path and
    // filter are not read.
    if (m_pResultExtension != nullptr)
        return true;
    m_nFilterIndex = DWORD(chooser.GetFilterIndex() + 1);
    wxArrayString paths;
    if ((style & wxFD_MULTIPLE) != 0)
        chooser.GetPaths(paths);
    else
        paths.Add(chooser.GetPath());
    for (const wxString& path : paths)
        m_paths.push_back(QoFromWxString(path));
    return true;
}

RECT QoFileDialog::GetCommonDialogRect() const
{
    if (m_pChooser == nullptr)
        return RECT{0, 0, 0, 0};
    // The toolkit keeps the chooser at least at its minimum size whatever it was asked: its own
    // frame is the place an extension dialog takes.
    GtkWidget* widget = m_pChooser->GetHandle();
    GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (window != nullptr && gtk_widget_get_visible(widget))
    {
        GdkRectangle frame{};
        // The frame extents include the window manager's title bar and borders. A hidden chooser,
        // as when one extension leads to another, falls back to the toolkit's screen rectangle.
        gdk_window_get_frame_extents(window, &frame);
        if (frame.width > 0 && frame.height > 0)
            return RECT{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    }
    const wxRect rect = m_pChooser->GetScreenRect();
    return RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

void QoFileDialog::MoveCommonDialog(const RECT& rect)
{
    // An empty rectangle leaves the chooser where it is, which covers an extension that never got
    // a place.
    if (m_pChooser != nullptr && rect.right > rect.left && rect.bottom > rect.top)
        m_pChooser->SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void QoFileDialog::ShowCommonDialog(bool show)
{
    // The chooser's own Show(false) would end its modal run: it only hides and shows here, and its
    // run goes on while an extension dialog stands in for it.
    if (m_pChooser != nullptr && m_pChooser->IsShown() != show)
        m_pChooser->wxTopLevelWindow::Show(show);
}

void QoFileDialog::EndCommonDialog(bool ok)
{
    if (m_pChooser != nullptr)
        m_pChooser->EndModal(ok ? wxID_OK : wxID_CANCEL);
}

QoString QoFileDialog::GetCommonDialogPathName() const
{
    if (m_pChooser == nullptr)
        return QoString();
    // The current selection is preferred because nothing has been confirmed yet while the chooser
    // is still running.
    wxString path = m_pChooser->GetCurrentlySelectedFilename();
    if (path.empty())
        path = m_pChooser->GetPath();
    return QoString(QoFromWxString(path).c_str());
}

void QoFileDialog::SetCommonDialogFileName(const QoString& name)
{
    if (m_pChooser != nullptr)
        m_pChooser->SetFilename(QoWxString(name.c_str()));
}

// ---------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QoFileDialogExt, QoResizableDialog<CDialogEx>)
ON_MESSAGE(kKickIdle, OnKickIdle)
END_MESSAGE_MAP()

QoFileDialogExt::QoFileDialogExt(UINT templateId, QoDialogLayout* layout, CWnd* parent)
    : QoResizableDialog<CDialogEx>(templateId, layout, parent)
{
}

void QoFileDialogExt::SetInitialLocation(const QoString& folder, const QoString& file)
{
    m_strInitialFolder = folder;
    m_strInitialFile = file;
}

void QoFileDialogExt::SetStartRect(const RECT& rect)
{
    // An empty rectangle is stored too, but the flag keeps OnInitDialog from handing it to the
    // layout.
    m_rcStart = rect;
    m_bHasStartRect = rect.right > rect.left && rect.bottom > rect.top;
}

BOOL QoFileDialogExt::OnInitDialog()
{
    m_bFirstIdlePending = true;
    if (!QoResizableDialog<CDialogEx>::OnInitDialog())
        return FALSE;
    if (m_pOwner != nullptr)
    {
        const QoString title = m_pOwner->GetTitle();
        if (!title.IsEmpty())
            SetWindowText(title.c_str());
    }
    if (m_bHasStartRect && m_pLayout != nullptr)
        m_pLayout->SetInitialRect(&m_rcStart);
    // The loop's first idle moment comes after the messages already queued.
    PostMessage(kKickIdle);
    return TRUE;
}

LRESULT QoFileDialogExt::OnKickIdle(WPARAM, LPARAM)
{
    // Later kicks are ignored, so the chooser is hidden once per run of the dialog.
    if (!m_bFirstIdlePending)
        return 0;
    m_bFirstIdlePending = false;
    // The extension is shown before the chooser is hidden, so the screen is not left without
    // either of them.
    ShowWindow(SW_SHOW);
    m_bShownMark = true;
    if (m_pOwner != nullptr)
        m_pOwner->HideCommonDialog();
    return 0;
}

void QoFileDialogExt::SwitchToFileDialog()
{
    SwitchTo(QoFileDialog::kKindFile);
}

void QoFileDialogExt::SwitchToURLDialog()
{
    SwitchTo(QoFileDialog::kKindURL);
}

void QoFileDialogExt::SwitchToGlobalResources()
{
    SwitchTo(QoFileDialog::kKindGlobalResources);
}

// Closing with cancel is not a refusal here: the owner sees the changed kind and goes on
// switching. The kind must therefore be stored before EndDialog.
void QoFileDialogExt::SwitchTo(int kind)
{
    // Control values go into the members first, while the window still exists, so that the file
    // name handed over below can be current.
    if (GetSafeHwnd() != nullptr)
        UpdateData(TRUE);
    if (m_pOwner == nullptr)
        return;
    m_pOwner->SetRequestedKind(kind);
    m_pOwner->SetFileNameText(m_strInitialFile);
    // The window's present place becomes the start rectangle, which the owner reads after this
    // dialog has closed to move the chooser there.
    if (GetSafeHwnd() != nullptr)
    {
        RECT window{};
        GetWindowRect(&window);
        SetStartRect(window);
    }
    if (GetSafeHwnd() != nullptr)
        EndDialog(IDCANCEL);
    m_bShownMark = false;
}
