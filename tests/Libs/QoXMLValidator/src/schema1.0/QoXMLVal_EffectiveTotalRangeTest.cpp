/*
 * Compares two computations of the same number pair for each sequence, choice and all group in a
 * list of schema documents. SuiteSchemas collects the documents from the metadata of the test
 * sets, one Python run prints its ranges for all of them, and Ranges walks the components that the
 * validator builds from each. The two sides meet only in the position key, so PathOf and the walk
 * function in the Python text must number elements alike. The validator is shared by all the loads
 * and is reset after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

// Every model group's effective total range beside python3-xmlschema. Its effective_min_occurs and
// effective_max_occurs answer another question (the occurrences that restriction checks compare), so
// the peer's side computes the range from the group structure that xmlschema parsed: the same
// sequence and choice rules, sums and products in 64 bits saturating at the largest word. Groups are
// matched by the position of their compositor element in the schema document.
namespace
{
// The included literal and the raw string join into one program. It answers with tab-separated
// lines: path and X for a schema it can't load, or path, position, low and high for a group. A
// named group is reported at its compositor child with occurrences 1 and 1.
const char* const peerProgram =
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_EffectiveRangePeer.inc"
    R"(
COMPOSITORS = {'{http://www.w3.org/2001/XMLSchema}' + n for n in ('sequence', 'choice', 'all')}
for path in lines:
    try:
        schema = xmlschema.XMLSchema10(path, allow='local')
    except Exception:
        print(path + '\tX')
        continue
    where = {}
    def walk(e, key):
        where[e] = key
        i = 0
        for c in e:
            if isinstance(c.tag, str):
                walk(c, key + '/' + str(i))
                i += 1
    walk(schema.root, '')
    seen = set()
    for comp in schema.iter_components():
        if not isinstance(comp, XsdGroup) or getattr(comp, 'ref', None) is not None:
            continue
        elem = comp.elem
        m, M = occurs(comp)
        if elem.tag not in COMPOSITORS:
            # a named group: its compositor child, once
            kids = [c for c in elem if isinstance(c.tag, str) and c.tag in COMPOSITORS]
            if comp.name is None or len(kids) != 1:
                continue
            elem, m, M = kids[0], 1, 1
        # a content made of the base's and the extension's groups wraps them: not a group of its own
        if any(isinstance(p, XsdGroup) and p.elem is comp.elem for p in comp):
            continue
        if elem not in where or where[elem] in seen:
            continue
        seen.add(where[elem])
        low, high = rng(comp, m, M)
        print('%s\t%s\t%d\t%d' % (path, where[elem], low, high))
)";

// The schema documents of the sets' schema tests.
std::vector<std::string> SuiteSchemas(const std::vector<std::string>& sets)
{
    // The set sorts the paths and drops repeats, so a document that several tests name is loaded
    // once.
    std::set<std::string> out;
    const std::regex href("<schemaDocument[^>]*xlink:href=\"([^\"]+\\.xsd)\"");
    for (const std::string& set : sets)
    {
        const std::filesystem::path metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + set;
        // A metadata file that can't be opened leaves the text empty and adds no schema; the test
        // checks only one of the sets for existence.
        std::ifstream in(metadata);
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterators point into this string, so it has to be a named object that outlives
        // the loop.
        const std::string all = text.str();
        // An href is relative to the folder of its metadata file. Normalizing turns
        // msMeta/../msData/a.xsd into msData/a.xsd, so one document has one spelling.
        for (auto it = std::sregex_iterator(all.begin(), all.end(), href); it != std::sregex_iterator(); ++it)
            out.insert((metadata.parent_path() / (*it)[1].str()).lexically_normal().string());
    }
    return {out.begin(), out.end()};
}

// The position of an element among its ancestors' element children, as the peer writes it.
std::string PathOf(QoXMLData* element)
{
    // Built from the element upwards, each step put in front. The second element child of the
    // root's first element child gives "/1", then "/0/1"; the root itself gives an empty path.
    std::string path;
    for (QoXMLData* at = element; at && at->IsElement();)
    {
        QoXMLData* parent = at->GetParent();
        if (!parent || !parent->IsElement())
            break;
        int index = 0;
        // Only elements raise the index, so comments and text between siblings don't shift it. The
        // peer skips them too, by asking whether the tag is a string.
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
        {
            if (pos->node == at)
                break;
            if (pos->node && pos->node->IsElement())
                ++index;
        }
        path = "/" + std::to_string(index) + path;
        at = parent;
    }
    return path;
}

bool IsCompositor(QoXMLData* node)
{
    // A null name is replaced by an empty text because a string_view can't be made from a null
    // pointer. The namespace is not looked at.
    const char16_t* local = node ? node->GetLocalName() : nullptr;
    const std::u16string_view name(local ? local : u"");
    return name == u"sequence" || name == u"choice" || name == u"all";
}
} // namespace

class EffectiveTotalRanges : public SchemaFixture
{
protected:
    // Our ranges by compositor position: every particle of the schema's own that holds a group.
    std::map<std::string, std::pair<uint32_t, uint32_t>> Ranges(const QoSymbol& schema)
    {
        std::map<std::string, std::pair<uint32_t, uint32_t>> out;
        std::vector<QoSymbol> pending;
        std::set<const void*> seen;
        const auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        for (const QoSymbol& global : s->GetGlobals())
            pending.push_back(global);
        while (!pending.empty())
        {
            const QoSymbol at = pending.back();
            pending.pop_back();
            // A component reached by two ways is expanded once, which also ends the walk where
            // components refer to each other in a circle.
            if (!at.GetPointer() || !seen.insert(at.GetPointer()).second)
                continue;
            if (const auto* p = AsParticle(at))
            {
                const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
                // The key is the position of the particle's own node, so a particle whose node is
                // not a compositor element gets no entry, though its term may still be walked.
                if (g && IsCompositor(p->node))
                {
                    uint32_t r[2] = {0, 0};
                    // The particle's occurrences go into the result, so r holds the lowest and
                    // highest totals over all repetitions of the group.
                    g->GetEffectiveTotalRange(r, p->minOccurs, p->maxOccurs);
                    out[PathOf(p->node)] = {r[0], r[1]};
                }
                // The target of a reference is not entered from here; one that is among the
                // schema's globals was pushed at the start.
                if (!p->IsReference())
                    pending.push_back(p->term);
            }
            else if (const auto* g = AsModelGroup(at))
                pending.insert(pending.end(), g->GetParticles().begin(), g->GetParticles().end());
            else if (const auto* d = AsElementDeclaration(at))
                pending.push_back(d->localType);
            else if (const auto* c = AsComplexType(at))
                pending.push_back(c->explicitParticle);
            else if (const auto* definition = AsModelGroupDefinition(at))
                pending.push_back(definition->particle);
        }
        return out;
    }
};

TEST_F(EffectiveTotalRanges, EqualThoseComputedFromXmlschemasGroups)
{
    if (!std::filesystem::exists(std::string(QO_TESTDATA_DIR) + "/xsdtests/msMeta/Group_w3c.xml"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here";
    }
    std::vector<std::string> schemas =
        SuiteSchemas({"msMeta/Group_w3c.xml", "msMeta/Element_w3c.xml", "msMeta/Wildcards_w3c.xml",
                      "sunMeta/MGroupDef.testSet", "sunMeta/MGroup.testSet", "sunMeta/ElemDecl.testSet"});
    schemas.push_back(std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd");
    std::vector<std::string> lines;
    try
    {
        // The peer handles all paths in one process before the first load on our side.
        lines = PythonPeer::Run(peerProgram, schemas);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    std::map<std::string, std::map<std::string, std::pair<uint32_t, uint32_t>>> theirs;
    std::set<std::string> refused;
    for (const std::string& line : lines)
    {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 2 && fields[1] == "X")
            refused.insert(fields[0]);
        else if (fields.size() == 4)
            theirs[fields[0]][fields[1]] = {uint32_t(std::stoul(fields[2])), uint32_t(std::stoul(fields[3]))};
    }
    size_t compared = 0, schemasCompared = 0;
    for (const std::string& path : schemas)
    {
        if (refused.count(path))
            continue;
        QoXMLData* document = Load(path);
        QoSymbol schema;
        try
        {
            if (document)
                validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            schema = QoSymbol();
        }
        // A schema that our side refuses is passed over and not counted; the reset clears what the
        // failed load left for the next one.
        if (!schema.GetPointer() || !document)
        {
            validator->Reset();
            continue;
        }
        const auto ours = Ranges(schema);
        // A path without any group line gets an empty map here, so it counts as a compared schema
        // but adds no comparison.
        const auto& peer = theirs[path];
        ++schemasCompared;
        for (const auto& [key, range] : peer)
        {
            const auto found = ours.find(key);
            if (found == ours.end())
                continue; // a group in a part our loading does not read yet (redefinitions, imports)
            ++compared;
            EXPECT_EQ(found->second, range) << path << " group at " << key;
        }
        validator->Reset();
    }
    std::cout << "effective total ranges compared: " << compared << " groups in " << schemasCompared
              << " schema documents\n";
    // Groups without a partner are skipped silently, so this floor is what fails the test if the
    // position keys stop matching.
    EXPECT_GT(compared, 500u);
}
