// The W3C XInclude test suite read through the program: every success case read with its inclusions
// gives the information set of its output document, every error case ends in an XInclude or
// XPointer record whose report line is a message of its own kind. libxml2's XInclude reading of each
// case stands beside it. Differences are listed with their causes; one the table does not list, or a
// listed one that no longer occurs, fails. The whole line tree of the first error case of each kind
// equals the reviewed file tests/data/xmlstack/xinclude/suite-first-lines.txt (QO_UPDATE_GOLDENS=1
// writes it).

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

struct SuiteCase
{
    std::string id;
    std::string type; // success, error, optional
    std::string features;
    fs::path file;
    fs::path output;
};

std::string AttributeOf(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

std::vector<SuiteCase> ReadSuite(const fs::path& root)
{
    std::vector<SuiteCase> cases;
    const fs::path description = root / "tests" / "testdescr.xml";
    xmlDocPtr doc = xmlReadFile(description.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (doc == nullptr)
        return cases;
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group != nullptr; group = group->next)
    {
        if (group->type != XML_ELEMENT_NODE ||
            std::string(reinterpret_cast<const char*>(group->name)) != "testcases")
            continue;
        const fs::path base = root / "tests" / AttributeOf(group, "basedir");
        for (xmlNodePtr test = group->children; test != nullptr; test = test->next)
        {
            if (test->type != XML_ELEMENT_NODE)
                continue;
            SuiteCase entry{AttributeOf(test, "id"),
                            AttributeOf(test, "type"),
                            AttributeOf(test, "features"),
                            (base / AttributeOf(test, "href")).lexically_normal(),
                            {}};
            for (xmlNodePtr part = test->children; part != nullptr; part = part->next)
                if (part->type == XML_ELEMENT_NODE &&
                    std::string(reinterpret_cast<const char*>(part->name)) == "output")
                {
                    xmlChar* text = xmlNodeGetContent(part);
                    if (text != nullptr && text[0] != 0)
                        entry.output = (base / reinterpret_cast<const char*>(text)).lexically_normal();
                    xmlFree(text);
                }
            cases.push_back(entry);
        }
    }
    xmlFreeDoc(doc);
    return cases;
}

const std::set<std::string>& NeedsTheNetwork()
{
    static const std::set<std::string> cases = {"harold-87", "harold-88", "harold-89", "harold-90"};
    return cases;
}

// The known differences, by case: the cause, as the comparison names it.
const std::map<std::string, std::string>& KnownDifferences()
{
    static const std::map<std::string, std::string> known = {
        {"FourThought-include-03", "white space beside included text"},
        {"FourThought-include-04", "xpointer() scheme not supported"},
        {"FourThought-include-05", "xpointer() scheme not supported"},
        {"FourThought-include-06", "xpointer() scheme not supported"},
        {"FourThought-include-07", "xpointer() scheme not supported"},
        {"Nist-include-14", "white space beside included text"},
        {"Nist-include-18", "xpointer() scheme not supported"},
        // the included document declares the including document's unparsed entity again, with the same
        // system identifier read against another base: no duplicate
        {"Nist-include-21", "failed with kind 208: "},
        {"Nist-include-19", "xpointer() scheme not supported"},
        {"Nist-include-20", "xpointer() scheme not supported"},
        // the output keeps the external entity unexpanded; it is read
        {"Nist-include-49", "output differs at 38: ours 'Data&#10;</doc></x>' expected '</doc></x>'"},
        {"Nist-include-51", "xpointer() scheme not supported"},
        {"Nist-include-52", "xpointer() scheme not supported"},
        // as Nist-include-21
        {"Nist-include-55", "failed with kind 208: "},
        {"harold-22", "white space beside included text"},
        {"harold-27", "white space beside included text"},
        {"harold-29", "white space beside included text"},
        {"harold-36", "white space beside included text"},
        {"harold-40", "white space beside included text"},
        {"harold-41", "white space beside included text"},
        {"harold-42", "white space beside included text"},
        {"harold-55", "white space beside included text"},
        {"harold-56", "white space beside included text"},
        {"harold-72", "white space beside included text"},
        {"harold-77", "white space beside included text"},
        {"harold-78", "white space beside included text"},
        {"harold-79", "white space beside included text"},
        {"harold-87", "needs the network"},
        {"harold-88", "needs the network"},
        {"harold-89", "needs the network"},
        {"harold-90", "needs the network"},
        {"harold-92", "white space beside included text"},
        {"harold-93", "white space beside included text"},
        {"harold-96", "white space beside included text"},
        {"imaq-include-xml-03", "xpointer() scheme not supported"},
        {"imaq-include-xml-05", "white space beside included text"},
        {"imaq-pex6-03", "white space beside included text"},
        {"imaq-pex6-04", "white space beside included text"},
        {"ndw-01", "XInclude 1.1 not supported (other output)"},
        {"ndw-02", "XInclude 1.1 not supported (other output)"},
        {"ndw-03", "XInclude 1.1 not supported (other output)"},
        {"ndw-04", "XInclude 1.1 not supported (other output)"},
        {"ndw-05", "XInclude 1.1 not supported (other output)"},
        {"ndw-06", "XInclude 1.1 not supported (other output)"},
        {"ndw-07", "XInclude 1.1 not supported (kind 195)"},
        {"ndw-08", "XInclude 1.1 not supported (other output)"},
        {"ndw-09", "XInclude 1.1 not supported (other output)"},
        {"spec11-bad-parse", "XInclude 1.1 not supported (kind 195)"},
        // the output has the base of the suite's original location
        {"spec11-c1", "output differs at 83: ours 'disclaimer.xml\"><p>The opinions represen' expected "
                      "'http://www.example.org/disclaimer.xml\"><'"},
        // XInclude 1.1 media type in parse
        {"spec11-c2", "failed with kind 195: "},
        // XInclude 1.1 media type in parse
        {"spec11-c3", "failed with kind 195: "},
        // the pointed-to id is not declared as ID in the DTD
        {"spec11-c4", "failed with kind 203: "},
        {"spec11-c6", "XInclude 1.1 not supported (kind 195)"},
        {"spec11-c6-b", "XInclude 1.1 not supported (kind 195)"},
        {"spec11-c7", "XInclude 1.1 not supported (kind 203)"},
        {"spec11-c7-b", "XInclude 1.1 not supported (kind 203)"},
        // XInclude 1.1 media type in parse
        {"spec11-c8", "failed with kind 195: "},
        {"spec11-multi-id", "XInclude 1.1 not supported (kind 203)"},
        {"spec11-no-id-on-text", "XInclude 1.1 not supported (no error)"},
        {"spec11-not-copy-xml", "XInclude 1.1 not supported (kind 203)"},
    };
    return known;
}

// The form without any white space: the data tree keeps no text of white space alone, which
// libxml2 joins to included text beside it.
std::string WithoutSpace(std::string form)
{
    for (const char* blank : {"&#10;", "&#13;", "&#9;", " "})
        for (size_t p = form.find(blank); p != std::string::npos; p = form.find(blank))
            form.erase(p, std::string(blank).size());
    return form;
}

std::string Cause(const SuiteCase& test, const QoXIncludeOutcome& ours, const std::string& expected)
{
    const bool xpointerScheme = test.features.find("xpointer-scheme") != std::string::npos;
    const bool xinclude11 = test.features.find("xinclude11") != std::string::npos;
    if (test.type == "success" || test.type == "optional")
    {
        if (ours.kind != 0)
        {
            if (xpointerScheme && (ours.kind == k_nXInclude_resource_error_xpointer))
                return "xpointer() scheme not supported";
            if (xinclude11)
                return "XInclude 1.1 not supported (kind " + std::to_string(ours.kind) + ")";
            return "failed with kind " + std::to_string(ours.kind) + ": " + ours.detail;
        }
        if (ours.canonical == expected)
            return std::string();
        if (WithoutSpace(ours.canonical) == WithoutSpace(expected))
            return "white space beside included text";
        if (xinclude11)
            return "XInclude 1.1 not supported (other output)";
        size_t at = 0;
        while (at < ours.canonical.size() && at < expected.size() && ours.canonical[at] == expected[at])
            ++at;
        const std::string mine = ours.canonical.substr(at, 40);
        const std::string theirs = expected.substr(at, 40);
        if (mine.rfind(" xml:base=", 0) == 0 || theirs.rfind(" xml:base=", 0) == 0)
            return "xml:base";
        if (mine.rfind(" xml:lang=", 0) == 0 || theirs.rfind(" xml:lang=", 0) == 0)
            return "xml:lang";
        return "output differs at " + std::to_string(at) + ": ours '" + mine + "' expected '" + theirs + "'";
    }
    // An error case.
    const bool ownKind =
        (ours.kind > k_nXInclude__begin_ && ours.kind < k_nXInclude__end_) ||
        (ours.kind >= k_nXPointer_invalid && ours.kind <= k_nXPointer_warning_element_not_found) ||
        ours.kind == k_Other_RecursionLimitReached;
    if (ownKind)
        return std::string();
    if (ours.kind == 0 && xinclude11)
        return "XInclude 1.1 not supported (no error)";
    if (ours.kind == 0)
        return "no error";
    return "error of kind " + std::to_string(ours.kind);
}

// What is wrong with the report line of an error case: empty when it is the message of the record's
// kind (an XInclude or XPointer line, or the line of the bounds of a run) with every placeholder filled.
std::string OwnLineProblem(const QoXIncludeOutcome& ours)
{
    if (ours.report.empty())
        return "no line";
    if (ours.report.find("INTERNAL ERROR") != std::string::npos ||
        ours.report.find("???") != std::string::npos)
        return "report '" + ours.report + "'";
    const bool own = ours.mainClass.find("XInclude_") != std::string::npos ||
                     ours.mainClass.find("XPointer_") != std::string::npos ||
                     (ours.kind == k_Other_RecursionLimitReached &&
                      ours.mainClass.find("RecursionLimitReached") != std::string::npos);
    return own ? std::string() : "line of class " + ours.mainClass + ": '" + ours.report + "'";
}

// The text with the suite's folder left out, so that the reviewed file holds in any checkout: as
// given, with its dot segments taken out (how the resolver writes it) and with links followed.
std::string WithoutFolder(std::string text, const fs::path& root)
{
    for (const std::string& folder :
         {fs::weakly_canonical(root).string(), root.lexically_normal().string(), root.string()})
        for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "$SUITE");
    return text;
}

