#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

// Schema documents are valid instances of the schema for schemas before their components are built,
// whichever way they load: as schema documents of the facade, through an instance's hints, or
// included and imported by another document.
namespace schemadocumentcheck
{
const char* const xs = "xmlns:xs='http://www.w3.org/2001/XMLSchema'";
const char* const xsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
const char16_t* const schemaNamespace = u"http://www.w3.org/2001/XMLSchema";
const char16_t* const instanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

std::string Text(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(*s < 128 ? char(*s) : '?');
    return out;
}

class SchemaDocumentCheck : public ::testing::Test
{
protected:
    void SetUp() override { RestartValidatorWithXMLSchemaValidator(); }
    void TearDown() override { RestartValidator(); }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    // A schema document of the body, in no namespace unless the attributes give one.
    void WriteSchema(const std::string& name, const std::string& body, const std::string& attributes = "")
    {
        Write(name, "<xs:schema " + std::string(xs) + " " + attributes + ">" + body + "</xs:schema>");
    }
    QoXMLData* Load(QoXMLValidator& facade, const std::string& name)
    {
        const std::string path = folder / name;
        const std::u16string location(path.begin(), path.end());
        QoSymbol error;
        return facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    }

    struct Outcome
    {
        int32_t kind = 0;
        std::string clause;
        std::string node;
        std::string document; // the file name of the node's document
    };
    static Outcome OutcomeOf(QoXMLValidator& facade)
    {
        Outcome out;
        const QoXMLValidatorException* e = facade.HasError() ? facade.GetCurrentException() : nullptr;
        if (!e)
            return out;
        out.kind = e->kind;
        out.clause = Text(e->clause);
        out.node = e->node ? Text(e->node->GetName()) : "";
        if (QoXMLData* root = e->node)
        {
            while (root->GetParent())
                root = root->GetParent();
            const std::string location = Text(facade.GetDocumentLocation(root).c_str());
            out.document = location.substr(location.find_last_of('/') + 1);
        }
        return out;
    }
    Outcome LoadAsSchema(QoXMLValidator& facade, const std::string& name)
    {
        QoXMLData* document = Load(facade, name);
        EXPECT_NE(document, nullptr) << name;
        facade.ValidateAsSchemaDocument(document, 0);
        return OutcomeOf(facade);
    }
    Outcome ValidateInstance(QoXMLValidator& facade, const std::string& name)
    {
        QoXMLData* document = Load(facade, name);
        EXPECT_NE(document, nullptr) << name;
        facade.Validate(document, false, true, false);
        return OutcomeOf(facade);
    }

