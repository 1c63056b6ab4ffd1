// QoXMLData::CloneWithMap: the copy that lives in another store, follows the information-set children
// and leaves a map from every source node to its copy. Names and texts are interned in the target
// store by the setters, so a target that shares the source's main pool reuses its strings.

#include "Libs/xmldata/src/QoXMLData.h"

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataCopyMap.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

namespace qoxmldata_clonewithmap
{
// The tail of every copy: the map learns the copy (when the filter lets it), the copy its origin.
void RecordCopy(QoXMLData* source, QoXMLData* copy, bool recordOrigin, QoXMLDataCopyMap* map,
                const QoXMLDataCopyFilter* filter)
{
    if (map != nullptr && (filter == nullptr || filter->Accepts(source)))
        (*map)[source] = copy;
    if (recordOrigin)
        QoXMLData::RecordCopyOrigin(source, copy);
}

QoXMLDataStore* StoreFor(QoXMLDataStore* target, const QoXMLData* source)
{
    return target != nullptr ? target : source->GetStore();
}

// Fills a new copy; the copy goes if that fails, so that nothing half made is left behind.
template <class Fill> QoXMLData* Complete(QoXMLData* copy, Fill fill)
{
    try
    {
        fill();
    }
    catch (...)
    {
        copy->DeleteSelf();
        throw;
    }
    return copy;
}

// The leaf kinds copy their text as written, and their name when they have one.
template <class T>
QoXMLData* CopyLeaf(QoXMLData* source, bool withName, QoXMLDataStore* target, bool recordOrigin,
                    QoXMLDataCopyMap* map, const QoXMLDataCopyFilter* filter)
{
    auto* copy = new T(StoreFor(target, source));
    return Complete(copy,
                    [&]
                    {
                        if (withName)
                            copy->SetName(source->GetName());
                        copy->SetText(source->GetText());
                        RecordCopy(source, copy, recordOrigin, map, filter);
                    });
}
} // namespace qoxmldata_clonewithmap

namespace qoclonemap = qoxmldata_clonewithmap;

void QoXMLData::RecordCopyOrigin(QoXMLData* source, QoXMLData* copy)
{
    if (source == nullptr || copy == nullptr)
        return;
    QoXMLData* origin = source;
    if (const QoXMLDataDocumentContext* context = source->GetDocumentContext())
    {
        if (context->GetOrigin() != nullptr)
            origin = context->GetOrigin();
    }
    copy->GetOrCreateDocumentContext()->SetOrigin(origin);
}

void QoXMLData::CloneInfosetChildrenWithMap(QoXMLData* copy, bool recordOrigin, QoXMLDataCopyMap* map,
                                            const QoXMLDataCopyFilter* filter, bool includeDefaulted,
                                            bool skipDoctype)
{
    QoXMLDataStore* store = copy->GetStore();
    QoXMLDataInfosetIterator walk;
    NewChildIterator(walk);
    for (walk.First(); walk.IsValid(); walk.Next())
    {
        QoXMLData* child = walk.Current();
        if (child == nullptr)
            continue;
        // A child that borrows its store through its parents gets the store's shared link, so that
        // its own copy finds the strings where they are.
        if (child->link == nullptr)
            child->StoreForInterning();
        if (skipDoctype && child->GetKind() == QoXMLDataKind::Doctype)
            continue;
        const QoXMLDataDocumentContext* context = child->GetDocumentContext();
        if (!includeDefaulted && context != nullptr && context->IsDefaulted())
            continue;
        QoXMLData* childCopy = child->CloneWithMap(store, recordOrigin, map, filter, includeDefaulted);
        if (childCopy == nullptr)
            continue;
        try
        {
            copy->InsertChild(copy->EndChildren(), childCopy, nullptr);
        }
        catch (...)
        {
            childCopy->DeleteSelf();
            throw;
        }
    }
}

// Kinds without a copy of their own: a deep copy in the node's own store. It keeps no parent, but a
// copy that borrowed its store through the source's parents keeps that store.
QoXMLData* QoXMLData::CloneWithMap(QoXMLDataStore* /*target*/, bool recordOrigin, QoXMLDataCopyMap* map,
                                   const QoXMLDataCopyFilter* filter, bool /*includeDefaulted*/)
{
    QoXMLData* copy = Clone(true);
    if (copy == nullptr)
        return nullptr;
    return qoclonemap::Complete(copy,
                                [&]
                                {
                                    copy->StoreForInterning();
                                    copy->parent = nullptr;
                                    qoclonemap::RecordCopy(this, copy, recordOrigin, map, filter);
                                });
}

