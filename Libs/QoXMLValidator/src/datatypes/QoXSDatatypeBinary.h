#pragma once

// base64Binary and hexBinary: the decoded octets, compared byte by byte.

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

using QoXSOctets = std::basic_string<unsigned char>;

class QoXSDatatypeBinaryBase : public QoXSDatatype
{
public:
    int Compare(const QoXSDatatype* other) const override;
    int64_t GetLength() const override { return static_cast<int64_t>(octets.size()); }
    bool CheckValue(const char16_t**) override { return true; }
    QoSymbol GetSampleText() const override;
    virtual QoXSOctets GetSampleValue() const = 0;

    bool SetOctets(const QoXSOctets& value, bool clearLexical);
    const QoXSOctets& GetOctets() const { return octets; }

protected:
    virtual QoXSDatatypeBinaryBase* NewOfSameType() const = 0;
    QoXSOctets octets;
};

class QoXSDatatype_base64Binary : public QoXSDatatypeBinaryBase
{
public:
    QoXSDatatype_base64Binary() = default;
    explicit QoXSDatatype_base64Binary(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_base64Binary(*this); }
    int GetTypeCode() const override { return QoXSBase64Binary; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    QoXSOctets GetSampleValue() const override;

protected:
    QoXSDatatypeBinaryBase* NewOfSameType() const override { return new QoXSDatatype_base64Binary(); }
};

class QoXSDatatype_hexBinary : public QoXSDatatypeBinaryBase
{
public:
    QoXSDatatype_hexBinary() = default;
    explicit QoXSDatatype_hexBinary(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_hexBinary(*this); }
    int GetTypeCode() const override { return QoXSHexBinary; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    QoXSOctets GetSampleValue() const override;

protected:
    QoXSDatatypeBinaryBase* NewOfSameType() const override { return new QoXSDatatype_hexBinary(); }
};
