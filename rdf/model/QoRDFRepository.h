#pragma once

// The RDF model of one open document and of the documents it imports: the registry of resources by
// URI, the index of their statements by predicate, the documents read into it, the main document
// with its base URI and encoding, and the prefix declarations (as an abbreviator).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "rdf/model/QoRDFAbbreviator.h"
#include "rdf/model/QoRDFModel.h"

class QoRDFRepository : public QoRDFAbbreviator
{
public:
    // Observer of resource registration.
    class Hook
    {
    public:
        virtual ~Hook() = default;
        virtual void OnResourceRegistered(const QoRDFResource& /*resource*/) {}
        virtual void OnResourceUnregistered(const QoRDFResource& /*resource*/) {}
        virtual bool IsBuiltInTerm(const QoSymbol& /*uri*/) { return false; }

        QoRDFRepository* repository = nullptr;
    };

    struct URILess
    {
        bool operator()(const QoRDFResource& a, const QoRDFResource& b) const
        {
            const QoSymbol& first = URIOf(a);
            const QoSymbol& second = URIOf(b);
            return first.GetPointer() != second.GetPointer() && QoRDFCompareURIText(first, second) < 0;
        }
        // GetURI read in place: every step of a registry look-up takes two.
        static const QoSymbol& URIOf(const QoRDFResource& resource)
        {
            const QoRDFResourceImpl* impl = qordf_detail::ExactImpl<QoRDFResourceImpl>(resource.GetPointer());
            return impl != nullptr ? impl->uri : QoSymbol::GetEmpty();
        }
    };
    struct SymbolLess
    {
        bool operator()(const QoSymbol& a, const QoSymbol& b) const { return a.Compare(b) < 0; }
    };
    // Its nodes come from the model pool, as the statement sets' do.
    using Registry = std::set<QoRDFResource, URILess, QoRDFPoolAllocator<QoRDFResource>>;
    using RemovedStatements = std::list<QoRDFStatement>;
    using UnregisteredResources = std::list<QoRDFResource>;
    using DocumentSet = std::set<QoSymbol, SymbolLess>;

    explicit QoRDFRepository(Hook* hook = nullptr);
    QoRDFRepository(const QoRDFRepository&) = delete;
    QoRDFRepository& operator=(const QoRDFRepository&) = delete;
    ~QoRDFRepository() override;

    // Empties the graph and the prefixes, breaking the cycles between resources and statements.
    void Clear();

    // Answers the registered resource for R's URI; a second object of a registered URI is merged
    // into the registered one.
    QoRDFResource RegisterResource(const QoRDFResource& resource, QoRDFUndoStep* step = nullptr);
    void UnregisterResource(Registry::iterator& position, QoRDFUndoStep* step = nullptr,
                            QoRDFResource* unregistered = nullptr);
    bool UnregisterResourceByURI(const QoRDFResource& resource, QoRDFUndoStep* step = nullptr,
                                 QoRDFResource* unregistered = nullptr);
    QoRDFResource FindResource(const QoRDFResource& resource) const;
    QoRDFResource FindResourceByURI(const QoSymbol& uri) const;
    QoRDFResource FindResourceByText(const char16_t* uri) const;
    const Registry& GetResources() const { return registry; }
    // The registered resources in registry order, as one array: a walk over all of them reads it
    // front to back instead of stepping through the tree. Made again after the registry changed;
    // valid until it changes.
    const std::vector<const QoRDFResource*>& GetResourceArray() const;

