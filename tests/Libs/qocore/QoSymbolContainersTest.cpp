/*
 * Checks vector, linked list, hash set and pair values by driving them through QoSymbol handles.
 * The randomised tests apply one operation to a handle and its counterpart to a standard-library
 * model kept in Holders, then compare contents and reference counts after the step, so sharing and
 * copy-on-write are tested together with content. The remaining tests pin down single cases: null
 * and wrong-class handles, paths through nested sets, equality between classes, destruction of
 * elements, iterators and the order of a set. Small helpers turn symbols into u16string values, so
 * that failures compare plain text.
 */
#include "Libs/qocore/QoSymbolContainers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/qocore/QoSymbolCharPtr.h"
#include "Libs/qocore/QoSymbolStringImpl_Copy.h"

namespace
{
// The length comes from GetCount, not from a terminator. The models rely on a null handle reading
// as u"" here.
std::u16string Text(const QoSymbol& s)
{
    return std::u16string(s.c_str(), s.GetCount());
}

// Widens each char to one UTF-16 unit, which is correct because decimal digits have the same codes
// in both: 17 becomes u"17".
std::u16string Num(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

QoSymbol Sym(const char16_t* text)
{
    return QoSymbol(text);
}

// A nullptr text makes that member null; EqualityRules depends on this for a pair without a key.
QoSymbol Pair(const char16_t* first, const char16_t* second)
{
    return QoSymbol::MakePair(Sym(first), Sym(second));
}

// The elements of a container in iteration order.
std::vector<QoSymbol> Elements(const QoSymbol& container)
{
    std::vector<QoSymbol> out;
    // The iterator holds a reference to the container, so it must be gone before reference counts
    // are compared; here it ends with the function. Null handles are passed in too and must yield
    // no elements.
    QoSymbol::Iterator it(container.NewIteratorImpl());
    for (it.First(); it.IsValid(); it.Next())
        out.push_back(it.GetCurrent());
    return out;
}

// A pair contributes its first member alone, so a caller that cares about the second has to
// compare it separately, as the dictionary test does through SetFindText. A null element reads as
// u"".
std::vector<std::u16string> Texts(const QoSymbol& container)
{
    std::vector<std::u16string> out;
    for (const QoSymbol& s : Elements(container))
        out.push_back(s.IsClass(QoSymbolSetPairImpl::GetClassRecord()) ? Text(s.GetPairFirst()) : Text(s));
    return out;
}

// Several handles over a few containers, each handle paired with the model of the value it holds.
// Handles that share a container share the model object, so the model's sharing mirrors the
// container's reference count.
template <class Model> struct Holders
{
    // With five handles a random copy often creates sharing, and one time in five it copies a
    // handle onto itself, which exercises self-assignment.
    static constexpr int Count = 5;
    QoSymbol handles[Count];
    std::shared_ptr<Model> models[Count];

    // Before a change of handle i: copy-on-write of a shared value gives it a private model.
    Model& ForChange(int i, bool copyOnWrite)
    {
        // A missing model stands for a null handle, and its first change creates a fresh value
        // whatever copyOnWrite says.
        if (!models[i])
            models[i] = std::make_shared<Model>();
        else if (copyOnWrite && models[i].use_count() > 1)
            models[i] = std::make_shared<Model>(*models[i]);
        // Without copyOnWrite a shared model is changed in place and its other holders see it. Say
        // handles 0 and 2 share [a] and b is appended through 0: with copyOnWrite, 0 has [a, b]
        // and 2 has [a], each with count 1; without it, both have [a, b] with count 2.
        return *models[i];
    }
    // Handle and model are assigned together so that both counts move alike: the old value of the
    // target loses a holder and the source's value gains one. Copying a null entry makes the
    // target null.
    void Copy(int from, int to)
    {
        handles[to] = handles[from];
        models[to] = models[from];
    }
    // Gives up this entry's share; a value that other entries hold lives on with a count one
    // lower.
    void Drop(int i)
    {
        handles[i].Release();
        models[i].reset();
    }
    // A model holds its container's count of holders, except an empty value that nothing made yet.
    void CheckSharing() const
    {
        // The comparison is exact, so no further handle or iterator on these containers may be
        // alive when this runs.
        for (int i = 0; i < Count; ++i)
        {
            if (!models[i])
            {
                EXPECT_TRUE(handles[i].IsNull());
            }
            else
            {
                EXPECT_EQ(handles[i].GetRefCount(), static_cast<uint64_t>(models[i].use_count()));
            }
        }
    }
};

// The words are distinct and there are 14 of them. The random tests draw an index with pick(14),
// so that number has to follow the length of this array.
const char16_t* const kWords[] = {u"alpha", u"beta", u"gamma", u"delta",  u"epsilon", u"zeta", u"eta",
                                  u"theta", u"iota", u"kappa", u"lambda", u"mu",      u"nu",   u"xi"};
} // namespace

// --- vector ---

TEST(QoSymbolVector, AppendAndAccess)
{
    QoSymbol v;
    v.VectorAppend(QoSymbol(), true, true); // null item skipped
    EXPECT_TRUE(v.IsNull());
    v.VectorAppend(Sym(u"a"), true, true);
    EXPECT_TRUE(v.IsClass(QoSymbolVectorImpl::GetClassRecord()));
    EXPECT_EQ(v.GetCount(), 1u);
    v.VectorAppend(QoSymbol(), true, false); // a null element when skipNull is clear
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_TRUE(v.VectorGetAt(0).EqualsText(u"a"));
    EXPECT_TRUE(v.VectorGetAt(1).IsNull());
    EXPECT_TRUE(v.VectorGetAt(2).IsNull());
    // The address is compared because a missing element is reported as a reference to the one
    // shared empty symbol, both past the end and on a null handle.
    EXPECT_EQ(&v.VectorGetAt(2), &QoSymbol::GetEmpty());
    EXPECT_EQ(&QoSymbol().VectorGetAt(0), &QoSymbol::GetEmpty());

    // Appending an element of the vector itself.
    v.VectorAppend(v.VectorGetAt(0), false, true);
    // The item passed in was a reference into the vector being changed, so the append must not
    // lose it while the vector grows. IsSame shows that the new slot refers to the same object as
    // slot 0.
    EXPECT_TRUE(v.VectorGetAt(2).IsSame(v.VectorGetAt(0)));
}

TEST(QoSymbolVector, PopBack)
{
    // Starts with a value so that the null check below proves the call reset it. Other tests use
    // u"stale" the same way.
    QoSymbol out(u"stale");
    QoSymbol null;
    null.VectorPopBack(out, true);
    EXPECT_TRUE(out.IsNull());
    // Popping from a null handle does not create a vector.
    EXPECT_TRUE(null.IsNull());

    QoSymbol v;
    v.VectorAppend(Sym(u"a"), true, true);
    v.VectorAppend(Sym(u"b"), true, true);
    // A second holder, so the first pop has to give v a private copy: v becomes [a] while shared
    // keeps [a, b]. The next pop finds v unshared and leaves it an empty vector, not a null
    // handle.
    QoSymbol shared(v);
    v.VectorPopBack(out, true);
    EXPECT_TRUE(out.EqualsText(u"b"));
    EXPECT_EQ(v.GetCount(), 1u);
    EXPECT_EQ(shared.GetCount(), 2u);
    v.VectorPopBack(out, true);
    EXPECT_TRUE(out.EqualsText(u"a"));
    EXPECT_EQ(v.GetCount(), 0u);

    // An empty vector, even a shared one, is left as it is.
    QoSymbol emptyShared(v);
    // The same pointer and a count of two afterwards show that no private copy was made, although
    // copyOnWrite was set, because there was nothing to remove.
    QoSymbolImpl* before = v.GetPointer();
    out = Sym(u"stale");
    v.VectorPopBack(out, true);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(v.GetPointer(), before);
    EXPECT_EQ(v.GetRefCount(), 2u);

    // The out symbol may be the handle itself.
    shared.VectorPopBack(shared, false);
    // shared was the last holder of [a, b]. Writing the result into it drops that vector, so the
    // popped b has to survive the vector it came from.
    EXPECT_TRUE(shared.EqualsText(u"b"));
}

TEST(QoSymbolVector, RandomOperationsMatchAModel)
{
    using Model = std::vector<std::u16string>; // u"" stands for a null element
    // The seed is fixed and the standard defines this generator's output, so a step number printed
    // by a failure can be reached again. Adding or reordering draws changes the whole sequence.
    std::mt19937 rng(20240611);
    Holders<Model> h;
    // Gives 0 to n - 1; n must be positive.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 4000; ++step)
    {
        const int i = pick(Holders<Model>::Count);
        const bool copyOnWrite = pick(3) != 0;
        // Of eight outcomes three append, two pop and two copy, so vectors tend to grow. A drop
        // happens in one step of 32, which leaves values time to build up.
        switch (pick(8))
        {
        case 0:
        case 1:
        case 2:
        {
            const bool null = pick(6) == 0;
            const bool skipNull = pick(2) == 0;
            QoSymbol item = null ? QoSymbol() : Sym(kWords[pick(14)]);
            // A skipped null must not touch the model at all: ForChange would create or split one,
            // while the handle is expected to stay null or shared. A null that is stored enters
            // the model as u"".
            if (!(null && skipNull))
                h.ForChange(i, copyOnWrite).push_back(Text(item));
            h.handles[i].VectorAppend(item, copyOnWrite, skipNull);
            break;
        }
        case 3:
        case 4:
        {
            QoSymbol out(u"stale");
            std::u16string expected;
            // With nothing to pop, the model is neither created nor split, matching a handle that
            // keeps its shared empty vector or stays null.
            if (h.models[i] && !h.models[i]->empty())
            {
                Model& m = h.ForChange(i, copyOnWrite);
                expected = m.back();
                m.pop_back();
            }
            h.handles[i].VectorPopBack(out, copyOnWrite);
            // A popped null element and a pop that found nothing both read as u""; the size check
            // below tells them apart.
            EXPECT_EQ(Text(out), expected);
            break;
        }
        case 5:
        case 6:
            h.Copy(i, pick(Holders<Model>::Count));
            break;
        default:
            if (pick(4) == 0)
                h.Drop(i);
            break;
        }
        // Checks all five handles, not just the changed one, because a missed private copy or a
        // lost in-place change shows up in the other holders.
        for (int k = 0; k < Holders<Model>::Count; ++k)
        {
            // Stands in for the missing model of a null handle, which must behave as an empty
            // vector when read.
            const Model empty;
            const Model& m = h.models[k] ? *h.models[k] : empty;
            ASSERT_EQ(h.handles[k].GetCount(), m.size()) << "step " << step;
            for (size_t j = 0; j < m.size(); ++j)
                ASSERT_EQ(Text(h.handles[k].VectorGetAt(j)), m[j]) << "step " << step;
            // Compares the same content again through the iterator, a route separate from access
            // by index.
            ASSERT_EQ(Texts(h.handles[k]), m) << "step " << step;
        }
        h.CheckSharing();
    }
}

// --- linked list ---

TEST(QoSymbolList, RandomOperationsMatchAModel)
{
    using Model = std::list<std::u16string>;
    std::mt19937 rng(777);
    Holders<Model> h;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step)
    {
        const int i = pick(Holders<Model>::Count);
        const bool copyOnWrite = pick(3) != 0;
        switch (pick(5))
        {
        case 0:
        case 1:
        {
            QoSymbol item = pick(5) == 0 ? QoSymbol() : Sym(kWords[pick(14)]);
            // ListAppend has no skip flag. A null item is not stored, and the call is expected
            // neither to create a list nor to end sharing, so the model stays untouched.
            if (!item.IsNull())
                h.ForChange(i, copyOnWrite).push_back(Text(item));
            h.handles[i].ListAppend(item, copyOnWrite);
            break;
        }
        case 2:
        case 3:
            h.Copy(i, pick(Holders<Model>::Count));
            break;
        default:
            if (pick(3) == 0)
                h.Drop(i);
            break;
        }
        for (int k = 0; k < Holders<Model>::Count; ++k)
        {
            // Copied into a vector below because Texts returns one; the order of elements is part
            // of the comparison.
            const Model m = h.models[k] ? *h.models[k] : Model();
            ASSERT_EQ(h.handles[k].GetCount(), m.size()) << "step " << step;
            ASSERT_EQ(Texts(h.handles[k]), std::vector<std::u16string>(m.begin(), m.end()))
                << "step " << step;
        }
        h.CheckSharing();
    }
}

