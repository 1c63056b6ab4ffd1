#pragma once

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXSDatatype_boolean : public QoXSDatatype
{
public:
    QoXSDatatype_boolean() = default;
    explicit QoXSDatatype_boolean(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_boolean(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSBoolean; }
    QoSymbol GetSampleText() const override;
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return IsValid(); }
    virtual bool GetSampleValue() const { return true; }

    bool GetValue() const { return value; }

private:
    bool value = false;
};

// Exactly '0', 'false', '1' or 'true'; on failure position tells how far the text matched.
bool ParseBooleanText(const char16_t* text, size_t& position, bool& value);
