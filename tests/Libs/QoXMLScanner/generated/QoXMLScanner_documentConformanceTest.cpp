#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

// The W3C XML conformance suite through the whole road of a document: the file decoded by the input
// layer, the document production with the data-tree builder through the driver. Every case of XML
// 1.0 is judged by its type (not-wf rejected, valid and invalid accepted) and compared with xmllint
// on the same file. Cases whose well-formedness constraint another part of the system checks are
// listed below with that part; cases that need the DTD grammar are found and listed while it is not
// built.

extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct SuiteCase
{
    std::string id;
    std::string type; // valid, invalid, not-wf, error
    std::string path;
    std::string version;
    std::string recommendation;
    std::string edition;
};

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

void CollectTests(xmlNodePtr node, const fs::path& folder, std::vector<SuiteCase>& out)
{
    for (xmlNodePtr n = node; n != nullptr; n = n->next)
    {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("TEST")))
            out.push_back({Attribute(n, "ID"), Attribute(n, "TYPE"), (folder / Attribute(n, "URI")).string(),
                           Attribute(n, "VERSION"), Attribute(n, "RECOMMENDATION"), Attribute(n, "EDITION")});
        CollectTests(n->children, folder, out);
    }
}

// The cases of every collection the master file names; a case's file is found beside the collection
// file that lists it.
std::vector<SuiteCase> LoadSuite(const fs::path& root)
{
    std::ifstream master(root / "xmlconf.xml");
    std::stringstream text;
    text << master.rdbuf();
    const std::string all = text.str();
    std::vector<SuiteCase> cases;
    for (size_t at = all.find("<!ENTITY"); at != std::string::npos; at = all.find("<!ENTITY", at + 1))
    {
        const size_t end = all.find('>', at);
        const size_t system = all.find("SYSTEM", at);
        const size_t open = all.find('"', system);
        const size_t close = all.find('"', open + 1);
        if (system > end || close > end)
            continue;
        const fs::path collection = root / all.substr(open + 1, close - open - 1);
        // A collection file is an external entity of the master file: it may hold several
        // top-level elements, so it is read inside an element of its own, without the XML
        // declaration and the document type declaration that may not stand there.
        std::ifstream in(collection);
        std::stringstream body;
        body << in.rdbuf();
        std::string content = body.str();
        for (const char* start : {"<?xml ", "<!DOCTYPE"})
        {
            const size_t from = content.find(start);
            if (from != std::string::npos)
                content.erase(from, content.find('>', from) + 1 - from);
        }
        content = "<COLLECTION>" + content + "</COLLECTION>";
        xmlDocPtr doc = xmlReadMemory(content.data(), static_cast<int>(content.size()), collection.c_str(),
                                      "UTF-8", XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
        if (doc == nullptr)
        {
            ADD_FAILURE() << "cannot read " << collection;
            continue;
        }
        CollectTests(xmlDocGetRootElement(doc), collection.parent_path(), cases);
        xmlFreeDoc(doc);
    }
    return cases;
}

// XML 1.0 documents only (the 1.1 and namespace cases test other rules).
bool IsXML10(const SuiteCase& c)
{
    return (c.version.empty() || c.version == "1.0") &&
           (c.recommendation.empty() || c.recommendation.rfind("XML1.0", 0) == 0);
}

// Cases marked for editions 1 to 4 only are judged with the fourth-edition name tables.
bool FourthEditionOnly(const SuiteCase& c)
{
    return !c.edition.empty() && c.edition.find('5') == std::string::npos;
}

enum class Verdict
{
    Accepted,
    RejectedByScanner,
    RejectedByDecoder,
    NeedsDTDGrammar,
};

const char* VerdictName(Verdict v)
{
    switch (v)
    {
    case Verdict::Accepted:
        return "accepted";
    case Verdict::RejectedByScanner:
        return "rejected by the scanner";
    case Verdict::RejectedByDecoder:
        return "rejected while decoding";
    default:
        return "needs the DTD grammar";
    }
}

// Refuses a text with byte sequences that are invalid in its encoding, as a fatal error of the file,
// and keeps count of what the input layer reports about the text (a declaration that contradicts the
// detected encoding, characters that are no XML characters).
class StrictHandler : public QoIODefaultEventHandler
{
public:
    int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier&, QoXMLAppOutputMsgLine*) override
    {
        return answer = 0;
    }
    void ReportMessage(const QoResourceIdentifier&, QoXMLAppOutputMsgLine* line) override
    {
        QoXMLAppOutputMsgLineHandle kept(line);
        ++reports;
    }
    int reports = 0;
};

