#pragma once

// Writes UTF-16 text to an output stream through an encoder, which decides the encoding and the
// byte-order mark when the first characters arrive. Without an encoder the UTF-16 units go out as
// they are in memory (little endian), without a mark. Creating the writer opens the output; Close or
// destruction flushes and closes it, as QoIORawWriter describes (also for failures and exceptions).

#include <cstdint>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "io/resolver/QoIORawWriter.h"
#include "io/resolver/QoIORecodeCursor.h"
#include "io/resolver/QoIORecoderImpl.h"
#include "io/resolver/QoTextWriter.h"

class QoIOTextWriter : public QoTextWriter
{
public:
    enum : uint8_t
    {
        FlagOwnsRawWriter = 1, // always set
        FlagStarted = 2,       // the encoder has begun
    };

    // Opens the output; its errors pass through. A null encoder writes UTF-16 units.
    QoIOTextWriter(QoIOOutput* output, const QoIORecoder& encoder);
    QoIOTextWriter(const QoIOTextWriter&) = delete;
    QoIOTextWriter& operator=(const QoIOTextWriter&) = delete;
    ~QoIOTextWriter() noexcept(false) override;

    void WriteChars(const char16_t* characters, uint64_t count) override;
    void WriteText(const char16_t* text) override;
    void Flush() override;
    void Close() override;

private:
    void WriteProduced();

    QoIORawWriter* rawWriter; // owned
    QoIORecoder encoder;
    QoIORecodeCursor cursor;
    QoMemoryRefCounted outputMemory; // sized by the encoder when it begins
    uint8_t flags = FlagOwnsRawWriter;
    int exceptionsAtCreation;
};