    TempFolder folder;
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
};

// Each document breaks one rule of the schema for schemas; the first error is the record, at the
// node that breaks it, in the document that holds it.
TEST_F(SchemaDocumentCheck, DocumentsThatBreakTheSchemaForSchemasAreRefused)
{
    WriteSchema("bad-include.xsd", "<xs:element name='a' nillable='maybe'/>");
    WriteSchema("bad-import.xsd", "<xs:element name='a' colour='red'/>", "targetNamespace='urn:i'");
    const struct
    {
        const char* rule;
        std::string body;
        int32_t kind;
        const char* clause;
        const char* node;
        const char* document;
    } cases[] = {
        {"misplaced child",
         "<xs:complexType name='t'><xs:attribute name='a'/><xs:sequence/></xs:complexType>",
         k_Schema_cvc_model_group, "unexpected", "xs:sequence", "s.xsd"},
        {"bad attribute value", "<xs:element name='a' nillable='maybe'/>", k_Schema_cvc_attribute, "3",
         "nillable", "s.xsd"},
        // Attributes of no namespace outside the vocabulary meet the wildcard for other namespaces.
        {"unknown attribute", "<xs:element name='a' colour='red'/>", k_Schema_cvc_wildcard_namespace, "",
         "colour", "s.xsd"},
        {"duplicate id", "<xs:element name='a' id='x'/><xs:element name='b' id='x'/>", k_Schema_cvc_id, "2",
         "id", "s.xsd"},
        {"a child outside the vocabulary", "<xs:elements name='a'/>", k_Schema_cvc_model_group, "unexpected",
         "xs:elements", "s.xsd"},
        {"an included document", "<xs:include schemaLocation='bad-include.xsd'/>", k_Schema_cvc_attribute,
         "3", "nillable", "bad-include.xsd"},
        {"an imported document", "<xs:import namespace='urn:i' schemaLocation='bad-import.xsd'/>",
         k_Schema_cvc_wildcard_namespace, "", "colour", "bad-import.xsd"},
    };
    for (const auto& c : cases)
    {
        WriteSchema("s.xsd", c.body);
        QoXMLFileStorage own(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&own, 52);
        const Outcome out = LoadAsSchema(facade, "s.xsd");
        EXPECT_EQ(out.kind, c.kind) << c.rule << ": clause " << out.clause << " at " << out.node;
        EXPECT_EQ(out.clause, c.clause) << c.rule;
        EXPECT_EQ(out.node, c.node) << c.rule;
        EXPECT_EQ(out.document, c.document) << c.rule;
    }
}

// The check reads the document and writes nothing on it: no element or attribute of a schema document
// carries a record once it has loaded, whichever way it loaded, not even for the attributes that the
// schema for schemas supplies by default (its IDs are still checked, above).
TEST_F(SchemaDocumentCheck, TheCheckLeavesNoRecordsOnTheDocument)
{
    WriteSchema("s.xsd", "<xs:element name='r' id='e'><xs:complexType><xs:sequence>"
                         "<xs:element name='b' minOccurs='0' type='xs:int'/></xs:sequence>"
                         "<xs:attribute name='c' type='xs:int'/></xs:complexType></xs:element>");
    Write("i.xml", "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='s.xsd'><b>1</b></r>");
    const auto countRecords = [](QoXMLData* document, size_t& nodes)
    {
        size_t records = 0;
        std::vector<QoXMLData*> work{document->GetFirstChildElement()};
        while (!work.empty())
        {
            QoXMLData* e = work.back();
            work.pop_back();
            ++nodes;
            QoSymbol record;
            records +=
                GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(e)).GetPointer() != nullptr;
            for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
                if (pos->node && pos->node->IsElement())
                    work.push_back(pos->node);
                else if (pos->node && pos->node->IsAttribute())
                {
                    ++nodes;
                    QoSymbol attribute;
                    records +=
                        GetAttributePSVI(attribute, QoInfoset_InformationItem::FromAttributeNode(pos->node))
                            .GetPointer() != nullptr;
                }
        }
        return records;
    };
    {
        QoXMLValidator facade(&storage, 52);
        QoXMLData* document = Load(facade, "s.xsd");
        ASSERT_NE(document, nullptr);
        facade.ValidateAsSchemaDocument(document, 0);
        ASSERT_EQ(OutcomeOf(facade).kind, 0);
        size_t nodes = 0;
        EXPECT_EQ(countRecords(document, nodes), 0u);
        EXPECT_GT(nodes, 10u);
    }
    // Loaded through an instance's hint, the schema document stays bare while the instance gets its
    // records.
    QoXMLFileStorage own(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&own, 52);
    QoXMLData* instance = Load(facade, "i.xml");
    ASSERT_NE(instance, nullptr);
    facade.Validate(instance, false, true, false);
    ASSERT_EQ(OutcomeOf(facade).kind, 0);
    size_t instanceNodes = 0;
    EXPECT_GE(countRecords(instance, instanceNodes), 2u);
    QoXMLData* hinted = Load(facade, "s.xsd");
    ASSERT_NE(hinted, nullptr);
    size_t nodes = 0;
    EXPECT_EQ(countRecords(hinted, nodes), 0u);
    EXPECT_GT(nodes, 10u);
}

// An instance that names an invalid schema document by a hint ends with the document's error; with a
// valid one it validates against it.
TEST_F(SchemaDocumentCheck, HintedDocumentsAreCheckedToo)
{
    WriteSchema("bad.xsd", "<xs:element name='r' type='xs:int' block='sometimes'/>");
    WriteSchema("good.xsd", "<xs:element name='r' type='xs:int'/>");
    Write("bad.xml", "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='bad.xsd'>1</r>");
    Write("good.xml", "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='good.xsd'>1</r>");
    Write("wrong.xml", "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='good.xsd'>one</r>");
    QoXMLValidator facade(&storage, 52);
    const Outcome bad = ValidateInstance(facade, "bad.xml");
    EXPECT_EQ(bad.kind, k_Schema_cvc_attribute);
    EXPECT_EQ(bad.node, "block");
    EXPECT_EQ(bad.document, "bad.xsd");
    QoXMLValidator other(&storage, 52);
    EXPECT_EQ(ValidateInstance(other, "good.xml").kind, 0);
    const Outcome wrong = ValidateInstance(other, "wrong.xml");
    EXPECT_EQ(wrong.kind, k_Schema_cvc_type) << wrong.clause << " at " << wrong.node;
    EXPECT_EQ(wrong.document, "wrong.xml");
}

