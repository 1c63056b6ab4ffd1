// The entry object as validation runs leave it in the facade: the object each kind of run installs,
// the grammar validators bound before metadata is handed out, the ID values a run records (beside
// libxml2's over a sample of the W3C suite's valid instances), and sample content generated into a
// node for its declaration, judged by the project's validator and by libxml2.

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "tests/Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleJudges.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace entryobjectfacade
{
namespace fs = std::filesystem;

// Run words: a plain validation that leaves an entry object (the facade's own word without 0x4), the
// same joining the installed grammar (0x8), and one that keeps the strict DTD attempt's records.
constexpr uint32_t kInstallingRun = 0x6500180;
constexpr uint32_t kJoiningRun = 0x6500188;
constexpr uint32_t kStrictRun = 0x6500184 | 0x40;

const char* const kShopSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t'
    targetNamespace='urn:t' elementFormDefault='qualified'>
  <xs:element name='r'><xs:complexType><xs:sequence>
    <xs:element ref='t:item' maxOccurs='unbounded'/><xs:element ref='t:loop' minOccurs='0'/>
  </xs:sequence></xs:complexType></xs:element>
  <xs:element name='item'><xs:complexType><xs:sequence>
    <xs:element name='name' type='xs:string'/><xs:element name='price' type='xs:decimal'/>
    <xs:element name='tag' type='xs:NCName' minOccurs='0' maxOccurs='3'/>
  </xs:sequence>
    <xs:attribute name='id' type='xs:ID'/>
    <xs:attribute name='code' type='xs:token' use='required'/>
    <xs:attribute name='kind'><xs:simpleType><xs:restriction base='xs:token'>
      <xs:enumeration value='a'/><xs:enumeration value='b'/></xs:restriction></xs:simpleType></xs:attribute>
  </xs:complexType></xs:element>
  <xs:element name='loop'><xs:complexType><xs:sequence><xs:element ref='t:loop'/></xs:sequence>
  </xs:complexType></xs:element>
</xs:schema>)";

const char* const kSectionDoctype = R"(<!DOCTYPE r [
<!ELEMENT r (sec+)>
<!ELEMENT sec (title, para*, note?)>
<!ATTLIST sec id ID #REQUIRED kind (x|y) "x" ref IDREF #IMPLIED>
<!ELEMENT title (#PCDATA)>
<!ELEMENT para (#PCDATA|em)*>
<!ELEMENT em (#PCDATA)>
<!ELEMENT note (title?, para?)>
<!ATTLIST note level (1|2) #IMPLIED>
]>
)";

std::string Join(const std::vector<QoString>& names)
{
    std::string out;
    for (const QoString& n : names)
        out += (out.empty() ? "" : " ") + n.ToUTF8String();
    return out;
}

QoXMLData* ElementNamed(QoXMLData* node, const char16_t* name)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
        {
            if (std::u16string_view(pos->node->GetName()) == name)
                return pos->node;
            if (QoXMLData* below = ElementNamed(pos->node, name))
                return below;
        }
    return nullptr;
}

std::string WriteElement(QoXMLData* element)
{
    QoXMLDataWriteOptions options(0, u"", true, false, u"", nullptr, false, true, 0, true);
    QoString text;
    long long position = 0;
    element->WriteXML(text, position, 0, &options);
    return text.ToUTF8String();
}

// libxml2's DTD validity of a whole document text (what xmllint --valid says).
bool Libxml2ValidDTD(const std::string& text)
{
    xmlSetGenericErrorFunc(nullptr, QuietLibxml2);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                          XML_PARSE_DTDVALID | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool valid = doc && context->valid;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    return valid;
}

void CollectID(void*, void* data, const xmlChar* name)
{
    static_cast<std::set<std::string>*>(data)->insert(reinterpret_cast<const char*>(name));
}

