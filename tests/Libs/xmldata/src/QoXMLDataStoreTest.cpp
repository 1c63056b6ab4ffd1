/*
 * Checks a document store through its public calls: how it pools or copies texts, shares a name
 * pool with other stores, counts references and keeps per-document state. Most tests build a fresh
 * store, drive it, and compare pointers as well as texts, since the same address is what shows
 * that a string came from a pool. Probe objects report their destruction through a flag, and the
 * number of link blocks in use shows whether a store gave its link back. The tests around the
 * default store work on a process-wide object, so they rely on other tests leaving no nodes in it.
 */
#include "Libs/xmldata/src/QoXMLDataStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataText.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatastoretest
{
namespace
{
// Turns null into a visible text, because building a string from a null pointer is undefined. A
// comparison that meets an unexpected null then fails with a readable value instead of crashing.
std::u16string Text(const char16_t* p)
{
    return p ? std::u16string(p) : std::u16string(u"<null>");
}

// A counted object that records its destruction.
class Probe : public QoReferenceCounted
{
public:
    // The flag belongs to the caller and must outlive the probe, since the destructor writes
    // through this pointer. Tests therefore declare the flag before anything that may destroy the
    // probe.
    explicit Probe(bool* destroyed) : destroyed(destroyed) {}
    ~Probe() override { *destroyed = true; }
    bool* destroyed;
};

// A frame buffer over a fixed text that answers the two calls the store makes.
class TextBuffer : public QoReferenceCounted
{
public:
    explicit TextBuffer(std::u16string text) : text(std::move(text)) {}
    // Gives 0 for a position outside the text, so a read at the end looks like a NUL. With "abc",
    // position 2 gives 'c' and position 3 gives 0.
    char16_t CharAt(long long position) const
    {
        // The sign is tested before the cast, because a negative position cast to size_t would
        // become a huge value.
        return position >= 0 && static_cast<size_t>(position) < text.size() ? text[position] : 0;
    }
    // The end is exclusive: start 3 and end 8 copy five units. No terminator is written, so the
    // caller has to add one, and a start beyond the text makes the string's copy throw.
    void CopyRange(char16_t* dest, long long start, long long end)
    {
        // The counter lets a test prove that an empty result was reached without copying anything.
        ++copies;
        text.copy(dest, static_cast<size_t>(end - start), static_cast<size_t>(start));
    }
    std::u16string text;
    int copies = 0;
};

// Blocks of the link pool now in use.
size_t LinksInUse()
{
    // The pool keeps its chunks in two lists, full and available, and both may hold blocks in use,
    // so both are summed. Stores that live on, such as the default one, hold links too, so tests
    // compare with a count taken beforehand rather than with zero.
    const QoFixedBlockPool& pool = QoXMLDataNodeLink::GetLinkPool();
    size_t used = 0;
    for (const QoFixedBlockPool::Chunk* c = pool.full; c; c = c->next)
        used += c->used;
    for (const QoFixedBlockPool::Chunk* c = pool.available; c; c = c->next)
        used += c->used;
    return used;
}

// The lengths sit around the limit the tables below expect: a text of 31 units is still pooled,
// while one of 32 gets a copy of its own. Names are pooled at all four lengths.
const std::u16string Short10 = u"abcdefghij";
const std::u16string Short31(31, u'x');
const std::u16string Exact32(32, u'y');
const std::u16string Long40 = u"0123456789012345678901234567890123456789";
} // namespace

// --- interning ---

enum class Expect
{
    Empty,  // the shared empty string
    Null,   // null
    Shared, // two calls give one pooled pointer with the text
    Copied, // two calls give two pointers with equal texts
};

struct InternCase
{
    const char* label;
    bool name; // InternName, else InternOrCopyText
    const char16_t* text;
    // A count of units, which may stop short of the text's end, or -1 to read up to the
    // terminating NUL.
    long long length;
    std::u16string expected; // the text for Shared and Copied
    Expect expect;
};

// Each row interns the same text twice in one store and compares the two pointers. The pair tells
// pooling from copying, which the text alone could not.
TEST(QoXMLDataStoreTest, InternNameAndTextTable)
{
    // Two kinds of nothing are kept apart. A length of 0 gives the shared empty string even for
    // null text, whereas null text with another length, or an empty text read to its end, gives
    // null.
    const InternCase cases[] = {
        {"name, length 0", true, u"abc", 0, u"", Expect::Empty},
        {"name, null text, length 0", true, nullptr, 0, u"", Expect::Empty},
        {"name, empty text to its end", true, u"", -1, u"", Expect::Null},
        {"name, null text", true, nullptr, 5, u"", Expect::Null},
        {"name, to its end", true, u"abc", -1, u"abc", Expect::Shared},
        {"name, prefix of a text", true, u"abcdef", 3, u"abc", Expect::Shared},
        {"name, 10 units", true, Short10.c_str(), 10, Short10, Expect::Shared},
        {"name, 32 units", true, Exact32.c_str(), 32, Exact32, Expect::Shared},
        {"name, 40 units", true, Long40.c_str(), -1, Long40, Expect::Shared},
        {"text, length 0", false, u"abc", 0, u"", Expect::Empty},
        {"text, empty text to its end", false, u"", -1, u"", Expect::Null},
        {"text, null text", false, nullptr, 3, u"", Expect::Null},
        {"text, 10 units", false, Short10.c_str(), 10, Short10, Expect::Shared},
        {"text, 31 units", false, Short31.c_str(), -1, Short31, Expect::Shared},
        {"text, 32 units", false, Exact32.c_str(), 32, Exact32, Expect::Copied},
        {"text, 40 units", false, Long40.c_str(), -1, Long40, Expect::Copied},
    };
    for (const InternCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new store for each row keeps a string pooled by one row from serving another; several
        // rows use "abc".
        QoXMLDataStore store;
        auto intern = [&]
        { return c.name ? store.InternName(c.text, c.length) : store.InternOrCopyText(c.text, c.length); };
        const char16_t* first = intern();
        const char16_t* second = intern();
        switch (c.expect)
        {
        case Expect::Empty:
            // This compares addresses: the result has to be the one shared empty string, not just
            // some string of length 0.
            EXPECT_EQ(first, QoStringPool::EmptyText);
            EXPECT_EQ(second, QoStringPool::EmptyText);
            break;
        case Expect::Null:
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(second, nullptr);
            break;
        case Expect::Shared:
            EXPECT_EQ(first, second);
            EXPECT_NE(first, c.text); // a pooled copy, not the caller's text
            EXPECT_EQ(Text(first), c.expected);
            break;
        case Expect::Copied:
            // Different pointers show that the second call did not find the first copy, so a
            // caller cannot compare such texts by address.
            EXPECT_NE(first, second);
            EXPECT_EQ(Text(first), c.expected);
            EXPECT_EQ(Text(second), c.expected);
            break;
        }
    }
}

// Names and short texts go to one pool, so code that holds either may compare them by pointer.
// Texts derived later live in another pool, where the same characters have another address.
TEST(QoXMLDataStoreTest, ShortTextsAndNamesShareOnePointer)
{
    QoXMLDataStore store;
    const char16_t* name = store.InternName(u"item", -1);
    EXPECT_EQ(store.InternOrCopyText(u"item", 4), name);
    // Only the first four units of "items" count, which makes it the same entry as "item".
    EXPECT_EQ(store.InternName(u"items", 4), name);
    // The derived-text pool is a pool of its own.
    const char16_t* derived = store.GetDerivedTextPool().StoreText(u"item", 4);
    EXPECT_EQ(Text(derived), u"item");
    EXPECT_NE(derived, name);
}

struct FindCase
{
    const char* label;
    // Points at one of the file-level strings, which outlive the table.
    const std::u16string* text;
    bool interned; // with InternName, else copied by InternOrCopyText
    bool foundByName;
    bool foundByShortName;
};

// The two lookups differ at 32 units: FindName finds a pooled name of any length tried here, while
// FindShortName gives null from 32 on. A long copied text is found by neither, because it never
// became an entry of the table.
TEST(QoXMLDataStoreTest, FindNameTable)
{
    const FindCase cases[] = {
        {"10 units, interned", &Short10, true, true, true},
        {"31 units, interned", &Short31, true, true, true},
        {"32 units, interned", &Exact32, true, true, false},
        {"40 units, interned", &Long40, true, true, false},
        {"31 units, copied text", &Short31, false, true, true},
        {"32 units, copied text", &Exact32, false, false, false},
        {"40 units, copied text", &Long40, false, false, false},
    };
    for (const FindCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        QoXMLDataStore store;
        const char16_t* text = c.text->c_str();
        const long long n = static_cast<long long>(c.text->size());
        // Looking up first shows that a search adds nothing; otherwise the check after interning
        // would prove little.
        EXPECT_EQ(store.FindName(text, n), nullptr);
        const char16_t* pooled = c.interned ? store.InternName(text, n) : store.InternOrCopyText(text, n);
        // A hit must be the very pointer that interning returned, not merely an equal text.
        EXPECT_EQ(store.FindName(text, n), c.foundByName ? pooled : nullptr);
        EXPECT_EQ(store.FindShortName(text, n), c.foundByShortName ? pooled : nullptr);
    }
    QoXMLDataStore store;
    // The lookups follow the same rule as interning: length 0 gives the shared empty string, even
    // for null text, and null text with a length gives null.
    EXPECT_EQ(store.FindName(u"abc", 0), QoStringPool::EmptyText);
    EXPECT_EQ(store.FindShortName(nullptr, 0), QoStringPool::EmptyText);
    EXPECT_EQ(store.FindName(nullptr, 3), nullptr);
    const char16_t* abc = store.InternName(u"abc", 3);
    EXPECT_EQ(store.FindName(u"abc", -1), abc);
    // The length bounds the search, so "abcd" with 3 finds "abc". Two units of it, "ab", are no
    // match, as a prefix of an entry is not an entry.
    EXPECT_EQ(store.FindName(u"abcd", 3), abc);
    EXPECT_EQ(store.FindName(u"ab", 2), nullptr);
}

struct BufferCase
{
    const char* label;
    std::u16string content;
    // Start and length count UTF-16 units from the beginning of the content, so in "<a>hello</a>"
    // the text has start 3 and length 5.
    long long start;
    long long length;
    bool text; // InternTextFromBuffer, else InternNameFromBuffer
    std::u16string expected;
    bool empty;  // the shared empty string
    bool copies; // two calls give different pointers
};

// The same pooling rules with the characters taken from a buffer by position. A NUL at the start
// position means empty whatever the length says.
TEST(QoXMLDataStoreTest, InternFromBufferTable)
{
    // The opening tag takes three units, so start 3 with length 40 covers exactly the forty digits
    // between the tags.
    const std::u16string longText = u"<a>" + Long40 + u"</a>";
    // Rows with a NUL inside pass an explicit size, because a string built from the literal alone
    // would end at the NUL: u"ab\0cd" would hold two units instead of five.
    const BufferCase cases[] = {
        {"name in the middle", u"<name attr='v'/>", 1, 4, false, u"name", false, false},
        {"length 0", u"<name/>", 1, 0, false, u"", true, false},
        {"NUL at the start, any length", std::u16string(u"ab\0cd", 5), 2, 3, false, u"", true, false},
        {"start at the end of the input", u"abc", 3, 2, false, u"", true, false},
        {"short text", u"<a>hello</a>", 3, 5, true, u"hello", false, false},
        {"long text", longText, 3, 40, true, Long40, false, true},
        {"long name", longText, 3, 40, false, Long40, false, false},
        {"text at NUL", std::u16string(u"\0abc", 4), 0, 4, true, u"", true, false},
    };
    for (const BufferCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        QoXMLDataStore store;
        QoRefHandle<TextBuffer> buffer(new TextBuffer(c.content));
        auto intern = [&]
        {
            return c.text ? store.InternTextFromBuffer(buffer, c.start, c.length)
                          : store.InternNameFromBuffer(buffer, c.start, c.length);
        };
        const char16_t* first = intern();
        const char16_t* second = intern();
        if (c.empty)
        {
            EXPECT_EQ(first, QoStringPool::EmptyText);
            EXPECT_EQ(second, QoStringPool::EmptyText);
            // Both calls must settle on empty from the character at the start, or from the zero
            // length, before any copy is requested.
            EXPECT_EQ(buffer->copies, 0);
            continue;
        }
        EXPECT_EQ(Text(first), c.expected);
        EXPECT_EQ(Text(second), c.expected);
        if (c.copies)
        {
            EXPECT_NE(first, second);
        }
        else
        {
            EXPECT_EQ(first, second);
        }
        // Names from a buffer must land in the pool that FindName searches, at 40 units too. Texts
        // are left out because a long one is a private copy and would not be found.
        if (!c.text)
        {
            EXPECT_EQ(store.FindName(c.expected.c_str(), static_cast<long long>(c.expected.size())), first);
        }
    }
    QoXMLDataStore store;
    // A null buffer handle counts as empty input and gives the shared empty string, not null.
    EXPECT_EQ(store.InternNameFromBuffer(QoRefHandle<TextBuffer>(), 0, 4), QoStringPool::EmptyText);
    EXPECT_EQ(store.InternTextFromBuffer(QoRefHandle<TextBuffer>(), 0, 4), QoStringPool::EmptyText);
}

// --- pools shared between stores ---

TEST(QoXMLDataStoreTest, StoresSharingThePoolGiveTheSamePointers)
{
    QoRefHandle<QoXMLDataStore> source(new QoXMLDataStore());
    const char16_t* name = source->InternName(u"shared-name", -1);
    // The second store is built on the first one's pool, so both resolve a name to the same
    // address and a node's name can pass between them without being interned again.
    QoRefHandle<QoXMLDataStore> copy(new QoXMLDataStore(source->GetNamePool()));
    EXPECT_EQ(copy->InternName(u"shared-name", -1), name);
    EXPECT_EQ(copy->FindName(u"shared-name", 11), name);
    const char16_t* added = copy->InternName(u"added-by-copy", -1);
    // Sharing works in both directions: a name added through the second store is visible from the
    // first.
    EXPECT_EQ(source->FindName(u"added-by-copy", 13), added);
    // Each store keeps a derived-text pool of its own.
    EXPECT_FALSE(copy->GetDerivedTextPool().pool.IsSame(source->GetDerivedTextPool().pool));

    // The pool outlives the store that made it.
    source.Release();
    // The handle held the only reference to the first store, so that store is gone here. The name
    // stays readable because the second store still refers to the pool.
    EXPECT_EQ(Text(name), u"shared-name");
    EXPECT_EQ(copy->InternName(u"shared-name", -1), name);
}

// Trimming frees the strings, so it may act only when nobody else can hold pointers into the pool.
// Two conditions block it in turn: a second reference to the store, then a second store on the
// pool.
TEST(QoXMLDataStoreTest, TrimLeavesASharedPoolAlone)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    const char16_t* name = store->InternName(u"kept", -1);

    QoRefHandle<QoXMLDataStore> second(store);
    store->TrimUnsharedNamePool(); // two references: nothing
    EXPECT_EQ(store->FindName(u"kept", 4), name);
    // Back to one reference, so that in the next step the shared pool is the only thing left to
    // stop the trim.
    second.Release();

    QoRefHandle<QoXMLDataStore> sharer(new QoXMLDataStore(store->GetNamePool()));
    store->TrimUnsharedNamePool(); // one reference, but the pool is shared: nothing
    EXPECT_EQ(store->FindName(u"kept", 4), name);
    EXPECT_EQ(Text(name), u"kept");
    sharer.Release();

    store->TrimUnsharedNamePool(); // alone: emptied
    EXPECT_EQ(store->FindName(u"kept", 4), nullptr);
    // An emptied pool keeps one block, so it can take strings again at once, as the next line
    // does. The old name pointer is dangling from here on and is not read again.
    EXPECT_EQ(store->GetNamePool().pool->blocks.size(), 1u);
    EXPECT_EQ(Text(store->InternName(u"again", -1)), u"again");
}

