#pragma once

// QoXSDatatype: one value of a built-in XML Schema simple type. A value is given a lexical text, says
// whether it is valid for its type, keeps the value in its own form, prints the canonical text,
// compares itself with another value and steps to the next value up or down. The values never
// change white space: callers apply the whiteSpace facet before they assign a text.
//
// Failures are results, never exceptions. Where a type can tell, a failed text reports a pointer to
// its first offending character through the optional errorPosition out parameter (a pointer into
// LexicalChars()); callers set it to null first and treat null or the terminator as no position.

#include <cstdint>
#include <string_view>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

// Compare answers one of these bits, so that callers can pass a set of them as a mask.
enum QoXSCompareResult : int
{
    QoXSIncomparable = 1,
    QoXSLess = 2,
    QoXSGreater = 4,
    QoXSEqual = 8,
};

// Type codes of the built-in types; 0 is no type.
enum QoXSTypeCode : int
{
    QoXSNoType = 0,
    QoXSAnyType = 1,
    QoXSAnySimpleType = 2,
    QoXSString = 3,
    QoXSBoolean = 4,
    QoXSDecimal = 5,
    QoXSFloat = 6,
    QoXSDouble = 7,
    QoXSDuration = 8,
    QoXSDateTime = 9,
    QoXSTime = 10,
    QoXSDate = 11,
    QoXSGYearMonth = 12,
    QoXSGYear = 13,
    QoXSGMonthDay = 14,
    QoXSGDay = 15,
    QoXSGMonth = 16,
    QoXSHexBinary = 17,
    QoXSBase64Binary = 18,
    QoXSAnyURI = 19,
    QoXSQName = 20,
    QoXSNOTATION = 21,
    QoXSNormalizedString = 22,
    QoXSToken = 23,
    QoXSLanguage = 24,
    QoXSNMTOKEN = 25,
    QoXSNMTOKENS = 26,
    QoXSName = 27,
    QoXSNCName = 28,
    QoXSID = 29,
    QoXSIDREF = 30,
    QoXSIDREFS = 31,
    QoXSENTITY = 32,
    QoXSENTITIES = 33,
    QoXSInteger = 34,
    QoXSNonPositiveInteger = 35,
    QoXSNegativeInteger = 36,
    QoXSLong = 37,
    QoXSInt = 38,
    QoXSShort = 39,
    QoXSByte = 40,
    QoXSNonNegativeInteger = 41,
    QoXSUnsignedLong = 42,
    QoXSUnsignedInt = 43,
    QoXSUnsignedShort = 44,
    QoXSUnsignedByte = 45,
    QoXSPositiveInteger = 46,
    QoXSCDATA = 47,
    QoXSEnumeration = 48,
};

class QoXSDatatype
{
public:
    QoXSDatatype() = default;
    QoXSDatatype(const QoXSDatatype& other) = default;
    QoXSDatatype& operator=(const QoXSDatatype&) = delete;
    virtual ~QoXSDatatype() = default;

    // A temporary value of this type takes the text; this object is not changed.
    virtual bool IsValidText(const char16_t* text) const = 0;
    virtual const QoSymbol& GetTypeName() const = 0;
    virtual const QoSymbol& GetTypeNamespace() const;
    // A new object owned by the caller.
    virtual QoXSDatatype* Clone() const = 0;
    virtual int Compare(const QoXSDatatype* other) const = 0;
    virtual int GetTypeCode() const = 0;
    virtual QoSymbol GetSampleText() const = 0;
    // -1: the type has no length.
    virtual int64_t GetLength() const;
    virtual void SetXMLVersion(int version);
    virtual int GetXMLVersion() const;
    virtual bool IsNumeric() const;
    // The canonical text; read it through CachedValueText.
    virtual QoSymbol GetValueText() const = 0;
    virtual bool Parse(const char16_t** errorPosition) = 0;
    virtual bool CheckValue(const char16_t** errorPosition) = 0;
    virtual void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask);

    // Stores the text, parses it and checks the value; returns the new valid flag.
    bool AssignLexical(const QoSymbol& text, const char16_t** errorPosition = nullptr);
    bool AssignLexicalText(const char16_t* text, const char16_t** errorPosition = nullptr);
    // Computed once per value; empty while the value is invalid.
    const QoSymbol& CachedValueText() const;
    // A value set directly or copied reports its value text from then on.
    const QoSymbol& GetLexicalText() const;
    const char16_t* LexicalChars() const { return lexicalText.c_str(); }
    void ClearLexical() { lexicalText = QoSymbol::GetEmpty(); }
    void ClearCachedValueText() { cachedValueText = QoSymbol::GetEmpty(); }
    void SetLexicalSymbol(const QoSymbol& text) { lexicalText = text; }
    void SetValid(bool v) { valid = v; }
    bool IsValid() const { return valid; }
    // IsValidText of the symbol's text; a class may answer without copying the text.
    virtual bool IsValidSymbolText(const QoSymbol& text) const { return IsValidText(text.c_str()); }
    // Only a valid value moves.
    void StepUp(const QoXSDatatype* limit, unsigned acceptMask);
    void StepDown(const QoXSDatatype* limit, unsigned acceptMask);

protected:
    // Whether a fresh value, deleted here, takes the text.
    static bool TakesText(QoXSDatatype* fresh, const char16_t* text)
    {
        const bool ok = fresh->AssignLexicalText(text);
        delete fresh;
        return ok;
    }
    // Reports pos, a pointer into the lexical text, when the caller asked for a position.
    static bool FailAt(const char16_t** errorPosition, const char16_t* pos)
    {
        if (errorPosition)
            *errorPosition = pos;
        return false;
    }
    bool FailAtIndex(const char16_t** errorPosition, size_t index) const
    {
        return FailAt(errorPosition, LexicalChars() + index);
    }

private:
    bool valid = false;
    mutable QoSymbol lexicalText;
    mutable QoSymbol cachedValueText;
};

bool IsDerivedFromBuiltinType(int code, int baseCode);
int GetPrimitiveBuiltinType(int code);
int CommonBuiltinBaseType(int a, int b);
bool IsTokenizedBuiltinType(int code);
int GetBuiltinTypeCode(const QoString& name);
QoString GetBuiltinTypeName(int code);
// The code (1 to 46) of one of the 46 built-in type names of XML Schema, anyType and anySimpleType
// among them; 0 for any other text (no alias is taken).
int FindBuiltInTypeCode(const char16_t* name);
int FindBuiltInTypeCode(std::u16string_view name);
// Both factories return an object that the caller owns, or null for no built-in type.
QoXSDatatype* CreateDatatypeByCode(int code);
QoXSDatatype* CreateDatatypeByName(const QoSymbol& name, const QoSymbol& text, int xmlVersion);

// Shared helpers of the value classes.
namespace QoXSDatatypeText
{
// The static type-name symbol of a code from 3 to 46.
const QoSymbol& TypeNameSymbol(int code);
// A string symbol of ASCII characters (null for an empty text).
QoSymbol FromAscii(const char* text, size_t length);
QoSymbol FromAscii(const char* text);
// Length of a zero-terminated text (0 for null).
size_t Length(const char16_t* text);
} // namespace QoXSDatatypeText
