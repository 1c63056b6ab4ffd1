/*
 * Pins down how the occurrence ranges of particles are read, combined and checked. The first two
 * tests work on bare 32-bit words, where the largest word stands for unbounded, so reading, adding
 * and multiplying must saturate instead of wrapping. The fixture then loads schema text, finds a
 * named model group in it and asks for its total range, whether it can be empty, or which kind and
 * clause an invalid group raises. The last test repeats the range and circle checks on ten
 * thousand linked groups. Tests that load several schemas reset the shared validator between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"

// Surrounding white space is dropped, a sign is accepted, and digits are read up to the first
// other character, so 12abc gives 12 and a text without digits gives 0. A value past the largest
// word stops there. A minus sign negates modulo 2^32: -2 becomes 4294967296 - 2 = 4294967294.
TEST(ParticleOccurrences, TextsReadAsUnsignedWords)
{
    struct Case
    {
        const char16_t* text;
        uint32_t value;
    } cases[] = {
        {u"unbounded", OCCURS_UNBOUNDED},
        {u" \tunbounded\n", OCCURS_UNBOUNDED},
        {u"0", 0},
        {u"007", 7},
        {u" 12 ", 12},
        {u"+7", 7},
        {u"3000000000", 3000000000u},
        {u"4294967295", OCCURS_UNBOUNDED},
        {u"4294967296", OCCURS_UNBOUNDED}, // saturates: read as unbounded
        {u"99999999999999999999", OCCURS_UNBOUNDED},
        {u"-1", OCCURS_UNBOUNDED}, // negated modulo 2^32
        {u"-2", 4294967294u},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoXMLVal_ParticleImpl::ParseOccurrence(c.text), c.value) << SchemaU8(c.text);
}

// Both operations stop at the largest word, which is also the unbounded mark. 70000 * 70000 is
// 4900000000 and passes 2^32, so it turns unbounded, while 60000 * 60000 = 3600000000 still fits.
// 4294967294 + 1 lands exactly on the mark. Zero wins over unbounded in a product.
TEST(ParticleOccurrences, SumsAndProductsNeverWrap)
{
    struct Case
    {
        uint32_t a, b, sum, product;
    } cases[] = {
        {0, 0, 0, 0},
        {70000, 70000, 140000, OCCURS_UNBOUNDED},
        {60000, 60000, 120000, 3600000000u},
        {4294967294u, 1, OCCURS_UNBOUNDED, 4294967294u},
        {3000000000u, 3000000000u, OCCURS_UNBOUNDED, OCCURS_UNBOUNDED},
        {OCCURS_UNBOUNDED, 0, OCCURS_UNBOUNDED, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OccursSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(OccursProduct(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

class ModelGroups : public SchemaFixture
{
protected:
    // Gives null when the schema did not load or the name finds no model group definition, so
    // callers can assert on it. The result is a raw pointer; the tests keep the schema symbol in
    // scope while they use it.
    const QoXMLVal_ModelGroupImpl* Group(const QoSymbol& schema, const char16_t* name)
    {
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        const QoXMLVal_ModelGroupDefinitionImpl* d =
            s ? AsModelGroupDefinition(s->Find(SymbolSpaceModelGroups, name)) : nullptr;
        return d ? AsModelGroup(d->GetModelGroup()) : nullptr;
    }

    // Treats g as the term of a particle that occurs m to M times. The array starts as (1, 1),
    // while a null group is expected to give (0, 0), so a call that left the array untouched would
    // show.
    std::pair<uint32_t, uint32_t> Range(const QoXMLVal_ModelGroupImpl* g, uint32_t m, uint32_t M)
    {
        uint32_t r[2] = {1, 1};
        QoXMLVal_ModelGroup(g ? HoldSymbol(const_cast<QoXMLVal_ModelGroupImpl*>(g)) : QoSymbol())
            .GetEffectiveTotalRange(r, m, M);
        return {r[0], r[1]};
    }

    // The kind and clause that loading raises; (0, "") when it loads.
    std::pair<int32_t, std::string> Outcome(const std::string& body)
    {
        QoXMLValidatorException failure;
        failure.kind = 0;
        const QoSymbol schema = LoadSchema(body, &failure);
        // The reset comes before either return, so the names of one case cannot collide with those
        // of the next, which often uses the name g again.
        validator->Reset();
        if (schema.GetPointer())
            return {0, ""};
        return {failure.kind, SchemaU8(failure.clause)};
    }
};

TEST_F(ModelGroups, EffectiveTotalRanges)
{
    const std::string u = "unbounded";
    // A sequence adds the ranges of its particles; a choice takes the smallest minimum and the
    // largest maximum; the result is multiplied by the outer range. In referring, the choice
    // counts 1 to 2, its reference doubles that to 2 to 4, and the wildcard adds 0 to 5, which
    // gives 2 to 9.
    const QoSymbol schema = LoadSchema(
        "<xs:group name='nested'><xs:sequence><xs:any/><xs:sequence><xs:any "
        "maxOccurs='unbounded'/></xs:sequence>"
        "</xs:sequence></xs:group>"
        "<xs:group name='choice'><xs:choice><xs:any maxOccurs='2'/><xs:any/></xs:choice></xs:group>"
        "<xs:group name='emptySequence'><xs:sequence/></xs:group>"
        "<xs:group name='emptyChoice'><xs:choice/></xs:group>"
        "<xs:group name='big'><xs:sequence><xs:sequence minOccurs='70000' maxOccurs='70000'>"
        "<xs:any minOccurs='70000' maxOccurs='70000'/></xs:sequence></xs:sequence></xs:group>"
        "<xs:group name='fits'><xs:sequence><xs:sequence minOccurs='60000' maxOccurs='60000'>"
        "<xs:any minOccurs='60000' maxOccurs='60000'/></xs:sequence></xs:sequence></xs:group>"
        "<xs:group name='optionalChoice'><xs:choice><xs:any minOccurs='0'/><xs:any minOccurs='3' "
        "maxOccurs='4'/></xs:choice></xs:group>"
        "<xs:group name='referring'><xs:sequence><xs:group ref='t:choice' minOccurs='2' maxOccurs='2'/>"
        "<xs:any minOccurs='0' maxOccurs='5'/></xs:sequence></xs:group>");
    ASSERT_TRUE(schema.GetPointer());
    struct Case
    {
        const char16_t* group;
        // m and M are the outer occurrence range, min and max the expected total. optionalChoice
        // holds 0..1 and 3..4, so it counts 0 to 4, and an outer 1..2 makes that 0 to 8.
        uint32_t m, M, min, max;
    } cases[] = {
        {u"nested", 1, 1, 2, OCCURS_UNBOUNDED},
        {u"choice", 1, OCCURS_UNBOUNDED, 1, OCCURS_UNBOUNDED},
        {u"choice", 0, OCCURS_UNBOUNDED, 0, OCCURS_UNBOUNDED},
        {u"choice", 2, 3, 2, 6},
        {u"emptySequence", 1, 1, 0, 0},
        {u"emptyChoice", 1, 1, 0, 0},
        {u"emptyChoice", 0, OCCURS_UNBOUNDED, 0, 0},
        // 70000 * 70000 passes 2^32: the minimum stays the largest word, the maximum is unbounded
        // (32-bit arithmetic made it 605032704).
        {u"big", 1, 1, OCCURS_UNBOUNDED, OCCURS_UNBOUNDED},
        {u"fits", 1, 1, 3600000000u, 3600000000u},
        {u"fits", 2, 2, OCCURS_UNBOUNDED, OCCURS_UNBOUNDED},
        {u"optionalChoice", 1, 2, 0, 8},
        {u"referring", 1, 1, 2, 9},
    };
    for (const Case& c : cases)
    {
        const QoXMLVal_ModelGroupImpl* g = Group(schema, c.group);
        // An unknown group must stop the test here, because Range answers (0, 0) for null, the
        // same as for an empty group.
        ASSERT_NE(g, nullptr) << SchemaU8(c.group);
        EXPECT_EQ(Range(g, c.m, c.M), std::make_pair(c.min, c.max))
            << SchemaU8(c.group) << " " << c.m << ".." << c.M;
    }
    EXPECT_EQ(Range(nullptr, 1, 1), std::make_pair(0u, 0u));
}

TEST_F(ModelGroups, EmptiableAndEquality)
{
    const QoSymbol schema =
        LoadSchema("<xs:group name='s'><xs:sequence/></xs:group>"
                   "<xs:group name='c'><xs:choice/></xs:group>"
                   "<xs:group name='o'><xs:choice><xs:any/><xs:sequence/></xs:choice></xs:group>"
                   "<xs:group name='a'><xs:sequence><xs:any/></xs:sequence></xs:group>");
    // Builds a new particle on each call, so the comparisons at the end are between distinct
    // objects over the same group.
    auto particleOver = [&](const char16_t* name, uint32_t min, uint32_t max)
    {
        return QoXMLVal_ParticleImpl::Create(
            HoldSymbol(const_cast<QoXMLVal_ModelGroupImpl*>(Group(schema, name))), min, max);
    };
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsEmptiable(particleOver(u"s", 1, 1)));
    // A choice without alternatives offers nothing to pick, so empty content does not satisfy it,
    // although its total range is 0 to 0.
    EXPECT_FALSE(QoXMLVal_ParticleImpl::IsEmptiable(particleOver(u"c", 1, 1)));
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsEmptiable(particleOver(u"o", 1, 1)));
    EXPECT_FALSE(QoXMLVal_ParticleImpl::IsEmptiable(particleOver(u"a", 1, 1)));
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsEmptiable(particleOver(u"a", 0, 1)));
    // A missing particle counts as empty content.
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsEmptiable(QoSymbol()));
    EXPECT_TRUE(QoXMLVal_ParticleImpl::IsEmptiableByRange(particleOver(u"o", 1, 1)));
    // The smallest total is 2 * 1 = 2, which is above zero.
    EXPECT_FALSE(QoXMLVal_ParticleImpl::IsEmptiableByRange(particleOver(u"a", 2, 3)));
    // Particles compare by their terms, whatever their ranges.
    EXPECT_TRUE(particleOver(u"a", 1, 1) == particleOver(u"a", 0, OCCURS_UNBOUNDED));
    EXPECT_FALSE(particleOver(u"a", 1, 1) == particleOver(u"s", 1, 1));
}

TEST_F(ModelGroups, ConstraintsOfParticlesGroupsAndDefinitions)
{
    // Occurrence limits are judged on the numbers, but dropping a particle depends on the exact
    // text: ' 0' reads as 0 yet keeps the particle, which then fails clause 2.2 because its
    // maximum is below 1. With maxOccurs='0' alone the minimum stays at its default of 1, so 1 > 0
    // fails clause 2.1.
    struct Case
    {
        const char* body;
        int32_t kind;
        const char* clause;
    } cases[] = {
        {"<xs:group name='g'><xs:sequence><xs:any minOccurs='3000000000' "
         "maxOccurs='unbounded'/></xs:sequence>"
         "</xs:group>",
         0, ""},
        {"<xs:group name='g'><xs:sequence><xs:any minOccurs='2' maxOccurs='1'/></xs:sequence></xs:group>",
         k_Schema_p_props_correct, "2.1"},
        {"<xs:group name='g'><xs:sequence><xs:any minOccurs='0' maxOccurs=' 0'/></xs:sequence></xs:group>",
         k_Schema_p_props_correct, "2.2"},
        {"<xs:group name='g'><xs:sequence><xs:any maxOccurs='0'/></xs:sequence></xs:group>",
         k_Schema_p_props_correct, "2.1"},
        // both exactly "0": no particle at all
        {"<xs:group name='g'><xs:sequence><xs:any minOccurs='0' maxOccurs='0'/></xs:sequence></xs:group>", 0,
         ""},
        {"<xs:group name='g'><xs:all><xs:any/></xs:all></xs:group>", 0, ""},
        {"<xs:group name='g'><xs:sequence><xs:all/></xs:sequence></xs:group>", k_Schema_cos_all_limited, "1"},
        {"<xs:group name='g'><xs:all/></xs:group><xs:group name='h'><xs:sequence><xs:group ref='t:g'/>"
         "</xs:sequence></xs:group>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:group name='g'><xs:sequence><xs:choice><xs:all "
         "maxOccurs='2'/></xs:choice></xs:sequence></xs:group>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:group name='g1'><xs:sequence><xs:group ref='t:g2'/></xs:sequence></xs:group>"
         "<xs:group name='g2'><xs:sequence><xs:group ref='t:g1'/></xs:sequence></xs:group>",
         k_Schema_mg_props_correct, "2"},
        {"<xs:group name='g'><xs:choice><xs:any/><xs:sequence><xs:group ref='t:g'/></xs:sequence></xs:choice>"
         "</xs:group>",
         k_Schema_mg_props_correct, "2"},
        // a circle that an "all" group closes fails first on the "all" group standing inside another
        {"<xs:group name='a'><xs:all><xs:group ref='t:s' minOccurs='0'/></xs:all></xs:group>"
         "<xs:group name='s'><xs:sequence><xs:group ref='t:a'/></xs:sequence></xs:group>",
         k_Schema_cos_all_limited, "1"},
        {"<xs:group name='g'><xs:annotation/></xs:group>", k_Schema_mgd_props_correct, ""},
        {"<xs:group name='g'><xs:sequence><xs:group name='inner'><xs:sequence/></xs:group></xs:sequence>"
         "</xs:group>",
         k_Schema_mgd_props_correct, ""},
        {"<xs:group><xs:sequence/></xs:group>", k_Schema_mgd_props_correct, ""},
        {"<xs:group name='g'><xs:sequence/></xs:group><xs:group name='h'><xs:sequence>"
         "<xs:group ref='t:g' name='x'/></xs:sequence></xs:group>",
         k_Schema_src_element, "2.1"},
        {"<xs:group name='h'><xs:sequence><xs:group ref='t:missing'/></xs:sequence></xs:group>",
         k_Schema_src_resolve, ""},
    };
    for (const Case& c : cases)
    {
        const auto [kind, clause] = Outcome(c.body);
        EXPECT_EQ(kind, c.kind) << c.body;
        // The clause is compared just for expected failures other than src-resolve, so the empty
        // clause in that row is not checked.
        if (c.kind && c.kind != k_Schema_src_resolve)
        {
            EXPECT_EQ(clause, c.clause) << c.body;
        }
    }
}

// Long chains and circles of named groups: they load or fail with their kind, without deep nesting.
TEST_F(ModelGroups, HostileChainsOfReferences)
{
    const int n = 10000;
    auto chain = [&](bool circle, bool nested)
    {
        std::string body;
        for (int i = 0; i < n; ++i)
        {
            // The last group either points back to g0 and closes the circle, or has no successor,
            // marked by -1.
            const int next = i + 1 < n ? i + 1 : (circle ? 0 : -1);
            body += "<xs:group name='g" + std::to_string(i) + "'><xs:sequence>";
            if (next >= 0)
                body += "<xs:group ref='t:g" + std::to_string(next) + "' maxOccurs='" +
                        (nested ? "70000" : "1") + "'/>";
            // Each group adds 2 to 3 wildcards of its own. References keep the default minimum of
            // 1, so a straight chain needs 2 * 10000 = 20000 elements from g0.
            body += "<xs:any minOccurs='2' maxOccurs='3'/></xs:sequence></xs:group>";
        }
        return body;
    };
    {
        const QoSymbol schema = LoadSchema(chain(false, true));
        ASSERT_TRUE(schema.GetPointer());
        // Each level multiplies the maximum by 70000: unbounded long before the far end.
        EXPECT_EQ(Range(Group(schema, u"g0"), 1, 1), std::make_pair(2u * n, OCCURS_UNBOUNDED));
        // g9999 has no reference, so only its own wildcard counts. One step up the maximum is
        // 70000 * 3 + 3 = 210003, and the step above that already passes 2^32.
        EXPECT_EQ(Range(Group(schema, u"g9999"), 1, 1), std::make_pair(2u, 3u));
        validator->Reset();
    }
    EXPECT_EQ(Outcome(chain(true, false)),
              std::make_pair(int32_t{k_Schema_mg_props_correct}, std::string("2")));
}