// Resetting one of two stores on a pool must not pull strings from under the other. The reset
// store leaves the pool and starts a new one; a store alone on its pool empties it.
TEST(QoXMLDataStoreTest, ResetLeavesASharedPoolAlone)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    const char16_t* name = store->InternName(u"in-both", -1);
    QoRefHandle<QoXMLDataStore> sharer(new QoXMLDataStore(store->GetNamePool()));
    // At 40 units this text is copied rather than entered in the table, so it checks that such
    // copies survive the other store's reset as well.
    const char16_t* long1 = sharer->InternOrCopyText(Long40.c_str(), 40);

    store->Reset();
    // The other store's strings stay readable; the reset store starts a pool of its own.
    EXPECT_EQ(Text(name), u"in-both");
    EXPECT_EQ(Text(long1), Long40);
    EXPECT_EQ(sharer->FindName(u"in-both", 7), name);
    EXPECT_EQ(store->FindName(u"in-both", 7), nullptr);
    EXPECT_FALSE(store->GetNamePool().pool.IsSame(sharer->GetNamePool().pool));
    // The addresses are sure to differ because the old pool is still alive and holds the first
    // string, so its memory cannot be handed out again.
    EXPECT_NE(store->InternName(u"in-both", -1), name);

    // Unshared, the pool itself is emptied.
    const char16_t* before = sharer->InternName(u"x", -1);
    ASSERT_NE(before, nullptr);
    // The first store has moved to its own pool by now, so this one is the sole user and the reset
    // empties it.
    sharer->Reset();
    EXPECT_EQ(sharer->FindName(u"x", 1), nullptr);
}

