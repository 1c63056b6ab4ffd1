/*
 * Runs schema documents through two judges, the project's validator and libxml2, and requires
 * equal verdicts except where a table of known differences says otherwise. The first test gathers
 * files into named sets, judges each file on both sides, and then checks the outcome against the
 * table in both directions. The second writes small schemas of its own, where the verdict and the
 * refused attribute are known beforehand and no difference is accepted. Both share one order:
 * build the libxml2 peer and check that it is ready, set the built-in schema as the validator's
 * grammar for a document, then clear the grammar and the pending records before the next.
 */
#include <gtest/gtest.h>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// Real schema documents as instances of the schema for schemas: the W3C's own (XMLSchema.xsd itself,
// xml.xsd, XMLSchema-instance.xsd, XInclude.xsd), those of Debian's docbook5-xml, python3-xmlschema,
// opensaml-schemas and xmltooling-schemas, and every schema document of the W3C suite's sets. Each
// is validated against the program's built-in schema for schemas and by libxml2 against the W3C's
// XMLSchema.xsd (what xmllint --noout --schema runs, its import of xml.xsd answered by a catalog). Every
// verdict that differs is listed with its cause; an unlisted or vanished one fails.
namespace schemaforschemaspeer
{
namespace fs = std::filesystem;

// One accepted disagreement between the two judges; the cause doubles as the heading under which
// differences are counted in the printed summary.
struct KnownDifference
{
    // Must match the key the test computes: "xml.xsd" for a file outside the suite, a path
    // starting with "msData/" for one in that suite set.
    const char* file; // the path below the folder its set names, or the file name
    const char* cause;
};

// The included text supplies only the initializers, so each entry there has to be a braced file
// and cause pair.
const std::vector<KnownDifference> knownDifferences = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaForSchemasPeerKnown.inc"
};

// Returns an empty list for a folder that does not exist, which the caller takes as the sign that
// a package is not installed.
std::vector<std::string> SchemasUnder(const fs::path& folder)
{
    std::vector<std::string> out;
    // Without this check the directory iterator would throw for a missing folder.
    if (!fs::exists(folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".xsd")
            out.push_back(entry.path().string());
    // Directory iteration has no specified order; sorting keeps the order of judging and of
    // reported failures stable between runs.
    std::sort(out.begin(), out.end());
    return out;
}

// libxml2 with the W3C's schema for schemas, compiled once; the catalog points xml.xsd at the copy
// beside it.
class Libxml2SchemaForSchemas
{
public:
    // Leaves the schema null when parsing fails, so callers ask Ready() before the first
    // Validates().
    explicit Libxml2SchemaForSchemas(const fs::path& work)
    {
        const fs::path w3c = fs::path(QO_TESTDATA_DIR).parent_path() / "w3c";
        const fs::path catalog = work / "catalog.xml";
        // The stream is a temporary, destroyed at the end of this statement, so the catalog is
        // flushed and closed before libxml2 loads it. The address is entered both as a system
        // identifier and as a URI, since libxml2 looks the two kinds up separately.
        std::ofstream(catalog) << "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                               << "<system systemId='http://www.w3.org/2001/xml.xsd' uri='file://"
                               << (w3c / "xml.xsd").string() << "'/>"
                               << "<uri name='http://www.w3.org/2001/xml.xsd' uri='file://" << (w3c / "xml.xsd").string()
                               << "'/></catalog>";
        xmlInitializeCatalog();
        xmlLoadCatalog(catalog.c_str());
        // This handler is global to libxml2; the parser and validation contexts have handlers of
        // their own and are silenced separately.
        xmlSetGenericErrorFunc(nullptr, QoSchemaSuite::Quiet);
#if defined(__SANITIZE_ADDRESS__)
        // Allocations made while this object lives are left out of the leak report, so it has to
        // be declared before the libxml2 calls it covers.
        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((w3c / "XMLSchema.xsd").c_str());
        xmlSchemaSetParserErrors(parser, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
        schema = xmlSchemaParse(parser);
        // The compiled schema does not depend on its parser context, which can go whether or not
        // parsing succeeded.
        xmlSchemaFreeParserCtxt(parser);
    }
    ~Libxml2SchemaForSchemas()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
        // Accepts null, so a peer whose schema failed to compile is destroyed the same way.
        xmlSchemaFree(schema);
        xmlCatalogCleanup();
    }
    bool Ready() const { return schema != nullptr; }
    // True only for a document that parses and validates. One that libxml2 cannot parse counts as
    // invalid, which matches the project's side, where a document that does not load keeps the
    // verdict invalid.
    bool Validates(const std::string& path)
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler peerLeaksIgnored;
#endif
        // As xmllint does: the document read into a tree, then validated (the streaming check loses
        // the xml prefix of QName values).
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr)
            return false;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidErrors(context, QoSchemaSuite::Quiet, QoSchemaSuite::Quiet, nullptr);
        // Zero means valid; a positive result is an error code and a negative one an internal
        // failure, and both become false here.
        const bool valid = xmlSchemaValidateDoc(context, doc) == 0;
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return valid;
    }

