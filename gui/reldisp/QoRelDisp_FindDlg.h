#pragma once
// The "Find" dialog of an item window: edits its caller's find data and searches the window forwards
// or backwards without closing; Enter searches forwards once and closes it.

#include "platform/mfc/Dialog.h"

class CFont;
class QoRelDisp;
struct QoRelDispFindData;

class QoRelDisp_FindDlg : public CDialog
{
public:
    // Neither the window nor the find data is owned; the find data outlives the dialog.
    QoRelDisp_FindDlg(QoRelDisp* targetWindow, QoRelDispFindData* findData, CFont* font);

    static constexpr int kTextId = 8368;
    static constexpr int kWholeWordId = 8369;
    static constexpr int kMatchCaseId = 8370;
    static constexpr int kFindNextId = 8373;
    static constexpr int kFindPrevId = 8375;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnFindNext();
    void OnFindPrev();
    void OnTextChanged();
    DECLARE_MESSAGE_MAP()

private:
    void EnableSearchButtons(bool enable);

    QoRelDisp* targetWindow;
    QoRelDispFindData* findData;
    CFont* font;
    CEdit* textEdit = nullptr;
};
