#pragma once

// The character and token tests that the scanner, the data model and the validator need, behind an
// interface so that another XML version can supply its own rules. Characters are UTF-16 units,
// tested one by one (a surrogate pair is never combined); IsXMLChar alone takes a code point.
//
// Texts are given with a length in units; a negative length (callers pass -1) means up to the
// terminating zero. The stop / firstOther pointers may be null; they are written only when the
// answer is false and then point at the unit where the test failed.

#include <cstdint>

class QoXMLCharsAndTokens
{
public:
    // True for a null text and a length of 0; otherwise true when every unit of the length is white
    // space. A negative length is counted first, and exactly that many units are tested.
    virtual bool AllWhitespace(const char16_t* text, long long length, const char16_t** firstOther) const = 0;
    virtual bool IsWhitespace(char16_t ch) const = 0;
    virtual const char16_t* GetWhitespaceChars() const = 0;
    virtual bool IsNameStartChar(char16_t ch) const = 0;
    virtual bool IsNameChar(char16_t ch) const = 0;
    // The token tests read until the length is used up or a zero unit is met, whichever comes first.
    // A null or empty text and a length of 0 are refused with stop at text.
    virtual bool IsName(const char16_t* text, long long length, const char16_t** stop) const = 0;
    virtual bool IsNCName(const char16_t* text, long long length, const char16_t** stop) const = 0;
    virtual bool IsNmtoken(const char16_t* text, long long length, const char16_t** stop) const = 0;
    virtual bool IsPubidChar(char16_t ch) const = 0;
    virtual bool IsXMLChar(uint32_t codePoint) const = 0;

protected:
    // Implementations are not deleted through the interface.
    ~QoXMLCharsAndTokens() = default;
};

// The rules of XML 1.0: white space is space, tab, carriage return and line feed; names are built
// from the character classes of its Appendix B.
class QoXMLCharsAndTokens_1_0 final : public QoXMLCharsAndTokens
{
public:
    // The process-wide instance, made on the first call and destroyed at exit.
    static QoXMLCharsAndTokens_1_0* GetInstance();

    bool AllWhitespace(const char16_t* text, long long length, const char16_t** firstOther) const override;
    bool IsWhitespace(char16_t ch) const override;
    const char16_t* GetWhitespaceChars() const override;
    bool IsNameStartChar(char16_t ch) const override;
    bool IsNameChar(char16_t ch) const override;
    bool IsName(const char16_t* text, long long length, const char16_t** stop) const override;
    bool IsNCName(const char16_t* text, long long length, const char16_t** stop) const override;
    bool IsNmtoken(const char16_t* text, long long length, const char16_t** stop) const override;
    bool IsPubidChar(char16_t ch) const override;
    bool IsXMLChar(uint32_t codePoint) const override;
};