    bool AddStatement(const QoRDFStatement& statement, QoRDFUndoStep* step = nullptr);
    void AddToPredicateIndex(const QoRDFStatement& statement);
    void RemoveFromPredicateIndex(const QoRDFStatement& statement);
    // Every statement of the registered resources, ordered by predicate URI and, within one
    // predicate, in the order they were added. Statements added since the last read wait in a list
    // and are merged in here when the index is next read, so a load builds the index run by run, and
    // an open that never reads it before its first paint builds it only when asked.
    const QoRDFStatementSet& GetPredicateIndex() const
    {
        if (!pendingIndex.empty())
            MergePendingIndex();
        return predicateIndex;
    }
    // Whether the index holds a statement (merged or waiting), without merging what waits.
    bool HasIndexedStatements() const { return !predicateIndex.empty() || !pendingIndex.empty(); }
    // Appends the statements of the index whose predicate has this one's URI, in index order (the
    // order they were added). While nothing is merged yet the waiting list is read as it stands,
    // so that an open's few look-ups by predicate leave the index unbuilt.
    void CollectStatementsWithPredicate(const QoRDFResource& predicate,
                                        std::vector<QoRDFStatement>& statements) const;
    // Appends the statements of the index that keep accepts, in index order. While nothing is
    // merged yet the waiting list is read in its order and what keep accepted is then sorted by
    // predicate URI, keeping that order within one: the merge would put them so.
    template <class Keep>
    void CollectIndexedStatements(Keep&& keep, std::vector<QoRDFStatement>& statements) const
    {
        if (!predicateIndex.empty() || pendingIndex.empty())
        {
            for (const QoRDFStatement& statement : GetPredicateIndex())
            {
                if (keep(statement))
                    statements.push_back(statement);
            }
            return;
        }
        const auto from = static_cast<std::ptrdiff_t>(statements.size());
        for (const QoRDFStatement& statement : pendingIndex)
        {
            if (keep(statement))
                statements.push_back(statement);
        }
        std::stable_sort(statements.begin() + from, statements.end(), std::less<QoRDFStatement>());
    }
    // The first statement of the predicate index whose object is this very object (the same
    // symbol); null when none is. For a resource only the statements naming it are looked at.
    QoRDFStatement FindFirstStatementWithObject(const QoSymbol& object) const;
    void DetachStatementsWithPredicate(const QoRDFResource& predicate, std::vector<QoRDFStatement>& detached);
    const RemovedStatements& GetRemovedStatements() const { return removedStatements; }
    RemovedStatements::iterator MoveToRemovedStatements(QoRDFStatementSet& set,
                                                        QoRDFStatementSet::const_iterator at);
    void ReinsertRemovedStatement(RemovedStatements::iterator position, QoRDFResource resource,
                                  QoRDFUndoStep* step);
    const UnregisteredResources& GetUnregisteredResources() const { return unregisteredResources; }

    bool BeginDocument(const QoSymbol& document);
    void EndDocument(const QoSymbol& document);
    int32_t NextDocumentNumber() { return ++documentCounter; }
    uint32_t NextTemporaryNameNumber() { return temporaryNameCounter++; }
    void SetMainDocument(const QoSymbol& document) { mainDocument = document; }
    void ReplaceMainDocument(const QoSymbol& document);
    const QoSymbol& GetMainDocument() const { return mainDocument; }
    const DocumentSet& GetDocuments() const { return documents; }
    bool RemoveDocument(const QoSymbol& document, QoRDFUndoStep* step = nullptr);
    void RemoveOtherDocuments();
    void RemoveDocumentURI(const QoSymbol& document, QoRDFUndoStep* step = nullptr);
    // The undo of RemoveDocumentURI; with a step it records the removal again, for redo.
    void InsertDocumentURI(const QoSymbol& document, QoRDFUndoStep* step = nullptr);
    void SetMainDocumentBaseURI(const QoSymbol& uri, QoRDFUndoStep* step = nullptr);
    const QoSymbol& GetMainDocumentBaseURI() const { return baseURI; }
    void SetEncoding(const QoSymbol& name) { encoding = name; }
    const QoSymbol& GetEncoding() const { return encoding; }
    void SetRepositoryInfo(const QoSymbol& info) { repositoryInfo = info; }
    const QoSymbol& GetRepositoryInfo() const { return repositoryInfo; }

