// The text view's completion lists: in an XML document with a grammar the elements allowed at the
// caret, the attributes not yet written, an attribute's values (with the name lists of an XSLT
// stylesheet), the values of an element's text, the entities, the open element after "</"; the markup
// declaration keywords after "<!" in a DTD, the XQuery keywords, functions and variables, and the CSS
// property names, pseudo-classes, tag names and units. The list shows below the caret line and
// follows the typed word; the view takes the keys it needs and inserts the picked entry itself.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <wx/stc/stc.h>

#include "app/QoSampleXMLSettings.h"
#include "app/shell/QoDocument.h"
#include "app/shell/QoTextCompletionGrammar.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "gui/textview/lexers/QoCSSLexer.h"
#include "platform/mfc/GdiObjects.h"
#include "settings/QoSettingsGroups.h"

namespace
{
// The mode of the shown list, kept in completionMode and written to the log as a number. It
// decides how far the word around the caret reaches, which icon the rows get, which typed
// characters take the selected entry and what is added after it. The view's field starts as 8, so
// CompletionNothing has to stay 8.
constexpr int CompletionElements = 0;
constexpr int CompletionContent = 1;
constexpr int CompletionAttributes = 2;
constexpr int CompletionValues = 3;
constexpr int CompletionEntities = 4;
constexpr int CompletionDeclarations = 5;
constexpr int CompletionVariables = 6;
constexpr int CompletionFunctions = 7;
constexpr int CompletionNothing = 8;
// The CSS lists have no mode of their own in the XML table.
constexpr int CompletionCSSWords = 9;
constexpr int CompletionCSSUnits = 10;

// Style numbers compared with what GetStyleAt returns for an XQuery text, so they have to agree
// with the styles its lexer sets.
constexpr int CompletionXQKeywordStyle = 16;
constexpr int CompletionXQVariableStyle = 18;
constexpr int CompletionXQContentsStyle = 20;
constexpr int CompletionXQFunctionStyle = 22;

// The text read for the grammar's declaration: the start of the text up to the root element.
constexpr Sci_Position CompletionPrologUnits = 262144;

// One space between the words is enough: SplitCompletionWords cuts the text into the entries each
// time the list is offered.
constexpr char16_t CompletionCssUnits[] = u"% ch cm deg em ex grad in mm ms pc pt px rad rem s turn vh vw";

// GetKeyState sets the high bit while the key is down. The low bit is the toggle state and is
// masked away, since a key pressed earlier and released must not count.
bool CompletionKeyHeld(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// ASCII only; IsCompletionWordChar adds the units from 0x80. The ":" is included so that a
// prefixed name such as "xsl:template" is one word and is replaced as a whole.
bool IsCompletionNameChar(char16_t c)
{
    return c == u'-' || c == u'.' || c == u'_' || c == u':' || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Runs of spaces give no empty words: the leading ones are dropped before each cut. For the last
// word find returns npos, which min turns into the length of what is left, so "% ch cm" gives "%",
// "ch" and "cm".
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

// Orders without regard to ASCII case, and a word before the longer ones it begins: "Ab" against
// "abc" gives -1. A result of 0 means equal apart from case, so the callers drop repeated entries
// with an exact comparison of their own.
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

// The same text therefore has different words by language: in "a:hover" a CSS text sees "hover"
// after the colon, while an XML text takes the whole as one name. Units from 0x80 count in both,
// which also keeps the two halves of a surrogate pair together.
bool QoXMLScintillaTextView::IsCompletionWordChar(char16_t c) const
{
    // In CSS ":" starts a pseudo-class and "." a class: neither belongs to the word.
    if (languageKind == 7)
        return c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
               (c >= u'A' && c <= u'Z') || c >= 0x80;
    return c >= 0x80 || IsCompletionNameChar(c);
}

// The document's type index 1 decides at once. Otherwise the last four units of the path are
// compared with ".dtd" in lower case, so "BOOK.DTD" counts too. A document without a path is
// judged by its title, and a name shorter than four units cannot match.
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

// Chooses the source of the list by languageKind: 1 is markup, split into DTDs and other XML, 3 is
// XQuery, and other kinds only have an open list closed. CSS texts are served by
// OfferCSSCompletion instead. The character is the one just typed, with 8 for a backspace, which
// is let through because the shortened word may match other entries.
void QoXMLScintillaTextView::OfferCompletion(char16_t ch, bool explicitRequest)
{
    const Sci_Position caret = GetCurrentPos();
    if (languageKind == 1 && !IsDTDDocument())
    {
        // False means that no list belongs at this place, so one left over from the previous caret
        // position has to go.
        if (!OfferGrammarCompletion(ch, explicitRequest))
            CloseCompletion();
        return;
    }
    if (languageKind == 1)
    {
        if (!IsDTDDocument() || (ch < 0x20 && ch != 8 && !explicitRequest))
        {
            CloseCompletion();
            return;
        }
        // Back to the "<": "<!" with no space since offers the declaration keywords.
        const Sci_Position from = std::max<Sci_Position>(0, caret - 1024);
        // Only the last 1024 units are searched, which bounds the work per key. A "<" further back
        // counts as not found and closes the list.
        const QoString before = GetTextRange(from, caret);
        const size_t open = before.View().rfind(u'<');
        // The middle test also covers a "<" that is the last unit before the caret, so that the
        // index open + 1 is not read past the end.
        if (open == std::u16string_view::npos || open + 1 >= before.View().size() ||
            before.View()[open + 1] != u'!')
        {
            CloseCompletion();
            return;
        }
        // What was typed after "<!": for "<!EL" it is "EL". A blank or ">" means the keyword is
        // finished, a leading "-" begins a comment and a leading "[" a conditional section.
        // Directly after "<!" it is empty and the list is shown with nothing selected.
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
        // Here the setting also switches off the list asked for with Ctrl+Space, whereas
        // OfferGrammarCompletion lets an explicit request through.
        if (!GetXMLTextViewSettings()->autoCompleteInTextView || !configBuilder)
            return;
        const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
        // The component styles text lazily, so the styles read below could be those from before
        // the key. The range goes one unit past the caret because the unit at the caret is read as
        // well, and stops at the text's end.
        EnsureStyledTo(lineStart, std::min<Sci_Position>(GetTextLength(), caret + 1));
        // -1 stands for no unit there, at the end or the start of the text; it equals none of the
        // style constants.
        const int here = caret < GetTextLength() ? GetStyleAt(caret) : -1;
        const int previous = caret > 0 ? GetStyleAt(caret - 1) : -1;
        // A "$" just typed opens the variables whatever style it has been given so far.
        const bool onDollar = caret > 0 && GetCharAt(caret - 1) == u'$';
        if (here == CompletionXQVariableStyle || previous == CompletionXQVariableStyle || onDollar)
        {
            qovector<QoString> names;
            for (const QoString& word : documentLists->Words())
            {
                // The names are listed without their "$". It is no word character, so the word to
                // replace starts after it and the "$" in the text stays: "$to" becomes "$"
                // followed by the entry. A word that was only "$" is left out.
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
        // Keywords and functions are opened only by an explicit request; a typed character merely
        // keeps a shown list in step with the word.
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
        // The unit before the caret belongs to the word being typed, so its style counts first.
        // Only at the very start of the text is the unit at the caret used.
        const int style = previous >= 0 ? previous : here;
        if (style == CompletionXQKeywordStyle)
        {
            // The current mode is passed on. After a close that is CompletionNothing, for which
            // AcceptCompletion adds nothing behind the inserted keyword.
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
            // Plain contents do not tell a keyword from a function, so the run of this style
            // before the caret, within its line, is compared with the beginnings of both lists.
            Sci_Position start = caret;
            while (start > lineStart && GetStyleAt(start - 1) == CompletionXQContentsStyle)
                --start;
            std::u16string run(GetTextRange(start, caret).View());
            const size_t first = run.find_first_not_of(u" \t\r\n");
            // Blanks around the run are dropped: "  decl " is compared as "decl". A run of blanks
            // only becomes empty, and as an empty text begins every word, the keywords are then
            // offered if there are any.
            run.erase(0, first == std::u16string::npos ? run.size() : first);
            while (!run.empty() && (run.back() == u' ' || run.back() == u'\t'))
                run.pop_back();
            const auto begins = [&](const QoString& word)
            { return word.View().substr(0, run.size()) == run; };
            // Keywords are tried first, so a beginning that fits both lists shows the keywords.
            // The comparison is case-sensitive.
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

// Lets the lexer's style at the caret choose the list: the builder's keyword lists 0, 1 and 2 hold
// the properties, the pseudo-classes and the tags, and units come from the fixed table. In other
// styles an open list is closed.
void QoXMLScintillaTextView::OfferCSSCompletion()
{
    if (!configBuilder)
        return;
    const Sci_Position caret = GetCurrentPos();
    EnsureStyledTo(0, std::min<Sci_Position>(GetTextLength(), caret + 1));
    // The style of the word being typed: the unit before the caret, else the one at it.
    int style = caret > 0 ? GetStyleAt(caret - 1) : -1;
    // After a unit that is no word character, such as ":" or a space, the style of the following
    // unit is taken. At the end of the text there is none, and the style before the caret stands.
    if (caret > 0 && !IsCompletionWordChar(GetCharAt(caret - 1)) && caret < GetTextLength())
        style = GetStyleAt(caret);
    switch (style)
    {
    case CSS_STYLE_PROPERTY:
    // The unknown style opens the same list as the known one, so a name that is still incomplete
    // is offered its completions.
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
        // Steps back over a unit already begun. In "12px" it stops behind the "2", a digit, and
        // the units are offered; in "red" after a space no digit precedes and the list closes.
        // Directly after "12" nothing is stepped over and the list appears without a selection.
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

// The one place that puts a list on the screen. It finds the word before the caret, records its
// range for AcceptCompletion and FollowCaretWithCompletion, fills the list or only moves it when
// the entries are unchanged, and selects by the word. valueQuote has to be set before a call with
// CompletionValues, as the word's limits depend on it.
void QoXMLScintillaTextView::ShowCompletion(int mode, const qovector<QoString>& items, COLORREF colour,
                                            const qovector<QoString>* second)
{
    // A single empty entry counts as no entries. Closing here lets the callers pass on whatever
    // they found without testing it first.
    if (items.empty() || (items.size() == 1 && items.front().View().empty()) || GetWindow() == nullptr)
    {
        CloseCompletion();
        return;
    }
    const Sci_Position caret = GetCurrentPos();
    // The word around the caret: digits belong to a unit's number, not to its word.
    Sci_Position start = caret;
    const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
    // A value runs back to its quote or a space.
    const auto inWord = [&](char16_t c)
    {
        // Values may hold characters that no name has, such as "/" or "#", so only the open quote
        // and white space end them.
        if (mode == CompletionValues)
            return c != valueQuote && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
        return IsCompletionWordChar(c);
    };
    while (start > lineStart && inWord(GetCharAt(start - 1)))
    {
        const char16_t c = GetCharAt(start - 1);
        // Digits are word characters in CSS, so without this stop the word in "12px" would be
        // "12px" and the number would be replaced together with its unit.
        if (mode == CompletionCSSUnits && c >= u'0' && c <= u'9')
            break;
        --start;
    }
    // "%" is no word character and the loop above does not cross it. This step makes it the word
    // in "50%", so that another unit replaces it.
    if (mode == CompletionCSSUnits && start > lineStart && GetCharAt(start - 1) == u'%')
        --start;
    // The start stays fixed while the user types on: the entry is inserted here, and the list
    // follows the caret by measuring from here.
    wordStart = start;
    wordEnd = caret;
    keepRestOfWord = mode == CompletionCSSUnits;
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    // While the word grows the entries are mostly the same, and moving the list saves building its
    // rows again at each key. This has to be worked out before completionMode takes the new mode,
    // since the old one is compared.
    const bool sameList =
        completionList && completionList->IsShown() && completionMode == mode &&
        completionItems.size() == items.size() &&
        std::equal(items.begin(), items.end(), completionItems.begin(),
                   [](const QoString& a, const QoString& b) { return a.View() == b.View(); });
    completionMode = mode;
    // The list hangs at the start of the word, not at the caret, so it keeps its place while the
    // word gets longer. The list wants screen coordinates, the component gives its own.
    const POINT at = PointFromPosition(wordStart);
    const wxPoint anchor = control->ClientToScreen(wxPoint(at.x, at.y));
    const int lineHeight = GetLineHeight();
    if (!sameList)
    {
        completionItems = items;
        completionSecond.clear();
        if (second != nullptr)
            completionSecond = *second;
        // The second texts are padded to the entries.
        completionSecond.resize(items.size());
        std::vector<QoCompletionRecord> records;
        records.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            QoCompletionRecord record;
            record.text = items[i];
            record.second = completionSecond[i];
            record.textColor = colour;
            if (mode == CompletionElements)
                record.iconName = u"IDI_DATA_STRUCT_AUTOCOMPLETE";
            else if (mode == CompletionAttributes)
                record.iconName = u"IDI_DATA_ATTR_AUTOCOMPLETE";
            records.push_back(std::move(record));
        }
        if (!completionList)
        {
            completionList = std::make_unique<QoTextCompletionList>();
            completionList->SetVisibleRows(10);
            // The handler may run after the view is gone. It holds only a weak reference to the
            // view's token, which expires with the view, and returns before touching any member.
            std::weak_ptr<bool> living = alive;
            completionList->SetPickHandler(
                [this, living](int index)
                {
                    if (living.expired())
                        return;
                    // A pick in the list is turned into the notification that OnListItemChosen
                    // takes, with the entry's index in position.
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
    QoLogCompletion();
}

// Does nothing unless the environment variable names a file and a list is shown. The file is
// opened and closed for each line, so each one is written out at once. ShowCompletion also logs
// when the list was only moved, so the same entries can appear in several lines.
void QoXMLScintillaTextView::QoLogCompletion()
{
    const char* path = getenv("QO_TEXTVIEW_LOG");
    if (path == nullptr || *path == 0 || !completionList || !completionList->IsShown())
        return;
    QoDocument* document = Document();
    wxString entries;
    for (int i = 0; i < completionList->GetCount(); ++i)
        entries +=
            (i == 0 ? wxString() : wxString(" ")) + QoWxString(completionList->GetRecord(i)->text.c_str());
    const wxRect at = completionList->GetScreenRect();
    const wxString line =
        wxString::Format("list\t%s\t%d\t%d,%d,%d,%d\t%s",
                         document != nullptr ? QoWxString(document->GetTitle().c_str()) : wxString(),
                         completionMode, at.x, at.y, at.width, at.height, entries);
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\n", line.utf8_str().data());
        fclose(log);
    }
}

// Hides the list but keeps the object and its pick handler for the next use. With the items
// cleared and the mode reset, the next ShowCompletion fills the list anew. wordStart,
// keepRestOfWord, valueQuote and elementNamesAllowed keep their values.
void QoXMLScintillaTextView::CloseCompletion()
{
    if (completionList)
        completionList->Hide();
    completionItems.clear();
    completionMode = CompletionNothing;
}

// The characters are those that end the word in question: after an element name a space, "/" or
// ">", after an attribute name a space or "=". Whether the character is then still inserted is
// told by AcceptCompletion's result.
bool QoXMLScintillaTextView::AcceptsOnCharacter(int mode, char16_t ch) const
{
    switch (mode)
    {
    case CompletionElements:
        return ch == u' ' || ch == u'/' || ch == u'>';
    case CompletionContent:
        return ch == u'<';
    case CompletionAttributes:
        return ch == u' ' || ch == u'=';
    case CompletionValues:
        // valueQuote is 0 until a value list has been prepared; without the first test a character
        // of 0 would match it.
        return ch != 0 && ch == valueQuote;
    case CompletionEntities:
        return ch == u';';
    case CompletionDeclarations:
        return ch == u' ';
    default:
        // Variables, functions and the CSS words go in only with Enter and Tab.
        return false;
    }
}

// Works in a fixed order: it copies what it needs from the list, closes it, replaces the word and
// adds the mode's extra text as one undo step, then sets the caret and may open the next list.
// "after" runs along as the place where the caret will end up.
bool QoXMLScintillaTextView::AcceptCompletion(int index, char16_t typed)
{
    if (!completionList || !completionList->IsShown())
        return false;
    const QoCompletionRecord* record = completionList->GetRecord(index);
    if (record == nullptr)
    {
        CloseCompletion();
        return false;
    }
    // The text is copied and the mode saved because CloseCompletion hides the list and resets
    // completionMode, and both are needed after it.
    const QoString text = record->text;
    const int mode = completionMode;
    const Sci_Position caret = GetCurrentPos();
    // The replaced range also takes the rest of the word behind the caret: with the caret between
    // "na" and "me" the whole "name" goes. It never ends before the word's start, even if the
    // caret has moved in front of it.
    Sci_Position end = std::max<Sci_Position>(caret, static_cast<Sci_Position>(wordStart));
    if (!keepRestOfWord)
        while (end < GetTextLength() &&
               (mode == CompletionValues ? GetCharAt(end) != valueQuote && GetCharAt(end) != u' '
                                         : IsCompletionWordChar(GetCharAt(end))))
            ++end;
    const Sci_Position start = static_cast<Sci_Position>(wordStart);
    // CompletionElements serves two cases: true is the name in a start tag, false the name in an
    // end tag. They differ below in what follows the name.
    const bool namesAllowed = elementNamesAllowed;
    CloseCompletion();
    // In a read-only text the list closes and nothing is inserted. False leaves the typed
    // character to its normal handling.
    if (GetReadOnly())
        return false;
    // The mandatory attributes are read before the name goes in: the context is the text before it.
    QoString attributes;
    if (mode == CompletionElements && namesAllowed && languageKind == 1)
        attributes = GetMandatoryAttributesText(text);
    // Groups the replacement and the additions, so that one undo takes back the whole completion.
    BeginUndoAction();
    ScintillaAccessor::ReplaceRange(text, start, end);
    Sci_Position after = start + static_cast<Sci_Position>(text.View().size());
    bool offerValues = false;
    bool consumed = false;
    if (mode == CompletionVariables)
    {
        ScintillaAccessor::InsertText(after, QoString(u" "));
        ++after;
    }
    else if (mode == CompletionFunctions)
    {
        // Both parentheses go in and the caret ends between them, ready for the arguments.
        ScintillaAccessor::InsertText(after, QoString(u"()"));
        ++after;
    }
    else if (mode == CompletionEntities)
    {
        // The typed ";" is the one that ends the reference.
        if (GetCharAt(after) != u';')
            ScintillaAccessor::InsertText(after, QoString(u";"));
        ++after;
        // Taking "amp" for "&am" by typing ";" gives "&amp;" with the caret behind it; the typed
        // ";" must then not go in a second time.
        consumed = typed == u';';
    }
    else if (mode == CompletionElements && namesAllowed && !attributes.View().empty())
    {
        ScintillaAccessor::InsertText(after, attributes);
        // consumed stays false here, so the caller still inserts the typed ">" or "/" at the caret
        // behind the attributes.
        if (typed == u'>' || typed == u'/')
        {
            // The tag closes after the attributes, their values left empty.
            after += static_cast<Sci_Position>(attributes.View().size());
        }
        else
        {
            // The caret goes into the first value, whose values are offered.
            const size_t quote = attributes.View().find(u'"');
            // For the attribute text ' id=""' the quote has index 4, so the caret moves on by 5,
            // to between the two quotes.
            after += quote == std::u16string_view::npos ? 1 : static_cast<Sci_Position>(quote) + 1;
            // The space that took the entry is dropped, since it would otherwise land inside the
            // value.
            consumed = typed != 0;
            offerValues = quote != std::u16string_view::npos;
        }
    }
    else if (mode == CompletionElements && !namesAllowed)
    {
        // The end tag is complete: with the typed ">" or the one that follows already.
        if (GetCharAt(after) == u'>')
        {
            ++after;
            // A ">" already in the text is stepped over and replaces the typed one. If there is
            // none and ">" was typed, neither branch inserts it: the result stays false and the
            // caller does.
            consumed = typed == u'>';
        }
        else if (typed != u'>')
        {
            ScintillaAccessor::InsertText(after, QoString(u">"));
            ++after;
        }
    }
    else if (mode == CompletionValues && typed != 0 && GetCharAt(after) == typed)
    {
        // The value's closing quote is there already: the typed one steps over it.
        ++after;
        consumed = true;
    }
    else if (mode == CompletionAttributes)
    {
        // Into the value that follows already, else a new empty one; its values are offered.
        const QoString following = GetTextRange(after, std::min(GetTextLength(), after + 50));
        const std::u16string_view next = following.View();
        // Looks for "=" and then a double quote, with blanks allowed around the "=". For ' = "x"'
        // the "=" is at 1 and the quote at 3, so the caret moves on by 4, to before the "x".
        size_t i = next.find_first_not_of(u" \t");
        bool existing = false;
        if (i != std::u16string_view::npos && next[i] == u'=')
        {
            i = next.find_first_not_of(u" \t", i + 1);
            existing = i != std::u16string_view::npos && next[i] == u'"';
        }
        if (existing)
            after += static_cast<Sci_Position>(i) + 1;
        else
        {
            // Of the three inserted units two are passed, which puts the caret between the quotes.
            ScintillaAccessor::InsertText(after, QoString(u"=\"\""));
            after += 2;
        }
        offerValues = true;
        consumed = typed != 0;
    }
    EndUndoAction();
    // The caret has to be inside the value before the next list is offered, because
    // OfferCompletion works out the attribute from the text up to the caret. The quote is passed
    // as though it had just been typed.
    SetCaret(after);
    if (offerValues)
        OfferCompletion(u'"', false);
    return consumed;
}

// Gets a key before the text does. True means that the list used it and the text must not see it;
// false lets it go on to the text, in some cases after closing the list.
bool QoXMLScintillaTextView::CompletionKey(UINT key)
{
    if (!completionList || !completionList->IsShown())
        return false;
    const bool control = CompletionKeyHeld(VK_CONTROL);
    const bool alt = CompletionKeyHeld(VK_MENU);
    const bool shift = CompletionKeyHeld(VK_SHIFT);
    // A key pressed with Alt is meant for a menu or a command, so the list gives way and the key
    // goes on.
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
        // With Ctrl or Shift these keys belong to the text, for scrolling or extending the
        // selection, so they are not used to move within the list.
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
        // Taken by the list, so that the first Escape only closes it and has no further effect.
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
        // No typed character is passed: Enter and Tab themselves are never inserted, and the key
        // counts as used whatever the call returns.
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

// Does not look for the word again but checks it from the recorded start. It stays the same word
// as long as the caret is on the same line, not before the start, at most 1000 units behind it,
// and only characters that the mode allows lie between.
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
    // These exceptions match ShowCompletion's idea of a word: "%" is one as a unit, and a value
    // may contain what no name does up to its quote or a space. Without them such lists would
    // close at the next caret move.
    for (Sci_Position p = start; p < caret; ++p)
        if (!IsCompletionWordChar(GetCharAt(p)) &&
            !(completionMode == CompletionCSSUnits && GetCharAt(p) == u'%') &&
            !(completionMode == CompletionValues && GetCharAt(p) != valueQuote && GetCharAt(p) != u' '))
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

// --- the grammar's lists ---

QoTextCompletionGrammar* QoXMLScintillaTextView::Grammar()
{
    // Documents of one grammar share it: the last few read are kept for the process (never ended:
    // the validator's process-wide objects may be gone before the statics are).
    static auto& recent = *new std::vector<std::shared_ptr<QoTextCompletionGrammar>>();
    // Read once while the text's start stays as it is: a quarter of a million units at every key
    // cost more than the rest of the key's typing help.
    if (!grammarPrologRead)
    {
        // Capped at the limit and at the text's length. The copy stays valid until
        // NoteGrammarPrologChange drops it, so changes of the text have to be reported there.
        grammarProlog = GetTextRange(0, std::min(GetTextLength(), CompletionPrologUnits));
        grammarPrologRead = true;
    }
    const QoString& prolog = grammarProlog;
    QoDocument* document = Document();
    const QoString location = document != nullptr ? document->GetPathName() : QoString();
    // The path counts as well as the text, so saving the document under another path makes the
    // grammar be looked up again.
    if (!grammar || !grammar->IsLoadedFor(prolog.View(), location))
    {
        grammar.reset();
        // Another document with the same start and path may have loaded it already; sharing that
        // object avoids reading the grammar again.
        for (const std::shared_ptr<QoTextCompletionGrammar>& kept : recent)
            if (kept->IsLoadedFor(prolog.View(), location))
                grammar = kept;
        if (!grammar)
        {
            grammar = std::make_shared<QoTextCompletionGrammar>();
            // A grammar that could not be prepared stays with the view but is not put among the
            // shared ones.
            if (!grammar->Prepare(prolog.View(), location))
                return nullptr;
            // The newest comes first and at most four are kept. One that is dropped from here
            // lives on for as long as a view still holds it.
            recent.insert(recent.begin(), grammar);
            if (recent.size() > 4)
                recent.pop_back();
        }
    }
    // Prepare also runs for a grammar that was found loaded, so the callers get either one that is
    // ready or null, and have to test for null.
    return grammar->Prepare(prolog.View(), location) ? grammar.get() : nullptr;
}

// A change from the limit on lies behind the text that is read and cannot affect it. Below the
// limit only the copy is dropped: the grammar is kept until the next Grammar() call has compared
// it with the new text.
void QoXMLScintillaTextView::NoteGrammarPrologChange(long long position)
{
    if (position < CompletionPrologUnits)
    {
        grammarPrologRead = false;
        grammarProlog = QoString();
    }
}

// Resets the kept context first, so each early return leaves the result at 0 rather than that of
// an earlier caret position. The deadline is taken before the styling, whose time therefore counts
// against the budget.
int QoXMLScintillaTextView::UpdateCaretContext(int budgetMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    caretContext = QoTextCaretContext();
    contextResult = 0;
    const Sci_Position caret = GetCurrentPos();
    EnsureStyledTo(0, std::min<Sci_Position>(GetTextLength(), caret + 1));
    const int position = ClassifyCaretPosition();
    if (position == 0)
        return contextResult;
    // The context of a tag is that of its "<"; content's is the caret's own.
    Sci_Position end = caret;
    // For a caret inside a tag the text is cut at the tag's "<", since the unfinished tag must not
    // be read as an open element. The search goes back at most 65536 units and gives up with 0 if
    // it finds none.
    if (position != 3)
    {
        const Sci_Position from = std::max<Sci_Position>(0, caret - 65536);
        const QoString before = GetTextRange(from, caret);
        const size_t open = before.View().rfind(u'<');
        if (open == std::u16string_view::npos)
            return contextResult;
        end = from + static_cast<Sci_Position>(open);
    }
    const QoString text = GetTextRange(0, end);
    if (QoReadCaretContext(text.View(), caretContext, deadline))
        contextResult = caretContext.result;
    return contextResult;
}

QoString QoXMLScintillaTextView::GetMandatoryAttributesText(const QoString& elementName)
{
    // Without "AutoAppendChildren" the new element is not filled: it has no attributes to write.
    const QoXMLAutoAppendXMLSettings* settings = GetAutoAppendXMLSettings();
    if (settings == nullptr || !settings->children)
        return QoString();
    QoTextCompletionGrammar* rules = Grammar();
    if (rules == nullptr)
        return QoString();
    // The element goes where the caret is: its context is the text before the tag being typed.
    const Sci_Position caret = GetCurrentPos();
    const Sci_Position from = std::max<Sci_Position>(0, caret - 65536);
    const QoString before = GetTextRange(from, caret);
    const size_t open = before.View().rfind(u'<');
    const Sci_Position end =
        open == std::u16string_view::npos ? caret : from + static_cast<Sci_Position>(open);
    QoTextCaretContext context;
    // A context of its own is filled here, so the one the view keeps is left as it is. The time
    // limit keeps a long text from holding up the insertion.
    QoReadCaretContext(GetTextRange(0, end).View(), context,
                       std::chrono::steady_clock::now() + std::chrono::milliseconds(400));
    return rules->MandatoryAttributesText(context, std::u16string(elementName.View()),
                                          settings->nonMandatoryAttributes, settings->tryNonAbstractTypes);
}

// Returns the text to put into an element whose start tag has just been completed, or an empty one
// when the setting is off, there is no grammar, or the context could not be read in time. The
// caret is expected behind the start tag, so that the last "<" before it is that tag's.
QoString QoXMLScintillaTextView::MandatoryContentAt(const std::u16string& name, Sci_Position caret)
{
    const QoXMLAutoAppendXMLSettings* settings = GetAutoAppendXMLSettings();
    if (settings == nullptr || !settings->children)
        return QoString();
    QoTextCompletionGrammar* rules = Grammar();
    if (rules == nullptr)
        return QoString();
    // The element's context: the text before its start tag.
    const Sci_Position from = std::max<Sci_Position>(0, caret - 65536);
    const QoString before = GetTextRange(from, caret);
    const size_t open = before.View().rfind(u'<');
    if (open == std::u16string_view::npos)
        return QoString();
    QoTextCaretContext context;
    if (!QoReadCaretContext(GetTextRange(0, from + static_cast<Sci_Position>(open)).View(), context,
                            std::chrono::steady_clock::now() + std::chrono::milliseconds(400)))
        return QoString();
    // The children go one indentation unit further in than the element's line.
    const Sci_Position lineStart = ScintillaAccessor::PositionFromLine(LineFromPosition(caret));
    const QoString line = GetTextRange(lineStart, std::min(caret, lineStart + 1024));
    const size_t indent = line.View().find_first_not_of(u" \t");
    // The blanks at the beginning of the element's line: four spaces for "    <a>". A line with
    // nothing but blanks before the caret is taken whole.
    const std::u16string lead(
        line.View().substr(0, indent == std::u16string_view::npos ? line.View().size() : indent));
    return rules->SampleContent(context, name, lead,
                                std::u16string(GetXMLTextViewSettings()->GetIndentUnit().View()));
}

void QoXMLScintillaTextView::AddXSLTNames(const QoTextTag& tag, const std::u16string& attribute,
                                          qovector<QoString>& items)
{
    const size_t colon = tag.name.find(u':');
    // The prefix keeps its colon: "xsl:call-template" splits into "xsl:" and "call-template",
    // while a name without a colon has an empty prefix. The stylesheet may bind any prefix, so the
    // one in the tag is handed on to the search for names.
    const std::u16string prefix =
        colon == std::u16string::npos ? std::u16string() : tag.name.substr(0, colon + 1);
    const std::u16string local = tag.name.substr(prefix.size());
    int kind = 0;
    std::u16string templateName;
    if (attribute == u"name" && local == u"call-template")
        kind = 1;
    else if (attribute == u"mode" && (local == u"apply-templates" || local == u"template"))
        kind = 2;
    else if (attribute == u"name" && local == u"with-param" && !caretContext.ancestors.empty())
    {
        // The parameters of the template that the enclosing element calls.
        kind = 3;
        // The last ancestor is the element directly around the tag. In <xsl:call-template
        // name="row"> its name attribute is "row", and the parameters of that template are wanted.
        for (const auto& [key, value] : caretContext.ancestors.back().attributes)
            if (key == u"name")
                templateName = value;
    }
    if (kind == 0)
        return;
    int version = 1;
    // Tested only after the element and attribute have matched, and before the whole text is
    // fetched and searched, so that other documents are spared that work.
    if (!DetectXSLTVersion(&version))
        return;
    const QoString text = ScintillaAccessor::GetText();
    for (const QoString& name : QoCollectXSLTNames(text.View(), prefix, kind, templateName))
        items.push_back(name);
    if (kind == 2)
    {
        // These are reserved tokens, not names of the stylesheet. The caller's sort moves them
        // ahead of names that begin with a letter, since "#" comes before the letters.
        items.push_back(QoString(u"#default"));
        items.push_back(QoString(u"#all"));
    }
}

// Works from the text between the last "<" and the caret. That piece tells whether the caret is in
// an entity reference, in content, in an end tag, or in the name, an attribute name or a value of
// a start tag, and each has its own list. It also updates caretContext, contextResult,
// elementNamesAllowed and valueQuote, which accepting an entry relies on later.
bool QoXMLScintillaTextView::OfferGrammarCompletion(char16_t ch, bool explicitRequest)
{
    if (ch < 0x20 && ch != 8 && !explicitRequest)
        return false;
    if (!GetXMLTextViewSettings()->autoCompleteInTextView && !explicitRequest)
        return false;
    // A document without a grammar gets none of these lists but a stylesheet's names. Reading the
    // grammar is not part of the keystroke's budget: it happens once for the documents that share it.
    QoTextCompletionGrammar* rules = Grammar();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    const Sci_Position caret = GetCurrentPos();
    // Back to the "<": an "&" before any space or ";" asks for an entity.
    Sci_Position open = -1;
    bool space = false;
    bool entityEnded = false;
    // Reads backwards in pieces of 1024 units, so that the usual near "<" costs little. The
    // deadline is tested once per piece and ends the search in a long text without tags.
    for (Sci_Position end = caret; end > 0 && open < 0;)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        const Sci_Position start = std::max<Sci_Position>(0, end - 1024);
        const QoString chunk = GetTextRange(start, end);
        const std::u16string_view units = chunk.View();
        for (size_t i = units.size(); i-- > 0;)
        {
            const char16_t c = units[i];
            if (c == u'<')
            {
                open = start + static_cast<Sci_Position>(i);
                break;
            }
            // Seen from the caret backwards, a blank or ";" means that an "&" before it is no
            // longer being typed. In "&am" the "&" is reached first and entities are offered; in
            // "&amp;x" the ";" comes first and the "&" is passed over.
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                space = true;
            else if (c == u';' && !space)
                entityEnded = true;
            else if (c == u'&' && !space && !entityEnded)
            {
                if (rules == nullptr)
                    return false;
                const std::vector<QoString> names = rules->EntityNames(false);
                ShowCompletion(CompletionEntities, qovector<QoString>(names.begin(), names.end()),
                               CompletionXMLColour(11));
                return true;
            }
        }
        end = start;
    }
    if (open < 0)
        return false;
    const QoString tagText = GetTextRange(open, caret);
    const std::u16string_view tag = tagText.View();
    const char16_t first = tag.size() > 1 ? tag[1] : 0;
    // Declarations, comments, CDATA sections and processing instructions get no list here.
    if (first == u'!' || first == u'%' || first == u'?')
        return false;
    elementNamesAllowed = first != u'/';
    // The tag character by character: its name, the attributes written, a value open at the caret.
    size_t nameEnd = std::u16string_view::npos;
    char16_t quote = 0;
    bool closed = false;
    bool afterQuote = false;
    std::u16string attribute;
    std::u16string typing;
    // Starts behind "<" or "</". For '<a href="x' the name ends at 2, "href" gathers in typing and
    // moves to attribute at the "=", and the quote is still open at the end: the caret is in the
    // value of href.
    for (size_t i = elementNamesAllowed ? 1 : 2; i < tag.size(); ++i)
    {
        const char16_t c = tag[i];
        afterQuote = false;
        if (quote != 0)
        {
            if (c == quote)
            {
                quote = 0;
                afterQuote = true;
            }
            // Inside a value only its own quote has a meaning, so a ">" or a blank there does not
            // end the tag or the name.
            continue;
        }
        const bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        if (nameEnd == std::u16string_view::npos &&
            (blank || c == u'=' || c == u'"' || c == u'\'' || c == u'>'))
            nameEnd = i;
        if (c == u'>')
        {
            closed = true;
            break;
        }
        if (c == u'"' || c == u'\'')
        {
            quote = c;
            // The "=" or a blank has usually moved the name already. attribute is not cleared
            // then, so it survives the blanks in 'href = "'.
            if (!typing.empty())
                attribute = typing;
            typing.clear();
        }
        else if (blank || c == u'=')
        {
            if (!typing.empty())
                attribute = typing;
            typing.clear();
        }
        else if (nameEnd != std::u16string_view::npos && c != u'/')
            typing += c;
    }
    // Directly behind a closing quote no name can begin: a blank has to come first.
    if (afterQuote)
        return false;
    if (closed)
    {
        // Content after a complete start tag: the values its text may take.
        if (ch == u'>' || rules == nullptr)
            return false;
        // Results below 3 mean that no open elements are known, and without them the values of the
        // content cannot be looked up.
        if (UpdateCaretContext(400) < 3)
            return false;
        const std::vector<QoString> values = rules->ContentValues(caretContext);
        qovector<QoString> items(values.begin(), values.end());
        ShowCompletion(CompletionContent, items, CompletionXMLColour(5));
        return true;
    }
    if (!elementNamesAllowed)
    {
        // An end tag: the element that is open there.
        if (nameEnd != std::u16string_view::npos || rules == nullptr)
            return false;
        QoTextCaretContext context;
        // The last ancestor is the innermost element still open: after "<a><b>x</" the only entry
        // is "b". The view's context is replaced only when the reading succeeded.
        if (!QoReadCaretContext(GetTextRange(0, open).View(), context, deadline) || context.ancestors.empty())
            return false;
        caretContext = context;
        contextResult = context.result;
        ShowCompletion(CompletionElements, {QoString(context.ancestors.back().name.c_str())},
                       CompletionXMLColour(1));
        return true;
    }
    if (nameEnd == std::u16string_view::npos)
    {
        // The element name of a start tag.
        if ((ch == 0 && !explicitRequest) || rules == nullptr)
            return false;
        caretContext = QoTextCaretContext();
        contextResult = QoReadCaretContext(GetTextRange(0, open).View(), caretContext, deadline)
                            ? caretContext.result
                            : 0;
        // 0 is a text not read in time, 1 a place before the first element or after the root;
        // element names are offered only inside the root.
        if (contextResult == 0 || contextResult == 1)
            return false;
        std::vector<QoString> second;
        const std::vector<QoString> names = rules->ElementNames(caretContext, &second);
        const qovector<QoString> descriptions(second.begin(), second.end());
        ShowCompletion(CompletionElements, qovector<QoString>(names.begin(), names.end()),
                       CompletionXMLColour(1), &descriptions);
        return true;
    }
    // Without a grammar only a stylesheet's values are offered.
    if (rules == nullptr && (quote == 0 || !DetectXSLTVersion(nullptr)))
        return false;
    caretContext = QoTextCaretContext();
    contextResult =
        QoReadCaretContext(GetTextRange(0, open).View(), caretContext, deadline) ? caretContext.result : 0;
    if (contextResult == 0)
        return false;
    QoTextTag openTag;
    // The tag as written so far tells the grammar which attributes are present, and AddXSLTNames
    // which element it is.
    if (!QoReadOpenTag(tag, openTag))
        return false;
    if (quote != 0)
    {
        // Inside a value: the attribute's values, and in a stylesheet its name lists.
        if (attribute.empty())
            return false;
        // Set before the list is shown because ShowCompletion needs it to find the value's start.
        // Later it is also the character that takes the selected entry.
        valueQuote = quote;
        const std::vector<QoString> values = rules != nullptr
                                                 ? rules->AttributeValues(caretContext, openTag, attribute)
                                                 : std::vector<QoString>();
        qovector<QoString> items(values.begin(), values.end());
        AddXSLTNames(openTag, attribute, items);
        // The stable sort leaves the grammar's values ahead of the stylesheet's names where the
        // two differ only in case, since they were put in first.
        std::stable_sort(items.begin(), items.end(),
                         [](const QoString& a, const QoString& b)
                         { return CompareCompletionWords(a, b) < 0; });
        items.erase(std::unique(items.begin(), items.end(),
                                [](const QoString& a, const QoString& b) { return a.View() == b.View(); }),
                    items.end());
        ShowCompletion(CompletionValues, items, CompletionXMLColour(4));
        return true;
    }
    // An attribute name: those of the element not yet written.
    if (rules == nullptr)
        return false;
    std::vector<QoString> second;
    const std::vector<QoString> names = rules->AttributeNames(caretContext, openTag, &second);
    qovector<QoString> descriptions(second.begin(), second.end());
    ShowCompletion(CompletionAttributes, qovector<QoString>(names.begin(), names.end()),
                   CompletionXMLColour(3), &descriptions);
    return true;
}
