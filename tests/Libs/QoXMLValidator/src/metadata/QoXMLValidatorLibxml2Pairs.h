#pragma once

// Our data tree beside libxml2's tree of the same document, for the tests that compare the entry
// object's answers with libxml2's at every element.

#include <set>
#include <string>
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

// A place of an element pair (before its k-th element child, or at its end) and a name sampled for it.
struct QoTestInsertion
{
    QoXMLData* ours;
    xmlNodePtr theirs;
    size_t k;                      // the child's index; the number of children at the end
    QoXMLDataChildEntry* position; // our entry of that child, null at the end
    xmlNodePtr theirBefore;        // libxml2's child there, null at the end
    const std::string& name;
    bool offered;
};

// Calls visit at every place of every element pair for a sample of names: up to offeredCount of the
// names that offered(ours, position) answers and notOfferedCount of the others, taken from names in
// turn (strides 7 and 5 from a start that moves one name a place) so that the places try different
// ones.
template <class Offered, class Visit>
void QoTestForEachSampledInsertion(const std::vector<std::pair<QoXMLData*, xmlNodePtr>>& elements,
                                   const std::vector<std::string>& names, size_t offeredCount,
                                   size_t notOfferedCount, Offered offered, Visit visit)
{
    size_t turn = 0;
    for (const auto& [ours, theirs] : elements)
    {
        const std::vector<QoXMLData*> children = QoTestElementChildren(ours);
        const std::vector<xmlNodePtr> theirChildren = QoTestElementChildren(theirs);
        for (size_t k = 0; k <= children.size(); ++k)
        {
            QoXMLDataChildEntry* position =
                k < children.size() ? QoTestPositionOf(ours, children[k]) : nullptr;
            const std::set<std::string> offeredNames = offered(ours, position);
            std::vector<std::string> inBook, notOffered;
            for (const std::string& name : names)
                (offeredNames.count(name) ? inBook : notOffered).push_back(name);
            std::vector<std::pair<std::string, bool>> tried;
            for (size_t j = 0; j < inBook.size() && j < offeredCount; ++j)
                tried.emplace_back(inBook[(turn + j * 7) % inBook.size()], true);
            for (size_t j = 0; j < notOffered.size() && j < notOfferedCount; ++j)
                tried.emplace_back(notOffered[(turn + j * 5) % notOffered.size()], false);
            ++turn;
            xmlNodePtr before = k < theirChildren.size() ? theirChildren[k] : nullptr;
            for (const auto& [name, isOffered] : tried)
                visit(QoTestInsertion{ours, theirs, k, position, before, name, isOffered});
        }
    }
}

// Puts copy into libxml2's tree at the insertion's place.
inline void QoTestInsertTheirs(const QoTestInsertion& at, xmlNodePtr copy)
{
    if (at.theirBefore != nullptr)
        xmlAddPrevSibling(at.theirBefore, copy);
    else
        xmlAddChild(at.theirs, copy);
}
