#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeBinary.h"

#include <typeinfo>

#include "Libs/qocore/QoStringText.h"

namespace
{
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool IsBase64Space(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// iswspace over the characters a text can hold here: the C locale's white space.
bool IsWideSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QoXSOctets OctetsOf(const char* text)
{
    QoXSOctets out;
    for (; *text; ++text)
        out += static_cast<unsigned char>(*text);
    return out;
}
} // namespace

int QoXSDatatypeBinaryBase::Compare(const QoXSDatatype* other) const
{
    if (other == nullptr || typeid(*other) != typeid(*this))
        return QoXSIncomparable;
    const int c = octets.compare(static_cast<const QoXSDatatypeBinaryBase*>(other)->octets);
    return c == 0 ? QoXSEqual : c < 0 ? QoXSLess : QoXSGreater;
}

QoSymbol QoXSDatatypeBinaryBase::GetSampleText() const
{
    QoXSDatatypeBinaryBase* probe = NewOfSameType();
    probe->SetOctets(GetSampleValue(), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

bool QoXSDatatypeBinaryBase::SetOctets(const QoXSOctets& value, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    octets = value;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

// --- base64Binary --------------------------------------------------------------------------------------

bool QoXSDatatype_base64Binary::IsValidText(const char16_t* text) const
{
    return QoXSDatatype_base64Binary(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_base64Binary::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSBase64Binary);
}

bool QoXSDatatype_base64Binary::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    const size_t length = GetLexicalText().GetCount();
    octets.clear();
    octets.reserve(length * 3 / 4);
    size_t i = 0;
    int q = 0;         // characters still expected in the current group of four
    unsigned bits = 0; // the undecoded bits of the group
    unsigned lastValue = 0;
    for (; i < length && text[i] != u'='; ++i)
    {
        if (IsBase64Space(text[i]))
            continue;
        const int v = Base64Value(text[i]);
        if (v < 0)
            return FailAtIndex(errorPosition, i);
        lastValue = static_cast<unsigned>(v);
        if (q == 0)
        {
            bits = lastValue;
            q = 3;
            continue;
        }
        // Each later character completes one octet from the bits held and its own.
        const int held = 2 * q; // bits held from the characters before
        octets += static_cast<unsigned char>(((bits << (8 - held)) | (lastValue >> (held - 2))) & 0xFF);
        bits = lastValue & ((1u << (held - 2)) - 1);
        --q;
    }
    if (q == 3 || (q == 2 && (lastValue & 0xF) != 0) || (q == 1 && (lastValue & 0x3) != 0))
        return FailAtIndex(errorPosition, i);
    for (; i < length; ++i)
    {
        if (IsBase64Space(text[i]))
            continue;
        if (text[i] != u'=' || q == 0)
            return FailAtIndex(errorPosition, i);
        --q;
    }
    if (q != 0)
        return FailAtIndex(errorPosition, length);
    return true;
}

QoSymbol QoXSDatatype_base64Binary::GetValueText() const
{
    std::string out;
    out.reserve((octets.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= octets.size(); i += 3)
    {
        const unsigned v = (octets[i] << 16) | (octets[i + 1] << 8) | octets[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    if (octets.size() - i == 1)
    {
        out += kBase64Alphabet[octets[i] >> 2];
        out += kBase64Alphabet[(octets[i] & 3) << 4];
        out += "==";
    }
    else if (octets.size() - i == 2)
    {
        const unsigned v = (octets[i] << 8) | octets[i + 1];
        out += kBase64Alphabet[v >> 10];
        out += kBase64Alphabet[(v >> 4) & 63];
        out += kBase64Alphabet[(v & 15) << 2];
        out += '=';
    }
    return QoXSDatatypeText::FromAscii(out.data(), out.size());
}

QoXSOctets QoXSDatatype_base64Binary::GetSampleValue() const
{
    return OctetsOf("R0lGODlhcgGSALMAAAQCAEMmCZtuMFQxDS8b");
}

// --- hexBinary -----------------------------------------------------------------------------------------

bool QoXSDatatype_hexBinary::IsValidText(const char16_t* text) const
{
    return QoXSDatatype_hexBinary(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_hexBinary::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSHexBinary);
}

bool QoXSDatatype_hexBinary::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    const size_t length = GetLexicalText().GetCount();
    octets.clear();
    octets.reserve(length / 2);
    size_t i = 0;
    for (; i + 2 <= length; i += 2)
    {
        if (IsWideSpace(text[i]))
            break;
        const int high = QoStringText::HexDigitValue(text[i]), low = QoStringText::HexDigitValue(text[i + 1]);
        if (high < 0)
            return FailAtIndex(errorPosition, i);
        if (low < 0)
            return FailAtIndex(errorPosition, i + 1);
        octets += static_cast<unsigned char>(high * 16 + low);
    }
    if (i != length)
        return FailAtIndex(errorPosition, i);
    return true;
}

QoSymbol QoXSDatatype_hexBinary::GetValueText() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(octets.size() * 2);
    for (unsigned char c : octets)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return QoXSDatatypeText::FromAscii(out.data(), out.size());
}

QoXSOctets QoXSDatatype_hexBinary::GetSampleValue() const
{
    return OctetsOf("A9FD64E12C");
}
