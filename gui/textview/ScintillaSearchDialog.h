#pragma once

// What the find and replace dialogs of the text views share. The dialogs never search themselves:
// they set the search flags of the view's accessor and call its searches. Texts, histories, options
// and the place where a dialog was closed stay in the application's search parameters; the kinds of
// text the full forms search stay in the application's kind switches. A dialog is modeless and
// deletes itself once its window is gone.

#include <array>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dialog.h"

class CComboBox;
class CFont;
class ScintillaAccessor;
class QoUtilSearchParams;

// [0]: the full dialogs' "Types" section is shown, so the accessor filters by kind; [1] to [8]:
// element names, element contents, attribute names, attribute contents, comments, CDATA,
// processing instructions, the rest. The accessor's style filter points at it.
using ScintillaSearchKinds = std::array<int, 9>;
// The application's switches, shared by all text views: the section hidden, every kind on.
ScintillaSearchKinds& QoGetTextSearchKinds();

// Characters that end a word: with regular expressions on, the expression characters are not among
// them and '-' is.
bool ScintillaIsBreakingChar(char16_t c, bool regularExpression);
bool ScintillaHasBreakingChar(const QoString& text, bool regularExpression);
// The run of word characters around the selection start that the full dialogs propose.
QoString ScintillaWordAtCaret(ScintillaAccessor& accessor);

// The regular-expression menu's pieces by command: the text appended and where the caret goes.
struct ScintillaExpressionPiece
{
    UINT command;
    const char16_t* text;
    int caretOffset;
};
const ScintillaExpressionPiece* ScintillaFindExpressionPiece(UINT command);
// Selects [start, end) in the combo box's edit field (-1 as end: to the end).
void ScintillaSetComboEditSel(CComboBox* combo, int start, int end);

class ScintillaSearchDialog : public CDialog
{
public:
    static constexpr UINT ExpressionMenu = 33900;
    static constexpr UINT FirstExpressionCommand = 33901;
    static constexpr UINT LastExpressionCommand = 33910;

    // The dialog's window: from its own template, owned by no window, placed over the editor.
    BOOL CreateDialogWindow();
    // Fills the controls, marks the dialog open in the accessor, places it; 0 without an accessor.
    virtual BOOL PrepareDialog();
    virtual CWnd* GetFindControl() = 0;
    virtual void UpdateControls() = 0;

    bool IsReplaceForm() const { return replaceForm; }

protected:
    ScintillaSearchDialog(UINT templateId, ScintillaAccessor* accessor, QoUtilSearchParams* params,
                          CFont* font, bool replaceForm);

public:
    ~ScintillaSearchDialog() override;

protected:
    void OnCancel() override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

    // The switches read back from the controls and written into the parameters; the flags they make.
    virtual unsigned ReadOptions() = 0;
    // The text searched for.
    virtual QoString SearchText() = 0;
    // A searched text goes to the history (and, in the full forms, to the top of the list).
    virtual void RememberSearchText(const QoString& text);
    virtual bool RegularExpressionOn() const { return false; }
    // Whether a search that reached the end may start again from the top.
    virtual bool MayRestart(const QoString&) const { return true; }

    // The search forwards from the selection with the wrap question; true when a match was selected.
    // keepOpen is cleared when the text was not found anywhere.
    bool RunFindNext();
    bool RunFindPrevious();
    // A message box over the dialog with the string's %1 and %2 filled in.
    int ShowBox(unsigned id, UINT type, const QoString& first, const QoString& second = QoString());
    void SetCloseCaption();
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    QoString ItemText(int id) const;
    void StoreFlags(unsigned flags);
    // The switches written into the parameters (regularExpression -1: the form has none); their flags.
    unsigned ApplyOptions(int wholeWord, int matchCase, int regularExpression = -1);
    void FocusDialog();
    // A text joins the top of the combo's list unless an item begins with it (case ignored).
    static void InsertAtTop(CComboBox* combo, const QoString& text);
    std::weak_ptr<bool> Token() const { return alive; }

public:
    // ---- the full forms' shared parts ----
    struct FullLayout
    {
        int combo;
        int menuButton;
        int wholeWord;
        int regularExpression;
        int advanced;
        std::array<int, 8> kindBoxes;
        int setAll;
        int clearAll;
        int collapsedMarker;
        int expandedMarker;
        std::vector<int> searchButtons;
    };

protected:
    void SetFullLayout(const FullLayout* layout) { full = layout; }
    // Any kind selected: the section hidden, or a box ticked.
    bool AnyKindSelected() const;
    void ReadKindBoxes();
    void WriteKindBoxes();
    // The kind boxes of the full forms with the kinds' switches, both ways.
    void ExchangeKindBoxes(CDataExchange* dx);
    void EnableSearchButtons(bool enable);
    void CollapseAdvanced();
    void ExpandAdvanced(bool colour);
    // The "Types" section shown (the kind boxes, the buttons, the marker's height) or hidden.
    void ShowAdvanced(bool show);
    void OnAdvanced();
    void OnSetAll();
    void OnClearAll();
    void OnKindBox();
    // The search buttons by the kinds and the text (the combo's when empty).
    void ReevaluateSearchButtons();
    void ShowExpressionMenu();
    void InsertExpressionPiece(UINT command);
    // The section by xmlMode and the kinds' switches.
    void PrepareAdvanced(bool xmlMode);

    ScintillaAccessor* accessor;
    QoUtilSearchParams* params;
    CFont* font;
    ScintillaSearchKinds* kinds = nullptr;
    const FullLayout* full = nullptr;
    bool replaceForm;
    bool keepOpen = false;
    bool expanded = false;
    UINT templateId;

private:
    void SetBottom(int markerId, int numerator, int denominator);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
