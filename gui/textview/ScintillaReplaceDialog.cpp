/*
 * Runs searching and replacing in an editing component from two dialogs: a small one, and a full
 * one with history lists, regular expressions and a direction. A click on a replace button first
 * pulls the controls into variables through ReadOptions, hands the resulting flags to StoreFlags,
 * and then lets the accessor do the work. The selection in the editor is the state carried from
 * click to click: a single replacement acts on it and then looks for the next match. The options
 * of the full form are static, so its instances share them.
 */
#include "gui/textview/ScintillaReplaceDialog.h"

#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/ScintillaAccessor.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowText.h"
#include "resources/resource.h"

namespace
{
// Serves search texts and proposals as well as replacements. A lone CR or LF is enough, and an
// empty text has none.
bool ReplacementHasLineBreak(const QoString& text)
{
    return text.View().find_first_of(u"\r\n") != std::u16string_view::npos;
}

// Without matchCase the texts are compared by full Unicode case folding, so their lengths may
// differ: "straße" equals "STRASSE". An ICU error counts as different, which keeps OnReplace from
// touching the selection.
bool SameText(const QoString& a, const QoString& b, bool matchCase)
{
    if (matchCase)
        return a.View() == b.View();
    UErrorCode error = U_ZERO_ERROR;
    const std::u16string_view x = a.View();
    const std::u16string_view y = b.View();
    return u_strCaseCompare(reinterpret_cast<const UChar*>(x.data()), int32_t(x.size()),
                            reinterpret_cast<const UChar*>(y.data()), int32_t(y.size()), U_FOLD_CASE_DEFAULT,
                            &error) == 0 &&
           U_SUCCESS(error);
}

const ScintillaSearchDialog::FullLayout& ReplaceLayout()
{
    using D = ScintillaReplaceDialogFull;
    // Built on the first call and kept for the rest of the run, so the pointer the constructor
    // passes to SetFullLayout stays valid. The eight bare numbers in braces are the boxes the
    // message map sends to OnKindBox; the two lists have to stay in step.
    static const ScintillaSearchDialog::FullLayout layout{
        D::ComboId,
        D::MenuButtonId,
        D::WholeWordId,
        D::RegularExpressionId,
        D::AdvancedId,
        {1028, 1029, 1032, 1031, 1034, 1035, 1036, 1037},
        D::SetAllId,
        D::ClearAllId,
        1043,
        1044,
        {D::FindNextId, D::FindPreviousId, D::ReplaceId, D::ReplaceAllId},
    };
    return layout;
}
} // namespace

BEGIN_MESSAGE_MAP(ScintillaReplaceDialog, ScintillaSearchDialog)
END_MESSAGE_MAP()

// ---- basic form ----

BEGIN_MESSAGE_MAP(ScintillaReplaceDialogBasic, ScintillaReplaceDialog)
ON_BN_CLICKED(ScintillaReplaceDialogBasic::FindNextId, OnFindNext)
ON_BN_CLICKED(ScintillaReplaceDialogBasic::ReplaceId, OnReplace)
ON_BN_CLICKED(ScintillaReplaceDialogBasic::ReplaceAllId, OnReplaceAll)
ON_EN_CHANGE(ScintillaReplaceDialogBasic::TextId, UpdateControls)
ON_EN_CHANGE(ScintillaReplaceDialogBasic::ReplacementId, UpdateControls)
END_MESSAGE_MAP()

ScintillaReplaceDialogBasic::ScintillaReplaceDialogBasic(ScintillaAccessor* accessor,
                                                         QoUtilSearchParams* params, CFont* font)
    : ScintillaReplaceDialog(TemplateId, accessor, params, font, true)
{
}

// UpdateData(TRUE) writes both texts straight into the shared params, so code that reads
// params->findText needs a transfer first.
void ScintillaReplaceDialogBasic::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_TextQoString(dx, TextId, params->findText);
    DDX_TextQoString(dx, ReplacementId, params->replaceText);
    DDX_Check(dx, MatchCaseId, matchCase);
    DDX_Check(dx, WholeWordId, wholeWord);
}

void ScintillaReplaceDialogBasic::EnableButtons(bool enable)
{
    for (int id : {FindNextId, ReplaceId, ReplaceAllId})
        EnableItem(id, enable);
}

