// The text view's completion lists that need no grammar: the markup declaration keywords after
// "<!" in a DTD, the XQuery keywords, functions and variables, and the CSS property names,
// pseudo-classes, tag names and units. The list shows below the caret line and follows the typed
// word; the view takes the keys it needs and inserts the picked entry itself.

#include <algorithm>

#include <wx/stc/stc.h>

#include "app/shell/QoDocument.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "gui/textview/lexers/QoCSSLexer.h"

namespace
{
constexpr int CompletionDeclarations = 5;
constexpr int CompletionVariables = 6;
constexpr int CompletionFunctions = 7;
constexpr int CompletionNothing = 8;
// The CSS lists have no mode of their own in the XML table.
constexpr int CompletionCSSWords = 9;
constexpr int CompletionCSSUnits = 10;

constexpr int CompletionXQKeywordStyle = 16;
constexpr int CompletionXQVariableStyle = 18;
constexpr int CompletionXQContentsStyle = 20;
constexpr int CompletionXQFunctionStyle = 22;

constexpr char16_t CompletionCssUnits[] = u"% ch cm deg em ex grad in mm ms pc pt px rad rem s turn vh vw";

bool CompletionKeyHeld(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool IsCompletionNameChar(char16_t c)
{
    return c == u'-' || c == u'.' || c == u'_' || c == u':' || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

qovector<QoString> SplitCompletionWords(const char16_t* text)
{
    qovector<QoString> words;
    std::u16string_view rest(text);
    while (!rest.empty())
    {
        const size_t start = rest.find_first_not_of(u' ');
        if (start == std::u16string_view::npos)
            break;
        rest.remove_prefix(start);
        const size_t end = std::min(rest.find(u' '), rest.size());
        words.push_back(QoString(std::u16string(rest.substr(0, end)).c_str()));
        rest.remove_prefix(end);
    }
    return words;
}

int CompareCompletionWords(const QoString& a, const QoString& b)
{
    const std::u16string_view x = a.View();
    const std::u16string_view y = b.View();
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    {
        char16_t p = x[i] >= u'A' && x[i] <= u'Z' ? char16_t(x[i] + 32) : x[i];
        char16_t q = y[i] >= u'A' && y[i] <= u'Z' ? char16_t(y[i] + 32) : y[i];
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

COLORREF CompletionXMLColour(uint32_t item)
{
    return static_cast<COLORREF>(*GetTextViewColorSettingsXML()->GetForeColor(item));
}

COLORREF CompletionCSSColour(uint32_t style)
{
    return static_cast<COLORREF>(*GetTextViewColorSettingsCSS()->GetForeColor(style));
}
} // namespace

bool QoXMLScintillaTextView::IsCompletionWordChar(char16_t c) const
{
    // In CSS ":" starts a pseudo-class and "." a class: neither belongs to the word.
    if (languageKind == 7)
        return c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
               (c >= u'A' && c <= u'Z') || c >= 0x80;
    return c >= 0x80 || IsCompletionNameChar(c);
}

bool QoXMLScintillaTextView::IsDTDDocument()
{
    QoDocument* document = Document();
    if (document == nullptr)
        return false;
    if (document->GetDocumentTypeIndex() == 1)
        return true;
    QoString name = document->GetPathName();
    if (name.View().empty())
        name = document->GetTitle();
    const std::u16string_view path = name.View();
    if (path.size() < 4)
        return false;
    std::u16string tail(path.substr(path.size() - 4));
    for (char16_t& c : tail)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return tail == u".dtd";
}

void QoXMLScintillaTextView::OfferCompletion(char16_t ch, bool explicitRequest)
{
    const Sci_Position caret = GetCurrentPos();
    if (languageKind == 1)
    {
        if (!IsDTDDocument() || (ch < 0x20 && ch != 8 && !explicitRequest))
        {
            CloseCompletion();
            return;
        }
        // Back to the "<": "<!" with no space since offers the declaration keywords.
        const Sci_Position from = std::max<Sci_Position>(0, caret - 1024);
        const QoString before = GetTextRange(from, caret);
        const size_t open = before.View().rfind(u'<');
        if (open == std::u16string_view::npos || open + 1 >= before.View().size() ||
            before.View()[open + 1] != u'!')
        {
            CloseCompletion();
            return;
        }
        const std::u16string_view typed = before.View().substr(open + 2);
        if (typed.find_first_of(u" \t\r\n>") != std::u16string_view::npos || typed.substr(0, 1) == u"-" ||
            typed.substr(0, 1) == u"[")
        {
            CloseCompletion();
            return;
        }
        ShowCompletion(CompletionDeclarations, {u"ATTLIST", u"ELEMENT", u"ENTITY", u"NOTATION"},
                       CompletionXMLColour(7));
        return;
    }
    if (languageKind == 3)
    {
        if (!GetXMLTextViewSettings()->autoCompleteInTextView || !configBuilder)
            return;
        const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
        EnsureStyledTo(lineStart, std::min<Sci_Position>(GetTextLength(), caret + 1));
        const int here = caret < GetTextLength() ? GetStyleAt(caret) : -1;
        const int previous = caret > 0 ? GetStyleAt(caret - 1) : -1;
        const bool onDollar = caret > 0 && GetCharAt(caret - 1) == u'$';
        if (here == CompletionXQVariableStyle || previous == CompletionXQVariableStyle || onDollar)
        {
            qovector<QoString> names;
            for (const QoString& word : documentLists->Words())
            {
                std::u16string name(word.View());
                name.erase(std::remove(name.begin(), name.end(), u'$'), name.end());
                if (!name.empty())
                    names.push_back(QoString(name.c_str()));
            }
            std::sort(names.begin(), names.end(),
                      [](const QoString& a, const QoString& b) { return CompareCompletionWords(a, b) < 0; });
            names.erase(std::unique(names.begin(), names.end(),
                                    [](const QoString& a, const QoString& b)
                                    { return a.View() == b.View(); }),
                        names.end());
            ShowCompletion(CompletionVariables, names, CompletionXMLColour(11));
            return;
        }
        if (!explicitRequest)
        {
            // Typing on in a shown list follows the word; anything else closes it.
            if (completionList && completionList->IsShown() && ch >= 0x20 && IsCompletionWordChar(ch))
                FollowCaretWithCompletion();
            else
                CloseCompletion();
            return;
        }
        const qovector<QoString> keywords = configBuilder->GetKeywordList(0);
        const qovector<QoString> functions = configBuilder->GetKeywordList(1);
        const int style = previous >= 0 ? previous : here;
        if (style == CompletionXQKeywordStyle)
        {
            ShowCompletion(completionMode, keywords, CompletionXMLColour(9));
            return;
        }
        if (style == CompletionXQFunctionStyle)
        {
            ShowCompletion(CompletionFunctions, functions, CompletionXMLColour(15));
            return;
        }
        if (style == CompletionXQContentsStyle)
        {
            Sci_Position start = caret;
            while (start > lineStart && GetStyleAt(start - 1) == CompletionXQContentsStyle)
                --start;
            std::u16string run(GetTextRange(start, caret).View());
            const size_t first = run.find_first_not_of(u" \t\r\n");
            run.erase(0, first == std::u16string::npos ? run.size() : first);
            while (!run.empty() && (run.back() == u' ' || run.back() == u'\t'))
                run.pop_back();
            const auto begins = [&](const QoString& word)
            { return word.View().substr(0, run.size()) == run; };
            if (std::any_of(keywords.begin(), keywords.end(), begins))
                ShowCompletion(completionMode, keywords, CompletionXMLColour(9));
            else if (std::any_of(functions.begin(), functions.end(), begins))
                ShowCompletion(CompletionFunctions, functions, CompletionXMLColour(15));
            else
                CloseCompletion();
            return;
        }
        CloseCompletion();
        return;
    }
    CloseCompletion();
}

void QoXMLScintillaTextView::OfferCSSCompletion()
{
    if (!configBuilder)
        return;
    const Sci_Position caret = GetCurrentPos();
    EnsureStyledTo(0, std::min<Sci_Position>(GetTextLength(), caret + 1));
    // The style of the word being typed: the unit before the caret, else the one at it.
    int style = caret > 0 ? GetStyleAt(caret - 1) : -1;
    if (caret > 0 && !IsCompletionWordChar(GetCharAt(caret - 1)) && caret < GetTextLength())
        style = GetStyleAt(caret);
    switch (style)
    {
    case CSS_STYLE_PROPERTY:
    case CSS_STYLE_UNKNOWN_PROPERTY:
        ShowCompletion(CompletionCSSWords, configBuilder->GetKeywordList(0),
                       CompletionCSSColour(CSS_STYLE_PROPERTY));
        return;
    case CSS_STYLE_PSEUDO_CLASS:
    case CSS_STYLE_UNKNOWN_PSEUDO_CLASS:
        ShowCompletion(CompletionCSSWords, configBuilder->GetKeywordList(1),
                       CompletionCSSColour(CSS_STYLE_PSEUDO_CLASS));
        return;
    case CSS_STYLE_TAG:
        ShowCompletion(CompletionCSSWords, configBuilder->GetKeywordList(2),
                       CompletionCSSColour(CSS_STYLE_TAG));
        return;
    case CSS_STYLE_VALUE:
    {
        // Units directly after a number's digits.
        Sci_Position start = caret;
        while (start > 0 && ((GetCharAt(start - 1) >= u'a' && GetCharAt(start - 1) <= u'z') ||
                             GetCharAt(start - 1) == u'%'))
            --start;
        const char16_t digit = start > 0 ? GetCharAt(start - 1) : 0;
        if (digit >= u'0' && digit <= u'9')
        {
            ShowCompletion(CompletionCSSUnits, SplitCompletionWords(CompletionCssUnits),
                           CompletionCSSColour(CSS_STYLE_VALUE));
            return;
        }
        break;
    }
    default:
        break;
    }
    CloseCompletion();
}

void QoXMLScintillaTextView::ShowCompletion(int mode, const qovector<QoString>& items, COLORREF colour)
{
    if (items.empty() || (items.size() == 1 && items.front().View().empty()) || GetWindow() == nullptr)
    {
        CloseCompletion();
        return;
    }
    const Sci_Position caret = GetCurrentPos();
    // The word around the caret: digits belong to a unit's number, not to its word.
    Sci_Position start = caret;
    const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
    while (start > lineStart && IsCompletionWordChar(GetCharAt(start - 1)))
    {
        const char16_t c = GetCharAt(start - 1);
        if (mode == CompletionCSSUnits && c >= u'0' && c <= u'9')
            break;
        --start;
    }
    if (mode == CompletionCSSUnits && start > lineStart && GetCharAt(start - 1) == u'%')
        --start;
    wordStart = start;
    wordEnd = caret;
    keepRestOfWord = mode == CompletionCSSUnits;
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    const bool sameList =
        completionList && completionList->IsShown() && completionMode == mode &&
        completionItems.size() == items.size() &&
        std::equal(items.begin(), items.end(), completionItems.begin(),
                   [](const QoString& a, const QoString& b) { return a.View() == b.View(); });
    completionMode = mode;
    const POINT at = PointFromPosition(wordStart);
    const wxPoint anchor = control->ClientToScreen(wxPoint(at.x, at.y));
    const int lineHeight = GetLineHeight();
    if (!sameList)
    {
        completionItems = items;
        std::vector<QoCompletionRecord> records;
        records.reserve(items.size());
        for (const QoString& item : items)
        {
            QoCompletionRecord record;
            record.text = item;
            record.textColor = colour;
            records.push_back(std::move(record));
        }
        if (!completionList)
        {
            completionList = std::make_unique<QoTextCompletionList>();
            completionList->SetVisibleRows(10);
            std::weak_ptr<bool> living = alive;
            completionList->SetPickHandler(
                [this, living](int index)
                {
                    if (living.expired())
                        return;
                    SCNotification notification{};
                    notification.position = index;
                    notification.modifiers = 1;
                    OnListItemChosen(&notification);
                });
        }
        completionList->SetWordChars(QoString(u"-."));
        completionList->Show(control, std::move(records), anchor, lineHeight, control->StyleGetFont(0));
    }
    else
        completionList->Move(anchor, lineHeight);
    // An empty word selects nothing: Enter then goes to the first entry.
    const QoString word = GetTextRange(wordStart, caret);
    if (word.View().empty())
        completionList->Select(-1);
    else
        completionList->SelectByWord(word.View());
}

void QoXMLScintillaTextView::CloseCompletion()
{
    if (completionList)
        completionList->Hide();
    completionItems.clear();
    completionMode = CompletionNothing;
}

void QoXMLScintillaTextView::AcceptCompletion(int index)
{
    if (!completionList || !completionList->IsShown())
        return;
    const QoCompletionRecord* record = completionList->GetRecord(index);
    if (record == nullptr)
    {
        CloseCompletion();
        return;
    }
    const QoString text = record->text;
    const int mode = completionMode;
    const Sci_Position caret = GetCurrentPos();
    Sci_Position end = std::max<Sci_Position>(caret, static_cast<Sci_Position>(wordStart));
    if (!keepRestOfWord)
        while (end < GetTextLength() && IsCompletionWordChar(GetCharAt(end)))
            ++end;
    const Sci_Position start = static_cast<Sci_Position>(wordStart);
    CloseCompletion();
    if (GetReadOnly())
        return;
    BeginUndoAction();
    ScintillaAccessor::ReplaceRange(text, start, end);
    Sci_Position after = start + static_cast<Sci_Position>(text.View().size());
    if (mode == CompletionVariables)
    {
        ScintillaAccessor::InsertText(after, QoString(u" "));
        ++after;
    }
    else if (mode == CompletionFunctions)
    {
        ScintillaAccessor::InsertText(after, QoString(u"()"));
        ++after;
    }
    EndUndoAction();
    SetCaret(after);
}

bool QoXMLScintillaTextView::CompletionKey(UINT key)
{
    if (!completionList || !completionList->IsShown())
        return false;
    const bool control = CompletionKeyHeld(VK_CONTROL);
    const bool alt = CompletionKeyHeld(VK_MENU);
    const bool shift = CompletionKeyHeld(VK_SHIFT);
    if (alt)
    {
        CloseCompletion();
        return false;
    }
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        if (control || shift)
        {
            CloseCompletion();
            return false;
        }
        completionList->MoveSelection(key == VK_UP      ? WXK_UP
                                      : key == VK_DOWN  ? WXK_DOWN
                                      : key == VK_PRIOR ? WXK_PAGEUP
                                                        : WXK_PAGEDOWN);
        return true;
    case VK_ESCAPE:
        CloseCompletion();
        return true;
    case VK_RETURN:
    case VK_TAB:
    {
        if (control || shift)
        {
            CloseCompletion();
            return false;
        }
        const int selection = completionList->GetSelection();
        if (selection < 0)
        {
            // Enter without a selection selects the first entry; Tab goes on into the text.
            if (key == VK_TAB)
            {
                CloseCompletion();
                return false;
            }
            completionList->MoveSelection(WXK_DOWN);
            return true;
        }
        chosenIndex = selection;
        AcceptCompletion(selection);
        return true;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        // These move inside the word and leave the list to the caret's new place.
        if (control || shift)
            CloseCompletion();
        return false;
    default:
        return false;
    }
}

void QoXMLScintillaTextView::FollowCaretWithCompletion()
{
    if (!completionList || !completionList->IsShown())
        return;
    const Sci_Position caret = GetCurrentPos();
    const Sci_Position start = static_cast<Sci_Position>(wordStart);
    if (caret < start || LineFromPosition(caret) != LineFromPosition(start) || caret > start + 1000)
    {
        CloseCompletion();
        return;
    }
    for (Sci_Position p = start; p < caret; ++p)
        if (!IsCompletionWordChar(GetCharAt(p)) &&
            !(completionMode == CompletionCSSUnits && GetCharAt(p) == u'%'))
        {
            CloseCompletion();
            return;
        }
    wordEnd = caret;
    const QoString word = GetTextRange(start, caret);
    if (word.View().empty())
        completionList->Select(-1);
    else
        completionList->SelectByWord(word.View());
}
