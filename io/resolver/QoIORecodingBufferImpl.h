#pragma once

// UTF-16 text decoded window by window from a byte frame buffer. The decoder works out the
// encoding on the first 64 KiB of the content, gathered from as many source windows as it takes,
// so the result does not depend on how the source cuts its windows.

#include <cstdint>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIORecodeCursor.h"
#include "io/resolver/QoIORecoderImpl.h"

class QoIOEventHandler;

class QoIORecodingBufferImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // Content that detection and the first decoded window see.
    static constexpr uint64_t FirstInputSize = 65536;

    // Decodes the first window right away (detection and the choice of the encoding happen here).
    QoIORecodingBufferImpl(const QoByteFrameBuffer& source, const QoIORecoder& decoder);
    ~QoIORecodingBufferImpl() override;

    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return source ? source->GetSourceKind() : 0; }
    // The byte buffer decoded from: its window end is the number of bytes read so far.
    void* GetSourceObject() override { return source.GetPointer(); }
    // An upper bound of the decoded size in bytes, -1 when the source cannot tell.
    int64_t GetByteSize() override;
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    char16_t CharBefore(uint64_t /*position*/) override { return 0; }

private:
    // The next input for the cursor: the rest of a source window cut by the first input, else the
    // source's next window. False when the source has nothing more.
    bool TakeInput();
    // Decodes until the window holds something or the content, flushed, has ended.
    void Decode();
    void GatherFirstInput(const unsigned char*& data, uint64_t& length);

    QoByteFrameBuffer source;
    QoIORecoder decoder;
    QoMemoryRefCounted output;
    QoIORecodeCursor cursor;

    QoMemoryRefCounted firstInput;       // the first input, when the source's first window was short
    const unsigned char* rest = nullptr; // the part of a source window after the first input
    uint64_t restLength = 0;
    bool sourceDone = false; // the source gave its last window
    bool finished = false;   // the converter has been flushed after the last input
};

// OpenIOFileBuffer over the location text and a recoding buffer over it with the decoder.
void CreateRecodingFileBuffer(QoTextFrameBuffer& out, const QoIORecoder& decoder,
                              const char16_t* locationText, QoIOEventHandler* handler,
                              const QoIOAccessOptions& options);
