/*
 * Gives the nodes of a document their shared storage: pooled names and texts, document-wide
 * tables, and counted holds on outside objects. Many tables keep bare pointers into the pools, so
 * Reset clears them in the same call that empties or replaces the pools. Adopted nodes and
 * retained objects outlast a Reset and are let go by the destructor at the latest. The default
 * store and the one behind the predefined xml and xmlns attributes are made on first request and
 * stay for the life of the process.
 */
#include "Libs/xmldata/src/QoXMLDataStore.h"

#include <new>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
QoXMLDataStore* defaultStore = nullptr;
// The store of the two predefined attributes: neither the default store nor any document's.
QoXMLDataStore* predefinedStore = nullptr;
QoXMLDataAttr* predefinedXmlAttribute = nullptr;
QoXMLDataAttr* predefinedXmlnsAttribute = nullptr;
QoXMLDataStore::TEntityProtector* entityProtector = nullptr;

const char16_t XmlnsText[] = u"xmlns";
// Written as declarations, so that the usual rule finds the prefix: "xmlns:xml" declares "xml".
const char16_t XmlDeclarationName[] = u"xmlns:xml";
const char16_t XmlnsDeclarationName[] = u"xmlns:xmlns";
const char16_t XmlNamespaceName[] = u"http://www.w3.org/XML/1998/namespace";
const char16_t XmlnsNamespaceName[] = u"http://www.w3.org/2000/xmlns/";

// Names go into the main pool one by one; long texts are copied without a table entry.
constexpr int NamePoolMode = 1;
constexpr int DerivedPoolMode = 2;

// The text must not be null; the callers test for that first.
long long CountUnits(const char16_t* text)
{
    long long n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

QoXMLDataAttr* MakePredefinedAttribute(const char16_t* name, const char16_t* value)
{
    if (predefinedStore == nullptr)
    {
        predefinedStore = new QoXMLDataStore();
        predefinedStore->AddRef(); // held by the process-wide pointer, never released
    }
    QoXMLDataAttr* attribute = new QoXMLDataAttr(predefinedStore);
    attribute->SetNamePointer(name);
    attribute->SetTextPointer(value);
    // The default store takes ownership, although the attribute is created in predefinedStore.
    QoXMLDataStore::GetDefaultStore()->AdoptNode(attribute);
    return attribute;
}
} // namespace

// Orders by content rather than address, so a set of texts finds an entry through any pointer to
// equal text.
bool QoXMLDataStore::TextLess::operator()(const char16_t* a, const char16_t* b) const
{
    // char16_t is unsigned, so units compare as unsigned 16-bit values.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a < *b;
}

QoXMLDataStore::QoXMLDataStore()
    : derivedTextPool(DerivedPoolMode, PoolBlockUnits, true), namePool(NamePoolMode, PoolBlockUnits, true)
{
    CreateSharedLink();
}

// Only the name pool is shared; derived texts get a pool of their own. Reset and
// TrimUnsharedNamePool recognise the sharing by the pool's reference count.
QoXMLDataStore::QoXMLDataStore(const QoStringPool& sharedNamePool)
    : derivedTextPool(DerivedPoolMode, PoolBlockUnits, true), namePool(sharedNamePool)
{
    CreateSharedLink();
}

void QoXMLDataStore::CreateSharedLink()
{
    sharedLink = QoXMLDataNodeLink::Allocate();
    if (sharedLink == nullptr)
        throw std::bad_alloc();
    // Set without AddRef: a counted pointer from the store's own link would keep the store alive
    // for good.
    sharedLink->store = this;
}

QoXMLDataStore::~QoXMLDataStore()
{
    // Also lowers the process-wide count of marked stores, which would otherwise keep
    // AnyScannerChecked true after this store is gone.
    ForgetScannerCheck();
    if (!adoptedNodes.empty())
    {
        // The count stays above zero while the nodes go, so their link releases never re-enter here.
        AddRef();
        qovector<QoXMLData*> nodes;
        // The list is moved out first, so that a change to adoptedNodes during the deletions
        // cannot disturb the loop.
        nodes.swap(adoptedNodes);
        for (QoXMLData* node : nodes)
        {
            // Each node gets a reference that its deletion can give back, on top of the one taken
            // above: the count goes from 1 to 2 and, after one release, is back at 1.
            AddRef();
            node->DeleteSelf();
        }
    }

    // Cleared before the link is emptied and freed, so that neither step can reach this store
    // through it.
    sharedLink->store = nullptr;
    sharedLink->ClearSideData();
    QoXMLDataNodeLink::Free(sharedLink);
    sharedLink = nullptr;

    schemaLocationHints.clear();
    RetainedMap retained;
    ForgetRecentRetained();
    // Moved to a local map before anything is released, so that code run by a release finds an
    // empty table. Each object gets one ReleaseRef whatever its count, because the store took only
    // one reference to it.
    retained.swap(retainedObjects);
    for (auto& entry : retained)
        entry.first->ReleaseRef();
    // The remaining tables and both pool handles go with the members, in reverse order of declaration.
}

