// The cases of the W3C XML conformance suite that give an expected output: the information set that
// the facade builds with DTD processing, written in the suite's canonical form, equals that output.
// Differences are listed by cause.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/QoXMLValInfosetCanonical.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// Pairs a suite document with the file that holds its expected canonical form; a case is stored
// only when the suite names such an output.
struct InfosetSuiteCase
{
    fs::path file;
    fs::path output;
};

// The form without white space that stands alone between two tags.
std::string InfosetSuiteWithoutSpaceBetweenTags(const std::string& form)
{
    // The loop copies each tag through its '>' and then looks at the text before the next '<'.
    // That text is dropped only when nothing but blanks is in it: "<a>&#10;<b>" becomes "<a><b>",
    // while "<a> x <b>" stays as it is.
    std::string out;
    size_t at = 0;
    while (at < form.size())
    {
        const size_t close = form.find('>', at);
        if (close == std::string::npos)
        {
            out += form.substr(at);
            break;
        }
        out += form.substr(at, close + 1 - at);
        const size_t open = form.find('<', close);
        std::string between =
            form.substr(close + 1, open == std::string::npos ? std::string::npos : open - close - 1);
        // Blanks are erased from a copy, so text that also holds other characters goes out with
        // its own spacing intact.
        std::string rest = between;
        for (const char* blank : {"&#10;", "&#13;", "&#9;", " "})
            for (size_t p = rest.find(blank); p != std::string::npos; p = rest.find(blank))
                rest.erase(p, std::strlen(blank));
        // Text after the last tag is kept even when blank, since no second tag encloses it.
        if (!rest.empty() || open == std::string::npos)
            out += between;
        at = open == std::string::npos ? form.size() : open;
    }
    return out;
}

// The cause of a difference: the first point where the two forms part, by what stands there.
std::string InfosetSuiteCause(const std::string& ours, const std::string& expected)
{
    // The order of the checks matters: the declaration part and blanks between tags are ruled out
    // first, because either would also move the first differing character and be taken for one of
    // the later causes.
    if (expected.find("<!DOCTYPE") != std::string::npos && ours.find("<!DOCTYPE") == std::string::npos)
        return "notations of the second canonical form not written";
    // Only the part before "]>" is compared. When a form has no "]>", find gives npos and substr
    // takes the whole form.
    if (expected.rfind("<!", 0) == 0 && expected.substr(0, expected.find("]>")) != ours.substr(0, ours.find("]>")))
        return "notations";
    if (InfosetSuiteWithoutSpaceBetweenTags(ours) == InfosetSuiteWithoutSpaceBetweenTags(expected))
        return "white space between tags not kept by the loader";
    // Skips the common prefix. The index stops at the end of the shorter form at the latest, so
    // both substr calls below stay in range and may give an empty string.
    size_t at = 0;
    while (at < ours.size() && at < expected.size() && ours[at] == expected[at])
        ++at;
    const std::string theirs = expected.substr(at, 12);
    const std::string mine = ours.substr(at, 12);
    // A reference such as "&e;" in our form counts as unexpanded; the escapes for markup
    // characters and numeric references are excluded because canonical text holds them
    // legitimately. The ';' has to fall within the 12 characters taken.
    if (mine.rfind("&", 0) == 0 && mine.find(';') != std::string::npos && mine.rfind("&amp;", 0) != 0 &&
        mine.rfind("&lt;", 0) != 0 && mine.rfind("&gt;", 0) != 0 && mine.rfind("&quot;", 0) != 0 &&
        mine.rfind("&#", 0) != 0)
        return "entity left unexpanded";
    if (theirs.rfind("<?", 0) == 0 || mine.rfind("<?", 0) == 0)
        return "processing instruction";
    if (theirs.rfind("&#10;", 0) == 0 || theirs.rfind("&#13;", 0) == 0 || mine.rfind("&#13;", 0) == 0 ||
        mine.rfind("&#10;", 0) == 0)
        return "line ends";
    if (theirs.rfind(" ", 0) == 0 || mine.rfind(" ", 0) == 0 || theirs.rfind("=", 0) == 0 ||
        mine.rfind("=", 0) == 0 || theirs.rfind(">", 0) == 0 || mine.rfind(">", 0) == 0)
        return "attributes";
    return "text";
}

