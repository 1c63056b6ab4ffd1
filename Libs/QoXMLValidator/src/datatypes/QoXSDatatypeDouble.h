#pragma once

// double and float, both held as a double (float values are not rounded to single precision).
// Texts are read and printed through the "C" locale whatever the user's locale.

#include <optional>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXSDatatype_double : public QoXSDatatype
{
public:
    QoXSDatatype_double() = default;
    explicit QoXSDatatype_double(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override;
    // NaN equals only NaN and is incomparable with every other value.
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSDouble; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return IsValid(); }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual double GetSampleValue() const { return 3.14159265358979; }

    bool SetNumber(double value, bool nan, bool clearLexical);
    double GetNumber() const { return number; }
    bool IsNaN() const { return isNaN; }

protected:
    virtual QoXSDatatype_double* NewOfSameType() const { return new QoXSDatatype_double(); }

private:
    double number = 0;
    bool isNaN = false;
};

class QoXSDatatype_float : public QoXSDatatype_double
{
public:
    QoXSDatatype_float() = default;
    explicit QoXSDatatype_float(const QoSymbol& text) { AssignLexical(text); }

    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override;
    int GetTypeCode() const override { return QoXSFloat; }
    bool Parse(const char16_t** errorPosition) override;
    double GetSampleValue() const override { return 3.14159; }

protected:
    QoXSDatatype_double* NewOfSameType() const override { return new QoXSDatatype_float(); }
};

// Reads a number or one of 'NaN', 'INF', '-INF' at position; position moves past what was read.
bool ParseDoubleText(const char16_t* text, size_t& position, double& number, bool& isNaN);
// The next number up or down at the same power of ten; with a limit that the candidate does not
// meet under acceptMask, the mean of number and limit.
double StepDouble(double number, bool up, std::optional<double> limit, unsigned acceptMask);
// The "C" locale's conversion of an ASCII number; shared with the date and duration seconds.
double QoXSStrtod(const char* text, char** end);