BOOL ScintillaReplaceDialogBasic::PrepareDialog()
{
    if (accessor == nullptr)
        return FALSE;
    // The check boxes are filled from these members, so they are loaded before the dialog is set
    // up.
    matchCase = params->matchCase;
    wholeWord = params->wholeWord;
    ScintillaSearchDialog::PrepareDialog();
    const QoString selected = accessor->GetSelectedText();
    // A selection within one line is offered both as search text and as replacement. Otherwise the
    // fields are left alone here, and whatever the search field holds decides about the buttons.
    if (!selected.IsEmpty() && !ReplacementHasLineBreak(selected))
    {
        SetDlgItemText(TextId, selected.c_str());
        SetDlgItemText(ReplacementId, selected.c_str());
        EnableButtons(true);
    }
    else
        EnableButtons(!ItemText(TextId).IsEmpty());
    return TRUE;
}

// An empty replacement is allowed and deletes what was found. An empty search text, or a line
// break in either field, turns all three buttons off.
void ScintillaReplaceDialogBasic::UpdateControls()
{
    const QoString text = ItemText(TextId);
    EnableButtons(!text.IsEmpty() && !ReplacementHasLineBreak(text) &&
                  !ReplacementHasLineBreak(ItemText(ReplacementId)));
}

// The transfer has to come first, because ApplyOptions is given the members it refreshes.
unsigned ScintillaReplaceDialogBasic::ReadOptions()
{
    UpdateData(TRUE);
    return ApplyOptions(wholeWord, matchCase);
}

// Gives the text as of the last transfer, not what may have been typed since.
QoString ScintillaReplaceDialogBasic::SearchText()
{
    return params->findText;
}

// Replaces the selection if it equals the search text, then searches on in either case. The first
// click therefore usually just selects a match, and the next one replaces it.
void ScintillaReplaceDialogBasic::OnReplace()
{
    const unsigned flags = ReadOptions();
    SetCloseCaption();
    StoreFlags(flags);
    const Sci_Position caret = accessor->GetSelectionStart();
    const QoString selected = accessor->GetSelectedText();
    const QoString text = params->findText;
    if (!text.IsEmpty())
        AddToHistory(params->findHistory, text);
    if (SameText(selected, text, matchCase != 0))
    {
        const QoString replacement = params->replaceText;
        const Sci_Position inserted = accessor->ReplaceSelectionAsTarget(replacement.c_str(), text);
        if (!replacement.IsEmpty())
            AddToHistory(params->replaceHistory, replacement);
        // The caret goes behind the inserted text, so that the search does not take up the
        // replacement itself. With "cat" at 10 replaced by "tiger", inserted is 5 and the caret
        // lands on 15.
        accessor->GotoPos(caret + inserted);
    }
    RunFindNext();
}

// Both texts come from params, which ReadOptions has just refreshed; the false means the whole
// text, not the selection.
void ScintillaReplaceDialogBasic::OnReplaceAll()
{
    const unsigned flags = ReadOptions();
    SetCloseCaption();
    StoreFlags(flags);
    accessor->ReplaceAll(params->findText, params->replaceText, false);
    FocusDialog();
}

// ---- full form ----

int ScintillaReplaceDialogFull::matchCase = 0;
int ScintillaReplaceDialogFull::regularExpression = 0;
int ScintillaReplaceDialogFull::wholeWord = 0;
int ScintillaReplaceDialogFull::inSelection = 0;

