#pragma once

// The per-document store shared by every node of one document: the pools that hold the document's
// names and texts, where the document came from, and the document-wide tables that validation and the
// information-set view fill. Nodes own the store through their links; it lives while any link or
// handle refers to it.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoStringPool.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"

class QoXMLData;
class QoXMLDataAttr;
class QoXMLDataElement;
class QoInfosetValidator;

// Identifiers of a document's type declaration.
struct QoXMLDataDoctypeInfo
{
    bool internalSubsetEmpty = true;
    const char16_t* systemId = nullptr; // pooled, or null
    const char16_t* publicId = nullptr; // pooled, or null
};

// One schema-location hint: pooled texts.
struct QoXMLDataSchemaLocationHint
{
    const char16_t* namespaceName;
    const char16_t* location;
};

class QoXMLDataStore : public QoReferenceCounted
{
public:
    // Told whenever a store starts or stops referring to an entity reference; the validator installs one.
    class TEntityProtector
    {
    public:
        virtual ~TEntityProtector() = default;
        virtual void Protect(const QoXMLDataEntityReference* handle, QoXMLDataStore* store) = 0;
        virtual void Unprotect(const QoXMLDataEntityReference* handle, QoXMLDataStore* store) = 0;
    };

    // Orders texts unit by unit as unsigned 16-bit values.
    struct TextLess
    {
        bool operator()(const char16_t* a, const char16_t* b) const;
    };

    using TextSet = std::set<const char16_t*, TextLess>;
    using DocumentSet = std::set<QoXMLData*>;
    using RetainedMap = std::map<QoReferenceCounted*, uint64_t>;

    static constexpr size_t PoolBlockUnits = 4096;

    QoXMLDataStore();
    // Shares the main pool of another store, so that copied names resolve to the same pooled strings.
    explicit QoXMLDataStore(const QoStringPool& namePool);
    ~QoXMLDataStore() override;
    QoXMLDataStore(const QoXMLDataStore&) = delete;
    QoXMLDataStore& operator=(const QoXMLDataStore&) = delete;

    // --- process-wide objects ---
    static QoXMLDataStore* GetDefaultStore();
    static bool IsDefaultStore(const QoXMLDataStore* store);
    // Empties the main pool down to one block when nothing but the caller's reference holds the store
    // and no other store shares the pool.
    void TrimUnsharedNamePool();
    static QoXMLDataAttr* GetPredefinedXmlAttribute();
    static QoXMLDataAttr* GetPredefinedXmlnsAttribute();
    static const char16_t* GetXmlnsText();
    static void SetEntityProtector(TEntityProtector* protector);
    static TEntityProtector* GetEntityProtector();

    // --- strings ---
    // A length of 0 gives the shared empty string; -1 means up to the terminating zero, and an empty
    // text given that way gives null. A null text gives null.
    const char16_t* InternName(const char16_t* text, long long length);
    // As InternName for texts shorter than 32 units; longer texts get a new copy on every call.
    const char16_t* InternOrCopyText(const char16_t* text, long long length);
    const char16_t* FindName(const char16_t* text, long long length) const;
    const char16_t* FindShortName(const char16_t* text, long long length) const;
    // The units [start, start + length) of a frame buffer (a handle or pointer whose target offers
    // CharAt(position) and CopyRange(destination, start, end)), interned as by InternName; the shared
    // empty string for a length of 0, a null buffer, or a zero unit at the start.
    template <class Buffer>
    const char16_t* InternNameFromBuffer(const Buffer& buffer, long long start, long long length);
    // The same with the rule of InternOrCopyText.
    template <class Buffer>
    const char16_t* InternTextFromBuffer(const Buffer& buffer, long long start, long long length);
    QoStringPool& GetNamePool() { return namePool; }
    // Texts computed from the tree (string values, normalised values); emptied with the derived state.
    QoStringPool& GetDerivedTextPool() { return derivedTextPool; }

    // --- source and base ---
    void SetSourceURL(const char16_t* location);
    const char16_t* GetSourceLocation() const { return sourceLocation; }
    const char16_t* GetSourceURL() const { return sourceURL; }
    void SetBaseURI(const char16_t* uri);
    const char16_t* GetBaseURI() const { return baseURI ? baseURI : sourceURL; }

