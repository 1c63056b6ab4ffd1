#include "app/shell/QoFileAlertDlg.h"

#include "Libs/qocore/QoLocationText.h"
#include "app/QoSettingsGroupInstance.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoDocument.h"
#include "gui/controls/QoDialogLayoutTables.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/win32/Events.h"
#include "resources/resource.h"
#include "settings/QoSettingsGroups.h"

namespace
{
constexpr int kAlertComment1 = 18126;
constexpr int kAlertComment2 = 18127;
constexpr int kAlertComment3 = 18128;
constexpr int kAlertListAlone = 18123;
constexpr int kAlertListWithComment = 18122;
constexpr UINT kAlertGridId = 0xFFFF;
// The layout's switch: page 0 the list alone, page 1 the list above the asterisk comment.
constexpr int kAlertSwitch = -1;

bool AlertWithClose(bool fileMode, bool withClose)
{
    return fileMode && withClose;
}

QoString AlertResourceText(unsigned id)
{
    QoString text;
    text.LoadString(id);
    return text;
}

// A caller's text where it gave one, else the default.
QoString AlertTextOrDefault(const QoString& caller, unsigned fallback)
{
    return caller.IsEmpty() ? AlertResourceText(fallback) : caller;
}
} // namespace

QoUtilSettingFileAlert* QoGetFileAlertSettings()
{
    return QoGetSettingsGroupInstance<QoUtilSettingFileAlert>();
}

// --- rows ---

int QoCheckListChangedRecords::GetCount()
{
    return GetFileCount() + int(entries.size());
}

bool QoCheckListChangedRecords::IsChecked(int index)
{
    if (index < 0)
        return false;
    if (index < GetFileCount())
        return changed.GetRecord(size_t(index))->GetChangeState().changed != 0;
    const size_t entry = size_t(index - GetFileCount());
    return entry < entries.size() && entries[entry].ticked;
}

void QoCheckListChangedRecords::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= GetCount())
        return;
    if (index < GetFileCount())
    {
        QoXMLFileStorageRecord* record = changed.GetRecord(size_t(index));
        QoXMLFileStorageChangeState state = record->GetChangeState();
        state.changed = checked ? 1 : 0;
        record->SetChangeState(state);
    }
    else
    {
        entries[size_t(index - GetFileCount())].ticked = checked;
    }
    if (dialog != nullptr)
        dialog->UpdateButtons();
}

const char16_t* QoCheckListChangedRecords::GetText(int index)
{
    if (index < 0 || index >= GetCount())
        return u"";
    if (index < GetFileCount())
        return changed.GetRecord(size_t(index))->GetDisplayPath().c_str();
    return entries[size_t(index - GetFileCount())].text.c_str();
}

// --- dialog ---

BEGIN_MESSAGE_MAP(QoFileAlertDlg, QoResizableDialog<CDialog>)
ON_BN_CLICKED(QoFileAlertDlg::kReload, OnReload)
ON_BN_CLICKED(QoFileAlertDlg::kClose, OnCloseDocuments)
ON_COMMAND(QoFileAlertDlg::kFilesChanged, OnFilesChanged)
END_MESSAGE_MAP()

QoFileAlertDlg::QoFileAlertDlg(QoApplication* /*owner*/, bool fileMode,
                               const QoDependenciesElementList* preset, bool withClose, CWnd* parent)
    : QoResizableDialog<CDialog>(AlertWithClose(fileMode, withClose) ? u"IDD_FILEALERT_DLG"
                                                                     : u"IDD_FILEALERT_DLG_WITHOUT_CHECKBOX",
                                 AlertWithClose(fileMode, withClose) ? &QoFileAlertDlgLayout()
                                                                     : &QoFileAlertDlgWithoutCheckBoxLayout(),
                                 parent),
      m_pFileStore(g_fileStorage), m_bFileMode(fileMode), m_records(this), m_cells(&m_records)
{
    m_cells.m_textColumn = 1;
    if (preset != nullptr && !preset->empty())
    {
        for (QoDependenciesElement* element : *preset)
            if (auto* record = dynamic_cast<QoXMLFileStorageRecord*>(element))
                m_records.GetChanged().Add(record, true, record->IsDocumentModified(), true);
        m_bPreset = true;
    }
}