// Typing in a combo box and picking from its list arrive as different notifications, hence two
// entries for each combo.
BEGIN_MESSAGE_MAP(ScintillaReplaceDialogFull, ScintillaReplaceDialog)
ON_BN_CLICKED(ScintillaReplaceDialogFull::FindNextId, OnFindNext)
ON_BN_CLICKED(ScintillaReplaceDialogFull::FindPreviousId, OnFindPrevious)
ON_BN_CLICKED(ScintillaReplaceDialogFull::ReplaceId, OnReplace)
ON_BN_CLICKED(ScintillaReplaceDialogFull::ReplaceAllId, OnReplaceAll)
ON_BN_CLICKED(ScintillaReplaceDialogFull::InSelectionId, OnInSelection)
ON_BN_CLICKED(ScintillaReplaceDialogFull::RegularExpressionId, UpdateControls)
ON_BN_CLICKED(ScintillaReplaceDialogFull::MenuButtonId, ShowExpressionMenu)
ON_BN_CLICKED(ScintillaReplaceDialogFull::AdvancedId, OnAdvanced)
ON_BN_CLICKED(ScintillaReplaceDialogFull::SetAllId, OnSetAll)
ON_BN_CLICKED(ScintillaReplaceDialogFull::ClearAllId, OnClearAll)
ON_CBN_EDITCHANGE(ScintillaReplaceDialogFull::ComboId, UpdateControls)
ON_CBN_SELCHANGE(ScintillaReplaceDialogFull::ComboId, UpdateControls)
ON_CBN_EDITCHANGE(ScintillaReplaceDialogFull::ReplacementId, OnReplacementChanged)
ON_CBN_SELCHANGE(ScintillaReplaceDialogFull::ReplacementId, OnReplacementChanged)
ON_BN_CLICKED(1028, OnKindBox)
ON_BN_CLICKED(1029, OnKindBox)
ON_BN_CLICKED(1032, OnKindBox)
ON_BN_CLICKED(1031, OnKindBox)
ON_BN_CLICKED(1034, OnKindBox)
ON_BN_CLICKED(1035, OnKindBox)
ON_BN_CLICKED(1036, OnKindBox)
ON_BN_CLICKED(1037, OnKindBox)
END_MESSAGE_MAP()

ScintillaReplaceDialogFull::ScintillaReplaceDialogFull(ScintillaAccessor* accessor,
                                                       QoUtilSearchParams* params,
                                                       ScintillaSearchKinds* kinds, CFont* font, bool xmlMode)
    : ScintillaReplaceDialog(TemplateId, accessor, params, font, true), xmlMode(xmlMode)
{
    // The parameter hides the member of the same name. The kinds also become the accessor's style
    // filter; a null filter puts no restriction on the searches.
    this->kinds = kinds;
    SetFullLayout(&ReplaceLayout());
    if (accessor != nullptr)
        accessor->SetStyleFilter(kinds != nullptr ? kinds->data() : nullptr);
}

// The option variables are static, so a transfer from one dialog changes them for the other
// instances too.
void ScintillaReplaceDialogFull::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_TextQoString(dx, ComboId, params->findText);
    DDX_TextQoString(dx, ReplacementId, params->replaceText);
    DDX_Check(dx, MatchCaseId, matchCase);
    DDX_Check(dx, RegularExpressionId, regularExpression);
    DDX_Check(dx, WholeWordId, wholeWord);
    DDX_Check(dx, InSelectionId, inSelection);
    ExchangeKindBoxes(dx);
}

BOOL ScintillaReplaceDialogFull::PrepareDialog()
{
    if (accessor == nullptr)
        return FALSE;
    matchCase = params->matchCase;
    wholeWord = params->wholeWord;
    regularExpression = params->regularExpression;
    ScintillaSearchDialog::PrepareDialog();
    PrepareAdvanced(xmlMode);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(ComboId));
    auto* replacements = dynamic_cast<CComboBox*>(GetDlgItem(ReplacementId));
    if (combo != nullptr)
    {
        // The histories fill the lists, then the edit texts are blanked, so that an old search
        // text does not pass for a proposal.
        FillComboFromList(*combo, params->findHistory, false, false);
        combo->SetWindowText(u"");
    }
    if (replacements != nullptr)
    {
        FillComboFromList(*replacements, params->replaceHistory, false, false);
        replacements->SetWindowText(u"");
    }
    // The selection is preferred, then the word at the caret. If neither gives a text within one
    // line, the search field stays blank and the search buttons start disabled.
    QoString proposal = accessor->GetSelectedText();
    if (proposal.IsEmpty())
        proposal = ScintillaWordAtCaret(*accessor);
    if (!proposal.IsEmpty() && !ReplacementHasLineBreak(proposal) && combo != nullptr)
    {
        InsertAtTop(combo, proposal);
        combo->SetWindowText(proposal.c_str());
        ScintillaSetComboEditSel(combo, 0, -1);
        if (replacements != nullptr && replacements->GetCount() > 0)
            replacements->SetCurSel(0);
        UpdateControls();
    }
    else
        EnableSearchButtons(false);
    return TRUE;
}

