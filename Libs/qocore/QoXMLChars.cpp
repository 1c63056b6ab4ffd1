/*
 * Fills one flag byte per UTF-16 unit during compilation and answers each class test with a mask
 * on that byte. The range lists mark the five basic classes first; the name flags are then derived
 * from them, and punctuation is added by hand. The runs handed out by ForEachXMLNameRun are read
 * back from the same finished table, so range sets built from them agree with the single-unit
 * tests.
 */
#include "Libs/qocore/QoXMLChars.h"

#include <cstddef>

#include "Libs/qocore/QoXMLCharTable.h"
#include "Libs/qocore/QoXMLNameRuns.h"

namespace
{
struct QoXMLCharRange
{
    char16_t first;
    char16_t last;
};

#include "Libs/qocore/QoXMLCharRanges.inc"

template <std::size_t N>
constexpr void MarkRanges(std::array<uint8_t, 0x10000>& table, const QoXMLCharRange (&ranges)[N],
                          uint8_t flag)
{
    // Both ends belong to the range. The counter is wider than a unit: a char16_t would wrap to 0
    // after 0xFFFF and a range ending there would never finish.
    for (const QoXMLCharRange& range : ranges)
        for (unsigned c = range.first; c <= range.last; ++c)
            table[c] |= flag;
}

constexpr void MarkChars(std::array<uint8_t, 0x10000>& table, const char* chars, uint8_t flag)
{
    for (; *chars != 0; ++chars)
        table[static_cast<unsigned char>(*chars)] |= flag;
}

// Built by the compiler: the program starts with the finished table in read-only data.
constexpr std::array<uint8_t, 0x10000> BuildFlagTable()
{
    std::array<uint8_t, 0x10000> table{};
    MarkRanges(table, xmlBaseCharRanges, QoXMLFlagBaseChar);
    MarkRanges(table, xmlIdeographicRanges, QoXMLFlagIdeographic);
    MarkRanges(table, xmlCombiningCharRanges, QoXMLFlagCombiningChar);
    MarkRanges(table, xmlDigitRanges, QoXMLFlagDigit);
    MarkRanges(table, xmlExtenderRanges, QoXMLFlagExtender);
    // Needs all five basic classes in place. A unit with only BaseChar goes from 0x01 to 0x61, one
    // with only Digit from 0x08 to 0x48.
    for (uint8_t& flags : table)
    {
        if (flags & (QoXMLFlagBaseChar | QoXMLFlagIdeographic))
            flags |= QoXMLFlagNameStart | QoXMLFlagNameChar;
        else if (flags & (QoXMLFlagDigit | QoXMLFlagCombiningChar | QoXMLFlagExtender))
            flags |= QoXMLFlagNameChar;
    }
    MarkChars(table, "_:", QoXMLFlagNameStart | QoXMLFlagNameChar);
    MarkChars(table, ".-", QoXMLFlagNameChar);
    MarkChars(table, " \r\nabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-'()+,./:=?;!*#@$_%",
              QoXMLFlagPubidChar);
    return table;
}

constexpr std::array<uint8_t, 0x10000> kFlagTable = BuildFlagTable();

// The number of runs of consecutive units that carry the flag.
constexpr std::size_t CountRuns(uint8_t flag)
{
    std::size_t n = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        if ((kFlagTable[u] & flag) && (u == 0 || !(kFlagTable[u - 1] & flag)))
            ++n;
    return n;
}

// N must be CountRuns of the same flag: a smaller one would overrun the array, a larger one would
// leave {0, 0} entries that pass for a run holding unit 0.
template <std::size_t N> constexpr std::array<QoXMLCharRange, N> BuildRuns(uint8_t flag)
{
    std::array<QoXMLCharRange, N> runs{};
    std::size_t n = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u)
    {
        if (!(kFlagTable[u] & flag))
            continue;
        unsigned last = u;
        while (last < 0xFFFF && (kFlagTable[last + 1] & flag))
            ++last;
        runs[n++] = {char16_t(u), char16_t(last)};
        // The loop's own step then goes to the unit after the run. Among name characters the
        // digits 0x30 to 0x39 and ':' at 0x3A touch, so they give the single run {0x30, 0x3A}.
        u = last;
    }
    return runs;
}

// The name classes' runs, found by the compiler from the table.
constexpr auto kNameStartRuns = BuildRuns<CountRuns(QoXMLFlagNameStart)>(QoXMLFlagNameStart);
constexpr auto kNameCharRuns = BuildRuns<CountRuns(QoXMLFlagNameChar)>(QoXMLFlagNameChar);
} // namespace

constinit const std::array<uint8_t, 0x10000> QoXMLCharFlagTable = kFlagTable;

bool IsXMLLetter(char16_t ch) noexcept
{
    return (QoXMLCharFlags(ch) & (QoXMLFlagBaseChar | QoXMLFlagIdeographic)) != 0;
}

bool IsXMLIdeographic(char16_t ch) noexcept
{
    return (QoXMLCharFlags(ch) & QoXMLFlagIdeographic) != 0;
}

bool IsXMLCombiningChar(char16_t ch) noexcept
{
    return (QoXMLCharFlags(ch) & QoXMLFlagCombiningChar) != 0;
}

bool IsXMLDigit(char16_t ch) noexcept
{
    return (QoXMLCharFlags(ch) & QoXMLFlagDigit) != 0;
}

bool IsXMLExtender(char16_t ch) noexcept
{
    return (QoXMLCharFlags(ch) & QoXMLFlagExtender) != 0;
}

void ForEachXMLNameRun(bool nameChars, void (*add)(void* context, char16_t first, char16_t last), void* context)
{
    // Generic because the two arrays differ in length and therefore in type.
    auto each = [&](const auto& runs)
    {
        for (const QoXMLCharRange& run : runs)
            add(context, run.first, run.last);
    };
    if (nameChars)
        each(kNameCharRuns);
    else
        each(kNameStartRuns);
}
