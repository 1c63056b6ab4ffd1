/*
 * Keeps one registered object per URI, a predicate index over the inserted statements, and the set
 * of loaded documents. AddStatement sends subject, predicate and resource object through
 * RegisterResource, which looks them up in registryByURI, a hash table of iterators into the
 * ordered registry, so the two must change together. New statements wait in pendingIndex until a
 * merge sorts them into predicateIndex. Unregistered resources and removed statements are parked
 * in lists into which undo positions point. Undo actions reach the repository through a shared
 * liveness pointer, which the destructor empties first. BeginDocument and EndDocument bracket a
 * load, during which changes are not flagged as edits.
 */
#include "rdf/model/QoRDFRepository.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "rdf/model/QoRDFUndo.h"

namespace qordf_detail
{
// Can yield null for a statement without a predicate; MergePendingIndex sorts such a statement as
// if its predicate URI were empty.
const QoRDFResourceImpl* PredicateOf(const QoRDFStatement& statement);
} // namespace qordf_detail

// Undo of a registration. Performing it unregisters by URI and passes the step on, so the opposite
// action is recorded on the way.
class QoRDFRepositoryUnregisterResource : public QoRDFUndoAction
{
public:
    QoRDFRepositoryUnregisterResource(const QoRDFResource& resource_, QoRDFRepository* repository)
        : resource(resource_), alive(repository->GetLiveness())
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        // Two ways to be gone: the weak pointer has expired, or the repository is in its
        // destructor and has set the shared pointer to null. Either way the action does nothing.
        if (auto owner = alive.lock(); owner && *owner)
            (*owner)->UnregisterResourceByURI(resource, step);
    }

private:
    QoRDFResource resource;
    std::weak_ptr<QoRDFRepository*> alive;
};

// Undo of an unregistration. It holds a position in unregisteredResources, so that entry must stay
// in the list for as long as the action can still be performed; the held-for-undo flag keeps
// PruneUnregisteredResources from erasing it.
class QoRDFRepositoryRegisterResource : public QoRDFUndoAction
{
public:
    QoRDFRepositoryRegisterResource(QoRDFRepository* repository,
                                    QoRDFRepository::UnregisteredResources::iterator at_)
        : alive(repository->GetLiveness()), at(at_)
    {
    }
    // Runs when the history drops the action. If it was never performed, the parked resource has
    // lost its last way back and is released here.
    ~QoRDFRepositoryRegisterResource() override
    {
        // Perform has erased the list entry already, so the position may not be read again.
        if (performed)
            return;
        auto owner = alive.lock();
        if (!owner || !*owner)
            return;
        // A handle of its own, since erasing the entry destroys the one in the list while the
        // resource is still needed below.
        QoRDFResource resource = *at;
        resource.SetHeldForUndo(false);
        // With source info set the entry stays parked, now without the hold, and the next
        // PruneUnregisteredResources takes it out.
        if (resource.GetSourceInfo().IsNull())
        {
            (*owner)->EraseUnregisteredResource(at);
            // No undo can bring it back now: its statements and it would keep each other alive.
            if (QoRDFResourceImpl* impl = resource.GetImpl(); impl && !impl->repository)
                impl->clear();
        }
    }
    void Perform(QoRDFUndoStep* step) override
    {
        auto owner = alive.lock();
        // Works once: the position is used up by the erase below, and a second call would read an
        // erased entry.
        if (performed || !owner || !*owner)
            return;
        QoRDFResource resource = *at;
        // The hold is lifted before registering, because from here on the resource is owned by the
        // registry again and not by the undo history.
        resource.SetHeldForUndo(false);
        (*owner)->RegisterResource(resource, step);
        (*owner)->EraseUnregisteredResource(at);
        performed = true;
    }

private:
    std::weak_ptr<QoRDFRepository*> alive;
    QoRDFRepository::UnregisteredResources::iterator at;
    bool performed = false;
};

// Undo of a document's removal from the document set. InsertDocumentURI records the opposite
// action when given a step, so undo and redo alternate between this class and the next.
class QoRDFRepositoryInsertDocumentURI : public QoRDFUndoAction
{
public:
    QoRDFRepositoryInsertDocumentURI(QoRDFRepository* repository, const QoSymbol& document_)
        : alive(repository->GetLiveness()), document(document_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        if (auto owner = alive.lock(); owner && *owner)
            (*owner)->InsertDocumentURI(document, step);
    }

private:
    std::weak_ptr<QoRDFRepository*> alive;
    QoSymbol document;
};

// Redo of a document's removal from the document set.
class QoRDFRepositoryRemoveDocumentURI : public QoRDFUndoAction
{
public:
    QoRDFRepositoryRemoveDocumentURI(QoRDFRepository* repository, const QoSymbol& document_)
        : alive(repository->GetLiveness()), document(document_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        if (auto owner = alive.lock(); owner && *owner)
            (*owner)->RemoveDocumentURI(document, step);
    }

private:
    std::weak_ptr<QoRDFRepository*> alive;
    QoSymbol document;
};

