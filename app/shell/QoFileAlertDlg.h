#pragma once

// The changed-files check that idle processing runs once the file store's watcher has signalled,
// and the dialog it shows: the files changed outside the program, ticked, to be reloaded, to have
// their documents closed, or to be left as they are.

#include <vector>

#include "Libs/qocore/QoString.h"
#include "app/dialogs/QoResizableDialog.h"
#include "gui/controls/QoCheckList.h"
#include "gui/controls/QoGrid.h"
#include "io/store/QoXMLFileStorage.h"

class QoApplication;
class QoFileAlertDlg;
class QoUtilSettingFileAlert;

// The rows of the dialog: the changed files first (those of open documents at the front), then the
// global-resource entries.
class QoCheckListChangedRecords : public QoCheckList
{
public:
    struct Entry
    {
        QoString text;
        bool ticked = true;
    };

    explicit QoCheckListChangedRecords(QoFileAlertDlg* dialog) : dialog(dialog) {}

    int GetCount() override;
    bool IsChecked(int index) override;
    // Ticking or unticking a row updates the dialog's buttons.
    void SetChecked(int index, bool checked) override;
    const char16_t* GetText(int index) override;

    QoChangedRecords& GetChanged() { return changed; }
    std::vector<Entry>& GetEntries() { return entries; }
    int GetFileCount() const { return int(changed.GetCount()); }

private:
    QoChangedRecords changed;
    std::vector<Entry> entries;
    QoFileAlertDlg* dialog;
};

// The file-alert settings group, made on first use.
QoUtilSettingFileAlert* QoGetFileAlertSettings();

class QoFileAlertDlg : public QoResizableDialog<CDialog>
{
public:
    static constexpr int kReload = 18119;
    static constexpr int kClose = 18120;
    static constexpr int kFilesChanged = 18121;

    // The variant with "&Close" only when both fileMode and withClose are set. Preset elements are
    // listed ticked at the front and the list is not refreshed by later notices.
    QoFileAlertDlg(QoApplication* owner, bool fileMode, const QoDependenciesElementList* preset,
                   bool withClose, CWnd* parent = nullptr);
    ~QoFileAlertDlg() override;

    // The application's changed-files check: reloads, closes or lists what changed on disk.
    void CheckChangedFiles();

    BOOL OnInitDialog() override;
    void OnDestroy() override;
    // In file mode "&Reload" and "&Close" are enabled while at least one row is ticked.
    void UpdateButtons();

    QoCheckListChangedRecords& GetRecords() { return m_records; }
    QoGrid& GetList() { return m_wndList; }
    bool IsFileMode() const { return m_bFileMode; }

    QoString m_strComment1;
    QoString m_strComment2;
    QoString m_strComment3;
    QoString m_strCaption;

protected:
    DECLARE_MESSAGE_MAP()
    void OnReload();
    void OnCloseDocuments();
    void OnFilesChanged();

private:
    void ApplyAnswer(INT_PTR answer);
    // Sizes the grid to the rows and redraws it.
    void RefreshList();

    QoXMLFileStorage* m_pFileStore;
    bool m_bFileMode;
    bool m_bPreset = false;
    QoGrid m_wndList;
    QoCheckListChangedRecords m_records;
    QoGridCellCheckList m_cells;
};
