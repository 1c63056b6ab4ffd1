#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/KeptPythonPeer.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ValidatorStartup.h"

// The instance tests of the W3C XML Schema 1.0 sets, each validated as a user's document through the
// facade with its xsi hints (the hints read, their schemas loaded); an instance without hints as a copy
// whose root names its group's schemas. Beside the expected answer stand libxml2's schema
// validator (what xmllint --noout --schema runs, against the group's schema), Xerces-C (SAX2Count
// -v=always -f over the set's list, one process, the same copies) and python3-xmlschema's XMLSchema10
// (one process). Queried and disputed tests and those of XML Schema 1.1 alone are counted apart. Every case where the project and
// the expected answer differ is listed with its cause; an unlisted one fails, and so does a listed one
// that agrees now. Every case of every set is run.
namespace instancesuite
{
namespace fs = std::filesystem;

struct InstanceCase
{
    std::string group;
    std::string name;
    std::vector<std::string> schemas; // the group's schema documents, the first one the main one
    std::string instance;
    bool expectedValid = false;
    bool hinted = false;
};

struct KnownDifference
{
    const char* set;
    const char* name;
    const char* cause;
};

const std::vector<KnownDifference> knownDifferences = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_InstanceSuiteKnown.inc"
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether the instance names schemas through an xsi hint.
bool NamesSchemas(const std::string& path)
{
    const std::string text = ReadFile(path);
    return text.find("http://www.w3.org/2001/XMLSchema-instance") != std::string::npos &&
           (text.find("schemaLocation") != std::string::npos ||
            text.find("noNamespaceSchemaLocation") != std::string::npos);
}

// What a metadata file holds: the judged cases, and how many were set apart.
struct TestSet
{
    std::vector<InstanceCase> cases;
    size_t apart = 0;       // queried or disputed
    size_t withoutSchema = 0; // the group's schema is invalid or missing and the instance names none
};

TestSet ReadTestSet(const std::string& metadata)
{
    using QoSchemaSuite::Attribute;
    using QoSchemaSuite::Named;
    TestSet out;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    const fs::path folder = fs::path(metadata).parent_path();
    auto href = [&folder](xmlNodePtr n)
    {
        xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("href"),
                                  reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
        std::string path = v ? (folder / reinterpret_cast<const char*>(v)).lexically_normal().string() : "";
        xmlFree(v);
        return path;
    };
    // The 1.0 answer, and whether the test is accepted (not queried or disputed).
    auto expected = [](xmlNodePtr test, bool& valid, bool& accepted)
    {
        bool answered = false;
        accepted = true;
        for (xmlNodePtr d = test->children; d; d = d->next)
        {
            if (Named(d, "expected"))
            {
                const std::string version = Attribute(d, "version");
                if (!version.empty() && version != "1.0")
                    continue;
                valid = Attribute(d, "validity") == "valid";
                answered = true;
            }
            else if (Named(d, "current"))
                accepted = Attribute(d, "status") == "accepted";
        }
        return answered;
    };
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!Named(group, "testGroup") || Attribute(group, "version") == "1.1")
            continue;
        std::vector<std::string> schemas;
        bool schemaValid = false;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (Named(test, "schemaTest") && Attribute(test, "version") != "1.1")
            {
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "schemaDocument"))
                        schemas.push_back(href(d));
                bool accepted = true;
                if (!expected(test, schemaValid, accepted))
                    schemaValid = false;
            }
            else if (Named(test, "instanceTest") && Attribute(test, "version") != "1.1")
            {
                InstanceCase c{Attribute(group, "name"), Attribute(test, "name"), schemas, "", false, false};
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "instanceDocument"))
                        c.instance = href(d);
                bool accepted = true;
                if (c.instance.empty() || !expected(test, c.expectedValid, accepted))
                    continue;
                if (!accepted)
                {
                    ++out.apart;
                    continue;
                }
                c.hinted = NamesSchemas(c.instance);
                if (!c.hinted && (!schemaValid || schemas.empty()))
                {
                    ++out.withoutSchema;
                    continue;
                }
                out.cases.push_back(c);
            }
        }
    }
    xmlFreeDoc(doc);
    return out;
}

