// The cases of the W3C XML conformance suite that give an expected output: the information set that
// the facade builds with DTD processing, written in the suite's canonical form, equals that output.
// Differences are listed with their causes in a table; one that the table does not list fails.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// What a selected case keeps for the run: the document to load and the output file its form must
// equal byte for byte.
struct InfosetSuiteCase
{
    fs::path file;
    fs::path output;
};

// The cause of a difference: the first point where the two forms part, by what stands there.
std::string InfosetSuiteCause(const std::string& ours, const std::string& expected)
{
    // The checks run from the most particular to the most general and the first match names the
    // cause, so their order matters.
    if (expected.find("<!DOCTYPE") != std::string::npos && ours.find("<!DOCTYPE") == std::string::npos)
        return "notations of the second canonical form not written";
    // Compares what precedes the first "]>" on each side, which is the whole notation list; a
    // difference after it is left to the checks below.
    if (expected.rfind("<!", 0) == 0 &&
        expected.substr(0, expected.find("]>")) != ours.substr(0, ours.find("]>")))
        return "notations";
    // Has to come before the search for the first difference: "<a>&#10;<b></b></a>" against
    // "<a><b></b></a>" parts at "&#10;" and would otherwise be called "line ends".
    if (QoInfosetCanonicalWithoutSpaceBetweenTags(ours) ==
        QoInfosetCanonicalWithoutSpaceBetweenTags(expected))
        return "white space between tags";
    size_t at = 0;
    while (at < ours.size() && at < expected.size() && ours[at] == expected[at])
        ++at;
    // When one form is a prefix of the other, at equals its size and substr gives an empty string,
    // which matches none of the prefixes below.
    const std::string theirs = expected.substr(at, 12);
    const std::string mine = ours.substr(at, 12);
    // The canonical writer escapes every ampersand of the text, so one that starts neither a
    // character reference nor one of these four escapes comes from a reference written as
    // "&name;". Its semicolon must lie within the twelve characters, which allows names of up to
    // ten.
    if (mine.rfind("&", 0) == 0 && mine.find(';') != std::string::npos && mine.rfind("&amp;", 0) != 0 &&
        mine.rfind("&lt;", 0) != 0 && mine.rfind("&gt;", 0) != 0 && mine.rfind("&quot;", 0) != 0 &&
        mine.rfind("&#", 0) != 0)
        return "entity left unexpanded";
    if (theirs.rfind("<?", 0) == 0 || mine.rfind("<?", 0) == 0)
        return "processing instruction";
    // Matches where a reference stands against something else. "&#10;" against "&#13;" shares
    // "&#1", parts at "0;" and "3;", and ends up as "text".
    if (theirs.rfind("&#10;", 0) == 0 || theirs.rfind("&#13;", 0) == 0 || mine.rfind("&#13;", 0) == 0 ||
        mine.rfind("&#10;", 0) == 0)
        return "line ends";
    if (theirs.rfind(" ", 0) == 0 || mine.rfind(" ", 0) == 0 || theirs.rfind("=", 0) == 0 ||
        mine.rfind("=", 0) == 0 || theirs.rfind(">", 0) == 0 || mine.rfind(">", 0) == 0)
        return "attributes";
    return "text";
}

// The cases whose form differs from the suite's, with why. Any other difference fails, and so does a
// listed case whose form has come to equal the suite's.
struct InfosetSuiteKnown
{
    const char* file;
    const char* cause;
};
// The file is matched exactly against the path relative to the xmlconf folder. The cause is also
// the key of the summary, so entries with the same wording are reported on one line.
const InfosetSuiteKnown infosetSuiteKnown[] = {
    {"xmltest/valid/sa/012.xml",
     "refused: an attribute named ':' is no qualified name (namespace constraints; libxml2 reports it too)"},
    {"xmltest/invalid/not-sa/022.xml", "refused: a parameter entity holds a conditional section's keyword "
                                       "and its '[' (libxml2 refuses it too)"},
    {"ibm/valid/P28/ibm28v02.xml",
     "the suite's form starts with a processing instruction of the internal subset, which is no child of "
     "the document"},
    {"ibm/valid/P29/ibm29v01.xml",
     "the suite's form starts with a processing instruction of the internal subset, which is no child of "
     "the document"},
    {"ibm/valid/P29/ibm29v02.xml",
     "the suite's form starts with a processing instruction of the internal subset, which is no child of "
     "the document"},
};

