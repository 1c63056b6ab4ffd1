#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_HostileSchemaBodies.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

// Instances that name their schemas through xsi hints, validated through the facade as a user's
// documents are: the hints are read, their schemas loaded and the instance validated against them.
namespace schemahints
{
const char* const xsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";

class SchemaHints : public ::testing::Test
{
protected:
    SchemaHints() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance())
    {
        Write("t.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                       "targetNamespace='urn:t' elementFormDefault='qualified'>"
                       "<xs:element name='r'><xs:complexType><xs:sequence>"
                       "<xs:element name='a' type='xs:int' maxOccurs='3'/></xs:sequence>"
                       "<xs:attribute name='d' type='xs:int' default='5'/></xs:complexType></xs:element>"
                       "</xs:schema>");
        Write("n.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                       "<xs:element name='r' type='xs:date'/></xs:schema>");
        Write("decls.dtd", "<!ELEMENT r EMPTY>");
        Write("plain.xml", "<schema xmlns='urn:t'/>");
        Write("broken.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>");
    }
    void SetUp() override { RestartValidatorWithXMLSchemaValidator(); }
    void TearDown() override { RestartValidator(); }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    struct Outcome
    {
        int32_t kind = 0;
        std::string clause;
    };

    // Writes the instance and validates it with hints; the document stays loaded in the facade.
    Outcome Validate(QoXMLValidator& facade, const std::string& instance, QoXMLData** loaded = nullptr)
    {
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        Write(name, instance);
        const std::string path = folder / name;
        const std::u16string location(path.begin(), path.end());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        EXPECT_NE(node, nullptr) << instance;
        if (loaded)
            *loaded = node;
        return Again(facade, node);
    }

    static Outcome Again(QoXMLValidator& facade, QoXMLData* node)
    {
        if (node && node->GetStore())
            node->GetStore()->SetInfosetBuilt(false);
        facade.Validate(node, false, true, false);
        Outcome out;
        if (facade.HasError())
        {
            out.kind = facade.GetCurrentException()->kind;
            const char16_t* clause = facade.GetCurrentException()->clause;
            for (; clause && *clause; ++clause)
                out.clause.push_back(static_cast<char>(*clause));
        }
        return out;
    }

    // The folder's files by name, with their bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : folder.Names())
            files[name] = TempFolder::Read(folder / name);
        return files;
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    int counter = 0;
};

TEST_F(SchemaHints, InstancesValidateAgainstTheSchemasTheirHintsName)
{
    const struct
    {
        const char* rule;
        std::string instance;
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"valid through a namespace hint",
         std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'><a>1</a><a>2</a></r>", 0,
         ""},
        {"invalid value through a namespace hint",
         std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'><a>x</a></r>",
         k_Schema_cvc_type, "3.1.3"},
        {"too many children",
         std::string("<r xmlns='urn:t' ") + xsi +
             " xsi:schemaLocation='urn:t t.xsd'><a>1</a><a>1</a><a>1</a><a>1</a></r>",
         k_Schema_cvc_model_group, nullptr},
        {"valid through a no-namespace hint",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='n.xsd'>2024-02-29</r>", 0, ""},
        {"invalid through a no-namespace hint",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='n.xsd'>2023-02-29</r>",
         k_Schema_cvc_type, "3.1.3"},
        {"odd number of tokens",
         std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd urn:o'/>",
         k_Schema_schemaLocation, "pairs"},
        {"namespace the schema does not have",
         std::string("<r xmlns='urn:x' ") + xsi + " xsi:schemaLocation='urn:x t.xsd'/>",
         k_Schema_schema_reference, "namespace_mismatch"},
        {"no-namespace hint at a namespace schema",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='t.xsd'/>", k_Schema_schema_reference,
         "namespace_mismatch"},
        {"a location that does not load",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='none.xsd'/>", k_Schema_schema_reference,
         "not_found"},
        // A file that is there but holds no schema, whether it is XML or not.
        {"a document that is not a schema",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='plain.xml'/>", k_Schema_schema_reference,
         "4"},
        {"a DTD through a no-namespace hint",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='decls.dtd'/>", k_Schema_schema_reference,
         "4"},
        {"a DTD through a namespace hint",
         std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t decls.dtd'/>",
         k_Schema_schema_reference, "4"},
        {"a schema that is not well-formed",
         std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='broken.xsd'/>",
         k_Schema_schema_reference, "4"},
        {"undeclared root of a hinted namespace",
         std::string("<q xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'/>", k_Schema_cvc_elt,
         "1"},
    };
    for (const auto& c : cases)
    {
        QoXMLValidator facade(&storage, 52);
        // Validating writes nothing: the folder holds what it held and the new instance.
        std::map<std::string, std::string> expected = Files();
        expected["i" + std::to_string(counter + 1) + ".xml"] = c.instance;
        const Outcome o = Validate(facade, c.instance);
        EXPECT_EQ(o.kind, c.kind) << c.rule << ": clause " << o.clause;
        if (c.clause)
        {
            EXPECT_EQ(o.clause, c.clause) << c.rule;
        }
        EXPECT_EQ(Files(), expected) << c.rule;
    }
}

TEST_F(SchemaHints, ValidatingTwiceGivesTheSameVerdictAndLeavesTheDocumentAsWritten)
{
    for (const bool valid : {true, false})
    {
        QoXMLValidator facade(&storage, 52);
        QoXMLData* node = nullptr;
        const std::string instance = std::string("<r xmlns='urn:t' ") + xsi +
                                     " xsi:schemaLocation='urn:t t.xsd'>" +
                                     (valid ? "<a>1</a>" : "<a>x</a>") + "</r>";
        const Outcome first = Validate(facade, instance, &node);
        ASSERT_TRUE(node);
        const Outcome second = Again(facade, node);
        EXPECT_EQ(first.kind, valid ? 0 : k_Schema_cvc_type);
        EXPECT_EQ(second.kind, first.kind) << "valid " << valid << ": clause " << second.clause;
        EXPECT_EQ(second.clause, first.clause);
        // The default of d stays out of the tree.
        QoXMLData* root = node->GetFirstChildElement();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->FindAttribute(u"d"), nullptr);
    }
}

// The schemas a hint loads outlive the facade and the document they were read for (the next facade
// that names the same schema finds them again): documents that name one schema, each through a
// facade of its own that goes before the next one comes, over one file store and over stores of
// their own, keep their verdicts and records (under ASan: nothing read from a freed entity).
TEST_F(SchemaHints, FacadesInTurnShareTheSchemasTheirHintsLoad)
{
    const std::string valid = std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd' d='2'>" +
                              "<a>1</a></r>";
    const std::string invalid = std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'>" +
                                "<a>x</a></r>";
    for (const bool ownStores : {false, true})
    {
        for (int round = 0; round < 6; ++round)
        {
            std::unique_ptr<QoXMLFileStorage> own;
            if (ownStores)
                own = std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                         &QoIODefaultEventHandler::Instance());
            QoXMLValidator facade(own ? own.get() : &storage, 52);
            const bool expectValid = round % 2 == 0;
            const Outcome o = Validate(facade, expectValid ? valid : invalid);
            EXPECT_EQ(o.kind, expectValid ? 0 : k_Schema_cvc_type)
                << "round " << round << (ownStores ? ", a store of its own" : "") << ": clause " << o.clause;
        }
    }
}

