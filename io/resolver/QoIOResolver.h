#pragma once

// The resolver chain: every byte the program reads or writes passes one replaceable hook. Layers
// install themselves in front of the hook at start-up, keep the hook they replaced and pass on
// what they do not serve; DefaultIOResolver is the end of the chain.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "io/resolver/QoIOAccessOptions.h"

class QoIOEventHandler;
class QoIOInput;
class QoIOOutput;
class QoIOQueries;

// Request kinds of a hook call.
enum : int32_t
{
    QoIORequestInput = 0,
    QoIORequestOutput = 1,
    QoIORequestQueries = 2,
};

// Returns a new QoIOInput, QoIOOutput or QoIOQueries (by request kind), owned by the caller and not
// opened, or null when neither this hook nor those behind it serve the request. The object keeps
// the handler pointer (not owned) and copies of the location and options.
using QoIOResolverHook = void* (*)(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                   const QoIOAccessOptions& options, int32_t requestKind);

// Makes hook the current hook and returns the previous one. Only start-up code calls it.
QoIOResolverHook SetIOResolver(QoIOResolverHook hook);

// The end of the chain: local files, built-in resources and, through the remote layer, server
// locations.
void* DefaultIOResolver(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                        const QoIOAccessOptions& options, int32_t requestKind);

// The remote layer's constructor of streams for HTTP, HTTPS and FTP locations (request kinds 0 and
// 1). Without a remote layer installed the default resolver serves no server location.
using QoIORemoteStreamFactory = void* (*)(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                          const QoIOAccessOptions& options, int32_t requestKind);
QoIORemoteStreamFactory SetIORemoteStreamFactory(QoIORemoteStreamFactory factory);

// Stream for reading through the current hook; not opened. Throws QoIOError (operation 1,
// reason 1, no line, nothing reported) when no layer serves the location.
QoIOInput* OpenIOInput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                       const QoIOAccessOptions& options);
// The same for writing (operation 2).
QoIOOutput* OpenIOOutput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                         const QoIOAccessOptions& options);
// Never null: a plain QoIOQueries when no layer answers for the location.
QoIOQueries* OpenIOQueries(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                           const QoIOAccessOptions& options);

// Parses text into location; an invalid text is reported to the handler and thrown as QoIOError
// with the given operation kind (1 before reading, 2 before writing) and reason 2.
void ParseIOLocation(QoResourceIdentifier& location, const char16_t* text, QoIOEventHandler* handler,
                     int32_t operationKind);