// --- set ---

TEST(QoSymbolSet, RandomDictionaryOperationsMatchAModel)
{
    using Model = std::unordered_map<std::u16string, std::u16string>;
    std::mt19937 rng(4242);
    Holders<Model> h;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto key = [&] { return kWords[pick(14)]; };
    for (int step = 0; step < 5000; ++step)
    {
        const int i = pick(Holders<Model>::Count);
        const bool copyOnWrite = pick(3) != 0;
        QoSymbol& s = h.handles[i];
        switch (pick(10))
        {
        case 0:
        case 1:
        { // insert a pair
            const char16_t* k = key();
            // The step number makes each value unique, so an insert that wrongly replaced an older
            // value would be noticed: step 17 gives u"v17".
            const std::u16string value = u"v" + Num(step);
            // Called before it is known whether the key is present. An insert that finds a
            // duplicate is therefore still expected to give a shared set its private copy when
            // copyOnWrite is set.
            Model& m = h.ForChange(i, copyOnWrite);
            const bool fresh = m.emplace(k, value).second;
            const QoSymbol& stored = s.SetInsert(Pair(k, value.c_str()), copyOnWrite);
            // emplace keeps the old value on a duplicate key, and SetInsert must do the same and
            // report it by returning a null symbol.
            ASSERT_EQ(stored.IsNull(), !fresh) << "step " << step;
            if (fresh)
            {
                EXPECT_TRUE(stored.GetPairSecond().EqualsText(value.c_str()));
            }
            break;
        }
        case 2:
        { // try-insert a pair
            const char16_t* k = key();
            Model& m = h.ForChange(i, copyOnWrite);
            auto [position, fresh] = m.emplace(k, u"t" + Num(step));
            QoSymbol existing;
            ASSERT_EQ(s.SetTryInsert(Pair(k, position->second.c_str()), existing, copyOnWrite), fresh);
            if (!fresh)
            {
                EXPECT_EQ(Text(existing.GetPairSecond()), position->second);
            }
            else
            {
                EXPECT_TRUE(existing.IsNull());
            }
            break;
        }
        case 3:
        case 4:
        { // remove by key
            const char16_t* k = key();
            std::u16string expected;
            // A null handle stays null. For an existing set the private copy comes before the
            // search, so even a removal that finds nothing is expected to end sharing under
            // copyOnWrite.
            if (h.models[i])
            {
                Model& m = h.ForChange(i, copyOnWrite);
                auto position = m.find(k);
                if (position != m.end())
                {
                    expected = position->second;
                    m.erase(position);
                }
            }
            QoSymbol out(u"stale");
            s.SetRemove(out, Sym(k), copyOnWrite);
            // Stored values start with v or t and are not empty, so u"" here can mean just one
            // thing: the key was not found.
            EXPECT_EQ(Text(out.GetPairSecond()), expected) << "step " << step;
            break;
        }
        case 5:
            if (pick(5) == 0)
            {
                // A cleared set remains an empty set and keeps its model, unlike a dropped handle.
                // Clearing a shared set under copyOnWrite leaves the other holders their elements.
                if (h.models[i])
                    h.ForChange(i, copyOnWrite).clear();
                s.SetClear(copyOnWrite);
            }
            break;
        case 6:
        case 7:
            h.Copy(i, pick(Holders<Model>::Count));
            break;
        default:
            if (pick(4) == 0)
                h.Drop(i);
            break;
        }
        for (int k = 0; k < Holders<Model>::Count; ++k)
        {
            const Model empty;
            const Model& m = h.models[k] ? *h.models[k] : empty;
            const QoSymbol& set = h.handles[k];
            ASSERT_EQ(set.GetCount(), m.size()) << "step " << step;
            // Looks up the whole vocabulary, so keys that are absent or were removed are tested as
            // well as those present.
            for (const char16_t* word : kWords)
            {
                auto position = m.find(word);
                const QoSymbol& found = set.SetFindText(word);
                ASSERT_EQ(found.IsNull(), position == m.end()) << "step " << step;
                if (position != m.end())
                {
                    ASSERT_EQ(Text(found.GetPairSecond()), position->second) << "step " << step;
                }
            }
            // Iteration yields every element once.
            std::vector<std::u16string> seen = Texts(set);
            // Set and model iterate in unrelated orders, so both lists are sorted. Sorting keeps
            // duplicates, so an element visited twice would still be caught.
            std::sort(seen.begin(), seen.end());
            std::vector<std::u16string> keys;
            for (const auto& [k2, v] : m)
                keys.push_back(k2);
            std::sort(keys.begin(), keys.end());
            ASSERT_EQ(seen, keys) << "step " << step;
        }
        h.CheckSharing();
    }
}

