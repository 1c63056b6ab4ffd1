// The driver's runs that build data-tree nodes under a target node.

#include <stdexcept>

#include "Libs/xmldata/src/QoXMLScannerDriver.h"

bool QoXMLScannerDriver::RunIntoXMLData(const QoTextFrameBufferCached& /*buffer*/,
                                        QoXMLScannerProductionFunction /*function*/, bool /*peReferences*/,
                                        bool /*nameTables*/, QoXMLData* /*target*/,
                                        QoXMLDataInitializer* /*initializer*/, bool /*dropBlankText*/)
{
    // Nodes are made by the data-tree builder; until it exists a run into a node is refused loudly
    // rather than reported as a parse that built nothing.
    throw std::logic_error("QoXMLScannerDriver: parsing into a node needs the data-tree builder");
}
