#pragma once

// The base of encoders and decoders: converts between the bytes of a location and UTF-16 text,
// window by window, through a QoIORecodeCursor. Held through reference-counted handles.

#include <cstdint>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "io/resolver/QoIORecodeCursor.h"

class QoIOEventHandler;

class QoIORecoderImpl : public QoReferenceCounted
{
public:
    // Results of Recode.
    enum : int
    {
        RecodeDone = 0,       // all input consumed
        RecodeOutputFull = 1, // call again after reading the output
        RecodeFailed = 2,
    };

    // The handler is not owned (null: the process-wide default handler); the location is kept for
    // messages.
    QoIORecoderImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler);
    QoIORecoderImpl(const QoIORecoderImpl&) = delete;
    QoIORecoderImpl& operator=(const QoIORecoderImpl&) = delete;

    // Starts a conversion on the cursor's first input window: chooses the encoding, opens the
    // converter, sizes output for the input, points the cursor's output at it and converts.
    virtual void Begin(QoIORecodeCursor& cursor, QoMemoryRefCounted& output) = 0;
    virtual int Recode(QoIORecodeCursor& cursor) = 0;
    // Forgets the converter's state and the recorded invalid sequences.
    virtual void Reset() = 0;
    // Output room that one call may need for so many input bytes.
    virtual uint64_t GetMaxOutputSize(uint64_t inputBytes) = 0;
    virtual bool IsKnownEncoding(const char16_t* name);

    const QoResourceIdentifier& GetLocation() const { return location; }
    QoIOEventHandler* GetHandler() const { return handler; }

protected:
    QoResourceIdentifier location;
    QoIOEventHandler* handler; // not owned
};

using QoIORecoder = QoRefHandle<QoIORecoderImpl>;
