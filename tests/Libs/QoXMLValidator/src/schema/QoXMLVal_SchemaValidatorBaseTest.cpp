// What the schema validator base does for schema documents: loading them by location (relative ones
// through the catalog and against the referencing document), finding the schema of a loaded document
// again unless it was parsed anew, the metadata registries, lax assessment, and where records about
// schema components lie.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// Left without its closing bracket so that a test can append further attributes and then end the
// tag: kSchemaOpen + "/>" is a complete empty schema, while kSchemaOpen + "
// targetNamespace='urn:s'>" still needs its content and "</xs:schema>".
const std::string kSchemaOpen = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'";

class SchemaBaseTest : public SchemaFixture
{
protected:
    // The pool lends nested runs an XML Schema validator that knows the built-ins.
    void SetUp() override
    {
        // Stopping first makes Start run from a stopped library, whatever ran earlier in the same
        // process.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        // The factory below captures this pointer by value, so the document has to stay loaded for
        // as long as the pool may ask for another schema validator.
        QoXMLData* schemaForSchemas = Load(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(
            [schemaForSchemas](int code, QoXMLValidator* owner, const QoSymbol& entity) -> QoXMLValidatorImpl*
            {
                // Only this code yields a plain XML validator; whatever else the pool asks for
                // becomes a schema validator.
                if (code == QoXMLVal_EntityPool::CodeXMLValidator)
                    return MakeXMLValidator(code, owner, entity);
                // A new validator is made on each call and handed out as a raw pointer; nothing in
                // the factory keeps or deletes it. The built-ins are loaded before it is returned,
                // because the schemas in these tests restrict xs:int and a nested run has to
                // resolve that name.
                auto* made = new QoXMLVal_SchemaValidator_1_0(owner, entity);
                made->LoadBuiltInSchemas(schemaForSchemas);
                return made;
            });
    }
    void TearDown() override { QoXMLValStartup::Shutdown(); }

    // Writes the text below the fixture's folder and returns the full path. The name may hold
    // subfolders, as in "sub/t.xsd", which are created first. The stream is a temporary, so the
    // file is flushed and closed at the end of that statement and can be loaded as soon as this
    // returns. Binary mode keeps line ends as given.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Locations and bases are handed to the loader as URLs, so a path from Write goes through here
    // before it serves as a base or as an absolute location.
    static QoSymbol Url(const std::string& path)
    {
        return QoSymbol(QoString::PathToFileURL(SchemaU16(path).c_str()).c_str());
    }
    // The cast is unchecked: the symbol must hold a schema. A null symbol gives a null pointer,
    // which is why the tests assert GetPointer() before they use the result.
    static QoXMLVal_SchemaImpl* Impl(const QoSymbol& s)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer());
    }
    static std::string Text(const QoSymbol& s) { return SchemaU8(s.c_str()); }
    // The schema a nested run reads from the document.
    QoSymbol SchemaFor(QoXMLData* document, const char16_t* ns = u"urn:s")
    {
        try
        {
            // The default namespace matches the targetNamespace 'urn:s' of the schemas that are
            // read through this helper. A null result without an exception is passed on as it is,
            // which lets a test check for "no schema" directly.
            return validator->GetSchemaForDocument(&facade, document, QoSymbol(ns), 0);
        }
        catch (const QoXMLValidatorException& e)
        {
            // The exception that arrives here is just the abort that ends the step; the reason the
            // nested run failed is the record kept by the facade, so both kinds are printed.
            // ADD_FAILURE does not leave the function, hence the null symbol for the caller to
            // assert on.
            const QoXMLValidatorException* kept = facade.GetCurrentException();
            ADD_FAILURE() << "kind " << e.kind << ", kept kind " << (kept ? kept->kind : 0) << " clause "
                          << (kept ? SchemaU8(kept->clause) : "");
            return QoSymbol();
        }
    }
};

