// The text view's keyboard help and text commands: "<?" and "<%" pairs, the "/" that turns a start
// tag and its empty end tag into one empty-element tag, Backspace over one indentation unit, Enter
// keeping the indentation, the end tag after a typed ">", comment toggles, fold-block moves, undo
// and redo, and the repeated find.

#include <chrono>
#include <deque>

#include "app/shell/QoApplication.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/ScintillaFindDialog.h"
#include "gui/textview/ScintillaReplaceDialog.h"
#include "gui/textview/ScintillaTextCommands.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "resources/resource.h"

namespace
{
constexpr int StyleElementName = 1;
constexpr int StyleStartTagPunctuation = 6;
constexpr int StyleEndTagPunctuation = 7;
constexpr int StyleQuote = 8;
constexpr UINT FromList = 0xFFFF;

bool IsNameChar(char16_t c)
{
    return c == u'-' || c == u'.' || c == u'_' || c == u':' || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

bool KeyDown(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// The name of the start tag whose "<" is at open.
std::u16string NameAfter(const std::u16string_view text, size_t open)
{
    size_t end = open + 1;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    return std::u16string(text.substr(open + 1, end - open - 1));
}
} // namespace

// --- keys ---

void QoXMLScintillaTextView::OnChar(UINT character, UINT, UINT flags)
{
    const char16_t ch = static_cast<char16_t>(character);
    if (flags == FromList && ch == u'\r')
    {
        // A pick from the list with the mouse.
        AcceptCompletion(chosenIndex);
        return;
    }
    if (languageKind == 7)
    {
        if (ch == u' ' && KeyDown(VK_CONTROL))
        {
            OfferCSSCompletion();
            return;
        }
        Default();
        if (ch == 8 || ch == u'\t' || ch == u'\r' || ch == u'.')
            FollowCaretWithCompletion();
        else
            OfferCSSCompletion();
        return;
    }
    const bool xmlKind = languageKind == 1 || languageKind == 3;
    if (!xmlKind)
    {
        Default();
        return;
    }
    // Inside comments, instructions and script blocks the character goes in plainly.
    const Sci_Position caret = GetCurrentPos();
    if (caret > 0 || GetTextLength() > 0)
    {
        EnsureStyledTo(0, std::min<Sci_Position>(GetTextLength(), caret + 1));
        const int style = GetStyleAt(caret);
        if (style == 9 || style == 10 || style == 13 || style == 15)
        {
            Default();
            return;
        }
    }
    mouseClicked = false;
    const Sci_Position selStart = GetSelectionStart();
    const Sci_Position selEnd = GetSelectionEnd();
    const char16_t previous = selStart > 0 ? GetCharAt(selStart - 1) : 0;

    if ((ch == u'?' || ch == u'%') && selStart == selEnd && selStart > 0 && previous == u'<')
    {
        if (GetXMLTextViewSettings()->autoCompleteInTextView)
        {
            const char16_t pair[] = {ch, ch, u'>', 0};
            ScintillaAccessor::InsertText(selStart, QoString(pair));
            SetCaret(selStart + 1);
            return;
        }
        Default();
        StartCompletion(ch);
        return;
    }
    // Ctrl+Space asks for the list.
    if (ch == u' ' && KeyDown(VK_CONTROL))
    {
        OfferCompletion(0, true);
        return;
    }
    // A character that fits the list's mode takes the selected entry (the key-down took Enter and
    // Tab): a space, "/" or ">" an element name, "<" a content value, a space or "=" an attribute
    // name, the value's quote a value, ";" an entity, a space a declaration keyword. Some go in with
    // the entry; the others are inserted after it. Any other character is typed into the word.
    if (flags != FromList && completionList && completionList->IsShown() &&
        completionList->GetSelection() >= 0 && AcceptsOnCharacter(completionMode, ch))
    {
        chosenIndex = completionList->GetSelection();
        if (AcceptCompletion(chosenIndex, ch))
            return;
    }
    if (ch == u'\t')
    {
        QoViewUpdateCmdUIBegin scope(this, true);
        Default();
        return;
    }
    if (ch == u'/' && flags != FromList && selStart == selEnd && CollapseEmptyElement())
    {
        Default();
        return;
    }
    Default();
    StartCompletion(ch);
    OfferCompletion(ch, false);
}

void QoXMLScintillaTextView::OnKeyDown(UINT key, UINT, UINT)
{
    mouseClicked = false;
    if (CompletionKey(key))
    {
        mouseClicked = true;
        return;
    }
    const bool xmlKind = languageKind == 1 || languageKind == 3 || languageKind == 7;
    if (key == 'K' && KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT))
    {
        // Ctrl+K comments in and out.
        if (languageKind == 1 || languageKind == 2)
            ToggleXMLComment(GetSelectionStart(), GetSelectionEnd());
        else if (languageKind == 3)
            ToggleXQueryComment(GetSelectionStart(), GetSelectionEnd());
        mouseClicked = true;
        return;
    }
    if (xmlKind && key == VK_BACK && !KeyDown(VK_CONTROL))
    {
        const QoString unit = GetXMLTextViewSettings()->GetIndentUnit();
        const Sci_Position length = static_cast<Sci_Position>(unit.View().size());
        const Sci_Position caret = GetCurrentPos();
        const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
        if (length > 1 && unit.View()[0] == u' ' && IsSelectionEmpty() && caret - lineStart >= length)
        {
            const QoString before = GetTextRange(lineStart, caret);
            if (before.View().find_first_not_of(u' ') == std::u16string_view::npos)
            {
                ScintillaAccessor::ReplaceRange(QoString(), caret - length, caret);
                SetCaret(caret - length);
                mouseClicked = true;
                return;
            }
        }
    }
    Default();
    mouseClicked = true;
}

void QoXMLScintillaTextView::OnSysKeyDown(UINT key, UINT, UINT)
{
    // Alt+Up and Alt+Down move the caret's element past its sibling.
    if ((key == VK_UP || key == VK_DOWN) && !KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT) && configBuilder)
    {
        QoMoveFoldBlock(*this, key == VK_UP);
        return;
    }
    Default();
}

