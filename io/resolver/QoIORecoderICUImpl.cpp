/*
 * Converts text between an encoding that ICU knows and UTF-16, window by window, and reports what
 * cannot be converted. OpenConverter comes first; each conversion call then advances the cursor
 * and returns done, output full or failed. Well-formed UTF-8 is mostly decoded here, with ICU
 * called for the rest, and heldByICU marks when ICU must go first because it keeps part of the
 * text. The callbacks record bad sequences, and an exception raised there waits in pendingError
 * until ICU has returned.
 */
#include "io/resolver/QoIORecoderICUImpl.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"

// ICU calls these while it converts; they record what it met and then let ICU substitute.
struct QoIORecoderICUCallbacks
{
    // ICU also calls this when the converter is reset or closed; such reasons are passed on
    // without being recorded. A negative length is taken as 0 before it becomes a size_t, where it
    // would turn huge.
    static void ToUnicode(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits,
                          int32_t length, UConverterCallbackReason reason, UErrorCode* status)
    {
        auto* recoder = static_cast<QoIORecoderICUImpl*>(const_cast<void*>(context));
        // Every kind of undecodable input is recorded: malformed or cut-off sequences (illegal) as
        // well as well-formed codes that the encoding leaves unassigned or irregular, since each of
        // them changes the text.
        if (reason == UCNV_ILLEGAL || reason == UCNV_UNASSIGNED || reason == UCNV_IRREGULAR)
        {
            if (!Record(
                    [&]
                    {
                        recoder->RecordInvalidBytes(reinterpret_cast<const uint8_t*>(codeUnits),
                                                    static_cast<size_t>(std::max(length, 0)));
                    },
                    recoder))
                return; // status stays an error: ICU stops
        }
        UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, status);
    }

    // The null context passed to ICU's own callback makes it write the converter's substitution
    // bytes, which OpenConverter sets to '_' where it can.
    static void FromUnicode(const void* context, UConverterFromUnicodeArgs* args, const UChar* codeUnits,
                            int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                            UErrorCode* status)
    {
        auto* recoder = static_cast<QoIORecoderICUImpl*>(const_cast<void*>(context));
        // Characters the encoding has no bytes for, and lone surrogates, which no encoding can hold.
        if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL)
        {
            if (!Record([&]
                        { recoder->RecordInvalidChars(codeUnits, static_cast<size_t>(std::max(length, 0))); },
                        recoder))
                return;
        }
        UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, status);
    }

    // ICU is called through a C interface, so an exception must not travel through its frames. It
    // is kept in pendingError, and false tells the callback to let ICU stop; RethrowPendingError
    // throws it again afterwards.
    template <class F> static bool Record(F&& record, QoIORecoderICUImpl* recoder)
    {
        try
        {
            record();
            return true;
        }
        catch (...)
        {
            recoder->pendingError = std::current_exception();
            return false;
        }
    }
};

