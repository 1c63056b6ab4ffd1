// Content automata of complex types: the compiled tree and its checks on tables of models, the
// counting table against a backtracking matcher on every name sequence up to length 8 of random
// models, Unique Particle Attribution verdicts on random models beside python3-xmlschema, and
// hostile models compiled or refused within their limits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFADtran.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_HostileSchemaBodies.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{
const char* const dfaDeclarations = hostileschemas::declarations;

struct Name
{
    std::u16string local;
    std::u16string ns;
};

Name T(const char16_t* local)
{
    return {local, u"urn:t"};
}

struct Outcome
{
    bool built = false;
    int32_t kind = 0;
    std::string clause;
    uint64_t number = 0;
};
} // namespace

class SchemaDFA : public SchemaFixture
{
protected:
    // The particle of the complex type T whose content is the text; empty when the schema fails.
    // The schema is not completed: the types' own automata, and the errors they raise, are left to
    // the test.
    QoSymbol Content(const std::string& content, const std::string& extra = "")
    {
        QoXMLValidatorException failure;
        failure.kind = 0;
        const QoSymbol schema = LoadSchema(std::string(dfaDeclarations) + extra +
                                               "<xs:complexType name='T'>" + content + "</xs:complexType>",
                                           &failure, "", 0x800 | 0x2000);
        EXPECT_TRUE(schema.GetPointer())
            << content << ": kind " << failure.kind << " " << SchemaU8(failure.clause);
        schemas.push_back(schema);
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        QoXMLVal_ComplexTypeDefinitionImpl* type =
            s ? AsComplexType(s->Find(SymbolSpaceTypes, u"T")) : nullptr;
        return type ? type->explicitParticle : QoSymbol();
    }

    // The particle of another complex type of the schema loaded last.
    QoSymbol OtherContent(const char16_t* name)
    {
        auto* s = schemas.empty() ? nullptr : static_cast<QoXMLVal_SchemaImpl*>(schemas.back().GetPointer());
        QoXMLVal_ComplexTypeDefinitionImpl* type =
            s ? AsComplexType(s->Find(SymbolSpaceTypes, name)) : nullptr;
        return type ? type->explicitParticle : QoSymbol();
    }

    struct ModelCase
    {
        std::string content;
        // For a clash: the names of the value's and the detail's declarations (or "*" for a
        // wildcard); else the least check work and substitution limits that let it pass.
        const char* value;
        const char* detail;
        size_t work;
        size_t substitutions;
    };

    // The declaration's name of a particle, "*" for a wildcard, with its maxOccurs past 1 when asked.
    static std::string ParticleName(const QoSymbol& particle, bool withMaxOccurs)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p)
            return "?";
        if (AsWildcard(p->term))
            return "*";
        const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term);
        if (!d)
            return "?";
        return SchemaU8(d->name.c_str()) +
               (withMaxOccurs && p->maxOccurs > 1 ? std::to_string(p->maxOccurs) : "");
    }

    // For a model expected to clash (value set): the ambiguity, naming value and detail; else the
    // least check work and substitution limits that let it pass, found by halving.
    void ExpectClashOrLeastLimits(const ModelCase& c, bool withMaxOccurs)
    {
        const std::string& content = c.content;
        const char* value = c.value;
        const char* detail = c.detail;
        const auto nameOf = [withMaxOccurs](const QoSymbol& particle)
        { return ParticleName(particle, withMaxOccurs); };
        const QoSymbol particle = Content(content);
        if (value)
        {
            QoXMLVal_SchemaDFA dfa(validator, particle);
            try
            {
                dfa.Build();
                ADD_FAILURE() << content << ": no clash";
            }
            catch (const QoXMLValidatorException& e)
            {
                EXPECT_EQ(e.kind, k_Schema_cos_nonambig) << content;
                EXPECT_EQ(nameOf(e.value), value) << content;
                EXPECT_EQ(nameOf(e.detail), detail) << content;
            }
        }
        else
        {
            const auto least = [&](size_t QoXMLVal_SchemaDFALimits::*field)
            {
                size_t low = 0;
                size_t high = 1 << 20;
                while (low + 1 < high)
                {
                    const size_t middle = (low + high) / 2;
                    QoXMLVal_SchemaDFALimits limits;
                    limits.*field = middle;
                    QoXMLVal_SchemaDFA dfa(validator, particle, limits);
                    (Build(dfa, false).built ? high : low) = middle;
                }
                return high;
            };
            EXPECT_EQ(least(&QoXMLVal_SchemaDFALimits::checkWork), c.work) << content;
            EXPECT_EQ(least(&QoXMLVal_SchemaDFALimits::substitutionExpansions), c.substitutions) << content;
        }
        validator->Reset();
        facade.GetPendingRecords().clear();
    }

    // Builds the automaton; the raised record's kind and clause, when it raises.
    // Resetting the validator releases the loaded components: automata of one schema are built
    // before it.
    Outcome Build(QoXMLVal_SchemaDFA& dfa, bool reset = true)
    {
        Outcome out;
        try
        {
            out.built = dfa.Build() != nullptr;
        }
        catch (const QoXMLValidatorException& e)
        {
            out.kind = e.kind;
            out.clause = SchemaU8(e.clause);
            out.number = e.number;
        }
        if (reset)
        {
            validator->Reset();
            facade.GetPendingRecords().clear();
        }
        return out;
    }

    std::unique_ptr<QoXMLVal_SchemaDFA> Compiled(const std::string& content, bool counting = true)
    {
        auto dfa = std::make_unique<QoXMLVal_SchemaDFA>(validator, Content(content));
        const Outcome o = Build(*dfa);
        EXPECT_TRUE(o.built) << content << ": kind " << o.kind << " " << o.clause;
        if (counting)
            dfa->SetNeedsCounters(true);
        dfa->CompileTable(true);
        return dfa;
    }

    std::vector<QoSymbol> schemas;
};

namespace
{
// Steps the names from a reset cursor: -1 when every name is taken and the content may end, else
// the index of the first name refused, or the number of names when all are taken but the content
// is incomplete.
int Steps(QoDFA& dfa, const std::vector<Name>& names)
{
    QoDFACursor cursor = dfa.NewCursor();
    for (size_t i = 0; i < names.size(); ++i)
        if (!cursor.StepName(names[i].local, names[i].ns))
            return static_cast<int>(i);
    return cursor.IsIncomplete() ? static_cast<int>(names.size()) : -1;
}

std::vector<Name> Names(const std::u16string& letters)
{
    std::vector<Name> out;
    for (char16_t c : letters)
        out.push_back(c == u'x'   ? Name{u"x", u"urn:o"}
                      : c == u'y' ? Name{u"y", u""}
                                  : T(std::u16string(1, c).c_str()));
    return out;
}

std::set<std::string> TokenNames(const std::vector<QoDFAToken>& tokens)
{
    std::set<std::string> out;
    for (const QoDFAToken& t : tokens)
        out.insert(t.GetKind() == 4 ? std::string("*") : SchemaU8(std::u16string(t.GetLocalName()).c_str()));
    return out;
}
} // namespace

// ---- compiling and the checks ----

