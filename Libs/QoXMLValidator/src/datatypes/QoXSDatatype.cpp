#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace
{
struct QoXSBuiltinType
{
    const char16_t* name;
    int base;
};

// Indexed by type code; the base is the next code up the derivation chain (0 ends it).
const QoXSBuiltinType kBuiltinTypes[] = {
    {u"", 0},
    {u"anyType", 0},
    {u"anySimpleType", 1},
    {u"string", 2},
    {u"boolean", 2},
    {u"decimal", 2},
    {u"float", 2},
    {u"double", 2},
    {u"duration", 2},
    {u"dateTime", 2},
    {u"time", 2},
    {u"date", 2},
    {u"gYearMonth", 2},
    {u"gYear", 2},
    {u"gMonthDay", 2},
    {u"gDay", 2},
    {u"gMonth", 2},
    {u"hexBinary", 2},
    {u"base64Binary", 2},
    {u"anyURI", 2},
    {u"QName", 2},
    {u"NOTATION", 2},
    {u"normalizedString", 3},
    {u"token", 22},
    {u"language", 23},
    {u"NMTOKEN", 23},
    {u"NMTOKENS", 25},
    {u"Name", 23},
    {u"NCName", 27},
    {u"ID", 28},
    {u"IDREF", 28},
    {u"IDREFS", 30},
    {u"ENTITY", 28},
    {u"ENTITIES", 32},
    {u"integer", 5},
    {u"nonPositiveInteger", 34},
    {u"negativeInteger", 35},
    {u"long", 34},
    {u"int", 37},
    {u"short", 38},
    {u"byte", 39},
    {u"nonNegativeInteger", 34},
    {u"unsignedLong", 41},
    {u"unsignedInt", 42},
    {u"unsignedShort", 43},
    {u"unsignedByte", 44},
    {u"positiveInteger", 41},
    {u"CDATA", 0},
    {u"Enumeration", 0},
};
constexpr int kLastDerivedCode = 46;
constexpr int kLastNamedCode = 48;

bool SameText(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}
} // namespace

const QoSymbol& QoXSDatatype::GetTypeNamespace() const
{
    static const QoSymbol ns(u"http://www.w3.org/2001/XMLSchema");
    return ns;
}

int64_t QoXSDatatype::GetLength() const
{
    return -1;
}

void QoXSDatatype::SetXMLVersion(int) {}

int QoXSDatatype::GetXMLVersion() const
{
    return 0;
}

bool QoXSDatatype::IsNumeric() const
{
    return false;
}

void QoXSDatatype::StepValue(bool, const QoXSDatatype*, unsigned) {}

bool QoXSDatatype::AssignLexical(const QoSymbol& text, const char16_t** errorPosition)
{
    valid = false;
    lexicalText = text;
    cachedValueText = QoSymbol::GetEmpty();
    valid = Parse(errorPosition);
    if (valid)
        valid = CheckValue(errorPosition);
    return valid;
}

bool QoXSDatatype::AssignLexicalText(const char16_t* text, const char16_t** errorPosition)
{
    return AssignLexical(QoSymbol(text), errorPosition);
}

const QoSymbol& QoXSDatatype::CachedValueText() const
{
    if (valid && cachedValueText.IsNull())
        cachedValueText = GetValueText();
    return valid ? cachedValueText : QoSymbol::GetEmpty();
}

const QoSymbol& QoXSDatatype::GetLexicalText() const
{
    if (lexicalText.IsNull())
        lexicalText = CachedValueText();
    return lexicalText;
}

void QoXSDatatype::StepUp(const QoXSDatatype* limit, unsigned acceptMask)
{
    if (valid)
        StepValue(true, limit, acceptMask);
}

void QoXSDatatype::StepDown(const QoXSDatatype* limit, unsigned acceptMask)
{
    if (valid)
        StepValue(false, limit, acceptMask);
}

bool IsDerivedFromBuiltinType(int code, int baseCode)
{
    if (code == 0)
        return baseCode == 0;
    for (;;)
    {
        if (code == baseCode)
            return true;
        if (code < 1 || code > kLastDerivedCode)
            return baseCode == 0;
        code = kBuiltinTypes[code].base;
    }
}

int GetPrimitiveBuiltinType(int code)
{
    if (code < 3 || code > kLastDerivedCode)
        return code;
    while (kBuiltinTypes[code].base != QoXSAnySimpleType)
        code = kBuiltinTypes[code].base;
    return code;
}

int CommonBuiltinBaseType(int a, int b)
{
    if (IsDerivedFromBuiltinType(a, b))
        return b;
    if (IsDerivedFromBuiltinType(b, a))
        return a;
    const int p = GetPrimitiveBuiltinType(a);
    return p == GetPrimitiveBuiltinType(b) ? p : 0;
}

bool IsTokenizedBuiltinType(int code)
{
    return code >= QoXSNMTOKEN && code <= QoXSENTITIES && code != QoXSLanguage && code != QoXSName &&
           code != QoXSNCName;
}

int GetBuiltinTypeCode(const QoString& name)
{
    // The names of XML Schema by their table, the two of this program's own one by one.
    if (const int code = FindBuiltInTypeCode(name.c_str()))
        return code;
    for (int code = kLastDerivedCode + 1; code <= kLastNamedCode; ++code)
        if (SameText(name.c_str(), kBuiltinTypes[code].name))
            return code;
    if (SameText(name.c_str(), u"NotationType"))
        return QoXSNOTATION;
    return 0;
}

int FindBuiltInTypeCode(std::u16string_view name)
{
    static const std::unordered_map<std::u16string_view, int> codes = []
    {
        std::unordered_map<std::u16string_view, int> made;
        for (int code = 1; code <= kLastDerivedCode; ++code)
            made.emplace(kBuiltinTypes[code].name, code);
        return made;
    }();
    const auto found = codes.find(name);
    return found == codes.end() ? 0 : found->second;
}

int FindBuiltInTypeCode(const char16_t* name)
{
    return name == nullptr ? 0 : FindBuiltInTypeCode(std::u16string_view(name));
}

QoString GetBuiltinTypeName(int code)
{
    if (code < 1 || code > kLastNamedCode)
        return QoString();
    return QoString(kBuiltinTypes[code].name);
}

namespace QoXSDatatypeText
{
const QoSymbol& TypeNameSymbol(int code)
{
    static const struct Names
    {
        QoSymbol symbols[kLastDerivedCode + 1];
        Names()
        {
            for (int c = 3; c <= kLastDerivedCode; ++c)
                symbols[c] = QoSymbol(kBuiltinTypes[c].name);
        }
    } names;
    return code >= 3 && code <= kLastDerivedCode ? names.symbols[code] : QoSymbol::GetEmpty();
}

QoSymbol FromAscii(const char* text, size_t length)
{
    QoSymbol out;
    if (length == 0)
        return out;
    char16_t* chars = out.AllocateChars(length);
    for (size_t i = 0; i < length; ++i)
        chars[i] = static_cast<unsigned char>(text[i]);
    return out;
}

QoSymbol FromAscii(const char* text)
{
    return FromAscii(text, std::strlen(text));
}

size_t Length(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}
} // namespace QoXSDatatypeText