// Holds the base URI from before a change. Performing it goes through the setter, which records
// the value it replaces, so the same class serves undo and redo.
class QoRDFRepositorySetMainDocumentBaseURI : public QoRDFUndoAction
{
public:
    QoRDFRepositorySetMainDocumentBaseURI(QoRDFRepository* repository, const QoSymbol& uri_)
        : alive(repository->GetLiveness()), uri(uri_)
    {
    }
    void Perform(QoRDFUndoStep* step) override
    {
        if (auto owner = alive.lock(); owner && *owner)
            (*owner)->SetMainDocumentBaseURI(uri, step);
    }

private:
    std::weak_ptr<QoRDFRepository*> alive;
    QoSymbol uri;
};

// The liveness pointer is a shared cell holding this object's address. Undo actions keep weak
// references to the cell, so they can outlive the repository without keeping it alive.
QoRDFRepository::QoRDFRepository(Hook* hook_)
    : hook(hook_), liveness(std::make_shared<QoRDFRepository*>(this))
{
    if (hook)
        hook->repository = this;
}

// The cell is emptied before anything else, so that undo actions destroyed or performed during the
// teardown leave the lists below alone.
QoRDFRepository::~QoRDFRepository()
{
    *liveness = nullptr;
    Clear();
    if (hook)
        hook->repository = nullptr;
    // The resources and statements parked for undo go with the repository: break their cycles too,
    // since an undo history that outlives the repository may still hold them.
    for (QoRDFResource& resource : unregisteredResources)
    {
        // Parked resources are no longer in the registry, so Clear has not reached them.
        if (QoRDFResourceImpl* impl = resource.GetImpl())
        {
            impl->repository = nullptr;
            impl->clear();
        }
    }
    for (QoRDFStatement& statement : removedStatements)
    {
        // A removed statement and its subject may hold each other. The subject is emptied only if
        // it has no repository; one registered in another repository keeps its statements.
        if (QoRDFResourceImpl* impl = statement.GetSubject().GetImpl(); impl && !impl->repository)
            impl->clear();
    }
    removedStatements.clear();
    unregisteredResources.clear();
}

// Empties the repository for reuse. The parked lists are not emptied here; the destructor does
// that after this call.
void QoRDFRepository::Clear()
{
    clearing = true;
    // The flags go down before the index does. A statement still flagged would later make
    // RemoveFromPredicateIndex erase through a position that no longer exists.
    for (const QoRDFStatement& indexed : predicateIndex)
        indexed.GetImpl()->indexed = false;
    for (const QoRDFStatement& waiting : pendingIndex)
    {
        if (QoRDFStatementImpl* impl = waiting.GetImpl())
            impl->indexed = false;
    }
    pendingIndex.clear();
    predicateIndex.clear();
    for (const QoRDFResource& registered : registry)
    {
        // The registry hands out const elements; a copied handle refers to the same resource and
        // allows changes to it.
        QoRDFResource resource = registered;
        if (QoRDFResourceImpl* impl = resource.GetImpl())
        {
            impl->clear();
            impl->repository = nullptr;
        }
    }
    // The hash table stores registry iterators, so it is emptied before they become invalid.
    registryByURI.Clear();
    registry.clear();
    // The end iterator stands for "no last registered resource"; RegisterResource then inserts
    // without a hint.
    lastRegistered = registry.end();
    ++registryGeneration;
    loading = false;
    documents.clear();
    temporaryNameCounter = 0;
    documentCounter = 0;
    mainDocument = QoSymbol();
    repositoryInfo = QoSymbol();
    ClearPrefixes();
    clearing = false;
}

// Returns the object that stands for the URI in this repository, which need not be the one passed
// in; callers must go on with the result. A null resource, or one that already has a repository,
// even a different one, comes back unchanged.
QoRDFResource QoRDFRepository::RegisterResource(const QoRDFResource& resource, QoRDFUndoStep* step)
{
    if (resource.IsNull() || resource.GetRepository())
        return resource;
    uint64_t hash = 0;
    // The hash is kept from the look-up so that Insert below need not read the text again.
    Registry::iterator at = FindRegistered(resource, hash);
    const bool inserted = at == registry.end();
    if (inserted)
    {
        // Placed behind the last one when it sorts right after it: two comparisons in place of a
        // search from the root. Anywhere else the hint costs those two before the search.
        at = lastRegistered == registry.end() ? registry.insert(resource).first
                                              : registry.insert(std::next(lastRegistered), resource);
        // Both the hint for the next insertion and the generation must follow the registry:
        // GetResourceArray compares the generation to see that its pointers are out of date.
        lastRegistered = at;
        ++registryGeneration;
        registryByURI.Insert(hash, at);
    }
    QoRDFResource r = resource;
    if (inserted)
    {
        r.SetRepository(this);
        // A URI read from a document is not an edit.
        if (loading)
            r.SetURIChanged(false);
        if (step)
            QoRDFUndoStep::AddAction(new QoRDFRepositoryUnregisterResource(r, this), step);
        // The hook is told last, when the resource is findable, knows its repository and has its
        // undo action recorded.
        if (hook)
            hook->OnResourceRegistered(r);
        return r;
    }
    QoRDFResource existing = *at;
    if (existing.IsSame(r))
        return r;
    // The same URI met again through another object: its statements move to the registered one.
    const uint8_t saved = existing.GetSaveBits();
    // The save bits taken above are put back after the move, so that merging objects met during a
    // load does not alter them.
    if (loading)
        existing.MergeStatus(r);
    // Takes the first statement until none is left, since each removal changes the set and would
    // upset a running iterator. With two statements on r, the loop runs twice and both end up
    // under existing.
    while (r.HasStatements())
    {
        QoRDFStatementIterator first = r.StatementsBegin();
        QoRDFStatement moving;
        // Removal and insertion are recorded in the same step, so undoing it brings the statements
        // back to the object they came from.
        r.RemoveStatement(first, step, &moving);
        if (!loading)
            moving.SetMovedByMerge(true);
        existing.InsertStatement(moving, nullptr, step);
    }
    if (loading)
        existing.SetSaveBits(saved);
    return existing;
}

