#pragma once

// Recoders on ICU converters. They substitute what cannot be converted (the encoding's own '_'
// when encoding, U+FFFD when decoding), remember up to 100 distinct offending sequences and report
// them under one main message line per conversion.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIORecoderImpl.h"

struct UConverter;

class QoIORecoderICUImpl : public QoIORecoderImpl
{
public:
    static constexpr size_t MaxRecordedSequences = 100;
    static constexpr size_t MaxRecordedBytes = 8;
    static constexpr size_t MaxRecordedUnits = 2;

    struct InvalidBytes
    {
        uint8_t bytes[MaxRecordedBytes];
        uint8_t length;
    };
    struct InvalidChars
    {
        char16_t units[MaxRecordedUnits];
        uint8_t length;
    };
    // Results of OpenConverter.
    enum : int
    {
        OpenDone = 0,
        OpenOverflow = 1,
        OpenFailed = 2,
    };

    using QoIORecoderImpl::QoIORecoderImpl;
    ~QoIORecoderICUImpl() override;

    // Recording and reporting of invalid sequences; on by default.
    void SetReporting(bool on) { reporting = on ? 1 : 0; }
    bool IsReporting() const { return reporting != 0; }

    // The encoding as messages name it: its standard name (MIME, else IANA, else Windows), shown by
    // its display name when the program's encoding table knows it; empty without a converter.
    void GetEncodingNameForMessages(QoString& out) const;

    const qovector<InvalidBytes>& GetInvalidBytes() const { return invalidBytes; }
    const qovector<InvalidChars>& GetInvalidChars() const { return invalidChars; }
    bool HasConverter() const { return converter != nullptr; }
    // The converter is ICU's UTF-8 one.
    bool HasUTF8Converter() const { return utf8Converter != 0; }

protected:
    // Opens the converter for name ("utf-8" for an empty name), installs the recording callbacks
    // and makes '_' in the target encoding the substitution for unencodable characters.
    int OpenConverter(const char16_t* name);
    void CloseConverter();
    // One ICU call over the cursor's windows; RecodeDone, RecodeOutputFull or RecodeFailed.
    int ConvertToUnicode(QoIORecodeCursor& cursor);
    int ConvertFromUnicode(QoIORecodeCursor& cursor);
    void RecordInvalidBytes(const uint8_t* bytes, size_t length);
    void RecordInvalidChars(const char16_t* units, size_t count);
    // ucnv_reset, and nothing held back any more.
    void ResetConverter();

    UConverter* converter = nullptr;
    uint8_t substitution[16] = {};
    qovector<InvalidBytes> invalidBytes;
    qovector<InvalidChars> invalidChars;
    QoRefHandle<QoIOMessageLineMain_DecodeInvalidCharSequence> decodeMainLine;
    QoRefHandle<QoIOMessageLineMain_EncodeInvalidCharSequence> encodeMainLine;
    uint8_t reporting = 1;
    // Cleared by the caller before a conversion; set when the text produced may hold U+0000 (a NUL
    // byte was widened, or ICU or a converter other than the UTF-8 one produced text).
    uint8_t outputMayHoldNul = 1;

private:
    friend struct QoIORecoderICUCallbacks;

    void RethrowPendingError();
    // UTF-8 to UTF-16 with ASCII and well-formed sequences decoded here; ICU takes over at anything
    // else and for as long as it holds part of a sequence or units that did not fit.
    int ConvertUTF8ToUnicode(QoIORecodeCursor& cursor);
    // One ICU call over [source, sourceEnd); keeps heldByICU up to date. ICU's status.
    int ConvertSpanWithICU(const uint8_t*& source, const uint8_t* sourceEnd, char16_t*& target,
                           char16_t* targetEnd, bool flush);

    // An exception of the reporting (a refusing handler) cannot pass through ICU: the callback
    // keeps it and stops the conversion, and it is thrown once ICU has returned.
    std::exception_ptr pendingError;
    uint8_t utf8Converter = 0; // the converter decodes plain UTF-8
    uint8_t heldByICU = 0;     // ICU keeps input or output of the last call
};

// Switches recording and reporting of invalid sequences on or off; a null handle is ignored.
void SetRecoderReporting(const QoIORecoder& recoder, bool on);
// The encoding name shown in the messages about the recoder's conversion.
void GetEncodingNameForMessages(const QoIORecoderICUImpl& recoder, QoString& out);
