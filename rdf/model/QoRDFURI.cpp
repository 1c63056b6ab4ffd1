/*
 * Turns symbol text into resource identifiers and back, and resolves one identifier against
 * another. The two parsing functions do not pass a parse error on: whatever Parse left in the
 * identifier is the result, and IsRootedURI is the check to run on it afterwards. Null text is
 * parsed as an empty string.
 */
#include "rdf/model/QoRDFURI.h"

#include <string>

#include "Libs/qocore/QoUTF8.h"

QoResourceIdentifier MakeURIFromSymbol(const QoSymbol& text)
{
    QoResourceIdentifier identifier;
    identifier.Parse(text.c_str() ? text.c_str() : u"");
    return identifier;
}

namespace qordf_detail
{
bool KeptInLenientURI(unsigned char byte)
{
    if (byte < '!' || byte > '~')
        return false;
    // These printable characters are refused as they stand. The caller makes exceptions for '#'
    // and '%', which depend on position and so cannot be decided from one byte.
    switch (byte)
    {
    case '<':
    case '>':
    case '#':
    case '%':
    case '{':
    case '}':
    case '\\':
    case '^':
    case '`':
        return false;
    default:
        return true;
    }
}
} // namespace qordf_detail

int ParseURIFromSymbolLenient(QoResourceIdentifier& identifier, const QoSymbol& text)
{
    const char16_t* chars = text.c_str() ? text.c_str() : u"";
    // Only a bad character leads to escaping. After success or another error the identifier stays
    // as this first parse left it.
    if (identifier.Parse(chars) != QoURIErrorBadCharacter)
        return 0;
    static const char16_t hex[] = u"0123456789abcdef";
    auto isHex = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    std::u16string escaped;
    const std::string bytes = QoUTF8::Encode(std::u16string_view(chars));
    bool fragment = false;
    // For example, "a b#c#d" becomes "a%20b#c%23d", U+00E9 becomes "%c3%a9" from its two UTF-8
    // bytes, and "%4", too short for an escape, becomes "%254".
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // The first '#' still starts the fragment and an escape stays one: escaping them would make
        // a reference to a fragment, or an escaped character, name another resource.
        const bool kept = qordf_detail::KeptInLenientURI(byte) || (byte == '#' && !fragment) ||
                          (byte == '%' && i + 2 < bytes.size() && isHex(bytes[i + 1]) && isHex(bytes[i + 2]));
        // Updated only after kept is decided, otherwise the first '#' would be escaped too.
        fragment = fragment || byte == '#';
        if (kept)
            escaped += static_cast<char16_t>(byte);
        else
        {
            escaped += u'%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 15];
        }
    }
    identifier.Parse(escaped.c_str());
    return 0;
}

bool IsRootedURI(const QoResourceIdentifier& identifier)
{
    return !identifier.IsNull() && identifier.HasScheme() && identifier.HasRootedPath();
}

QoSymbol URIToText(const QoResourceIdentifier& identifier)
{
    if (identifier.IsNull())
        return QoSymbol();
    QoString text;
    identifier.ToString(text);
    return QoSymbol(text.c_str());
}

int ResolveURIText(QoResourceIdentifier& base, const QoResourceIdentifier& reference)
{
    QoString text;
    if (!reference.IsNull())
        reference.ToString(text);
    // Resolve gets a separate identifier parsed from the text, so base and reference may be the
    // same object. A null reference is resolved as empty text.
    QoResourceIdentifier fresh;
    fresh.Parse(text.c_str() ? text.c_str() : u"");
    return base.Resolve(fresh);
}
