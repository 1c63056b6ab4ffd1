/*
 * Checks QoSymbol handles and the class records behind their values. Records form a tree through
 * their parent pointers, and kind tests, creation of empty values and writable access go by a
 * record's identity, not its name. Handles share counted values: _SetImpl takes over a reference
 * the caller already has, while copying a handle or assigning an implementation pointer adds one.
 * GetWritableImpl builds on both parts, using the record to refuse a value of another class and
 * the count to decide whether a private copy is needed. The helpers at the top shorten access to
 * the records and build small vectors.
 */
#include "Libs/qocore/QoSymbol.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolContainers.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

namespace
{
// Gives a marker text for a null record, so a failed check can still be printed.
std::u16string Name(const QoMetaClass* c)
{
    return c ? std::u16string(c->name) : u"<none>";
}

// Cuts each UTF-16 unit down to a char for the test messages, which loses nothing for the ASCII
// class names used here.
std::string Narrow(const QoMetaClass* c)
{
    const std::u16string name = Name(c);
    return std::string(name.begin(), name.end());
}

const QoSymbolImplClass* NullRec()
{
    return QoSymbol::GetNullClass();
}
const QoSymbolImplClass* StringRec()
{
    return QoSymbolStringImpl::GetStringClass();
}
const QoSymbolImplClass* CopyRec()
{
    return QoSymbolStringImpl_Copy::GetClassRecord();
}
const QoSymbolImplClass* ViewRec()
{
    return QoSymbolCharPtr::GetClassRecord();
}
const QoSymbolImplClass* VectorRec()
{
    return QoSymbolVectorImpl::GetClassRecord();
}
const QoSymbolImplClass* SetRec()
{
    return QoSymbolSetImpl::GetClassRecord();
}
const QoSymbolImplClass* PairRec()
{
    return QoSymbolSetPairImpl::GetClassRecord();
}
const QoSymbolImplClass* ListRec()
{
    return QoSymbolListImpl::GetClassRecord();
}

// The first append turns the null handle into a vector. An empty item list therefore returns a
// null handle, not an empty vector.
QoSymbol MakeVector(std::initializer_list<const char16_t*> items)
{
    QoSymbol v;
    for (const char16_t* item : items)
        v.VectorAppend(QoSymbol(item), false, false);
    return v;
}
} // namespace

TEST(QoSymbolClass, TreeOfRecords)
{
    struct Row
    {
        const QoSymbolImplClass* record;
        const char16_t* name;
        const QoSymbolImplClass* parent;
    };
    // The two string forms are the only ones below an intermediate class; the containers hang
    // directly from the root. "Set::Pair" is not a child of "Set", whatever its name suggests.
    const Row rows[] = {
        {NullRec(), u"Null", nullptr},
        {StringRec(), u"String", NullRec()},
        {CopyRec(), u"String@Copy", StringRec()},
        {ViewRec(), u"String@CharPtr", StringRec()},
        {VectorRec(), u"List", NullRec()},
        {SetRec(), u"Set", NullRec()},
        {PairRec(), u"Set::Pair", NullRec()},
        {ListRec(), u"List", NullRec()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Narrow(row.record));
        EXPECT_EQ(Name(row.record), row.name);
        EXPECT_EQ(row.record->parent, row.parent);
    }
    // Two classes share the name "List" and are still two classes.
    EXPECT_NE(VectorRec(), ListRec());
    // One record per class: every request answers the same one.
    EXPECT_EQ(QoSymbolImpl::GetClassRecord(), NullRec());
    EXPECT_EQ(QoSymbolStringImpl::GetClassRecord(), StringRec());
}

