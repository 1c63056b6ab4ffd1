/*
 * Runs identity constraints end to end: a test builds a schema body and an instance as text, loads
 * both, validates, and compares the resulting error kind, clause and node with those expected. The
 * small string builders supply the shared schema and the root element, so that a case states
 * little more than its constraint and its children. The fixture keeps the schema and document of
 * the last run, which lets a test look at the document's records or validate a second time. Other
 * tests go below validation, to the loaded definitions, the name test of XPath expressions and the
 * hash table of key sequences. The validator is reset between the cases of a table, as they share
 * one fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintTable.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// unique, key and keyref: their definitions as a schema reads them, and their evaluation over
// instances of the namespace urn:t (each case a schema body, an instance and the record expected).
namespace identityconstraints
{
// The outcome of a load or a validation in a form that compares easily. Kind 0 with empty strings
// means success, and kind -1 with clause "instance" means the instance itself could not be loaded.
// A schema that fails to load has its clause prefixed with "schema ", so it cannot pass for a
// failure of the instance under the same clause number.
struct Verdict
{
    int32_t kind = 0;
    std::string clause;
    std::string node;
    int64_t at = -1; // the node's source offset
};

// Run loads the schema and the instance and then calls Validate, which reads both from the
// members. A test may also fill the members itself and call Validate alone.
class IdentityConstraints : public SchemaFixture
{
protected:
    // Stops at the first stage that fails: a null schema symbol gives the schema's own failure, a
    // null document gives -1, and validation is reached when both loaded. In the first two cases
    // the offset stays -1.
    Verdict Run(const std::string& body, const std::string& instance)
    {
        QoXMLValidatorException failure;
        schema = LoadSchema(body, &failure, "elementFormDefault='qualified'");
        if (!schema.GetPointer())
            return {failure.kind, "schema " + SchemaU8(failure.clause),
                    failure.node ? SchemaU8(failure.node->GetName()) : ""};
        // Each run writes a file of a new name, so the instances of one test do not overwrite each
        // other.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before the next line loads it.
        std::ofstream(folder / name, std::ios::binary) << instance;
        document = Load(folder / name);
        if (!document)
            return {-1, "instance", ""};
        return Validate();
    }

    // Turns the exception that reports an invalid instance into a Verdict; no exception leaves the
    // default one, which means valid. It takes the schema and document as they stand, so it can be
    // called again without loading anything.
    Verdict Validate()
    {
        Verdict out;
        validator->SetGrammar(schema);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            out.kind = e.kind;
            out.clause = SchemaU8(e.clause);
            // An exception may come without a node; the name is then empty and the offset -1.
            out.node = e.node ? SchemaU8(e.node->GetName()) : "";
            out.at = e.node ? e.node->GetSourceStart() : -1;
        }
        // The exception has been caught above, so this cleanup runs for valid and invalid
        // instances alike: the pending records are emptied and the validator lets go of the
        // grammar. That is why the grammar is set anew on each call.
        facade.GetPendingRecords().clear();
        validator->SetGrammar(QoSymbol());
        return out;
    }

    // Kept after Run returns, so that a test can call Validate again or read the records of the
    // document's elements.
    QoSymbol schema;
    QoXMLData* document = nullptr;
};

// One row of a table test. The instance is the markup inside r, without the root element, and kind
// 0 states that the row must succeed. Rows that expect a schema to be refused write the clause
// with the prefix "schema " and leave the instance empty.
struct Case
{
    const char* rule;
    std::string schema;
    const char* instance;
    int32_t kind;
    const char* clause;
    const char* node;
};

// Makes urn:t the default namespace, so the unprefixed elements of a case belong to it while its
// unprefixed attributes are in no namespace. That is why the XPaths of the schemas say t:item but
// @id.
std::string Instance(const std::string& body)
{
    return "<r xmlns='urn:t' xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>" + body +
           "</r>";
}

// r holds items (attribute id of type T, optional child v of type T) and refs (attribute to).
std::string ItemSchema(const std::string& constraints, const std::string& idType = "xs:string",
                       const std::string& vType = "xs:string", const std::string& itemExtra = "")
{
    // The constraints come after the complex type, where the schema grammar wants them inside an
    // element, and so r is their scope and their selectors start from r. The id and to attributes
    // share one type, which keeps a key and its keyref comparable. Up to two v are allowed so that
    // a field on t:v can select more than one node, and d is there to supply a value that the
    // instance does not write.
    return "<xs:element name='r'><xs:complexType><xs:sequence>"
           "<xs:element name='item' minOccurs='0' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
           "<xs:element name='v' type='" +
           vType + "' minOccurs='0' maxOccurs='2'/>" + itemExtra +
           "</xs:sequence><xs:attribute name='id' type='" + idType +
           "'/><xs:attribute name='d' type='xs:string' default='dflt'/></xs:complexType></xs:element>"
           "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
           "<xs:attribute name='to' type='" +
           idType + "'/></xs:complexType></xs:element>"
           "</xs:sequence></xs:complexType>" +
           constraints + "</xs:element>";
}

// With @id missing, an item is an error under this key but is passed over by the unique below,
// which has the same selector and field.
const std::string keyOnId = "<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='@id'/></xs:key>";
const std::string uniqueOnId =
    "<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='@id'/></xs:unique>";
// Refers to k, so it needs keyOnId in the same schema; alone its refer would name nothing and the
// schema would be refused.
const std::string keyrefTo =
    "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/></xs:keyref>";

// Checks that mistakes in a definition are found while the schema loads, each reported at the
// element that holds it: the keyref for a wrong refer or field count, the selector or field for a
// wrong XPath.
TEST_F(IdentityConstraints, SchemasReadSelectorsFieldsAndRefers)
{
    const std::string validKey = ItemSchema(keyOnId + keyrefTo);
    // The c_str() calls are on temporaries, which is sound because the schema member is a
    // std::string: it copies the text before the temporary dies. Clause 1 covers a refer that
    // finds no key or unique, which includes one that finds a keyref; clause 2 covers a keyref
    // whose field count differs from its key's, here two against one.
    const Case cases[] = {
        {"key and keyref", validKey, "", 0, "", ""},
        {"refer names nothing",
         ItemSchema(keyOnId + "<xs:keyref name='kr' refer='t:none'><xs:selector xpath='t:ref'/>"
                              "<xs:field xpath='@to'/></xs:keyref>")
             .c_str(),
         "", k_Schema_c_props_correct, "schema 1", "xs:keyref"},
        {"refer names a keyref",
         ItemSchema(keyOnId + keyrefTo +
                    "<xs:keyref name='kr2' refer='t:kr'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/>"
                    "</xs:keyref>")
             .c_str(),
         "", k_Schema_c_props_correct, "schema 1", "xs:keyref"},
        {"field counts differ",
         ItemSchema(keyOnId + "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='t:ref'/>"
                              "<xs:field xpath='@to'/><xs:field xpath='@to'/></xs:keyref>")
             .c_str(),
         "", k_Schema_c_props_correct, "schema 2", "xs:keyref"},
        {"bad selector",
         ItemSchema("<xs:key name='k'><xs:selector xpath='t:item/@id'/><xs:field xpath='@id'/></xs:key>"),
         "", k_Schema_c_selector_xpath, "schema 2.1", "xs:selector"},
        {"bad field",
         ItemSchema("<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='@id/x'/></xs:key>"),
         "", k_Schema_c_fields_xpaths, "schema 2.1", "xs:field"},
        {"undeclared prefix in a field",
         ItemSchema("<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='p:v'/></xs:key>"),
         "", k_Schema_c_fields_xpaths, "schema 2.1", "xs:field"},
        {"two definitions of one name",
         ItemSchema(keyOnId + "<xs:unique name='k'><xs:selector xpath='t:item'/><xs:field xpath='@id'/>"
                              "</xs:unique>")
             .c_str(),
         "", k_Schema_sch_props_correct, "schema 2", "xs:unique"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidatorException failure;
        const QoSymbol s = LoadSchema(c.schema, &failure, "elementFormDefault='qualified'");
        Verdict v;
        if (!s.GetPointer())
            v = {failure.kind, "schema " + SchemaU8(failure.clause),
                 failure.node ? SchemaU8(failure.node->GetName()) : ""};
        EXPECT_EQ(v.kind, c.kind) << c.rule << ": " << v.clause;
        // For a row of kind 0 the verdict stays at its defaults, hence the comparison with empty
        // strings.
        EXPECT_EQ(v.clause, c.kind ? c.clause : "") << c.rule;
        EXPECT_EQ(v.node, c.kind ? c.node : "") << c.rule;
        validator->Reset();
    }
}

// The selector and field grammar of XML Schema 1.0: each text goes into a key on r's items (as its
// selector, or as its field beside the selector "t:item"); a text outside the grammar fails the load
// at its own element.
TEST_F(IdentityConstraints, SelectorsAndFieldsTakeTheRecommendationsGrammar)
{
    struct XPathCase
    {
        bool isSelector;
        const char* xpath;
        bool accepted;
    };
    // White space may stand between tokens but not within one: ". //t:item" passes, while "./
    // /t:item" splits the "//" and fails. The "//" may follow a leading "." and nothing else, so
    // "t:item//t:v" fails. A step on the attribute axis is refused in a selector and, in a field,
    // must be the last of its path, so "attribute::id/t:v" fails. Of the axes, child and attribute
    // may be spelt out; self and descendant may not.
    const XPathCase cases[] = {
        {true, "t:item", true},
        {true, "child::t:item", true},
        {true, "child :: t:item", true},
        {true, "child::*", true},
        {true, "child::t:*", true},
        {true, ".//t:item", true},
        {true, ". //t:item", true},
        {true, " . // child::t:item | t:ref ", true},
        {true, "./child::t:item", true},
        {true, "child::", false},
        {true, "child::.", false},
        {true, "attribute::id", false},
        {true, "@id", false},
        {true, "./ /t:item", false},
        {true, "t:item//t:v", false},
        {true, "self::t:item", false},
        {true, "descendant::t:item", false},
        {true, "t:item[1]", false},
        {false, "@id", true},
        {false, "attribute::id", true},
        {false, "attribute :: id", true},
        {false, "attribute::*", true},
        {false, "child::t:v", true},
        {false, ". // t:v", true},
        {false, "./attribute::id | child::t:v", true},
        {false, "attribute::", false},
        {false, "attribute::id/t:v", false},
        {false, "@attribute::id", false},
        {false, "child::@id", false},
        {false, "attribute::q:id", false},
        {false, "self::node()", false},
        {false, "descendant-or-self::t:v", false},
    };
    for (const XPathCase& c : cases)
    {
        // The text under test takes one place and a known good text the other, so a refusal can
        // come from the tested one alone. The row {false, "attribute::id"}, for example, becomes
        // selector "t:item" with field "attribute::id".
        const std::string selector = c.isSelector ? c.xpath : "t:item";
        const std::string field = c.isSelector ? "@id" : c.xpath;
        const std::string body = ItemSchema("<xs:unique name='u'><xs:selector xpath='" + selector +
                                            "'/><xs:field xpath='" + field + "'/></xs:unique>");
        QoXMLValidatorException failure;
        const QoSymbol s = LoadSchema(body, &failure, "elementFormDefault='qualified'");
        SCOPED_TRACE(std::string(c.isSelector ? "selector '" : "field '") + c.xpath + "'");
        EXPECT_EQ(s.GetPointer() != nullptr, c.accepted) << failure.kind << " " << SchemaU8(failure.clause);
        // If a text that should fail was accepted, the line above has reported it, and there is no
        // failure to compare.
        if (!c.accepted && !s.GetPointer())
        {
            EXPECT_EQ(failure.kind, c.isSelector ? k_Schema_c_selector_xpath : k_Schema_c_fields_xpaths);
            // Read straight from the exception, so the clause has no "schema " prefix here, unlike
            // in a Verdict.
            EXPECT_EQ(SchemaU8(failure.clause), "2.1");
            EXPECT_EQ(failure.node ? SchemaU8(failure.node->GetName()) : "",
                      c.isSelector ? "xs:selector" : "xs:field");
        }
        validator->Reset();
    }
}

// A document without a target namespace, included into urn:t, names its own key without a prefix.
TEST_F(IdentityConstraints, AChameleonsReferFindsItsKeyInTheIncludersNamespace)
{
    // The selectors are "*" because an unprefixed name in an XPath means no namespace: "item"
    // would miss the items once the include has put them in urn:t. The refer 'ck' is a plain
    // reference to a component, and that one has to follow the definition into the includer's
    // namespace.
    std::ofstream(folder / "chameleon.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' elementFormDefault='qualified'>"
           "<xs:element name='c'><xs:complexType><xs:sequence>"
           "<xs:element name='item' maxOccurs='unbounded'><xs:complexType><xs:attribute name='id'/>"
           "<xs:attribute name='to'/></xs:complexType></xs:element></xs:sequence></xs:complexType>"
           "<xs:key name='ck'><xs:selector xpath='*'/><xs:field xpath='@id'/></xs:key>"
           "<xs:keyref name='ckr' refer='ck'><xs:selector xpath='*'/><xs:field xpath='@to'/></xs:keyref>"
           "</xs:element></xs:schema>";
    QoXMLValidatorException failure;
    schema = LoadSchema("<xs:include schemaLocation='chameleon.xsd'/>", &failure);
    ASSERT_TRUE(schema.GetPointer()) << failure.kind << " " << SchemaU8(failure.clause);
    // The copied declaration keeps its constraints in the includer's namespace.
    for (const auto& [to, clause] : {std::pair<std::string, std::string>{"a", ""},
                                     std::pair<std::string, std::string>{"b", "4.3-key-sequence-not-found"}})
    {
        // The one item carries both the key and the reference: with to='a' it refers to its own
        // id, and with to='b' to a value that no item holds.
        const std::string name = "c-" + to + ".xml";
        std::ofstream(folder / name, std::ios::binary) << "<c xmlns='urn:t'><item id='a' to='" + to + "'/></c>";
        // Run is not used here, as the schema is loaded once for both instances and the root is c,
        // not the r that Instance writes.
        document = Load(folder / name);
        ASSERT_TRUE(document);
        EXPECT_EQ(Validate().clause, clause) << to;
    }
}

TEST_F(IdentityConstraints, DefinitionsKnowTheirCategoryReferAndSameness)
{
    // u2 deliberately puts a field before its selector and has a second selector, to see which of
    // the two the definition keeps.
    const QoSymbol s = LoadSchema(
        ItemSchema(keyOnId + keyrefTo +
                   "<xs:unique name='u1'><xs:selector xpath='t:item'/><xs:field xpath='@id'/></xs:unique>"
                   "<xs:unique name='u2'><xs:selector xpath='t:item'/><xs:field xpath='@d'/>"
                   "<xs:field xpath='@id'/><xs:selector xpath='t:ref'/></xs:unique>"),
        nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(s.GetPointer());
    auto* g = static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer());
    const QoSymbol r = g->Find(SymbolSpaceElements, u"r");
    QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(r);
    ASSERT_TRUE(d);
    // The list follows the order of the schema text: k, kr, u1, u2. The indexes below depend on
    // that.
    ASSERT_EQ(d->identityConstraintList.size(), 4u);
    EXPECT_EQ(GetIdentityConstraints(r).GetCount(), 4u);
    const QoSymbol& k = d->identityConstraintList[0];
    const QoSymbol& kr = d->identityConstraintList[1];
    const QoSymbol& u1 = d->identityConstraintList[2];
    const QoSymbol& u2 = d->identityConstraintList[3];
    // The category is 0x40 for a key, 0x80 for a keyref and 0x100 for a unique; a null symbol
    // gives 0 instead of failing.
    EXPECT_EQ(GetIdentityConstraintCategory(k), 0x40);
    EXPECT_EQ(GetIdentityConstraintCategory(kr), 0x80);
    EXPECT_EQ(GetIdentityConstraintCategory(u1), 0x100);
    EXPECT_EQ(GetIdentityConstraintCategory(QoSymbol()), 0);
    // Pointers are compared to show that the refer resolves to the very definition in the list and
    // not to an equal copy. A definition that is no keyref gives a null symbol.
    EXPECT_EQ(GetIdentityConstraintReferencedKey(kr).GetPointer(), k.GetPointer());
    EXPECT_FALSE(GetIdentityConstraintReferencedKey(k).GetPointer());
    // The second selector replaces the first.
    const auto* selector = static_cast<QoXMLVal_selectorImpl*>(AsIdentityConstraint(u2)->GetSelector().GetPointer());
    EXPECT_EQ(SchemaU8(selector->GetXPathText().c_str()), "t:ref");
    // u1's one field is among u2's, but the selectors differ; against k the category does.
    EXPECT_FALSE(AsIdentityConstraint(u1)->IsSame(u2));
    EXPECT_FALSE(AsIdentityConstraint(u1)->IsSame(k));
    EXPECT_TRUE(AsIdentityConstraint(u1)->IsSame(u1));
}

// IsSame has a direction. Both definitions select t:item, and a's fields {@id} are a subset of b's
// {@d, @id}, so a is the same as b. The other way round, @d is not among a's fields and the answer
// is false, so swapping the operands changes the result.
TEST_F(IdentityConstraints, SubsetFieldsMakeTheSameDefinitionOneWayOnly)
{
    const QoSymbol s = LoadSchema(
        ItemSchema("<xs:unique name='a'><xs:selector xpath='t:item'/><xs:field xpath='@id'/></xs:unique>"
                   "<xs:unique name='b'><xs:selector xpath='t:item'/><xs:field xpath='@d'/>"
                   "<xs:field xpath='@id'/></xs:unique>"),
        nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(s.GetPointer());
    QoXMLVal_ElementDeclarationImpl* d =
        AsElementDeclaration(static_cast<QoXMLVal_SchemaImpl*>(s.GetPointer())->Find(SymbolSpaceElements, u"r"));
    ASSERT_TRUE(d);
    const QoSymbol& a = d->identityConstraintList[0];
    const QoSymbol& b = d->identityConstraintList[1];
    EXPECT_TRUE(AsIdentityConstraint(a)->IsSame(b));
    EXPECT_FALSE(AsIdentityConstraint(b)->IsSame(a));
}

// A restriction may keep an element's constraints under other names (names are unique in a
// namespace), but may not bring in one the base does not have.
TEST_F(IdentityConstraints, RestrictionsKeepTheBasesConstraints)
{
    // Builds a base type whose element e has the unique u1 on "." and "@a", and a restriction of
    // it that declares e again with the constraint passed in. An empty argument leaves the
    // restricted e without a constraint.
    auto schemaWith = [](const std::string& derivedConstraint)
    {
        return "<xs:complexType name='et'><xs:attribute name='a'/></xs:complexType>"
               "<xs:complexType name='base'><xs:sequence><xs:element name='e' type='t:et' minOccurs='0'>"
               "<xs:unique name='u1'><xs:selector xpath='.'/><xs:field xpath='@a'/></xs:unique>"
               "</xs:element></xs:sequence></xs:complexType>"
               "<xs:complexType name='derived'><xs:complexContent><xs:restriction base='t:base'><xs:sequence>"
               "<xs:element name='e' type='t:et' minOccurs='0'>" +
               derivedConstraint +
               "</xs:element></xs:sequence></xs:restriction></xs:complexContent></xs:complexType>";
    };
    QoXMLValidatorException failure;
    // u2 has the selector and field of u1 under another name, so the comparison of constraints
    // must not look at names.
    EXPECT_TRUE(LoadSchema(schemaWith("<xs:unique name='u2'><xs:selector xpath='.'/><xs:field xpath='@a'/>"
                                      "</xs:unique>"),
                           &failure, "elementFormDefault='qualified'")
                    .GetPointer())
        << failure.kind << " " << SchemaU8(failure.clause);
    validator->Reset();
    EXPECT_TRUE(LoadSchema(schemaWith(""), &failure, "elementFormDefault='qualified'").GetPointer())
        << "dropping a constraint narrows the element";
    validator->Reset();
    // The failure is emptied first, so that the kind checked at the end can come from the next
    // load alone.
    failure = QoXMLValidatorException();
    // The selector "t:x" in place of "." makes this a constraint that the base element lacks.
    EXPECT_FALSE(LoadSchema(schemaWith("<xs:unique name='u2'><xs:selector xpath='t:x'/><xs:field xpath='@a'/>"
                                       "</xs:unique>"),
                            &failure, "elementFormDefault='qualified'")
                     .GetPointer());
    // The test requires that some error is recorded but does not pin which one.
    EXPECT_NE(failure.kind, 0);
}

// Checks the clause and also the node it is reported at. A repeated or incomplete key sequence is
// reported at the element the selector chose, a keyref without a match at the referring element,
// and an unsuitable field at the element it selected: the second v, the complex w or the nillable
// n.
TEST_F(IdentityConstraints, InstancesGiveTheirClauseAtTheirNode)
{
    const std::string key = ItemSchema(keyOnId);
    const std::string unique = ItemSchema(uniqueOnId);
    const std::string keyKeyref = ItemSchema(keyOnId + keyrefTo);
    // The same constraint over two types shows that values are compared and not texts: 1.0 and
    // 1.00 are one decimal but two different strings.
    const std::string decimalUnique = ItemSchema(uniqueOnId, "xs:decimal");
    const std::string stringUnique = ItemSchema(uniqueOnId, "xs:string");
    const std::string twoFields = ItemSchema(
        "<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='@id'/><xs:field xpath='t:v'/>"
        "</xs:unique>");
    const std::string fieldOnV =
        ItemSchema("<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='t:v'/></xs:key>");
    const std::string fieldOnDefault =
        ItemSchema("<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='@d'/></xs:unique>");
    // w holds elements only and so has no simple value that a field could take.
    const std::string complexField = ItemSchema(
        "<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='t:w'/></xs:unique>", "xs:string",
        "xs:string",
        "<xs:element name='w' minOccurs='0'><xs:complexType><xs:sequence><xs:element name='x'/>"
        "</xs:sequence></xs:complexType></xs:element>");
    // A key may not use an element declared nillable. The declaration decides: the case fails
    // although its n holds the value 1 and is not nil.
    const std::string nillableKey = ItemSchema(
        "<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='t:n'/></xs:key>", "xs:string",
        "xs:string", "<xs:element name='n' type='xs:string' nillable='true' minOccurs='0'/>");
    // The field is a union, so an item with id gives a decimal and an item with v an unsignedByte.
    // One field thus yields values of two types, which is what the last cases of the table need.
    const std::string mixedTypes = ItemSchema(
        "<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='@id|t:v'/></xs:unique>",
        "xs:decimal", "xs:unsignedByte");
    const std::string axisKey = ItemSchema(
        "<xs:key name='k'><xs:selector xpath='. // child::t:item'/><xs:field xpath='attribute::id'/></xs:key>");
    const std::string childAxisKey =
        ItemSchema("<xs:key name='k'><xs:selector xpath='child::t:item'/><xs:field xpath='child::t:v'/></xs:key>");
    const std::string deepSelector =
        ItemSchema("<xs:unique name='u'><xs:selector xpath='t:item/t:v'/><xs:field xpath='.'/></xs:unique>");
    const std::string descendantSelector =
        ItemSchema("<xs:unique name='u'><xs:selector xpath='.//t:v'/><xs:field xpath='.'/></xs:unique>");
    // Each item also has d through its default. An item with an id therefore offers two attributes
    // to the wildcard, which is an error, while a bare item offers d alone, and two bare items
    // repeat the value 'dflt'.
    const std::string anyAttributeField =
        ItemSchema("<xs:unique name='u'><xs:selector xpath='t:item'/><xs:field xpath='@*'/></xs:unique>");
    const std::string noNamespaceSelector =
        ItemSchema("<xs:unique name='u'><xs:selector xpath='item'/><xs:field xpath='@id'/></xs:unique>");
    // Clause 4.1 stands for a repeat under a unique. For a key, 4.2.1 is a missing field, 4.2.2 a
    // repeat and 4.2.3 a nillable element, and 4.3 belongs to keyrefs. In "unique passes over a
    // missing field" the two empty items do not clash, because an incomplete sequence is not
    // entered at all.
    const Case cases[] = {
        {"distinct keys", key, "<item id='a'/><item id='b'/>", 0, "", ""},
        {"duplicate key", key, "<item id='a'/><item id='a'/>", k_Schema_cvc_identity_constraint, "4.2.2",
         "item"},
        {"duplicate unique", unique, "<item id='a'/><item id='a'/>", k_Schema_cvc_identity_constraint, "4.1",
         "item"},
        {"key field missing", key, "<item id='a'/><item/>", k_Schema_cvc_identity_constraint, "4.2.1",
         "item"},
        {"unique passes over a missing field", unique, "<item/><item/><item id='a'/>", 0, "", ""},
        {"keyref found", keyKeyref, "<item id='a'/><ref to='a'/><ref to='a'/>", 0, "", ""},
        {"keyref not found", keyKeyref, "<item id='a'/><ref to='b'/>", k_Schema_cvc_identity_constraint,
         "4.3-key-sequence-not-found", "ref"},
        {"equal decimals differ in lexical form", decimalUnique, "<item id='1.0'/><item id='1.00'/>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"equal strings only as texts", stringUnique, "<item id='1.0'/><item id='1.00'/>", 0, "", ""},
        {"two fields, one differs", twoFields, "<item id='a'><v>1</v></item><item id='a'><v>2</v></item>", 0,
         "", ""},
        {"two fields, both equal", twoFields, "<item id='a'><v>1</v></item><item id='a'><v>1</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"a field selects two nodes", fieldOnV, "<item><v>1</v><v>2</v></item>",
         k_Schema_cvc_identity_constraint, "3.more_than_one", "v"},
        {"a field on element content", complexField, "<item><w><x/></w></item>",
         k_Schema_cvc_identity_constraint, "3.simple_type", "w"},
        {"a key field on a nillable element", nillableKey, "<item><n>1</n></item>",
         k_Schema_cvc_identity_constraint, "4.2.3", "n"},
        {"defaulted attributes count", fieldOnDefault, "<item/><item/>", k_Schema_cvc_identity_constraint,
         "4.1", "item"},
        {"defaulted and stated values meet", fieldOnDefault, "<item d='x'/><item/><item d='dflt'/>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"the axes spelt out select as their abbreviations", axisKey, "<item id='a'/><item id='a'/>",
         k_Schema_cvc_identity_constraint, "4.2.2", "item"},
        {"child axis in a field", childAxisKey, "<item id='a'><v>1</v></item><item id='b'><v>1</v></item>",
         k_Schema_cvc_identity_constraint, "4.2.2", "item"},
        {"a two-step selector", deepSelector, "<item><v>1</v></item><item><v>2</v><v>1</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "v"},
        {"a descendant selector", descendantSelector, "<item><v>1</v></item><item><v>2</v><v>1</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "v"},
        {"an attribute wildcard field meets the default as well", anyAttributeField, "<item id='a'/>",
         k_Schema_cvc_identity_constraint, "3.more_than_one", "item"},
        {"an attribute wildcard field takes the default alone", anyAttributeField, "<item/><item/>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"a name in no namespace selects no item", noNamespaceSelector, "<item id='a'/><item id='a'/>", 0, "",
         ""},
        // decimal 1 and unsignedByte 1 are one value of their common base type.
        {"equal values of different types", mixedTypes, "<item id='1.0'/><item><v>1</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"zero of different types", mixedTypes, "<item id='-0.00'/><item><v>0</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"an integer written with sign and zeros", mixedTypes, "<item id='7'/><item><v>+007</v></item>",
         k_Schema_cvc_identity_constraint, "4.1", "item"},
        {"different values of different types", mixedTypes, "<item id='10'/><item><v>1</v></item>", 0, "",
         ""},
    };
    for (const Case& c : cases)
    {
        // The expected clauses have no "schema " prefix, so a schema that unexpectedly fails to
        // load shows up as a mismatch with its own clause in the message.
        const Verdict v = Run(c.schema, Instance(c.instance));
        EXPECT_EQ(v.kind, c.kind) << c.rule << ": " << v.clause << " at " << v.node;
        EXPECT_EQ(v.clause, c.clause) << c.rule;
        EXPECT_EQ(v.node, c.node) << c.rule;
        validator->Reset();
    }
}

// What the name test of an expression refuses, no path of it selects: it looks at the last steps only.
TEST_F(IdentityConstraints, NameTestsRefuseOnlyWhatNoPathSelects)
{
    std::ofstream(folder / "names.xml", std::ios::binary)
        << Instance("<item id='a' d='x'><v>1</v><w id='b'><v/></w></item><v id='c'/><ref to='a' v='1'/>");
    QoXMLData* document = Load(folder / "names.xml");
    ASSERT_TRUE(document);
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_TRUE(root);
    std::vector<QoXMLData*> nodes;
    // A stack instead of recursion. The order of the nodes does not matter, since they are only
    // counted below.
    std::vector<QoXMLData*> pending{root};
    while (!pending.empty())
    {
        QoXMLData* e = pending.back();
        pending.pop_back();
        // Attributes come in the same child list as elements. Those of the root are left out, as
        // they are the namespace declarations that Instance writes, and text nodes are skipped.
        for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
            if (QoXMLData* child = pos->node;
                child && (child->IsElement() || (child->IsAttribute() && e != root)))
            {
                nodes.push_back(child);
                if (child->IsElement())
                    pending.push_back(child);
            }
    }
    // Six elements (item, w, ref and three v) and six attributes (three id, d, to and v). The
    // refused counts in the table are out of these twelve.
    ASSERT_EQ(nodes.size(), 12u);
    const struct
    {
        // Refused counts the nodes that the name test rules out, selected those the full
        // expression matches from the root. For "t:item/t:v" all three v pass the name test and 9
        // nodes are refused, yet one v is selected, the one directly under item. For "t:v|t:ref"
        // three v and one ref pass, so 8 are refused. Wildcards and "." refuse nothing.
        const char16_t* text;
        bool selector;
        size_t selected;
        size_t refused;
    } cases[] = {
        {u"t:item", true, 1, 11},  {u"t:item/t:v", true, 1, 9}, {u".//t:v", true, 3, 9},
        {u"t:*", true, 3, 0},      {u".", true, 0, 0},          {u"t:v|t:ref", true, 2, 8},
        {u"v", true, 0, 9},        {u"@id", false, 0, 9},       {u"@*", false, 0, 0},
        {u"t:w/@id", false, 0, 9}, {u"@v", false, 0, 11},       {u".//t:v/@id", false, 1, 9},
    };
    for (const auto& c : cases)
    {
        const std::string text = SchemaU8(c.text);
        QoXMLVal_XPathExpression expression;
        expression.Init(c.selector);
        ASSERT_TRUE(expression.Compile(c.text, root)) << text;
        const QoXMLVal_XPathNameTest test(expression);
        size_t selected = 0;
        size_t refused = 0;
        for (QoXMLData* node : nodes)
        {
            // Matching is relative to the root, the element that would hold the constraint. "@id"
            // therefore selects nothing, as r has no id, though three id attributes pass its name
            // test.
            const bool matches = expression.Matches(root, node);
            selected += matches ? 1 : 0;
            refused += test.MayMatch(node) ? 0 : 1;
            // The rule that makes the name test usable as a shortcut: it may let through a node
            // that is not selected, but it must not refuse one that is.
            EXPECT_TRUE(!matches || test.MayMatch(node)) << text << " at " << SchemaU8(node->GetName());
        }
        EXPECT_EQ(selected, c.selected) << text;
        EXPECT_EQ(refused, c.refused) << text;
    }
}

// g holds sections; each section holds items keyed within it, and the keyref on g sees them through
// the propagation from the sections. The key on r is of the groups' names, out of the sections' reach.
const char* const nested =
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='g' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
    "<xs:element name='s' minOccurs='0' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
    "<xs:element name='item' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='id' type='xs:string'/></xs:complexType></xs:element>"
    "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='to' type='xs:string'/></xs:complexType></xs:element>"
    "</xs:sequence></xs:complexType>"
    "<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='@id'/></xs:key>"
    "<xs:keyref name='inner' refer='t:outer'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/></xs:keyref>"
    "</xs:element>"
    "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='to' type='xs:string'/></xs:complexType></xs:element>"
    "</xs:sequence><xs:attribute name='n' type='xs:string'/></xs:complexType>"
    "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/></xs:keyref>"
    "</xs:element>"
    "</xs:sequence></xs:complexType>"
    "<xs:unique name='outer'><xs:selector xpath='t:g'/><xs:field xpath='@n'/></xs:unique>"
    "</xs:element>";

TEST_F(IdentityConstraints, KeyrefsSeeKeysOfDescendantsNotOfAncestors)
{
    // No g here has the attribute n, which the unique on r tolerates. When two sections hold 'a',
    // neither entry reaches the group, so the reference fails as if the value were absent, while
    // 'b' beside it is still found. When there is no table of the key at all, the clause is
    // another one and the error is at the scope element (s or g) instead of the ref. A section
    // without any ref passes even though its referred constraint is out of reach.
    const Case cases[] = {
        {"a key of a section is seen from its group", nested, "<g><s><item id='a'/></s><ref to='a'/></g>", 0, "",
         ""},
        {"a value of no section", nested, "<g><s><item id='a'/></s><ref to='b'/></g>",
         k_Schema_cvc_identity_constraint, "4.3-key-sequence-not-found", "ref"},
        {"a value two sections hold is a conflict", nested,
         "<g><s><item id='a'/></s><s><item id='a'/></s><ref to='a'/></g>", k_Schema_cvc_identity_constraint,
         "4.3-key-sequence-not-found", "ref"},
        {"beside a conflict another value stands", nested,
         "<g><s><item id='a'/></s><s><item id='a'/><item id='b'/></s><ref to='b'/></g>", 0, "", ""},
        {"the ancestor's key is out of a section's scope", nested, "<g><s><item id='a'/><ref to='a'/></s></g>",
         k_Schema_cvc_identity_constraint, "4.3-referenced-key-not-found", "s"},
        {"no section: no table of the key", nested, "<g><ref to='a'/></g>", k_Schema_cvc_identity_constraint,
         "4.3-referenced-key-not-found", "g"},
    };
    for (const Case& c : cases)
    {
        const Verdict v = Run(c.schema, Instance(c.instance));
        EXPECT_EQ(v.kind, c.kind) << c.rule << ": " << v.clause << " at " << v.node;
        EXPECT_EQ(v.clause, c.clause) << c.rule;
        EXPECT_EQ(v.node, c.node) << c.rule;
        validator->Reset();
    }
}

// Each n declares the key and the keyref; a key value at the innermost n reaches the outermost one
// through every scope between, as deep as the walk goes (500 scopes); a thousand scopes end at the
// walk's depth limit with its record.
TEST_F(IdentityConstraints, KeysPropagateThroughManyNestedScopes)
{
    // The selector is ".//t:leaf", so every n also selects the leaf itself. The same key thus
    // comes to an outer n both by its own selection and from the n inside it, and that must not
    // count as a conflict.
    const std::string schema =
        "<xs:element name='r'><xs:complexType><xs:sequence><xs:element ref='t:n'/></xs:sequence>"
        "</xs:complexType></xs:element>"
        "<xs:element name='n'><xs:complexType><xs:sequence>"
        "<xs:element ref='t:n' minOccurs='0'/>"
        "<xs:element name='leaf' minOccurs='0'><xs:complexType><xs:attribute name='id'/></xs:complexType>"
        "</xs:element>"
        "<xs:element name='ref' minOccurs='0'><xs:complexType><xs:attribute name='to'/></xs:complexType>"
        "</xs:element>"
        "</xs:sequence></xs:complexType>"
        "<xs:key name='k'><xs:selector xpath='.//t:leaf'/><xs:field xpath='@id'/></xs:key>"
        "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/></xs:keyref>"
        "</xs:element>";
    // Puts the ref into the outermost n and the leaf into the innermost. For depth 2 and "x" the
    // result is <n><n><leaf id='x'/></n><ref to='x'/></n>.
    auto nested = [](const std::string& to, int depth = 500)
    {
        std::string open, close;
        for (int i = 0; i < depth; ++i)
        {
            open += "<n>";
            // Later end tags are put in front of what is there, so the ref made in the first round
            // stays next to the last end tag, which is that of the outermost n.
            close = (i == 0 ? "<ref to='" + to + "'/></n>" : std::string("</n>")) + close;
        }
        return open + "<leaf id='x'/>" + close;
    };
    Verdict v = Run(schema, Instance(nested("x")));
    EXPECT_EQ(v.kind, 0) << v.clause << " at " << v.node;
    validator->Reset();
    v = Run(schema, Instance(nested("y")));
    EXPECT_EQ(v.kind, k_Schema_cvc_identity_constraint);
    EXPECT_EQ(v.clause, "4.3-key-sequence-not-found");
    validator->Reset();
    // The value is one that would be found, so the failure can come from the depth alone.
    v = Run(schema, Instance(nested("x", 1000)));
    EXPECT_EQ(v.kind, k_Other_RecursionLimitReached);
    EXPECT_EQ(v.node, "n");
}

// A thousand sections, each the scope of its own key, pass their keys up to the group, whose keyref
// finds the first section's and the last one's; a value that two sections hold is a conflict there.
TEST_F(IdentityConstraints, KeyrefsSeeKeysFromAThousandScopes)
{
    constexpr int sections = 1000;
    std::string body = "<g n='1'>";
    // Section i holds the key "a" followed by i, from a0 to a999; the first and the last section
    // hold "both" as well.
    for (int i = 0; i < sections; ++i)
        body += "<s><item id='a" + std::to_string(i) + "'/>" +
                (i == 0 || i == sections - 1 ? "<item id='both'/>" : "") + "</s>";
    // The conflict over "both" is already in this body and does no harm as long as no ref asks for
    // it.
    Verdict v = Run(nested, Instance(body + "<ref to='a0'/><ref to='a999'/><ref to='a500'/></g>"));
    EXPECT_EQ(v.kind, 0) << v.clause << " at " << v.node;
    validator->Reset();
    // a1 is found, so the error at a ref is that of "both".
    v = Run(nested, Instance(body + "<ref to='a1'/><ref to='both'/></g>"));
    EXPECT_EQ(v.kind, k_Schema_cvc_identity_constraint);
    EXPECT_EQ(v.clause, "4.3-key-sequence-not-found");
    EXPECT_EQ(v.node, "ref");
}

TEST_F(IdentityConstraints, TheScopeElementsRecordHoldsItsTables)
{
    // Two keys and one reference make three entries, spread over the two constraints of r.
    const Verdict v = Run(ItemSchema(keyOnId + keyrefTo), Instance("<item id='a'/><item id='b'/><ref to='a'/>"));
    ASSERT_EQ(v.kind, 0) << v.clause << " at " << v.node;
    QoSymbol record;
    GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(document->GetFirstChildElement()));
    ASSERT_TRUE(record.GetPointer());
    auto* impl = dynamic_cast<QoXMLValInfoset_PSVIImpl*>(record.GetPointer());
    ASSERT_TRUE(impl);
    const QoSymbol& tables = impl->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyIdentityConstraintTable);
    // The keyref has a table of its own beside the key's, so there are two.
    ASSERT_EQ(tables.GetCount(), 2u);
    size_t keys = 0;
    for (const QoSymbol& t : *static_cast<const QoSymbolSetImpl*>(tables.GetPointer()))
    {
        const auto* b = static_cast<const QoXMLVal_IdentityConstraintBindingImpl*>(t.GetPointer());
        // Counts what each constraint collected in this scope. The total does not depend on the
        // order in which the set gives its tables.
        keys += b->ownEntries.size();
    }
    EXPECT_EQ(keys, 3u) << "two keys and one keyref value";
    // A second run gives the same verdict.
    EXPECT_EQ(Validate().kind, 0);
}

// Every key goes into one table by the values of all its fields: a first field that is the same
// everywhere (here a defaulted attribute) does not put the keys into one bucket. A repeat is refused
// at the repeating element, not at the one it repeats nor at the end; the last case holds a million
// keys (the others stay small, as a million takes some 40 s under the sanitizers).
TEST_F(IdentityConstraints, ManyKeysEndAtTheDuplicate)
{
    // The first field @d is 'dflt' for every item, so the key sequences differ in @id alone. A
    // hash taken from the first field only would be the same for all of them.
    const std::string schema =
        ItemSchema("<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='@d'/>"
                   "<xs:field xpath='@id'/></xs:key>",
                   "xs:int");
    constexpr int million = 1000000;
    const struct
    {
        const char* what;
        int count;
        int repeated; // the key that repeats before the tenth item from the end, or -1
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"distinct keys", 5000, -1, 0, ""},
        {"the first key repeats", 5000, 0, k_Schema_cvc_identity_constraint, "4.2.2"},
        {"a late key repeats among a million", million, million - 20, k_Schema_cvc_identity_constraint,
         "4.2.2"},
    };
    for (const auto& c : cases)
    {
        std::string body;
        // An item with a six-digit id takes 19 bytes, so 20 for each item holds the whole body,
        // the repeated one included, without growing the string.
        body.reserve(static_cast<size_t>(c.count) * 20);
        size_t duplicateAt = 0;
        for (int i = 0; i < c.count; ++i)
        {
            // The repeat goes in front of the tenth item from the end. With a count of 5000 and
            // repeated 0, a second id '0' stands between 4989 and 4990. For the million, id 999980
            // comes again just before 999990. Ten valid items follow, so an error found only at
            // the end of the scope would have another offset.
            if (i == c.count - 10 && c.repeated >= 0)
            {
                duplicateAt = body.size();
                body += "<item id='" + std::to_string(c.repeated) + "'/>";
            }
            body += "<item id='" + std::to_string(i) + "'/>";
        }
        const std::string instance = Instance(body);
        // The body sits between the root's start tag and its end tag "</r>".
        duplicateAt += instance.size() - body.size() - 4;
        const Verdict v = Run(schema, instance);
        EXPECT_EQ(v.kind, c.kind) << c.what << ": " << v.clause << " at " << v.node;
        EXPECT_EQ(v.clause, c.clause) << c.what;
        if (c.repeated >= 0)
        {
            EXPECT_EQ(v.node, "item") << c.what;
            // The name alone cannot tell the repeating item from the other items, so the source
            // offset is compared as well.
            EXPECT_EQ(v.at, static_cast<int64_t>(duplicateAt))
                << c.what << ": at the element whose key repeats";
        }
        validator->Reset();
    }
}

// Untyped key values (an attribute declared without a type) each take a bucket of their own text: all
// in one bucket, every insertion would compare with every key before it.
TEST_F(IdentityConstraints, UntypedKeysSpreadOverTheTable)
{
    // The id attribute has no type attribute, so its values carry no specific simple type by which
    // to compare or hash them.
    const std::string schema =
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='item' maxOccurs='unbounded'><xs:complexType><xs:attribute name='id'/>"
        "</xs:complexType></xs:element></xs:sequence></xs:complexType>" +
        keyOnId + "</xs:element>";
    constexpr int count = 2000;
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<item id='v" + std::to_string(i) + "'/>";
    Verdict v = Run(schema, Instance(body));
    ASSERT_EQ(v.kind, 0) << v.clause << " at " << v.node;
    QoSymbol record;
    GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(document->GetFirstChildElement()));
    auto* impl = dynamic_cast<QoXMLValInfoset_PSVIImpl*>(record.GetPointer());
    ASSERT_TRUE(impl);
    const QoSymbol& tables = impl->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyIdentityConstraintTable);
    ASSERT_EQ(tables.GetCount(), 1u);
    // The key is the schema's one constraint, so the first member of the set is its table.
    const auto* binding = static_cast<const QoXMLVal_IdentityConstraintBindingImpl*>(
        static_cast<const QoSymbolSetImpl*>(tables.GetPointer())->begin()->GetPointer());
    // A set of the hashes shows collisions directly: two keys of equal hash would leave it smaller
    // than the number of items. All 2000 must differ.
    std::set<uint64_t> hashes;
    for (const QoSymbol& k : binding->ownEntries)
        hashes.insert(k.GetHash());
    EXPECT_EQ(hashes.size(), static_cast<size_t>(count));
    validator->Reset();
    // A duplicate among them is still found, at its attribute.
    v = Run(schema, Instance(body + "<item id='v17'/>"));
    EXPECT_EQ(v.kind, k_Schema_cvc_identity_constraint);
    EXPECT_EQ(v.clause, "4.2.2");
    EXPECT_EQ(v.node, "item");
}

// A symbol whose hash is chosen, so that entries can be made to meet in the table's slots.
class ChosenHash final : public QoSymbolImpl
{
public:
    ChosenHash(int identity, uint64_t hashValue) : id(identity), hash(hashValue) {}
    // Copying and iterating are not needed by these tests; both overrides are there because the
    // base class calls for them, and they do nothing.
    void CopyFrom(const QoSymbolImpl&) override {}
    uint64_t GetHash() const override { return hash; }
    // Equality looks at the id and not at the hash, so two symbols can share a hash and still
    // differ. A null symbol or one of another class fails the cast and compares unequal.
    bool Equals(const QoSymbol& other) const override
    {
        const auto* o = dynamic_cast<const ChosenHash*>(other.GetPointer());
        return o && o->id == id;
    }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }

    // Makes a new object on every call. Two symbols of one id are thus equal in value but have
    // different pointers, which lets the table test tell a stored entry from the probe that found
    // it.
    static QoSymbol Make(int identity, uint64_t hashValue)
    {
        QoSymbol s;
        s._SetImpl(new ChosenHash(identity, hashValue));
        return s;
    }
    int id;
    uint64_t hash;
};

// The cast is unchecked, so this may be called on symbols from ChosenHash::Make and no others.
int IdOf(const QoSymbol& s)
{
    return static_cast<const ChosenHash*>(s.GetPointer())->id;
}

// The table keeps its entries in the order they came, finds each by value whatever its slot, and
// hands back the entry that stands when an equal one comes again.
TEST(KeySequenceTable, FindsEntriesThroughGrowthAndMeetingHashes)
{
    const struct
    {
        const char* what;
        int count;
        // A plain function pointer is enough, as the lambdas capture nothing. In the first row the
        // multiplier is odd, so the product modulo 2^64 is different for every i. In the third row
        // i is shifted by 40, so the low 40 bits of every hash are zero, and slots chosen by the
        // low bits alone would all be the same.
        uint64_t (*hash)(int);
    } cases[] = {
        {"distinct hashes past many growths", 5000,
         [](int i) { return uint64_t(i) * uint64_t(0x9e3779b97f4a7c15); }},
        // Every entry in one run of slots: each probe passes entries of equal hash and different value.
        {"one hash for all", 300, [](int) { return uint64_t(42); }},
        // Hashes that differ only in their high bits.
        {"equal low bits", 2000, [](int i) { return uint64_t(i) << 40; }},
        // A hash whose first slot is the last of the sixteen a small table has: probes wrap round.
        {"wrapping", 7, [](int) { return uint64_t(0x0e217c1e66c88cc3); }},
    };
    for (const auto& c : cases)
    {
        QoXMLVal_KeySequenceTable table;
        EXPECT_TRUE(table.empty()) << c.what;
        // A lookup in a table that has never held anything must return null.
        EXPECT_EQ(table.Find(ChosenHash::Make(0, c.hash(0))), nullptr) << c.what;
        for (int i = 0; i < c.count; ++i)
        {
            // Insert gives a pointer to the entry in the table and a flag that is true when the
            // value was new.
            const auto [entry, entered] = table.Insert(ChosenHash::Make(i, c.hash(i)));
            ASSERT_TRUE(entered) << c.what << " " << i;
            EXPECT_EQ(IdOf(*entry), i) << c.what;
        }
        ASSERT_EQ(table.size(), size_t(c.count)) << c.what;
        int expected = 0;
        for (const QoSymbol& s : table)
            EXPECT_EQ(IdOf(s), expected++) << c.what << ": in the order entered";
        // The second pass runs after all insertions, so every entry is looked up after whatever
        // growth the count has caused, the earliest ones included.
        for (int i = 0; i < c.count; ++i)
        {
            const QoSymbol probe = ChosenHash::Make(i, c.hash(i));
            const QoSymbol* found = table.Find(probe);
            ASSERT_NE(found, nullptr) << c.what << " " << i;
            EXPECT_EQ(IdOf(*found), i) << c.what;
            // The probe equals the entry but is another object, so a differing pointer proves that
            // Find returned what the table holds.
            EXPECT_NE(found->GetPointer(), probe.GetPointer()) << c.what << ": the stored entry";
            // Inserting an equal value must leave the table as it is: the flag is false and the
            // returned entry is the same object that Find gave.
            const auto [entry, entered] = table.Insert(probe);
            EXPECT_FALSE(entered) << c.what << " " << i;
            EXPECT_EQ(entry->GetPointer(), found->GetPointer()) << c.what;
        }
        EXPECT_EQ(table.size(), size_t(c.count)) << c.what << ": repeats add nothing";
        // The id c.count was never entered, but its hash is that of entry 0. The probe therefore
        // meets an entry of equal hash and has to be turned away by comparing values.
        EXPECT_EQ(table.Find(ChosenHash::Make(c.count, c.hash(0))), nullptr)
            << c.what << ": same hash, other value";
    }
}

} // namespace identityconstraints