void QoXMLScintillaTextView::OnListItemChosen(SCNotification* notification)
{
    if (notification == nullptr)
        return;
    chosenIndex = static_cast<int>(notification->position);
    if (notification->modifiers != 1)
        return;
    // A CSS pick has no typing step after it: the entry goes in here.
    if (languageKind == 7)
        AcceptCompletion(chosenIndex);
    else
        OnChar(u'\r', 0, FromList);
}

bool QoXMLScintillaTextView::CollapseEmptyElement()
{
    const Sci_Position caret = GetCurrentPos();
    const Sci_Position length = GetTextLength();
    if (length - caret <= 3)
        return false;
    EnsureStyledTo(0, std::min<Sci_Position>(length, caret + 1024));
    const bool onStartTagClose = GetCharAt(caret) == u'>' && GetStyleAt(caret) == StyleStartTagPunctuation &&
                                 length - caret > 4 && GetTextRange(caret + 1, caret + 3).View() == u"</" &&
                                 GetStyleAt(caret + 1) == StyleEndTagPunctuation &&
                                 GetStyleAt(caret + 2) == StyleEndTagPunctuation;
    const bool onEndTagOpen =
        !onStartTagClose && GetTextRange(caret, caret + 2).View() == u"</" &&
        GetStyleAt(caret) == StyleEndTagPunctuation && GetStyleAt(caret + 1) == StyleEndTagPunctuation &&
        caret > 0 && (GetStyleAt(caret - 1) == StyleElementName || GetStyleAt(caret - 1) == StyleQuote);
    if (!onStartTagClose && !onEndTagOpen)
        return false;
    // The start tag being closed and the end tag that follows it must name the same element.
    const Sci_Position endTag = onStartTagClose ? caret + 1 : caret;
    const Sci_Position from = std::max<Sci_Position>(0, caret - 1024);
    const QoString before = GetTextRange(from, caret);
    const size_t open = before.View().rfind(u'<');
    if (open == std::u16string_view::npos)
        return false;
    const std::u16string name = NameAfter(before.View(), open);
    const Sci_Position limit = std::min<Sci_Position>(length, endTag + 2 + 1024);
    const QoString after = GetTextRange(endTag, limit);
    const size_t close = after.View().find(u'>');
    if (name.empty() || close == std::u16string_view::npos)
        return false;
    std::u16string_view endName = after.View().substr(2, close - 2);
    while (!endName.empty() && (endName.back() == u' ' || endName.back() == u'\t' ||
                                endName.back() == u'\r' || endName.back() == u'\n'))
        endName.remove_suffix(1);
    if (endName != name)
        return false;
    // Up to, not including, the end tag's ">": the typed "/" and that ">" close the tag.
    ScintillaAccessor::ReplaceRange(QoString(), caret, endTag + static_cast<Sci_Position>(close));
    SetCaret(caret);
    return true;
}

