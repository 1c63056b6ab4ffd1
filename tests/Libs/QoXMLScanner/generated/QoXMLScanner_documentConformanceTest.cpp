#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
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
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCollections.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_documentconformancetest
{
// The W3C XML conformance suite through the whole road of a document: the file decoded by the input
// layer, the document production with the data-tree builder through the driver. Every case of XML
// 1.0 is judged by its type (not-wf rejected, valid and invalid accepted) and compared with libxml2
// reading the same file with its external DTD loaded (as "xmllint --noout --loaddtd" does). The
// external files a document names are scanned as well: its external DTD and the parameter entities
// referenced between declarations by the external-subset production, its external parsed entities by
// the external-entity production; a fault in one of them rejects the case. Not-wf cases whose
// constraint another part of the system checks are listed below by cause; the test holds the list to
// what really happens.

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

struct DeleteDocument
{
    void operator()(QoXMLDataBaseStruct* document) const { document->DeleteSelf(); }
};
using OwnedDocument = std::unique_ptr<QoXMLDataBaseStruct, DeleteDocument>;

// One file through the decoder and the driver into a document of the kind (1 document, 0 external
// DTD, 2 external parsed entity), in a store of its own.
Verdict ScanFile(const std::string& path, int32_t kind, bool fourthEdition, std::string& detail,
                 OwnedDocument& document, QoRefHandle<QoXMLDataStore>& store)
{
    StrictHandler handler;
    const QoString location = QoString::FromUTF8(path);
    try
    {
        QoIORecoder decoder;
        CreateIODecoder(decoder, QoResourceIdentifier(location.c_str()), &handler, QoIODecoderOptions());
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, location.c_str(), &handler, QoIOAccessOptions());
        store = new QoXMLDataStore();
        QoXMLScannerDriver driver(false);
        document.reset(driver.ParseEntityDocument(text, kind, fourthEdition, store.GetPointer(), false));
        if (handler.reports > 0)
        {
            document.reset();
            detail =
                "the input layer reported " + std::to_string(handler.reports) + " problem(s) of the text";
            return Verdict::RejectedByDecoder;
        }
        if (document != nullptr)
            return Verdict::Accepted;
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

// The last quoted text of a node's text: the system literal of an external identifier.
std::string LastLiteral(const std::string& text)
{
    const size_t close = text.find_last_of("\"'");
    if (close == std::string::npos || close == 0)
        return {};
    const size_t open = text.find_last_of(text[close], close - 1);
    return open == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

std::string TextOf(const QoXMLData* node)
{
    return QoString(node->GetText() ? node->GetText() : u"").ToUTF8String();
}

// The system literal of an external entity's definition; empty for an internal entity (its text
// starts with the quote) and an unparsed one.
std::string SystemLiteralOf(const QoXMLData* entity)
{
    const std::string text = TextOf(entity);
    if (text.empty() || text[0] == '"' || text[0] == '\'' || text.find("NDATA") != std::string::npos)
        return {};
    return LastLiteral(text);
}

// An external file named by a document or a DTD, with the kind it is read as.
struct ExternalFile
{
    std::string path;
    int32_t kind; // 0 external DTD or parameter entity between declarations, 2 external parsed entity
};

// The external files that the declarations under node name (a DOCTYPE or a DTD document): parameter
// entities referenced between declarations (kept there as their text) and the general external parsed
// entities that the document's text references, relative to folder.
void CollectDeclaredFiles(const QoXMLData* node, const fs::path& folder, const std::string& documentText,
                          std::vector<ExternalFile>& out)
{
    std::map<std::string, std::string> parameterEntities;
    std::set<std::string> referenced;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        const std::string name = QoString(child->GetName() ? child->GetName() : u"").ToUTF8String();
        if (child->GetKind() == QoXMLDataKind::DefEntity)
        {
            const std::string system = SystemLiteralOf(child);
            if (system.empty())
                continue;
            if (name.rfind("%", 0) == 0)
                parameterEntities.emplace(name.substr(name.find_first_not_of("% \t\r\n")), system);
            else if (documentText.find("&" + name + ";") != std::string::npos)
                out.push_back({(folder / system).lexically_normal().string(), 2});
        }
        else if (child->GetKind() == QoXMLDataKind::Text && child->GetText() != nullptr &&
                 child->GetText()[0] == u'%')
        {
            const std::string text = QoString(child->GetText()).ToUTF8String();
            referenced.insert(text.substr(1, text.size() - 2));
        }
    }
    for (const auto& [name, system] : parameterEntities)
        if (referenced.count(name) != 0)
            out.push_back({(folder / system).lexically_normal().string(), 0});
}

// One document and the external files it names, each read as its kind; the first rejection decides.
// An accepted document's entities are expanded as the editor expands them; expansion tells what that
// found. externalRead counts the external files read.
Verdict ScanDocument(const std::string& path, bool fourthEdition, std::string& detail,
                     QoXMLDataEntityResult& expansion, int& externalRead)
{
    expansion = QoXMLDataEntityResult::Done;
    externalRead = 0;
    OwnedDocument document;
    QoRefHandle<QoXMLDataStore> store;
    const Verdict verdict = ScanFile(path, 1, fourthEdition, detail, document, store);
    if (verdict != Verdict::Accepted)
        return verdict;
    expansion = QoXMLDataExpandEntities(document.get(), QoXMLDataEntityLimits(), nullptr);

    std::vector<ExternalFile> files;
    const fs::path folder = fs::path(path).parent_path();
    std::ifstream raw(path, std::ios::binary);
    const std::string documentText((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* doctype = pos->node;
        if (doctype->GetKind() != QoXMLDataKind::Doctype)
            continue;
        for (QoXMLDataChildPos d = doctype->BeginChildren(); !doctype->IsEnd(d); d = d->next)
            if (d->node->GetKind() == QoXMLDataKind::ExternalID)
            {
                const std::string system = LastLiteral(TextOf(d->node));
                if (!system.empty())
                    files.push_back({(folder / system).lexically_normal().string(), 0});
            }
        CollectDeclaredFiles(doctype, folder, documentText, files);
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const ExternalFile file = files[i];
        if (!seen.insert(file.path).second || !fs::exists(file.path))
            continue;
        OwnedDocument external;
        QoRefHandle<QoXMLDataStore> externalStore;
        std::string why;
        const Verdict read = ScanFile(file.path, file.kind, fourthEdition, why, external, externalStore);
        ++externalRead;
        if (read != Verdict::Accepted)
        {
            detail = fs::path(file.path).filename().string() + ": " + why;
            return read;
        }
        if (file.kind == 0)
            CollectDeclaredFiles(external.get(), fs::path(file.path).parent_path(), documentText, files);
    }
    return Verdict::Accepted;
}

// libxml2's verdict on a file, read as "xmllint --noout --loaddtd" reads it (its external DTD and the
// parameter entities in it loaded, nothing from the network); cases of the first four editions by the
// rules before the fifth edition.
void DropLibxml2Report(void*, const char*, ...) {}

bool PeerAccepts(const std::string& path, bool fourthEdition)
{
    const int options = XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                        (fourthEdition ? XML_PARSE_OLD10 : 0);
    // Only the verdict counts; what libxml2 would print about it is not wanted.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    xmlSetGenericErrorFunc(nullptr, DropLibxml2Report);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, options);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeDoc(doc);
    return doc != nullptr;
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
    ExternalEntityRecursion,
    ExternalEntityVersion,
};

struct CauseText
{
    const char* text;
    // libxml2 checks the rule as well.
    bool peerRejects;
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
    {Cause::ExternalEntityRecursion,
     {"an external parsed entity that refers to itself: found by the validator, which reads the entity's "
      "text "
      "(libxml2 loads no external parsed entity without entity substitution)",
      false}},
    {Cause::ExternalEntityVersion,
     {"an external parsed entity whose text declaration names a later XML version than its document: checked "
      "by the validator (libxml2 loads no external parsed entity without entity substitution)",
      false}},
    {Cause::RelaxedNameTables,
     {"a first name character outside the fifth edition's NameStartChar: the relaxed name tables allow it",
      true}},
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
    {"ibm-not-wf-P41-ibm41n12.xml", Cause::ExternalOrUnparsedReference},
    {"ibm-not-wf-P68-ibm68n08.xml", Cause::ExternalOrUnparsedReference},
    {"rmt-e3e-12", Cause::ExternalOrUnparsedReference},

    {"not-wf-sa-160", Cause::PEInEntityValue},
    {"not-wf-sa-162", Cause::PEInEntityValue},
    {"ibm-not-wf-P29-ibm29n04.xml", Cause::PEInEntityValue},
    {"ibm-not-wf-P69-ibm69n06.xml", Cause::PEInEntityValue},
    {"ibm-not-wf-P69-ibm69n07.xml", Cause::PEInEntityValue},

    {"not-wf-not-sa-002", Cause::ParameterEntityText},
    // A section whose keyword is a reference is kept whole as ignored text; what its value means (here
    // no keyword at all) is the validator's to find.
    {"cond01", Cause::ParameterEntityText},
    {"cond02", Cause::ParameterEntityText},

    {"not-wf-ext-sa-001", Cause::ExternalEntityRecursion},
    {"rmt-e2e-38", Cause::ExternalEntityVersion},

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
};

// Invalid cases whose external DTD does not scan on its own: a parameter entity's replacement text
// closes the declaration that references it, or opens the section whose keyword it stands for. The
// scanner reads no replacement text; a declaration broken after a reference is closed only at a '>'
// of the file itself, and a keyword reference must be followed by the section's '['. libxml2 refuses
// them as well.
const std::set<std::string> completedByReplacement = {"invalid--005", "invalid--006", "invalid-not-sa-022",
                                                      "rmt-e2e-14"};

// Cases where libxml2's verdict differs from the suite's type.
const std::map<std::string, const char*> peerDiffers = {
    {"hst-lhs-007",
     "libxml2 reads a UTF-8 byte-order mark and ignores the contradicting iso-8859-1 declaration"},
    {"hst-lhs-008", "libxml2 reads a UTF-16 byte-order mark and ignores the contradicting utf-8 declaration"},
    {"encoding07", "libxml2 takes a text declaration without an encoding declaration in an external DTD"},
    {"not-wf-ext-sa-002", "libxml2 loads no external parsed entity without entity substitution"},
    {"not-wf-ext-sa-003", "libxml2 loads no external parsed entity without entity substitution"},
    {"ibm-not-wf-P77-ibm77n01.xml", "libxml2 loads no external parsed entity without entity substitution"},
    {"ibm-not-wf-P77-ibm77n02.xml", "libxml2 loads no external parsed entity without entity substitution"},
    {"ibm-not-wf-P78-ibm78n01.xml", "libxml2 loads no external parsed entity without entity substitution"},
    {"ibm-not-wf-P78-ibm78n02.xml", "libxml2 loads no external parsed entity without entity substitution"},
    {"invalid--002",
     "libxml2 refuses a group split over parameter entities (a validity constraint) as fatal"},
    {"ibm-invalid-P49-ibm49i01.xml",
     "libxml2 refuses a group split over parameter entities (a validity constraint) as fatal"},
    {"ibm-invalid-P50-ibm50i01.xml",
     "libxml2 refuses a group split over parameter entities (a validity constraint) as fatal"},
    {"ibm-invalid-P51-ibm51i01.xml",
     "libxml2 refuses a group split over parameter entities (a validity constraint) as fatal"},
    {"valid-not-sa-031", "libxml2 does not read the parameter entity inside an entity value of the external "
                         "subset when it does not validate, and then fails the entity"},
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

// The groups of cases whose faults or declarations lie in external files: conditional sections and
// the external parsed entities and external subsets of xmltest. Empty when a case belongs to none.
std::string ExternalFileGroup(const SuiteCase& c)
{
    static const std::regex ibm("ibm-(valid|invalid|not-wf)-[Pp]([0-9]+)[a-z]?-.*");
    std::smatch match;
    if (std::regex_match(c.id, match, ibm))
    {
        const int production = std::stoi(match[2]);
        return production >= 61 && production <= 65 ? "ibm P61-P65" : std::string();
    }
    if (c.path.find("/xmltest/") == std::string::npos)
        return {};
    if (c.path.find("/ext-sa/") != std::string::npos)
        return "xmltest ext-sa";
    return c.path.find("/not-sa/") != std::string::npos ? "xmltest not-sa" : std::string();
}

// The top folder of the suite that holds a case (xmltest, sun, oasis, ibm, japanese, eduni).
std::string SuiteFolder(const fs::path& root, const SuiteCase& c)
{
    const fs::path relative = fs::path(c.path).lexically_relative(root);
    return relative.empty() ? std::string() : relative.begin()->string();
}

const char* const suiteFolders[] = {"eduni", "ibm", "japanese", "oasis", "sun", "xmltest"};

std::vector<SuiteCase> LoadSuiteOrSkip(fs::path& root)
{
    root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        return {};
    return LoadSuite(root);
}

// The list of causes names each case once, every listed case is one the suite judges, and every folder
// of the suite is judged by one of the tests below.
TEST(QoXMLScanner_documentConformance, TheListsHoldJudgedCasesOfKnownFolders)
{
    fs::path root;
    const std::vector<SuiteCase> cases = LoadSuiteOrSkip(root);
    if (cases.empty())
        GTEST_SKIP() << "the W3C XML conformance suite is not at " << root;
    ASSERT_GT(cases.size(), 2000u);
    std::map<std::string, Cause> listed;
    for (const ListedCase& l : listedCases)
        EXPECT_TRUE(listed.emplace(l.id, l.cause).second) << l.id << " is listed twice";
    std::set<std::string> judged;
    const std::set<std::string> known(std::begin(suiteFolders), std::end(suiteFolders));
    for (const SuiteCase& c : cases)
    {
        EXPECT_EQ(known.count(SuiteFolder(root, c)), 1u)
            << c.id << " lies in a folder no test judges: " << c.path;
        if (IsXML10(c) && c.type != "error")
            judged.insert(c.id);
    }
    for (const ListedCase& l : listedCases)
        EXPECT_EQ(judged.count(l.id), 1u) << l.id << " is listed but is not a judged case of the suite";
}

// Each folder of the suite through the whole road, judged by its types and beside libxml2; a test of
// its own per folder, so that the folders run side by side.
class QoXMLScanner_documentConformanceFolder : public ::testing::TestWithParam<const char*>
{
};

TEST_P(QoXMLScanner_documentConformanceFolder, AgainstTheTypesAndLibxml2)
{
    const std::string folder = GetParam();
    fs::path root;
    std::vector<SuiteCase> cases = LoadSuiteOrSkip(root);
    if (cases.empty())
        GTEST_SKIP() << "the W3C XML conformance suite is not at " << root;
    std::erase_if(cases, [&](const SuiteCase& c) { return SuiteFolder(root, c) != folder; });
    ASSERT_FALSE(cases.empty()) << "no case in " << folder;
    std::map<std::string, Cause> listed;
    for (const ListedCase& l : listedCases)
        listed.emplace(l.id, l.cause);

    std::map<std::string, int> counts;
    std::map<std::string, int> groups;
    std::map<std::string, int> externalFiles;
    struct Judged
    {
        const SuiteCase* suiteCase;
        Verdict ours;
        std::string detail;
        QoXMLDataEntityResult expansion;
        int externalRead;
    };
    std::vector<Judged> judged;
    std::vector<bool> peers;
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
        int externalRead = 0;
        const Verdict ours = ScanDocument(c.path, FourthEditionOnly(c), detail, expansion, externalRead);
        judged.push_back({&c, ours, detail, expansion, externalRead});
        peers.push_back(PeerAccepts(c.path, FourthEditionOnly(c)));
    }

    std::set<std::string> listedSeen;
    int agreeWithPeer = 0;
    for (size_t i = 0; i < judged.size(); ++i)
    {
        const SuiteCase& c = *judged[i].suiteCase;
        const Verdict ours = judged[i].ours;
        const std::string& detail = judged[i].detail;
        const bool peer = peers[i];
        const bool accepted = ours == Verdict::Accepted;
        const std::string where = c.id + " (" + c.type + ", " + c.path + "): ";
        ++counts[std::string("judged: ") + (accepted ? "accepted" : "rejected")];
        agreeWithPeer += peer == accepted ? 1 : 0;
        const std::string group = InternalSubsetGroup(c);
        if (!group.empty())
            ++groups[group + ", " + c.type];
        const std::string externalGroup = ExternalFileGroup(c);
        if (!externalGroup.empty())
        {
            ++groups[externalGroup + ", " + c.type];
            externalFiles[externalGroup] += judged[i].externalRead;
        }

        const auto entry = listed.find(c.id);
        if (entry != listed.end())
        {
            listedSeen.insert(c.id);
            const CauseText& cause = causes.at(entry->second);
            ++counts[std::string("not-wf, listed: ") + cause.text];
            EXPECT_EQ(c.type, "not-wf") << where << "listed, but not a not-wf case";
            EXPECT_EQ(ours, Verdict::Accepted) << where << "listed as accepted (" << cause.text << "), but "
                                               << VerdictName(ours) << ": " << detail;
            EXPECT_EQ(peer, !cause.peerRejects)
                << where << "listed as '" << cause.text << "', libxml2 " << (peer ? "accepts" : "rejects");
            if (entry->second == Cause::EntityRecursion)
            {
                EXPECT_EQ(judged[i].expansion, QoXMLDataEntityResult::Recursive)
                    << where << "the expansion does not find the entity that refers to itself";
            }
            continue;
        }
        if (completedByReplacement.count(c.id) != 0)
        {
            EXPECT_EQ(ours, Verdict::RejectedByScanner)
                << where << "listed as a DTD completed by a replacement "
                << "text, but " << VerdictName(ours) << ": " << detail;
            EXPECT_FALSE(peer) << where << "libxml2 accepts it now";
            ++counts["invalid, its external DTD completed by a replacement text: rejected with libxml2"];
            continue;
        }
        const bool expected = c.type != "not-wf";
        EXPECT_EQ(accepted, expected) << where << VerdictName(ours) << ": " << detail;
        ++counts[c.type + (accepted == expected ? ", as its type says" : ", NOT as its type says") +
                 (ours == Verdict::RejectedByDecoder ? " (by the input layer)" : "")];
        const auto differs = peerDiffers.find(c.id);
        if (differs != peerDiffers.end())
        {
            EXPECT_NE(peer, expected) << where << "listed as a difference of libxml2, but libxml2 agrees now";
            ++counts[std::string("libxml2 differs from the type: ") + differs->second];
        }
        else
        {
            EXPECT_EQ(peer, accepted) << where << "libxml2 " << (peer ? "accepts" : "rejects") << ", we "
                                      << VerdictName(ours) << ": " << detail;
        }
    }
    // A listed case of this folder that is no longer judged leaves the list.
    std::set<std::string> folderIds;
    for (const SuiteCase& c : cases)
        folderIds.insert(c.id);
    for (const ListedCase& l : listedCases)
    {
        if (folderIds.count(l.id) != 0)
        {
            EXPECT_EQ(listedSeen.count(l.id), 1u) << l.id << " is listed but was not judged";
        }
    }
    // The DTD cases are judged whole, none of them left aside.
    const std::map<std::string, std::string> groupFolder = {
        {"ibm P28-P29", "ibm"}, {"ibm P45-P76", "ibm"}, {"sun", "sun"}};
    for (const auto& [group, where] : groupFolder)
    {
        if (where != folder)
            continue;
        for (const char* type : {"valid", "invalid", "not-wf"})
        {
            EXPECT_GT(groups[group + ", " + type], 0) << group << " has no " << type << " case";
        }
    }
    // So are the cases of external files, each group reading its files.
    const std::map<std::string, std::string> externalFolder = {
        {"ibm P61-P65", "ibm"}, {"xmltest ext-sa", "xmltest"}, {"xmltest not-sa", "xmltest"}};
    for (const auto& [group, where] : externalFolder)
    {
        if (where != folder)
            continue;
        for (const char* type : {"valid", "not-wf"})
            EXPECT_GT(groups[group + ", " + type], 0) << group << " has no " << type << " case";
        EXPECT_GT(externalFiles[group], 0) << group << " read no external file";
    }

    std::ostringstream summary;
    summary << "  " << judged.size() << " judged, " << agreeWithPeer << " of them as libxml2 judges them\n";
    for (const auto& [what, count] : counts)
        summary << "  " << count << " " << what << "\n";
    summary << "  cases with internal subsets or external files:";
    for (const auto& [what, count] : groups)
        summary << " " << what << " " << count << ";";
    summary << "\n  external files read:";
    for (const auto& [what, count] : externalFiles)
        summary << " " << what << " " << count << ";";
    std::cout << "xmlconf/" << folder << ":\n" << summary.str() << "\n";
    RecordProperty("judged", static_cast<int>(judged.size()));
    RecordProperty("listed", static_cast<int>(listedSeen.size()));
}

INSTANTIATE_TEST_SUITE_P(eduni, QoXMLScanner_documentConformanceFolder, ::testing::Values("eduni"));
INSTANTIATE_TEST_SUITE_P(ibm, QoXMLScanner_documentConformanceFolder, ::testing::Values("ibm"));
INSTANTIATE_TEST_SUITE_P(japanese, QoXMLScanner_documentConformanceFolder, ::testing::Values("japanese"));
INSTANTIATE_TEST_SUITE_P(oasis, QoXMLScanner_documentConformanceFolder, ::testing::Values("oasis"));
INSTANTIATE_TEST_SUITE_P(sun, QoXMLScanner_documentConformanceFolder, ::testing::Values("sun"));
INSTANTIATE_TEST_SUITE_P(xmltest, QoXMLScanner_documentConformanceFolder, ::testing::Values("xmltest"));
} // namespace

} // namespace qoxmlscanner_documentconformancetest
