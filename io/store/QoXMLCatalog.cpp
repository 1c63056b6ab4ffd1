/*
 * Maps public identifiers, system identifiers, URIs and file extensions to locations, using
 * entries gathered from XML catalog files. Attaching a storage does the reading: first the
 * built-in catalog, then, if wanted, the system's. Catalogs wait in a queue; reading one fills the
 * entry maps and may append the catalogs it refers to, while the shared set readDocuments keeps a
 * document from being queued twice. As the first entry of a key stays, reading order is
 * precedence. Resolve only looks up in the finished maps.
 */
#include "io/store/QoXMLCatalog.h"

#include <cstdlib>
#include <string_view>

#include <boost/make_shared.hpp>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/iteration/QoFileSystemIteration.h"
#include "io/iteration/QoFileSystemIteratorFactory_WindowsCom.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace
{
// Catalog keys keep their letter case, as every other location does; only '\' and the scheme and host
// are brought to one form.
std::u16string CatalogKey(const char16_t* text)
{
    // Entries are stored and looked up under this same form, so a change here must hold for both
    // sides. Null counts as an empty text.
    QoString key(text ? text : u"");
    key.NormalizePath(false);
    return std::u16string(key.View());
}

bool IsEmptyText(const char16_t* text)
{
    return text == nullptr || *text == 0;
}

// The depth of a recursive catalog search: -1 for "unbounded", else the decimal number of the whole
// text, 0 when it is not one.
long long CatalogDepth(const char16_t* text)
{
    // For example "12" gives 12, while "2x" and "-1" give 0, as a sign is not a digit.
    const std::u16string_view value(text != nullptr ? text : u"");
    if (value == u"unbounded")
        return -1;
    if (value.empty())
        return 0;
    // The limit is tested before each digit is added, so the value cannot pass 10000009 and cannot
    // overflow. "12" runs through 0, 1 and 12.
    long long depth = 0;
    for (const char16_t c : value)
    {
        if (c < u'0' || c > u'9')
            return 0;
        // Deeper than any folder tree: no limit.
        if (depth > 1000000)
            return -1;
        depth = depth * 10 + (c - u'0');
    }
    return depth;
}

// The first entry of a key stays.
void AddEntry(std::map<std::u16string, QoString>& entries, const char16_t* key, const QoString& value)
{
    entries.emplace(CatalogKey(key), value);
}

// Compares the local name alone, so the prefix and namespace of a node play no part. A node
// without a local name matches nothing.
bool HasLocalName(const QoXMLData* node, std::u16string_view name)
{
    const char16_t* local = node->GetLocalName();
    return local != nullptr && name == local;
}

// The text of an attribute of the element, or null when it has none of that name.
const char16_t* AttributeText(const QoXMLData* element, const char16_t* name)
{
    return element->GetAttributeValue(name, nullptr);
}

// The element's base: its base URI as a file path when it parses as a location, the catalog
// document's own location when it is empty.
QoString ElementBase(const QoXMLData* element, const QoString& documentLocation)
{
    QoString base;
    QoXMLData::ComputeBaseURI(element, base, false);
    if (base.IsEmpty())
        return documentLocation;
    // A base that does not parse stays as the text it is. One that parses is replaced by its file
    // path, and if that comes out empty the document's location steps in.
    int error = 0;
    const QoResourceIdentifier identifier(base.c_str(), &error);
    if (error == 0)
        identifier.GetFilePath(base);
    return base.IsEmpty() ? documentLocation : base;
}

// Leaves a value that is not relative as it is, and any value when there is no base. Null is
// treated as an empty text.
QoString AgainstBase(const char16_t* value, const QoString& base)
{
    QoString text(value ? value : u"");
    if (!QoString::IsRelativePath(text.c_str(), true) || base.IsEmpty())
        return text;
    return QoString::ResolveRelativePath(text, base.c_str(), nullptr, true, true);
}

// One kind of catalog entry: the element's local name, the attribute that holds the key and the
// attribute that holds the target.
struct EntryForm
{
    const char16_t* element;
    const char16_t* key;
    const char16_t* value;
};
} // namespace

// With a null storage nothing is read and the maps stay empty until AttachStorage is called.
QoXMLCatalog::QoXMLCatalog(QoXMLFileStorage* storage, bool readSystemCatalogs)
    : systemCatalogs(readSystemCatalogs)
{
    if (storage != nullptr)
        AttachStorage(storage);
}

