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
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "tests/support/XmlconfCollections.h"

// The W3C XML conformance suite through the whole road of a document: the file decoded by the input
// layer, the document production with the data-tree builder through the driver. Every case of XML
// 1.0 is judged by its type (not-wf rejected, valid and invalid accepted) and compared with xmllint
// on the same file. Not-wf cases whose constraint another part of the system checks, or whose fault
// lies in a file that the document scan does not read, are listed below by cause; the test holds the
// list to what really happens.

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
    std::vector<SuiteCase> cases;
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
    {
        const std::string& content = collection.wrappedText;
        xmlDocPtr doc =
            xmlReadMemory(content.data(), static_cast<int>(content.size()), collection.file.c_str(), "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
        if (doc == nullptr)
        {
            ADD_FAILURE() << "cannot read " << collection.file;
            continue;
        }
        CollectTests(xmlDocGetRootElement(doc), collection.file.parent_path(), cases);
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
};

const char* VerdictName(Verdict v)
{
    switch (v)
    {
    case Verdict::Accepted:
        return "accepted";
    case Verdict::RejectedByScanner:
        return "rejected by the scanner";
    default:
        return "rejected while decoding";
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

// One document through the decoder and the driver into a document of its own store. An accepted
// document's entities are expanded as the editor expands them; expansion tells what that found.
Verdict ScanDocument(const std::string& path, bool fourthEdition, std::string& detail,
                     QoXMLDataEntityResult& expansion)
{
    StrictHandler handler;
    const QoString location = QoString::FromUTF8(path);
    expansion = QoXMLDataEntityResult::Done;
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
            expansion = QoXMLDataExpandEntities(document, QoXMLDataEntityLimits(), nullptr);
            document->DeleteSelf();
            return Verdict::Accepted;
        }
        QoString message;
        driver.GetLastError().GetMessageText(message);
        detail = message.ToUTF8String();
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

// Why a not-wf case is accepted here. The scanner delimits and never interprets: what a name or a
// reference stands for, entity replacement texts and the files that a DTD or an entity names are
// other parts' business.
enum class Cause
{
    UniqueAttributes,
    DeclaredEntities,
    EntityRecursion,
    RecursionInDefaultValue,
    ReplacementText,
    LessThanThroughEntity,
    ExternalOrUnparsedReference,
    PEInEntityValue,
    ParameterEntityText,
    CharacterReferenceValue,
    RelaxedNameTables,
    FileNotRead,
};

struct CauseText
{
    const char* text;
    // xmllint --noout checks the rule as well (it reads no external subset and no external entity, so
    // a fault inside one escapes it too).
    bool xmllintRejects;
};

const std::map<Cause, CauseText> causes = {
    {Cause::UniqueAttributes, {"unique attribute names: checked by the validator", true}},
    {Cause::DeclaredEntities,
     {"declared entities (an undeclared entity, one used before its declaration, or one declared outside a "
      "standalone document): checked by the validator",
      true}},
    {Cause::EntityRecursion,
     {"an entity that refers to itself: found where entities are expanded and by the validator", true}},
    {Cause::RecursionInDefaultValue,
     {"an entity that refers to itself, used only in a default attribute value: checked by the validator",
      true}},
    {Cause::ReplacementText,
     {"replacement text that is not well-formed where its entity is referenced: the validator reads it",
      true}},
    {Cause::LessThanThroughEntity,
     {"'<' reaching an attribute value through a replacement text: checked by the validator", true}},
    {Cause::ExternalOrUnparsedReference,
     {"a reference to an external or unparsed entity where only internal parsed ones may stand: checked by "
      "the validator",
      true}},
    {Cause::PEInEntityValue,
     {"a parameter-entity reference in an entity value of the internal subset: the scanner reports it, the "
      "validator refuses it",
      true}},
    {Cause::ParameterEntityText,
     {"the replacement text of a parameter entity between declarations: the scanner reports the reference "
      "and never reads the entity",
      true}},
    {Cause::CharacterReferenceValue,
     {"the character a reference stands for: checked by the builders and the validator", true}},
    {Cause::RelaxedNameTables,
     {"a first name character outside the fifth edition's NameStartChar: the relaxed name tables allow it",
      true}},
    {Cause::FileNotRead,
     {"the fault lies in an external DTD or an external entity, which the document scan does not read",
      false}},
};

struct ListedCase
{
    const char* id;
    Cause cause;
};

const ListedCase listedCases[] = {
    {"not-wf-sa-038", Cause::UniqueAttributes},
    {"o-p44fail5", Cause::UniqueAttributes},
    {"ibm-not-wf-P40-ibm40n05.xml", Cause::UniqueAttributes},
    {"ibm-not-wf-P44-ibm44n04.xml", Cause::UniqueAttributes},

    {"not-wf-sa-072", Cause::DeclaredEntities},
    {"not-wf-sa-073", Cause::DeclaredEntities},
    {"not-wf-sa-076", Cause::DeclaredEntities},
    {"not-wf-sa-077", Cause::DeclaredEntities},
    {"not-wf-sa-078", Cause::DeclaredEntities},
    {"not-wf-sa-180", Cause::DeclaredEntities},
    {"not-wf-sa-185", Cause::DeclaredEntities},
    {"not-wf-sa03", Cause::DeclaredEntities},
    {"ibm-not-wf-P32-ibm32n09.xml", Cause::DeclaredEntities},
    {"ibm-not-wf-P68-ibm68n04.xml", Cause::DeclaredEntities},
    {"ibm-not-wf-P68-ibm68n05.xml", Cause::DeclaredEntities},
    {"ibm-not-wf-P68-ibm68n06.xml", Cause::DeclaredEntities},
    {"ibm-not-wf-P68-ibm68n07.xml", Cause::DeclaredEntities},

    {"not-wf-sa-071", Cause::EntityRecursion},
    {"not-wf-sa-075", Cause::EntityRecursion},
    {"not-wf-sa-079", Cause::RecursionInDefaultValue},
    {"not-wf-sa-080", Cause::RecursionInDefaultValue},
    {"ibm-not-wf-P68-ibm68n09.xml", Cause::EntityRecursion},
    {"ibm-not-wf-P68-ibm68n10.xml", Cause::EntityRecursion},

    {"not-wf-sa-074", Cause::ReplacementText},
    {"not-wf-sa-090", Cause::ReplacementText},
    {"not-wf-sa-092", Cause::ReplacementText},
    {"not-wf-sa-103", Cause::ReplacementText},
    {"not-wf-sa-115", Cause::ReplacementText},
    {"not-wf-sa-116", Cause::ReplacementText},
    {"not-wf-sa-117", Cause::ReplacementText},
    {"not-wf-sa-119", Cause::ReplacementText},
    {"not-wf-sa-120", Cause::ReplacementText},
    {"not-wf-sa-140", Cause::ReplacementText},
    {"not-wf-sa-141", Cause::ReplacementText},
    {"not-wf-sa-153", Cause::ReplacementText},
    {"not-wf-sa-182", Cause::ReplacementText},

    {"ibm-not-wf-P41-ibm41n13.xml", Cause::LessThanThroughEntity},
    {"ibm-not-wf-P41-ibm41n14.xml", Cause::LessThanThroughEntity},
    {"ibm-not-wf-P60-ibm60n07.xml", Cause::LessThanThroughEntity},

    {"not-wf-sa-081", Cause::ExternalOrUnparsedReference},
    {"not-wf-sa-082", Cause::ExternalOrUnparsedReference},
    {"not-wf-sa-083", Cause::ExternalOrUnparsedReference},
    {"not-wf-sa-084", Cause::ExternalOrUnparsedReference},
    {"ibm-not-wf-P41-ibm41n10.xml", Cause::ExternalOrUnparsedReference},
    {"ibm-not-wf-P41-ibm41n11.xml", Cause::ExternalOrUnparsedReference},
    {"ibm-not-wf-P41-ibm41n12.xml", Cause::ExternalOrUnparsedReference},
    {"ibm-not-wf-P68-ibm68n08.xml", Cause::ExternalOrUnparsedReference},
    {"rmt-e3e-12", Cause::ExternalOrUnparsedReference},

    {"not-wf-sa-160", Cause::PEInEntityValue},
    {"not-wf-sa-162", Cause::PEInEntityValue},
    {"ibm-not-wf-P29-ibm29n04.xml", Cause::PEInEntityValue},
    {"ibm-not-wf-P69-ibm69n06.xml", Cause::PEInEntityValue},
    {"ibm-not-wf-P69-ibm69n07.xml", Cause::PEInEntityValue},

    {"not-wf-not-sa-002", Cause::ParameterEntityText},

    {"o-p66fail5", Cause::CharacterReferenceValue},
    {"o-p66fail6", Cause::CharacterReferenceValue},
    {"not-wf-sa-142", Cause::CharacterReferenceValue},
    {"not-wf-sa-143", Cause::CharacterReferenceValue},
    {"not-wf-sa-144", Cause::CharacterReferenceValue},
    {"not-wf-sa-145", Cause::CharacterReferenceValue},
    {"not-wf-sa-146", Cause::CharacterReferenceValue},
    {"hst-bh-001", Cause::CharacterReferenceValue},
    {"hst-bh-002", Cause::CharacterReferenceValue},
    {"hst-bh-003", Cause::CharacterReferenceValue},
    {"hst-bh-004", Cause::CharacterReferenceValue},
    {"ibm-not-wf-P66-ibm66n12.xml", Cause::CharacterReferenceValue},
    {"ibm-not-wf-P66-ibm66n13.xml", Cause::CharacterReferenceValue},
    {"ibm-not-wf-P66-ibm66n14.xml", Cause::CharacterReferenceValue},
    {"ibm-not-wf-P66-ibm66n15.xml", Cause::CharacterReferenceValue},

    // The relaxed tables take every Char from #xF8 on as a first name character: combining marks,
    // U+037E, U+2000 and the like.
    {"o-p05fail4", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n02.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n03.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n04.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n05.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n06.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n07.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n08.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n09.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n10.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n11.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n12.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n13.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n14.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n15.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n16.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n17.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n18.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n19.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n20.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n25.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n26.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n27.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an04.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an05.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an06.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an07.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an08.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an09.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an10.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an11.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an12.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an13.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an14.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an15.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an16.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an17.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an18.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an19.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an20.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an25.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an26.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an27.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P05-ibm05n02.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P05-ibm05n03.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P05-ibm05n04.xml", Cause::RelaxedNameTables},
    {"x-ibm-1-0.5-not-wf-P05-ibm05n05.xml", Cause::RelaxedNameTables},

    // External DTDs: conditional sections, text declarations, declarations split over entities.
    {"cond01", Cause::FileNotRead},
    {"cond02", Cause::FileNotRead},
    {"dtd07", Cause::FileNotRead},
    {"ibm-not-wf-p28a-ibm28an01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P30-ibm30n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P31-ibm31n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P61-ibm61n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n02.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n03.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n04.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n05.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n06.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n07.xml", Cause::FileNotRead},
    {"ibm-not-wf-P62-ibm62n08.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n02.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n03.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n04.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n05.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n06.xml", Cause::FileNotRead},
    {"ibm-not-wf-P63-ibm63n07.xml", Cause::FileNotRead},
    {"ibm-not-wf-P64-ibm64n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P64-ibm64n02.xml", Cause::FileNotRead},
    {"ibm-not-wf-P64-ibm64n03.xml", Cause::FileNotRead},
    {"ibm-not-wf-P65-ibm65n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P65-ibm65n02.xml", Cause::FileNotRead},
    {"not-wf-not-sa-001", Cause::FileNotRead},
    {"not-wf-not-sa-003", Cause::FileNotRead},
    {"not-wf-not-sa-004", Cause::FileNotRead},
    {"not-wf-not-sa-006", Cause::FileNotRead},
    {"not-wf-not-sa-007", Cause::FileNotRead},
    {"not-wf-not-sa-008", Cause::FileNotRead},
    {"not-wf-not-sa-009", Cause::FileNotRead},
    {"o-p09fail1", Cause::FileNotRead},
    {"o-p09fail2", Cause::FileNotRead},
    {"o-p30fail1", Cause::FileNotRead},
    {"o-p31fail1", Cause::FileNotRead},
    {"o-p61fail1", Cause::FileNotRead},
    {"o-p62fail1", Cause::FileNotRead},
    {"o-p62fail2", Cause::FileNotRead},
    {"o-p63fail1", Cause::FileNotRead},
    {"o-p63fail2", Cause::FileNotRead},
    {"o-p64fail1", Cause::FileNotRead},
    {"o-p64fail2", Cause::FileNotRead},
    // External parsed entities and external parameter entities.
    {"decl01", Cause::FileNotRead},
    {"encoding07", Cause::FileNotRead},
    {"ibm-not-wf-P77-ibm77n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P77-ibm77n02.xml", Cause::FileNotRead},
    {"ibm-not-wf-P77-ibm77n03.xml", Cause::FileNotRead},
    {"ibm-not-wf-P77-ibm77n04.xml", Cause::FileNotRead},
    {"ibm-not-wf-P78-ibm78n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P78-ibm78n02.xml", Cause::FileNotRead},
    {"ibm-not-wf-P79-ibm79n01.xml", Cause::FileNotRead},
    {"ibm-not-wf-P79-ibm79n02.xml", Cause::FileNotRead},
    {"not-wf-ext-sa-001", Cause::FileNotRead},
    {"not-wf-ext-sa-002", Cause::FileNotRead},
    {"not-wf-ext-sa-003", Cause::FileNotRead},
    {"rmt-e2e-38", Cause::FileNotRead},
};

// Cases where xmllint's verdict differs from the suite's type.
const std::map<std::string, const char*> xmllintDiffers = {
    {"hst-lhs-007",
     "libxml2 reads a UTF-8 byte-order mark and ignores the contradicting iso-8859-1 declaration"},
    {"hst-lhs-008", "libxml2 reads a UTF-16 byte-order mark and ignores the contradicting utf-8 declaration"},
    {"rmt-e2e-18", "xmllint reads no external parameter entity, so the one it declares is undeclared to it"},
};

// The groups of cases whose documents carry internal subsets of every kind of declaration; each must
// be judged whole. Empty when a case belongs to none.
std::string InternalSubsetGroup(const SuiteCase& c)
{
    static const std::regex ibm("ibm-(valid|invalid|not-wf)-[Pp]([0-9]+)[a-z]?-.*");
    std::smatch match;
    if (std::regex_match(c.id, match, ibm))
    {
        const int production = std::stoi(match[2]);
        if (production == 28 || production == 29)
            return "ibm P28-P29";
        if (production >= 45 && production <= 76)
            return "ibm P45-P76";
        return {};
    }
    return c.path.find("/xmlconf/sun/") != std::string::npos ? "sun" : std::string();
}

TEST(QoXMLScanner_documentConformance, XmlconfAgainstTheTypesAndXmllint)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not at " << root;
    if (access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";

    const std::vector<SuiteCase> cases = LoadSuite(root);
    ASSERT_GT(cases.size(), 2000u);
    std::map<std::string, Cause> listed;
    for (const ListedCase& l : listedCases)
        EXPECT_TRUE(listed.emplace(l.id, l.cause).second) << l.id << " is listed twice";

    std::map<std::string, int> counts;
    std::map<std::string, int> groups;
    struct Judged
    {
        const SuiteCase* suiteCase;
        Verdict ours;
        std::string detail;
        QoXMLDataEntityResult expansion;
    };
    std::vector<Judged> judged;
    std::vector<std::pair<std::string, bool>> peerFiles;
    for (const SuiteCase& c : cases)
    {
        if (!IsXML10(c))
        {
            ++counts["not XML 1.0, not judged"];
            continue;
        }
        if (c.type == "error")
        {
            ++counts["optional errors (type error), not judged"];
            continue;
        }
        std::string detail;
        QoXMLDataEntityResult expansion;
        const Verdict ours = ScanDocument(c.path, FourthEditionOnly(c), detail, expansion);
        judged.push_back({&c, ours, detail, expansion});
        peerFiles.emplace_back(c.path, FourthEditionOnly(c));
    }
    const std::vector<bool> peers = XmllintAccepts(peerFiles);

    std::set<std::string> listedSeen;
    int agreeWithXmllint = 0;
    for (size_t i = 0; i < judged.size(); ++i)
    {
        const SuiteCase& c = *judged[i].suiteCase;
        const Verdict ours = judged[i].ours;
        const std::string& detail = judged[i].detail;
        const bool peer = peers[i];
        const bool accepted = ours == Verdict::Accepted;
        const std::string where = c.id + " (" + c.type + ", " + c.path + "): ";
        ++counts[std::string("judged: ") + (accepted ? "accepted" : "rejected")];
        agreeWithXmllint += peer == accepted ? 1 : 0;
        const std::string group = InternalSubsetGroup(c);
        if (!group.empty())
            ++groups[group + ", " + c.type];

        const auto entry = listed.find(c.id);
        if (entry != listed.end())
        {
            listedSeen.insert(c.id);
            const CauseText& cause = causes.at(entry->second);
            ++counts[std::string("not-wf, listed: ") + cause.text];
            EXPECT_EQ(c.type, "not-wf") << where << "listed, but not a not-wf case";
            EXPECT_EQ(ours, Verdict::Accepted) << where << "listed as accepted (" << cause.text << "), but "
                                               << VerdictName(ours) << ": " << detail;
            EXPECT_EQ(peer, !cause.xmllintRejects)
                << where << "listed as '" << cause.text << "', xmllint " << (peer ? "accepts" : "rejects");
            if (entry->second == Cause::EntityRecursion)
            {
                EXPECT_EQ(judged[i].expansion, QoXMLDataEntityResult::Recursive)
                    << where << "the expansion does not find the entity that refers to itself";
            }
            continue;
        }
        const bool expected = c.type != "not-wf";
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
    // A listed case that the suite no longer holds, or that is no longer judged, leaves the list.
    for (const ListedCase& l : listedCases)
        EXPECT_EQ(listedSeen.count(l.id), 1u) << l.id << " is listed but was not judged";
    // The DTD cases are judged whole, none of them left aside.
    for (const char* group : {"ibm P28-P29", "ibm P45-P76", "sun"})
        for (const char* type : {"valid", "invalid", "not-wf"})
            EXPECT_GT(groups[std::string(group) + ", " + type], 0) << group << " has no " << type << " case";

    std::ostringstream summary;
    summary << "  " << judged.size() << " judged, " << agreeWithXmllint
            << " of them as xmllint judges them\n";
    for (const auto& [what, count] : counts)
        summary << "  " << count << " " << what << "\n";
    summary << "  cases with internal subsets:";
    for (const auto& [what, count] : groups)
        summary << " " << what << " " << count << ";";
    std::cout << "xmlconf:\n" << summary.str() << "\n";
    RecordProperty("judged", static_cast<int>(judged.size()));
    RecordProperty("listed", static_cast<int>(listedSeen.size()));
}
} // namespace