TEST_F(SchemaDFA, UniqueParticleAttributionVerdicts)
{
    struct Case
    {
        const char* content;
        bool ambiguous;
    };
    const Case cases[] = {
        {"<xs:sequence><xs:element ref='t:a'/><xs:element ref='t:b' minOccurs='0'/><xs:element ref='t:c'/>"
         "</xs:sequence>",
         false},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0'/><xs:element ref='t:a'/></xs:sequence>", true},
        {"<xs:choice><xs:element ref='t:a'/><xs:element ref='t:a'/></xs:choice>", true},
        {"<xs:choice><xs:any namespace='##any'/><xs:element ref='t:a'/></xs:choice>", true},
        {"<xs:choice><xs:any namespace='##other'/><xs:element ref='t:a'/></xs:choice>", false},
        {"<xs:sequence><xs:sequence minOccurs='0' maxOccurs='unbounded'><xs:element ref='t:a'/>"
         "<xs:element ref='t:b'/></xs:sequence><xs:element ref='t:b'/></xs:sequence>",
         false},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0' maxOccurs='unbounded'/><xs:element ref='t:a'/>"
         "</xs:sequence>",
         true},
        // A head and one of its members in one choice, either way round.
        {"<xs:choice><xs:element ref='t:h'/><xs:element ref='t:m'/></xs:choice>", true},
        {"<xs:choice><xs:element ref='t:m'/><xs:element ref='t:h'/></xs:choice>", true},
        // A loop of a member before its head, and of the head before a member.
        {"<xs:sequence><xs:element ref='t:m' minOccurs='0' maxOccurs='unbounded'/><xs:element ref='t:h'/>"
         "</xs:sequence>",
         true},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='0'/><xs:element ref='t:n'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:k' minOccurs='0'/><xs:element ref='t:j'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='0'/><xs:element ref='t:a'/></xs:sequence>", false},
        // Counted ranges loop too.
        {"<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='3'/><xs:element ref='t:a'/>"
         "</xs:sequence>",
         true},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='3' maxOccurs='3'/><xs:element ref='t:a'/>"
         "</xs:sequence>",
         false},
        // Two wildcards whose namespaces meet; two that do not.
        {"<xs:choice><xs:any namespace='##other'/><xs:any namespace='urn:o'/></xs:choice>", true},
        {"<xs:choice><xs:any namespace='##targetNamespace'/><xs:any namespace='urn:o'/></xs:choice>", false},
        {"<xs:choice><xs:any namespace='##other'/><xs:any namespace='##other'/></xs:choice>", true},
        // An optional choice (a | empty sequence) before a.
        {"<xs:sequence><xs:choice><xs:element ref='t:a'/><xs:sequence/></xs:choice><xs:element ref='t:a'/>"
         "</xs:sequence>",
         true},
        // An empty choice meets nothing, not even a wildcard for every name.
        {"<xs:choice><xs:choice/><xs:any namespace='##any'/></xs:choice>", false},
    };
    for (const Case& c : cases)
    {
        QoXMLVal_SchemaDFA dfa(validator, Content(c.content));
        const Outcome o = Build(dfa);
        if (c.ambiguous)
        {
            EXPECT_FALSE(o.built) << c.content;
            EXPECT_EQ(o.kind, k_Schema_cos_nonambig) << c.content;
        }
        else
            EXPECT_TRUE(o.built) << c.content << ": kind " << o.kind << " " << o.clause;
    }
}

TEST_F(SchemaDFA, AmbiguityNamesTheFirstParticle)
{
    QoXMLVal_SchemaDFA dfa(validator,
                           Content("<xs:sequence><xs:element ref='t:a' minOccurs='0'/><xs:element ref='t:a'/>"
                                   "</xs:sequence>"));
    try
    {
        dfa.Build();
        FAIL() << "no error";
    }
    catch (const QoXMLValidatorException& e)
    {
        EXPECT_EQ(e.kind, k_Schema_cos_nonambig);
        EXPECT_EQ(SchemaU8(e.clause), "");
        const QoXMLVal_ParticleImpl* value = AsParticle(e.value);
        const QoXMLVal_ParticleImpl* detail = AsParticle(e.detail);
        ASSERT_TRUE(value && detail);
        EXPECT_EQ(value->minOccurs, 0u); // the optional a, met first
        EXPECT_EQ(detail->minOccurs, 1u);
    }
    EXPECT_EQ(dfa.GetRoot(), nullptr);
    validator->Reset();
    facade.GetPendingRecords().clear();
}

// Loops of few names are checked against what follows them without name sets, and loops of many
// names, or with wildcards, by the sets: both give the verdict, the particles named by a clash, and
// charge the same check work and substitutions (the least limits that let each model pass).
TEST_F(SchemaDFA, LoopChecksNameTheirParticlesAndChargeTheirWork)
{
    std::string many = "<xs:choice minOccurs='0' maxOccurs='2'>";
    for (int i = 0; i < 40; ++i)
        many += "<xs:element name='e" + std::to_string(i) + "'/>";
    many += "</xs:choice>";
    const ModelCase cases[] = {
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0' maxOccurs='3'/><xs:element ref='t:b'/>"
         "<xs:element ref='t:c' maxOccurs='2'/><xs:element ref='t:a' minOccurs='0'/></xs:sequence>",
         nullptr, nullptr, 13, 1},
        // Fewer names after the loop than in it; one name after it several times.
        {"<xs:sequence><xs:choice minOccurs='0' maxOccurs='3'><xs:element ref='t:a'/><xs:element ref='t:b'/>"
         "<xs:element ref='t:c'/></xs:choice><xs:element name='d'/><xs:element name='d' minOccurs='0'/>"
         "</xs:sequence>",
         nullptr, nullptr, 14, 1},
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='unbounded'/><xs:any namespace='##other'/>"
         "<xs:element ref='t:h' minOccurs='0'/></xs:sequence>",
         nullptr, nullptr, 11, 4},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='0' maxOccurs='2'/><xs:element ref='t:a'/>"
         "<xs:element ref='t:k'/></xs:sequence>",
         nullptr, nullptr, 7, 5},
        {"<xs:sequence>" + many + "<xs:element ref='t:a'/><xs:element ref='t:b'/></xs:sequence>", nullptr,
         nullptr, 85, 1},
        {"<xs:sequence><xs:any namespace='##other' maxOccurs='2'/><xs:element ref='t:a'/></xs:sequence>",
         nullptr, nullptr, 5, 1},
        // Clashes: a name, a member of a head after the loop, a member in the loop, a wildcard after
        // it, and a loop of many names.
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='2'/><xs:element ref='t:b' minOccurs='0'/>"
         "<xs:element ref='t:a'/></xs:sequence>",
         "a", "a", 0, 0},
        {"<xs:sequence><xs:element ref='t:m' minOccurs='0' maxOccurs='2'/><xs:element ref='t:h'/>"
         "</xs:sequence>",
         "m", "h", 0, 0},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='0' maxOccurs='2'/><xs:element ref='t:n'/>"
         "</xs:sequence>",
         "h", "n", 0, 0},
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='2'/><xs:any namespace='##any'/></xs:sequence>", "a",
         "*", 0, 0},
        {"<xs:sequence>" + many + "<xs:element name='e39'/></xs:sequence>", "e39", "e39", 0, 0},
    };
    for (const ModelCase& c : cases)
        ExpectClashOrLeastLimits(c, false);
}

