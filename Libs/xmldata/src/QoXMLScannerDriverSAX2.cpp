// The driver's runs that report to a SAX2 content handler.

#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerSAX2XMLBuilder.h"

// Runs a chosen production over a buffer and lets a builder turn what it matches into handler
// events. Only a run of the document production is framed by StartDocument, EndParse and
// EndDocument; any other production yields the builder's events alone. The string form wraps its
// text in a memory buffer and passes through the same path.
bool QoXMLScannerDriver::ParseSAX2(QoXMLSAX2ContentHandler* handler, const QoTextFrameBuffer& buffer,
                                   int32_t production, bool peReferences, bool nameTables)
{
    const int32_t number = ResolveProduction(production);
    const QoXMLScannerProductionFunction function = GetProductionFunction(number);
    if (function == nullptr || handler == nullptr)
        return false;
    // Compared after resolving: production 0 in mode 1 becomes 89 and is framed, while 33 is not.
    const bool document = number == ProductionDocument;
    const QoXMLScannerSAX2Options options;
    QoXMLScannerSAX2XMLBuilder builder(handler, &options);
    if (document)
        handler->StartDocument();
    const QoTextFrameBufferCached cached = WrapInput(buffer);
    bool matched = RunProduction(cached, &builder, function, peReferences, nameTables);
    if (!matched && lastError.kind == QoXMLScannerError::KindStoppedByHandler)
    {
        matched = true;
        // The stop counts as success, so its position is cleared; the kind stays in lastError.
        lastError.position = QoXMLScannerError::NoPosition;
    }
    else if (!matched)
        lastError.SetCharacterFromBuffer(QoTextFrameBuffer(cached.GetPointer()));
    if (document)
    {
        // After a handler's stop this passes true.
        handler->EndParse(matched);
        handler->EndDocument();
    }
    return matched;
}

bool QoXMLScannerDriver::ParseStringSAX2(QoXMLSAX2ContentHandler* handler, const char16_t* text,
                                         int32_t production, bool peReferences, bool nameTables)
{
    const size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
    const QoTextFrameBuffer buffer(
        new QoFrameBufferMemoryImpl<char16_t>(text != nullptr ? text : u"", length, false));
    return ParseSAX2(handler, buffer, production, peReferences, nameTables);
}
