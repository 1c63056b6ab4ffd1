#pragma once

// Hand-written helpers of the generated productions: character predicates and small scanners that
// the productions call inside their loops, the tolerant productions that check a piece of text
// without the markup around it (141 to 144), the JSON-string converter and the window accessor of a
// frame buffer.
//
// Predicates and scanners push no scope and write no failure record: the productions that call them
// do. A predicate tests the unit at the position, never moves it, and answers false at the end of
// the input (unit 0) and without a buffer.
//
// Characters above U+FFFF come as a high surrogate followed by a low one. Every Char test here
// accepts either half of such a pair, so loops that step one unit at a time take the pair whole;
// a lone surrogate is never a Char.

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

// The source unit that failure records of this unit name.
extern const char16_t QoXMLScannerAdditionalScannersUnit[];

// The first unit in [at, end) that is not printable ASCII (#x20-#x7E) or that is the quote, '&' or
// '<': the units an attribute value takes without a further look. Eight units at a time where the
// processor has SSE2.
inline const char16_t* QoXMLScanner_SkipPlainValueUnits(const char16_t* at, const char16_t* end,
                                                        char16_t quote)
{
#if defined(__SSE2__)
    // Unit - #x20 as a signed 16-bit number lies in [0, #x5F) exactly for printable ASCII.
    const __m128i first = _mm_set1_epi16(0x20);
    const __m128i span = _mm_set1_epi16(0x5F);
    const __m128i minusOne = _mm_set1_epi16(-1);
    const __m128i quotes = _mm_set1_epi16(static_cast<short>(quote));
    const __m128i ampersands = _mm_set1_epi16(u'&');
    const __m128i lessThans = _mm_set1_epi16(u'<');
    while (end - at >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i offset = _mm_sub_epi16(units, first);
        const __m128i printable =
            _mm_and_si128(_mm_cmpgt_epi16(offset, minusOne), _mm_cmplt_epi16(offset, span));
        const __m128i stops =
            _mm_or_si128(_mm_cmpeq_epi16(units, quotes),
                         _mm_or_si128(_mm_cmpeq_epi16(units, ampersands), _mm_cmpeq_epi16(units, lessThans)));
        // Two mask bits per unit; a clear pair marks a unit the loop stops at.
        const unsigned taken = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(stops, printable)));
        if (taken != 0xFFFF)
            return at + __builtin_ctz(~taken) / 2;
        at += 8;
    }
#endif
    while (at < end && *at >= 0x20 && *at < 0x7F && *at != quote && *at != u'&' && *at != u'<')
        ++at;
    return at;
}

// A surrogate unit that, with its neighbour, forms a valid pair.
bool QoXMLScanner_IsSurrogatePairHalfAt(char16_t unit, uint64_t position, QoXMLScannerState* state);

// The unit at the position is (part of) a Char: #x9, #xA, #xD, #x20-#xD7FF, #xE000-#xFFFD, or either
// half of a high+low surrogate pair.
inline bool QoXMLScanner_IsXMLCharUnitAt(char16_t unit, uint64_t position, QoXMLScannerState* state)
{
    if (unit < 0xD800)
        return unit >= 0x20 || unit == 0x9 || unit == 0xA || unit == 0xD;
    if (unit >= 0xE000)
        return unit <= 0xFFFD;
    return QoXMLScanner_IsSurrogatePairHalfAt(unit, position, state);
}
inline bool QoXMLScanner_IsXMLCharAt(uint64_t position, QoXMLScannerState* state)
{
    return QoXMLScanner_IsXMLCharUnitAt(state->CharAt(position), position, state);
}
// Either half of a pair whose character, U+10000 to U+EFFFF, may start or continue a name under the
// relaxed name rules (the fourth-edition tables have no such characters).
bool QoXMLScanner_IsSupplementaryNameCharAt(uint64_t position, QoXMLScannerState* state);

// Character predicates: a Char other than the characters named.
bool QoXMLScanner_IsAttValueCharQuot(uint64_t* position, QoXMLScannerState* state);      // '"' '&' '<'
bool QoXMLScanner_IsAttValueCharApos(uint64_t* position, QoXMLScannerState* state);      // ''' '&' '<'
bool QoXMLScanner_IsEntityValueCharQuot(uint64_t* position, QoXMLScannerState* state);   // '"' '%' '&'
bool QoXMLScanner_IsEntityValueCharApos(uint64_t* position, QoXMLScannerState* state);   // ''' '%' '&'
bool QoXMLScanner_IsSystemLiteralCharQuot(uint64_t* position, QoXMLScannerState* state); // '"'
bool QoXMLScanner_IsSystemLiteralCharApos(uint64_t* position, QoXMLScannerState* state); // '''
bool QoXMLScanner_IsCommentChar(uint64_t* position, QoXMLScannerState* state);           // '-'
// A PubidChar other than the apostrophe.
bool QoXMLScanner_IsPubidCharApos(uint64_t* position, QoXMLScannerState* state);
// The same test on one unit: a PubidChar other than the apostrophe.
bool QoXMLScanner_IsPubidUnitApos(char16_t unit);
// ASCII digits only.
bool QoXMLScanner_IsDecimalDigit(uint64_t* position, QoXMLScannerState* state);
bool QoXMLScanner_IsHexDigit(uint64_t* position, QoXMLScannerState* state);
// [#x4E00-#x9FA5], #x3007, [#x3021-#x3029], whatever the name tables.
bool QoXMLScanner_IsIdeographic(uint64_t* position, QoXMLScannerState* state);

// The character data of CharData: Chars other than '<' and '&', up to and not including a "]]>".
// Sets the white-space-only flag and clears it when the run holds anything else. Fails without
// moving when it takes nothing; otherwise leaves the position on the last unit taken.
bool QoXMLScanner_ScanCharData(uint64_t* position, QoXMLScannerState* state);
// The data of a processing instruction: Chars up to the '?' of the first "?>". Fails only at the
// end of the input; may take nothing (the position is then one before its start). Sets the last
// match to the data (production PI) and reports OnPIData.
bool QoXMLScanner_ScanPIData(uint64_t* position, QoXMLScannerState* state);
// An encoding name: an ASCII letter, then letters, digits, '.', '_' and '-'.
bool QoXMLScanner_ScanEncName(uint64_t* position, QoXMLScannerState* state);

// Tolerant productions: each checks the whole text of the run as one kind of text and leaves the
// position on the last unit that is valid; the failure record names the production at the first
// unit that is not.
bool QoXMLScanner_MorvaneAttValue1(uint64_t* position, QoXMLScannerState* state);   // 141, between '"'
bool QoXMLScanner_MorvaneAttValue2(uint64_t* position, QoXMLScannerState* state);   // 142, between '''
bool QoXMLScanner_MorvaneCommentText(uint64_t* position, QoXMLScannerState* state); // 143
bool QoXMLScanner_MorvanePIData(uint64_t* position, QoXMLScannerState* state);      // 144

// The XML character data of a JSON string's characters (taken from between its quotes): '&' and '<'
// escaped, JSON escapes turned into characters or character references. out is replaced.
void QoXMLScanner_JSONStringToXMLText(const char16_t* text, QoString& out);

// The units of the buffer's current window; null for a null handle or an empty window. Copying a
// buffer window by window pairs it with the window's size.
const char16_t* GetFrameBufferWindowData(const QoTextFrameBuffer& buffer);