private:
    // Owned by this object and reused for every document; each validation makes a fresh context
    // over it.
    xmlSchemaPtr schema = nullptr;
};

using SchemaForSchemasPeer = SchemaFixture;

TEST_F(SchemaForSchemasPeer, RealSchemaDocumentsAsXmllintJudgesThem)
{
    const fs::path w3c = fs::path(QO_TESTDATA_DIR).parent_path() / "w3c";
    if (!fs::exists(w3c / "XMLSchema.xsd"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C documents are not here: " << w3c;
    }
    Libxml2SchemaForSchemas peer(folder.Path());
    ASSERT_TRUE(peer.Ready()) << "libxml2 does not read XMLSchema.xsd";
    // The sets: a name and its files.
    std::vector<std::pair<std::string, std::vector<std::string>>> sets;
    sets.push_back({"W3C", {(w3c / "XMLSchema.xsd").string(), (w3c / "xml.xsd").string(),
                            (w3c / "XMLSchema-instance.xsd").string(), (w3c / "XInclude.xsd").string()}});
    sets.push_back({"docbook5-xml", SchemasUnder("/usr/share/xml/docbook/schema/xsd/5.0")});
    sets.push_back({"python3-xmlschema", SchemasUnder("/usr/lib/python3/dist-packages/xmlschema/schemas")});
    sets.push_back({"opensaml-schemas", SchemasUnder("/usr/share/xml/opensaml")});
    sets.push_back({"xmltooling-schemas", SchemasUnder("/usr/share/xml/xmltooling")});
    for (const char* d : {"msData", "sunData", "boeingData"})
    {
        sets.push_back(
            {std::string("W3C suite ") + d, SchemasUnder(fs::path(QO_TESTDATA_DIR) / "xsdtests" / d)});
    }
    // Only the four installed packages are required to have files. A suite folder that is absent
    // just gives an empty set and a row of zeros.
    for (const char* needed : {"docbook5-xml", "python3-xmlschema", "opensaml-schemas", "xmltooling-schemas"})
        for (const auto& [name, files] : sets)
            if (name == needed && files.empty())
            {
                QO_SKIP_OR_FAIL_UNDER_CI() << needed << " is not installed";
            }

    std::map<std::string, std::string> known;
    for (const KnownDifference& k : knownDifferences)
    {
        // emplace leaves an existing key alone and returns false in second, which is how a
        // duplicate entry shows.
        EXPECT_TRUE(known.emplace(k.file, k.cause).second) << k.file << " is listed twice";
    }
    // Keys with differing verdicts, and all keys seen in this run; the second keeps list entries
    // for absent files from being reported as vanished.
    std::set<std::string> differing, judged;
    std::map<std::string, size_t> byCause;
    const QoSymbol builtIn = validator->GetBuiltInSchema();
    ASSERT_TRUE(builtIn.GetPointer());
    for (const auto& [name, files] : sets)
    {
        size_t ours = 0, theirs = 0, agree = 0;
        for (const std::string& file : files)
        {
            // The rfind call at position 0 tests for a prefix, which the plain "W3C" set is too
            // short to match. Suite files keep their path below xsdtests; others are reduced to
            // the file name, so equal names in two packages share one key and one list entry.
            const std::string key = name.rfind("W3C suite", 0) == 0
                                        ? fs::relative(file, fs::path(QO_TESTDATA_DIR) / "xsdtests").string()
                                        : fs::path(file).filename().string();
            judged.insert(key);
            bool valid = false;
            std::string record = "not loaded";
            if (QoXMLData* document = Load(file))
            {
                // The grammar is validator state, so it is set for each document and cleared after
                // it, on the valid and the refused path alike.
                validator->SetGrammar(builtIn);
                try
                {
                    validator->ValidateDocument(document, 0x100000);
                    valid = true;
                }
                catch (const QoXMLValidatorException& e)
                {
                    record = std::to_string(e.kind) + " " + SchemaU8(e.clause) + " at " +
                             (e.node ? SchemaU8(e.node->GetName()) : "");
                }
                validator->SetGrammar(QoSymbol());
                facade.GetPendingRecords().clear();
            }
            const bool peerValid = peer.Validates(file);
            ours += valid;
            theirs += peerValid;
            // The comparison binds tighter than the addition, so this adds one when the verdicts
            // match.
            agree += valid == peerValid;
            if (valid == peerValid)
                continue;
            differing.insert(key);
            // The count check comes first because indexing the map with an unknown key would
            // insert an empty cause.
            if (known.count(key))
                ++byCause[known[key]];
            else
                ADD_FAILURE() << key << ": project " << (valid ? "valid" : "invalid (" + record + ")")
                              << ", xmllint " << (peerValid ? "valid" : "invalid") << ", not listed";
        }
        std::cout << "| " << name << " | documents " << files.size() << " | valid to the project " << ours
                  << " | to xmllint " << theirs << " | same verdict " << agree << " |\n";
    }
    // The reverse check: a listed file that was judged must still differ, otherwise its entry is
    // out of date.
    for (const auto& [file, cause] : known)
        if (judged.count(file))
        {
            EXPECT_TRUE(differing.count(file)) << file << " (" << cause << ") now agrees: take it off the list";
        }
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";
}

// The schema for schemas gives the paths of selectors and fields as local types of its own
// namespace, with only their patterns to hold them: those patterns apply like any user type's.
TEST_F(SchemaForSchemasPeer, SelectorAndFieldPathsAreHeldToTheirPatterns)
{
    const fs::path w3c = fs::path(QO_TESTDATA_DIR).parent_path() / "w3c";
    if (!fs::exists(w3c / "XMLSchema.xsd"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C documents are not here: " << w3c;
    }
    Libxml2SchemaForSchemas peer(folder.Path());
    ASSERT_TRUE(peer.Ready());
    struct Case
    {
        const char* selector;
        const char* field;
        const char* refusedAt; // element/attribute of the record, null when the document is valid
    };
    // Each refused case has exactly one bad path, so the expected place is unambiguous: "a b" with
    // "@b" can fail only at the selector.
    const Case cases[] = {
        {"a", "@b", nullptr},
        {".//t:a/b", "t:c/@t:d", nullptr},
        {"a|.//b", "@x|attribute::y", nullptr},
        {"t:*/child::c", ".", nullptr},
        {"*", "t:*", nullptr},
        {"", "@b", "selector/xpath"},
        {"a b", "@b", "selector/xpath"},
        {"//a", "@b", "selector/xpath"},
        {"@a", "@b", "selector/xpath"},
        {"a", "", "field/xpath"},
        {"a", "@b/c", "field/xpath"},
        {"a", ". | .//.", "field/xpath"},
    };
    const QoSymbol builtIn = validator->GetBuiltInSchema();
    ASSERT_TRUE(builtIn.GetPointer());
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.selector) + " / " + c.field);
        const fs::path file = folder.Path() / ("paths" + std::to_string(++n) + ".xsd");
        // The paths are inserted unescaped between single quotes, so a case must not contain a
        // single quote, an ampersand or a less-than sign. The temporary stream closes the file
        // before it is loaded.
        std::ofstream(file, std::ios::binary)
            << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
               "targetNamespace='urn:t'>"
               "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/></xs:sequence>"
               "</xs:complexType><xs:key name='k'><xs:selector xpath='"
            << c.selector << "'/><xs:field xpath='" << c.field << "'/></xs:key></xs:element></xs:schema>";
        QoXMLData* document = Load(file.string());
        ASSERT_NE(document, nullptr);
        // Stays empty unless validation throws, so empty stands for a valid document.
        std::string refusedAt;
        validator->SetGrammar(builtIn);
        try
        {
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& e)
        {
            // The record's node is the xpath attribute; its element tells the two apart.
            ASSERT_NE(e.node, nullptr);
            ASSERT_NE(e.node->GetParent(), nullptr);
            // For a refused selector this gives "selector/xpath", the form used in the table.
            refusedAt =
                SchemaU8(e.node->GetParent()->GetLocalName()) + "/" + SchemaU8(e.node->GetLocalName());
        }
        validator->SetGrammar(QoSymbol());
        facade.GetPendingRecords().clear();
        // A null expectation is turned into the empty string, so one comparison covers accepted
        // and refused cases.
        EXPECT_EQ(refusedAt, c.refusedAt ? c.refusedAt : "");
        // libxml2 has to reach the same verdict on every case, which checks the table's
        // expectations independently of the project.
        EXPECT_EQ(peer.Validates(file.string()), c.refusedAt == nullptr);
    }
}
} // namespace schemaforschemaspeer
