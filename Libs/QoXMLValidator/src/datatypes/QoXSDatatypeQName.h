#pragma once

// QName and NOTATION values: prefix, local name and namespace name. The datatype splits and checks
// names but never resolves a prefix; the namespace name is whatever the caller puts in the parts.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

struct QoXSQNameParts
{
    QoSymbol prefix;
    QoSymbol localName;
    QoSymbol namespaceName;
};

class QoXSDatatype_QName : public QoXSDatatype
{
public:
    QoXSDatatype_QName() = default;
    QoXSDatatype_QName(const char16_t* text, int xmlVersion);
    QoXSDatatype_QName(const QoSymbol& text, int xmlVersion);
    // Keeps the other's lexical text, or its value text when it had none.
    QoXSDatatype_QName(const QoXSDatatype_QName& other, int xmlVersion);
    QoXSDatatype_QName(const QoXSQNameParts& parts, int xmlVersion);

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override;
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override;
    QoSymbol GetSampleText() const override;
    int64_t GetLength() const override;
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t** errorPosition) override;

    virtual QoXSQNameParts GetSampleValue() const;

    bool SetParts(const QoXSQNameParts& newParts, bool clearLexical);
    void SetPartsUnchecked(const QoXSQNameParts& newParts);
    const QoXSQNameParts& GetParts() const { return parts; }

private:
    QoXSQNameParts parts;
    int xmlVersion = 0;
};

class QoXSDatatype_NOTATION : public QoXSDatatype_QName
{
public:
    QoXSDatatype_NOTATION() = default;
    explicit QoXSDatatype_NOTATION(const QoSymbol& text) : QoXSDatatype_QName(text, 0) {}
    QoXSDatatype_NOTATION(const QoXSDatatype_QName& other, int xmlVersion)
        : QoXSDatatype_QName(other, xmlVersion)
    {
    }

    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override;
    int GetTypeCode() const override;
    QoSymbol GetSampleText() const override;
    QoXSQNameParts GetSampleValue() const override;
};

// Splits at the first ':'; errorIndex comes in as 0 and is an index into the whole text on failure.
bool SplitQName(const char16_t* text, size_t& errorIndex, QoXSQNameParts& out);
