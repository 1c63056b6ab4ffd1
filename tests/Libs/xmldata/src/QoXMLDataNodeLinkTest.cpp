/*
 * Exercises the links that tie nodes to their store: how a link copies, replaces and gives back
 * its side data, its entity reference and its store. The checks rest on three kinds of evidence:
 * reference counts, the number of blocks taken from the link pool, and the calls a recording
 * protector hears. A clone carries the store pointer without counting it, so a test that plays the
 * installing node must add that reference before the link is released or cleared. The protector is
 * static state of the store class, so each test installs its recorder only after the setup it
 * doesn't want to hear.
 */
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatanodelinktest
{
namespace
{
// Adds nothing to the counted base; the tests need only an object with an identity and a reference
// count.
class Entity : public QoReferenceCounted
{
};

struct ProtectorCall
{
    bool protect;
    QoReferenceCounted* object;
    QoXMLDataStore* store;
    // Left out of the comparison below, so expected calls can pass null here. A test that cares
    // which handle was reported checks this field separately.
    const QoXMLDataEntityReference* handle;
    bool operator==(const ProtectorCall& o) const
    {
        return protect == o.protect && object == o.object && store == o.store;
    }
};

// Records what it hears; installed for the lifetime of the object.
class RecordingProtector : public QoXMLDataStore::TEntityProtector
{
public:
    RecordingProtector() { QoXMLDataStore::SetEntityProtector(this); }
    // Leaves no protector installed rather than restoring an earlier one, so two recorders must
    // not overlap in lifetime.
    ~RecordingProtector() override { QoXMLDataStore::SetEntityProtector(nullptr); }
    void Protect(const QoXMLDataEntityReference* handle, QoXMLDataStore* store) override
    {
        // The object is read from the handle during the call, so the record shows what the handle
        // held at that moment, even if the link changes it afterwards.
        calls.push_back({true, handle->GetPointer(), store, handle});
    }
    void Unprotect(const QoXMLDataEntityReference* handle, QoXMLDataStore* store) override
    {
        calls.push_back({false, handle->GetPointer(), store, handle});
    }
    std::vector<ProtectorCall> calls;
};

// An own link of the store, installed the way a node installs it: with a store reference.
QoXMLDataNodeLink* NewOwnLink(QoXMLDataStore* store)
{
    // Cloning the shared link, which has no side data, gives a pool link that has nothing but its
    // store set. The reference added next is the one that Release gives back later.
    QoXMLDataNodeLink* link = QoXMLDataNodeLink::Clone(store->GetSharedLink());
    store->AddRef();
    return link;
}

// Adds up the used blocks of the full chunks and of those with room left. The pool is common to
// all stores and also supplies their shared links, so the result means something only as a
// difference from an earlier reading.
size_t LinksInUse()
{
    const QoFixedBlockPool& pool = QoXMLDataNodeLink::GetLinkPool();
    size_t used = 0;
    for (const QoFixedBlockPool::Chunk* c = pool.full; c; c = c->next)
        used += c->used;
    for (const QoFixedBlockPool::Chunk* c = pool.available; c; c = c->next)
        used += c->used;
    return used;
}
} // namespace

// The numbers index the entity array in the test, where slot 0 is an empty handle. The order of
// the calls is part of the expectation: going from A to B must give P2 before U1, so the new
// entity is protected before the old one is let go.
struct EntityCase
{
    const char* label;
    int held;     // 0 none, 1 A, 2 B
    int assigned; // 0 none, 1 A, 2 B
    // Expected calls: 'P' or 'U' with the entity number.
    std::vector<std::pair<char, int>> calls;
};

TEST(QoXMLDataNodeLinkTest, SetEntityReferenceTellsTheProtector)
{
    const EntityCase cases[] = {
        {"none to A", 0, 1, {{'P', 1}}}, {"A to A", 1, 1, {}},       {"A to B", 1, 2, {{'P', 2}, {'U', 1}}},
        {"A to none", 1, 0, {{'U', 1}}}, {"none to none", 0, 0, {}},
    };
    for (const EntityCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
        QoXMLDataEntityReference entities[3] = {QoXMLDataEntityReference(), new Entity(), new Entity()};
        QoXMLDataNodeLink* link = NewOwnLink(store.GetPointer());
        // Set before the recorder exists, so the calls for the initial entity don't mix with those
        // of the assignment under test.
        link->SetEntityReference(entities[c.held]);

        RecordingProtector protector;
        link->SetEntityReference(entities[c.assigned]);
        // Must stop the test on a mismatch, since the loop indexes both lists. It also proves that
        // empty handles and an unchanged entity cause no calls here.
        ASSERT_EQ(protector.calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            EXPECT_EQ(protector.calls[i].protect, c.calls[i].first == 'P');
            EXPECT_EQ(protector.calls[i].object, entities[c.calls[i].second].GetPointer());
            EXPECT_EQ(protector.calls[i].store, store.GetPointer());
        }
        EXPECT_EQ(link->GetEntityReference().GetPointer(), entities[c.assigned].GetPointer());
        // The link holds one reference on what it refers to, and none on what it dropped.
        for (int e = 1; e <= 2; ++e)
            EXPECT_EQ(entities[e]->refCount, e == c.assigned ? 2u : 1u) << "entity " << e;
        QoXMLDataNodeLink::Release(link);
    }
}

TEST(QoXMLDataNodeLinkTest, LinksWithoutAProtectorStillCountEntities)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    QoXMLDataEntityReference entity(new Entity());
    QoXMLDataNodeLink* link = NewOwnLink(store.GetPointer());
    link->SetEntityReference(entity);
    EXPECT_EQ(entity->refCount, 2u);
    // The entity reference counts as side data too, like the four pointers tested one by one in
    // the next test.
    EXPECT_TRUE(link->HasSideData());
    QoXMLDataNodeLink::Release(link);
    EXPECT_EQ(entity->refCount, 1u);
}

