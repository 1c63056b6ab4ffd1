#include "io/resolver/QoIORecoderICUImpl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"

// ICU calls these while it converts; they record what it met and then let ICU substitute.
struct QoIORecoderICUCallbacks
{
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
    for (const char* p = text; *p; ++p)
        out.AppendChar(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

// ICU refuses windows wider than these.
constexpr uint64_t kMaxSourceBytes = 0x7FFFFFFF;
constexpr uint64_t kMaxTargetUnits = 0x3FFFFFFF;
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
}

int QoIORecoderICUImpl::OpenConverter(const char16_t* name)
{
    invalidBytes.clear();
    invalidChars.clear();
    decodeMainLine.Release();
    encodeMainLine.Release();
    CloseConverter();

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

    status = U_ZERO_ERROR;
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
    ucnv_fromUnicode(converter, &target, reinterpret_cast<char*>(substitution) + sizeof substitution, &source,
                     source + 1, offsets, true, &status);
    ucnv_reset(converter);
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

void QoIORecoderICUImpl::RethrowPendingError()
{
    if (!pendingError)
        return;
    std::exception_ptr error = pendingError;
    pendingError = nullptr;
    // The conversion stopped in the middle of a sequence; nothing of that state is wanted.
    ucnv_reset(converter);
    std::rethrow_exception(error);
}

int QoIORecoderICUImpl::ConvertToUnicode(QoIORecodeCursor& cursor)
{
    if (converter == nullptr)
        return RecodeFailed;
    const char* const sourceEnd = reinterpret_cast<const char*>(cursor.inputBegin + cursor.inputLength);
    for (;;)
    {
        const char* source = reinterpret_cast<const char*>(cursor.inputCurrent);
        UChar* target = reinterpret_cast<UChar*>(cursor.outputCurrent);
        const uint64_t sourceBytes = std::min<uint64_t>(cursor.InputRemaining(), kMaxSourceBytes);
        const uint64_t targetUnits = std::min<uint64_t>(cursor.OutputRemaining() / 2, kMaxTargetUnits);
        const bool whole = source + sourceBytes == sourceEnd;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, target + targetUnits, &source, source + sourceBytes, nullptr,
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
        const uint64_t available =
            cursor.inputCurrent < inputEnd ? uint64_t(inputEnd - cursor.inputCurrent) : 0;
        const uint64_t sourceUnits = std::min<uint64_t>(available / 2, kMaxTargetUnits);
        const uint64_t targetBytes = std::min<uint64_t>(cursor.OutputRemaining(), kMaxSourceBytes);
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

void QoIORecoderICUImpl::RecordInvalidBytes(const uint8_t* bytes, size_t length)
{
    if (!reporting)
        return;
    if (invalidBytes.size() < MaxRecordedSequences)
    {
        InvalidBytes entry = {};
        entry.length = static_cast<uint8_t>(std::min(length, MaxRecordedBytes));
        std::memcpy(entry.bytes, bytes, entry.length);
        for (const InvalidBytes& seen : invalidBytes)
            if (seen.length == entry.length && std::memcmp(seen.bytes, entry.bytes, entry.length) == 0)
                return;
        invalidBytes.push_back(entry);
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
    if (ucnv_compareNames(shown, "windows-949") == 0 ||
        (U_SUCCESS(status) && windowsName && ucnv_compareNames(windowsName, "windows-949") == 0))
        shown = "EUC-KR";
    out = Widen(shown);
    if (const int id = GetEncodingIdFromName(out))
        if (const char16_t* display = GetEncodingDisplayName(id))
            out = display;
}

void SetRecoderReporting(const QoIORecoder& recoder, bool on)
{
    if (auto* icu = dynamic_cast<QoIORecoderICUImpl*>(recoder.GetPointer()))
        icu->SetReporting(on);
}

void GetEncodingNameForMessages(const QoIORecoderICUImpl& recoder, QoString& out)
{
    recoder.GetEncodingNameForMessages(out);
}
