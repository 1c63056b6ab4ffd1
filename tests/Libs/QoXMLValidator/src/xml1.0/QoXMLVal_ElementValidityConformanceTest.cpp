// The valid and invalid cases of the W3C XML conformance suite, loaded and validated through the
// facade's run with validity asked for, beside `xmllint --noout --valid` and Xerces-C
// `SAX2Count -v=always` on the same files. Valid cases must be accepted; invalid ones rejected with
// a first record whose constraint belongs to a section that the case names. Every other outcome
// (a section that differs, a peer that judges otherwise) must be one of the known disagreements
// listed below with its cause; a new one, or a listed one that no longer happens, fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// The XML 1.0 sections whose validity constraint each record kind stands for. A constraint that
// judges productions defined in subsections (element content, mixed content) names those too.
const std::map<int32_t, std::vector<std::string>>& ValiditySuiteSections()
{
    static const std::map<int32_t, std::vector<std::string>> sections = {
        {k_XMLVC_RootElementType, {"2.8"}},
        {k_XMLVC_ProperDeclaration_PENesting, {"2.8"}},
        {k_XMLVC_StandaloneDocumentDeclaration, {"2.9"}},
        {k_XMLVC_ElementValid, {"3", "3.2.1", "3.2.2"}},
        {k_XMLVC_AttributeValueType, {"3.1"}},
        {k_XMLVC_UniqueElementTypeDeclaration, {"3.2"}},
        {k_XMLVC_ProperGroup_PENesting, {"3.2.1", "3.2.2"}},
        {k_XMLVC_NoDuplicateTypes, {"3.2.2"}},
        {k_XMLVC_ID, {"3.3.1"}},
        {k_XMLVC_OneIDperElementType, {"3.3.1"}},
        {k_XMLVC_IDAttributeDefault, {"3.3.1"}},
        {k_XMLVC_IDREF, {"3.3.1"}},
        {k_XMLVC_EntityName, {"3.3.1"}},
        {k_XMLVC_NameToken, {"3.3.1"}},
        {k_XMLVC_NotationAttributes, {"3.3.1"}},
        {k_XMLVC_OneNotationPerElementType, {"3.3.1"}},
        {k_XMLVC_NoNotationOnEmptyElement, {"3.3.1"}},
        {k_XMLVC_NoDuplicateTokens, {"3.3.1"}},
        {k_XMLVC_Enumeration, {"3.3.1"}},
        {k_XMLVC_RequiredAttribute, {"3.3.2"}},
        {k_XMLVC_AttributeDefaultValueSyntacticallyCorrect, {"3.3.2"}},
        {k_XMLVC_FixedAttributeDefault, {"3.3.2"}},
        {k_XMLVC_ProperConditionalSection_PENesting, {"3.4"}},
        {k_XMLVC_EntityDeclared, {"4.1"}},
        {k_XMLVC_NotationDeclared, {"4.2.2"}},
        {k_XMLVC_UniqueNotationName, {"4.7"}},
    };
    return sections;
}

// A known disagreement: the case (relative to the suite; a final '*' stands for any ending), who
// disagrees, a text that the disagreement shows (our record, empty for any) and why.
struct ValiditySuiteKnown
{
    const char* file;
    const char* who; // "valid" (a valid case rejected), "suite" (an invalid case accepted), "section",
                     // "xmllint" or "SAX2Count"
    const char* shows;
    const char* cause;
};

bool ValiditySuiteKnownMatches(const ValiditySuiteKnown& entry, const std::string& name,
                               const std::string& who, const std::string& what)
{
    const std::string file = entry.file;
    const bool fileMatches = !file.empty() && file.back() == '*'
                                 ? name.compare(0, file.size() - 1, file, 0, file.size() - 1) == 0
                                 : name == file;
    return fileMatches && who == entry.who && what.find(entry.shows) != std::string::npos;
}

const ValiditySuiteKnown kValiditySuiteKnown[] = {
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValValiditySuiteKnown.inc"
};

