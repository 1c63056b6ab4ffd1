#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/ForkServerPeer.h"
#include "tests/support/MissingPrerequisite.h"

// The effective content of every complex type (the global ones and the anonymous types of global
// elements) of the valid W3C suite schemas on complex types and content models, and of the schema
// for schemas: derivation method, base, content type, mixed, attribute uses with the inherited ones,
// the type's own prohibitions and the attribute wildcard, beside python3-xmlschema; and the content
// model of every global complex type beside what Xerces-C's SCMPrint -f prints. Every differing
// line is listed with its cause; an unlisted or vanished one fails.
namespace effectivecontent
{
// Both sides describe the types of every document a schema composes (includes, redefines, imports),
// the built-in namespaces' aside; a schema xmlschema loads and the program refuses is a "load" line,
// listed under the cause the suite lists give it. The causes: "composition" (include, import, redefine: the
// redefinitions that the suite lists under that cause); "empty group by reference" (content that is a
// reference to a group without particles is empty content, as an empty sequence of the type's own is;
// xmlschema keeps element-only content with an empty particle). Where the peers depart from XML Schema 1.0:
// "peer: extension without a particle" (an extension that adds no particle has its base's content type, mixed
// for anyType and for a mixed base; xmlschema takes the derived type's own mixed flag and element-only
// content, Xerces gives no particle at all); "peer: particle of no occurrence" (minOccurs and maxOccurs 0
// make no component, so a group of such members is empty; xmlschema keeps element-only content, SCMPrint
// prints the members); "peer: mixed content without a particle" (SCMPrint writes "xsParticle is NULL" for a
// mixed type without a particle, whose content is an empty sequence that prints as nothing).
const KnownComponentDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_EffectiveContentKnown.inc"
};

const char* const peerProgram =
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_EffectiveContentPeer.inc"
    ;

const char* const suiteSets[] = {"msMeta/ComplexType_w3c.xml", "msMeta/Particles_w3c.xml",
                                 "msMeta/ModelGroups_w3c.xml", "msMeta/Errata10_w3c.xml",
                                 "sunMeta/CType.testSet",      "sunMeta/MGroup.testSet"};