    // --- validation state ---
    void SetValidator(QoInfosetValidator* v) { validator = v; }
    QoInfosetValidator* GetValidator() const { return validator; }
    QoInfosetValidator* GetInfosetValidator() const { return validator; }
    void SetXMLVersion(int32_t code) { xmlVersion = code; }
    int32_t GetXMLVersion() const { return xmlVersion; }
    bool IsInfosetBuilt() const { return infosetBuilt; }
    void SetInfosetBuilt(bool built) { infosetBuilt = built; }
    const QoRefHandle<QoReferenceCounted>& GetGrammarSlot() const { return grammar; }
    void SetGrammar(QoReferenceCounted* object);
    void RetainObject(QoReferenceCounted* object);
    // RetainObject count times over. The object of the entry noted last is counted in line: a
    // validation names the same schema document for nearly every record it attaches.
    void RetainObject(QoReferenceCounted* object, uint64_t count)
    {
        // No entry holds null, so a null object never matches.
        if (recentValid[0] && recentRetained[0]->first == object)
            recentRetained[0]->second += count;
        else
            RetainObjectAfterMiss(object, count);
    }
    void ReleaseObject(QoReferenceCounted* object);
    const RetainedMap& GetRetainedObjects() const { return retainedObjects; }
    static void ReleaseDefaultStoreObjects();
    // A document that the scanner built whole from its text has passed the scanner's character
    // checks (those of XML 1.0). The mark names that document; a change to any node of the store
    // (a name or a text set, a child linked, unlinked or moved: QoXMLData::NoteTreeEdit) or the
    // document's end takes it away.
    void MarkScannerChecked(const QoXMLData* document)
    {
        if (document != nullptr && scannerCheckedDocument == nullptr)
            markedStores.fetch_add(1, std::memory_order_relaxed);
        else if (document == nullptr && scannerCheckedDocument != nullptr)
            markedStores.fetch_sub(1, std::memory_order_relaxed);
        scannerCheckedDocument = document;
        scannerCheckSerial =
            document != nullptr ? markSerials.fetch_add(1, std::memory_order_relaxed) + 1 : 0;
    }
    bool IsScannerChecked(const QoXMLData* document) const
    {
        return document != nullptr && document == scannerCheckedDocument;
    }
    void ForgetScannerCheck() { MarkScannerChecked(nullptr); }
    // A number of the mark, unique in the process (0 without one): while a store's number stays the
    // same, nothing in its tree changed, so that what was worked out from its pooled texts, by where
    // they lie, still holds; a store made later at the same address has another number.
    uint64_t GetScannerCheckSerial() const { return scannerCheckSerial; }
    // Whether any store holds the mark: while none does (a scanner building a tree, say), a change
    // has no mark to take away.
    static bool AnyScannerChecked() noexcept { return markedStores.load(std::memory_order_relaxed) != 0; }
    // Whether an attribute name ends as the schema-location hints' names do ("schemaLocation",
    // "noNamespaceSchemaLocation", under any prefix or none).
    static constexpr std::u16string_view HintNameEnding = u"chemaLocation";
    static bool IsHintLikeAttributeName(const char16_t* name) noexcept
    {
        const std::u16string_view text = name != nullptr ? std::u16string_view(name) : std::u16string_view();
        return text.size() >= HintNameEnding.size() &&
               text.substr(text.size() - HintNameEnding.size()) == HintNameEnding;
    }
    // The attributes with such names that the scanner named in this store, over all its documents.
    // While a document holds the mark, a walk of it that has met this many of them has met them all.
    void NoteHintLikeAttribute() noexcept { ++hintLikeAttributes; }
    uint64_t CountHintLikeAttributes() const noexcept { return hintLikeAttributes; }

    // --- namespace bookkeeping ---
    void AddNamespaceDeclaration(QoXMLDataAttr* attribute);
    void RemoveNamespaceDeclaration(QoXMLDataAttr* attribute);
    void ClearNamespaceDeclarations() { namespaceDeclarations.clear(); }
    const qovector<QoXMLDataAttr*>& GetNamespaceDeclarations() const { return namespaceDeclarations; }
    // The texts are kept by pointer: callers pass pooled or static texts.
    void AddUsedNamespace(const char16_t* text);
    const char16_t* FindUsedNamespace(const char16_t* text) const;
    void ClearUsedNamespaces() { usedNamespaces.clear(); }
    void AddNamespaceName(const char16_t* text) { AddUsedNamespace(text); }
    const char16_t* FindNamespaceName(const char16_t* text) const { return FindUsedNamespace(text); }
    void ClearNamespaceNames() { ClearUsedNamespaces(); }

    // --- XInclude and included documents ---
    void AddIncludeElement(QoXMLDataElement* element) { includeElements.push_back(element); }
    const qovector<QoXMLDataElement*>& GetIncludeElements() const { return includeElements; }
    void ClearIncludeElements() { includeElements.clear(); }
    void AddIncludedDocument(QoXMLData* document) { includedDocuments.insert(document); }
    void AddIncludedDocuments(const DocumentSet& documents);
    const DocumentSet& GetIncludedDocuments() const { return includedDocuments; }
    void ClearIncludedDocuments() { includedDocuments.clear(); }