TEST(QoSymbolSet, MakeSetAndNames)
{
    QoSymbol out;
    QoSymbol unnamed = QoSymbol::MakeSet(QoSymbol());
    EXPECT_TRUE(unnamed.IsClass(QoSymbolSetImpl::GetClassRecord()));
    EXPECT_TRUE(unnamed.GetName(out).EqualsText(u"Set"));
    EXPECT_EQ(unnamed.GetCount(), 0u);
    EXPECT_EQ(unnamed.GetRefCount(), 1u);
    QoSymbol named = QoSymbol::MakeSet(Sym(u"ns"));
    EXPECT_TRUE(named.GetName(out).EqualsText(u"ns"));
    // A set hashes as its name, which is what lets a set nested in another be found by text.
    EXPECT_EQ(named.GetHash(), Sym(u"ns").GetHash());

    // A set made by a change of a null handle is named "Set"; clearing keeps the name.
    QoSymbol s;
    s.SetInsert(Sym(u"a"), false);
    EXPECT_TRUE(s.GetName(out).EqualsText(u"Set"));
    named.SetInsert(Sym(u"a"), false);
    named.SetClear(false);
    EXPECT_EQ(named.GetCount(), 0u);
    EXPECT_TRUE(named.GetName(out).EqualsText(u"ns"));
    QoSymbol null;
    null.SetClear(true);
    // Clearing a null handle does not create a set, whereas the insert above did.
    EXPECT_TRUE(null.IsNull());
}