class EffectiveContent : public ComponentTableFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    EffectiveContent() = default;
    explicit EffectiveContent(QoXMLCatalog* catalog) : ComponentTableFixture(catalog) {}

    // The listed differences of one comparison: "C" lines against xmlschema, "K" against SCMPrint.
    static std::vector<KnownComponentDifference> Listed(char kind)
    {
        std::vector<KnownComponentDifference> out;
        for (const KnownComponentDifference& k : knownDifferences)
            if (k.key[0] == kind)
                out.push_back(k);
        return out;
    }

    void CompareContent(const std::vector<std::string>& paths,
                        const std::function<bool(const std::string&)>& preload = nullptr)
    {
        std::vector<KnownComponentDifference> listed = Listed('C');
        // Schemas that xmlschema loads and the program refuses.
        for (const KnownComponentDifference& k : knownDifferences)
            if (std::string(k.key) == "load")
                listed.push_back(k);
        // One process for every comparison of the run: its start and the schema for schemas' build
        // take more than most sets' own schemas.
        static KeptPythonPeer kept(peerProgram);
        CompareWithXmlschema(paths, listed.data(), listed.size(), peerProgram, preload, DescribeContent,
                             &kept);
    }

    static std::string Content(const QoXMLVal_ComplexTypeDefinitionImpl* t)
    {
        if (AsSimpleType(t->contentType))
            return "simple";
        if (AsParticle(t->contentType))
            return t->IsMixed() ? "mixed" : "element-only";
        return "empty";
    }

    // A wildcard that admits no namespace is written as none, as the peer's side writes it.
    static std::string AttributeWildcard(const QoXMLVal_ComplexTypeDefinitionImpl* t)
    {
        const std::string w = Wildcard(AsWildcard(t->attributeWildcard));
        return w.rfind("{} ", 0) == 0 ? "-" : w;
    }

    static std::string Line(const std::string& owner, const QoXMLVal_ComplexTypeDefinitionImpl* t)
    {
        std::set<std::string> uses, prohibited;
        for (const QoSymbol& m : SymbolMembers(t->GetAttributeUseSet()))
            if (const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(m))
                uses.insert(UseName(u) + ":" + UseText(u->use));
        for (const QoSymbol& m : t->prohibitedUseList)
            prohibited.insert(UseName(AsAttributeUse(m)));
        auto joined = [](const std::set<std::string>& items)
        {
            std::string out;
            for (const std::string& s : items)
                out += (out.empty() ? "" : " ") + s;
            return out.empty() ? std::string("-") : out;
        };
        return "C " + owner + " derivation=" +
               (t->GetDerivationMethod() == DerivationExtension ? "extension" : "restriction") +
               " base=" + QName(Component(t->GetBaseType())) + " content=" + Content(t) +
               " mixed=" + (t->IsMixed() ? "1" : "0") + " uses=" + joined(uses) +
               " prohibited=" + joined(prohibited) + " wildcard=" + AttributeWildcard(t);
    }

    static std::set<std::string> DescribeContent(QoXMLVal_SchemaImpl* schema)
    {
        std::set<std::string> out;
        for (const QoSymbol& m : Components(schema, SymbolSpaceTypes))
            if (const QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(m); t && !t->IsAnyType())
                out.insert(Line(QName(t), t));
        for (const QoSymbol& m : Components(schema, SymbolSpaceElements))
            if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m))
                if (const QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(e->localType))
                    out.insert(Line(QName(e), t));
        return out;
    }

    // A content model as SCMPrint writes it: element local names, "* (wildcard)", sequences joined
    // by ",", choices by "|" and "all" groups by "*", each group in parentheses; empty groups and
    // occurrences left out. The walk keeps its own stack.
    static std::string Model(const QoSymbol& top)
    {
        struct Frame
        {
            const QoXMLVal_ModelGroupImpl* group;
            size_t next;
            std::string text;
            bool any;
        };
        auto leaf = [](const QoXMLVal_ParticleImpl* p) -> std::string
        {
            if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
                return Text(d->GetComponentName());
            return AsWildcard(p->term) ? "* (wildcard)" : "";
        };
        const QoXMLVal_ParticleImpl* root = AsParticle(top);
        if (!root)
            return "";
        const QoXMLVal_ModelGroupImpl* rootGroup = AsModelGroup(root->term);
        if (!rootGroup)
            return leaf(root);
        std::vector<Frame> stack{{rootGroup, 0, "", false}};
        std::string result;
        while (!stack.empty())
        {
            Frame& f = stack.back();
            const std::vector<QoSymbol>& members = f.group->GetParticles();
            if (f.next == members.size())
            {
                const std::string done = f.any ? "(" + f.text + ")" : "";
                stack.pop_back();
                if (stack.empty())
                    result = done;
                else if (!done.empty())
                {
                    Frame& parent = stack.back();
                    parent.text += (parent.any ? Separator(parent.group) : "") + done;
                    parent.any = true;
                }
                continue;
            }
            const QoXMLVal_ParticleImpl* p = AsParticle(members[f.next++]);
            if (!p)
                continue;
            if (const QoXMLVal_ModelGroupImpl* inner = AsModelGroup(p->term))
            {
                stack.push_back({inner, 0, "", false});
                continue;
            }
            const std::string text = leaf(p);
            if (text.empty())
                continue;
            f.text += (f.any ? Separator(f.group) : "") + text;
            f.any = true;
        }
        return result;
    }

    static std::string Separator(const QoXMLVal_ModelGroupImpl* g)
    {
        return g->GetCompositor() == CompositorChoice ? "|" : g->GetCompositor() == CompositorAll ? "*" : ",";
    }

    // SCMPrint -f's content models of a document's complex types, by expanded name; the built-in
    // types only for the schema for schemas. Empty when SCMPrint printed nothing or did not finish:
    // it unrolls counted models, and a few of the set's take it minutes and gigabytes, so it runs
    // with a time and memory limit. It runs in the test's fork server, which loads it once for all
    // of a set's schemas.
    static std::map<std::string, std::string> XercesModels(ForkServerPeer& scmprint, const std::string& path)
    {
        std::map<std::string, std::string> out;
        const auto run = scmprint.Run(path);
        if (!run)
        {
            ADD_FAILURE() << "SCMPrint's fork server gave no answer for " << path;
            return out;
        }
        if (run->first != 0)
            return out;
        const std::string& printed = run->second;
        const bool forSchemas = std::filesystem::path(path).filename() == "XMLSchema.xsd";
        std::string name, category;
        for (size_t at = 0; at < printed.size();)
        {
            const size_t end = std::min(printed.find('\n', at), printed.size());
            std::string line = printed.substr(at, end - at);
            at = end + 1;
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            auto after = [&](const char* label) -> std::string
            {
                std::string rest = line.substr(std::string(label).size());
                return rest.substr(std::min(rest.find_first_not_of('\t'), rest.size()));
            };
            if (line.rfind("Name:", 0) == 0)
            {
                const std::string full = after("Name:");
                const size_t comma = full.find(", ");
                name = comma == std::string::npos
                           ? full
                           : "{" + full.substr(0, comma) + "}" + full.substr(comma + 2);
                category.clear();
            }
            else if (line.rfind("Category:", 0) == 0)
                category = after("Category:");
            else if (line.rfind("Content Model:", 0) == 0 && category == "Complex")
            {
                const bool builtin = name.rfind("{http://www.w3.org/2001/XMLSchema}", 0) == 0;
                if (builtin == forSchemas)
                    out["K " + name] = "K " + name + " " + after("Content Model:");
            }
        }
        return out;
    }

    // SCMPrint -f under qo_fork_server (built beside the test program), each run limited to 384 MB
    // of address space and 20 seconds. The largest model it prints (particlesZ033_a) takes between
    // 160 and 192 MB; the few that it unrolls past any limit fault in every page up to it before they
    // fail, about a second of kernel time each at a gigabyte.
    static std::unique_ptr<ForkServerPeer> StartXerces()
    {
        std::error_code ignored;
        const std::string library =
            (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "libqo_fork_server.so")
                .string();
        return std::make_unique<ForkServerPeer>(library, std::vector<std::string>{"/usr/bin/SCMPrint", "-f"},
                                                393216, 20);
    }
};