// A refused document leaves nothing behind: the same facade then loads a valid one, and the refused
// one again once it is mended.
TEST_F(SchemaDocumentCheck, FailedLoadThenGoodLoad)
{
    WriteSchema("bad.xsd", "<xs:element name='a' colour='red'/>");
    WriteSchema("good.xsd", "<xs:element name='a' type='xs:int'/>");
    QoXMLValidator facade(&storage, 52);
    EXPECT_EQ(LoadAsSchema(facade, "bad.xsd").kind, k_Schema_cvc_wildcard_namespace);
    EXPECT_EQ(LoadAsSchema(facade, "good.xsd").kind, 0);
    QoXMLFileStorage fresh(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator again(&fresh, 52);
    WriteSchema("bad.xsd", "<xs:element name='a' type='xs:string'/>");
    EXPECT_EQ(LoadAsSchema(again, "bad.xsd").kind, 0);
}

// Annotation contents that belong to the schema being read are assessed against its declarations
// once it is complete; contents of namespaces that no schema declares stay lax.
TEST_F(SchemaDocumentCheck, AnnotationContentsMeetTheSchemasOwnDeclarations)
{
    const std::string declarations = "<xs:element name='note' type='xs:int'/>";
    const auto schema = [&](const std::string& content)
    { return "<xs:annotation><xs:appinfo>" + content + "</xs:appinfo></xs:annotation>" + declarations; };
    const struct
    {
        const char* rule;
        std::string content;
        int32_t kind;
    } cases[] = {
        {"own declaration, valid", "<t:note>12</t:note>", 0},
        {"own declaration, invalid", "<t:note>twelve</t:note>", k_Schema_cvc_type},
        {"undeclared element of the namespace", "<t:other>twelve</t:other>", 0},
        {"namespace no schema declares", "<o:any xmlns:o='urn:other'><o:x/></o:any>", 0},
    };
    for (const auto& c : cases)
    {
        WriteSchema("a.xsd", schema(c.content), "xmlns:t='urn:t' targetNamespace='urn:t'");
        QoXMLFileStorage own(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&own, 52);
        const Outcome out = LoadAsSchema(facade, "a.xsd");
        EXPECT_EQ(out.kind, c.kind) << c.rule << ": clause " << out.clause << " at " << out.node;
    }
}

// The result bits of LoadBuiltInSchema: the first call loads the document and registers the schema
// in the owner's root space, the second finds it there; another owner has it registered without a
// load. A namespace whose document does not load, or whose record has nothing to load, gives 0.
TEST_F(SchemaDocumentCheck, BuiltInSchemaResultBits)
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    QoXMLValidator first(&storage, 52);
    auto* validator = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
        pool->CreateValidator(16, QoSymbol(u"1.0"), &first, QoSymbol(), nullptr));
    ASSERT_NE(validator, nullptr);
    using V = QoXMLVal_SchemaValidator_1_0;
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(schemaNamespace), 0x10000),
              V::BuiltInLoaded | V::BuiltInRegistered | V::BuiltInAvailable);
    EXPECT_EQ(pool->FindByNamespace(schemaNamespace).state, QoXMLVal_EntityPool::StateLoaded);
    EXPECT_EQ(pool->FindByNamespace(schemaNamespace).validatorKind, 0);
    EXPECT_TRUE(
        validator->FindRegisteredSchema(QoSymbol(schemaNamespace), first.GetRootSymbolSpace().GetPointer())
            .GetPointer());
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(schemaNamespace), 0x10000), V::BuiltInAvailable);
    // The instance namespace's document is read as a schema document, checked like any other.
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(instanceNamespace), 0x10000),
              V::BuiltInLoaded | V::BuiltInRegistered | V::BuiltInAvailable);

    QoXMLValidator second(&storage, 52);
    validator = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
        pool->CreateValidator(16, QoSymbol(u"1.0"), &second, QoSymbol(), nullptr));
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(schemaNamespace), 0x10000),
              V::BuiltInRegistered | V::BuiltInAvailable);
    EXPECT_NO_THROW(validator->LoadBuiltInSchemas());

    pool->AddDocument(QoXMLVal_EntityPool::DocumentRecord(u"file:///nowhere/missing.xsd", u"urn:missing", 0));
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(u"urn:missing"), 0x10000), 0);
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(u"urn:unknown"), 0x10000), 0);
    QoXMLVal_EntityPool::DocumentRecord nothing = pool->FindByNamespace(u"urn:missing");
    nothing.state = QoXMLVal_EntityPool::StateNothingToLoad;
    pool->UpdateRecord(nothing);
    EXPECT_EQ(validator->LoadBuiltInSchema(QoSymbol(u"urn:missing"), 0x10000), 0);
}