TEST(QoSymbolSet, InsertOfAnEqualElement)
{
    QoSymbol s;
    const QoSymbol& stored = s.SetInsert(Sym(u"a"), false);
    ASSERT_FALSE(stored.IsNull());
    // The address is kept to show later that SetTryInsert hands back the object already stored,
    // not the equal one passed in.
    const QoSymbolImpl* storedImpl = stored.GetPointer();
    EXPECT_TRUE(s.SetInsert(Sym(u"a"), false).IsNull());
    EXPECT_EQ(s.GetCount(), 1u);
    // A null element is refused, and the return value is the same null symbol as for a duplicate.
    EXPECT_TRUE(s.SetInsert(QoSymbol(), false).IsNull());
    EXPECT_EQ(s.GetCount(), 1u);

    QoSymbol existing(u"untouched");
    EXPECT_FALSE(s.SetTryInsert(Sym(u"a"), existing, false));
    EXPECT_EQ(existing.GetPointer(), storedImpl);
    existing = Sym(u"untouched");
    EXPECT_FALSE(s.SetTryInsert(QoSymbol(), existing, false));
    // A null item matches no stored element, so there is nothing to report and the out symbol
    // keeps its value.
    EXPECT_TRUE(existing.EqualsText(u"untouched"));
    EXPECT_TRUE(s.SetTryInsert(Sym(u"b"), existing, false));
    EXPECT_EQ(s.GetCount(), 2u);
}

