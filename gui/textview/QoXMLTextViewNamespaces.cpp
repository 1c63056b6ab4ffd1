/*
 * Works out namespace and encoding declarations for a text and returns prefixes, positions or
 * edits without changing the text. The two Find functions run the SAX scanner with a small handler
 * that stops it by an exception once the root element has given the answer. InternalEntities lets
 * a namespace written with entity references be compared by its expanded name. A position from
 * FindRootElementInsertPosition is the place for a string from BuildNamespaceDeclaration, while
 * the XQuery edit is found by plain text search.
 */
#include "gui/textview/QoXMLTextViewNamespaces.h"

#include <algorithm>
#include <map>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"

namespace
{
constexpr int32_t DocumentProduction = 89;

// Leaves the scanner from inside a callback. Nothing behind the call runs, so a handler has to
// store its result first.
[[noreturn]] void StopParse()
{
    throw QoXMLScannerError(u"gui/textview/QoXMLTextViewNamespaces", 0, 0, 0,
                            QoXMLScannerError::KindStoppedByHandler, nullptr, nullptr);
}

// The internal general entities of a document type declaration, so that a namespace written with
// references to them ("&rdfns;") is compared as the name it declares.
class InternalEntities
{
public:
    void Read(std::u16string_view declaration)
    {
        // The search goes on one unit after the last match, whatever became of it, so a skipped
        // declaration doesn't hide later ones.
        for (size_t at = declaration.find(u"<!ENTITY"); at != std::u16string_view::npos;
             at = declaration.find(u"<!ENTITY", at + 1))
        {
            // 8 is the length of "<!ENTITY". A "%" begins a parameter entity, which "&" can't
            // refer to, so it is left out.
            size_t i = SkipSpace(declaration, at + 8);
            if (i >= declaration.size() || declaration[i] == u'%')
                continue;
            const size_t nameStart = i;
            while (i < declaration.size() && !IsSpace(declaration[i]) && declaration[i] != u'"' &&
                   declaration[i] != u'\'')
                ++i;
            const std::u16string name(declaration.substr(nameStart, i - nameStart));
            i = SkipSpace(declaration, i);
            if (i >= declaration.size() || (declaration[i] != u'"' && declaration[i] != u'\''))
                continue; // external entity: nothing to expand here
            // The value ends at the kind of quote that began it, so the other kind may occur
            // inside. It is stored as written, and Expand resolves nested references when the
            // entity is used.
            const size_t close = declaration.find(declaration[i], i + 1);
            if (close == std::u16string_view::npos)
                continue;
            // The first declaration of a name binds.
            values.emplace(name, std::u16string(declaration.substr(i + 1, close - i - 1)));
        }
    }

    // The text with its references replaced; false when one is unknown or the expansion runs away.
    bool Expand(std::u16string_view text, std::u16string& out, int depth = 0) const
    {
        // The depth limit stops an entity that refers to itself, the size limit one that
        // multiplies its text. After a false result the output holds only the part done so far and
        // must be dropped.
        if (depth > 16 || out.size() > 65536)
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != u'&')
            {
                out += text[i];
                continue;
            }
            const size_t semicolon = text.find(u';', i);
            if (semicolon == std::u16string_view::npos)
                return false;
            const std::u16string_view name = text.substr(i + 1, semicolon - i - 1);
            // The loop's own increment then steps over the semicolon.
            i = semicolon;
            if (!name.empty() && name[0] == u'#')
            {
                if (!AppendCharacter(name.substr(1), out))
                    return false;
                continue;
            }
            // The names that XML predefines are tried before the document's own entities.
            static const std::pair<std::u16string_view, char16_t> predefined[] = {
                {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
            bool done = false;
            for (const auto& [entity, c] : predefined)
                if (name == entity)
                {
                    out += c;
                    done = true;
                }
            if (done)
                continue;
            const auto found = values.find(std::u16string(name));
            if (found == values.end() || !Expand(found->second, out, depth + 1))
                return false;
        }
        return true;
    }

