#pragma once

// Our data tree beside libxml2's tree of the same document, for the tests that compare the entry
// object's answers with libxml2's at every element.

#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorElementChildren.h"

inline std::vector<xmlNodePtr> QoTestElementChildren(xmlNodePtr node)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

// The entry of parent's child list that holds child; null when none does.
inline QoXMLDataChildEntry* QoTestPositionOf(QoXMLData* parent, QoXMLData* child)
{
    for (QoXMLDataChildPos pos = parent->BeginChildren(); pos && !parent->IsEnd(pos); pos = pos->next)
        if (pos->node == child)
            return pos;
    return nullptr;
}

// Our elements beside libxml2's, in document order from the two document elements given; empty, with
// a failure recorded, when the two trees do not hold the same elements.
inline std::vector<std::pair<QoXMLData*, xmlNodePtr>> QoTestElementPairs(QoXMLData* ours, xmlNodePtr theirs)
{
    std::vector<std::pair<QoXMLData*, xmlNodePtr>> elements;
    std::vector<std::pair<QoXMLData*, xmlNodePtr>> work{{ours, theirs}};
    while (!work.empty())
    {
        const auto [a, b] = work.back();
        work.pop_back();
        elements.emplace_back(a, b);
        const std::vector<QoXMLData*> ourChildren = QoTestElementChildren(a);
        const std::vector<xmlNodePtr> theirChildren = QoTestElementChildren(b);
        if (ourChildren.size() != theirChildren.size())
        {
            ADD_FAILURE() << "<" << reinterpret_cast<const char*>(b->name) << "> has " << ourChildren.size()
                          << " element children in our tree and " << theirChildren.size() << " in libxml2's";
            return {};
        }
        for (size_t i = ourChildren.size(); i-- > 0;)
            work.emplace_back(ourChildren[i], theirChildren[i]);
    }
    return elements;
}
