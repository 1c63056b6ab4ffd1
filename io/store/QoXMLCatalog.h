#pragma once

// QoXMLCatalog: maps system identifiers, public identifiers and namespace URIs to the locations read
// in their place, filled from catalog documents: the built-in catalog (the XML Schema documents and
// DTD among the built-in resources), the catalogs that a catalog names, and for the process-wide
// catalog the system's catalogs (XML_CATALOG_FILES, else /etc/xml/catalog). A store built with a
// catalog resolves every location through it before opening it.

#include <deque>
#include <map>
#include <set>
#include <string>

#include "Libs/qocore/QoString.h"

class QoXMLData;
class QoXMLFileStorage;

class QoXMLCatalog
{
public:
    // The namespace of the catalog extensions (recurseFrom, depth on nextCatalog).
    static constexpr const char16_t* ExtensionNamespace = u"http://www.morvane.com/catalog_ext";
    static constexpr const char16_t* BuiltInCatalog = u"morvane://ystream/ValidatorCatalog.xml";

    // With a store the catalog attaches itself at once. systemCatalogs makes it read the system's
    // catalogs after the built-in one whenever a store is attached.
    explicit QoXMLCatalog(QoXMLFileStorage* store = nullptr, bool systemCatalogs = false);
    ~QoXMLCatalog();
    QoXMLCatalog(const QoXMLCatalog&) = delete;
    QoXMLCatalog& operator=(const QoXMLCatalog&) = delete;

    // The process-wide catalog: no store until one attaches; it reads the system's catalogs.
    static QoXMLCatalog& GetProcessCatalog();

    // Keeps the store that loads catalog documents and reads the built-in catalog (and the system's).
    void AttachStorage(QoXMLFileStorage* store);
    void LoadDefaultCatalog();
    // The catalog files that the system names: XML_CATALOG_FILES (blank-separated) when set, else
    // /etc/xml/catalog; each loaded through the store and read.
    void LoadSystemCatalogs();
    // Reads a catalog document and every catalog it leads to, each document once.
    void ReadCatalogs(QoXMLData* document);

    // The location to read for an entity: by its namespace URI when one is given, else by its public
    // identifier, else by its system identifier; without an entry the system identifier.
    void Resolve(QoString& out, const char16_t* systemId, const char16_t* publicId, const char16_t* uri);
    void ResolvePublic(QoString& out, const char16_t* publicId, const char16_t* systemId);
    void ResolveSystem(QoString& out, const char16_t* text);

    // What the extension entries hold (no resolution consults them).
    const std::map<std::u16string, QoString>& GetHelperExtensions() const { return helperExtensions; }
    const std::map<std::u16string, QoString>& GetSchemaExtensions() const { return schemaExtensions; }
    QoXMLFileStorage* GetStorage() const { return store; }

private:
    // A catalog document being read and the list that the catalogs it names join.
    struct WorkItem
    {
        QoXMLData* document;
        std::deque<QoXMLData*>* work;
    };
    void ReadCatalogDocument(const WorkItem& item);
    // A catalog named by location (relative to base), loaded through the store and queued.
    void QueueCatalog(const QoString& location, const QoString& base, std::deque<QoXMLData*>& work);
    void ReadNextCatalog(const QoXMLData* element, const QoString& base, std::deque<QoXMLData*>& work);

    std::map<std::u16string, QoString> publicEntries;
    std::map<std::u16string, QoString> systemEntries;
    std::map<std::u16string, QoString> rewriteEntries;
    std::map<std::u16string, QoString> helperExtensions;
    std::map<std::u16string, QoString> schemaExtensions;
    QoXMLFileStorage* store = nullptr;
    std::set<QoXMLData*> readDocuments;
    bool systemCatalogs;
};
