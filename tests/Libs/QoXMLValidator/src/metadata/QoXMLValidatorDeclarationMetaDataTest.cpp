// Element, attribute, model-group, wildcard, facet and entity metadata over schema and DTD
// components: properties, description rows, value proposals, value checks with their messages, and the
// node bindings of a symbol space.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace declmeta
{
std::string U8(const QoString& s)
{
    return SchemaU8(s.c_str());
}

// Pairs labels with values up to the shorter list, so a surplus entry on either side is not shown.
// Two pairs give for example "Element=size|Default=3".
std::string Rows(const std::vector<QoString>& labels, const std::vector<QoString>& values)
{
    std::string out;
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i)
        out += (out.empty() ? "" : "|") + U8(labels[i]) + "=" + U8(values[i]);
    return out;
}

// Values are joined with a blank, so one value "A B" and two values "A" and "B" look the same.
// Where that matters, the number of values has to be checked as well.
std::string Join(const std::vector<QoString>& values)
{
    std::string out;
    for (const QoString& v : values)
        out += (out.empty() ? "" : " ") + U8(v);
    return out;
}

size_t SymbolMembersCount(const QoSymbol& s)
{
    return SymbolMembers(s).size();
}

// The result is a plain pointer that does not keep the object alive, so a handle must outlive it.
// An object of another class gives null, which the tests use to check the kind of a child.
template <class T> T* As(const QoXMLValidatorMetaData& m)
{
    return m.As<T>();
}

// The tests find these declarations by name and expect exact rows, so a changed value here changes
// expectations below. Some come in pairs: 'empty' and 'full' differ only in minOccurs of their
// child c, which decides whether content is required.
constexpr const char* kSchema = R"(
  <xs:simpleType name='color'>
    <xs:restriction base='xs:token'>
      <xs:enumeration value='red'/><xs:enumeration value='green'/><xs:enumeration value='blue'/>
    </xs:restriction>
  </xs:simpleType>
  <xs:simpleType name='short8'>
    <xs:restriction base='xs:string'><xs:maxLength value='8' fixed='true'/></xs:restriction>
  </xs:simpleType>
  <xs:element name='paint' type='t:color'/>
  <xs:element name='one' type='xs:decimal' fixed='1'/>
  <xs:element name='code' type='xs:token' fixed='A B'/>
  <xs:element name='size' type='xs:int' default='3' nillable='true'/>
  <xs:element name='head' type='xs:string' abstract='true' block='extension restriction' final='restriction'/>
  <xs:element name='sealed' type='xs:string' block='substitution' final='#all'/>
  <xs:element name='m1' type='xs:string' substitutionGroup='t:head'/>
  <xs:element name='m2' type='xs:string' substitutionGroup='t:head'/>
  <xs:element name='note' type='xs:string'>
    <xs:annotation><xs:documentation>
       A note.
    </xs:documentation></xs:annotation>
  </xs:element>
  <xs:element name='box' xmlns:ext='urn:ext' ext:colour='red' id='b1'>
    <xs:complexType>
      <xs:sequence>
        <xs:element ref='t:paint' minOccurs='0' maxOccurs='5'/>
        <xs:choice><xs:element name='a' type='xs:string'/><xs:element name='b' type='xs:string'/></xs:choice>
        <xs:any namespace='##other' processContents='lax' minOccurs='0'/>
      </xs:sequence>
      <xs:attribute name='need' type='xs:string' use='required'/>
      <xs:attribute name='opt' type='xs:int' default='7'/>
      <xs:attribute name='fix' type='xs:decimal' fixed='1.5'/>
      <xs:attribute name='plain' type='xs:string'/>
    </xs:complexType>
  </xs:element>
  <xs:element name='empty'><xs:complexType><xs:sequence>
    <xs:element name='c' type='xs:string' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>
  <xs:notation name='png' public='image/png'/>
  <xs:element name='full'><xs:complexType><xs:sequence>
    <xs:element name='c' type='xs:string'/></xs:sequence></xs:complexType></xs:element>
)";

// Every test gets its own fixture object, so the schema is loaded afresh each time and nothing a
// test does to it reaches the next.
class DeclarationMetaData : public SchemaFixture
{
protected:
    void SetUp() override
    {
        schema = LoadSchema(kSchema, nullptr, "elementFormDefault='qualified'");
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // schema without testing it again.
        ASSERT_TRUE(schema.GetPointer());
    }

