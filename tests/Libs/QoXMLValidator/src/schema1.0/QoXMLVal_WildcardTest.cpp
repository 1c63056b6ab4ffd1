/*
 * Tests wildcards first as bare constraints and then as read from documents. The constraint tests
 * take all ordered pairs from a small list, turn each constraint into a four-bit mask and compare
 * the wildcard code's answers with plain bit arithmetic on the masks. The reading tests use
 * SchemaFixture: they write a small document, load it and ask the resulting wildcard which
 * namespaces it allows, or whether it may restrict another one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Namespace constraints judged against what they mean: each constraint is the set of namespaces it
// admits out of the absent namespace, a, b and z (z standing for every name not mentioned). A union
// or intersection must give the constraint that admits exactly the combined set, or say that none
// does; a subset must hold exactly when the admitted sets nest, apart from the one case where the
// 1.0 rules are narrower (two different "not" constraints never nest).
namespace
{
// The kind is one of the WILDCARD_ values and the names become its set through SetOf; the label
// serves only the failure messages.
struct Constraint
{
    uint32_t kind;
    std::vector<std::u16string> names;
    std::string label;
};

// With no names the result stays a null symbol and not an empty set, so users of it must be ready
// for a null pointer, as Meaning is.
QoSymbol SetOf(const std::vector<std::u16string>& names)
{
    QoSymbol set;
    for (const std::u16string& n : names)
        set.SetInsert(QoSymbol(n), true);
    return set;
}

// The admitted part of {absent, a, b, z} as a bit set: 1 absent, 2 a, 4 b, 8 z.
unsigned Meaning(uint32_t kind, const QoSymbol& set)
{
    // The pointer test comes first because SetOf gives a null symbol for an empty list.
    auto has = [&](const char16_t* n) { return set.GetPointer() && set.SetFindText(n).GetPointer(); };
    switch (kind)
    {
    case WILDCARD_ANY:
        return 15;
    case WILDCARD_NOT:
        // A "not" constraint never admits the absent namespace, so bit 1 is never set: not(absent)
        // is 14, not(a) is 12 and not(b) is 10.
        return 8 | (has(u"a") ? 0 : 2) | (has(u"b") ? 0 : 4);
    case WILDCARD_SET:
        // The absent namespace is spelled "##local" in a set. Bit 8 cannot arise, since z stands
        // for names that no set mentions: {a, ##local} is 3.
        return (has(u"##local") ? 1 : 0) | (has(u"a") ? 2 : 0) | (has(u"b") ? 4 : 0);
    default:
        // Kind 0, or any unexpected kind handed back by a union or intersection, admits nothing.
        return 0;
    }
}

// Whether some 1.0 constraint admits exactly these namespaces.
bool Expressible(unsigned meaning)
{
    // Without z the namespaces can simply be listed, the empty set included. With z only 15, 14,
    // 12 and 10 have a constraint: 8 alone would have to exclude both a and b, and 9, 11 and 13
    // admit the absent namespace while leaving out a name.
    if (meaning == 15 || !(meaning & 8))
        return true;
    // every name but at most one of a and b, never the absent namespace
    return !(meaning & 1) && (meaning & 6) != 0;
}

std::vector<Constraint> SmallConstraints()
{
    std::vector<Constraint> out{{WILDCARD_ANY, {}, "any"},
                                {WILDCARD_NOT, {}, "not(absent)"},
                                {WILDCARD_NOT, {u"a"}, "not(a)"},
                                {WILDCARD_NOT, {u"b"}, "not(b)"}};
    const std::u16string members[] = {u"a", u"b", u"##local"};
    // Each value of bits picks one subset of the three members: 0 is the empty set, 5 is a with
    // ##local. With the four constraints above this gives 12, hence 144 ordered pairs in the
    // tests.
    for (unsigned bits = 0; bits < 8; ++bits)
    {
        Constraint c{WILDCARD_SET, {}, "{"};
        for (unsigned i = 0; i < 3; ++i)
            if (bits & (1u << i))
            {
                c.names.push_back(members[i]);
                c.label += std::string(members[i].begin(), members[i].end()) + " ";
            }
        c.label += "}";
        out.push_back(c);
    }
    return out;
}
} // namespace

TEST(WildcardConstraints, UnionAndIntersectionGiveTheCombinedNamespacesOrSayNoneCan)
{
    const std::vector<Constraint> all = SmallConstraints();
    size_t unexpressibleUnions = 0, unexpressibleIntersections = 0;
    // Both orders of a pair are tried, and each constraint with itself, so an answer that depends
    // on the order of the operands shows up.
    for (const Constraint& x : all)
        for (const Constraint& y : all)
        {
            const QoSymbol s1 = SetOf(x.names), s2 = SetOf(y.names);
            const unsigned m1 = Meaning(x.kind, s1), m2 = Meaning(y.kind, s2);
            const std::string pair = x.label + " with " + y.label;

            uint32_t kind = 0;
            QoSymbol set;
            const bool united = QoXMLVal_WildcardImpl::Union(x.kind, s1, y.kind, s2, kind, set);
            // The refusal is checked as strictly as the result: not(a) with {absent} is 12 | 1 =
            // 13, which has no constraint, whereas not(a) with {a, absent} is 12 | 3 = 15 and must
            // succeed as "any".
            EXPECT_EQ(united, Expressible(m1 | m2)) << "union of " << pair;
            if (united)
                EXPECT_EQ(Meaning(kind, set), m1 | m2) << "union of " << pair;
            else
                ++unexpressibleUnions;

            // Cleared so that the intersection is not judged by what the union left in the output
            // arguments.
            kind = 0;
            set = QoSymbol();
            const bool intersected = QoXMLVal_WildcardImpl::Intersect(x.kind, s1, y.kind, s2, kind, set);
            EXPECT_EQ(intersected, Expressible(m1 & m2)) << "intersection of " << pair;
            if (intersected)
                EXPECT_EQ(Meaning(kind, set), m1 & m2) << "intersection of " << pair;
            else
                ++unexpressibleIntersections;
        }
    // Either order of not(a) with {absent}, {b, absent} and of not(b) with {absent}, {a, absent}; not(a)
    // with not(b).
    EXPECT_EQ(unexpressibleUnions, 8u);
    // The one failing pair, in both orders, is 12 & 10 = 8. The fixed totals also guard the test
    // itself: a change to Expressible or to the list of constraints would move them.
    EXPECT_EQ(unexpressibleIntersections, 2u);
}

TEST(WildcardConstraints, SubsetFollowsTheAdmittedNamespacesWithTheNarrowerRuleForNot)
{
    const std::vector<Constraint> all = SmallConstraints();
    for (const Constraint& x : all)
        for (const Constraint& y : all)
        {
            // Both sides get the same process contents, so only the namespaces can decide the
            // answer.
            const QoSymbol sub =
                QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, x.kind, SetOf(x.names), QoSymbol(), nullptr);
            const QoSymbol super =
                QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, y.kind, SetOf(y.names), QoSymbol(), nullptr);
            const unsigned m1 = Meaning(x.kind, SetOf(x.names)), m2 = Meaning(y.kind, SetOf(y.names));
            bool expected = (m1 & ~m2) == 0;
            // By the masks not(a), 12, lies within not(absent), 14, but between two "not"
            // constraints only equal ones count as nested, so false is expected there.
            if (x.kind == WILDCARD_NOT && y.kind == WILDCARD_NOT)
                expected = m1 == m2;
            EXPECT_EQ(QoXMLVal_Wildcard(sub).IsSubsetOf(super), expected) << x.label << " in " << y.label;
        }
    // A null wildcard is a subset of nothing, not even of "any".
    EXPECT_FALSE(QoXMLVal_Wildcard().IsSubsetOf(
        QoXMLVal_WildcardImpl::Create(0, WILDCARD_ANY, QoSymbol(), QoSymbol(), nullptr)));
}

TEST(WildcardConstraints, KindZeroAllowsNothingAndIsNoOperand)
{
    const QoSymbol none = QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, 0, QoSymbol(), QoSymbol(), nullptr);
    EXPECT_FALSE(QoXMLVal_Wildcard(none).AllowsNamespace(QoSymbol()));
    EXPECT_FALSE(QoXMLVal_Wildcard(none).AllowsNamespace(QoSymbol(u"a")));
    uint32_t kind = 0;
    QoSymbol set;
    // The set {a} alone would be expressible, so the refusal here comes from the operand of kind 0
    // and not from the combined namespaces.
    EXPECT_FALSE(QoXMLVal_WildcardImpl::Union(0, QoSymbol(), WILDCARD_SET, SetOf({u"a"}), kind, set));
    EXPECT_FALSE(QoXMLVal_WildcardImpl::Intersect(0, QoSymbol(), WILDCARD_NOT, QoSymbol(), kind, set));
}

using WildcardReading = SchemaFixture;

// The namespace attribute as read in a schema with and without a target namespace.
TEST_F(WildcardReading, NamespaceAttributeGivesTheConstraint)
{
    // The rows separate cases that look alike: no attribute admits everything while an empty one
    // admits nothing, and ##other shuts out the absent namespace even in a schema without a target
    // namespace. The row with a tab and outer spaces checks how the list is split.
    struct Case
    {
        const char* namespaceAttribute; // null: absent
        bool targetNamespace;
        // admitted: absent namespace, the target namespace urn:t, urn:other
        bool absent, target, other;
    } cases[] = {
        {nullptr, true, true, true, true},
        {"", true, false, false, false},
        {"##any", false, true, true, true},
        {"##other", false, false, true, true},
        {"##other", true, false, false, true},
        {"##targetNamespace ##local", false, true, false, false},
        {"##targetNamespace", true, false, true, false},
        {" urn:other\t##local ", true, true, false, true},
        {"##any urn:t", true, false, true, false}, // ##any inside a list is just a name
    };
    for (const Case& c : cases)
    {
        const std::string attribute =
            c.namespaceAttribute ? std::string(" namespace='") + c.namespaceAttribute + "'" : "";
        const std::string body = "<xs:group name='g'><xs:sequence><xs:any" + attribute +
                                 " processContents='lax'/></xs:sequence></xs:group>";
        // Written by hand because LoadSchema always declares the target namespace urn:t; the
        // shared counter keeps the file names distinct.
        const std::string doc = "s" + std::to_string(++counter) + ".xsd";
        std::ofstream(folder / doc, std::ios::binary)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'"
            << (c.targetNamespace ? " targetNamespace='urn:t'" : "") << ">" << body << "</xs:schema>";
        QoSymbol schema;
        ASSERT_NO_THROW(validator->LoadSchemaDocument(schema, Load(folder / doc), 0x800 | 0x2000 | 0x4000));
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoXMLVal_ModelGroupDefinitionImpl* definition =
            AsModelGroupDefinition(s->Find(SymbolSpaceModelGroups, u"g"));
        ASSERT_NE(definition, nullptr);
        const QoXMLVal_ModelGroupImpl* group = AsModelGroup(definition->GetModelGroup());
        // The group must hold the wildcard as its sole particle, or the next line would take the
        // wrong term or read past the end.
        ASSERT_TRUE(group && group->particles.size() == 1);
        const QoXMLVal_Wildcard any(QoXMLVal_Particle(group->particles[0]).GetTerm());
        const std::string label = c.namespaceAttribute ? c.namespaceAttribute : "(none)";
        EXPECT_EQ(any.AllowsNamespace(QoSymbol()), c.absent) << label;
        EXPECT_EQ(any.AllowsNamespace(QoSymbol(u"urn:t")), c.target) << label;
        EXPECT_EQ(any.AllowsNamespace(QoSymbol(u"urn:other")), c.other) << label;
        EXPECT_EQ(any.GetProcessContents(), uint32_t{PROCESS_LAX});
        // Comes after the last use of s, group and any, which stem from the loaded schema. Each
        // document defines a group g, so the next one is loaded only after the validator is reset.
        validator->Reset();
    }
}

TEST_F(WildcardReading, AttributeWildcardRestrictionAndItemNamespace)
{
    const QoSymbol strictAny =
        QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, WILDCARD_ANY, QoSymbol(), QoSymbol(), validator);
    const QoSymbol laxA =
        QoXMLVal_WildcardImpl::Create(PROCESS_LAX, WILDCARD_SET, SetOf({u"a"}), QoSymbol(), validator);
    const QoXMLVal_Wildcard derived(laxA);
    // A derived type without an attribute wildcard satisfies any base, so the null wildcard
    // passes.
    EXPECT_TRUE(QoXMLVal_Wildcard().CheckAttributeWildcardRestriction(strictAny, false, QoSymbol(),
                                                                      QoSymbol(), true));
    // With the second argument true, lax under a strict base is accepted; the next line has the
    // same wildcards with false and is refused.
    EXPECT_TRUE(derived.CheckAttributeWildcardRestriction(strictAny, true, QoSymbol(), QoSymbol(), true));
    // The last argument chooses how a refusal is told: false returns it, true raises a record, as
    // the loop below expects for the same wildcards.
    EXPECT_FALSE(derived.CheckAttributeWildcardRestriction(strictAny, false, QoSymbol(), QoSymbol(), false));
    EXPECT_FALSE(derived.CheckAttributeWildcardRestriction(QoSymbol(), false, QoSymbol(), QoSymbol(), false));
    // Each base breaks one rule only. No base at all gives 4.1; {b} does not contain {a}, and its
    // skip is weaker than lax, so 4.2 is left; "any" contains {a} but is strict where the derived
    // wildcard is lax, which gives 4.3.
    for (const auto& [base, clause] : std::vector<std::pair<QoSymbol, std::string>>{
             {QoSymbol(), "4.1"},
             {QoXMLVal_WildcardImpl::Create(PROCESS_SKIP, WILDCARD_SET, SetOf({u"b"}), QoSymbol(), validator),
              "4.2"},
             {strictAny, "4.3"}})
    {
        try
        {
            derived.CheckAttributeWildcardRestriction(base, false, QoSymbol(), QoSymbol(), true);
            // Reached only when the call returns instead of raising.
            ADD_FAILURE() << clause << " not raised";
        }
        catch (const QoXMLValidatorException& e)
        {
            EXPECT_EQ(e.kind, k_Schema_derivation_ok_restriction);
            EXPECT_EQ(SchemaU8(e.clause), clause);
        }
    }

    // An attribute without namespace against ##other of urn:t.
    const std::string doc = "item.xml";
    std::ofstream(folder / doc, std::ios::binary) << "<r xmlns:o='urn:o' plain='1' o:q='2'/>";
    QoXMLData* root = Load(folder / doc)->GetFirstChildElement();
    // The same constraint that ##other yields in a schema whose target namespace is urn:t.
    const QoSymbol other =
        QoXMLVal_WildcardImpl::Create(PROCESS_STRICT, WILDCARD_NOT, SetOf({u"urn:t"}), QoSymbol(), validator);
    // The attribute o:q is in urn:o, which is neither absent nor urn:t, so it is admitted.
    EXPECT_TRUE(QoXMLVal_Wildcard(other).ValidateItemNamespace(root->FindAttribute(u"o:q")));
    try
    {
        // A refused item is raised as a record and not returned as false, so the line after the
        // call must not be reached.
        QoXMLVal_Wildcard(other).ValidateItemNamespace(root->FindAttribute(u"plain"));
        ADD_FAILURE() << "an attribute without namespace passed ##other";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cvc_wildcard_namespace);
    }
}
