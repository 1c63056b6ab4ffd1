#pragma once

// Questions about a location. Each answers false when the answer is unknown, else true with the
// answer in its out parameter. This plain class answers existence by opening the location.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "io/resolver/QoIOAccessOptions.h"

class QoIOEventHandler;

class QoIOQueries
{
public:
    QoIOQueries(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                const QoIOAccessOptions& options)
        : handler(handler), location(location), options(options)
    {
    }
    QoIOQueries(const QoIOQueries&) = delete;
    QoIOQueries& operator=(const QoIOQueries&) = delete;
    virtual ~QoIOQueries() = default;

    virtual bool Exists(bool& exists);
    virtual bool IsReadOnly(bool& readOnly);
    virtual bool GetSize(uint64_t& size);

protected:
    QoIOEventHandler* handler; // not owned
    QoResourceIdentifier location;
    QoIOAccessOptions options;
};