QoXMLCatalog::~QoXMLCatalog() = default;

QoXMLCatalog& QoXMLCatalog::GetProcessCatalog()
{
    // Built on the first call and without a storage, so it resolves nothing through catalogs until
    // one is attached.
    static QoXMLCatalog processCatalog(nullptr, true);
    return processCatalog;
}

void QoXMLCatalog::AttachStorage(QoXMLFileStorage* storage)
{
    // Set first, because both loaders return at once without a storage. The built-in catalog is
    // read before the system's, so its entries win where both have a key.
    store = storage;
    LoadDefaultCatalog();
    if (systemCatalogs)
        LoadSystemCatalogs();
}

void QoXMLCatalog::LoadDefaultCatalog()
{
    if (store == nullptr)
        return;
    QoXMLFileError error;
    // Loaded directly and not through the storage, so this method owns the document and has to
    // delete it.
    QoXMLData* document = LoadXMLDocumentFromLocation(BuiltInCatalog, QoXMLLoadModeDocument,
                                                      &QoIODefaultEventHandler::Instance(), error,
                                                      QoIOAccessOptions(), QoIODecoderOptions());
    // A failed load is not passed on: the error record is dropped and the maps stay as they were.
    if (document == nullptr)
        return;
    ReadCatalogs(document);
    // The set holds bare pointers. Were this one left in after the deletion, a later document at
    // the same address would be taken for one already read.
    readDocuments.erase(document);
    document->DeleteSelf();
}

void QoXMLCatalog::LoadSystemCatalogs()
{
    if (store == nullptr)
        return;
    // The default applies only when the variable is unset. A variable that is set but empty names
    // no catalogs at all.
    const char* named = std::getenv("XML_CATALOG_FILES");
    const QoString files = QoString::FromUTF8(named != nullptr ? named : "/etc/xml/catalog");
    std::deque<QoXMLData*> work;
    std::u16string_view rest = files.View();
    while (!rest.empty())
    {
        const size_t start = rest.find_first_not_of(u" \t\r\n");
        if (start == std::u16string_view::npos)
            break;
        // After the last name find_first_of gives npos, which min turns into the end of the text.
        // From " a.xml b.xml" the first round takes units 1 to 5 and leaves " b.xml".
        const size_t end = std::min(rest.find_first_of(u" \t\r\n", start), rest.size());
        QueueCatalog(QoString(std::u16string(rest.substr(start, end - start)).c_str()), QoString(), work);
        rest.remove_prefix(end);
    }
    // All listed catalogs are marked before the first is read. A reference from one of them to a
    // later one is therefore skipped, and the later one keeps its place in the list.
    for (QoXMLData* document : work)
    {
        // Queued means read-marked already; ReadCatalogs reads each from its own list.
        readDocuments.erase(document);
        ReadCatalogs(document);
    }
}

void QoXMLCatalog::ReadCatalogs(QoXMLData* document)
{
    // The insertion is test and mark in one: null and documents already in the set end here.
    if (document == nullptr || !readDocuments.insert(document).second)
        return;
    std::deque<QoXMLData*> work{document};
    while (!work.empty())
    {
        // Taken from the front while references are appended at the back, so a catalog's own
        // entries all come before those of the catalogs it refers to, wherever the reference
        // stands in it.
        QoXMLData* next = work.front();
        work.pop_front();
        ReadCatalogDocument({next, &work});
    }
}

