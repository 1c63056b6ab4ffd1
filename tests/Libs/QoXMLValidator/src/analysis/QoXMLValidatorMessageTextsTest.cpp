// The whole text of the report for real documents, one per kind of message (a DocBook content model,
// a required XHTML attribute, a required SVG attribute, an undeclared prefix in XHTML), each beside
// what xmllint names; and the entity records whose lines named nothing or the wrong thing: a loop of
// general entities, an external entity that cannot be read, a stop by the expansion limits, a DTD
// that names itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

namespace
{
namespace fs = std::filesystem;

const char* const MessageTextsDocBookDTD = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";
const char* const MessageTextsXHTMLDTD =
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
const char* const MessageTextsSVGDTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd";

// Validation with the DTD's validity constraints, and with the namespace constraints only.
constexpr uint32_t kMessageTextsValidity = QoXMLValidator::RunValidate | 0x40;
constexpr uint32_t kMessageTextsNamespaces = QoXMLValidator::RunValidate;

} // namespace

struct MessageTexts
{
    std::string main;                  // the report's line
    std::vector<std::string> children; // the lines below it
};

class ValidatorMessageTexts : public ::testing::Test
{
protected:
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Validates the file (its DTDs found through the system's catalogs as well) and renders the lines
    // of its first error.
    MessageTexts Validate(const std::string& path, uint32_t word)
    {
        MessageTexts texts;
        QoXMLCatalog catalog{nullptr, true};
        QoXMLFileStorage storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(path);
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        if (node == nullptr)
        {
            texts.main = "not loaded";
            return texts;
        }
        if (facade.PrepareValidation(node, word))
        {
            texts.main = "valid";
            return texts;
        }
        QoXMLAppOutputMsgLineVector lines;
        CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
        texts.main = RenderMessageLinesAsText(lines).ToUTF8String();
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
            if (line)
                for (const QoXMLAppOutputMsgLineHandle& child : line->GetChildLines())
                    texts.children.push_back(
                        RenderMessageLinesAsText(QoXMLAppOutputMsgLineVector{child}).ToUTF8String());
        return texts;
    }

    TempFolder folder;
};

namespace
{
// What xmllint writes about the file.
std::string MessageTextsXmllint(const std::string& path, bool valid)
{
    const std::string command =
        std::string("/usr/bin/xmllint --noout --nonet ") + (valid ? "--valid " : "") + "'" + path + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, read);
        ::pclose(pipe);
    }
    return out;
}
} // namespace

TEST_F(ValidatorMessageTexts, RealDocumentsNameTheElementsAndAttributesAsXmllintDoes)
{
    struct Case
    {
        const char* name;
        const char* dtd;
        std::string document;
        uint32_t word;
        const char* report;
        const char* xmllint; // what xmllint's first message says of the same nodes
    };
    const Case cases[] = {
        {"docbook.xml", MessageTextsDocBookDTD,
         std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE article SYSTEM \"") + MessageTextsDocBookDTD +
             "\">\n<article><title>T</title><para>x</para><title>late</title></article>\n",
         kMessageTextsValidity,
         "Content model of element 'article' disallows element 'title' at this position.",
         "element article: validity error : Element article content does not follow the DTD"},
        {"xhtml.xml", MessageTextsXHTMLDTD,
         std::string(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"") +
             MessageTextsXHTMLDTD +
             "\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
             "<body><p><img src=\"a.png\"/></p></body></html>\n",
         kMessageTextsValidity, "Required attribute 'alt' is missing in element 'img'.",
         "Element img does not carry attribute alt"},
        {"svg.xml", MessageTextsSVGDTD,
         std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"") +
             MessageTextsSVGDTD +
             "\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10\" height=\"10\">"
             "<use width=\"1\" height=\"1\"/></svg>\n",
         kMessageTextsValidity, "Required attribute 'xlink:href' is missing in element 'use'.",
         "Element use does not carry attribute xlink:href"},
        {"prefix.xml", MessageTextsXHTMLDTD,
         std::string(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"") +
             MessageTextsXHTMLDTD +
             "\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
             "<body><x:p>a</x:p></body></html>\n",
         kMessageTextsNamespaces, "For element <x:p> namespace prefix 'x' is undeclared.",
         "Namespace prefix x on p is not defined"},
    };
    const bool haveXmllint = fs::exists("/usr/bin/xmllint");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.dtd))
            QO_SKIP_OR_FAIL_UNDER_CI()
                << c.dtd << " is missing (Debian packages docbook-xml and w3c-sgml-lib)";
        const std::string path = Write(c.name, c.document);
        const MessageTexts texts = Validate(path, c.word);
        EXPECT_EQ(texts.main, c.report);
        if (haveXmllint)
        {
            const std::string theirs = MessageTextsXmllint(path, c.word == kMessageTextsValidity);
            EXPECT_NE(theirs.find(c.xmllint), std::string::npos) << theirs;
        }
    }
    if (!haveXmllint)
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "xmllint (package libxml2-utils) is missing: the texts were not compared";
}

// Entities: each line names the entity, and in the words of its kind.
TEST_F(ValidatorMessageTexts, EntityRecordsNameTheEntity)
{
    const std::string missing = (fs::path(folder.Path()) / "missing.ent").string();
    struct Case
    {
        const char* name;
        std::string document;
        uint32_t word;
        std::string report;
        std::string below; // the first line below the report: its cause, or (empty here) its own copy
    };
    const Case cases[] = {
        // A loop of general entities was worded as one of parameter entities, naming none.
        {"general-loop.xml",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>\n<r>&a;</r>\n",
         kMessageTextsValidity, "General parsed entity 'a' directly or indirectly references itself.", ""},
        {"parameter-loop.xml",
         "<!DOCTYPE r [<!ENTITY % a \"&#37;b;\"><!ENTITY % b \"&#37;a;\"> %a;]>\n<r/>\n",
         kMessageTextsNamespaces, "Parameter entity 'a' directly or indirectly references itself.", ""},
        // An external entity that cannot be read was named "???".
        {"missing-entity.xml",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY x SYSTEM \"missing.ent\">]>\n<r>&x;</r>\n",
         kMessageTextsValidity,
         "Unable to load external entity 'x' via 'missing.ent'. 'Local file '" + missing +
             "' was not found.'",
         ""},
        // A stop by the expansion limits said that end tags may be missing.
        {"laughs.xml",
         "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>\n"
         "<r>&g;</r>\n",
         kMessageTextsNamespaces, "Validator recursion limit reached.", "Entity substitution failed - '&g;'"},
        // A DTD that is the document itself: the file is named, not its missing public identifier.
        {"self.xml", "<!DOCTYPE r SYSTEM \"self.xml\">\n<r/>\n", kMessageTextsNamespaces,
         "File '" + std::string("file://") + (fs::path(folder.Path()) / "self.xml").string() +
             "' is not an external DTD subset.",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MessageTexts texts = Validate(Write(c.name, c.document), c.word);
        EXPECT_EQ(texts.main, c.report);
        ASSERT_FALSE(texts.children.empty());
        EXPECT_EQ(texts.children.front(), c.below.empty() ? c.report : c.below);
    }
}
