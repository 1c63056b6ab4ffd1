#include "Libs/xmldata/src/QoXMLDataNodeLink.h"

#include <memory>
#include <new>

#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

static_assert(sizeof(QoXMLDataNodeLink) == 56, "a link is seven pointers");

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

bool QoXMLDataNodeLink::HasSideData() const
{
    return viewState != nullptr || tableLayout != nullptr || scopeRecord != nullptr ||
           documentContext != nullptr || !entityReference.IsNull() || !postValidation.IsNull();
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
        protector->Protect(&link->entityReference, store);
    return link;
}

void QoXMLDataNodeLink::CopyFrom(const QoXMLDataNodeLink& source)
{
    if (&source == this)
        return;
    // Every record is copied before anything changes, so a failed allocation leaves this link as it was.
    std::unique_ptr<QoXMLDataViewState> newViewState = CopyRecord(source.viewState);
    std::unique_ptr<QoXMLDataTableLayout> newTableLayout = CopyRecord(source.tableLayout);
    std::unique_ptr<QoXMLDataScopeRecord> newScopeRecord = CopyRecord(source.scopeRecord);
    std::unique_ptr<QoXMLDataDocumentContext> newContext = CopyRecord(source.documentContext);
    // The record stays behind, but a recorded node answers as one with a context: so does its copy.
    if (newContext == nullptr && !source.postValidation.IsNull())
        newContext = std::make_unique<QoXMLDataDocumentContext>();

    // A link that is reused drops its old records; its store reference belongs to its node.
    QoXMLDataGridTableConf::ReleaseRowState(viewState);
    DeleteRecord(viewState);
    DeleteRecord(tableLayout);
    DeleteRecord(scopeRecord);
    DeleteRecord(documentContext);
    SetEntityReference(QoXMLDataEntityReference());
    postValidation = QoSymbol();

    store = source.store;
    entityReference = source.entityReference;
    viewState = newViewState.release();
    tableLayout = newTableLayout.release();
    scopeRecord = newScopeRecord.release();
    documentContext = newContext.release();

    if (QoXMLDataStore::TEntityProtector* protector = QoXMLDataStore::GetEntityProtector())
        protector->Protect(&entityReference, store);
}

void QoXMLDataNodeLink::SetEntityReference(const QoXMLDataEntityReference& handle)
{
    if (handle.GetPointer() == entityReference.GetPointer())
        return;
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
    if (viewState != nullptr)
    {
        // A row that goes takes its grid table with it.
        QoXMLDataGridTableConf::ReleaseRowState(viewState);
        DeleteRecord(viewState);
    }
    if (tableLayout != nullptr)
        DeleteRecord(tableLayout);
    if (scopeRecord != nullptr)
        DeleteRecord(scopeRecord);
    if (documentContext != nullptr)
        DeleteRecord(documentContext);
    if (!entityReference.IsNull())
        SetEntityReference(QoXMLDataEntityReference());
    if (!postValidation.IsNull())
        postValidation = QoSymbol();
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
