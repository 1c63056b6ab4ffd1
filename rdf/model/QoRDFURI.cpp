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
    if (identifier.Parse(chars) != QoURIErrorBadCharacter)
        return 0;
    static const char16_t hex[] = u"0123456789abcdef";
    std::u16string escaped;
    for (const char c : QoUTF8::Encode(std::u16string_view(chars)))
    {
        const auto byte = static_cast<unsigned char>(c);
        if (qordf_detail::KeptInLenientURI(byte))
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
    QoResourceIdentifier fresh;
    fresh.Parse(text.c_str() ? text.c_str() : u"");
    return base.Resolve(fresh);
}