TEST_F(SchemaBaseTest, LocationsAreResolvedAgainstTheReferencingDocumentUnlessAbsolute)
{
    // The target sits one folder below the referencing document, so "sub/t.xsd" resolves to it,
    // while "t.xsd" resolves to a file beside main.xsd that does not exist.
    const std::string target = Write("sub/t.xsd", kSchemaOpen + "/>");
    const std::string referencing = Write("main.xsd", kSchemaOpen + "/>");
    const QoSymbol base = Url(referencing);
    struct Case
    {
        std::string location;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"sub/t.xsd", true},           // relative to the referencing document
        {"./sub/../sub/t.xsd", true},  // dot segments
        {Text(Url(target)), true},     // absolute URL: as it stands
        {"t.xsd", false},              // not beside the referencing document
        {"//nohost/sub/t.xsd", false}, // a network path is not relative
        {"", false},                   // nothing named
        {"missing.xsd", false},        // nothing there
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that each case starts with a null location. With a shared
        // variable, the location of an earlier successful case could be mistaken for the result of
        // a later one.
        QoSymbol loaded;
        // The same URL is passed twice: first as the place the referencing document was read from,
        // then as its base URI. The next test sets the two apart.
        QoXMLData* document = QoXMLVal_SchemaValidator::LoadSchemaDocument(
            QoSymbol(), QoSymbol(SchemaU16(c.location)), base, base, loaded, &facade, false, nullptr);
        // The returned document and the reported location go together: on success the location is
        // the one the facade knows the document by, on failure it is null.
        EXPECT_EQ(document != nullptr, c.loads) << c.location;
        if (document)
            EXPECT_TRUE(loaded == facade.GetDocumentLocation(document)) << c.location;
        else
            EXPECT_TRUE(loaded.IsNull()) << c.location;
    }
}

