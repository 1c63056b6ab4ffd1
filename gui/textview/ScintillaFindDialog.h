#pragma once

// The find dialogs of the text views: the basic form (a text, two options, a direction) and the full
// form (history list, regular expressions with a menu of their pieces, Find Previous, Mark All and
// the kinds of XML text searched). Enter searches once and closes the dialog, unless the text was
// not found.

#include "gui/textview/ScintillaSearchDialog.h"

class ScintillaFindDialog : public ScintillaSearchDialog
{
protected:
    using ScintillaSearchDialog::ScintillaSearchDialog;
    DECLARE_MESSAGE_MAP()
};

class ScintillaFindDialogBasic : public ScintillaFindDialog
{
public:
    static constexpr UINT TemplateId = 9306;
    static constexpr int TextId = 1000;
    static constexpr int WholeWordId = 1001;
    static constexpr int MatchCaseId = 1002;
    static constexpr int UpId = 1003;
    static constexpr int DownId = 1004;
    static constexpr int FindNextId = 1005;

    ScintillaFindDialogBasic(ScintillaAccessor* accessor, QoUtilSearchParams* params, CFont* font);

    BOOL PrepareDialog() override;
    CWnd* GetFindControl() override { return GetDlgItem(TextId); }
    void UpdateControls() override;

    int matchCase = 0;
    int wholeWord = 0;
    // 0 up, 1 down.
    int direction = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* message) override;
    unsigned ReadOptions() override;
    QoString SearchText() override;
    void OnFindNext();
    DECLARE_MESSAGE_MAP()
};

class ScintillaFindDialogFull : public ScintillaFindDialog
{
public:
    static constexpr UINT TemplateId = 9304;
    static constexpr int ComboId = 1402;
    static constexpr int MenuButtonId = 1014;
    static constexpr int WholeWordId = 1404;
    static constexpr int MatchCaseId = 1403;
    static constexpr int RegularExpressionId = 1405;
    static constexpr int FindNextId = 1400;
    static constexpr int FindPreviousId = 1401;
    static constexpr int MarkAllId = 1406;
    static constexpr int AdvancedId = 1027;
    static constexpr int SetAllId = 1025;
    static constexpr int ClearAllId = 1026;

    ScintillaFindDialogFull(ScintillaAccessor* accessor, QoUtilSearchParams* params,
                            ScintillaSearchKinds* kinds, CFont* font, bool xmlMode);

    BOOL PrepareDialog() override;
    CWnd* GetFindControl() override { return GetDlgItem(ComboId); }
    void UpdateControls() override;

    // Shared by all full find dialogs of the run.
    static int matchCase;
    static int wholeWord;
    static int regularExpression;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* message) override;
    unsigned ReadOptions() override;
    QoString SearchText() override;
    void RememberSearchText(const QoString& text) override;
    bool RegularExpressionOn() const override { return regularExpression != 0; }
    void OnFindNext();
    void OnFindPrevious();
    void OnMarkAll();
    void OnComboChosen() { UpdateControls(); }
    DECLARE_MESSAGE_MAP()

private:
    bool xmlMode;
};