    QoXMLVal_SchemaImpl* Schema() const { return static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer()); }

    // Wraps a global element declaration in a metadata object. An unknown name is recorded as a
    // failure, yet an object over an empty symbol is still returned, so the caller goes on without
    // a null handle.
    QoXMLValidatorMetaData Element(const char16_t* name)
    {
        const QoSymbol d = Schema()->Find(SymbolSpaceElements, name);
        EXPECT_TRUE(d.GetPointer()) << SchemaU8(name);
        // Kept for the test's length: callers hold plain pointers.
        kept.emplace_back(new QoXMLValidatorElementImpl(d, nullptr));
        // When the vector grows, only the handles move. The objects they hold stay where they are,
        // and plain pointers taken from earlier calls remain usable.
        return kept.back();
    }

    // The content particle of a global element's complex type.
    QoSymbol ContentOf(const char16_t* name)
    {
        const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(Schema()->Find(SymbolSpaceElements, name));
        const QoXMLVal_ComplexTypeDefinitionImpl* c = d ? AsComplexType(d->typeDefinition) : nullptr;
        // An element that is not declared, or whose type is simple, gives an empty symbol.
        return c ? c->contentType : QoSymbol();
    }

    // Attribute uses are searched by making a metadata object for each one and comparing its name,
    // so the lookup goes through the code under test. Only the matching object is kept, and the
    // others go with their handles.
    QoXMLValidatorMetaData Attribute(const char16_t* element, const char16_t* name)
    {
        const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(Schema()->Find(SymbolSpaceElements, element));
        QoXMLVal_ComplexTypeDefinitionImpl* c = d ? AsComplexType(d->typeDefinition) : nullptr;
        std::vector<QoSymbol> uses;
        if (c)
            c->CollectAttributeUses(uses, true);
        for (const QoSymbol& u : uses)
        {
            QoXMLValidatorMetaData m(new QoXMLValidatorAttributeImpl(u, nullptr));
            if (m->GetNameText() == name)
            {
                kept.push_back(m);
                return m;
            }
        }
        ADD_FAILURE() << "no attribute " << SchemaU8(name);
        // The failure is already recorded. The empty handle makes the caller's own null assertion
        // stop the test.
        return QoXMLValidatorMetaData();
    }

    QoSymbol schema;
    // Declared after the schema and therefore destroyed before it, so the metadata objects go
    // before the components they describe.
    std::vector<QoXMLValidatorMetaData> kept;
};

TEST_F(DeclarationMetaData, ElementPropertiesFollowTheDeclaration)
{
    struct Case
    {
        const char16_t* name;
        bool hasDefault, fixed, nillable, abstract, substitutes, requiresContent;
        // Both are bit sets: 1 stands for extension, 2 for restriction and 16 for substitution.
        // The element head blocks the first two, which gives 1 | 2, and '#all' as final on sealed
        // gives 3.
        int final, block;
    };
    // A fixed value does not count as a default, so the element one has the first flag false and
    // the second true. The substitutes flag is expected for every row, including the element that
    // blocks substitution.
    const Case cases[] = {
        {u"paint", false, false, false, false, true, false, 0, 0},
        {u"one", false, true, false, false, true, false, 0, 0},
        {u"size", true, false, true, false, true, false, 0, 0},
        {u"head", false, false, false, true, true, false, 2, 1 | 2},
        {u"sealed", false, false, false, false, true, false, 3, 16},
        {u"empty", false, false, false, false, true, false, 0, 0},
        {u"full", false, false, false, false, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.name));
        auto* e = As<QoXMLValidatorElementImpl>(Element(c.name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->HasDefault(), c.hasDefault);
        EXPECT_EQ(e->IsFixed(), c.fixed);
        EXPECT_EQ(e->IsNillable(), c.nillable);
        EXPECT_EQ(e->IsAbstract(), c.abstract);
        EXPECT_EQ(e->HasSubstitutes(), c.substitutes);
        EXPECT_EQ(e->RequiresContent(), c.requiresContent);
        EXPECT_EQ(e->GetFinal(), c.final);
        EXPECT_EQ(e->GetBlock(), c.block);
        EXPECT_TRUE(e->IsGlobal());
        EXPECT_FALSE(e->IsReference());
        EXPECT_TRUE(e->IsQualified());
        // A global declaration is not a particle and has no occurrence of its own, so both bounds
        // are 0. A reference to it in a content model has real bounds, as the reference test below
        // shows with 0 and 5.
        EXPECT_EQ(e->GetMinOccurs(), 0);
        EXPECT_EQ(e->GetMaxOccurs(), 0);
        EXPECT_EQ(e->GetKind(), MetaElement);
        // Schema components answer 16 here, where the declarations of the DTD test answer 4.
        EXPECT_EQ(e->GetGrammarKind(), 16);
    }
}