// Without the instance namespace's schema the built-ins are not available: schema_reference
// "s4s_not_found", with no node.
TEST_F(SchemaDocumentCheck, MissingBuiltInSchemaIsReported)
{
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    QoXMLVal_EntityPool::DocumentRecord record = pool->FindByNamespace(instanceNamespace);
    ASSERT_FALSE(record.location.IsEmpty());
    record.targetNamespace = u"urn:elsewhere";
    pool->UpdateRecord(record);
    QoXMLValidator facade(&storage, 52);
    auto* validator = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
        pool->CreateValidator(16, QoSymbol(u"1.0"), &facade, QoSymbol(), nullptr));
    ASSERT_NE(validator, nullptr);
    try
    {
        validator->LoadBuiltInSchemas();
        ADD_FAILURE() << "no error";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_schema_reference);
        EXPECT_EQ(Text(e.clause), "s4s_not_found");
        EXPECT_EQ(e.node, nullptr);
    }
}

// A schema document checked while an instance run is under way leaves the run's walk as it was: its
// grammar, its IDs and whether it tracks them.
TEST_F(SchemaDocumentCheck, CheckLeavesTheRunInProgressAlone)
{
    WriteSchema("ids.xsd", "<xs:element name='a' id='x' type='xs:ID'/>");
    WriteSchema("dup.xsd", "<xs:element name='a' id='y'/><xs:element name='b' id='y'/>");
    QoXMLValidator facade(&storage, 52);
    auto* validator = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
        QoXMLVal_EntityPool::Instance()->CreateValidator(16, QoSymbol(u"1.0"), &facade, QoSymbol(), nullptr));
    ASSERT_NE(validator, nullptr);
    validator->LoadBuiltInSchemas();
    const QoSymbol grammar(u"the run's grammar");
    validator->SetGrammar(grammar);
    Write("run.xml", "<r/>");
    QoXMLData* runRoot = Load(facade, "run.xml")->GetFirstChildElement();
    validator->GetIdTable().AddIDReference(u"x", QoInfoset_InformationItem::FromElementNode(runRoot), false);
    ASSERT_EQ(validator->GetIdTable().GetCount(), 1u);
    const bool tracking = validator->IsTrackingIDs();
    for (const char* name : {"ids.xsd", "dup.xsd"})
    {
        QoSymbol schema;
        try
        {
            validator->LoadSchemaDocument(schema, Load(facade, name), 0x400 | 0x800 | 0x2000 | 0x4000);
            EXPECT_STREQ(name, "ids.xsd");
        }
        catch (const QoXMLValidatorException& e)
        {
            EXPECT_STREQ(name, "dup.xsd");
            EXPECT_EQ(e.kind, k_Schema_cvc_id);
        }
        EXPECT_EQ(validator->GetGrammar().GetPointer(), grammar.GetPointer()) << name;
        EXPECT_FALSE(validator->IsInSchemaDocument()) << name;
        EXPECT_EQ(validator->IsTrackingIDs(), tracking) << name;
        // The run's reference is still there, and the documents' own IDs never entered its table.
        EXPECT_NE(validator->GetIdTable().Find(u"x"), nullptr) << name;
        EXPECT_EQ(validator->GetIdTable().GetCount(), 1u) << name;
    }
    validator->SetGrammar(QoSymbol());
}

// An instance whose hint loads a schema with IDs of its own validates with the instance's IDs alone.
TEST_F(SchemaDocumentCheck, HintedRunKeepsItsOwnIDs)
{
    WriteSchema("r.xsd", "<xs:element name='r' id='r'><xs:complexType><xs:sequence id='s'>"
                         "<xs:element name='e' maxOccurs='unbounded' id='e'><xs:complexType>"
                         "<xs:attribute name='id' type='xs:ID'/><xs:attribute name='to' type='xs:IDREF'/>"
                         "</xs:complexType></xs:element></xs:sequence></xs:complexType></xs:element>");
    Write("ok.xml",
          "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='r.xsd'><e id='r'/><e to='r'/></r>");
    Write("dangling.xml",
          "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='r.xsd'><e to='s'/></r>");
    Write("twice.xml",
          "<r " + std::string(xsi) + " xsi:noNamespaceSchemaLocation='r.xsd'><e id='e'/><e id='e'/></r>");
    QoXMLValidator facade(&storage, 52);
    EXPECT_EQ(ValidateInstance(facade, "ok.xml").kind, 0);
    const Outcome dangling = ValidateInstance(facade, "dangling.xml");
    EXPECT_EQ(dangling.kind, k_Schema_cvc_id);
    EXPECT_EQ(dangling.clause, "1");
    const Outcome twice = ValidateInstance(facade, "twice.xml");
    EXPECT_EQ(twice.kind, k_Schema_cvc_id);
    EXPECT_EQ(twice.clause, "2");
    EXPECT_EQ(twice.document, "twice.xml");
}
} // namespace schemadocumentcheck