// --- reference counting and lifetime ---

TEST(QoXMLDataStoreTest, LastReferenceDestroysTheStoreAndItsLink)
{
    // Taken before the store is made, as links of other live stores are included in the count.
    const size_t linksBefore = LinksInUse();
    bool destroyed = false;
    auto* store = new QoXMLDataStore();
    // A new store starts at zero references. The first handle takes it to 1, and it is destroyed
    // when the count falls back to 0, so the raw pointer must not be used after that.
    EXPECT_EQ(store->refCount, 0u);
    EXPECT_EQ(LinksInUse(), linksBefore + 1);
    // The link made with the store points back to it and carries no side data. Nodes that need
    // nothing of their own can all use this one, which is why its release drops a store reference
    // instead of freeing the link each time.
    QoXMLDataNodeLink* shared = store->GetSharedLink();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->store, store);
    EXPECT_FALSE(shared->HasSideData());
    EXPECT_TRUE(QoXMLDataNodeLink::IsPrimary(shared));

    store->RetainObject(new Probe(&destroyed));
    QoRefHandle<QoXMLDataStore> a(store);
    {
        QoRefHandle<QoXMLDataStore> b(a);
        EXPECT_EQ(store->refCount, 2u);
    }
    EXPECT_EQ(store->refCount, 1u);
    EXPECT_FALSE(destroyed);
    a.Release();
    EXPECT_TRUE(destroyed); // the retained object went with the store
    EXPECT_EQ(LinksInUse(), linksBefore);
}