class EntryObjectFacade : public SchemaFixture
{
protected:
    // The pool lends an XML Schema validator beside the XML one.
    void SetUp() override
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
    }
    void TearDown() override
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
    }

    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    QoXMLData* LoadInto(QoXMLValidator& run, const fs::path& path)
    {
        QoSymbol error;
        const std::u16string location = SchemaU16(path.string());
        QoXMLData* document = run.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        EXPECT_NE(document, nullptr) << path;
        return document;
    }

    // The run's first record, for the failure messages.
    static std::string Record(QoXMLValidator& run)
    {
        const QoXMLValidatorException* e = run.GetCurrentException();
        return e ? "kind " + std::to_string(e->kind) + " " + SchemaU8(e->clause) : "no record";
    }

    static QoXMLValidatorInfoImpl* Installed(QoXMLValidator& run)
    {
        return AsInfoImpl(run.GetInfo().GetPointer());
    }

    // A facade whose installed entry object is an instance's, with the shop schema as its guest.
    QoXMLData* ShopInstance(QoXMLValidator& run, const std::string& instance)
    {
        const fs::path schemaPath = Write("shop" + std::to_string(++counter) + ".xsd", kShopSchema);
        schemaFile = schemaPath.string();
        QoXMLData* schema = LoadInto(run, schemaPath);
        EXPECT_TRUE(schema && run.ValidateAsSchemaDocument(schema, 0)) << Record(run);
        QoXMLData* document = LoadInto(run, Write("shop" + std::to_string(counter) + ".xml", instance));
        EXPECT_TRUE(document && run.PrepareValidation(document, kJoiningRun));
        return document;
    }

    // The project's verdict on a document text: a facade run that keeps every record.
    bool ProjectValidDTD(const std::string& text)
    {
        QoXMLValidator judge(&storage, 52);
        QoXMLData* document = LoadInto(judge, Write("judged" + std::to_string(++counter) + ".xml", text));
        return document && judge.PrepareValidation(document, kStrictRun) && !judge.HasError();
    }

    // The same against the shop schema, through the grammar of the entry object installed in run.
    bool ProjectValidShop(QoXMLValidator& run, const std::string& text)
    {
        QoXMLData* document = LoadInto(run, Write("judged" + std::to_string(++counter) + ".xml", text));
        const bool valid = document && run.Validate(document, true, false, false) && !run.HasError();
        if (!valid)
            std::cout << "  project: " << Record(run) << "\n";
        return valid;
    }

    std::string schemaFile;
};

// ---- the entry object a run installs ----

