// Grammars that outlive the facade which read them: the entity pool's kept schema documents, the
// schemas an editor's entry object holds while other facades borrow the pool's validators, and the
// resets between runs (the sanitizers watch for stale memory).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"

namespace grammarlifetime
{
namespace fs = std::filesystem;

constexpr uint32_t kJoiningRun = 0x6500188;

const char* const kSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t'
    targetNamespace='urn:t' elementFormDefault='qualified'>
  <xs:attributeGroup name='common'><xs:attribute name='id' type='xs:ID'/></xs:attributeGroup>
  <xs:element name='r'><xs:complexType><xs:sequence>
    <xs:element name='item' type='t:item' maxOccurs='unbounded'/>
  </xs:sequence><xs:attributeGroup ref='t:common'/></xs:complexType></xs:element>
  <xs:complexType name='item'><xs:sequence><xs:element name='name' type='xs:string'/></xs:sequence>
    <xs:attributeGroup ref='t:common'/><xs:attribute name='code' type='xs:QName'/></xs:complexType>
</xs:schema>)";

std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

class GrammarLifetime : public ::testing::Test
{
protected:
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

    QoXMLData* Load(QoXMLValidator& run, const std::u16string& location)
    {
        QoSymbol error;
        QoXMLData* document = run.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        EXPECT_NE(document, nullptr);
        return document;
    }
    QoXMLData* Load(QoXMLValidator& run, const fs::path& path) { return Load(run, U16(path.string())); }

    static std::string Record(QoXMLValidator& run)
    {
        const QoXMLValidatorException* e = run.GetCurrentException();
        if (!e)
            return "no record";
        std::string clause;
        for (const char16_t* c = e->clause; c && *c; ++c)
            clause.push_back(char(*c));
        for (const char16_t* c = e->value.c_str(); c && *c; ++c)
            clause.push_back(char(*c));
        clause += " ";
        for (const char16_t* c = e->detail.c_str(); c && *c; ++c)
            clause.push_back(char(*c));
        return "kind " + std::to_string(e->kind) + " " + clause;
    }

    static QoXMLValidatorInfoImpl* Installed(QoXMLValidator& run)
    {
        return AsInfoImpl(run.GetInfo().GetPointer());
    }

    TempFolder folder;
    QoXMLFileStorage storage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
};

// A facade reads the built-in schema for schemas as a document of the pool and ends; the pool keeps
// the schema, and the facades after it use it and end in turn.
TEST_F(GrammarLifetime, PoolSchemaOutlivesTheFacadeThatReadIt)
{
    QoXMLValidatorMetaData kept;
    {
        QoXMLValidator first(&storage, 52);
        QoXMLData* builtIn = Load(first, std::u16string(u"morvane://ystream/XMLSchema.xsd"));
        ASSERT_NE(builtIn, nullptr);
        ASSERT_TRUE(first.ValidateAsSchemaDocument(builtIn, 0));
        kept = QoXMLValidatorMetaData(Installed(first));
    }
    QoXMLValidatorMetaDataSet set;
    EXPECT_GT(kept.As<QoXMLValidatorInfoImpl>()->GetGlobalElements(set), 0u);
    kept.As<QoXMLValidatorInfoImpl>()->GetSymbolSpaceMetaData();
    for (int i = 0; i < 2; ++i)
    {
        QoXMLValidator next(&storage, 52);
        QoXMLData* builtIn = Load(next, std::u16string(u"morvane://ystream/XMLSchema.xsd"));
        ASSERT_NE(builtIn, nullptr);
        EXPECT_TRUE(next.ValidateAsSchemaDocument(builtIn, 0));
        QoXMLData* schema = Load(next, Write("s" + std::to_string(i) + ".xsd", kSchema));
        EXPECT_TRUE(next.ValidateAsSchemaDocument(schema, 0)) << Record(next);
    }
    kept = QoXMLValidatorMetaData();
}

