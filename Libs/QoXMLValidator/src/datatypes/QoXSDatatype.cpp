/*
 * Holds the base behaviour of a datatype value and the table of built-in types that the free
 * functions consult. AssignLexical stores a text and has Parse and then CheckValue judge it; the
 * text getters and the step methods depend on the valid flag it leaves. Type codes index
 * kBuiltinTypes, whose base links answer questions of derivation. Names are turned into codes
 * through an index by length made on first use, and code 0 stands for no type.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
struct QoXSBuiltinType
{
    const char16_t* name;
    int base;
};

// Indexed by type code; the base is the next code up the derivation chain (0 ends it).
constexpr QoXSBuiltinType kBuiltinTypes[] = {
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
// Codes up to here have a derivation chain and are found by FindBuiltInTypeCode. The two after it,
// CDATA and Enumeration, have a name but no chain.
constexpr int kLastDerivedCode = 46;
constexpr int kLastNamedCode = 48;

// Stops at the first difference or at the end of a, so the final comparison is true only when both
// texts end together. Neither pointer may be null.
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

// Does nothing here, so StepUp and StepDown leave a value alone unless a type supplies its own
// step.
void QoXSDatatype::StepValue(bool, const QoXSDatatype*, unsigned) {}

// The text is stored before Parse, which is not handed it as an argument, and the cached value
// text is dropped so that it cannot outlive the old value. valid stays false until Parse succeeds,
// and CheckValue runs only on a parsed value. After a failure the rejected text remains as the
// lexical text.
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

// Made on the first request and kept until the next assignment, so a const call may write the
// cache. An invalid value gives the empty symbol without asking GetValueText.
const QoSymbol& QoXSDatatype::CachedValueText() const
{
    if (valid && cachedValueText.IsNull())
        cachedValueText = GetValueText();
    return valid ? cachedValueText : QoSymbol::GetEmpty();
}

// Without an assigned text the value's own text takes its place and is kept.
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

// Walks the base links until baseCode is met. From int (38) the walk goes 37, 34, 5, so it derives
// from decimal; for string it runs down to 0 and fails. A type counts as derived from itself and
// from 0. In the table each base is lower than its own code, which ends the loop.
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

// Climbs until the base is anySimpleType: unsignedByte (45) passes 44, 43, 42, 41 and 34 to reach
// decimal (5). Codes below 3 or above the last derived one come back unchanged, as their chains
// never meet that base.
int GetPrimitiveBuiltinType(int code)
{
    if (code < 3 || code > kLastDerivedCode)
        return code;
    while (kBuiltinTypes[code].base != QoXSAnySimpleType)
        code = kBuiltinTypes[code].base;
    return code;
}

// If one type derives from the other, the ancestor is the answer. Otherwise it is the shared
// primitive type, not the nearest common ancestor: byte and unsignedByte give decimal, though both
// derive from integer. Different primitives give 0.
int CommonBuiltinBaseType(int a, int b)
{
    if (IsDerivedFromBuiltinType(a, b))
        return b;
    if (IsDerivedFromBuiltinType(b, a))
        return a;
    const int p = GetPrimitiveBuiltinType(a);
    return p == GetPrimitiveBuiltinType(b) ? p : 0;
}

// Within the range this leaves NMTOKEN, NMTOKENS, ID, IDREF, IDREFS, ENTITY and ENTITIES.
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
    // A second name for NOTATION. GetBuiltinTypeName does not give it back, so this name does not
    // survive a round trip.
    if (SameText(name.c_str(), u"NotationType"))
        return QoXSNOTATION;
    return 0;
}

namespace
{
// The codes of the named types of XML Schema (1 to 46) by the length of their names, in code order
// within a length: a look-up compares a name with the few of its length, first unit first, instead
// of hashing it (the readers ask for every simple type's name, the built-in ones' at each start).
constexpr size_t kLongestName = 18;
// Evaluated at compile time: a longer name added to the table stops the build instead of indexing
// past the count array. The longest now are nonPositiveInteger and nonNegativeInteger with 18
// letters.
constexpr bool NoNameLongerThan(size_t longest)
{
    for (int code = 1; code <= kLastDerivedCode; ++code)
        if (std::char_traits<char16_t>::length(kBuiltinTypes[code].name) > longest)
            return false;
    return true;
}
static_assert(NoNameLongerThan(kLongestName));

// The codes for a length L lie in codes from start[L] up to, but not including, start[L + 1]. The
// extra entry of start gives the longest length an end as well.
struct NamesByLength
{
    uint8_t start[kLongestName + 2] = {};
    uint8_t codes[kLastDerivedCode] = {};
};

// A counting sort: count the names per length, sum the counts into starting places, then put the
// codes in place. ID and int are the sole names of 2 and 3 letters, so the six names of 4 letters
// begin at place 2 and end before start[5], which is 8.
const NamesByLength& BuiltInNamesByLength()
{
    static const NamesByLength table = []
    {
        NamesByLength made;
        size_t count[kLongestName + 1] = {};
        for (int code = 1; code <= kLastDerivedCode; ++code)
            ++count[std::char_traits<char16_t>::length(kBuiltinTypes[code].name)];
        for (size_t length = 1; length <= kLongestName + 1; ++length)
            made.start[length] = static_cast<uint8_t>(made.start[length - 1] + count[length - 1]);
        size_t next[kLongestName + 1] = {};
        for (int code = 1; code <= kLastDerivedCode; ++code)
        {
            const size_t length = std::char_traits<char16_t>::length(kBuiltinTypes[code].name);
            made.codes[made.start[length] + next[length]++] = static_cast<uint8_t>(code);
        }
        return made;
    }();
    return table;
}
} // namespace

// The view needs no terminator, since the candidates have the same length and just that many units
// are compared. The comparison is case-sensitive.
int FindBuiltInTypeCode(std::u16string_view name)
{
    const size_t length = name.size();
    if (length == 0 || length > kLongestName)
        return 0;
    const NamesByLength& table = BuiltInNamesByLength();
    for (size_t i = table.start[length]; i < table.start[length + 1]; ++i)
    {
        const int code = table.codes[i];
        const char16_t* candidate = kBuiltinTypes[code].name;
        if (candidate[0] == name[0] && std::memcmp(candidate, name.data(), length * sizeof(char16_t)) == 0)
            return code;
    }
    return 0;
}

int FindBuiltInTypeCode(const char16_t* name)
{
    if (name == nullptr)
        return 0;
    // No name of the table is longer: a longer text is none of them, whatever its length.
    size_t length = 0;
    // Counting stops at 19, one past the longest name, which the other overload refuses. A long
    // text is therefore never read to its end.
    while (length <= kLongestName && name[length] != 0)
        ++length;
    return FindBuiltInTypeCode(std::u16string_view(name, length));
}

QoString GetBuiltinTypeName(int code)
{
    if (code < 1 || code > kLastNamedCode)
        return QoString();
    return QoString(kBuiltinTypes[code].name);
}

namespace QoXSDatatypeText
{
// Codes outside 3 to 46 give the empty symbol, including anyType and anySimpleType. The references
// point into a static table and stay valid.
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
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < length; ++i)
        chars[i] = static_cast<unsigned char>(text[i]);
    return out;
}

QoSymbol FromAscii(const char* text)
{
    return FromAscii(text, std::strlen(text));
}

// A null pointer counts as length 0.
size_t Length(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}
} // namespace QoXSDatatypeText