TEST_F(EntryObjectFacade, EachRunInstallsTheEntryObjectOfItsDocument)
{
    QoXMLValidator run(&storage, 52);
    EXPECT_TRUE(run.GetInfo()->IsDefault());

    // A schema document: its own grammar (kind 16).
    QoXMLData* schema = LoadInto(run, Write("a.xsd", kShopSchema));
    ASSERT_TRUE(run.ValidateAsSchemaDocument(schema, 0)) << Record(run);
    QoXMLValidatorInfoImpl* first = Installed(run);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsDefault());
    EXPECT_EQ(first->GetEntityKind(), 16);
    QoXMLValidatorMetaDataSet set;
    EXPECT_EQ(first->GetGlobalElements(set), 3u);
    QoXMLValidatorMetaData kept(first);

    // An instance joining it (0x8): kind 1 with the schema document as guest.
    QoXMLData* instance = LoadInto(run, Write("a.xml", "<t:r xmlns:t='urn:t'><t:item/></t:r>"));
    ASSERT_TRUE(run.PrepareValidation(instance, kJoiningRun));
    QoXMLValidatorInfoImpl* joined = Installed(run);
    ASSERT_NE(joined, first);
    EXPECT_EQ(joined->GetEntityKind(), 1);
    set.Clear();
    EXPECT_EQ(joined->GetGlobalElements(set), 3u);
    std::vector<QoString> names;
    EXPECT_GT(joined->GetExpectedElementNames(ElementNamed(instance, u"t:item"), nullptr, 0, nullptr, &names,
                                              nullptr),
              0u);
    EXPECT_EQ(Join(names), "t:name");
    // The replaced object stays answerable for the editor that holds it, no longer tied to the facade.
    EXPECT_EQ(kept->GetValidator(), nullptr);
    set.Clear();
    EXPECT_EQ(kept.As<QoXMLValidatorInfoImpl>()->GetGlobalElements(set), 3u);

    // A run with 0x4 leaves the installed object; a nested run too.
    QoXMLData* other = LoadInto(run, Write("b.xml", "<t:r xmlns:t='urn:t'/>"));
    EXPECT_TRUE(run.PrepareValidation(other, kInstallingRun | 0x4));
    EXPECT_EQ(Installed(run), joined);
    run.PrepareValidation(other, kInstallingRun | 0x1);
    EXPECT_EQ(Installed(run), joined);

    // A DTD document (kind 4) and an instance with an internal subset (kind 1 over its DTD).
    QoXMLValidator dtdRun(&storage, 52);
    QoXMLData* dtd = nullptr;
    {
        QoSymbol error;
        const std::u16string location =
            SchemaU16(Write("c.dtd", "<!ELEMENT x (y*)><!ELEMENT y EMPTY>").string());
        dtd = dtdRun.LoadDocument(nullptr, location.c_str(), 0, error, false, nullptr);
    }
    ASSERT_NE(dtd, nullptr);
    ASSERT_TRUE(dtdRun.ValidateDocumentOfAnyKind(dtd, false, 0));
    EXPECT_EQ(Installed(dtdRun)->GetEntityKind(), 4);
    names.clear();
    EXPECT_EQ(Installed(dtdRun)->GetElementNames(&names, nullptr), 2u);
    EXPECT_EQ(Join(names), "x y");
    QoXMLData* sections = LoadInto(dtdRun, Write("c.xml", std::string(kSectionDoctype) + "<r><sec/></r>"));
    ASSERT_TRUE(dtdRun.PrepareValidation(sections, kInstallingRun));
    EXPECT_EQ(Installed(dtdRun)->GetEntityKind(), 1);
    names.clear();
    Installed(dtdRun)->GetExpectedElementNames(ElementNamed(sections, u"sec"), nullptr, 0, nullptr, &names,
                                               nullptr);
    EXPECT_EQ(Join(names), "title");

    // A full reset goes back to the default object; callers can still install their own.
    dtdRun.Reset(true);
    EXPECT_TRUE(dtdRun.GetInfo()->IsDefault());
    QoRefHandle<QoXMLValidatorInfoInterface> own(new QoXMLValidatorInfoImpl(QoSymbol(), nullptr));
    dtdRun.SetInfo(own);
    EXPECT_EQ(dtdRun.GetInfo().GetPointer(), own.GetPointer());
    EXPECT_EQ(own->GetValidator(), &dtdRun);
}