    bool Empty() const { return values.empty(); }

private:
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
    static size_t SkipSpace(std::u16string_view text, size_t i)
    {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        return i;
    }
    static bool AppendCharacter(std::u16string_view digits, std::u16string& out)
    {
        const bool hex = !digits.empty() && digits[0] == u'x';
        if (hex)
            digits.remove_prefix(1);
        // With eight digits at most the sum fits in 32 bits, even for FFFFFFFF.
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t code = 0;
        for (char16_t c : digits)
        {
            int value = -1;
            if (c >= u'0' && c <= u'9')
                value = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                value = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                value = c - u'A' + 10;
            if (value < 0)
                return false;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
        }
        // Zero, single surrogates and numbers beyond the Unicode range name no usable character.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Above the first plane a surrogate pair is needed: 1F600 less 10000 is F600, whose upper
        // bits 3D give D83D and whose lower ten bits 200 give DE00.
        if (code >= 0x10000)
        {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            out += static_cast<char16_t>(code);
        return true;
    }

    std::map<std::u16string, std::u16string> values;
};

// Looks for a prefix bound to the wanted namespace on the root element. It holds references, so
// the caller's two strings must outlive the parse.
class NamespacePrefixHandler : public QoXMLSAX2DefaultHandler
{
public:
    NamespacePrefixHandler(QoString& prefix, const QoString& uri) : prefix(prefix), uri(uri) {}

    void SetDoctypeDeclaration(const char16_t* text, size_t length) override
    {
        QoXMLSAX2DefaultHandler::SetDoctypeDeclaration(text, length);
        // The document type stands before the root element, so the entities are known by the time
        // the root's namespaces are reported.
        entities.Read(std::u16string_view(text, length));
    }

    void StartPrefixMapping(const QoXMLSAX2Text& mappedPrefix, const QoXMLSAX2Text& mappedUri) override
    {
        // The scanner leaves references to the document's own entities as written.
        std::u16string expanded;
        // The direct comparison comes first; expansion is tried only for a text that contains "&"
        // in a document with entities.
        const bool matches = mappedUri.View() == uri.View() ||
                             (!entities.Empty() && mappedUri.View().find(u'&') != std::u16string_view::npos &&
                              entities.Expand(mappedUri.View(), expanded) && expanded == uri.View());
        if (!matches)
            return;
        prefix = QoString(mappedPrefix.chars, static_cast<long long>(mappedPrefix.length));
        found = true;
        StopParse();
    }
    void StartElement(const QoXMLSAX2Text&, const QoXMLSAX2Text&, const QoXMLSAX2Text&,
                      const QoXMLSAX2Attributes&) override
    {
        // SAX reports an element's prefix mappings before the element itself, so arriving here
        // means that none on the root matched. Stopping now keeps declarations of inner elements
        // out of the search.
        StopParse();
    }

    QoString& prefix;
    const QoString& uri;
    InternalEntities entities;
    bool found = false;
};

class RootElementHandler : public QoXMLSAX2DefaultHandler
{
public:
    void StartElement(const QoXMLSAX2Text&, const QoXMLSAX2Text&, const QoXMLSAX2Text& qualifiedName,
                      const QoXMLSAX2Attributes&) override
    {
        // The reported range ends after the name's last character: that is where a declaration goes.
        position = static_cast<long long>(qualifiedName.end);
        StopParse();
    }

