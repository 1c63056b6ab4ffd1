/*
 * Runs the two forms of the text search and turns what the user enters into searches of the
 * editor. PrepareDialog takes the options from the shared params and proposes the selected text,
 * and UpdateControls keeps the buttons in step with later typing. ReadOptions calls
 * UpdateData(TRUE), which moves the controls' values into the members and into params->findText.
 * The dialog can be gone once a search or message box returns, so code that goes on after one
 * checks a weak token before it touches a member.
 */
#include "gui/textview/ScintillaFindDialog.h"

#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/ScintillaAccessor.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowText.h"
#include "resources/resource.h"

namespace
{
// A text that spans lines is never searched for: its line ends may be CR LF, LF or CR.
bool HasLineBreak(const QoString& text)
{
    // The argument is a set of characters, so a lone CR or a lone LF is enough: "a\nb" is found at
    // position 1 and gives true. An empty text gives npos and therefore false.
    return text.View().find_first_of(u"\r\n") != std::u16string_view::npos;
}

const ScintillaSearchDialog::FullLayout& FindLayout()
{
    using D = ScintillaFindDialogFull;
    // Static because the dialog is handed a pointer to it. The values go in by position, so their
    // order has to follow the members of FullLayout. The eight ids in the first inner braces are
    // also wired to OnKindBox in the message map, so a new box needs both places.
    static const ScintillaSearchDialog::FullLayout layout{
        D::ComboId,
        D::MenuButtonId,
        D::WholeWordId,
        D::RegularExpressionId,
        D::AdvancedId,
        {1016, 1019, 1017, 1028, 1020, 1021, 1022, 1024},
        D::SetAllId,
        D::ClearAllId,
        1042,
        1045,
        {D::FindNextId, D::FindPreviousId, D::MarkAllId},
    };
    return layout;
}
} // namespace

BEGIN_MESSAGE_MAP(ScintillaFindDialog, ScintillaSearchDialog)
END_MESSAGE_MAP()

// ---- basic form ----

BEGIN_MESSAGE_MAP(ScintillaFindDialogBasic, ScintillaFindDialog)
ON_BN_CLICKED(ScintillaFindDialogBasic::FindNextId, OnFindNext)
ON_EN_CHANGE(ScintillaFindDialogBasic::TextId, UpdateControls)
END_MESSAGE_MAP()

ScintillaFindDialogBasic::ScintillaFindDialogBasic(ScintillaAccessor* accessor, QoUtilSearchParams* params,
                                                   CFont* font)
    : ScintillaFindDialog(TemplateId, accessor, params, font, false)
{
}

void ScintillaFindDialogBasic::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_TextQoString(dx, TextId, params->findText);
    DDX_Check(dx, WholeWordId, wholeWord);
    DDX_Check(dx, MatchCaseId, matchCase);
    // DDX_Radio counts from the first button of the group: UpId gives 0 and DownId gives 1. With
    // no button chosen it gives -1, which OnFindNext treats as forward.
    DDX_Radio(dx, UpId, direction);
}

BOOL ScintillaFindDialogBasic::PrepareDialog()
{
    if (accessor == nullptr)
        return FALSE;
    matchCase = params->matchCase;
    wholeWord = params->wholeWord;
    ScintillaSearchDialog::PrepareDialog();
    // Taken after the base preparation, so a selection within one line replaces whatever the field
    // shows. A selection over several lines is ignored, and the button then depends on the text
    // already in the field.
    const QoString selected = accessor->GetSelectedText();
    if (!selected.IsEmpty() && !HasLineBreak(selected))
    {
        SetDlgItemText(TextId, selected.c_str());
        EnableItem(FindNextId, true);
    }
    else
        EnableItem(FindNextId, !ItemText(TextId).IsEmpty());
    return TRUE;
}

void ScintillaFindDialogBasic::UpdateControls()
{
    // Asks the control, because params->findText keeps its old value until the next
    // UpdateData(TRUE). The button state set here also decides whether Enter starts a search.
    const QoString text = ItemText(TextId);
    EnableItem(FindNextId, !text.IsEmpty() && !HasLineBreak(text));
}

