#pragma once

// The selection of a stored document's text view, kept with its file-store record, and the walks that
// connect text positions with the data-tree nodes whose text covers them.

#include <cstdint>

class QoXMLData;

class QoXMLTextRange
{
public:
    QoXMLTextRange() = default;

    // Not valid, start and end -1, not pending.
    void Reset();
    // False, and no change, when end < start or start < 0.
    bool Set(int64_t newStart, int64_t newEnd);
    // False when the range is not valid.
    bool Get(int64_t& outStart, int64_t& outEnd) const;
    bool IsPending() const { return pending; }
    // The range is to be taken from the marked nodes of the tree before it is used.
    void SetPending(bool on) { pending = on; }
    // A pending range without usable positions becomes the span of the nodes that carry the
    // marked-for-output flag below root. Valid afterwards when that gives a usable span.
    void Resolve(const QoXMLData* root);

private:
    bool valid = false;
    int64_t start = -1;
    int64_t end = -1;
    bool pending = false;
};

// Finds the children of node (and their descendants) whose text lies in [start, end); an empty range
// finds the node at start. Every covered node is counted into first (the first one found) and unique
// (cleared once a second one is found); with mark, covered nodes get the expanded flag for their
// subtree. False when no child overlaps the range, or when all of several children do, so that the
// caller takes node as a whole.
bool FindNodesInTextRange(QoXMLData* node, int64_t start, int64_t end, bool mark, QoXMLData*& first,
                          bool& unique);
