/*
 * Answers the XML 1.0 character and token questions from the shared flag table, without any state
 * of its own. The token tests walk the text unit by unit, ask AtTokenEnd before reading each
 * further unit, and leave through Refuse, which records the failing position and supplies the
 * false answer.
 */
#include "Libs/qocore/QoXMLCharsAndTokens.h"

#include "Libs/qocore/QoXMLCharTable.h"

namespace
{
bool Refuse(const char16_t* at, const char16_t** stop)
{
    if (stop)
        *stop = at;
    return false;
}

// Whether the walk has used up the length or reached the terminating zero.
bool AtTokenEnd(const char16_t* text, const char16_t* p, long long length)
{
    // The length is compared first, so a text of 3 units with length 3 is never read at index 3
    // and needs no terminator.
    return (length >= 0 && p - text >= length) || *p == 0;
}

// Name and NCName: the first unit must start a name, the rest be name characters.
bool IsNameToken(const char16_t* text, long long length, const char16_t** stop, bool noColon)
{
    if (text == nullptr || length == 0 || *text == 0)
        return Refuse(text, stop);
    // The table counts ':' as a name character, so the NCName rule has to exclude it here and in
    // the loop: "a:b" is a Name, but as an NCName it stops at index 1.
    if (!(QoXMLCharFlags(*text) & QoXMLFlagNameStart) || (noColon && *text == u':'))
        return Refuse(text, stop);
    for (const char16_t* p = text + 1;; ++p)
    {
        if (AtTokenEnd(text, p, length))
            return true;
        if (!(QoXMLCharFlags(*p) & QoXMLFlagNameChar) || (noColon && *p == u':'))
            return Refuse(p, stop);
    }
}
} // namespace

QoXMLCharsAndTokens_1_0* QoXMLCharsAndTokens_1_0::GetInstance()
{
    static QoXMLCharsAndTokens_1_0 instance;
    return &instance;
}

bool QoXMLCharsAndTokens_1_0::AllWhitespace(const char16_t* text, long long length,
                                            const char16_t** firstOther) const
{
    if (text == nullptr)
        return true;
    if (length < 0)
    {
        length = 0;
        while (text[length] != 0)
            ++length;
    }
    // A zero unit inside a given length is tested like any other and refused, whereas the token
    // tests end there.
    for (long long i = 0; i < length; ++i)
    {
        if (!IsWhitespace(text[i]))
            return Refuse(text + i, firstOther);
    }
    return true;
}

bool QoXMLCharsAndTokens_1_0::IsWhitespace(char16_t ch) const
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

const char16_t* QoXMLCharsAndTokens_1_0::GetWhitespaceChars() const
{
    return u" \t\r\n";
}

bool QoXMLCharsAndTokens_1_0::IsNameStartChar(char16_t ch) const
{
    return (QoXMLCharFlags(ch) & QoXMLFlagNameStart) != 0;
}

bool QoXMLCharsAndTokens_1_0::IsNameChar(char16_t ch) const
{
    return (QoXMLCharFlags(ch) & QoXMLFlagNameChar) != 0;
}

bool QoXMLCharsAndTokens_1_0::IsName(const char16_t* text, long long length, const char16_t** stop) const
{
    return IsNameToken(text, length, stop, false);
}

bool QoXMLCharsAndTokens_1_0::IsNCName(const char16_t* text, long long length, const char16_t** stop) const
{
    return IsNameToken(text, length, stop, true);
}

bool QoXMLCharsAndTokens_1_0::IsNmtoken(const char16_t* text, long long length, const char16_t** stop) const
{
    if (text == nullptr || length == 0 || *text == 0)
        return Refuse(text, stop);
    // Starts at the first unit because an Nmtoken has no special start rule: "-1" passes here but
    // is no Name.
    for (const char16_t* p = text;; ++p)
    {
        if (AtTokenEnd(text, p, length))
            return true;
        if (!(QoXMLCharFlags(*p) & QoXMLFlagNameChar))
            return Refuse(p, stop);
    }
}

bool QoXMLCharsAndTokens_1_0::IsPubidChar(char16_t ch) const
{
    return (QoXMLCharFlags(ch) & QoXMLFlagPubidChar) != 0;
}

bool QoXMLCharsAndTokens_1_0::IsXMLChar(uint32_t codePoint) const
{
    // Below 0x20 just tab, line feed and carriage return pass. The ranges after that leave out the
    // surrogates 0xD800 to 0xDFFF, 0xFFFE, 0xFFFF and everything above 0x10FFFF.
    if (codePoint < 0x20)
        return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD;
    return codePoint <= 0xD7FF || (codePoint >= 0xE000 && codePoint <= 0xFFFD) ||
           (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}