unsigned ScintillaFindDialogBasic::ReadOptions()
{
    UpdateData(TRUE);
    return ApplyOptions(wholeWord, matchCase);
}

QoString ScintillaFindDialogBasic::SearchText()
{
    // Current only after UpdateData(TRUE), so ReadOptions has to run before this is called.
    return params->findText;
}

void ScintillaFindDialogBasic::OnFindNext()
{
    UpdateData(TRUE);
    if (direction == 0)
        RunFindPrevious();
    else
        RunFindNext();
}

BOOL ScintillaFindDialogBasic::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && IsItemEnabled(FindNextId))
    {
        // Taken before the search, because afterwards the dialog may no longer exist and even
        // keepOpen must not be read. OnFindNext is used so that Enter follows the chosen
        // direction. If keepOpen is still true after it, the dialog closes.
        const std::weak_ptr<bool> token = Token();
        keepOpen = true;
        OnFindNext();
        if (token.expired())
            return TRUE;
        // After the not-found box the key is spent: passed on, it would press Find Next again.
        if (keepOpen)
            DestroyWindow();
        return TRUE;
    }
    return ScintillaFindDialog::PreTranslateMessage(message);
}

// ---- full form ----

int ScintillaFindDialogFull::matchCase = 0;
int ScintillaFindDialogFull::wholeWord = 0;
int ScintillaFindDialogFull::regularExpression = 0;

BEGIN_MESSAGE_MAP(ScintillaFindDialogFull, ScintillaFindDialog)
ON_BN_CLICKED(ScintillaFindDialogFull::FindNextId, OnFindNext)
ON_BN_CLICKED(ScintillaFindDialogFull::FindPreviousId, OnFindPrevious)
ON_BN_CLICKED(ScintillaFindDialogFull::MarkAllId, OnMarkAll)
ON_BN_CLICKED(ScintillaFindDialogFull::AdvancedId, OnAdvanced)
ON_BN_CLICKED(ScintillaFindDialogFull::MenuButtonId, ShowExpressionMenu)
ON_BN_CLICKED(ScintillaFindDialogFull::SetAllId, OnSetAll)
ON_BN_CLICKED(ScintillaFindDialogFull::ClearAllId, OnClearAll)
ON_BN_CLICKED(ScintillaFindDialogFull::RegularExpressionId, UpdateControls)
ON_CBN_EDITCHANGE(ScintillaFindDialogFull::ComboId, UpdateControls)
ON_CBN_SELCHANGE(ScintillaFindDialogFull::ComboId, OnComboChosen)
ON_BN_CLICKED(1016, OnKindBox)
ON_BN_CLICKED(1019, OnKindBox)
ON_BN_CLICKED(1017, OnKindBox)
ON_BN_CLICKED(1028, OnKindBox)
ON_BN_CLICKED(1020, OnKindBox)
ON_BN_CLICKED(1021, OnKindBox)
ON_BN_CLICKED(1022, OnKindBox)
ON_BN_CLICKED(1024, OnKindBox)
END_MESSAGE_MAP()

ScintillaFindDialogFull::ScintillaFindDialogFull(ScintillaAccessor* accessor, QoUtilSearchParams* params,
                                                 ScintillaSearchKinds* kinds, CFont* font, bool xmlMode)
    : ScintillaFindDialog(TemplateId, accessor, params, font, false), xmlMode(xmlMode)
{
    this->kinds = kinds;
    SetFullLayout(&FindLayout());
    // The accessor may be null here; PrepareDialog is what refuses to go on without one. The
    // filter points into the caller's kinds, which are not copied here.
    if (accessor != nullptr)
        accessor->SetStyleFilter(kinds != nullptr ? kinds->data() : nullptr);
}

void ScintillaFindDialogFull::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_TextQoString(dx, ComboId, params->findText);
    DDX_Check(dx, WholeWordId, wholeWord);
    DDX_Check(dx, MatchCaseId, matchCase);
    DDX_Check(dx, RegularExpressionId, regularExpression);
    ExchangeKindBoxes(dx);
}