// Releasing the shared link stands for one node letting go of the store. Two references are taken
// by hand, the first release leaves 1, and the second destroys the store, after which neither the
// store nor its link may be touched.
TEST(QoXMLDataStoreTest, ReleasingTheSharedLinkDropsOneStoreReference)
{
    auto* store = new QoXMLDataStore();
    bool destroyed = false;
    store->RetainObject(new Probe(&destroyed));
    // Two nodes on the shared link: each holds one reference.
    store->AddRef();
    store->AddRef();
    QoXMLDataNodeLink::Release(store->GetSharedLink());
    EXPECT_EQ(store->refCount, 1u);
    EXPECT_FALSE(destroyed);
    QoXMLDataNodeLink::Release(store->GetSharedLink());
    EXPECT_TRUE(destroyed);
}

// The default store is a single object kept alive by a reference of its own. The count is checked
// with "at least" because nodes elsewhere may also hold it.
TEST(QoXMLDataStoreTest, DefaultStoreIsOneStoreHeldForever)
{
    QoXMLDataStore* store = QoXMLDataStore::GetDefaultStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(QoXMLDataStore::GetDefaultStore(), store);
    EXPECT_GE(store->refCount, 1u);
    EXPECT_TRUE(QoXMLDataStore::IsDefaultStore(store));
    EXPECT_FALSE(QoXMLDataStore::IsDefaultStore(nullptr));
    QoXMLDataStore other;
    EXPECT_FALSE(QoXMLDataStore::IsDefaultStore(&other));

    // Its retained objects are released all at once, whatever their counts.
    bool destroyedA = false;
    bool destroyedB = false;
    store->RetainObject(new Probe(&destroyedA));
    auto* b = new Probe(&destroyedB);
    // Retained twice, this probe has a use count of 2, so a plain release would leave it in the
    // map. The bulk release has to destroy it all the same.
    store->RetainObject(b);
    store->RetainObject(b);
    QoXMLDataStore::ReleaseDefaultStoreObjects();
    EXPECT_TRUE(destroyedA);
    EXPECT_TRUE(destroyedB);
    EXPECT_TRUE(store->GetRetainedObjects().empty());
}

// --- source and base ---

TEST(QoXMLDataStoreTest, SourceLocationUrlAndBaseURI)
{
    QoXMLDataStore store;
    EXPECT_EQ(store.GetSourceLocation(), nullptr);
    EXPECT_EQ(store.GetSourceURL(), nullptr);
    EXPECT_EQ(store.GetBaseURI(), nullptr);

    store.SetSourceURL(u"/tmp/docs/a b.xml");
    EXPECT_EQ(Text(store.GetSourceLocation()), u"/tmp/docs/a b.xml");
    // The location is pooled like a name, so FindName with its 17 units gives the same pointer.
    EXPECT_EQ(store.GetSourceLocation(), store.FindName(u"/tmp/docs/a b.xml", 17));
    // The string copies the characters within this statement, because the temporary behind the
    // view is gone at its end.
    const std::u16string url = QoString::PathToFileURL(u"/tmp/docs/a b.xml").View().data();
    EXPECT_EQ(url.substr(0, 8), u"file:///");
    EXPECT_EQ(Text(store.GetSourceURL()), url);
    // With no base set, the base is the source URL itself, the same pointer. An explicit base
    // hides it until it is cleared with null or an empty string.
    EXPECT_EQ(store.GetBaseURI(), store.GetSourceURL());

    store.SetBaseURI(u"http://example.org/base/");
    EXPECT_EQ(Text(store.GetBaseURI()), u"http://example.org/base/");
    store.SetBaseURI(u"");
    EXPECT_EQ(store.GetBaseURI(), store.GetSourceURL());
    store.SetBaseURI(u"urn:x");
    store.SetBaseURI(nullptr);
    EXPECT_EQ(store.GetBaseURI(), store.GetSourceURL());

    // A source that is already a URL is kept as it stands; only the path above was turned into a
    // file URL. Setting an empty source clears both the location and the URL.
    store.SetSourceURL(u"http://example.org/doc.xml");
    EXPECT_EQ(Text(store.GetSourceURL()), u"http://example.org/doc.xml");
    store.SetSourceURL(u"");
    EXPECT_EQ(store.GetSourceLocation(), nullptr);
    EXPECT_EQ(store.GetSourceURL(), nullptr);
}

// --- validation state ---

