#pragma once

// The encoder: UTF-16 text to the bytes of a chosen encoding, with or without a byte-order mark.
// Characters the encoding cannot hold are written as its '_' and reported.

#include <cstdint>

#include "io/resolver/QoIORecoderICUImpl.h"
#include "io/resolver/QoIORecoderOptions.h"

class QoIOEncoderICUImpl : public QoIORecoderICUImpl
{
public:
    QoIOEncoderICUImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                       const QoIOEncoderOptions& options)
        : QoIORecoderICUImpl(location, handler), options(options)
    {
    }

    void Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output) override;
    int Recode(QoIORecodeCursor& cursor) override;
    void Reset() override;
    uint64_t GetMaxOutputSize(uint64_t inputBytes) override;

    // The encoding settled by the first Begin; empty before.
    const QoString& GetResolvedName() const { return resolvedName; }

private:
    QoIOEncoderOptions options;
    QoString resolvedName;
};

// A new encoder, nothing opened yet.
void CreateIOEncoder(QoIORecoder& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIOEncoderOptions& options);
