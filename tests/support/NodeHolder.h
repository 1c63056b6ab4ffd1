#pragma once

// Owns a data-tree node, and so everything under it, for the length of a test.

#include <memory>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using NodeHolder = std::unique_ptr<QoXMLData, DeleteNode>;

// A new, empty XML document.
inline NodeHolder NewDocument()
{
    return NodeHolder(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
}
