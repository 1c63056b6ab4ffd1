#pragma once

// The text of another buffer with every line end (CR LF, CR or LF) replaced by one line-end text;
// documents are saved through it. A U+0000 in the source ends the window it falls in.

#include <cstdint>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoFrameBufferEOLImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // Copies the line-end text; the window holds capacity characters. Nothing is read until First.
    QoFrameBufferEOLImpl(const QoTextFrameBuffer& source, const char16_t* lineEnd, uint64_t lineEndLength,
                         uint64_t capacity);
    ~QoFrameBufferEOLImpl() override;

    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return SourceInMemory; }
    // The source's size, before conversion: an estimate only.
    int64_t GetByteSize() override { return source ? source->GetByteSize() : -1; }
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    char16_t CharBefore(uint64_t /*position*/) override { return 0; }

private:
    QoTextFrameBuffer source;
    char16_t* lineEnd; // own copy
    uint64_t lineEndLength;
    uint64_t pending; // position in lineEnd still to be written; lineEndLength when none
    uint64_t capacity;
    uint64_t sourcePosition = 0;
    uint8_t lastWasCR = 0;
    char16_t* buffer;
};
