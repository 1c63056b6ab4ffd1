#pragma once

// The question whether to save a modified document: Yes, Yes to all (only when several documents are
// concerned), No, Cancel. Yes and No leave the yes-to-all answer for the caller that asks about the
// next document.

#include <string>

#include "platform/mfc/Dialog.h"

class QoSaveChangesDlg : public CDialog
{
public:
    QoSaveChangesDlg(const std::u16string& text, bool several, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // The answer "Yes to all" that the last dialog gave (written by Yes and No).
    static bool YesToAll() { return yesToAllAnswer; }
    static void ResetYesToAll() { yesToAllAnswer = false; }

    std::u16string m_strText;
    bool m_bYesToAll = false;
    bool m_bSeveral = false;

protected:
    DECLARE_MESSAGE_MAP()
    void OnYesToAll();
    void OnNo();

private:
    static inline bool yesToAllAnswer = false;
};