TEST(QoXMLDataStoreTest, RetainAndReleaseCountUses)
{
    QoXMLDataStore store;
    bool destroyed = false;
    auto* object = new Probe(&destroyed);
    // The extra reference keeps the probe alive after the map lets go, so its count can still be
    // read.
    QoRefHandle<Probe> held(object); // the caller's own reference

    store.RetainObject(object);
    store.RetainObject(object);
    EXPECT_EQ(object->refCount, 2u); // one for the caller, one for the map
    // Two numbers are in play: the map counts uses, here 2, but holds just one reference to the
    // object however many uses there are. That reference goes when the last use is released.
    EXPECT_EQ(store.GetRetainedObjects().at(object), 2u);
    store.ReleaseObject(object);
    EXPECT_EQ(store.GetRetainedObjects().at(object), 1u);
    EXPECT_EQ(object->refCount, 2u);
    store.ReleaseObject(object);
    EXPECT_EQ(store.GetRetainedObjects().count(object), 0u);
    EXPECT_EQ(object->refCount, 1u);

    // An object not in the map, and null, change nothing; neither does a count of none.
    store.ReleaseObject(object);
    store.ReleaseObject(nullptr);
    store.RetainObject(nullptr);
    store.RetainObject(nullptr, 3);
    store.RetainObject(object, 0);
    EXPECT_EQ(object->refCount, 1u);
    EXPECT_TRUE(store.GetRetainedObjects().empty());

    // A count of uses at once: one reference for the map, each use released on its own, and more
    // added at once to an entry that stands (the last one retained, then after another).
    bool otherDestroyed = false;
    auto* other = new Probe(&otherDestroyed);
    QoRefHandle<Probe> heldOther(other);
    store.RetainObject(object, 3);
    EXPECT_EQ(object->refCount, 2u);
    // Null while the last entry retained stands changes nothing either.
    store.RetainObject(nullptr, 2);
    EXPECT_EQ(store.GetRetainedObjects().size(), 1u);
    store.RetainObject(object, 2);
    store.RetainObject(other);
    store.RetainObject(other);
    store.RetainObject(other);
    store.RetainObject(object, 1);
    // The uses add up across the calls: 3, then 2 more make 5, and 1 more after the other object's
    // turn makes 6. The reference count stays at 2, one for the caller and one for the map.
    EXPECT_EQ(store.GetRetainedObjects().at(object), 6u);
    EXPECT_EQ(object->refCount, 2u);
    // Five of the six uses go here and leave one; the release after the loop takes the last use
    // and removes the entry.
    for (int i = 0; i < 5; ++i)
        store.ReleaseObject(object);
    EXPECT_EQ(store.GetRetainedObjects().at(object), 1u);
    store.ReleaseObject(object);
    EXPECT_EQ(store.GetRetainedObjects().count(object), 0u);
    EXPECT_EQ(object->refCount, 1u);
    for (int i = 0; i < 3; ++i)
        store.ReleaseObject(other);
    EXPECT_TRUE(store.GetRetainedObjects().empty());
    EXPECT_EQ(other->refCount, 1u);
    EXPECT_FALSE(destroyed);

    // The map's reference alone keeps an object alive.
    held.Release();
    // The map gave up its reference with the last use, so the caller's handle was the only one
    // left.
    EXPECT_TRUE(destroyed);
    bool destroyed2 = false;
    store.RetainObject(new Probe(&destroyed2));
    EXPECT_FALSE(destroyed2);
    // The map holds this single entry, so its first key is the new probe. The pointer is dead once
    // the call returns.
    store.ReleaseObject(store.GetRetainedObjects().begin()->first);
    EXPECT_TRUE(destroyed2);
}


// Uses of three objects interleaved, so that the recently used entries change over, and an object
// whose entry went while it was recent, freed, and another made in its place: every count stays
// the map's own.
TEST(QoXMLDataStoreTest, InterleavedRetainsKeepEachCount)
{
    QoXMLDataStore store;
    bool gone[3] = {false, false, false};
    Probe* objects[3] = {new Probe(&gone[0]), new Probe(&gone[1]), new Probe(&gone[2])};
    // Each object appears four times, with repeats as well as changes, so a remembered entry is
    // both reused and replaced on the way.
    const int steps[] = {0, 1, 0, 2, 1, 2, 0, 0, 1, 2, 2, 1};
    uint64_t expected[3] = {0, 0, 0};
    for (int i : steps)
    {
        store.RetainObject(objects[i]);
        ++expected[i];
        // All three counts are checked after every step, so a use credited to the wrong object
        // shows at once. The presence test comes first because an object not yet retained has no
        // entry to read.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(store.GetRetainedObjects().count(objects[k]) ? store.GetRetainedObjects().at(objects[k]) : 0u,
                      expected[k])
                << "after retaining " << i;
    }
    // Two uses of each object go, which takes every count from 4 to 2 and leaves all entries in
    // place for the next step.
    for (int i : {2, 0, 1, 2, 0, 1})
    {
        store.ReleaseObject(objects[i]);
        --expected[i];
        for (int k = 0; k < 3; ++k)
        {
            if (expected[k] != 0)
            {
                ASSERT_EQ(store.GetRetainedObjects().at(objects[k]), expected[k]) << "after releasing " << i;
            }
        }
    }
    // Object 2 is recent when it loses its last uses.
    while (expected[2] > 0)
    {
        store.ReleaseObject(objects[2]);
        --expected[2];
    }
    EXPECT_TRUE(gone[2]);
    // The pointer serves only as a key here; the object behind it has already been destroyed.
    EXPECT_EQ(store.GetRetainedObjects().count(objects[2]), 0u);
    bool newGone = false;
    auto* fresh = new Probe(&newGone); // may take the freed object's address
    store.RetainObject(fresh);
    // The count must start at 1. A remembered entry for the freed object would give a wrong count
    // if the new probe got the same address.
    EXPECT_EQ(store.GetRetainedObjects().at(fresh), 1u);
    EXPECT_EQ(fresh->refCount, 1u);
    store.ReleaseObject(fresh);
    EXPECT_TRUE(newGone);
    // Objects 0 and 1 remain with two uses each, and the store releases them when it goes out of
    // scope.
    EXPECT_EQ(store.GetRetainedObjects().size(), 2u);
}
TEST(QoXMLDataStoreTest, GrammarIsCounted)
{
    QoXMLDataStore store;
    bool destroyedA = false;
    bool destroyedB = false;
    auto* a = new Probe(&destroyedA);
    store.SetGrammar(a);
    EXPECT_EQ(a->refCount, 1u);
    // Setting the same object again must leave its count at 1. Releasing the old value before
    // taking the new one would destroy the object in between.
    store.SetGrammar(a);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(store.GetGrammarSlot().GetPointer(), a);
    // Replacing the grammar drops the only reference to the first probe, so that pointer must not
    // be used afterwards.
    store.SetGrammar(new Probe(&destroyedB));
    EXPECT_TRUE(destroyedA);
    store.SetGrammar(nullptr);
    EXPECT_TRUE(destroyedB);
    EXPECT_TRUE(store.GetGrammarSlot().IsNull());
}