QoXMLData* QoXMLDataElement::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                          const QoXMLDataCopyFilter* filter, bool includeDefaulted)
{
    auto* copy = new QoXMLDataElement(qoclonemap::StoreFor(target, this));
    return qoclonemap::Complete(copy,
                                [&]
                                {
                                    copy->SetNameN(name, TextLength(name));
                                    // Simple content is kept as the element's own text, not as a child.
                                    copy->SetTextN(text, TextLength(text));
                                    CloneInfosetChildrenWithMap(copy, recordOrigin, map, filter,
                                                                includeDefaulted, false);
                                    qoclonemap::RecordCopy(this, copy, recordOrigin, map, filter);
                                });
}

// Every document kind copies into a plain XML document; the DOCTYPE stays behind.
QoXMLData* QoXMLDataXMLDocStruct::CloneWithMap(QoXMLDataStore* target, bool recordOrigin,
                                               QoXMLDataCopyMap* map, const QoXMLDataCopyFilter* filter,
                                               bool includeDefaulted)
{
    auto* copy = new QoXMLDataXMLDocStruct(target);
    return qoclonemap::Complete(copy,
                                [&]
                                {
                                    CloneInfosetChildrenWithMap(copy, recordOrigin, map, filter,
                                                                includeDefaulted, true);
                                    qoclonemap::RecordCopy(this, copy, recordOrigin, map, filter);
                                });
}

QoXMLData* QoXMLDataXML::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                      const QoXMLDataCopyFilter* filter, bool includeDefaulted)
{
    auto* copy = new QoXMLDataXML(qoclonemap::StoreFor(target, this));
    return qoclonemap::Complete(copy,
                                [&]
                                {
                                    CloneInfosetChildrenWithMap(copy, recordOrigin, map, filter,
                                                                includeDefaulted, false);
                                    qoclonemap::RecordCopy(this, copy, recordOrigin, map, filter);
                                });
}

// The value is copied as written, with the expanded value beside it: written out, the copy says what
// the source says, and its GetValue answers the same.
QoXMLData* QoXMLDataAttr::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                       const QoXMLDataCopyFilter* filter, bool /*includeDefaulted*/)
{
    auto* copy = new QoXMLDataAttr(name, text, qoclonemap::StoreFor(target, this));
    return qoclonemap::Complete(
        copy,
        [&]
        {
            if (expandedValue != nullptr)
                copy->SetValuePointer(copy->GetStore()->InternName(expandedValue, TextLength(expandedValue)));
            if (const QoXMLDataDocumentContext* context = GetDocumentContext())
            {
                QoXMLDataDocumentContext* own = copy->GetOrCreateDocumentContext();
                own->SetPropertyCode(context->GetPropertyCode());
                own->SetDefaulted(context->IsDefaulted());
            }
            else if (HasContextOrRecord())
            {
                // A recorded node answers as one with a context: so does its copy.
                copy->GetOrCreateDocumentContext();
            }
            qoclonemap::RecordCopy(this, copy, recordOrigin, map, filter);
        });
}

QoXMLData* QoXMLDataText::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                       const QoXMLDataCopyFilter* filter, bool /*includeDefaulted*/)
{
    return qoclonemap::CopyLeaf<QoXMLDataText>(this, false, target, recordOrigin, map, filter);
}

QoXMLData* QoXMLDataComment::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                          const QoXMLDataCopyFilter* filter, bool /*includeDefaulted*/)
{
    return qoclonemap::CopyLeaf<QoXMLDataComment>(this, false, target, recordOrigin, map, filter);
}

// Target and data.
QoXMLData* QoXMLDataPI::CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                                     const QoXMLDataCopyFilter* filter, bool /*includeDefaulted*/)
{
    return qoclonemap::CopyLeaf<QoXMLDataPI>(this, true, target, recordOrigin, map, filter);
}

QoXMLData* QoXMLDataInitializer::CloneNodeWithMap(QoXMLData* node, QoXMLDataCopyMap* map)
{
    return node != nullptr ? node->CloneWithMap(nullptr, false, map, nullptr, false) : nullptr;
}