// A choice of a few names is checked by comparing them, and one with wildcards, substitution groups
// or many names by name sets: both give the verdict, name the later particle of a clash and the
// earlier one, and charge the same check work and substitutions (the least limits that let each
// model pass).
TEST_F(SchemaDFA, ChoiceChecksNameTheirParticlesAndChargeTheirWork)
{
    const auto names = [](int count, int again)
    {
        std::string text = "<xs:choice>";
        for (int i = 0; i < count; ++i)
            text += "<xs:element name='e" + std::to_string(i) + "'/>";
        if (again >= 0)
            text += "<xs:element name='e" + std::to_string(again) + "' maxOccurs='2'/>";
        return text + "</xs:choice>";
    };
    const ModelCase cases[] = {
        {"<xs:choice><xs:element ref='t:a'/><xs:element ref='t:b'/><xs:element ref='t:c'/></xs:choice>",
         nullptr, nullptr, 4, 1},
        // One local name in two namespaces.
        {"<xs:choice><xs:element name='a'/><xs:element ref='t:a'/></xs:choice>", nullptr, nullptr, 3, 1},
        {"<xs:choice><xs:element ref='t:a'/><xs:sequence><xs:element ref='t:b'/><xs:element ref='t:c'/>"
         "</xs:sequence><xs:choice><xs:element ref='t:c' minOccurs='0'/><xs:choice/></xs:choice></xs:choice>",
         nullptr, nullptr, 21, 1},
        {"<xs:choice maxOccurs='3'><xs:element ref='t:a' minOccurs='0'/><xs:element ref='t:b'/></xs:choice>",
         nullptr, nullptr, 14, 1},
        {"<xs:choice><xs:element ref='t:h'/><xs:element ref='t:a'/></xs:choice>", nullptr, nullptr, 5, 4},
        {"<xs:choice><xs:any namespace='##other'/><xs:element ref='t:a'/></xs:choice>", nullptr, nullptr, 5, 1},
        {names(32, -1), nullptr, nullptr, 33, 1},
        {names(40, -1), nullptr, nullptr, 41, 1},
        // Clashes: among a few names, at the most names compared, among many, and beside a wildcard.
        {"<xs:choice><xs:element ref='t:a' maxOccurs='2'/><xs:element ref='t:b'/><xs:element ref='t:a'/>"
         "</xs:choice>",
         "a", "a2", 0, 0},
        {"<xs:choice><xs:element ref='t:b'/><xs:sequence><xs:element ref='t:c' maxOccurs='2'/>"
         "<xs:element ref='t:a'/></xs:sequence><xs:element ref='t:c'/></xs:choice>",
         "c", "c2", 0, 0},
        {names(31, 7), "e72", "e7", 0, 0},
        {names(40, 7), "e72", "e7", 0, 0},
        {"<xs:choice><xs:element ref='t:a'/><xs:any namespace='##other'/><xs:element ref='t:a' maxOccurs='2'/>"
         "</xs:choice>",
         "a2", "a", 0, 0},
    };
    for (const ModelCase& c : cases)
        ExpectClashOrLeastLimits(c, true);
}

TEST_F(SchemaDFA, TreeCountersAndTheCounterFlag)
{
    struct Case
    {
        const char* content;
        bool counters;
    };
    const Case cases[] = {
        {"<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='5'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='3' maxOccurs='unbounded'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0' maxOccurs='unbounded'/></xs:sequence>", false},
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='unbounded'/></xs:sequence>", false},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0'/></xs:sequence>", false},
    };
    for (const Case& c : cases)
    {
        QoXMLVal_SchemaDFA dfa(validator, Content(c.content));
        ASSERT_TRUE(Build(dfa).built) << c.content;
        EXPECT_EQ(dfa.NeedsCounters(), c.counters) << c.content;
    }

    // (a, b?, c): the counter of b? enters and leaves at 2; b? exits to c, so it is no boundary.
    QoXMLVal_SchemaDFA abc(validator, Content("<xs:sequence><xs:element ref='t:a'/><xs:element ref='t:b' "
                                              "minOccurs='0'/><xs:element ref='t:c'/></xs:sequence>"));
    ASSERT_TRUE(Build(abc).built);
    ASSERT_EQ(abc.GetCounters()->size(), 1u);
    const QoDFACounter& b = abc.GetCounters()->front();
    EXPECT_EQ(b.minimum, 0u);
    EXPECT_EQ(b.maximum, 1u);
    EXPECT_TRUE(b.first.Contains(2) && b.last.Contains(2));
    EXPECT_EQ(abc.GetFollowPositions()[2].Contains(3), true);
    EXPECT_TRUE(abc.GetBoundaryPositions().IsEmpty());
    EXPECT_EQ(abc.GetEndPosition(), 4u);

    // A sequence of a sequence (a, b) and c is one sequence node of three leaves.
    QoXMLVal_SchemaDFA merged(validator,
                              Content("<xs:sequence><xs:sequence><xs:element ref='t:a'/>"
                                      "<xs:element ref='t:b'/></xs:sequence><xs:element ref='t:c'/>"
                                      "</xs:sequence>"));
    ASSERT_TRUE(Build(merged).built);
    const QoDFANode* content = merged.GetRoot()->GetFirstChild();
    ASSERT_EQ(content->GetKind(), QoDFANode::KindSequence);
    int leaves = 0;
    for (const QoDFANode* n = content->GetFirstChild(); n; n = n->next)
        leaves += n->GetKind() == QoDFANode::KindName ? 1 : 0;
    EXPECT_EQ(leaves, 3);

    // A choice (a | empty sequence) is optional.
    QoXMLVal_SchemaDFA optional(
        validator, Content("<xs:sequence><xs:choice><xs:element ref='t:a'/><xs:sequence/></xs:choice>"
                           "</xs:sequence>"));
    ASSERT_TRUE(Build(optional).built);
    EXPECT_EQ(optional.GetRoot()->GetFirstChild()->GetKind(), QoDFANode::KindOccurrence);
    EXPECT_TRUE(optional.IsNullable());
}

TEST_F(SchemaDFA, ContentThatCompilesToNothing)
{
    for (const char* content : {"<xs:sequence/>", "<xs:sequence><xs:sequence/><xs:choice minOccurs='0'>"
                                                  "<xs:sequence/></xs:choice></xs:sequence>"})
    {
        QoXMLVal_SchemaDFA dfa(validator, Content(content));
        const Outcome o = Build(dfa);
        EXPECT_FALSE(o.built) << content;
        EXPECT_EQ(o.kind, 0) << content;
        dfa.CompileTable(true);
        EXPECT_EQ(dfa.GetTable(), nullptr) << content;
    }
    // An empty choice: incomplete from the start, and no element is taken.
    for (const bool counting : {false, true})
    {
        auto dfa = Compiled("<xs:sequence><xs:choice/></xs:sequence>", counting);
        EXPECT_EQ(Steps(*dfa, {}), 0);
        EXPECT_EQ(Steps(*dfa, Names(u"a")), 0);
    }
}