// Takes the text by value because an empty argument is replaced by the combo's text. With no kind
// ticked or no text at all, nothing could be found, so the search buttons go off.
void ScintillaReplaceDialogFull::ApplyButtonRule(QoString text)
{
    if (text.IsEmpty())
        text = ItemText(ComboId);
    if (!AnyKindSelected() || text.IsEmpty())
    {
        EnableSearchButtons(false);
        return;
    }
    // Restricted to the selection, single steps make no sense; Replace All remains, and needs a
    // selection that is not empty: 5 to 5 disables it, 5 to 9 enables it.
    if (IsDlgButtonChecked(InSelectionId) == BST_CHECKED)
    {
        for (int id : {FindNextId, FindPreviousId, ReplaceId})
            EnableItem(id, false);
        EnableItem(ReplaceAllId, accessor->GetSelectionStart() != accessor->GetSelectionEnd());
        return;
    }
    EnableSearchButtons(true);
}

void ScintillaReplaceDialogFull::UpdateControls()
{
    const QoString text = ItemText(ComboId);
    if (!text.IsEmpty() && !ReplacementHasLineBreak(text))
    {
        ApplyButtonRule(text);
        // Whole word is cleared and locked while the text contains a breaking character. The
        // return matters: the last line of the method would unlock the box again.
        if (ScintillaHasBreakingChar(text, IsDlgButtonChecked(RegularExpressionId) == BST_CHECKED))
        {
            CheckDlgButton(WholeWordId, BST_UNCHECKED);
            EnableItem(WholeWordId, false);
            return;
        }
    }
    else
        EnableSearchButtons(false);
    EnableItem(WholeWordId, true);
}

// Checks both texts but, unlike UpdateControls, leaves the whole word box alone, since that
// depends on the search text.
void ScintillaReplaceDialogFull::OnReplacementChanged()
{
    const QoString text = ItemText(ComboId);
    if (!text.IsEmpty() && !ReplacementHasLineBreak(text) &&
        !ReplacementHasLineBreak(ItemText(ReplacementId)))
        ApplyButtonRule(text);
    else
        EnableSearchButtons(false);
}

// The transfer stores the box in inSelection, which OnReplaceAll passes on; the buttons are then
// set from the box itself.
void ScintillaReplaceDialogFull::OnInSelection()
{
    UpdateData(TRUE);
    UpdateControls();
}

unsigned ScintillaReplaceDialogFull::ReadOptions()
{
    UpdateData(TRUE);
    return ApplyOptions(wholeWord, matchCase, regularExpression);
}

// Reads the combo directly, so no transfer is needed before the call.
QoString ScintillaReplaceDialogFull::SearchText()
{
    return ItemText(ComboId);
}

void ScintillaReplaceDialogFull::RememberSearchText(const QoString& text)
{
    ScintillaSearchDialog::RememberSearchText(text);
    InsertAtTop(dynamic_cast<CComboBox*>(GetDlgItem(ComboId)), text);
}

// The history in params fills the list at the next opening; the insertion updates the list that is
// open now.
void ScintillaReplaceDialogFull::RememberReplacement(const QoString& text)
{
    AddToHistory(params->replaceHistory, text);
    InsertAtTop(dynamic_cast<CComboBox*>(GetDlgItem(ReplacementId)), text);
}

// Answers no for the word end pattern, and just with regular expressions on: as plain text, \> is
// two ordinary characters.
bool ScintillaReplaceDialogFull::MayRestart(const QoString& text) const
{
    return !(regularExpression != 0 && text.View() == u"\\>");
}

void ScintillaReplaceDialogFull::OnFindNext()
{
    // The direction is remembered, because OnReplace works the way the last find went.
    forward = true;
    if (IsDlgButtonChecked(InSelectionId) == BST_CHECKED)
    {
        SetCloseCaption();
        return;
    }
    RunFindNext();
}

void ScintillaReplaceDialogFull::OnFindPrevious()
{
    forward = false;
    RunFindPrevious();
}