TEST_F(SchemaBaseTest, TheLoadedDocumentsBaseIsTheLocationAsWrittenAgainstTheDocumentBase)
{
    Write("real/t.xsd", kSchemaOpen + "/>");
    const std::string referencing = Write("real/main.xsd", kSchemaOpen + "/>");
    // The referencing document's base URI (an xml:base, say) differs from where it was read.
    const QoSymbol documentBase(u"http://example.org/schemas/main.xsd");
    QoSymbol loaded;
    QoXMLData* document = QoXMLVal_SchemaValidator::LoadSchemaDocument(
        QoSymbol(), QoSymbol(u"t.xsd"), Url(referencing), documentBase, loaded, &facade, false, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(SchemaU8(document->GetStore()->GetBaseURI()), "http://example.org/schemas/t.xsd");
}

TEST_F(SchemaBaseTest, ARelativeLocationIsMappedThroughTheStoresCatalogFirst)
{
    const std::string real = Write("elsewhere/real.xsd", kSchemaOpen + " targetNamespace='urn:c'/>");
    // No file named alias.xsd is ever written, so a successful load can only come from this entry,
    // which leads to elsewhere/real.xsd.
    const std::string catalogPath =
        Write("catalog.xml", "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                             "<system systemId='alias.xsd' uri='" +
                                 Text(Url(real)) + "'/></catalog>");
    QoXMLCatalog catalog;
    // The storage receives the catalog's address and the catalog is then given the storage, so
    // each refers to the other. The catalog has to be declared first, and the facade that uses the
    // storage comes last, so destruction runs facade, storage, catalog.
    QoXMLFileStorage cataloguedStorage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    catalog.AttachStorage(&cataloguedStorage);
    QoXMLFileError error;
    QoXMLData* catalogDocument = cataloguedStorage.LoadDocument(SchemaU16(catalogPath).c_str(), 1, error,
                                                                nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(catalogDocument, nullptr);
    // Loading the catalog document does not by itself fill the catalog; its entries are read here,
    // which has to happen before the schema load that depends on them.
    catalog.ReadCatalogs(catalogDocument);
    QoXMLValidator cataloguedFacade(&cataloguedStorage, 52);

    const QoSymbol base = Url(Write("main.xsd", kSchemaOpen + "/>"));
    QoSymbol loaded;
    QoXMLData* document = QoXMLVal_SchemaValidator::LoadSchemaDocument(
        QoSymbol(), QoSymbol(u"alias.xsd"), base, base, loaded, &cataloguedFacade, false, nullptr);
    ASSERT_NE(document, nullptr) << "the catalog names the document";
    QoXMLData* element = document->GetFirstChildElement();
    ASSERT_NE(element, nullptr);
    // The target namespace tells which file was opened: 'urn:c' stands only in real.xsd.
    EXPECT_EQ(SchemaU8(element->GetAttributeValue(u"targetNamespace", nullptr)), "urn:c");
    // Without the catalog the alias names nothing.
    EXPECT_EQ(QoXMLVal_SchemaValidator::LoadSchemaDocument(QoSymbol(), QoSymbol(u"alias.xsd"), base, base,
                                                           loaded, &facade, false, nullptr),
              nullptr);
}

// A web address is looked up in the store's catalog too: by the address itself, or by the namespace
// the import names (package catalogs key their schemas by namespace). Without an entry the load
// fails; no address here leaves the machine.
TEST_F(SchemaBaseTest, AWebAddressIsMappedThroughTheStoresCatalog)
{
    const std::string byAddress = Write("local/a.xsd", kSchemaOpen + " targetNamespace='urn:a'/>");
    const std::string byNamespace = Write("local/n.xsd", kSchemaOpen + " targetNamespace='urn:n'/>");
    // The first entry is keyed by a full address and points to a file URL; the second is keyed by
    // a namespace and points to a plain path, so both forms of target are exercised.
    const std::string catalogPath =
        Write("catalog.xml", "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                             "<system systemId='http://127.0.0.1:9/schemas/a.xsd' uri='" +
                                 Text(Url(byAddress)) + "'/><system systemId='urn:n' uri='" + byNamespace +
                                 "'/></catalog>");
    QoXMLCatalog catalog;
    QoXMLFileStorage cataloguedStorage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLFileError error;
    QoXMLData* catalogDocument = cataloguedStorage.LoadDocument(SchemaU16(catalogPath).c_str(), 1, error,
                                                                nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(catalogDocument, nullptr);
    catalog.ReadCatalogs(catalogDocument);
    QoXMLValidator cataloguedFacade(&cataloguedStorage, 52);

    const QoSymbol base = Url(Write("main.xsd", kSchemaOpen + "/>"));
    // The first row matches the entry for its address. The second has an address with no entry, so
    // its namespace urn:n has to find the document. The third matches neither way and must give
    // null.
    const struct
    {
        const char16_t* ns;
        const char16_t* location;
        const char* targetNamespace; // of the document loaded, or null when none loads
    } cases[] = {
        {u"urn:a", u"http://127.0.0.1:9/schemas/a.xsd", "urn:a"},
        {u"urn:n", u"http://127.0.0.1:9/schemas/elsewhere.xsd", "urn:n"},
        {u"urn:o", u"http://127.0.0.1:9/schemas/o.xsd", nullptr},
    };
    for (const auto& c : cases)
    {
        // Adds the address to failure messages, which would otherwise not tell which row of the
        // loop they belong to.
        SCOPED_TRACE(SchemaU8(c.location));
        QoSymbol loaded;
        QoXMLData* document = QoXMLVal_SchemaValidator::LoadSchemaDocument(
            QoSymbol(c.ns), QoSymbol(c.location), base, base, loaded, &cataloguedFacade, false, nullptr);
        if (!c.targetNamespace)
        {
            EXPECT_EQ(document, nullptr);
            continue;
        }
        ASSERT_NE(document, nullptr);
        QoXMLData* element = document->GetFirstChildElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(SchemaU8(element->GetAttributeValue(u"targetNamespace", nullptr)), c.targetNamespace);
        // References inside resolve against the address as the import wrote it.
        EXPECT_EQ(SchemaU8(document->GetStore()->GetBaseURI()), SchemaU8(c.location));
    }
}

TEST_F(SchemaBaseTest, ASchemaIsFoundAgainUntilItsDocumentIsParsedAnew)
{
    const std::string path =
        Write("s.xsd", kSchemaOpen + " targetNamespace='urn:s'>"
                                     "<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>"
                                     "</xs:schema>");
    QoXMLData* document = Load(path);
    ASSERT_NE(document, nullptr);
    // A null document is answered with a null symbol and no exception; SchemaFor would have
    // reported a failure had one been thrown.
    EXPECT_TRUE(SchemaFor(nullptr).IsNull());
    EXPECT_TRUE(SchemaFor(document->GetFirstChildElement()).IsNull()) << "an element is no document";

    // Nothing being read: a nested run reads the schema.
    const QoSymbol first = SchemaFor(document);
    ASSERT_TRUE(first.GetPointer()) << "error kept: " << facade.HasError();
    EXPECT_EQ(Text(Impl(first)->GetTargetNamespace()), "urn:s");
    EXPECT_TRUE(Impl(first)->Find(SymbolSpaceTypes, u"a").GetPointer());
    ASSERT_NE(Impl(first)->GetEntity(), nullptr) << "the schema keeps its document's entity";

    // While it is listed as being read, it is the answer.
    QoSymbol unresolved = facade.GetRootSymbolSpace()->GetSet().SetFindText(u"/unresolved");
    // Lists the schema as being read, with the set taken above for its unresolved references. The
    // same set is passed to ForgetDocuments at the end to take the listing back.
    validator->AddSchemaDocument(first, unresolved, false);
    // The pointers are compared, not the contents: a second reading of the same document would
    // give an equal schema at another address and fail here.
    EXPECT_EQ(SchemaFor(document).GetPointer(), first.GetPointer());

    // The document parsed again: the listed schema is stale, a new one is read.
    QoXMLFileStorageRecord* record = storage.FindRecordByTree(document);
    ASSERT_NE(record, nullptr);
    const QoSymbol stale = first;
    const std::u16string edited =
        u"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:s'>"
        u"<xs:simpleType name='b'><xs:restriction base='xs:int'/></xs:simpleType></xs:schema>";
    // Only the text held by the storage record changes. The file on disk still defines type 'a',
    // so finding 'b' later shows that the schema was read from the reparsed document.
    record->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(edited.data(), edited.size(), true)));
    // Taken after the new text is set and just before the parse, so the difference checked below
    // is due to ReparseDocument alone.
    const uint32_t before = record->GetChangeStamp();
    ASSERT_TRUE(record->ReparseDocument(nullptr, 6));
    EXPECT_NE(record->GetChangeStamp(), before);
    // The document pointer is the same as before the parse, so the pointer alone cannot reveal
    // that the listed schema is out of date; the change stamp can.
    const QoSymbol second = SchemaFor(document);
    ASSERT_TRUE(second.GetPointer());
    EXPECT_NE(second.GetPointer(), stale.GetPointer());
    EXPECT_TRUE(Impl(second)->Find(SymbolSpaceTypes, u"b").GetPointer()) << "read from the new text";
    // The schema carries the stamp its record had when it was read. A further parse would move the
    // record's stamp on and set the two apart again.
    EXPECT_EQ(Impl(second)->changeStamp, record->GetChangeStamp());
    QoXMLVal_SchemaValidator::ForgetDocuments(unresolved, QoSymbol());
}

TEST_F(SchemaBaseTest, AFailedNestedRunEndsTheStepWithAnAbortRecord)
{
    QoXMLData* document = Load(Write("n.xml", "<notASchema/>"));
    ASSERT_NE(document, nullptr);
    try
    {
        // Called directly and not through SchemaFor, which would catch the exception and turn the
        // expected abort into a test failure.
        validator->GetSchemaForDocument(&facade, document, QoSymbol(), 0);
        FAIL() << "no abort";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Internal_Abort);
    }
    EXPECT_TRUE(facade.HasError()) << "the nested run's record stays with the facade";
}

