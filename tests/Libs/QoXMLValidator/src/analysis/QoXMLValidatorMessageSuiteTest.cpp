// The error report for the W3C XML conformance suite: every not-well-formed case that the validator
// (not the scanner) rejects and every invalid case that it rejects gets a main line of its own
// (never the line for an unexplained record, no placeholder left unfilled), citing a clause of a
// section that the case names, with a subject on the line where xmllint reports the first error.
// Every other outcome must be one of the known differences listed below with its cause; a new one,
// or a listed one that no longer happens, fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// The sections of the recommendations that hold each cited anchor: XML 1.0 (fifth edition) and
// Namespaces in XML 1.0 (third edition).
const std::map<std::string, std::set<std::string>>& MessageSuiteAnchorSections()
{
    static const std::map<std::string, std::set<std::string>> sections = {
        // XML 1.0 well-formedness constraints
        {"#wf-entdeclared", {"4.1"}},
        {"#ExtSubset", {"2.8"}},
        {"#wf-Legalchar", {"4.1"}},
        {"#NoExternalRefs", {"3.1"}},
        {"#forbidden", {"4.4.4"}},
        {"#CleanAttrVals", {"3.1"}},
        {"#norecursion", {"4.1"}},
        {"#textent", {"4.1"}},
        {"#wfc-PEinInternalSubset", {"2.8"}},
        {"#sec-predefined-ent", {"4.6"}},
        {"#uniqattspec", {"3.1"}},
        {"#GIMatch", {"3"}},
        {"#PE-between-Decls", {"2.8"}},
        {"#sec-well-formed", {"2.1"}},
        // XML 1.0 validity constraints
        {"#vc-roottype", {"2.8"}},
        {"#vc-PEinMarkupDecl", {"2.8"}},
        {"#vc-check-rmd", {"2.9"}},
        {"#elementvalid", {"3"}},
        {"#ValueType", {"3.1"}},
        {"#EDUnique", {"3.2"}},
        {"#vc-PEinGroup", {"3.2.1"}},
        {"#vc-MixedChildrenUnique", {"3.2.2"}},
        {"#vc-nodups", {"3.2.2"}},
        {"#id", {"3.3.1"}},
        {"#one-id-per-el", {"3.3.1"}},
        {"#id-default", {"3.3.1"}},
        {"#idref", {"3.3.1"}},
        {"#entname", {"3.3.1"}},
        {"#nmtok", {"3.3.1"}},
        {"#notatn", {"3.3.1"}},
        {"#OneNotationPer", {"3.3.1"}},
        {"#NoNotationEmpty", {"3.3.1"}},
        {"#NoDuplicateTokens", {"3.3.1"}},
        {"#enum", {"3.3.1"}},
        {"#RequiredAttr", {"3.3.2"}},
        {"#defattrvalid", {"3.3.2"}},
        {"#FixedAttr", {"3.3.2"}},
        {"#condsec-nesting", {"3.4"}},
        {"#vc-entdeclared", {"4.1"}},
        {"#not-declared", {"4.2.2"}},
        {"#UniqueNotationName", {"4.7"}},
        // Namespaces in XML: the suite's cases name the sections of the first edition, the anchors lie
        // there or one section on in the third.
        {"#xmlReserved", {"2", "3"}},
        {"#nsc-NSDeclared", {"4", "5"}},
        {"#nsc-NoPrefixUndecl", {"5", "6"}},
        {"#uniqAttrs", {"5.3", "6.3"}},
        {"#defaulting", {"5.2", "6.2"}},
        {"#NT-NCName", {"2", "3"}},
        {"#NT-QName", {"3", "4"}},
        {"#Conformance", {"7", "8"}},
    };
    return sections;
}

// A known difference: who sees it ("own": no line of its own; "section": the cited clause lies
// outside the case's sections; "subject": the subject is not on xmllint's line), a text that it
// shows (the line's class and what was found) and why.
struct MessageSuiteKnown
{
    const char* who;
    const char* shows;
    const char* cause;
};

const MessageSuiteKnown kMessageSuiteKnown[] = {
#include "tests/Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageSuiteKnown.inc"
};