// Before metadata leaves the entry object, the facade's grammar validators are bound again to its
// grammar, even after another facade borrowed them.
TEST_F(EntryObjectFacade, QueriesBindTheGrammarValidatorsFirst)
{
    QoXMLValidator run(&storage, 52);
    QoXMLData* schema = LoadInto(run, Write("bind.xsd", kShopSchema));
    ASSERT_TRUE(run.ValidateAsSchemaDocument(schema, 0));
    QoXMLValidatorInfoImpl* info = Installed(run);
    ASSERT_NE(info, nullptr);
    const QoSymbol grammar = QoXMLVal_entity(info->GetComponent()).GetImpl()->grammar;
    ASSERT_TRUE(grammar.GetPointer());

    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    ASSERT_NE(pool, nullptr);
    QoXMLValidator other(&storage, 52);
    struct Query
    {
        const char* what;
        std::function<void()> ask;
    };
    QoXMLValidatorMetaDataSet set;
    std::vector<QoString> names;
    const Query queries[] = {
        {"global elements", [&] { info->GetGlobalElements(set); }},
        {"sorted names", [&] { info->GetElementNames(&names, nullptr); }},
        {"declaration by path",
         [&] {
             info->FindDeclaration({QoXSQNameParts{QoSymbol(), QoSymbol(u"r"), QoSymbol(u"urn:t")}}, 32);
         }},
        {"entities", [&] { info->GetGeneralEntities(set); }},
    };
    for (const Query& q : queries)
    {
        // Borrowed without a reset, which would let go of the grammar itself.
        auto* borrowed = dynamic_cast<QoXMLVal_SchemaValidator*>(
            pool->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator));
        ASSERT_NE(borrowed, nullptr);
        borrowed->SetOwner(&other);
        borrowed->SetGrammar(QoSymbol());
        q.ask();
        EXPECT_EQ(borrowed->GetOwner(), &run) << q.what;
        EXPECT_EQ(borrowed->GetGrammar().GetPointer(), grammar.GetPointer()) << q.what;
    }
    // An object that no facade holds binds nothing.
    QoXMLValidatorMetaData loose(new QoXMLValidatorInfoImpl(info->GetComponent(), nullptr));
    QoXMLValidatorImpl* borrowed = pool->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator);
    borrowed->SetOwner(&other);
    set.Clear();
    EXPECT_EQ(loose.As<QoXMLValidatorInfoImpl>()->GetGlobalElements(set), 3u);
    EXPECT_EQ(borrowed->GetOwner(), &other);
}

// ---- ID values ----