TEST_F(SchemaBaseTest, IdsAndAnnotationsAreRegisteredOnlyWhenAsked)
{
    // Holds two annotations with a type between them, and an id on the second annotation only.
    // When metadata is asked for, this gives two annotation entries but no id entry, since the
    // single id entry expected below belongs to the schema element.
    const std::string body = "<xs:annotation><xs:documentation>one</xs:documentation></xs:annotation>"
                             "<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>"
                             "<xs:annotation id='second'/>";
    for (const bool asked : {false, true})
    {
        // The registries belong to the facade and outlast one schema, so they are emptied before
        // each round; otherwise the counts would include entries from earlier loads.
        facade.GetIdRegistry().clear();
        facade.GetAnnotationRegistry().clear();
        // Set before the load because registration happens while the schema is read; setting the
        // flag afterwards would leave the registries empty.
        validator->SetFlags(asked ? QoXMLVal_SchemaValidator::FlagRegisterMetadata : 0);
        const QoSymbol schema = LoadSchema(body, nullptr, "id=' s1 '");
        ASSERT_TRUE(schema.GetPointer());
        // Entries are keyed by a pair of pointers. For what belongs to the schema itself the first
        // is the schema and the second is null.
        const QoXMLVal_SchemaValidator::MetadataPair pair{schema.GetPointer(), nullptr};
        if (!asked)
        {
            EXPECT_TRUE(facade.GetIdRegistry().empty());
            EXPECT_TRUE(facade.GetAnnotationRegistry().empty());
            continue;
        }
        // The schema element's id as written; the annotation's own id is its business.
        ASSERT_EQ(facade.GetIdRegistry().size(), 1u);
        const auto& [key, id] = *facade.GetIdRegistry().begin();
        EXPECT_EQ(key, pair);
        // The blanks around the id are kept: the value is not collapsed to "s1", although that is
        // what an ID would be compared as.
        EXPECT_EQ(Text(id.value), " s1 ");
        EXPECT_TRUE(id.codes.empty());
        ASSERT_EQ(facade.GetAnnotationRegistry().count(pair), 2u);
        const QoSymbol& annotations = Impl(schema)->GetSpace(SymbolSpaceAnnotations);
        // Both annotations share one key, so lower_bound gives the first of them and stepping the
        // iterator gives the second. The loop moves through the schema's annotation vector in
        // step, which also checks that the registry keeps their order.
        auto it = facade.GetAnnotationRegistry().lower_bound(pair);
        for (uint64_t i = 0; i < 2; ++i, ++it)
            EXPECT_EQ(it->second.value.GetPointer(), annotations.VectorGetAt(i).GetPointer()) << i;
    }
    // Registration with codes, and an item without an unqualified id.
    QoXMLData* document = Load(Write("ids.xml", "<r xmlns:p='urn:p' p:id='q'><e id='x'/></r>"));
    QoXMLData* r = document->GetFirstChildElement();
    facade.GetIdRegistry().clear();
    // The only id on r is p:id, which is in a namespace and does not count, so this call adds
    // nothing. The call for e, whose id is unqualified, accounts for the single entry expected
    // below.
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, r, {r, nullptr}, {});
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, r->GetFirstChildElement(), {r, validator},
                                                 {QoXMLVal_SchemaValidator::MetadataInImport});
    ASSERT_EQ(facade.GetIdRegistry().size(), 1u);
    EXPECT_EQ(facade.GetIdRegistry().begin()->second.codes,
              std::vector<uint32_t>{QoXMLVal_SchemaValidator::MetadataInImport});
    // A run that is not nested starts with empty registries.
    facade.PrepareValidation(document, QoXMLValidator::RunValidate);
    EXPECT_TRUE(facade.GetIdRegistry().empty());
    validator->SetFlags(0);
}