// Leaves position at the next registry entry, so a caller can unregister while walking the
// registry, as RemoveDocument does. The position passed in must point to an entry, not to the end.
void QoRDFRepository::UnregisterResource(Registry::iterator& position, QoRDFUndoStep* step,
                                         QoRDFResource* unregistered)
{
    QoRDFResource resource = *position;
    // The hook sees the resource while it is still registered and knows its repository.
    if (hook)
        hook->OnResourceUnregistered(resource);
    resource.SetRepository(nullptr);
    if (unregistered)
        *unregistered = resource;
    // Parked with or without a step. Without one nothing holds the entry, and the next
    // PruneUnregisteredResources erases it.
    auto listed = unregisteredResources.insert(unregisteredResources.end(), resource);
    // Must come before the registry erase: it reads the URI through the position and finds its
    // slot by comparing iterators.
    registryByURI.Erase(URIIndex::Hash(URIKey(*position)), position);
    // An erased position would be a dangling hint for the next registration.
    if (position == lastRegistered)
        lastRegistered = registry.end();
    position = registry.erase(position);
    ++registryGeneration;
    if (step)
    {
        // The hold protects the list entry as long as the action recorded below points at it.
        resource.SetHeldForUndo(true);
        QoRDFUndoStep::AddAction(new QoRDFRepositoryRegisterResource(this, listed), step);
    }
}

// Goes by URI, not by object: any resource with the same URI unregisters the one in the registry.
// Returns false when none is registered.
bool QoRDFRepository::UnregisterResourceByURI(const QoRDFResource& resource, QoRDFUndoStep* step,
                                              QoRDFResource* unregistered)
{
    auto at = FindRegistered(resource);
    if (at == registry.end() || resource.IsNull())
        return false;
    UnregisterResource(at, step, unregistered);
    return true;
}

QoRDFResource QoRDFRepository::FindResource(const QoRDFResource& resource) const
{
    if (resource.IsNull())
        return QoRDFResource();
    // The cast is there because FindRegistered returns an iterator that can be used for changes;
    // the look-up itself changes nothing.
    auto at = const_cast<QoRDFRepository*>(this)->FindRegistered(resource);
    return at == registry.end() ? QoRDFResource() : *at;
}

// The view borrows the URI's text and owns nothing, so it must not be kept beyond the URI itself.
std::u16string_view QoRDFRepository::URIKey(const QoRDFResource& resource)
{
    const char16_t* text = nullptr;
    size_t length = 0;
    QoRDFURITextOf(resource.GetURI(), text, length);
    return std::u16string_view(text, length);
}

// Gives the registry's end when the URI is not registered, and hands back the hash in both cases
// for a following Insert.
QoRDFRepository::Registry::iterator QoRDFRepository::FindRegistered(const QoRDFResource& resource,
                                                                    uint64_t& hash)
{
    const std::u16string_view key = URIKey(resource);
    hash = URIIndex::Hash(key);
    return registryByURI.Find(key, hash, registry.end());
}

