#pragma once

// The table of one W3C set of schema tests: each case loaded by the project and judged by libxml2's
// schema compiler, Xerces-C (DOMCount) and python3-xmlschema. Every case where the project and the
// expected answer differ must be listed with its cause; an unlisted or vanished one fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace QoSchemaSuite
{
struct KnownDifference
{
    const char* set;
    const char* name;
    const char* cause;
};

class SuiteTable : public SchemaFixture
{
protected:
    // The listed differences of every set are given; those of the set named apply. libxml2 is not
    // asked about the cases named in withoutLibxml2 (it does not finish them) and counts as wrong.
    void RunTable(const char* set, const KnownDifference* listed, size_t listedCount,
                  const std::set<std::string>& withoutLibxml2 = {}, bool everyPeerAnswers = false)
    {
        const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + set;
        if (!std::filesystem::exists(metadata))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
        }
        const std::vector<SchemaCase> cases = ReadSchemaCases(metadata);
        ASSERT_FALSE(cases.empty());
        std::map<std::string, std::string> known;
        for (size_t i = 0; i < listedCount; ++i)
        {
            if (std::string(listed[i].set) == set)
            {
                EXPECT_TRUE(known.emplace(listed[i].name, listed[i].cause).second)
                    << listed[i].name << " is listed twice";
            }
        }
        size_t projectRight = 0, libxml2Right = 0;
        std::set<std::string> differing;
        for (const SchemaCase& c : cases)
        {
            bool valid = true;
            QoXMLValidatorException failure;
            failure.kind = 0;
            failure.clause = nullptr;
            for (const std::string& document : c.documents)
                valid = valid && LoadSchemaFile(document, &failure);
            validator->Reset();
            facade.GetPendingRecords().clear();
            if (valid == c.expectedValid)
                ++projectRight;
            else
            {
                differing.insert(c.name);
                EXPECT_TRUE(known.count(c.name))
                    << c.name << ": expected " << (c.expectedValid ? "valid" : "invalid") << ", not listed ("
                    << failure.kind << " " << SchemaU8(failure.clause) << " "
                    << SchemaU8(failure.value.c_str()) << ") " << c.documents.front();
            }
            if (!withoutLibxml2.count(c.name) && Libxml2Compiles(c.documents.front()) == c.expectedValid)
                ++libxml2Right;
        }
        for (const auto& [name, cause] : known)
            EXPECT_TRUE(differing.count(name))
                << name << " (" << cause << ") now agrees: take it off the list";
        std::map<std::string, size_t> byCause;
        for (const std::string& name : differing)
            ++byCause[known.count(name) ? known[name] : "unlisted"];
        std::cout << set << ": " << cases.size() << " schema tests, project agrees with " << projectRight
                  << ", libxml2 with " << libxml2Right << "\n";
        for (const auto& [cause, count] : byCause)
            std::cout << "  " << cause << ": " << count << "\n";

        // The peers' columns, each peer run once over the whole set.
        std::vector<std::string> firstDocuments;
        for (const SchemaCase& c : cases)
            firstDocuments.push_back(c.documents.front());
        std::vector<int> xmlschema, xerces;
        try
        {
            xmlschema = QoSchemaPeers::XmlschemaLoads(firstDocuments);
        }
        catch (const std::runtime_error& e)
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
        }
        if (!QoSchemaPeers::DOMCountAvailable())
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "DOMCount (libxerces-c-samples) is not installed";
        }
        xerces = QoSchemaPeers::XercesLoads(firstDocuments, folder / "xerces");
        size_t xmlschemaRight = 0, xercesRight = 0, silent = 0, againstAll = 0;
        for (size_t i = 0; i < cases.size(); ++i)
        {
            const int expected = cases[i].expectedValid ? 1 : 0;
            xmlschemaRight += xmlschema[i] == expected;
            xercesRight += xerces[i] == expected;
            silent += (xmlschema[i] < 0) + (xerces[i] < 0);
            // The listed cases where both peers give the expected answer.
            againstAll += differing.count(cases[i].name) && xmlschema[i] == expected && xerces[i] == expected;
            if (differing.count(cases[i].name))
                std::cout << "  differs: " << cases[i].name << " ("
                          << (known.count(cases[i].name) ? known[cases[i].name] : "unlisted") << "), Xerces "
                          << xerces[i] << ", xmlschema " << xmlschema[i] << "\n";
        }
        // DOMCount gives no verdict on the few wrappers that stall it (huge occurrence bounds); its
        // silence is counted there, xmlschema's is never allowed.
        EXPECT_EQ(std::count(xmlschema.begin(), xmlschema.end(), -1), 0)
            << "xmlschema gave no verdict on some cases";
        if (everyPeerAnswers)
        {
            EXPECT_EQ(silent, 0u) << "a peer gave no verdict on some cases";
        }
        std::cout << "  cases without a peer verdict: " << silent << "\n";
        std::cout << "  | cases | expected valid | project | libxml2 | Xerces | xmlschema |\n"
                  << "  | " << cases.size() << " | "
                  << std::count_if(cases.begin(), cases.end(),
                                   [](const SchemaCase& c) { return c.expectedValid; })
                  << " | " << projectRight << " | " << libxml2Right << " | " << xercesRight << " | "
                  << xmlschemaRight << " |\n"
                  << "  listed differences where both Xerces and xmlschema give the expected answer: "
                  << againstAll << "\n";
    }
};
} // namespace QoSchemaSuite
