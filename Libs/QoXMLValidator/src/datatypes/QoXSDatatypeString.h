#pragma once

// The string family: string, normalizedString, token, language, NMTOKEN(S), Name, NCName, ID,
// IDREF(S), ENTITY, ENTITIES and anyURI. The value is the accepted lexical text itself; the types
// differ in which texts they accept. A character above U+FFFF (a surrogate pair) is one character
// everywhere here: it passes the character tests and counts once in GetLength.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXMLCharsAndTokens;

class QoXSDatatype_string : public QoXSDatatype
{
public:
    QoXSDatatype_string() = default;
    QoXSDatatype_string(const QoSymbol& text, int xmlVersion);
    // The copy takes value and version; its lexical and cached value texts stay empty.
    QoXSDatatype_string(const QoXSDatatype_string& other);

    bool IsValidText(const char16_t* text) const override;
    // A value on the stack takes the symbol itself: nothing is allocated or copied.
    bool IsValidSymbolText(const QoSymbol& text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override;
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override;
    QoSymbol GetSampleText() const override;
    int64_t GetLength() const override;
    void SetXMLVersion(int version) override { xmlVersion = version; }
    int GetXMLVersion() const override { return xmlVersion; }
    QoSymbol GetValueText() const override { return value; }
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;

    virtual QoSymbol GetSampleValue() const;
    bool AssignText(const char16_t* text, int version);
    bool AssignSymbol(const QoSymbol& text, int version);

    bool SetValue(const QoSymbol& newValue, bool clearLexical);
    const QoSymbol& GetValue() const { return value; }

protected:
    // A new value of the same class, version 0.
    virtual QoXSDatatype_string* NewOfSameType() const { return new QoXSDatatype_string(); }
    const QoXMLCharsAndTokens& Chars() const;
    // Whether this fresh value takes the symbol's text as a fresh value of IsValidText takes it.
    bool TakesSymbol(const QoSymbol& text);
    // Whether the text is known valid without a value made to read it; false says nothing. The
    // types whose lexical space is the NCNames' say so for plain ASCII names.
    static bool TakesPlainName(const QoSymbol&) { return false; }

private:
    QoSymbol value;
    int xmlVersion = 0;
};

// The boilerplate every member of the family repeats: constructors, code, name, clone and sample.
#define QOXS_STRING_FAMILY_MEMBERS(Class, Base)                                                              \
public:                                                                                                      \
    Class() = default;                                                                                       \
    Class(const QoSymbol& text, int xmlVersion)                                                              \
    {                                                                                                        \
        AssignSymbol(text, xmlVersion);                                                                      \
    }                                                                                                        \
    Class(const Class& other) = default;                                                                     \
    const QoSymbol& GetTypeName() const override;                                                            \
    QoXSDatatype* Clone() const override                                                                     \
    {                                                                                                        \
        return new Class(*this);                                                                             \
    }                                                                                                        \
    bool IsValidSymbolText(const QoSymbol& text) const override                                              \
    {                                                                                                        \
        if (Class::TakesPlainName(text))                                                                     \
            return true;                                                                                     \
        Class probe;                                                                                         \
        return probe.TakesSymbol(text);                                                                      \
    }                                                                                                        \
    int GetTypeCode() const override;                                                                        \
    QoSymbol GetSampleValue() const override;                                                                \
                                                                                                             \
protected:                                                                                                   \
    QoXSDatatype_string* NewOfSameType() const override                                                      \
    {                                                                                                        \
        return new Class();                                                                                  \
    }                                                                                                        \
                                                                                                             \
public:

class QoXSDatatype_normalizedString : public QoXSDatatype_string
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_normalizedString, QoXSDatatype_string)
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_token : public QoXSDatatype_normalizedString
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_token, QoXSDatatype_normalizedString)
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_language : public QoXSDatatype_token
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_language, QoXSDatatype_token)
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_NMTOKEN : public QoXSDatatype_token
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_NMTOKEN, QoXSDatatype_token)
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_NMTOKENS : public QoXSDatatype_NMTOKEN
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_NMTOKENS, QoXSDatatype_NMTOKEN)
    bool Parse(const char16_t** errorPosition) override;
    // A list is as long as its items are many.
    int64_t GetLength() const override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_Name : public QoXSDatatype_string
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_Name, QoXSDatatype_string)
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_NCName : public QoXSDatatype_Name
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_NCName, QoXSDatatype_Name)
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;

    // A plain ASCII name is an NCName, and so an ID, an IDREF and an ENTITY, under every XML version.
    static bool TakesPlainName(const QoSymbol& text)
    {
        const char16_t* chars = text.c_str();
        return chars != nullptr && IsPlainASCII(chars, std::char_traits<char16_t>::length(chars));
    }
    // Whether the length units at text are a name of ASCII letters, digits, '_', '-' and '.' that
    // starts with a letter or '_': an NCName under every XML version, known without the datatype.
    // False says nothing: other names are for the datatype to judge.
    static bool IsPlainASCII(const char16_t* text, size_t length)
    {
        if (length == 0 || (!((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z') && text[0] != u'_'))
            return false;
        for (size_t i = 1; i < length; ++i)
        {
            const char16_t c = text[i];
            if (!(((c | 0x20) >= u'a' && (c | 0x20) <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                  c == u'-' || c == u'.'))
                return false;
        }
        return true;
    }
};

class QoXSDatatype_ID : public QoXSDatatype_NCName
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_ID, QoXSDatatype_NCName)
};

class QoXSDatatype_IDREF : public QoXSDatatype_NCName
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_IDREF, QoXSDatatype_NCName)
};

class QoXSDatatype_IDREFS : public QoXSDatatype_IDREF
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_IDREFS, QoXSDatatype_IDREF)
    // A list's items are read by the list.
    static bool TakesPlainName(const QoSymbol&) { return false; }
    bool Parse(const char16_t** errorPosition) override;
    // A list is as long as its items are many.
    int64_t GetLength() const override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_ENTITY : public QoXSDatatype_NCName
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_ENTITY, QoXSDatatype_NCName)
};

class QoXSDatatype_ENTITIES : public QoXSDatatype_ENTITY
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_ENTITIES, QoXSDatatype_ENTITY)
    // A list's items are read by the list.
    static bool TakesPlainName(const QoSymbol&) { return false; }
    bool Parse(const char16_t** errorPosition) override;
    // A list is as long as its items are many.
    int64_t GetLength() const override;
    bool CheckValue(const char16_t** errorPosition) override;
};

class QoXSDatatype_anyURI : public QoXSDatatype_string
{
    QOXS_STRING_FAMILY_MEMBERS(QoXSDatatype_anyURI, QoXSDatatype_string)
    bool CheckValue(const char16_t** errorPosition) override;
};

// Name scans over the XML 1.0 classes. position is an index, in and out.
bool ScanName(const char16_t* text, size_t& position, int xmlVersion);
bool ScanNameInto(const char16_t* text, size_t& position, QoSymbol& out, int xmlVersion);
bool ScanNmtoken(const char16_t* text, size_t& position, int xmlVersion);