TEST(QoXMLDataStoreTest, ValidatorVersionAndInfosetFlag)
{
    QoXMLDataStore store;
    EXPECT_EQ(store.GetValidator(), nullptr);
    EXPECT_EQ(store.GetXMLVersion(), 0);
    EXPECT_FALSE(store.IsInfosetBuilt());
    int validatorStandIn = 0;
    // Only the address is compared, and nothing in the test reads through the pointer. The integer
    // gives a valid, distinct address without a real validator.
    auto* validator = reinterpret_cast<QoInfosetValidator*>(&validatorStandIn);
    store.SetValidator(validator);
    store.SetXMLVersion(2);
    store.SetInfosetBuilt(true);
    EXPECT_EQ(store.GetValidator(), validator);
    EXPECT_EQ(store.GetInfosetValidator(), validator);
    EXPECT_EQ(store.GetXMLVersion(), 2);
    EXPECT_TRUE(store.IsInfosetBuilt());
}

// --- namespaces ---

TEST(QoXMLDataStoreTest, UsedNamespacesCompareByText)
{
    QoXMLDataStore store;
    // Two strings with equal characters but separate buffers, so a match can come only from
    // comparing the text.
    const std::u16string first = u"urn:example:a";
    const std::u16string equal = u"urn:example:a";
    ASSERT_NE(first.c_str(), equal.c_str());

    EXPECT_EQ(store.FindUsedNamespace(first.c_str()), nullptr);
    store.AddUsedNamespace(first.c_str());
    store.AddUsedNamespace(equal.c_str());
    // The first pointer registered is the one returned; adding an equal text later does not
    // replace it. The result is the caller's own pointer, not a pooled copy, so the caller's
    // string has to outlive its entry.
    EXPECT_EQ(store.FindUsedNamespace(equal.c_str()), first.c_str());
    EXPECT_EQ(store.FindNamespaceName(u"urn:example:a"), first.c_str());
    // Neither a shorter nor a longer text matches, so the whole text is compared and not just a
    // common prefix.
    EXPECT_EQ(store.FindUsedNamespace(u"urn:example"), nullptr);
    EXPECT_EQ(store.FindUsedNamespace(u"urn:example:ab"), nullptr);

    // Null and empty names are not recorded, so looking them up gives null rather than an entry.
    store.AddUsedNamespace(nullptr);
    store.AddUsedNamespace(u"");
    EXPECT_EQ(store.FindUsedNamespace(nullptr), nullptr);
    EXPECT_EQ(store.FindUsedNamespace(u""), nullptr);

    store.AddNamespaceName(u"##local");
    // A name added through one pair of calls is found through the other, and the clear below
    // empties it for both.
    EXPECT_NE(store.FindUsedNamespace(u"##local"), nullptr);
    store.ClearUsedNamespaces();
    EXPECT_EQ(store.FindUsedNamespace(first.c_str()), nullptr);
    EXPECT_EQ(store.FindNamespaceName(u"##local"), nullptr);
}

