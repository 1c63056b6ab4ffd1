#pragma once

// A string value that either owns its characters (a block of the QoString storage scheme) or borrows
// someone else's zero-terminated text without copying it. Looking and taking suffixes cost nothing;
// the first change makes the value own a copy. A borrowed value must not outlive its source.

#include "Libs/qocore/QoString.h"

class QoStringRef
{
public:
    QoStringRef(const char16_t* text) noexcept;
    QoStringRef(const QoStringRef& other);
    QoStringRef& operator=(const QoStringRef& other);
    QoStringRef(QoStringRef&& other) noexcept;
    QoStringRef& operator=(QoStringRef&& other) noexcept;
    ~QoStringRef();

    long long GetLength() const;
    bool IsOwned() const noexcept { return borrowed == nullptr; }
    const char16_t* c_str() const noexcept { return borrowed ? borrowed : own.c_str(); }
    operator const char16_t*() const noexcept { return c_str(); }

    void MakeOwned();
    void SetEnd(long long position);

    const char16_t* Find(const char16_t* text, const QoStringPos& pos) const;
    QoStringRef Mid(const QoStringPos& start) const;
    QoStringRef AfterColon() const;
    QoStringRef GetFileName() const;
    const char16_t* FindExtension() const;
    QoStringRef GetExtension(bool lowerCase) const;

    void TrimRightChar(char16_t ch);
    void MakeUpper(bool asciiOnly);
    void MakeLower(bool asciiOnly);
    void UnescapeEntities(bool numeric, bool named);
    void EscapeXML(bool quotes, const char16_t* extraChars = nullptr);
    void ToUTF8Units();
    void EscapeURI(int mode);
    void NormalizePath(bool full);

private:
    QoStringRef() noexcept = default;
    static QoStringRef _Borrow(const char16_t* text, long long count = -1) noexcept;
    static QoStringRef _Own(QoString&& s);

    // Owned: the characters are own's block. Borrowed: they are someone else's, and length caches
    // their count (-1 until counted).
    QoString own;
    const char16_t* borrowed = nullptr;
    mutable long long length = -1;
};

inline QoStringConcat operator+(const QoStringRef& a, const QoString& b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoString& a, const QoStringRef& b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoStringRef& a, const QoStringRef& b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
}
inline QoStringConcat operator+(const QoStringRef& a, const char16_t* b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b, QoConcatTextLength(b));
}
inline QoStringConcat operator+(const QoStringRef& a, char16_t b)
{
    return QoStringConcat(a.c_str(), a.GetLength(), b);
}
inline QoStringConcat operator+(const QoStringConcat& a, const QoStringRef& b)
{
    return QoStringConcat(a, b.c_str(), b.GetLength());
}
