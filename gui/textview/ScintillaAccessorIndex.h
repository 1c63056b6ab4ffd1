#pragma once

// Positions of the editing component are UTF-8 bytes of its document; the program counts UTF-16 units.
// ScintillaPositionIndex keeps the unit start of every line of the component's document, updated from
// the component's modification events, and converts positions both ways through it. A line of ASCII
// only (as many units as bytes) converts without reading it; other lines are walked. A unit position
// inside a surrogate pair maps to its character's start.
//
// The byte form of a UTF-16 text is UTF-8 in which an unpaired surrogate keeps its own three bytes, so
// that every text goes in and comes out unit for unit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qo_scintilla
{
// Decodes the character at bytes[i] (i < length): its byte count and its value in cp. A byte that
// starts no well-formed sequence counts as one character of one unit (U+FFFD).
int DecodeAt(const char* bytes, size_t length, size_t i, uint32_t& cp);
// UTF-16 units of a character value (2 above the basic plane).
inline int UnitsOf(uint32_t cp)
{
    return cp >= 0x10000 ? 2 : 1;
}
// Units of the characters that lie whole in bytes[0, length); available bytes may be read.
int64_t CountUnits(const char* bytes, size_t length, size_t available = 0);
std::string ToBytes(std::u16string_view text);
std::u16string ToUnits(const char* bytes, size_t length);
} // namespace qo_scintilla

// The document as the index reads it: the component's line structure and its bytes.
class ScintillaTextSource
{
public:
    virtual ~ScintillaTextSource() = default;
    virtual int64_t Length() const = 0;
    virtual int64_t LineCount() const = 0;
    // Byte start of a line; the line count gives the length.
    virtual int64_t LineStart(int64_t line) const = 0;
    virtual int64_t LineFromPosition(int64_t position) const = 0;
    // The whole document as one block of Length() bytes.
    virtual const char* Bytes() const = 0;
    // The bytes [start, start + length) as one block. The component keeps its text in two parts
    // around the place of the last edit; the whole block joins them, which moves the text behind that
    // place (most of a large text, twice per key typed in its middle), a short range only when it
    // spans the place, and then only the range's own bytes.
    virtual const char* Range(int64_t start, int64_t length) const
    {
        (void)length;
        return Bytes() + start;
    }
};

class ScintillaPositionIndex
{
public:
    // Reads the whole document again.
    void Rebuild(const ScintillaTextSource& source);
    // After text was inserted at or deleted from a byte position (the length inserted, 0 for a
    // deletion): the lines around it are read again, the lines after it moved.
    void Update(const ScintillaTextSource& source, int64_t position, int64_t insertedLength);
    bool IsValid() const { return !m_unitStarts.empty(); }
    void Invalidate() { m_unitStarts.clear(); }

    int64_t UnitsFromBytes(const ScintillaTextSource& source, int64_t bytePosition) const;
    int64_t BytesFromUnits(const ScintillaTextSource& source, int64_t unitPosition) const;
    int64_t TotalUnits() const { return m_unitStarts.empty() ? 0 : m_unitStarts.back(); }
    int64_t LineUnitStart(int64_t line) const { return m_unitStarts[size_t(line)]; }
    int64_t LineFromUnits(int64_t unitPosition) const;

private:
    int64_t LineUnits(const ScintillaTextSource& source, int64_t line) const;

    // Unit start of each line and, last, the unit length of the document.
    std::vector<int64_t> m_unitStarts;
};
