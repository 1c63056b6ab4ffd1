#pragma once

// The bytes of any location, read through the resolver chain in windows of 64 KiB. Only one window
// is in memory; going back to the start reads the location again.

#include <cstdint>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "io/resolver/QoIOAccessOptions.h"

class QoIOEventHandler;
class QoIOInput;

class QoIOFileBufferImpl : public QoFrameBufferImpl<unsigned char>
{
public:
    static constexpr uint32_t ReadBufferSize = 65536;

    // Makes the input through OpenIOInput (which throws when nothing serves the location) without
    // opening it. The buffer starts closed.
    QoIOFileBufferImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                       const QoIOAccessOptions& options);
    ~QoIOFileBufferImpl() override;

    const unsigned char* First() override;
    const unsigned char* Next() override;
    // Positions before the window answer true without being read again.
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return SourceLocation; }
    // Asks the location each time; -1 when it cannot tell.
    int64_t GetByteSize() override;
    const unsigned char* Restart() override;
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    unsigned char CharBefore(uint64_t /*position*/) override { return 0; }

    // Opens the input and reads the first window; the handler hears BeginRead. Nothing when open.
    void Open();
    // Closes the input; the handler hears EndRead. Nothing when closed.
    void Close();
    bool IsOpen() const { return open != 0; }

private:
    const unsigned char* Current() const { return windowEnd > windowStart ? window : nullptr; }

    QoIOEventHandler* handler; // not owned
    QoResourceIdentifier location;
    uint8_t open = 0;
    uint64_t bytesRead = 0;
    QoIOInput* input = nullptr; // owned
    QoMemoryRefCounted readBuffer;
};

// Parses the location text (a parse error is reported and thrown with operation 1 and reason 2),
// makes a file buffer over it and opens it. Every error is thrown.
void OpenIOFileBuffer(QoByteFrameBuffer& out, const char16_t* locationText, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options);
// The same over a location already parsed: it is opened as it stands, so that a built-in resource or
// an archive member is not taken for the local file its text would name.
void OpenIOFileBuffer(QoByteFrameBuffer& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options);