BOOL ScintillaFindDialogFull::PrepareDialog()
{
    if (accessor == nullptr)
        return FALSE;
    matchCase = params->matchCase;
    wholeWord = params->wholeWord;
    regularExpression = params->regularExpression;
    ScintillaSearchDialog::PrepareDialog();
    PrepareAdvanced(xmlMode);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(ComboId));
    if (combo != nullptr)
    {
        FillComboFromList(*combo, params->findHistory, false, false);
        combo->SetWindowText(u"");
    }
    // The word at the caret is used only when nothing is selected. A selection over several lines
    // is not empty, so it blocks that fallback, leaves the field blank and disables the search
    // buttons.
    QoString proposal = accessor->GetSelectedText();
    if (proposal.IsEmpty())
        proposal = ScintillaWordAtCaret(*accessor);
    if (!proposal.IsEmpty() && !HasLineBreak(proposal) && combo != nullptr)
    {
        InsertAtTop(combo, proposal);
        combo->SetWindowText(proposal.c_str());
        // From 0 to -1 selects the whole text, so typing replaces the proposal.
        ScintillaSetComboEditSel(combo, 0, -1);
        UpdateControls();
    }
    else
        EnableSearchButtons(false);
    return TRUE;
}

void ScintillaFindDialogFull::UpdateControls()
{
    const QoString text = ItemText(ComboId);
    if (!text.IsEmpty() && !HasLineBreak(text))
    {
        EnableSearchButtons(AnyKindSelected());
        // A text with such a character cannot be searched as a whole word, so the option is
        // cleared and locked. The regular expression box matters to the test, which is why a click
        // on it also leads here.
        if (ScintillaHasBreakingChar(text, IsDlgButtonChecked(RegularExpressionId) == BST_CHECKED))
        {
            CheckDlgButton(WholeWordId, BST_UNCHECKED);
            EnableItem(WholeWordId, false);
            // Leaves before the last line, which would enable the box again. Once the text allows
            // it the box is enabled, but its earlier tick does not come back.
            return;
        }
    }
    else
        EnableSearchButtons(false);
    EnableItem(WholeWordId, true);
}

unsigned ScintillaFindDialogFull::ReadOptions()
{
    UpdateData(TRUE);
    return ApplyOptions(wholeWord, matchCase, regularExpression);
}

QoString ScintillaFindDialogFull::SearchText()
{
    return ItemText(ComboId);
}

void ScintillaFindDialogFull::RememberSearchText(const QoString& text)
{
    ScintillaSearchDialog::RememberSearchText(text);
    InsertAtTop(dynamic_cast<CComboBox*>(GetDlgItem(ComboId)), text);
}

void ScintillaFindDialogFull::OnFindNext()
{
    RunFindNext();
}

void ScintillaFindDialogFull::OnFindPrevious()
{
    RunFindPrevious();
}

void ScintillaFindDialogFull::OnMarkAll()
{
    CWaitCursor wait;
    const std::weak_ptr<bool> token = Token();
    const unsigned flags = ReadOptions();
    SetCloseCaption();
    const QoString text = SearchText();
    // BookmarkAll receives only the text, so the flags have to be stored before it runs.
    StoreFlags(flags);
    const int count = accessor->BookmarkAll(text);
    if (count == 0)
    {
        ShowBox(IDS_FIND_NOT_FOUND, MB_ICONEXCLAMATION, text);
        if (token.expired())
            return;
    }
    // Reached with no match as well, so a text that was not found still enters the history; an
    // empty one does not.
    if (!text.IsEmpty())
        RememberSearchText(text);
    FocusDialog();
}

BOOL ScintillaFindDialogFull::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && IsItemEnabled(FindNextId))
    {
        const std::weak_ptr<bool> token = Token();
        RunFindNext();
        // The token is tested first, since keepOpen belongs to the dialog. Unlike the basic form,
        // Enter here searches forward in every case.
        if (token.expired() || !keepOpen)
            return TRUE;
        DestroyWindow();
        return TRUE;
    }
    return ScintillaFindDialog::PreTranslateMessage(message);
}
