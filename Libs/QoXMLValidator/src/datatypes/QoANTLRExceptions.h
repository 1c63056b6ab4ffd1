#pragma once

// Exceptions of the pattern lexer's run time and their message texts. The pattern compiler
// catches them all and keeps only the position where the scan stopped.

#include <cstdint>
#include <exception>
#include <string>

namespace antlr
{
class CharScanner;

// A character as messages show it: 'c' when printable, else 0xHH or 0xHHHH, and EOF for -1.
std::u16string CharName(int32_t c);

class ANTLRException
{
public:
    explicit ANTLRException(std::u16string message = {}) : text(std::move(message)) {}
    virtual ~ANTLRException() = default;
    virtual std::u16string ToString() const { return GetMessage(); }
    virtual std::u16string GetMessage() const { return text; }

protected:
    std::u16string text;
};

class RecognitionException : public ANTLRException
{
public:
    explicit RecognitionException(std::u16string message) : ANTLRException(std::move(message)) {}
    RecognitionException(std::u16string message, std::u16string fileName, int64_t line, int64_t column)
        : ANTLRException(std::move(message)), fileName(std::move(fileName)), line(line), column(column)
    {
    }
    std::u16string ToString() const override { return GetLocationPrefix() + GetMessage(); }
    const std::u16string& GetFilename() const { return fileName; }
    int64_t GetLine() const { return line; }
    int64_t GetColumn() const { return column; }
    std::u16string GetLocationPrefix() const;

protected:
    std::u16string fileName;
    int64_t line = -1;
    int64_t column = -1;
};

class MismatchedCharException : public RecognitionException
{
public:
    enum Kind : int32_t
    {
        Char = 1,
        NotChar = 2,
        Range = 3,
        NotRange = 4,
        Set = 5,
        NotSet = 6,
    };

    MismatchedCharException(int32_t found, int32_t expected, bool negated, const CharScanner* scanner);
    MismatchedCharException(int32_t found, int32_t low, int32_t high, bool negated,
                            const CharScanner* scanner);
    // A set mismatch; the set's members are not kept, so the message lists none.
    MismatchedCharException(int32_t found, bool negated, const CharScanner* scanner);

    std::u16string GetMessage() const override;
    int32_t GetKind() const { return kind; }
    int32_t GetFound() const { return found; }

private:
    int32_t kind;
    int32_t found;
    int32_t expected;
    int32_t high = 0;
    const CharScanner* scanner;
};

class NoViableAltForCharException : public RecognitionException
{
public:
    NoViableAltForCharException(int32_t found, std::u16string fileName, int64_t line, int64_t column)
        : RecognitionException(u"NoViableAlt", std::move(fileName), line, column), found(found)
    {
    }
    std::u16string GetMessage() const override { return u"unexpected char: " + CharName(found); }

private:
    int32_t found;
};

class CharStreamException : public ANTLRException
{
public:
    using ANTLRException::ANTLRException;
};

// A failure of the character source carrying the standard exception behind it.
class CharStreamIOException : public CharStreamException
{
public:
    explicit CharStreamIOException(std::exception_ptr cause) : cause(std::move(cause)) {}
    std::exception_ptr cause;
};

class TokenStreamException : public ANTLRException
{
public:
    using ANTLRException::ANTLRException;
};

class TokenStreamIOException : public TokenStreamException
{
public:
    explicit TokenStreamIOException(std::exception_ptr cause) : cause(std::move(cause)) {}
    std::exception_ptr cause;
};

class TokenStreamRecognitionException : public TokenStreamException
{
public:
    explicit TokenStreamRecognitionException(const RecognitionException& cause)
        : TokenStreamException(cause.GetMessage()), cause(cause)
    {
    }
    std::u16string ToString() const override { return cause.GetLocationPrefix() + text; }
    RecognitionException cause; // sliced to the location and message, all that is read of it
};
} // namespace antlr