TEST(QoSymbolSet, DictionaryOfPairsAndNestedSets)
{
    QoSymbol dict;
    dict.SetInsert(Pair(u"rdf", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#"), false);
    dict.SetInsert(Pair(u"owl", u"http://www.w3.org/2002/07/owl#"), false);
    EXPECT_TRUE(dict.SetFindText(u"owl").GetPairSecond().EqualsText(u"http://www.w3.org/2002/07/owl#"));
    EXPECT_TRUE(dict.SetFind(Sym(u"rdf")).GetPairFirst().EqualsText(u"rdf"));
    EXPECT_TRUE(dict.SetFindText(u"rdfs").IsNull());
    EXPECT_TRUE(dict.SetFindText(u"").IsNull());
    // Null and empty texts are valid arguments that find nothing.
    EXPECT_TRUE(dict.SetFindText(nullptr).IsNull());
    EXPECT_TRUE(QoSymbol().SetFindText(u"owl").IsNull());
    EXPECT_TRUE(QoSymbol::MakeSet(QoSymbol()).SetFindText(u"owl").IsNull());

    QoSymbol tree = QoSymbol::MakeSet(Sym(u"root"));
    QoSymbol ns = QoSymbol::MakeSet(Sym(u"ns"));
    ns.SetInsert(Pair(u"a", u"1"), false);
    ns.SetInsert(Sym(u"plain"), false);
    tree.SetInsert(ns, false);
    tree.SetInsert(Pair(u"leaf", u"2"), false);

    // IsSame shows that the tree refers to the very set inserted, not to a copy. The in-place path
    // operations in the next test build on that.
    EXPECT_TRUE(tree.SetFindText(u"ns").IsSame(ns));
    EXPECT_TRUE(tree.SetFindPath(u"ns", u"a", nullptr).GetPairSecond().EqualsText(u"1"));
    // An empty text ends a path just as nullptr does.
    EXPECT_TRUE(tree.SetFindPath(u"ns", u"a", u"").GetPairSecond().EqualsText(u"1"));
    EXPECT_TRUE(tree.SetFindPath(u"ns", u"plain", nullptr).EqualsText(u"plain"));
    EXPECT_TRUE(tree.SetFindPath(u"ns", nullptr).IsSame(ns));
    EXPECT_TRUE(tree.SetFindPath(u"ns", u"b", nullptr).IsNull());
    EXPECT_TRUE(tree.SetFindPath(u"nx", u"a", nullptr).IsNull());
    // A path without steps finds nothing; it does not yield the tree itself.
    EXPECT_TRUE(tree.SetFindPath(nullptr).IsNull());
    // The empty first text ends the path at once, so the name after it plays no part.
    EXPECT_TRUE(tree.SetFindPath(u"", u"ns", nullptr).IsNull());
    EXPECT_TRUE(QoSymbol().SetFindPath(u"ns", nullptr).IsNull());
    // A path that goes on through a value that is not a set finds nothing.
    EXPECT_TRUE(tree.SetFindPath(u"leaf", u"x", nullptr).IsNull());
    EXPECT_TRUE(tree.SetFindPath(u"ns", u"a", u"x", nullptr).IsNull());
}

TEST(QoSymbolSet, InsertAndRemoveAlongAPath)
{
    QoSymbol tree = QoSymbol::MakeSet(Sym(u"root"));
    QoSymbol ns = QoSymbol::MakeSet(Sym(u"ns"));
    QoSymbol inner = QoSymbol::MakeSet(Sym(u"inner"));
    ns.SetInsert(inner, false);
    tree.SetInsert(ns, false);
    tree.SetInsert(Pair(u"leaf", u"2"), false);
    QoSymbol otherHolder(tree);

    // In place: every holder of the tree and of the nested sets sees the change.
    const QoSymbol& stored = tree.SetInsertAtPath(Pair(u"k", u"v"), u"ns", u"inner", nullptr);
    // The path names the sets to go through, and the element is added to the last of them, here
    // inner.
    EXPECT_TRUE(stored.GetPairFirst().EqualsText(u"k"));
    EXPECT_TRUE(otherHolder.SetFindPath(u"ns", u"inner", u"k", nullptr).GetPairSecond().EqualsText(u"v"));
    EXPECT_EQ(inner.GetCount(), 1u);
    // The pair has another second member but the same key, so it counts as present and v stays
    // stored.
    EXPECT_TRUE(tree.SetInsertAtPath(Pair(u"k", u"w"), u"ns", u"inner", nullptr).IsNull()); // already there
    EXPECT_TRUE(tree.SetInsertAtPath(QoSymbol(), u"ns", nullptr).IsNull());
    EXPECT_TRUE(tree.SetInsertAtPath(Sym(u"x"), u"missing", nullptr).IsNull());
    EXPECT_TRUE(tree.SetInsertAtPath(Sym(u"x"), nullptr).IsNull());
    // The element reached is a pair, not a set: nothing is inserted.
    EXPECT_TRUE(tree.SetInsertAtPath(Sym(u"x"), u"leaf", nullptr).IsNull());
    EXPECT_EQ(tree.GetCount(), 2u);

    QoSymbol out(u"stale");
    // Unlike the insert, the last text of this path names the element to take out, and the texts
    // before it the sets to go through.
    tree.SetRemovePath(out, u"ns", u"inner", u"k", nullptr);
    EXPECT_TRUE(out.GetPairSecond().EqualsText(u"v"));
    EXPECT_EQ(inner.GetCount(), 0u);
    tree.SetRemovePath(out, u"ns", u"inner", u"k", nullptr);
    EXPECT_TRUE(out.IsNull());
    out = Sym(u"stale");
    tree.SetRemovePath(out, nullptr);
    EXPECT_TRUE(out.IsNull());
    // With a single step the element is removed from the tree itself. The other holder of the tree
    // loses it too and is left with just the leaf pair.
    tree.SetRemovePath(out, u"ns", u"");
    EXPECT_TRUE(out.IsSame(ns));
    EXPECT_TRUE(otherHolder.SetFindText(u"ns").IsNull());
    EXPECT_EQ(otherHolder.GetCount(), 1u);
}

namespace
{
// A value of a class of its own that hashes as the text "k" and equals every value but strings.
class Picky : public QoSymbolImpl
{
public:
    void CopyFrom(const QoSymbolImpl&) override {}
    // The same hash as the set named "k" below, which brings the two together in one bucket.
    uint64_t GetHash() const override { return QoSymbolStringImpl::HashText(u"k", 1); }
    // The relation is one-sided: this value accepts the set named "k", but that set does not
    // accept it. The result of a comparison thus depends on which side is asked.
    bool Equals(const QoSymbol& other) const override
    {
        return !other.IsKindOf(QoSymbolStringImpl::GetStringClass());
    }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
};
} // namespace

// Removal along a path takes out the element found, even when an element before it in the same
// bucket compares equal to it.
TEST(QoSymbolSet, RemovePathRemovesTheElementFound)
{
    QoSymbol tree;
    QoSymbol ns = QoSymbol::MakeSet(Sym(u"ns"));
    tree.SetInsert(ns, false);
    QoSymbol setK = QoSymbol::MakeSet(Sym(u"k"));
    QoSymbol picky;
    // The handle takes over the object made by new; it is deleted when the last reference goes.
    picky._SetImpl(new Picky);
    // ns is already in the tree and is changed in place, so the tree sees these inserts through
    // the shared set.
    ns.SetInsert(setK, false);
    ns.SetInsert(picky, false); // the set does not equal it (no name "k"), so both are stored
    ASSERT_EQ(ns.GetCount(), 2u);
    // The case needs the picky value first in the bucket, which the container's order gives.
    const std::vector<QoSymbol> before = Elements(ns);
    // Asserted because the test would prove nothing with the set first: a search that stops at the
    // first equal element would then meet the right one anyway.
    ASSERT_TRUE(before[0].IsSame(picky));

    const QoSymbol& found = tree.SetFindPath(u"ns", u"k", nullptr);
    ASSERT_TRUE(found.IsSame(setK)); // a text never equals the picky value
    QoSymbol out;
    // Searching again with the set as the key would meet the picky value first, find it equal and
    // remove it. The removal has to act on the element that the lookup by text reached.
    tree.SetRemovePath(out, u"ns", u"k", nullptr);
    EXPECT_TRUE(out.IsSame(setK));
    ASSERT_EQ(ns.GetCount(), 1u);
    EXPECT_TRUE(Elements(ns)[0].IsSame(picky));
}

TEST(QoSymbolSet, FindImplAddsAndDropsNoReference)
{
    QoSymbol set;
    set.SetInsert(Sym(u"abc"), false);
    QoSymbol probe(u"abc");
    EXPECT_FALSE(set.SetFindImpl(probe.GetPointer()).IsNull());
    EXPECT_EQ(probe.GetRefCount(), 1u);
    EXPECT_TRUE(probe.EqualsText(u"abc"));

    // The view is a local object that no handle owns, so the lookup must leave its reference count
    // at one, as it was.
    QoSymbolCharPtr view(u"abc");
    EXPECT_FALSE(set.SetFindImpl(&view).IsNull());
    EXPECT_EQ(view.refCount, 1u);
    QoSymbolCharPtr empty;
    EXPECT_TRUE(set.SetFindImpl(&empty).IsNull());
    EXPECT_TRUE(set.SetFindImpl(nullptr).IsNull());
}

TEST(QoSymbolSet, RemoveAndCopyOnWrite)
{
    QoSymbol a;
    a.SetInsert(Sym(u"x"), false);
    a.SetInsert(Sym(u"y"), false);
    QoSymbol b(a);
    QoSymbol out;
    // a and b share {x, y}. The private copy leaves a with both elements and b with {y}.
    b.SetRemove(out, Sym(u"x"), true);
    EXPECT_TRUE(out.EqualsText(u"x"));
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(b.GetCount(), 1u);
    b.SetInsert(Sym(u"z"), true); // b is no longer shared: changed in place
    EXPECT_EQ(a.GetCount(), 2u);
    EXPECT_TRUE(a.SetFindText(u"z").IsNull());

    QoSymbol c(a);
    c.SetInsert(Sym(u"w"), false); // shared and changed in place: every holder sees it
    EXPECT_FALSE(a.SetFindText(u"w").IsNull());
    // out still holds x from the removal above, so the null check proves that a failed removal
    // resets it.
    a.SetRemove(out, Sym(u"missing"), false);
    EXPECT_TRUE(out.IsNull());
    QoSymbol null;
    out = Sym(u"stale");
    null.SetRemove(out, Sym(u"x"), true);
    EXPECT_TRUE(out.IsNull());
    EXPECT_TRUE(null.IsNull());
}

// --- equality ---

TEST(QoSymbolContainers, EqualityRules)
{
    QoSymbol v1, v2, list;
    for (const char16_t* w : {u"a", u"b"})
    {
        v1.VectorAppend(Sym(w), false, true);
        v2.VectorAppend(Sym(w), false, true);
        list.ListAppend(Sym(w), false);
    }
    EXPECT_TRUE(v1 == v2);
    // Both classes go by the name "List" and hash alike, so equality has to tell them apart by
    // class.
    EXPECT_FALSE(v1 == list); // the other "List"
    EXPECT_FALSE(list == v1);
    QoSymbol list2(list);
    // list2 shares the list at this point; copyOnWrite is needed here, or both handles would show
    // the third element and compare equal.
    list2.ListAppend(Sym(u"c"), true);
    EXPECT_FALSE(list == list2);
    QoSymbol reversed;
    reversed.VectorAppend(Sym(u"b"), false, true);
    reversed.VectorAppend(Sym(u"a"), false, true);
    EXPECT_FALSE(v1 == reversed);
    // The hash is that of the name and does not depend on the elements, so unequal vectors and
    // lists can hash alike.
    EXPECT_EQ(v1.GetHash(), Sym(u"List").GetHash());
    EXPECT_EQ(list.GetHash(), Sym(u"List").GetHash());

    QoSymbol s1 = QoSymbol::MakeSet(Sym(u"n"));
    QoSymbol s2 = QoSymbol::MakeSet(Sym(u"n"));
    for (const char16_t* w : kWords)
        s1.SetInsert(Sym(w), false);
    // Inserts the same words backwards to show that the order of insertion has no effect on
    // equality.
    for (auto it = std::rbegin(kWords); it != std::rend(kWords); ++it)
        s2.SetInsert(Sym(*it), false);
    EXPECT_TRUE(s1 == s2);
    EXPECT_TRUE(s1 == Sym(u"n"));
    EXPECT_FALSE(Sym(u"n") == s1); // a string equals strings only
    EXPECT_FALSE(s1 == QoSymbol::MakeSet(Sym(u"m")));
    QoSymbol s3(s2);
    QoSymbol out;
    // s3 shares with s2 until this call makes it private. One word out and one in keeps the size
    // at 14, so the next comparison must look at the elements; the later removal leaves 13 against
    // 14.
    s3.SetRemove(out, Sym(u"mu"), true);
    s3.SetInsert(Sym(u"other"), true);
    EXPECT_FALSE(s1 == s3); // same size, different elements
    s3.SetRemove(out, Sym(u"other"), false);
    EXPECT_FALSE(s1 == s3); // different sizes

    // A set equals any value whose name text is its name.
    EXPECT_TRUE(s1 == Pair(u"n", u"x"));
    EXPECT_TRUE(Pair(u"n", u"x") == s1);
    EXPECT_TRUE(QoSymbol::MakeSet(Sym(u"List")) == v1);

    // A pair is keyed by its first member.
    EXPECT_TRUE(Pair(u"k", u"1") == Pair(u"k", u"2"));
    EXPECT_TRUE(Pair(u"k", u"1") == Sym(u"k"));
    EXPECT_FALSE(Pair(u"k", u"1") == Pair(u"j", u"1"));
    EXPECT_EQ(Pair(u"k", u"1").GetHash(), Sym(u"k").GetHash());
    EXPECT_TRUE(Pair(nullptr, u"1").GetPairFirst().IsNull());
    EXPECT_TRUE(Pair(nullptr, u"1").GetPairSecond().EqualsText(u"1"));
}

TEST(QoSymbolContainers, OperationsOnAValueOfAnotherClassChangeNothing)
{
    QoSymbol text(u"abc");
    // A change meant for another class must leave the text alone instead of replacing it with a
    // new container, as happens with a null handle.
    text.VectorAppend(Sym(u"x"), false, true);
    text.ListAppend(Sym(u"x"), true);
    EXPECT_TRUE(text.SetInsert(Sym(u"x"), false).IsNull());
    QoSymbol existing;
    EXPECT_FALSE(text.SetTryInsert(Sym(u"x"), existing, false));
    QoSymbol out(u"stale");
    text.SetRemove(out, Sym(u"abc"), false);
    EXPECT_TRUE(out.IsNull());
    text.SetClear(false);
    text.VectorPopBack(out, false);
    EXPECT_TRUE(out.IsNull());
    EXPECT_TRUE(text.IsClass(QoSymbolStringImpl_Copy::GetClassRecord()));
    EXPECT_TRUE(text.EqualsText(u"abc"));

    QoSymbol list;
    list.ListAppend(Sym(u"a"), false);
    EXPECT_TRUE(list.VectorGetAt(0).IsNull());
    // The vector append is refused on a linked list even though both are lists by name, so the
    // count stays at one.
    list.VectorAppend(Sym(u"b"), false, true);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(list.SetFindText(u"a").IsNull());
    EXPECT_TRUE(list.GetPairFirst().IsNull());
    EXPECT_TRUE(QoSymbol::MakeSet(QoSymbol()).GetPairSecond().IsNull());
    EXPECT_TRUE(QoSymbol().GetPairFirst().IsNull());
}

namespace
{
// Records its destruction in a log.
class Probe : public QoSymbolImpl
{
public:
    Probe(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Probe() override { log->push_back(id); }
    void CopyFrom(const QoSymbolImpl&) override {}
    // Distinct ids give distinct hashes, and equality is by identity, so a set keeps each probe as
    // an element of its own.
    uint64_t GetHash() const override { return static_cast<uint64_t>(id); }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }

private:
    // The log is not owned and must outlive the probe, because the destructor writes to it. The
    // test declares it outside the blocks that hold the probes.
    std::vector<int>* log;
    int id;
};

QoSymbol MakeProbe(std::vector<int>* log, int id)
{
    QoSymbol s;
    s._SetImpl(new Probe(log, id));
    return s;
}
} // namespace

TEST(QoSymbolContainers, DestructionReleasesEveryElement)
{
    std::vector<int> log;
    {
        // The two argument handles end with this statement, so afterwards the pair alone keeps its
        // members alive; the empty log shows that it does.
        QoSymbol pair = QoSymbol::MakePair(MakeProbe(&log, 1), MakeProbe(&log, 2));
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<int>{2, 1})); // second first

    log.clear();
    {
        QoSymbol v, l, s;
        // The offsets 0, 10 and 20 tell in the log which container held a probe.
        for (int id = 0; id < 3; ++id)
        {
            v.VectorAppend(MakeProbe(&log, id), false, true);
            l.ListAppend(MakeProbe(&log, 10 + id), false);
            s.SetInsert(MakeProbe(&log, 20 + id), false);
        }
        // A second reference to probe 1. Releasing the vector destroys probes 0 and 2 at once, and
        // probe 1 goes at the end of the block.
        QoSymbol kept = v.VectorGetAt(1);
        v.Release();
        EXPECT_EQ(log.size(), 2u); // the element still held elsewhere stays
    }
    // The order between containers is not part of the check. What matters is that each of the nine
    // ids appears exactly once.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 10, 11, 12, 20, 21, 22}));
}

// --- iteration ---

TEST(QoSymbolContainers, IteratorsHoldTheirContainer)
{
    QoSymbol v, l, s;
    for (const char16_t* w : {u"a", u"b", u"c"})
    {
        v.VectorAppend(Sym(w), false, true);
        l.ListAppend(Sym(w), false);
        s.SetInsert(Sym(w), false);
    }
    for (QoSymbol* c : {&v, &l, &s})
    {
        QoSymbol::Iterator it(c->NewIteratorImpl());
        // One reference belongs to the handle and one to the iterator.
        EXPECT_EQ(c->GetRefCount(), 2u);
        QoSymbol container;
        EXPECT_TRUE(it.GetContainer(container).IsSame(*c));
        // Drops the extra reference, so that after the handle is released the iterator is the sole
        // holder of the container it walks.
        container.Release();

        // A copy-on-write change through the handle leaves the iterated container as it was.
        c->Release();
        c->VectorAppend(Sym(u"new"), true, true); // c is null now: a new vector
        std::vector<std::u16string> seen;
        for (it.First(); it.IsValid(); it.Next())
            seen.push_back(Text(it.GetCurrent()));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::u16string>{u"a", u"b", u"c"}));
        // Stepping past the end is allowed: the iterator stays invalid and its current element
        // reads as null.
        it.Next();
        EXPECT_FALSE(it.IsValid());
        EXPECT_TRUE(it.GetCurrent().IsNull());
    }

    QoSymbol shared;
    shared.ListAppend(Sym(u"a"), false);
    QoSymbol::Iterator it(shared.NewIteratorImpl());
    shared.ListAppend(Sym(u"b"), true); // the iterator's reference makes the list shared
    it.First();
    // The iterator still refers to the list as it was, [a], while the append gave the handle its
    // own [a, b].
    EXPECT_EQ(Texts(it.GetContainer(v)), (std::vector<std::u16string>{u"a"}));
    EXPECT_EQ(Texts(shared), (std::vector<std::u16string>{u"a", u"b"}));

    QoSymbol pair = Pair(u"k", u"v");
    // A pair is not iterable and reports that with a null pointer instead of an empty iterator.
    EXPECT_EQ(pair.NewIteratorImpl(), nullptr);
    EXPECT_TRUE(Elements(QoSymbol::MakeSet(QoSymbol())).empty());
    QoSymbol emptyVector;
    // Storing a null and popping it again leaves an empty vector, which is a different case from a
    // null handle.
    emptyVector.VectorAppend(QoSymbol(), false, false);
    emptyVector.VectorPopBack(v, false);
    EXPECT_TRUE(Elements(emptyVector).empty());
}

