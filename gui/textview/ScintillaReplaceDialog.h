#pragma once

// The replace dialogs of the text views: the basic form (two texts, two options) and the full form
// (history lists, regular expressions, both directions, replacing in the selection only, the kinds of
// XML text searched). The first Replace selects the next match; each further one replaces the
// selected match and selects the one after it. Replace All is one undo step.

#include "gui/textview/ScintillaSearchDialog.h"

class ScintillaReplaceDialog : public ScintillaSearchDialog
{
protected:
    using ScintillaSearchDialog::ScintillaSearchDialog;
    DECLARE_MESSAGE_MAP()
};

class ScintillaReplaceDialogBasic : public ScintillaReplaceDialog
{
public:
    static constexpr UINT TemplateId = 9307;
    static constexpr int TextId = 1007;
    static constexpr int ReplacementId = 1008;
    static constexpr int FindNextId = 1009;
    static constexpr int ReplaceId = 1010;
    static constexpr int ReplaceAllId = 1011;
    static constexpr int WholeWordId = 1012;
    static constexpr int MatchCaseId = 1013;

    ScintillaReplaceDialogBasic(ScintillaAccessor* accessor, QoUtilSearchParams* params, CFont* font);

    BOOL PrepareDialog() override;
    CWnd* GetFindControl() override { return GetDlgItem(TextId); }
    void UpdateControls() override;

    int matchCase = 0;
    int wholeWord = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    unsigned ReadOptions() override;
    QoString SearchText() override;
    void OnFindNext() { RunFindNext(); }
    void OnReplace();
    void OnReplaceAll();
    DECLARE_MESSAGE_MAP()

private:
    void EnableButtons(bool enable);
};

class ScintillaReplaceDialogFull : public ScintillaReplaceDialog
{
public:
    static constexpr UINT TemplateId = 9305;
    static constexpr int ComboId = 1410;
    static constexpr int ReplacementId = 1411;
    static constexpr int MenuButtonId = 1015;
    static constexpr int MatchCaseId = 1412;
    static constexpr int WholeWordId = 1413;
    static constexpr int RegularExpressionId = 1414;
    static constexpr int InSelectionId = 1415;
    static constexpr int FindNextId = 1406;
    static constexpr int FindPreviousId = 1407;
    static constexpr int ReplaceId = 1408;
    static constexpr int ReplaceAllId = 1409;
    static constexpr int AdvancedId = 1040;
    static constexpr int SetAllId = 1039;
    static constexpr int ClearAllId = 1041;

    ScintillaReplaceDialogFull(ScintillaAccessor* accessor, QoUtilSearchParams* params,
                               ScintillaSearchKinds* kinds, CFont* font, bool xmlMode);

    BOOL PrepareDialog() override;
    CWnd* GetFindControl() override { return GetDlgItem(ComboId); }
    void UpdateControls() override;

    // Shared by all full replace dialogs of the run; "Replace in selection only" is loaded from
    // nowhere, so it keeps its state from one opening to the next.
    static int matchCase;
    static int regularExpression;
    static int wholeWord;
    static int inSelection;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    unsigned ReadOptions() override;
    QoString SearchText() override;
    void RememberSearchText(const QoString& text) override;
    bool RegularExpressionOn() const override { return regularExpression != 0; }
    bool MayRestart(const QoString& text) const override;
    void OnFindNext();
    void OnFindPrevious();
    void OnReplace();
    void OnReplaceAll();
    void OnInSelection();
    void OnReplacementChanged();
    DECLARE_MESSAGE_MAP()

private:
    // Find Next, Find Previous, Replace and Replace All by the kinds, the text and the selection.
    void ApplyButtonRule(QoString text);
    void RememberReplacement(const QoString& text);
    bool xmlMode;
    bool forward = true;
};
