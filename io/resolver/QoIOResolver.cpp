/*
 * Sends requests to open an input, an output or queries through one process-wide hook, which
 * answers with an object or with null to decline. The default hook chooses local, remote or
 * embedded access from the location's kind flags, and has remote access only while a factory is
 * set. A declined input or output becomes an exception, while declined queries fall back to a
 * plain QoIOQueries. Parsing a location is a separate step whose failures are both reported and
 * thrown.
 */
#include "io/resolver/QoIOResolver.h"

#include <memory>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOInputEmbedded.h"
#include "io/resolver/QoIOInputLocal.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIOOutputLocal.h"
#include "io/resolver/QoIOQueriesLocal.h"

namespace
{
// The chain starts at the default resolver before any layer installs itself.
QoIOResolverHook currentHook = DefaultIOResolver;
QoIORemoteStreamFactory remoteFactory = nullptr;

// The untyped result must hold the address of the exact base class for the request kind, because
// the Open functions cast it straight back. A hook that returns a derived pointer without
// converting it first could give a wrong address.
void* CallHook(const QoResourceIdentifier& location, QoIOEventHandler* handler,
               const QoIOAccessOptions& options, int32_t requestKind)
{
    return currentHook ? currentHook(location, handler, options, requestKind) : nullptr;
}
} // namespace

// The caller gets the hook it replaces, so a layer can pass on locations it does not handle or put
// the old hook back later.
QoIOResolverHook SetIOResolver(QoIOResolverHook hook)
{
    const QoIOResolverHook previous = currentHook;
    currentHook = hook;
    return previous;
}

QoIORemoteStreamFactory SetIORemoteStreamFactory(QoIORemoteStreamFactory factory)
{
    const QoIORemoteStreamFactory previous = remoteFactory;
    remoteFactory = factory;
    return previous;
}

void* DefaultIOResolver(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                        const QoIOAccessOptions& options, int32_t requestKind)
{
    const unsigned kind = location.GetKindFlags();
    // Archives and their members belong to the zip layer.
    if (kind & (QoURLKindArchive | QoURLKindInArchive))
        return nullptr;
    // A location without a scheme, such as a relative path, counts as local. Local is tested
    // before server below, so it wins if both hold.
    const bool local = (kind & QoURLKindFile) || !location.HasScheme();
    const bool server = kind & QoURLKindServerMask;
    switch (requestKind)
    {
    case QoIORequestInput:
        if (local)
            return static_cast<QoIOInput*>(new QoIOInputLocal(handler, location, options));
        if (server)
            return remoteFactory ? remoteFactory(location, handler, options, requestKind) : nullptr;
        if (kind & QoURLKindYStream)
            return static_cast<QoIOInput*>(new QoIOInputEmbedded(handler, location));
        return nullptr;
    case QoIORequestOutput:
        if (local)
            return static_cast<QoIOOutput*>(new QoIOOutputLocal(handler, location, options));
        if (server)
            return remoteFactory ? remoteFactory(location, handler, options, requestKind) : nullptr;
        return nullptr;
    case QoIORequestQueries:
        return local ? static_cast<QoIOQueries*>(new QoIOQueriesLocal(handler, location, options)) : nullptr;
    default:
        return nullptr;
    }
}

QoIOInput* OpenIOInput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                       const QoIOAccessOptions& options)
{
    if (void* input = CallHook(location, handler, options, QoIORequestInput))
        return static_cast<QoIOInput*>(input);
    throw QoIOError(QoIOError::KindOpenInput, location, 1, nullptr);
}

QoIOOutput* OpenIOOutput(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                         const QoIOAccessOptions& options)
{
    if (void* output = CallHook(location, handler, options, QoIORequestOutput))
        return static_cast<QoIOOutput*>(output);
    throw QoIOError(QoIOError::KindOpenOutput, location, 1, nullptr);
}

QoIOQueries* OpenIOQueries(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                           const QoIOAccessOptions& options)
{
    if (void* queries = CallHook(location, handler, options, QoIORequestQueries))
        return static_cast<QoIOQueries*>(queries);
    return new QoIOQueries(handler, location, options);
}

void ParseIOLocation(QoResourceIdentifier& location, const char16_t* text, QoIOEventHandler* handler,
                     int32_t operationKind)
{
    int error = 0;
    // location is overwritten even when parsing fails, so the message and the exception are built
    // from the rejected one.
    location = QoResourceIdentifier(text, &error);
    if (error == 0)
        return;
    const QoXMLAppOutputMsgLineHandle line(new QoIOErrorMessageLine_InvalidURI(location));
    // The exception is built before the handler runs, but if ReportMessage itself throws, the
    // caller sees that exception instead. handler must not be null on this path.
    QoIOError failure(operationKind, location, 2, line.GetPointer());
    handler->ReportMessage(location, line.GetPointer());
    throw failure;
}