TEST_F(EntryObjectFacade, IDValuesAreThoseTheLastRunDefined)
{
    struct Case
    {
        const char* what;
        const char* body;
        const char* preset; // names already in the vector
        const char* expected;
    };
    const Case cases[] = {
        {"none declared", "<r><sec id='s1'><title/></sec></r>", "", "s1"},
        {"key order, appended", "<r><sec id='b2'><title/></sec><sec id='a1' ref='b2'><title/></sec></r>", "z",
         "z a1 b2"},
        {"upper case first", "<r><sec id='b'><title/></sec><sec id='B'><title/></sec></r>", "", "B b"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidator run(&storage, 52);
        QoXMLData* document = LoadInto(
            run, Write("ids" + std::to_string(++counter) + ".xml", std::string(kSectionDoctype) + c.body));
        ASSERT_TRUE(run.PrepareValidation(document, kInstallingRun)) << c.what;
        std::vector<QoString> names;
        if (*c.preset)
            names.emplace_back(SchemaU16(c.preset).c_str());
        const size_t count = Installed(run)->GetIDValues(&names);
        EXPECT_EQ(Join(names), c.expected) << c.what;
        EXPECT_EQ(count, names.size()) << c.what;
    }

    // A document without ID attributes leaves the names as they are and answers their count.
    QoXMLValidator plain(&storage, 52);
    QoXMLData* none = LoadInto(plain, Write("noids.xml", "<a><b/></a>"));
    ASSERT_TRUE(plain.PrepareValidation(none, kInstallingRun));
    std::vector<QoString> names = {QoString(u"x"), QoString(u"y")};
    EXPECT_EQ(Installed(plain)->GetIDValues(&names), 2u);
    EXPECT_EQ(Join(names), "x y");
    EXPECT_EQ(Installed(plain)->GetIDValues(nullptr), 0u);
    // The default object has no document: 0, the names untouched.
    EXPECT_EQ(QoXMLValidatorInfoDefaultImpl().GetIDValues(&names), 0u);
    EXPECT_EQ(names.size(), 2u);

    // Validated again after an edit, the document's values are the new ones only.
    QoXMLValidator edited(&storage, 52);
    QoXMLData* document = LoadInto(
        edited, Write("edit.xml", std::string(kSectionDoctype) + "<r><sec id='old'><title/></sec></r>"));
    ASSERT_TRUE(edited.PrepareValidation(document, kInstallingRun));
    QoXMLData* sec = ElementNamed(document, u"sec");
    ASSERT_NE(sec, nullptr);
    for (QoXMLDataChildPos pos = sec->BeginChildren(); !sec->IsEnd(pos); pos = pos->next)
        if (pos->node->IsAttribute() && std::u16string_view(pos->node->GetName()) == u"id")
            pos->node->SetText(u"new");
    ASSERT_TRUE(edited.PrepareValidation(document, kInstallingRun));
    names.clear();
    Installed(edited)->GetIDValues(&names);
    EXPECT_EQ(Join(names), "new");

    // Schema IDs, white space around them dropped, validated through the entry object's grammar.
    QoXMLValidator shop(&storage, 52);
    ShopInstance(shop, "<t:r xmlns:t='urn:t'/>");
    QoXMLData* items =
        LoadInto(shop, Write("items.xml", "<t:r xmlns:t='urn:t'><t:item id=' k2 ' code='c'><t:name/>"
                                          "<t:price>1</t:price></t:item><t:item id='k1' code='c'><t:name/>"
                                          "<t:price>2</t:price></t:item></t:r>"));
    shop.Validate(items, true, false, false);
    EXPECT_FALSE(shop.HasError()) << Record(shop);
    names.clear();
    Installed(shop)->GetIDValues(&names);
    EXPECT_EQ(Join(names), "k1 k2");
}

// Over a fixed sample of the suite's valid instances whose schemas declare IDs: the values a run
// records equal the IDs libxml2 registers while it validates, but for the values of elements (libxml2
// registers attributes only).
TEST_F(EntryObjectFacade, IDValuesOfSuiteInstancesEqualLibxml2s)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    struct Pair
    {
        std::string schema, instance;
    };
    std::vector<Pair> pairs;
    xmlSetGenericErrorFunc(nullptr, QuietLibxml2);
    for (const char* set : {"msMeta/IdentityConstraint_w3c.xml", "msMeta/DataTypes_w3c.xml",
                            "msMeta/Attribute_w3c.xml", "sunMeta/ElemDecl.testSet"})
    {
        const fs::path metadata = suite / set;
        xmlDocPtr doc = xmlReadFile(metadata.string().c_str(), nullptr, XML_PARSE_NONET);
        if (!doc)
            continue;
        const fs::path base = metadata.parent_path();
        auto href = [](xmlNodePtr n)
        {
            xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("href"),
                                      reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
            std::string out = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            return out;
        };
        auto valid = [](xmlNodePtr test)
        {
            for (xmlNodePtr d = test->children; d; d = d->next)
                if (QoSchemaSuite::Named(d, "expected"))
                    return QoSchemaSuite::Attribute(d, "validity") == "valid";
            return false;
        };
        for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
        {
            if (!QoSchemaSuite::Named(group, "testGroup"))
                continue;
            std::vector<std::string> schemas;
            bool schemaValid = false;
            for (xmlNodePtr test = group->children; test; test = test->next)
                if (QoSchemaSuite::Named(test, "schemaTest"))
                {
                    for (xmlNodePtr d = test->children; d; d = d->next)
                        if (QoSchemaSuite::Named(d, "schemaDocument"))
                            schemas.push_back((base / href(d)).lexically_normal().string());
                    schemaValid = valid(test);
                }
            if (schemas.size() != 1 || !schemaValid)
                continue;
            std::ifstream in(schemas[0], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find(":ID\"") == std::string::npos && text.str().find(":ID'") == std::string::npos)
                continue;
            for (xmlNodePtr test = group->children; test; test = test->next)
                if (QoSchemaSuite::Named(test, "instanceTest") && valid(test))
                    for (xmlNodePtr d = test->children; d; d = d->next)
                        if (QoSchemaSuite::Named(d, "instanceDocument"))
                            pairs.push_back({schemas[0], (base / href(d)).lexically_normal().string()});
        }
        xmlFreeDoc(doc);
    }
    ASSERT_GT(pairs.size(), 20u);

    size_t compared = 0, withIDs = 0, elementValues = 0;
    for (const Pair& p : pairs)
    {
        std::error_code size;
        if (fs::file_size(p.instance, size) > 16384 || size)
            continue;
        // libxml2's IDs.
        std::set<std::string> theirs;
        {
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(p.schema.c_str());
            xmlSchemaSetParserErrors(parser, QuietLibxml2, QuietLibxml2, nullptr);
            xmlSchemaPtr schema = xmlSchemaParse(parser);
            xmlSchemaValidCtxtPtr context = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
            xmlDocPtr doc = context ? xmlReadFile(p.instance.c_str(), nullptr, XML_PARSE_NONET) : nullptr;
            bool judged = false;
            if (doc)
            {
                xmlSchemaSetValidErrors(context, QuietLibxml2, QuietLibxml2, nullptr);
                judged = xmlSchemaValidateDoc(context, doc) == 0;
                if (judged && doc->ids)
                    xmlHashScan(static_cast<xmlHashTablePtr>(doc->ids), CollectID, &theirs);
            }
            xmlFreeDoc(doc);
            xmlSchemaFreeValidCtxt(context);
            xmlSchemaFree(schema);
            xmlSchemaFreeParserCtxt(parser);
            if (!judged)
                continue;
        }
        // Ours: the schema document's entry object validates the instance against its grammar.
        QoXMLValidator run(&storage, 52);
        QoXMLData* schemaDocument = LoadInto(run, p.schema);
        if (!schemaDocument || !run.ValidateAsSchemaDocument(schemaDocument, 0))
            continue;
        QoXMLData* instance = LoadInto(run, p.instance);
        if (!instance || !run.Validate(instance, true, false, false) || run.HasError())
            continue;
        std::vector<QoString> names;
        Installed(run)->GetIDValues(&names);
        std::set<std::string> ours;
        for (const QoString& n : names)
            ours.insert(n.ToUTF8String());
        ++compared;
        withIDs += ours.empty() ? 0 : 1;
        for (const std::string& id : theirs)
            EXPECT_TRUE(ours.count(id)) << p.instance << ": libxml2's " << id << " missing";
        std::ifstream in(p.instance, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& id : ours)
            if (!theirs.count(id))
            {
                // Ours alone: the content of an element typed as an ID.
                ++elementValues;
                EXPECT_NE(text.str().find(id), std::string::npos) << p.instance << ": " << id;
            }
    }
    xmlSetGenericErrorFunc(nullptr, nullptr);
    EXPECT_GT(compared, 5u);
    EXPECT_GT(withIDs, 3u);
    std::cout << "  instances compared: " << compared << ", with IDs: " << withIDs
              << ", element ID values (libxml2 has none): " << elementValues << "\n";
}

