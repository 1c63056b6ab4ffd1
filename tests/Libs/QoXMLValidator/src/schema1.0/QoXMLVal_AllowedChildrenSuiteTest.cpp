// Allowed children at every child position of the elements of the W3C suite's valid instances,
// judged by python3-xmlschema: its content-model iteration (ModelVisitor, driven as its group
// decoding drives it) is asked, for each candidate name, whether the children before the position
// followed by the name raise no error (mode 0), and whether the children after the position still
// match after it (mode 1: the content need not be complete yet, so that an optional group can be
// built up one insertion at a time), and whether the names flagged required are those its validator
// expects when the content stops at the position (the first error of the visitor's stop), as
// QoXMLVal_AllowedChildrenPeer.h judges them. One Python process answers every case
// (QoXMLVal_AllowedChildrenPeer.py).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AllowedChildrenPeer.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/XPathSuiteSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace allowedchildrensuite
{
namespace fs = std::filesystem;

struct InstanceCase
{
    std::string schema;
    std::string instance;
};

// The valid instances (XML Schema 1.0) of the test groups whose one schema document is valid.
std::vector<InstanceCase> ReadValidInstances(const fs::path& metadata)
{
    std::vector<InstanceCase> out;
    for (const QoSchemaSuite::InstanceCase& c : QoSchemaSuite::ReadInstanceCases(metadata.string()))
        if (c.valid)
            out.push_back({c.schema, c.instance});
    return out;
}

std::string ExpandedName(const QoXMLVal_ElementDeclarationImpl* d)
{
    const std::string ns = SchemaU8(d->GetTargetNamespace().c_str() ? d->GetTargetNamespace().c_str() : u"");
    return (ns.empty() ? "" : "{" + ns + "}") + SchemaU8(d->GetComponentName().c_str());
}

class AllowedChildrenSuite : public SchemaFixture
{
protected:
    struct Query
    {
        std::string line;   // what the peer reads
        std::string answer; // ours, "mode 0 names|mode 1 names|required names"
        std::string key;    // instance file name|element path|position
    };

    // Every element of the document whose type has element content, with its index path.
    void Collect(const InstanceCase& c, QoXMLData* element, const std::string& path, std::vector<Query>& out)
    {
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(element));
        auto* psvi = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer());
        QoXMLVal_ComplexTypeDefinitionImpl* type =
            psvi ? AsComplexType(psvi->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition))
                 : nullptr;
        std::vector<QoXMLDataChildEntry*> positions;
        int index = 0;
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
            if (pos->node->IsElement())
            {
                positions.push_back(pos);
                Collect(c, pos->node, path + (path.empty() ? "" : "/") + std::to_string(index++), out);
            }
        if (!type || !type->HasComplexContent() || !AsParticle(type->contentType))
            return;
        QoXMLDataChildEntry* end = element->BeginChildren();
        while (!element->IsEnd(end))
            end = end->next;
        positions.push_back(end);
        for (size_t k = 0; k < positions.size(); ++k)
        {
            std::string answer;
            std::set<std::string> required;
            const auto join = [](const std::set<std::string>& names)
            {
                std::string text;
                for (const std::string& n : names)
                    text += (text.empty() ? "" : " ") + n;
                return text;
            };
            for (int32_t mode : {0, 1})
            {
                std::vector<QoSymbol> elements;
                std::vector<uint8_t> flags;
                type->GetAllowedChildElements(element->BeginChildren(), positions[k], end, mode, &elements,
                                              &flags);
                std::set<std::string> names;
                for (size_t i = 0; i < elements.size(); ++i)
                {
                    names.insert(ExpandedName(AsElementDeclaration(elements[i])));
                    if (mode == 0 && i < flags.size() && flags[i])
                        required.insert(ExpandedName(AsElementDeclaration(elements[i])));
                }
                answer += (mode ? "|" : "") + join(names);
            }
            // The names flagged required: those the peer's validator expects when the content stops
            // at the position.
            answer += "|" + join(required);
            out.push_back({c.schema + "\t" + c.instance + "\t" + path + "\t" + std::to_string(k), answer,
                           fs::path(c.instance).filename().string() + "|" + path + "|" + std::to_string(k)});
        }
    }
};

