#include "Libs/xmldata/src/QoXMLDataNodeLink.h"

#include <memory>
#include <new>

#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

static_assert(sizeof(QoXMLDataNodeLink) == 32, "a link is four pointers");

namespace
{
template <class T> std::unique_ptr<T> CopyRecord(const T* source)
{
    return std::unique_ptr<T>(source ? new T(*source) : nullptr);
}

template <class T> void DeleteRecord(T*& record)
{
    // Cleared before the delete, so that nothing reached from the record's destructor sees it.
    T* doomed = record;
    record = nullptr;
    delete doomed;
}
} // namespace

QoFixedBlockPool& QoXMLDataNodeLink::GetLinkPool()
{
    // Lives until the process ends: stores that outlive every user (the default store) keep links in it.
    static QoFixedBlockPool* pool = new QoFixedBlockPool(sizeof(QoXMLDataNodeLink), LinksPerChunk);
    return *pool;
}

QoXMLDataNodeLink* QoXMLDataNodeLink::Allocate()
{
    void* block = GetLinkPool().Allocate();
    return block ? new (block) QoXMLDataNodeLink() : nullptr;
}

void QoXMLDataNodeLink::Free(QoXMLDataNodeLink* link)
{
    if (link == nullptr)
        return;
    link->~QoXMLDataNodeLink();
    GetLinkPool().Free(link);
}

bool QoXMLDataNodeLink::IsPrimary(const QoXMLDataNodeLink* link)
{
    return link != nullptr && link->store != nullptr && link->store->GetSharedLink() == link;
}

QoXMLDataNodeLink::Rare& QoXMLDataNodeLink::GetRare()
{
    if (rare == nullptr)
        rare = std::make_unique<Rare>();
    return *rare;
}

QoXMLDataNodeLink* QoXMLDataNodeLink::Clone(const QoXMLDataNodeLink* link)
{
    if (link == nullptr)
        return nullptr;
    QoXMLDataNodeLink* copy = Allocate();
    if (copy == nullptr)
        return nullptr;
    try
    {
        copy->CopyFrom(*link);
    }
    catch (...)
    {
        Free(copy);
        throw;
    }
    return copy;
}

QoXMLDataNodeLink* QoXMLDataNodeLink::AllocateFor(QoXMLDataStore* store)
{
    QoXMLDataNodeLink* link = Allocate();
    if (link == nullptr)
        return nullptr;
    link->store = store;
    if (QoXMLDataStore::TEntityProtector* protector = QoXMLDataStore::GetEntityProtector())
        protector->Protect(&link->GetRare().entityReference, store);
    return link;
}

void QoXMLDataNodeLink::CopyFrom(const QoXMLDataNodeLink& source)
{
    if (&source == this)
        return;
    // Every record is copied before anything changes, so a failed allocation leaves this link as it was.
    std::unique_ptr<QoXMLDataViewState> newViewState = CopyRecord(source.GetViewState());
    std::unique_ptr<QoXMLDataTableLayout> newTableLayout = CopyRecord(source.GetTableLayout());
    std::unique_ptr<QoXMLDataScopeRecord> newScopeRecord = CopyRecord(source.GetScopeRecord());
    std::unique_ptr<QoXMLDataDocumentContext> newContext = CopyRecord(source.documentContext);
    QoXMLDataStore::TEntityProtector* protector = QoXMLDataStore::GetEntityProtector();
    const bool needsRare = newViewState != nullptr || newTableLayout != nullptr || newScopeRecord != nullptr ||
                           !source.GetEntityReference().IsNull() || protector != nullptr;
    if (needsRare)
        GetRare();
    // The record stays behind, but a recorded node answers as one with a context: so does its copy.
    if (newContext == nullptr && !source.postValidation.IsNull())
        newContext = std::make_unique<QoXMLDataDocumentContext>();

    // A link that is reused drops its old records; its store reference belongs to its node.
    if (rare != nullptr)
    {
        QoXMLDataGridTableConf::ReleaseRowState(rare->viewState);
        DeleteRecord(rare->viewState);
        DeleteRecord(rare->tableLayout);
        DeleteRecord(rare->scopeRecord);
    }
    DeleteRecord(documentContext);
    SetEntityReference(QoXMLDataEntityReference());
    postValidation = QoSymbol();

    store = source.store;
    if (rare != nullptr)
    {
        rare->entityReference = source.GetEntityReference();
        rare->viewState = newViewState.release();
        rare->tableLayout = newTableLayout.release();
        rare->scopeRecord = newScopeRecord.release();
    }
    documentContext = newContext.release();

    if (protector != nullptr)
        protector->Protect(&rare->entityReference, store);
}

void QoXMLDataNodeLink::SetEntityReference(const QoXMLDataEntityReference& handle)
{
    if (handle.GetPointer() == GetEntityReference().GetPointer())
        return;
    QoXMLDataEntityReference& entityReference = GetRare().entityReference;
    QoXMLDataStore::TEntityProtector* protector = QoXMLDataStore::GetEntityProtector();
    if (protector != nullptr && !handle.IsNull())
        protector->Protect(&handle, store);
    if (protector != nullptr && !entityReference.IsNull())
        protector->Unprotect(&entityReference, store);
    entityReference = handle;
}

void QoXMLDataNodeLink::ClearSideData()
{
    // Most links that a tree's teardown meets hold a post-validation record and at most a document
    // context: the records they lack are not visited.
    if (rare != nullptr)
    {
        if (rare->viewState != nullptr)
        {
            // A row that goes takes its grid table with it.
            QoXMLDataGridTableConf::ReleaseRowState(rare->viewState);
            DeleteRecord(rare->viewState);
        }
        if (rare->tableLayout != nullptr)
            DeleteRecord(rare->tableLayout);
        if (rare->scopeRecord != nullptr)
            DeleteRecord(rare->scopeRecord);
    }
    if (documentContext != nullptr)
        DeleteRecord(documentContext);
    if (rare != nullptr && !rare->entityReference.IsNull())
        SetEntityReference(QoXMLDataEntityReference());
    postValidation.Release();
    if (store != nullptr)
    {
        QoXMLDataStore* owner = store;
        store = nullptr;
        owner->ReleaseRef();
    }
}

void QoXMLDataNodeLink::Release(QoXMLDataNodeLink* link)
{
    if (link == nullptr)
        return;
    if (IsPrimary(link))
    {
        link->store->ReleaseRef();
        return;
    }
    link->ClearSideData();
    Free(link);
}
