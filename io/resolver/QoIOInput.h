#pragma once

// An input stream of the resolver chain. Streams are made closed by a resolver hook, opened by
// their user, read, closed and destroyed by their user.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"

class QoIOEventHandler;

class QoIOInput
{
public:
    QoIOInput(QoIOEventHandler* handler, const QoResourceIdentifier& location)
        : handler(handler), location(location)
    {
    }
    QoIOInput(const QoIOInput&) = delete;
    QoIOInput& operator=(const QoIOInput&) = delete;
    virtual ~QoIOInput() = default;

    // Opens the source; throws QoIOError on failure.
    virtual void Open() = 0;
    // Closing a closed stream does nothing.
    virtual void Close() = 0;
    // Reads up to count bytes; 0 at the end or when the stream is not open; throws QoIOError.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;

    // Reads count bytes through as many 32-bit reads as it takes; stops early at the end.
    uint64_t ReadFully(void* buffer, uint64_t count);

    QoIOEventHandler* GetHandler() const { return handler; }
    const QoResourceIdentifier& GetLocation() const { return location; }

protected:
    QoIOEventHandler* handler; // not owned
    QoResourceIdentifier location;
};