QoFileAlertDlg::~QoFileAlertDlg() = default;

void QoFileAlertDlg::CheckChangedFiles()
{
    // A modal dialog runs idle passes of its own, and so does a message shown while an answer is
    // carried out; the check that is running is the only one. The notice an idle pass took meanwhile
    // is not lost: once the check ends the store's event is set again, and the next idle pass looks
    // at the files anew (what this check handled is known by then and not reported twice). So is a
    // notice that reached the dialog after the user answered: a check that asked looks at the
    // files once more at its end.
    static bool running = false;
    static bool noticeWhileRunning = false;
    if (running)
    {
        noticeWhileRunning = true;
        return;
    }
    QoUtilSettingFileAlert* settings = QoGetFileAlertSettings();
    if (m_pFileStore == nullptr || settings == nullptr || !settings->watchForFileChanges)
        return;
    struct Running
    {
        explicit Running(QoXMLFileStorage* store) : store(store) { running = true; }
        ~Running()
        {
            running = false;
            const bool again = noticeWhileRunning || (asked && store->HasChangedRecords());
            noticeWhileRunning = false;
            if (again)
                if (HANDLE changed = store->GetChangedEvent())
                    SetEvent(changed);
        }
        QoXMLFileStorage* store;
        bool asked = false;
    } check(m_pFileStore);
    // There is no global-resources manager in this program, so there are no entries to refill.
    QoChangedRecords& changed = m_records.GetChanged();
    m_pFileStore->CollectChangedRecords(changed);

    if (changed.GetLinkedCount() == 0 && m_records.GetEntries().empty())
    {
        if (changed.GetCount() != 0)
        {
            // No document shows these files. They stay in the store, so that nothing that depends
            // on them (a document made from one, a document importing one) is taken away with them;
            // their listeners hear of the change, and the change counts as known.
            changed.RefreshFileRecords();
            m_pFileStore->Notify(changed.GetElements(), 0);
        }
        return;
    }

    // A document edited in the program is never reloaded without asking: its edits would be lost.
    const bool ask = settings->askBeforeAutoFileReload || changed.GetModifiedCount() != 0;
    check.asked = ask;
    ApplyAnswer(ask ? DoModal() : INT_PTR(kReload));
}

void QoFileAlertDlg::ApplyAnswer(INT_PTR answer)
{
    QoChangedRecords& changed = m_records.GetChanged();
    const size_t count = changed.GetCount();
    if (answer == kReload)
    {
        QoDependenciesElementList others;
        for (size_t i = 0; i < count; ++i)
        {
            QoXMLFileStorageRecord* record = changed.GetRecord(i);
            // An unticked row keeps what the program has; that is what unticking it asks. The
            // file as listed is known then; a change since is reported in its turn.
            if (record->GetChangeState().changed == 0)
            {
                changed.AcceptSeen(record);
                continue;
            }
            // A reloaded document reads its file after this, so the state on disk now is the one
            // it will have: the watcher does not report it again.
            record->RefreshOwnFileInfo(true);
            if (record->HasDocumentLink())
            {
                // The document says when its file cannot be read and keeps its content then.
                QoXMLFileError error;
                m_pFileStore->ReloadLinkedDocument(record, error);
            }
            else
            {
                others.push_back(record);
            }
        }
        // Files of no document stay in the store (what depends on them stays too); their listeners
        // hear of the change.
        if (!others.empty())
            m_pFileStore->Notify(others, 0);
        return;
    }
    if (answer == kClose)
    {
        // Every record first: closing a document may take its record out of the store.
        std::vector<QoDocument*> documents;
        for (size_t i = 0; i < count; ++i)
        {
            QoXMLFileStorageRecord* record = changed.GetRecord(i);
            if (record->GetChangeState().changed != 0)
                if (auto* document = dynamic_cast<QoDocument*>(record->GetDocumentLink()))
                    documents.push_back(document);
            changed.AcceptSeen(record);
        }
        for (QoDocument* document : documents)
            document->CloseDocument();
        return;
    }
    // Cancel: every document stays as it is, and the change listed is not reported again (one
    // that came after it is).
    for (size_t i = 0; i < count; ++i)
    {
        QoXMLFileStorageRecord* record = changed.GetRecord(i);
        if ((record->GetKindFlags() & (QoURLKindFile | QoURLKindGlobalResource)) != 0)
            changed.AcceptSeen(record);
    }
}

