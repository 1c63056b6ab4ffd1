/*
 * Runs the find and replace dialogs over an editing component. A search reads the controls,
 * records the text in the history, stores the flags in the accessor and then asks it for a match,
 * so the flags must be stored before each search. Options, history and window position are written
 * to params, from which a later dialog can take them up; the window deletes itself once destroyed.
 * Where full is set, an advanced part adds a kind filter: entry 0 of kinds tells whether that part
 * is open, and the entries after it follow the kind boxes in order.
 */
#include "gui/textview/ScintillaSearchDialog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/ScintillaAccessor.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowText.h"
#include "resources/resource.h"

#include <wx/combobox.h>

namespace
{
// These characters end a word in both modes; ScintillaIsBreakingChar adds those that depend on the
// mode.
constexpr std::u16string_view BreakingCommon = u"!\"#\u00A7%&',/:;=?@{|}`\u00B0\u00B4~\t\r\n ";

// Each row holds a menu command, the text it appends and the caret's offset from the start of that
// text. The offset puts the caret where typing goes on: 1 in "[]" is between the brackets, 2 in
// "[^]" is after the ^, and 2 in "\(\)" is inside the group.
constexpr ScintillaExpressionPiece Pieces[] = {
    {33903, u".", 1}, {33904, u"[]", 1}, {33905, u"[^]", 2},    {33909, u"\\<", 2}, {33907, u"\\>", 2},
    {33908, u"^", 1}, {33906, u"$", 1},  {33910, u"\\(\\)", 2}, {33901, u"*", 1},   {33902, u"+", 1},
};
} // namespace

// Returns one array for the whole program by reference, so a dialog's changes to it last after the
// dialog is gone. It starts with the advanced part closed and each kind selected.
ScintillaSearchKinds& QoGetTextSearchKinds()
{
    static ScintillaSearchKinds kinds{0, 1, 1, 1, 1, 1, 1, 1, 1};
    return kinds;
}

// The mode decides about two groups. In a regular expression the pattern signs such as * and [ do
// not break but the hyphen does; in plain text it is the other way round, so "a-b" is one word and
// "a.b" is two.
bool ScintillaIsBreakingChar(char16_t c, bool regularExpression)
{
    if (BreakingCommon.find(c) != std::u16string_view::npos)
        return true;
    if (regularExpression)
        return c == u'-';
    return std::u16string_view(u"$()*+.<>[\\]^").find(c) != std::u16string_view::npos;
}

bool ScintillaHasBreakingChar(const QoString& text, bool regularExpression)
{
    const std::u16string_view view = text.View();
    return std::any_of(view.begin(), view.end(),
                       [regularExpression](char16_t c)
                       { return ScintillaIsBreakingChar(c, regularExpression); });
}

// Finds the end of the word first and then walks back from it, so a caret inside or just behind a
// word gives the whole word. In "foo bar" a caret at 1 or 3 stops at the space, index 3, and
// yields "foo"; a caret at 4 meets no breaking character and yields "bar". Between two spaces the
// result is empty.
QoString ScintillaWordAtCaret(ScintillaAccessor& accessor)
{
    const Sci_Position p = accessor.GetSelectionStart();
    const Sci_Position line = accessor.LineFromPosition(p);
    const Sci_Position start = accessor.PositionFromLine(line);
    const QoString lineText = accessor.GetTextRange(start, start + accessor.LineLength(line));
    const std::u16string_view t = lineText.View();
    // The run of word characters that ends at the first breaking character after the caret, or at
    // the end of a last line that has none.
    size_t end = t.size();
    // The lower bound of 0 keeps the index from wrapping round when it is converted to size_t.
    for (size_t i = size_t(std::max<Sci_Position>(0, p - start)); i < t.size(); ++i)
        if (ScintillaIsBreakingChar(t[i], false))
        {
            end = i;
            break;
        }
    size_t begin = end;
    while (begin > 0 && !ScintillaIsBreakingChar(t[begin - 1], false))
        --begin;
    return QoString(std::u16string(t.substr(begin, end - begin)).c_str());
}

// Returns a pointer into the static table, valid for the whole run, or null for a command that has
// no piece.
const ScintillaExpressionPiece* ScintillaFindExpressionPiece(UINT command)
{
    for (const ScintillaExpressionPiece& piece : Pieces)
        if (piece.command == command)
            return &piece;
    return nullptr;
}