// An editor holds the entry object of one facade while another validates with the pool's validators.
TEST_F(GrammarLifetime, OtherFacadesRunsLeaveAnEditorsGrammarWhole)
{
    QoXMLValidator editor(&storage, 52);
    QoXMLData* schema = Load(editor, Write("a.xsd", kSchema));
    ASSERT_TRUE(editor.ValidateAsSchemaDocument(schema, 0)) << Record(editor);
    QoXMLData* instance =
        Load(editor, Write("a.xml", "<t:r xmlns:t='urn:t'><t:item><t:name/></t:item></t:r>"));
    ASSERT_TRUE(editor.PrepareValidation(instance, kJoiningRun));
    QoXMLValidatorMetaData held(Installed(editor));
    for (int i = 0; i < 3; ++i)
    {
        QoXMLValidator other(&storage, 52);
        QoXMLData* otherSchema = Load(other, Write("b" + std::to_string(i) + ".xsd", kSchema));
        EXPECT_TRUE(other.ValidateAsSchemaDocument(otherSchema, 0)) << Record(other);
    }
    QoXMLValidatorMetaDataSet set;
    EXPECT_EQ(held.As<QoXMLValidatorInfoImpl>()->GetGlobalElements(set), 1u);
    std::vector<QoString> names;
    held.As<QoXMLValidatorInfoImpl>()->GetAttributeNamesOfNode(instance->GetFirstChildElement(), &names,
                                                               nullptr, nullptr);
    std::string joined;
    for (const QoString& n : names)
        joined += n.ToUTF8String() + " ";
    EXPECT_NE(joined.find("id "), std::string::npos) << joined;
}
} // namespace grammarlifetime
namespace grammarlifetime
{
// Facades in turn read schema documents of one namespace through the pool's validator: each resolves
// its names in its own document, not through the grammar of the run before.
TEST_F(GrammarLifetime, EachFacadeResolvesThroughItsOwnSchema)
{
    for (int i = 0; i < 3; ++i)
    {
        QoXMLValidator other(&storage, 52);
        QoXMLData* otherSchema = Load(other, Write("p" + std::to_string(i) + ".xsd", kSchema));
        EXPECT_TRUE(other.ValidateAsSchemaDocument(otherSchema, 0)) << Record(other);
    }
}
} // namespace grammarlifetime

namespace grammarlifetime
{
std::string SchemaOf(const char* ns, const char* element)
{
    return std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='") + ns +
           "'><xs:element name='" + element + "' type='xs:string'/></xs:schema>";
}

// A run that joins the installed grammar (run flag 0x8) over a schema document of its own: the new
// entry object's grammar holds the installed documents and the run's, the installed ones first. A
// document that defines a name the installed ones define already leaves the installed grammar alone.
TEST_F(GrammarLifetime, JoiningRunAddsTheDocumentsGrammarToTheInstalledOne)
{
    QoXMLValidator run(&storage, 52);
    QoXMLData* a = Load(run, Write("a.xsd", SchemaOf("urn:a", "a")));
    ASSERT_TRUE(run.ValidateAsSchemaDocument(a, 0)) << Record(run);
    const QoSymbol first = QoXMLVal_entity(Installed(run)->GetComponent()).GetImpl()->grammar;
    QoXMLData* b = Load(run, Write("b.xsd", SchemaOf("urn:b", "b")));
    ASSERT_TRUE(run.ValidateAsSchemaDocument(b, 0x8)) << Record(run);
    const QoXMLVal_entityImpl* joined = QoXMLVal_entity(Installed(run)->GetComponent()).GetImpl();
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->kind, 1);
    const QoXMLVal_SchemaImpl* grammar = QoXMLVal_Schema(joined->grammar).GetImpl();
    ASSERT_NE(grammar, nullptr);
    ASSERT_EQ(grammar->GetDocuments().size(), 2u);
    EXPECT_EQ(grammar->GetDocuments()[0].GetPointer(), first.GetPointer());
    EXPECT_EQ(QoXMLVal_Schema(joined->grammar).GetElementDeclarations().GetCount(), 2u);

    // The same name in the same namespace again: the installed grammar as it was.
    QoXMLValidator clash(&storage, 52);
    QoXMLData* a1 = Load(clash, Write("a1.xsd", SchemaOf("urn:a", "a")));
    ASSERT_TRUE(clash.ValidateAsSchemaDocument(a1, 0)) << Record(clash);
    const QoSymbol installed = QoXMLVal_entity(Installed(clash)->GetComponent()).GetImpl()->grammar;
    QoXMLData* a2 = Load(clash, Write("a2.xsd", SchemaOf("urn:a", "a")));
    ASSERT_TRUE(clash.ValidateAsSchemaDocument(a2, 0x8)) << Record(clash);
    EXPECT_EQ(QoXMLVal_entity(Installed(clash)->GetComponent()).GetImpl()->grammar.GetPointer(),
              installed.GetPointer());
}
} // namespace grammarlifetime

