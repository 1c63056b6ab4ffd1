/*
 * Checks a value that holds a name pointer, a position, a length and a list of steps. Locations
 * are built through Make, which takes step names from a QoStringPool, or by adding steps by hand,
 * and are then read back through the getters. Equality gets the closest look: the name counts by
 * its text, a step by its pointers and numbers, and position and length not at all. Step names
 * with equal text therefore match when they come from one pool, but not when they come from two.
 */
#include "Libs/xmldata/src/QoXMLDataLocation.h"

#include <gtest/gtest.h>

#include "Libs/qocore/QoStringPool.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatalocationtest
{
namespace
{
using Step = QoXMLDataLocationStep;

// A location with the steps, all named by pooled names of the pool.
QoXMLDataLocation Make(QoStringPool& pool, const char16_t* name, std::initializer_list<const char16_t*> names,
                       int64_t position = -1, int64_t length = 0)
{
    // The name is passed on without interning, so a caller can supply two buffers with equal text
    // and still get two different name pointers.
    QoXMLDataLocation location(name, position, length);
    int32_t index = 0;
    for (const char16_t* n : names)
    {
        // Within a pool, equal texts yield the same pointer, which is what lets the steps of two
        // separate Make calls compare equal.
        const char16_t* pooled = pool.InternText(n, -1);
        // The index runs along the list: the names r and a give steps with indexes 0 and 1.
        location.AddStep({pooled, pooled, Step::KindElement, index++});
    }
    return location;
}
} // namespace

TEST(QoXMLDataLocationTest, ConstructedWithFieldsAndNoSteps)
{
    const char16_t* name = u"file:///a.xml";
    QoXMLDataLocation location(name, 12, 7);
    // Compares addresses, not text, because both sides are char16_t pointers.
    EXPECT_EQ(location.GetName(), name);
    EXPECT_EQ(location.GetPosition(), 12);
    EXPECT_EQ(location.GetLength(), 7);
    EXPECT_TRUE(location.GetSteps().empty());

    QoXMLDataLocation plain;
    EXPECT_EQ(plain.GetName(), nullptr);
    EXPECT_EQ(plain.GetPosition(), -1);
    EXPECT_EQ(plain.GetLength(), 0);
}

TEST(QoXMLDataLocationTest, SetNameKeepsThePointer)
{
    char16_t buffer[] = u"abc";
    QoXMLDataLocation location;
    // The location refers to the caller's buffer, so that buffer has to live as long as the name
    // is in use.
    location.SetName(buffer);
    EXPECT_EQ(location.GetName(), buffer);
    location.SetName(nullptr);
    EXPECT_EQ(location.GetName(), nullptr);
}

TEST(QoXMLDataLocationTest, EqualsComparesNamesAsTextAndStepsByPointer)
{
    QoStringPool pool(1, 4096, false);
    QoStringPool otherPool(1, 4096, false);
    // Two buffers with the same text at different addresses.
    static const char16_t nameA[] = u"doc.xml";
    static const char16_t nameB[] = u"doc.xml";
    // Guards the premise of the first case: with one shared address, a comparison by pointer would
    // pass as well.
    ASSERT_NE(static_cast<const void*>(nameA), static_cast<const void*>(nameB));

    struct Case
    {
        const char* label;
        QoXMLDataLocation left;
        QoXMLDataLocation right;
        bool equal;
    };
    // In the case with one more step, the shorter list is a prefix of the longer one, so comparing
    // only the common steps would not be enough.
    const Case cases[] = {
        {"names are different pointers to equal texts", Make(pool, nameA, {u"r", u"a"}),
         Make(pool, nameB, {u"r", u"a"}), true},
        {"a null name equals an empty name", Make(pool, nullptr, {u"r"}), Make(pool, u"", {u"r"}), true},
        {"two null names", Make(pool, nullptr, {}), Make(pool, nullptr, {}), true},
        {"names differ", Make(pool, u"a.xml", {u"r"}), Make(pool, u"b.xml", {u"r"}), false},
        {"a null name differs from a non-empty one", Make(pool, nullptr, {u"r"}), Make(pool, u"x", {u"r"}),
         false},
        {"only position and length differ", Make(pool, nameA, {u"r"}, 5, 10),
         Make(pool, nameA, {u"r"}, 99, 1), true},
        {"equal texts from two pools", Make(pool, nameA, {u"r", u"a"}), Make(otherPool, nameA, {u"r", u"a"}),
         false},
        {"one more step", Make(pool, nameA, {u"r"}), Make(pool, nameA, {u"r", u"a"}), false},
        {"a step name differs", Make(pool, nameA, {u"r", u"a"}), Make(pool, nameA, {u"r", u"b"}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.left.Equals(c.right), c.equal);
        // Equality has to hold both ways round, which matters where one side has a null name or
        // fewer steps.
        EXPECT_EQ(c.right.Equals(c.left), c.equal);
    }
}

TEST(QoXMLDataLocationTest, EveryStepFieldTakesPartInEquality)
{
    QoStringPool pool(1, 4096, false);
    const char16_t* a = pool.InternText(u"a", -1);
    const char16_t* b = pool.InternText(u"b", -1);
    const Step base{a, a, Step::KindElement, 2};
    // Each variant departs from base in exactly one field, so a field left out of the comparison
    // makes its own variant fail.
    const Step variants[] = {
        {b, a, Step::KindElement, 2},       {a, b, Step::KindElement, 2}, {nullptr, a, Step::KindElement, 2},
        {a, a, Step::KindAttributeName, 2}, {a, a, Step::KindElement, 3},
    };
    QoXMLDataLocation left;
    left.AddStep(base);
    QoXMLDataLocation same;
    same.AddStep(base);
    EXPECT_TRUE(left.Equals(same));
    for (const Step& v : variants)
    {
        QoXMLDataLocation right;
        right.AddStep(v);
        EXPECT_FALSE(left.Equals(right)) << "kind " << v.kind << " index " << v.index;
    }
}

TEST(QoXMLDataLocationTest, ResizeCutsOrPadsWithZeroSteps)
{
    QoStringPool pool(1, 4096, false);
    QoXMLDataLocation location = Make(pool, nullptr, {u"a", u"b", u"c"});
    const Step first = location.GetSteps()[0];

    // Works on copies, so that location keeps its three steps for the comparisons below.
    QoXMLDataLocation cut = location;
    cut.ResizeSteps(1);
    ASSERT_EQ(cut.GetSteps().size(), 1u);
    EXPECT_EQ(cut.GetSteps()[0], first);

    QoXMLDataLocation padded = location;
    padded.ResizeSteps(5);
    ASSERT_EQ(padded.GetSteps().size(), 5u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(padded.GetSteps()[i], location.GetSteps()[i]);
    // Growing from 3 to 5 keeps steps 0 to 2 and adds 3 and 4, which must be zeroed rather than
    // left with arbitrary values.
    for (size_t i = 3; i < 5; ++i)
    {
        const Step& s = padded.GetSteps()[i];
        EXPECT_EQ(s.pooledName, nullptr);
        EXPECT_EQ(s.name, nullptr);
        EXPECT_EQ(s.kind, 0);
        EXPECT_EQ(s.index, 0);
    }

    padded.ResizeSteps(0);
    EXPECT_TRUE(padded.GetSteps().empty());
}

TEST(QoXMLDataLocationTest, ReverseSteps)
{
    QoStringPool pool(1, 4096, false);
    // Covers an empty list, a single step, an even count and an odd count with a middle step that
    // stays in place.
    for (size_t n : {0u, 1u, 2u, 5u})
    {
        SCOPED_TRACE(n);
        QoXMLDataLocation location;
        for (size_t i = 0; i < n; ++i)
            location.AddStep({nullptr, nullptr, Step::KindText, static_cast<int32_t>(i)});
        const QoXMLDataLocation original = location;

        location.ReverseSteps();
        ASSERT_EQ(location.GetSteps().size(), n);
        // With n = 5 the indexes 0 1 2 3 4 become 4 3 2 1 0, so place 1 holds 5 - 1 - 1 = 3.
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(location.GetSteps()[i].index, static_cast<int32_t>(n - 1 - i));

        location.ReverseSteps();
        EXPECT_EQ(location.GetSteps(), original.GetSteps());
    }
}

TEST(QoXMLDataLocationTest, AddStepCopies)
{
    QoXMLDataLocation location;
    Step step{nullptr, nullptr, Step::KindComment, 4};
    location.AddStep(step);
    // Changes only the local step; the stored one must still show index 4.
    step.index = 9;
    ASSERT_EQ(location.GetSteps().size(), 1u);
    EXPECT_EQ(location.GetSteps()[0].index, 4);
    EXPECT_EQ(location.GetSteps()[0].kind, Step::KindComment);
}

TEST(QoXMLDataLocationTest, EmptyLocationIsSharedAndEmpty)
{
    const QoXMLDataLocation& empty = QoXMLDataLocation::GetEmpty();
    // Compares addresses: both calls must return the same object, not two equal ones.
    EXPECT_EQ(&empty, &QoXMLDataLocation::GetEmpty());
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetPosition(), -1);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_TRUE(empty.GetSteps().empty());
    // Equal to any unnamed location without steps, whatever its range.
    EXPECT_TRUE(empty.Equals(QoXMLDataLocation(u"", 3, 4)));
}

} // namespace qoxmldatalocationtest