void QoXMLScintillaTextView::StartCompletion(char16_t ch)
{
    const auto started = std::chrono::steady_clock::now();
    const auto overBudget = [&]
    { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(400); };
    if (slashDeleted)
        return;
    const Sci_Position caret = GetCurrentPos();
    if (ch == u'\r' || ch == u'\n')
    {
        // The new line takes the previous line's leading spaces and tabs.
        const Sci_Position line = LineFromPosition(caret);
        if (line == 0)
            return;
        const Sci_Position previousStart = ScintillaAccessor::PositionFromLine(line - 1);
        const Sci_Position previousEnd =
            std::min(previousStart + 1024, ScintillaAccessor::PositionFromLine(line));
        const QoString text = GetTextRange(previousStart, previousEnd);
        const size_t indent = text.View().find_first_not_of(u" \t");
        const std::u16string_view lead =
            text.View().substr(0, indent == std::u16string_view::npos ? text.View().size() : indent);
        // A whole blank line's line end is not indentation.
        std::u16string copy(lead);
        while (!copy.empty() && (copy.back() == u'\r' || copy.back() == u'\n'))
            copy.pop_back();
        if (!copy.empty() && !GetReadOnly())
        {
            Range range{caret, caret};
            ReplaceRangeAndAdvance(QoString(copy.c_str()), range);
            SetCaret(range.end);
        }
        return;
    }
    if (ch != u'>' || languageKind != 1 || !GetXMLTextViewSettings()->autoCompleteInTextView)
        return;
    // The tag that the ">" closes, read back to its "<".
    Sci_Position from = caret;
    std::u16string tag;
    for (;;)
    {
        const Sci_Position chunkStart = std::max<Sci_Position>(0, from - 1024);
        const QoString chunk = GetTextRange(chunkStart, from);
        tag.insert(0, chunk.View());
        const size_t open = tag.rfind(u'<');
        if (open != std::u16string::npos)
        {
            tag.erase(0, open);
            from = chunkStart + static_cast<Sci_Position>(open);
            break;
        }
        if (chunkStart == 0 || overBudget())
            return;
        from = chunkStart;
    }
    if (tag.size() < 3 || tag.back() != u'>')
        return;
    const char16_t first = tag[1];
    if (first == u'/' || first == u'!' || first == u'?' || first == u'%')
        return;
    // Outside quoted values: a "/" closes the tag itself, a ">" before the last ends it earlier.
    char16_t quote = 0;
    for (size_t i = 1; i + 1 < tag.size(); ++i)
    {
        const char16_t c = tag[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'>' || c == u'<')
            return;
    }
    if (quote != 0 || tag[tag.size() - 2] == u'/')
        return;
    const std::u16string name = NameAfter(tag, 0);
    if (name.empty())
        return;
    // No end tag when the element's own end tag already follows. The walk over the tags after the
    // start tag needs the text styled only as far as it goes: a stretch after the caret, four times
    // longer each time the walk runs past the tags it has (in the middle of a large text, styling it
    // to its end took most of a second at every ">").
    bool endFollows = false;
    for (Sci_Position stretch = 64 * 1024;; stretch *= 4)
    {
        const Sci_Position length = GetTextLength();
        const Sci_Position styledTo = caret + stretch < length ? caret + stretch : length;
        EnsureStyledTo(0, styledTo);
        const bool whole = styledTo >= length;
        bool decided = true;
        const std::deque<TagEntry>& tags = documentLists->Tags();
        const long long index = documentLists->LastTagBefore(caret);
        if (index >= 0)
        {
            const TagEntry& start = tags[static_cast<size_t>(index)];
            if (start.kind == 0 && !start.selfClosing)
            {
                decided = whole;
                for (size_t i = static_cast<size_t>(index) + 1; i < tags.size(); ++i)
                {
                    // Short of the text's end, the last tag may be cut off where the styling stopped.
                    if (!whole && i + 1 == tags.size())
                        break;
                    if ((i & 255) == 0 && overBudget())
                        return;
                    const TagEntry& next = tags[i];
                    if (next.depth < start.depth || (next.depth == start.depth && next.kind == 0))
                    {
                        decided = true;
                        break;
                    }
                    if (next.kind == 1 && next.depth == start.depth)
                    {
                        const QoString text = GetTextRange(static_cast<Sci_Position>(next.start),
                                                           static_cast<Sci_Position>(next.end) + 1);
                        endFollows = text.View().size() > 3 && NameAfter(text.View(), 1) == name;
                        decided = true;
                        break;
                    }
                }
            }
        }
        if (decided)
            break;
    }
    // Where the end tag follows, the element is there already: nothing is added to it.
    if (endFollows)
        return;
    // With a grammar the element's mandatory content comes with it.
    const QoString content = MandatoryContentAt(name, caret);
    BeginUndoAction();
    AutoCCancel();
    CloseCompletion();
    Sci_Position at = caret;
    if (!content.View().empty())
    {
        ScintillaAccessor::InsertText(caret, content);
        at += static_cast<Sci_Position>(content.View().size());
    }
    ScintillaAccessor::InsertText(at, QoString((u"</" + name + u">").c_str()));
    EndUndoAction();
    SetCaret(at);
}