// An element's unique, key and keyref as editors read them: names in the target namespace, categories,
// the selector's and fields' texts, the annotation, and the key a keyref refers to.
TEST_F(DeclarationMetaData, IdentityConstraintsAnswerTheirDefinitions)
{
    // SetUp has already loaded the shared schema through this validator, so it is reset before a
    // second one is loaded.
    validator->Reset();
    const QoSymbol own = LoadSchema(
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='item' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='id'/><xs:attribute name='n'/></xs:complexType></xs:element>"
        "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='to'/><xs:attribute name='n'/></xs:complexType></xs:element>"
        "</xs:sequence></xs:complexType>"
        "<xs:key name='k'><xs:annotation><xs:documentation>Items by id.</xs:documentation></xs:annotation>"
        "<xs:selector xpath='t:item'/><xs:field xpath='@id'/><xs:field xpath='attribute::n'/></xs:key>"
        "<xs:unique name='u'><xs:selector xpath='.//t:ref'/><xs:field xpath='@to'/></xs:unique>"
        "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='child::t:ref'/><xs:field xpath='@to'/>"
        "<xs:field xpath='@n'/></xs:keyref>"
        "</xs:element>",
        nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(own.GetPointer());
    const QoSymbol r = static_cast<QoXMLVal_SchemaImpl*>(own.GetPointer())->Find(SymbolSpaceElements, u"r");
    QoXMLValidatorMetaData element(new QoXMLValidatorElementImpl(r, nullptr));
    auto* e = As<QoXMLValidatorElementImpl>(element);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->HasIdentityConstraints());
    std::vector<QoXMLValidatorMetaData> constraints;
    // The return value is 0 although the vector is filled. The number of constraints has to be
    // read from the vector, unlike with GetFields below, whose result equals the number of fields.
    EXPECT_EQ(e->GetIdentityConstraints(&constraints), 0u);
    ASSERT_EQ(constraints.size(), 3u);
    std::vector<std::string> seen;
    for (const QoXMLValidatorMetaData& m : constraints)
    {
        auto* c = As<QoXMLValidatorIdentityConstraintImpl>(m);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetKind(), MetaIdentityConstraint);
        EXPECT_EQ(SchemaU8(c->GetNamespace().c_str()), "urn:t");
        std::vector<QoString> fields;
        const size_t count = c->GetFields(&fields);
        EXPECT_EQ(count, fields.size());
        // Each constraint becomes one text: name, category, selector, fields in brackets, the key
        // referred to and the annotation. One comparison at the end then covers everything, and a
        // mismatch prints the whole row.
        std::string row = SchemaU8(c->GetName().c_str()) + " " + std::to_string(c->GetCategory()) + " " +
                          U8(c->GetSelector()) + " [" + Join(fields) + "]";
        const QoXMLValidatorMetaData key = c->GetReferencedKey();
        // A constraint in the list gives a non-null handle even when it refers to no key. The
        // object behind it has an empty name, which the row shows as "none".
        ASSERT_FALSE(key.IsNull()) << row;
        auto* k = As<QoXMLValidatorIdentityConstraintImpl>(key);
        const std::string keyName = SchemaU8(k->GetName().c_str());
        row += " -> " + (keyName.empty() ? std::string("none") : keyName);
        const QoXMLValidatorMetaData annotation = c->GetAnnotation();
        // The same holds for annotations: without one the handle is set and its text is empty.
        ASSERT_FALSE(annotation.IsNull()) << row;
        row += " '" + U8(As<QoXMLValidatorAnnotationImpl>(annotation)->GetText()) + "'";
        seen.push_back(row);
    }
    // Sorting makes the comparison independent of the order in which the constraints are listed.
    std::sort(seen.begin(), seen.end());
    // The categories are 1 for key, 2 for keyref and 3 for unique. The XPath texts come back as
    // written: "attribute::n" and "child::t:ref" are not shortened to "@n" and "t:ref".
    const std::vector<std::string> expected = {
        "k 1 t:item [@id attribute::n] -> none 'Items by id.'",
        "kr 2 child::t:ref [@to @n] -> k ''",
        "u 3 .//t:ref [@to] -> none ''",
    };
    EXPECT_EQ(seen, expected);
    // The object over nothing that a key's referenced key gives answers with the defaults.
    for (const QoXMLValidatorMetaData& m : constraints)
    {
        auto* c = As<QoXMLValidatorIdentityConstraintImpl>(m);
        if (c->GetCategory() != 1)
            continue;
        // The handle is kept in a local because the pointer taken from it is used in all the
        // checks that follow.
        const QoXMLValidatorMetaData none = c->GetReferencedKey();
        auto* nothing = As<QoXMLValidatorIdentityConstraintImpl>(none);
        std::vector<QoString> fields;
        EXPECT_EQ(nothing->GetCategory(), 0);
        EXPECT_EQ(nothing->GetFields(&fields), 0u);
        EXPECT_TRUE(nothing->GetSelector().IsEmpty());
        EXPECT_EQ(nothing->GetName().GetPointer(), nullptr);
        // The object over nothing gives a null handle in its turn, so following referenced keys
        // ends after one such object.
        EXPECT_TRUE(nothing->GetReferencedKey().IsNull());
        EXPECT_TRUE(nothing->GetAnnotation().IsNull());
    }
}

TEST_F(DeclarationMetaData, AbstractHeadListsItsMembersButNotItself)
{
    auto* head = As<QoXMLValidatorElementImpl>(Element(u"head"));
    std::vector<QoXMLValidatorMetaData> members;
    head->GetSubstitutes(&members);
    std::vector<std::string> names;
    for (const QoXMLValidatorMetaData& m : members)
        names.push_back(SchemaU8(m->GetNameText().c_str()));
    // The order of the members is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"m1", "m2"}));
    // Looks from the other end: a member leads back to the head it names in substitutionGroup.
    EXPECT_EQ(As<QoXMLValidatorElementImpl>(Element(u"m1"))->GetSubstitutionGroupHead()->GetNameText(), u"head");
}

