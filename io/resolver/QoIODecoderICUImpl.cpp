/*
 * Decodes bytes to UTF-16 through an ICU converter. Begin settles the encoding, with a trial
 * decode when detection is on, and Recode handles the chunks after it. Both go through DecodeWith,
 * which converts and then lets PostProcess rework the new units in place: leading mark, zero units
 * and line ends. The flags carry the first-chunk mark and a pending CR from one call to the next,
 * so chunks must come in order. An unusable encoding or a failed conversion is reported to the
 * handler and thrown as QoIOError.
 */
#include "io/resolver/QoIODecoderICUImpl.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/ucnv.h>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOEncodingDetection.h"
#include "io/resolver/QoIOEncodingNames.h"
#include "io/resolver/QoIOLogMessageCacheEventHandler.h"

namespace
{
constexpr char16_t kLF = u'\n';
constexpr char16_t kCR = u'\r';
constexpr char16_t kBOM = 0xFEFF;
constexpr char16_t kReplacement = 0xFFFD;
const uint8_t kNulBytes[2] = {0, 0};

// Only U+0000, LF and CR need more than copying; with TAB and the other controls below CR, four
// units at a time are skipped while none of them is below 14.
bool IsSpecial(char16_t c)
{
    return c < 14;
}

// Returns the first unit below 14, or end. The block loops run only while a full block is left,
// and the last loop settles the rest.
const char16_t* FindSpecial(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    // Eight units at a time: a unit is below 14 when taking 13 away, stopping at 0, leaves 0.
    const __m128i thirteens = _mm_set1_epi16(13);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Each unit owns two bits of the mask, hence the shift: an LF as unit 3 sets bits 6 and 7,
        // the lowest is 6, and 6 >> 1 is 3.
        if (const int hit = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(units, thirteens), zero));
            hit != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(hit)) >> 1);
        p += 8;
    }
#endif
    constexpr uint64_t kFourteens = 0x000E000E000E000EULL;
    constexpr uint64_t kHighBits = 0x8000800080008000ULL;
    while (end - p >= 4)
    {
        uint64_t x;
        std::memcpy(&x, p, sizeof x);
        // Taking 14 from each unit sets the top bit of one that was below 14; ~x leaves out units
        // whose top bit was set before. A borrow can also mark a unit above a real hit, so the
        // test tells only that the block holds one, and the loop below finds it.
        if (((x - kFourteens) & ~x & kHighBits) != 0)
            break;
        p += 4;
    }
    while (p < end && !IsSpecial(*p))
        ++p;
    return p;
}

// Bytes 1 to 127 only.
bool IsPlainASCII(const uint8_t* p, uint64_t length)
{
    const uint8_t* const end = p + length;
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    while (end - p >= 8)
    {
        uint64_t x;
        std::memcpy(&x, p, sizeof x);
        // A high bit, or a zero byte (which taking one away turns into a high bit).
        if (((x | (x - kOnes)) & kHighBits) != 0)
            return false;
        p += 8;
    }
    for (; p < end; ++p)
        if (*p == 0 || *p >= 0x80)
            return false;
    return true;
}

const char16_t* FindNul(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int hit = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)); hit != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(hit)) >> 1);
        p += 8;
    }
#endif
    constexpr uint64_t kOnes = 0x0001000100010001ULL;
    constexpr uint64_t kHighBits = 0x8000800080008000ULL;
    while (end - p >= 4)
    {
        uint64_t x;
        std::memcpy(&x, p, sizeof x);
        if (((x - kOnes) & ~x & kHighBits) != 0)
            break;
        p += 4;
    }
    while (p < end && *p != 0)
        ++p;
    return p;
}
} // namespace

QoIODecoderICUImpl::QoIODecoderICUImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                       const QoIODecoderOptions& options)
    : QoIORecoderICUImpl(location, handler), configured(options.spec), detectFlags(options.detectFlags),
      lineEnd(psz_LF), flags(FlagFirstChunk | (options.normaliseLineEnds ? FlagNormalise : 0) |
                             (options.keepZeroUnits ? FlagKeepZero : 0))
{
}

void QoIODecoderICUImpl::ThrowReported(int reason, QoXMLAppOutputMsgLine* line)
{
    QoRefHandle<QoXMLAppOutputMsgLine> held(line);
    QoIOError error(7, location, reason, line);
    if (handler)
        handler->ReportMessage(location, line);
    throw error;
}