TEST_P(EffectiveContent, SuiteSchemasAgainstXmlschema)
{
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + GetParam();
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    std::set<std::string> schemas;
    for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases(metadata))
        if (c.expectedValid && c.documents.size() == 1)
            schemas.insert(c.documents.front());
    CompareContent(std::vector<std::string>(schemas.begin(), schemas.end()));
}

TEST_F(EffectiveContent, SchemaForSchemasAgainstXmlschema)
{
    CompareContent({std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd"});
}

// Real schemas load through the system's and the packages' catalogs.
class RealEffectiveContent : protected PackageCatalogs, public EffectiveContent
{
protected:
    RealEffectiveContent() : EffectiveContent(&packageCatalog) { ReadPackageCatalogs(storage); }
};

TEST_F(RealEffectiveContent, RealSchemasAgainstXmlschema)
{
    const std::vector<std::string> paths = RealSchemas();
    if (paths.empty())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml or python3-xmlschema's schemas are not installed";
    }
    CompareContent(paths, [this](const std::string& path) { return PreloadNamespaces(path); });
}

TEST_P(EffectiveContent, ContentModelsAgainstXerces)
{
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + GetParam();
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    if (access("/usr/bin/SCMPrint", X_OK) != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "SCMPrint (libxerces-c-samples) is not installed";
    }
    std::set<std::string> schemas;
    for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases(metadata))
        if (c.expectedValid && c.documents.size() == 1)
            schemas.insert(c.documents.front());
    std::map<std::pair<std::string, std::string>, std::string> listed;
    for (const KnownComponentDifference& k : Listed('K'))
        listed[{k.schema, k.key}] = k.cause;
    std::set<std::pair<std::string, std::string>> differing;
    size_t compared = 0, agreeing = 0, unanswered = 0;
    const std::unique_ptr<ForkServerPeer> scmprint = StartXerces();
    ASSERT_TRUE(scmprint->Started()) << "SCMPrint does not start under qo_fork_server";
    for (const std::string& path : schemas)
    {
        const std::map<std::string, std::string> theirs = XercesModels(*scmprint, path);
        unanswered += theirs.empty();
        QoXMLValidatorException failure;
        if (theirs.empty() || !LoadSchemaFile(path, &failure))
        {
            validator->Reset();
            facade.GetPendingRecords().clear();
            continue;
        }
        auto* schema = static_cast<QoXMLVal_SchemaImpl*>(validator->GetLoadedSchemas().back().GetPointer());
        const std::string file = DocumentId(path);
        for (const QoSymbol& m : SymbolMembers(schema->GetSpace(SymbolSpaceTypes)))
        {
            const QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(m);
            if (!t)
                continue;
            const std::string key = "K " + QName(t);
            const std::string ours = key + " " + Model(t->contentType);
            const auto at = theirs.find(key);
            ++compared;
            if (at == theirs.end() || at->second == ours)
            {
                agreeing += at != theirs.end();
                continue;
            }
            differing.insert({file, key});
            EXPECT_TRUE(listed.count({file, key}))
                << file << ": " << key << " not listed\n  project: " << ours
                << "\n  SCMPrint: " << at->second;
        }
        validator->Reset();
        facade.GetPendingRecords().clear();
    }
    for (const auto& [which, cause] : listed)
        if (std::any_of(schemas.begin(), schemas.end(),
                        [&](const std::string& p) { return DocumentId(p) == which.first; }))
        {
            EXPECT_TRUE(differing.count(which)) << which.first << ": " << which.second << " (" << cause
                                                << ") now agrees: take it off the list";
        }
    std::cout << "  schemas: " << schemas.size() << ", without a printout from SCMPrint: " << unanswered
              << ", complex types compared: " << compared << ", agreeing: " << agreeing
              << ", listed differences: " << differing.size() << "\n";
}

INSTANTIATE_TEST_SUITE_P(W3C, EffectiveContent, ::testing::ValuesIn(suiteSets));
} // namespace effectivecontent