TEST(QoSymbolClass, IsClassAndIsKindOfOverTheTree)
{
    QoSymbolCharPtr view(u"view");
    QoSymbol values[] = {
        QoSymbol(),
        QoSymbol(u"copy"),
        QoSymbol(&view),
        MakeVector({u"a"}),
        QoSymbol::MakeSet(QoSymbol()),
        QoSymbol::MakePair(QoSymbol(u"k"), QoSymbol(u"v")),
        QoSymbol(),
    };
    // Appending turns this null handle into a list, so it has to happen before the classes are
    // checked below.
    values[6].ListAppend(QoSymbol(u"a"), false);
    const QoSymbolImplClass* records[] = {NullRec(),   StringRec(), CopyRec(), ViewRec(),
                                          VectorRec(), SetRec(),    PairRec(), ListRec()};
    // exact[i] is the record index of value i; kinds[i] the records it is a kind of (by bit).
    const int exact[] = {0, 2, 3, 4, 5, 6, 7};
    // Bit r stands for records[r]. The view has 0b1011: bit 0 for Null, bit 1 for String and bit 3
    // for its own record, but not bit 2, the copy class. The null handle has 0xFF: it counts as a
    // kind of each record, although its exact class is just the null one.
    const unsigned kinds[] = {0xFF, 0b111, 0b1011, 0b10001, 0b100001, 0b1000001, 0b10000001};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(values[i].GetClass(), records[exact[i]]) << "value " << i;
        for (int r = 0; r < 8; ++r)
        {
            EXPECT_EQ(values[i].IsClass(records[r]), r == exact[i]) << "value " << i << " record " << r;
            EXPECT_EQ(values[i].IsKindOf(records[r]), ((kinds[i] >> r) & 1) != 0)
                << "value " << i << " record " << r;
        }
    }
}

// Two branches of one chain from the root, twelve deep, the branch point below the depths a record
// keeps by position: every kind test over both branches answers what a walk up the parents answers.
TEST(QoSymbolClass, IsKindOfAlongChainsDeeperThanTheKeptAncestors)
{
    constexpr int kDepth = 12;
    constexpr int kFork = 9;
    // With a fork within the kept depths, the ancestors stored by position could separate the
    // branches on their own, and the path for deeper records would go untested.
    static_assert(kFork > static_cast<int>(QoMetaClass::kKeptDepths));
    // Children keep raw pointers to their parents, so each record is allocated separately; records
    // stored directly in the vectors would move as these grow.
    std::vector<std::unique_ptr<QoMetaClass>> left, right;
    for (int i = 0; i < kDepth; ++i)
    {
        left.push_back(std::make_unique<QoMetaClass>(i ? left.back().get() : nullptr, u"left"));
        // The right branch starts at index 9 with left[8] as its parent and then continues from
        // its own last record. Indexes 0 to 8 of right stay null, so an index equals a depth in
        // both vectors. That makes 12 left and 3 right records.
        const QoMetaClass* up = i == 0 ? nullptr : i <= kFork ? left[i - 1].get() : right.back().get();
        right.push_back(i < kFork ? nullptr : std::make_unique<QoMetaClass>(up, u"right"));
    }
    std::vector<const QoMetaClass*> all;
    for (int i = 0; i < kDepth; ++i)
    {
        all.push_back(left[i].get());
        if (right[i])
            all.push_back(right[i].get());
    }
    for (const QoMetaClass* c : all)
    {
        for (const QoMetaClass* of : all)
        {
            // The reference answer starts at c itself, so a record counts as a kind of itself.
            bool walked = false;
            for (const QoMetaClass* up = c; up != nullptr; up = up->parent)
                walked = walked || up == of;
            EXPECT_EQ(c->IsKindOf(of), walked)
                << "depth " << c->depth << " " << Narrow(c) << " of depth " << of->depth << " " << Narrow(of);
        }
    }
    EXPECT_EQ(left.back()->depth, static_cast<uint32_t>(kDepth - 1));
    EXPECT_EQ(right.back()->depth, static_cast<uint32_t>(kDepth - 1));
}

TEST(QoSymbolClass, CreateImplMakesTheEmptyFormOrNothing)
{
    // The null class has no object, and an empty string is the null handle, so these records have
    // nothing to create.
    for (const QoSymbolImplClass* none : {NullRec(), StringRec(), CopyRec(), ViewRec()})
        EXPECT_EQ(none->CreateImpl(), nullptr) << Narrow(none);

    for (const QoSymbolImplClass* rec : {VectorRec(), SetRec(), PairRec(), ListRec()})
    {
        QoSymbol s;
        s._SetImpl(rec->CreateImpl());
        ASSERT_FALSE(s.IsNull());
        EXPECT_EQ(s.GetRefCount(), 1u); // born with the count at 1, adopted without another
        EXPECT_TRUE(s.IsClass(rec));
    }
    QoSymbol set;
    set._SetImpl(SetRec()->CreateImpl());
    QoSymbol name;
    // A set created without a name falls back to the name of its class.
    EXPECT_TRUE(set.GetName(name).EqualsText(u"Set"));
    EXPECT_EQ(set.GetCount(), 0u);
    QoSymbol pair;
    pair._SetImpl(PairRec()->CreateImpl());
    EXPECT_TRUE(pair.GetPairFirst().IsNull());
    EXPECT_TRUE(pair.GetPairSecond().IsNull());
    // A pair counts as one entry even while both of its parts are null, unlike the new set, which
    // counts 0.
    EXPECT_EQ(pair.GetCount(), 1u);
}

