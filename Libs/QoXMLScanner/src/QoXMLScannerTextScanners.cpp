#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
constexpr int32_t PI = 35;

inline bool IsBlank(char16_t unit)
{
    return unit == 0x20 || unit == 0x9 || unit == 0xD || unit == 0xA;
}
inline bool IsASCIILetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// ASCII units that character data takes without a further look once a run has a unit other than
// white space: all Chars but the markup characters and ']' and '>', which may end a run.
struct QoXMLScannerPlainDataUnits
{
    bool is[128] = {};
    constexpr QoXMLScannerPlainDataUnits()
    {
        for (char16_t c = 0x20; c < 128; ++c)
            is[c] = c != u'<' && c != u'&' && c != u']' && c != u'>';
        is[0x9] = is[0xA] = is[0xD] = true;
    }
};
constexpr QoXMLScannerPlainDataUnits plainDataUnits;

inline bool IsPlainDataUnit(char16_t unit)
{
    if (unit < 0x80)
        return plainDataUnits.is[unit];
    return unit < 0xD800 || (unit >= 0xE000 && unit <= 0xFFFD);
}

// The first unit in [at, end) of a block of eight that are not all plain units of #x20-#xD7FF (every
// one but '<', '&', ']' and '>'), or the start of the last units short of a block: the unit loop
// takes the run on from there. Blocks only where the processor has SSE2.
inline const char16_t* SkipPlainDataBlocks(const char16_t* at, const char16_t* end)
{
#if defined(__SSE2__)
    // unit - #x20 wraps as an unsigned 16-bit number; with the sign bit flipped, a signed comparison
    // gives the unsigned one: below #xD7E0 exactly for #x20-#xD7FF.
    const __m128i first = _mm_set1_epi16(0x20);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i limit = _mm_set1_epi16(static_cast<short>((0xD800 - 0x20) ^ 0x8000));
    const __m128i lessThans = _mm_set1_epi16(u'<');
    const __m128i ampersands = _mm_set1_epi16(u'&');
    const __m128i brackets = _mm_set1_epi16(u']');
    const __m128i greaterThans = _mm_set1_epi16(u'>');
    while (end - at >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i inRange = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(units, first), flip), limit);
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lessThans), _mm_cmpeq_epi16(units, ampersands)),
                         _mm_or_si128(_mm_cmpeq_epi16(units, brackets), _mm_cmpeq_epi16(units, greaterThans)));
        // Two mask bits per unit; a clear pair marks the first unit that is not plain.
        const unsigned taken = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(stops, inRange)));
        if (taken != 0xFFFFu)
            return at + __builtin_ctz(~taken) / 2;
        at += 8;
    }
#endif
    return at;
}
} // namespace

bool QoXMLScanner_ScanCharData(uint64_t* position, QoXMLScannerState* state)
{
    state->SetFlag(QoXMLScannerState::FlagWhitespaceOnly);
    const uint64_t entry = *position;
    uint64_t p = entry;
    // The first unit that is not white space; a "]]" given back at the end does not count.
    uint64_t firstOther = ~uint64_t(0);
    unsigned brackets = 0;
    for (;;)
    {
        // Plain units straight from the window: each would only be stepped over below. While the run
        // is blank so far, its white space comes first and the first other plain unit is noted.
        if (const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
            buffer != nullptr && buffer->window != nullptr && p >= buffer->windowStart && p < buffer->windowEnd)
        {
            const char16_t* const from = buffer->window + (p - buffer->windowStart);
            const char16_t* const end = buffer->window + (buffer->windowEnd - buffer->windowStart);
            const char16_t* at = from;
            if (firstOther == ~uint64_t(0))
            {
                while (at < end && IsBlank(*at))
                    ++at;
                if (at < end && IsPlainDataUnit(*at))
                    firstOther = p + static_cast<uint64_t>(at - from);
            }
            if (firstOther != ~uint64_t(0))
            {
                at = SkipPlainDataBlocks(at, end);
                while (at < end && IsPlainDataUnit(*at))
                    ++at;
            }
            if (at != from)
            {
                p += static_cast<uint64_t>(at - from);
                brackets = 0;
            }
        }
        const char16_t unit = state->CharAt(p);
        if (unit == 0 || unit == u'<' || unit == u'&')
            break;
        if (unit == u'>' && brackets >= 2)
        {
            p -= 2;
            break;
        }
        if (!QoXMLScanner_IsXMLCharUnitAt(unit, p, state))
            break;
        brackets = unit == u']' ? brackets + 1 : 0;
        if (firstOther == ~uint64_t(0) && !IsBlank(unit))
            firstOther = p;
        ++p;
    }
    if (p == entry)
        return false;
    if (firstOther < p)
        state->ClearFlag(QoXMLScannerState::FlagWhitespaceOnly);
    *position = p - 1;
    return true;
}

bool QoXMLScanner_ScanPIData(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    if (state->CharAt(entry) == 0)
        return false;
    uint64_t p = entry;
    bool afterQuestionMark = false;
    for (;;)
    {
        const char16_t unit = state->CharAt(p);
        if (unit == u'>' && afterQuestionMark)
        {
            // The '?' before the '>' belongs to the "?>" that ends the instruction.
            --p;
            break;
        }
        if (!QoXMLScanner_IsXMLCharUnitAt(unit, p, state))
            break;
        afterQuestionMark = unit == u'?';
        ++p;
    }
    *position = p - 1;
    state->SetLastMatch(PI, entry, *position);
    if (state->EventsOn())
        state->builder->OnPIData(state, position);
    return true;
}

bool QoXMLScanner_ScanEncName(uint64_t* position, QoXMLScannerState* state)
{
    uint64_t p = *position;
    if (!IsASCIILetter(state->CharAt(p)))
        return false;
    for (;;)
    {
        const char16_t unit = state->CharAt(p + 1);
        if (!IsASCIILetter(unit) && !(unit >= u'0' && unit <= u'9') && unit != u'.' && unit != u'_' &&
            unit != u'-')
            break;
        ++p;
    }
    *position = p;
    return true;
}