// --- determinism ---

namespace
{
// A set built from a fixed list: strings, pairs, named sets and a vector.
QoSymbol FixedSet()
{
    QoSymbol s = QoSymbol::MakeSet(Sym(u"fixed"));
    const char16_t* const texts[] = {
        u"rdf:type",      u"rdfs:label", u"owl:Class", u"owl:Thing", u"xsd:string", u"http://example.org/a",
        u"\u00e9t\u00e9", u"a",          u"b",         u"c",         u"List",       u"Set",
    };
    for (const char16_t* t : texts)
        s.SetInsert(Sym(t), false);
    s.SetInsert(Pair(u"prefix", u"ex"), false);
    s.SetInsert(Pair(u"owl:sameAs", u"x"), false);
    s.SetInsert(QoSymbol::MakeSet(Sym(u"nested")), false);
    QoSymbol v;
    v.VectorAppend(Sym(u"element"), false, true);
    s.SetInsert(v, false); // hashes as "List" but does not equal the string "List"
    return s;
}

// Strings give their own text; other values are prefixed with their class name. This keeps equal
// names apart: the string gives u"List", the vector u"List:List", and the pair keyed by prefix
// u"Set::Pair:prefix".
std::u16string Describe(const QoSymbol& s)
{
    QoSymbol name;
    if (s.IsKindOf(QoSymbolStringImpl::GetStringClass()))
        return Text(s);
    return std::u16string(s.GetClass()->name) + u":" + Text(s.GetNameText(name));
}
} // namespace