TEST_F(AllowedChildrenSuite, MatchXmlschemaAtEveryChildPositionOfValidInstances)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no python3 for python3-xmlschema";
    std::vector<fs::path> sets;
    for (const char* folder : {"msMeta", "sunMeta", "boeingMeta", "wgMeta"})
        for (const auto& entry : fs::directory_iterator(suite / folder))
        {
            const std::string name = entry.path().filename().string();
            // Sets about datatypes have simple content only: no child position to ask about.
            if (name.find("DataTypes") != std::string::npos || name.find("Regex") != std::string::npos ||
                name.find("SimpleType") != std::string::npos || name == "SType.testSet")
                continue;
            if (entry.path().extension() == ".xml" || entry.path().extension() == ".testSet")
                sets.push_back(entry.path());
        }
    std::sort(sets.begin(), sets.end());
    std::vector<InstanceCase> all;
    for (const fs::path& set : sets)
        for (InstanceCase& c : ReadValidInstances(set))
            all.push_back(std::move(c));
    ASSERT_GT(all.size(), 500u);
    // A fixed sample keeps the run to seconds under the sanitizers: every SampleStep-th valid instance
    // in the sets' name order.
    // Instances past MaxInstanceBytes are left out: a few long lists of children would cost more
    // than all the rest.
    constexpr size_t SampleStep = 16;
    constexpr uintmax_t MaxInstanceBytes = 8192;
    std::vector<Query> queries;
    size_t taken = 0, refused = 0;
    for (size_t i = 0; i < all.size(); i += SampleStep)
    {
        const InstanceCase& c = all[i];
        std::error_code size;
        if (fs::file_size(c.instance, size) > MaxInstanceBytes || size)
            continue;
        ++taken;
        QoXMLData* schemaDocument = Load(c.schema);
        QoXMLData* document = schemaDocument ? Load(c.instance) : nullptr;
        QoSymbol schema;
        bool valid = document != nullptr;
        try
        {
            if (valid)
            {
                validator->LoadSchemaDocument(schema, schemaDocument, 0x800 | 0x2000 | 0x4000);
                validator->SetGrammar(schema);
                validator->ValidateDocument(document, 0x100000);
            }
        }
        catch (const QoXMLValidatorException&)
        {
            valid = false;
        }
        facade.GetPendingRecords().clear();
        if (!valid)
        {
            // Our own verdicts on these instances are the suite tests' business.
            ++refused;
            validator->SetGrammar(QoSymbol());
            validator->Reset();
            continue;
        }
        if (QoXMLData* root = document->GetFirstChildElement())
            Collect(c, root, "", queries);
        validator->SetGrammar(QoSymbol());
        // Each case's schemas go before the next case: the answers are collected already.
        validator->Reset();
    }
    ASSERT_GT(queries.size(), 200u);

    std::ifstream program(std::string(QO_SOURCE_DIR) +
                          "/tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AllowedChildrenPeer.py");
    std::stringstream text;
    text << program.rdbuf();
    std::vector<std::string> lines;
    for (const Query& q : queries)
        lines.push_back(q.line);
    std::vector<std::string> answers;
    try
    {
        answers = PythonPeer::Run(text.str(), lines);
    }
    catch (const std::exception& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema does not answer: " << e.what();
    }
    ASSERT_EQ(answers.size(), queries.size());
    size_t compared = 0, mismatches = 0;
    allowedchildrenpeer::Causes causes;
    std::string report;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        if (answers[i] == "skip")
            continue;
        ++compared;
        if (allowedchildrenpeer::Agree(queries[i].answer, answers[i], causes))
            continue;
        // Instances where the peer is wrong. A choice of e1{2,3} | e2{2,} (Id005), of foo{1,3} (Ib005):
        // the peer's iteration takes an element past the maximum. schG3: the peer leaves out the
        // second document of ns-a that ns-b's imports, whose foo the instance holds.
        static const std::set<std::string> peerFaults = {"particlesId005.xml", "particlesIb005.xml",
                                                         "schG3.xml"};
        if (peerFaults.count(queries[i].key.substr(0, queries[i].key.find('|'))))
            continue;
        ++mismatches;
        if (mismatches <= 40)
            report +=
                queries[i].line + "\n  ours:   " + queries[i].answer + "\n  peer:   " + answers[i] + "\n";
    }
    EXPECT_EQ(mismatches, 0u) << report;
    EXPECT_GT(compared, queries.size() / 2);
    std::cout << taken << " instances sampled, " << refused << " refused by our validator, " << compared
              << " positions compared; by cause: " << causes.unflaggedMembers
              << " with choice or all members expected and left unflagged, " << causes.flaggedOptional
              << " with a name flagged where the content may end\n";
}
} // namespace allowedchildrensuite