// libxml2 against the group's main schema document (compiled once per group): 1, 0, or -1 when the
// schema does not compile.
class Libxml2Judge
{
public:
    ~Libxml2Judge() { Drop(); }

    int Validates(const std::string& schemaPath, const std::string& instance)
    {
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        xmlSetGenericErrorFunc(nullptr, QoSchemaSuite::Quiet);
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
        if (schemaPath != path)
        {
            Drop();
            path = schemaPath;
            // libxml2 unfolds occurrence bounds into states: a bound of millions keeps it busy for
            // minutes. Such a schema gets no libxml2 verdict.
            const std::string text = ReadFile(schemaPath);
            for (size_t at = text.find("Occurs="); at != std::string::npos; at = text.find("Occurs=", at + 1))
            {
                size_t digits = 0;
                for (size_t i = at + 8; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
                    ++digits;
                if (digits > 3)
                {
                    unfolded = true;
                    return -1;
                }
            }
            unfolded = false;
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
            xmlSchemaSetParserErrors(parser, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        if (unfolded || !schema)
            return -1;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(context, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
        const bool valid = xmlSchemaValidateFile(context, instance.c_str(), 0) == 0;
        xmlSchemaFreeValidCtxt(context);
        return valid ? 1 : 0;
    }

private:
    void Drop()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
        xmlSchemaFree(schema);
        schema = nullptr;
    }

    std::string path;
    xmlSchemaPtr schema = nullptr;
    bool unfolded = false;
};

// python3-xmlschema's verdicts: against the group's schema, or through the hints where the group has
// none. 1 valid, 0 not, -1 the schema does not load. One process answers every set of the program's
// run, a batch (ended by an empty line) for each, with the schemas of the batch alone: importing the
// module and building its schema for schemas take a third of a second, more than most sets' own
// questions.
std::vector<int> XmlschemaValidates(const std::vector<InstanceCase>& cases)
{
    static KeptPythonPeer peer(R"PY(import warnings
import xmlschema
warnings.simplefilter("ignore")
def answer(lines):
    schemas = {}
    for line in lines:
        s, i = line.split("\t")
        try:
            if s and s not in schemas:
                schemas[s] = xmlschema.XMLSchema10(s, allow="local")
        except Exception:
            print("-1")
            continue
        try:
            if s:
                ok = schemas[s].is_valid(i)
            else:
                ok = xmlschema.is_valid(i, cls=xmlschema.XMLSchema10)
        except Exception:
            ok = False
        print("1" if ok else "0")
)PY");
    std::vector<std::string> lines;
    for (const InstanceCase& c : cases)
        lines.push_back((c.schemas.empty() ? std::string() : c.schemas.front()) + "\t" + c.instance);
    std::vector<int> verdicts;
    try
    {
        for (const std::string& line : peer.Ask(lines))
            verdicts.push_back(line == "1" ? 1 : line == "0" ? 0 : -1);
    }
    catch (const std::exception&)
    {
        // This set's verdicts are wanting; the next set starts another process.
        verdicts.clear();
    }
    verdicts.resize(cases.size(), -1);
    return verdicts;
}

// The instance with its root naming the schemas: the text of the copy, empty when the root start tag
// is not found (the copy is then not made).
std::string WithHints(const std::string& text, const std::vector<std::string>& schemas)
{
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos)
    {
        if (text.compare(at, 4, "<!--") == 0)
        {
            at = text.find("-->", at);
            if (at == std::string::npos)
                return "";
            continue;
        }
        if (text.compare(at, 2, "<?") == 0)
        {
            at = text.find("?>", at);
            if (at == std::string::npos)
                return "";
            continue;
        }
        if (text.compare(at, 2, "<!") == 0)
        {
            // A document type declaration: quoted literals and the internal subset passed over.
            int depth = 0;
            char quote = 0;
            for (++at; at < text.size(); ++at)
            {
                const char c = text[at];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (c == '>' && depth == 0)
                    break;
            }
            continue;
        }
        break;
    }
    if (at == std::string::npos)
        return "";
    size_t nameEnd = at + 1;
    while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])) &&
           text[nameEnd] != '>' && text[nameEnd] != '/')
        ++nameEnd;
    std::string pairs, noNamespace;
    std::set<std::string> namespaces;
    for (const std::string& schema : schemas)
    {
        const std::string ns = QoSchemaPeers::TargetNamespaceOf(schema);
        const std::string location = QoSchemaPeers::Escaped(fs::absolute(schema).string());
        if (ns.empty())
        {
            if (noNamespace.empty())
                noNamespace = location;
        }
        else if (namespaces.insert(ns).second)
            pairs += (pairs.empty() ? "" : " ") + QoSchemaPeers::Escaped(ns) + " " + location;
    }
    std::string hints = " xmlns:qoPeerXsi='http://www.w3.org/2001/XMLSchema-instance'";
    if (!pairs.empty())
        hints += " qoPeerXsi:schemaLocation='" + pairs + "'";
    if (!noNamespace.empty())
        hints += " qoPeerXsi:noNamespaceSchemaLocation='" + noNamespace + "'";
    return text.substr(0, nameEnd) + hints + text.substr(nameEnd);
}

