#pragma once

// An output stream of the resolver chain. A writer that is done calls Flush and then Close.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"

class QoIOEventHandler;

class QoIOOutput
{
public:
    QoIOOutput(QoIOEventHandler* handler, const QoResourceIdentifier& location)
        : handler(handler), location(location)
    {
    }
    QoIOOutput(const QoIOOutput&) = delete;
    QoIOOutput& operator=(const QoIOOutput&) = delete;
    virtual ~QoIOOutput() = default;

    // Creates or opens the target; throws QoIOError on failure.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Delivers what is pending; remote outputs send their data here.
    virtual void Flush() {}
    // Writes up to count bytes and returns the number written; throws QoIOError on failure.
    virtual uint32_t Write(const void* data, uint32_t count) = 0;

    // Writes count bytes through as many 32-bit writes as it takes; stops at a short write.
    uint64_t WriteFully(const void* data, uint64_t count);

    QoIOEventHandler* GetHandler() const { return handler; }
    const QoResourceIdentifier& GetLocation() const { return location; }

protected:
    QoIOEventHandler* handler; // not owned
    QoResourceIdentifier location;
};