// The order has to be a strict one, so equal texts give false both ways, and a text comes before
// any longer text it begins.
TEST(QoXMLDataStoreTest, TextOrderIsByUnsignedUnits)
{
    // The last two rows pin down the unit order. U+FFFF must follow "a", which a signed 16-bit
    // comparison would reverse. U+10000 is stored as D800 DC00, and D800 is below E000, so it
    // comes first although its code point is higher.
    const QoXMLDataStore::TextLess less;
    struct
    {
        const char16_t* a;
        const char16_t* b;
        bool aFirst;
    } const cases[] = {
        {u"a", u"b", true},   {u"b", u"a", false},     {u"a", u"ab", true},
        {u"ab", u"a", false}, {u"a", u"a", false},     {u"", u"a", true},
        {u"Z", u"a", true},   {u"a", u"\uFFFF", true}, {u"\uE000", u"\U00010000", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(less(c.a, c.b), c.aFirst) << Text(c.a).size() << " vs " << Text(c.b).size();
}

// --- with nodes ---

TEST(QoXMLDataStoreTest, NamespaceDeclarationsKeepRegistrationOrder)
{
    QoXMLDataStore store;
    QoXMLDataAttr a;
    QoXMLDataAttr b;
    store.AddNamespaceDeclaration(nullptr);
    store.AddNamespaceDeclaration(&a);
    store.AddNamespaceDeclaration(&b);
    store.AddNamespaceDeclaration(&a);
    // Duplicates are kept, as the list records registrations rather than distinct attributes. The
    // extra parentheses stop the macro from splitting the braces at their commas.
    EXPECT_EQ(store.GetNamespaceDeclarations(), (qovector<QoXMLDataAttr*>{&a, &b, &a}));
    store.RemoveNamespaceDeclaration(&a); // the first entry only
    EXPECT_EQ(store.GetNamespaceDeclarations(), (qovector<QoXMLDataAttr*>{&b, &a}));
    QoXMLDataAttr absent;
    // Removing an attribute that was not registered, or null, leaves the list as it is.
    store.RemoveNamespaceDeclaration(&absent);
    store.RemoveNamespaceDeclaration(nullptr);
    EXPECT_EQ(store.GetNamespaceDeclarations(), (qovector<QoXMLDataAttr*>{&b, &a}));
    store.ClearNamespaceDeclarations();
    EXPECT_TRUE(store.GetNamespaceDeclarations().empty());
}

TEST(QoXMLDataStoreTest, IncludesDoctypeAndSchemaHints)
{
    QoXMLDataStore store;
    QoXMLDataElement include;
    QoXMLDataElement fallback;
    store.AddIncludeElement(&include);
    store.AddIncludeElement(&fallback);
    EXPECT_EQ(store.GetIncludeElements(), (qovector<QoXMLDataElement*>{&include, &fallback}));

    QoXMLDataElement docs[3];
    QoXMLDataStore other;
    other.AddIncludedDocument(&docs[1]);
    other.AddIncludedDocument(&docs[2]);
    store.AddIncludedDocument(&docs[1]);
    store.AddIncludedDocument(&docs[0]);
    // Merging the other store's set must not double the second document, which both stores have:
    // {1, 0} and {1, 2} give the three documents once each.
    store.AddIncludedDocuments(other.GetIncludedDocuments());
    EXPECT_EQ(store.GetIncludedDocuments(), (QoXMLDataStore::DocumentSet{&docs[0], &docs[1], &docs[2]}));

    const QoXMLDataDoctypeInfo initial = store.GetDoctypeInfo();
    EXPECT_TRUE(initial.internalSubsetEmpty);
    EXPECT_EQ(initial.systemId, nullptr);
    EXPECT_EQ(initial.publicId, nullptr);
    const char16_t* systemId = store.InternName(u"doc.dtd", -1);
    const char16_t* publicId = store.InternName(u"-//Example//DTD Doc//EN", -1);
    store.SetDoctypeInfo({false, systemId, publicId});
    EXPECT_FALSE(store.GetDoctypeInfo().internalSubsetEmpty);
    EXPECT_EQ(store.GetDoctypeInfo().systemId, systemId);
    EXPECT_EQ(store.GetDoctypeInfo().publicId, publicId);
    store.SetInternalSubsetEmpty(true);
    EXPECT_TRUE(store.GetDoctypeInfo().internalSubsetEmpty);

    const char16_t* ns = store.InternName(u"urn:a", -1);
    const char16_t* loc1 = store.InternName(u"a.xsd", -1);
    const char16_t* loc2 = store.InternName(u"b.xsd", -1);
    store.AddSchemaLocationHint({ns, loc1});
    // A hint without a namespace is kept with a null name, and the hints stay in the order they
    // were added.
    store.AddSchemaLocationHint({nullptr, loc2});
    ASSERT_EQ(store.GetSchemaLocationHints().size(), 2u);
    EXPECT_EQ(store.GetSchemaLocationHints()[0].namespaceName, ns);
    EXPECT_EQ(store.GetSchemaLocationHints()[0].location, loc1);
    EXPECT_EQ(store.GetSchemaLocationHints()[1].location, loc2);

    store.ClearIncludeElements();
    store.ClearIncludedDocuments();
    EXPECT_TRUE(store.GetIncludeElements().empty());
    EXPECT_TRUE(store.GetIncludedDocuments().empty());
}

// Fills every kind of state first, so that anything a reset forgets to clear shows up below.
TEST(QoXMLDataStoreTest, ResetForgetsTheDocumentButKeepsRetainedObjects)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    bool retainedGone = false;
    bool grammarGone = false;
    auto* retained = new Probe(&retainedGone);
    store->RetainObject(retained);
    store->SetGrammar(new Probe(&grammarGone));
    store->SetSourceURL(u"/tmp/a.xml");
    store->SetBaseURI(u"http://example.org/");
    int validatorStandIn = 0;
    store->SetValidator(reinterpret_cast<QoInfosetValidator*>(&validatorStandIn));
    store->SetXMLVersion(1);
    store->SetInfosetBuilt(true);
    QoXMLDataAttr declaration;
    QoXMLDataElement element;
    store->AddNamespaceDeclaration(&declaration);
    store->AddUsedNamespace(u"urn:used");
    store->AddIncludeElement(&element);
    store->AddIncludedDocument(&element);
    store->SetDoctypeInfo({false, store->InternName(u"s", -1), nullptr});
    store->AddSchemaLocationHint({nullptr, store->InternName(u"x.xsd", -1)});
    store->GetDerivedTextPool().StoreText(u"derived", -1);
    // The link and the count are noted before the reset, because nodes may still refer to the
    // store through them and the reset must change neither.
    QoXMLDataNodeLink* shared = store->GetSharedLink();
    const uint64_t count = store->refCount;

    store->Reset();
    EXPECT_EQ(store->GetSourceLocation(), nullptr);
    EXPECT_EQ(store->GetSourceURL(), nullptr);
    EXPECT_EQ(store->GetBaseURI(), nullptr);
    EXPECT_EQ(store->GetValidator(), nullptr);
    EXPECT_EQ(store->GetXMLVersion(), 0);
    EXPECT_FALSE(store->IsInfosetBuilt());
    EXPECT_TRUE(store->GetNamespaceDeclarations().empty());
    EXPECT_EQ(store->FindUsedNamespace(u"urn:used"), nullptr);
    EXPECT_TRUE(store->GetIncludeElements().empty());
    EXPECT_TRUE(store->GetIncludedDocuments().empty());
    EXPECT_TRUE(grammarGone);
    EXPECT_TRUE(store->GetDoctypeInfo().internalSubsetEmpty);
    EXPECT_EQ(store->GetDoctypeInfo().systemId, nullptr);
    EXPECT_EQ(store->GetDoctypeInfo().publicId, nullptr);
    EXPECT_TRUE(store->GetSchemaLocationHints().empty());
    // The store is alone on its name pool, so the reset emptied it. A pointer obtained from it
    // earlier is no longer valid.
    EXPECT_EQ(store->FindName(u"s", 1), nullptr);
    EXPECT_EQ(store->GetDerivedTextPool().FindText(u"derived", 7), nullptr);
    // Kept: retained objects, the shared link and the count.
    EXPECT_FALSE(retainedGone);
    EXPECT_EQ(store->GetRetainedObjects().count(retained), 1u);
    EXPECT_EQ(store->GetSharedLink(), shared);
    EXPECT_EQ(store->refCount, count);
}

TEST(QoXMLDataStoreTest, AdoptedNodesGoWithTheStore)
{
    // The nodes belong to a second store, so its reference count tells from outside whether they
    // still exist.
    QoRefHandle<QoXMLDataStore> nodeStore(new QoXMLDataStore());
    auto* store = new QoXMLDataStore();
    QoRefHandle<QoXMLDataStore> handle(store);
    store->AdoptNode(nullptr);
    store->AdoptNode(new QoXMLDataText(u"first", nodeStore.GetPointer()));
    store->AdoptNode(new QoXMLDataElement(u"second", nullptr, nodeStore.GetPointer()));
    // One reference for the handle and one for each of the two nodes; the null passed first was
    // ignored.
    EXPECT_EQ(nodeStore->refCount, 3u);

    // Reset leaves them owned by the store.
    store->Reset();
    EXPECT_EQ(nodeStore->refCount, 3u);

    handle.Release();
    // Destroying the owning store deletes the adopted nodes, which takes the count from 3 back to
    // the handle's own reference.
    EXPECT_EQ(nodeStore->refCount, 1u);
}

// No handle is taken here: the nodes alone hold the store, and it goes with the last of them.
TEST(QoXMLDataStoreTest, DeletingTheLastNodeDestroysTheStore)
{
    const size_t linksBefore = LinksInUse();
    bool destroyed = false;
    auto* store = new QoXMLDataStore();
    store->RetainObject(new Probe(&destroyed));
    auto* root = new QoXMLDataElement(u"root", nullptr, store);
    root->AppendNewElement(u"child", u"text");
    root->AppendNewAttribute(u"a", u"1");
    // The root, the child and the attribute hold at least one reference each. The exact number is
    // left open, since text may be held in nodes of its own.
    EXPECT_GE(store->refCount, 3u);
    // The children go with the root, which releases the last references, so the store, its
    // retained probe and its link are all gone after this line.
    delete root;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(LinksInUse(), linksBefore);
}

TEST(QoXMLDataStoreTest, PredefinedAttributes)
{
    QoXMLDataAttr* xml = QoXMLDataStore::GetPredefinedXmlAttribute();
    QoXMLDataAttr* xmlns = QoXMLDataStore::GetPredefinedXmlnsAttribute();
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xmlns, nullptr);
    EXPECT_NE(xml, xmlns);
    // Repeated calls must give the same objects, so callers may recognise these two attributes by
    // pointer.
    EXPECT_EQ(QoXMLDataStore::GetPredefinedXmlAttribute(), xml);
    EXPECT_EQ(QoXMLDataStore::GetPredefinedXmlnsAttribute(), xmlns);

    EXPECT_EQ(Text(xml->GetName()), u"xmlns:xml");
    EXPECT_EQ(Text(xml->GetText()), u"http://www.w3.org/XML/1998/namespace");
    EXPECT_EQ(Text(xmlns->GetName()), u"xmlns:xmlns");
    EXPECT_EQ(Text(xmlns->GetText()), u"http://www.w3.org/2000/xmlns/");
    EXPECT_EQ(xml->GetExpandedValue(), nullptr);
    EXPECT_EQ(xml->GetParent(), nullptr);
    EXPECT_EQ(xmlns->GetParent(), nullptr);

    // Both in one private store, which is not the default store; their texts are not pooled there.
    QoXMLDataStore* store = xml->GetStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(xmlns->GetStore(), store);
    EXPECT_FALSE(QoXMLDataStore::IsDefaultStore(store));
    // A search in their store finds nothing, so their names cannot be compared by pointer with a
    // pooled name of the same text.
    EXPECT_EQ(store->FindName(u"xmlns:xml", 9), nullptr);
    QoXMLDataStore document;
    EXPECT_NE(store, &document);
    EXPECT_EQ(Text(QoXMLDataStore::GetXmlnsText()), u"xmlns");
}