QoXMLDataStore* QoXMLDataStore::GetDefaultStore()
{
    if (defaultStore == nullptr)
    {
        defaultStore = new QoXMLDataStore();
        defaultStore->AddRef(); // held by the process-wide pointer, never released
    }
    return defaultStore;
}

bool QoXMLDataStore::IsDefaultStore(const QoXMLDataStore* store)
{
    // Does not create the default store: until GetDefaultStore has run, the answer is false for
    // every store.
    return store != nullptr && store == defaultStore;
}

void QoXMLDataStore::TrimUnsharedNamePool()
{
    // A pool that another store shares still holds that store's strings.
    if (refCount == 1 && namePool.pool.GetRefCount() == 1)
        namePool.Trim(1);
}

QoXMLDataAttr* QoXMLDataStore::GetPredefinedXmlAttribute()
{
    if (predefinedXmlAttribute == nullptr)
        predefinedXmlAttribute = MakePredefinedAttribute(XmlDeclarationName, XmlNamespaceName);
    return predefinedXmlAttribute;
}

QoXMLDataAttr* QoXMLDataStore::GetPredefinedXmlnsAttribute()
{
    if (predefinedXmlnsAttribute == nullptr)
        predefinedXmlnsAttribute = MakePredefinedAttribute(XmlnsDeclarationName, XmlnsNamespaceName);
    return predefinedXmlnsAttribute;
}

const char16_t* QoXMLDataStore::GetXmlnsText()
{
    return XmlnsText;
}

void QoXMLDataStore::SetEntityProtector(TEntityProtector* protector)
{
    entityProtector = protector;
}

QoXMLDataStore::TEntityProtector* QoXMLDataStore::GetEntityProtector()
{
    return entityProtector;
}

const char16_t* QoXMLDataStore::InternName(const char16_t* text, long long length)
{
    if (length == 0)
        return QoStringPool::EmptyText;
    return namePool.InternText(text, length);
}

const char16_t* QoXMLDataStore::InternOrCopyText(const char16_t* text, long long length)
{
    if (length == 0)
        return QoStringPool::EmptyText;
    return namePool.StoreText(text, length);
}

const char16_t* QoXMLDataStore::FindName(const char16_t* text, long long length) const
{
    // The length is tested before the text, so a null text with length 0 gives the shared empty
    // string and not null.
    if (length == 0)
        return QoStringPool::EmptyText;
    if (text == nullptr)
        return nullptr;
    // A negative length means up to the terminating zero.
    return namePool.FindText(text, length < 0 ? CountUnits(text) : length);
}

const char16_t* QoXMLDataStore::FindShortName(const char16_t* text, long long length) const
{
    if (length == 0)
        return QoStringPool::EmptyText;
    if (text == nullptr)
        return nullptr;
    return namePool.FindShortText(text, length < 0 ? CountUnits(text) : length);
}

void QoXMLDataStore::SetSourceURL(const char16_t* location)
{
    sourceLocation = InternName(location, -1);
    // Without a location the URL of an earlier one must go too, or GetBaseURI could still return
    // it.
    if (sourceLocation == nullptr)
    {
        sourceURL = nullptr;
        return;
    }
    const QoString url = QoString::PathToFileURL(sourceLocation);
    // The URL string is a local, so its text has to be interned before it goes out of scope.
    sourceURL = InternName(url.CharPtrAt(0), url.GetLength());
}

void QoXMLDataStore::SetBaseURI(const char16_t* uri)
{
    baseURI = InternName(uri, -1);
}

void QoXMLDataStore::SetGrammar(QoReferenceCounted* object)
{
    grammar = object;
}

QoXMLDataStore::RetainedMap::iterator* QoXMLDataStore::FindRecentRetained(QoReferenceCounted* object)
{
    for (int i = 0; i < 2; ++i)
        if (recentValid[i] && recentRetained[i]->first == object)
            return &recentRetained[i];
    return nullptr;
}

void QoXMLDataStore::NoteRecentRetained(RetainedMap::iterator entry)
{
    // The newest entry takes slot 0, the one that the inline RetainObject tests.
    recentRetained[1] = recentRetained[0];
    recentValid[1] = recentValid[0];
    recentRetained[0] = entry;
    recentValid[0] = true;
}

void QoXMLDataStore::ForgetRecentRetained()
{
    recentValid[0] = false;
    recentValid[1] = false;
}

void QoXMLDataStore::RetainObject(QoReferenceCounted* object)
{
    RetainObject(object, 1);
}