TEST(QoXMLDataNodeLinkTest, PrimaryAndSideData)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    QoXMLDataNodeLink* shared = store->GetSharedLink();
    EXPECT_TRUE(QoXMLDataNodeLink::IsPrimary(shared));
    EXPECT_FALSE(shared->HasSideData());
    EXPECT_FALSE(QoXMLDataNodeLink::IsPrimary(nullptr));

    QoXMLDataNodeLink* own = NewOwnLink(store.GetPointer());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->store, store.GetPointer());
    // Pointing to the same store is not enough to be primary; only the store's own shared link is.
    EXPECT_FALSE(QoXMLDataNodeLink::IsPrimary(own));
    EXPECT_FALSE(own->HasSideData());

    // Each side field alone counts as side data.
    own->ViewState() = new QoXMLDataViewState();
    EXPECT_TRUE(own->HasSideData());
    delete own->GetViewState();
    // Resetting the pointer after the delete lets the next check see one field alone, and keeps
    // the final Release from meeting a deleted record.
    own->ViewState() = nullptr;
    own->TableLayout() = new QoXMLDataTableLayout();
    EXPECT_TRUE(own->HasSideData());
    delete own->GetTableLayout();
    own->TableLayout() = nullptr;
    own->ScopeRecord() = new QoXMLDataScopeRecord();
    EXPECT_TRUE(own->HasSideData());
    delete own->GetScopeRecord();
    own->ScopeRecord() = nullptr;
    own->documentContext = new QoXMLDataDocumentContext();
    EXPECT_TRUE(own->HasSideData());
    delete own->documentContext;
    own->documentContext = nullptr;
    EXPECT_FALSE(own->HasSideData());

    // A link whose store is gone is no shared link.
    QoXMLDataNodeLink* detached = QoXMLDataNodeLink::Allocate();
    EXPECT_FALSE(QoXMLDataNodeLink::IsPrimary(detached));
    // Free is enough here: this link was given no side data and no store reference to hand back.
    QoXMLDataNodeLink::Free(detached);
    QoXMLDataNodeLink::Release(own);
}

