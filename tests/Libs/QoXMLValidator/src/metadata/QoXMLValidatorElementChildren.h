#pragma once

// The element children of a data-tree node, in document order, for the tests that walk loaded documents.

#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

inline std::vector<QoXMLData*> QoTestElementChildren(QoXMLData* node)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            out.push_back(pos->node);
    return out;
}