// Records what lax assessment tells the facade's hook, in order.
class HookLog : public QoXMLValPostValidationHook
{
public:
    void OnElementStart(const QoInfoset_InformationItem& element, const QoSymbol& declaration) override
    {
        Add("start ", element, declaration);
    }
    void OnElementEnd(const QoInfoset_InformationItem& element, const QoSymbol& declaration) override
    {
        Add("end ", element, declaration);
    }
    // Other nodes have no declaration, so a null symbol is passed and their events never end in "
    // declared".
    void OnOtherNode(const QoInfoset_InformationItem& item) override { Add("other ", item, QoSymbol()); }

    std::vector<std::string> events;

private:
    // Builds one line per event: an element gives its qualified name, as in "start a:x", and
    // another node its text, as in "other t1" or "other c" for the comment. An item without a node
    // leaves the name empty.
    void Add(const std::string& what, const QoInfoset_InformationItem& item, const QoSymbol& declaration)
    {
        QoXMLData* node = item.GetNode();
        std::string name = node && node->IsElement() ? SchemaU8(node->GetName()) : "";
        if (node && !node->IsElement())
            name = SchemaU8(node->GetText());
        events.push_back(what + name + (declaration.GetPointer() ? " declared" : ""));
    }
};

TEST_F(SchemaBaseTest, LaxAssessmentWalksOnlyNamespacesThatHaveAGrammar)
{
    QoSymbol root = facade.GetRootSymbolSpace()->GetSet();
    // The test loads no schema document for urn:a; this call is what gives the namespace a
    // grammar. It declares none of the elements, so no expected event ends in " declared". Nothing
    // similar is done for urn:b.
    const QoSymbol grammar = validator->FindNamespaceSchema(QoSymbol(u"urn:a"), root);
    ASSERT_TRUE(grammar.GetPointer());
    QoXMLData* document =
        Load(Write("lax.xml", "<r xmlns:a='urn:a' xmlns:b='urn:b' a:att='1'>"
                              "<a:x>t1<a:y/><b:z><a:hidden/></b:z><!--c--><a:w><a:v>t2</a:v></a:w></a:x>"
                              "<plain><a:under/></plain></r>"));
    ASSERT_NE(document, nullptr);
    HookLog log;
    facade.SetPostValidationHook(&log);
    // The walk covers what lies below the element it is given: r has no event of its own, and its
    // attribute a:att leaves none either.
    validator->AssessLax(document->GetFirstChildElement());
    // The hook is a pointer to a local object, so it is taken out before that object goes away,
    // and before the deep walk, which is meant to run without one.
    facade.SetPostValidationHook(nullptr);
    // b:z and plain have no grammar, so neither they nor what they hold are looked at. The text of
    // a:v is that element's own, no child of it.
    const std::vector<std::string> expected = {
        "start a:x", "other t1",  "start a:y", "end a:y", "other c",
        "start a:w", "start a:v", "end a:v",   "end a:w", "end a:x",
    };
    EXPECT_EQ(log.events, expected);

    // Without a hook the walk is quiet; a deep instance costs no stack.
    std::string deep;
    // With 100000 nested elements, a walk that called itself once per level would need as many
    // stack frames. There is no result to compare; the check is that the walk comes back.
    for (int i = 0; i < 100000; ++i)
        deep += "<a:d>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a:d>";
    QoXMLData* deepDocument = Load(Write("deep.xml", "<r xmlns:a='urn:a'>" + deep + "</r>"));
    // The walk runs only if the storage accepted a document this deep; a refused load does not
    // fail the test.
    if (deepDocument)
        validator->AssessLax(deepDocument->GetFirstChildElement());
}

