// The driver's resolving SAX2 runs: a validating reader's view of a document.

#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "Libs/xmldata/src/QoXMLScannerSAX2ResolvingXMLBuilder.h"

// Parses a whole document with a builder that reports to the handler and is given the resolver and
// its context. The handler sees StartDocument before the run, then EndParse with the result and
// EndDocument, whether or not the production matched. The string form only wraps its text in a
// memory buffer and hands it on, so both forms share these rules.
bool QoXMLScannerDriver::ParseResolving(QoXMLSAX2ContentHandler* handler, const QoTextFrameBuffer& buffer,
                                        QoXMLSAX2EntityResolver* resolver, QoXMLSAX2ResolverContext* context,
                                        bool reportSchemaLocations, bool nameTables)
{
    const QoXMLScannerProductionFunction function = GetProductionFunction(ProductionDocument);
    // Checked before StartDocument, so a refused call sends the handler no events and leaves
    // lastError untouched.
    if (function == nullptr || handler == nullptr || resolver == nullptr)
        return false;
    const QoXMLScannerSAX2Options options;
    QoXMLScannerSAX2ResolvingXMLBuilder builder(handler, &options, resolver, context, reportSchemaLocations);
    handler->StartDocument();
    const QoTextFrameBufferCached cached = WrapInput(buffer);
    // The error kind below counts only after a failed run: a matched run leaves lastError as it
    // was, possibly still holding an earlier stop.
    bool matched = RunProduction(cached, &builder, function, false, nameTables);
    // A handler's stop is a success that keeps where it stopped.
    if (!matched && lastError.kind == QoXMLScannerError::KindStoppedByHandler)
        matched = true;
    else if (!matched)
        lastError.SetCharacterFromBuffer(QoTextFrameBuffer(cached.GetPointer()));
    handler->EndParse(matched);
    handler->EndDocument();
    builder.TakeResult();
    return matched;
}

bool QoXMLScannerDriver::ParseStringResolving(QoXMLSAX2ContentHandler* handler, const char16_t* text,
                                              QoXMLSAX2EntityResolver* resolver,
                                              QoXMLSAX2ResolverContext* context, bool reportSchemaLocations,
                                              bool nameTables)
{
    // A null text is parsed as an empty one, with length 0.
    const size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
    const QoTextFrameBuffer input(
        new QoFrameBufferMemoryImpl<char16_t>(text != nullptr ? text : u"", length, false));
    return ParseResolving(handler, input, resolver, context, reportSchemaLocations, nameTables);
}