// xmllint beside the facade, one process per file in a pool of two: the place ("file:line") of the
// first error it reports, by file.
class MessageSuitePeer
{
public:
    MessageSuitePeer(const std::vector<fs::path>& files, bool validity)
    {
        {
            std::ofstream out(list);
            for (const fs::path& file : files)
                out << file.string() << "\n";
        }
        // Like the validator, xmllint then reads the external subset and the external entities.
        const std::string options = validity ? "--valid --noent " : "--loaddtd --noent ";
        const std::string command = "xargs -d '\\n' -P 2 -n 1 sh -c 'where=$(xmllint --noout " + options +
                                    "--nonet \"$0\" 2>&1 | grep -m1 -oE \"^[^ ]+:[0-9]+: \"); "
                                    "echo \"$0|$where\"' < '" +
                                    list + "'";
        pipe = ::popen(command.c_str(), "r");
    }
    ~MessageSuitePeer()
    {
        if (pipe != nullptr)
            ::pclose(pipe);
    }
    MessageSuitePeer(const MessageSuitePeer&) = delete;
    MessageSuitePeer& operator=(const MessageSuitePeer&) = delete;

    std::map<std::string, std::string> Places()
    {
        std::map<std::string, std::string> places;
        if (pipe == nullptr)
            return places;
        char line[8192];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
        {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                text.pop_back();
            const size_t bar = text.find('|');
            if (bar == std::string::npos)
                continue;
            std::string where = text.substr(bar + 1);
            if (!where.empty() && where.back() == ':')
                where.pop_back();
            places[text.substr(0, bar)] = where;
        }
        ::pclose(pipe);
        pipe = nullptr;
        return places;
    }

private:
    TempFolder scratch;
    std::string list = scratch / "files";
    FILE* pipe = nullptr;
};

// Renders a line as the report does and counts the placeholders it had no argument for, and those
// whose argument shows nothing: an argument that names nothing is no better than none.
class MessageSuiteRenderer : public QoXMLAppOutputMsgLineHelper
{
public:
    using QoXMLAppOutputMsgLineHelper::QoXMLAppOutputMsgLineHelper;
    void AppendMissingArgument(void* host) override
    {
        ++missing;
        QoXMLAppOutputMsgLineHelper::AppendMissingArgument(host);
    }
    bool AppendArgument(void* host, const QoXMLAppOutputMsgTextPart& part, int style) override
    {
        if (part.text.IsEmpty())
            ++empty;
        return QoXMLAppOutputMsgLineHelper::AppendArgument(host, part, style);
    }
    int missing = 0;
    int empty = 0;
};

// The word of Validate with validity asked for and the DOCTYPE required, without the namespace
// constraints that XML 1.0 documents need not meet; namespace cases keep them.
constexpr uint32_t kMessageSuiteValidityWord =
    ((QoXMLValidator::RunValidate & ~0x400100u) | 0x200000u | 0x40u);
constexpr uint32_t kMessageSuiteNamespaceValidityWord =
    ((QoXMLValidator::RunValidate & ~0x400000u) | 0x200000u | 0x40u);

std::string MessageSuiteUtf8(const QoString& text)
{
    return text.ToUTF8String();
}

// "file:line" of a node: the file of its tree's record, the line of its start in the record's text.
std::string MessageSuiteNodePlace(QoXMLFileStorage& storage, QoXMLData* node)
{
    if (node == nullptr)
        return "no node";
    QoXMLData* top = node;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    QoXMLFileStorageRecord* record = storage.FindRecordByTree(top);
    if (record == nullptr)
        return "a node outside the loaded files";
    if (node->GetSourceStart() < 0)
        return "a node without a source position";
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    if (!text)
        return "a node of a file without text";
    uint32_t line = 1;
    for (uint64_t at = 0; at < static_cast<uint64_t>(node->GetSourceStart()); ++at)
    {
        const char16_t c = text->CharAt(at);
        if (c == 0)
            break;
        line += c == u'\n';
    }
    const std::string path = MessageSuiteUtf8(QoString(record->GetFilePathText()));
    return fs::path(path).filename().string() + ":" + std::to_string(line);
}

struct MessageSuiteOutcome
{
    bool rejected = false;
    std::string lineClass; // the main line's class, without the common prefix
    std::string problem;   // empty when the line is a message of its own
    std::string anchor;    // of the cited clause
    std::string place;     // of the subject
    std::string text;      // the report
};