void QoIODecoderICUImpl::AllocateOutput(QoIORecodeCursor& cursor, QoMemoryRefCounted& output)
{
    // The size follows from the open converter, so OpenConverter has to come first.
    const uint64_t size = GetMaxOutputSize(cursor.inputLength);
    if (!output.Allocate(size))
        throw std::bad_alloc();
    cursor.SetOutput(static_cast<uint8_t*>(output->data), size);
}

// The order of preference is an encoding declared in the text, then a byte-order mark, then the
// configured name or, if there is none, the handler's default, and last what detection found.
// Declared, configured and default names are taken only if they are compatible with the detected
// encoding.
void QoIODecoderICUImpl::Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output)
{
    CloseConverter();
    detected.Clear();
    QoIOLogMessageCacheEventHandler cache;

    const char16_t* text = u"";
    uint64_t textLength = 0;
    bool asciiTrial = false; // the trial read with UTF-8
    bool trialWhole = false; // and took the whole input
    if (detectFlags != 0)
    {
        DetectEncoding(cursor.inputBegin, cursor.inputLength, detected, detectFlags);
        if (detected.family == QoIOEncodingSpec::FamilyBinary)
            ThrowReported(13, new QoIOMessageLine_DecodeBinaryFile(location));
        const char16_t* familyName = GetEncodingFamilyName(detected);
        detected.name = familyName ? familyName : u"";

        flags = (flags & (FlagNormalise | FlagKeepZero)) | FlagFirstChunk;
        // Bytes 1 to 127 alone read the same in US-ASCII as in UTF-8, without a message: such a
        // trial reads with UTF-8, so that a text that declares UTF-8 (or takes it by default) keeps it.
        asciiTrial = detected.family == QoIOEncodingSpec::FamilySingleByte && !detected.hasBOM &&
                     IsPlainASCII(cursor.inputBegin, cursor.inputLength);
        if (OpenConverter(asciiTrial ? QoString(u"UTF-8") : detected.name) == OpenFailed)
            ThrowReported(13, new QoIOMessageLine_DecodeUnknownEncoding(location, detected.name));
        AllocateOutput(cursor, output);

        // A trial run: its messages wait in the cache until the encoding is settled.
        try
        {
            // The trial may stand in for a full UTF-8 pass later only if it finished and used up
            // all the input; a throw leaves this false.
            trialWhole = DecodeWith(cursor, &cache) == RecodeDone &&
                         cursor.inputCurrent == cursor.inputBegin + cursor.inputLength;
        }
        catch (const QoIOError&)
        {
            // The decision below goes on with whatever was decoded.
        }
        text = reinterpret_cast<const char16_t*>(cursor.outputBegin);
        textLength = cursor.OutputProduced() / 2;
    }

    QoString candidate = detected.name;
    QoString fallback = detected.name;
    QoString chosen;
    bool haveChoice = false;
    bool decided = false;
    bool warnUnknownDeclared = false;
    bool warnWidthMismatch = false;
    const bool marked = detected.hasBOM != 0;

    if (detectFlags & QoIODecoderOptions::DetectDeclaration)
    {
        if (handler && handler->DetectEncoding(location, text, textLength, candidate))
        {
            if (!IsKnownEncodingName(candidate))
                warnUnknownDeclared = true;
            else if (!IsCompatibleEncoding(candidate, detected))
                warnWidthMismatch = true;
            else
            {
                chosen = candidate;
                haveChoice = decided = true;
            }
        }
        // A byte-order mark outweighs a configured or default encoding.
        if (!decided && marked)
            decided = true;
    }
    else if (marked)
    {
        chosen = detected.name;
        haveChoice = decided = true;
    }

    if (!decided)
    {
        bool haveFallback = true;
        if (!configured.name.IsEmpty())
            fallback = configured.GetResolvedName();
        else
            haveFallback = handler && handler->GetDefaultEncoding(location, fallback);
        if (haveFallback)
        {
            if (IsCompatibleEncoding(fallback, detected))
            {
                chosen = fallback;
                haveChoice = true;
            }
            else
            {
                if (!warnWidthMismatch)
                    candidate = fallback;
                fallback = detected.name;
                warnWidthMismatch = true;
            }
        }
    }

    if (handler)
    {
        if (warnUnknownDeclared)
        {
            QoRefHandle<QoXMLAppOutputMsgLine> line =
                new QoIOMessageLine_DecodeUnknownContentDeterminedEncoding(location, candidate, fallback);
            handler->ReportMessage(location, line.GetPointer());
        }
        if (warnWidthMismatch)
        {
            QoRefHandle<QoXMLAppOutputMsgLine> line =
                new QoIOMessageLine_DecodeEncodingCharWidthMismatch(location, candidate, fallback);
            handler->ReportMessage(location, line.GetPointer());
        }
    }

    // Without a mark the generic converters would assume big-endian: a generic name is read in the
    // byte order that the first bytes showed.
    if (haveChoice && !marked && IsGenericUnicodeEncoding(chosen))
        chosen = ResolveByteOrder(chosen, detected.byteOrder);

    // When the choice equals the detected encoding, the trial output already is the result and no
    // second pass is made.
    if (haveChoice && !IsSameEncoding(chosen, detected.name))
    {
        detected.name = chosen;
        // A whole trial in UTF-8 is the text in an encoding that opens as UTF-8.
        if (asciiTrial && trialWhole && cache.GetCachedLines().empty() &&
            OpenConverter(chosen) != OpenFailed && HasUTF8Converter())
            return;
        // The trial moved both positions; the second pass starts over on the same input and
        // overwrites the trial text.
        cursor.RewindInput();
        cursor.RewindOutput();
        CloseConverter();
        if (OpenConverter(chosen) == OpenFailed)
            ThrowReported(13, new QoIOMessageLine_DecodeUnknownEncoding(location, chosen));
        // The trial cleared the first-chunk flag and may have left a pending CR. Without this
        // reset the second pass could keep a leading mark and would not set lineEnd anew.
        flags = (flags & (FlagNormalise | FlagKeepZero)) | FlagFirstChunk;
        // Without detection no buffer exists yet; otherwise the trial buffer is reused unless the
        // new converter's smallest character is shorter and asks for more room.
        if (detectFlags == 0 || GetMaxOutputSize(cursor.inputLength) > cursor.outputLength)
            AllocateOutput(cursor, output);
        Recode(cursor);
        return; // the cached messages belong to the trial and are dropped
    }
    // The rest is read in the detected encoding, as the trial would have been.
    if (asciiTrial && OpenConverter(detected.name) == OpenFailed)
        ThrowReported(13, new QoIOMessageLine_DecodeUnknownEncoding(location, detected.name));

    // The trial's text is kept, so the messages held back for it are now passed on.
    if (handler)
        for (const QoXMLAppOutputMsgLineHandle& line : cache.GetCachedLines())
            handler->ReportMessage(location, line.GetPointer());
}