void QoXMLDataStore::RetainObjectAfterMiss(QoReferenceCounted* object, uint64_t count)
{
    if (object == nullptr || count == 0)
        return;
    if (RetainedMap::iterator* recent = FindRecentRetained(object))
    {
        (*recent)->second += count;
        return;
    }
    // The store holds one reference per object and counts the rest itself. Retaining a new object
    // 3 times and then 2 more calls AddRef once and leaves the count at 5; the fifth ReleaseObject
    // gives the reference back.
    auto [entry, added] = retainedObjects.try_emplace(object, 0);
    if (added)
        object->AddRef();
    entry->second += count;
    NoteRecentRetained(entry);
}

void QoXMLDataStore::ReleaseObject(QoReferenceCounted* object)
{
    RetainedMap::iterator entry;
    if (RetainedMap::iterator* recent = FindRecentRetained(object))
        entry = *recent;
    else
    {
        entry = retainedObjects.find(object);
        // An object without an entry is ignored, so a surplus release does not touch its reference
        // count.
        if (entry == retainedObjects.end())
            return;
    }
    if (--entry->second != 0)
        return;
    // The entry goes: neither recent slot may point to it any longer.
    ForgetRecentRetained();
    // Erased before the release, which may destroy the object, so that the map never holds a
    // dangling key.
    retainedObjects.erase(entry);
    object->ReleaseRef();
}

// Gives up the default store's retained objects while the store itself lives on; it does not
// create the store just to empty it.
void QoXMLDataStore::ReleaseDefaultStoreObjects()
{
    if (defaultStore == nullptr)
        return;
    RetainedMap retained;
    defaultStore->ForgetRecentRetained();
    retained.swap(defaultStore->retainedObjects);
    for (auto& entry : retained)
        entry.first->ReleaseRef();
}

void QoXMLDataStore::AddNamespaceDeclaration(QoXMLDataAttr* attribute)
{
    if (attribute != nullptr)
        namespaceDeclarations.push_back(attribute);
}

void QoXMLDataStore::RemoveNamespaceDeclaration(QoXMLDataAttr* attribute)
{
    if (attribute == nullptr)
        return;
    for (auto it = namespaceDeclarations.begin(); it != namespaceDeclarations.end(); ++it)
    {
        if (*it == attribute)
        {
            // Only the first match goes: an attribute added twice stays listed once.
            namespaceDeclarations.erase(it);
            return;
        }
    }
}

void QoXMLDataStore::AddUsedNamespace(const char16_t* text)
{
    if (text != nullptr && text[0] != 0)
        usedNamespaces.insert(text);
}

const char16_t* QoXMLDataStore::FindUsedNamespace(const char16_t* text) const
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    auto it = usedNamespaces.find(text);
    // Returns the pointer entered first, not the caller's, since a set keeps its element when an
    // equal one is inserted.
    return it == usedNamespaces.end() ? nullptr : *it;
}

void QoXMLDataStore::AddIncludedDocuments(const DocumentSet& documents)
{
    // A set must not be given its own range to insert, and adding it to itself would change
    // nothing.
    if (&documents != &includedDocuments)
        includedDocuments.insert(documents.begin(), documents.end());
}

// Passes ownership to the store. A node must be adopted only once and not deleted elsewhere,
// because the destructor deletes every entry.
void QoXMLDataStore::AdoptNode(QoXMLData* node)
{
    if (node != nullptr)
        adoptedNodes.push_back(node);
}

void QoXMLDataStore::Reset()
{
    // A pool that another store shares keeps that store's strings: this store takes a fresh one instead.
    if (namePool.pool.GetRefCount() > 1)
        namePool = QoStringPool(NamePoolMode, PoolBlockUnits, true);
    else
        namePool.Clear();
    if (derivedTextPool.pool.GetRefCount() > 1)
        derivedTextPool = QoStringPool(DerivedPoolMode, PoolBlockUnits, true);
    else
        derivedTextPool.Clear();

    // These texts were interned in the name pool that was just emptied or replaced, so the
    // pointers must not outlive it.
    sourceLocation = nullptr;
    sourceURL = nullptr;
    baseURI = nullptr;
    validator = nullptr;
    xmlVersion = 0;

    namespaceDeclarations.clear();
    // Lookups in this set read the text behind its keys, so a key left over from the old pool
    // would be read by the next search.
    usedNamespaces.clear();
    infosetBuilt = false;
    ForgetScannerCheck();

    grammar.Release();
    includeElements.clear();
    includedDocuments.clear();

    // The system and public identifiers are pooled texts as well and go for the same reason, as do
    // the hints below.
    doctypeInfo = QoXMLDataDoctypeInfo();
    schemaLocationHints.clear();
    // The adopted nodes stay: the store owns them and deletes them when it goes; forgetting them here
    // would lose them for good.
}