TEST_F(DeclarationMetaData, ReferenceParticleGivesItsOccurrenceAndTheGlobalDeclaration)
{
    QoXMLValidatorMetaData group(new QoXMLValidatorModelGroupImpl(ContentOf(u"box"), nullptr));
    auto* g = As<QoXMLValidatorModelGroupImpl>(group);
    EXPECT_EQ(g->GetCompositor(), ContentModelSequence);
    EXPECT_EQ(SchemaU8(g->GetNameText().c_str()), "sequence");
    // GetChildren returns the length of the list after the call, so the count is the group's own
    // only when the list starts empty.
    std::vector<QoXMLValidatorMetaData> children;
    ASSERT_EQ(g->GetChildren(&children), 3u);
    auto* ref = As<QoXMLValidatorElementImpl>(children[0]);
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->IsReference());
    EXPECT_TRUE(ref->IsGlobal());
    EXPECT_EQ(ref->GetMinOccurs(), 0);
    EXPECT_EQ(ref->GetMaxOccurs(), 5);
    // Compares addresses, not names: the reference must lead to the very declaration that the
    // schema holds.
    EXPECT_EQ(ref->GetDefinition().GetPointer(), Schema()->Find(SymbolSpaceElements, u"paint").GetPointer());
    auto* choice = As<QoXMLValidatorModelGroupImpl>(children[1]);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetCompositor(), ContentModelChoice);
    auto* any = As<QoXMLValidatorWildcardImpl>(children[2]);
    ASSERT_NE(any, nullptr);
    // In the schema this wildcard has processContents 'lax' and namespace '##other', and each of
    // the two is answered as 2, on a scale of its own.
    EXPECT_EQ(any->GetProcessContents(), 2);
    EXPECT_EQ(any->GetNamespaceConstraint(), 2);
    EXPECT_EQ(any->GetMinOccurs(), 0);
    EXPECT_EQ(any->GetMaxOccurs(), 1);
    // Appending: a second call doubles the list.
    EXPECT_EQ(g->GetChildren(&children), 6u);
}

TEST_F(DeclarationMetaData, ElementDescriptionsAreWholeRows)
{
    // The same two lists serve all the cases without being cleared here. GetInfo has to replace
    // their contents, otherwise the second case would still show the rows of the first.
    std::vector<QoString> labels, values;
    struct Case
    {
        const char16_t* name;
        const char* rows;
    };
    // The documentation text in the schema has line breaks and indentation round it, and the row
    // has only "A note.". An element without default, fixed value or annotation gives its name row
    // alone.
    const Case cases[] = {
        {u"size", "Element=size|Default=3"},
        {u"one", "Element=one|Fixed=1"},
        {u"note", "Element=note|Annotation=A note."},
        {u"paint", "Element=paint"},
    };
    for (const Case& c : cases)
    {
        As<QoXMLValidatorElementImpl>(Element(c.name))->GetInfo(&labels, &values);
        EXPECT_EQ(Rows(labels, values), c.rows) << SchemaU8(c.name);
    }
    QoXMLValidatorElementImpl nothing(QoSymbol(), nullptr);
    // The lists still hold the rows of the last case, so this also checks that an object over
    // nothing empties them.
    nothing.GetInfo(&labels, &values);
    EXPECT_TRUE(labels.empty() && values.empty());
}

TEST_F(DeclarationMetaData, ValueProposalsAndChecksOfElements)
{
    std::vector<QoString> values;
    // An enumerated type proposes all its values. Without an enumeration the fixed value or the
    // default is the only proposal: "A B" for code, as one value, and "3" for size. Each call
    // replaces the previous list.
    EXPECT_EQ(As<QoXMLValidatorElementImpl>(Element(u"paint"))->GetValueProposals(false, &values), 3u);
    EXPECT_EQ(Join(values), "red green blue");
    As<QoXMLValidatorElementImpl>(Element(u"code"))->GetValueProposals(false, &values);
    EXPECT_EQ(Join(values), "A B");
    As<QoXMLValidatorElementImpl>(Element(u"size"))->GetValueProposals(false, &values);
    EXPECT_EQ(Join(values), "3");

    struct Case
    {
        const char16_t* element;
        const char16_t* text;
        bool valid;
        const char* message;
    };
    // Whitespace is treated as the type prescribes before values are compared. " 01.00 " is the
    // decimal 1, and "  A   B " collapses to the token "A B", while "AB" has no blank and differs.
    // Only a mismatch with a fixed value quotes the two values in its message; a text outside the
    // datatype names just the type and the element.
    const Case cases[] = {
        // Fixed values compare as values of the type, as the validator compares them.
        {u"one", u"1", true, ""},
        {u"one", u"1.0", true, ""},
        {u"one", u" 01.00 ", true, ""},
        {u"one", u"2", false,
         "Invalid value 2 for datatype decimal in element t:one (must match 'fixed' value constraint with value 1)"},
        {u"code", u"  A   B ", true, ""},
        {u"code", u"AB", false,
         "Invalid value AB for datatype token in element t:code (must match 'fixed' value constraint with value A B)"},
        {u"paint", u"green", true, ""},
        {u"paint", u"pink", false, "Invalid value for datatype color in element t:paint"},
        {u"size", u"12", true, ""},
        {u"size", u"twelve", false, "Invalid value for datatype int in element t:size"},
    };
    for (const Case& c : cases)
    {
        // A fresh message for every case, so that a valid value can be seen to leave it empty.
        QoString message;
        EXPECT_EQ(As<QoXMLValidatorElementImpl>(Element(c.element))->CheckValue(QoString(c.text), true, &message, 2),
                  c.valid)
            << SchemaU8(c.text);
        EXPECT_EQ(U8(message), c.message) << SchemaU8(c.text);
    }
}