// --- commands ---

void QoXMLScintillaTextView::ToggleXMLComment(long long start, long long end)
{
    QoToggleXMLComment(*this, static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
}

void QoXMLScintillaTextView::ToggleXQueryComment(long long start, long long end)
{
    QoToggleXQueryComment(*this, static_cast<Sci_Position>(start), static_cast<Sci_Position>(end));
}

void QoXMLScintillaTextView::UndoRedo(bool undo)
{
    {
        QoViewUpdateCmdUIBegin scope(this, true);
        if (undo)
            Undo();
        else
            Redo();
        AutoCCancel();
        CloseCompletion();
    }
}

void QoXMLScintillaTextView::OnUpdateEditUndo(CCmdUI* commandUI)
{
    commandUI->Enable(CanUndo());
}

void QoXMLScintillaTextView::OnUpdateEditRedo(CCmdUI* commandUI)
{
    commandUI->Enable(CanRedo());
}

void QoXMLScintillaTextView::OnUpdateEditRepeat(CCmdUI* commandUI)
{
    commandUI->Enable(!QoGetTextSearchParams().findHistory.empty());
}

int QoXMLScintillaTextView::AskUser(const QoString& text, unsigned type)
{
    if (QoApplication* application = QoApplication::Instance())
        return application->MessageBox(text, type, 0, nullptr);
    CWnd* main = AfxGetMainWnd();
    return MessageBoxW(main != nullptr ? main->GetSafeHwnd() : nullptr, text.c_str(), u"", type);
}

void QoXMLScintillaTextView::AfterFailedFind(const QoString& text)
{
    MessageBeep(MB_OK);
    if (GetCurrentPos() == 0)
    {
        QoString message;
        message.LoadString(IDS_FIND_NOT_FOUND);
        std::u16string filled(message.View());
        if (const size_t at = filled.find(u"%1"); at != std::u16string::npos)
            filled.replace(at, 2, text.View());
        AskUser(QoString(filled.c_str()), MB_ICONEXCLAMATION);
        return;
    }
    QoString question;
    question.LoadString(IDS_FIND_END_REACHED);
    if (AskUser(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
    {
        SetCaret(0);
        RepeatFind();
    }
}

void QoXMLScintillaTextView::RepeatFind()
{
    QoUtilSearchParams& params = QoGetTextSearchParams();
    if (params.findHistory.empty())
    {
        MessageBeep(MB_OK);
        return;
    }
    const QoString text = params.findHistory.front();
    SetMatchCase(params.matchCase != 0);
    SetWholeWord(params.wholeWord != 0);
    SetRegularExpression(params.regularExpression != 0);
    if (FindNext(text) == 0)
        AfterFailedFind(text);
}

void QoXMLScintillaTextView::FindWordAtCaret()
{
    const QoString s = QoFindWordAtCaret(*this);
    if (s.View().empty())
        return;
    QoUtilSearchParams& params = QoGetTextSearchParams();
    AddToHistory(params.findHistory, s);
    SetMatchCase(params.matchCase != 0);
    SetWholeWord(params.wholeWord != 0);
    SetRegularExpression(params.regularExpression != 0);
    if (FindNext(s) == 0)
        AfterFailedFind(s);
}

ScintillaSearchDialog* QoXMLScintillaTextView::GetOpenSearchDialog(bool replace) const
{
    if (replace ? !replaceDialogOpen : !findDialogOpen)
        return nullptr;
    ScintillaSearchDialog* dialog = replace ? replaceDialog : findDialog;
    return dialog != nullptr && dialog->GetSafeHwnd() != nullptr ? dialog : nullptr;
}

void QoXMLScintillaTextView::OpenSearchDialog(bool replace)
{
    if (replace ? findDialogOpen : replaceDialogOpen)
    {
        MessageBeep(MB_OK);
        return;
    }
    if (replace ? replaceDialogOpen : findDialogOpen)
    {
        ScintillaSearchDialog* dialog = GetOpenSearchDialog(replace);
        if (dialog == nullptr)
        {
            MessageBeep(MB_OK);
            return;
        }
        dialog->BringWindowToTop();
        if (CWnd* text = dialog->GetFindControl())
            text->SetFocus();
        return;
    }
    CFont* font = GetXMLTextFontSettings()->GetFont(0);
    QoUtilSearchParams* params = &QoGetTextSearchParams();
    const bool xmlMode = languageKind >= 1 && languageKind <= 3;
    ScintillaSearchDialog* dialog = nullptr;
    if (fullEditor != 0)
    {
        if (replace)
            dialog = new ScintillaReplaceDialogFull(this, params, &QoGetTextSearchKinds(), font, xmlMode);
        else
            dialog = new ScintillaFindDialogFull(this, params, &QoGetTextSearchKinds(), font, xmlMode);
    }
    else if (replace)
        dialog = new ScintillaReplaceDialogBasic(this, params, font);
    else
        dialog = new ScintillaFindDialogBasic(this, params, font);
    if (!dialog->CreateDialogWindow())
    {
        delete dialog;
        return;
    }
    (replace ? replaceDialog : findDialog) = dialog;
    dialog->PrepareDialog();
    dialog->ShowWindow(SW_SHOW);
}
