/*
 * Runs W3C schema test groups about identity constraints through the project's validator and holds
 * its verdicts to the answers in the test metadata. One parameterised test turns a metadata file
 * into a flat list of cases, loads a schema whenever the case's schema path changes, and validates
 * the instances against it. It keeps verdicts and error lines in vectors indexed like the case
 * list, so the later loops can pair them with what libxml2 and python3-xmlschema say. Those peers'
 * verdicts feed the printed table without failing the test, but an unexplained gap between the
 * project's and libxml2's error lines does fail it.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/MissingPrerequisite.h"

// The instance tests of the W3C identity-constraint sets: each group's schema is read once, and its
// instances are validated against it (not through their hints) beside the expected answer, libxml2's
// schema validator (what xmllint --noout --schema runs) and python3-xmlschema's XMLSchema10. Every
// case where the project and the expected answer differ is listed with its cause; an unlisted or
// vanished one fails.
namespace identityconstraintsuite
{
namespace fs = std::filesystem;

// One instance test, flattened so that it needs nothing from its group. Both paths are already
// resolved against the metadata's folder.
struct InstanceCase
{
    std::string group;
    std::string name;
    std::string schema;
    std::string instance;
    bool expectedValid;
};

// An accepted disagreement. It takes effect when set equals the test parameter and name equals
// InstanceCase::name, character for character.
struct KnownDifference
{
    const char* set;
    const char* name;
    const char* cause;
};

// Each entry names its cause; none is left today, and a new difference must come with one.
const std::vector<KnownDifference> knownDifferences = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintSuiteKnown.inc"
};

// Collects the instance tests that have a 1.0 answer and a valid schema made of one document. A
// metadata file that cannot be parsed gives an empty list, which the caller's ASSERT_FALSE turns
// into a failure.
std::vector<InstanceCase> ReadInstanceCases(const std::string& metadata)
{
    using QoSchemaSuite::Attribute;
    using QoSchemaSuite::Named;
    std::vector<InstanceCase> cases;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return cases;
    const fs::path folder = fs::path(metadata).parent_path();
    // Resolves a document's link against the metadata's folder: in msMeta, "../msData/a.xsd"
    // becomes "msData/a.xsd" beside it. A missing attribute gives an empty string.
    auto href = [&folder](xmlNodePtr n)
    {
        xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("href"),
                                  reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
        std::string out = v ? (folder / reinterpret_cast<const char*>(v)).lexically_normal().string() : "";
        xmlFree(v);
        return out;
    };
    // Reads the answer for version 1.0. An element without a version counts, one naming another
    // version is passed over, and the last that counts wins. Without an answer, valid keeps its
    // old value, so callers must check the result first.
    auto expected = [](xmlNodePtr test, bool& valid)
    {
        bool answered = false;
        for (xmlNodePtr d = test->children; d; d = d->next)
            if (Named(d, "expected"))
            {
                const std::string version = Attribute(d, "version");
                if (!version.empty() && version != "1.0")
                    continue;
                // Any word other than "valid" is taken as invalid.
                valid = Attribute(d, "validity") == "valid";
                answered = true;
            }
        return answered;
    };
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!Named(group, "testGroup") || Attribute(group, "version") == "1.1")
            continue;
        // These three start afresh for each group and are filled by its schemaTest elements. The
        // loop is a single pass, so an instanceTest sees what the elements before it have set.
        std::string schema;
        bool schemaValid = false;
        size_t schemaDocuments = 0;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (Named(test, "schemaTest") && Attribute(test, "version") != "1.1")
            {
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "schemaDocument"))
                    {
                        // Counts over the whole group. Validation is given one schema path, so a
                        // group with two or more documents has its instances left out.
                        ++schemaDocuments;
                        if (schema.empty())
                            schema = href(d);
                    }
                // No 1.0 answer leaves schemaValid untouched, so it is cleared here. Otherwise a
                // true from an earlier schemaTest of the group would let the instances through.
                if (!expected(test, schemaValid))
                    schemaValid = false;
            }
            else if (Named(test, "instanceTest") && Attribute(test, "version") != "1.1" && schemaValid &&
                     schemaDocuments == 1)
            {
                InstanceCase c{Attribute(group, "name"), Attribute(test, "name"), schema, "", false};
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (Named(d, "instanceDocument"))
                        c.instance = href(d);
                // The path is tested first, then the answer is read straight into the case. A test
                // lacking either is dropped instead of being counted as invalid.
                if (!c.instance.empty() && expected(test, c.expectedValid))
                    cases.push_back(c);
            }
        }
    }
    xmlFreeDoc(doc);
    return cases;
}

// libxml2's first validity error: its line and its message.
struct PeerError
{
    // Zero means that no error has been kept yet; KeepFirstError relies on it.
    int line = 0;
    std::string message;
};

// Structured-error callback for libxml2, with the PeerError as its user data. Errors after the
// first are ignored. The message is copied because libxml2 owns the error it passes in.
void KeepFirstError(void* out, xmlErrorPtr error)
{
    auto* first = static_cast<PeerError*>(out);
    if (first->line == 0 && error != nullptr)
        *first = {error->line, error->message ? error->message : ""};
}

// Parses the schema anew on each call and validates one file. A schema that libxml2 cannot parse
// returns false, just as an invalid instance does.
bool Libxml2Validates(const std::string& schemaPath, const std::string& instance, PeerError* firstError = nullptr)
{
    // Both settings are global to libxml2 rather than tied to a context. The loader keeps it from
    // fetching schemas or entities over the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSetGenericErrorFunc(nullptr, QoSchemaSuite::Quiet);
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking is off until the function returns, so allocations that libxml2 loses here do
    // not fail the run.
    __lsan::ScopedDisabler peerLeaksIgnored;
#endif
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
    xmlSchemaSetParserErrors(parser, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    bool valid = false;
    if (schema)
    {
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(context, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
        // Once a structured handler is set, libxml2 reports to it instead of to the two quiet
        // handlers above.
        if (firstError)
            xmlSchemaSetValidStructuredErrors(context, KeepFirstError, firstError);
        // Zero means valid. Positive error codes and the -1 of an internal failure both count as
        // not valid.
        valid = xmlSchemaValidateFile(context, instance.c_str(), 0) == 0;
        xmlSchemaFreeValidCtxt(context);
    }
    // The schema goes after the validation context that refers to it. A null schema from a failed
    // parse is accepted here.
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(parser);
    return valid;
}

// python3-xmlschema's verdicts, one process for the set: 1 valid, 0 not, -1 no verdict.
std::vector<int> XmlschemaValidates(const std::vector<InstanceCase>& cases)
{
    // One line per case, schema and instance parted by a tab, in case order. The script answers
    // with one line for each, which keeps verdicts and cases aligned.
    std::vector<std::string> lines;
    for (const InstanceCase& c : cases)
        lines.push_back(c.schema + "\t" + c.instance);
    std::vector<int> verdicts;
    try
    {
        // The script caches schemas by path, so the instances of a group share one build. A schema
        // that fails to build is not cached: it is tried again for the next instance, and each of
        // them prints -1.
        const std::vector<std::string> out = PythonPeer::Run("import xmlschema\n"
                                                             "schemas = {}\n"
                                                             "for line in lines:\n"
                                                             "    s, i = line.split('\\t')\n"
                                                             "    try:\n"
                                                             "        if s not in schemas:\n"
                                                             "            schemas[s] = xmlschema.XMLSchema10(s, allow='local')\n"
                                                             "        print('1' if schemas[s].is_valid(i) else '0')\n"
                                                             "    except Exception:\n"
                                                             "        print('-1')\n",
                                                             lines);
        for (const std::string& line : out)
            verdicts.push_back(line == "1" ? 1 : line == "0" ? 0 : -1);
    }
    catch (const std::exception&)
    {
    }
    // Fills up with -1 whatever is missing. If the run threw, the vector is still empty and each
    // case gets no verdict.
    verdicts.resize(cases.size(), -1);
    return verdicts;
}

// The line of a node's start (or end) in the text of its file (0 when unknown).
int LineOf(QoXMLFileStorage& storage, QoXMLData* node, bool end = false)
{
    // A negative source offset means that the position is unknown.
    if (node == nullptr || node->GetSourceStart() < 0 || (end && node->GetSourceEnd() < 0))
        return 0;
    const int32_t offset = end ? node->GetSourceEnd() : node->GetSourceStart();
    // The storage finds a record by the root of its tree, so climb there from the node.
    QoXMLData* top = node;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    QoXMLFileStorageRecord* record = storage.FindRecordByTree(top);
    QoTextFrameBuffer text;
    if (record != nullptr)
        record->GetTextBuffer(text);
    if (!text)
        return 0;
    // Lines count from 1, plus one for each newline before the offset. In "<a>\n<b/>", b starts at
    // offset 4 and the newline is at 3, so the result is 2. A zero character ends the count early.
    int line = 1;
    for (uint64_t at = 0; at < static_cast<uint64_t>(offset); ++at)
    {
        const char16_t c = text->CharAt(at);
        if (c == 0)
            break;
        line += c == u'\n';
    }
    return line;
}

// Whether libxml2's message is about an identity constraint.
bool PeerIdentityError(const std::string& message)
{
    return message.find("identity-constraint") != std::string::npos ||
           message.find("key-sequence") != std::string::npos || message.find("keyref") != std::string::npos;
}

// Joins the parameter interface to the existing schema fixture, so the test has both GetParam and
// the fixture's validator, facade and storage.
class IdentityConstraintSuite : public SchemaFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(IdentityConstraintSuite, InstanceTestsAgainstTheExpectedAnswers)
{
    const std::string set = GetParam();
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + set;
    if (!fs::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    const std::vector<InstanceCase> cases = ReadInstanceCases(metadata);
    ASSERT_FALSE(cases.empty());
    std::map<std::string, std::string> known;
    for (const KnownDifference& k : knownDifferences)
    {
        if (set == k.set)
        {
            // emplace refuses a name that is already there, so a repeated entry fails and the
            // first cause stays.
            EXPECT_TRUE(known.emplace(k.name, k.cause).second) << k.name << " is listed twice";
        }
    }

    // The cases of a group follow each other: each group's schema is read by a fresh validator state.
    std::string schemaPath;
    QoSymbol schema;
    std::string schemaRecord;
    std::vector<int> project;
    // The lines of the start and the end of our identity-constraint record's element, per case (0: none).
    std::vector<std::pair<int, int>> recordLines;
    std::set<std::string> differing;
    for (const InstanceCase& c : cases)
    {
        // Cases with schemas A, A, B load two schemas, not three. The symbol is emptied before the
        // load, so a failure cannot leave the previous group's schema in use.
        if (c.schema != schemaPath)
        {
            schemaPath = c.schema;
            schema = QoSymbol();
            validator->Reset();
            // Preset as the reason shown for each instance of the group. It stays as it is when
            // the document cannot be loaded, and gains kind and clause when the validator throws.
            schemaRecord = "schema refused";
            if (QoXMLData* document = Load(c.schema))
            {
                try
                {
                    validator->LoadSchemaDocument(schema, document, 0x800 | 0x2000 | 0x4000);
                }
                catch (const QoXMLValidatorException& e)
                {
                    schema = QoSymbol();
                    schemaRecord += ": " + std::to_string(e.kind) + " " + SchemaU8(e.clause);
                }
            }
            // Drops what reading the schema left pending, so that it does not mix with the records
            // of the first instance.
            facade.GetPendingRecords().clear();
        }
        // Stays false unless ValidateDocument returns without throwing. A refused schema or an
        // instance that does not load therefore counts as invalid.
        bool valid = false;
        std::pair<int, int> recordLine{0, 0};
        std::string record = schemaRecord;
        if (schema.GetPointer())
        {
            if (QoXMLData* document = Load(c.instance))
            {
                validator->SetGrammar(schema);
                try
                {
                    validator->ValidateDocument(document, 0x100000);
                    valid = true;
                }
                catch (const QoXMLValidatorException& e)
                {
                    record = std::to_string(e.kind) + " " + SchemaU8(e.clause) + " at " +
                             (e.node ? SchemaU8(e.node->GetName()) : "");
                    // Other kinds of error keep the pair at 0, which takes the case out of the
                    // line comparison below.
                    if (e.kind == k_Schema_cvc_identity_constraint)
                        recordLine = {LineOf(storage, e.node), LineOf(storage, e.node, true)};
                }
                // Reached after success and failure alike, so the next case starts with no pending
                // records and no grammar.
                facade.GetPendingRecords().clear();
                validator->SetGrammar(QoSymbol());
            }
        }
        // Both vectors grow once per case, whatever happened above, because later loops index them
        // by case number.
        project.push_back(valid ? 1 : 0);
        recordLines.push_back(recordLine);
        if (valid != c.expectedValid)
        {
            differing.insert(c.name);
            EXPECT_TRUE(known.count(c.name)) << c.name << ": expected " << (c.expectedValid ? "valid" : "invalid")
                                             << ", not listed (" << record << ") " << c.instance;
        }
    }
    // A listed name that did not differ in this run fails too, including one that matches no case
    // of the set.
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(differing.count(name)) << name << " (" << cause << ") now agrees: take it off the list";

    // The peers' columns.
    std::vector<int> libxml2;
    // Where both report an identity constraint first, the record stands on xmllint's line, but where
    // xmllint, streaming, reports when the element ends (the line of its end tag), or names another
    // keyref value first (we check a scope's keyref values in table order, it in document order).
    size_t sameLine = 0;
    std::map<std::string, size_t> otherLine;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        PeerError first;
        libxml2.push_back(Libxml2Validates(cases[i].schema, cases[i].instance, &first) ? 1 : 0);
        const auto [start, end] = recordLines[i];
        // Compares lines only where both sides put an identity constraint first.
        if (start == 0 || first.line == 0 || !PeerIdentityError(first.message))
            continue;
        if (start == first.line)
            ++sameLine;
        else if (end == first.line)
            ++otherLine["xmllint at the element's end tag"];
        else if (first.message.find("keyref") != std::string::npos)
            ++otherLine["xmllint names another keyref value first"];
        else
            ADD_FAILURE() << cases[i].name << ": our identity-constraint record at line " << start << "-" << end
                          << ", xmllint at " << first.line << " (" << first.message << ")";
    }
    // Without Python the vector stays empty, hence the size checks before it is indexed. The
    // xmlschema column then shows 0.
    const std::vector<int> xmlschema = PythonPeer::Available() ? XmlschemaValidates(cases) : std::vector<int>();
    size_t expectedValid = 0, projectRight = 0, libxml2Right = 0, xmlschemaRight = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        expectedValid += cases[i].expectedValid;
        // Compares as int, so the -1 of a missing verdict matches neither 0 nor 1 and is not
        // counted as right.
        projectRight += project[i] == int(cases[i].expectedValid);
        libxml2Right += libxml2[i] == int(cases[i].expectedValid);
        if (i < xmlschema.size())
            xmlschemaRight += xmlschema[i] == int(cases[i].expectedValid);
    }
    std::map<std::string, size_t> byCause;
    // The count check comes first because indexing the map with an unlisted name would insert an
    // empty cause.
    for (const std::string& name : differing)
        ++byCause[known.count(name) ? known[name] : "unlisted"];
    std::cout << set << ": instance tests right of\n"
              << "  | cases | expected valid | project | libxml2 | xmlschema |\n"
              << "  | " << cases.size() << " | " << expectedValid << " | " << projectRight << " | " << libxml2Right
              << " | " << xmlschemaRight << " |\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";
    std::cout << "  identity-constraint records on xmllint's line: " << sameLine << "\n";
    for (const auto& [cause, count] : otherLine)
        std::cout << "  elsewhere, " << cause << ": " << count << "\n";
    for (size_t i = 0; i < cases.size(); ++i)
        if (differing.count(cases[i].name))
            std::cout << "  differs: " << cases[i].name << " (" << known[cases[i].name] << "), libxml2 "
                      << libxml2[i] << ", xmlschema " << (i < xmlschema.size() ? xmlschema[i] : -1) << "\n";
}

// Each value is a metadata path below xsdtests and also the key matched against
// KnownDifference::set, so renaming one means changing its entries as well.
INSTANTIATE_TEST_SUITE_P(W3C, IdentityConstraintSuite,
                         ::testing::Values("msMeta/IdentityConstraint_w3c.xml", "sunMeta/IdConstrDefs.testSet"));
} // namespace identityconstraintsuite