namespace grammarlifetime
{
constexpr uint32_t kHintedRun = 0x6500180 | 0x1800000;

// An instance whose schema comes from its schema-location hint: the run's entry object answers from
// the hinted schema (its entity is the instance's guest), whether the instance is valid or not.
TEST_F(GrammarLifetime, HintedSchemaAnswersForValidAndInvalidInstances)
{
    const std::string schema = Write("hinted.xsd", kSchema).string();
    const struct
    {
        const char* what;
        const char* body;
        bool valid;
    } cases[] = {
        {"valid", "<t:item><t:name/></t:item>", true},
        {"invalid", "<t:bogus/>", false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        QoXMLValidator run(&storage, 52);
        QoXMLData* document =
            Load(run, Write("hinted" + std::to_string(++n) + ".xml",
                            "<t:r xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                            "xsi:schemaLocation='urn:t " +
                                schema + "'>" + c.body + "</t:r>"));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(run.PrepareValidation(document, kHintedRun), c.valid) << c.what << ": " << Record(run);
        QoXMLValidatorInfoImpl* info = Installed(run);
        ASSERT_NE(info, nullptr) << c.what;
        ASSERT_FALSE(info->IsDefault()) << c.what;
        const QoXMLVal_entityImpl* entity = QoXMLVal_entity(info->GetComponent()).GetImpl();
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->rootNode, document) << c.what;
        EXPECT_EQ(entity->kind, 1) << c.what;
        QoXMLValidatorMetaDataSet set;
        EXPECT_EQ(info->GetGlobalElements(set), 1u) << c.what;
        std::vector<QoString> names;
        info->GetAttributeNamesOfNode(document->GetFirstChildElement(), &names, nullptr, nullptr);
        std::string joined;
        for (const QoString& name : names)
            joined += name.ToUTF8String() + " ";
        EXPECT_NE(joined.find("id "), std::string::npos) << c.what << ": " << joined;
    }
}
} // namespace grammarlifetime

namespace grammarlifetime
{
const char* const kImportingSchema = R"(<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t'
    targetNamespace='urn:t' elementFormDefault='qualified'>
  <xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='absent-xml.xsd'/>
  <xs:element name='r'><xs:complexType><xs:sequence>
    <xs:element name='item' maxOccurs='unbounded'><xs:complexType><xs:sequence>
      <xs:element name='name' type='xs:string'/></xs:sequence>
      <xs:attribute ref='xml:lang'/></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)";

QoXMLVal_SchemaValidator_1_0* KeptSchemaValidator()
{
    return dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
        QoXMLVal_EntityPool::Instance()->GetValidator(QoXMLVal_EntityPool::CodeSchemaValidator));
}

const void* KeptSchemaForSchemas()
{
    QoXMLVal_SchemaValidator_1_0* kept = KeptSchemaValidator();
    return kept ? kept->GetBuiltInSchema().GetPointer() : nullptr;
}