BEGIN_MESSAGE_MAP(ScintillaSearchDialog, CDialog)
ON_COMMAND_RANGE(ScintillaSearchDialog::FirstExpressionCommand, ScintillaSearchDialog::LastExpressionCommand,
                 InsertExpressionPiece)
END_MESSAGE_MAP()

ScintillaSearchDialog::ScintillaSearchDialog(UINT templateId, ScintillaAccessor* accessor,
                                             QoUtilSearchParams* params, CFont* font, bool replaceForm)
    : CDialog(templateId, accessor != nullptr ? accessor->GetWindow() : nullptr), accessor(accessor),
      params(params), font(font), replaceForm(replaceForm), templateId(templateId)
{
}

// The searches hold a weak token on this flag and test it after a message box, to learn whether
// the dialog still exists.
ScintillaSearchDialog::~ScintillaSearchDialog()
{
    *alive = false;
}

BOOL ScintillaSearchDialog::CreateDialogWindow()
{
    return Create(templateId, nullptr);
}

// Fills the controls, marks the form as open in the accessor and places the window. PostNcDestroy
// clears the same mark, chosen by the same replaceForm, so the two must stay in step. Without an
// accessor nothing is set up and the result is FALSE.
BOOL ScintillaSearchDialog::PrepareDialog()
{
    if (accessor == nullptr)
        return FALSE;
    UpdateData(FALSE);
    if (replaceForm)
        accessor->replaceDialogOpen = true;
    else
        accessor->findDialogOpen = true;
    if (font != nullptr)
        for (CWnd* control : QoGetControls())
            if (dynamic_cast<CEdit*>(control) != nullptr || dynamic_cast<CComboBox*>(control) != nullptr)
                control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    // With no stored position the window is centred on its parent; otherwise it goes where
    // OnCancel last saw it and keeps its present size.
    if (params->dialogLeft == QoUtilSearchParams::NoPosition)
        CenterWindow(m_pParentWnd);
    else
    {
        CRect rect;
        GetWindowRect(&rect);
        MoveWindow(params->dialogLeft, params->dialogTop, rect.Width(), rect.Height(), TRUE);
    }
    return TRUE;
}

// The controls and the window's rectangle must be read before DestroyWindow. That call leads to
// PostNcDestroy, which deletes the object, so no member may be used after it.
void ScintillaSearchDialog::OnCancel()
{
    if (full != nullptr)
        UpdateData(TRUE);
    CRect rect;
    GetWindowRect(&rect);
    params->dialogLeft = rect.left;
    params->dialogTop = rect.top;
    DestroyWindow();
}

void ScintillaSearchDialog::PostNcDestroy()
{
    if (accessor != nullptr)
    {
        if (replaceForm)
            accessor->replaceDialogOpen = false;
        else
            accessor->findDialogOpen = false;
    }
    CDialog::PostNcDestroy();
    // The dialog must have been created with new, and this must stay the last statement.
    delete this;
}

void ScintillaSearchDialog::RememberSearchText(const QoString& text)
{
    AddToHistory(params->findHistory, text);
}

void ScintillaSearchDialog::InsertAtTop(CComboBox* combo, const QoString& text)
{
    if (combo != nullptr && !text.IsEmpty() && combo->FindString(-1, text.c_str()) == CB_ERR)
        combo->InsertString(0, text.c_str());
}

int ScintillaSearchDialog::ShowBox(unsigned id, UINT type, const QoString& first, const QoString& second)
{
    QoString format;
    format.LoadStringOrClear(id);
    std::u16string text(format.View());
    // Only the first occurrence of each mark is replaced, and a format without a mark is shown as
    // it is. With the format "%1?" and the first value "abc" the box shows "abc?".
    for (auto [mark, value] : {std::pair{u"%1", &first}, std::pair{u"%2", &second}})
        if (const size_t at = text.find(mark); at != std::u16string::npos)
            text.replace(at, 2, value->View());
    const CWinApp* app = AfxGetApp();
    const std::u16string caption = app != nullptr ? app->m_pszAppName : std::u16string();
    return MessageBoxW(GetSafeHwnd(), text.c_str(), caption.empty() ? nullptr : caption.c_str(), type);
}