// Moving the last loose node out of the default store makes it trim its name pool. A second store
// on that pool must keep the trim from freeing names its own nodes still use.
TEST(QoXMLDataStoreTest, MovingOutOfTheDefaultStoreKeepsASharingStoresNames)
{
    QoXMLDataStore* defaultStore = QoXMLDataStore::GetDefaultStore();
    QoRefHandle<QoXMLDataStore> sharer(new QoXMLDataStore(defaultStore->GetNamePool()));
    // Declared after the handle to its store and so destroyed before it.
    QoXMLDataElement kept(u"kept-name", u"kept text", sharer.GetPointer());
    ASSERT_EQ(kept.GetName(), defaultStore->FindName(u"kept-name", 9));

    QoRefHandle<QoXMLDataStore> document(new QoXMLDataStore());
    QoXMLDataElement root(u"root", nullptr, document.GetPointer());
    // This node holds a reference to the default store until the append below moves it; the tree
    // under the root owns it from then on.
    auto* loose = new QoXMLDataElement(u"loose", u"text", defaultStore);
    root.AppendChild(loose); // moves it out of the default store, which then trims what it alone uses
    EXPECT_EQ(loose->GetStore(), document.GetPointer());
    // Down to the reference the default store always has, which is the state in which it may trim.
    // If another node still held it, the checks below would pass without the trim having been put
    // to the test.
    EXPECT_EQ(defaultStore->refCount, 1u) << "a node of another test still holds the default store";

    EXPECT_EQ(Text(kept.GetName()), u"kept-name");
    EXPECT_EQ(Text(kept.GetText()), u"kept text");
    // The entry is still in the table at the same address, so the trim saw the sharing store and
    // left the pool alone.
    EXPECT_EQ(defaultStore->FindName(u"kept-name", 9), kept.GetName());
}

} // namespace qoxmldatastoretest