    // --- document type and schema hints ---
    const QoXMLDataDoctypeInfo& GetDoctypeInfo() const { return doctypeInfo; }
    void SetDoctypeInfo(const QoXMLDataDoctypeInfo& info) { doctypeInfo = info; }
    void SetInternalSubsetEmpty(bool empty) { doctypeInfo.internalSubsetEmpty = empty; }
    void AddSchemaLocationHint(const QoXMLDataSchemaLocationHint& hint)
    {
        schemaLocationHints.push_back(hint);
    }
    const qovector<QoXMLDataSchemaLocationHint>& GetSchemaLocationHints() const
    {
        return schemaLocationHints;
    }

    // --- adopted nodes: deleted with the store ---
    void AdoptNode(QoXMLData* node);

    // Forgets the document: empties both pools and every table but the retained objects.
    void Reset();

    // The link that nodes without side data share; its store pointer is not a reference.
    QoXMLDataNodeLink* GetSharedLink() const { return sharedLink; }

private:
    void CreateSharedLink();

    QoStringPool derivedTextPool;
    QoXMLDataNodeLink* sharedLink = nullptr;
    QoStringPool namePool;
    const char16_t* sourceLocation = nullptr;
    const char16_t* sourceURL = nullptr;
    const char16_t* baseURI = nullptr;
    QoInfosetValidator* validator = nullptr;
    int32_t xmlVersion = 0;
    qovector<QoXMLDataAttr*> namespaceDeclarations;
    TextSet usedNamespaces;
    bool infosetBuilt = false;
    const QoXMLData* scannerCheckedDocument = nullptr;
    inline static std::atomic<uint32_t> markedStores{0};
    uint64_t scannerCheckSerial = 0;
    uint64_t hintLikeAttributes = 0;
    inline static std::atomic<uint64_t> markSerials{0};
    QoRefHandle<QoReferenceCounted> grammar;
    qovector<QoXMLData*> adoptedNodes;
    qovector<QoXMLDataElement*> includeElements;
    DocumentSet includedDocuments;
    RetainedMap retainedObjects;
    // The entries of the last two objects retained or released: a validation retains the few
    // schema documents of its records over and over. Cleared with the entries they point to.
    RetainedMap::iterator recentRetained[2] = {};
    bool recentValid[2] = {false, false};
    RetainedMap::iterator* FindRecentRetained(QoReferenceCounted* object);
    void RetainObjectAfterMiss(QoReferenceCounted* object, uint64_t count);
    void NoteRecentRetained(RetainedMap::iterator entry);
    void ForgetRecentRetained();
    QoXMLDataDoctypeInfo doctypeInfo;
    qovector<QoXMLDataSchemaLocationHint> schemaLocationHints;
};

namespace QoXMLDataStoreDetail
{
// The units of a range that lies inside the buffer's current window, read in place; null for any
// other range (and for buffers without a window).
template <class Buffer> const char16_t* RangeInWindow(const Buffer& buffer, long long start, long long length)
{
    if constexpr (requires { buffer->window + (buffer->windowEnd - buffer->windowStart); })
    {
        const auto first = static_cast<unsigned long long>(start);
        const auto end = first + static_cast<unsigned long long>(length);
        if (buffer->window != nullptr && first >= buffer->windowStart && end <= buffer->windowEnd)
            return buffer->window + (first - buffer->windowStart);
    }
    return nullptr;
}
} // namespace QoXMLDataStoreDetail

template <class Buffer>
const char16_t* QoXMLDataStore::InternNameFromBuffer(const Buffer& buffer, long long start, long long length)
{
    if (length <= 0 || !buffer)
        return QoStringPool::EmptyText;
    if (const char16_t* units = QoXMLDataStoreDetail::RangeInWindow(buffer, start, length))
        return units[0] == 0 ? QoStringPool::EmptyText : namePool.InternText(units, length);
    if (buffer->CharAt(start) == 0)
        return QoStringPool::EmptyText;
    return namePool.InternRange(buffer, start, start + length);
}

template <class Buffer>
const char16_t* QoXMLDataStore::InternTextFromBuffer(const Buffer& buffer, long long start, long long length)
{
    if (length <= 0 || !buffer)
        return QoStringPool::EmptyText;
    if (const char16_t* units = QoXMLDataStoreDetail::RangeInWindow(buffer, start, length))
        return units[0] == 0 ? QoStringPool::EmptyText : namePool.StoreText(units, length);
    if (buffer->CharAt(start) == 0)
        return QoStringPool::EmptyText;
    return namePool.StoreRange(buffer, start, start + length);
}
