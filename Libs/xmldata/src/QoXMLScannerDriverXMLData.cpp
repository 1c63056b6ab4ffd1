// The driver's runs that build data-tree nodes under a target node.

#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

bool QoXMLScannerDriver::RunIntoXMLData(const QoTextFrameBufferCached& buffer,
                                        QoXMLScannerProductionFunction function, bool peReferences,
                                        bool nameTables, QoXMLData* target, QoXMLDataInitializer* initializer,
                                        bool dropBlankText)
{
    QoXMLScannerXMLDataBuilder builder(target, initializer ? initializer : &QoXMLDataInitializer::Instance(),
                                       dropBlankText);
    // A large input has the table of its store sized from its length, where the length is known
    // without producing the text: a buffer in memory, or one read from a location.
    QoFrameBufferImpl<char16_t>* source = buffer ? buffer->GetSource() : nullptr;
    if (source != nullptr && (dynamic_cast<QoFrameBufferMemoryImpl<char16_t>*>(source) != nullptr ||
                              source->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceLocation))
    {
        const int64_t bytes = source->GetByteSize();
        if (bytes > 0)
            builder.SizeTableFromSample(static_cast<uint64_t>(bytes) / sizeof(char16_t));
    }
    const bool matched = RunProduction(buffer, &builder, function, peReferences, nameTables);
    // The nodes stay with the target; the builder lets go of what it still holds.
    builder.TakeResult();
    return matched;
}