class InstanceSuite : public ::testing::Test, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override { RestartValidatorWithXMLSchemaValidator(); }
    void TearDown() override { RestartValidator(); }

    // The project's verdict on an instance that names its schemas: read as a user's document by a
    // facade of its own over the set's file store (one for the run, as the program has) and validated
    // with its hints.
    bool ValidThroughHints(const std::string& instance, std::string& record)
    {
        QoXMLValidator user(&userStorage, 52);
        const std::u16string location = SchemaU16(instance);
        QoSymbol error;
        QoXMLData* node = user.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        if (node == nullptr)
        {
            record = "not loaded";
            return false;
        }
        if (node->GetStore())
            node->GetStore()->SetInfosetBuilt(false);
        user.Validate(node, false, true, false);
        if (!user.HasError())
            return true;
        const QoXMLValidatorException* e = user.GetCurrentException();
        record = std::to_string(e->kind) + " " + SchemaU8(e->clause) + " at " +
                 (e->node ? SchemaU8(e->node->GetName()) : "");
        return false;
    }

    TempFolder folder;
    QoXMLFileStorage userStorage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
};

TEST_P(InstanceSuite, InstanceTestsAgainstTheExpectedAnswersAndThreePeers)
{
    const std::string set = GetParam();
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + set;
    if (!fs::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    if (access("/usr/bin/SAX2Count", X_OK) != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "SAX2Count (libxerces-c-samples) is not installed";
    }
    const TestSet read = ReadTestSet(metadata);
    std::map<std::string, std::string> known;
    for (const KnownDifference& k : knownDifferences)
    {
        if (set == k.set)
        {
            EXPECT_TRUE(known.emplace(k.name, k.cause).second) << k.name << " is listed twice";
        }
    }
    // A test is named by its name, or by its group and name where the set repeats the name.
    std::map<std::string, size_t> nameCount;
    for (const InstanceCase& c : read.cases)
        ++nameCount[c.name];
    std::vector<InstanceCase> all = read.cases;
    for (InstanceCase& c : all)
        if (nameCount[c.name] > 1)
            c.name = c.group + "/" + c.name;
    const std::vector<InstanceCase>& cases = all;
    if (cases.empty())
    {
        std::cout << set << ": no instance tests (" << read.apart << " queried or disputed)\n";
        return;
    }

    // An instance without hints is given, to us and to Xerces alike, as a copy whose root names the
    // group's schemas; the copy stands in a folder of its own named as the instance's.
    std::vector<std::string> files;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        if (cases[i].hinted)
        {
            files.push_back(cases[i].instance);
            continue;
        }
        const std::string text = WithHints(ReadFile(cases[i].instance), cases[i].schemas);
        const fs::path copy = folder / ("x" + std::to_string(i)) / fs::path(cases[i].instance).filename();
        fs::create_directories(copy.parent_path());
        std::ofstream(copy, std::ios::binary) << text;
        files.push_back(copy.string());
    }

    std::vector<int> project;
    std::set<std::string> differing;
    std::map<std::string, std::string> records;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const InstanceCase& c = cases[i];
        std::string record;
        const bool valid = ValidThroughHints(files[i], record);
        project.push_back(valid ? 1 : 0);
        if (valid != c.expectedValid)
        {
            differing.insert(c.name);
            records[c.name] = record;
            EXPECT_TRUE(known.count(c.name)) << c.name << ": expected " << (c.expectedValid ? "valid" : "invalid")
                                             << ", not listed (" << record << ") " << c.instance;
        }
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(differing.count(name)) << name << " (" << cause << ") now agrees: take it off the list";

    // The peers' columns.
    std::vector<int> libxml2;
    {
        Libxml2Judge judge;
        for (const InstanceCase& c : cases)
            // The particle set's schemas reach large occurrence bounds through their imports: libxml2
            // unfolds them for minutes, so it judges none of them.
            libxml2.push_back(c.schemas.empty() || set == "msMeta/Particles_w3c.xml"
                                  ? -1
                                  : judge.Validates(c.schemas.front(), c.instance));
    }
    const std::vector<int> xerces = QoSchemaPeers::SAX2CountValidates(files, folder / "sax2count-list.txt");
    const std::vector<int> xmlschema = PythonPeer::Available() ? XmlschemaValidates(cases) : std::vector<int>();

    size_t expectedValid = 0, projectRight = 0, libxml2Right = 0, xercesRight = 0, xmlschemaRight = 0,
           hinted = 0, silent = 0, againstXerces = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const int expected = cases[i].expectedValid ? 1 : 0;
        expectedValid += expected;
        hinted += cases[i].hinted;
        projectRight += project[i] == expected;
        libxml2Right += libxml2[i] == expected;
        xercesRight += xerces[i] == expected;
        silent += xerces[i] < 0;
        againstXerces += xerces[i] >= 0 && xerces[i] != project[i];
        if (i < xmlschema.size())
            xmlschemaRight += xmlschema[i] == expected;
    }
    std::map<std::string, size_t> byCause;
    for (const std::string& name : differing)
        ++byCause[known.count(name) ? known[name] : "unlisted"];
    std::cout << set << ": instance tests (all " << read.cases.size() << "; " << read.apart
              << " queried or disputed, " << read.withoutSchema << " without a schema, apart)\n"
              << "  | cases | through hints | expected valid | project | xmllint | Xerces | xmlschema |\n"
              << "  | " << cases.size() << " | " << hinted << " | " << expectedValid << " | " << projectRight
              << " | " << libxml2Right << " | " << xercesRight << " | " << xmlschemaRight << " |\n"
              << "  Xerces without a verdict: " << silent << "; project and Xerces differ: " << againstXerces
              << "\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";
    for (size_t i = 0; i < cases.size(); ++i)
        if (differing.count(cases[i].name))
            std::cout << "  differs: " << cases[i].name << " (" << known[cases[i].name] << "; "
                      << records[cases[i].name] << "), xmllint " << libxml2[i] << ", Xerces " << xerces[i]
                      << ", xmlschema " << (i < xmlschema.size() ? xmlschema[i] : -1) << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    W3C, InstanceSuite,
    ::testing::Values("msMeta/Additional_w3c.xml", "msMeta/Annotations_w3c.xml", "msMeta/Attribute_w3c.xml",
                      "msMeta/AttributeGroup_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/DataTypes_w3c.xml",
                      "msMeta/Element_w3c.xml", "msMeta/Errata10_w3c.xml", "msMeta/Group_w3c.xml",
                      "msMeta/IdentityConstraint_w3c.xml", "msMeta/ModelGroups_w3c.xml",
                      "msMeta/Notations_w3c.xml", "msMeta/Particles_w3c.xml", "msMeta/Regex_w3c.xml",
                      "msMeta/Schema_w3c.xml", "msMeta/SimpleType_w3c.xml", "msMeta/Wildcards_w3c.xml",
                      "sunMeta/AGroupDef.testSet", "sunMeta/AttrDecl.testSet", "sunMeta/AttrUse.testSet",
                      "sunMeta/CType.testSet", "sunMeta/ElemDecl.testSet", "sunMeta/IdConstrDefs.testSet",
                      "sunMeta/MGroup.testSet", "sunMeta/MGroupDef.testSet", "sunMeta/Notation.testSet",
                      "sunMeta/SType.testSet", "sunMeta/Schema.testSet", "sunMeta/Wildcard.testSet",
                      "sunMeta/suntest.testSet", "boeingMeta/BoeingXSDTestSet.testSet"),
    [](const ::testing::TestParamInfo<const char*>& info)
    {
        std::string name = info.param;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The post-validation records beside Xerces-C's PSVI (read by a small peer program over its
// PSVIHandler, one process for the list): every instance of the Boeing groups and a sample of the
// valid instances that name their schemas across the sets, each found valid by the project and by
// Xerces. For every element in document order and every attribute (namespace declarations and the
// xsi attributes apart): the type (namespace and name, or anonymous), the member type and the
// schema normalized value; for every element, the attributes its declaration defaulted with their
// values. Xerces's PSVI has no [nil] property: nil is checked against the xsi:nil the instance holds.
// Every difference must fall under one of the causes below; any other fails, and so does a cause
// that no longer shows.
namespace psvi
{
const char* const xs = "{http://www.w3.org/2001/XMLSchema}";

// The cause of a difference between the project's record and Xerces's (type, member type, value,
// origin), or null when none explains it.
const char* CauseOf(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    const char* const schemaForSchemas =
        "elements of the XML Schema namespace under a lax wildcard: the project assesses them against its "
        "schema for schemas (defaults included), Xerces has no declaration for them";
    if (theirs.size() == 1 && theirs[0] == "(none)" && ours.size() == 4 && ours[3] == "D" &&
        ours[0].rfind(xs, 0) == 0)
        return schemaForSchemas;
    if (ours.size() < 3 || theirs.size() < 3)
    {
        // An attribute a skip wildcard passes over is not assessed: no record; Xerces gives its text.
        if (ours.size() == 1 && ours[0] == "no record" && theirs.size() >= 3 && theirs[0] == "-")
            return "attribute passed over by a wildcard: the project keeps no record, Xerces its text "
                   "without a type";
        return nullptr;
    }
    if (ours[0] == std::string(xs) + "anyType" && theirs[0] == "-")
        return "xs:anyType (a declaration without a type): Xerces's PSVI names no type definition";
    if (theirs[0] == "-" && ours[0].rfind(xs, 0) == 0)
        return schemaForSchemas;
    if (ours[0] != theirs[0] || ours[1] != theirs[1])
        return nullptr;
    if (ours[2] == "(complex content)")
        return "complex content (element-only or mixed) has no normalized value; Xerces gives the text";
    std::string a = ours[2], b = theirs[2];
    for (char& c : a)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (a == b)
        return "a value constraint as written (its normalized value): Xerces gives its canonical form";
    return nullptr;
}

// Single records that differ for a cause no rule above can tell: the file, the item, the cause.
struct KnownItem
{
    const char* file;
    const char* item;
    const char* cause;
};
const KnownItem knownItems[] = {
    {"elemZ014.xml", "E3",
     "a child of an undeclared element that xsi:type types under a lax wildcard: the project records "
     "xs:anyType where Xerces gives the local declaration's type (not mended yet)"},
};

const char* KnownCause(const std::string& file, const std::string& item)
{
    for (const KnownItem& k : knownItems)
        if (file == k.file && item == k.item)
            return k.cause;
    return nullptr;
}

std::vector<std::string> Fields(const std::string& record)
{
    std::vector<std::string> out;
    for (size_t at = 0;;)
    {
        const size_t tab = record.find('\t', at);
        out.push_back(record.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return out;
        at = tab + 1;
    }
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

std::string Text(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? QoString(s.c_str()).ToUTF8String() : std::string();
}

std::string Text(const char16_t* s)
{
    return s ? QoString(s).ToUTF8String() : std::string();
}

std::string TypeText(const QoSymbol& type)
{
    auto* c = dynamic_cast<QoXMLVal_SchemaComponentImpl*>(type.GetPointer());
    if (c == nullptr)
        return "-";
    const std::string name = Text(c->name);
    return "{" + Text(c->GetTargetNamespace()) + "}" + (name.empty() ? "#anon" : name);
}

std::string ValueText(const QoSymbol& value)
{
    return value.GetPointer() && value.c_str() ? Escaped(Text(value)) : "-";
}

bool Apart(const std::string& nsName)
{
    return nsName.rfind("{http://www.w3.org/2000/xmlns/}", 0) == 0 || nsName == "{}xmlns" ||
           nsName.rfind("{http://www.w3.org/2001/XMLSchema-instance}", 0) == 0;
}

// One instance's records, keyed "E<n>" and "A<n> {ns}name" (a defaulted attribute "D<n> {ns}name").
using Records = std::map<std::string, std::string>;

void Collect(QoXMLData* node, size_t& count, Records& out, std::vector<std::string>& nilProblems)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* element = pos->node;
        if (!element->IsElement())
            continue;
        const std::string n = std::to_string(++count);
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(element));
        auto* e = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer());
        if (e == nullptr)
            out["E" + n] = "no record";
        else
        {
            const QoSymbol& type = e->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition);
            std::string value = ValueText(e->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyValue));
            if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type);
                c && !AsSimpleType(c->contentType) && (value == "-" || value.empty()))
                value = "(complex content)";
            out["E" + n] = TypeText(type) + "\t" +
                           TypeText(e->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition)) +
                           "\t" + value;
            for (const QoSymbol& d : e->GetDefaultedAttributes())
            {
                auto* a = dynamic_cast<QoXMLValInfoset_PSVIImpl*>(d.GetPointer());
                auto* declaration = a ? dynamic_cast<QoXMLVal_SchemaComponentImpl*>(
                                            a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration)
                                                .GetPointer())
                                      : nullptr;
                if (declaration == nullptr)
                    continue;
                // The declaration's namespace follows its form.
                const std::string ns = Text(declaration->GetTargetNamespace());
                const std::string key = "A" + n + " {" + ns + "}" + Text(declaration->name);
                out[key] = TypeText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition)) +
                           "\t" +
                           TypeText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyMemberTypeDefinition)) +
                           "\t" + ValueText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue)) + "\tD";
            }
            const bool nilled = e->GetFlagProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyNil);
            bool nilAttribute = false;
            for (QoXMLDataChildPos p = element->BeginChildren(); !element->IsEnd(p); p = p->next)
                if (p->node->IsAttribute() &&
                    Text(p->node->GetNamespaceURI()) == "http://www.w3.org/2001/XMLSchema-instance" &&
                    Text(p->node->GetLocalName()) == "nil")
                {
                    const std::string v = Text(static_cast<QoXMLDataAttr*>(p->node)->GetValue());
                    nilAttribute = v.find("true") != std::string::npos || v.find('1') != std::string::npos;
                }
            if (nilled != nilAttribute)
                nilProblems.push_back("E" + n);
        }
        for (QoXMLDataChildPos p = element->BeginChildren(); !element->IsEnd(p); p = p->next)
        {
            QoXMLData* attribute = p->node;
            if (!attribute->IsAttribute())
                continue;
            const std::string nsName =
                "{" + Text(attribute->GetNamespaceURI()) + "}" + Text(attribute->GetLocalName());
            if (Apart(nsName) || Text(attribute->GetName()).rfind("xmlns", 0) == 0)
                continue;
            QoSymbol ar;
            GetAttributePSVI(ar, QoInfoset_InformationItem::FromAttributeNode(attribute));
            auto* a = dynamic_cast<QoXMLValInfoset_PSVIImpl*>(ar.GetPointer());
            out["A" + n + " " + nsName] =
                a == nullptr
                    ? "no record"
                    : TypeText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition)) + "\t" +
                          TypeText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyMemberTypeDefinition)) +
                          "\t" + ValueText(a->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyValue)) + "\tS";
        }
        Collect(element, count, out, nilProblems);
    }
}

