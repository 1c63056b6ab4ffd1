/*
 * Loads small schemas written as text and checks what the validator makes of their element,
 * attribute and attribute group declarations. Tests of rules hand tables of schema bodies to
 * ExpectVerdicts, which loads each one and compares the exception's kind and clause with the
 * expected ones. Tests of the finished components load one schema, fetch declarations from it by
 * name and compare their fields or call their checks. The fixture's validator is shared by the
 * loads of a test, so validator->Reset() has to stand between one schema load and the next.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace
{
// One row of a table: a schema body and the outcome of loading it alone.
struct Verdict
{
    // Not owned. Rows made from a std::string hold its c_str(), so that string must live until
    // ExpectVerdicts returns. The bodies reach their own declarations by the prefix t, bound to
    // urn:t.
    const char* body;
    int32_t kind; // 0: the schema loads
    // Compared as a whole string when kind is not 0, so "" in a failing row demands an empty
    // clause, as with k_Schema_no_xmlns. In a loading row it is not read.
    const char* clause;
};
} // namespace

// Outside the unnamed namespace: the tests derive from it in a batch of sources.
class Declarations : public SchemaFixture
{
protected:
    // Every row is loaded on its own and followed by a reset, so rows do not see each other's
    // declarations and their order is free. The checks are EXPECT and not ASSERT: a wrong row is
    // reported with its body and the rest of the table still runs.
    void ExpectVerdicts(const std::vector<Verdict>& table, const std::string& extra = "")
    {
        for (const Verdict& v : table)
        {
            QoXMLValidatorException failure;
            // Cleared by hand because the messages below print both fields even if the load did
            // not fill them in; a kind still 0 then means that no failure was reported.
            failure.kind = 0;
            failure.clause = nullptr;
            const QoSymbol schema = LoadSchema(v.body, &failure, extra);
            // Stands before the branch on the kind, so that loading and failing rows both leave a
            // clean validator and no pending records for the next one. After it the schema symbol
            // is only tested for null.
            validator->Reset();
            facade.GetPendingRecords().clear();
            if (!v.kind)
            {
                EXPECT_TRUE(schema.GetPointer())
                    << v.body << ": kind " << failure.kind << " " << SchemaU8(failure.clause);
                continue;
            }
            EXPECT_FALSE(schema.GetPointer()) << v.body;
            EXPECT_EQ(failure.kind, v.kind) << v.body << " " << SchemaU8(failure.clause);
            EXPECT_EQ(SchemaU8(failure.clause), v.clause) << v.body;
        }
    }

    // The symbol is null when the load failed, and the answer is then null too, so a test can
    // assert on the pointer instead of crashing here. Callers keep the schema symbol in scope
    // while they use the declaration.
    QoXMLVal_ElementDeclarationImpl* Element(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? AsElementDeclaration(s->Find(SymbolSpaceElements, name)) : nullptr;
    }
    // Searches the symbol space of attributes, so a top-level element of the same name does not
    // get in the way.
    QoXMLVal_AttributeDeclarationImpl* Attribute(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? AsAttributeDeclaration(s->Find(SymbolSpaceAttributes, name)) : nullptr;
    }
    QoXMLVal_AttributeGroupDefinitionImpl* Group(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? AsAttributeGroup(s->Find(SymbolSpaceAttributeGroups, name)) : nullptr;
    }
    // The names of a set of declarations, sorted.
    static std::set<std::string> Names(const QoSymbol& set)
    {
        // The std::set makes the comparison independent of the order in which the symbol set is
        // walked. A null set gives no names. Only local names are kept, so two members of that
        // name in different namespaces would count as one.
        std::set<std::string> out;
        if (set.GetPointer())
            for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
                out.insert(
                    SchemaU8(static_cast<QoXMLVal_SchemaComponentImpl*>(m.GetPointer())->name.c_str()));
        return out;
    }
};

// Most rows come in near pairs that differ in one point, so that a failing row shows which rule
// moved. For example xs:int may stand under a head of xs:decimal, until the head says
// final='restriction'; xs:string under xs:int breaks the same clause 4 because it is not derived
// from the head's type at all.
TEST_F(Declarations, ElementRepresentationAndComponentRules)
{
    // The first row breaks two rules, and the bad block value must be reported before the clash of
    // default and fixed. Block is matched as written: ' #all' with its leading space is refused
    // while '#all' loads. A default goes through the white space rule of its type, so ' 12 ' is a
    // good xs:int. The last two rows part a known prefix with an unknown name (src_resolve) from a
    // prefix that has no namespace (src_qname).
    ExpectVerdicts({
        {"<xs:element name='e' default='1' fixed='1' block='bogus'/>", k_Schema_e_props_correct,
         "1.attribute-value"},
        {"<xs:element name='e' default='1' fixed='1'/>", k_Schema_src_element, "1"},
        {"<xs:element name='e' type='xs:int'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
         "</xs:element>",
         k_Schema_src_element, "3"},
        {"<xs:element name='e' block=' #all'/>", k_Schema_e_props_correct, "1.attribute-value"},
        {"<xs:element name='e' block='#all'/>", 0, ""},
        {"<xs:element name='e' final='substitution'/>", k_Schema_e_props_correct, "1.attribute-value"},
        {"<xs:element name='e' block='substitution extension'/>", 0, ""},
        {"<xs:element name='e' type='xs:int' default='abc'/>", k_Schema_cos_valid_default, "1"},
        {"<xs:element name='e' type='xs:int' default=' 12 '/>", 0, ""},
        {"<xs:element name='e' default='abc'><xs:complexType><xs:attribute name='a'/></xs:complexType>"
         "</xs:element>",
         k_Schema_cos_valid_default, "2.1"},
        {"<xs:element name='e' default='abc'><xs:complexType mixed='true'/></xs:element>", 0, ""},
        // anyType's content is a required sequence around an optional wildcard: emptiable.
        {"<xs:element name='e' default='alpha'/>", 0, ""},
        {"<xs:element name='e' nillable='true' fixed=''/>", 0, ""},
        {"<xs:element name='e' default='a'><xs:complexType mixed='true'><xs:sequence><xs:any minOccurs='0'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         0, ""},
        {"<xs:element name='e' default='a'><xs:complexType mixed='true'><xs:sequence><xs:any/>"
         "</xs:sequence></xs:complexType></xs:element>",
         k_Schema_cos_valid_default, "2.2.2"},
        {"<xs:element name='e' type='xs:ID' fixed='a'/>", k_Schema_e_props_correct, "5"},
        {"<xs:element name='e' type='xs:NOTATION'/>", k_Schema_enumeration_required_notation, "use"},
        {"<xs:element name='h' type='xs:int'/><xs:element name='m' type='xs:string' "
         "substitutionGroup='t:h'/>",
         k_Schema_e_props_correct, "4"},
        {"<xs:element name='h' type='xs:decimal'/><xs:element name='m' type='xs:int' "
         "substitutionGroup='t:h'/>",
         0, ""},
        {"<xs:element name='h' type='xs:decimal' final='restriction'/>"
         "<xs:element name='m' type='xs:int' substitutionGroup='t:h'/>",
         k_Schema_e_props_correct, "4"},
        {"<xs:element name='a' substitutionGroup='t:b'/><xs:element name='b' substitutionGroup='t:a'/>",
         k_Schema_e_props_correct, "6"},
        {"<xs:element name='a' substitutionGroup='t:a'/>", k_Schema_e_props_correct, "6"},
        {"<xs:element name='e' type='t:missing'/>", k_Schema_src_resolve, "4.2"},
        {"<xs:element name='e' type='u:x' xmlns:u=''/>", k_Schema_src_qname, "1.1"},
    });
}

// A type's QName read in place (nearly every one) and one with white space or a reference to replace
// resolve alike, and names of different namespaces in turn each keep their own namespace.
TEST_F(Declarations, TypeQNamesInPlaceAndReplacedResolveAlike)
{
    // The same few types are spelled in different ways: c has white space and a tab reference
    // around the name, e writes the letter t as a reference, d uses another prefix for the XML
    // Schema namespace. In f the prefix t is rebound and u stands for urn:t, and g then goes back
    // to xs. The namespaces alternate, so a namespace wrongly carried over from the element before
    // would show up.
    const QoSymbol schema =
        LoadSchema("<xs:simpleType name='s'><xs:restriction base='xs:int'/></xs:simpleType>"
                   "<xs:element name='a' type='t:s'/>"
                   "<xs:element name='b' type='xs:string'/>"
                   "<xs:element name='c' type=' t:s&#x9;'/>"
                   "<xs:element name='d' type='q:int' xmlns:q='http://www.w3.org/2001/XMLSchema'/>"
                   "<xs:element name='e' type='&#x74;:s'/>"
                   "<xs:element name='f' type='u:s' xmlns:t='http://www.w3.org/2001/XMLSchema'"
                   " xmlns:u='urn:t'><xs:annotation/></xs:element>"
                   "<xs:element name='g' type='xs:string'/>");
    ASSERT_TRUE(schema.GetPointer());
    const struct
    {
        const char16_t* element;
        const char* type;
        const char* ns;
    } cases[] = {
        {u"a", "s", "urn:t"},
        {u"b", "string", "http://www.w3.org/2001/XMLSchema"},
        {u"c", "s", "urn:t"},
        {u"d", "int", "http://www.w3.org/2001/XMLSchema"},
        {u"e", "s", "urn:t"},
        {u"f", "s", "urn:t"},
        {u"g", "string", "http://www.w3.org/2001/XMLSchema"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.element));
        QoXMLVal_ElementDeclarationImpl* e = Element(schema, c.element);
        ASSERT_NE(e, nullptr);
        // The cast goes to the common base of the components, which is enough to read the name and
        // namespace whatever kind of type was found.
        auto* type = static_cast<QoXMLVal_SchemaComponentImpl*>(e->typeDefinition.GetPointer());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(SchemaU8(type->name.c_str()), c.type);
        EXPECT_EQ(SchemaU8(type->GetTargetNamespace().c_str()), c.ns);
    }
    // ExpectVerdicts resets after each row but not before the first one, so the load above has to
    // be cleared here.
    validator->Reset();
    facade.GetPendingRecords().clear();
    // The rows with two colons fail on the form of the name, before a component is looked for.
    // They and the rows with the unknown prefix v come once plain and once with white space, since
    // both ways of reading a name must end in the same kind and clause.
    ExpectVerdicts({
        // t rebound to the XML Schema namespace, which has no type s.
        {"<xs:element name='f' type='t:s' xmlns:t='http://www.w3.org/2001/XMLSchema'/>", k_Schema_src_resolve,
         "s4s_component_unavailable"},
        {"<xs:element name='e' type='t:a:b'/>", k_XMLNC_NSProduction, "QName"},
        {"<xs:element name='e' type=' t:a:b '/>", k_XMLNC_NSProduction, "QName"},
        {"<xs:element name='e' type='v:s'/>", k_Schema_src_qname, "1.1"},
        {"<xs:element name='e' type=' v:s'/>", k_Schema_src_qname, "1.1"},
    });
}

// A built-in type found by name during a load is kept for the rest of that load: the names asked for
// again answer the same component, and the same local name asked for as another kind of component or
// in the instance namespace stays missing.
TEST_F(Declarations, BuiltInNamesKeptInALoadAnswerOnlyTheirKindAndNamespace)
{
    // Both elements ask for xs:string, so the second request can be answered by what the first one
    // left behind. The failing bodies below start with the same text, so that string is already
    // known as a type when it is asked for as something else.
    const std::string found = "<xs:element name='a' type='xs:string'/><xs:element name='b' type='xs:string'/>";
    const QoSymbol schema = LoadSchema(found + "<xs:element name='c' type='xs:int'/>");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ElementDeclarationImpl* a = Element(schema, u"a");
    QoXMLVal_ElementDeclarationImpl* b = Element(schema, u"b");
    ASSERT_TRUE(a && b);
    auto* builtIns = static_cast<QoXMLVal_SchemaImpl*>(validator->GetBuiltInSchema().GetPointer());
    ASSERT_NE(builtIns, nullptr);
    // Pointers are compared, not names: the type must be the very component of the built-in
    // schema, and b must share it with a.
    EXPECT_EQ(a->typeDefinition.GetPointer(), builtIns->Find(SymbolSpaceTypes, u"string").GetPointer());
    EXPECT_EQ(b->typeDefinition.GetPointer(), a->typeDefinition.GetPointer());
    validator->Reset();
    facade.GetPendingRecords().clear();
    const std::string elementRef =
        found + "<xs:complexType name='c'><xs:sequence><xs:element ref='xs:string'/></xs:sequence></xs:complexType>";
    const std::string attributeRef = found + "<xs:complexType name='c'><xs:attribute ref='xs:string'/></xs:complexType>";
    const std::string groupRef =
        found + "<xs:complexType name='c'><xs:attributeGroup ref='xs:string'/></xs:complexType>";
    const std::string instanceNamespace =
        found + "<xs:element name='c' type='xsi:string' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'/>";
    // The rows point into the strings above, which is why these are named variables. A name
    // missing from the XML Schema namespace gives s4s_component_unavailable, one missing from the
    // instance namespace gives 4.2. The last row shows that the failures and resets before it do
    // not spoil a later load.
    ExpectVerdicts({
        {elementRef.c_str(), k_Schema_src_resolve, "s4s_component_unavailable"},
        {attributeRef.c_str(), k_Schema_src_resolve, "s4s_component_unavailable"},
        {groupRef.c_str(), k_Schema_src_resolve, "s4s_component_unavailable"},
        {instanceNamespace.c_str(), k_Schema_src_resolve, "4.2"},
        // A later load finds them again.
        {found.c_str(), 0, ""},
    });
}

// The one walk that reads a declaration's attributes finds each name asked for as the look-up per name
// did: the first of that name, wherever it stands among the children, and no attribute whose name
// only starts or ends like it.
TEST_F(Declarations, AttributesReadInOneWalkMatchLookUpByName)
{
    // Built by hand to get orders that a parsed document would not have, such as attributes after
    // a child element. The test owns the element until DeleteSelf at the end. The names formx and
    // t:form are near misses for the name form asked for below.
    QoXMLData* element = new QoXMLDataElement(u"xs:element", nullptr, nullptr);
    element->AppendNewAttribute(u"formx", u"1", nullptr);
    element->AppendNewAttribute(u"t:form", u"2", nullptr);
    element->AppendNewAttribute(u"default", u"3", nullptr);
    element->AppendNewElement(u"xs:annotation", nullptr, nullptr);
    // After a child: the tree keeps an attribute where it is put.
    element->InsertChild(element->EndChildren(), new QoXMLDataAttr(u"fixed", u"4", nullptr), nullptr);
    // A second default, behind the child: the answer must stay the first one, whose text is 3.
    element->InsertChild(element->EndChildren(), new QoXMLDataAttr(u"default", u"5", nullptr), nullptr);
    // U+00E1 and 'a' fall on the same first-unit entry (both 33 modulo 64).
    element->AppendNewAttribute(u"\u00E1bc", u"6", nullptr);
    // Near misses again: fix is the start of fixed, abc differs from the last attribute in its
    // first letter only, and the empty name must not match by accident.
    static constexpr const char16_t* names[] = {u"form", u"default", u"fixed", u"fix", u"", u"abc"};
    QoXMLData* found[std::size(names)];
    // The results run parallel to the names: found[i] answers names[i], or is null if there is no
    // such attribute.
    FindAttributes(element, names, std::size(names), found);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(found[i], element->FindAttribute(names[i])) << SchemaU8(names[i]);
    // Agreement with FindAttribute would also hold if both found nothing, so two of the hits are
    // pinned by their text.
    ASSERT_NE(found[1], nullptr);
    EXPECT_EQ(SchemaU8(found[1]->GetText()), "3");
    ASSERT_NE(found[2], nullptr);
    EXPECT_EQ(SchemaU8(found[2]->GetText()), "4");
    // The same names sorted once beforehand answer alike.
    static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(names);
    QoXMLData* foundSorted[std::size(names)];
    FindAttributes(element, asked, foundSorted);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(foundSorted[i], found[i]) << SchemaU8(names[i]);
    // More names than one walk takes: each answers as its own look-up would.
    const char16_t* many[18];
    for (size_t i = 0; i < std::size(many); ++i)
        many[i] = u"none";
    // Hits stand in the first slot and the last two, with fifteen misses of one repeated name
    // between them, so losing the tail of the list or shifting its indexes would show.
    many[0] = u"fixed";
    many[16] = u"default";
    many[17] = u"\u00E1bc";
    QoXMLData* foundMany[std::size(many)];
    FindAttributes(element, many, std::size(many), foundMany);
    for (size_t i = 0; i < std::size(many); ++i)
        EXPECT_EQ(foundMany[i], element->FindAttribute(many[i])) << i;
    // The last name must really be found; the loop above would accept null on both sides.
    EXPECT_NE(foundMany[17], nullptr);
    // Without an element the slots must be set to null and not just left alone: found still holds
    // the hits of the first walk, so an untouched slot would fail below.
    FindAttributes(nullptr, names, std::size(names), found);
    for (QoXMLData* f : found)
        EXPECT_EQ(f, nullptr);
    FindAttributes(nullptr, asked, foundSorted);
    for (QoXMLData* f : foundSorted)
        EXPECT_EQ(f, nullptr);
    element->DeleteSelf();
}

TEST_F(Declarations, ElementPropertiesFormAndTypes)
{
    // The attributes of the schema element are set against those of the declarations. top has its
    // own block, which replaces blockDefault and is not added to it, while m has none and takes
    // the default's extension. m stands before its head h, so the type it inherits is not known
    // yet when m is read.
    const QoSymbol schema =
        LoadSchema("<xs:element name='top' nillable='1' abstract='true' block='restriction' final='#all'/>"
                   "<xs:element name='m' substitutionGroup='t:h'/><xs:element name='h' type='xs:int'/>",
                   nullptr, "elementFormDefault='unqualified' blockDefault='extension'");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ElementDeclarationImpl* top = Element(schema, u"top");
    ASSERT_NE(top, nullptr);
    // A top-level declaration is qualified whatever the default says.
    EXPECT_EQ(SchemaU8(top->form.c_str()), "qualified");
    EXPECT_EQ(SchemaU8(top->GetTargetNamespace().c_str()), "urn:t");
    EXPECT_TRUE(top->nillable);
    EXPECT_TRUE(top->abstract);
    EXPECT_EQ(top->disallowedSubstitutions, uint32_t(DerivationRestriction));
    EXPECT_EQ(top->substitutionGroupExclusions, 0x38u);
    // No type: anyType of the XML Schema namespace; a member without one takes its head's.
    QoXMLVal_ComplexTypeDefinitionImpl* anyType = AsComplexType(top->typeDefinition);
    ASSERT_NE(anyType, nullptr);
    EXPECT_TRUE(anyType->IsAnyType());
    EXPECT_TRUE(anyType->IsMixed());
    // The member holds the same type component as its head, not an equal one.
    EXPECT_EQ(Element(schema, u"m")->typeDefinition.GetPointer(),
              Element(schema, u"h")->typeDefinition.GetPointer());
    EXPECT_EQ(Element(schema, u"m")->disallowedSubstitutions, uint32_t(DerivationExtension));
}

TEST_F(Declarations, AttributeDeclarationRules)
{
    // At the top level only use='required' clashes with a default; the unknown value 'sometimes'
    // loads. A default on xs:ID is refused even though 'x' would be a good ID. A complex type
    // named as the type is found but is of the wrong sort, so the error is a_props_correct and not
    // src_resolve.
    ExpectVerdicts({
        {"<xs:attribute name='a' default='1' fixed='1'/>", k_Schema_src_attribute, "1"},
        {"<xs:attribute name='a' default='1' use='required'/>", k_Schema_src_attribute, "2"},
        {"<xs:attribute name='a' default='1' use='sometimes'/>", 0, ""},
        {"<xs:attribute name='a' type='xs:int'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
         "</xs:attribute>",
         k_Schema_src_attribute, "4"},
        {"<xs:complexType name='c'/><xs:attribute name='a' type='t:c'/>", k_Schema_a_props_correct, "1"},
        {"<xs:attribute name='a' type='xs:int' fixed='x'/>", k_Schema_a_props_correct, "2"},
        {"<xs:attribute name='a' type='xs:ID' default='x'/>", k_Schema_a_props_correct, "3"},
        {"<xs:attribute name='a' type='xs:NOTATION'/>", k_Schema_enumeration_required_notation, "use"},
        {"<xs:attribute name='xmlns'/>", k_Schema_no_xmlns, ""},
    });
    // The instance namespace admits only its four names.
    for (const auto& [name, loads] : {std::pair{"nil", true}, std::pair{"other", false}})
    {
        // A file of its own is needed here, as LoadSchema puts its bodies in urn:t and this rule
        // depends on the target namespace of the schema.
        const std::string path = folder / (std::string("xsi-") + name + ".xsd");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before it is loaded.
        std::ofstream(path)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
               "targetNamespace='http://www.w3.org/2001/XMLSchema-instance'><xs:attribute name='"
            << name << "'/></xs:schema>";
        QoXMLValidatorException failure;
        EXPECT_EQ(LoadSchemaFile(path, &failure), loads) << name;
        if (!loads)
        {
            EXPECT_EQ(failure.kind, k_Schema_no_xsi);
        }
        validator->Reset();
    }
}

TEST_F(Declarations, AttributeDefaultsAreNormalisedAndFixedValuesComparedAsValues)
{
    // xs:token collapses white space, so the default '  two   words ' must be stored as 'two
    // words'. The fixed values of n and d serve the comparisons below.
    const QoSymbol schema = LoadSchema("<xs:attribute name='tok' type='xs:token' default='  two   words '/>"
                                       "<xs:attribute name='n' type='xs:int' fixed='5'/>"
                                       "<xs:complexType name='c'><xs:attribute name='d' type='xs:decimal' "
                                       "fixed='1'/><xs:attribute ref='t:n'/></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    EXPECT_EQ(SchemaU8(ValueConstraintValue(Attribute(schema, u"tok")->valueConstraint).c_str()),
              "two words");
    // cvc-attribute 4 and cvc-au: " 5" is the fixed 5 of xs:int, 1.0 the fixed 1 of xs:decimal.
    const std::string path = folder / "i.xml";
    // The attribute names bad and badd are not declared anywhere; each is handed straight to a
    // declaration or use, which judges its value. 6 is a good xs:int and 1.5 a good xs:decimal, so
    // they can fail only by differing from the fixed 5 and 1.
    std::ofstream(path) << "<r n=' 5' d='1.0' bad='6' badd='1.5'/>";
    QoXMLData* doc = Load(path);
    ASSERT_NE(doc, nullptr);
    QoXMLData* r = doc->GetFirstChildElement();
    QoXMLVal_AttributeDeclarationImpl* n = Attribute(schema, u"n");
    EXPECT_TRUE(n->CheckAttributeValue(r->FindAttribute(u"n")));
    // A mismatch is reported by an exception, not by a result of false.
    EXPECT_THROW(n->CheckAttributeValue(r->FindAttribute(u"bad")), QoXMLValidatorException);
    auto* type =
        AsComplexType(static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->Find(SymbolSpaceTypes, u"c"));
    ASSERT_NE(type, nullptr);
    // Makes the two indexes below valid. The uses are in document order: 0 is the local d, 1 is
    // the reference to n.
    ASSERT_EQ(type->localAttributeUses.size(), 2u);
    QoXMLVal_AttributeUseImpl* d = AsAttributeUse(type->localAttributeUses[0]);
    EXPECT_TRUE(d->CheckFixedValue(r->FindAttribute(u"d")));
    EXPECT_THROW(d->CheckFixedValue(r->FindAttribute(u"badd")), QoXMLValidatorException);
    // A use by reference without a constraint of its own takes the declaration's.
    EXPECT_TRUE(IsFixedConstraint(AsAttributeUse(type->localAttributeUses[1])->valueConstraint));
}

TEST_F(Declarations, AttributeUseRules)
{
    // Unlike at the top level, a local use with the unknown value 'bogus' may not have a default.
    // In a reference form='' counts as no form at all. A fixed value of the declaration can be
    // repeated by the use, compared as a value so that 1.0 matches 1, but a default in its place
    // fails even with the same text. A prohibited attribute loads with fixed='x' on xs:int, while
    // the same attribute without use='prohibited' is refused for that value.
    ExpectVerdicts({
        {"<xs:complexType name='c'><xs:attribute name='a' use='bogus' default='1'/></xs:complexType>",
         k_Schema_src_attribute, "2"},
        {"<xs:attribute name='g' default='1'/><xs:complexType name='c'><xs:attribute ref='t:g' "
         "use='required'/>"
         "</xs:complexType>",
         k_Schema_src_attribute, "2"},
        {"<xs:complexType name='c'><xs:attribute/></xs:complexType>", k_Schema_src_attribute, "3.1"},
        {"<xs:attribute name='g'/><xs:complexType name='c'><xs:attribute ref='t:g' "
         "form=''/></xs:complexType>",
         0, ""},
        {"<xs:attribute name='g'/><xs:complexType name='c'><xs:attribute ref='t:g' form='qualified'/>"
         "</xs:complexType>",
         k_Schema_src_attribute, "3.2"},
        {"<xs:attribute name='g' fixed='A'/><xs:complexType name='c'><xs:attribute ref='t:g' fixed='A'/>"
         "</xs:complexType>",
         0, ""},
        {"<xs:attribute name='g' fixed='A'/><xs:complexType name='c'><xs:attribute ref='t:g' default='A'/>"
         "</xs:complexType>",
         k_Schema_au_props_correct, "2"},
        {"<xs:attribute name='g' type='xs:decimal' fixed='1'/><xs:complexType name='c'>"
         "<xs:attribute ref='t:g' fixed='1.0'/></xs:complexType>",
         0, ""},
        {"<xs:complexType name='c'><xs:attribute name='a' type='xs:int' use='prohibited' default='x'/>"
         "</xs:complexType>",
         k_Schema_src_attribute, "2"},
        {"<xs:complexType name='c'><xs:attribute name='a' type='xs:int' use='prohibited' fixed='x'/>"
         "</xs:complexType>",
         0, ""},
        {"<xs:complexType name='c'><xs:attribute name='a' type='xs:int' fixed='x'/></xs:complexType>",
         k_Schema_a_props_correct, "2"},
        {"<xs:complexType name='c'><xs:attribute ref='t:none'/></xs:complexType>", k_Schema_src_resolve,
         "4.2"},
    });
}

TEST_F(Declarations, AttributeGroupRules)
{
    // Two uses of one name clash whether both are written in the group or one comes in by
    // reference. A prohibited one does not count, so it may repeat a name. Two attributes of type
    // xs:ID fail under clause 3 though their names differ. A group that refers to itself fails
    // like a circle of two groups.
    ExpectVerdicts({
        {"<xs:attributeGroup name='g'><xs:attribute name='a'/><xs:attribute name='a'/></xs:attributeGroup>",
         k_Schema_ag_props_correct, "2"},
        {"<xs:attributeGroup name='h'><xs:attribute name='a'/></xs:attributeGroup>"
         "<xs:attributeGroup name='g'><xs:attribute name='a'/><xs:attributeGroup "
         "ref='t:h'/></xs:attributeGroup>",
         k_Schema_ag_props_correct, "2"},
        {"<xs:attributeGroup name='g'><xs:attribute name='a'/><xs:attribute name='a' use='prohibited'/>"
         "</xs:attributeGroup>",
         0, ""},
        {"<xs:attributeGroup name='g'><xs:attribute name='a' type='xs:ID'/><xs:attribute name='b' "
         "type='xs:ID'/>"
         "</xs:attributeGroup>",
         k_Schema_ag_props_correct, "3"},
        {"<xs:attributeGroup name='g'><xs:attributeGroup ref='t:g'/></xs:attributeGroup>",
         k_Schema_src_attribute_group, "3"},
        {"<xs:attributeGroup name='a'><xs:attributeGroup ref='t:b'/></xs:attributeGroup>"
         "<xs:attributeGroup name='b'><xs:attributeGroup ref='t:a'/></xs:attributeGroup>",
         k_Schema_src_attribute_group, "3"},
        {"<xs:attributeGroup name='g'><xs:attributeGroup ref='t:none'/></xs:attributeGroup>",
         k_Schema_src_resolve, "4.2"},
    });
    const QoSymbol schema = LoadSchema(
        "<xs:attributeGroup name='h'><xs:attribute name='b'/><xs:attribute name='c' use='prohibited'/>"
        "</xs:attributeGroup><xs:attributeGroup name='g'><xs:attribute name='a'/>"
        "<xs:attributeGroup ref='t:h'/></xs:attributeGroup>"
        "<xs:complexType name='c'><xs:attributeGroup ref='t:g'/><xs:attribute name='d'/></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    // a is g's own and b comes through h. The prohibited c gives no use, so the count is 2 and not
    // 3.
    EXPECT_EQ(Group(schema, u"g")->attributeUses.GetCount(), 2u);
    auto* type =
        AsComplexType(static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->Find(SymbolSpaceTypes, u"c"));
    // The two uses of g and the type's own d.
    EXPECT_EQ(type->attributeUses.GetCount(), 3u);
}

// Chains of references and heads thousands long load or fail without deep recursion.
TEST_F(Declarations, LongChainsAndCircles)
{
    // Every member is listed under each of its heads, so a chain costs its length squared; a
    // thousand steps show that the walks end.
    const int n = 1000;
    std::string groups, circle;
    for (int i = 0; i < n; ++i)
    {
        // In the chain each group refers to the next one, declared after it, and only g999 holds
        // an attribute. Reading g0 therefore leads through the whole chain.
        groups += "<xs:attributeGroup name='g" + std::to_string(i) + "'>" +
                  (i + 1 < n ? "<xs:attributeGroup ref='t:g" + std::to_string(i + 1) + "'/>"
                             : "<xs:attribute name='a'/>") +
                  "</xs:attributeGroup>";
        // The remainder closes the circle: g999 refers back to g0, and no group has an attribute.
        circle += "<xs:attributeGroup name='g" + std::to_string(i) + "'><xs:attributeGroup ref='t:g" +
                  std::to_string((i + 1) % n) + "'/></xs:attributeGroup>";
    }
    const QoSymbol chain = LoadSchema(groups);
    ASSERT_TRUE(chain.GetPointer());
    // The one attribute of g999 must arrive at g0 through 999 references, and only once.
    EXPECT_EQ(Group(chain, u"g0")->attributeUses.GetCount(), 1u);
    validator->Reset();
    ExpectVerdicts({{circle.c_str(), k_Schema_src_attribute_group, "3"}});

    std::string heads;
    // Here the links point backwards: e0 has the type xs:int, and each later element names the one
    // before it as its head and takes its type from there.
    for (int i = 0; i < n; ++i)
        heads +=
            "<xs:element name='e" + std::to_string(i) + "'" +
            (i ? " substitutionGroup='t:e" + std::to_string(i - 1) + "'" : std::string(" type='xs:int'")) +
            "/>";
    const QoSymbol chained = LoadSchema(heads);
    ASSERT_TRUE(chained.GetPointer());
    // Only e999 stands below e998. With false the head itself is left out, which gives 1.
    EXPECT_EQ(Element(chained, u"e998")->GetSubstitutionGroup(false).GetCount(), 1u);
    validator->Reset();
    std::string headCircle;
    // e999 names e0 as its head, so a walk along the heads never meets one without a head.
    for (int i = 0; i < n; ++i)
        headCircle += "<xs:element name='e" + std::to_string(i) + "' substitutionGroup='t:e" +
                      std::to_string((i + 1) % n) + "'/>";
    ExpectVerdicts({{headCircle.c_str(), k_Schema_e_props_correct, "6"}});
    // A cycle beside the start: b's chain runs into the circle of c and d and ends there.
    ExpectVerdicts(
        {{"<xs:element name='b' substitutionGroup='t:c'/><xs:element name='c' substitutionGroup='t:d'/>"
          "<xs:element name='d' substitutionGroup='t:c'/>",
          k_Schema_e_props_correct, "6"}});

    // The opposite shape: a hundred thousand members directly under one head, so the cost lies in
    // the number of members and not in the depth.
    std::string members = "<xs:element name='h'/>";
    for (int i = 0; i < 100000; ++i)
        members += "<xs:element name='m" + std::to_string(i) + "' substitutionGroup='t:h'/>";
    const QoSymbol wide = LoadSchema(members);
    ASSERT_TRUE(wide.GetPointer());
    // The 100000 members and, because of true, the head itself.
    EXPECT_EQ(Element(wide, u"h")->GetSubstitutionGroup(true).GetCount(), 100001u);
}

TEST_F(Declarations, SubstitutionRegistrationWithBlocking)
{
    // The heads form a tree: b is under a, and c and abs are under b. c has the type ext, derived
    // from base by extension, which a blocks and b does not. The pairs s and sm, any and simple,
    // abshead and am each test one further rule on their own.
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='base'><xs:attribute name='x'/></xs:complexType>"
        "<xs:complexType name='ext'><xs:complexContent><xs:extension base='t:base'/></xs:complexContent>"
        "</xs:complexType>"
        "<xs:element name='a' type='t:base' block='extension'/>"
        "<xs:element name='b' type='t:base' substitutionGroup='t:a'/>"
        "<xs:element name='c' type='t:ext' substitutionGroup='t:b'/>"
        "<xs:element name='abs' type='t:base' abstract='true' substitutionGroup='t:b'/>"
        "<xs:element name='s' block='substitution'/><xs:element name='sm' substitutionGroup='t:s'/>"
        "<xs:element name='any'/><xs:element name='simple' type='xs:anySimpleType' "
        "substitutionGroup='t:any'/>"
        "<xs:element name='abshead' abstract='true'/><xs:element name='am' substitutionGroup='t:abshead'/>");
    ASSERT_TRUE(schema.GetPointer());
    auto* a = Element(schema, u"a");
    auto* b = Element(schema, u"b");
    auto* c = Element(schema, u"c");
    // a blocks extension: c (an extension of a's type) is under b only; abstract members never.
    EXPECT_EQ(Names(a->GetSubstitutionGroup(true)), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(Names(b->GetSubstitutionGroup(true)), (std::set<std::string>{"b", "c"}));
    // True asks for the head as well, but an abstract head is left out of its own group.
    EXPECT_EQ(Names(Element(schema, u"abshead")->GetSubstitutionGroup(true)), (std::set<std::string>{"am"}));
    // block='substitution' keeps every member out, and the head alone remains.
    EXPECT_EQ(Names(Element(schema, u"s")->GetSubstitutionGroup(true)), (std::set<std::string>{"s"}));
    EXPECT_EQ(Names(Element(schema, u"any")->GetSubstitutionGroup(false)), (std::set<std::string>{"simple"}));
    // The object is the head and the argument the element to stand in its place. An element can
    // always replace itself, and c can replace b. It cannot replace a, although b can: the
    // blocking of a is applied to c's type and not only to the step from a to b. The relation runs
    // one way, so a cannot replace c.
    EXPECT_TRUE(c->CheckSubstitutable(c, true));
    EXPECT_TRUE(b->CheckSubstitutable(c, false));
    EXPECT_FALSE(a->CheckSubstitutable(c, false));
    EXPECT_TRUE(a->CheckSubstitutable(b, false));
    EXPECT_FALSE(c->CheckSubstitutable(a, false));
    auto* s = Element(schema, u"s");
    // Blocking substitution does not stop an element from standing for itself.
    EXPECT_TRUE(s->CheckSubstitutable(s, false));
    // With true a refusal is thrown instead of returned as false. The exception is caught by hand
    // because its kind and clause are checked; a normal return is reported as a failure.
    try
    {
        s->CheckSubstitutable(Element(schema, u"sm"), true);
        ADD_FAILURE() << "a head blocking substitution admits a member";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cos_equiv_derived_ok_rec);
        EXPECT_EQ(SchemaU8(e.clause), "2.1");
    }
}

TEST_F(Declarations, XSIDeclarations)
{
    // The declaration of xsi:nil is shared: both calls must give the same component.
    const QoSymbol nil = GetXSINilDeclaration();
    ASSERT_TRUE(nil.GetPointer());
    EXPECT_EQ(nil.GetPointer(), GetXSINilDeclaration().GetPointer());
    EXPECT_EQ(SchemaU8(AsAttributeDeclaration(nil)->GetTargetNamespace().c_str()),
              "http://www.w3.org/2001/XMLSchema-instance");
    // The declaration of xsi:type is made anew by each call and takes the validator, so the two
    // results must differ.
    const QoSymbol type1 = CreateXSITypeDeclaration(validator);
    const QoSymbol type2 = CreateXSITypeDeclaration(validator);
    EXPECT_NE(type1.GetPointer(), type2.GetPointer());
    QoXMLVal_SimpleTypeDefinitionImpl* qname = AsAttributeDeclaration(type1)->GetType();
    ASSERT_NE(qname, nullptr);
    // The base type is looked up by name and namespace, so the test needs no pointer to the
    // built-in QName.
    EXPECT_TRUE(qname->IsDerivedFrom(QoSymbol(u"QName"), QoSymbol(XMLSchemaNamespace)));
}
