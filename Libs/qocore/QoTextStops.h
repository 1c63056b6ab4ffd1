#pragma once

// Finding the first of two units, or the terminator, in a zero-terminated UTF-16 text: eight units a
// step where the processor has SSE2. Texts of the data tree and of names are read to their end by the
// passes over a document (a reference, a carriage return, a prefix's colon), and most of them hold
// none of the units looked for.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QoTextStops
{
inline const char16_t* FindScalar(const char16_t* p, char16_t a, char16_t b) noexcept
{
    while (*p != 0 && *p != a && *p != b)
        ++p;
    return p;
}

#if defined(__SSE2__)
// One block of eight units at an address aligned to 16 bytes. The address sanitizer would count the
// units of a text's first and last block that lie outside its allocation as an overflow: under it
// the block is read by an instruction that it does not watch.
inline __m128i LoadBlock(const __m128i* at) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    __m128i units;
    asm("movdqa %1, %0" : "=x"(units) : "m"(*at));
    return units;
#else
    return _mm_load_si128(at);
#endif
}

// The blocks are read at addresses aligned to 16 bytes, so that no read crosses into a page the
// text does not reach; the units of the first block before the text and those of the last after its
// terminator are read but never taken.
inline const char16_t* FindBlocks(const char16_t* p, char16_t a, char16_t b) noexcept
{
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto* block = reinterpret_cast<const __m128i*>(address & ~uintptr_t(15));
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_set1_epi16(static_cast<short>(a));
    const __m128i second = _mm_set1_epi16(static_cast<short>(b));
    auto stops = [&](const __m128i* at)
    {
        const __m128i units = LoadBlock(at);
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi16(units, zero),
                                           _mm_or_si128(_mm_cmpeq_epi16(units, first), _mm_cmpeq_epi16(units, second)));
        return static_cast<unsigned>(_mm_movemask_epi8(found));
    };
    // Two mask bits a unit; the bytes before the text's start are dropped.
    unsigned mask = stops(block) & (~0u << (address & 15));
    while (mask == 0)
        mask = stops(++block);
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(block) + __builtin_ctz(mask));
}
#endif

// The first unit of the text that is a, b or the terminator.
inline const char16_t* Find(const char16_t* p, char16_t a, char16_t b) noexcept
{
#if defined(__SSE2__)
    // A text on an odd address (none that the tree makes) is read unit by unit.
    if ((reinterpret_cast<uintptr_t>(p) & 1) == 0)
        return FindBlocks(p, a, b);
#endif
    return FindScalar(p, a, b);
}
} // namespace QoTextStops