// The hostile schemas, each named by the hint of a small instance validated as a user's document:
// the verdict is the one loading the schema directly gives (accepted, and the instance valid, or
// refused with its kind), and neither the instance nor the schema is changed on disk. The time of
// each is reported, not judged.
TEST_F(SchemaHints, HostileSchemasNamedByAHintEndAsTheyDoLoadedDirectly)
{
    using namespace hostileschemas;
    // A complex type T of the content beside the shared declarations, and r of type T.
    const auto typed = [](const std::string& content, const std::string& extra = "")
    {
        return std::string(declarations) + extra + "<xs:complexType name='T'>" + content +
               "</xs:complexType><xs:element name='r' type='t:T'/>";
    };
    const struct
    {
        const char* what;
        std::string body;
        const char* root;
        const char* children;
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"ranges of 100,000 nested three deep", typed(HugeRangesNestedThreeDeep()), "r", "<a/><a/>", 0, ""},
        {"(e0 | ... | e49999)*", typed(RepeatedChoiceOfNames(50000)), "r", "<e49999 xmlns=''/><e7 xmlns=''/>",
         0, ""},
        {"a sequence of 100,000 elements", typed(SequenceOfNames(100000)), "a", "", 0, ""},
        {"the exponential family", typed(ExponentialFamily(30)), "a", "", k_Schema_cos_nonambig, nullptr},
        {"choices nested 400 deep", typed(NestedChoices(400)), "r", "<last xmlns=''/>", 0, ""},
        {"10,000 group references", typed("<xs:group ref='t:g0'/>", ChainOfGroupReferences("g", 10000)), "r",
         "<a/>", 0, ""},
        {"10,000 ranged group references",
         typed("<xs:group ref='t:g0'/>", ChainOfGroupReferences("g", 10000, " maxOccurs='2'")), "a", "",
         k_Other_RecursionLimitReached, "content_model_depth"},
        {"an extension chain 10,000 long",
         ChainOfExtensions(10000, "xs:anyType") + "<xs:element name='r' type='t:c0'/>", "r", "", 0, ""},
        {"an extension circle 10,000 long",
         ChainOfExtensions(10000, "t:c0") + "<xs:element name='r' type='xs:int'/>", "r", "1",
         k_Schema_ct_props_correct, nullptr},
        {"a head with 100,000 members",
         typed(
             "<xs:choice maxOccurs='unbounded'><xs:element ref='t:big'/><xs:element ref='t:a'/></xs:choice>",
             HeadWithMembers("big", "s", 100000)),
         "r", "<s99999/><a/><big/>", 0, ""},
    };
    const auto read = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const auto& c : cases)
    {
        const std::string schema = "hostile" + std::to_string(++counter) + ".xsd";
        Write(schema, "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                      "targetNamespace='urn:t'>" +
                          c.body + "</xs:schema>");
        const std::string name = "hostile" + std::to_string(counter) + ".xml";
        Write(name, "<" + std::string(c.root) + " xmlns='urn:t' " + xsi + " xsi:schemaLocation='urn:t " +
                        schema + "'>" + c.children + "</" + c.root + ">");
        const std::string schemaBefore = read(folder / schema), instanceBefore = read(folder / name);
        const auto begin = std::chrono::steady_clock::now();
        {
            QoXMLValidator facade(&storage, 52);
            const std::string path = folder / name;
            const std::u16string location(path.begin(), path.end());
            QoSymbol error;
            QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
            ASSERT_NE(node, nullptr) << c.what;
            const Outcome o = Again(facade, node);
            EXPECT_EQ(o.kind, c.kind) << c.what << ": clause " << o.clause;
            if (c.clause)
            {
                EXPECT_EQ(o.clause, c.clause) << c.what;
            }
        }
        std::printf("[ hinted ] %.3f s, %s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), c.what);
        EXPECT_EQ(read(folder / schema), schemaBefore) << c.what;
        EXPECT_EQ(read(folder / name), instanceBefore) << c.what;
    }
}