TEST(XIncludeSuite, CasesAgainstTheirOutputs)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xinclude";
    if (!fs::exists(root / "tests" / "testdescr.xml"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C XInclude test suite is not in " << root;
    const std::vector<SuiteCase> cases = ReadSuite(root);
    // The description lists 196 cases outside its comments.
    ASSERT_EQ(cases.size(), 196u);
    std::map<std::string, std::string> found;
    std::map<std::string, int> byCause;
    size_t agreeWithLibxml2 = 0;
    size_t ownLines = 0;
    std::map<int32_t, std::string> firstByKind;
    if (std::system("xmllint --version > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint is not installed";
    for (const SuiteCase& test : cases)
    {
        // Tests stay offline: these cases include from a web server.
        if (NeedsTheNetwork().count(test.id) != 0)
        {
            found[test.id] = "needs the network";
            ++byCause["needs the network"];
            continue;
        }
        const QoXIncludeOutcome ours = QoXIncludeRead(test.file.string());
        const std::string expected =
            test.output.empty()
                ? std::string()
                : QoInfosetCanonicalWithoutSpaceBetweenTags(QoXIncludeLibxml2Canonical(test.output.string()));
        const std::string cause = Cause(test, ours, expected);
        if (test.type == "error" && ours.kind != 0)
        {
            // The report's line is the message of the record's own kind, never the general one.
            const std::string own = OwnLineProblem(ours);
            if (own.empty())
                ++ownLines;
            else
                ADD_FAILURE() << test.id << ": " << own;
            if (firstByKind.count(ours.kind) == 0)
                firstByKind[ours.kind] = "== " + test.id + " (kind " + std::to_string(ours.kind) + ")\n" +
                                         WithoutFolder(ours.lines, root);
        }
        bool libxml2Failed = false;
        const std::string libxml2 = QoInfosetCanonicalWithoutSpaceBetweenTags(
            QoXIncludeXmllintCanonical(test.file.string(), libxml2Failed));
        if ((ours.kind != 0) == libxml2Failed && (ours.kind != 0 || libxml2 == ours.canonical))
            ++agreeWithLibxml2;
        if (!cause.empty())
        {
            found[test.id] = cause;
            ++byCause[cause];
        }
    }
    std::cout << "[ xinclude ] " << ownLines << " error cases with a line of their own kind\n";
    const fs::path golden =
        fs::path(QO_SOURCE_DIR) / "tests" / "data" / "xmlstack" / "xinclude" / "suite-first-lines.txt";
    std::string firstLines;
    for (const auto& [kind, dump] : firstByKind)
        firstLines += dump;
    EXPECT_EQ(firstLines, QoReviewedGolden(golden, firstLines))
        << "the first lines of each kind differ from " << golden << " (QO_UPDATE_GOLDENS=1 writes them)";
    std::cout << "[ xinclude ] " << cases.size() << " cases, " << cases.size() - found.size()
              << " as expected, " << agreeWithLibxml2 << " with libxml2's outcome and output\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "[ xinclude ]   " << count << " x " << cause << "\n";
    for (const auto& [id, cause] : found)
    {
        const auto known = KnownDifferences().find(id);
        if (known == KnownDifferences().end())
            ADD_FAILURE() << id << ": " << cause;
        else
            EXPECT_EQ(known->second, cause) << id;
    }
    for (const auto& [id, cause] : KnownDifferences())
        EXPECT_TRUE(found.count(id) != 0) << id << " no longer differs (" << cause << ")";
}
} // namespace
