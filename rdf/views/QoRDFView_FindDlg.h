#pragma once

// The "Find" dialog of the RDF view's details diagram: edits the program's shared search settings
// (text, whole word, match case, direction) and runs the view's "Find next" command without closing.
// Enter searches once and closes the dialog; Cancel keeps the dialog's place for the next opening.

#include "platform/mfc/Dialog.h"

class CFont;
class QoUtilSearchParams;

class QoRDFView_FindDlg : public CDialog
{
public:
    static constexpr int kDialogId = 15572;
    static constexpr int kTextId = 15573;
    static constexpr int kWholeWordId = 15574;
    static constexpr int kMatchCaseId = 15575;
    static constexpr int kUpId = 15576;
    static constexpr int kDownId = 15577;
    static constexpr int kFindNextId = 15578;
    // The view's command that the dialog runs.
    static constexpr UINT kFindNextCommand = 15540;

    // The view receives the "Find next" command; neither it nor the settings are owned. The font,
    // when given, is the edit's.
    QoRDFView_FindDlg(CWnd* view, QoUtilSearchParams* params, CFont* font);

    // The direction as the dialog shows it: 0 up, 1 down.
    static int GetDirection(const QoUtilSearchParams& params);
    static void SetDirection(QoUtilSearchParams& params, int direction);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override;
    void OnFindNext();
    void OnTextChanged();
    void OnUp();
    void OnDown();
    DECLARE_MESSAGE_MAP()

private:
    void RunFindNext();

    CWnd* view;
    QoUtilSearchParams* params;
    CFont* font;
};