TEST_F(SchemaDFA, SuccessorBoundary)
{
    struct Case
    {
        const char* base;
        const char* extension;
        bool ambiguous;
    };
    const Case cases[] = {
        {"<xs:sequence><xs:element ref='t:a'/><xs:element ref='t:b' minOccurs='0'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:b'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:a'/><xs:element ref='t:b'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:b'/></xs:sequence>", false},
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='unbounded'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:a'/></xs:sequence>", true},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='0'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:m'/></xs:sequence>", true},
        {"<xs:sequence><xs:any namespace='##other' minOccurs='0'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:a'/></xs:sequence>", false},
        {"<xs:sequence><xs:any namespace='##any' minOccurs='0'/></xs:sequence>",
         "<xs:sequence><xs:element ref='t:a'/></xs:sequence>", true},
    };
    for (const Case& c : cases)
    {
        QoXMLVal_SchemaDFA base(validator, Content(c.base, std::string("<xs:complexType name='U'>") +
                                                               c.extension + "</xs:complexType>"));
        QoXMLVal_SchemaDFA extension(validator, OtherContent(u"U"));
        ASSERT_TRUE(Build(base, false).built && Build(extension, false).built) << c.base;
        bool raised = false;
        try
        {
            base.CheckSuccessor(&extension);
        }
        catch (const QoXMLValidatorException& e)
        {
            raised = e.kind == k_Schema_cos_nonambig;
        }
        validator->Reset();
        facade.GetPendingRecords().clear();
        EXPECT_EQ(raised, c.ambiguous) << c.base << " then " << c.extension;
    }

    // A nullable middle passes the base's boundary on to the next successor.
    QoXMLVal_SchemaDFA first(validator,
                             Content("<xs:sequence><xs:element ref='t:a' minOccurs='0'/></xs:sequence>"));
    QoXMLVal_SchemaDFA middle(validator,
                              Content("<xs:sequence><xs:element ref='t:b' minOccurs='0'/></xs:sequence>"));
    QoXMLVal_SchemaDFA last(validator, Content("<xs:sequence><xs:element ref='t:a'/></xs:sequence>"));
    ASSERT_TRUE(Build(first, false).built && Build(middle, false).built && Build(last, false).built);
    EXPECT_TRUE(first.CheckSuccessor(&middle));
    EXPECT_THROW(middle.CheckSuccessor(&last), QoXMLValidatorException);
    validator->Reset();
    facade.GetPendingRecords().clear();
    EXPECT_TRUE(first.CheckSuccessor(nullptr));
}

// ---- the counting table ----

TEST_F(SchemaDFA, CountedRanges)
{
    struct Case
    {
        const char* content;
        const char16_t* names;
        int verdict; // as Steps answers
    };
    const Case cases[] = {
        {"<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='3'/></xs:sequence>", u"aa", -1},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='3'/></xs:sequence>", u"a", 1},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='3'/></xs:sequence>", u"aaaa", 3},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"abab", -1},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"ab", 2},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"ababa", 4},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a' minOccurs='2' maxOccurs='2'/>"
         "</xs:sequence>",
         u"aaaa", -1},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a' minOccurs='2' maxOccurs='2'/>"
         "</xs:sequence>",
         u"aaa", 3},
        {"<xs:sequence minOccurs='2' maxOccurs='2'><xs:element ref='t:a' minOccurs='2' maxOccurs='2'/>"
         "</xs:sequence>",
         u"aaaaa", 4},
        {"<xs:sequence minOccurs='2' maxOccurs='3'><xs:element ref='t:a' minOccurs='0'/>"
         "<xs:element ref='t:b' minOccurs='0'/></xs:sequence>",
         u"a", -1},
        // A member takes its head's place, counted as the head.
        {"<xs:sequence><xs:element ref='t:h' minOccurs='2' maxOccurs='2'/></xs:sequence>", u"mh", -1},
        {"<xs:sequence><xs:element ref='t:h' minOccurs='2' maxOccurs='2'/></xs:sequence>", u"mhn", 2},
        // An abstract head takes its members; the element's own check refuses the head itself.
        {"<xs:sequence><xs:element ref='t:k'/></xs:sequence>", u"j", -1},
    };
    for (const Case& c : cases)
    {
        auto dfa = Compiled(c.content);
        EXPECT_EQ(Steps(*dfa, Names(c.names)), c.verdict) << c.content << " " << SchemaU8(c.names);
    }
}

// A range around a sequence of n names has its last position, and the end position after it, in the
// first word of the position sets, on the border of two words or beyond it: each iteration is
// counted alike.
TEST_F(SchemaDFA, CountedRangesAcrossTheWordsOfThePositionSets)
{
    for (const int n : {3, 62, 63, 64, 65, 127, 128, 200})
    {
        std::string content = "<xs:sequence minOccurs='2' maxOccurs='2'>";
        for (int i = 0; i < n; ++i)
            content += "<xs:element ref='t:a'/>";
        auto dfa = Compiled(content + "</xs:sequence>");
        const std::u16string once(static_cast<size_t>(n), u'a');
        EXPECT_EQ(Steps(*dfa, Names(once + once)), -1) << n;
        EXPECT_EQ(Steps(*dfa, Names(once)), n) << n;
        EXPECT_EQ(Steps(*dfa, Names(once + once + u"a")), 2 * n) << n;
        EXPECT_EQ(Steps(*dfa, Names(once + once.substr(1))), 2 * n - 1) << n;
    }
}

TEST_F(SchemaDFA, CounterModes)
{
    auto dfa = Compiled("<xs:sequence><xs:element ref='t:a' minOccurs='2' maxOccurs='3'/></xs:sequence>");
    struct Case
    {
        int32_t mode;
        const char16_t* names;
        int verdict;
    };
    const Case cases[] = {
        {2, u"a", 1}, {2, u"aaaa", 3}, {1, u"a", -1}, {1, u"aaaa", 3}, {0, u"a", -1}, {0, u"aaaa", -1},
    };
    for (const Case& c : cases)
    {
        dfa->SetCounterMode(c.mode);
        EXPECT_EQ(Steps(*dfa, Names(c.names)), c.verdict) << c.mode << " " << SchemaU8(c.names);
    }
}

