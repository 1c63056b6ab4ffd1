#pragma once

// The set-of-characters value of the pattern engine: sorted, disjoint, non-touching inclusive
// ranges of code points. Classes hold whole characters, U+0000..U+10FFFF, so that '.', a
// complement or an escape matches one supplementary character and not each of its surrogates.

#include <cstdint>
#include <vector>

struct QoXMLRegexRange
{
    char32_t first;
    char32_t last; // inclusive

    bool operator==(const QoXMLRegexRange&) const = default;
};

class QoXMLRegexCharClass
{
public:
    static constexpr char32_t maxChar = 0x10FFFF;

    static QoXMLRegexCharClass FromChar(char32_t c);
    static QoXMLRegexCharClass FromRange(char32_t a, char32_t b); // a <= b is the caller's duty
    // Pairs of code points, first and last, already in normal form.
    static QoXMLRegexCharClass FromPairs(const uint32_t* pairs, size_t count);
    static QoXMLRegexCharClass Intersection(const QoXMLRegexCharClass& a, const QoXMLRegexCharClass& b);

    void Clear() { ranges.clear(); }
    void Union(const QoXMLRegexCharClass& other);
    void AddChar(char32_t c) { Union(FromChar(c)); }
    void AddRange(char32_t a, char32_t b) { Union(FromRange(a, b)); }
    void Complement(); // over U+0000..U+10FFFF
    void Intersect(const QoXMLRegexCharClass& other);
    void Subtract(const QoXMLRegexCharClass& other);
    // A class without c stays as it is: every class atom of a pattern drops U+0000, which \i, \c and
    // most others never held, and a subtraction would copy all their ranges.
    void RemoveChar(char32_t c)
    {
        if (Contains(c))
            Subtract(FromChar(c));
    }
    char32_t FirstChar() const { return ranges.front().first; } // the class must not be empty

    bool IsEmpty() const { return ranges.empty(); }
    bool Contains(char32_t c) const;
    const std::vector<QoXMLRegexRange>& Ranges() const { return ranges; }

    bool operator==(const QoXMLRegexCharClass&) const = default;

private:
    std::vector<QoXMLRegexRange> ranges;
};
