#pragma once

// What QoXMLData::CloneWithMap leaves for its caller: the map from every copied source node to its
// copy, and the filter that says which source nodes the map records (all nodes are copied either way).

#include <map>

class QoXMLData;

// Ordered by the source's address. A node recorded twice keeps its last copy.
class QoXMLDataCopyMap : public std::map<const QoXMLData*, QoXMLData*>
{
};

class QoXMLDataCopyFilter
{
public:
    virtual ~QoXMLDataCopyFilter() = default;
    // True when the map records the copy of the source node.
    virtual bool Accepts(const QoXMLData* source) const = 0;
};
