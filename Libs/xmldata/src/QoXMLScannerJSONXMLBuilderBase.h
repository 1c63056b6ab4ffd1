#pragma once

// The common base of the builders that turn the JSON productions' events into data trees.

#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

class QoXMLScannerJSONXMLBuilderBase : public QoXMLScannerXMLBuilder
{
};
