#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TestPaths.h"

// Every file of the W3C XML conformance suite loaded through the facade and the file store: documents
// as kind 1, DTD files as kind 0, entity files as kind 2, and each again as kind 5 (any). Documents
// are judged beside libxml2 reading the same file without its external DTD (as "xmllint --noout"
// does); a file the scanner rejects is reported as a well-formedness violation.

namespace
{
namespace fs = std::filesystem;

struct ConformanceTally
{
    size_t files = 0;
    size_t loaded = 0;
    size_t wellFormednessTexts = 0;
    size_t otherTexts = 0;
    size_t documents = 0;
    std::vector<std::string> disagreements; // documents where the verdicts of the two parsers differ
    std::vector<std::string> rejectedHere;  // those of them that only libxml2 accepts
};

// Documents that libxml2 reads and the scanner rightly refuses: a UTF-8 byte-order mark before a
// declaration of another encoding.
const char* const kRejectedOnlyHere[] = {"eduni/misc/007.xml"};

int32_t KindOfFile(const fs::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".xml")
        return QoXMLValidator::KindXMLDocument;
    if (extension == ".dtd")
        return QoXMLValidator::KindDTD;
    if (extension == ".ent")
        return QoXMLValidator::KindEntity;
    return -1;
}

void IgnoreLibxmlMessages(void*, xmlErrorPtr) {}

bool LibxmlAccepts(const std::string& file)
{
    xmlSetStructuredErrorFunc(nullptr, IgnoreLibxmlMessages);
    xmlDocPtr doc =
        xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return false;
    xmlFreeDoc(doc);
    return true;
}

std::u16string Text(const QoSymbol& symbol)
{
    return symbol.c_str() ? std::u16string(symbol.c_str()) : std::u16string();
}

// Loads one file with its own kind and with kind 5, each through a store of its own (the store keeps
// the first tree it parsed for a location, whatever kind is asked later).
void LoadOneFile(const fs::path& file, int32_t kind, ConformanceTally& tally)
{
    const QoString location = QoString::FromUTF8(file.string());
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), kind, error, false, nullptr);
    ++tally.files;
    if (node != nullptr)
    {
        ++tally.loaded;
        EXPECT_TRUE(error.IsNull()) << file;
        // Loading the location again gives the tree the store keeps.
        QoSymbol again;
        EXPECT_EQ(facade.LoadDocument(nullptr, location.c_str(), kind, again, false, nullptr), node) << file;
    }
    else
    {
        EXPECT_FALSE(error.IsNull()) << file << ": a failed load must say why";
        if (Text(error).rfind(u"Well-formedness violation: ", 0) == 0)
        {
            ++tally.wellFormednessTexts;
            EXPECT_GT(Text(error).size(), 27u) << file;
        }
        else
            ++tally.otherTexts;
    }

    QoXMLFileStorage anyStorage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator anyFacade(&anyStorage, 52);
    QoSymbol anyError;
    QoXMLData* any =
        anyFacade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindAny, anyError, false, nullptr);
    // Whatever loads as its own kind loads as any kind.
    if (node != nullptr)
    {
        EXPECT_NE(any, nullptr) << file << ": " << QoString(Text(anyError).c_str()).ToUTF8String();
    }
    if (any == nullptr)
    {
        EXPECT_FALSE(anyError.IsNull()) << file;
    }

    if (kind == QoXMLValidator::KindXMLDocument)
    {
        ++tally.documents;
        if ((node != nullptr) != LibxmlAccepts(file.string()))
        {
            tally.disagreements.push_back(file.string() + (node ? " (accepted here)" : " (rejected here)"));
            if (node == nullptr)
                tally.rejectedHere.push_back(file.string());
        }
    }
}

void LoadFolder(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf" / folder;
    if (!fs::is_directory(root))
        GTEST_SKIP() << "the W3C XML conformance suite is not at " << root;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && KindOfFile(entry.path()) >= 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ConformanceTally tally;
    for (const fs::path& file : files)
        LoadOneFile(file, KindOfFile(file), tally);
    std::cout << "[ xmlconf  ] " << folder << ": " << tally.files << " files, " << tally.loaded << " loaded, "
              << tally.wellFormednessTexts << " well-formedness violations, " << tally.otherTexts
              << " other failures; " << tally.documents << " documents, " << tally.disagreements.size()
              << " verdicts differ from libxml2\n";
    for (const std::string& line : tally.disagreements)
        std::cout << "    " << line << "\n";
    EXPECT_GT(tally.loaded, 0u);
    // The scanner leaves some constraints to the validator, so it accepts more than libxml2; what it
    // refuses beyond libxml2 is known.
    for (const std::string& file : tally.rejectedHere)
    {
        const bool known = std::any_of(std::begin(kRejectedOnlyHere), std::end(kRejectedOnlyHere),
                                       [&](const char* tail) { return file.ends_with(tail); });
        EXPECT_TRUE(known) << file << " is refused here and read by libxml2";
    }
}
} // namespace

// One suite per collection keeps each run short.
TEST(XmlconfLoadXmltest, EveryFile)
{
    LoadFolder("xmltest");
}
TEST(XmlconfLoadSun, EveryFile)
{
    LoadFolder("sun");
}
TEST(XmlconfLoadOasis, EveryFile)
{
    LoadFolder("oasis");
}
TEST(XmlconfLoadIbm, EveryFile)
{
    LoadFolder("ibm");
}
TEST(XmlconfLoadEduni, EveryFile)
{
    LoadFolder("eduni");
}
TEST(XmlconfLoadJapanese, EveryFile)
{
    LoadFolder("japanese");
}