MessageSuiteOutcome MessageSuiteOurs(const QoXmlconfCase& test, bool notWellFormed, bool namespaces)
{
    MessageSuiteOutcome outcome;
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(test.file.string());
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument, error,
                                          false, nullptr);
    if (node == nullptr)
        return outcome; // the scanner's verdict, not the validator's
    if (notWellFormed)
    {
        facade.Validate(node, false, false, false);
        outcome.rejected = facade.HasError();
    }
    else
        outcome.rejected = !facade.PrepareValidation(node, namespaces ? kMessageSuiteNamespaceValidityWord
                                                                      : kMessageSuiteValidityWord);
    if (!outcome.rejected)
        return outcome;

    QoXMLValidatorErrorReport report;
    facade.GetErrorReport(report, nullptr);
    outcome.text = MessageSuiteUtf8(report.message);
    QoXMLAppOutputMsgLineVector lines;
    CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
    QoXMLAppOutputMsgLine* main = nullptr;
    for (const QoXMLAppOutputMsgLineHandle& line : lines)
        if (line && (main == nullptr || line->GetSeverity() > main->GetSeverity()))
            main = line.GetPointer();
    if (main == nullptr)
    {
        outcome.problem = "no line";
        return outcome;
    }
    std::string name = typeid(*main).name();
    const size_t at = name.find("QoXMLValidatorErrorMsg");
    outcome.lineClass = at == std::string::npos ? name : name.substr(at + 22);
    if (outcome.text == "No error has been detected.")
        outcome.problem = "no error reported";
    else if (dynamic_cast<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException*>(main) != nullptr)
        outcome.problem = "unexplained: " + outcome.text;
    else
    {
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        MessageSuiteRenderer renderer(list);
        renderer.RenderLine(main->GetLevel(), *main);
        QoXMLDataLocationList::Destroy(list);
        if (renderer.missing != 0)
            outcome.problem = "unfilled placeholder: " + MessageSuiteUtf8(renderer.outputText);
        else if (renderer.empty != 0)
            outcome.problem = "empty argument: " + MessageSuiteUtf8(renderer.outputText);
    }
    const QoXMLSpecBaseURLs urls;
    const std::string address = MessageSuiteUtf8(main->GetSpecReference(urls).second);
    const size_t hash = address.find('#');
    outcome.anchor = hash == std::string::npos ? "no citation" : address.substr(hash);
    if (auto* info = dynamic_cast<QoXMLValidatorCommonMessageInfo*>(main))
        outcome.place = MessageSuiteNodePlace(storage, info->Subject.GetXMLData());
    else
        outcome.place = "no subject";
    return outcome;
}

bool MessageSuiteKnownMatches(const MessageSuiteKnown& entry, const std::string& who, const std::string& what)
{
    return who == entry.who && what.find(entry.shows) != std::string::npos;
}