// One document through the decoder and the driver into a document of its own store.
Verdict ScanDocument(const std::string& path, bool fourthEdition, std::string& detail)
{
    StrictHandler handler;
    const QoString location = QoString::FromUTF8(path);
    try
    {
        QoIORecoder decoder;
        CreateIODecoder(decoder, QoResourceIdentifier(location.c_str()), &handler, QoIODecoderOptions());
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, location.c_str(), &handler, QoIOAccessOptions());
        QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
        QoXMLScannerDriver driver(false);
        QoXMLDataBaseStruct* document = driver.ParseEntityDocument(text, QoXMLScannerDriver::ModeDocument,
                                                                   fourthEdition, store.GetPointer(), false);
        if (handler.reports > 0)
        {
            if (document != nullptr)
                document->DeleteSelf();
            detail =
                "the input layer reported " + std::to_string(handler.reports) + " problem(s) of the text";
            return Verdict::RejectedByDecoder;
        }
        if (document != nullptr)
        {
            document->DeleteSelf();
            return Verdict::Accepted;
        }
        const QoXMLScannerError& error = driver.GetLastError();
        QoString message;
        error.GetMessageText(message);
        detail = message.ToUTF8String();
        // A construct of the DTD grammar that is not built yet names its production and no tokens.
        if (error.kind == QoXMLScannerError::KindSyntax && error.expectedTokens == nullptr &&
            (error.production == 19 || error.production == 78) &&
            GetProductionFunction(error.production) == nullptr)
            return Verdict::NeedsDTDGrammar;
        return Verdict::RejectedByScanner;
    }
    catch (const QoIOError& error)
    {
        detail = error.GetMessageText().ToUTF8String();
        return Verdict::RejectedByDecoder;
    }
}

