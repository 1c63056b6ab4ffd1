#include "io/store/QoXMLTextRange.h"

#include <algorithm>

#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
constexpr uint8_t kExpandedFlag = 1;
constexpr uint8_t kMarkedForOutputFlag = 4;

void SpanOfMarkedNodes(const QoXMLData* node, int64_t& start, int64_t& end)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child->GetViewFlag(nullptr, kMarkedForOutputFlag))
        {
            if (start < 0)
                start = child->GetSourceStart();
            end = std::max<int64_t>(end, child->GetSourceEnd());
        }
        SpanOfMarkedNodes(child, start, end);
    }
}
} // namespace

void QoXMLTextRange::Reset()
{
    *this = QoXMLTextRange();
}

bool QoXMLTextRange::Set(int64_t newStart, int64_t newEnd)
{
    if (newEnd < newStart || newStart < 0)
        return false;
    valid = true;
    pending = false;
    start = newStart;
    end = newEnd;
    return true;
}

bool QoXMLTextRange::Get(int64_t& outStart, int64_t& outEnd) const
{
    if (!valid)
        return false;
    outStart = start;
    outEnd = end;
    return true;
}

void QoXMLTextRange::Resolve(const QoXMLData* root)
{
    if (!pending || root == nullptr)
        return;
    // Store links are kept current by the tree operations themselves; nothing to refresh here.
    if (start < 0 || end < start)
        SpanOfMarkedNodes(root, start, end);
    pending = false;
    // No marked node with a known position: there is nothing to select.
    valid = start >= 0 && end >= start;
}

bool FindNodesInTextRange(QoXMLData* node, int64_t start, int64_t end, bool mark, QoXMLData*& first,
                          bool& unique)
{
    int64_t met = 0;
    int64_t metNotAttributes = 0;
    bool overlapMet = false;
    bool otherMet = false;
    auto cover = [&](QoXMLData* child)
    {
        if (mark)
            child->SetViewFlag(true, true, kExpandedFlag);
        if (first != nullptr)
            unique = false;
        else
            first = child;
    };

    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        ++met;
        if (child->GetKind() != QoXMLDataKind::Attribute)
            ++metNotAttributes;
        const int64_t s = child->GetSourceStart();
        const int64_t e = child->GetSourceEnd();
        if (s < 0 || e < 0)
            continue;
        // An empty range at a boundary belongs to the child that ends there, and to the one that
        // starts there unless it is the first child that is not an attribute.
        const bool point = start == end && ((s == start && metNotAttributes > 1) || e == start);
        if (!((s < end && e > start) || point))
        {
            // Past the range once something overlapped.
            if (overlapMet)
                return true;
            otherMet = true;
            continue;
        }
        overlapMet = true;
        if (s >= start || point)
            cover(child);
        else if (!FindNodesInTextRange(child, start, end, mark, first, unique))
            cover(child);
    }
    if (!overlapMet)
        return false;
    return otherMet || met == 1;
}
