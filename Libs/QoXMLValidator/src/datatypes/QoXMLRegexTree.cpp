/*
 * Builds and reshapes a pattern's syntax tree, and tells whether a subtree can match the empty
 * text. The New functions each fill a node and pass it to Allocate, which returns the index that
 * AppendChild, SetChild and Collapse then use to link nodes. An index stays good while the array
 * grows, but a reference into it does not. Init drops all nodes at once, so indices from before it
 * must not be used afterwards.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexTree.h"

#include <utility>

using QoRegexKind = QoXMLRegexNodeKind;

void QoXMLRegexTree::Init()
{
    nodes.clear();
    // Must be emptied together with nodes, or Allocate would hand out an index beyond the cleared
    // array.
    free.clear();
    root = -1;
    end = -1;
}

int32_t QoXMLRegexTree::Allocate(QoXMLRegexNode&& node)
{
    if (free.empty())
    {
        nodes.push_back(std::move(node));
        return int32_t(nodes.size() - 1);
    }
    const int32_t index = free.back();
    free.pop_back();
    // The whole node is overwritten, so no link or bound of the slot's former use survives.
    nodes[size_t(index)] = std::move(node);
    return index;
}

int32_t QoXMLRegexTree::NewNode(QoXMLRegexNodeKind kind)
{
    QoXMLRegexNode node;
    node.kind = kind;
    return Allocate(std::move(node));
}

int32_t QoXMLRegexTree::NewCharLeaf(QoXMLRegexNodeKind kind, char32_t c)
{
    QoXMLRegexNode node;
    node.kind = kind;
    node.charClass = QoXMLRegexCharClass::FromChar(c);
    return Allocate(std::move(node));
}

int32_t QoXMLRegexTree::NewClassLeaf(QoXMLRegexNodeKind kind, const QoXMLRegexCharClass& charClass)
{
    QoXMLRegexNode node;
    node.kind = kind;
    node.charClass = charClass;
    return Allocate(std::move(node));
}

int32_t QoXMLRegexTree::NewCounted(int32_t min, int32_t max)
{
    QoXMLRegexNode node;
    node.kind = QoRegexKind::Counted;
    node.min = min;
    node.max = max;
    return Allocate(std::move(node));
}

int32_t QoXMLRegexTree::NewBinary(QoXMLRegexNodeKind kind, int32_t left, int32_t right)
{
    QoXMLRegexNode node;
    node.kind = kind;
    node.left = left;
    node.right = right;
    return Allocate(std::move(node));
}

int32_t QoXMLRegexTree::AppendChild(int32_t node, int32_t child)
{
    // This reference is not to be used after NewBinary, which may reallocate nodes.
    QoXMLRegexNode& n = nodes[size_t(node)];
    if (n.left == -1)
    {
        n.left = child;
        return node;
    }
    if ((n.kind != QoRegexKind::Or && n.kind != QoRegexKind::Cat) || n.right == -1)
    {
        n.right = child;
        return node;
    }
    const QoXMLRegexNodeKind kind = n.kind;
    // Appending c to a full Cat(a, b) gives Cat(Cat(a, b), c) under another index. The caller must
    // keep the returned index, as links to the old node are not updated.
    return NewBinary(kind, node, child);
}

int32_t QoXMLRegexTree::SetChild(int32_t child, int32_t node)
{
    nodes[size_t(node)].left = child;
    return node;
}

int32_t QoXMLRegexTree::Collapse(int32_t node)
{
    QoXMLRegexNode& n = nodes[size_t(node)];
    if ((n.kind == QoRegexKind::Or || n.kind == QoRegexKind::Cat) && n.left != -1 && n.right == -1)
    {
        const int32_t child = n.left;
        // The child's content moves up, so links to node stay valid while the child's own index
        // goes dead. Its children are held by index and need no change.
        n = std::move(nodes[size_t(child)]);
        nodes[size_t(child)] = QoXMLRegexNode();
        free.push_back(child);
    }
    return node;
}

int32_t QoXMLRegexTree::GetRight(int32_t node) const
{
    const QoXMLRegexNode& n = GetNode(node);
    return n.kind == QoRegexKind::Or || n.kind == QoRegexKind::Cat ? n.right : -1;
}

bool QoXMLRegexTree::IsNullable(int32_t index) const
{
    // Post-order walk on an explicit stack: a pattern of many thousand nested groups must not
    // recurse as deep as it is long.
    struct Frame
    {
        int32_t index;
        bool expanded;
    };
    std::vector<Frame> stack{{index, false}};
    std::vector<bool> results;
    const auto valid = [this](int32_t i) { return i >= 0 && size_t(i) < nodes.size(); };
    while (!stack.empty())
    {
        const Frame frame = stack.back();
        stack.pop_back();
        if (!valid(frame.index))
        {
            results.push_back(true);
            continue;
        }
        const QoXMLRegexNode& n = nodes[size_t(frame.index)];
        switch (n.kind)
        {
        case QoRegexKind::Char:
        case QoRegexKind::Class:
        case QoRegexKind::End:
            results.push_back(false);
            continue;
        case QoRegexKind::ZeroOrOne:
        case QoRegexKind::ZeroOrMore:
            results.push_back(true);
            continue;
        case QoRegexKind::Counted:
            if (n.min == 0)
            {
                results.push_back(true);
                continue;
            }
            break;
        default:
            break;
        }
        const bool binary = n.kind == QoRegexKind::Or || n.kind == QoRegexKind::Cat;
        if (!frame.expanded)
        {
            // The node goes below its children and is met again once their answers are in results.
            // Left is pushed last and so answered first, which leaves right's answer on top.
            stack.push_back({frame.index, true});
            if (binary)
                stack.push_back({n.right, false});
            stack.push_back({n.left, false});
            continue;
        }
        if (!binary)
            continue; // Counted and OneOrMore: the child's answer is the node's
        const bool right = results.back();
        results.pop_back();
        const bool left = results.back();
        // For Cat(a?, b) results holds true, false; the pair shrinks to one entry, false, where Or
        // would give true.
        results.back() = n.kind == QoRegexKind::Or ? left || right : left && right;
    }
    return results.back();
}
