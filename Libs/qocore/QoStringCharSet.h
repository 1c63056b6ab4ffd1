#pragma once

// A small set of delimiter characters for the string operations. Up to 255 members are kept in
// the object itself; a set that needs neither case folding nor a copy just refers to the caller's
// zero-terminated members, which must then outlive it. The character 0 is never a member.

class QoStringCharSet
{
public:
    // The set of one character (of none for 0), compared directly.
    QoStringCharSet(char16_t ch) noexcept;
    // null or "" gives the empty set. With ignoreCase the members are kept upper-cased and every
    // tested character is upper-cased before the test.
    QoStringCharSet(const char16_t* members, bool ignoreCase = false, bool copy = false);
    ~QoStringCharSet();

    // The set may point into its own storage: it is never copied.
    QoStringCharSet(const QoStringCharSet&) = delete;
    QoStringCharSet& operator=(const QoStringCharSet&) = delete;

    bool Contains(char16_t c) const noexcept;
    bool IsEmpty() const noexcept { return chars[0] == 0; }
    bool IsSingleChar() const noexcept { return singleChar; }
    bool IgnoresCase() const noexcept { return ignoreCase; }
    // The members (upper-cased when the set ignores case), zero-terminated.
    const char16_t* GetChars() const noexcept { return chars; }

    static constexpr int InlineCapacity = 256; // members + terminator

private:
    char16_t inlineChars[InlineCapacity];
    const char16_t* chars;
    bool ownsHeapCopy;
    bool singleChar;
    bool ignoreCase;
};