TEST(QoSymbolHandle, EmptySymbolIsOneSharedNullHandle)
{
    const QoSymbol& a = QoSymbol::GetEmpty();
    const QoSymbol& b = QoSymbol::GetEmpty();
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetHash(), 0u);
    EXPECT_EQ(a.GetXMLData(), nullptr);
    EXPECT_EQ(a.NewIteratorImpl(), nullptr);
    // Starts out filled, so a call that left it untouched would show up as a name that is not
    // null.
    QoSymbol out(u"old");
    EXPECT_TRUE(a.GetName(out).IsNull());
}

TEST(QoSymbolHandle, SetImplAdoptsWithoutAReference)
{
    QoSymbol s;
    QoSymbolImpl* impl = QoSymbolStringImpl_Copy::Create(u"abc", static_cast<size_t>(-1));
    s._SetImpl(impl);
    EXPECT_EQ(s.GetRefCount(), 1u);
    // Releasing the old value first would take the count from 1 to 0 and destroy the very object
    // being set, so the same pointer has to be recognised.
    s._SetImpl(impl); // already held: nothing
    EXPECT_EQ(s.GetRefCount(), 1u);
    EXPECT_TRUE(s.EqualsText(u"abc"));
    s._SetImpl(QoSymbolStringImpl_Copy::Create(u"def", 3)); // the old one is released (ASan: no leak)
    EXPECT_TRUE(s.EqualsText(u"def"));
    s._SetImpl(nullptr);
    EXPECT_TRUE(s.IsNull());
}

// In contrast to _SetImpl, the pointer here belongs to another handle, so b needs a reference of
// its own. Assigning the same pointer again must leave the count at 2.
TEST(QoSymbolHandle, AssigningAnImplementationAddsAReference)
{
    QoSymbol a(u"abc");
    QoSymbol b;
    b = a.GetPointer();
    EXPECT_EQ(a.GetRefCount(), 2u);
    b = a.GetPointer();
    EXPECT_EQ(a.GetRefCount(), 2u);
    // The cast states which kind of pointer is meant, since text pointers can be assigned to a
    // handle as well.
    b = static_cast<QoSymbolImpl*>(nullptr);
    EXPECT_EQ(a.GetRefCount(), 1u);
}

// Handles are equal when they hold the same object or when their values are equal; a and b are
// separate copies of "x". Null equals null but not a string, whichever side it is on.
TEST(QoSymbolHandle, EqualityOfHandles)
{
    QoSymbol a(u"x");
    QoSymbol same(a);
    QoSymbol b(u"x");
    QoSymbol null;
    EXPECT_TRUE(a == same);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(null == QoSymbol::GetEmpty());
    EXPECT_FALSE(a == null);
    EXPECT_FALSE(null == a);
    EXPECT_TRUE(a != QoSymbol(u"y"));
}

TEST(QoSymbolHandle, NamesAndValueTexts)
{
    QoSymbol text(u"abc");
    QoSymbol out;
    // A string is its own value text and name text, so the out handle ends up sharing the same
    // object rather than a copy.
    EXPECT_TRUE(text.GetValueText(out).IsSame(text));
    EXPECT_TRUE(text.GetNameText(out).IsSame(text));
    EXPECT_TRUE(text.GetName(out).IsNull()); // a string has no name of its own

    QoSymbol vector = MakeVector({u"a"});
    EXPECT_TRUE(vector.GetName(out).EqualsText(u"List"));
    EXPECT_TRUE(vector.GetNameText(out).EqualsText(u"List"));
    EXPECT_TRUE(vector.GetValueText(out).IsNull());

    QoSymbol set = QoSymbol::MakeSet(QoSymbol(u"ns"));
    EXPECT_TRUE(set.GetNameText(out).EqualsText(u"ns"));

    QoSymbol pair = QoSymbol::MakePair(QoSymbol(u"key"), QoSymbol(u"value"));
    // The name of a pair is the value text of its first part, which is why a vector as first part
    // gives no name further down.
    EXPECT_TRUE(pair.GetName(out).EqualsText(u"key"));
    EXPECT_TRUE(pair.GetValueText(out).IsNull());
    QoSymbol pairOfVector = QoSymbol::MakePair(vector, text);
    EXPECT_TRUE(pairOfVector.GetName(out).IsNull()); // the value text of a vector is empty

    // The out symbol may be the handle itself.
    QoSymbol self = QoSymbol::MakePair(QoSymbol(u"k"), QoSymbol(u"v"));
    // Writing the result replaces the pair that holds the name, so the name needs its own
    // reference before the pair is released.
    self.GetName(self);
    EXPECT_TRUE(self.EqualsText(u"k"));
}

