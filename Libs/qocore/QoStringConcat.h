#pragma once

// The lazy result of '+' on strings: the operands are recorded as parts (pointer and length, or one
// character) chained across the nested '+' of one expression, and the text is written once, straight
// into its destination, when the expression is consumed. Operands must stay unchanged until the
// expression has been used, which the lifetime of the statement's temporaries guarantees.

#include "Libs/qocore/QoString.h"

class QoStringConcat
{
public:
    enum PartKind : int32_t
    {
        KindEmpty = 0,
        KindText = 1,
        KindChar = 2,
    };
    struct Part
    {
        long long length;
        Part* next;
        int32_t kind;
        union
        {
            const char16_t* text;
            char16_t ch;
        };
    };

    QoStringConcat(const char16_t* l, long long lCount, const char16_t* r, long long rCount) noexcept;
    QoStringConcat(const char16_t* l, long long lCount, char16_t r) noexcept;
    QoStringConcat(char16_t l, const char16_t* r, long long rCount) noexcept;
    QoStringConcat(const QoStringConcat& left, const char16_t* r, long long rCount) noexcept;
    QoStringConcat(const QoStringConcat& left, char16_t r) noexcept;
    QoStringConcat(QoStringConcat&&) = delete;
    QoStringConcat& operator=(const QoStringConcat&) = delete;
    ~QoStringConcat() = default;

    // Evaluates the expression into its own cache (once).
    void Evaluate() const;
    bool IsEvaluated() const noexcept { return !cache.IsNullData(); }
    long long GetTotalLength() const noexcept;
    operator const char16_t*() const
    {
        Evaluate();
        return cache.c_str();
    }

    // Writes the parts (or the cache) followed by a terminator; dest has room for the total + 1.
    void WriteParts(char16_t* dest) const noexcept;
    // True when a text part points into [begin, end] (both ends included).
    bool PointsInto(const char16_t* begin, const char16_t* end) const noexcept;
    const QoString& GetCache() const noexcept { return cache; }

private:
    static void _SetText(Part& p, const char16_t* text, long long count) noexcept;
    static void _SetChar(Part& p, char16_t ch) noexcept;

    Part* first;
    Part* last;
    mutable Part left;
    mutable Part right;
    mutable QoString cache;
};

inline long long QoConcatTextLength(const char16_t* text) noexcept
{
    return text ? static_cast<long long>(std::char_traits<char16_t>::length(text)) : 0;
}

inline QoStringConcat operator+(const QoString& a, const QoString& b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoString& a, const char16_t* b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b, QoConcatTextLength(b));
}
inline QoStringConcat operator+(const char16_t* a, const QoString& b)
{
    return QoStringConcat(a, QoConcatTextLength(a), b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoString& a, char16_t b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b);
}
inline QoStringConcat operator+(char16_t a, const QoString& b)
{
    return QoStringConcat(a, b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoStringConcat& a, const char16_t* b)
{
    return QoStringConcat(a, b, QoConcatTextLength(b));
}
inline QoStringConcat operator+(const QoStringConcat& a, const QoString& b)
{
    return QoStringConcat(a, b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoStringConcat& a, char16_t b)
{
    return QoStringConcat(a, b);
}