void QoXMLCatalog::ReadCatalogDocument(const WorkItem& item)
{
    const QoXMLData* root = item.document->GetFirstChildElement();
    // A document with another root gives no entries but stays marked as read.
    if (root == nullptr || !HasLocalName(root, u"catalog"))
        return;
    QoString location;
    if (store != nullptr)
    {
        // A document the storage has no record of keeps an empty location. Relative values in it
        // then stay relative, unless their element has a base of its own.
        if (QoXMLFileStorageRecord* record = store->FindRecordByTree(item.document))
        {
            location = record->GetIdentifierText();
            if (QoXMLDataStore* data = item.document->GetStore())
                data->SetSourceURL(location.c_str());
        }
    }

    static const EntryForm forms[] = {
        {u"public", u"publicId", u"uri"},
        {u"uri", u"name", u"uri"},
        {u"system", u"systemId", u"uri"},
        {u"rewriteURI", u"uriStartString", u"rewritePrefix"},
        {u"rewriteSystem", u"systemIdStartString", u"rewritePrefix"},
        {u"fileExtHelper", u"ext", u"uri"},
        {u"fileExtSchema", u"ext", u"uri"},
    };
    // Runs parallel to forms: row i fills map i, so rows must be added or moved in both, and the
    // test for row 3 below must follow. URI and system entries share one map, as do both rewrite
    // kinds, which is why Resolve can look up a URI with ResolveSystem.
    std::map<std::u16string, QoString>* maps[] = {&publicEntries,   &systemEntries,  &systemEntries,
                                                  &rewriteEntries,  &rewriteEntries, &helperExtensions,
                                                  &schemaExtensions};

    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* element = pos->node;
        // The child list holds attributes as well, as the loop in ReadNextCatalog shows.
        if (!element->IsElement())
            continue;
        const QoString base = ElementBase(element, location);
        // The system's catalogs delegate by prefix; each delegated catalog is read whole, once.
        if (HasLocalName(element, u"nextCatalog") || HasLocalName(element, u"delegatePublic") ||
            HasLocalName(element, u"delegateSystem") || HasLocalName(element, u"delegateURI"))
        {
            ReadNextCatalog(element, base, *item.work);
            continue;
        }
        for (size_t i = 0; i < std::size(forms); ++i)
        {
            if (!HasLocalName(element, forms[i].element))
                continue;
            const char16_t* key = AttributeText(element, forms[i].key);
            // Only row 3, rewriteURI, has a second attribute name for its start string.
            if (i == 3 && IsEmptyText(key))
                key = AttributeText(element, u"uriIdStartString");
            const char16_t* value = AttributeText(element, forms[i].value);
            // An empty key is refused, since as a start string it would begin every text and
            // rewrite everything. An empty value is accepted as long as the attribute is there.
            if (!IsEmptyText(key) && value != nullptr)
                AddEntry(*maps[i], key, AgainstBase(value, base));
            break;
        }
    }
}

void QoXMLCatalog::ReadNextCatalog(const QoXMLData* element, const QoString& base,
                                   std::deque<QoXMLData*>& work)
{
    const char16_t* name = AttributeText(element, u"catalog");
    if (IsEmptyText(name))
        return;
    // The extension attributes count in document order: a depth ends the visit.
    QoString folder;
    long long depthLimit = -1; // unbounded
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* attribute = pos->node;
        if (!attribute->IsAttribute())
            continue;
        const char16_t* space = attribute->GetNamespaceURI();
        if (space == nullptr || std::u16string_view(space) != ExtensionNamespace)
            continue;
        if (HasLocalName(attribute, u"depth"))
        {
            depthLimit = CatalogDepth(attribute->GetText());
            break;
        }
        if (HasLocalName(attribute, u"recurseFrom"))
            folder = attribute->GetText() ? attribute->GetText() : u"";
    }
    // Without a folder to search, or with a base that is not a file, the element names just one
    // catalog.
    if (folder.IsEmpty() || (QoResourceIdentifier(base.c_str()).GetKindFlags() & QoURLKindFile) == 0)
    {
        QueueCatalog(QoString(name), base, work);
        return;
    }
    // Every file of that name below the folder, down to the depth limit. The walk is the folder
    // search's own with nothing to filter: the search's filters (wildcards through a regular
    // expression library) and archive source are not needed to load a catalog.
    QoFileSystemIteratorFactory_Recursive folders;
    folders.SetFactory(boost::make_shared<QoFileSystemIteratorFactory_WindowsCom>());
    const QoString start = AgainstBase(folder.c_str(), base);
    const QoFileSystemIteratorInternal_Recursive end = folders.CreateEndIteratorRecursive();
    QoString found;
    for (QoFileSystemIteratorInternal_Recursive it = folders.CreateIteratorRecursive(start, false); it != end;
         it.Next())
    {
        const QoFileSystemElement entry = it.GetCurrent();
        if (entry.GetImpl()->IsDirectory())
        {
            // With a limit of 1 a directory at depth 1 is entered and one at depth 2 is not; a
            // negative limit enters all of them.
            if (depthLimit >= 0 && depthLimit < it.GetDepth())
                it.SkipChildren();
            continue;
        }
        entry.GetName(found);
        // The name is compared without regard to letter case, and every match in the walk is
        // queued, not just the first.
        if (!QoFileSystemNamesEqualNoCase(found.c_str(), name))
            continue;
        entry.GetPath(found);
        QueueCatalog(found, base, work);
    }
}