// ---- sample content ----

TEST_F(EntryObjectFacade, SampleContentFillsTheNodeForItsDeclaration)
{
    struct Case
    {
        const char* what;
        int32_t optimization;
    };
    const Case modes[] = {{"fewest elements", 0}, {"mandatory only", 1}, {"everything", 2}};
    // One item for each mode; the document is judged once all are filled.
    QoXMLValidator run(&storage, 52);
    QoXMLData* document = ShopInstance(run, "<t:r xmlns:t='urn:t'><t:item/><t:item/><t:item/></t:r>");
    ASSERT_NE(document, nullptr);
    std::vector<QoXMLData*> items;
    for (QoXMLDataChildPos pos = document->GetFirstChildElement()->BeginChildren();
         !document->GetFirstChildElement()->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            items.push_back(pos->node);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        QoXMLValidatorSampleXMLSettings settings;
        settings.optimization = modes[i].optimization;
        settings.schemaAssignment = 2;
        // Optional IDs left out: each generation would give its own item the same first value.
        settings.generateNonMandatoryAttributes = false;
        EXPECT_EQ(Installed(run)->GenerateSampleContent(items[i], &settings), items[i]) << modes[i].what;
        EXPECT_NE(ElementNamed(items[i], u"t:name"), nullptr) << modes[i].what;
        EXPECT_NE(items[i]->FindAttribute(u"code"), nullptr) << modes[i].what;
    }
    {
        const std::string xml = WriteElement(document->GetFirstChildElement());
        Libxml2Judge libxml2(schemaFile);
        ASSERT_TRUE(libxml2.Ready());
        EXPECT_TRUE(libxml2.Accepts(xml)) << xml;
        EXPECT_TRUE(ProjectValidShop(run, xml)) << xml;
    }

    // The DTD's declaration: the required attribute and child, and content a validating parser accepts.
    for (const Case& c : modes)
    {
        QoXMLValidator run(&storage, 52);
        QoXMLData* document = LoadInto(run, Write("sec" + std::to_string(++counter) + ".xml",
                                                  std::string(kSectionDoctype) + "<r><sec/></r>"));
        ASSERT_TRUE(run.PrepareValidation(document, kInstallingRun));
        QoXMLData* sec = ElementNamed(document, u"sec");
        QoXMLValidatorSampleXMLSettings settings;
        settings.optimization = c.optimization;
        settings.schemaAssignment = 2;
        EXPECT_EQ(Installed(run)->GenerateSampleContent(sec, &settings), sec) << c.what;
        const std::string xml = std::string(kSectionDoctype) + WriteElement(document->GetFirstChildElement());
        EXPECT_NE(ElementNamed(sec, u"title"), nullptr) << c.what << ": " << xml;
        EXPECT_NE(sec->FindAttribute(u"id"), nullptr) << c.what << ": " << xml;
        if (c.optimization == 2)
        {
            EXPECT_NE(ElementNamed(sec, u"note"), nullptr) << c.what << ": " << xml;
        }
        EXPECT_TRUE(Libxml2ValidDTD(xml)) << c.what << ": " << xml;
        EXPECT_TRUE(ProjectValidDTD(xml)) << c.what << ": " << xml;
    }
}

