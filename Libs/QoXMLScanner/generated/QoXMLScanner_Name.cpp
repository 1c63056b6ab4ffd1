#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int32_t Name = 90;
const int32_t scope[] = {Name, 0};
} // namespace

namespace QoXMLScannerNameDetail
{
// The ASCII name characters, which every edition's tables agree on: tested here without a call.
constexpr bool IsASCIILetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool IsASCIINameChar(char16_t c)
{
    return IsASCIILetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_' || c == u':';
}

// The same as a table: one load per character in the loop over the window.
struct ASCIINameChars
{
    bool is[128] = {};
    constexpr ASCIINameChars()
    {
        for (char16_t c = 0; c < 128; ++c)
            is[c] = IsASCIINameChar(c);
    }
};
constexpr ASCIINameChars asciiNameChars;

// The first unit in [at, end) of a block of eight that are not all ASCII name characters, or the
// start of the last units short of a block: the table loop takes the name on from there. inBlock
// tells that a block found the unit, which is then no ASCII name character. Blocks only where the
// processor has SSE2.
inline const char16_t* SkipASCIINameBlocks(const char16_t* at, const char16_t* end, bool& inBlock)
{
    inBlock = false;
#if defined(__SSE2__)
    // d <= n as unsigned 16-bit numbers: d - n saturates to 0.
    const auto atMost = [](__m128i d, short n)
    { return _mm_cmpeq_epi16(_mm_subs_epu16(d, _mm_set1_epi16(n)), _mm_setzero_si128()); };
    while (end - at >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Letters: with bit 5 set, 'A'-'Z' fall on 'a'-'z' and no other unit does.
        const __m128i letters =
            atMost(_mm_sub_epi16(_mm_or_si128(units, _mm_set1_epi16(0x20)), _mm_set1_epi16(u'a')), 25);
        // '-', '.', the digits and ':' are #x2D-#x3A but '/'.
        const __m128i marks =
            _mm_andnot_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'/')),
                             atMost(_mm_sub_epi16(units, _mm_set1_epi16(u'-')), u':' - u'-'));
        const __m128i underscores = _mm_cmpeq_epi16(units, _mm_set1_epi16(u'_'));
        // Two mask bits per unit; a clear pair marks the first unit that is not taken here.
        const unsigned taken =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, marks), underscores)));
        if (taken != 0xFFFFu)
        {
            inBlock = true;
            return at + __builtin_ctz(~taken) / 2;
        }
        at += 8;
    }
#endif
    return at;
}
} // namespace QoXMLScannerNameDetail

namespace
{
// The name's units from p on that the window does not answer in ASCII (units beyond ASCII, the
// window's end), then the match. Out of line: the usual name ends in the window.
[[gnu::noinline]] bool FinishName(uint64_t* position, QoXMLScannerState* state, uint64_t entry, uint64_t p)
{
    for (;;)
    {
        const char16_t c = state->CharAt(p);
        if (c < 0x80 ? !QoXMLScannerNameDetail::IsASCIINameChar(c) : !QoXMLScanner_NameChar(&p, state))
            break;
        ++p;
    }
    *position = p - 1;
    state->SetLastMatch(Name, entry, *position);
    state->PushPopExpectedTokens(scope);
    return true;
}

// The name's units from p on, p in the window: ASCII name units straight from the window, FinishName
// at its end or at a unit beyond ASCII; any other ASCII unit ends the name.
inline bool TakeNameInWindow(uint64_t* position, QoXMLScannerState* state, uint64_t entry, uint64_t p,
                             const QoFrameBufferImpl<char16_t>& buffer)
{
    const char16_t* window = buffer.window;
    const uint64_t windowStart = buffer.windowStart;
    const char16_t* const end = window + (buffer.windowEnd - windowStart);
    bool inBlock = false;
    const char16_t* at = QoXMLScannerNameDetail::SkipASCIINameBlocks(window + (p - windowStart), end, inBlock);
    if (!inBlock)
        while (at < end && *at < 128 && QoXMLScannerNameDetail::asciiNameChars.is[*at])
            ++at;
    p = windowStart + static_cast<uint64_t>(at - window);
    if (at >= end || *at >= 0x80)
        return FinishName(position, state, entry, p);
    *position = p - 1;
    state->SetLastMatch(Name, entry, *position);
    state->PushPopExpectedTokens(scope);
    return true;
}

// A name whose first unit is not an ASCII name start or lies outside the window, or the failure.
[[gnu::noinline]] bool ScanNameAtOther(uint64_t* position, QoXMLScannerState* state)
{
    const uint64_t entry = *position;
    const char16_t first = state->CharAt(entry);
    if (first != u'_' && first != u':' && !QoXMLScannerNameDetail::IsASCIILetter(first) &&
        (first < 0x80 || !QoXMLScanner_Letter(position, state)))
    {
        state->SetFailure(entry, Name, nullptr, u"Libs/QoXMLScanner/generated/QoXMLScanner_Name", __LINE__);
        return false;
    }
    const uint64_t p = entry + 1;
    if (const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
        buffer != nullptr && buffer->window != nullptr && p >= buffer->windowStart && p < buffer->windowEnd)
        return TakeNameInWindow(position, state, entry, p, *buffer);
    return FinishName(position, state, entry, p);
}
} // namespace

// ('_' | ':' | Letter) NameChar*. A failure replaces the record whatever it held, naming Name.
bool QoXMLScanner_Name(uint64_t* position, QoXMLScannerState* state)
{
    // Nothing below reads the scopes: the scope of this production is never opened.
    // The usual name: an ASCII start and its units in the window up to an ASCII unit that ends it.
    const uint64_t entry = *position;
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (buffer == nullptr || buffer->window == nullptr || entry < buffer->windowStart ||
        entry + 1 >= buffer->windowEnd)
        return ScanNameAtOther(position, state);
    const char16_t* window = buffer->window;
    const uint64_t windowStart = buffer->windowStart;
    const char16_t first = window[entry - windowStart];
    if (first != u'_' && first != u':' && !QoXMLScannerNameDetail::IsASCIILetter(first))
        return ScanNameAtOther(position, state);
    return TakeNameInWindow(position, state, entry, entry + 1, *buffer);
}