// An element inside six counted ranges enters all six (more than a token keeps in place): each
// range, the outermost too, is counted.
TEST_F(SchemaDFA, AnElementInsideManyCountedRangesIsCountedByEach)
{
    // Five sequences, each twice (its inner content, then b), around a twice.
    std::string content = "<xs:element ref='t:a' minOccurs='2' maxOccurs='2'/>";
    std::u16string once = u"aa"; // one iteration of the range being wrapped
    std::u16string inner;
    for (int level = 0; level < 5; ++level)
    {
        content = "<xs:sequence minOccurs='2' maxOccurs='2'>" + content + "<xs:element ref='t:b'/></xs:sequence>";
        inner = once;
        once = (once + u"b") + (once + u"b");
    }
    auto dfa = Compiled("<xs:sequence>" + content + "</xs:sequence>");
    const std::u16string valid = once; // 126 names
    const size_t half = valid.size() / 2;
    const struct
    {
        std::u16string names;
        int verdict;
    } cases[] = {
        {valid, -1},
        {valid.substr(0, valid.size() - 1), static_cast<int>(valid.size() - 1)},
        // A third iteration of the outermost range; a third a of the innermost; b where the
        // outermost range's second iteration must begin.
        {valid + inner + u"b", static_cast<int>(valid.size())},
        {u"aaa", 2},
        {valid.substr(0, half) + u"b", static_cast<int>(half)},
        // One iteration of the outermost range, as if it were taken once.
        {valid.substr(0, half), static_cast<int>(half)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Steps(*dfa, Names(c.names)), c.verdict) << SchemaU8(c.names.c_str());
}

TEST_F(SchemaDFA, StepsGiveTheComponentThatTookTheName)
{
    auto dfa = Compiled("<xs:sequence><xs:element ref='t:h'/><xs:any namespace='##other'/></xs:sequence>");
    QoDFACursor cursor = dfa->NewCursor();
    QoDFAToken token;
    ASSERT_TRUE(cursor.Step(u"m", u"urn:t", &token));
    const QoXMLVal_ElementDeclarationImpl* member =
        AsElementDeclaration(QoXMLVal_SchemaDFA::GetTokenComponent(token));
    ASSERT_TRUE(member);
    EXPECT_EQ(SchemaU8(member->name.c_str()), "m");
    ASSERT_TRUE(cursor.Step(u"x", u"urn:o", &token));
    EXPECT_TRUE(AsWildcard(QoXMLVal_SchemaDFA::GetTokenComponent(token)));
    EXPECT_FALSE(cursor.IsIncomplete());
}

// One local name in three namespaces: a name's own column is found by both its parts, and a name
// without one goes to the wildcard that takes its namespace.
TEST_F(SchemaDFA, NamesFindTheirColumnsByLocalNameAndNamespace)
{
    auto dfa = Compiled("<xs:sequence><xs:element ref='t:a'/><xs:element name='a' form='unqualified'/>"
                        "<xs:any namespace='urn:u'/></xs:sequence>");
    const struct
    {
        std::vector<Name> names;
        int verdict;
    } cases[] = {
        {{T(u"a"), {u"a", u""}, {u"a", u"urn:u"}}, -1},
        {{{u"a", u""}}, 0},
        {{{u"a", u"urn:u"}}, 0},
        {{T(u"a"), T(u"a")}, 1},
        {{T(u"a"), {u"a", u""}, {u"a", u"urn:v"}}, 2},
        {{T(u"a"), {u"a", u""}, {u"a", u"urn:t"}}, 2},
        {{T(u"a"), {u"a", u""}}, 2},
    };
    for (const auto& c : cases)
    {
        std::string text;
        for (const Name& n : c.names)
            text += "{" + SchemaU8(n.ns.c_str()) + "}" + SchemaU8(n.local.c_str()) + " ";
        EXPECT_EQ(Steps(*dfa, c.names), c.verdict) << text;
    }
}

TEST_F(SchemaDFA, AllowedTokens)
{
    struct Case
    {
        const char* content;
        const char16_t* prefix;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        // Exact where no range is counted; an abstract head is listed by its members.
        {"<xs:sequence><xs:element ref='t:a' minOccurs='0'/><xs:element ref='t:k'/></xs:sequence>",
         u"",
         {"a", "j"}},
        {"<xs:sequence><xs:element ref='t:a' maxOccurs='unbounded'/><xs:element ref='t:h'/></xs:sequence>",
         u"a",
         {"a", "h", "m", "n"}},
        // A wildcard is listed wherever it may come, at the start and after an element.
        {"<xs:sequence><xs:any namespace='##other'/><xs:element ref='t:a'/></xs:sequence>", u"", {"*"}},
        {"<xs:sequence><xs:element ref='t:a'/><xs:any namespace='##other'/></xs:sequence>", u"a", {"*"}},
        // Inside an iteration of a counted range, what follows there; at the end of an iteration
        // below the range's minimum, the range's first tokens only; at its maximum, what follows the
        // range.
        {"<xs:sequence minOccurs='2' maxOccurs='3'><xs:element ref='t:a'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"a",
         {"b"}},
        {"<xs:sequence minOccurs='2' maxOccurs='3'><xs:element ref='t:a'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"ab",
         {"a"}},
        {"<xs:sequence><xs:element ref='t:a' minOccurs='1' maxOccurs='2'/><xs:element "
         "ref='t:b'/></xs:sequence>",
         u"aa",
         {"b"}},
    };
    for (const Case& c : cases)
    {
        auto dfa = Compiled(c.content);
        QoDFACursor cursor = dfa->NewCursor();
        for (const Name& n : Names(c.prefix))
            ASSERT_TRUE(cursor.StepName(n.local, n.ns)) << c.content;
        std::vector<QoDFAToken> tokens;
        dfa->GetTable()->GetTokensAt(tokens, cursor.GetState());
        EXPECT_EQ(TokenNames(tokens), c.allowed) << c.content << " after " << SchemaU8(c.prefix);
    }
}

// ---- random models against a backtracking matcher ----

namespace
{
struct Model
{
    enum Kind
    {
        Element,
        Wildcard,
        Sequence,
        Choice
    } kind = Element;
    char16_t name = u'a'; // element: a, b, c or h; wildcard: 'o' ##other, 't' ##targetNamespace
    uint32_t min = 1;
    uint32_t max = 1; // OCCURS_UNBOUNDED
    std::vector<Model> children;
};

std::string Occurs(const Model& m)
{
    std::string out;
    if (m.min != 1)
        out += " minOccurs='" + std::to_string(m.min) + "'";
    if (m.max != 1)
        out += " maxOccurs='" +
               (m.max == OCCURS_UNBOUNDED ? std::string("unbounded") : std::to_string(m.max)) + "'";
    return out;
}

std::string Text(const Model& m)
{
    switch (m.kind)
    {
    case Model::Element:
        return "<xs:element ref='t:" + std::string(1, char(m.name)) + "'" + Occurs(m) + "/>";
    case Model::Wildcard:
        return std::string("<xs:any processContents='skip' namespace='") +
               (m.name == u'o' ? "##other" : "##targetNamespace") + "'" + Occurs(m) + "/>";
    default:
    {
        const char* tag = m.kind == Model::Sequence ? "xs:sequence" : "xs:choice";
        std::string out = std::string("<") + tag + Occurs(m) + ">";
        for (const Model& c : m.children)
            out += Text(c);
        return out + "</" + tag + ">";
    }
    }
}

struct Random
{
    explicit Random(uint32_t seed) : engine(seed) {}
    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine); }

    void Range(Model& m)
    {
        const uint32_t pick = Below(10);
        if (pick < 4)
            return;
        static const uint32_t ranges[][2] = {{0, 1}, {0, OCCURS_UNBOUNDED}, {1, OCCURS_UNBOUNDED}, {2, 3},
                                             {0, 2}, {3, OCCURS_UNBOUNDED}};
        const auto& r = ranges[Below(6)];
        m.min = r[0];
        m.max = r[1];
    }

    Model Make(int depth, bool useHead, bool useWildcard)
    {
        Model m;
        const uint32_t pick = Below(depth > 0 ? 10 : 5);
        if (pick < 4)
        {
            m.kind = Model::Element;
            const char16_t names[] = {u'a', u'b', u'c', u'h'};
            m.name = names[Below(useHead ? 4 : 3)];
        }
        else if (pick == 4)
        {
            if (useWildcard)
            {
                m.kind = Model::Wildcard;
                m.name = Below(2) ? u'o' : u't';
            }
            else
                m.name = u'a';
        }
        else
        {
            m.kind = pick < 8 ? Model::Sequence : Model::Choice;
            const uint32_t n = 1 + Below(3);
            for (uint32_t i = 0; i < n; ++i)
                m.children.push_back(Make(depth - 1, useHead, useWildcard));
        }
        Range(m);
        return m;
    }

    std::mt19937 engine;
};