uint64_t QoRDFRepository::URIIndex::Hash(std::u16string_view text) noexcept
{
    // Four units a step, each word folded in by a multiply; a last mix spreads every bit into the
    // low bits that pick the slot.
    const char16_t* p = text.data();
    size_t n = text.size();
    // The length goes into the start value, since the tail below is padded with zeros: without it
    // a short text and the same text followed by zero units would hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(n) * 0xFF51AFD7ED558CCDull);
    // A text of 10 units takes two rounds of four and leaves two units for the tail.
    for (; n >= 4; n -= 4, p += 4)
    {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, because the text is aligned for 16-bit
        // units and not for a 64-bit word.
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // Holds the last zero to three units; starting from zero gives the bytes not copied a fixed
    // value.
    uint64_t tail = 0;
    std::memcpy(&tail, p, n * sizeof(char16_t));
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

// Linear probing: starts at the slot the low hash bits name and walks on, wrapping at the end,
// until the URI or an empty slot turns up. The walk ends because Insert never lets the table fill.
QoRDFRepository::Registry::iterator QoRDFRepository::URIIndex::Find(std::u16string_view text, uint64_t hash,
                                                                    Registry::iterator none) const
{
    // Also covers the state before the first Insert and after Clear, when there is no slot array
    // to read.
    if (count == 0)
        return none;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = slots[i];
        // A default-constructed iterator marks an empty slot.
        if (slot.at == Registry::iterator())
            return none;
        // The full hash is compared first, so the registry entry's text is read only for a likely
        // match.
        if (slot.hash == hash)
        {
            const std::u16string_view held = URIKey(*slot.at);
            if (held.size() == text.size() &&
                std::memcmp(held.data(), text.data(), text.size() * sizeof(char16_t)) == 0)
                return slot.at;
        }
    }
}

// Does not look for duplicates; the caller must know from Find that the URI is absent. With 64
// slots, entry 48 still fits (48 * 4 = 192, not above 64 * 3), while entry 49 gives 196 and
// doubles the table first.
void QoRDFRepository::URIIndex::Insert(uint64_t hash, Registry::iterator at)
{
    // At most three quarters full: a URI not yet registered is told apart within a few neighbouring slots.
    if (!slots || (count + 1) * 4 > (mask + 1) * 3)
        Grow();
    // Computed after any growth, since Grow changes the mask.
    size_t i = hash & mask;
    while (slots[i].at != Registry::iterator())
        i = (i + 1) & mask;
    slots[i] = Slot{hash, at};
    ++count;
}

// Removes without leaving a marker, by closing the gap. A plain empty slot would end the search
// for entries that had been pushed past it.
void QoRDFRepository::URIIndex::Erase(uint64_t hash, Registry::iterator at)
{
    if (count == 0)
        return;
    size_t i = hash & mask;
    // The iterator identifies the entry, so no text is compared. An empty slot on the way means it
    // is not in the table, and nothing changes.
    while (slots[i].at != at)
    {
        if (slots[i].at == Registry::iterator())
            return;
        i = (i + 1) & mask;
    }
    // Each later slot of the run moves into the gap unless its home lies between the gap and it: then
    // a look-up from its home would no longer pass the gap.
    for (size_t j = (i + 1) & mask; slots[j].at != Registry::iterator(); j = (j + 1) & mask)
    {
        const size_t home = slots[j].hash & mask;
        // The second form is for a run that wraps. With the gap at 5 and an entry at 7, home 6
        // stays and home 4 moves. With 64 slots, the gap at 62 and an entry at 1, homes 63 and 0
        // stay and home 60 moves.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays)
        {
            // The moved entry leaves a new gap behind, and the walk goes on to close that one.
            slots[i] = slots[j];
            i = j;
        }
    }
    slots[i] = Slot{0, Registry::iterator()};
    --count;
}

void QoRDFRepository::URIIndex::Clear()
{
    slots.reset();
    mask = 0;
    count = 0;
}

// The capacity starts at 64 and doubles, so it stays a power of two, which masking with capacity -
// 1 relies on.
void QoRDFRepository::URIIndex::Grow()
{
    const size_t capacity = slots ? (mask + 1) * 2 : 64;
    std::unique_ptr<Slot[]> old = std::move(slots);
    const size_t oldCapacity = old ? mask + 1 : 0;
    slots = std::make_unique<Slot[]>(capacity);
    mask = capacity - 1;
    for (size_t k = 0; k < oldCapacity; ++k)
    {
        if (old[k].at == Registry::iterator())
            continue;
        // Each entry is placed anew because the mask has gained a bit: a hash ending in 70 belongs
        // in slot 6 of 64 but in slot 70 of 128. The stored hash saves reading the text.
        size_t i = old[k].hash & mask;
        while (slots[i].at != Registry::iterator())
            i = (i + 1) & mask;
        slots[i] = old[k];
    }
}

QoRDFResource QoRDFRepository::FindResourceByURI(const QoSymbol& uri) const
{
    // A temporary resource carries the URI into the look-up; it is not registered by this.
    return uri.IsNull() ? QoRDFResource() : FindResource(QoRDFResource::FromURI(uri));
}

QoRDFResource QoRDFRepository::FindResourceByText(const char16_t* uri) const
{
    return FindResourceByURI(QoSymbol(uri));
}

// Registers the statement's resources, points the statement at the registered objects, then
// inserts it under the subject. Refuses a null statement and one that is inserted already;
// otherwise the result is that of the insertion.
bool QoRDFRepository::AddStatement(const QoRDFStatement& statement, QoRDFUndoStep* step)
{
    if (statement.IsInserted() || !statement.GetImpl())
        return false;
    QoRDFStatement s = statement;
    const QoRDFStatementImpl* impl = s.GetImpl();
    QoRDFResource subject = RegisterResource(impl->subject, step);
    // Read before the insertion so that a load can restore it: a subject edited earlier stays
    // flagged, and an untouched one stays unflagged.
    const bool statementsChanged = subject.IsStatementsChanged();
    // While loading, the change flags that the setters raise are cleared below, so a part that is
    // the registered resource already is left as it is.
    QoRDFResource predicate = RegisterResource(impl->predicate, step);
    if (!loading || !predicate.IsSame(impl->predicate))
        s.SetPredicate(predicate);
    // Literals and other objects are not registered and remain as they are.
    if (impl->objectKind == QoRDFStatement::OBJECT_RESOURCE)
    {
        QoRDFResource object = RegisterResource(s.GetObjectResource(), step);
        if (!loading || !object.IsSame(impl->object))
            s.SetObjectResource(object);
    }
    const bool result = subject.InsertStatement(s, nullptr, step);
    if (loading)
    {
        // What came from a document counts as unchanged, down to the literal itself.
        s.SetSubjectChangedFlag(false);
        s.SetPredicateChangedFlag(false);
        s.SetObjectChangedFlag(false);
        if (s.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            QoRDFLiteral::Of(s.GetObject()).SetChanged(false);
        subject.SetStatementsChanged(statementsChanged);
    }
    return result;
}

// A list of pointers to the registry's own elements in registry order, rebuilt on demand. The
// pointers hold only until a resource is registered or unregistered or the repository is cleared,
// so callers should not keep them across such calls.
const std::vector<const QoRDFResource*>& QoRDFRepository::GetResourceArray() const
{
    if (resourceArrayGeneration != registryGeneration || resourceArray.size() != registry.size())
    {
        resourceArray.clear();
        resourceArray.reserve(registry.size());
        for (const QoRDFResource& resource : registry)
            resourceArray.push_back(&resource);
        resourceArrayGeneration = registryGeneration;
    }
    return resourceArray;
}

// The flag goes up at once, but the position stays empty until MergePendingIndex fills it in. Code
// that uses indexPosition must therefore make sure that nothing is waiting.
void QoRDFRepository::AddToPredicateIndex(const QoRDFStatement& statement)
{
    if (QoRDFStatementImpl* impl = statement.GetImpl())
    {
        impl->indexed = true;
        impl->indexPosition = {};
    }
    // Merged when the index is next read: the waiting list takes a handle a statement, a fifth of
    // the index node it stands for.
    pendingIndex.push_back(statement);
}

// Appends to statements and leaves what is already in it. The key is a statement with just a
// predicate, which the index order treats as equal to those with the same predicate URI.
void QoRDFRepository::CollectStatementsWithPredicate(const QoRDFResource& predicate,
                                                     std::vector<QoRDFStatement>& statements) const
{
    const QoRDFStatement key(predicate);
    if (!predicateIndex.empty() || pendingIndex.empty())
    {
        const auto [first, last] = GetPredicateIndex().equal_range(key);
        statements.insert(statements.end(), first, last);
        return;
    }
    // Nothing merged yet: the merge would put the run of one predicate URI in the order of the
    // waiting list. The answers for the predicate objects met last wait in a small table, so that a
    // document of a few predicates compares each with the key about once.
    const std::less<QoRDFStatement> less;
    struct Known
    {
        const QoRDFResourceImpl* predicate = nullptr;
        bool matches = false;
        // Tells an unused entry from one that holds the answer for a null predicate.
        bool set = false;
    };
    std::array<Known, 64> known{};
    for (const QoRDFStatement& waiting : pendingIndex)
    {
        const QoRDFResourceImpl* of = qordf_detail::PredicateOf(waiting);
        // Picks an entry from the address without its low four bits: 0x1230 gives 0x123, or 291,
        // and 291 % 64 is 35. Two predicates sharing an entry overwrite each other, which costs a
        // new comparison but never gives a wrong answer.
        Known& slot = known[(reinterpret_cast<uintptr_t>(of) >> 4) % known.size()];
        // Equal in the index order when neither sorts before the other, so different objects with
        // one URI both match.
        if (!slot.set || slot.predicate != of)
            slot = {of, !less(waiting, key) && !less(key, waiting), true};
        if (slot.matches)
            statements.push_back(waiting);
    }
}

// Numbers the distinct predicates, ranks them by URI, sorts the waiting statements by rank and
// inserts them run by run. This compares URIs once per distinct predicate pair in the sort instead
// of at every insertion. For predicates b, a, b the numbers are 0, 1, 0, the ranks 1, 0, 1, and
// the statements go in as 1, 0, 2.
void QoRDFRepository::MergePendingIndex() const
{
    std::vector<QoRDFStatement> pending;
    pending.swap(pendingIndex);
    // Each distinct predicate object once, in the order first met.
    std::vector<const QoRDFResourceImpl*> predicates;
    std::vector<uint32_t> predicateOf(pending.size());
    {
        std::unordered_map<const QoRDFResourceImpl*, uint32_t> numbers;
        const QoRDFResourceImpl* last = nullptr;
        uint32_t lastNumber = 0;
        for (size_t i = 0; i < pending.size(); ++i)
        {
            const QoRDFResourceImpl* predicate = qordf_detail::PredicateOf(pending[i]);
            // Neighbouring statements with the same predicate skip the map. The test for the first
            // one is needed because last starts as null, which is also a possible predicate.
            if (i == 0 || predicate != last)
            {
                auto [at, added] = numbers.try_emplace(predicate, static_cast<uint32_t>(predicates.size()));
                if (added)
                    predicates.push_back(predicate);
                last = predicate;
                lastNumber = at->second;
            }
            predicateOf[i] = lastNumber;
        }
    }
    // The predicates in index order; objects of one URI share a rank.
    std::vector<uint32_t> byURI(predicates.size());
    for (uint32_t i = 0; i < byURI.size(); ++i)
        byURI[i] = i;
    const auto uriOf = [&](uint32_t number) -> const QoSymbol&
    {
        const QoRDFResourceImpl* predicate = predicates[number];
        return predicate ? predicate->uri : QoSymbol::GetEmpty();
    };
    // The sort need not be stable: predicates that compare equal get the same rank below, whatever
    // their order here.
    std::sort(byURI.begin(), byURI.end(),
              [&](uint32_t a, uint32_t b) { return QoRDFCompareURIText(uriOf(a), uriOf(b)) < 0; });
    std::vector<uint32_t> rank(predicates.size());
    // Ends as the highest rank, not the number of ranks, hence the 2 added to the size of start.
    uint32_t ranks = 0;
    for (size_t i = 0; i < byURI.size(); ++i)
    {
        if (i > 0 && QoRDFCompareURIText(uriOf(byURI[i - 1]), uriOf(byURI[i])) != 0)
            ++ranks;
        rank[byURI[i]] = ranks;
    }
    // A stable counting sort by rank keeps the order of arrival within each predicate.
    std::vector<uint32_t> start(static_cast<size_t>(ranks) + 2, 0);
    // Counts go one place up, so that the running sum below turns start[r] into the first output
    // place of rank r. In the b, a, b example the counts 0, 1, 2 become 0, 1, 3: rank 0 starts at
    // 0 and rank 1 at 1.
    for (uint32_t number : predicateOf)
        ++start[rank[number] + 1];
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<uint32_t> order(pending.size());
    for (uint32_t i = 0; i < pending.size(); ++i)
        order[start[rank[predicateOf[i]]]++] = i;
    // Each statement goes behind the one before it of its run, where a search from the root would
    // put it too: that one was placed behind every statement of the same predicate URI.
    const bool wasEmpty = predicateIndex.empty();
    QoRDFStatementSet::const_iterator at = predicateIndex.end();
    uint32_t previousRank = 0;
    for (size_t k = 0; k < order.size(); ++k)
    {
        const uint32_t i = order[k];
        const uint32_t r = rank[predicateOf[i]];
        // Into an empty index everything goes at the end, as the order is already right. Otherwise
        // the first statement of each run is searched for and lands behind the equal ones already
        // there; the rest follow it by hint.
        if (wasEmpty)
            at = predicateIndex.insert(predicateIndex.end(), pending[i]);
        else if (k > 0 && r == previousRank)
            at = predicateIndex.insert(std::next(at), pending[i]);
        else
            at = predicateIndex.insert(pending[i]);
        previousRank = r;
        // From here on the statement can be erased or compared by its position without a search.
        if (QoRDFStatementImpl* impl = pending[i].GetImpl(); impl && impl->indexed)
            impl->indexPosition = at;
    }
    // The waiting list keeps its buffer for the next batch instead of growing a new one.
    pending.clear();
    // Swapped back only if nothing has started waiting in the meantime; otherwise those statements
    // would be lost.
    if (pendingIndex.empty())
        pendingIndex.swap(pending);
}

// Merges first, because a waiting statement is not in the index yet and has no position to erase
// by.
void QoRDFRepository::RemoveFromPredicateIndex(const QoRDFStatement& statement)
{
    if (!pendingIndex.empty())
        MergePendingIndex();
    // A statement is indexed where its subject is registered; one that is not is looked for.
    if (QoRDFStatementImpl* impl = statement.GetImpl();
        impl && impl->indexed && impl->subject.GetRepository() == this)
    {
        // Lowered before the erase, so that the stale position is not used again.
        impl->indexed = false;
        predicateIndex.erase(impl->indexPosition);
        return;
    }
    auto [first, last] = predicateIndex.equal_range(statement);
    for (auto it = first; it != last; ++it)
    {
        // Equal order only means the same predicate URI, so the statement itself is picked by
        // identity. If it is not in the run, nothing happens.
        if (it->IsSame(statement))
        {
            predicateIndex.erase(it);
            return;
        }
    }
}

namespace
{
// A handle that takes a reference of its own (the symbol's pointer constructor adopts one).
QoRDFStatement HandleOf(const QoRDFStatementImpl* impl)
{
    QoSymbol symbol;
    symbol = const_cast<QoRDFStatementImpl*>(impl);
    return QoRDFStatement(symbol);
}
} // namespace

// First means first in index order: by predicate URI, then by arrival. Returns a null statement
// when the object is null or not found.
QoRDFStatement QoRDFRepository::FindFirstStatementWithObject(const QoSymbol& object) const
{
    if (object.IsNull())
        return QoRDFStatement();
    // Fetched before the resource branch too, as IsBeforeInIndex relies on the positions that the
    // merge fills in.
    const QoRDFStatementSet& index = GetPredicateIndex();
    const QoRDFResourceImpl* resource = qordf_detail::ExactImpl<QoRDFResourceImpl>(object.GetPointer());
    if (!resource)
    {
        // Literals and texts keep no list of the statements holding them.
        for (const QoRDFStatement& statement : index)
        {
            const QoRDFStatementImpl* impl = statement.GetImpl();
            // Compares by identity: another literal with the same text does not match.
            if (impl && impl->objectKind != QoRDFStatement::OBJECT_NONE &&
                impl->object.GetPointer() == object.GetPointer())
                return statement;
        }
        return QoRDFStatement();
    }
    // Of the statements naming the resource, those in this index: inserted with a subject
    // registered here.
    const QoRDFStatementImpl* first = nullptr;
    // The chain of uses is not in index order, so all of it is walked and the earliest kept.
    for (const QoRDFStatementImpl* use = resource->firstUse; use; use = use->nextUse)
    {
        if (!use->indexed || use->subject.GetRepository() != this)
            continue;
        if (!first || IsBeforeInIndex(use, first))
            first = use;
    }
    return first ? HandleOf(first) : QoRDFStatement();
}

// Both statements must be in this index with their positions set, and they must be different ones.
bool QoRDFRepository::IsBeforeInIndex(const QoRDFStatementImpl* a, const QoRDFStatementImpl* b) const
{
    const std::less<QoRDFStatement> less;
    const QoRDFStatement first = HandleOf(a);
    const QoRDFStatement second = HandleOf(b);
    if (less(first, second))
        return true;
    if (less(second, first))
        return false;
    // One predicate run, ordered by arrival: step from both places at once, so that the walk is
    // as long as the distance between them, not as the run.
    auto fromFirst = a->indexPosition;
    auto fromSecond = b->indexPosition;
    const auto end = predicateIndex.end();
    for (;;)
    {
        // Take a at place 10 and b at place 12 of one long run: the first round reaches 11 and 13,
        // and the second step from a meets b, so a comes first.
        if (++fromFirst == b->indexPosition)
            return true;
        // Leaving the run, by the end of the index or a later predicate, without having met b
        // means that b lies before a.
        if (fromFirst == end || less(first, *fromFirst))
            return false;
        if (++fromSecond == a->indexPosition)
            return false;
        // The mirror case: nothing after b in the run was a, so a comes first.
        if (fromSecond == end || less(second, *fromSecond))
            return true;
    }
}

// Takes all statements with the predicate out of the index and their subjects and appends them to
// detached, which keeps them alive. No undo is recorded and nothing is parked.
void QoRDFRepository::DetachStatementsWithPredicate(const QoRDFResource& predicate,
                                                    std::vector<QoRDFStatement>& detached)
{
    const QoRDFStatement key(predicate);
    auto [first, last] = GetPredicateIndex().equal_range(key);
    // Copied first, as erasing the range destroys the handles in it.
    std::vector<QoRDFStatement> run(first, last);
    predicateIndex.erase(first, last);
    // All flags go down before any subject is touched, since every position of the run is already
    // invalid.
    for (const QoRDFStatement& statement : run)
        statement.GetImpl()->indexed = false;
    for (QoRDFStatement& statement : run)
    {
        detached.push_back(statement);
        QoRDFResource subject = statement.GetSubject();
        statement.SetInserted(false);
        // Erases by key, so the subject loses all its statements with the predicate at once; for
        // further ones of the same subject there is nothing left to erase.
        if (QoRDFResourceImpl* set = subject.GetImpl())
            set->erase(key);
    }
}

// Parks the statement before erasing it, since the handle being copied lives in the set. The
// returned place is what ReinsertRemovedStatement needs to bring it back.
QoRDFRepository::RemovedStatements::iterator
QoRDFRepository::MoveToRemovedStatements(QoRDFStatementSet& set, QoRDFStatementSet::const_iterator at)
{
    auto listed = removedStatements.insert(removedStatements.end(), *at);
    set.erase(at);
    return listed;
}

// Inserts before erasing, because the list entry is the source of the insertion. The position is
// invalid afterwards.
void QoRDFRepository::ReinsertRemovedStatement(RemovedStatements::iterator position, QoRDFResource resource,
                                               QoRDFUndoStep* step)
{
    resource.InsertStatement(*position, nullptr, step);
    removedStatements.erase(position);
}

// Returns false, without entering the loading state, if the document is in the set already. A null
// document has no name to check and is accepted each time.
bool QoRDFRepository::BeginDocument(const QoSymbol& document)
{
    if (!document.IsNull() && documents.count(document))
        return false;
    loading = true;
    return true;
}

// The document enters the set here and not at the start, so a load that never gets this far does
// not count as loaded.
void QoRDFRepository::EndDocument(const QoSymbol& document)
{
    loading = false;
    if (!document.IsNull())
        documents.insert(document);
}

// Changes only the names, not the statements. Erasing before inserting keeps the document in the
// set when the old and the new one are the same.
void QoRDFRepository::ReplaceMainDocument(const QoSymbol& document)
{
    if (!mainDocument.IsNull())
        documents.erase(mainDocument);
    mainDocument = document;
    if (!document.IsNull())
        documents.insert(document);
}

// Removes the document's statements, then unregisters resources that nothing needs any more.
// Statements from elsewhere mark their subject, predicate and object; if A says s p o and B says s
// p x, removing A keeps s, p and x, and o goes unless another reason below keeps it.
bool QoRDFRepository::RemoveDocument(const QoSymbol& document, QoRDFUndoStep* step)
{
    if (document.IsNull() || !documents.count(document))
        return false;
    // Marks left from earlier use would keep resources that should go.
    for (const QoRDFResource& registered : registry)
        QoRDFResource(registered).SetMarked(false);
    // Removals change the sets walked here; walk copies.
    const std::vector<QoRDFResource> resources(registry.begin(), registry.end());
    for (QoRDFResource resource : resources)
    {
        const std::vector<QoRDFStatement> statements(resource.GetStatements().begin(),
                                                     resource.GetStatements().end());
        for (const QoRDFStatement& statement : statements)
        {
            if (statement.GetDocument().IsSame(document))
            {
                QoRDFStatementIterator at = resource.FindStatement(statement);
                resource.RemoveStatement(at, step);
            }
            else
            {
                resource.SetMarked(true);
                statement.GetPredicate().SetMarked(true);
                if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
                    statement.GetObjectResource().SetMarked(true);
            }
        }
    }
    for (auto at = registry.begin(); at != registry.end();)
    {
        QoRDFResource resource = *at;
        // Besides marked resources, top-level ones and those with source info stay even when no
        // statement mentions them.
        const bool keep = resource.IsMarked() || resource.IsTopLevel() || !resource.GetSourceInfo().IsNull();
        resource.SetMarked(false);
        if (keep)
            ++at;
        else
            UnregisterResource(at, step);
    }
    RemoveDocumentURI(document, step);
    return true;
}

void QoRDFRepository::RemoveOtherDocuments()
{
    // RemoveDocument erases from the set, so a copy is walked. No step is passed, so these
    // removals cannot be undone.
    const DocumentSet walked = documents;
    for (const QoSymbol& document : walked)
    {
        if (!document.IsSame(mainDocument))
            RemoveDocument(document);
    }
}

void QoRDFRepository::RemoveDocumentURI(const QoSymbol& document, QoRDFUndoStep* step)
{
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFRepositoryInsertDocumentURI(this, document), step);
    documents.erase(document);
}

void QoRDFRepository::InsertDocumentURI(const QoSymbol& document, QoRDFUndoStep* step)
{
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFRepositoryRemoveDocumentURI(this, document), step);
    documents.insert(document);
}