TEST_F(EntryObjectFacade, SampleContentWithoutDeclarationOrFailing)
{
    QoXMLValidator run(&storage, 52);
    QoXMLData* document = ShopInstance(run, "<t:r xmlns:t='urn:t'><t:item/><t:stray/><t:loop/></t:r>");
    ASSERT_NE(document, nullptr);
    QoXMLValidatorInfoImpl* info = Installed(run);
    QoXMLValidatorSampleXMLSettings settings;
    settings.schemaAssignment = 2;

    // No declaration: the node comes back as it was.
    QoXMLData* stray = ElementNamed(document, u"t:stray");
    EXPECT_EQ(info->GenerateSampleContent(stray, &settings), stray);
    EXPECT_FALSE(stray->HasChildren());
    // Nothing to fill, or nothing to fill it by.
    EXPECT_EQ(info->GenerateSampleContent(nullptr, &settings), nullptr);
    QoXMLData* item = ElementNamed(document, u"t:item");
    EXPECT_EQ(info->GenerateSampleContent(item, nullptr), nullptr);
    EXPECT_FALSE(item->HasChildren());
    // A declaration with no finite instance: generation fails, the node is left unfilled.
    QoXMLData* loop = ElementNamed(document, u"t:loop");
    EXPECT_EQ(info->GenerateSampleContent(loop, &settings), nullptr);
    EXPECT_EQ(loop->GetFirstChildElement(), nullptr);
    // The default object has no grammar: the node is its own answer.
    QoXMLValidatorInfoDefaultImpl empty;
    EXPECT_EQ(empty.GenerateSampleContent(item, &settings), item);
    EXPECT_FALSE(item->HasChildren());
}
} // namespace entryobjectfacade