// The positions of the names (0 .. size) that a match of the model may end at, from any of start.
uint32_t Match(const Model& m, uint32_t start, const std::vector<Name>& names)
{
    auto once = [&](uint32_t from) -> uint32_t
    {
        uint32_t out = 0;
        switch (m.kind)
        {
        case Model::Element:
        case Model::Wildcard:
            for (uint32_t i = 0; i < names.size(); ++i)
            {
                if (!(from & (1u << i)))
                    continue;
                const Name& n = names[i];
                bool takes;
                if (m.kind == Model::Wildcard)
                    takes = m.name == u'o' ? n.ns != u"urn:t" && !n.ns.empty() : n.ns == u"urn:t";
                else if (m.name == u'h')
                    takes = n.ns == u"urn:t" && (n.local == u"h" || n.local == u"m" || n.local == u"n");
                else
                    takes = n.ns == u"urn:t" && n.local == std::u16string(1, m.name);
                if (takes)
                    out |= 1u << (i + 1);
            }
            return out;
        case Model::Sequence:
        {
            uint32_t at = from;
            for (const Model& c : m.children)
                at = Match(c, at, names);
            return at;
        }
        case Model::Choice:
            for (const Model& c : m.children)
                out |= Match(c, from, names);
            return out;
        }
        return out;
    };
    uint32_t reached = start;
    uint32_t result = m.min == 0 ? start : 0;
    // Past its minimum a range adds nothing new once as many iterations as names have run.
    const uint64_t cap = m.max == OCCURS_UNBOUNDED ? uint64_t(m.min) + names.size() + 2 : m.max;
    for (uint64_t k = 1; k <= cap && reached; ++k)
    {
        reached = once(reached);
        if (k >= m.min)
            result |= reached;
    }
    return result;
}

bool Member(const Model& m, const std::vector<Name>& names)
{
    return (Match(m, 1u, names) >> names.size()) & 1u;
}

// The model with every range's bounds relaxed as a counter mode relaxes them: mode 1 keeps the
// maxima and lets every minimum above 1 be 1; mode 0 also makes every maximum above 1 unbounded.
Model Relaxed(const Model& m, int32_t mode)
{
    Model out = m;
    if (mode < 2 && out.min > 1)
        out.min = 1;
    if (mode == 0 && out.max > 1)
        out.max = OCCURS_UNBOUNDED;
    for (Model& c : out.children)
        c = Relaxed(c, mode);
    return out;
}

bool HasCountedRange(const Model& m)
{
    if ((m.max != OCCURS_UNBOUNDED && m.max > 1) || (m.max == OCCURS_UNBOUNDED && m.min > 1))
        return true;
    for (const Model& c : m.children)
        if (HasCountedRange(c))
            return true;
    return false;
}
} // namespace

// Whether two ranges, one nested in the other, share a first and a last position while one of them
// is counted: a name that ends an iteration of both and starts the next one may then count for
// either, and the counting table counts it for the inner range. Where the outer range needed the
// iteration, content the matcher takes is refused; content the matcher refuses is never taken.
bool CountsGreedily(QoXMLVal_SchemaDFA& dfa)
{
    const std::vector<QoDFACounter>& counters = *dfa.GetCounters();
    auto counted = [](const QoDFACounter& q)
    { return q.minimum > 1 || (q.maximum != OCCURS_UNBOUNDED && q.maximum > 1); };
    auto meets = [](const QoDFABits& a, const QoDFABits& b)
    {
        QoDFABits both = a;
        both.IntersectWith(b);
        return !both.IsEmpty();
    };
    for (size_t i = 0; i < counters.size(); ++i)
        for (size_t j = i + 1; j < counters.size(); ++j)
        {
            const QoDFACounter& inner = counters[i];
            const QoDFACounter& outer = counters[j];
            if (inner.maximum > 1 && outer.maximum > 1 && (counted(inner) || counted(outer)) &&
                meets(inner.first, outer.first) && meets(inner.last, outer.last))
                return true;
        }
    return false;
}

class SchemaDFAOracle : public SchemaDFA
{
protected:
    bool greedy = false;
    int excused = 0;

    // Every name sequence up to the length, stepped depth first with the counts saved on the way.
    // Whole sequences must be members exactly when the automaton takes every name and may end;
    // a prefix of a member must be taken.
    void Compare(const std::string& text, const Model& model, QoXMLVal_SchemaDFA& dfa, int32_t mode,
                 const std::vector<Name>& alphabet, size_t length, bool checkAllowed)
    {
        dfa.SetCounterMode(mode);
        const Model judged = Relaxed(model, mode);
        std::vector<Name> names;
        // Members of the language up to the length, then their prefixes.
        std::set<std::vector<size_t>> viable;
        std::vector<size_t> letters;
        std::function<void()> collect = [&]()
        {
            if (Member(judged, names))
                for (size_t n = 0; n <= letters.size(); ++n)
                    viable.insert(std::vector<size_t>(letters.begin(),
                                                      letters.begin() + static_cast<std::ptrdiff_t>(n)));
            if (names.size() == length)
                return;
            for (size_t i = 0; i < alphabet.size(); ++i)
            {
                names.push_back(alphabet[i]);
                letters.push_back(i);
                collect();
                names.pop_back();
                letters.pop_back();
            }
        };
        collect();
        QoDFACursor cursor = dfa.NewCursor();
        int failures = 0;
        std::function<void()> walk = [&]()
        {
            if (failures > 3)
                return;
            const bool member = Member(judged, names);
            if (member && cursor.IsIncomplete() && greedy)
                ++excused;
            else if (member != !cursor.IsIncomplete())
            {
                ++failures;
                ADD_FAILURE() << text << " mode " << mode << ": " << Spelled(names) << " member " << member;
            }
            if (checkAllowed)
                CompareAllowed(text, dfa, cursor, alphabet, names, failures);
            if (names.size() == length)
                return;
            const int32_t state = cursor.GetState();
            const std::vector<QoDFACounter> counts = *dfa.GetCounters();
            for (size_t i = 0; i < alphabet.size(); ++i)
            {
                names.push_back(alphabet[i]);
                letters.push_back(i);
                const bool taken = cursor.StepName(alphabet[i].local, alphabet[i].ns);
                if (taken)
                    walk();
                else if (viable.count(letters) && greedy)
                    ++excused;
                else if (viable.count(letters))
                {
                    ++failures;
                    ADD_FAILURE() << text << " mode " << mode << ": refused the viable " << Spelled(names);
                }
                names.pop_back();
                letters.pop_back();
                cursor.MoveTo(0, state);
                dfa.SetCounters(counts);
            }
        };
        walk();
    }

