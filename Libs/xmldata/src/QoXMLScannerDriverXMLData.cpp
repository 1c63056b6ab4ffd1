// The driver's runs that build data-tree nodes under a target node.

#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

bool QoXMLScannerDriver::RunIntoXMLData(const QoTextFrameBufferCached& buffer,
                                        QoXMLScannerProductionFunction function, bool peReferences,
                                        bool nameTables, QoXMLData* target, QoXMLDataInitializer* initializer,
                                        bool dropBlankText)
{
    QoXMLScannerXMLDataBuilder builder(target, initializer ? initializer : &QoXMLDataInitializer::Instance(),
                                       dropBlankText);
    const bool matched = RunProduction(buffer, &builder, function, peReferences, nameTables);
    // The nodes stay with the target; the builder lets go of what it still holds.
    builder.TakeResult();
    return matched;
}
