#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLCatalog.h"
#include "tests/io/store/StoreTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlcatalogsystemtest
{
// The system's catalogs beside xmlcatalog: every public and system identifier that the catalogs of
// docbook-xml and w3c-sgml-lib list must lead, through /etc/xml/catalog, to the file that xmlcatalog
// finds for it; and the DOCTYPEs of DocBook's examples must lead the store to the local DTDs.

using namespace storetest;

namespace
{
namespace fs = std::filesystem;

const char* const systemCatalog = "/etc/xml/catalog";

// The identifiers of the public and system entries of the catalog files, read by the store.
std::vector<std::string> ListedIdentifiers(QoXMLFileStorage& store, const std::vector<fs::path>& catalogs)
{
    std::set<std::string> ids;
    for (const fs::path& file : catalogs)
    {
        QoXMLFileError error;
        QoXMLData* doc = store.LoadDocument(storetest::U16(file.string()).c_str(), 1, error, nullptr, nullptr,
                                            nullptr, nullptr, false);
        const QoXMLData* root = doc ? doc->GetFirstChildElement() : nullptr;
        if (root == nullptr)
            continue;
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
            for (const char16_t* attribute : {u"publicId", u"systemId"})
                if (const char16_t* value =
                        pos->node->IsElement() ? pos->node->GetAttributeValue(attribute, nullptr) : nullptr)
                    ids.insert(QoString(value).ToUTF8String());
    }
    return {ids.begin(), ids.end()};
}

// The public and system literals of a document's DOCTYPE as the scanner read them.
std::pair<std::string, std::string> DoctypeIdentifiers(QoXMLData* document)
{
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Doctype)
            continue;
        for (QoXMLDataChildPos d = pos->node->BeginChildren(); !pos->node->IsEnd(d); d = d->next)
        {
            if (d->node->GetKind() != QoXMLDataKind::ExternalID)
                continue;
            // The literals as written: one for SYSTEM, two for PUBLIC.
            std::vector<std::string> literals;
            const std::string text = QoString(d->node->GetText()).ToUTF8String();
            for (size_t open = text.find_first_of("\"'"); open != std::string::npos;)
            {
                const size_t close = text.find(text[open], open + 1);
                literals.push_back(text.substr(open + 1, close - open - 1));
                open = close == std::string::npos ? close : text.find_first_of("\"'", close + 1);
            }
            if (literals.size() == 2)
                return {literals[0], literals[1]};
            if (literals.size() == 1)
                return {std::string(), literals[0]};
        }
    }
    return {};
}

// xmlcatalog's answers for the identifiers, in one run: a file path, or empty for no entry.
std::vector<std::string> XmlcatalogAnswers(const std::vector<std::string>& ids)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("no pipe");
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv = {const_cast<char*>("xmlcatalog"), const_cast<char*>(systemCatalog)};
        for (const std::string& id : ids)
            argv.push_back(const_cast<char*>(id.c_str()));
        argv.push_back(nullptr);
        execv("/usr/bin/xmlcatalog", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    // One line per identifier: the answer or "No entry for PUBLIC"; or "No entry for SYSTEM" and then
    // the URI answer or "No entry for URI".
    std::istringstream lines(text);
    std::vector<std::string> answers;
    std::string line;
    while (answers.size() < ids.size() && std::getline(lines, line))
    {
        if (line.rfind("No entry for SYSTEM", 0) == 0 && std::getline(lines, line) &&
            line.rfind("No entry for URI", 0) == 0)
            line.clear();
        if (line.rfind("No entry for PUBLIC", 0) == 0)
            line.clear();
        if (line.rfind("file://", 0) == 0)
            line.erase(0, 7);
        answers.push_back(line);
    }
    return answers;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    const std::string x((std::istreambuf_iterator<char>(left)), std::istreambuf_iterator<char>());
    const std::string y((std::istreambuf_iterator<char>(right)), std::istreambuf_iterator<char>());
    return left && right && x == y;
}

std::vector<fs::path> PackageCatalogs()
{
    std::vector<fs::path> files;
    for (const char* root : {"/usr/share/xml/docbook/schema/dtd", "/usr/share/xml/w3c-sgml-lib/schema/dtd"})
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            if (entry.path().filename() == "catalog.xml")
                files.push_back(entry.path());
    }
    return files;
}

// Identifiers that a catalog read earlier answers with another package's or version's file, where
// libxml2 follows the delegate whose prefix names the identifier: sgml-data's SVG catalog is read
// before w3c-sgml-lib's, and DocBook 4.2's before 4.5's, which alone is delegated the exchange table.
const std::set<std::string> knownDifferences = {
    "-//W3C//DTD SVG 1.1//EN",
    "-//OASIS//DTD XML Exchange Table Model 19990315//EN",
};

class SystemCatalogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(systemCatalog) || !fs::exists("/usr/bin/xmlcatalog") || PackageCatalogs().empty())
            QO_SKIP_OR_FAIL_UNDER_CI()
                << "docbook-xml, w3c-sgml-lib and xmlcatalog (libxml2-utils) are not installed";
        const char* before = std::getenv("XML_CATALOG_FILES");
        saved = before ? before : "";
        hadVariable = before != nullptr;
        setenv("XML_CATALOG_FILES", systemCatalog, 1);
        // The store attaches the catalog, which reads the built-in catalog and then the system's.
        store = std::make_unique<QoXMLFileStorage>(&catalog, nullptr, nullptr, &handler);
    }
    void TearDown() override
    {
        if (hadVariable)
            setenv("XML_CATALOG_FILES", saved.c_str(), 1);
        else
            unsetenv("XML_CATALOG_FILES");
    }

    std::string saved;
    bool hadVariable = false;
    KeepMarkHandler handler;
    QoXMLCatalog catalog{nullptr, true};
    std::unique_ptr<QoXMLFileStorage> store;
};

TEST_F(SystemCatalogTest, PackageIdentifiersResolveAsXmlcatalogResolvesThem)
{
    const std::vector<std::string> ids = ListedIdentifiers(*store, PackageCatalogs());
    ASSERT_GT(ids.size(), 600u);
    const std::vector<std::string> answers = XmlcatalogAnswers(ids);
    ASSERT_EQ(answers.size(), ids.size());
    int found = 0, sameBytes = 0, onlyOurs = 0, known = 0;
    std::vector<std::string> differences;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const QoString id = storetest::U16(ids[i]);
        QoString ours;
        catalog.Resolve(ours, id.c_str(), id.c_str(), nullptr);
        // No entry leaves the identifier's own location text.
        QoXMLCatalog empty;
        QoString unresolved;
        empty.Resolve(unresolved, id.c_str(), id.c_str(), nullptr);
        const std::string mine = ours == unresolved ? std::string() : ours.ToUTF8String();
        found += mine.empty() ? 0 : 1;
        if (mine == answers[i])
            continue;
        // The system's catalogs delegate by prefix, and libxml2 asks a delegated catalog only for the
        // identifiers its prefix names; read whole, as here, the package catalogs answer the others too,
        // and of two packages or versions that list one identifier the first one read answers.
        if (!mine.empty() && answers[i].empty())
        {
            ++onlyOurs;
            continue;
        }
        if (!mine.empty() && !answers[i].empty() && SameBytes(mine, answers[i]))
        {
            ++sameBytes;
            continue;
        }
        if (knownDifferences.count(ids[i]) != 0)
        {
            ++known;
            continue;
        }
        differences.push_back(ids[i] + ": ours '" + mine + "', xmlcatalog '" + answers[i] + "'");
    }
    std::cout << "[ catalog  ] " << ids.size() << " identifiers of docbook-xml and w3c-sgml-lib, " << found
              << " resolved to files; as xmlcatalog resolves them but " << onlyOurs
              << " that only a catalog read whole answers and " << sameBytes
              << " answered by an identical file of another package or version; " << known
              << " answered by another package or version first; " << differences.size()
              << " other differences\n";
    EXPECT_EQ(known, static_cast<int>(knownDifferences.size()));
    for (const std::string& d : differences)
        ADD_FAILURE() << d;
    EXPECT_GT(found, 600);
}

// The DOCTYPEs of DocBook's examples: public identifiers, OASIS and docbook.org locations, relative
// system identifiers that lead nowhere ("test-bad-si"), local paths. Each leads the store to a local
// DTD, without going to the network, that loads as a DTD document.
TEST_F(SystemCatalogTest, DocBookExampleDoctypesLeadToTheLocalDTDs)
{
    int examples = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/share/doc/docbook-xml/examples", ignored))
    {
        if (entry.path().filename().string().rfind("test-", 0) != 0)
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        QoXMLFileError readError;
        QoXMLData* example = store->LoadDocument(storetest::U16(entry.path().string()).c_str(), 1, readError,
                                                 nullptr, nullptr, nullptr, nullptr, false);
        ASSERT_NE(example, nullptr) << readError.GetMessage().ToUTF8String();
        const auto [publicId, systemId] = DoctypeIdentifiers(example);
        ASSERT_FALSE(systemId.empty());
        ++examples;

        QoString location;
        store->ResolveLocation(location, storetest::U16(systemId).c_str(),
                               publicId.empty() ? nullptr : storetest::U16(publicId).c_str());
        const std::string path = location.ToUTF8String();
        ASSERT_EQ(path.rfind("/usr/share/", 0), 0u) << publicId << " " << systemId << " led to " << path;
        EXPECT_TRUE(fs::exists(path)) << path;
        QoXMLFileError error;
        QoXMLData* dtd =
            store->LoadDocument(location.c_str(), 0, error, nullptr, nullptr, nullptr, nullptr, false);
        ASSERT_NE(dtd, nullptr) << path << ": " << error.GetMessage().ToUTF8String();
        EXPECT_EQ(dtd->GetKind(), QoXMLDataKind::DTDDocument);
    }
    EXPECT_GE(examples, 30);
}
} // namespace

} // namespace qoxmlcatalogsystemtest