TEST_F(DeclarationMetaData, AttributeUsesAnswerOccurrenceValueAndRows)
{
    struct Case
    {
        const char16_t* name;
        bool required, optional, prohibited, hasDefault, fixed;
        const char* rows;
    };
    // Optional is true only for the attribute with neither a use, a default nor a fixed value: opt
    // is not required, yet answers false. The occurrence row appears only for the required one.
    const Case cases[] = {
        {u"need", true, false, false, false, false, "Attribute=need|Occurrence=required"},
        {u"opt", false, false, false, true, false, "Attribute=opt|Default=7"},
        {u"fix", false, false, false, false, true, "Attribute=fix|Fixed=1.5"},
        {u"plain", false, true, false, false, false, "Attribute=plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.name));
        auto* a = As<QoXMLValidatorAttributeImpl>(Attribute(u"box", c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->IsRequired(), c.required);
        EXPECT_EQ(a->IsOptional(), c.optional);
        EXPECT_EQ(a->IsProhibited(), c.prohibited);
        EXPECT_EQ(a->HasDefault(), c.hasDefault);
        EXPECT_EQ(a->IsFixed(), c.fixed);
        EXPECT_FALSE(a->IsReference());
        EXPECT_FALSE(a->IsGlobal());
        std::vector<QoString> labels, values;
        a->GetInfo(&labels, &values);
        EXPECT_EQ(Rows(labels, values), c.rows);
    }
    auto* fix = As<QoXMLValidatorAttributeImpl>(Attribute(u"box", u"fix"));
    QoString message;
    // 1.50 and 1.5 are the same decimal once the blanks are gone, so the fixed value matches
    // although the texts differ.
    EXPECT_TRUE(fix->CheckValue(QoString(u" 1.50 "), true, &message, 3));
    EXPECT_FALSE(fix->CheckValue(QoString(u"2"), true, &message, 3));
    // Unlike in the element test, the refused value leaves no text here even though a message was
    // passed.
    EXPECT_TRUE(message.IsEmpty());
    std::vector<QoString> values;
    EXPECT_EQ(fix->GetValueProposals(false, &values), 1u);
    EXPECT_EQ(Join(values), "1.5");
    // A null node passes the node check, both for a real attribute and for the object over nothing
    // below. A value, in contrast, is refused when there is no declaration to check it against.
    EXPECT_TRUE(fix->CheckNode(nullptr, 0));
    QoXMLValidatorAttributeImpl nothing(QoSymbol(), nullptr);
    EXPECT_TRUE(nothing.CheckNode(nullptr, 0));
    EXPECT_FALSE(nothing.CheckValue(QoString(u"x"), false, nullptr, 0));
}

TEST_F(DeclarationMetaData, ForeignAttributesLeaveOutUnqualifiedOnes)
{
    std::vector<QoXMLData*> foreign;
    // The box element also has name and id, which are in no namespace. Only ext:colour counts as
    // foreign.
    EXPECT_EQ(Element(u"box")->GetForeignAttributes(foreign), 1u);
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_EQ(std::u16string_view(foreign[0]->GetLocalName()), u"colour");
    QoXMLValidatorElementImpl nothing(QoSymbol(), nullptr);
    // The list still holds the entry from above, so the 0 goes together with the list being
    // emptied.
    EXPECT_EQ(nothing.GetForeignAttributes(foreign), 0u);
    EXPECT_TRUE(foreign.empty());
}

TEST_F(DeclarationMetaData, FacetsAndTheirKindNames)
{
    const QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(Schema()->Find(SymbolSpaceTypes, u"short8"));
    ASSERT_NE(s, nullptr);
    QoXMLVal_FacetImpl* maxLength = s->GetOwnFacet(u"maxLength");
    ASSERT_NE(maxLength, nullptr);
    // GetOwnFacet gives a plain pointer, while the metadata object is made from a symbol, so the
    // facet is wrapped in one that stays in scope as long as the object.
    const QoSymbol handle = HoldSymbol(maxLength);
    QoXMLValidatorFacetImpl facet(handle, nullptr);
    EXPECT_EQ(facet.GetFacetKind(), FacetKindMaxLength);
    EXPECT_TRUE(facet.IsFixedFacet());
    EXPECT_EQ(U8(facet.GetValue()), "8");

    struct Case
    {
        int32_t code;
        const char* name;
    };
    const Case names[] = {{2, "length"},        {16, "pattern"},       {32, "enumeration"},
                          {128, "maxInclusive"}, {4096, "fractionDigits"}, {8142, "fixed facet"},
                          {3, ""},               {0, ""}};
    for (const Case& c : names)
    {
        // The string starts with old text because codes without a name, such as 3 and 0, must
        // clear it rather than leave it alone.
        QoString out(u"stale");
        FacetKindName(c.code, out);
        EXPECT_EQ(U8(out), c.name) << c.code;
    }
}

TEST_F(DeclarationMetaData, PathLookUpsWalkTheContentModels)
{
    QoXMLValidatorSymbolSpaceImpl* space = facade.GetRootSymbolSpace().GetPointer();
    ASSERT_NE(space, nullptr);
    // The look-ups go through the symbol space, which finds this schema's declarations only after
    // it has been registered there.
    validator->RegisterSchema(schema, space, false);
    auto step = [](const char16_t* local)
    {
        QoXSQNameParts parts;
        parts.localName = QoSymbol(local);
        parts.namespaceName = QoSymbol(u"urn:t");
        return parts;
    };
    struct Case
    {
        // All names but the last are elements to walk through, and the last one is what is looked
        // for.
        std::vector<const char16_t*> path;
        // The kind wanted for the last name only. The same path with another kind may find
        // nothing.
        int32_t kind;
        const char* found; // the metadata kind and name; empty for none
    };
    // box/a is found although a sits in a choice within the sequence, and box/paint through a
    // reference. Paths that can't be walked give nothing: a has a simple type and so no children,
    // and box has no child called nothing. An empty path gives nothing either.
    const Case cases[] = {
        {{u"box"}, MetaElement, "32 box"},
        {{u"box", u"paint"}, MetaElement, "32 paint"},
        {{u"box", u"a"}, MetaElement, "32 a"},
        {{u"box", u"need"}, MetaAttribute, "64 need"},
        {{u"box", u"absent"}, MetaAttribute, ""},
        {{u"box", u"a", u"paint"}, MetaElement, ""},
        {{u"box", u"nothing", u"paint"}, MetaElement, ""},
        {{u"color"}, MetaSimpleType, "16 color"},
        {{u"png"}, MetaNotation, ""},
        {{}, MetaElement, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<QoXSQNameParts> path;
        std::string where;
        for (const char16_t* name : c.path)
        {
            path.push_back(step(name));
            where += SchemaU8(name) + std::string("/");
        }
        // Local attributes are unqualified.
        if (c.kind == MetaAttribute && !path.empty())
            path.back().namespaceName = QoSymbol();
        // The result is compared as the number of its kind and its name, for example "64 need" for
        // an attribute, so a declaration of the right name but the wrong kind would not pass.
        const QoXMLValidatorMetaData found = space->FindDeclarationByPath(path, c.kind);
        EXPECT_EQ(found.IsNull() ? std::string() : std::to_string(found->GetKind()) + " " + SchemaU8(found->GetNameText().c_str()),
                  c.found)
            << where;
    }
    // The notation exists: the kind alone keeps it out.
    EXPECT_TRUE(Schema()->Find(SymbolSpaceNotations, u"png").GetPointer());
    // The single-name look-up has to reach the same registered schema. Only size is declared
    // nillable, which shows that the right element was found.
    const QoXMLValidatorMetaData one = space->FindDeclaration(QoSymbol(u"urn:t"), QoSymbol(u"size"), MetaElement);
    ASSERT_FALSE(one.IsNull());
    EXPECT_TRUE(one.As<QoXMLValidatorElementImpl>()->IsNillable());
}

TEST(DeclarationMetaDataDTD, DTDDeclarationsContentAndAttributes)
{
    QoDTDCheckedDocument doc(u"<!DOCTYPE r [\n"
                             u"<!ELEMENT r (a?, b*)>\n"
                             u"<!ELEMENT s (a, b*)>\n"
                             u"<!ELEMENT a EMPTY>\n"
                             u"<!ELEMENT b (#PCDATA|a)*>\n"
                             u"<!ELEMENT c ANY>\n"
                             u"<!ATTLIST a kind (x|y|z) 'y' one CDATA #FIXED '1' need CDATA #REQUIRED>\n"
                             u"<!ENTITY pic SYSTEM 'pic.png' NDATA png>\n"
                             u"<!NOTATION png SYSTEM 'image/png'>\n"
                             u"<!ENTITY % pe 'x'>\n"
                             u"]><r/>");
    struct Case
    {
        const char16_t* name;
        bool requiresContent;
        int32_t compositor;
        const char* groupName;
    };
    // Content is required only where no empty sequence matches: (a?, b*) can be empty, (a, b*)
    // needs an a. Mixed content and ANY can be empty as well. The mixed group is the one whose
    // name is empty text.
    const Case cases[] = {
        {u"r", false, ContentModelSequence, "sequence"}, {u"s", true, ContentModelSequence, "sequence"},
        {u"a", false, ContentModelEmpty, "empty"},        {u"b", false, ContentModelMixed, ""},
        {u"c", false, ContentModelAll, "all"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SchemaU8(c.name));
        const QoSymbol d = doc.Find(u"/elementdecl", c.name);
        ASSERT_TRUE(d.GetPointer());
        QoXMLValidatorElementImpl e(d, nullptr);
        EXPECT_EQ(e.RequiresContent(), c.requiresContent);
        EXPECT_TRUE(e.IsGlobal());
        EXPECT_EQ(e.GetGrammarKind(), 4);
        QoXMLValidatorModelGroupImpl group(GetElementDecl(d)->GetParticle(), nullptr);
        EXPECT_EQ(group.GetCompositor(), c.compositor);
        EXPECT_EQ(SchemaU8(std::u16string(group.GetNameText()).c_str()), c.groupName);
    }
    // The children of (a?, b*): name particles with their occurrence.
    QoXMLValidatorModelGroupImpl r(GetElementDecl(doc.Find(u"/elementdecl", u"r"))->GetParticle(), nullptr);
    std::vector<QoXMLValidatorMetaData> children;
    ASSERT_EQ(r.GetChildren(&children), 2u);
    auto* a = As<QoXMLValidatorElementImpl>(children[0]);
    auto* b = As<QoXMLValidatorElementImpl>(children[1]);
    // Both children must be elements, as the name particles are presented through the element
    // class and not as groups.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetNameText(), u"a");
    EXPECT_EQ(a->GetMinOccurs(), 0);
    EXPECT_EQ(a->GetMaxOccurs(), 1);
    EXPECT_EQ(b->GetMinOccurs(), 0);
    // An unbounded maximum is -1, so code that compares bounds must not read it as less than the
    // minimum.
    EXPECT_EQ(b->GetMaxOccurs(), -1);
    // The particle holds a name only, and its definition is the declaration found under that name
    // in the DTD.
    EXPECT_EQ(a->GetDefinition().GetPointer(), doc.Find(u"/elementdecl", u"a").GetPointer());

    QoXMLValidatorAttributeImpl kind(doc.FindAttribute(u"a", u"kind"), nullptr);
    QoXMLValidatorAttributeImpl one(doc.FindAttribute(u"a", u"one"), nullptr);
    QoXMLValidatorAttributeImpl need(doc.FindAttribute(u"a", u"need"), nullptr);
    EXPECT_TRUE(kind.HasDefault());
    EXPECT_EQ(U8(kind.GetDefaultValue()), "y");
    EXPECT_TRUE(one.IsFixed());
    EXPECT_EQ(U8(one.GetFixedValue()), "1");
    EXPECT_TRUE(need.IsRequired());
    std::vector<QoString> labels, values;
    need.GetInfo(&labels, &values);
    EXPECT_EQ(Rows(labels, values), "Attribute=need|Occurrence=required");
    std::vector<QoString> proposals;
    // All three values are offered in declared order, and the default y does not narrow the list.
    kind.GetValueProposals(false, &proposals);
    EXPECT_EQ(Join(proposals), "x y z");
    EXPECT_TRUE(kind.CheckValue(QoString(u"z"), false, nullptr, 3));
    EXPECT_FALSE(kind.CheckValue(QoString(u"w"), false, nullptr, 3));

    // One facet object per enumeration value.
    int n = 0;
    for (const QoSymbol& value : GetAttlistDecl(doc.FindAttribute(u"a", u"kind"))->GetEnumerationInOrder())
    {
        // All values of a DTD enumeration belong to one attribute declaration, so the third
        // argument tells the facet which value it stands for.
        QoXMLValidatorFacetImpl f(doc.FindAttribute(u"a", u"kind"), nullptr, value);
        EXPECT_EQ(f.GetFacetKind(), FacetKindEnumeration);
        EXPECT_FALSE(f.IsFixedFacet());
        EXPECT_EQ(SchemaU8(std::u16string(f.GetNameText()).c_str()), "enumeration");
        // The expected values run 'x', 'y', 'z' as n goes from 0 to 2, which also checks the
        // order. EXPECT_EQ evaluates its arguments once, so n grows by one in each round.
        EXPECT_EQ(U8(f.GetValue()), std::string(1, static_cast<char>('x' + n++)));
    }
    EXPECT_EQ(n, 3);

    QoXMLValidatorEntityImpl pic(doc.Find(u"/GEDecl", u"pic"), nullptr);
    EXPECT_EQ(pic.GetKind(), MetaGeneralEntity);
    // The NDATA part makes pic an unparsed entity and gives it a notation name. The parameter
    // entity below has its text in the declaration, which makes it both parsed and internal.
    EXPECT_FALSE(pic.IsParsed());
    EXPECT_FALSE(pic.IsInternal());
    EXPECT_EQ(U8(pic.GetNotationName()), "png");
    EXPECT_EQ(U8(pic.GetSystemId()), "pic.png");
    QoXMLValidatorEntityImpl pe(doc.Find(u"/PEDecl", u"pe"), nullptr);
    EXPECT_EQ(pe.GetKind(), MetaParameterEntity);
    EXPECT_TRUE(pe.IsParsed());
    EXPECT_TRUE(pe.IsInternal());
    EXPECT_EQ(U8(pe.GetNotationName()), "");
    QoXMLValidatorEntityImpl other(doc.Find(u"/elementdecl", u"a"), nullptr);
    // A component that is not an entity declaration has the kind 0 instead of a wrong entity kind.
    EXPECT_EQ(other.GetKind(), 0);
}

TEST(DeclarationMetaDataDTD, NodeChecksLeaveTheValidatorAsItWas)
{
    QoDTDCheckedDocument doc(u"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>"
                             u"<!ATTLIST a n NMTOKEN #IMPLIED>]><r><a n='x1'/></r>");
    QoXMLData* r = QoDTDFindNode(doc.document.get(), QoXMLDataKind::Element, u"r");
    QoXMLData* a = QoDTDFindNode(doc.document.get(), QoXMLDataKind::Element, u"a");
    QoXMLData* n = QoDTDFindNode(doc.document.get(), QoXMLDataKind::Attribute, u"n");
    ASSERT_TRUE(r && a && n);
    // Flags, mode and current node are set to marked values first. The checks below work with the
    // same validator and have to put all three back, or the validation around them would go on in
    // the wrong state.
    doc.validator.SetFlags(0x40);
    doc.validator.SetMode(1);
    doc.validator.SetCurrentNode(r);
    QoXMLValidatorElementImpl declR(doc.Find(u"/elementdecl", u"r"), nullptr);
    QoXMLValidatorElementImpl declA(doc.Find(u"/elementdecl", u"a"), nullptr);
    EXPECT_TRUE(declR.CheckNode(r, 0));
    EXPECT_TRUE(declA.CheckNode(a, 0));
    // r holds an element where a allows none.
    EXPECT_FALSE(declA.CheckNode(r, 0));
    QoXMLValidatorAttributeImpl attribute(doc.FindAttribute(u"a", u"n"), nullptr);
    EXPECT_TRUE(attribute.CheckNodeValue(n, false, nullptr));
    EXPECT_TRUE(attribute.CheckNode(n, 0));
    // NMTOKEN allows no blank inside the value, so this text is refused, while 'x1' in the
    // document passes.
    EXPECT_FALSE(attribute.CheckValue(QoString(u"two tokens"), false, nullptr, 3));
    // These come after the refused checks as well, so the state must be restored on failure too
    // and not only on success.
    EXPECT_EQ(doc.validator.GetFlags(), 0x40u);
    EXPECT_EQ(doc.validator.GetMode(), 1);
    EXPECT_EQ(doc.validator.GetCurrentNode(), r);
}

TEST(DeclarationMetaDataSpace, BindingLeavesWithItsNode)
{
    // The space works on a set that holds the text "/" and two subsets, marked "/unresolved" and
    // "/entities". They are made by hand here because the space is used without a facade.
    QoSymbol root = QoSymbol::MakeSet(QoSymbol(u"/"));
    root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/unresolved")), false);
    root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/entities")), false);
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> space(new QoXMLValidatorSymbolSpaceImpl(root, nullptr));
    QoDTDCheckedDocument doc(u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>");
    const QoSymbol declaration = doc.Find(u"/elementdecl", u"r");

    QoXMLData* first = new QoXMLDataElement();
    space->SetNodeDeclaration(first, declaration);
    EXPECT_EQ(space->GetBindingCount(), 1u);
    EXPECT_FALSE(space->GetNodeMetadata(first).IsNull());
    first->DeleteSelf();
    // The node is gone, and so is its binding: a node made at the same address finds none.
    EXPECT_EQ(space->GetBindingCount(), 0u);
    // Whether the allocator reuses the address is not certain. The check holds either way, and
    // with a reused address it shows that no old binding is picked up.
    QoXMLData* second = new QoXMLDataElement();
    EXPECT_TRUE(space->GetNodeMetadata(second).IsNull());
    second->DeleteSelf();

    // The entity registry: the first of a name stays; guests follow named entities.
    // Entity components: each answers to the text "entity" in its set.
    QoSymbol e1, e2, guest;
    QoXMLVal_entity::Create(e1, nullptr, QoSymbol(u"urn:first"));
    QoXMLVal_entity::Create(e2, nullptr, QoSymbol(u"urn:second"));
    QoXMLVal_entity::Create(guest, nullptr, QoSymbol(u"urn:guest"));
    EXPECT_TRUE(space->AddEntity(QoSymbol(u"doc"), e1));
    // The name is taken already, and the look-up on the next line must still give the first
    // entity. The result of this call is not checked.
    space->AddEntity(QoSymbol(u"doc"), e2);
    EXPECT_EQ(space->GetEntityByName(QoSymbol(u"doc")).GetPointer(), e1.GetPointer());
    EXPECT_TRUE(space->AddGuestEntity(guest));
    // The flag decides whether guests are included: one named entity without them, two entities
    // with the guest.
    EXPECT_EQ(SymbolMembersCount(space->GetEntities(false)), 1u);
    EXPECT_EQ(SymbolMembersCount(space->GetEntities(true)), 2u);
    // Removing an unknown name gives a null handle, while a known name hands back the entity that
    // was registered under it.
    EXPECT_TRUE(space->RemoveEntity(QoSymbol(u"nothing")).IsNull());
    EXPECT_EQ(space->RemoveEntity(QoSymbol(u"doc")).GetPointer(), e1.GetPointer());
    EXPECT_TRUE(space->GetEntityByName(QoSymbol(u"doc")).IsNull());

    // Dropping the last handle destroys the space, which must take its two subsets out of the
    // root. The root itself belongs to the test and outlives the space, so it can be looked at
    // afterwards.
    space = QoRefHandle<QoXMLValidatorSymbolSpaceImpl>();
    EXPECT_TRUE(root.SetFindText(u"/unresolved").IsNull());
    EXPECT_TRUE(root.SetFindText(u"/entities").IsNull());
}
} // namespace declmeta
