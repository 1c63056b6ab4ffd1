/*
 * Gives the decimal family one number and one set of operations, with virtual hooks for what a
 * narrower type changes. CheckForm rules on the text, CheckValue on the number, SampleText
 * supplies the sample, and NewOfSameType creates probes of the right class. The integer classes
 * all derive from QoXSDatatype_decimal, so Compare needs just one cast to handle any pair of them.
 * The free form checks at the end work without an object.
 */
#pragma once

// decimal and the unbounded integer types (integer, nonNegativeInteger, positiveInteger,
// negativeInteger, nonPositiveInteger), all held as a QoBigDecimal and comparable with each other.

#include "Libs/QoXMLValidator/src/datatypes/QoBigDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

// Text set by a caller and the number are separate state: arithmetic replaces the number and drops
// the text.
class QoXSDatatype_decimal : public QoXSDatatype
{
public:
    QoXSDatatype_decimal() = default;
    explicit QoXSDatatype_decimal(const char16_t* text) { AssignLexicalText(text); }
    explicit QoXSDatatype_decimal(const QoSymbol& text) { AssignLexical(text); }
    QoXSDatatype_decimal(const QoXSDatatype_decimal& other) = default;

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    // The caller owns the copy. Each class overrides this, since otherwise the copy would be cut
    // down to its parent class.
    QoXSDatatype* Clone() const override { return new QoXSDatatype_decimal(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSDecimal; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    // Any number is a decimal, so only the parse can fail for this class.
    bool CheckValue(const char16_t**) override { return true; }
    // acceptMask holds the Compare results, as bits, that the new value may have against limit. If
    // no step fits, the value is kept.
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual QoBigDecimal& GetSampleValue(QoBigDecimal& number) const;
    virtual int GetTotalDigits() const { return number.GetTotalDigits(); }
    virtual int GetFractionDigits() const { return number.GetFractionDigits(); }

    // Pass clearLexical as false only when the stored text describes n. Returns the validity found
    // by CheckValue; n is stored in either case.
    bool SetNumber(const QoBigDecimal& n, bool clearLexical);
    bool SetNumber(QoBigDecimal&& n, bool clearLexical);
    // Refers to the member itself, so it shows later changes and must not outlive the object.
    const QoBigDecimal& GetNumber() const { return number; }
    // Compare without the class test: 2, 8 or 4.
    int CompareDecimal(const QoXSDatatype_decimal& other) const;
    // Add and Subtract replace this object's value, and they can make it invalid when the result
    // leaves the range of its class.
    void Add(const QoXSDatatype_decimal& other);
    void Subtract(const QoXSDatatype_decimal& other);
    // The canonical text cut before its point; null while invalid.
    QoSymbol GetIntegerPartText() const;

protected:
    // A new value of the same class for probes and samples.
    virtual QoXSDatatype_decimal* NewOfSameType() const { return new QoXSDatatype_decimal(); }

private:
    void AddSigned(const QoXSDatatype_decimal& other, bool subtract);

    // Can hold a number that failed CheckValue, so test IsValid before relying on it.
    QoBigDecimal number;
};

// Narrows decimal to whole numbers. CheckForm guards what is read from text, and IsIntegral guards
// what is set or computed.
class QoXSDatatype_integer : public QoXSDatatype_decimal
{
public:
    QoXSDatatype_integer() = default;
    // The text is assigned here and not passed to the parent constructor, because virtual calls
    // made during that constructor would still reach the parent's versions.
    explicit QoXSDatatype_integer(const QoSymbol& text) { AssignLexical(text); }
    QoXSDatatype_integer(const QoXSDatatype_integer& other) = default;

    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_integer(*this); }
    int GetTypeCode() const override { return QoXSInteger; }
    QoSymbol GetSampleText() const override;
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    // A number held as 7.00 passes, because its fraction digits are zero, although the text "7.00"
    // fails the form check.
    bool CheckValue(const char16_t**) override { return IsIntegral(); }
    // Moves by exactly one and ignores both limit and acceptMask.
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    QoBigDecimal& GetSampleValue(QoBigDecimal& n) const override;

    bool IsIntegral() const;
    bool IsZero() const { return GetNumber().IsZero(); }
    void Increment();
    void Decrement();

protected:
    // A subclass has to override this, or its probes and samples would follow the rules of its
    // parent.
    QoXSDatatype_decimal* NewOfSameType() const override { return new QoXSDatatype_integer(); }
    // The lexical form of the class; position in and out as the form checks below.
    virtual bool CheckForm(const char16_t* text, size_t& position) const;
    // The text must satisfy the CheckValue of its class, since GetSampleText stores it in a probe
    // of that class.
    virtual const char16_t* SampleText() const { return u"0"; }
    // The sign-restricted classes also require the form check to end at the text's end.
    virtual bool RequiresWholeText() const { return false; }
};

// Declares a class whose remaining bodies come from QOXS_BOUNDED_INTEGER_DEFINE, so each use needs
// its counterpart there. The form and the value check of a class must agree on the range, because
// text meets both and computed numbers only the second.
#define QOXS_BOUNDED_INTEGER_CLASS(Class)                                                                    \
    class Class : public QoXSDatatype_integer                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        explicit Class(const QoSymbol& text) { AssignLexical(text); }                                        \
        Class(const Class& other) = default;                                                                 \
        const QoSymbol& GetTypeName() const override;                                                        \
        QoXSDatatype* Clone() const override { return new Class(*this); }                                    \
        int GetTypeCode() const override;                                                                    \
        bool CheckValue(const char16_t**) override;                                                          \
                                                                                                             \
    protected:                                                                                               \
        QoXSDatatype_decimal* NewOfSameType() const override { return new Class(); }                         \
        bool CheckForm(const char16_t* text, size_t& position) const override;                               \
        const char16_t* SampleText() const override;                                                         \
        bool RequiresWholeText() const override { return true; }                                             \
    };

// All four derive directly from integer. A positiveInteger is therefore not a nonNegativeInteger
// in C++, and a dynamic_cast from one to the other gives null.
QOXS_BOUNDED_INTEGER_CLASS(QoXSDatatype_nonNegativeInteger)
QOXS_BOUNDED_INTEGER_CLASS(QoXSDatatype_positiveInteger)
QOXS_BOUNDED_INTEGER_CLASS(QoXSDatatype_negativeInteger)
QOXS_BOUNDED_INTEGER_CLASS(QoXSDatatype_nonPositiveInteger)

// Lexical forms of the integer types; position in: start, out: the error or end index.
bool IsIntegerForm(const char16_t* text, size_t& position);
// The sign is optional, and '-' may stand only before zeros: "+7" and "-0" pass, "-7" fails at 1.
bool IsNonNegativeIntegerForm(const char16_t* text, size_t& position);
// At least one digit must be nonzero: "+07" passes, "+0" fails at its end, 2.
bool IsPositiveIntegerForm(const char16_t* text, size_t& position);
// Needs '-' and a nonzero digit: "-07" passes, "-0" fails at its end, 2.
bool IsNegativeIntegerForm(const char16_t* text, size_t& position);
// Mirrors the nonNegativeInteger form: "-7" and "+0" pass, "+7" fails at 1.
bool IsNonPositiveIntegerForm(const char16_t* text, size_t& position);
// The form check, then the number; number is untouched on failure.
bool IsNonNegativeIntegerText(const char16_t* text, size_t& position, QoBigDecimal& number);
