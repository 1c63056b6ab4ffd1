#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/ForkServerPeer.h"
#include "tests/support/MissingPrerequisite.h"

// The schema tests of the W3C particle set that derive a complex type by restriction of complex
// content, judged by the particle restriction check alone: a schema is refused when it does not load
// or when the content particle of one of its types derived by restriction is no valid restriction of
// its base's (an empty content: of an emptiable one). The verdicts stand beside libxml2's, Xerces-C's
// and python3-xmlschema's; every case where the project and the expected answer differ is listed with
// its cause, and an unlisted or vanished one fails.
namespace particlesuite
{
struct KnownDifference
{
    const char* name;
    const char* cause;
};

// The causes:
// "composition" - the schema imports or includes a document that does not load or does not match
//   the import (the set's ".imp" documents);
// "single-wildcard base" - a base sequence 1..1 around one wildcard takes derived members one by one,
//   each against the wildcard with its own range; the wildcard's range is not weighed against the
//   number of members (Ha021 passes with two elements against one wildcard, Ha080 fails on each
//   member's minimum);
// "top particles unreduced" - only members of groups are reduced: a content particle 1..1 whose group
//   holds one particle is compared as the group (an all of one element against a sequence of one is
//   a pair of compositors without a case);
// "element as a group" - an element against a group is compared as the element alone in a group 1..1,
//   so an optional repeated element fails against the 1..1 element inside a repeated choice.
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ParticleSuiteKnown.inc"
};

bool IsSchemaElement(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->ns &&
           std::string(reinterpret_cast<const char*>(node->ns->href)) == "http://www.w3.org/2001/XMLSchema" &&
           std::string(reinterpret_cast<const char*>(node->name)) == name;
}

// Whether the document restricts complex content somewhere.
bool RestrictsComplexContent(const std::string& path)
{
    xmlDocPtr doc =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool found = false;
    std::vector<xmlNodePtr> pending;
    if (xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr)
        pending.push_back(root);
    while (!pending.empty() && !found)
    {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        for (xmlNodePtr child = node->children; child; child = child->next)
        {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            found =
                found || (IsSchemaElement(node, "complexContent") && IsSchemaElement(child, "restriction"));
            pending.push_back(child);
        }
    }
    xmlFreeDoc(doc);
    return found;
}

// xmllint --schema's verdict on the schema: 1 compiled, 0 refused, -1 none. Each run is xmllint's main
// in a fork of one xmllint process (qo_fork_server, built beside the test program) with a time limit:
// libxml2 spends many minutes on a few counted models of this set (particlesZ012, Z015, Z020), every
// other schema here compiles in well under a second. The document it then validates is well-formed,
// so that the exit status tells the schema's failure (5) from the document's.
class Xmllint
{
public:
    explicit Xmllint(const std::filesystem::path& document)
    {
        std::ofstream(document) << "<qoNoSuchElement/>\n";
        std::error_code ignored;
        const std::string library =
            (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "libqo_fork_server.so")
                .string();
        server = std::make_unique<ForkServerPeer>(
            library, std::vector<std::string>{"/usr/bin/xmllint", "--noout", document.string(), "--schema"}, 0,
            5);
    }

    int Compiles(const std::string& path)
    {
        const auto run = server->Run(path);
        if (!run || !WIFEXITED(run->first) || WEXITSTATUS(run->first) == 127)
            return -1;
        return WEXITSTATUS(run->first) == 5 ? 0 : 1;
    }

private:
    std::unique_ptr<ForkServerPeer> server;
};

class ParticleSuite : public SchemaFixture
{
protected:
    // The complex types of the loaded schemas: the named ones and the anonymous ones of elements,
    // global or local, found through the content particles.
    std::vector<const QoXMLVal_ComplexTypeDefinitionImpl*> ComplexTypes()
    {
        std::vector<const QoXMLVal_ComplexTypeDefinitionImpl*> out;
        std::set<const void*> seen;
        std::vector<QoSymbol> particles;
        auto addType = [&](const QoSymbol& t)
        {
            const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(t);
            if (!c || !seen.insert(c).second)
                return;
            out.push_back(c);
            particles.push_back(c->explicitParticle);
        };
        auto addElement = [&](const QoSymbol& e)
        {
            if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(e))
                addType(d->localType);
        };
        auto each = [](const QoSymbol& space, auto&& visit)
        {
            if (space.GetPointer() && space.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
                for (const QoSymbol& component : *static_cast<const QoSymbolSetImpl*>(space.GetPointer()))
                    visit(component);
        };
        for (const QoSymbol& loaded : validator->GetLoadedSchemas())
            if (auto* schema = static_cast<QoXMLVal_SchemaImpl*>(loaded.GetPointer()))
            {
                each(schema->GetSpace(SymbolSpaceTypes), addType);
                each(schema->GetSpace(SymbolSpaceElements), addElement);
            }
        while (!particles.empty())
        {
            const QoXMLVal_Particle p(particles.back());
            particles.pop_back();
            if (!seen.insert(p.GetPointer()).second)
                continue;
            addElement(p.GetTerm());
            if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p.GetTerm()))
                particles.insert(particles.end(), g->particles.begin(), g->particles.end());
        }
        return out;
    }

    // Every restriction of complex content passes the particle check; the first that does not is
    // named in why.
    bool ParticlesRestrict(std::string& why)
    {
        for (const QoXMLVal_ComplexTypeDefinitionImpl* type : ComplexTypes())
        {
            const QoXMLVal_ComplexTypeDefinitionImpl* base = AsComplexType(type->GetBaseType());
            if (type->GetDerivationMethod() != DerivationRestriction || !type->HasComplexContent() || !base ||
                base->IsAnyType() || base == type)
                continue;
            const QoSymbol& derived = type->contentType;
            const QoSymbol& baseContent = base->contentType;
            bool ok = true;
            facade.GetPendingRecords().clear();
            try
            {
                if (AsParticle(derived) && AsParticle(baseContent))
                    ok = QoXMLVal_ParticleImpl::IsValidRestriction(derived, baseContent, true);
                else if (!derived.GetPointer() && AsParticle(baseContent))
                    ok = QoXMLVal_ParticleImpl::IsEmptiableByRange(baseContent);
            }
            catch (const QoXMLValidatorException& e)
            {
                ok = false;
                facade.GetPendingRecords().push_back(e);
            }
            if (!ok)
            {
                why = "type " + SchemaU8(type->name.c_str());
                for (const QoXMLValidatorException& r : facade.GetPendingRecords())
                    why += ", " + std::to_string(r.kind) + " " + SchemaU8(r.clause);
                return false;
            }
        }
        return true;
    }
};

