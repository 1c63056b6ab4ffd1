#pragma once

// One flag byte per UTF-16 unit: the XML 1.0 classes and the sets derived from them, so that every
// class test is a single lookup. Used inside the core library only.

#include <array>
#include <cstdint>

enum : uint8_t
{
    QoXMLFlagBaseChar = 0x01,
    QoXMLFlagIdeographic = 0x02,
    QoXMLFlagCombiningChar = 0x04,
    QoXMLFlagDigit = 0x08,
    QoXMLFlagExtender = 0x10,
    QoXMLFlagNameStart = 0x20, // Letter, '_', ':'
    QoXMLFlagNameChar = 0x40,  // Letter, Digit, '.', '-', '_', ':', CombiningChar, Extender
    QoXMLFlagPubidChar = 0x80,
};

extern const std::array<uint8_t, 0x10000> QoXMLCharFlagTable;

inline uint8_t QoXMLCharFlags(char16_t ch) noexcept
{
    return QoXMLCharFlagTable[ch];
}