void QoRDFRepository::SetMainDocumentBaseURI(const QoSymbol& uri, QoRDFUndoStep* step)
{
    // Recorded before the assignment, while baseURI still has the old value.
    if (step)
        QoRDFUndoStep::AddAction(new QoRDFRepositorySetMainDocumentBaseURI(this, baseURI), step);
    baseURI = uri;
}

// Strips the source info from the parked statements and erases those that no undo needs.
// Statements whose source info is of the class keep are passed over entirely; with a null keep
// none are.
void QoRDFRepository::PruneRemovedStatements(const QoSymbolImplClass* keep)
{
    for (auto at = removedStatements.begin(); at != removedStatements.end();)
    {
        QoRDFStatement statement = *at;
        if (keep && statement.GetSourceInfo().IsClass(keep))
        {
            ++at;
            continue;
        }
        statement.SetSourceInfo(QoSymbol());
        // An entry held for undo stays even without source info, because an undo action may still
        // use its place in the list.
        at = statement.IsHeldForUndo() ? std::next(at) : removedStatements.erase(at);
    }
}

// As for the removed statements, but with no class to spare.
void QoRDFRepository::PruneUnregisteredResources()
{
    for (auto at = unregisteredResources.begin(); at != unregisteredResources.end();)
    {
        QoRDFResource resource = *at;
        resource.SetSourceInfo(QoSymbol());
        at = resource.IsHeldForUndo() ? std::next(at) : unregisteredResources.erase(at);
    }
}

// Parked entries go first, then the registered resources and the indexed statements lose their
// source info but stay where they are.
void QoRDFRepository::DropSourceInfo()
{
    PruneRemovedStatements();
    PruneUnregisteredResources();
    for (const QoRDFResource& registered : registry)
        QoRDFResource(registered).SetSourceInfo(QoSymbol());
    for (const QoRDFStatement& indexed : GetPredicateIndex())
        QoRDFStatement(indexed).SetSourceInfo(QoSymbol());
}

// Leaves everything alone if the repository's own info is of the given class. The result is true
// in both cases, so it does not tell whether anything was dropped.
bool QoRDFRepository::DropSourceInfoUnlessOfClass(const QoSymbolImplClass* cls)
{
    if (!repositoryInfo.IsClass(cls))
    {
        DropSourceInfo();
        repositoryInfo = QoSymbol();
    }
    return true;
}