BOOL QoFileAlertDlg::OnInitDialog()
{
    if (!QoResizableDialog<CDialog>::OnInitDialog())
        return FALSE;
    m_cells.Attach(&m_wndList);
    m_wndList.Create(this, CRect(0, 0, 10, 10), false, true, kAlertGridId, true);
    m_cells.SetOwner(this);
    if (m_pLayout != nullptr)
    {
        m_pLayout->ReplaceControl(kAlertListAlone, &m_wndList);
        m_pLayout->ReplaceControl(kAlertListWithComment, &m_wndList);
    }

    QoString comment1 = AlertTextOrDefault(m_strComment1, m_bFileMode ? IDS_FILEALERT_COMMENT_FILES
                                                                      : IDS_FILEALERT_COMMENT_COMPONENTS);
    const QoString comment2 = AlertTextOrDefault(m_strComment2, IDS_FILEALERT_ASTERISK);
    const QoString comment3 = AlertTextOrDefault(
        m_strComment3, m_bFileMode ? IDS_FILEALERT_CHOICE_FILES : IDS_FILEALERT_CHOICE_COMPONENTS);
    bool onlyResources = true;
    for (int i = 0; i < m_records.GetFileCount(); ++i)
        if ((m_records.GetChanged().GetRecord(size_t(i))->GetKindFlags() & QoURLKindGlobalResource) == 0)
            onlyResources = false;
    if (onlyResources)
    {
        comment1 = AlertResourceText(IDS_FILEALERT_CONFIG_COMMENT);
        SetWindowText(AlertResourceText(IDS_FILEALERT_CONFIG_CAPTION).c_str());
    }
    else if (!m_strCaption.IsEmpty())
    {
        SetWindowText(m_strCaption.c_str());
    }
    SetDlgItemText(kAlertComment1, comment1.c_str());
    SetDlgItemText(kAlertComment2, comment2.c_str());
    SetDlgItemText(kAlertComment3, comment3.c_str());

    if (m_pFileStore != nullptr)
        m_pFileStore->SetWatchTarget(m_hWnd, kFilesChanged);
    RefreshList();
    m_wndList.SetFocus();
    // The asterisk is explained whenever a listed document was edited in the program.
    if (m_pLayout != nullptr)
    {
        m_pLayout->SelectPage(kAlertSwitch, m_records.GetChanged().GetModifiedCount() != 0 ? 1 : 0, true);
        m_pLayout->ComputeTrackSizes(&m_sizeInitialWindow);
    }
    UpdateButtons();
    Invalidate();
    return FALSE;
}

void QoFileAlertDlg::OnDestroy()
{
    // Later changes set the store's event again for the idle check.
    if (m_pFileStore != nullptr)
        m_pFileStore->SetWatchTarget(nullptr, 0);
    QoResizableDialog<CDialog>::OnDestroy();
}

void QoFileAlertDlg::UpdateButtons()
{
    if (!m_bFileMode || m_hWnd == nullptr)
        return;
    const BOOL enable = m_records.GetCheckedCount() > 0 ? TRUE : FALSE;
    for (int id : {kReload, kClose})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
}

void QoFileAlertDlg::OnReload()
{
    EndDialog(kReload);
}

void QoFileAlertDlg::OnCloseDocuments()
{
    EndDialog(kClose);
}

void QoFileAlertDlg::OnFilesChanged()
{
    // Once answered, the list stays what the user saw; the check looks again when it ends.
    if (m_bPreset || m_pFileStore == nullptr || QoIsEnded())
        return;
    m_pFileStore->CollectChangedRecords(m_records.GetChanged());
    if (m_records.GetChanged().GetModifiedCount() != 0 && m_pLayout != nullptr)
    {
        m_pLayout->SelectPage(kAlertSwitch, 1, true);
        m_pLayout->ComputeTrackSizes(&m_sizeInitialWindow);
    }
    RefreshList();
    UpdateButtons();
}

void QoFileAlertDlg::RefreshList()
{
    if (m_wndList.m_hWnd == nullptr)
        return;
    m_wndList.SetSize(CSize(2, m_records.GetCount()));
    m_wndList.Invalidate();
    m_wndList.UpdateWindow();
}
