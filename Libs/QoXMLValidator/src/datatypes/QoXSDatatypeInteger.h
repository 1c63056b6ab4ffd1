#pragma once

// The fixed-width integer types: int, short, byte; unsignedInt, unsignedShort, unsignedByte; long;
// unsignedLong. Each branch stores a machine integer and compares only within its branch. The
// number readers are the program's own over UTF-16 text, with the 32- and 64-bit limits of the
// types whatever the width of the platform's long.

#include <limits>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

// What the four branches share: the stored integer, its text, order, step and digit count. A branch
// is the set of classes over one storage type T.
template <typename T> class QoXSDatatypeMachineInteger : public QoXSDatatype
{
public:
    bool IsValidText(const char16_t* text) const override;
    int Compare(const QoXSDatatype* other) const override;
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool CheckValue(const char16_t**) override { return value >= MinValue() && value <= MaxValue(); }
    // One up or down, wrapping at the storage width; limit and mask are not used.
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual T GetSampleValue() const = 0;
    // Decimal digits of the absolute value; 1 for 0.
    virtual int GetTotalDigits() const;

    bool SetValue(T v, bool clearLexical);
    T GetValue() const { return value; }

protected:
    virtual QoXSDatatypeMachineInteger* NewOfSameType() const = 0;
    virtual T MinValue() const { return std::numeric_limits<T>::min(); }
    virtual T MaxValue() const { return std::numeric_limits<T>::max(); }
    // Parse of int, unsignedInt, long and unsignedLong: the conversion's range is the type's, the
    // number is kept as soon as it converts, and the whole text must be read.
    bool ParseWhole(const char16_t** errorPosition);
    // Parse of short, byte, unsignedShort and unsignedByte: a 32-bit scan, then the class's range.
    bool ParseNarrow(const char16_t** errorPosition);

    T value = 0;
};

extern template class QoXSDatatypeMachineInteger<int32_t>;
extern template class QoXSDatatypeMachineInteger<uint32_t>;
extern template class QoXSDatatypeMachineInteger<int64_t>;
extern template class QoXSDatatypeMachineInteger<uint64_t>;

// One class of a branch: its name, code, sample, range and reader.
#define QOXS_MACHINE_INTEGER_CLASS(Class, Base, T, code, sample, minimum, maximum, parse)                    \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        explicit Class(const QoSymbol& text) { AssignLexical(text); }                                        \
        const QoSymbol& GetTypeName() const override { return QoXSDatatypeText::TypeNameSymbol(code); }      \
        QoXSDatatype* Clone() const override { return new Class(*this); }                                    \
        int GetTypeCode() const override { return code; }                                                    \
        T GetSampleValue() const override { return sample; }                                                 \
        bool Parse(const char16_t** errorPosition) override { return parse(errorPosition); }                 \
                                                                                                             \
    protected:                                                                                               \
        QoXSDatatypeMachineInteger<T>* NewOfSameType() const override { return new Class(); }                \
        T MinValue() const override { return minimum; }                                                      \
        T MaxValue() const override { return maximum; }                                                      \
    };

QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_int, QoXSDatatypeMachineInteger<int32_t>, int32_t, QoXSInt, 0,
                           INT32_MIN, INT32_MAX, ParseWhole)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_short, QoXSDatatype_int, int32_t, QoXSShort, 4096, -32768, 32767,
                           ParseNarrow)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_byte, QoXSDatatype_short, int32_t, QoXSByte, 127, -128, 127,
                           ParseNarrow)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_unsignedInt, QoXSDatatypeMachineInteger<uint32_t>, uint32_t,
                           QoXSUnsignedInt, 0, 0, UINT32_MAX, ParseWhole)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_unsignedShort, QoXSDatatype_unsignedInt, uint32_t, QoXSUnsignedShort,
                           65535, 0, 65535, ParseNarrow)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_unsignedByte, QoXSDatatype_unsignedShort, uint32_t, QoXSUnsignedByte,
                           255, 0, 255, ParseNarrow)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_long, QoXSDatatypeMachineInteger<int64_t>, int64_t, QoXSLong,
                           2147483647, INT64_MIN, INT64_MAX, ParseWhole)
QOXS_MACHINE_INTEGER_CLASS(QoXSDatatype_unsignedLong, QoXSDatatypeMachineInteger<uint64_t>, uint64_t,
                           QoXSUnsignedLong, 4294967295u, 0, UINT64_MAX, ParseWhole)

// One decimal number at text[position], read as the C library's base-10 conversions read it
// (leading white space, optional sign, digits), within 32 bits. On success value, position (where
// the number ended) and count (characters read, white space included) are written.
bool ScanInt(const char16_t* text, size_t& position, int32_t& value, size_t* count = nullptr);
bool ScanUnsignedInt(const char16_t* text, size_t& position, uint32_t& value, size_t* count = nullptr);
// Reads a 64-bit integer in the given base; end receives the index where the number ended (0 when
// no digit was read); overflow is set when the number does not fit.
uint64_t ParseInteger64(const char16_t* text, size_t& end, int base, bool isUnsigned, bool& overflow);