std::string PeerProgram();

// The peer's records per file, and its verdicts.
struct PeerRun
{
    std::map<std::string, Records> records;
    std::map<std::string, bool> valid;
};

PeerRun RunPeer(const std::vector<std::string>& files, const fs::path& listPath)
{
    {
        std::ofstream list(listPath);
        for (const std::string& f : files)
            list << f << "\n";
    }
    PeerRun run;
    const std::string command = PeerProgram() + " '" + listPath.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string file, line;
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        std::vector<std::string> fields;
        for (size_t at = 0;;)
        {
            const size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        if (fields[0] == "F" && fields.size() == 2)
            file = fields[1];
        else if (fields[0] == "V" && fields.size() == 2)
            run.valid[file] = fields[1] == "1";
        else if (fields[0] == "E" && fields.size() == 5)
            run.records[file]["E" + fields[1]] = fields[2] + "\t" + fields[3] + "\t" + fields[4];
        else if (fields[0] == "A" && fields.size() == 7 && !Apart(fields[2]))
            run.records[file]["A" + fields[1] + " " + fields[2]] =
                fields[3] + "\t" + fields[4] + "\t" + fields[5] + "\t" + fields[6];
    }
    pclose(pipe);
    return run;
}

// An empty value and no value are one to the comparison (Xerces gives none for an empty text).
std::string Normal(const std::string& record)
{
    std::string out = record;
    for (size_t at; (at = out.find("\t\t")) != std::string::npos;)
        out.replace(at, 2, "\t-\t");
    if (!out.empty() && out.back() == '\t')
        out += "-";
    return out;
}

