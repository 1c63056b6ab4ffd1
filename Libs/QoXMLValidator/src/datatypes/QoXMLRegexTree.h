#pragma once

// The syntax tree of one pattern while it is compiled. Nodes live in one array and refer to each
// other by index; a node freed by Collapse is reused by the next allocation.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"

enum class QoXMLRegexNodeKind : int32_t
{
    Or = 0,
    Cat = 1,
    Counted = 2,
    ZeroOrOne = 3,
    ZeroOrMore = 4,
    OneOrMore = 5,
    Char = 6,  // leaf: one literal character
    Class = 7, // leaf: '.', a bracket expression or an escape
    End = 8,   // leaf: the end marker '#'
};

struct QoXMLRegexNode
{
    QoXMLRegexNodeKind kind = QoXMLRegexNodeKind::Cat;
    int32_t left = -1;
    int32_t right = -1; // second child of Or and Cat
    int32_t min = -1;   // bounds of Counted; max -1 is unbounded
    int32_t max = -1;
    QoXMLRegexCharClass charClass;
};

class QoXMLRegexTree
{
public:
    void Init();

    int32_t NewNode(QoXMLRegexNodeKind kind);
    int32_t NewCharLeaf(QoXMLRegexNodeKind kind, char32_t c);
    int32_t NewClassLeaf(QoXMLRegexNodeKind kind, const QoXMLRegexCharClass& charClass);
    int32_t NewCounted(int32_t min, int32_t max);
    int32_t NewBinary(QoXMLRegexNodeKind kind, int32_t left, int32_t right);

    // Returns the node that holds the child afterwards: a full Or or Cat grows a new parent, so
    // chains grow to the left with the newest child on the right.
    int32_t AppendChild(int32_t node, int32_t child);
    int32_t SetChild(int32_t child, int32_t node);
    // An Or or Cat with only a left child takes that child's place; the child's slot is freed.
    int32_t Collapse(int32_t node);

    // Iterative, so a deeply nested pattern cannot exhaust the stack; a missing child is nullable.
    bool IsNullable(int32_t index) const;

    const QoXMLRegexNode& GetNode(int32_t index) const { return nodes[size_t(index)]; }
    int32_t GetLeft(int32_t node) const { return GetNode(node).left; }
    int32_t GetRight(int32_t node) const;
    int32_t GetRoot() const { return root; }
    void SetRoot(int32_t index) { root = index; }
    int32_t GetEnd() const { return end; }
    void SetEnd(int32_t index) { end = index; }
    size_t NodeCount() const { return nodes.size(); }

private:
    int32_t Allocate(QoXMLRegexNode&& node);

    std::vector<QoXMLRegexNode> nodes;
    std::vector<int32_t> free;
    int32_t root = -1;
    int32_t end = -1;
};
