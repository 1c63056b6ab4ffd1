/*
 * Loads small XML Schema documents held in string literals and checks what the validator makes of
 * their complex types: content type, attribute uses, wildcards, derivation answers, content
 * automata and the XBRL checks. Tables of schema text with an expected error go through
 * ExpectOutcomes, while the other tests fetch a resolved type with Type and look into its fields.
 * The loads of one test share the fixture's validator and facade, so error state has to be cleared
 * between a failing load and the next. The type pointers own nothing, so the schema symbol stays
 * in scope while they are used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

namespace complextypes
{
// One row of an outcome table: the schema components to load and the error that must stop the
// load. In a row with kind 0 the clause is not compared, so an empty string there says nothing.
struct CTOutcome
{
    // Holds the components without the surrounding schema element. Types declared here are
    // referred to with the prefix t, those of XML Schema with xs.
    std::string body;
    int32_t kind; // 0: the schema loads
    // Compared as text with the clause of the reported failure. In a row that expects an error, an
    // empty string is a real expectation: the error must come without a clause, as for an
    // ambiguous model inside one type.
    const char* clause;
};

// Takes each name from the declaration behind the use and sorts the result, so a comparison does
// not depend on the order in which the set yields its members. A null symbol, or one of another
// class, gives an empty list; a test that expects no names therefore cannot tell an empty set from
// an absent one. A use without a declaration still adds an entry, under an empty name.
std::vector<std::string> UseNames(const QoSymbol& set)
{
    std::vector<std::string> names;
    // The class check has to come before the static_cast, which tests nothing itself.
    if (set.GetPointer() && set.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& u : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
            if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u))
                names.push_back(SchemaU8(use->GetDeclaration() ? use->GetDeclaration()->name.c_str() : u""));
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace complextypes

// Adds to the schema fixture a lookup of complex types by name and a runner for outcome tables. It
// holds no state of its own.
class ComplexTypes : public SchemaFixture
{
protected:
    // Searches the schema's symbol space for types and narrows the result to a complex type. A
    // schema that failed to load gives null, so a test asserts the schema first and the type
    // before it dereferences it. The pointer is not an owning one: a caller that needs a symbol
    // wraps it in HoldSymbol.
    QoXMLVal_ComplexTypeDefinitionImpl* Type(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        return s ? AsComplexType(s->Find(SymbolSpaceTypes, name)) : nullptr;
    }

    // Loads each row as a schema of its own and compares the outcome. The checks are EXPECTs, so a
    // wrong row does not keep the later ones from running, and the schema text is printed to tell
    // which row it was.
    void ExpectOutcomes(const std::vector<complextypes::CTOutcome>& table)
    {
        for (const complextypes::CTOutcome& o : table)
        {
            // Kind and clause are preset because a row that loads may leave the structure
            // untouched, and the message below would then print indeterminate values.
            QoXMLValidatorException failure;
            failure.kind = 0;
            failure.clause = nullptr;
            const QoSymbol schema = LoadSchema(o.body, &failure);
            // The validator and the facade outlive the row. Both are cleaned before the checks, so
            // the early continue of a row that loads cannot skip it and an error of this row is
            // not carried into the next. The failure was filled in during the load and is still
            // there to compare.
            validator->Reset();
            facade.GetPendingRecords().clear();
            if (!o.kind)
            {
                EXPECT_TRUE(schema.GetPointer())
                    << o.body << ": kind " << failure.kind << " " << SchemaU8(failure.clause);
                continue;
            }
            // An expected error has three parts: no schema symbol comes back, the kind matches,
            // and so does the clause. Checking the clause matters because several rules share a
            // kind; k_Schema_derivation_ok_restriction, for one, is told apart by clauses from
            // 1.final to 5.4.1.2.
            EXPECT_FALSE(schema.GetPointer()) << o.body;
            EXPECT_EQ(failure.kind, o.kind) << o.body << " " << SchemaU8(failure.clause);
            EXPECT_EQ(SchemaU8(failure.clause), o.clause) << o.body;
        }
    }
};

// Checks that a child element ends up in one field of the type definition and is counted there
// once, both for the short form, where particles and attributes stand directly under complexType,
// and for complexContent and simpleContent.
TEST_F(ComplexTypes, ReadingFilesEachChildOnce)
{
    // The types build on each other: prohibits restricts attrs, and facets restricts sc, whose
    // content is the simple type s. That gives one schema with inherited attributes, a prohibited
    // one and a simple content that is narrowed twice.
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='empty'/>"
        "<xs:complexType name='attrs'><xs:annotation/><xs:attribute name='a'/></xs:complexType>"
        "<xs:complexType name='prohibits'><xs:complexContent><xs:restriction base='t:attrs'>"
        "<xs:attribute name='a' use='prohibited'/></xs:restriction></xs:complexContent></xs:complexType>"
        "<xs:simpleType name='s'><xs:restriction base='xs:int'/></xs:simpleType>"
        "<xs:complexType name='sc'><xs:simpleContent><xs:extension base='t:s'/></xs:simpleContent>"
        "</xs:complexType>"
        "<xs:complexType name='facets'><xs:simpleContent><xs:restriction base='t:sc'>"
        "<xs:simpleType><xs:restriction base='t:s'/></xs:simpleType><xs:maxInclusive value='5'/>"
        "</xs:restriction></xs:simpleContent></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());

    // An empty complexType restricts anyType with complex content and nothing in it.
    const QoXMLVal_ComplexTypeDefinitionImpl* empty = Type(schema, u"empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetDerivationMethod(), uint32_t{DerivationRestriction});
    EXPECT_TRUE(empty->HasComplexContent());
    ASSERT_TRUE(AsComplexType(empty->GetBaseType()));
    EXPECT_TRUE(AsComplexType(empty->GetBaseType())->IsAnyType());
    // A null content type is how empty content is represented, so code that reads contentType has
    // to test it before it asks for a particle.
    EXPECT_FALSE(empty->contentType.GetPointer());
    EXPECT_TRUE(complextypes::UseNames(empty->attributeUses).empty());

    // Annotation and attribute of the implicit form: each filed once.
    const QoXMLVal_ComplexTypeDefinitionImpl* attrs = Type(schema, u"attrs");
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(attrs->annotations.size(), 1u);
    EXPECT_EQ(attrs->localAttributeUses.size(), 1u);

    // A prohibited use is only among the prohibited ones, and the base's use is not inherited.
    const QoXMLVal_ComplexTypeDefinitionImpl* prohibits = Type(schema, u"prohibits");
    ASSERT_NE(prohibits, nullptr);
    // The restriction names a only to forbid it. It must not turn up as a local use, or the type
    // would offer the attribute it prohibits; it has to be remembered all the same, or a would be
    // inherited from attrs.
    EXPECT_TRUE(prohibits->localAttributeUses.empty());
    EXPECT_EQ(prohibits->prohibitedUseList.size(), 1u);
    EXPECT_TRUE(complextypes::UseNames(prohibits->attributeUses).empty());
    std::vector<QoSymbol> listed;
    // The handle takes a symbol to a non-const object, hence the const_cast; the call itself just
    // gathers. The return value is the number of uses, which is 0 here because the one use of the
    // base is prohibited.
    EXPECT_EQ(
        QoXMLVal_ComplexTypeDefinition(HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(prohibits)))
            .CollectAttributeUses(listed, true),
        0u);

    // Facets go to the anonymous content type, the simpleType child to its own field; the content
    // restricts the base's content type.
    const QoXMLVal_ComplexTypeDefinitionImpl* facets = Type(schema, u"facets");
    ASSERT_NE(facets, nullptr);
    EXPECT_FALSE(facets->HasComplexContent());
    EXPECT_TRUE(AsSimpleType(facets->simpleTypeChild));
    ASSERT_TRUE(AsSimpleType(facets->simpleContentType));
    // Both fields point at the same anonymous simple type. The maxInclusive facet must sit on that
    // type: counted in singleFacets it is one, and the simpleType child does not take it.
    EXPECT_EQ(facets->contentType.GetPointer(), facets->simpleContentType.GetPointer());
    EXPECT_EQ(AsSimpleType(facets->simpleContentType)->singleFacets.size(), 1u);
}

// Follows the way the content type is put together from the type's own particle, the base's
// content type and the mixed flag. Much of it is checked by pointer identity, since the question
// is whether a particle is shared with the base, taken from the type itself or newly made.
TEST_F(ComplexTypes, ContentTypeByTheMappingRules)
{
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='base'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
        "<xs:complexType name='mixedBase' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence>"
        "</xs:complexType>"
        "<xs:complexType name='both'><xs:complexContent><xs:extension base='t:base'><xs:sequence>"
        "<xs:element name='b'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>"
        "<xs:complexType name='inherits'><xs:complexContent><xs:extension base='t:mixedBase'/>"
        "</xs:complexContent></xs:complexType>"
        "<xs:complexType name='mixedTail'><xs:complexContent mixed='true'><xs:extension base='t:mixedBase'/>"
        "</xs:complexContent></xs:complexType>"
        "<xs:complexType name='optionalChoice'><xs:choice minOccurs='0'/></xs:complexType>"
        "<xs:complexType name='requiredChoice'><xs:choice/></xs:complexType>"
        "<xs:complexType name='emptyMixed' mixed='true'><xs:sequence/></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    // Steps from a particle to its term and gives null when the term is no model group, so the
    // result needs an assertion before use.
    auto group = [](const QoSymbol& particle) { return AsModelGroup(QoXMLVal_Particle(particle).GetTerm()); };

    // sequence(base particle, own particle), 1..1.
    const QoXMLVal_ComplexTypeDefinitionImpl* both = Type(schema, u"both");
    const QoXMLVal_ComplexTypeDefinitionImpl* base = Type(schema, u"base");
    ASSERT_TRUE(both && base);
    const QoXMLVal_ModelGroupImpl* merged = group(both->contentType);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetCompositor(), uint32_t{CompositorSequence});
    ASSERT_EQ(merged->GetParticles().size(), 2u);
    // The merged sequence refers to the base's own particle and to the particle written in the
    // extension, not to copies. Changing either particle through one type would therefore show in
    // the other.
    EXPECT_EQ(merged->GetParticles()[0].GetPointer(), base->contentType.GetPointer());
    EXPECT_EQ(merged->GetParticles()[1].GetPointer(), both->explicitParticle.GetPointer());
    EXPECT_EQ(QoXMLVal_Particle(both->contentType).GetMinOccurs(), 1u);
    EXPECT_EQ(QoXMLVal_Particle(both->contentType).GetMaxOccurs(), 1u);

    // No own particle, mixed not said: the base's content and mixed flag.
    const QoXMLVal_ComplexTypeDefinitionImpl* inherits = Type(schema, u"inherits");
    ASSERT_NE(inherits, nullptr);
    // With nothing to add, the extension shares the base's content particle. Wrapping it in
    // another sequence would accept the same documents but break this identity.
    EXPECT_EQ(inherits->contentType.GetPointer(), Type(schema, u"mixedBase")->contentType.GetPointer());
    EXPECT_TRUE(inherits->IsMixed());

    // No own particle but mixed="true": an empty mixed sequence after the base's particle.
    const QoXMLVal_ComplexTypeDefinitionImpl* tail = Type(schema, u"mixedTail");
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(group(tail->contentType), nullptr);
    ASSERT_EQ(group(tail->contentType)->GetParticles().size(), 2u);
    // The second particle is the one made for the extension. It is a sequence with no particles in
    // it, kept because a mixed content needs a particle to hang on even where no element may
    // stand.
    const QoXMLVal_ModelGroupImpl* emptyTail = group(group(tail->contentType)->GetParticles()[1]);
    ASSERT_NE(emptyTail, nullptr);
    EXPECT_TRUE(emptyTail->GetParticles().empty());
    EXPECT_TRUE(tail->IsMixed());

    // An empty choice that may be left out is empty content; one that must occur stays.
    EXPECT_FALSE(Type(schema, u"optionalChoice")->contentType.GetPointer());
    // Without minOccurs the choice must occur once, and a choice with no alternatives cannot be
    // satisfied. Dropping it as empty content would turn a type that accepts nothing into one that
    // accepts an empty element, so the written particle is kept.
    EXPECT_EQ(Type(schema, u"requiredChoice")->contentType.GetPointer(),
              Type(schema, u"requiredChoice")->explicitParticle.GetPointer());
    // Empty but mixed: a new empty sequence, 1..1.
    const QoXMLVal_ComplexTypeDefinitionImpl* emptyMixed = Type(schema, u"emptyMixed");
    ASSERT_NE(group(emptyMixed->contentType), nullptr);
    // The sequence written in the type holds nothing and is replaced by a new one. The type must
    // not end with a null content type, because that would lose the text which mixed allows.
    EXPECT_NE(emptyMixed->contentType.GetPointer(), emptyMixed->explicitParticle.GetPointer());
    EXPECT_TRUE(emptyMixed->IsMixed());
}

// Covers the block and final sets with their schema-wide default, and the merging of attribute
// uses along restriction, extension and attribute groups.
TEST_F(ComplexTypes, DerivationSetsAndAttributeUses)
{
    // Only base carries a block attribute, so the other types fall back on blockDefault. That
    // default holds one token that is meaningful and one that is not, and the schema has to load
    // in spite of the second.
    const QoSymbol schema = LoadSchema(
        "<xs:attributeGroup name='g'><xs:attribute name='c'/><xs:attribute name='d' use='prohibited'/>"
        "</xs:attributeGroup>"
        "<xs:complexType name='base' block='extension restriction'><xs:attribute name='a' use='required'/>"
        "<xs:attribute name='b' type='xs:int'/></xs:complexType>"
        "<xs:complexType name='redeclares' final='#all'><xs:complexContent><xs:restriction base='t:base'>"
        "<xs:attribute name='a' use='required' type='xs:string'/><xs:attribute name='b' type='xs:byte'/>"
        "</xs:restriction></xs:complexContent></xs:complexType>"
        "<xs:complexType name='grouped'><xs:complexContent><xs:extension base='t:base'>"
        "<xs:attributeGroup ref='t:g'/></xs:extension></xs:complexContent></xs:complexType>",
        nullptr, "blockDefault='restriction bogus'");
    ASSERT_TRUE(schema.GetPointer());
    // The sets are bit masks. The type's own value, extension and restriction, replaces the
    // default and is not merged with it.
    EXPECT_EQ(Type(schema, u"base")->GetBlock(), uint32_t{DerivationExtension | DerivationRestriction});
    // The schema's default applies where the type says nothing; its other tokens are ignored.
    EXPECT_EQ(Type(schema, u"redeclares")->GetBlock(), uint32_t{DerivationRestriction});
    // For final, #all on a complex type comes out as exactly these two bits, with none for list or
    // union.
    EXPECT_EQ(Type(schema, u"redeclares")->GetFinal(), uint32_t{DerivationExtension | DerivationRestriction});

    // A redeclared use keeps the new declaration.
    const QoXMLVal_ComplexTypeDefinitionImpl* redeclares = Type(schema, u"redeclares");
    // Both attributes are declared in base and again in the restriction, yet each name appears
    // once. The loop below then tells which declaration won: the parent of each use must be the
    // restricting type and not base.
    EXPECT_EQ(complextypes::UseNames(redeclares->attributeUses), (std::vector<std::string>{"a", "b"}));
    for (const QoSymbol& u : *static_cast<const QoSymbolSetImpl*>(redeclares->attributeUses.GetPointer()))
        EXPECT_EQ(AsAttributeUse(u)->GetParent().GetPointer(), static_cast<const void*>(redeclares));

    // Extension: the base's uses and the group's, without the group's prohibited one.
    EXPECT_EQ(complextypes::UseNames(Type(schema, u"grouped")->attributeUses),
              (std::vector<std::string>{"a", "b", "c"}));
    std::vector<QoSymbol> ordered;
    // The set yields no promised order, but the collected list does: the uses of the base come
    // first, then those added by the extension. With a and b inherited, the group's c has to be at
    // index 2.
    QoXMLVal_ComplexTypeDefinition(HoldSymbol(Type(schema, u"grouped"))).CollectAttributeUses(ordered, true);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(SchemaU8(AsAttributeUse(ordered[2])->GetDeclaration()->name.c_str()), "c");
}

// Table of errors found while references are resolved and the type is put together: attribute
// values, the kind of base, all groups in extensions, duplicate attributes and a missing
// simpleType child.
TEST_F(ComplexTypes, ResolutionErrors)
{
    // Used by the row that declares x a second time in an extension. Its kind is the same as for a
    // clash between a local attribute and one from a group.
    const std::string base = "<xs:complexType name='b'><xs:sequence><xs:element name='a'/></xs:sequence>"
                             "<xs:attribute name='x'/></xs:complexType>";
    // In block the token #all cannot be combined with others, though blanks around it are
    // accepted. The value list is refused in final because it has no meaning for a complex type.
    // The last row loads because ##other admits urn:a, so the intersection of the two group
    // wildcards is not empty.
    ExpectOutcomes({
        // "#all" only stands as the whole value.
        {"<xs:complexType name='c' block='#all extension'/>", k_Schema_ct_props_correct, "1.attribute-value"},
        {"<xs:complexType name='c' final='list'/>", k_Schema_ct_props_correct, "1.attribute-value"},
        {"<xs:complexType name='c' block=' #all '/>", 0, ""},
        {"<xs:complexType name='c'><xs:complexContent><xs:extension base='xs:int'/></xs:complexContent>"
         "</xs:complexType>",
         k_Schema_src_ct, "1"},
        {"<xs:complexType name='a'><xs:all><xs:element name='e'/></xs:all></xs:complexType>"
         "<xs:complexType name='c'><xs:complexContent><xs:extension base='t:a'><xs:sequence>"
         "<xs:element name='f'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_cos_all_limited, "1-extension"},
        {base + "<xs:complexType name='c'><xs:complexContent><xs:extension base='t:b'>"
                "<xs:attribute name='x'/></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_ct_props_correct, "4"},
        {"<xs:attributeGroup name='g'><xs:attribute name='x'/></xs:attributeGroup>"
         "<xs:complexType name='c'><xs:attribute name='x'/><xs:attributeGroup ref='t:g'/></xs:complexType>",
         k_Schema_ct_props_correct, "4"},
        // A mixed base whose particle is emptiable: simple content needs a simpleType child.
        {"<xs:complexType name='m' mixed='true'><xs:sequence><xs:element name='a' minOccurs='0'/>"
         "</xs:sequence></xs:complexType><xs:complexType name='c'><xs:simpleContent>"
         "<xs:restriction base='t:m'/></xs:simpleContent></xs:complexType>",
         k_Schema_ct_props_correct, "1.simpleType"},

        // Attribute wildcards: intersected across groups, united with the base's.
        {"<xs:attributeGroup name='g1'><xs:anyAttribute namespace='##other'/></xs:attributeGroup>"
         "<xs:attributeGroup name='g2'><xs:anyAttribute namespace='urn:a'/></xs:attributeGroup>"
         "<xs:complexType name='c'><xs:attributeGroup ref='t:g1'/><xs:attributeGroup ref='t:g2'/>"
         "</xs:complexType>",
         0, ""},
    });
}

// Works through the two operations on attribute wildcards with small namespace lists, so each
// result can be checked by hand: groups combine by intersection, an extension and its base by
// union.
TEST_F(ComplexTypes, AttributeWildcardsByIntersectionAndUnion)
{
    // For groups, {a, b} meets {b, c} and leaves {b}. For local, {c, d} meets {b, c} and leaves
    // {c}. For union, {z} is joined to the {b} inherited from groups.
    const QoSymbol schema = LoadSchema(
        "<xs:attributeGroup name='g1'><xs:anyAttribute namespace='urn:a urn:b'/></xs:attributeGroup>"
        "<xs:attributeGroup name='g2'><xs:anyAttribute namespace='urn:b urn:c' processContents='lax'/>"
        "</xs:attributeGroup>"
        "<xs:complexType name='groups'><xs:attributeGroup ref='t:g1'/><xs:attributeGroup ref='t:g2'/>"
        "</xs:complexType>"
        "<xs:complexType name='local'><xs:attributeGroup ref='t:g2'/>"
        "<xs:anyAttribute namespace='urn:c urn:d' processContents='skip'/></xs:complexType>"
        "<xs:complexType name='union'><xs:complexContent><xs:extension base='t:groups'>"
        "<xs:anyAttribute namespace='urn:z'/></xs:extension></xs:complexContent></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    // Answers false when the type has no wildcard at all. A refused namespace therefore proves
    // something only together with an admitted one, which is why each type below is asked for
    // both.
    auto allows = [&](const char16_t* type, const char16_t* ns)
    {
        const QoXMLVal_WildcardImpl* w = AsWildcard(Type(schema, type)->attributeWildcard);
        return w && w->AllowsNamespace(QoSymbol(ns));
    };
    // The first group's wildcard intersected with every group's: urn:b, strict as the first.
    EXPECT_TRUE(allows(u"groups", u"urn:b"));
    EXPECT_FALSE(allows(u"groups", u"urn:a"));
    EXPECT_FALSE(allows(u"groups", u"urn:c"));
    // The second group says lax, so this would fail if the wildcard combined last, or the more
    // lenient one, decided processContents.
    EXPECT_EQ(AsWildcard(Type(schema, u"groups")->attributeWildcard)->processContents,
              uint32_t{PROCESS_STRICT});
    // The local wildcard intersected with the group's, with the local processContents.
    EXPECT_TRUE(allows(u"local", u"urn:c"));
    EXPECT_FALSE(allows(u"local", u"urn:d"));
    // The group's wildcard says lax. The one written in the type itself takes precedence over it,
    // whatever its position among the children.
    EXPECT_EQ(AsWildcard(Type(schema, u"local")->attributeWildcard)->processContents, uint32_t{PROCESS_SKIP});
    // An extension unites its own with the base's.
    EXPECT_TRUE(allows(u"union", u"urn:z"));
    EXPECT_TRUE(allows(u"union", u"urn:b"));
    EXPECT_FALSE(allows(u"union", u"urn:a"));
}

// Table of the rules checked on a finished type: ID attributes, extension, restriction, simple
// content over complex bases and circular derivation. Most rows differ from a valid schema in one
// point, so that the expected clause is the one that answers it.
TEST_F(ComplexTypes, ConstraintsAndDerivationRules)
{
    // The base has one required element, one required attribute and one fixed attribute. The
    // restriction rows leave most of this alone and change a single property.
    const std::string base = "<xs:complexType name='b'><xs:sequence><xs:element name='a'/></xs:sequence>"
                             "<xs:attribute name='x' use='required'/><xs:attribute name='y' fixed='1'/>"
                             "</xs:complexType>";
    // Wraps the given children in a restriction of b. Particles have to be repeated in a
    // restriction, while attributes that are not mentioned are inherited; that is why the row that
    // repeats just the sequence loads although x is required.
    auto restrictB = [&](const std::string& inner)
    {
        return base + "<xs:complexType name='c'><xs:complexContent><xs:restriction base='t:b'>" + inner +
               "</xs:restriction></xs:complexContent></xs:complexType>";
    };
    // An element-only type whose content is not emptiable, used where a simpleContent type names
    // the wrong sort of base.
    const std::string elementContent =
        "<xs:complexType name='e'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>";
    // The two ID attributes count wherever they come from, and a type derived from xs:ID counts as
    // ID. The attribute y has no type, so its fixed values are compared as text and 01 is not the
    // same as 1. An empty restriction fails with 5.3 because the base still demands an element a.
    // In the circle, p extends q and q extends p, so neither could be completed.
    ExpectOutcomes({
        // The implicit restriction of anyType passes every content and attribute rule.
        {"<xs:complexType name='c' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence>"
         "<xs:attribute name='x'/></xs:complexType>",
         0, ""},
        // Two ID attributes: locally, through a group, or inherited.
        {"<xs:complexType name='c'><xs:attribute name='i' type='xs:ID'/><xs:attribute name='j' type='xs:ID'/>"
         "</xs:complexType>",
         k_Schema_ct_props_correct, "5"},
        {"<xs:simpleType name='myId'><xs:restriction base='xs:ID'/></xs:simpleType>"
         "<xs:attributeGroup name='g'><xs:attribute name='j' type='t:myId'/></xs:attributeGroup>"
         "<xs:complexType name='c'><xs:attribute name='i' type='xs:ID'/><xs:attributeGroup ref='t:g'/>"
         "</xs:complexType>",
         k_Schema_ct_props_correct, "5"},
        {"<xs:complexType name='b'><xs:attribute name='i' type='xs:ID'/></xs:complexType>"
         "<xs:complexType name='c'><xs:complexContent><xs:extension base='t:b'>"
         "<xs:attribute name='j' type='xs:ID'/></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_ct_props_correct, "5"},
        // A restriction of a simple type.
        {"<xs:complexType name='c'><xs:simpleContent><xs:restriction base='xs:int'/></xs:simpleContent>"
         "</xs:complexType>",
         k_Schema_src_ct, "2.1"},
        // Extension: final on the base, complex and simple.
        {"<xs:complexType name='b' final='extension'/><xs:complexType name='c'><xs:complexContent>"
         "<xs:extension base='t:b'/></xs:complexContent></xs:complexType>",
         k_Schema_cos_ct_extends, "1.1"},
        {"<xs:simpleType name='s' final='#all'><xs:restriction base='xs:int'/></xs:simpleType>"
         "<xs:complexType name='c'><xs:simpleContent><xs:extension base='t:s'/></xs:simpleContent>"
         "</xs:complexType>",
         k_Schema_cos_ct_extends, "2.2"},
        // Extension: mixed must agree; simple content cannot take a particle.
        {"<xs:complexType name='b' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence>"
         "</xs:complexType><xs:complexType name='c'><xs:complexContent><xs:extension base='t:b'>"
         "<xs:sequence><xs:element "
         "name='z'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_cos_ct_extends, "1.4.3.2.2.1"},
        {"<xs:complexType name='b'><xs:simpleContent><xs:extension base='xs:int'/></xs:simpleContent>"
         "</xs:complexType><xs:complexType name='c'><xs:complexContent><xs:extension base='t:b'>"
         "<xs:sequence><xs:element "
         "name='z'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_cos_ct_extends, "1.4"},
        // Restriction: required dropped, fixed made default, optional for required, final.
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence>"), 0, ""},
        {restrictB(
             "<xs:sequence><xs:element name='a'/></xs:sequence><xs:attribute name='x' use='prohibited'/>"),
         k_Schema_derivation_ok_restriction, "3"},
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence><xs:attribute name='y' default='1'/>"),
         k_Schema_derivation_ok_restriction, "2.1.3"},
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence><xs:attribute name='y' fixed='01'/>"),
         k_Schema_derivation_ok_restriction, "2.1.3"},
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence><xs:attribute name='x'/>"),
         k_Schema_derivation_ok_restriction, "2.1.1"},
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence><xs:attribute name='new'/>"),
         k_Schema_derivation_ok_restriction, "2.2"},
        {restrictB("<xs:sequence><xs:element name='a'/></xs:sequence><xs:anyAttribute/>"),
         k_Schema_derivation_ok_restriction, "4.1"},
        {"<xs:complexType name='b' final='restriction'/><xs:complexType name='c'><xs:complexContent>"
         "<xs:restriction base='t:b'/></xs:complexContent></xs:complexType>",
         k_Schema_derivation_ok_restriction, "1.final"},
        // Content: empty against required content; mixed against element-only.
        {restrictB(""), k_Schema_derivation_ok_restriction, "5.3"},
        {base + "<xs:complexType name='c' mixed='true'><xs:complexContent><xs:restriction base='t:b'>"
                "<xs:sequence><xs:element name='a'/></xs:sequence></xs:restriction></xs:complexContent>"
                "</xs:complexType>",
         k_Schema_derivation_ok_restriction, "5.4.1.2"},
        // Simple content whose base has element content.
        {elementContent + "<xs:complexType name='c'><xs:simpleContent><xs:restriction base='t:e'>"
                          "<xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType></xs:restriction>"
                          "</xs:simpleContent></xs:complexType>",
         k_Schema_src_ct, "2.1"},
        {"<xs:complexType name='m' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence>"
         "</xs:complexType><xs:complexType name='c'><xs:simpleContent><xs:restriction base='t:m'>"
         "<xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType></xs:restriction></xs:simpleContent>"
         "</xs:complexType>",
         k_Schema_src_ct, "2.1.2"},
        {elementContent + "<xs:complexType name='c'><xs:simpleContent><xs:extension base='t:e'/>"
                          "</xs:simpleContent></xs:complexType>",
         k_Schema_src_ct, "2.1.3"},
        // A mixed, emptiable base restricted to simple content with its simpleType is fine.
        {"<xs:complexType name='m' mixed='true'><xs:sequence><xs:element name='a' minOccurs='0'/>"
         "</xs:sequence></xs:complexType><xs:complexType name='c'><xs:simpleContent>"
         "<xs:restriction base='t:m'><xs:simpleType><xs:restriction base='xs:int'/></xs:simpleType>"
         "</xs:restriction></xs:simpleContent></xs:complexType>",
         0, ""},
        // A circle of bases.
        {"<xs:complexType name='p'><xs:complexContent><xs:extension base='t:q'/></xs:complexContent>"
         "</xs:complexType><xs:complexType name='q'><xs:complexContent><xs:extension base='t:p'/>"
         "</xs:complexContent></xs:complexType>",
         k_Schema_ct_props_correct, "3"},
    });
}

// Only the XML Schema namespace's types are spared the derivation rules: a user's type named
// anyType is judged like any other.
TEST_F(ComplexTypes, AUserTypeNamedAnyTypeIsJudged)
{
    // Each row would load if the exemption looked at the local name alone. The first extends a
    // base that is final for extension; the second drops a required attribute.
    ExpectOutcomes({
        {"<xs:complexType name='b' final='extension'/><xs:complexType name='anyType'><xs:complexContent>"
         "<xs:extension base='t:b'/></xs:complexContent></xs:complexType>",
         k_Schema_cos_ct_extends, "1.1"},
        {"<xs:complexType name='b'><xs:attribute name='x' use='required'/></xs:complexType>"
         "<xs:complexType name='anyType'><xs:complexContent><xs:restriction base='t:b'>"
         "<xs:attribute name='x' use='prohibited'/></xs:restriction></xs:complexContent>"
         "</xs:complexType>",
         k_Schema_derivation_ok_restriction, "3"},
    });
}

// Checks the walk up the chain of bases, with derivation methods that may be blocked, first as a
// plain answer and then as a raised error with its clause.
TEST_F(ComplexTypes, TypeDerivationOK)
{
    // The chain is c by restriction from b, b by extension from a, and a from anyType. The type
    // other is on no path from c, so it serves as a base that cannot be reached.
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='a'><xs:sequence><xs:element name='e' minOccurs='0'/></xs:sequence>"
        "</xs:complexType>"
        "<xs:complexType name='b'><xs:complexContent><xs:extension base='t:a'/></xs:complexContent>"
        "</xs:complexType>"
        "<xs:complexType name='c'><xs:complexContent><xs:restriction base='t:b'><xs:sequence>"
        "<xs:element name='e' minOccurs='0'/></xs:sequence></xs:restriction></xs:complexContent>"
        "</xs:complexType>"
        "<xs:complexType name='other'/>");
    ASSERT_TRUE(schema.GetPointer());
    // Three locals hold the symbols because the table below stores their addresses; they must
    // outlive it.
    const QoSymbol a = HoldSymbol(Type(schema, u"a"));
    const QoSymbol b = HoldSymbol(Type(schema, u"b"));
    const QoSymbol other = HoldSymbol(Type(schema, u"other"));
    const QoXMLVal_ComplexTypeDefinitionImpl* c = Type(schema, u"c");
    // One question to the derivation check, with the answer expected without raising and the
    // clause expected with it.
    struct Case
    {
        const QoXMLVal_ComplexTypeDefinitionImpl* derived;
        const QoSymbol* base;
        // Bit mask of the derivation methods that may not occur on the way to the base; 0 blocks
        // none.
        uint32_t blocking;
        bool expected;
        const char* clause; // raised with the raise flag
    };
    // With extension blocked, c itself passes, being a restriction, but the step from b to a is an
    // extension: the fault lies further up and is reported as clause 2. With restriction blocked,
    // c fails at its own step, clause 1. Towards other, c still has bases to try and reports 2,
    // whereas the base of a is anyType already, which gives 2.3.1.
    const Case cases[] = {
        {c, &b, 0, true, ""},
        {c, &a, 0, true, ""},
        {c, &a, DerivationExtension, false, "2"},
        {c, &b, DerivationRestriction, false, "1"},
        {c, &other, 0, false, "2"},
        {Type(schema, u"a"), &other, 0, false, "2.3.1"},
    };
    for (const Case& k : cases)
    {
        // The call without the raise flag has to come back with false rather than throw; an
        // exception here would end the test.
        EXPECT_EQ(k.derived->IsValidlyDerivedFrom(*k.base, k.blocking, false), k.expected) << k.clause;
        if (k.expected)
            continue;
        try
        {
            k.derived->IsValidlyDerivedFrom(*k.base, k.blocking, true);
            // Reached when the raising call returned normally. Without this line a check that
            // answers false but forgets to throw would pass unnoticed.
            ADD_FAILURE() << "no error for clause " << k.clause;
        }
        catch (const QoXMLValidatorException& e)
        {
            EXPECT_EQ(e.kind, k_Schema_cos_ct_derived_ok);
            EXPECT_EQ(SchemaU8(e.clause), k.clause);
        }
        // Records left by the raised error are dropped, so they do not pile up over the cases.
        facade.GetPendingRecords().clear();
    }
    // Through the type-definition handle as well.
    EXPECT_TRUE(QoXMLVal_TypeDefinition(HoldSymbol(const_cast<QoXMLVal_ComplexTypeDefinitionImpl*>(c)))
                    .IsValidlyDerivedFrom(a, 0, false));
}

// Covers the questions asked of a content model by element name: whether a child may repeat, which
// declaration or wildcard admits it, and which wildcards the model has.
TEST_F(ComplexTypes, ContentQueries)
{
    // Local elements are looked up with a null namespace and global ones, such as head and member,
    // with urn:t. The model of c ends in a wildcard for urn:t, which matters for the abstract head
    // below.
    const QoSymbol schema = LoadSchema(
        "<xs:element name='head' abstract='true'/><xs:element name='member' substitutionGroup='t:head'/>"
        "<xs:complexType name='c'><xs:sequence><xs:element name='a'/>"
        "<xs:element name='b' maxOccurs='unbounded'/><xs:any namespace='##other'/>"
        "<xs:element ref='t:head'/><xs:any namespace='urn:t'/></xs:sequence></xs:complexType>"
        "<xs:complexType name='twice'><xs:sequence maxOccurs='2'><xs:element name='a'/></xs:sequence>"
        "</xs:complexType>"
        "<xs:complexType name='late'><xs:sequence><xs:any namespace='##any'/>"
        "<xs:element name='z'/></xs:sequence></xs:complexType>"
        "<xs:complexType name='all'><xs:all><xs:element name='a'/></xs:all></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    const QoSymbol ns(u"urn:t");
    const QoXMLVal_ComplexTypeDefinition c(HoldSymbol(Type(schema, u"c")));
    EXPECT_TRUE(c.IsRepeatableChild(QoSymbol(u"b"), QoSymbol()));
    EXPECT_FALSE(c.IsRepeatableChild(QoSymbol(u"a"), QoSymbol()));
    // The element a has no maxOccurs of its own here; it repeats because the sequence around it
    // may occur twice. The check has to take the enclosing groups into account and not just the
    // element's particle.
    EXPECT_TRUE(QoXMLVal_ComplexTypeDefinition(HoldSymbol(Type(schema, u"twice")))
                    .IsRepeatableChild(QoSymbol(u"a"), QoSymbol()));
    EXPECT_FALSE(QoXMLVal_ComplexTypeDefinition(HoldSymbol(Type(schema, u"all")))
                     .IsRepeatableChild(QoSymbol(u"a"), QoSymbol()));

    // The same variable receives the result of each lookup on purpose: after a hit it still holds
    // a declaration, so a later lookup that matches through a wildcard must set it back to null.
    QoSymbol declaration;
    // A member of the abstract head's substitution group.
    EXPECT_TRUE(c.FindElementDeclaration(QoSymbol(u"member"), ns, declaration));
    ASSERT_NE(AsElementDeclaration(declaration), nullptr);
    EXPECT_EQ(SchemaU8(AsElementDeclaration(declaration)->name.c_str()), "member");
    // The abstract head itself is never the answer; the wildcard after it admits the name.
    EXPECT_TRUE(c.FindElementDeclaration(QoSymbol(u"head"), ns, declaration));
    EXPECT_FALSE(declaration.GetPointer());
    // No namespace is admitted by neither wildcard: ##other leaves out names without a namespace,
    // and the last one lists urn:t alone.
    EXPECT_FALSE(c.FindElementDeclaration(QoSymbol(u"nowhere"), QoSymbol(), declaration));
    // Matched only by a wildcard: true without a declaration; a later declaration wins.
    EXPECT_TRUE(c.FindElementDeclaration(QoSymbol(u"x"), QoSymbol(u"urn:else"), declaration));
    EXPECT_FALSE(declaration.GetPointer());
    const QoXMLVal_ComplexTypeDefinition late(HoldSymbol(Type(schema, u"late")));
    // The wildcard stands first and admits z, yet the search may not stop there. It goes on
    // through the model, because a declaration says more about the element than a wildcard does.
    EXPECT_TRUE(late.FindElementDeclaration(QoSymbol(u"z"), QoSymbol(), declaration));
    EXPECT_TRUE(AsElementDeclaration(declaration));

    // Each wildcard once, in order.
    const std::vector<QoSymbol> wildcards = c.CollectElementWildcards(true);
    ASSERT_EQ(wildcards.size(), 2u);
    EXPECT_EQ(AsWildcard(QoXMLVal_Particle(wildcards[0]).GetTerm())->namespaceKind, uint32_t{WILDCARD_NOT});

    // A null handle answers the neutral values.
    const QoXMLVal_ComplexTypeDefinition none;
    // Calls on a handle without a type must return instead of dereferencing null. The answers are
    // mostly false, 0 or empty, but HasComplexContent is true, so a caller cannot use that query
    // to test for a type.
    std::vector<QoSymbol> uses;
    EXPECT_FALSE(none.IsRepeatableChild(QoSymbol(u"a"), QoSymbol()));
    EXPECT_FALSE(none.FindElementDeclaration(QoSymbol(u"a"), QoSymbol(), declaration));
    EXPECT_EQ(none.CollectAttributeUses(uses, true), 0u);
    EXPECT_TRUE(none.CollectElementWildcards(true).empty());
    EXPECT_TRUE(none.HasComplexContent());
    EXPECT_FALSE(none.IsMixed());
    EXPECT_EQ(none.GetBlock(), 0u);
    EXPECT_FALSE(none.CheckXBRLItemType(QoSymbol(), true));
    EXPECT_FALSE(none.GetAutomatonTokens().GetPointer());
    EXPECT_EQ(none.TryGetAllowedChildElements(nullptr, nullptr, nullptr, 0, nullptr, nullptr), 0);
}

// Completion builds an automaton for a type's own particle and checks that each element can be
// attributed to one particle, also where the content of a base runs into that of its extension.
// The second half looks at which types have an automaton.
TEST_F(ComplexTypes, CompletionBuildsContentAutomataAndChecksAttributionAcrossExtensions)
{
    // Declares both global elements, a and b. References to the same declaration are what makes
    // two particles compete in the rows below.
    const std::string a = "<xs:element name='a'/><xs:element name='b'/>";
    // The content of B may be left out, so after it the next particle can begin at once, and while
    // it lasts another a can still follow.
    const std::string optionalA =
        "<xs:complexType name='B'><xs:sequence><xs:element ref='t:a' minOccurs='0'/>"
        "</xs:sequence></xs:complexType>";
    // Builds an extension whose content may be a particle, an attribute or both, so that chains of
    // types can be written on one line.
    auto extension = [](const char* name, const char* base, const std::string& content)
    {
        return std::string("<xs:complexType name='") + name + "'><xs:complexContent><xs:extension base='" +
               base + "'>" + content + "</xs:extension></xs:complexContent></xs:complexType>";
    };
    const std::string startsWithA = "<xs:sequence><xs:element ref='t:a'/></xs:sequence>";
    // In the first row the content is an optional a and then a: on reading an a it is open which
    // of the two it is. The second row has the same sequence split between B and E, where neither
    // model is ambiguous alone. With b in the extension there is no clash. Extending anyType with
    // elements fails because its wildcard can take the new element as well, and this error carries
    // a clause.
    ExpectOutcomes({
        // Inside one model.
        {a + "<xs:complexType name='T'><xs:sequence><xs:element ref='t:a' minOccurs='0'/>"
             "<xs:element ref='t:a'/></xs:sequence></xs:complexType>",
         k_Schema_cos_nonambig, ""},
        // Across the end of the base's content and the start of the extension's.
        {a + optionalA + extension("E", "t:B", startsWithA), k_Schema_cos_nonambig, ""},
        {a + optionalA + extension("E", "t:B", "<xs:sequence><xs:element ref='t:b'/></xs:sequence>"), 0, ""},
        // A base without content of its own is passed over: its base's end meets the extension.
        {a + optionalA + extension("M", "t:B", "<xs:attribute name='x'/>") +
             extension("E", "t:M", startsWithA),
         k_Schema_cos_nonambig, ""},
        // An emptiable middle extension hands its base's end on to the next one.
        {a + optionalA +
             extension("M", "t:B", "<xs:sequence><xs:element ref='t:b' minOccurs='0'/></xs:sequence>") +
             extension("E", "t:M", startsWithA),
         k_Schema_cos_nonambig, ""},
        // Element content added to anyType's; a user's type named anyType is an ordinary base.
        {"<xs:complexType name='E' mixed='true'><xs:complexContent><xs:extension base='xs:anyType'>"
         "<xs:sequence><xs:element "
         "name='x'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>",
         k_Schema_cos_nonambig, "anyType_extension"},
        {"<xs:complexType name='anyType'><xs:sequence><xs:element name='y' minOccurs='0'/></xs:sequence>"
         "</xs:complexType>" +
             extension("E", "t:anyType", "<xs:sequence><xs:element name='x'/></xs:sequence>"),
         0, ""},
    });

    // The error of an ambiguous model names the type whose content it is.
    QoXMLValidatorException failure;
    // Preset so that the assertion on kind fails cleanly if the load succeeds and nothing is
    // written.
    failure.kind = 0;
    LoadSchema(a + "<xs:complexType name='T'><xs:choice><xs:element ref='t:a'/><xs:element ref='t:a'/>"
                   "</xs:choice></xs:complexType>",
               &failure);
    ASSERT_EQ(failure.kind, k_Schema_cos_nonambig);
    // The component tells which type the model belongs to; the two elements in value and detail
    // would not show that.
    ASSERT_NE(AsComplexType(failure.component), nullptr);
    EXPECT_EQ(SchemaU8(AsComplexType(failure.component)->name.c_str()), "T");
    // It names the two competing elements, itself and the copy of it nested for the report alike.
    for (const QoXMLValidatorException* record : {&failure, failure.nested.empty() ? &failure : &failure.nested.back()})
        for (const QoSymbol* part : {&record->value, &record->detail})
        {
            // In this choice both particles refer to a, so the two reported parts must both be
            // declarations with that name.
            const QoXMLVal_ElementDeclarationImpl* competing = AsElementDeclaration(*part);
            ASSERT_NE(competing, nullptr);
            EXPECT_EQ(SchemaU8(competing->name.c_str()), "a");
        }
    // The ambiguous schema above failed on purpose. Its state has to go before the next schema is
    // loaded with the same validator.
    validator->Reset();
    facade.GetPendingRecords().clear();

    // Which types get an automaton, and over which particle.
    const QoSymbol schema = LoadSchema(
        a + optionalA + extension("E", "t:B", "<xs:sequence><xs:element ref='t:b'/></xs:sequence>") +
        extension("N", "t:B", "<xs:attribute name='x'/>") +
        "<xs:complexType name='all'><xs:all><xs:element name='a'/></xs:all></xs:complexType>"
        "<xs:complexType name='none'/>"
        "<xs:complexType name='simple'><xs:simpleContent><xs:extension base='xs:int'/></xs:simpleContent>"
        "</xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    // No automaton is made for an all group, for empty content, for simple content, or for N,
    // which adds an attribute and no particle. Callers therefore have to accept null, also for a
    // type that does have element content, such as N with the particle it inherits.
    for (const char16_t* name : {u"all", u"none", u"simple", u"N"})
        EXPECT_EQ(Type(schema, name)->GetContentAutomaton(), nullptr) << SchemaU8(name);
    for (const char16_t* name : {u"B", u"E"})
    {
        // The cast also checks the concrete class, which the functions used below belong to.
        auto* dfa = dynamic_cast<QoXMLVal_SchemaDFA*>(Type(schema, name)->GetContentAutomaton());
        ASSERT_NE(dfa, nullptr) << SchemaU8(name);
        // An extension's automaton covers its own particle only; a user's schema steps by counters.
        EXPECT_EQ(dfa->GetContentParticle().GetPointer(), Type(schema, name)->explicitParticle.GetPointer());
        EXPECT_TRUE(dfa->NeedsCounters()) << SchemaU8(name);
    }
}

// Checks that the ends of the earlier bases are not lost over many extensions that may all be
// empty, and that a long valid chain is not refused.
TEST_F(ComplexTypes, LongChainsOfEmptiableExtensionsKeepEveryBaseEndInView)
{
    // x0 holds a?; each later step adds its own optional element, so the ends of all the bases meet
    // the start of the next step. The clash with a sits at the step given, the chain running on
    // past the lengths where the bases' ends are gathered afresh.
    auto chain = [](int steps, int clashAt, bool siblings)
    {
        std::string body = "<xs:element name='a'/><xs:complexType name='x0'><xs:sequence>"
                           "<xs:element ref='t:a' minOccurs='0'/></xs:sequence></xs:complexType>";
        for (int i = 1; i < steps; ++i)
        {
            // The names p1, p2 and so on differ from each other and from a, so the one possible
            // conflict is with the a in x0. The step with the clash is also the one step that is
            // not optional.
            const std::string own = i == clashAt
                                        ? "<xs:element ref='t:a'/>"
                                        : "<xs:element name='p" + std::to_string(i) + "' minOccurs='0'/>";
            body += "<xs:complexType name='x" + std::to_string(i) +
                    "'><xs:complexContent><xs:extension base='t:x" + std::to_string(i - 1) +
                    "'><xs:sequence>" + own +
                    "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>";
        }
        // Two more extensions of the last step: siblings, each blind to the other's names.
        if (siblings)
            for (const char* name : {"s1", "s2"})
                body += std::string("<xs:complexType name='") + name +
                        "'><xs:complexContent><xs:extension base='t:x" + std::to_string(steps - 1) +
                        "'><xs:sequence><xs:element name='q' minOccurs='0'/>" +
                        "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>";
        // Both siblings add an optional q. If the second saw what the first had added, q would
        // compete with q, and the chain that has to load would be refused.
        return body;
    };
    // In the chain of 10 the steps x1 to x8 may be empty, so the optional a of x0 can directly
    // precede the a of x9. The chain with its clash at 150 goes on to x199, which shows that the
    // error is found in the middle as well as at the end.
    ExpectOutcomes({
        {chain(200, 0, true), 0, ""},
        {chain(10, 9, false), k_Schema_cos_nonambig, ""},
        {chain(40, 39, false), k_Schema_cos_nonambig, ""},
        {chain(200, 150, false), k_Schema_cos_nonambig, ""},
        {chain(200, 199, true), k_Schema_cos_nonambig, ""},
    });
}

// Anonymous types are in no symbol space, so they can be reached just through the element that
// holds them. The test puts one model in each kind of place to see that completion gets there.
TEST_F(ComplexTypes, LocalAnonymousTypesAreCompletedWhereverTheyStand)
{
    // An ambiguous model (an optional a, then a) in an anonymous type, put in each place that
    // holds one; and a model that is not ambiguous in the same places.
    const std::string ambiguous = "<xs:complexType><xs:sequence><xs:element name='a' minOccurs='0'/>"
                                  "<xs:element name='a'/></xs:sequence></xs:complexType>";
    // Differs from the ambiguous model in the second name alone. Loading it in the same place
    // proves that the wrapping is valid and that the error comes from the model.
    const std::string sound = "<xs:complexType><xs:sequence><xs:element name='a' minOccurs='0'/>"
                              "<xs:element name='b'/></xs:sequence></xs:complexType>";
    // Wraps an anonymous type in a local element. The functions in the list below hold it by
    // reference, so it has to stay alive as long as they do.
    auto local = [](const std::string& type) { return "<xs:element name='l'>" + type + "</xs:element>"; };
    // Pairs a description, used in failure messages, with a function that builds the schema around
    // a given type. The places cover nesting, named and all groups, global elements and
    // extensions; a new way to hold a local type belongs here too.
    const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>> places = {
        {"a local element of a global type", [&](const std::string& t)
         { return "<xs:complexType name='T'><xs:sequence>" + local(t) + "</xs:sequence></xs:complexType>"; }},
        {"three local types deep",
         [&](const std::string& t)
         {
             // Two sound anonymous types surround the one under test, so completion has to go on
             // down through types that are valid themselves.
             return "<xs:complexType name='T'><xs:choice>" +
                    local("<xs:complexType><xs:sequence>" +
                          local("<xs:complexType><xs:sequence>" + local(t) +
                                "</xs:sequence></xs:complexType>") +
                          "</xs:sequence></xs:complexType>") +
                    "</xs:choice></xs:complexType>";
         }},
        {"a local element of a named group", [&](const std::string& t)
         { return "<xs:group name='g'><xs:sequence>" + local(t) + "</xs:sequence></xs:group>"; }},
        {"a local element of an all group", [&](const std::string& t)
         { return "<xs:complexType name='T'><xs:all>" + local(t) + "</xs:all></xs:complexType>"; }},
        {"a local element of a global element's anonymous type",
         [&](const std::string& t)
         {
             return "<xs:element name='g'><xs:complexType><xs:sequence>" + local(t) +
                    "</xs:sequence></xs:complexType></xs:element>";
         }},
        {"a global element that joins a substitution group",
         [&](const std::string& t)
         {
             return "<xs:element name='head'/><xs:element name='m' substitutionGroup='t:head'>" + t +
                    "</xs:element>";
         }},
        {"an extension's own particle",
         [&](const std::string& t)
         {
             return "<xs:complexType name='B'/><xs:complexType name='T'><xs:complexContent><xs:extension "
                    "base='t:B'><xs:sequence>" +
                    local(t) + "</xs:sequence></xs:extension></xs:complexContent></xs:complexType>";
         }},
    };
    for (const auto& [place, make] : places)
    {
        SCOPED_TRACE(place);
        // Two loads for each place: the first must fail, the second must succeed. The runner
        // cleans the validator after each.
        ExpectOutcomes({{make(ambiguous), k_Schema_cos_nonambig, ""}, {make(sound), 0, ""}});
    }

    // The local type gets its automaton, and the error names the anonymous type.
    const QoSymbol schema = LoadSchema(places[0].second(sound));
    ASSERT_TRUE(schema.GetPointer());
    // The anonymous type is reached step by step: the particle of T, its group, the first particle
    // in it, the element declaration that is its term, and from there localType.
    const auto* group = AsModelGroup(QoXMLVal_Particle(Type(schema, u"T")->explicitParticle).GetTerm());
    ASSERT_NE(group, nullptr);
    const auto* declaration = AsElementDeclaration(AsParticle(group->GetParticles().front())->term);
    ASSERT_NE(declaration, nullptr);
    ASSERT_NE(AsComplexType(declaration->localType), nullptr);
    EXPECT_NE(AsComplexType(declaration->localType)->GetContentAutomaton(), nullptr);
    validator->Reset();
    facade.GetPendingRecords().clear();
    QoXMLValidatorException failure;
    failure.kind = 0;
    LoadSchema(places[0].second(ambiguous), &failure);
    ASSERT_EQ(failure.kind, k_Schema_cos_nonambig);
    ASSERT_NE(AsComplexType(failure.component), nullptr);
    // An anonymous type may have a null name or an empty one, so the pointer is tested before the
    // first character is read.
    EXPECT_FALSE(AsComplexType(failure.component)->name.c_str() &&
                 *AsComplexType(failure.component)->name.c_str());
    validator->Reset();
    facade.GetPendingRecords().clear();
}

// Covers the tuple check on a type: the order in which faults are reported, what the error
// carries, and the answer kept between calls.
TEST_F(ComplexTypes, XBRLTupleTypeCheckRaisesTheFirstFaultAndKeepsItsAnswer)
{
    // Besides empty, which passes, each type has a fault: plain has an element that is neither
    // item nor tuple, mixed has the same and text content too, and text has simple content.
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='empty'/>"
        "<xs:complexType name='plain'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
        "<xs:complexType name='mixed' mixed='true'><xs:sequence><xs:element name='a'/></xs:sequence>"
        "</xs:complexType>"
        "<xs:complexType name='text'><xs:simpleContent><xs:extension base='xs:int'/></xs:simpleContent>"
        "</xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    EXPECT_TRUE(Type(schema, u"empty")->CheckXBRLTupleType(QoSymbol(), true));
    // A handle without a type answers false even with the raise flag; it does not throw, since
    // there is no type to report.
    EXPECT_FALSE(QoXMLVal_ComplexTypeDefinition(QoSymbol()).CheckXBRLTupleType(QoSymbol(), true));
    // Runs the check in its raising form and hands the exception back by value, so it can be
    // examined after the handler has ended. Kind 0 means that nothing was thrown, and the
    // comparisons below then fail.
    auto raised = [](QoXMLVal_ComplexTypeDefinitionImpl* type)
    {
        try
        {
            type->CheckXBRLTupleType(QoSymbol(), true);
        }
        catch (const QoXMLValidatorException& e)
        {
            return e;
        }
        return QoXMLValidatorException(0);
    };
    // Mixed content is reported as such though the type has elements that are no items as well.
    QoXMLVal_ComplexTypeDefinitionImpl* mixed = Type(schema, u"mixed");
    EXPECT_EQ(raised(mixed).kind, k_XBRL_Tuple_mixed_content);
    const QoXMLValidatorException text = raised(Type(schema, u"text"));
    EXPECT_EQ(text.kind, k_XBRL_Tuple_simple_content);
    // For simple content the detail is the content type that is at fault, by identity.
    EXPECT_EQ(text.detail.GetPointer(), Type(schema, u"text")->contentType.GetPointer());
    // A plain element: the record names its declaration.
    QoXMLVal_ComplexTypeDefinitionImpl* plain = Type(schema, u"plain");
    const QoXMLValidatorException element = raised(plain);
    EXPECT_EQ(element.kind, k_XBRL_Tuple_no_item_or_tuple);
    ASSERT_NE(AsElementDeclaration(element.value), nullptr);
    EXPECT_EQ(SchemaU8(AsElementDeclaration(element.value)->name.c_str()), "a");
    // The query keeps its answer until a raising call tests again.
    EXPECT_FALSE(plain->CheckXBRLTupleType(QoSymbol(), false));
    const QoSymbol content = plain->contentType;
    // Without content the type would pass as a tuple, so a false answer in the next call can come
    // just from the kept one. The raising call then tests afresh, and its true replaces the kept
    // answer, as the last query shows.
    plain->contentType = QoSymbol();
    EXPECT_FALSE(plain->CheckXBRLTupleType(QoSymbol(), false));
    EXPECT_TRUE(plain->CheckXBRLTupleType(QoSymbol(), true));
    EXPECT_TRUE(plain->CheckXBRLTupleType(QoSymbol(), false));
    // The content is put back so that the type leaves the test as it was loaded. The kept answer
    // is not updated by this.
    plain->contentType = content;
}

// The item check keeps its answer in the same way as the tuple check, but it asks for simple
// content or none where the tuple check refuses simple content.
TEST_F(ComplexTypes, XBRLItemTypeCheckIsKeptUntilAskedToRaise)
{
    const QoSymbol schema =
        LoadSchema("<xs:complexType name='elements'><xs:sequence><xs:element name='a'/></xs:sequence>"
                   "</xs:complexType>"
                   "<xs:complexType name='simple'><xs:simpleContent><xs:extension base='xs:int'/>"
                   "</xs:simpleContent></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ComplexTypeDefinitionImpl* elements = Type(schema, u"elements");
    EXPECT_TRUE(Type(schema, u"simple")->CheckXBRLItemType(QoSymbol(), true));
    // This first call stores the answer false, on which the calls after it depend.
    EXPECT_FALSE(elements->CheckXBRLItemType(QoSymbol(), false));
    // The kept answer stands though the content changed; with raise it is tested again.
    const QoSymbol content = elements->contentType;
    elements->contentType = QoSymbol();
    EXPECT_FALSE(elements->CheckXBRLItemType(QoSymbol(), false));
    EXPECT_TRUE(elements->CheckXBRLItemType(QoSymbol(), true));
    // Restored before the raising call below. The kept answer is true by now, so the call has to
    // look at the content again to find the fault.
    elements->contentType = content;
    try
    {
        elements->CheckXBRLItemType(QoSymbol(), true);
        ADD_FAILURE() << "element content passed";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_XBRL_Item_complex_content);
        // Here the value of the error is the type itself, not an element in it.
        EXPECT_EQ(e.value.GetPointer(), static_cast<const void*>(elements));
    }
    // The XBRL numbers past the name table's end have no names there.
    for (int32_t kind = k_XBRL_Tuple_prohibited_attribute_reference; kind <= k_XBRL_Tuple_no_item_or_tuple;
         ++kind)
        EXPECT_EQ(GetValidatorExceptionKindName(kind), nullptr) << kind;
}

// A copied type definition starts unresolved: it shares the children that were read from the
// schema, but has to work out its content type and attribute uses itself.
TEST_F(ComplexTypes, CopiesResolveOnTheirOwn)
{
    const QoSymbol schema = LoadSchema(
        "<xs:complexType name='b' mixed='true'><xs:sequence><xs:element name='e'/></xs:sequence>"
        "<xs:attribute name='a'/><xs:attribute name='p'/></xs:complexType>"
        "<xs:complexType name='c'><xs:complexContent mixed='true'><xs:restriction base='t:b'>"
        "<xs:sequence><xs:element name='e'/></xs:sequence><xs:attribute name='p' use='prohibited'/>"
        "</xs:restriction></xs:complexContent></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ComplexTypeDefinitionImpl* c = Type(schema, u"c");
    // The copy is given the schema of the original, so that its references are resolved against
    // the same components.
    const QoSymbol copy = CopyComplexTypeDefinition(HoldSymbol(c), c->schema);
    QoXMLVal_ComplexTypeDefinitionImpl* twin = AsComplexType(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(twin->contentType.GetPointer());
    EXPECT_FALSE(twin->attributeUses.GetPointer());
    // Shared by pointer with the original. The prohibited uses have to come along: resolving would
    // otherwise inherit p from the base again.
    EXPECT_EQ(twin->prohibitedUses.GetPointer(), c->prohibitedUses.GetPointer());
    EXPECT_EQ(twin->mixedText.GetPointer(), c->mixedText.GetPointer());
    // Fills the two fields that were null above. The content type becomes the same particle as in
    // the original, because both start from the shared explicit particle, and a is inherited while
    // p is left out.
    twin->ResolveReferences();
    EXPECT_EQ(twin->contentType.GetPointer(), c->contentType.GetPointer());
    EXPECT_TRUE(twin->IsMixed());
    EXPECT_EQ(complextypes::UseNames(twin->attributeUses), (std::vector<std::string>{"a"}));
    // Letting the copy go leaves the children it shares whole.
    twin->ReleaseReferences(nullptr);
    const QoXMLVal_ModelGroupImpl* group = AsModelGroup(QoXMLVal_Particle(c->contentType).GetTerm());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetParticles().size(), 1u);
    EXPECT_EQ(complextypes::UseNames(c->attributeUses), (std::vector<std::string>{"a"}));
}

// The table an element's attributes are matched with is kept while the grammar, the type's uses and
// its base stay: a new grammar generation, other uses or another base give a table of their own.
TEST_F(ComplexTypes, TheAttributeUseTableFollowsTheGrammarTheUsesAndTheBase)
{
    // The type grouped gets a and b from its base and c from the attribute group. One is required
    // and another has a default, so both flags of the table are put to use.
    const QoSymbol schema = LoadSchema(
        "<xs:attributeGroup name='g'><xs:attribute name='c' type='xs:int' default='1'/></xs:attributeGroup>"
        "<xs:complexType name='base'><xs:attribute name='a' use='required'/>"
        "<xs:attribute name='b' type='xs:int'/></xs:complexType>"
        "<xs:complexType name='grouped'><xs:complexContent><xs:extension base='t:base'>"
        "<xs:attributeGroup ref='t:g'/></xs:extension></xs:complexContent></xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    QoXMLVal_ComplexTypeDefinitionImpl* grouped = Type(schema, u"grouped");
    ASSERT_NE(grouped, nullptr);
    grouped->CompleteDefinitionOnce();
    using Table = QoXMLVal_ComplexTypeDefinitionImpl::AttributeUseTable;
    // Turns a table into a short text: the names found, in the order a, b, c, and then the flags.
    // Find gives a negative index for a name that is absent, which is why the result is kept
    // signed until it has been tested.
    const auto names = [](const Table& table)
    {
        std::string out;
        for (const char16_t* name : {u"a", u"b", u"c"})
            if (const ptrdiff_t at = table.Find(name, u""); at >= 0)
                out += SchemaU8(table.entries[size_t(at)].declaration->name.c_str());
        return out + (table.anyRequired ? " required" : "") + (table.anySupplied ? " supplied" : "");
    };
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "abc required supplied");
    EXPECT_EQ(grouped->GetAttributeUseTable().entries.size(), 3u);
    EXPECT_EQ(grouped->GetAttributeUseTable().generation, QoXMLVal_GrammarGeneration());

    // Advancing the generation makes the table out of date although nothing in the type has
    // changed. The new one must carry the new number and the same contents.
    QoXMLVal_AdvanceGrammarGeneration();
    EXPECT_EQ(grouped->GetAttributeUseTable().generation, QoXMLVal_GrammarGeneration());
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "abc required supplied");

    // Within one generation: the type's own uses, then its base, each changed and put back.
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    const QoSymbol uses = grouped->attributeUses;
    // Clearing the uses has to show at once, without a new generation, and putting them back has
    // to restore the full table. The table is asked for again each time, because an earlier one
    // describes the earlier state.
    grouped->attributeUses = QoSymbol();
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "");
    grouped->attributeUses = uses;
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "abc required supplied");
    const QoSymbol base = grouped->baseType;
    // Without the base the table shrinks to c, although the type's own uses have not been touched:
    // a and b reach it by way of the base. The required flag goes with a, while supplied stays
    // because of the default of c.
    grouped->baseType = QoSymbol();
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "c supplied");
    grouped->baseType = base;
    EXPECT_EQ(names(grouped->GetAttributeUseTable()), "abc required supplied");
    // Confirms that the changes seen since the number was stored came from the uses and the base,
    // not from a generation that had moved on in the meantime.
    EXPECT_EQ(QoXMLVal_GrammarGeneration(), generation);
}
