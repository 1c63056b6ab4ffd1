/*
 * Finds the encoding named in an XML or XQuery declaration and works out the edit that changes it
 * in an XML one. Searches run on a lower-cased copy of the text, so the names come back in lower
 * case, and GetDeclaredEncodingName then swaps them for the table's spelling where it has one. The
 * two readers look at a short excerpt only, while SetXMLDeclarationEncoding searches the
 * declaration up to its end. It changes no text itself: it returns a range and a replacement for
 * the caller to apply.
 */
#include "app/QoXMLDeclarationEncoding.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoEncodingNames.h"

namespace
{
// How much of the text the readers look at, and the rewrite when the declaration has no end.
constexpr size_t ReadLimit = 100;
constexpr size_t RewriteLimit = 99;
constexpr size_t npos = std::u16string_view::npos;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string Lowered(std::u16string_view text)
{
    // Characters are lowered one for one, so a position found in the copy is also valid in the
    // original text. The edits depend on this.
    std::u16string out(text);
    for (char16_t& c : out)
        c = QoCharToLower(c);
    return out;
}

size_t SkipBlanks(std::u16string_view text, size_t at, size_t end)
{
    while (at < end && IsBlank(text[at]))
        ++at;
    return at;
}

// Where "<?xml" starts: the declaration stands at the very start of a document, after a byte-order
// mark and white space at most; "<?xml" further on is no declaration.
size_t FindXMLDeclaration(std::u16string_view lower)
{
    size_t at = 0;
    if (at < lower.size() && lower[at] == 0xFEFF)
        ++at;
    at = SkipBlanks(lower, at, lower.size());
    // The blank after the five characters is required, so that "<?xml-stylesheet" is not taken for
    // a declaration. A text that stops right after "<?xml" has none either.
    if (lower.substr(at, 5) != u"<?xml" || at + 5 >= lower.size() || !IsBlank(lower[at + 5]))
        return npos;
    return at;
}

// The quoted value that opens at the first quotation mark or apostrophe in [from, end): the position
// after the opening and of the closing mark, or npos.
std::pair<size_t, size_t> FindQuotedValue(std::u16string_view lower, size_t from, size_t end)
{
    // Cutting the view at the end but not at the start keeps the positions counted from the start
    // of the text. The closing mark must be the same character as the opening one, so an
    // apostrophe inside double quotes does not end the value.
    const size_t open = lower.substr(0, end).find_first_of(u"\"'", from);
    if (open == npos)
        return {npos, npos};
    const size_t close = lower.substr(0, end).find(lower[open], open + 1);
    if (close == npos)
        return {npos, npos};
    return {open + 1, close};
}

QoString FromView(std::u16string_view text)
{
    return QoString(text.data(), static_cast<long long>(text.size()));
}
} // namespace

QoString EncodingFromXMLDeclaration(const QoString& text)
{
    const std::u16string lower = Lowered(text.View().substr(0, ReadLimit));
    const size_t start = FindXMLDeclaration(lower);
    if (start == npos)
        return QoString();
    // Without a "?>" in the excerpt, find answers npos and the minimum falls back to the excerpt's
    // length.
    const size_t end = std::min(lower.find(u"?>", start + 5), lower.size());
    const size_t name = lower.substr(0, end).find(u"encoding", start + 6);
    if (name == npos)
        return QoString();
    const size_t equals = SkipBlanks(lower, name + 8, end);
    if (equals >= end || lower[equals] != u'=')
        return QoString();
    const auto [first, last] = FindQuotedValue(lower, equals + 1, end);
    if (first == npos)
        return QoString();
    return FromView(std::u16string_view(lower).substr(first, last - first));
}

QoString EncodingFromXQueryDeclaration(const QoString& text)
{
    const std::u16string lower = Lowered(text.View().substr(0, ReadLimit));
    size_t start = lower.find(u"xquery");
    // The word counts only with a blank behind it; otherwise the search goes on with the next
    // occurrence, and stops at npos.
    while (start != npos && (start + 6 >= lower.size() || !IsBlank(lower[start + 6])))
        start = lower.find(u"xquery", start + 1);
    if (start == npos)
        return QoString();
    // The version declaration ends at its semicolon.
    const size_t end = std::min(lower.find(u';', start), lower.size());
    const size_t name = lower.substr(0, end).find(u"encoding", start + 7);
    if (name == npos)
        return QoString();
    // XQuery writes the value without an equals sign, so the quotation mark has to follow the name
    // directly or after blanks.
    const size_t open = SkipBlanks(lower, name + 8, end);
    if (open >= end || (lower[open] != u'"' && lower[open] != u'\''))
        return QoString();
    const auto [first, last] = FindQuotedValue(lower, open, end);
    if (first == npos)
        return QoString();
    return FromView(std::u16string_view(lower).substr(first, last - first));
}

QoString GetDeclaredEncodingName(const QoString& text, uint32_t declarationKind)
{
    QoString found;
    if (declarationKind == QoDeclarationKindXML)
        found = EncodingFromXMLDeclaration(text);
    else if (declarationKind == QoDeclarationKindXQuery)
        found = EncodingFromXQueryDeclaration(text);
    if (found.IsEmpty())
        return found;
    if (const char16_t* canonical = GetEncodingName(GetEncodingIdFromName(found.c_str())))
        return QoString(canonical);
    return found;
}

QoXMLDeclarationEdit SetXMLDeclarationEncoding(const QoString& text, const QoString& encoding)
{
    const std::u16string_view whole = text.View();
    // Only the position is kept here, as the lowered copy is gone at the end of the statement.
    const size_t start = FindXMLDeclaration(Lowered(whole.substr(0, ReadLimit)));
    if (start == npos)
        return {0, 0, QoString(u"<?xml version=\"1.0\" encoding=\"") + encoding + u"\"?>\r"};

    // The whole declaration is searched, however long: an encoding attribute that were missed would
    // be written a second time.
    const size_t close = whole.find(u"?>", start + 5);
    const size_t end = close != npos ? close : std::min(whole.size(), RewriteLimit);
    const std::u16string lower = Lowered(whole.substr(0, end));
    const auto edit = [](size_t from, size_t to, QoString replacement) {
        return QoXMLDeclarationEdit{static_cast<long long>(from), static_cast<long long>(to), replacement};
    };

    const size_t name = lower.find(u"encoding", start + 6);
    if (name != npos)
    {
        const size_t after = name + 8;
        const size_t equals = SkipBlanks(lower, after, end);
        if (equals < end && lower[equals] == u'=')
        {
            const auto [first, last] = FindQuotedValue(lower, equals + 1, end);
            // Only the text between the marks is replaced. In <?xml version="1.0"
            // encoding="utf-8"?> the value covers positions 30 to 34, so the edit is [30, 35) and
            // the marks stay.
            if (first != npos)
                return edit(first, last, encoding);
        }
        return edit(after, after, QoString(u"=\"") + encoding + u"\" ");
    }
    const size_t standalone = lower.find(u"standalone", start + 6);
    // XML wants the encoding in front of "standalone", so a new attribute goes there, or else
    // right before the "?>". Start and end are equal, which makes the edit a pure insertion: for
    // <?xml version="1.0"?> it is at position 19.
    const size_t at = standalone != npos ? standalone : end;
    return edit(at, at, QoString(u" encoding=\"") + encoding + u"\" ");
}