    // Statements whose source-form information is of class keep (when given) stay listed with it:
    // another writer still has to take their recorded form out.
    void PruneRemovedStatements(const QoSymbolImplClass* keep = nullptr);
    void PruneUnregisteredResources();
    void DropSourceInfo();
    bool DropSourceInfoUnlessOfClass(const QoSymbolImplClass* cls);

    Hook* GetHook() const { return hook; }
    bool IsClearing() const { return clearing; }
    bool IsLoading() const { return loading; }

    // Undo entries hold this, not the repository: it goes null when the repository goes, so an undo
    // history that outlives its repository never reaches into freed memory.
    using Liveness = std::shared_ptr<QoRDFRepository*>;
    const Liveness& GetLiveness() const { return liveness; }

    // Used by the undo entries of statement removals.
    void EraseRemovedStatement(RemovedStatements::iterator position) { removedStatements.erase(position); }
    void EraseUnregisteredResource(UnregisteredResources::iterator position)
    {
        unregisteredResources.erase(position);
    }

private:
    // The text of a registered resource's URI: a view of the characters the resource holds.
    static std::u16string_view URIKey(const QoRDFResource& resource);
    Registry::iterator FindRegistered(const QoRDFResource& resource)
    {
        uint64_t hash = 0;
        return FindRegistered(resource, hash);
    }

    // Sorts the waiting statements by predicate, keeping their order within one predicate, and puts
    // each run behind the statements of its predicate that the index holds already.
    void MergePendingIndex() const;
    // Whether a stands before b in the merged predicate index; both must be in it.
    bool IsBeforeInIndex(const QoRDFStatementImpl* a, const QoRDFStatementImpl* b) const;

    // The registry again, by the hash of the URI text: open addressing over one flat array of
    // (hash, registry position) pairs, so that a look-up reads one run of neighbouring slots and
    // follows a position only where the hashes agree. A URI met for the first time costs one slot
    // read. The texts stay valid while their resources are registered (a registered resource is
    // taken out before its URI changes).
    class URIIndex
    {
    public:
        static uint64_t Hash(std::u16string_view text) noexcept;
        // The registered resource with this text, or none.
        Registry::iterator Find(std::u16string_view text, uint64_t hash, Registry::iterator none) const;
        void Insert(uint64_t hash, Registry::iterator at);
        // Takes out the slot of exactly this position; nothing when it is not held.
        void Erase(uint64_t hash, Registry::iterator at);
        void Clear();
        size_t Size() const { return count; }

    private:
        struct Slot
        {
            uint64_t hash;
            Registry::iterator at; // a value-initialised position marks a free slot
        };
        void Grow();

        std::unique_ptr<Slot[]> slots;
        size_t mask = 0;
        size_t count = 0;
    };

    Registry::iterator FindRegistered(const QoRDFResource& resource, uint64_t& hash);

    Registry registry;
    // The resource registered last: a document names its resources mostly in the order of their
    // URIs (C1, C10, C11, ...), so the next one is looked for just behind it before the tree is
    // searched from its root. The registry's end when there is none.
    Registry::iterator lastRegistered = registry.end();
    // Counts the registry's changes; the resource array is of the generation it was made at.
    uint64_t registryGeneration = 0;
    mutable uint64_t resourceArrayGeneration = ~uint64_t(0);
    mutable std::vector<const QoRDFResource*> resourceArray;
    URIIndex registryByURI;
    mutable QoRDFStatementSet predicateIndex;
    // Added to the index but not yet merged into it, in the order they came. A statement listed
    // here is marked indexed but has no index position yet.
    mutable std::vector<QoRDFStatement> pendingIndex;
    RemovedStatements removedStatements;
    UnregisteredResources unregisteredResources;
    bool clearing = false;
    bool loading = false;
    uint32_t temporaryNameCounter = 0;
    int32_t documentCounter = 0;
    QoSymbol repositoryInfo;
    DocumentSet documents;
    QoSymbol mainDocument;
    QoSymbol baseURI;
    QoSymbol encoding;
    Hook* hook = nullptr;
    Liveness liveness;
};