using PSVIRecords = InstanceSuite;

// The peer program is built beside the test program.
std::string PeerProgram()
{
    std::error_code ignored;
    return (fs::read_symlink("/proc/self/exe", ignored).parent_path() / "qo_xerces_psvi_peer").string();
}

TEST_F(PSVIRecords, RecordsEqualXercesPSVIOnBoeingAndSampledInstances)
{
    if (access(PeerProgram().c_str(), X_OK) != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the Xerces-C peer was not built (libxerces-c-dev)";
    }
    const std::string base = std::string(QO_TESTDATA_DIR) + "/xsdtests/";
    if (!fs::exists(base + "boeingMeta/BoeingXSDTestSet.testSet"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here";
    }
    // Boeing's instances, then every k-th valid hinted instance of the sets, 500 in all.
    std::vector<std::string> instances;
    for (const InstanceCase& c : ReadTestSet(base + "boeingMeta/BoeingXSDTestSet.testSet").cases)
        if (c.expectedValid && c.hinted)
            instances.push_back(c.instance);
    std::vector<std::string> pool;
    for (const char* set : {"msMeta/Additional_w3c.xml", "msMeta/Attribute_w3c.xml", "msMeta/AttributeGroup_w3c.xml",
                            "msMeta/ComplexType_w3c.xml", "msMeta/DataTypes_w3c.xml", "msMeta/Element_w3c.xml",
                            "msMeta/Errata10_w3c.xml", "msMeta/IdentityConstraint_w3c.xml",
                            "msMeta/Particles_w3c.xml", "msMeta/Schema_w3c.xml", "msMeta/SimpleType_w3c.xml",
                            "msMeta/Wildcards_w3c.xml", "sunMeta/AGroupDef.testSet", "sunMeta/AttrDecl.testSet",
                            "sunMeta/AttrUse.testSet", "sunMeta/CType.testSet", "sunMeta/ElemDecl.testSet",
                            "sunMeta/IdConstrDefs.testSet", "sunMeta/MGroup.testSet", "sunMeta/MGroupDef.testSet",
                            "sunMeta/Notation.testSet", "sunMeta/SType.testSet", "sunMeta/Schema.testSet",
                            "sunMeta/Wildcard.testSet", "sunMeta/suntest.testSet"})
        for (const InstanceCase& c : ReadTestSet(base + set).cases)
            if (c.expectedValid && c.hinted)
                pool.push_back(c.instance);
    const size_t wanted = 500;
    const size_t step = std::max<size_t>(1, pool.size() / wanted);
    for (size_t i = 0; i < pool.size() && instances.size() < wanted + 12; i += step)
        instances.push_back(pool[i]);
    // An instance that shows each cause below, so that a cause that no longer shows is seen.
    for (const char* witness : {"msData/additional/test93490_14.xml", "msData/wildcards/wildP006.xml",
                                "msData/complexType/ctA035.xml", "msData/particles/particlesQ004.xml",
                                "msData/element/elemZ014.xml",
                                "sunData/ElemDecl/valueConstraint/valueConstraint00601m/valueConstraint00601m3_p.xml"})
        instances.push_back(fs::path(base + witness).lexically_normal().string());
    std::sort(instances.begin(), instances.end());
    instances.erase(std::unique(instances.begin(), instances.end()), instances.end());

    const PeerRun peer = RunPeer(instances, folder / "psvi-list.txt");
    ASSERT_FALSE(peer.valid.empty()) << "the peer gave nothing";
    std::map<std::string, size_t> byCause;
    size_t compared = 0, elements = 0, attributes = 0, defaulted = 0, equal = 0, notBothValid = 0;
    for (const std::string& instance : instances)
    {
        std::string record;
        QoXMLValidator user(&userStorage, 52);
        const std::u16string location = SchemaU16(instance);
        QoSymbol error;
        QoXMLData* node = user.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        if (node && node->GetStore())
            node->GetStore()->SetInfosetBuilt(false);
        if (node)
            user.Validate(node, false, true, false);
        const auto peerValid = peer.valid.find(instance);
        if (!node || user.HasError() || peerValid == peer.valid.end() || !peerValid->second)
        {
            ++notBothValid;
            continue;
        }
        ++compared;
        Records ours;
        size_t count = 0;
        std::vector<std::string> nilProblems;
        Collect(node, count, ours, nilProblems);
        for (const std::string& item : nilProblems)
            ADD_FAILURE() << instance << " " << item << ": [nil] differs from the instance's xsi:nil";
        const auto theirsFound = peer.records.find(instance);
        const Records theirs = theirsFound == peer.records.end() ? Records() : theirsFound->second;
        std::set<std::string> keys;
        for (const auto& [k, v] : ours)
            keys.insert(k);
        for (const auto& [k, v] : theirs)
            keys.insert(k);
        const std::string file = fs::path(instance).filename().string();
        for (const std::string& k : keys)
        {
            const auto o = ours.find(k);
            const auto t = theirs.find(k);
            std::string a = o == ours.end() ? "(none)" : Normal(o->second);
            const std::string b = t == theirs.end() ? "(none)" : Normal(t->second);
            // Complex content has no value; Xerces mostly gives none either.
            if (const size_t at = a.find("\t(complex content)"); at != std::string::npos)
            {
                std::string none = a;
                none.replace(at, 18, "\t-");
                if (none == b)
                    a = none;
            }
            elements += k[0] == 'E';
            attributes += k[0] == 'A';
            defaulted += !b.empty() && b.back() == 'D';
            if (a == b)
            {
                ++equal;
                continue;
            }
            if (const char* cause = CauseOf(Fields(a), Fields(b)))
                ++byCause[cause];
            else if (const char* cause = KnownCause(file, k))
                ++byCause[cause];
            else
                ADD_FAILURE() << file << " " << k << ": no cause\n  project: " << a << "\n  Xerces:  " << b
                              << "\n  " << instance;
        }
    }
    EXPECT_EQ(byCause.size(), 5u + std::size(knownItems)) << "a cause no longer shows: take it off";
    std::cout << "PSVI beside Xerces: " << instances.size() << " instances, " << compared
              << " valid to both (" << notBothValid << " not), " << elements << " element and " << attributes
              << " attribute records (" << defaulted << " defaulted), equal " << equal << "\n";
    for (const auto& [cause, n] : byCause)
        std::cout << "  " << cause << ": " << n << "\n";
}
} // namespace psvi
} // namespace instancesuite