// Searches again from the near edge of the selection and replaces the match only if it lies
// exactly there; otherwise it just selects it.
void ScintillaReplaceDialogFull::OnReplace()
{
    const unsigned flags = ReadOptions();
    SetCloseCaption();
    StoreFlags(flags);
    const Sci_Position from = forward ? accessor->GetSelectionStart() : accessor->GetSelectionEnd();
    const QoString text = ItemText(ComboId);
    if (!text.IsEmpty())
        RememberSearchText(text);
    // Collapses the selection, since FindNextRange starts at the caret and FindPreviousRange one
    // before the selection start. With "cat" selected at 10 to 13, the search starts at 10
    // forwards or 12 backwards, and finds the same match again either way.
    accessor->GotoPos(from);
    Sci_Position start = from;
    Sci_Position end = from;
    const bool found = forward ? accessor->FindNextRange(text, start, end) != 0
                               : accessor->FindPreviousRange(text, start, end) != 0;
    // With no match from here, nothing is replaced and the find in the same direction takes over.
    if (!found)
    {
        if (forward)
            OnFindNext();
        else
            OnFindPrevious();
        return;
    }
    if (CWnd* editor = accessor->GetWindow())
        editor->SetFocus();
    accessor->GotoPos(start);
    accessor->EnsurePositionVisible(start);
    accessor->SetSel(start, end);
    const QoString replacement = ItemText(ReplacementId);
    const std::u16string_view pattern = text.View();
    // An empty match has no text to replace, so the replacement is inserted for these four anchors
    // alone. Another empty match, such as x* where no x stands, changes nothing.
    if (regularExpression != 0 && start == end)
    {
        if (pattern == u"$")
        {
            // The line end stays: the replacement goes before it, and the caret to the next line, so
            // that the next Replace takes the next line end.
            accessor->ReplaceRange(replacement, start, start);
            const Sci_Position line = accessor->LineFromPosition(start);
            const Sci_Position next = accessor->PositionFromLine(line + 1);
            if (next > start)
                accessor->SetCaret(next);
        }
        else if (pattern == u"\\>" || pattern == u"\\<" || pattern == u"^")
            accessor->ReplaceRange(replacement, start, end);
        return;
    }
    // With the caret at 4 and a match at 10 to 13, this click only selects. The next one starts
    // from 10 and replaces.
    if ((forward && from == start) || (!forward && from == end))
    {
        const Sci_Position caret = accessor->GetSelectionStart();
        const Sci_Position inserted = accessor->ReplaceSelectionAsTarget(replacement.c_str(), text);
        if (!replacement.IsEmpty())
            RememberReplacement(replacement);
        // Forwards the caret passes the inserted text, backwards it stays in front of it; either
        // way the following find leaves the replacement behind.
        if (forward)
        {
            accessor->GotoPos(caret + inserted);
            OnFindNext();
        }
        else
        {
            accessor->GotoPos(caret);
            OnFindPrevious();
        }
    }
    // Otherwise the match stays selected for the next Replace.
}

void ScintillaReplaceDialogFull::OnReplaceAll()
{
    // Taken before the message box, during which messages are still handled and the dialog may go
    // away.
    const std::weak_ptr<bool> token = Token();
    int count = 0;
    QoString text;
    QoString replacement;
    {
        // The inner block ends the wait cursor before the box appears.
        CWaitCursor wait;
        const unsigned flags = ReadOptions();
        SetCloseCaption();
        text = ItemText(ComboId);
        replacement = ItemText(ReplacementId);
        StoreFlags(flags);
        count = accessor->ReplaceAll(text, replacement, inSelection != 0);
    }
    // The digits are ASCII, so copying them one by one into UTF-16 is correct. Only a count of 1
    // takes the singular text; 0 takes the plural.
    const std::string digits = std::to_string(count);
    ShowBox(count == 1 ? IDS_REPLACED_OCCURRENCE : IDS_REPLACED_OCCURRENCES, MB_ICONEXCLAMATION,
            QoString(std::u16string(digits.begin(), digits.end()).c_str()), text);
    // Once the token has expired, the members must not be touched any more, so the histories and
    // the focus are skipped.
    if (token.expired())
        return;
    if (!text.IsEmpty())
        RememberSearchText(text);
    if (!replacement.IsEmpty())
        RememberReplacement(replacement);
    FocusDialog();
}
