#pragma once

// The decoder: bytes of a location to UTF-16. Before the first window it works out the encoding
// (byte-order marks, first bytes, zero bytes, the document's declaration, the configured or
// default encoding); while decoding it drops a leading byte-order mark, replaces U+0000, counts
// line ends to learn the document's line end, and can turn every line end into one CR.

#include <cstdint>

#include "io/resolver/QoIOEncodingSpec.h"
#include "io/resolver/QoIORecoderICUImpl.h"
#include "io/resolver/QoIORecoderOptions.h"

class QoIODecoderICUImpl : public QoIORecoderICUImpl
{
public:
    // Bits of the flag byte.
    enum : uint8_t
    {
        FlagCRSeen = 1,     // the last character seen was a CR
        FlagFirstChunk = 2, // the next chunk is the first: a mark to drop, line ends to count
        FlagNormalise = 4,  // every line end becomes one CR
        FlagKeepZero = 8,   // U+0000 stays as it is
    };

    QoIODecoderICUImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                       const QoIODecoderOptions& options);

    void Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output) override;
    int Recode(QoIORecodeCursor& cursor) override;
    void Reset() override;
    uint64_t GetMaxOutputSize(uint64_t inputBytes) override;
    // Recode with another handler hearing about invalid input; the own handler is put back after.
    virtual int DecodeWith(QoIORecodeCursor& cursor, QoIOEventHandler* with);

    // After Begin: the encoding in use, its family, byte order and mark.
    const QoIOEncodingSpec& GetDetected() const { return detected; }
    // "\r\n", "\r" or "\n", decided from the first chunk.
    const char16_t* GetLineEnd() const { return lineEnd; }

private:
    // Line-end handling and U+0000 replacement over the units [begin, end) just produced, compacted
    // in place; returns the new end.
    char16_t* PostProcess(char16_t* begin, char16_t* end);
    bool ConverterTakesMark() const;
    [[noreturn]] void ThrowReported(int reason, QoXMLAppOutputMsgLine* line);
    void SwitchTo(const QoString& name, QoIORecodeCursor& cursor, QoMemoryRefCounted& output, bool allocate);
    void AllocateOutput(QoIORecodeCursor& cursor, QoMemoryRefCounted& output);

    QoIOEncodingSpec detected; // its name is the name the converter was opened with
    QoIOEncodingSpec configured;
    uint64_t detectFlags;
    const char16_t* lineEnd;
    uint8_t flags;
};

// A new decoder, nothing opened yet.
void CreateIODecoder(QoIORecoder& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIODecoderOptions& options);
// The decoder's detection result (the encoding in use after Begin); an undetermined spec for a
// handle that holds no decoder.
QoIOEncodingSpec GetDecoderEncoding(const QoIORecoder& decoder);
// The document's line end; "\n" for a handle that holds no decoder.
const char16_t* GetDecoderLineEnd(const QoIORecoder& decoder);