// A thousand cycles of loading an instance that names its schema by a hint, validating it and
// letting go of its facade and store, valid and invalid in turn: the verdicts stay, the pool keeps
// one record of the schema (not one a cycle), and LSan finds nothing left behind when the program
// ends.
TEST_F(SchemaHints, AThousandCyclesOfLoadValidateAndReleaseLeaveNothingBehind)
{
    Write("valid.xml",
          std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'><a>1</a></r>");
    Write("invalid.xml",
          std::string("<r xmlns='urn:t' ") + xsi + " xsi:schemaLocation='urn:t t.xsd'><a>x</a></r>");
    size_t pooled = 0;
    for (int cycle = 0; cycle < 1000; ++cycle)
    {
        const bool valid = cycle % 2 == 0;
        const std::string path = folder / (valid ? "valid.xml" : "invalid.xml");
        const std::u16string location(path.begin(), path.end());
        auto store = std::make_unique<QoXMLFileStorage>(nullptr, nullptr, nullptr,
                                                        &QoIODefaultEventHandler::Instance());
        auto facade = std::make_unique<QoXMLValidator>(store.get(), 52);
        QoSymbol error;
        QoXMLData* node = facade->LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        ASSERT_NE(node, nullptr) << "cycle " << cycle;
        const Outcome o = Again(*facade, node);
        ASSERT_EQ(o.kind, valid ? 0 : k_Schema_cvc_type) << "cycle " << cycle << ": clause " << o.clause;
        facade.reset();
        store.reset();
        const size_t now = QoXMLVal_EntityPool::Instance()->GetDocuments().size();
        if (cycle == 1)
            pooled = now;
        ASSERT_TRUE(cycle < 1 || now == pooled)
            << "cycle " << cycle << ": " << now << " records, " << pooled << " after the second";
    }
}

// An element's text is checked as the information set has it: character references replaced, line
// ends read as line feeds, comments left out (they were checked as written: "&#xA;" against a
// pattern of a line feed failed, "&amp;" passed an enumeration of "&").
TEST_F(SchemaHints, ElementTextIsCheckedWithReferencesReplacedAndLineEndsRead)
{
    Write("c.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                   "<xs:element name='r'><xs:complexType><xs:sequence>"
                   "<xs:element name='p' minOccurs='0'><xs:simpleType><xs:restriction base='xs:string'>"
                   "<xs:pattern value='a\\nb'/></xs:restriction></xs:simpleType></xs:element>"
                   "<xs:element name='e' minOccurs='0'><xs:simpleType><xs:restriction base='xs:string'>"
                   "<xs:enumeration value='\xD0\x80value'/><xs:enumeration value='x&amp;y'/>"
                   "</xs:restriction></xs:simpleType></xs:element>"
                   "<xs:element name='n' minOccurs='0'><xs:simpleType><xs:restriction base='xs:string'>"
                   "<xs:length value='3'/></xs:restriction></xs:simpleType></xs:element>"
                   "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    const struct
    {
        const char* body;
        bool valid;
    } cases[] = {
        {"<p>a&#xA;b</p>", true},
        {"<p>a&#10;b</p>", true},
        {"<p>a\nb</p>", true},
        {"<p>a&#xD;b</p>", false},
        {"<e>&#x400;value</e>", true},
        {"<e>&amp;#x400;value</e>", false},
        {"<e>x&amp;y</e>", true},
        {"<e>x&amp;amp;y</e>", false},
        {"<n>a\r\nb</n>", true},
        {"<n>a\rb</n>", true},
        {"<n>a&#xD;&#xA;b</n>", false},
        {"<n>a<!--c-->bc</n>", true},
        {"<n>a<?pi?>b<![CDATA[c]]></n>", true},
    };
    for (const auto& c : cases)
    {
        QoXMLValidator facade(&storage, 52);
        const Outcome o =
            Validate(facade, std::string("<r ") + xsi + " xsi:noNamespaceSchemaLocation='c.xsd'>" + c.body + "</r>");
        EXPECT_EQ(o.kind == 0, c.valid) << c.body << ": kind " << o.kind << " clause " << o.clause;
    }
}

// A hint list's namespaces in order, space-separated, "-" for a hint without one (ASCII).
std::string ListedNamespaces(const QoXMLValSchemaHintList& list)
{
    std::string out;
    for (const QoXMLValSchemaHint& h : list)
    {
        out += out.empty() ? "" : " ";
        if (!h.ns.GetPointer())
            out += "-";
        for (const char16_t* p = h.ns.c_str(); p && *p; ++p)
            out.push_back(static_cast<char>(*p));
    }
    return out;
}

TEST_F(SchemaHints, AskingStopsAtTheFirstHintAndListingReadsTheWholeTree)
{
    const struct
    {
        const char* body;
        bool asked;             // the answer without a list
        const char* listed;     // the namespaces listed, in document order ("-" for none)
        bool odd;               // listing raises on a value of an odd number of tokens
    } cases[] = {
        // The answer is the same wherever the hint lies, the last element of the tree included.
        {"<r><s/><s><t xsi:schemaLocation='urn:a a.xsd'/></s></r>", true, "urn:a", false},
        {"<r xsi:schemaLocation='urn:a a.xsd'><s xsi:schemaLocation='urn:b b.xsd'/>"
         "<s><t xsi:noNamespaceSchemaLocation='c.xsd'/></s><s xsi:schemaLocation='urn:c c.xsd'/></r>",
         true, "urn:a urn:b - urn:c", false},
        // A faulty value below the first hint: asking ends before it, listing meets it.
        {"<r xsi:noNamespaceSchemaLocation='n.xsd'><s><t xsi:schemaLocation='urn:a a.xsd urn:b'/></s></r>",
         true, "-", true},
        // Neither an attribute of another namespace nor one without a namespace is a hint.
        {"<r schemaLocation='urn:a a.xsd'><s xmlns:o='urn:o' o:noNamespaceSchemaLocation='n.xsd'/></r>",
         false, "", false},
        // Names that end as a hint's do without being one come before the hints and among them: the
        // listing still goes on to the last hint.
        {"<r><s xmlns:o='urn:o' o:schemaLocation='x'/><s schemaLocation='y'><t xsi:schemaLocation='urn:a "
         "a.xsd'/>"
         "</s><s><u xsi:noNamespaceSchemaLocation='c.xsd'/></s><s/></r>",
         true, "urn:a -", false},
    };
    for (const auto& c : cases)
    {
        const std::string name = "h" + std::to_string(++counter) + ".xml";
        const std::string body(c.body);
        Write(name, "<r " + std::string(xsi) + body.substr(2));
        const std::string path = folder / name;
        const std::u16string location(path.begin(), path.end());
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        ASSERT_NE(document, nullptr) << c.body;
        // The document as the scanner built it: the listing counts on the names the scanner counted.
        EXPECT_TRUE(document->GetStore()->IsScannerChecked(document)) << c.body;
        EXPECT_EQ(FindSchemaLocationHints(document, nullptr, nullptr, true, true), c.asked) << c.body;
        QoXMLValSchemaHintList list;
        QoXMLValSchemaHintMap map;
        if (c.odd)
        {
            EXPECT_THROW(FindSchemaLocationHints(document, &list, &map, true, true), QoXMLValidatorException)
                << c.body;
            QoXMLValSchemaHintList quiet;
            EXPECT_FALSE(FindSchemaLocationHints(document, &quiet, nullptr, true, false)) << c.body;
            continue;
        }
        EXPECT_EQ(FindSchemaLocationHints(document, &list, &map, true, true), c.asked) << c.body;
        EXPECT_EQ(ListedNamespaces(list), c.listed) << c.body;
    }
}

TEST_F(SchemaHints, ListingFindsHintsAddedOrRenamedAfterTheDocumentWasRead)
{
    // A hint on the document element alone, as the scanner counted it; then a change makes one below
    // (an attribute added, or one renamed). The listing must go on past the first hint once the tree
    // is no longer the scanner's.
    const auto listed = [](QoXMLData* document)
    {
        QoXMLValSchemaHintList list;
        QoXMLValSchemaHintMap map;
        FindSchemaLocationHints(document, &list, &map, true, true);
        return ListedNamespaces(list);
    };
    for (const bool rename : {false, true})
    {
        // A file of its own each time: the storage keeps the document it read, changes and all.
        const std::string name = rename ? "renamed.xml" : "added.xml";
        Write(name, "<r " + std::string(xsi) +
                        " xsi:schemaLocation='urn:a a.xsd'><s><t xsi:other='urn:b b.xsd'/></s><s/></r>");
        const std::string path = folder / name;
        const std::u16string location(path.begin(), path.end());
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->GetStore()->IsScannerChecked(document));
        EXPECT_EQ(listed(document), "urn:a");
        QoXMLDataElement* t = document->GetFirstChildElement()->FindElementByName(u"t", true);
        ASSERT_NE(t, nullptr);
        if (rename)
        {
            QoXMLDataAttr* other = t->FindAttribute(u"xsi:other");
            ASSERT_NE(other, nullptr);
            other->SetName(u"xsi:schemaLocation");
        }
        else
            t->AppendNewAttribute(u"xsi:noNamespaceSchemaLocation", u"c.xsd");
        EXPECT_FALSE(document->GetStore()->IsScannerChecked(document));
        EXPECT_EQ(listed(document), rename ? "urn:a urn:b" : "urn:a -");
    }
}

TEST(SchemaHintLists, PairsAreReadInOrderAndRepeatsListedOnce)
{
    QoXMLDataStore* store = new QoXMLDataStore();
    store->AddRef();
    const struct
    {
        const char16_t* value;
        size_t hints;
        bool found;
    } cases[] = {
        {u"urn:a a.xsd", 1, true},
        {u"urn:a a.xsd  urn:a a.xsd", 1, true},
        {u"urn:a a.xsd urn:a b.xsd", 2, true},
        {u"  urn:a\n a.xsd\turn:b b.xsd ", 2, true},
        {u"", 0, false},
    };
    for (const auto& c : cases)
    {
        auto* element = new QoXMLDataElement(u"r", nullptr, store);
        element->SetAttribute(u"xsi:schemaLocation", c.value);
        QoXMLData* attribute = element->FindAttribute(u"xsi:schemaLocation");
        ASSERT_TRUE(attribute);
        QoXMLValSchemaHintList list;
        QoXMLValSchemaHintMap map;
        const QoSymbol value(c.value);
        EXPECT_EQ(ParseSchemaLocationPairs(attribute, &list, &map, &value), c.found);
        EXPECT_EQ(list.size(), c.hints);
        element->DeleteSelf();
    }
    // Without a list an odd value still tells that there are hints; with one it is refused.
    auto* element = new QoXMLDataElement(u"r", nullptr, store);
    element->SetAttribute(u"xsi:schemaLocation", u"urn:a a.xsd urn:b");
    QoXMLData* attribute = element->FindAttribute(u"xsi:schemaLocation");
    const QoSymbol odd(u"urn:a a.xsd urn:b");
    EXPECT_TRUE(ParseSchemaLocationPairs(attribute, nullptr, nullptr, &odd));
    QoXMLValSchemaHintList list;
    QoXMLValSchemaHintMap map;
    EXPECT_THROW(ParseSchemaLocationPairs(attribute, &list, &map, &odd), QoXMLValidatorException);
    // A no-namespace value is one location, spaces and all.
    const QoSymbol two(u"a.xsd b.xsd");
    list.clear();
    EXPECT_TRUE(ParseNoNamespaceSchemaLocation(attribute, &list, &map, &two));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::u16string(list[0].location.c_str()), u"a.xsd b.xsd");
    EXPECT_EQ(list[0].ns.GetPointer(), nullptr);
    element->DeleteSelf();
    store->ReleaseRef();
}
} // namespace schemahints