    // Stays -1 when no start tag is reached, so the caller has to test for it.
    long long position = -1;
};

// The line end the text uses first; LF for a text of one line.
const char16_t* LineEndOf(const QoString& text)
{
    const char16_t* chars = text.c_str();
    for (long long i = 0, n = text.GetLength(); i < n; ++i)
    {
        if (chars[i] == u'\n')
            return u"\n";
        // A CR as the last character has nothing behind it and counts as a single CR.
        if (chars[i] == u'\r')
            return i + 1 < n && chars[i + 1] == u'\n' ? u"\r\n" : u"\r";
    }
    return u"\n";
}
} // namespace

bool FindNamespacePrefixOnRootElement(const QoString& text, QoString& prefix, const QoString& uri)
{
    // The handler works on a copy, and the caller's prefix changes only on a match. An empty
    // prefix with a true result means the default namespace.
    QoString found = prefix;
    NamespacePrefixHandler handler(found, uri);
    QoXMLScannerDriver driver(false);
    driver.ParseStringSAX2(&handler, text.c_str(), DocumentProduction, false, false);
    if (handler.found)
        prefix = found;
    return handler.found;
}

long long FindRootElementInsertPosition(const QoTextFrameBuffer& buffer)
{
    RootElementHandler handler;
    QoXMLScannerDriver driver(false);
    driver.ParseSAX2(&handler, buffer, DocumentProduction, false, false);
    return handler.position;
}

// The spaces at both ends let the result go directly behind the element name: with prefix p and
// namespace u, <abc> becomes <abc xmlns:p="u" >. A null uri gives an empty value.
QoString BuildNamespaceDeclaration(const QoString& prefix, const QoString* uri)
{
    std::u16string text(u" xmlns");
    if (!prefix.IsEmpty())
    {
        text += u':';
        text += prefix.View();
    }
    text += u"=\"";
    // The uri is expected unescaped, because an "&" that already begins a reference would be
    // escaped again.
    if (uri)
        for (char16_t c : uri->View())
        {
            switch (c)
            {
            case u'&':
                text += u"&amp;";
                break;
            case u'<':
                text += u"&lt;";
                break;
            case u'"':
                text += u"&quot;";
                break;
            case u'\'':
                text += u"&apos;";
                break;
            default:
                text += c;
            }
        }
    text += u"\" ";
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

QoTextEdit ComputeXQueryEncodingEdit(const QoString& text, const QoString& encoding)
{
    // The first 99 characters, lower-cased in ASCII; positions hold for the text as well.
    std::u16string copy(text.View().substr(0, 99));
    for (char16_t& c : copy)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    const std::u16string quoted = u"\"" + std::u16string(encoding.View()) + u"\"";
    // Start and end are offsets in the text: equal ones insert, different ones replace the range
    // between them.
    auto make = [](long long start, long long end, const std::u16string& replacement) {
        return QoTextEdit{start, end,
                          QoString(replacement.c_str(), static_cast<long long>(replacement.size()))};
    };

    const size_t k = copy.find(u"xquery ");
    if (k == std::u16string::npos)
        return make(0, 0, u"xquery version \"1.0\" encoding " + quoted + u";" + LineEndOf(text));
    // k + 6 is the space behind "xquery", so the keyword is looked for only after it.
    const size_t h = k + 6 <= copy.size() ? copy.find(u"encoding", k + 6) : std::u16string::npos;
    if (h == std::u16string::npos)
    {
        // The encoding goes in front of the semicolon: for xquery version "1.0"; that is offset
        // 20.
        const size_t semicolon = copy.find(u';');
        const long long at =
            static_cast<long long>(semicolon == std::u16string::npos ? copy.size() : semicolon);
        return make(at, at, u" encoding " + quoted);
    }
    // Only what stands between the quotes is replaced, so their kind is kept. In xquery encoding
    // "a"; the keyword starts at 7 and the quotes are at 16 and 18, which gives the range 17 to
    // 18.
    for (size_t i = h + 8; i < copy.size(); ++i)
    {
        const char16_t c = copy[i];
        if (c == u' ')
            continue;
        if (c == u'"' || c == u'\'')
        {
            const size_t j = copy.find(c, i + 1);
            if (j != std::u16string::npos)
                return make(static_cast<long long>(i + 1), static_cast<long long>(j),
                            std::u16string(encoding.View()));
        }
        break;
    }
    // No complete quoted value follows the keyword, so one is inserted directly behind it, with
    // spaces to keep it apart from its neighbours.
    const long long after = static_cast<long long>(h + 8);
    return make(after, after, u" " + quoted + u" ");
}