// A peer judging a list of files in the background while the facade works: xmllint one process
// per file in a pool of two, SAX2Count one process over the whole list. Verdict: the file was
// accepted.
class ValiditySuitePeer
{
public:
    ValiditySuitePeer(const std::string& program, const std::vector<fs::path>& files) : program(program)
    {
        {
            std::ofstream out(list);
            for (const fs::path& file : files)
                out << file.string() << "\n";
        }
        const std::string command =
            program == "xmllint"
                ? "xargs -d '\\n' -P 2 -n 1 sh -c 'xmllint --noout --valid --nonet \"$0\" >/dev/null 2>&1; "
                  "echo \"$? $0\"' < '" +
                      list + "'"
                // SAX2Count names each file on its error stream before the errors found in it.
                : "SAX2Count -v=always -l '" + list + "' 2>&1 >/dev/null";
        pipe = ::popen(command.c_str(), "r");
    }
    ~ValiditySuitePeer()
    {
        if (pipe != nullptr)
            ::pclose(pipe);
    }
    ValiditySuitePeer(const ValiditySuitePeer&) = delete;
    ValiditySuitePeer& operator=(const ValiditySuitePeer&) = delete;

    std::map<std::string, bool> Verdicts()
    {
        std::map<std::string, bool> accepted;
        if (pipe == nullptr)
            return accepted;
        std::string current;
        char line[8192];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
        {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (program == "xmllint")
            {
                const size_t space = text.find(' ');
                if (space != std::string::npos)
                    accepted[text.substr(space + 1)] = text.substr(0, space) == "0";
            }
            else if (text.rfind("==Parsing== ", 0) == 0)
                accepted[current = text.substr(12)] = true;
            else if (!current.empty() &&
                     (text.rfind("Error at ", 0) == 0 || text.rfind("Fatal Error at ", 0) == 0))
                accepted[current] = false;
        }
        ::pclose(pipe);
        pipe = nullptr;
        return accepted;
    }

private:
    std::string program;
    TempFolder scratch;
    std::string list = scratch / "files";
    FILE* pipe = nullptr;
};

bool ValiditySuiteHasPeer(const char* program)
{
    return fs::exists(fs::path("/usr/bin") / program);
}

// The word of Validate with validity asked for and the DOCTYPE required (a document without one is
// not valid), without the namespace constraints that XML 1.0 documents need not meet.
constexpr uint32_t kValiditySuiteRunWord = ((QoXMLValidator::RunValidate & ~0x400100u) | 0x200000u | 0x40u);

struct ValiditySuiteVerdict
{
    bool accepted = false;
    int32_t kind = 0;
    std::string cause; // kind name and clause of the first record, or why nothing was validated
};

ValiditySuiteVerdict ValiditySuiteOurs(const fs::path& file)
{
    ValiditySuiteVerdict verdict;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(file.string());
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
    {
        verdict.cause = "not loaded";
        return verdict;
    }
    verdict.accepted = facade.PrepareValidation(node, kValiditySuiteRunWord);
    if (!verdict.accepted && !facade.GetErrorList().empty())
    {
        const QoXMLValidatorException& first = facade.GetErrorList().front();
        verdict.kind = first.kind;
        const char16_t* name = GetValidatorExceptionKindName(first.kind);
        verdict.cause = name ? QoString(name).ToUTF8String() : std::to_string(first.kind);
        if (first.clause != nullptr && first.clause[0] != 0)
            verdict.cause += " " + QoString(first.clause).ToUTF8String();
        if (first.value.c_str() != nullptr && first.value.c_str()[0] != 0)
            verdict.cause += " '" + QoString(first.value.c_str()).ToUTF8String() + "'";
    }
    return verdict;
}

void ValiditySuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    RestartValidatorWithXMLValidator();
    std::vector<QoXmlconfCase> cases;
    std::vector<fs::path> files;
    for (QoXmlconfCase& test : QoReadXmlconfCases(root, folder))
        if (test.type == "valid" || test.type == "invalid")
        {
            files.push_back(test.file);
            cases.push_back(std::move(test));
        }
    std::map<std::string, std::unique_ptr<ValiditySuitePeer>> running;
    for (const char* peer : {"xmllint", "SAX2Count"})
    {
        if (ValiditySuiteHasPeer(peer))
            running[peer] = std::make_unique<ValiditySuitePeer>(peer, files);
        else if (qo_test::UnderCI())
            ADD_FAILURE() << peer << " is not installed under CI: not compared";
        else
            std::cout << "[ validity ] " << peer << " is not installed: not compared\n";
    }
    std::vector<ValiditySuiteVerdict> verdicts;
    for (const QoXmlconfCase& test : cases)
        verdicts.push_back(ValiditySuiteOurs(test.file));
    std::map<std::string, std::map<std::string, bool>> peers;
    for (auto& [peer, process] : running)
        peers[peer] = process->Verdicts();

    std::set<const ValiditySuiteKnown*> seen;
    std::map<std::string, size_t> agree;
    std::map<std::string, std::vector<std::string>> listed; // cause: cases
    const auto note = [&](const std::string& name, const std::string& who, const std::string& what)
    {
        for (const ValiditySuiteKnown& entry : kValiditySuiteKnown)
            if (ValiditySuiteKnownMatches(entry, name, who, what))
            {
                seen.insert(&entry);
                listed[who + ": " + entry.cause].push_back(name + " (" + what + ")");
                return;
            }
        ADD_FAILURE() << name << ": a new disagreement (" << who << "): " << what;
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const QoXmlconfCase& test = cases[i];
        const std::string name = fs::relative(test.file, root).string();
        const bool expected = test.type == "valid";
        const ValiditySuiteVerdict& ours = verdicts[i];
        if (expected && !ours.accepted)
            note(name, "valid", "valid case rejected with " + ours.cause);
        if (!expected && ours.accepted)
            note(name, "suite", "invalid case accepted");
        if (!expected && !ours.accepted)
        {
            const auto sections = ValiditySuiteSections().find(ours.kind);
            const std::set<std::string> named = QoXmlconfSectionNumbers(test.sections);
            bool matches = false;
            if (sections != ValiditySuiteSections().end())
                for (const std::string& section : sections->second)
                    matches = matches || named.count(section) != 0;
            if (matches)
                ++agree["section"];
            else
                note(name, "section", ours.cause + " for SECTIONS \"" + test.sections + "\"");
        }
        agree["suite"] += ours.accepted == expected;
        for (const auto& [peer, judged] : peers)
        {
            const auto found = judged.find(test.file.string());
            const bool peerAccepts = found != judged.end() && found->second;
            if (peerAccepts == ours.accepted)
                ++agree[peer];
            else
                note(name, peer,
                     ours.accepted ? "we accept, it rejects" : "it accepts, we reject with " + ours.cause);
        }
    }
    for (const ValiditySuiteKnown& entry : kValiditySuiteKnown)
    {
        const std::string name = entry.file;
        const bool ofThisFolder = name.rfind(std::string(folder) + "/", 0) == 0;
        const std::string who = entry.who;
        const bool peerMissing = (who == "xmllint" || who == "SAX2Count") && peers.count(who) == 0;
        if (ofThisFolder && !peerMissing && seen.count(&entry) == 0)
            ADD_FAILURE() << name << ": the listed disagreement (" << entry.who << ": " << entry.cause
                          << ") no longer happens";
    }
    std::cout << "[ validity ] " << folder << ": " << cases.size() << " valid and invalid cases; "
              << agree["suite"] << " as the suite says, " << agree["section"]
              << " invalid ones with a constraint of a named section, " << agree["xmllint"]
              << " as xmllint judges, " << agree["SAX2Count"] << " as SAX2Count judges\n";
    QoXmlconfPrintListedByCause(listed);
    RestartValidator();
    EXPECT_GT(cases.size(), 0u);
}
} // namespace

TEST(XmlconfValidityXmltest, ValidAndInvalidCases)
{
    ValiditySuiteRun("xmltest");
}
TEST(XmlconfValiditySun, ValidAndInvalidCases)
{
    ValiditySuiteRun("sun");
}
TEST(XmlconfValidityOasis, ValidAndInvalidCases)
{
    ValiditySuiteRun("oasis");
}
TEST(XmlconfValidityIbm, ValidAndInvalidCases)
{
    ValiditySuiteRun("ibm");
}
TEST(XmlconfValidityEduni, ValidAndInvalidCases)
{
    ValiditySuiteRun("eduni");
}
TEST(XmlconfValidityJapanese, ValidAndInvalidCases)
{
    ValiditySuiteRun("japanese");
}