    // Without counted ranges the allowed tokens are exactly the names a step takes.
    void CompareAllowed(const std::string& text, QoXMLVal_SchemaDFA& dfa, QoDFACursor& cursor,
                        const std::vector<Name>& alphabet, const std::vector<Name>& names, int& failures)
    {
        std::vector<QoDFAToken> allowed;
        dfa.GetTable()->GetTokensAt(allowed, cursor.GetState());
        const int32_t state = cursor.GetState();
        const std::vector<QoDFACounter> counts = *dfa.GetCounters();
        for (const Name& n : alphabet)
        {
            bool listed = false;
            for (const QoDFAToken& t : allowed)
                listed =
                    listed || (t.GetKind() == 4 ? t.Matches(n.local, n.ns)
                                                : t.GetLocalName() == n.local && t.GetNamespace() == n.ns);
            const bool taken = cursor.StepName(n.local, n.ns);
            cursor.MoveTo(0, state);
            dfa.SetCounters(counts);
            if (listed != taken)
            {
                ++failures;
                ADD_FAILURE() << text << ": after " << Spelled(names) << " " << SchemaU8(n.local.c_str())
                              << " listed " << listed << " taken " << taken;
            }
        }
    }

    static std::string Spelled(const std::vector<Name>& names)
    {
        std::string out = "[";
        for (const Name& n : names)
            out += SchemaU8(n.local.c_str());
        return out + "]";
    }
};

TEST_F(SchemaDFAOracle, RandomModelsAgainstABacktrackingMatcher)
{
    Random random(58);
    int compared = 0;
    int refused = 0;
    for (int round = 0; compared < 60 && round < 400; ++round)
    {
        const bool useHead = round % 3 == 1;
        const bool useWildcard = round % 3 == 2;
        Model model;
        model.kind = random.Below(2) ? Model::Sequence : Model::Choice;
        const uint32_t n = 1 + random.Below(3);
        for (uint32_t i = 0; i < n; ++i)
            model.children.push_back(random.Make(2, useHead, useWildcard));
        const std::string text = Text(model);
        QoXMLVal_SchemaDFA dfa(validator, Content(text));
        const Outcome o = Build(dfa);
        if (!o.built)
        {
            EXPECT_TRUE(o.kind == 0 || o.kind == k_Schema_cos_nonambig) << text << " kind " << o.kind;
            refused += o.kind != 0;
            continue;
        }
        greedy = CountsGreedily(dfa);
        dfa.SetNeedsCounters(true);
        dfa.CompileTable(true);
        std::vector<Name> alphabet = {T(u"a"), T(u"b")};
        if (useHead)
            alphabet.push_back(T(u"m"));
        else if (useWildcard)
            alphabet.push_back({u"x", u"urn:o"});
        else
            alphabet.push_back(T(u"c"));
        const bool counted = HasCountedRange(model);
        for (const int32_t mode : {2, 1, 0})
        {
            Compare(text, model, dfa, mode, alphabet, 8, !counted && !useWildcard && mode == 2);
            if (!counted)
                break;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 60);
    EXPECT_GT(refused, 0);
    std::printf("[ models ] %d compared, %d refused by attribution, %d verdicts excused by greedy counting\n",
                compared, refused, excused);
}

// ---- Unique Particle Attribution beside python3-xmlschema ----

TEST_F(SchemaDFA, AmbiguityVerdictsOfRandomModelsBesidePython)
{
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    }
    Random random(1058);
    std::vector<std::string> texts;
    std::vector<std::string> paths;
    std::vector<int> ours;
    for (int round = 0; round < 300; ++round)
    {
        Model model;
        model.kind = random.Below(2) ? Model::Sequence : Model::Choice;
        const uint32_t n = 1 + random.Below(3);
        for (uint32_t i = 0; i < n; ++i)
            model.children.push_back(random.Make(2, round % 2 == 1, round % 3 == 2));
        const std::string text = Text(model);
        QoXMLVal_SchemaDFA dfa(validator, Content(text));
        const Outcome o = Build(dfa);
        if (!o.built && o.kind == 0)
            continue; // content of nothing: nothing to attribute
        ours.push_back(o.built ? 1 : 0);
        texts.push_back(text);
        const std::string path = folder / ("upa" + std::to_string(round) + ".xsd");
        std::ofstream(path) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                               "targetNamespace='urn:t'>"
                            << dfaDeclarations << "<xs:complexType name='T'>" << text
                            << "</xs:complexType></xs:schema>";
        paths.push_back(path);
    }
    std::vector<int> python;
    try
    {
        python = QoSchemaPeers::XmlschemaLoads(paths);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << e.what();
    }
    if (!QoSchemaPeers::DOMCountAvailable())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "DOMCount is not installed";
    }
    const std::vector<int> xerces = QoSchemaPeers::XercesLoads(paths, folder / "xerces");
    // Where python3-xmlschema 1.10 loads a model that Xerces-C and we refuse, by cause.
    const std::map<size_t, const char*> pythonKnown = {
        // Two particles of one declaration in one choice, (c | ... | c): taken for one particle.
        {124, "one declaration twice in a choice"},
        // (c, c?)*: the optional tail of a repeated sequence is not compared with its start.
        {158, "repeated sequence's optional tail against its start"},
    };
    int refusedByAll = 0;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(ours[i], xerces[i]) << texts[i];
        const auto known = pythonKnown.find(i);
        if (known == pythonKnown.end())
            EXPECT_EQ(ours[i], python[i]) << i << " " << texts[i];
        else
            EXPECT_TRUE(ours[i] == 0 && python[i] == 1)
                << "no longer differs (" << known->second << "): " << texts[i];
        refusedByAll += ours[i] == 0 && xerces[i] == 0 && python[i] == 0;
    }
    EXPECT_GT(refusedByAll, 10);
}

// ---- hostile models ----

class SchemaDFAHostile : public SchemaDFA
{
protected:
    // The outcome of building the content of T in a schema of its own.
    Outcome Try(const std::string& content, const std::string& extra,
                std::unique_ptr<QoXMLVal_SchemaDFA>* kept = nullptr, bool reset = true)
    {
        auto dfa = std::make_unique<QoXMLVal_SchemaDFA>(validator, Content(content, extra));
        // Reported, not judged: the loading of the schema around the model is not timed.
        const auto begin = std::chrono::steady_clock::now();
        const Outcome o = Build(*dfa, reset);
        std::printf("[ build ] %.3f s, kind %d %s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), o.kind,
                    o.clause.c_str());
        if (kept)
            *kept = std::move(dfa);
        return o;
    }
    static std::string N(const char* prefix, int i) { return prefix + std::to_string(i); }
};

TEST_F(SchemaDFAHostile, HugeRangesNestedThreeDeep)
{
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    const Outcome o = Try(hostileschemas::HugeRangesNestedThreeDeep(), "", &dfa);
    ASSERT_TRUE(o.built) << o.kind << " " << o.clause;
    dfa->SetNeedsCounters(true);
    dfa->CompileTable(true);
    EXPECT_EQ(Steps(*dfa, Names(u"aaaaa")), -1);
    EXPECT_EQ(Steps(*dfa, Names(u"ab")), 1);
}