int QoIODecoderICUImpl::DecodeWith(QoIORecodeCursor& cursor, QoIOEventHandler* with)
{
    // Puts the own handler back on every way out, including a throw; without it the member would
    // still point at Begin's local cache after the trial.
    struct RestoreHandler
    {
        QoIOEventHandler*& slot;
        QoIOEventHandler* const own;
        ~RestoreHandler() { slot = own; }
    } restore{handler, handler};
    handler = with;

    uint8_t* const start = cursor.outputCurrent;
    outputMayHoldNul = 0;
    const int result = ConvertToUnicode(cursor);
    if (result == RecodeFailed)
    {
        // A failure goes to the real handler even in a trial, since cached messages may be
        // dropped.
        handler = restore.own;
        ThrowReported(1, new QoIOMessageLine_DecodeInternalError(location));
    }
    char16_t* const end =
        PostProcess(reinterpret_cast<char16_t*>(start), reinterpret_cast<char16_t*>(cursor.outputCurrent));
    // PostProcess may shorten the text, by dropping the mark or the LF of a pair, so the write
    // position moves back.
    cursor.outputCurrent = reinterpret_cast<uint8_t*>(end);
    return result;
}

// The generic UTF-16 and UTF-32 converters read a leading mark themselves; a U+FEFF they produce
// is a character of the text.
bool QoIODecoderICUImpl::ConverterTakesMark() const
{
    if (converter == nullptr)
        return false;
    // UTF-16LE and UTF-16BE have types of their own and so give false: their leading U+FEFF
    // reaches the output, where PostProcess drops it.
    const UConverterType type = ucnv_getType(converter);
    return type == UCNV_UTF16 || type == UCNV_UTF32;
}

