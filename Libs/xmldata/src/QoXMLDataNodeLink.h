#pragma once

// The link from a node to its document store. Nodes without side data all point to the store's one
// shared link; a node that needs side data gets a link record of its own, taken from a process-wide
// fixed-block pool. Every link that a node holds counts as one reference on the store.

#include <memory>

#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLDataStore;
// Side records, each defined in its own header. A record's copy constructor makes the independent copy
// that a copied link needs; its destructor frees what the record owns.
class QoXMLDataViewState;
class QoXMLDataTableLayout;
class QoXMLDataScopeRecord;
class QoXMLDataDocumentContext;

// The counted object that names the entity a node came from.
using QoXMLDataEntityReference = QoRefHandle<QoReferenceCounted>;

class QoXMLDataNodeLink
{
public:
    static constexpr size_t LinksPerChunk = 1000;

    // A cleared link; only the pool functions below make and free links.
    QoXMLDataNodeLink() noexcept = default;
    QoXMLDataNodeLink(const QoXMLDataNodeLink&) = delete;
    QoXMLDataNodeLink& operator=(const QoXMLDataNodeLink&) = delete;

    // The process-wide pool of link blocks, made on first use.
    static QoFixedBlockPool& GetLinkPool();
    // A cleared link from the pool (no store, no side data), or null when the pool yields no block.
    static QoXMLDataNodeLink* Allocate();
    // Returns a link to the pool; its store reference is not touched. Null is ignored.
    static void Free(QoXMLDataNodeLink* link);

    // True when the link is its store's shared link.
    static bool IsPrimary(const QoXMLDataNodeLink* link);
    bool HasSideData() const noexcept
    {
        if (documentContext != nullptr || !postValidation.IsNull())
            return true;
        return rare != nullptr && (rare->viewState != nullptr || rare->tableLayout != nullptr ||
                                   rare->scopeRecord != nullptr || !rare->entityReference.IsNull());
    }
    // A new link filled by CopyFrom, or null when the pool yields no block. Like CopyFrom it adds no
    // store reference: the node that installs the copy does.
    static QoXMLDataNodeLink* Clone(const QoXMLDataNodeLink* link);
    // What Clone makes of a link without side data of the store: a cleared link of that store.
    static QoXMLDataNodeLink* AllocateFor(QoXMLDataStore* store);
    // Takes the source's store and copies of its side records; the entity reference is shared. The
    // post-validation record is not copied (a copied node has not been validated): this link drops its own.
    void CopyFrom(const QoXMLDataNodeLink& source);
    // Replaces the entity reference, telling the entity-reference protector of the change.
    void SetEntityReference(const QoXMLDataEntityReference& handle);
    // Frees every side record, drops the entity reference and the post-validation record, then drops
    // the store reference.
    void ClearSideData();
    // Drops a node's link: a shared link releases one store reference; an own link is cleared and
    // goes back to the pool. Null is ignored.
    static void Release(QoXMLDataNodeLink* link);

    // The records that few links hold (view and table state, a scope record, an entity reference)
    // are kept in the link's rarely used record: these read them without making it.
    QoXMLDataViewState* GetViewState() const noexcept { return rare ? rare->viewState : nullptr; }
    QoXMLDataTableLayout* GetTableLayout() const noexcept { return rare ? rare->tableLayout : nullptr; }
    QoXMLDataScopeRecord* GetScopeRecord() const noexcept { return rare ? rare->scopeRecord : nullptr; }
    const QoXMLDataEntityReference& GetEntityReference() const noexcept
    {
        static const QoXMLDataEntityReference none;
        return rare ? rare->entityReference : none;
    }
    // The fields for writing, the rarely used record made first when there is none.
    QoXMLDataViewState*& ViewState() { return GetRare().viewState; }
    QoXMLDataTableLayout*& TableLayout() { return GetRare().tableLayout; }
    QoXMLDataScopeRecord*& ScopeRecord() { return GetRare().scopeRecord; }

    QoXMLDataStore* store = nullptr;
    QoXMLDataDocumentContext* documentContext = nullptr;
    // The node's post-validation record (a validator symbol), or null. Kept here rather than in the
    // document context: most validated nodes need nothing else of their own.
    QoSymbol postValidation;

private:
    struct Rare
    {
        QoXMLDataViewState* viewState = nullptr;
        QoXMLDataTableLayout* tableLayout = nullptr;
        QoXMLDataScopeRecord* scopeRecord = nullptr;
        QoXMLDataEntityReference entityReference;
    };
    Rare& GetRare();

    // Validated nodes take a link each: what most of them lack stays out of it.
    std::unique_ptr<Rare> rare;
};
