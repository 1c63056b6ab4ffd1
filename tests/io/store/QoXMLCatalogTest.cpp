/*
 * Checks how identifiers turn into document locations, first with the built-in catalog alone and
 * then with catalog files written into a temporary folder. A test writes the files, loads
 * catalog.xml through the store, hands the parsed document to ReadCatalogs and then compares what
 * Resolve returns with the expected path. The store and the catalog work as a pair: the store is
 * constructed with the catalog's address, loads documents for it and asks it where a location
 * really lies. Entries pile up in the catalog as documents are read, so the order of reading
 * decides which of two equal keys counts.
 */
#include "io/store/QoXMLCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/io/store/StoreTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlcatalogtest
{
// Catalogs: the built-in one, entries of every kind read from catalog files with their keys and bases,
// catalogs that name further catalogs, and the store that resolves locations through its catalog.

using namespace storetest;

namespace
{
std::string CatalogText(const QoString& text)
{
    return text.ToUTF8String();
}

// A store with a catalog of its own, which reads no system catalog.
class CatalogTest : public testing::Test
{
protected:
    // Takes the arguments in the order system identifier, public identifier, URI, with null for
    // one that is not given. An identifier without an entry comes back as its own location, so a
    // failed lookup shows as the input and not as an empty string; the result is empty when all
    // three are null.
    std::string Resolve(const char16_t* systemId, const char16_t* publicId, const char16_t* uri)
    {
        QoString out;
        catalog.Resolve(out, systemId, publicId, uri);
        return CatalogText(out);
    }
    // Needs catalog.xml in the folder already. The relative references in that file are resolved
    // against the location it is loaded from. The method returns void because ASSERT_NE can only
    // be used in a function without a result.
    void Attach()
    {
        QoXMLFileError error;
        QoXMLData* document = store.LoadDocument(folder.Location("catalog.xml").c_str(), 1, error, nullptr,
                                                 nullptr, nullptr, nullptr, false);
        ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
        catalog.ReadCatalogs(document);
    }

    // The order of these members matters: the store takes the addresses of the handler and the
    // catalog when it is built, so both come before it, and since members are destroyed in reverse
    // order the store also goes first.
    StoreFolder folder;
    KeepMarkHandler handler;
    QoXMLCatalog catalog;
    QoXMLFileStorage store{&catalog, nullptr, nullptr, &handler};
};

TEST_F(CatalogTest, TheBuiltInCatalogSendsTheSchemaNamespacesToBuiltInDocuments)
{
    // A row fills either uri or publicId, and the loop picks the call by that: ResolveSystem for a
    // namespace, ResolvePublic for the DTD. No catalog file is read beforehand, so the answers can
    // only come from the built-in entries.
    const struct
    {
        const char16_t* publicId;
        const char16_t* uri;
        const char* expected;
    } cases[] = {
        {nullptr, u"http://www.w3.org/2001/XMLSchema", "morvane://ystream/XMLSchema.xsd"},
        {nullptr, u"http://www.w3.org/2001/XMLSchema-instance", "morvane://ystream/XMLSchema-instance.xsd"},
        {nullptr, u"http://www.w3.org/XML/1998/namespace", "morvane://ystream/xml.xsd"},
        {u"-//W3C//DTD XMLSCHEMA 200102//EN", nullptr, "morvane://ystream/XMLSchema.dtd"},
    };
    for (const auto& c : cases)
    {
        QoString direct;
        if (c.uri)
            catalog.ResolveSystem(direct, c.uri);
        else
            catalog.ResolvePublic(direct, c.publicId, nullptr);
        EXPECT_EQ(CatalogText(direct), c.expected);
    }
    // The built-in document is read for its entries and not kept.
    EXPECT_EQ(store.FirstRecord(), nullptr);
}

// A store built with a catalog attaches it and resolves every location through it: the XML Schema DTD
// named by its public identifier is the built-in one, whatever the system identifier says.
TEST(CatalogStore, AStoreWithACatalogResolvesThroughIt)
{
    KeepMarkHandler handler;
    QoXMLCatalog catalog;
    QoXMLFileStorage store(&catalog, nullptr, nullptr, &handler);
    // Constructing the store is enough to tie the two together; no separate call on the catalog is
    // made.
    EXPECT_EQ(catalog.GetStorage(), &store);
    QoString location;
    // One string takes the results of several calls, so the checks also show that ResolveLocation
    // replaces the old content and does not append to it.
    store.ResolveLocation(location, u"http://www.w3.org/2001/XMLSchema.dtd",
                          u"-//W3C//DTD XMLSCHEMA 200102//EN");
    EXPECT_EQ(CatalogText(location), "morvane://ystream/XMLSchema.dtd");
    // A location without an entry stays where it is.
    store.ResolveLocation(location, u"/tmp/none/doc.xml", nullptr);
    EXPECT_EQ(CatalogText(location), "/tmp/none/doc.xml");
    // Without a catalog nothing is resolved.
    QoXMLFileStorage plain(nullptr, nullptr, nullptr, &handler);
    EXPECT_EQ(plain.FindResolved(nullptr, u"-//W3C//DTD XMLSCHEMA 200102//EN", nullptr, nullptr), nullptr);
    // The same pair of identifiers as above, now with the opposite outcome: without a catalog the
    // public identifier has no effect and the system identifier comes back unchanged.
    plain.ResolveLocation(location, u"http://www.w3.org/2001/XMLSchema.dtd",
                          u"-//W3C//DTD XMLSCHEMA 200102//EN");
    EXPECT_EQ(CatalogText(location), "http://www.w3.org/2001/XMLSchema.dtd");
}

// The order of the entries is part of the test. Two entries share the public identifier A, so that
// the first has to win, and the shorter rewriteSystem start stands before the longer one, so that
// taking the first match would give the wrong prefix. The entry for urn:novalue has no uri,
// urn:nested sits inside a group element, and one system entry carries its own xml:base. The file
// missing.xml is named but not written, and the entry after it shows whether reading goes on.
const char* const catalogFileText = R"(<?xml version="1.0"?>
<!DOCTYPE catalog PUBLIC "-//OASIS//DTD XML Catalogs V1.0//EN" "http://www.oasis-open.org/committees/entity/release/1.0/catalog.dtd">
<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog" xmlns:ext="http://www.morvane.com/catalog_ext">
  <public publicId="-//A//DTD A//EN" uri="a.dtd"/>
  <public publicId="-//A//DTD A//EN" uri="second.dtd"/>
  <system systemId="HTTP://Example.COM/Dir\File.dtd" uri="/abs/file.dtd"/>
  <rewriteSystem systemIdStartString="http://example.com/dtd/" rewritePrefix="/local/dtd/"/>
  <rewriteSystem systemIdStartString="http://example.com/dtd/sub/" rewritePrefix="/local/sub/"/>
  <rewriteURI uriIdStartString="urn:x:" rewritePrefix="/x/"/>
  <uri name="urn:y" uri="y.xsd"/>
  <public publicId="" uri="empty.dtd"/>
  <system systemId="urn:novalue"/>
  <system xml:base="other/" systemId="urn:based" uri="b.dtd"/>
  <group><system systemId="urn:nested" uri="nested.dtd"/></group>
  <fileExtHelper ext="abc" uri="/helper"/>
  <nextCatalog catalog="next.xml"/>
  <nextCatalog catalog="deep.xml" ext:depth="0" ext:recurseFrom="."/>
  <nextCatalog catalog="walked.xml" ext:recurseFrom="."/>
  <delegatePublic publicIdStartString="-//D//" catalog="delegated.xml"/>
  <nextCatalog catalog="missing.xml"/>
  <nextCatalog catalog="notacatalog.xml"/>
</catalog>
)";

// Writes the main catalog and the files it names, except missing.xml. The public identifier A
// appears again in next.xml with third.dtd, which must lose to the a.dtd of the catalog that was
// read first. The root element of notacatalog.xml is not a catalog, although the entry inside it
// is well formed.
void WriteCatalogs(StoreFolder& folder)
{
    StoreFolder::Write(folder.File("catalog.xml"), catalogFileText);
    const char* head = R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">)";
    // Next names the first again: each is read once.
    StoreFolder::Write(folder.File("next.xml"), std::string(head) +
                                                    R"(<system systemId="urn:next" uri="n.dtd"/>
        <public publicId="-//A//DTD A//EN" uri="third.dtd"/><nextCatalog catalog="catalog.xml"/></catalog>)");
    StoreFolder::Write(folder.File("deep.xml"),
                       std::string(head) + R"(<system systemId="urn:deep" uri="d.dtd"/></catalog>)");
    StoreFolder::Write(folder.File("walked.xml"),
                       std::string(head) + R"(<system systemId="urn:walked" uri="w.dtd"/></catalog>)");
    StoreFolder::Write(folder.File("delegated.xml"),
                       std::string(head) + R"(<public publicId="-//D//DTD D//EN" uri="d/d.dtd"/></catalog>)");
    StoreFolder::Write(folder.File("notacatalog.xml"),
                       R"(<other><system systemId="urn:other" uri="o.dtd"/></other>)");
}

TEST_F(CatalogTest, EntriesKeysAndBases)
{
    WriteCatalogs(folder);
    Attach();
    // The folder's path in the form to which a file name can be appended directly; relative uri
    // values are expected to come out below it.
    const std::string at = folder.File("");
    const struct
    {
        const char* what;
        const char16_t* systemId;
        const char16_t* publicId;
        const char16_t* uri;
        std::string expected;
    } cases[] = {
        {"public entry, relative to the catalog; the first of a key stays", u"x.dtd", u"-//A//DTD A//EN",
         nullptr, at + "a.dtd"},
        {"scheme and host of the key in any case, '\\' as '/'", u"http://example.com/Dir/File.dtd", nullptr,
         nullptr, "/abs/file.dtd"},
        {"the path keeps its letter case", u"http://example.com/dir/file.dtd", nullptr, nullptr,
         "http://example.com/dir/file.dtd"},
        {"longest rewrite start, the rest as written", u"http://example.com/dtd/sub/Deep\\X.dtd", nullptr,
         nullptr, "/local/sub/Deep/X.dtd"},
        {"shorter rewrite start", u"http://example.com/dtd/Top.dtd", nullptr, nullptr, "/local/dtd/Top.dtd"},
        {"rewriteURI by its uriIdStartString", nullptr, nullptr, u"urn:x:a/b.xsd", "/x/a/b.xsd"},
        {"uri entry", nullptr, nullptr, u"urn:y", at + "y.xsd"},
        {"the uri decides before the public identifier", u"s.dtd", u"-//A//DTD A//EN", u"urn:y",
         at + "y.xsd"},
        {"a public identifier found among the system entries", nullptr, u"urn:y", nullptr, at + "y.xsd"},
        {"entry without a value is skipped", u"urn:novalue", nullptr, nullptr, "urn:novalue"},
        {"xml:base of the entry", u"urn:based", nullptr, nullptr, at + "other/b.dtd"},
        {"nested elements are not entries", u"urn:nested", nullptr, nullptr, "urn:nested"},
        {"a next catalog", u"urn:next", nullptr, nullptr, at + "n.dtd"},
        {"depth before recurseFrom: the folder is not seen", u"urn:deep", nullptr, nullptr, at + "d.dtd"},
        {"a catalog found in a folder search", u"urn:walked", nullptr, nullptr, at + "w.dtd"},
        {"a delegated catalog is read whole", nullptr, u"-//D//DTD D//EN", nullptr, at + "d/d.dtd"},
        {"a document that is no catalog adds nothing", u"urn:other", nullptr, nullptr, "urn:other"},
        {"no entry: the system identifier's location", u"file:///tmp/none/x.dtd", u"", u"",
         "/tmp/none/x.dtd"},
        {"nothing at all", nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.systemId, c.publicId, c.uri), c.expected) << c.what;
    // The single fileExtHelper entry accounts for the one helper extension; none of the files
    // written here declares a schema extension.
    EXPECT_EQ(catalog.GetHelperExtensions().size(), 1u);
    EXPECT_TRUE(catalog.GetSchemaExtensions().empty());

    // The store resolves through the catalog before it opens a location.
    QoString resolved;
    store.ResolveWithBase(resolved, u"urn:next", u"/elsewhere/doc.xml");
    EXPECT_EQ(CatalogText(resolved), at + "n.dtd");
    store.ResolveWithBase(resolved, u"rel.dtd", u"/elsewhere/doc.xml");
    EXPECT_EQ(CatalogText(resolved), "file:///elsewhere/rel.dtd");
    // The file is written only now, since the lookups above work on names and do not need the
    // target to exist. Loading does need it.
    StoreFolder::Write(folder.File("n.dtd"), "<!ELEMENT n EMPTY>");
    QoXMLFileError error;
    QoXMLData* dtd = store.LoadDocument(u"urn:next", 0, error, nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(dtd, nullptr) << error.GetMessage().ToUTF8String();
    // The loaded document can be found again under the identifier it was asked for, although it
    // was opened from the location the catalog gave.
    EXPECT_EQ(store.FindResolved(u"urn:next", nullptr, nullptr, nullptr), store.FindRecordByTree(dtd));
}

// nextCatalog with recurseFrom: every file of the name below the folder, case ignored, down to the depth.
TEST_F(CatalogTest, RecursiveCatalogSearchesKeepToTheirDepth)
{
    const char* head = R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">)";
    // Writes a catalog whose only entry maps the id to a file named after it. The id therefore
    // resolves to something else exactly when this catalog was read, which is what the loop below
    // tests for.
    const auto level = [&](const std::string& path, const char* id)
    {
        std::filesystem::create_directories(std::filesystem::path(folder.File(path)).parent_path());
        StoreFolder::Write(folder.File(path), std::string(head) + "<system systemId=\"" + id + "\" uri=\"" +
                                                  id + ".dtd\"/></catalog>");
    };
    // The number in an id counts the folders below tree. A depth of 0 still reaches one level
    // down, to urn:d1, and a depth of 1 reaches urn:d2. The second file is in capitals to test
    // that case is ignored, and other.xml lies in a searched folder under a name that must not
    // match.
    level("tree/found.xml", "urn:d0");
    level("tree/a/FOUND.XML", "urn:d1");
    level("tree/a/b/found.xml", "urn:d2");
    level("tree/a/b/c/found.xml", "urn:d3");
    level("tree/a/b/other.xml", "urn:other");
    const std::string unbounded = "<nextCatalog catalog=\"found.xml\" ext:recurseFrom=\"tree\"/>";
    const struct
    {
        const char* what;
        std::string entry;
        std::vector<const char16_t*> found;
    } cases[] = {
        {"depth 0: the folder and the folders directly inside it",
         R"(<nextCatalog catalog="found.xml" ext:recurseFrom="tree" ext:depth="0"/>)",
         {u"urn:d0", u"urn:d1"}},
        {"depth 1",
         R"(<nextCatalog catalog="found.xml" ext:recurseFrom="tree" ext:depth="1"/>)",
         {u"urn:d0", u"urn:d1", u"urn:d2"}},
        {"no depth: unbounded", unbounded, {u"urn:d0", u"urn:d1", u"urn:d2", u"urn:d3"}},
        {"a depth that is no number is 0",
         R"(<nextCatalog catalog="found.xml" ext:recurseFrom="tree" ext:depth="2x"/>)",
         {u"urn:d0", u"urn:d1"}},
        {"unbounded by name",
         R"(<nextCatalog catalog="found.xml" ext:recurseFrom="tree" ext:depth="unbounded"/>)",
         {u"urn:d0", u"urn:d1", u"urn:d2", u"urn:d3"}},
        {"a folder that does not exist finds nothing",
         R"(<nextCatalog catalog="found.xml" ext:recurseFrom="nowhere"/>)",
         {}},
    };
    for (const auto& c : cases)
    {
        StoreFolder::Write(folder.File("catalog.xml"),
                           std::string(R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog" )") +
                               R"(xmlns:ext="http://www.morvane.com/catalog_ext">)" + c.entry + "</catalog>");
        // Entries stay in a catalog once read, so a shared one would still resolve the ids found
        // by an earlier row. A new catalog and store per row keep the rows independent.
        QoXMLCatalog fresh;
        QoXMLFileStorage freshStore{&fresh, nullptr, nullptr, &handler};
        QoXMLFileError error;
        QoXMLData* document = freshStore.LoadDocument(folder.Location("catalog.xml").c_str(), 1, error,
                                                      nullptr, nullptr, nullptr, nullptr, false);
        ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
        fresh.ReadCatalogs(document);
        for (const char16_t* id : {u"urn:d0", u"urn:d1", u"urn:d2", u"urn:d3", u"urn:other"})
        {
            QoString out;
            fresh.Resolve(out, id, nullptr, nullptr);
            // The view makes the search compare characters; with the bare pointers std::find would
            // compare addresses, and equal literals need not share one.
            const bool expected =
                std::find(c.found.begin(), c.found.end(), std::u16string_view(id)) != c.found.end();
            EXPECT_EQ(out != id, expected) << c.what << ": " << CatalogText(QoString(id));
        }
    }
}

// Reading the same catalog again adds nothing and loops nowhere.
TEST_F(CatalogTest, EachCatalogDocumentIsReadOnce)
{
    WriteCatalogs(folder);
    Attach();
    QoXMLFileError error;
    // Attach has already read next.xml through the main catalog, and next.xml names catalog.xml in
    // turn. Starting from next.xml goes round that circle from the other side, so the call must
    // come to an end and leave the entries as they were.
    QoXMLData* again = store.LoadDocument(folder.Location("next.xml").c_str(), 1, error, nullptr, nullptr,
                                          nullptr, nullptr, false);
    ASSERT_NE(again, nullptr);
    catalog.ReadCatalogs(again);
    // The first entry read for this key still decides; third.dtd from next.xml does not replace
    // it.
    EXPECT_EQ(Resolve(u"x.dtd", u"-//A//DTD A//EN", nullptr), folder.File("a.dtd"));
}
} // namespace

} // namespace qoxmlcatalogtest