TEST(QoXMLDataNodeLinkTest, CloneCopiesEverySideRecordAndSharesTheEntity)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    QoXMLDataEntityReference entity(new Entity());
    QoXMLDataElement owner(store.GetPointer());
    QoXMLDataNodeLink* source = NewOwnLink(store.GetPointer());
    source->ViewState() = new QoXMLDataViewState();
    source->GetViewState()->flags = QoXMLDataViewState::FlagMarkedForOutput;
    source->TableLayout() = new QoXMLDataTableLayout();
    source->GetTableLayout()->width = 7;
    source->GetTableLayout()->height = 3;
    source->ScopeRecord() = new QoXMLDataScopeRecord();
    // A local object that both scope records will point to. The records refer to the attribute
    // without owning it, so it must outlive them.
    QoXMLDataAttr langAttribute(store.GetPointer());
    QoXMLDataAttr* lang = &langAttribute;
    source->GetScopeRecord()->langAttribute = lang;
    source->documentContext = new QoXMLDataDocumentContext();
    source->documentContext->SetPropertyCode(12);
    source->documentContext->SetExpanded(true);
    source->documentContext->SetOwnerNode(&owner);
    source->documentContext->AddMember(new QoXMLDataText(u"member", store.GetPointer()));
    source->SetEntityReference(entity);
    // Both readings are taken once the source is complete, so the later differences come from the
    // clone alone.
    const uint64_t storeCount = store->refCount;
    const size_t linksBefore = LinksInUse();

    RecordingProtector protector;
    QoXMLDataNodeLink* copy = QoXMLDataNodeLink::Clone(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LinksInUse(), linksBefore + 1);
    EXPECT_EQ(copy->store, store.GetPointer());
    // The link adds no store reference (its installer does); the cloned member holds one.
    EXPECT_EQ(store->refCount, storeCount + 1);
    EXPECT_EQ(copy->GetEntityReference().GetPointer(), entity.GetPointer());
    EXPECT_EQ(entity->refCount, 3u);
    ASSERT_EQ(protector.calls.size(), 1u);
    EXPECT_EQ(protector.calls[0], (ProtectorCall{true, entity.GetPointer(), store.GetPointer(), nullptr}));
    // The protector must be given the handle inside the copy, not the source's, because the copy's
    // handle is the one that is reported again when it is cleared.
    EXPECT_EQ(protector.calls[0].handle, &copy->GetEntityReference());

    ASSERT_NE(copy->GetViewState(), nullptr);
    EXPECT_NE(copy->GetViewState(), source->GetViewState());
    EXPECT_EQ(copy->GetViewState()->flags, QoXMLDataViewState::FlagMarkedForOutput);
    ASSERT_NE(copy->GetTableLayout(), nullptr);
    EXPECT_NE(copy->GetTableLayout(), source->GetTableLayout());
    EXPECT_EQ(copy->GetTableLayout()->width, 7);
    EXPECT_EQ(copy->GetTableLayout()->height, 3);
    ASSERT_NE(copy->GetScopeRecord(), nullptr);
    EXPECT_NE(copy->GetScopeRecord(), source->GetScopeRecord());
    // The record is a new object but the attribute pointer is carried over as it is, unlike the
    // members of the document context, which are cloned.
    EXPECT_EQ(copy->GetScopeRecord()->langAttribute, lang);
    ASSERT_NE(copy->documentContext, nullptr);
    EXPECT_NE(copy->documentContext, source->documentContext);
    EXPECT_EQ(copy->documentContext->GetPropertyCode(), 12);
    EXPECT_TRUE(copy->documentContext->IsExpanded());
    // The owner node is not carried over: the copy starts without one, while the source keeps its
    // own.
    EXPECT_EQ(copy->documentContext->GetOwnerNode(), nullptr);
    EXPECT_TRUE(copy->documentContext->HasMembers());

    // Clearing the copy leaves the source whole; the owner node is nobody's to delete but its own.
    store->AddRef(); // as the node that installs the copy
    protector.calls.clear();
    // Drops two store references, the one just added for the copy and the one of its cloned
    // member, which takes the count from storeCount + 2 back to storeCount.
    copy->ClearSideData();
    EXPECT_EQ(copy->store, nullptr);
    EXPECT_FALSE(copy->HasSideData());
    EXPECT_EQ(store->refCount, storeCount);
    EXPECT_EQ(entity->refCount, 2u);
    ASSERT_EQ(protector.calls.size(), 1u);
    // The store is still reported here although the link's pointer is null afterwards, so
    // Unprotect has to come before the store pointer is reset.
    EXPECT_EQ(protector.calls[0], (ProtectorCall{false, entity.GetPointer(), store.GetPointer(), nullptr}));
    QoXMLDataNodeLink::Free(copy);
    EXPECT_EQ(LinksInUse(), linksBefore);
    EXPECT_EQ(source->GetTableLayout()->width, 7);
    EXPECT_EQ(source->documentContext->GetOwnerNode(), &owner);

    QoXMLDataNodeLink::Release(source);
    EXPECT_EQ(entity->refCount, 1u);
    // One below the reading, because the source was already counted in it. The store's shared link
    // remains.
    EXPECT_EQ(LinksInUse(), linksBefore - 1);
}

