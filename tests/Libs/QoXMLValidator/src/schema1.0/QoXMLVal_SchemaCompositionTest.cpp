/*
 * Checks what comes out when a schema is put together from several documents, from the files on
 * disk to the component that a name finally reaches. Small helpers build the document texts, write
 * and load them, turn a thrown exception into a record with an empty symbol, and look names up in
 * the result. A table of cases compares just the final record; the later tests look inside the
 * composed schema at duplicates, copies, redefinitions, substitution groups, the XML namespace and
 * circles. Tests that load more than once share one validator, so they use a new subfolder per
 * load and reset in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Schema documents that import, include and redefine one another: each set of files is written to a
// folder and its first file loaded; the outcome is the kind and clause of the record, or 0 when the
// composed schema loads.
namespace
{
using Files = std::map<std::string, std::string>;

// Single quotes let the XML stand in C++ string literals without escapes, as in the other snippets
// here.
const char* const xs = "xmlns:xs='http://www.w3.org/2001/XMLSchema'";

// Declares xs ahead of the given attributes, so bodies can use the xs prefix without declaring it.
// Attributes that leave out targetNamespace give a document of no namespace, which takes on the
// namespace of a document that includes it.
std::string Schema(const std::string& attributes, const std::string& body)
{
    return std::string("<xs:schema ") + xs + " " + attributes + ">" + body + "</xs:schema>";
}

class SchemaComposition : public SchemaFixture
{
protected:
    // Writes the files into the subfolder and loads the one named "main.xsd".
    QoSymbol LoadFiles(const Files& files, QoXMLValidatorException& failure,
                       const std::string& subfolder = "s")
    {
        // Creating a folder that is already there is no error, and files from an earlier call stay
        // in it, so tests that load several sets give each its own subfolder.
        std::filesystem::create_directories(folder / subfolder);
        const std::string at = subfolder + "/";
        // Binary mode writes the text byte for byte. The stream is a temporary, closed at the end
        // of the statement, so the files are complete before the loader opens them.
        for (const auto& [name, text] : files)
            std::ofstream(folder / (at + name), std::ios::binary) << text;
        // The caller may pass a record that still holds an earlier failure; clearing it makes kind
        // 0 mean that this load raised nothing.
        failure.kind = 0;
        failure.clause = nullptr;
        QoXMLData* document = Load(folder / (at + "main.xsd"));
        if (!document)
        {
            // The kind is still 0 here, which callers read as success, so the failure is reported
            // to the test directly.
            ADD_FAILURE() << "main.xsd does not load";
            return QoSymbol();
        }
        QoSymbol schema;
        // An exception of the validator becomes a filled record and an empty symbol, whatever the
        // loader had put into schema by then. Exceptions of other types pass through to the test
        // framework.
        try
        {
            validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException& e)
        {
            failure = e;
            return QoSymbol();
        }
        return schema;
    }

    // Loads into the default subfolder and leaves the validator as it is, which suits one load per
    // test. After a load that succeeds the clause is null, and the cases expect it to read as an
    // empty text.
    std::pair<int32_t, std::string> Outcome(const Files& files)
    {
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadFiles(files, failure);
        return {failure.kind, SchemaU8(failure.clause)};
    }

    // The cast is unchecked: the symbol must be a schema or empty, and an empty one gives null.
    static QoXMLVal_SchemaImpl* AsSchema(const QoSymbol& s)
    {
        return static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer());
    }

    // The global component of the kind that a name reaches through the composed schema.
    QoSymbol Reach(const QoSymbol& schema, const char16_t* local, const char16_t* ns, int kind)
    {
        // The lookup starts from the composed schema itself and takes a null ns as no namespace.
        // The schema must have loaded; a name that is not found shows as a symbol with a null
        // pointer.
        return AsSchema(schema)->LookUpQName(AsSchema(schema), nullptr, QoSymbol(local),
                                             ns ? QoSymbol(ns) : QoSymbol(), kind, false, false);
    }
};

// One set of documents with its expected record. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores. The files must include main.xsd,
// where loading starts, and they name one another by relative locations, since the folder is not
// known to the table.
struct CompositionCase
{
    const char* name;
    Files files;
    int32_t kind;
    const char* clause;
};

// Each case: the documents, and the record the main one ends with (kind 0: it loads).
std::vector<CompositionCase> Cases()
{
    // Binds the prefix t to the target namespace as well, because references such as t:T are
    // resolved through it.
    const std::string t = "targetNamespace='urn:t' xmlns:t='urn:t'";
    const std::string typeT =
        "<xs:complexType name='T'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>";
    // A global element with a key of that name over its children.
    const auto keyed = [](const std::string& element, const std::string& key)
    {
        // Gives the element unbounded children k and a key that selects them by their own value.
        // The key names are what the cases compare: K twice in one namespace is a duplicate, K in
        // two namespaces is not. The element names passed in differ, so that they do not clash
        // first.
        return "<xs:element name='" + element + "'><xs:complexType><xs:sequence><xs:element name='k' "
               "maxOccurs='unbounded'/></xs:sequence></xs:complexType><xs:key name='" + key +
               "'><xs:selector xpath='k'/><xs:field xpath='.'/></xs:key></xs:element>";
    };
    // A name reaches another namespace just through an import in its own document, so o:O fails
    // with clause 4.2 when inc.xsd holds the import and main.xsd does not. Inside a redefine a
    // type names itself as its base, and a group may refer to itself once; a second reference
    // fails with 6.1.1, and a simple type with another base fails with 5. A chameleon document
    // included along two paths yields one copy, so its key K is no duplicate, while a global that
    // main.xsd defines too is one.
    return {
        {"IncludeOfTheSameNamespace",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='inc.xsd'/><xs:element name='e' type='t:T'/>")},
          {"inc.xsd", Schema(t, typeT)}},
         0,
         ""},
        {"ChameleonIncludeTakesTheIncludingNamespace",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='cham.xsd'/><xs:element name='e' type='t:C'/>")},
          {"cham.xsd", Schema("", "<xs:simpleType name='C'><xs:restriction base='xs:int'/></xs:simpleType>"
                                  "<xs:element name='ce' type='C'/>")}},
         0,
         ""},
        {"ImportOfAnotherNamespace",
         {{"main.xsd", Schema(t + " xmlns:o='urn:o'", "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>"
                                                      "<xs:element name='e' type='o:O'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "<xs:simpleType name='O'><xs:restriction "
                                                      "base='xs:string'/></xs:simpleType>")}},
         0,
         ""},
        {"TypeOfAnUnimportedNamespaceIsNotFound",
         {{"main.xsd", Schema(t + " xmlns:o='urn:o'", "<xs:include schemaLocation='inc.xsd'/>"
                                                      "<xs:element name='e' type='o:O'/>")},
          {"inc.xsd", Schema(t, "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "<xs:simpleType name='O'><xs:restriction "
                                                      "base='xs:string'/></xs:simpleType>")}},
         k_Schema_src_resolve,
         "4.2"},
        {"RedefinedTypeExtendsItself",
         {{"main.xsd",
           Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:complexType name='T'><xs:complexContent>"
                     "<xs:extension base='t:T'><xs:sequence><xs:element name='b'/></xs:sequence>"
                     "</xs:extension></xs:complexContent></xs:complexType></xs:redefine>"
                     "<xs:element name='e' type='t:T'/>")},
          {"r.xsd", Schema(t, typeT + "<xs:element name='r' type='t:T'/>")}},
         0,
         ""},
        {"RedefinedSimpleTypeRestrictsItself",
         {{"main.xsd",
           Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:simpleType name='S'><xs:restriction "
                     "base='t:S'><xs:maxLength value='3'/></xs:restriction></xs:simpleType>"
                     "</xs:redefine><xs:element name='e' type='t:S'/>")},
          {"r.xsd", Schema(t, "<xs:simpleType name='S'><xs:restriction base='xs:string'/></xs:simpleType>")}},
         0,
         ""},
        {"RedefinedSimpleTypeOfAnotherBase",
         {{"main.xsd",
           Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:simpleType name='S'><xs:restriction "
                     "base='xs:string'/></xs:simpleType></xs:redefine>")},
          {"r.xsd", Schema(t, "<xs:simpleType name='S'><xs:restriction base='xs:string'/></xs:simpleType>")}},
         k_Schema_src_redefine,
         "5"},
        {"RedefineOfADocumentThatRedefines",
         {{"main.xsd",
           Schema("", "<xs:redefine schemaLocation='r1.xsd'><xs:complexType name='T'><xs:complexContent>"
                      "<xs:extension base='T'><xs:attribute name='a1'/></xs:extension>"
                      "</xs:complexContent></xs:complexType></xs:redefine><xs:element name='e' type='T'/>")},
          {"r1.xsd",
           Schema("", "<xs:redefine schemaLocation='r2.xsd'><xs:complexType name='T'><xs:complexContent>"
                      "<xs:extension base='T'><xs:attribute name='a2'/></xs:extension>"
                      "</xs:complexContent></xs:complexType></xs:redefine>")},
          {"r2.xsd", Schema("", "<xs:complexType name='T'><xs:attribute name='a0'/></xs:complexType>")}},
         0,
         ""},
        {"RedefinedGroupRefersToItselfOnce",
         {{"main.xsd",
           Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:group name='G'><xs:sequence>"
                     "<xs:group ref='t:G'/><xs:element name='c'/></xs:sequence></xs:group>"
                     "</xs:redefine><xs:complexType name='U'><xs:group ref='t:G'/></xs:complexType>")},
          {"r.xsd",
           Schema(t, "<xs:group name='G'><xs:sequence><xs:element name='a'/></xs:sequence></xs:group>")}},
         0,
         ""},
        {"RedefinedGroupRefersToItselfTwice",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:group name='G'><xs:sequence>"
                                 "<xs:group ref='t:G'/><xs:group ref='t:G'/></xs:sequence></xs:group>"
                                 "</xs:redefine>")},
          {"r.xsd",
           Schema(t, "<xs:group name='G'><xs:sequence><xs:element name='a'/></xs:sequence></xs:group>")}},
         k_Schema_src_redefine,
         "6.1.1"},
        {"RedefinedAttributeGroupRefersToItself",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:attributeGroup name='A'>"
                                 "<xs:attributeGroup ref='t:A'/><xs:attribute name='y'/></xs:attributeGroup>"
                                 "</xs:redefine><xs:complexType name='U'><xs:attributeGroup ref='t:A'/>"
                                 "</xs:complexType>")},
          {"r.xsd", Schema(t, "<xs:attributeGroup name='A'><xs:attribute name='x'/></xs:attributeGroup>")}},
         0,
         ""},
        {"RedefinitionOfATypeTheDocumentLacks",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:complexType name='Missing'>"
                                 "<xs:complexContent><xs:extension base='t:Missing'/></xs:complexContent>"
                                 "</xs:complexType></xs:redefine>")},
          {"r.xsd", Schema(t, typeT)}},
         k_Schema_src_expredef,
         "1.1"},
        {"RedefinitionOfAGroupTheDocumentLacks",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:group name='Missing'><xs:sequence/>"
                                 "</xs:group></xs:redefine>")},
          {"r.xsd", Schema(t, typeT)}},
         k_Schema_src_expredef,
         "2"},
        {"RedefinedTypeDefinedAgainInTheBody",
         {{"main.xsd",
           Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:complexType name='T'><xs:complexContent>"
                     "<xs:extension base='t:T'/></xs:complexContent></xs:complexType></xs:redefine>" +
                         typeT)},
          {"r.xsd", Schema(t, typeT)}},
         k_Schema_sch_props_correct,
         "2"},
        {"OneGlobalElementInTwoIncludedDocuments",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='a.xsd'/><xs:include schemaLocation='b.xsd'/>")},
          {"a.xsd", Schema(t, "<xs:element name='a'/>")},
          {"b.xsd", Schema(t, "<xs:element name='a'/>")}},
         k_Schema_sch_props_correct,
         "2"},
        {"OneLocalNameInTwoImportedNamespaces",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>"
                                 "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>")},
          {"a.xsd", Schema("targetNamespace='urn:a'", "<xs:element name='a'/>")},
          {"b.xsd", Schema("targetNamespace='urn:b'", "<xs:element name='a'/>")}},
         0,
         ""},
        {"OneLocalNameInNamespacesOfOneBeginning",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>"
                                 "<xs:import namespace='urn:ab' schemaLocation='ab.xsd'/>")},
          {"a.xsd", Schema("targetNamespace='urn:a'", "<xs:element name='a'/>")},
          {"ab.xsd", Schema("targetNamespace='urn:ab'", "<xs:element name='a'/>")}},
         0,
         ""},
        {"ChameleonCopyOfAGlobalTheIncludingDocumentDefines",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='cham.xsd'/><xs:element name='ce'/>")},
          {"cham.xsd", Schema("", "<xs:element name='ce'/>")}},
         k_Schema_sch_props_correct,
         "2"},
        {"OneIdentityConstraintNameInTwoIncludedDocuments",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='a.xsd'/>" + keyed("e", "K"))},
          {"a.xsd", Schema(t, keyed("f", "K"))}},
         k_Schema_sch_props_correct,
         "2"},
        {"OneIdentityConstraintNameInTwoImportedNamespaces",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>" + keyed("e", "K"))},
          {"a.xsd", Schema("targetNamespace='urn:a'", keyed("f", "K"))}},
         0,
         ""},
        {"IdentityConstraintOfARedefinedDocument",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'/>" + keyed("e", "K1"))},
          {"r.xsd", Schema(t, keyed("f", "K2"))}},
         0,
         ""},
        {"IdentityConstraintOfAChameleonDocumentIncludedTwice",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='cham.xsd'/><xs:include schemaLocation='b.xsd'/>")},
          {"b.xsd", Schema(t, "<xs:include schemaLocation='cham.xsd'/>")},
          {"cham.xsd", Schema("", keyed("f", "K"))}},
         0,
         ""},
        {"ImportsRedefinesAndIncludesInAnyOrder",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='inc.xsd'/><xs:redefine schemaLocation='r.xsd'/>"
                                 "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>")},
          {"inc.xsd", Schema(t, "<xs:element name='i'/>")},
          {"r.xsd", Schema(t, "<xs:element name='r'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "<xs:element name='o'/>")}},
         0,
         ""},
        {"IncludeOfAnotherNamespace",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "")}},
         k_Schema_src_include,
         "2.1"},
        {"IncludeOfANamespaceIntoNoNamespace",
         {{"main.xsd", Schema("", "<xs:include schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "")}},
         k_Schema_src_include,
         "2.1"},
        {"RedefineOfAnotherNamespace",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "")}},
         k_Schema_src_redefine,
         "3.1"},
        {"IncludeWithoutLocation", {{"main.xsd", Schema(t, "<xs:include/>")}}, k_Schema_src_include, "1"},
        {"RedefineWithoutLocation", {{"main.xsd", Schema(t, "<xs:redefine/>")}}, k_Schema_src_redefine, "1"},
        {"IncludeOfADocumentThatIsNoSchema",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='doc.xml'/>")}, {"doc.xml", "<doc/>"}},
         k_Schema_src_include,
         "1.2"},
        {"ImportOfTheOwnNamespace",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:t'/>")}},
         k_Schema_src_import,
         "1.1"},
        {"ImportWithoutNamespaceIntoNoNamespace",
         {{"main.xsd", Schema("", "<xs:import schemaLocation='o.xsd'/>")}, {"o.xsd", Schema("", "")}},
         k_Schema_src_import,
         "1.2"},
        {"ImportedDocumentOfAnotherNamespace",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:p'", "")}},
         k_Schema_src_import,
         "3.1"},
        {"ImportedDocumentWithoutNamespace",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("", "")}},
         k_Schema_src_import,
         "3.1.empty"},
        {"ImportWithoutNamespaceOfANamespacedDocument",
         {{"main.xsd", Schema(t, "<xs:import schemaLocation='o.xsd'/>")},
          {"o.xsd", Schema("targetNamespace='urn:o'", "")}},
         k_Schema_src_import,
         "3.2"},
        {"ImportOfAnUnknownNamespaceWithoutLocation",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:nowhere'/>")}},
         k_Load_UnableToResolveSchemaLocation,
         ""},
        {"ImportOfTheXMLNamespaceWithoutLocation",
         {{"main.xsd", Schema(t, "<xs:import namespace='http://www.w3.org/XML/1998/namespace'/>")}},
         0,
         ""},
    };
}

// Joins the loading helpers of the fixture with the parameter interface, so each table row runs as
// a test with its own fixture object.
class CompositionCases : public SchemaComposition, public ::testing::WithParamInterface<CompositionCase>
{
};

TEST_P(CompositionCases, EndWithTheirRecord)
{
    const CompositionCase& c = GetParam();
    // The clause is compared even for rows that load, where both sides are empty.
    const auto [kind, clause] = Outcome(c.files);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(clause, c.clause);
}

// Cases() runs when the tests are registered, before a fixture exists, so the table must hold
// plain data. The rows' own names replace the running numbers in the test names, which lets one
// case be picked by a filter.
INSTANTIATE_TEST_SUITE_P(Documents, CompositionCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CompositionCase>& info)
                         { return info.param.name; });

// One global name defined by two documents of a composed schema: the record keeps the definition the
// loader met first (from the main document on, each document's imports, then redefines, then includes,
// in the order it names them) and its line names that one's document, on every run, however the
// documents lie in memory. A document read by an earlier load is met where the main document names it.
TEST_F(SchemaComposition, ADuplicateNamesTheDocumentMetFirst)
{
    const std::string t = "targetNamespace='urn:t'";
    const std::string b = "targetNamespace='urn:b'";
    const std::string e = "<xs:element name='e'/>";
    struct Case
    {
        const char* name;
        Files files;
        const char* loadedBefore; // read by a load of its own first, or null
        const char* named;        // the document the line names
    };
    // Both orders of the two imports are listed, so an answer that depended on the file names
    // would fail one of them. In the redefine case the include comes first in the text, yet c.xsd
    // is expected, because redefines are read before includes. In the last case c.xsd defines e
    // and includes b.xsd, and the including document counts as met first.
    const Case cases[] = {
        {"two imports",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>"
                                 "<xs:import namespace='urn:b' schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema(b, e)},
          {"c.xsd", Schema(b, e)}},
         nullptr,
         "b.xsd"},
        {"two imports the other way",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:b' schemaLocation='c.xsd'/>"
                                 "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>")},
          {"b.xsd", Schema(b, e)},
          {"c.xsd", Schema(b, e)}},
         nullptr,
         "c.xsd"},
        {"the second one read by an earlier load",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>"
                                 "<xs:import namespace='urn:b' schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema(b, e)},
          {"c.xsd", Schema(b, e)}},
         "c.xsd",
         "b.xsd"},
        {"two includes",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='b.xsd'/><xs:include schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema(t, e)},
          {"c.xsd", Schema(t, e)}},
         nullptr,
         "b.xsd"},
        {"a redefine is read before an include",
         {{"main.xsd",
           Schema(t, "<xs:include schemaLocation='b.xsd'/><xs:redefine schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema(t, e)},
          {"c.xsd", Schema(t, e)}},
         nullptr,
         "c.xsd"},
        {"a chameleon include",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='b.xsd'/><xs:include schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema("", e)},
          {"c.xsd", Schema(t, e)}},
         nullptr,
         "b.xsd"},
        {"the including document before the included one",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:b' schemaLocation='c.xsd'/>")},
          {"b.xsd", Schema(b, e)},
          {"c.xsd", Schema(b, "<xs:include schemaLocation='b.xsd'/>" + e)}},
         nullptr,
         "c.xsd"},
    };
    // Runs on across cases and rounds, 7 * 6 = 42 folders in all, so no round finds the files of
    // another one under its path.
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each round in a folder of its own, the heap left in another state by the rounds before.
        std::vector<std::unique_ptr<char[]>> ballast;
        for (int round = 0; round < 6; ++round)
        {
            const std::filesystem::path at = folder / ("d" + std::to_string(++index));
            if (c.loadedBefore)
            {
                // The folder is made here because LoadFiles has not run yet; it writes the same
                // text over this file later. No reset follows this load, so the validator still
                // knows the document when main.xsd names it.
                std::filesystem::create_directories(at);
                std::ofstream(at / c.loadedBefore, std::ios::binary) << c.files.at(c.loadedBefore);
                ASSERT_TRUE(LoadSchemaFile(at / c.loadedBefore, nullptr));
            }
            // Round 0 adds no blocks and round 5 adds 200, of 64 to 352 bytes.
            for (int k = 0; k < 40 * round; ++k)
                ballast.push_back(std::make_unique<char[]>(static_cast<size_t>(64 + 48 * (k % 7))));
            // Dropping the later half frees blocks again, so the loader's objects can land in
            // places that differ from round to round. Round 1 adds 40 and keeps 20; round 2 adds
            // 80 and keeps 50 of the 100.
            ballast.resize(ballast.size() / 2);
            QoXMLValidatorException failure;
            // The returned symbol is not needed, since this load must fail; the record tells the
            // rest. LoadFiles gets just the last part of the path because it puts the fixture's
            // folder in front.
            LoadFiles(c.files, failure, at.filename().string());
            ASSERT_EQ(failure.kind, k_Schema_sch_props_correct) << SchemaU8(failure.clause);
            facade.RecordException(failure, false);
            // The check goes on from the record to the rendered message, because the document's
            // path in that text is what tells the two definitions apart.
            QoXMLAppOutputMsgLineVector report;
            CollectValidatorMessageLines(&facade, report, CollectErrorLines);
            EXPECT_EQ(RenderMessageLinesAsText(report).ToUTF8String(),
                      "'e' is already declared in schema document '" + (at / c.named).string() + "'.")
                << "round " << round;
            // The expected text is the whole report, so exceptions and pending records of this
            // round must go before the next one. The reset then drops the documents already read.
            facade.ClearExceptions();
            facade.GetPendingRecords().clear();
            validator->Reset();
        }
    }
}

TEST_F(SchemaComposition, ChameleonCopiesOnePerNamespace)
{
    // The element's reference to C has no prefix, so in a copy it has to mean the C of the
    // namespace which that copy takes on.
    const std::string cham = Schema("", "<xs:element name='ce' type='C'/><xs:simpleType name='C'>"
                                        "<xs:restriction base='xs:int'/></xs:simpleType>");
    QoXMLValidatorException failure;
    // Included twice into urn:t, and by a document of urn:u that urn:t imports.
    const QoSymbol schema =
        LoadFiles({{"main.xsd", Schema("targetNamespace='urn:t'",
                                       "<xs:include schemaLocation='cham.xsd'/>"
                                       "<xs:include schemaLocation='cham.xsd'/>"
                                       "<xs:import namespace='urn:u' schemaLocation='u.xsd'/>")},
                   {"u.xsd", Schema("targetNamespace='urn:u'", "<xs:include schemaLocation='cham.xsd'/>")},
                   {"cham.xsd", cham}},
                  failure);
    ASSERT_TRUE(schema.GetPointer()) << failure.kind << " " << SchemaU8(failure.clause);
    QoXMLVal_SchemaImpl* main = AsSchema(schema);
    // The list keeps an entry for both includes, but the two must share one copy.
    ASSERT_EQ(main->includedDocuments.size(), 2u);
    EXPECT_EQ(main->includedDocuments[0].GetPointer(), main->includedDocuments[1].GetPointer());
    std::map<std::u16string, QoXMLVal_SchemaImpl*> copies;
    // A document that is no copy names itself as its copy source, so this passes over main.xsd,
    // u.xsd and the chameleon file as read. The map is keyed by namespace and would hide a second
    // copy for urn:t; the pointer comparison above covers that.
    for (QoXMLVal_SchemaImpl* d : main->GetComposedDocuments())
        if (d->GetFirstCopySource() != d)
            copies[d->GetTargetNamespace().c_str()] = d;
    ASSERT_EQ(copies.size(), 2u);
    for (const char16_t* ns : {u"urn:t", u"urn:u"})
    {
        // Each copy's unqualified reference reaches the copy's own type.
        QoXMLVal_SchemaImpl* copy = copies[ns];
        // Looking up a missing namespace in the map inserts a null, which is caught here before it
        // is used.
        ASSERT_NE(copy, nullptr);
        // The two copies must stem from one and the same source document.
        EXPECT_EQ(copy->GetFirstCopySource(), copies[u"urn:t"]->GetFirstCopySource());
        const auto* element = AsElementDeclaration(copy->Find(SymbolSpaceElements, u"ce"));
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(element->GetTargetNamespace().EqualsText(ns));
        const QoSymbol type = Reach(schema, u"C", ns, SymbolSpaceTypes);
        ASSERT_TRUE(type.GetPointer());
        // Asked by name through main.xsd, C leads to the component inside this copy and not to the
        // one in the other copy or in the source.
        EXPECT_EQ(static_cast<QoXMLVal_SchemaComponentImpl*>(type.GetPointer())->GetSchema(), copy);
    }
}

// Goes from the redefining document to the altered copy, to its untouched source, and to the group
// that now answers to the name G.
TEST_F(SchemaComposition, RedefinitionReplacesTheDefinitionInACopy)
{
    const std::string t = "targetNamespace='urn:t' xmlns:t='urn:t'";
    QoXMLValidatorException failure;
    const QoSymbol schema = LoadFiles(
        {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:group name='G'><xs:sequence>"
                                "<xs:group ref='t:G'/><xs:element name='c'/></xs:sequence></xs:group>"
                                "</xs:redefine>")},
         {"r.xsd", Schema(t, "<xs:group name='G'><xs:sequence><xs:element name='a'/></xs:sequence></xs:group>"
                             "<xs:complexType name='U'><xs:group ref='t:G'/></xs:complexType>")}},
        failure);
    ASSERT_TRUE(schema.GetPointer()) << failure.kind << " " << SchemaU8(failure.clause);
    QoXMLVal_SchemaImpl* main = AsSchema(schema);
    ASSERT_EQ(main->redefinedDocuments.size(), 1u);
    QoXMLVal_SchemaImpl* copy = AsSchema(main->redefinedDocuments[0]);
    ASSERT_NE(copy->GetFirstCopySource(), copy) << "the redefined document itself stays intact";
    // The mark of a redefined component belongs to the copy's group; the source must not carry it,
    // so that the document can still be used elsewhere without the redefinition.
    EXPECT_FALSE(IsRedefinedComponent(copy->GetFirstCopySource()->Find(SymbolSpaceModelGroups, u"G")));
    const QoSymbol& old = copy->Find(SymbolSpaceModelGroups, u"G");
    EXPECT_TRUE(IsRedefinedComponent(old));
    // The name reaches the new group, which holds the old one.
    const QoSymbol reached = Reach(schema, u"G", u"urn:t", SymbolSpaceModelGroups);
    ASSERT_TRUE(reached.GetPointer());
    // Two groups named G exist in the composed schema, in main.xsd and in the copy; the lookup
    // must settle on the one in main.xsd.
    EXPECT_EQ(reached.GetPointer(), main->Find(SymbolSpaceModelGroups, u"G").GetPointer());
    // The link to the old group gives the new group's reference to t:G something to mean other
    // than itself; an ordinary group that refers to itself is refused as circular.
    EXPECT_EQ(static_cast<QoXMLVal_RedefinableImpl*>(reached.GetPointer())->redefined.GetPointer(),
              old.GetPointer());
}

// Through the composed schema, a head's group holds the members of every document, each once, those
// below a member too; heads of one local name in two namespaces keep their members apart. Each case
// loads after a reset, with a head of the same name as the case before.
TEST_F(SchemaComposition, SubstitutionGroupsGatherAcrossDocuments)
{
    const std::string t = "targetNamespace='urn:t' xmlns:t='urn:t' xmlns:o='urn:o'";
    const std::string o = "targetNamespace='urn:o' xmlns:o='urn:o'";
    struct Group
    {
        const char16_t* head;
        const char16_t* ns;
        std::vector<std::string> members; // {namespace}name, sorted
    };
    // The name doubles as the subfolder for the files, so it must be a valid folder name and
    // differ between cases.
    struct GroupCase
    {
        const char* name;
        Files files;
        std::vector<Group> groups;
    };
    // In the first case m3 names m2 as its head and m2 names h, so h gathers m1, m2 and m3 while
    // m2 has just m3. The redefine case has one member in the redefined document and one in
    // main.xsd. The last case also asks for the group of x, which no element names as its head,
    // and expects no members.
    const std::vector<GroupCase> cases = {
        {"include",
         {{"main.xsd",
           Schema(t, "<xs:include schemaLocation='inc.xsd'/><xs:element name='h' type='xs:string'/>"
                     "<xs:element name='m1' substitutionGroup='t:h'/>")},
          {"inc.xsd", Schema(t, "<xs:element name='m2' substitutionGroup='t:h'/>"
                                "<xs:element name='m3' substitutionGroup='t:m2'/>")}},
         {{u"h", u"urn:t", {"{urn:t}m1", "{urn:t}m2", "{urn:t}m3"}}, {u"m2", u"urn:t", {"{urn:t}m3"}}}},
        {"import",
         {{"main.xsd",
           Schema(
               t,
               "<xs:import namespace='urn:o' schemaLocation='o.xsd'/><xs:element name='h' type='xs:string'/>"
               "<xs:element name='a' type='xs:string' substitutionGroup='t:h'/>"
               "<xs:element name='b' type='o:T' substitutionGroup='o:h'/>"
               "<xs:element name='c' type='xs:string' substitutionGroup='t:h'/>")},
          {"o.xsd",
           Schema(o + " xmlns:xs='http://www.w3.org/2001/XMLSchema'",
                  "<xs:simpleType name='T'><xs:restriction base='xs:string'/></xs:simpleType>"
                  "<xs:element name='h' type='o:T'/><xs:element name='c' substitutionGroup='o:h'/>")}},
         {{u"h", u"urn:t", {"{urn:t}a", "{urn:t}c"}}, {u"h", u"urn:o", {"{urn:o}c", "{urn:t}b"}}}},
        {"redefine",
         {{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:simpleType name='T'>"
                                 "<xs:restriction base='t:T'/></xs:simpleType></xs:redefine>"
                                 "<xs:element name='m2' type='t:T' substitutionGroup='t:h'/>")},
          {"r.xsd", Schema(t, "<xs:simpleType name='T'><xs:restriction base='xs:string'/></xs:simpleType>"
                              "<xs:element name='h' type='t:T'/>"
                              "<xs:element name='m1' type='t:T' substitutionGroup='t:h'/>")}},
         {{u"h", u"urn:t", {"{urn:t}m1", "{urn:t}m2"}}}},
        {"alone",
         {{"main.xsd", Schema(t, "<xs:element name='h'/><xs:element name='x' substitutionGroup='t:h'/>")}},
         {{u"h", u"urn:t", {"{urn:t}x"}}, {u"x", u"urn:t", {}}}},
    };
    for (const GroupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadFiles(c.files, failure, c.name);
        ASSERT_TRUE(schema.GetPointer()) << failure.kind << " " << SchemaU8(failure.clause);
        // Asked as a validation asks, through the composed schema.
        validator->SetGrammar(schema);
        for (const Group& g : c.groups)
        {
            SCOPED_TRACE(SchemaU8(g.head));
            const auto* head = AsElementDeclaration(Reach(schema, g.head, g.ns, SymbolSpaceElements));
            ASSERT_NE(head, nullptr);
            std::vector<std::string> members;
            // Nothing but a set is read, so an element without members may answer with an empty
            // symbol or another value, and the list stays empty.
            const QoSymbol group = head->GetSubstitutionGroup(false);
            if (group.GetPointer() && group.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
                for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(group.GetPointer()))
                    if (const auto* d = AsElementDeclaration(m))
                        members.push_back("{" + SchemaU8(d->GetTargetNamespace().c_str()) + "}" +
                                          SchemaU8(d->name.c_str()));
            // The order within the set is not part of the check, so the names are sorted as the
            // expected ones are. A vector is used because a member listed twice would still show.
            std::sort(members.begin(), members.end());
            EXPECT_EQ(members, g.members);
        }
        // The member of the other namespace's head has that namespace's type.
        if (std::string(c.name) == "import")
        {
            const auto* b = AsElementDeclaration(Reach(schema, u"b", u"urn:t", SymbolSpaceElements));
            ASSERT_NE(b, nullptr);
            const auto* type = static_cast<QoXMLVal_SchemaComponentImpl*>(b->typeDefinition.GetPointer());
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(SchemaU8(type->GetComponentName().c_str()) + " " +
                          SchemaU8(type->GetTargetNamespace().c_str()),
                      "T urn:o");
        }
        // The grammar is taken off before the reset, so the next case starts without this one's
        // schema.
        validator->SetGrammar(QoSymbol());
        validator->Reset();
    }
}

// A redefinition whose references fail leaves the validator ready for the next schema.
TEST_F(SchemaComposition, FailedRedefinitionLeavesNothingBehind)
{
    const std::string t = "targetNamespace='urn:t' xmlns:t='urn:t'";
    QoXMLValidatorException failure;
    // The new group A refers to its old self and also to an attribute that does not exist, so the
    // load breaks off with a redefinition under way.
    EXPECT_FALSE(
        LoadFiles({{"main.xsd", Schema(t, "<xs:redefine schemaLocation='r.xsd'><xs:attributeGroup name='A'>"
                                          "<xs:attributeGroup ref='t:A'/><xs:attribute ref='t:missing'/>"
                                          "</xs:attributeGroup></xs:redefine>")},
                   {"r.xsd", Schema(t, "<xs:attributeGroup name='A'><xs:attribute name='x'/>"
                                       "</xs:attributeGroup>")}},
                  failure, "failing")
            .GetPointer());
    EXPECT_EQ(failure.kind, k_Schema_src_resolve);
    validator->Reset();
    // Uses the name A again, this time outside a redefine and with a reference to B, so something
    // kept from the interrupted redefinition of A could get in its way. The same record is passed
    // in, as LoadFiles clears it.
    const QoSymbol next =
        LoadFiles({{"main.xsd", Schema(t, "<xs:attributeGroup name='A'><xs:attributeGroup "
                                          "ref='t:B'/></xs:attributeGroup><xs:attributeGroup "
                                          "name='B'><xs:attribute name='y'/></xs:attributeGroup>")}},
                  failure, "next");
    EXPECT_TRUE(next.GetPointer()) << failure.kind << " " << SchemaU8(failure.clause);
}

// The XML namespace's declarations are there without a network: an import of that namespace whose
// location does not load (a web address offline, a missing file) reads the program's own document,
// so xml:lang and the xml:specialAttrs group resolve; unless another document of the load holds the
// namespace, in whichever order the imports come (a second document of it would define its names
// twice). An import that names no location stays as it was: the names stay unresolved.
TEST_F(SchemaComposition, TheXMLNamespaceFallsBackOnTheProgramsOwnDocument)
{
    const char16_t* const xmlNamespace = u"http://www.w3.org/XML/1998/namespace";
    // These two references make the load depend on the namespace: without a document for it they
    // do not resolve, and the load fails.
    const std::string uses = "<xs:complexType name='T'><xs:attribute ref='xml:lang'/></xs:complexType>"
                             "<xs:attributeGroup name='G'><xs:attributeGroup ref='xml:specialAttrs'/>"
                             "</xs:attributeGroup>";
    const std::string t = "targetNamespace='urn:t' xmlns:xml='http://www.w3.org/XML/1998/namespace'";
    const std::string import = "<xs:import namespace='http://www.w3.org/XML/1998/namespace'";
    // A loopback address where no server is expected to answer, so the failure needs no network.
    const std::string web = import + " schemaLocation='http://127.0.0.1:9/xml.xsd'/>";
    const std::string local = import + " schemaLocation='xml.xsd'/>";
    // A local document of the namespace of its own, with one name the program's lacks.
    const std::string xmlDocument =
        Schema("targetNamespace='http://www.w3.org/XML/1998/namespace'",
               "<xs:attribute name='lang' type='xs:language'/><xs:attribute name='own'/>"
               "<xs:attributeGroup name='specialAttrs'><xs:attribute ref='xml:lang'/></xs:attributeGroup>");
    // Brings in a second document that imports the XML namespace too, to try both orders of a
    // location that loads and one that does not.
    const std::string other = "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>";
    // The last two rows hold the same two imports, once with the web address in main.xsd and the
    // local file in o.xsd, once the other way round. Both expect the local document, so the
    // program's own must give way whichever import is met first.
    const struct
    {
        const char* name;
        Files files;
        bool ownDocument; // the program's document answers, else the local one
    } cases[] = {
        {"a web address that does not load", {{"main.xsd", Schema(t, web + uses)}}, true},
        {"a missing file",
         {{"main.xsd", Schema(t, import + " schemaLocation='nowhere/xml.xsd'/>" + uses)}},
         true},
        {"a web address, then a local copy in another document",
         {{"main.xsd", Schema(t, web + other + uses)},
          {"o.xsd", Schema("targetNamespace='urn:o'", local)},
          {"xml.xsd", xmlDocument}},
         false},
        {"a local copy, then a web address in another document",
         {{"main.xsd", Schema(t, local + other + uses)},
          {"o.xsd", Schema("targetNamespace='urn:o'", web)},
          {"xml.xsd", xmlDocument}},
         false},
    };
    // Shared with the refused loads further down, so that these do not find files of an earlier
    // case in their folder.
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadFiles(c.files, failure, "x" + std::to_string(++index));
        ASSERT_TRUE(schema.GetPointer())
            << failure.kind << " " << SchemaU8(failure.clause) << " " << SchemaU8(failure.value.c_str());
        // lang and specialAttrs stand in both documents and must be found whichever one answers.
        EXPECT_TRUE(Reach(schema, u"lang", xmlNamespace, SymbolSpaceAttributes).GetPointer());
        EXPECT_TRUE(Reach(schema, u"specialAttrs", xmlNamespace, SymbolSpaceAttributeGroups).GetPointer());
        // own stands in the local document and space in the program's, so the two checks tell
        // which one answered and that the other is absent.
        EXPECT_EQ(Reach(schema, u"own", xmlNamespace, SymbolSpaceAttributes).GetPointer() != nullptr,
                  !c.ownDocument);
        // The program's document has xml:space; the local one has not.
        EXPECT_EQ(Reach(schema, u"space", xmlNamespace, SymbolSpaceAttributes).GetPointer() != nullptr,
                  c.ownDocument);
        // Without this the next case could be answered by the XML namespace document that this one
        // loaded.
        validator->Reset();
    }
    // No location: the names stay unresolved; another namespace whose location does not load stays an
    // error.
    const std::pair<std::string, int32_t> refused[] = {
        {Schema(t, import + "/>" + uses), k_Schema_src_resolve},
        {Schema("targetNamespace='urn:t'", "<xs:import namespace='urn:o' schemaLocation='nowhere/o.xsd'/>"),
         k_Load_UnableToResolveSchemaLocation},
    };
    // The kind tells which stage fails: the import without a location passes and the references
    // that need it do not resolve, while a location that leads nowhere fails the import itself.
    for (const auto& [text, kind] : refused)
    {
        QoXMLValidatorException failure;
        EXPECT_FALSE(LoadFiles({{"main.xsd", text}}, failure, "x" + std::to_string(++index)).GetPointer());
        EXPECT_EQ(failure.kind, kind) << text;
        validator->Reset();
    }
}

// The schema for schemas imports the XML namespace's document too; both outlive every reset, so
// that the schemas loaded after one still find the built-in types.
TEST_F(SchemaComposition, TheBuiltInsOutliveAReset)
{
    // Asked before the first load, so the list would show the schema for schemas if that were
    // counted.
    EXPECT_TRUE(validator->GetLoadedSchemas().empty()) << "the built-ins are not loaded schemas";
    const std::string body = "<xs:element name='e' type='xs:string'/>";
    // The first round shows that xs:string resolves at all; the second loads the same text after a
    // reset and would fail on it if the reset had dropped the built-in types.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadFiles({{"main.xsd", Schema("targetNamespace='urn:t'", body)}}, failure,
                                          "r" + std::to_string(round));
        ASSERT_TRUE(schema.GetPointer()) << failure.kind << " " << SchemaU8(failure.value.c_str());
        validator->Reset();
    }
}

// Circles of references end, every document read once; and a location that leads nowhere ends at
// once with its record.
TEST_F(SchemaComposition, HostileReferencesEndWithTheirRecord)
{
    const std::string t = "targetNamespace='urn:t'";
    struct Hostile
    {
        const char* name;
        Files files;
        // 0 means that the load succeeds, a value above 0 is the exact kind expected, and -1
        // accepts either of two kinds.
        int32_t kind;
    };
    Files ring;
    const int ringLength = 1000;
    // Document 0 is main.xsd and includes r1.xsd; document 999 is r999.xsd and includes main.xsd
    // again. Each defines an element e with its own number, so the ring itself holds no duplicate
    // name.
    for (int i = 0; i < ringLength; ++i)
    {
        const std::string next = i + 1 == ringLength ? "main.xsd" : "r" + std::to_string(i + 1) + ".xsd";
        ring[i == 0 ? "main.xsd" : "r" + std::to_string(i) + ".xsd"] = Schema(
            t, "<xs:include schemaLocation='" + next + "'/><xs:element name='e" + std::to_string(i) + "'/>");
    }
    // The redefines have no children, so they replace nothing and the case is about the circle
    // alone.
    Files redefineRing = {
        {"main.xsd", Schema(t, "<xs:redefine schemaLocation='b.xsd'/><xs:element name='a'/>")},
        {"b.xsd", Schema(t, "<xs:redefine schemaLocation='main.xsd'/><xs:element name='b'/>")}};
    // The A-B-A import closes a circle across two namespaces; the self include is the shortest
    // circle, a document that names itself.
    const std::vector<Hostile> cases = {
        {"A-B-A include",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='b.xsd'/><xs:element name='a'/>")},
          {"b.xsd", Schema(t, "<xs:include schemaLocation='main.xsd'/><xs:element name='b'/>")}},
         0},
        {"A-B-A import",
         {{"main.xsd", Schema(t, "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>")},
          {"b.xsd",
           Schema("targetNamespace='urn:b'", "<xs:import namespace='urn:t' schemaLocation='main.xsd'/>")}},
         0},
        {"A-B-A redefine", redefineRing, 0},
        {"self include",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='main.xsd'/><xs:element name='a'/>")}},
         0},
        {"ring of includes", ring, 0},
        {"unreachable include",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='nowhere/none.xsd'/>")}},
         k_Load_UnableToResolveSchemaLocation},
        {"unreachable import",
         {{"main.xsd",
           Schema(t, "<xs:import namespace='urn:o' schemaLocation='http://127.0.0.1:9/none.xsd'/>")}},
         k_Load_UnableToResolveSchemaLocation},
        {"include naming a DTD",
         {{"main.xsd", Schema(t, "<xs:include schemaLocation='grammar.dtd'/>")},
          {"grammar.dtd", "<!ELEMENT doc (#PCDATA)>\n"}},
         -1},
    };
    int index = 0;
    for (const Hostile& h : cases)
    {
        SCOPED_TRACE(h.name);
        QoXMLValidatorException failure;
        const QoSymbol schema = LoadFiles(h.files, failure, "h" + std::to_string(++index));
        if (h.kind >= 0)
        {
            // An expectation and not an assertion, so one failing case does not keep the later
            // ones from running.
            EXPECT_EQ(failure.kind, h.kind) << SchemaU8(failure.clause);
        }
        else
        {
            // A DTD is no schema document: the include fails, whichever of the two records says so.
            EXPECT_TRUE(failure.kind == k_Schema_src_include ||
                        failure.kind == k_Load_UnableToResolveSchemaLocation)
                << failure.kind;
        }
        // An empty schema is passed over here because the checks before have already reported it.
        if (h.kind == 0 && schema.GetPointer() && std::string(h.name) == "ring of includes")
        {
            // Every document of the ring is one of the composed schema's, read once.
            EXPECT_EQ(AsSchema(schema)->GetComposedDocuments().size(), size_t(ringLength));
            // e999 stands in the document that is 999 includes away from main.xsd, so the lookup
            // must cover the whole ring.
            EXPECT_TRUE(Reach(schema, u"e999", u"urn:t", SymbolSpaceElements).GetPointer());
        }
        validator->Reset();
    }
}
} // namespace
