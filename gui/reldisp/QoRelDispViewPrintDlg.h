#pragma once
// The print options of item views and their dialog.

#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogControls.h"

// The print options of the run: kept from one print to the next, not stored.
struct QoRelDispPrintOptions
{
    // 0: the window's current zoom, 1: the optimal zoom, 2: zoomPercent.
    int zoomMode = 1;
    int zoomPercent = 100;
    // 0: pictures are not split across pages, 1: they may be.
    int pageSplit = 0;
    // 0: the whole diagram, 1: the selection.
    int what = 0;
    bool selectionOffered = false;
    bool pageSplitOffered = true;
    bool previewOffered = true;

    static QoRelDispPrintOptions& Get();
};

class QoRelDispViewPrintDlg : public CDialog
{
public:
    explicit QoRelDispViewPrintDlg(CWnd* parent);

    static constexpr int kZoomEditId = 8301;
    static constexpr int kCurrentId = 8302;
    static constexpr int kOptimalId = 8303;
    static constexpr int kPercentId = 8304;
    static constexpr int kPreventId = 8305;
    static constexpr int kAllowId = 8306;
    static constexpr int kWholeId = 8307;
    static constexpr int kSelectionId = 8308;
    static constexpr int kPreviewId = 8300;
    static constexpr int kMaxZoomPercent = 10000;

    // The zoom percent of the text: a whole number from 1 to kMaxZoomPercent, else false.
    static bool ParseZoomPercent(const std::u16string& text, int& percent);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnUseCurrent();
    void OnUseOptimal();
    void OnUsePercent();
    void OnPreview();
    // Reads the buttons and the zoom into the options; false, with a message and the zoom selected,
    // when the zoom text is not a percent.
    bool ReadOptions();
    DECLARE_MESSAGE_MAP()

private:
    void EnableItem(int id, bool enable);
    CEdit* zoomEdit = nullptr;
    int zoomGroup = -1;
    int pageSplitGroup = -1;
    int whatGroup = -1;
};