void QoXMLCatalog::QueueCatalog(const QoString& location, const QoString& base, std::deque<QoXMLData*>& work)
{
    if (store == nullptr)
        return;
    const QoString absolute = AgainstBase(location.c_str(), base);
    QoXMLFileError error;
    // A catalog that cannot be loaded is passed over: its error is dropped and the others are
    // still read.
    QoXMLData* document = store->LoadDocument(absolute.c_str(), QoXMLLoadModeDocument, error, nullptr,
                                              nullptr, nullptr, nullptr, false);
    // Marking happens on queueing, so two catalogs that refer to each other do not loop. This
    // relies on the storage returning the same document for the same location.
    if (document != nullptr && readDocuments.insert(document).second)
        work.push_back(document);
}

void QoXMLCatalog::Resolve(QoString& out, const char16_t* systemId, const char16_t* publicId,
                           const char16_t* uri)
{
    QoString text(systemId ? systemId : u"");
    // An archive itself ("set.zip|zip") is looked up as its file and opened as an archive again.
    const bool archive = !IsEmptyText(systemId) && (GetURLKind(systemId, true) & QoURLKindArchive) != 0;
    // Takes off the four units of "|zip", so "set.zip|zip" is looked up as "set.zip".
    if (archive)
        text = text.Left(text.GetLength() - 4);
    QoString result;
    // A URI, when given, is looked up alone and the identifiers are left aside. They are used only
    // when it is null or empty.
    if (!IsEmptyText(uri))
        ResolveSystem(result, uri);
    else
        ResolvePublic(result, IsEmptyText(publicId) ? nullptr : publicId, text.c_str());
    // An empty result keeps the system identifier's text.
    if (!result.IsEmpty())
        text = result;
    int error = 0;
    QoResourceIdentifier identifier(text.c_str(), &error);
    // Text that is no valid location is handed back as it stands.
    if (error != 0)
    {
        out = text;
        return;
    }
    if (archive)
        identifier.OpenArchive();
    // A local path for a file, the location's own text for anything else; archive paths kept.
    if (identifier.GetKindFlags() & QoURLKindFile)
        identifier._GetFilePath(out, !archive);
    else
        identifier.ToString(out, false);
}

void QoXMLCatalog::ResolvePublic(QoString& out, const char16_t* publicId, const char16_t* systemId)
{
    if (publicId == nullptr)
    {
        ResolveSystem(out, systemId);
        return;
    }
    const std::u16string key = CatalogKey(publicId);
    auto found = publicEntries.find(key);
    if (found != publicEntries.end())
    {
        out = found->second;
        return;
    }
    // A public identifier may also be listed as a system or URI entry. Only when both maps lack it
    // does the system identifier get its turn.
    found = systemEntries.find(key);
    if (found != systemEntries.end())
    {
        out = found->second;
        return;
    }
    ResolveSystem(out, systemId);
}

void QoXMLCatalog::ResolveSystem(QoString& out, const char16_t* text)
{
    if (text == nullptr)
    {
        out.Clear();
        return;
    }
    const std::u16string key = CatalogKey(text);
    // An exact entry wins over every start string, however long.
    const auto found = systemEntries.find(key);
    if (found != systemEntries.end())
    {
        out = found->second;
        return;
    }
    // The longest start string that begins the key; of two of one length the first stays.
    const std::pair<const std::u16string, QoString>* best = nullptr;
    // With start strings "urn:a:" and "urn:a:b:", the key "urn:a:b:c" takes the second, 8 units
    // against 6, and the rest is "c".
    for (const auto& entry : rewriteEntries)
        if (key.starts_with(entry.first) && (best == nullptr || entry.first.size() > best->first.size()))
            best = &entry;
    if (best == nullptr)
    {
        // Without a match the caller's own text comes back, not its normalised key.
        out = text;
        return;
    }
    // The rest is cut from the caller's text and not from the key, so its '\' still have to be
    // turned. The cut is right only while CatalogKey keeps the length of the matched part.
    std::u16string rest(text + best->first.size());
    for (char16_t& c : rest)
        if (c == u'\\')
            c = u'/';
    // The prefix was already resolved against its catalog's base when the entry was read, so the
    // rest is simply appended.
    out = best->second;
    out += rest.c_str();
}
