/*
 * Exercises particle restriction, extension, range checks and group reduction on content models
 * written as short schema text. A test loads a schema with two unrelated types B and R, takes
 * their content particles, or builds particles by hand, and passes them straight to the static
 * checks. The outcome is read twice: from the returned flag and from the records the check leaves
 * on the facade's pending list. That list is shared by all checks in a test, so it has to be
 * cleared before a check whose records are compared. Table-driven tests that load a schema per
 * case reset the validator before the next load, since B and R are declared anew each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolVectorImpl.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Particle restriction and extension between the content particles of two complex types, B the base
// and R the derived one, read from schema text. Global elements a, b, c, d, x; h is abstract with the
// substitutes m1 and m2.
class ParticleRestriction : public SchemaFixture
{
protected:
    using Records = std::vector<std::pair<int32_t, std::string>>;

    // Put in front of the types by LoadTypes, so that the references built by Ref resolve in each
    // schema loaded that way. As h is abstract, only m1 and m2 can stand in its place in a
    // document, which is why a reference to h can be reduced to a choice of the two.
    static constexpr const char* globals =
        "<xs:element name='a'/><xs:element name='b'/><xs:element name='c'/><xs:element name='d'/>"
        "<xs:element name='x'/><xs:element name='h' abstract='true'/>"
        "<xs:element name='m1' substitutionGroup='t:h'/><xs:element name='m2' substitutionGroup='t:h'/>";

    // The range is raw attribute text spliced into the tag, such as "minOccurs='0'". Left empty,
    // the schema defaults apply and the particle is 1..1.
    static std::string Ref(const char* name, const char* range = "")
    {
        return std::string("<xs:element ref='t:") + name + "' " + range + "/>";
    }

    // B and R are declared side by side, R without naming B as its base. Loading therefore makes
    // no comparison between the two, and a pair that breaks the restriction rules still loads,
    // leaving the check to the test itself. The last argument adds further global components, such
    // as named groups, after both types.
    QoSymbol LoadTypes(const std::string& base, const std::string& derived, const std::string& more = "")
    {
        return LoadSchema(std::string(globals) + "<xs:complexType name='B'>" + base +
                          "</xs:complexType><xs:complexType name='R'>" + derived + "</xs:complexType>" +
                          more);
    }

    // Returns the particle as the type holds it, before any reduction. A schema that did not load
    // and a name that is not a complex type both give an empty symbol instead of a crash, so
    // callers test the result or the schema first where the difference matters.
    static QoSymbol Content(const QoSymbol& schema, const char16_t* type)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoXMLVal_ComplexTypeDefinitionImpl* c =
            s ? AsComplexType(s->Find(SymbolSpaceTypes, type)) : nullptr;
        return c ? c->explicitParticle : QoSymbol();
    }

    // Steps through the outer group to its first member, so that a lone element or wildcard can be
    // compared without the sequence that schema syntax demands around it. The result is the
    // group's own particle, not a copy, which matters to checks that go by identity. Empty when
    // the term is no group or the group has no members.
    static QoSymbol First(const QoSymbol& particle)
    {
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(QoXMLVal_Particle(particle).GetTerm());
        return g && !g->particles.empty() ? g->particles.front() : QoSymbol();
    }

    static std::vector<QoSymbol> Reduced(const QoSymbol& particle)
    {
        std::vector<QoSymbol> out;
        // The list belongs to the particle's term, so the range of the particle itself plays no
        // part in the result.
        const QoSymbol list =
            QoXMLVal_ModelGroupImpl::GetReducedParticles(QoXMLVal_Particle(particle).GetTerm());
        // No list and an empty list both come back as an empty vector; a test that must tell them
        // apart calls GetReducedParticles directly.
        if (list.GetPointer())
            for (const QoSymbol& m : *static_cast<const QoSymbolVectorImpl*>(list.GetPointer()))
                out.push_back(m);
        return out;
    }

    // A particle as a short text: the element's name, "*" for a wildcard, the compositor's first
    // letter and its members in brackets; a range other than 1..1 follows.
    static std::string Describe(const QoSymbol& particle)
    {
        // The three casts are tried in turn and at most one fits the term. A particle without a
        // term matches none and yields only its range, if that is not 1..1.
        const QoXMLVal_Particle p(particle);
        std::string out;
        if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p.GetTerm()))
            out = SchemaU8(d->name.c_str());
        else if (AsWildcard(p.GetTerm()))
            out = "*";
        else if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p.GetTerm()))
        {
            // Whatever is neither all nor choice is written as a sequence. An optional sequence of
            // b and c becomes "S(b,c){0,1}", and a choice without members becomes "C()".
            out = g->compositor == CompositorAll ? "A(" : g->compositor == CompositorChoice ? "C(" : "S(";
            // The recursion writes each member with its own range inside the brackets; the group's
            // range is added after the closing bracket.
            for (size_t i = 0; i < g->particles.size(); ++i)
                out += (i ? "," : "") + Describe(g->particles[i]);
            out += ")";
        }
        // The unbounded maximum is written as "u", so that a failure shows "{0,u}" and not the
        // number that encodes it.
        if (p.GetMinOccurs() != 1 || p.GetMaxOccurs() != 1)
            out +=
                "{" + std::to_string(p.GetMinOccurs()) + "," +
                (p.GetMaxOccurs() == OCCURS_UNBOUNDED ? std::string("u") : std::to_string(p.GetMaxOccurs())) +
                "}";
        return out;
    }

    // The kinds and clauses of the pending records, top level only: a record that gathers others of
    // its kind and clause shows once.
    Records Pending()
    {
        // Copies kind and clause and leaves the list as it is, so a test can look at the records
        // more than once between two checks.
        Records out;
        for (const QoXMLValidatorException& r : facade.GetPendingRecords())
            out.emplace_back(r.kind, SchemaU8(r.clause));
        return out;
    }

    // Runs the restriction check on a clean list.
    bool Restricts(const QoSymbol& derived, const QoSymbol& base, bool rangeFlag = true)
    {
        // Without this, records of loading or of an earlier check would stand in front of those
        // under test and the exact comparisons would fail. A test about earlier records has to
        // call IsValidRestriction itself.
        facade.GetPendingRecords().clear();
        return QoXMLVal_ParticleImpl::IsValidRestriction(derived, base, rangeFlag);
    }
};

// The reduced lists: pointless groups dissolve, an abstract head becomes the choice of its substitutes.
TEST_F(ParticleRestriction, ReducedLists)
{
    // The reduced text lists the members of B's outer group separated by blanks, without the outer
    // group. That is how dissolving shows: "a b c" means that the inner group has gone, "a
    // S(b,c){0,1}" that it was kept as a member.
    struct Case
    {
        std::string content;
        const char* reduced;
    } cases[] = {
        // a sequence 1..1 holding one element particle stands for that particle
        {"<xs:sequence><xs:sequence>" + Ref("a") + "</xs:sequence>" + Ref("b") + "</xs:sequence>", "a b"},
        // a sequence 1..1 in a sequence is flattened; with another range it stays
        {"<xs:sequence>" + Ref("a") + "<xs:sequence>" + Ref("b") + Ref("c") + "</xs:sequence></xs:sequence>",
         "a b c"},
        {"<xs:sequence>" + Ref("a") + "<xs:sequence minOccurs='0'>" + Ref("b") + Ref("c") +
             "</xs:sequence></xs:sequence>",
         "a S(b,c){0,1}"},
        // a choice 1..1 in a choice is flattened, in a sequence it stays
        {"<xs:choice>" + Ref("a") + "<xs:choice>" + Ref("b") + Ref("c") + "</xs:choice></xs:choice>",
         "a b c"},
        {"<xs:sequence>" + Ref("a") + "<xs:choice>" + Ref("b") + Ref("c") + "</xs:choice></xs:sequence>",
         "a C(b,c)"},
        // empty choices: optional ones go; one 1..1 stays in a sequence and goes in a choice
        {"<xs:sequence>" + Ref("a") + "<xs:choice minOccurs='0'/></xs:sequence>", "a"},
        {"<xs:sequence>" + Ref("a") + "<xs:choice/></xs:sequence>", "a C()"},
        {"<xs:choice>" + Ref("a") + "<xs:choice/></xs:choice>", "a"},
        // empty sequences always go
        {"<xs:sequence>" + Ref("a") + "<xs:sequence minOccurs='2' maxOccurs='3'/></xs:sequence>", "a"},
        // nested dissolving reaches through several levels and through named groups
        {"<xs:sequence><xs:sequence><xs:sequence><xs:group ref='t:g'/></xs:sequence></xs:sequence>" +
             Ref("d") + "</xs:sequence>",
         "a b d"},
        // an abstract head: the choice of its two substitutes; in a choice its members join the list
        {"<xs:sequence>" + Ref("h") + "</xs:sequence>", "C(m1,m2)"},
        {"<xs:sequence>" + Ref("h", "minOccurs='0' maxOccurs='3'") + Ref("a") + "</xs:sequence>",
         "C(m1,m2){0,3} a"},
        {"<xs:choice>" + Ref("h") + Ref("a") + "</xs:choice>", "m1 m2 a"},
        // a substitute is no head: no expansion
        {"<xs:sequence>" + Ref("m1") + "</xs:sequence>", "m1"},
    };
    for (const Case& c : cases)
    {
        // Only B is looked at, so R is an empty sequence. The group g is declared for every case,
        // though just one refers to it; there it contributes "a b" in front of d.
        const QoSymbol schema =
            LoadTypes(c.content, "<xs:sequence/>",
                      "<xs:group name='g'><xs:sequence>" + Ref("a") + Ref("b") + "</xs:sequence></xs:group>");
        ASSERT_TRUE(schema.GetPointer()) << c.content;
        std::string text;
        // Each member is described on its own, so a blank separates members of the list while a
        // comma separates members inside a kept group.
        for (const QoSymbol& m : Reduced(Content(schema, u"B")))
            text += (text.empty() ? "" : " ") + Describe(m);
        // "C(m1,m2)" and "m1 m2" hold the substitutes in the set's order
        if (text == "C(m2,m1)" || text.rfind("C(m2,m1){", 0) == 0)
            text.replace(2, 5, "m1,m2");
        // The flattened form is matched at the start of the text only, as is the bracketed one. A
        // case with the head h must therefore put it first, or its result would depend on the
        // order of the set.
        if (text.rfind("m2 m1", 0) == 0)
            text.replace(0, 5, "m1 m2");
        EXPECT_EQ(text, c.reduced) << c.content;
        // The next case declares B and R again, so this one's schema must not stay in force.
        validator->Reset();
    }
}

// The expansion of a head is noted once, and a group of the schema is reduced once.
TEST_F(ParticleRestriction, ExpansionNotedAndListsKept)
{
    const QoSymbol schema = LoadTypes("<xs:sequence>" + Ref("h") + "</xs:sequence>", "<xs:sequence/>");
    ASSERT_TRUE(schema.GetPointer());
    const QoSymbol base = Content(schema, u"B");
    // Drops whatever loading recorded, so that the single record expected below can only come from
    // the reduction.
    facade.GetPendingRecords().clear();
    // The first request does the work: h is replaced by the choice of m1 and m2, and that
    // expansion leaves a record with clause 2.1.
    const QoSymbol first = QoXMLVal_ModelGroupImpl::GetReducedParticles(QoXMLVal_Particle(base).GetTerm());
    EXPECT_EQ(Pending(), (Records{{k_Schema_cos_particle_restrict, "2.1"}}));
    const QoSymbol second = QoXMLVal_ModelGroupImpl::GetReducedParticles(QoXMLVal_Particle(base).GetTerm());
    // The same pointer shows that the second request was answered with the kept list. No second
    // expansion ran, which the unchanged record count confirms.
    EXPECT_EQ(first.GetPointer(), second.GetPointer());
    EXPECT_EQ(Pending().size(), 1u);
    // A particle outside any group is not expanded.
    EXPECT_FALSE(QoXMLVal_ParticleImpl::ExpandSubstitutionGroup(
                     QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(First(base)).GetTerm(), 1, 1))
                     .GetPointer());
    // This is the member of B's group with the same term as the particle just refused. Expansion
    // therefore hangs on the particle's place in a group and not on its term alone.
    EXPECT_TRUE(QoXMLVal_ParticleImpl::ExpandSubstitutionGroup(First(base)).GetPointer());
    // An empty term gives an empty symbol, not an empty list.
    EXPECT_FALSE(QoXMLVal_ModelGroupImpl::GetReducedParticles(QoSymbol()).GetPointer());
}

// Derived minimum and maximum are held against those of the base: the derived range must lie
// inside the base's. So 0..1 against 1..1 fails on the minimum, as 0 is below 1, and 2..4 against
// 2..3 fails on the maximum. An unbounded derived maximum fits only an unbounded base. The values
// from 2147483648 up lie beyond the signed 32-bit range and must still be compared as plain
// numbers.
TEST_F(ParticleRestriction, RangeRecords)
{
    struct Case
    {
        uint32_t dmin, dmax, bmin, bmax;
        bool ok;
        const char* clause;
    } cases[] = {
        {1, 1, 0, OCCURS_UNBOUNDED, true, ""},
        {0, 1, 1, 1, false, "1"},
        {2, 4, 2, 3, false, "2.2"},
        {2, OCCURS_UNBOUNDED, 2, 3000000000u, false, "2.2"},
        {3000000000u, 3000000000u, 2147483648u, OCCURS_UNBOUNDED, true, ""},
        {3000000000u, 3000000001u, 2147483648u, 3000000000u, false, "2.2"},
    };
    for (const Case& c : cases)
    {
        facade.GetPendingRecords().clear();
        // The empty particle is enough here because the verdict rests on the four numbers alone.
        EXPECT_EQ(QoXMLVal_ParticleImpl::CheckRangeOK(QoSymbol(), c.dmin, c.dmax, c.bmin, c.bmax), c.ok)
            << c.dmin << ".." << c.dmax << " against " << c.bmin << ".." << c.bmax;
    }
    // The record names both values, the unbounded maximum as a word.
    const QoSymbol schema = LoadTypes("<xs:sequence>" + Ref("a") + "</xs:sequence>", "<xs:sequence/>");
    facade.GetPendingRecords().clear();
    // The minimum 0 holds against 0, so the failure can only come from the maximum, unbounded
    // against 7. That leaves exactly one record, with the derived value in one field and the
    // base's limit in the other.
    EXPECT_FALSE(QoXMLVal_ParticleImpl::CheckRangeOK(Content(schema, u"B"), 0, OCCURS_UNBOUNDED, 0, 7));
    ASSERT_EQ(facade.GetPendingRecords().size(), 1u);
    const QoXMLValidatorException& r = facade.GetPendingRecords().front();
    EXPECT_EQ(r.kind, k_Schema_range_ok);
    EXPECT_EQ(SchemaU8(r.value.c_str()), "unbounded");
    EXPECT_EQ(SchemaU8(r.detail.c_str()), "7");
}

// One case: the base and derived content; the particles compared are the contents themselves or,
// where marked, their first members.
struct RestrictionCase
{
    // Printed with a failed expectation to tell the cases of a table apart. The wording runs
    // "derived against base", while the fields that follow give the base first.
    const char* what;
    std::string base;
    std::string derived;
    bool ok;
    std::vector<std::pair<int32_t, std::string>> records; // top level, in order; unchecked when ok
    // A type's content is a group here, so comparing an element or a wildcard by itself needs the
    // first member of that group. The two sides are chosen separately, which allows mixed pairs
    // such as an element against a whole sequence.
    bool firstOfBase = false;
    bool firstOfDerived = false;
};

class ParticleRestrictionCases : public ParticleRestriction
{
protected:
    // Loads a schema per case, picks the two particles, runs the check and compares flag and
    // records. The fatal assertions leave only this function: the remaining cases of the table are
    // skipped, but the test that called it goes on.
    void Run(const std::vector<RestrictionCase>& cases)
    {
        for (const RestrictionCase& c : cases)
        {
            const QoSymbol schema = LoadTypes(c.base, c.derived);
            ASSERT_TRUE(schema.GetPointer()) << c.what;
            // Both particles come from one schema and are used before the reset at the end of the
            // round.
            QoSymbol base = Content(schema, u"B"), derived = Content(schema, u"R");
            if (c.firstOfBase)
                base = First(base);
            if (c.firstOfDerived)
                derived = First(derived);
            ASSERT_TRUE(base.GetPointer() && derived.GetPointer()) << c.what;
            // The derived particle goes first, the reverse of the order in the table. Restriction
            // is not symmetric, so swapping the two would turn many verdicts around.
            EXPECT_EQ(Restricts(derived, base), c.ok) << c.what;
            if (!c.ok)
            {
                // Compared in full and in order, so an additional record, a missing one or another
                // sequence fails the case. Success is judged by the flag alone.
                EXPECT_EQ(Pending(), c.records) << c.what;
            }
            validator->Reset();
        }
    }

    // Members are ready-made schema text, so the helpers nest freely. The range takes the same raw
    // attribute text as in Ref and applies to the sequence, not to its members.
    static std::string Seq(const std::string& members, const char* range = "")
    {
        return std::string("<xs:sequence ") + range + ">" + members + "</xs:sequence>";
    }
    static std::string Choice(const std::string& members, const char* range = "")
    {
        return std::string("<xs:choice ") + range + ">" + members + "</xs:choice>";
    }
    static std::string All(const std::string& members) { return "<xs:all>" + members + "</xs:all>"; }
    // Without attributes this is the strictest common form of wildcard: any namespace, strict
    // processing and 1..1. The cases on namespaces and processing change just the one property
    // they are about.
    static std::string Any(const char* attributes = "")
    {
        return std::string("<xs:any ") + attributes + "/>";
    }
    // A local element is unqualified here: it is in no namespace, even if its name equals that of
    // a global one. The cases with ##local and ##targetNamespace depend on this, and so does the
    // local a that does not match the global a.
    static std::string Local(const char* attributes)
    {
        return std::string("<xs:element ") + attributes + "/>";
    }
};

// Covers a derived element or wildcard against each kind of base. Two elements must agree in name
// and namespace, then in range, and then the derived one may only be tighter in nillable, fixed
// value, blocked substitutions and type. Fixed values are compared as values of the type, so ' 01'
// equals 1 for xs:int.
TEST_F(ParticleRestrictionCases, DerivedElementsAndWildcards)
{
    const int32_t NT = k_Schema_rcase_NameAndTypeOK;
    // The records run from the innermost failure outwards. For a against a{2,3}, the derived
    // minimum 1 is below 2, which gives the range record with clause 1, and the element rule
    // follows with its clause 2. An element against a group is treated as a group of one, so a
    // failure there adds RecurseAsIfGroup behind the record of the group rule.
    Run({
        {"a against a*",
         Seq(Ref("a", "minOccurs='0' maxOccurs='unbounded'")),
         Seq(Ref("a")),
         true,
         {},
         true,
         true},
        {"a against a{2,3}",
         Seq(Ref("a", "minOccurs='2' maxOccurs='3'")),
         Seq(Ref("a")),
         false,
         {{k_Schema_range_ok, "1"}, {NT, "2"}},
         true,
         true},
        {"another name", Seq(Ref("a")), Seq(Ref("b")), false, {{NT, "1"}}, true, true},
        {"a local element against a global one of its name",
         Seq(Ref("a")),
         Seq(Local("name='a'")),
         false,
         {{NT, "1"}},
         true,
         true},
        {"nillable against not nillable",
         Seq(Local("name='e'")),
         Seq(Local("name='e' nillable='true'")),
         false,
         {{NT, "3.2.1"}},
         true,
         true},
        {"not nillable against nillable",
         Seq(Local("name='e' nillable='true'")),
         Seq(Local("name='e'")),
         true,
         {},
         true,
         true},
        {"the same fixed value, another form",
         Seq(Local("name='e' type='xs:int' fixed='1'")),
         Seq(Local("name='e' type='xs:int' fixed=' 01'")),
         true,
         {},
         true,
         true},
        {"a fixed value made a default",
         Seq(Local("name='e' type='xs:int' fixed='1'")),
         Seq(Local("name='e' type='xs:int' default='1'")),
         false,
         {{NT, "3.2.2"}},
         true,
         true},
        {"another fixed value",
         Seq(Local("name='e' type='xs:int' fixed='1'")),
         Seq(Local("name='e' type='xs:int' fixed='2'")),
         false,
         {{NT, "3.2.2"}},
         true,
         true},
        {"a default may be fixed",
         Seq(Local("name='e' type='xs:int' default='1'")),
         Seq(Local("name='e' type='xs:int' fixed='2'")),
         true,
         {},
         true,
         true},
        {"fewer blocked substitutions",
         Seq(Local("name='e' block='extension'")),
         Seq(Local("name='e'")),
         false,
         {{NT, "3.2.4"}},
         true,
         true},
        {"more blocked substitutions",
         Seq(Local("name='e' block='extension'")),
         Seq(Local("name='e' block='#all'")),
         true,
         {},
         true,
         true},
        {"a type not derived from the base's",
         Seq(Local("name='e' type='xs:int'")),
         Seq(Local("name='e' type='xs:string'")),
         false,
         {{NT, "3.2.5"}},
         true,
         true},
        {"a type derived by restriction",
         Seq(Local("name='e' type='xs:int'")),
         Seq(Local("name='e' type='xs:short'")),
         true,
         {},
         true,
         true},
        {"a list type against its item type",
         Seq(Local("name='e' type='xs:NMTOKEN'")),
         Seq(Local("name='e' type='xs:NMTOKENS'")),
         false,
         {{NT, "3.2.5"}},
         true,
         true},
        {"an element of the target namespace against ##other",
         Seq(Any("namespace='##other'")),
         Seq(Ref("a")),
         false,
         {{k_Schema_rcase_NSCompat, "1"}},
         true,
         true},
        {"an element against a wildcard of too small a range",
         Seq(Any("maxOccurs='2'")),
         Seq(Ref("a", "maxOccurs='3'")),
         false,
         {{k_Schema_range_ok, "2.2"}, {k_Schema_rcase_NSCompat, "2"}},
         true,
         true},
        {"an unqualified element against ##local",
         Seq(Any("namespace='##local'")),
         Seq(Local("name='e'")),
         true,
         {},
         true,
         true},
        {"lax against strict",
         Seq(Any()),
         Seq(Any("processContents='lax'")),
         false,
         {{k_Schema_rcase_NSSubset, "3"}},
         true,
         true},
        {"strict against skip", Seq(Any("processContents='skip'")), Seq(Any()), true, {}, true, true},
        {"##any against ##targetNamespace",
         Seq(Any("namespace='##targetNamespace'")),
         Seq(Any()),
         false,
         {{k_Schema_rcase_NSSubset, "2"}},
         true,
         true},
        {"a wildcard of too large a range",
         Seq(Any("minOccurs='0' maxOccurs='2'")),
         Seq(Any("minOccurs='0' maxOccurs='5'")),
         false,
         {{k_Schema_range_ok, "2.2"}, {k_Schema_rcase_NSSubset, "1"}},
         true,
         true},
        {"a wildcard against an element", Seq(Ref("a")), Seq(Any()), false, {}, true, true},
        {"an element against a sequence holding it",
         Seq(Ref("a") + Ref("b", "minOccurs='0'")),
         Seq(Ref("a")),
         true,
         {},
         false,
         true},
        {"an element against a sequence without it",
         Seq(Ref("b")),
         Seq(Ref("a")),
         false,
         {{NT, "1"}, {k_Schema_rcase_Recurse, "2.2"}, {k_Schema_rcase_RecurseAsIfGroup, ""}},
         false,
         true},
        {"a group against an element",
         Seq(Ref("a")),
         Seq(Ref("a")),
         false,
         {{k_Schema_cos_particle_restrict, "2"}},
         true,
         false},
        {"a substitute against its abstract head", Seq(Ref("h")), Seq(Ref("m2")), true, {}},
        {"a stranger against an abstract head",
         Seq(Ref("h")),
         Seq(Ref("a")),
         false,
         {{k_Schema_cos_particle_restrict, "2.1"},
          {NT, "1"},
          {k_Schema_rcase_RecurseLax, "2"},
          {k_Schema_rcase_RecurseAsIfGroup, ""},
          {k_Schema_rcase_Recurse, "2.2"}}},
    });
    // No derived term: nothing is tested and nothing recorded.
    const QoSymbol schema = LoadTypes(Seq(Ref("a")), Seq(Ref("a")));
    const QoSymbol base = Content(schema, u"B");
    // The particle exists but has no term, which differs from the empty derived particle tested
    // further down. It fails even though no rule is named for it.
    EXPECT_FALSE(Restricts(QoXMLVal_ParticleImpl::Create(QoSymbol(), 1, 1), base));
    EXPECT_TRUE(Pending().empty());
    // No derived particle restricts only what may be empty.
    EXPECT_FALSE(Restricts(QoSymbol(), base));
    // The same sequence of a is used with the range 0..1, so the base may now be empty and leaving
    // it out is a valid restriction. With its own range 1..1 it demands an a.
    EXPECT_TRUE(
        Restricts(QoSymbol(), QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(base).GetTerm(), 0, 1)));
    // A particle restricts itself without any test, even where a copy would fail.
    const QoSymbol same = First(base);
    EXPECT_TRUE(Restricts(base, base));
    // The copy shares the term and differs in being another particle with the range 0..1. It goes
    // through the tests and fails, since its minimum 0 is below the 1 of the base.
    EXPECT_FALSE(Restricts(QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(same).GetTerm(), 0, 1), same));
}

// The pair of compositors picks the rule. Sequences are walked in order and may pass over only
// base members that can be empty; choices also keep the base's order but may pass over any member.
// A sequence against a choice or an all group may map its members in any order, though against an
// all group each base member can be used once.
TEST_F(ParticleRestrictionCases, DerivedGroups)
{
    const int32_t NT = k_Schema_rcase_NameAndTypeOK, RC = k_Schema_rcase_Recurse,
                  LX = k_Schema_rcase_RecurseLax, MS = k_Schema_rcase_MapAndSum,
                  RU = k_Schema_rcase_RecurseUnordered, CC = k_Schema_rcase_NSRecurseCheckCardinality;
    // In the walk of sequences, clause 2.2 means that a required base member found no match, and
    // 2.1 that derived members were left when the base ran out. Against a choice the derived range
    // is multiplied by the member count: (a, b) counts as 2..2 and fits 1..2 but not 1..1. The
    // minimum of 2 * 3000000000 is 6000000000 and meets 4294967294, which a wrapped 1705032704
    // would not. Against a wildcard the members' ranges are added: (a, b{1,5}) totals 2..6.
    Run({
        // sequence against sequence: an order-preserving greedy walk
        {"(a, b?) against (a, b?, c?)",
         Seq(Ref("a") + Ref("b", "minOccurs='0'") + Ref("c", "minOccurs='0'")),
         Seq(Ref("a") + Ref("b", "minOccurs='0'")),
         true,
         {}},
        {"(a, c) against (a, b, c?)",
         Seq(Ref("a") + Ref("b") + Ref("c", "minOccurs='0'")),
         Seq(Ref("a") + Ref("c")),
         false,
         {{NT, "1"}, {RC, "2.2"}}},
        {"(a, b) against (b, a)",
         Seq(Ref("b") + Ref("a")),
         Seq(Ref("a") + Ref("b")),
         false,
         {{NT, "1"}, {RC, "2.2"}}},
        {"(a, b) against (a)", Seq(Ref("a")), Seq(Ref("a") + Ref("b")), false, {{RC, "2.1"}}},
        {"a sequence of another range",
         Seq(Ref("a")),
         Seq(Ref("a"), "minOccurs='0'"),
         false,
         {{k_Schema_range_ok, "1"}, {RC, "1"}}},
        // the single-wildcard base takes any number of members that each restrict the wildcard
        {"(a, b, c) against (any)", Seq(Any()), Seq(Ref("a") + Ref("b") + Ref("c")), true, {}},
        {"(a, e) against (##targetNamespace)",
         Seq(Any("namespace='##targetNamespace'")),
         Seq(Ref("a") + Local("name='e'")),
         false,
         {{k_Schema_rcase_NSCompat, "1"}, {RC, "2.2"}}},
        {"(a, e) against (##targetNamespace?)",
         Seq(Any("namespace='##targetNamespace' minOccurs='0'")),
         Seq(Ref("a") + Local("name='e'")),
         false,
         {{k_Schema_rcase_NSCompat, "1"}, {RC, "2.1"}}},
        {"all against all", All(Ref("a") + Ref("b", "minOccurs='0'")), All(Ref("a")), true, {}},
        // choice against choice
        {"(a) against (a | b | c)", Choice(Ref("a") + Ref("b") + Ref("c")), Choice(Ref("a")), true, {}},
        {"(d) against (a | b | c)",
         Choice(Ref("a") + Ref("b") + Ref("c")),
         Choice(Ref("d")),
         false,
         {{NT, "1"}, {LX, "2"}}},
        {"(c | a) against (a | b | c)",
         Choice(Ref("a") + Ref("b") + Ref("c")),
         Choice(Ref("c") + Ref("a")),
         false,
         {{NT, "1"}, {LX, "2"}}},
        {"(a | b) against (any)", Choice(Any()), Choice(Ref("a") + Ref("b")), true, {}},
        {"(a | e) against (##targetNamespace)",
         Choice(Any("namespace='##targetNamespace'")),
         Choice(Ref("a") + Local("name='e'")),
         false,
         {{k_Schema_rcase_NSCompat, "1"}, {LX, "2"}}},
        {"an empty choice", Choice(Ref("a")), Choice(""), true, {}},
        {"a choice of another range",
         Choice(Ref("a")),
         Choice(Ref("a"), "maxOccurs='2'"),
         false,
         {{k_Schema_range_ok, "2.2"}, {LX, "1"}}},
        // sequence against choice: every member maps, the range is the sum
        {"(a, a) against (a)",
         Choice(Ref("a")),
         Seq(Ref("a") + Ref("a")),
         false,
         {{k_Schema_range_ok, "2.2"}, {MS, "2"}}},
        {"(a, b) against (a | b){1,2}",
         Choice(Ref("a") + Ref("b"), "maxOccurs='2'"),
         Seq(Ref("a") + Ref("b")),
         true,
         {}},
        {"(a, x) against (a | b)*",
         Choice(Ref("a") + Ref("b"), "maxOccurs='unbounded'"),
         Seq(Ref("a") + Ref("x")),
         false,
         {{NT, "1"}, {MS, "1"}}},
        // 2 * 3000000000 is past 32 bits: wrapped, it would be 1705032704 and fit
        {"(a, a){1,3000000000} against (a){1,2000000000}",
         Choice(Ref("a"), "maxOccurs='2000000000'"),
         Seq(Ref("a") + Ref("a"), "maxOccurs='3000000000'"),
         false,
         {{k_Schema_range_ok, "2.2"}, {MS, "2"}}},
        {"(a, a){3000000000,} against (a){4294967294,}",
         Choice(Ref("a"), "minOccurs='4294967294' maxOccurs='unbounded'"),
         Seq(Ref("a") + Ref("a"), "minOccurs='3000000000' maxOccurs='unbounded'"),
         true,
         {}},
        // sequence against all: each member maps to the first base member it restricts
        {"(b, a) against all(a, b)", All(Ref("a") + Ref("b")), Seq(Ref("b") + Ref("a")), true, {}},
        {"(a, a) against all(a, b)",
         All(Ref("a") + Ref("b")),
         Seq(Ref("a") + Ref("a")),
         false,
         {{RU, "2.1"}}},
        {"(a) against all(a, b)", All(Ref("a") + Ref("b")), Seq(Ref("a")), false, {{RU, "2.3"}}},
        {"(b) against all(a?, b)", All(Ref("a", "minOccurs='0'") + Ref("b")), Seq(Ref("b")), true, {}},
        {"(x) against all(a, b)",
         All(Ref("a") + Ref("b")),
         Seq(Ref("x")),
         false,
         {{NT, "1"}, {RU, "2.2.no_base"}}},
        {"(a)? against all(a)",
         All(Ref("a")),
         Seq(Ref("a"), "minOccurs='0'"),
         false,
         {{k_Schema_range_ok, "1"}, {RU, "1"}}},
        // a group against a wildcard: every member against the wildcard, then the group's total range
        {"(a, b) against any?",
         Seq(Any("minOccurs='0'")),
         Seq(Ref("a") + Ref("b")),
         false,
         {{k_Schema_range_ok, "2.2"}, {CC, "2"}},
         true,
         false},
        {"(a, b{1,5}) against any*",
         Seq(Any("maxOccurs='unbounded'")),
         Seq(Ref("a") + Ref("b", "maxOccurs='5'")),
         true,
         {},
         true,
         false},
        {"(a, e) against ##targetNamespace*",
         Seq(Any("namespace='##targetNamespace' maxOccurs='unbounded'")),
         Seq(Ref("a") + Local("name='e'")),
         false,
         {{k_Schema_rcase_NSCompat, "1"}, {CC, "1"}},
         true,
         false},
        // pairs of compositors that no case covers
        {"choice against sequence",
         Seq(Ref("a")),
         Choice(Ref("a") + Ref("b")),
         false,
         {{k_Schema_cos_particle_restrict, "2"}}},
        {"all against sequence",
         Seq(Ref("a") + Ref("b")),
         All(Ref("a") + Ref("b")),
         false,
         {{k_Schema_cos_particle_restrict, "2"}}},
        {"all against choice",
         Choice(Ref("a") + Ref("b")),
         All(Ref("a") + Ref("b")),
         false,
         {{k_Schema_cos_particle_restrict, "2"}}},
        // The content particles themselves are not reduced: a content choice 1..1 of one repeated
        // sequence is compared as a choice, member against member, and passes where the sequence
        // alone fails (its members map one by one to the base's members, and a alone restricts
        // neither (a, b)* nor (c | d)*).
        {"choice((a, b)*) against ((a, b)* | (c | d)*)",
         Choice(Seq(Ref("a") + Ref("b"), "maxOccurs='unbounded'") +
                Choice(Ref("c") + Ref("d"), "maxOccurs='unbounded'")),
         Choice(Seq(Ref("a") + Ref("b"), "maxOccurs='unbounded'")),
         true,
         {}},
        {"(a, b)* against ((a, b)* | (c | d)*)",
         Choice(Seq(Ref("a") + Ref("b"), "maxOccurs='unbounded'") +
                Choice(Ref("c") + Ref("d"), "maxOccurs='unbounded'")),
         Seq(Ref("a") + Ref("b"), "maxOccurs='unbounded'"),
         false,
         {{RC, "2.2"},
          {k_Schema_rcase_RecurseAsIfGroup, ""},
          {NT, "1"},
          {LX, "2"},
          {k_Schema_rcase_RecurseAsIfGroup, ""},
          {MS, "1"}}},
    });
}

// Records kept before a group case stay in front of its own when it fails, and go when it succeeds.
TEST_F(ParticleRestrictionCases, EarlierRecordsAroundAGroupCase)
{
    const QoSymbol schema = LoadTypes(Choice(Ref("a") + Ref("b")), Choice(Ref("d")));
    const QoSymbol base = Content(schema, u"B");
    facade.GetPendingRecords().clear();
    // Plants a record from outside the group case: the minimum 0 is below 1, which gives the range
    // record with clause 1. Its return value does not matter here.
    QoXMLVal_ParticleImpl::CheckRangeOK(base, 0, 1, 1, 1);
    // Called directly because Restricts would clear the planted record. The element d matches
    // neither a nor b, so the choice rule fails and adds its records behind the planted one.
    EXPECT_FALSE(QoXMLVal_ParticleImpl::IsValidRestriction(Content(schema, u"R"), base, true));
    EXPECT_EQ(Pending(), (Records{{k_Schema_range_ok, "1"},
                                  {k_Schema_rcase_NameAndTypeOK, "1"},
                                  {k_Schema_rcase_RecurseLax, "2"}}));
    facade.GetPendingRecords().clear();
    // Planted anew after the clear, so that the empty list expected below shows the removal of an
    // earlier record and not merely the absence of new ones.
    QoXMLVal_ParticleImpl::CheckRangeOK(base, 0, 1, 1, 1);
    // The element a is compared as a choice of one member and maps to the first member of the
    // base, so the group case succeeds.
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsValidRestriction(First(base), base, true));
    EXPECT_TRUE(Pending().empty());
}

// The content model of the ur-type admits any restriction from another namespace; a type of another
// namespace that is only called anyType does not.
TEST_F(ParticleRestrictionCases, UrTypeShortcut)
{
    auto* builtIns = static_cast<QoXMLVal_SchemaImpl*>(validator->GetBuiltInSchema().GetPointer());
    ASSERT_NE(builtIns, nullptr);
    const QoXMLVal_ComplexTypeDefinitionImpl* anyType =
        AsComplexType(builtIns->Find(SymbolSpaceTypes, u"anyType"));
    ASSERT_NE(anyType, nullptr);
    // The particle of the built-in type itself is needed, since the content declared below only
    // looks like it.
    const QoSymbol urContent = anyType->explicitParticle;
    ASSERT_TRUE(AsModelGroup(QoXMLVal_Particle(urContent).GetTerm()));

    // B repeats the content of the ur-type under another name, and the second type repeats both
    // its content and its name in the target namespace. Together they show that neither the shape
    // nor the local name alone opens the shortcut.
    const QoSymbol schema = LoadTypes(
        Seq(Any("minOccurs='0' maxOccurs='unbounded' processContents='lax'")), Choice(Ref("a") + Ref("b")),
        "<xs:complexType name='anyType' mixed='true'>" +
            Seq(Any("minOccurs='0' maxOccurs='unbounded' processContents='lax'")) + "</xs:complexType>");
    ASSERT_TRUE(schema.GetPointer());
    const QoSymbol derived = Content(schema, u"R");
    // A choice could never restrict a sequence otherwise.
    EXPECT_TRUE(Restricts(derived, urContent));
    // The shortcut answers before any pair of compositors is looked at, so nothing is recorded.
    EXPECT_TRUE(Pending().empty());
    // For both lookalikes the ordinary rules apply, and a choice against a sequence is a pair that
    // no rule covers. That fails with clause 2 before any member is compared.
    for (const char16_t* look : {u"B", u"anyType"})
    {
        EXPECT_FALSE(Restricts(derived, Content(schema, look))) << SchemaU8(look);
        EXPECT_EQ(Pending(), (Records{{k_Schema_cos_particle_restrict, "2"}})) << SchemaU8(look);
    }
}

TEST_F(ParticleRestrictionCases, Extension)
{
    const QoSymbol schema = LoadTypes(Seq(Ref("a") + Ref("b")), Choice(Ref("a") + Ref("b")));
    ASSERT_TRUE(schema.GetPointer());
    const QoSymbol base = Content(schema, u"B");
    const QoSymbol other = Content(schema, u"R");
    // Builds a sequence that begins with the given particle and goes on with the first member of
    // the other content, the element a. The given particle is put in as it is, so passing the base
    // itself keeps its identity, while passing a copy does not.
    auto sequenceOf = [&](const QoSymbol& first, uint32_t min, uint32_t max)
    {
        const QoSymbol group = QoXMLVal_ModelGroupImpl::Create(CompositorSequence, validator);
        AsModelGroup(group)->AppendParticle(first);
        AsModelGroup(group)->AppendParticle(First(other));
        return QoXMLVal_ParticleImpl::Create(group, min, max);
    };
    // Verdict and record are kept apart because some refusals are silent: a missing extension and
    // a sequence that begins with a mere copy of the base return false and leave nothing on the
    // list. With no base, any extension passes. A sequence around the base must itself be 1..1;
    // repeated as 1..2 it is refused with a record.
    struct Case
    {
        const char* what;
        QoSymbol extension, base;
        bool ok, recorded;
    } cases[] = {
        {"no base", other, QoSymbol(), true, false},
        {"no extension", QoSymbol(), base, false, false},
        {"the base itself", base, base, true, false},
        {"the base's term and range", QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(base).GetTerm(), 1, 1),
         base, true, false},
        {"the base's term, another range",
         QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(base).GetTerm(), 0, 1), base, false, true},
        {"a sequence that starts with the base", sequenceOf(base, 1, 1), base, true, false},
        {"a sequence that starts with a copy of the base",
         sequenceOf(QoXMLVal_ParticleImpl::Create(QoXMLVal_Particle(base).GetTerm(), 1, 1), 1, 1), base,
         false, false},
        {"a repeated sequence that starts with the base", sequenceOf(base, 1, 2), base, false, true},
        {"another content", other, base, false, true},
    };
    for (const Case& c : cases)
    {
        facade.GetPendingRecords().clear();
        EXPECT_EQ(QoXMLVal_ParticleImpl::IsValidExtension(c.extension, c.base), c.ok) << c.what;
        // The record of a failed extension carries no clause, so the empty text is part of what is
        // expected.
        EXPECT_EQ(Pending(), c.recorded ? (Records{{k_Schema_cos_particle_extend, ""}}) : Records{})
            << c.what;
    }
}

// Groups nested as deep as the parser allows are compared to the end.
TEST_F(ParticleRestrictionCases, DeepNesting)
{
    const int depth = 1490;
    std::string content;
    // Choices and sequences alternate because a group 1..1 inside one of its own kind would be
    // flattened, leaving no depth to walk. The text begins with a choice of a and a sequence,
    // which holds b and the next choice, and so on inwards.
    for (int i = 0; i < depth; ++i)
        content += i % 2 ? "<xs:sequence>" + Ref("b") : "<xs:choice>" + Ref("a");
    // Closes from the innermost group outwards; counting down lets the same parity test pick the
    // tag that matches the opening one.
    for (int i = depth - 1; i >= 0; --i)
        content += i % 2 ? "</xs:sequence>" : "</xs:choice>";
    // Both types get the same text but particles of their own, so the answer cannot come from a
    // particle being compared with itself.
    const QoSymbol schema = LoadTypes(content, content);
    ASSERT_TRUE(schema.GetPointer());
    EXPECT_TRUE(Restricts(Content(schema, u"R"), Content(schema, u"B")));
}

// Nesting through chains of named groups, which the parser does not bound, ends at the validator's
// depth limit with its record, not with the stack.
TEST_F(ParticleRestrictionCases, DeepChainsOfGroupsEndAtTheLimit)
{
    std::string chains;
    // Each group holds a choice and a sequence inside it, so 1000 linked groups give 2000 nested
    // levels, more than the 1490 of the directly nested test. In the text itself each definition
    // is only a few elements deep.
    const int groups = 1000;
    for (const char* prefix : {"g", "h"})
        for (int i = 0; i < groups; ++i)
        {
            chains += "<xs:group name='" + std::string(prefix) + std::to_string(i) + "'><xs:choice>" +
                      Ref("a") + "<xs:sequence>" + Ref("b");
            // The last group of a chain refers to no other, which ends the chain and keeps it from
            // pointing to a group that does not exist.
            if (i + 1 < groups)
                chains += "<xs:group ref='t:" + std::string(prefix) + std::to_string(i + 1) + "'/>";
            chains += "</xs:sequence></xs:choice></xs:group>";
        }
    // Two chains of equal shape are needed. If both types referred to one chain, the walk would
    // meet the same particles on both sides, and a particle restricts itself without a look at its
    // members.
    const QoSymbol chained = LoadTypes(Seq("<xs:group ref='t:g0'/>"), Seq("<xs:group ref='t:h0'/>"), chains);
    ASSERT_TRUE(chained.GetPointer());
    try
    {
        Restricts(Content(chained, u"R"), Content(chained, u"B"));
        // Reached only if the check returns, whatever its verdict. The limit has to arrive as an
        // exception, not as a failed restriction.
        ADD_FAILURE() << "no limit met";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Other_RecursionLimitReached);
    }
}

// A long but flat content is no deep walk.
TEST_F(ParticleRestrictionCases, LongFlatContent)
{
    const int depth = 1490;
    std::string flat;
    // Each sequence holds one element and the next sequence, all of them 1..1 and of one kind.
    // They dissolve into a single list that alternates b, a, b, a, in contrast to the alternating
    // groups that keep their depth.
    for (int i = 0; i < depth; ++i)
        flat += "<xs:sequence>" + Ref(i % 2 ? "a" : "b");
    for (int i = 0; i < depth; ++i)
        flat += "</xs:sequence>";
    const QoSymbol flatSchema = LoadTypes(flat, flat);
    ASSERT_TRUE(flatSchema.GetPointer());
    EXPECT_TRUE(Restricts(Content(flatSchema, u"R"), Content(flatSchema, u"B")));
    // One member for each of the 1490 nested sequences shows that the whole nest became one list,
    // with no element lost and no group kept.
    EXPECT_EQ(Reduced(Content(flatSchema, u"B")).size(), size_t(depth));
}

// An error raised inside a member test is a failed test for the sequence walk, which goes on; the
// other cases let it through. Here an "all" group of the base admits one name twice.
TEST_F(ParticleRestrictionCases, ErrorsInsideMemberTests)
{
    const QoSymbol schema = LoadTypes(Seq(Ref("a") + Ref("b")), Seq(Ref("a") + Ref("b")));
    ASSERT_TRUE(schema.GetPointer());
    // First yields the leading member of the sequence, so this is the particle of the global
    // element a, and its term is a's declaration.
    const QoSymbol ab = First(Content(schema, u"B"));
    const QoSymbol a = QoXMLVal_Particle(ab).GetTerm();
    const QoSymbol b = QoXMLVal_Particle(First(Content(schema, u"R"))).GetTerm();
    // Builds a group by hand, with members in the given order, and wraps it in a particle with the
    // given range. Building by hand keeps the ambiguous group out of the schema text, so that it
    // is met only when a check uses it.
    auto group = [&](uint32_t compositor, std::vector<QoSymbol> members, uint32_t min, uint32_t max)
    {
        const QoSymbol g = QoXMLVal_ModelGroupImpl::Create(compositor, validator);
        for (const QoSymbol& m : members)
            AsModelGroup(g)->AppendParticle(m);
        return QoXMLVal_ParticleImpl::Create(g, min, max);
    };
    // Each call makes a new particle, so one declaration can stand in a group twice as two
    // separate members.
    auto one = [](const QoSymbol& term) { return QoXMLVal_ParticleImpl::Create(term, 1, 1); };
    // A group is completed once: each check gets a group of its own.
    auto twice = [&] { return group(CompositorAll, {one(a), one(a)}, 0, 1); };
    // The range 0..1 equals that of the group made by twice, so the range test passes and the
    // check gets as far as the members, where the error is raised.
    const QoSymbol pair = group(CompositorSequence, {one(a), one(b)}, 0, 1);

    // The sequence walk tests pair against the ambiguous group and takes the raise as no match.
    // That group is optional, so the walk passes over it; the base is then used up with pair still
    // unmatched, which is clause 2.1 and not 2.2.
    EXPECT_FALSE(
        Restricts(group(CompositorSequence, {pair}, 1, 1), group(CompositorSequence, {twice()}, 1, 1)));
    // The raise took the attempt's records with it: only the walk's own failure is left.
    EXPECT_EQ(Pending(), (Records{{k_Schema_rcase_Recurse, "2.1"}}));
    try
    {
        // Here the same two particles meet directly, as a sequence against an all group. No
        // sequence walk stands around them to turn the error into a failed match, so it reaches
        // the caller.
        Restricts(pair, twice());
        ADD_FAILURE() << "the ambiguous group was not refused";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cos_nonambig);
    }
}
