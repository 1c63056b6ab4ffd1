#pragma once

// The fixed-width integer types: int, short, byte; unsignedInt, unsignedShort, unsignedByte; long;
// unsignedLong. Each branch stores a machine integer and compares only within its branch. The
// number readers are the program's own over UTF-16 text, with the 32- and 64-bit limits of the
// types whatever the width of the platform's long.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXSDatatype_int : public QoXSDatatype
{
public:
    QoXSDatatype_int() = default;
    explicit QoXSDatatype_int(const QoSymbol& text) { AssignLexical(text); }
    QoXSDatatype_int(const QoXSDatatype_int& other) = default;

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_int(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSInt; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return value >= MinValue() && value <= MaxValue(); }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual int32_t GetSampleValue() const { return 0; }
    virtual int GetTotalDigits() const;

    bool SetValue(int32_t v, bool clearLexical);
    int32_t GetValue() const { return value; }

protected:
    virtual QoXSDatatype_int* NewOfSameType() const { return new QoXSDatatype_int(); }
    virtual int32_t MinValue() const { return INT32_MIN; }
    virtual int32_t MaxValue() const { return INT32_MAX; }

private:
    int32_t value = 0;
};

class QoXSDatatype_short : public QoXSDatatype_int
{
public:
    QoXSDatatype_short() = default;
    explicit QoXSDatatype_short(const QoSymbol& text) { AssignLexical(text); }
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_short(*this); }
    int GetTypeCode() const override { return QoXSShort; }
    bool Parse(const char16_t** errorPosition) override;
    int32_t GetSampleValue() const override { return 4096; }

protected:
    QoXSDatatype_int* NewOfSameType() const override { return new QoXSDatatype_short(); }
    int32_t MinValue() const override { return -32768; }
    int32_t MaxValue() const override { return 32767; }
};

class QoXSDatatype_byte : public QoXSDatatype_short
{
public:
    QoXSDatatype_byte() = default;
    explicit QoXSDatatype_byte(const QoSymbol& text) { AssignLexical(text); }
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_byte(*this); }
    int GetTypeCode() const override { return QoXSByte; }
    int32_t GetSampleValue() const override { return 127; }

protected:
    QoXSDatatype_int* NewOfSameType() const override { return new QoXSDatatype_byte(); }
    int32_t MinValue() const override { return -128; }
    int32_t MaxValue() const override { return 127; }
};

class QoXSDatatype_unsignedInt : public QoXSDatatype
{
public:
    QoXSDatatype_unsignedInt() = default;
    explicit QoXSDatatype_unsignedInt(const QoSymbol& text) { AssignLexical(text); }
    QoXSDatatype_unsignedInt(const QoXSDatatype_unsignedInt& other) = default;

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_unsignedInt(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSUnsignedInt; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return value <= MaxValue(); }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual uint32_t GetSampleValue() const { return 0; }
    virtual int GetTotalDigits() const;

    bool SetValue(uint32_t v, bool clearLexical);
    uint32_t GetValue() const { return value; }

protected:
    virtual QoXSDatatype_unsignedInt* NewOfSameType() const { return new QoXSDatatype_unsignedInt(); }
    virtual uint32_t MaxValue() const { return UINT32_MAX; }

private:
    uint32_t value = 0;
};

class QoXSDatatype_unsignedShort : public QoXSDatatype_unsignedInt
{
public:
    QoXSDatatype_unsignedShort() = default;
    explicit QoXSDatatype_unsignedShort(const QoSymbol& text) { AssignLexical(text); }
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_unsignedShort(*this); }
    int GetTypeCode() const override { return QoXSUnsignedShort; }
    bool Parse(const char16_t** errorPosition) override;
    uint32_t GetSampleValue() const override { return 65535; }

protected:
    QoXSDatatype_unsignedInt* NewOfSameType() const override { return new QoXSDatatype_unsignedShort(); }
    uint32_t MaxValue() const override { return 65535; }
};

class QoXSDatatype_unsignedByte : public QoXSDatatype_unsignedShort
{
public:
    QoXSDatatype_unsignedByte() = default;
    explicit QoXSDatatype_unsignedByte(const QoSymbol& text) { AssignLexical(text); }
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_unsignedByte(*this); }
    int GetTypeCode() const override { return QoXSUnsignedByte; }
    uint32_t GetSampleValue() const override { return 255; }

protected:
    QoXSDatatype_unsignedInt* NewOfSameType() const override { return new QoXSDatatype_unsignedByte(); }
    uint32_t MaxValue() const override { return 255; }
};

class QoXSDatatype_long : public QoXSDatatype
{
public:
    QoXSDatatype_long() = default;
    explicit QoXSDatatype_long(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_long(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSLong; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return true; }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual int64_t GetSampleValue() const { return 2147483647; }
    virtual int GetTotalDigits() const;

    bool SetValue(int64_t v, bool clearLexical);
    int64_t GetValue() const { return value; }

private:
    int64_t value = 0;
};

class QoXSDatatype_unsignedLong : public QoXSDatatype
{
public:
    QoXSDatatype_unsignedLong() = default;
    explicit QoXSDatatype_unsignedLong(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_unsignedLong(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSUnsignedLong; }
    QoSymbol GetSampleText() const override;
    bool IsNumeric() const override { return true; }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return true; }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    virtual uint64_t GetSampleValue() const { return 4294967295u; }
    virtual int GetTotalDigits() const;

    bool SetValue(uint64_t v, bool clearLexical);
    uint64_t GetValue() const { return value; }

private:
    uint64_t value = 0;
};

// One decimal number at text[position], read as the C library's base-10 conversions read it
// (leading white space, optional sign, digits), within 32 bits. On success value, position (where
// the number ended) and count (characters read, white space included) are written.
bool ScanInt(const char16_t* text, size_t& position, int32_t& value, size_t* count = nullptr);
bool ScanUnsignedInt(const char16_t* text, size_t& position, uint32_t& value, size_t* count = nullptr);
// Reads a 64-bit integer in the given base; end receives the index where the number ended (0 when
// no digit was read); overflow is set when the number does not fit.
uint64_t ParseInteger64(const char16_t* text, size_t& end, int base, bool isUnsigned, bool& overflow);