TEST(QoSymbolCopyOnWrite, UnshareGivesTheCallerAPrivateCopy)
{
    QoSymbol a = MakeVector({u"a", u"b"});
    QoSymbol b(a);
    QoSymbolImpl* shared = a.GetPointer();

    // a and b share one vector with a count of 2. Unsharing moves b to a copy and gives back its
    // reference, which leaves each vector with a count of 1.
    QoSymbolImpl* w = b.GetWritableImpl(*VectorRec(), true);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w, shared);
    EXPECT_EQ(b.GetPointer(), w);
    EXPECT_EQ(a.GetRefCount(), 1u);
    EXPECT_EQ(b.GetRefCount(), 1u);
    EXPECT_TRUE(a == b); // copied from the shared one
    // The cast is valid because GetWritableImpl returned a value for exactly this record. The
    // append reaches b's copy, so a keeps its 2 items.
    static_cast<QoSymbolVectorImpl*>(w)->push_back(QoSymbol(u"c"));
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(b.GetCount(), 3u);

    // The only holder changes its own value; unshare false changes the shared one in place.
    EXPECT_EQ(b.GetWritableImpl(*VectorRec(), true), w);
    QoSymbol c(a);
    // Without unsharing, the pointer leads to the vector a holds too, so a write through it would
    // show in both handles.
    EXPECT_EQ(c.GetWritableImpl(*VectorRec(), false), shared);
    EXPECT_EQ(a.GetRefCount(), 2u);
}

// With no value to copy, the record's CreateImpl supplies an empty one, which the handle adopts
// with its initial count of 1.
TEST(QoSymbolCopyOnWrite, NullHandleGetsANewValue)
{
    QoSymbol s;
    QoSymbolImpl* w = s.GetWritableImpl(*SetRec(), true);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(s.IsClass(SetRec()));
    EXPECT_EQ(s.GetRefCount(), 1u);
}

// Asking for a writable value of another class than the one held must not reach the held object
// as if it were of that class.
TEST(QoSymbolCopyOnWrite, ValueOfAnotherClassIsLeftAlone)
{
    QoSymbol text(u"abc");
    QoSymbolImpl* before = text.GetPointer();
    EXPECT_EQ(text.GetWritableImpl(*VectorRec(), false), nullptr);
    // A second holder makes the next call one that would have to copy. The class must be compared
    // before that, since a string cannot be copied into a set.
    QoSymbol shared(text);
    EXPECT_EQ(text.GetWritableImpl(*SetRec(), true), nullptr);
    EXPECT_EQ(text.GetPointer(), before);

    // A class without an empty form cannot make a copy either.
    EXPECT_EQ(text.GetWritableImpl(*CopyRec(), true), nullptr);
    // The class matched this time, but the text is still shared and its record creates no empty
    // object to copy into. The failed request has to leave the handle on its old value.
    EXPECT_EQ(text.GetPointer(), before);
    QoSymbol null;
    EXPECT_EQ(null.GetWritableImpl(*StringRec(), true), nullptr);
    EXPECT_TRUE(null.IsNull());

    QoSymbol vector = MakeVector({u"a"});
    // Both records are named "List", so a comparison by name would hand a vector to code that
    // expects the other layout.
    EXPECT_EQ(vector.GetWritableImpl(*ListRec(), false), nullptr); // the other "List"
}

// Callers may loop over a null symbol without testing it first: First and Next do nothing, and the
// current symbol and container are null.
TEST(QoSymbolIterator, NullIteratorIsNeverValid)
{
    QoSymbol::Iterator it(QoSymbol().NewIteratorImpl());
    it.First();
    EXPECT_FALSE(it.IsValid());
    EXPECT_TRUE(it.GetCurrent().IsNull());
    it.Next();
    QoSymbol out(u"x");
    EXPECT_TRUE(it.GetContainer(out).IsNull());
}