TEST_F(SchemaBaseTest, RecordsAboutSchemaComponentsLieAtTheirDefinitions)
{
    // The order matters: 'a' comes first, so reading ends in 'z' and the validator's current node
    // is not the definition of 'a'.
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='a'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:simpleType name='z'><xs:restriction base='xs:int'/></xs:simpleType>");
    ASSERT_TRUE(schema.GetPointer());
    const QoSymbol a = Impl(schema)->Find(SymbolSpaceTypes, u"a");
    QoXMLData* definition = static_cast<QoXMLVal_SchemaComponentImpl*>(a.GetPointer())->GetXMLData();
    ASSERT_NE(definition, nullptr);
    // The node under work: where reading the schema ended, in the later type.
    QoXMLData* elsewhere = validator->GetCurrentNode();
    ASSERT_NE(elsewhere, nullptr);
    // If the two nodes were the same, the cases below could not tell a record placed by its
    // component from one placed by the validator's current node.
    ASSERT_NE(elsewhere, definition);

    struct Case
    {
        const char* what;
        QoSymbol first;
        QoSymbol value;
        QoXMLData* expected;
    };
    const std::vector<Case> cases = {
        {"first component", a, QoSymbol(), definition},
        {"value", QoSymbol(), a, definition},
        // A component without a definition element: the validator's node under work.
        {"no definition", QoXMLVal_anySimpleTypeImpl::Get(), QoSymbol(), elsewhere},
        {"nothing", QoSymbol(), QoSymbol(u"text"), elsewhere},
    };
    for (const Case& c : cases)
    {
        // The marker says that no node is given, so the record has to find one: from the component
        // passed last, or from the component held in the value, or else from the validator's node
        // under work. Each case supplies at most one component, so the expected node shows which
        // source was used.
        const QoXMLValidatorException record(k_Schema_cos_st_restricts, u"unit", 1, u"1",
                                             QoXMLValidatorExceptionValue::Make(c.value, QoSymbol()),
                                             validator, GetUnknownNodeMarker(), c.first);
        EXPECT_EQ(record.node, c.expected) << c.what;
        if (c.expected == definition)
        {
            EXPECT_EQ(record.item.GetNode(), definition) << c.what;
        }
    }

    // A kept record about a component whose schema has no entity lies in the schema's document.
    Impl(schema)->documentURI = QoSymbol(u"file:///where/s.xsd");
    // Emptied first so that the size of 1 and index 0 below refer to the record kept by the next
    // call.
    facade.GetPendingRecords().clear();
    // The error is put among the pending records and not thrown. Its location comes from the
    // documentURI set on the schema just above, which is reached through the component 'a'.
    validator->KeepComponentError(k_Schema_cos_st_restricts, u"1", u"unit", 1, QoXMLValidatorExceptionValue(),
                                  a);
    ASSERT_EQ(facade.GetPendingRecords().size(), 1u);
    EXPECT_EQ(Text(facade.GetPendingRecords()[0].documentLocation), "file:///where/s.xsd");
    facade.GetPendingRecords().clear();
}
} // namespace