// The cases of a collection folder of one type ("not-wf" or "invalid"): XML 1.0 fifth edition and
// Namespaces in XML 1.0; of a long list every parts-th case from the part-th on.
void MessageSuiteRun(const char* folder, const char* type, size_t part = 0, size_t parts = 1)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    RestartValidatorWithXMLValidator();
    std::vector<QoXmlconfCase> cases;
    std::vector<fs::path> files;
    size_t index = 0;
    for (QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
    {
        const bool xml10 = test.IsXML10FifthEdition();
        const bool namespaces = test.recommendation == "NS1.0";
        if (test.type == type && (xml10 || namespaces) && index++ % parts == part)
        {
            files.push_back(test.file);
            cases.push_back(std::move(test));
        }
    }
    const bool notWellFormed = std::string(type) == "not-wf";
    const bool havePeer = fs::exists("/usr/bin/xmllint");
    MessageSuitePeer peer(havePeer ? files : std::vector<fs::path>(), !notWellFormed);
    std::vector<MessageSuiteOutcome> outcomes;
    for (const QoXmlconfCase& test : cases)
        outcomes.push_back(MessageSuiteOurs(test, notWellFormed, test.recommendation == "NS1.0"));
    const std::map<std::string, std::string> places = peer.Places();
    if (!havePeer && qo_test::UnderCI())
        ADD_FAILURE() << "xmllint is not installed under CI: subjects not compared";
    else if (!havePeer)
        std::cout << "[ messages ] xmllint is not installed: subjects not compared\n";

    std::set<const MessageSuiteKnown*> seen;
    std::map<std::string, std::vector<std::string>> listed; // cause: cases
    size_t rejected = 0;
    std::map<std::string, size_t> agree;
    const auto note = [&](const std::string& name, const std::string& who, const std::string& what)
    {
        for (const MessageSuiteKnown& entry : kMessageSuiteKnown)
            if (MessageSuiteKnownMatches(entry, who, what))
            {
                seen.insert(&entry);
                listed[who + ": " + entry.cause].push_back(name + " (" + what + ")");
                return;
            }
        ADD_FAILURE() << name << ": a new difference (" << who << "): " << what;
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const MessageSuiteOutcome& ours = outcomes[i];
        if (!ours.rejected)
            continue;
        ++rejected;
        const QoXmlconfCase& test = cases[i];
        const std::string name = fs::relative(test.file, root).string();
        if (!ours.problem.empty())
        {
            note(name, "own", ours.lineClass + ": " + ours.problem);
            continue;
        }
        ++agree["own"];
        const auto sections = MessageSuiteAnchorSections().find(ours.anchor);
        const std::set<std::string> named = QoXmlconfSectionNumbers(test.sections);
        bool inSection = false;
        if (sections != MessageSuiteAnchorSections().end())
            for (const std::string& section : sections->second)
                inSection = inSection || named.count(section) != 0;
        if (inSection)
            ++agree["section"];
        else
            note(name, "section",
                 ours.lineClass + " cites " + ours.anchor + " for SECTIONS \"" + test.sections + "\"");
        if (havePeer)
        {
            const auto found = places.find(test.file.string());
            std::string theirs = found != places.end() ? found->second : std::string();
            const size_t colon = theirs.rfind(':');
            if (colon != std::string::npos)
                theirs = fs::path(theirs.substr(0, colon)).filename().string() + theirs.substr(colon);
            if (theirs == ours.place)
                ++agree["subject"];
            else
                note(name, "subject",
                     ours.lineClass + " at " + ours.place + ", xmllint at " +
                         (theirs.empty() ? "nothing" : theirs));
        }
    }
    std::cout << "[ messages ] " << folder << " " << type << " (part " << part + 1 << " of " << parts
              << "): " << cases.size() << " cases, " << rejected << " rejected by the validator; "
              << agree["own"] << " with a message of their own, " << agree["section"]
              << " citing a named section, " << agree["subject"] << " with the subject on xmllint's line\n";
    QoXmlconfPrintListedByCause(listed);
    RestartValidator();
    EXPECT_GT(cases.size(), 0u);
}
} // namespace

TEST(XmlconfMessagesXmltestNotWellFormed, Cases)
{
    MessageSuiteRun("xmltest", "not-wf");
}
TEST(XmlconfMessagesXmltestInvalid, Cases)
{
    MessageSuiteRun("xmltest", "invalid");
}
TEST(XmlconfMessagesSunNotWellFormed, Cases)
{
    MessageSuiteRun("sun", "not-wf");
}
TEST(XmlconfMessagesSunInvalid, Cases)
{
    MessageSuiteRun("sun", "invalid");
}
TEST(XmlconfMessagesOasisNotWellFormed1, Cases)
{
    MessageSuiteRun("oasis", "not-wf", 0, 2);
}
TEST(XmlconfMessagesOasisNotWellFormed2, Cases)
{
    MessageSuiteRun("oasis", "not-wf", 1, 2);
}
TEST(XmlconfMessagesOasisInvalid, Cases)
{
    MessageSuiteRun("oasis", "invalid");
}
TEST(XmlconfMessagesIbmNotWellFormed1, Cases)
{
    MessageSuiteRun("ibm", "not-wf", 0, 4);
}
TEST(XmlconfMessagesIbmNotWellFormed2, Cases)
{
    MessageSuiteRun("ibm", "not-wf", 1, 4);
}
TEST(XmlconfMessagesIbmNotWellFormed3, Cases)
{
    MessageSuiteRun("ibm", "not-wf", 2, 4);
}
TEST(XmlconfMessagesIbmNotWellFormed4, Cases)
{
    MessageSuiteRun("ibm", "not-wf", 3, 4);
}
TEST(XmlconfMessagesIbmInvalid, Cases)
{
    MessageSuiteRun("ibm", "invalid");
}
TEST(XmlconfMessagesEduniNotWellFormed, Cases)
{
    MessageSuiteRun("eduni", "not-wf");
}
TEST(XmlconfMessagesEduniInvalid, Cases)
{
    MessageSuiteRun("eduni", "invalid");
}