TEST(QoSymbolContainers, SetOrderIsTheSameInEveryRun)
{
    std::vector<std::u16string> order;
    // The loop keeps the returned vector alive, and its handles keep the elements, so the set
    // itself need not outlast the call.
    for (const QoSymbol& e : Elements(FixedSet()))
        order.push_back(Describe(e));
    // The order of the hash container over the texts' hashes: it changes if a hash depends on
    // anything but the values (an address, say).
    const std::vector<std::u16string> expected = {
        u"Set::Pair:owl:sameAs",
        u"Set",
        u"c",
        u"b",
        u"a",
        u"\u00e9t\u00e9",
        u"List:List",
        u"List",
        u"http://example.org/a",
        u"owl:Thing",
        u"Set::Pair:prefix",
        u"xsd:string",
        u"owl:Class",
        u"Set:nested",
        u"rdfs:label",
        u"rdf:type",
    };
    // The list must match FixedSet element for element: 12 strings, two pairs, one nested set and
    // one vector make 16 entries. A change there, or in the hash function, needs a new expected
    // order.
    EXPECT_EQ(order, expected);
    // A second set built the same way iterates the same way.
    std::vector<std::u16string> again;
    for (const QoSymbol& e : Elements(FixedSet()))
        again.push_back(Describe(e));
    // This set is made of newly created objects, so an order that depended on their addresses
    // could differ here within a single run.
    EXPECT_EQ(again, order);
}