// Null means that the case is not listed, and its form must then equal the suite's.
const char* InfosetSuiteKnownCause(const std::string& name)
{
    for (const InfosetSuiteKnown& known : infosetSuiteKnown)
        if (name == known.file)
            return known.cause;
    return nullptr;
}

// Runs the folder's cases; a difference that the table does not list fails the test. Answers the
// number of cases.
size_t InfosetSuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    std::vector<InfosetSuiteCase> cases;
    for (const QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
    {
        // A case that names no edition is kept; one that does is kept only if the list contains a
        // 5, so "1 2 3 4" is left out.
        const bool other = test.recommendation.find("1.1") != std::string::npos ||
                           (!test.edition.empty() && test.edition.find('5') == std::string::npos);
        if (!other && !test.output.empty())
            cases.push_back({test.file, test.output});
    }
    size_t equal = 0;
    std::map<std::string, std::vector<std::string>> listed;   // by the table's cause
    std::map<std::string, std::vector<std::string>> unlisted; // by the cause found
    for (const InfosetSuiteCase& test : cases)
    {
        // Read as binary, since the comparison is byte for byte and must see the line ends as they
        // are.
        std::ifstream in(test.output, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string expected = bytes.str();
        // Each case gets its own storage and facade. The facade is declared after the storage it
        // points to and so is destroyed first, and both outlive the node.
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        storage.SetKeepBlankText(true);
        QoXMLValidator facade(&storage, 52);
        std::string failure;
        QoXMLData* node = QoInfosetLoadAndValidate(facade, test.file.string(), failure);
        const std::string ours = node != nullptr ? QoInfosetCanonicalDocument(facade, node) : std::string();
        const std::string name = fs::relative(test.file, root).string();
        const char* known = InfosetSuiteKnownCause(name);
        // The null check keeps a refused document, whose form is empty, from passing as equal to
        // an empty output.
        if (node != nullptr && ours == expected)
        {
            ++equal;
            // A listed case that now matches fails here, so its entry has to be removed from the
            // table.
            EXPECT_EQ(known, nullptr) << name << " is listed but its form equals the suite's";
            continue;
        }
        const std::string cause =
            node == nullptr ? "not accepted: " + failure : InfosetSuiteCause(ours, expected);
        if (std::getenv("QO_INFOSET_SHOW") != nullptr)
            std::cout << name << "\n  ours:     " << ours << "\n  expected: " << expected << "\n";
        // A listed case is filed under the table's cause; the cause just found is not compared
        // with it.
        if (known != nullptr)
        {
            listed[known].push_back(name);
            continue;
        }
        unlisted[cause].push_back(name);
        // Does not end the function, so the remaining cases still run and the summary is printed.
        ADD_FAILURE() << name << " differs (" << cause << ")\n  ours:     " << ours
                      << "\n  expected: " << expected;
    }
    std::cout << "[ xmlconf  ] " << folder << ": " << cases.size() << " cases with output, " << equal
              << " equal\n";
    // The address of the map tells the two groups apart when the lines are labelled.
    for (const auto* causes : {&listed, &unlisted})
        for (const auto& [cause, files] : *causes)
        {
            std::cout << "    " << (causes == &listed ? "listed" : "NOT LISTED") << ", " << cause << ": "
                      << files.size();
            for (const std::string& file : files)
                std::cout << " " << file;
            std::cout << "\n";
        }
    return cases.size();
}
} // namespace

// The test parameter is an index into this array, so the upper bound of the Range below must grow
// with it.
const char* const infosetSuiteFolders[] = {"xmltest", "sun", "ibm", "eduni"};

class XmlconfInfosetOutput : public testing::TestWithParam<size_t>
{
};

TEST_P(XmlconfInfosetOutput, CanonicalForms)
{
    if (!std::filesystem::exists(std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf" / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << QO_TESTDATA_DIR;
    // A folder that yields no cases fails instead of passing with nothing compared.
    EXPECT_GT(InfosetSuiteRun(infosetSuiteFolders[GetParam()]), 0u);
}

// The range excludes its end, giving indices 0 to 3. The folder becomes part of the test's name,
// so it must be unique and consist of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Folders, XmlconfInfosetOutput, testing::Range<size_t>(0, 4),
                         [](const testing::TestParamInfo<size_t>& info)
                         { return std::string(infosetSuiteFolders[info.param]); });