// Works in place: the write pointer never passes the read pointer, as each step writes at most as
// many units as it reads. With FlagNormalise every line end becomes a single CR: a CR LF b LF c
// turns into a CR b CR c, with one pair and one line feed counted.
char16_t* QoIODecoderICUImpl::PostProcess(char16_t* begin, char16_t* end)
{
    char16_t* r = begin;
    const bool first = (flags & FlagFirstChunk) != 0;
    if (first && r < end && *r == kBOM && !ConverterTakesMark())
        ++r;

    const bool normalise = (flags & FlagNormalise) != 0;
    if (!first && !normalise && r == begin)
    {
        // Past the first chunk line ends are only counted, never changed: only U+0000 is left, and
        // only when the converter may have produced one.
        if (!outputMayHoldNul || (flags & FlagKeepZero) != 0)
            return end;
        for (char16_t* p = const_cast<char16_t*>(FindNul(r, end)); p < end;
             p = const_cast<char16_t*>(FindNul(p + 1, end)))
        {
            RecordInvalidBytes(kNulBytes, 2);
            *p = kReplacement;
        }
        return end;
    }

    char16_t* w = begin;
    // A CR at the end of the previous chunk is still open here, so an LF at the start of this one
    // joins it as a pair and, when normalising, is dropped.
    bool crSeen = (flags & FlagCRSeen) != 0;
    uint64_t lineFeeds = 0, pairs = 0, loneCRs = 0;
    while (r < end)
    {
        const char16_t* plain = FindSpecial(r, end);
        if (plain != r)
        {
            if (crSeen)
            {
                ++loneCRs;
                crSeen = false;
            }
            const size_t n = static_cast<size_t>(plain - r);
            // The ranges can overlap once w lags behind r, which calls for memmove; until then the
            // units are already in place.
            if (w != r)
                std::memmove(w, r, n * sizeof(char16_t));
            w += n;
            r += n;
            if (r == end)
                break;
        }
        const char16_t c = *r++;
        switch (c)
        {
        case 0:
            crSeen = false;
            if ((flags & FlagKeepZero) != 0)
            {
                *w++ = 0;
                break;
            }
            RecordInvalidBytes(kNulBytes, 2);
            *w++ = kReplacement;
            break;
        case kLF:
            if (crSeen)
            {
                crSeen = false;
                ++pairs;
                // The CR was written when it was read, so a normalised pair needs nothing more.
                if (!normalise)
                    *w++ = kLF;
            }
            else
            {
                ++lineFeeds;
                *w++ = normalise ? kCR : kLF;
            }
            break;
        case kCR:
            *w++ = kCR;
            crSeen = true;
            break;
        default:
            if (crSeen)
            {
                ++loneCRs;
                crSeen = false;
            }
            *w++ = c;
            break;
        }
    }
    if (crSeen)
        ++loneCRs; // the flag stays for the next chunk

    flags = static_cast<uint8_t>((flags & ~FlagCRSeen) | (crSeen ? FlagCRSeen : 0));
    // Only the first chunk decides lineEnd, and CR or CR LF has to outnumber both other kinds: 3
    // pairs and 2 LF give CR LF, while 2 of each give LF.
    if (first)
    {
        if (loneCRs > lineFeeds && loneCRs > pairs)
            lineEnd = psz_CR;
        else if (pairs > loneCRs && pairs > lineFeeds)
            lineEnd = psz_CRLF;
        else
            lineEnd = psz_LF;
        flags &= static_cast<uint8_t>(~FlagFirstChunk);
    }
    return w;
}

int QoIODecoderICUImpl::Recode(QoIORecodeCursor& cursor)
{
    return DecodeWith(cursor, handler);
}

void QoIODecoderICUImpl::Reset()
{
    if (converter)
        ResetConverter();
    invalidBytes.clear();
    // The options stay and the per-text state goes; lineEnd keeps its old value until the next
    // first chunk sets it.
    flags = static_cast<uint8_t>((flags & (FlagNormalise | FlagKeepZero)) | FlagFirstChunk);
    detected.Clear();
}

uint64_t QoIODecoderICUImpl::GetMaxOutputSize(uint64_t inputBytes)
{
    // With no converter open, one byte per character is assumed. One 16-bit unit is allowed per
    // smallest character: 1,000 input bytes at 1 byte each give 2,000 output bytes, at 2 bytes
    // each 1,000.
    const int8_t minCharSize = converter ? ucnv_getMinCharSize(converter) : 1;
    return inputBytes / static_cast<uint64_t>(minCharSize > 0 ? minCharSize : 1) * 2;
}

void CreateIODecoder(QoIORecoder& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIODecoderOptions& options)
{
    out = new QoIODecoderICUImpl(location, handler, options);
}

QoIOEncodingSpec GetDecoderEncoding(const QoIORecoder& decoder)
{
    // An empty handle or a recoder of another kind makes the cast null, and the caller gets a
    // default spec.
    if (auto* d = dynamic_cast<QoIODecoderICUImpl*>(decoder.GetPointer()))
        return d->GetDetected();
    return QoIOEncodingSpec();
}

const char16_t* GetDecoderLineEnd(const QoIORecoder& decoder)
{
    if (auto* d = dynamic_cast<QoIODecoderICUImpl*>(decoder.GetPointer()))
        return d->GetLineEnd();
    // LF is also what a decoder starts with before its first chunk.
    return psz_LF;
}
