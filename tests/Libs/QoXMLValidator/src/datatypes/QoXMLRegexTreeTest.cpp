/*
 * Checks a syntax tree whose nodes are named by int32_t indices, with -1 for no node. Each test
 * calls Init, builds a small tree by hand and then looks at what Collapse, AppendChild, GetRight
 * or IsNullable make of it. The building calls return an index that the caller must go on with,
 * since it can differ from the one passed in.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexTree.h"

#include <gtest/gtest.h>

namespace
{
using K = QoXMLRegexNodeKind;

TEST(QoXMLRegexTreeTest, CollapseFreesTheChildSlotForTheNextNode)
{
    QoXMLRegexTree tree;
    tree.Init();
    EXPECT_EQ(tree.GetRoot(), -1);
    const int32_t cat = tree.NewNode(K::Cat);
    EXPECT_EQ(cat, 0);
    const int32_t leaf = tree.NewCharLeaf(K::Char, U'x');
    EXPECT_EQ(leaf, 1);
    EXPECT_EQ(tree.AppendChild(cat, leaf), cat);
    // The Cat has one child, so it takes over that child's kind and characters under its own index
    // 0. Slot 1 becomes free, and the next NewNode hands it out again.
    EXPECT_EQ(tree.Collapse(cat), cat);
    EXPECT_EQ(tree.GetNode(cat).kind, K::Char);
    EXPECT_TRUE(tree.GetNode(cat).charClass.Contains(U'x'));
    EXPECT_EQ(tree.NewNode(K::ZeroOrMore), leaf);
    // A node with both children is left alone.
    const int32_t a = tree.NewCharLeaf(K::Char, U'a');
    const int32_t full = tree.NewBinary(K::Or, a, tree.NewCharLeaf(K::Char, U'b'));
    EXPECT_EQ(tree.Collapse(full), full);
    EXPECT_EQ(tree.GetNode(full).kind, K::Or);
}

TEST(QoXMLRegexTreeTest, BranchesGrowToTheLeft)
{
    QoXMLRegexTree tree;
    tree.Init();
    int32_t branch = tree.NewBinary(K::Cat, -1, -1);
    const int32_t a = tree.NewCharLeaf(K::Char, U'a');
    const int32_t b = tree.NewCharLeaf(K::Char, U'b');
    const int32_t c = tree.NewCharLeaf(K::Char, U'c');
    EXPECT_EQ(tree.AppendChild(branch, a), branch);
    EXPECT_EQ(tree.AppendChild(branch, b), branch);
    // The branch already has two children, so the third goes into a new node above it, giving ((a
    // b) c).
    const int32_t grown = tree.AppendChild(branch, c);
    EXPECT_NE(grown, branch);
    EXPECT_EQ(tree.GetLeft(grown), branch);
    EXPECT_EQ(tree.GetRight(grown), c);
    // A unary node keeps its right field, but GetRight does not report it.
    const int32_t star = tree.NewNode(K::ZeroOrMore);
    tree.SetChild(a, star);
    tree.AppendChild(star, b);
    EXPECT_EQ(tree.GetRight(star), -1);
}

TEST(QoXMLRegexTreeTest, Nullable)
{
    QoXMLRegexTree tree;
    tree.Init();
    const int32_t x = tree.NewCharLeaf(K::Char, U'x');
    const auto counted = [&](int32_t min, int32_t max)
    { return tree.SetChild(x, tree.NewCounted(min, max)); };
    const auto unary = [&](K kind, int32_t child) { return tree.SetChild(child, tree.NewNode(kind)); };
    struct Row
    {
        int32_t node;
        bool nullable;
    };
    // A missing node counts as nullable, be it -1 or 1000, which is past the nodes made here. An
    // Or needs one nullable side, a Cat needs both.
    const Row rows[] = {
        {-1, true},
        {1000, true},
        {x, false},
        {tree.NewBinary(K::Cat, -1, -1), true},
        {counted(0, 5), true},
        {counted(2, 5), false},
        {unary(K::OneOrMore, unary(K::ZeroOrOne, x)), true},
        {unary(K::OneOrMore, x), false},
        {tree.NewBinary(K::Or, x, tree.NewNode(K::ZeroOrMore)), true},
        {tree.NewBinary(K::Cat, x, tree.NewNode(K::ZeroOrMore)), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tree.IsNullable(row.node), row.nullable) << row.node;
}

TEST(QoXMLRegexTreeTest, DeepNestingDoesNotRecurse)
{
    QoXMLRegexTree tree;
    tree.Init();
    int32_t node = tree.NewCharLeaf(K::Char, U'a');
    for (int i = 0; i < 200000; ++i)
        node = tree.NewBinary(K::Cat, node, tree.NewNode(K::ZeroOrOne));
    // The one node that is not nullable is the leaf at the bottom, so the answer false takes a
    // walk down all 200000 levels, which could exhaust the stack if done by recursion.
    EXPECT_FALSE(tree.IsNullable(node));
}
} // namespace