namespace
{
// Encoding names are ASCII: ICU gets the low 8 bits of each unit.
std::string Narrow(const char16_t* name)
{
    std::string out;
    for (const char16_t* p = name; *p; ++p)
        out += static_cast<char>(*p & 0xFF);
    return out;
}

QoString Widen(const char* text)
{
    QoString out;
    // The step through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, not
    // U+FFE9.
    for (const char* p = text; *p; ++p)
        out.AppendChar(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

// ICU refuses windows wider than these.
constexpr uint64_t kMaxSourceBytes = 0x7FFFFFFF;
// Counted in units of two bytes, so the widest window is 0x7FFFFFFE bytes.
constexpr uint64_t kMaxTargetUnits = 0x3FFFFFFF;

// Trail bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
bool IsUTF8Trail(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

// ASCII bytes widened into target while both sides last; the bytes taken. sawNul is set when a
// zero byte was among them (or among the bytes looked at past them).
size_t WidenASCII(const uint8_t* s, const uint8_t* sEnd, char16_t* t, const char16_t* tEnd, uint8_t& sawNul)
{
    const uint8_t* const start = s;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i nuls = zero;
    // Both sides need room for all sixteen, since a full block is stored even when only its
    // beginning is ASCII.
    while (sEnd - s >= 16 && tEnd - t >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // Interleaving with zero bytes gives little-endian 16-bit units: 0x41 becomes 41 00.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 8), _mm_unpackhi_epi8(bytes, zero));
        nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(bytes, zero));
        // Units past the first non-ASCII byte are written over by what follows.
        if (const int high = _mm_movemask_epi8(bytes); high != 0)
        {
            if (_mm_movemask_epi8(nuls) != 0)
                sawNul = 1;
            // The lowest set bit is the place of the first non-ASCII byte: a block starting 'a',
            // 'b', 'c', 0xC3 has bit 3 set, so three more bytes are taken.
            return static_cast<size_t>(s - start) +
                   static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
        }
        s += 16;
        t += 16;
    }
    if (_mm_movemask_epi8(nuls) != 0)
        sawNul = 1;
#endif
    // Finishes what is too short for a block, or does all the work without SSE2.
    while (s < sEnd && t < tEnd && *s < 0x80)
    {
        if (*s == 0)
            sawNul = 1;
        *t++ = *s++;
    }
    return static_cast<size_t>(s - start);
}
} // namespace

QoIORecoderICUImpl::~QoIORecoderICUImpl()
{
    CloseConverter();
}

void QoIORecoderICUImpl::CloseConverter()
{
    if (converter)
    {
        ucnv_close(converter);
        converter = nullptr;
    }
    utf8Converter = 0;
    heldByICU = 0;
}

// Needs an open converter. heldByICU is cleared too, since a reset drops the bytes and units that
// ICU was holding.
void QoIORecoderICUImpl::ResetConverter()
{
    ucnv_reset(converter);
    heldByICU = 0;
}

// Drops the records and message lines of the previous encoding along with its converter, so the
// handler is asked afresh for the new one. If opening fails no converter is left, and conversion
// calls then return RecodeFailed.
int QoIORecoderICUImpl::OpenConverter(const char16_t* name)
{
    invalidBytes.clear();
    invalidChars.clear();
    decodeMainLine.Release();
    encodeMainLine.Release();
    CloseConverter();

    // A null or empty name means UTF-8. The comparison ignores case, hyphens and underscores, so
    // "euc_kr" opens windows-949 too.
    QoString open = name ? QoString(name) : QoString();
    if (open.IsEmpty())
        open = u"utf-8";
    else if (ucnv_compareNames(Narrow(open).c_str(), "EUC-KR") == 0)
        open = u"windows-949";

    UErrorCode status = U_ZERO_ERROR;
    UConverter* opened = ucnv_openU(open.c_str(), &status);
    // Many usual names ("Shift_JIS", "windows-1252") are ambiguous aliases in ICU's tables: that
    // warning still gives the converter the name stands for.
    if (opened == nullptr || U_FAILURE(status))
    {
        if (opened)
            ucnv_close(opened);
        return status == U_BUFFER_OVERFLOW_ERROR ? OpenOverflow : OpenFailed;
    }
    converter = opened;
    utf8Converter = ucnv_getType(converter) == UCNV_UTF8 ? 1 : 0;

    status = U_ZERO_ERROR;
    // The converter keeps this object as the callbacks' context, so the object must stay at its
    // address while the converter is open.
    ucnv_setToUCallBack(converter, &QoIORecoderICUCallbacks::ToUnicode, this, nullptr, nullptr, &status);
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, &QoIORecoderICUCallbacks::FromUnicode, this, nullptr, nullptr, &status);

    // '_' in the target encoding, without the byte-order mark that the UTF-16 and UTF-32
    // converters put first.
    const UChar underscore = u'_';
    const UChar* source = &underscore;
    char* target = reinterpret_cast<char*>(substitution);
    int32_t offsets[sizeof substitution];
    status = U_ZERO_ERROR;
    // The offsets name the source unit behind each output byte. A byte-order mark belongs to no
    // unit and gets -1, while '_' is unit 0: output FE FF 00 5F has offsets -1, -1, 0, 0, so first
    // becomes 2 and 00 5F is the substitute.
    ucnv_fromUnicode(converter, &target, reinterpret_cast<char*>(substitution) + sizeof substitution, &source,
                     source + 1, offsets, true, &status);
    // Returns the converter to the start of a stream, so that the real output still gets its
    // byte-order mark.
    ucnv_reset(converter);
    // If the trial conversion fails, the converter keeps ICU's own substitute and still counts as
    // opened.
    if (U_SUCCESS(status))
    {
        const int32_t produced = static_cast<int32_t>(target - reinterpret_cast<char*>(substitution));
        int32_t first = 0;
        while (first < produced && offsets[first] != 0)
            ++first;
        if (first < produced)
        {
            status = U_ZERO_ERROR;
            ucnv_setSubstChars(converter, reinterpret_cast<const char*>(substitution) + first,
                               static_cast<int8_t>(produced - first), &status);
        }
    }
    return OpenDone;
}

// Has to follow each ICU conversion call, as a callback may have left an exception. pendingError
// is emptied before the throw, so that a later conversion is not stopped by an old error.
void QoIORecoderICUImpl::RethrowPendingError()
{
    if (!pendingError)
        return;
    std::exception_ptr error = pendingError;
    pendingError = nullptr;
    // The conversion stopped in the middle of a sequence; nothing of that state is wanted.
    ResetConverter();
    std::rethrow_exception(error);
}

// The loop repeats only when the input is wider than one ICU window. After RecodeOutputFull ICU
// may hold units that did not fit; it writes them first on the next call, so the converter must
// not be reset in between.
int QoIORecoderICUImpl::ConvertToUnicode(QoIORecodeCursor& cursor)
{
    if (converter == nullptr)
        return RecodeFailed;
    if (utf8Converter)
        return ConvertUTF8ToUnicode(cursor);
    // What ICU writes is not searched for zero characters, so one has to be assumed.
    outputMayHoldNul = 1;
    const char* const sourceEnd = reinterpret_cast<const char*>(cursor.inputBegin + cursor.inputLength);
    for (;;)
    {
        const char* source = reinterpret_cast<const char*>(cursor.inputCurrent);
        UChar* target = reinterpret_cast<UChar*>(cursor.outputCurrent);
        const uint64_t sourceBytes = std::min<uint64_t>(cursor.InputRemaining(), kMaxSourceBytes);
        const uint64_t targetUnits = std::min<uint64_t>(cursor.OutputRemaining() / 2, kMaxTargetUnits);
        // Only the window that reaches the end of the input may carry the flush; otherwise ICU
        // would take a sequence split between two windows for a cut-off one.
        const bool whole = source + sourceBytes == sourceEnd;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, target + targetUnits, &source, source + sourceBytes, nullptr,
                       whole && cursor.flush != 0, &status);
        // Stored before a pending error is thrown, so the cursor shows how far the conversion
        // came.
        cursor.inputCurrent = reinterpret_cast<const uint8_t*>(source);
        cursor.outputCurrent = reinterpret_cast<uint8_t*>(target);
        RethrowPendingError();
        if (status == U_BUFFER_OVERFLOW_ERROR)
            return RecodeOutputFull;
        if (U_FAILURE(status))
            return RecodeFailed;
        if (whole)
            return RecodeDone;
    }
}