void ScintillaSearchDialog::SetCloseCaption()
{
    QoString close;
    close.LoadStringOrClear(IDS_FIND_CLOSE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->SetWindowText(close.c_str());
}

void ScintillaSearchDialog::EnableItem(int id, bool enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

bool ScintillaSearchDialog::IsItemEnabled(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item != nullptr && item->IsWindowEnabled();
}

QoString ScintillaSearchDialog::ItemText(int id) const
{
    QoString text;
    if (CWnd* item = GetDlgItem(id))
        GetWindowTextAsString(item, text);
    return text;
}

void ScintillaSearchDialog::StoreFlags(unsigned flags)
{
    accessor->SetWholeWord((flags & SCFIND_WHOLEWORD) != 0);
    accessor->SetMatchCase((flags & SCFIND_MATCHCASE) != 0);
    accessor->SetRegularExpression((flags & SCFIND_REGEXP) != 0);
}

// Stores the options in params and returns them as search flags. A negative regularExpression
// means that the form has no such choice: the stored value stays as it was and the flag is left
// out.
unsigned ScintillaSearchDialog::ApplyOptions(int wholeWord, int matchCase, int regularExpression)
{
    params->wholeWord = wholeWord;
    params->matchCase = matchCase;
    if (regularExpression >= 0)
        params->regularExpression = regularExpression;
    return (wholeWord != 0 ? SCFIND_WHOLEWORD : 0) | (matchCase != 0 ? SCFIND_MATCHCASE : 0) |
           (regularExpression > 0 ? SCFIND_REGEXP : 0);
}

void ScintillaSearchDialog::FocusDialog()
{
    if (GetSafeHwnd() != nullptr)
        SetFocus();
}

// Returns true on a match and false when the search ends without one or the dialog is gone. Each
// pass reads the controls again, so a restart uses what they hold at that time. In the find form
// keepOpen is set on every pass and taken back when the whole text had no match; declining the
// restart leaves it set.
bool ScintillaSearchDialog::RunFindNext()
{
    const std::weak_ptr<bool> token = Token();
    for (;;)
    {
        if (!replaceForm)
            keepOpen = true;
        const unsigned flags = ReadOptions();
        SetCloseCaption();
        const QoString text = SearchText();
        if (!text.IsEmpty())
            RememberSearchText(text);
        StoreFlags(flags);
        if (accessor->FindNext(text) != 0)
        {
            FocusDialog();
            return true;
        }
        MessageBeep(MB_OK);
        if (accessor->GetCurrentPos() == 0)
        {
            // From the top the whole text was searched.
            ShowBox(RegularExpressionOn() ? IDS_FIND_NO_REGEX_MATCH : IDS_FIND_NOT_FOUND, MB_ICONEXCLAMATION,
                    text);
            // Messages are handled while the box is open, so the dialog can be destroyed and
            // deleted meanwhile. The token is a local and can still be tested, but no member may
            // be touched once it has expired.
            if (token.expired())
                return false;
            keepOpen = false;
            break;
        }
        const int answer = ShowBox(IDS_FIND_END_REACHED, MB_OKCANCEL | MB_ICONQUESTION, text);
        if (token.expired())
            return false;
        if (answer != IDOK)
            break;
        // If the next pass also misses and the caret is still at 0, the branch for a complete
        // search is taken, so the question is not asked a second time.
        accessor->SetCaret(0);
        // The caret has already moved to the top here, so a refusal ends the search with the caret
        // there.
        if (!MayRestart(text))
            break;
    }
    FocusDialog();
    return false;
}

// Mirrors RunFindNext with the text's end as the starting point, but neither sets keepOpen nor
// asks MayRestart.
bool ScintillaSearchDialog::RunFindPrevious()
{
    const std::weak_ptr<bool> token = Token();
    for (;;)
    {
        const unsigned flags = ReadOptions();
        SetCloseCaption();
        const QoString text = SearchText();
        if (!text.IsEmpty())
            RememberSearchText(text);
        StoreFlags(flags);
        if (accessor->FindPrevious(text) != 0)
        {
            FocusDialog();
            return true;
        }
        MessageBeep(MB_OK);
        // Backwards from the text's end the whole text was searched; a restart starts there, so that
        // a match in the last unit is found too.
        const Sci_Position length = accessor->GetTextLength();
        if (accessor->GetCurrentPos() >= length)
        {
            ShowBox(RegularExpressionOn() ? IDS_FIND_NO_REGEX_MATCH : IDS_FIND_NOT_FOUND, MB_ICONEXCLAMATION,
                    text);
            if (token.expired())
                return false;
            keepOpen = false;
            break;
        }
        const int answer = ShowBox(IDS_FIND_START_REACHED, MB_OKCANCEL | MB_ICONQUESTION, text);
        if (token.expired())
            return false;
        if (answer != IDOK)
            break;
        accessor->SetCaret(length);
    }
    FocusDialog();
    return false;
}

// ---- the full forms ----

bool ScintillaSearchDialog::AnyKindSelected() const
{
    if (kinds == nullptr || (*kinds)[0] == 0)
        return true;
    return std::any_of(kinds->begin() + 1, kinds->end(), [](int on) { return on != 0; });
}

// DDX_Check copies in either direction, depending on dx. The local starts with the stored value,
// so one loop serves both loading and saving, and what goes back when loading is 0 or 1.
void ScintillaSearchDialog::ExchangeKindBoxes(CDataExchange* dx)
{
    if (kinds == nullptr || full == nullptr)
        return;
    for (size_t i = 0; i < full->kindBoxes.size(); ++i)
    {
        int on = (*kinds)[i + 1] != 0 ? 1 : 0;
        DDX_Check(dx, full->kindBoxes[i], on);
        (*kinds)[i + 1] = on;
    }
}

void ScintillaSearchDialog::ReadKindBoxes()
{
    if (full == nullptr || kinds == nullptr)
        return;
    for (size_t i = 0; i < full->kindBoxes.size(); ++i)
        (*kinds)[i + 1] = IsDlgButtonChecked(full->kindBoxes[i]) == BST_CHECKED ? 1 : 0;
}

void ScintillaSearchDialog::WriteKindBoxes()
{
    if (full == nullptr || kinds == nullptr)
        return;
    for (size_t i = 0; i < full->kindBoxes.size(); ++i)
        CheckDlgButton(full->kindBoxes[i], (*kinds)[i + 1] != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void ScintillaSearchDialog::EnableSearchButtons(bool enable)
{
    if (full == nullptr)
        return;
    for (int id : full->searchButtons)
        EnableItem(id, enable);
}

// Sets the window's height so that the client area ends at the marker's lower edge. With a window
// of 300, a client area of 280 and the marker at 160, the new height is 300 - 280 + 160 = 180.
// Without a marker the fraction applies: 280 * 4 / 7 gives 160, and 160 * 7 / 4 leads back to 280.
// Multiplying first matters, as 4 / 7 alone is 0 in integers.
void ScintillaSearchDialog::SetBottom(int markerId, int numerator, int denominator)
{
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    int clientHeight = client.Height() * numerator / denominator;
    if (CWnd* marker = GetDlgItem(markerId))
    {
        CRect rect;
        marker->GetWindowRect(&rect);
        ScreenToClient(&rect);
        clientHeight = rect.bottom;
    }
    // The frame keeps the size it is given: its limits are lifted for the change and set again.
    wxWindow* frame = QoGetWxWindow();
    while (frame != nullptr && !frame->IsTopLevel())
        frame = frame->GetParent();
    if (frame != nullptr)
        frame->SetSizeHints(wxDefaultSize, wxDefaultSize);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - client.Height() + clientHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    QoApplyTrackSizes();
}

void ScintillaSearchDialog::CollapseAdvanced()
{
    if (full == nullptr)
        return;
    ShowAdvanced(false);
}

// Does nothing if the part is already open. Styling goes on from where it last stopped and runs to
// the text's end.
void ScintillaSearchDialog::ExpandAdvanced(bool colour)
{
    if (full == nullptr || expanded)
        return;
    // The kind filter reads the styles: every character must have one.
    if (colour)
        accessor->Colourise(accessor->GetEndStyled(), -1);
    ShowAdvanced(true);
}

// Resizes the window, shows or hides the filter's controls, turns the arrows on the button and
// records the state twice: in expanded for this dialog and in entry 0 of kinds, which switches the
// filter itself.
void ScintillaSearchDialog::ShowAdvanced(bool show)
{
    if (show)
        SetBottom(full->expandedMarker, 7, 4);
    else
        SetBottom(full->collapsedMarker, 4, 7);
    for (int id : full->kindBoxes)
        if (CWnd* box = GetDlgItem(id))
            box->ShowWindow(show ? SW_SHOW : SW_HIDE);
    for (int id : {full->setAll, full->clearAll})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    QoString caption;
    caption.LoadStringOrClear(IDS_FIND_ADVANCED);
    if (CWnd* button = GetDlgItem(full->advanced))
        button->SetWindowText((std::u16string(caption.View()) + (show ? u" <<" : u" >>")).c_str());
    if (kinds != nullptr)
        (*kinds)[0] = show ? 1 : 0;
    expanded = show;
}

// Sets the first state of the advanced part. Outside XML mode its button is hidden and the part
// closed, which also clears entry 0, so a filter left on by an earlier dialog does not apply.
void ScintillaSearchDialog::PrepareAdvanced(bool xmlMode)
{
    if (full == nullptr)
        return;
    if (!xmlMode)
    {
        if (CWnd* button = GetDlgItem(full->advanced))
            button->ShowWindow(SW_HIDE);
        expanded = true;
        CollapseAdvanced();
    }
    else if (kinds != nullptr && (*kinds)[0] != 0)
    {
        ExpandAdvanced(false);
        // This reads the boxes back into kinds, so they must already show the stored kinds when
        // PrepareAdvanced is called.
        OnKindBox();
    }
    else
    {
        expanded = true;
        CollapseAdvanced();
    }
}

void ScintillaSearchDialog::ReevaluateSearchButtons()
{
    if (full == nullptr)
        return;
    const QoString text = ItemText(full->combo);
    EnableSearchButtons(AnyKindSelected() && !text.IsEmpty());
}

void ScintillaSearchDialog::OnAdvanced()
{
    if (expanded)
        CollapseAdvanced();
    else
        ExpandAdvanced(true);
    // Opening or closing the part switches the filter, so the buttons can change although no box
    // did: with each kind clear they are disabled while it is open, and closing it enables them if
    // there is text.
    ReevaluateSearchButtons();
}

void ScintillaSearchDialog::OnSetAll()
{
    if (full == nullptr)
        return;
    for (int id : full->kindBoxes)
        CheckDlgButton(id, BST_CHECKED);
    ReadKindBoxes();
    ReevaluateSearchButtons();
}

void ScintillaSearchDialog::OnClearAll()
{
    if (full == nullptr)
        return;
    for (int id : full->kindBoxes)
        CheckDlgButton(id, BST_UNCHECKED);
    ReadKindBoxes();
    // With no kind left there is nothing to search, whatever the text, so the text is not
    // consulted.
    EnableSearchButtons(false);
}

void ScintillaSearchDialog::OnKindBox()
{
    ReadKindBoxes();
    if (AnyKindSelected())
        UpdateControls();
    else
        EnableSearchButtons(false);
}

void ScintillaSearchDialog::ShowExpressionMenu()
{
    if (full == nullptr)
        return;
    CMenu menu;
    if (!menu.LoadMenu(ExpressionMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    CWnd* button = GetDlgItem(full->menuButton);
    if (popup == nullptr || button == nullptr)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rect.right, rect.top, this);
}

// The piece goes to the end of the text, not to the caret, and regular expressions are switched on
// because it has its meaning only there.
void ScintillaSearchDialog::InsertExpressionPiece(UINT command)
{
    const ScintillaExpressionPiece* piece = ScintillaFindExpressionPiece(command);
    if (piece == nullptr || full == nullptr)
        return;
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(full->combo));
    if (combo == nullptr)
        return;
    const std::u16string appended(piece->text);
    const std::u16string text = std::u16string(ItemText(full->combo).View()) + appended;
    combo->SetWindowText(text.c_str());
    CheckDlgButton(full->regularExpression, BST_CHECKED);
    UpdateControls();
    combo->SetFocus();
    // Takes the length before the piece and adds the piece's own offset: "ab" with "[]" gives 4 -
    // 2 + 1 = 3, between the brackets. The caret is set after the focus, since taking the focus
    // can change the selection.
    const int caret = int(text.size() - appended.size()) + piece->caretOffset;
    ScintillaSetComboEditSel(combo, caret, caret);
}

// Equal start and end place the caret without selecting anything. A null combo, or one whose
// native control is not a wxComboBox, is left alone.
void ScintillaSetComboEditSel(CComboBox* combo, int start, int end)
{
    if (auto* box = combo != nullptr ? dynamic_cast<wxComboBox*>(combo->QoGetNative()) : nullptr)
        box->SetSelection(start, end);
}
