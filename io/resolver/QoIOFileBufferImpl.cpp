/*
 * Serves a location's bytes as a sliding window over one fixed buffer. Open reads the first
 * window, Next overwrites it with the following one, and Load steps forward until a position is
 * covered; going back to the start means Close and Open again. A pointer handed out earlier
 * therefore shows other bytes after the next read. windowStart and windowEnd are offsets in the
 * location, and an empty window means there is nothing more to read.
 */
#include "io/resolver/QoIOFileBufferImpl.h"

#include <memory>
#include <new>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOQueries.h"
#include "io/resolver/QoIOResolver.h"

QoIOFileBufferImpl::QoIOFileBufferImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                       const QoIOAccessOptions& options)
    : handler(handler), location(location)
{
    input = OpenIOInput(location, handler, options);
    if (!readBuffer.Allocate(ReadBufferSize))
    {
        // The destructor does not run when the constructor throws, so the input is deleted by
        // hand.
        delete input;
        input = nullptr;
        throw std::bad_alloc();
    }
}

QoIOFileBufferImpl::~QoIOFileBufferImpl()
{
    if (open)
        Close();
    delete input;
}

void QoIOFileBufferImpl::Open()
{
    if (open)
        return;
    if (handler)
        handler->NotifyResource(location);
    bytesRead = windowStart = windowEnd = 0;
    input->Open();
    // Set only after the input has opened, so a throw from it leaves the buffer closed.
    open = 1;
    window = static_cast<const unsigned char*>(readBuffer->data);
    const uint64_t n = input->ReadFully(readBuffer->data, ReadBufferSize);
    windowEnd = bytesRead = n;
}

void QoIOFileBufferImpl::Close()
{
    if (!open)
        return;
    if (handler)
        handler->EndRead(location);
    input->Close();
    open = 0;
}

const unsigned char* QoIOFileBufferImpl::First()
{
    if (!open)
        return nullptr;
    if (windowStart != 0)
    {
        // The input only reads forward: the start comes from reading it again.
        Close();
        Open();
    }
    return Current();
}

const unsigned char* QoIOFileBufferImpl::Next()
{
    if (!open)
        return nullptr;
    windowStart = windowEnd;
    // When ReadFully gives 0 bytes, the two offsets stay equal and Current returns null.
    const uint64_t n = input->ReadFully(readBuffer->data, ReadBufferSize);
    windowEnd += n;
    bytesRead = windowEnd;
    return Current();
}

bool QoIOFileBufferImpl::Load(uint64_t position)
{
    if (!open)
        return false;
    // With full windows of 65536 bytes, position 70000 takes one Next, which moves windowEnd from
    // 65536 to 131072.
    while (position >= windowEnd)
        if (Next() == nullptr)
            return false;
    return true;
}

int64_t QoIOFileBufferImpl::GetByteSize()
{
    // The size comes from a query of its own, apart from the open input and the buffer's handler.
    std::unique_ptr<QoIOQueries> queries(
        OpenIOQueries(location, &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
    uint64_t size = 0;
    if (!queries->GetSize(size))
        return -1;
    return static_cast<int64_t>(size);
}

const unsigned char* QoIOFileBufferImpl::Restart()
{
    Close();
    Open();
    return First();
}

void OpenIOFileBuffer(QoByteFrameBuffer& out, const char16_t* locationText, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options)
{
    QoResourceIdentifier location;
    ParseIOLocation(location, locationText, handler, 1);
    OpenIOFileBuffer(out, location, handler, options);
}

void OpenIOFileBuffer(QoByteFrameBuffer& out, const QoResourceIdentifier& location, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options)
{
    QoRefHandle<QoIOFileBufferImpl> buffer = new QoIOFileBufferImpl(location, handler, options);
    buffer->Open();
    out = buffer.GetPointer();
}