// A store of its own per grammar, as the completion grammar makes one for each text prolog: each
// store ends (with its trees) before the next is made, while the pool's schema validator lives on.
// Within one store the schema for schemas is read once; when the store ends, the pool keeps nothing
// that points into its trees, and the next store reads afresh and judges the same instances alike,
// through a schema run, a validation command and the built-in document's own record.
TEST_F(GrammarLifetime, SchemaReadThroughAnEndedStoreIsReadAgainThroughTheNext)
{
    const std::string schema = Write("own.xsd", kImportingSchema).string();
    const auto instance = [&](const std::string& name, const char* body)
    {
        return Write(name, "<t:r xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                           "xsi:schemaLocation='urn:t " +
                               schema + "'>" + body + "</t:r>");
    };
    const fs::path valid = instance("own-valid.xml", "<t:item xml:lang='en'><t:name/></t:item>");
    const fs::path invalid = instance("own-invalid.xml", "<t:bogus/>");
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto own = std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                      &QoIODefaultEventHandler::Instance());
        const void* readHere = nullptr;
        for (const auto& [path, expected] : {std::pair{valid, true}, std::pair{invalid, false}})
        {
            auto run = std::make_unique<QoXMLValidator>(own.get(), 52);
            QoXMLData* document = Load(*run, path);
            ASSERT_NE(document, nullptr);
            if (round % 2 == 0)
            {
                EXPECT_EQ(run->PrepareValidation(document, kHintedRun), expected)
                    << path << ": " << Record(*run);
                QoXMLValidatorInfoImpl* info = Installed(*run);
                ASSERT_NE(info, nullptr);
                QoXMLValidatorMetaDataSet set;
                EXPECT_EQ(info->GetGlobalElements(set), 1u);
            }
            else
            {
                // As the validation command runs it.
                document->GetStore()->SetInfosetBuilt(false);
                run->Validate(document, false, true, false);
                EXPECT_EQ(run->GetCurrentException() == nullptr, expected) << path << ": " << Record(*run);
            }
            ASSERT_NE(KeptSchemaForSchemas(), nullptr);
            if (readHere == nullptr)
                readHere = KeptSchemaForSchemas();
            EXPECT_EQ(KeptSchemaForSchemas(), readHere) << "read again within one store";
        }
        {
            // The built-in document read through its pool record: the record is reloaded in the next store.
            QoXMLValidator run(own.get(), 52);
            QoXMLData* builtIn = Load(run, std::u16string(u"morvane://ystream/XMLSchema.xsd"));
            ASSERT_NE(builtIn, nullptr);
            EXPECT_TRUE(run.ValidateAsSchemaDocument(builtIn, 0)) << Record(run);
            QoXMLValidatorInfoImpl* info = Installed(run);
            ASSERT_NE(info, nullptr);
            QoXMLValidatorMetaDataSet set;
            EXPECT_GT(info->GetGlobalElements(set), 0u);
        }
        own.reset();
        EXPECT_EQ(KeptSchemaForSchemas(), nullptr) << "the pool points into the ended store";
        ASSERT_NE(KeptSchemaValidator(), nullptr);
        EXPECT_TRUE(KeptSchemaValidator()->GetLoadedSchemas().empty());
        const QoXMLVal_EntityPool::DocumentRecord& record =
            QoXMLVal_EntityPool::Instance()->FindByLocation(u"morvane://ystream/XMLSchema.xsd");
        EXPECT_NE(record.state, QoXMLVal_EntityPool::StateLoaded);
        EXPECT_TRUE(record.entity.IsNull());
    }
}

// The editor's store lives while grammar stores come and go: what the pool read through the living
// store stays, and its documents are judged with it.
TEST_F(GrammarLifetime, EndingStoreLeavesWhatTheLivingStoreRead)
{
    const std::string schema = Write("kept.xsd", kSchema).string();
    const fs::path document = Write("kept.xml", "<t:r xmlns:t='urn:t' "
                                                "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                                "xsi:schemaLocation='urn:t " +
                                                    schema + "'><t:item><t:name/></t:item></t:r>");
    QoXMLValidator editor(&storage, 52);
    QoXMLData* node = Load(editor, document);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(editor.PrepareValidation(node, kHintedRun)) << Record(editor);
    const void* kept = KeptSchemaForSchemas();
    ASSERT_NE(kept, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        auto own = std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                      &QoIODefaultEventHandler::Instance());
        auto run = std::make_unique<QoXMLValidator>(own.get(), 52);
        QoXMLData* copy = Load(*run, document);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(run->PrepareValidation(copy, kHintedRun)) << Record(*run);
        run.reset();
        own.reset();
        EXPECT_EQ(KeptSchemaForSchemas(), kept);
    }
    QoXMLValidatorInfoImpl* info = Installed(editor);
    ASSERT_NE(info, nullptr);
    QoXMLValidatorMetaDataSet set;
    EXPECT_EQ(info->GetGlobalElements(set), 1u);
    QoXMLValidator again(&storage, 52);
    QoXMLData* reloaded = Load(again, document);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(again.PrepareValidation(reloaded, kHintedRun)) << Record(again);
    EXPECT_EQ(KeptSchemaForSchemas(), kept);
}
} // namespace grammarlifetime