TEST_F(ParticleSuite, RestrictionCasesAgainstTheExpectedAnswers)
{
    const char* set = "msMeta/Particles_w3c.xml";
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + set;
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    std::vector<QoSchemaSuite::SchemaCase> cases;
    for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases(metadata))
        if (RestrictsComplexContent(c.documents.front()))
            cases.push_back(c);
    ASSERT_FALSE(cases.empty());
    std::map<std::string, std::string> known;
    for (const KnownDifference& k : knownDifferences)
        known[k.name] = k.cause;
    size_t projectRight = 0, libxml2Right = 0;
    std::set<std::string> differing;
    std::vector<int> libxml2;
    Xmllint xmllint(folder / "xmllint-document.xml");
    for (const QoSchemaSuite::SchemaCase& c : cases)
    {
        bool valid = true;
        std::string why;
        QoXMLValidatorException failure;
        for (const std::string& document : c.documents)
            valid = valid && LoadSchemaFile(document, &failure);
        if (!valid)
            why = "load: " + std::to_string(failure.kind) + " " + SchemaU8(failure.clause);
        else
            valid = ParticlesRestrict(why);
        validator->Reset();
        facade.GetPendingRecords().clear();
        if (valid == c.expectedValid)
            ++projectRight;
        else
        {
            differing.insert(c.name);
            EXPECT_TRUE(known.count(c.name))
                << c.name << ": expected " << (c.expectedValid ? "valid" : "invalid") << ", not listed ("
                << why << ")";
        }
        libxml2.push_back(xmllint.Compiles(c.documents.front()));
        libxml2Right += libxml2.back() == (c.expectedValid ? 1 : 0);
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(differing.count(name)) << name << " (" << cause << ") now agrees: take it off the list";
    std::map<std::string, size_t> byCause;
    for (const std::string& name : differing)
        ++byCause[known.count(name) ? known[name] : "unlisted"];
    std::cout << set << ": " << cases.size() << " restriction cases, project agrees with " << projectRight
              << ", xmllint with " << libxml2Right << "\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";

    std::vector<std::string> firstDocuments;
    for (const QoSchemaSuite::SchemaCase& c : cases)
        firstDocuments.push_back(c.documents.front());
    std::vector<int> xmlschema;
    try
    {
        xmlschema = QoSchemaPeers::XmlschemaLoads(firstDocuments);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    std::vector<int> xerces(cases.size(), -1);
    if (QoSchemaPeers::DOMCountAvailable())
        xerces = QoSchemaPeers::XercesLoads(firstDocuments, folder / "xerces");
    size_t xmlschemaRight = 0, xercesRight = 0, againstBoth = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const int expected = cases[i].expectedValid ? 1 : 0;
        if (differing.count(cases[i].name))
            std::cout << "  " << cases[i].name << " (" << known[cases[i].name] << "): expected " << expected
                      << ", xmllint " << libxml2[i] << ", Xerces " << xerces[i] << ", xmlschema "
                      << xmlschema[i] << "\n";
        xmlschemaRight += xmlschema[i] == expected;
        xercesRight += xerces[i] == expected;
        againstBoth += differing.count(cases[i].name) && xmlschema[i] == expected && xerces[i] == expected;
    }
    EXPECT_EQ(std::count(xmlschema.begin(), xmlschema.end(), -1), 0)
        << "xmlschema gave no verdict on some cases";
    std::cout << "  | cases | expected valid | project | xmllint | Xerces | xmlschema |\n"
              << "  | " << cases.size() << " | "
              << std::count_if(cases.begin(), cases.end(),
                               [](const QoSchemaSuite::SchemaCase& c) { return c.expectedValid; })
              << " | " << projectRight << " | " << libxml2Right << " | " << xercesRight << " | "
              << xmlschemaRight << " |\n"
              << "  listed differences where both Xerces and xmlschema give the expected answer: "
              << againstBoth << "\n";
}
} // namespace particlesuite