// Cases and equal forms.
std::pair<size_t, size_t> InfosetSuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        return {0, 0};
    std::vector<InfosetSuiteCase> cases;
    for (const QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
    {
        // Leaves out 1.1 cases and those whose edition list lacks the fifth: "1 2 3 4" is skipped,
        // while "5" or an empty list stays.
        const bool other = test.recommendation.find("1.1") != std::string::npos ||
                           (!test.edition.empty() && test.edition.find('5') == std::string::npos);
        if (!other && !test.output.empty())
            cases.push_back({test.file, test.output});
    }
    size_t equal = 0;
    std::map<std::string, std::vector<std::string>> differing;
    for (const InfosetSuiteCase& test : cases)
    {
        // Binary mode keeps the bytes as they are, as the comparison below is exact and line ends
        // count.
        std::ifstream in(test.output, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string expected = bytes.str();
        // Storage and facade are new for each case, so no state of one document reaches the next.
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        // Blank text is part of the canonical form, so it has to be kept from the load onwards.
        storage.SetKeepBlankText(true);
        QoXMLValidator facade(&storage, 52);
        std::string failure;
        QoXMLData* node = QoInfosetLoadAndValidate(facade, test.file.string(), failure);
        const std::string ours = node != nullptr ? QoInfosetCanonicalDocument(facade, node) : std::string();
        const std::string name = fs::relative(test.file, root).string();
        // A document that does not load or validate still counts as a case but not as an equal
        // one, so it pulls the result towards the floor.
        if (node == nullptr)
            differing["not accepted: " + failure].push_back(name);
        else if (ours == expected)
            ++equal;
        else
        {
            differing[InfosetSuiteCause(ours, expected)].push_back(name);
            // Setting QO_INFOSET_SHOW to any value prints both forms in full for each differing
            // case.
            if (std::getenv("QO_INFOSET_SHOW") != nullptr)
                std::cout << name << "\n  ours:     " << ours << "\n  expected: " << expected << "\n";
        }
    }
    std::cout << "[ xmlconf  ] " << folder << ": " << cases.size() << " cases with output, " << equal
              << " equal\n";
    for (const auto& [cause, files] : differing)
    {
        std::cout << "    " << cause << ": " << files.size();
        for (size_t i = 0; i < files.size() && i < 8; ++i)
            std::cout << " " << files[i];
        std::cout << "\n";
    }
    return {cases.size(), equal};
}
} // namespace

// The floors are the equal forms as measured; a drop shows in the listed causes.
const struct
{
    const char* folder;
    // The least number of equal forms for the folder; more are accepted, fewer fail the test.
    size_t floor;
} infosetSuiteFolders[] = {{"xmltest", 152}, {"sun", 13}, {"ibm", 105}, {"eduni", 8}};

class XmlconfInfosetOutput : public testing::TestWithParam<size_t>
{
};

TEST_P(XmlconfInfosetOutput, CanonicalForms)
{
    // Checked here as well because the run returns {0, 0} without the suite, which would fail the
    // first expectation instead of skipping.
    if (!std::filesystem::exists(std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf" / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << QO_TESTDATA_DIR;
    const auto& folder = infosetSuiteFolders[GetParam()];
    const auto [cases, equal] = InfosetSuiteRun(folder.folder);
    EXPECT_GT(cases, 0u);
    EXPECT_GE(equal, folder.floor);
}

// The range holds indexes into infosetSuiteFolders, so its end must change with the number of
// rows. The folder becomes part of the test name and so may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Folders, XmlconfInfosetOutput, testing::Range<size_t>(0, 4),
                         [](const testing::TestParamInfo<size_t>& info)
                         { return std::string(infosetSuiteFolders[info.param].folder); });