// xmllint's verdicts on the files, true where it finds the document well-formed. The runs go a few at
// a time, each with its own exit status.
std::vector<bool> XmllintAccepts(const std::vector<std::pair<std::string, bool>>& files)
{
    constexpr size_t together = 16;
    std::vector<bool> accepted(files.size(), false);
    std::vector<std::pair<pid_t, size_t>> running;
    auto finishOne = [&]()
    {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        for (size_t i = 0; i < running.size(); ++i)
            if (running[i].first == pid)
            {
                accepted[running[i].second] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Cases of the first four editions only are read by the rules before the fifth edition.
        std::vector<std::string> args = {"/usr/bin/xmllint", "--noout", "--nonet"};
        if (files[i].second)
            args.push_back("--oldxml10");
        args.push_back(files[i].first);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (running.size() == together)
            finishOne();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot run xmllint");
        running.emplace_back(pid, i);
    }
    while (!running.empty())
        finishOne();
    posix_spawn_file_actions_destroy(&actions);
    return accepted;
}

// Not-wf cases that the scanner accepts, with the reason: the scanner delimits and never interprets,
// so constraints on what a name or reference stands for are checked by another part of the system.
const std::map<std::string, const char*> acceptedByTheScanner = {
    {"not-wf-sa-038", "unique attribute names: checked by the validator"},
    {"o-p44fail5", "unique attribute names: checked by the validator"},
    {"not-wf-sa-072", "declared entities: checked by the validator"},
    {"not-wf-sa-076", "declared entities: checked by the validator"},
    {"o-p66fail5", "the character a reference stands for: checked by the builders and the validator"},
    {"o-p66fail6", "the character a reference stands for: checked by the builders and the validator"},
    // The relaxed name tables take every Char from #xF8 on as a first name character.
    {"o-p05fail4", "a combining mark as first name character: the relaxed name tables allow it"},
};

// Cases where xmllint's verdict differs from the suite's type.
const std::map<std::string, const char*> xmllintDiffers = {
    {"hst-lhs-007",
     "libxml2 reads a UTF-8 byte-order mark and ignores the contradicting iso-8859-1 declaration"},
    {"hst-lhs-008", "libxml2 reads a UTF-16 byte-order mark and ignores the contradicting utf-8 declaration"},
};

TEST(QoXMLScanner_documentConformance, XmlconfAgainstTheTypesAndXmllint)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not at " << root;
    if (access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";

    const std::vector<SuiteCase> cases = LoadSuite(root);
    ASSERT_GT(cases.size(), 2000u);

    std::map<std::string, int> counts;
    std::vector<std::string> needsDTD;
    struct Judged
    {
        const SuiteCase* suiteCase;
        Verdict ours;
        std::string detail;
    };
    std::vector<Judged> judged;
    std::vector<std::pair<std::string, bool>> peerFiles;
    for (const SuiteCase& c : cases)
    {
        if (!IsXML10(c))
        {
            ++counts["not XML 1.0"];
            continue;
        }
        if (c.type == "error")
        {
            ++counts["optional errors (type error), not judged"];
            continue;
        }
        std::string detail;
        const Verdict ours = ScanDocument(c.path, FourthEditionOnly(c), detail);
        if (ours == Verdict::NeedsDTDGrammar)
        {
            needsDTD.push_back(c.id);
            continue;
        }
        judged.push_back({&c, ours, detail});
        peerFiles.emplace_back(c.path, FourthEditionOnly(c));
    }
    const std::vector<bool> peers = XmllintAccepts(peerFiles);

    for (size_t i = 0; i < judged.size(); ++i)
    {
        const SuiteCase& c = *judged[i].suiteCase;
        const Verdict ours = judged[i].ours;
        const std::string& detail = judged[i].detail;
        const bool peer = peers[i];
        const bool expected = c.type != "not-wf";
        const std::string where = c.id + " (" + c.type + ", " + c.path + "): ";
        const auto listed = acceptedByTheScanner.find(c.id);
        if (listed != acceptedByTheScanner.end())
        {
            ++counts[std::string("not-wf, accepted by the scanner: ") + listed->second];
            EXPECT_EQ(ours, Verdict::Accepted)
                << where << "listed as accepted by the scanner, but " << VerdictName(ours) << ": " << detail;
            continue;
        }
        const bool accepted = ours == Verdict::Accepted;
        EXPECT_EQ(accepted, expected) << where << VerdictName(ours) << ": " << detail;
        ++counts[c.type + (accepted == expected ? ", as its type says" : ", NOT as its type says") +
                 (ours == Verdict::RejectedByDecoder ? " (by the input layer)" : "")];
        const auto differs = xmllintDiffers.find(c.id);
        if (differs != xmllintDiffers.end())
        {
            EXPECT_NE(peer, expected) << where << "listed as a difference of xmllint, but xmllint agrees now";
            ++counts[std::string("xmllint differs from the type: ") + differs->second];
        }
        else
        {
            EXPECT_EQ(peer, accepted) << where << "xmllint " << (peer ? "accepts" : "rejects") << ", we "
                                      << VerdictName(ours) << ": " << detail;
        }
    }
    std::ostringstream summary;
    for (const auto& [what, count] : counts)
        summary << "  " << count << " " << what << "\n";
    summary << "  " << needsDTD.size() << " need the DTD grammar (next issue):";
    for (size_t i = 0; i < needsDTD.size(); ++i)
        summary << (i % 10 == 0 ? "\n    " : " ") << needsDTD[i];
    std::cout << "xmlconf:\n" << summary.str() << "\n";
    RecordProperty("needsDTDGrammar", static_cast<int>(needsDTD.size()));
}
} // namespace