// Every member of a repeated choice is followed by every member: the follow sets are one set
// shared by all positions, so a wide choice loads in about its own size (it was refused by the
// follow-entries limit, 50,000 times 782 words).
TEST_F(SchemaDFAHostile, RepeatedChoiceOfManyNamesShareItsFollowSet)
{
    const int count = 50000;
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    const Outcome o = Try(hostileschemas::RepeatedChoiceOfNames(count), "", &dfa, false);
    ASSERT_TRUE(o.built) << o.kind << " " << o.clause;
    const QoDFAFollowSets& follow = dfa->GetFollowPositions();
    EXPECT_EQ(follow.SetOf(1), follow.SetOf(count));
    EXPECT_EQ(follow.SetOf(1), follow.SetOf(count / 2));
    EXPECT_TRUE(follow[count / 2].Contains(1));
    EXPECT_TRUE(follow[count / 2].Contains(count + 1)); // the end
    EXPECT_LE(follow.GetWords(), 2 * (size_t(count) / 64 + 2));

    // Local elements are unqualified. Both tables give the same verdicts.
    std::vector<Name> names;
    for (int i = count - 1; i >= 0; i -= 7)
        names.push_back({SchemaU16(N("e", i)), u""});
    std::vector<Name> wrong = names;
    wrong.push_back({u"e50000", u""});
    dfa->CompileTable(true);
    EXPECT_EQ(Steps(*dfa, names), -1);
    EXPECT_EQ(Steps(*dfa, {}), 0); // one name at least
    EXPECT_EQ(Steps(*dfa, wrong), static_cast<int>(names.size()));
    // Two states, before any name and after one, and one column per name.
    EXPECT_LE(dfa->GetTable()->GetStateCount(), 3u);
    EXPECT_EQ(dfa->GetUniqueTokens().size(), size_t(count));

    QoXMLVal_SchemaDFA counting(validator, dfa->GetContentParticle());
    ASSERT_TRUE(Build(counting).built);
    counting.SetNeedsCounters(true);
    counting.CompileTable(true);
    EXPECT_EQ(Steps(counting, names), -1);
    EXPECT_EQ(Steps(counting, wrong), static_cast<int>(names.size()));
}

// Follow sets that really differ, position by position, still pass the limit: optional names in
// sequence are each followed by all the names after them.
TEST_F(SchemaDFAHostile, OptionalNamesInSequenceAreRefusedByTheirFollowEntries)
{
    const std::string sequence = hostileschemas::SequenceOfNames(2000, " minOccurs='0'");
    QoXMLVal_SchemaDFALimits limits;
    limits.followEntries = 100000;
    QoXMLVal_SchemaDFA bounded(validator, Content(sequence), limits);
    const Outcome o = Build(bounded, false);
    EXPECT_FALSE(o.built);
    EXPECT_EQ(o.kind, k_Other_RecursionLimitReached);
    EXPECT_EQ(o.clause, "content_model_follow_entries");
    EXPECT_EQ(o.number, 100000u);

    // Within the default limits it compiles and steps.
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    ASSERT_TRUE(Try(sequence, "", &dfa).built);
    dfa->SetNeedsCounters(true);
    dfa->CompileTable(true);
    EXPECT_EQ(Steps(*dfa, {{u"e3", u""}, {u"e1999", u""}}), -1);
    EXPECT_EQ(Steps(*dfa, {{u"e3", u""}, {u"e2", u""}}), 1);
}

TEST_F(SchemaDFAHostile, HundredThousandElementSequence)
{
    const int count = 100000;
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    const Outcome o = Try(hostileschemas::SequenceOfNames(count), "", &dfa, false);
    ASSERT_TRUE(o.built) << o.kind << " " << o.clause;
    EXPECT_EQ(dfa->GetEndPosition(), uint32_t(count) + 1);
    dfa->SetNeedsCounters(true);
    dfa->CompileTable(true);
    std::vector<Name> names;
    for (int i = 0; i < count; ++i)
        names.push_back({SchemaU16(N("e", i)), u""});
    EXPECT_EQ(Steps(*dfa, names), -1);
    names.pop_back();
    EXPECT_EQ(Steps(*dfa, names), count - 1);

    // Past the positions limit the type is refused, naming it.
    QoXMLVal_SchemaDFALimits limits;
    limits.positions = 1000;
    QoXMLVal_SchemaDFA bounded(validator, dfa->GetContentParticle(), limits);
    const Outcome refused = Build(bounded);
    EXPECT_EQ(refused.kind, k_Other_RecursionLimitReached);
    EXPECT_EQ(refused.clause, "content_model_positions");
    EXPECT_EQ(refused.number, 1000u);
}

TEST_F(SchemaDFAHostile, ExponentialFamilyIsRefusedByAttribution)
{
    const Outcome o = Try(hostileschemas::ExponentialFamily(30), "");
    EXPECT_FALSE(o.built);
    EXPECT_EQ(o.kind, k_Schema_cos_nonambig);
}

TEST_F(SchemaDFAHostile, DeepNesting)
{
    // Choices nested in the document, each holding an element of its own.
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    ASSERT_TRUE(Try(hostileschemas::NestedChoices(400), "", &dfa).built);
    dfa->SetNeedsCounters(true);
    dfa->CompileTable(true);
    EXPECT_EQ(Steps(*dfa, {{u"last", u""}}), -1);
    EXPECT_EQ(Steps(*dfa, {{u"e7", u""}}), -1);

    // Ten thousand group references, each the only member of its group: they fold into one leaf.
    std::unique_ptr<QoXMLVal_SchemaDFA> folded;
    ASSERT_TRUE(
        Try("<xs:group ref='t:g0'/>", hostileschemas::ChainOfGroupReferences("g", 10000), &folded).built);
    EXPECT_EQ(folded->GetEndPosition(), 2u);

    // The same chain with a range on every reference nests ten thousand ranges: past the depth limit.
    const Outcome o =
        Try("<xs:group ref='t:r0'/>", hostileschemas::ChainOfGroupReferences("r", 10000, " maxOccurs='2'"));
    EXPECT_EQ(o.kind, k_Other_RecursionLimitReached);
    EXPECT_EQ(o.clause, "content_model_depth");
}

TEST_F(SchemaDFAHostile, ChoiceWithAHeadOfAHundredThousandMembers)
{
    const int members = 100000;
    const std::string extra = hostileschemas::HeadWithMembers("big", "s", members);
    std::unique_ptr<QoXMLVal_SchemaDFA> dfa;
    const Outcome o = Try("<xs:choice maxOccurs='unbounded'><xs:element ref='t:big'/><xs:element ref='t:a'/>"
                          "</xs:choice>",
                          extra, &dfa, false);
    ASSERT_TRUE(o.built) << o.kind << " " << o.clause;
    dfa->SetNeedsCounters(true);
    dfa->CompileTable(true);
    EXPECT_EQ(Steps(*dfa, {T(u"s99999"), T(u"a"), T(u"big"), T(u"s0")}), -1);
    EXPECT_EQ(Steps(*dfa, {T(u"s100000")}), 0);

    // Past the expansion limit the type is refused.
    QoXMLVal_SchemaDFALimits limits;
    limits.substitutionExpansions = 1000;
    QoXMLVal_SchemaDFA bounded(validator, dfa->GetContentParticle(), limits);
    const Outcome refused = Build(bounded);
    EXPECT_EQ(refused.clause, "content_model_substitutions");
}