// Moves source and target past what ICU took and wrote, and returns ICU's status for the caller to
// translate. The span must not exceed ICU's window limits, which are not checked here.
int QoIORecoderICUImpl::ConvertSpanWithICU(const uint8_t*& source, const uint8_t* sourceEnd,
                                           char16_t*& target, char16_t* targetEnd, bool flush)
{
    const char* from = reinterpret_cast<const char*>(source);
    UChar* to = reinterpret_cast<UChar*>(target);
    outputMayHoldNul = 1;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &to, reinterpret_cast<UChar*>(targetEnd), &from,
                   reinterpret_cast<const char*>(sourceEnd), nullptr, flush, &status);
    source = reinterpret_cast<const uint8_t*>(from);
    target = reinterpret_cast<char16_t*>(to);
    // After an overflow ICU holds units that found no room, and pending bytes are the start of an
    // unfinished sequence. Both belong before the rest of the input, so direct decoding has to
    // wait.
    heldByICU = status == U_BUFFER_OVERFLOW_ERROR || ucnv_toUCountPending(converter, &status) > 0;
    RethrowPendingError();
    return status;
}

// ICU's UTF-8 converter turns every well-formed sequence into its code point and sends everything
// else to the callback: decoding the well-formed ones here gives the same text, with ICU called
// only where its handling of malformed input matters.
int QoIORecoderICUImpl::ConvertUTF8ToUnicode(QoIORecodeCursor& cursor)
{
    const uint8_t* s = cursor.inputCurrent;
    const uint8_t* const sEnd = cursor.inputBegin + cursor.inputLength;
    char16_t* t = reinterpret_cast<char16_t*>(cursor.outputCurrent);
    char16_t* const tEnd = t + std::min<uint64_t>(cursor.OutputRemaining() / 2, kMaxTargetUnits);
    const auto finish = [&](int result)
    {
        cursor.inputCurrent = s;
        cursor.outputCurrent = reinterpret_cast<uint8_t*>(t);
        return result;
    };
    for (;;)
    {
        // While ICU holds something, the direct path is skipped, or the text would come out in the
        // wrong order.
        if (!heldByICU)
        {
            while (s < sEnd && t < tEnd)
            {
                const uint8_t b = *s;
                if (b < 0x80)
                {
                    const size_t n = WidenASCII(s, sEnd, t, tEnd, outputMayHoldNul);
                    s += n;
                    t += n;
                    continue;
                }
                const size_t left = static_cast<size_t>(sEnd - s);
                // C0 and C1 could only encode ASCII in two bytes, which is malformed, so they are
                // left to ICU. C3 A9 gives (3 << 6) | 0x29 = U+00E9.
                if (b >= 0xC2 && b <= 0xDF)
                {
                    if (left < 2 || !IsUTF8Trail(s[1]))
                        break;
                    *t++ = static_cast<char16_t>(((b & 0x1F) << 6) | (s[1] & 0x3F));
                    s += 2;
                }
                else if (b >= 0xE0 && b <= 0xEF)
                {
                    // After E0 a second byte below A0 would spell a character that fits in fewer
                    // bytes; after ED one above 9F would give a surrogate. Both are malformed and
                    // go to ICU, as does a sequence that the window cuts off.
                    if (left < 3 || !IsUTF8Trail(s[1]) || !IsUTF8Trail(s[2]) || (b == 0xE0 && s[1] < 0xA0) ||
                        (b == 0xED && s[1] > 0x9F))
                        break;
                    *t++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
                    s += 3;
                }
                else if (b >= 0xF0 && b <= 0xF4)
                {
                    // F0 with a second byte below 90 is again an overlong form, and F4 with one
                    // above 8F passes U+10FFFF. The result takes two units: with room for just
                    // one, ICU takes over, writes the first half and keeps the second.
                    if (left < 4 || tEnd - t < 2 || !IsUTF8Trail(s[1]) || !IsUTF8Trail(s[2]) ||
                        !IsUTF8Trail(s[3]) || (b == 0xF0 && s[1] < 0x90) || (b == 0xF4 && s[1] > 0x8F))
                        break;
                    // 0xD7C0 is 0xD800 less 0x10000 >> 10. F0 9F 98 80 gives c = 0x1F600, hence
                    // 0xD7C0 + 0x7D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
                    const uint32_t c =
                        ((b & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
                    *t++ = static_cast<char16_t>(0xD7C0 + (c >> 10));
                    *t++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
                    s += 4;
                }
                else
                    break;
            }
            // Tested before the output, so input that ends just as the output fills counts as
            // done.
            if (s == sEnd)
            {
                if (cursor.flush != 0)
                {
                    // An empty span with the flush set lets ICU end the stream and return to its
                    // starting state.
                    const int status = ConvertSpanWithICU(s, sEnd, t, tEnd, true);
                    if (U_FAILURE(static_cast<UErrorCode>(status)))
                        return finish(status == U_BUFFER_OVERFLOW_ERROR ? RecodeOutputFull : RecodeFailed);
                }
                return finish(RecodeDone);
            }
            if (t == tEnd)
                return finish(RecodeOutputFull);
        }
        // ICU from here through the next ASCII byte, which ends whatever sequence it is in.
        const uint8_t* spanEnd = s;
        while (spanEnd < sEnd && *spanEnd >= 0x80)
            ++spanEnd;
        if (spanEnd < sEnd)
            ++spanEnd;
        spanEnd = std::min(spanEnd, s + std::min<uint64_t>(kMaxSourceBytes, static_cast<uint64_t>(sEnd - s)));
        // If one call ended with C3, ICU holds it; when the next begins with A9 41, both bytes go
        // to ICU, which gives U+00E9 and 'A', and direct decoding resumes.
        const int status = ConvertSpanWithICU(s, spanEnd, t, tEnd, spanEnd == sEnd && cursor.flush != 0);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            return finish(RecodeOutputFull);
        if (U_FAILURE(static_cast<UErrorCode>(status)))
            return finish(RecodeFailed);
        if (s == sEnd && !heldByICU)
            return finish(RecodeDone);
        // ICU may still hold an unfinished sequence here; it waits for the input of the next call.
        if (s == sEnd && spanEnd == sEnd)
            return finish(RecodeDone);
    }
}

int QoIORecoderICUImpl::ConvertFromUnicode(QoIORecodeCursor& cursor)
{
    if (converter == nullptr)
        return RecodeFailed;
    // Whole UTF-16 units only.
    const uint8_t* const inputEnd = cursor.inputBegin + (cursor.inputLength & ~uint64_t(1));
    for (;;)
    {
        const UChar* source = reinterpret_cast<const UChar*>(cursor.inputCurrent);
        char* target = reinterpret_cast<char*>(cursor.outputCurrent);
        // An odd length leaves the last byte unread: of 7 bytes, 6 are taken as three units. The
        // test keeps the difference from going negative when the cursor already stands past
        // inputEnd.
        const uint64_t available =
            cursor.inputCurrent < inputEnd ? uint64_t(inputEnd - cursor.inputCurrent) : 0;
        // The two limits change sides here: the one for two-byte units bounds the source, the one
        // for bytes bounds the target.
        const uint64_t sourceUnits = std::min<uint64_t>(available / 2, kMaxTargetUnits);
        const uint64_t targetBytes = std::min<uint64_t>(cursor.OutputRemaining(), kMaxSourceBytes);
        // The flush waits for the last window, so a surrogate pair split between two windows is
        // not taken for a lone half.
        const bool whole = sourceUnits * 2 == available;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, target + targetBytes, &source, source + sourceUnits, nullptr,
                         whole && cursor.flush != 0, &status);
        cursor.inputCurrent = reinterpret_cast<const uint8_t*>(source);
        cursor.outputCurrent = reinterpret_cast<uint8_t*>(target);
        RethrowPendingError();
        if (status == U_BUFFER_OVERFLOW_ERROR)
            return RecodeOutputFull;
        if (U_FAILURE(status))
            return RecodeFailed;
        if (whole)
            return RecodeDone;
    }
}

// Keeps up to MaxRecordedSequences different sequences, so badly damaged input cannot fill memory
// or the message. With reporting off, bad input is still substituted, but it is neither recorded
// nor able to stop the conversion.
void QoIORecoderICUImpl::RecordInvalidBytes(const uint8_t* bytes, size_t length)
{
    if (!reporting)
        return;
    if (invalidBytes.size() < MaxRecordedSequences)
    {
        InvalidBytes entry = {};
        // The cut keeps the copy within the entry; sequences that differ only behind it count as
        // the same one.
        entry.length = static_cast<uint8_t>(std::min(length, MaxRecordedBytes));
        std::memcpy(entry.bytes, bytes, entry.length);
        for (const InvalidBytes& seen : invalidBytes)
            if (seen.length == entry.length && std::memcmp(seen.bytes, entry.bytes, entry.length) == 0)
                return;
        invalidBytes.push_back(entry);
        // The main line is made with the first recorded sequence, and the handler is asked only
        // then. An answer of 0, which is also its starting value, throws; the throw ends in
        // Record, since this runs inside an ICU callback.
        if (decodeMainLine.IsNull() && handler)
        {
            QoString encoding;
            GetEncodingNameForMessages(encoding);
            decodeMainLine = new QoIOMessageLineMain_DecodeInvalidCharSequence(location, 0, encoding);
            int32_t answer = 0;
            handler->OnWarning(answer, location, decodeMainLine.GetPointer());
            if (answer == 0)
                throw QoIOError(7, location, 1, decodeMainLine.GetPointer());
        }
        if (decodeMainLine)
            decodeMainLine->GetChildLines().push_back(
                new QoIOMessageLineDetail_DecodeInvalidCharSequence(entry.bytes, entry.length));
    }
    if (decodeMainLine)
        decodeMainLine->IncrementCount();
}

// Follows the same steps as RecordInvalidBytes with a list and main line of its own. Lengths count
// UTF-16 units here, so copying and comparing multiply them by the unit size.
void QoIORecoderICUImpl::RecordInvalidChars(const char16_t* units, size_t count)
{
    if (!reporting)
        return;
    if (invalidChars.size() < MaxRecordedSequences)
    {
        InvalidChars entry = {};
        entry.length = static_cast<uint8_t>(std::min(count, MaxRecordedUnits));
        std::memcpy(entry.units, units, entry.length * sizeof(char16_t));
        for (const InvalidChars& seen : invalidChars)
            if (seen.length == entry.length &&
                std::memcmp(seen.units, entry.units, entry.length * sizeof(char16_t)) == 0)
                return;
        invalidChars.push_back(entry);
        if (encodeMainLine.IsNull() && handler)
        {
            QoString encoding;
            GetEncodingNameForMessages(encoding);
            encodeMainLine = new QoIOMessageLineMain_EncodeInvalidCharSequence(location, 0, encoding);
            int32_t answer = 0;
            handler->OnWarning(answer, location, encodeMainLine.GetPointer());
            if (answer == 0)
                throw QoIOError(6, location, 1, encodeMainLine.GetPointer());
        }
        if (encodeMainLine)
            encodeMainLine->GetChildLines().push_back(
                new QoIOMessageLineDetail_EncodeInvalidCharSequence(entry.units, entry.length));
    }
    if (encodeMainLine)
        encodeMainLine->IncrementCount();
}

// Gives an empty name while no converter is open or ICU cannot name it.
void QoIORecoderICUImpl::GetEncodingNameForMessages(QoString& out) const
{
    out.Clear();
    if (converter == nullptr)
        return;
    UErrorCode status = U_ZERO_ERROR;
    const char* icuName = ucnv_getName(converter, &status);
    if (U_FAILURE(status) || icuName == nullptr)
        return;
    const char* shown = nullptr;
    // The first standard that lists a name wins, in this order; if none does, ICU's own name is
    // shown.
    for (const char* standard : {"MIME", "IANA", "WINDOWS"})
    {
        status = U_ZERO_ERROR;
        shown = ucnv_getStandardName(icuName, standard, &status);
        if (U_SUCCESS(status) && shown)
            break;
        shown = nullptr;
    }
    if (shown == nullptr)
        shown = icuName;
    // EUC-KR is read with the windows-949 converter (a superset); the name shown is still EUC-KR,
    // whatever name newer ICU tables give that converter first.
    status = U_ZERO_ERROR;
    const char* windowsName = ucnv_getStandardName(icuName, "WINDOWS", &status);
    // A converter opened as windows-949 is shown as EUC-KR as well, because both names lead to the
    // same converter.
    if (ucnv_compareNames(shown, "windows-949") == 0 ||
        (U_SUCCESS(status) && windowsName && ucnv_compareNames(windowsName, "windows-949") == 0))
        shown = "EUC-KR";
    out = Widen(shown);
    // A name with an id in the encoding table is replaced by its display name, if it has one;
    // others stay as found.
    if (const int id = GetEncodingIdFromName(out))
        if (const char16_t* display = GetEncodingDisplayName(id))
            out = display;
}

// Affects only the ICU recoder; for another kind the cast gives null and nothing changes.
void SetRecoderReporting(const QoIORecoder& recoder, bool on)
{
    if (auto* icu = dynamic_cast<QoIORecoderICUImpl*>(recoder.GetPointer()))
        icu->SetReporting(on);
}

void GetEncodingNameForMessages(const QoIORecoderICUImpl& recoder, QoString& out)
{
    recoder.GetEncodingNameForMessages(out);
}
