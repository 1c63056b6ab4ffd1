#include "Libs/qocore/QoReferenceCounted.h"

#include <cstring>
#include <gtest/gtest.h>

#include "Libs/qocore/QoMemoryRefCounted.h"

namespace
{
struct Counted : QoReferenceCounted
{
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    void DestroySelf() override
    {
        ++*destroyed;
        delete this;
    }
    int* destroyed;
    QoRefHandle<Counted> child;
};

// Lives on the stack: its release must free nothing.
struct StackView : QoReferenceCounted
{
    void DestroySelf() override { ++calls; }
    int calls = 0;
};
} // namespace

static_assert(sizeof(QoRefHandle<Counted>) == sizeof(void*));
static_assert(sizeof(QoMemoryRefCounted) == sizeof(void*));

TEST(QoRefHandle, CountsAndDestroysOnce)
{
    int destroyed = 0;
    QoRefHandle<Counted> null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetRefCount(), 0u);
    null.Release();

    {
        QoRefHandle<Counted> a(new Counted(&destroyed));
        EXPECT_EQ(a.GetRefCount(), 1u);
        QoRefHandle<Counted> b(a);
        EXPECT_EQ(a.GetRefCount(), 2u);
        EXPECT_TRUE(a.IsSame(b));
        b = b; // self-assignment changes no count
        EXPECT_EQ(a.GetRefCount(), 2u);
        b = a.GetPointer(); // the same pointer: nothing
        EXPECT_EQ(a.GetRefCount(), 2u);
        b.Release();
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(a.GetRefCount(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(QoRefHandle, AssigningAChildOfTheOldObject)
{
    int destroyed = 0;
    QoRefHandle<Counted> h(new Counted(&destroyed));
    h->child = new Counted(&destroyed);
    h = h->child; // the child is kept alive by the new reference before the parent goes
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(h.GetRefCount(), 1u);
    h = h->child.GetPointer(); // null child
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(h.IsNull());
}

TEST(QoRefHandle, ZeroCountIsLeftAlone)
{
    StackView view;
    QoRefHandle<StackView> h;
    h = &view;
    EXPECT_EQ(view.refCount, 1u);
    view.refCount = 0; // e.g. an object reached with a count of 0
    h.Release();
    EXPECT_TRUE(h.IsNull());
    EXPECT_EQ(view.refCount, 0u);
    EXPECT_EQ(view.calls, 0);

    view.refCount = 0;
    {
        QoRefHandle<StackView> once(&view);
    }
    EXPECT_EQ(view.calls, 1); // the last release calls DestroySelf exactly once
}

// A block resized to nothing is empty for every holder, and grows again from nothing.
TEST(QoMemoryRefCounted, ReallocateToZeroEmptiesTheBlock)
{
    QoMemoryRefCounted a;
    ASSERT_TRUE(a.Allocate(10));
    QoMemoryRefCounted b = a;
    ASSERT_TRUE(b.Reallocate(0));
    EXPECT_EQ(a->data, nullptr);
    EXPECT_EQ(a->size, 0u);
    ASSERT_TRUE(a.Reallocate(6));
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(b->size, 6u);
    std::memcpy(b->data, "abcdef", 6);
    QoMemoryRefCounted none;
    ASSERT_TRUE(none.Reallocate(0));
    EXPECT_EQ(none->size, 0u);
}

TEST(QoMemoryRefCounted, SharedBlock)
{
    QoMemoryRefCounted a;
    ASSERT_TRUE(a.Allocate(10));
    std::memcpy(a->data, "0123456789", 10);
    QoMemoryRefCounted b = a;
    ASSERT_TRUE(b.Reallocate(20));
    EXPECT_EQ(a->size, 20u); // both holders see the same block
    EXPECT_EQ(std::memcmp(a->data, "0123456789", 10), 0);

    ASSERT_TRUE(a.Allocate(4)); // replaces the bytes for every holder
    EXPECT_EQ(b->size, 4u);

    QoMemoryRefCountedImpl* impl = a.GetPointer();
    b.Free();
    EXPECT_EQ(a->data, nullptr);
    EXPECT_EQ(a->size, 0u);
    ASSERT_TRUE(a.Allocate(8));
    EXPECT_EQ(a.GetPointer(), impl); // the implementation is reused

    QoMemoryRefCounted fresh;
    ASSERT_TRUE(fresh.Reallocate(3));
    EXPECT_EQ(fresh->size, 3u);
    fresh.Free();
    QoMemoryRefCounted none;
    none.Free();
    EXPECT_TRUE(none.IsNull());

    // A refused allocation leaves an empty block; a refused reallocation keeps the old one.
    ASSERT_TRUE(b.Allocate(5));
    EXPECT_FALSE(b.Reallocate(~0ULL >> 1));
    EXPECT_EQ(b->size, 5u);
    EXPECT_FALSE(b.Allocate(~0ULL >> 1));
    EXPECT_EQ(b->size, 0u);
    EXPECT_EQ(b->data, nullptr);
}