TEST(QoXMLDataNodeLinkTest, CloneOfNullAndOfTheSharedLink)
{
    EXPECT_EQ(QoXMLDataNodeLink::Clone(nullptr), nullptr);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    RecordingProtector protector;
    QoXMLDataNodeLink* own = QoXMLDataNodeLink::Clone(store->GetSharedLink());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->store, store.GetPointer());
    EXPECT_FALSE(own->HasSideData());
    // The protector hears of the copy and ignores its empty handle.
    ASSERT_EQ(protector.calls.size(), 1u);
    EXPECT_TRUE(protector.calls[0].protect);
    EXPECT_EQ(protector.calls[0].object, nullptr);
    own->store = nullptr; // installed by nobody: no store reference to give back
    QoXMLDataNodeLink::Release(own);
    EXPECT_EQ(store->refCount, 1u);
}

TEST(QoXMLDataNodeLinkTest, ReleaseDropsTheStoreOfEitherKindOfLink)
{
    // Read before the store exists, so its shared link counts as one of the two links expected
    // below.
    const size_t linksBefore = LinksInUse();
    auto* store = new QoXMLDataStore();
    QoRefHandle<QoXMLDataStore> handle(store);
    store->AddRef(); // a node on the shared link
    QoXMLDataNodeLink* own = NewOwnLink(store);
    EXPECT_EQ(store->refCount, 3u);
    EXPECT_EQ(LinksInUse(), linksBefore + 2);

    QoXMLDataNodeLink::Release(store->GetSharedLink());
    EXPECT_EQ(store->refCount, 2u);
    EXPECT_EQ(LinksInUse(), linksBefore + 2); // the shared link stays with its store
    QoXMLDataNodeLink::Release(own);
    EXPECT_EQ(store->refCount, 1u);
    EXPECT_EQ(LinksInUse(), linksBefore + 1);
    QoXMLDataNodeLink::Release(nullptr);

    // An own link may hold the last reference: the store goes with it.
    own = NewOwnLink(store);
    // The raw pointer stays usable only because the own link still holds a reference. After the
    // next Release the store is gone, so just the pool can be checked: both the own and the shared
    // link are back.
    handle.Release();
    EXPECT_EQ(store->refCount, 1u);
    QoXMLDataNodeLink::Release(own);
    EXPECT_EQ(LinksInUse(), linksBefore);
}

TEST(QoXMLDataNodeLinkTest, CopyFromReplacesWhatALinkHeld)
{
    QoRefHandle<QoXMLDataStore> first(new QoXMLDataStore());
    QoRefHandle<QoXMLDataStore> second(new QoXMLDataStore());
    QoXMLDataEntityReference a(new Entity());
    QoXMLDataEntityReference b(new Entity());
    QoXMLDataNodeLink* target = NewOwnLink(first.GetPointer());
    target->SetEntityReference(a);
    target->ScopeRecord() = new QoXMLDataScopeRecord();
    QoXMLDataNodeLink* source = NewOwnLink(second.GetPointer());
    source->SetEntityReference(b);

    RecordingProtector protector;
    // Replaces the contents but leaves both store counts alone, which is why the test moves the
    // reference by hand further down.
    target->CopyFrom(*source);
    EXPECT_EQ(target->store, second.GetPointer());
    EXPECT_EQ(target->GetScopeRecord(), nullptr);
    EXPECT_EQ(target->GetEntityReference().GetPointer(), b.GetPointer());
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(b->refCount, 3u);
    ASSERT_EQ(protector.calls.size(), 2u);
    // The old entity is released first and under the old store, then the new one is protected
    // under the new store. This is the reverse of the order in SetEntityReference.
    EXPECT_EQ(protector.calls[0], (ProtectorCall{false, a.GetPointer(), first.GetPointer(), nullptr}));
    EXPECT_EQ(protector.calls[1], (ProtectorCall{true, b.GetPointer(), second.GetPointer(), nullptr}));

    // The reference the target held on its first store moves with it, as a node would move it.
    second->AddRef();
    first->ReleaseRef();
    // Since CopyFrom lets go of the held entity first, a self-copy treated like any other would
    // lose the very data it is about to copy.
    target->CopyFrom(*target); // copying a link onto itself changes nothing
    EXPECT_EQ(target->GetEntityReference().GetPointer(), b.GetPointer());
    QoXMLDataNodeLink::Release(target);
    QoXMLDataNodeLink::Release(source);
    EXPECT_EQ(second->refCount, 1u);
    EXPECT_EQ(first->refCount, 1u);
}

} // namespace qoxmldatanodelinktest
