// The "Errors" pane of the running program, driven by mouse and keys under a window manager: a
// document that does not read gives one line, and F4 in the pane follows the line's link to its
// place in the text, where the status bar shows the caret. The places are compared with the line
// that rapper (RDF/XML) or xmllint (XML) names for the same file. A sample of each set runs by
// default; QO_SAMPLE_WHOLE_SETS=1 runs every case, still in one start of the program per set.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace errors_pane_driven_test
{
using namespace editor_test;
namespace fs = std::filesystem;

bool WholeSets()
{
    const char* all = std::getenv("QO_SAMPLE_WHOLE_SETS");
    return all != nullptr && std::string(all) == "1";
}

// About count of the cases spread over the list, or all of them for the whole sets.
std::vector<fs::path> Sample(const std::vector<fs::path>& all, size_t count)
{
    if (WholeSets() || all.size() <= count)
        return all;
    std::vector<fs::path> sample;
    const size_t step = all.size() / count;
    for (size_t i = 0; i < all.size() && sample.size() < count; i += step)
        sample.push_back(all[i]);
    return sample;
}

// The documents of the RDF/XML suite's negative syntax tests, in the manifest's order.
std::vector<fs::path> RdfXmlNegativeCases()
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "rdf-tests/rdf11/rdf-xml";
    std::vector<fs::path> cases;
    bool negative = false;
    for (const std::string& line : FileLines((root / "manifest.ttl").string()))
    {
        if (line.find(" a rdft:") != std::string::npos)
            negative = line.find("rdft:TestXMLNegativeSyntax") != std::string::npos;
        const size_t action = line.find("mf:action <");
        if (negative && action != std::string::npos)
        {
            const size_t from = action + 11;
            cases.push_back(root / line.substr(from, line.find('>', from) - from));
            negative = false;
        }
    }
    return cases;
}

// The not-well-formed documents of the xmltest collection.
std::vector<fs::path> XmltestNotWellFormedCases()
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    std::vector<fs::path> cases;
    if (!fs::exists(root / "xmlconf.xml"))
        return cases;
    for (const QoXmlconfCase& test : QoXmlconfCasesOf(root, "xmltest"))
        if (test.type == "not-wf")
            cases.push_back(test.file);
    return cases;
}

// The line that a peer names first for each file, 0 when it names none: one shell runs the peer
// over the whole list. run is a shell command on "$f" that prints the peer's first line that names
// the place; place finds the line number in it.
std::map<std::string, int> PeerLines(const std::vector<fs::path>& files, const std::string& run,
                                     const std::regex& place, const std::string& listFile)
{
    {
        std::ofstream out(listFile);
        for (const fs::path& file : files)
            out << file.string() << "\n";
    }
    ChildProcess shell(
        {"/bin/sh", "-c", "while IFS= read -r f; do echo \"$f|$(" + run + ")\"; done < '" + listFile + "'"});
    std::map<std::string, int> lines;
    std::string line;
    while (shell.ReadLine(line))
    {
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        std::smatch match;
        const std::string said = line.substr(bar + 1);
        lines[line.substr(0, bar)] = std::regex_search(said, match, place) ? std::stoi(match[1]) : 0;
    }
    shell.Wait();
    return lines;
}

// The caret as the status bar showed it last ("1\tLn <line>, Col <column>"), counting from the
// entry first on; {0, 0} when none was shown.
std::pair<int, int> Caret(const Scratch& scratch, size_t first = 0)
{
    const std::vector<std::string> lines = scratch.StatusLines();
    for (size_t i = lines.size(); i > first; --i)
    {
        int line = 0, column = 0;
        if (std::sscanf(lines[i - 1].c_str(), "1\tLn %d, Col %d", &line, &column) == 2)
            return {line, column};
    }
    return {0, 0};
}

// The line a selection shows when the caret stands at its end: a whole line selected with its line
// end puts the caret at the start of the next one.
int ShownLine(int line, int column, int named)
{
    return line == named + 1 && column == 1 ? named : line;
}

// The Errors pane's place on the screen (the main window's bars log, pane id 32804).
std::optional<Geometry> ErrorsPane(const Scratch& scratch)
{
    for (const std::string& line : scratch.Bars())
    {
        const std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() >= 8 && fields[0] == "pane" && fields[1] == "32804" && fields[2] == "1")
            return ParseGeometry(fields[7]);
    }
    return std::nullopt;
}

// Follows the pane's first message line with F4: a click into the empty part of the list gives it
// the keyboard (a click on a line would follow that line's link itself). The caret that the status
// bar shows afterwards.
std::pair<int, int> FollowFirstErrorLine(const Scratch& scratch)
{
    const std::optional<Geometry> pane = ErrorsPane(scratch);
    if (!pane)
        return {0, 0};
    const size_t before = scratch.StatusLines().size();
    Xdotool({"mousemove", "--sync", std::to_string(pane->x + pane->width / 2),
             std::to_string(pane->y + pane->height - 30), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys({"F4"});
    // A caret that stays where it was shows no new entry.
    WaitUntil([&] { return Caret(scratch, before).first != 0; }, 10000);
    // The selection may still move the caret once more as the view scrolls.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return Caret(scratch);
}

// The load problems the document log told for the document, from its entry first on: the line and
// the text of each.
std::vector<std::pair<int, std::string>> Problems(const Scratch& scratch, const std::string& title,
                                                  size_t first = 0)
{
    std::vector<std::pair<int, std::string>> problems;
    const std::vector<std::string> lines = scratch.DocumentLines();
    for (size_t i = first; i < lines.size(); ++i)
    {
        const std::vector<std::string> fields = Fields(lines[i], '\t');
        if (fields.size() >= 4 && fields[0] == "problem" && fields[1] == title)
            problems.emplace_back(std::stoi(fields[2]), fields[3]);
    }
    return problems;
}

// The kind of view the document showed first (1 the text, 3 the model); 0 before it showed one.
int FirstView(const Scratch& scratch, const std::string& title)
{
    for (const std::string& line : scratch.DocumentLines())
    {
        const std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() == 5 && fields[0] == "switch" && fields[1] == title)
            return std::stoi(fields[4]);
    }
    return 0;
}

void ReportReadAsModel(const std::vector<std::string>& names, const std::string& cause)
{
    if (names.empty())
        return;
    std::cout << "[ errors ]   " << names.size() << " x " << cause << "\n";
    for (const std::string& name : names)
        std::cout << "[ errors ]     " << name << "\n";
}

std::string ActiveTab(const Scratch& scratch)
{
    const std::string tabs = scratch.Tabs();
    return tabs.substr(0, tabs.find('\t'));
}

size_t TabCount(const Scratch& scratch)
{
    const std::string tabs = scratch.Tabs();
    const size_t tab = tabs.find('\t');
    if (tab == std::string::npos || tab + 1 == tabs.size())
        return 0;
    return size_t(std::count(tabs.begin() + long(tab), tabs.end(), '|')) + 1;
}

// What one case showed: the line the pane's entry names, where its link put the caret, and the
// peer's line.
struct Outcome
{
    std::string name;
    size_t lines = 0;
    int ours = 0;
    int caret = 0;
    int peer = 0;
    std::string text;
};

// Prints the counts and every difference from the peer, grouped by its cause.
void Report(const char* set, const char* peer, const std::vector<Outcome>& outcomes)
{
    std::map<std::string, std::vector<std::string>> byCause;
    size_t agree = 0;
    for (const Outcome& outcome : outcomes)
    {
        if (outcome.lines != 1)
            continue;
        std::string cause;
        if (outcome.ours == 0)
            cause = "the program's error names no line (its place is not known)";
        else if (outcome.peer == 0)
            cause = std::string(peer) + " names no line (it reads the document, or reports no place)";
        else if (outcome.ours == outcome.peer)
            ++agree;
        else if (outcome.ours < outcome.peer)
            cause = "the program names an earlier line (the start of the element or declaration at fault)";
        else
            cause = "the program names a later line (it reads on before it stops)";
        if (!cause.empty())
            byCause[cause].push_back(outcome.name + ": ours " + std::to_string(outcome.ours) + ", " + peer +
                                     " " + std::to_string(outcome.peer) + " (" + outcome.text + ")");
    }
    std::cout << "[ errors ] " << set << ": " << outcomes.size() << " cases, " << agree << " on " << peer
              << "'s line\n";
    for (const auto& [cause, cases] : byCause)
    {
        std::cout << "[ errors ]   " << cases.size() << " x " << cause << "\n";
        for (const std::string& c : cases)
            std::cout << "[ errors ]     " << c << "\n";
    }
}

// Brings the main window to the front, so that the keys reach it.
void ActivateMainWindow()
{
    const std::string window = MainWindow();
    if (!window.empty())
        Xdotool({"windowactivate", "--sync", window});
}

class ErrorsPaneDrivenTest : public WindowManagedEditorTest
{
protected:
    void SetUp() override
    {
        WindowManagedEditorTest::SetUp();
        for (const char* tool : {"/usr/bin/rapper", "/usr/bin/xmllint", "/usr/bin/xclip"})
            if (!fs::exists(tool))
                QO_SKIP_OR_FAIL_UNDER_CI() << tool << " is not installed";
    }

    // Waits until the tabs and the status bar have not changed for a second and a half.
    void WaitForQuiet()
    {
        std::string last;
        int still = 0;
        WaitUntil(
            [&]
            {
                const std::string now = scratch.Tabs() + std::to_string(scratch.StatusLines().size());
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 15;
            },
            60000);
    }
};

TEST_F(ErrorsPaneDrivenTest, RdfXmlNegativeCasesGiveOneErrorLineThatLeadsToItsLine)
{
    const std::vector<fs::path> cases = Sample(RdfXmlNegativeCases(), 6);
    if (cases.empty())
        GTEST_SKIP() << "the RDF/XML suite is not in " << QO_TESTDATA_DIR;
    // Each case under a name of its own: the folder and the file.
    const std::string folder = scratch.Path("negative");
    fs::create_directories(folder);
    std::vector<std::string> files;
    std::map<std::string, fs::path> caseOf;
    for (const fs::path& test : cases)
    {
        const std::string title = test.parent_path().filename().string() + "-" + test.filename().string();
        files.push_back(folder + "/" + title);
        fs::copy_file(test, files.back());
        caseOf[title] = test;
    }
    const std::map<std::string, int> peer =
        PeerLines(cases,
                  "o=$(rapper -q -i rdfxml -c \"$f\" 2>&1); l=$(echo \"$o\" | grep -m1 'rapper: Error'); "
                  "[ -n \"$l\" ] || l=$(echo \"$o\" | grep -m1 'rapper: Warning'); echo \"$l\"",
                  std::regex(R"(\.rdf:(\d+) - )"), scratch.Path("rapper.list"));

    // The first file starts the program; every further one is handed over by a start of its own
    // (which ends at once), as a user opens files one by one: its document becomes the active one.
    std::unique_ptr<Editor> editor;
    std::vector<Outcome> outcomes;
    std::vector<std::string> readAsModel;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string title = fs::path(files[i]).filename().string();
        SCOPED_TRACE(title);
        if (editor == nullptr)
            editor = std::make_unique<Editor>(scratch, std::vector<std::string>{files[i]});
        else
        {
            Editor handOver(scratch, {files[i]});
            EXPECT_EQ(handOver.WaitForExit(), 0);
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                return ActiveTab(scratch) == title && FirstView(scratch, title) != 0 &&
                       ErrorsPane(scratch).has_value();
            },
            120000))
            << scratch.Tabs();
        ASSERT_TRUE(WaitUntil([] { return !WindowsNamed(" - Ontoforge$").empty(); }));
        WaitForQuiet();
        ActivateMainWindow();
        Outcome outcome;
        outcome.name =
            caseOf[title].parent_path().filename().string() + "/" + caseOf[title].filename().string();
        const auto problems = Problems(scratch, title);
        if (FirstView(scratch, title) == 3)
        {
            // The reader took the text: the model shows, without an error line.
            EXPECT_TRUE(problems.empty());
            readAsModel.push_back(outcome.name);
            continue;
        }
        outcome.lines = problems.size();
        EXPECT_EQ(problems.size(), 1u) << "one Errors line";
        if (!problems.empty())
        {
            outcome.ours = problems.front().first;
            outcome.text = problems.front().second;
            const auto [line, column] = FollowFirstErrorLine(scratch);
            outcome.caret = ShownLine(line, column, outcome.ours);
            // The link selects the node at fault from its first line, the line named; the caret
            // stands at the selection's end, which for an element of several lines lies below.
            EXPECT_GE(outcome.caret, outcome.ours) << "the link shows the line it names";
            EXPECT_LE(outcome.caret, outcome.ours + 10) << "the link shows the line it names";
        }
        outcome.peer = peer.count(caseOf[title].string()) != 0 ? peer.at(caseOf[title].string()) : 0;
        if (outcomes.size() < 2)
            SaveScreen("errors-rdfxml-" + std::to_string(outcomes.size()));
        outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes.size() + readAsModel.size(), files.size());
    Report("RDF/XML negative syntax cases", "rapper", outcomes);
    ReportReadAsModel(readAsModel, "the reader takes the text as RDF/XML");
    for (const std::string& name : readAsModel)
        ADD_FAILURE() << name << ": a negative case that the reader takes";
    EXPECT_TRUE(scratch.Messages().empty());
}

// A not-well-formed file is refused by the open itself, with one message; a not-well-formed text
// in a document's text view gives one Errors line when the RDF/OWL view is asked for. The cases'
// texts reach the view through the clipboard, as a user pastes them.
TEST_F(ErrorsPaneDrivenTest, NotWellFormedTextsGiveOneErrorLineThatLeadsToItsLine)
{
    const std::vector<fs::path> cases = Sample(XmltestNotWellFormedCases(), 6);
    if (cases.empty())
        GTEST_SKIP() << "the XML conformance suite is not in " << QO_TESTDATA_DIR;
    const std::map<std::string, int> peer =
        PeerLines(cases, "xmllint --noout \"$f\" 2>&1 | grep -m1 -E ':[0-9]+: '", std::regex(R"(:(\d+): )"),
                  scratch.Path("xmllint.list"));

    // Three of the cases opened as .rdf files, and a document to paste into.
    const std::string folder = scratch.Path("notwf");
    fs::create_directories(folder);
    std::vector<std::string> arguments;
    for (size_t i = 0; i < 3 && i < cases.size(); ++i)
    {
        arguments.push_back(folder + "/" + cases[i].stem().string() + ".rdf");
        fs::copy_file(cases[i], arguments.back());
    }
    const std::string paste = folder + "/paste.rdf";
    {
        std::ofstream out(paste);
        out << "<?xml version=\"1.0\"?>\n<rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n";
    }
    arguments.push_back(paste);
    auto editor = std::make_unique<Editor>(scratch, arguments);
    const size_t refused = arguments.size() - 1;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            if (scratch.Messages().size() >= refused)
                return true;
            if (!WindowsNamed("^Ontoforge$").empty())
                Keys({"Return"});
            return false;
        },
        120000))
        << scratch.Messages().size();
    for (size_t i = 0; i < refused; ++i)
        EXPECT_EQ(scratch.Messages()[i],
                  "Ontoforge\tSorry, but the file \"" + arguments[i] + "\" could not be opened!\t1");
    // The document's text shown; after a start of its own when the program ended.
    std::string window;
    const auto showText = [&]
    {
        if (!editor->Running())
            editor = std::make_unique<Editor>(scratch, std::vector<std::string>{paste});
        if (!WaitUntil([&] { return TabCount(scratch) == 1; }))
            return false;
        WaitForQuiet();
        if (!ShowTextTab(scratch, "paste.rdf"))
            return false;
        window = WindowNamed("^paste\\.rdf - Ontoforge$");
        return !window.empty();
    };
    ASSERT_TRUE(showText()) << scratch.Tabs();

    std::vector<Outcome> outcomes;
    std::vector<std::string> readAsModel;
    std::vector<std::string> ended;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const fs::path& test = cases[i];
        const std::string name = test.parent_path().parent_path().filename().string() + "/" +
                                 test.parent_path().filename().string() + "/" + test.filename().string();
        SCOPED_TRACE(name);
        ASSERT_EQ(
            std::system(("xclip -selection clipboard -t UTF8_STRING -i '" + test.string() + "'").c_str()), 0);
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"mousemove", "--window", window, "400", "300", "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Keys({"ctrl+a", "Delete", "ctrl+v"});
        const size_t documentLines = scratch.DocumentLines().size();
        std::optional<StripLine> strip = WaitForStrip(scratch, "paste.rdf", "Text");
        ASSERT_TRUE(strip.has_value());
        ClickTab(*strip, "RDF/OWL");
        std::string switched;
        const bool told = WaitUntil(
            [&]
            {
                const std::vector<std::string> lines = scratch.DocumentLines();
                for (size_t at = documentLines; at < lines.size(); ++at)
                    if (lines[at].rfind("switch\tpaste.rdf\t3\t", 0) == 0)
                        switched = lines[at];
                return !switched.empty() || !editor->Running();
            },
            60000);
        if (!editor->Running())
        {
            ADD_FAILURE() << name << ": the program ended on the switch";
            ended.push_back(name);
            if (!showText())
            {
                ADD_FAILURE() << "the program did not show the text again after " << name;
                break;
            }
            continue;
        }
        ASSERT_TRUE(told);
        if (switched == "switch\tpaste.rdf\t3\t1\t3")
        {
            // The pasted text reads as a model: no error line; back to the text.
            readAsModel.push_back(name);
            ASSERT_TRUE(ShowTextTab(scratch, "paste.rdf"));
            continue;
        }
        EXPECT_EQ(switched, "switch\tpaste.rdf\t3\t0\t1") << "refused, the text stays";
        Outcome outcome;
        outcome.name = name;
        const auto problems = Problems(scratch, "paste.rdf", documentLines);
        outcome.lines = problems.size();
        EXPECT_EQ(problems.size(), 1u) << "one Errors line";
        if (!problems.empty())
        {
            outcome.ours = problems.front().first;
            outcome.text = problems.front().second;
            const auto [line, column] = FollowFirstErrorLine(scratch);
            outcome.caret = ShownLine(line, column, outcome.ours);
            // The selection starts on the line named; the caret stands at its end.
            EXPECT_GT(outcome.ours, 0) << "the error names its line";
            EXPECT_GE(outcome.caret, outcome.ours) << "the link shows the line it names";
            EXPECT_LE(outcome.caret, outcome.ours + 10) << "the link shows the line it names";
        }
        outcome.peer = peer.count(test.string()) != 0 ? peer.at(test.string()) : 0;
        if (i < 2)
            SaveScreen("errors-notwf-" + std::to_string(i));
        outcomes.push_back(outcome);
    }
    Report("xmltest not-wf cases pasted into a text", "xmllint", outcomes);
    ReportReadAsModel(readAsModel,
                      "the pasted text reads (what made the file not well-formed does not travel "
                      "as text: its bytes, or entities outside the document)");
    ReportReadAsModel(ended, "the program ends on the switch");
}

// The Errors pane's lines as its context menu's Copy All puts them on the clipboard.
std::vector<std::string> CopiedPaneLines(const Scratch& scratch)
{
    const std::optional<Geometry> pane = ErrorsPane(scratch);
    if (!pane)
        return {};
    std::system("printf '' | xclip -selection clipboard -i");
    Xdotool({"mousemove", "--sync", std::to_string(pane->x + pane->width / 2),
             std::to_string(pane->y + pane->height - 30), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // From the end: Clear, Find Next and Find Previous (off without a search text), Find, Copy All.
    // With no lines every item but Filter is off: its submenu opens, and Escape closes both.
    Keys({"Up", "Up", "Up", "Return"});
    std::vector<std::string> lines;
    WaitUntil(
        [&]
        {
            ChildProcess paste({"/usr/bin/xclip", "-selection", "clipboard", "-o"});
            lines.clear();
            for (std::string line; paste.ReadLine(line);)
                lines.push_back(line);
            paste.Wait();
            return !lines.empty();
        },
        5000);
    if (lines.empty())
        Keys({"Escape", "Escape"});
    return lines;
}

// Keys of the RDF/OWL menu, which has no letter of its own: it lies left of Tools.
void RdfOwlMenu(const std::vector<std::string>& keys)
{
    ActivateMainWindow();
    std::vector<std::string> all{"alt+t", "Left"};
    all.insert(all.end(), keys.begin(), keys.end());
    Keys(all);
}

// The statement's subject as a line shows it: the text after its last ": ", cut to 12 characters.
std::string SubjectOf(const std::string& line)
{
    const size_t colon = line.rfind(": ");
    return colon == std::string::npos ? std::string() : line.substr(colon + 2, 12);
}

// An OWL Full document of the OWL test suite read at the OWL DL and Lite levels: the syntax check
// lists its problems grouped by subject (further problems of a subject indented below its first);
// F4 follows the first to its item; the inconsistency switch of the View menu changes its check
// mark.
TEST_F(ErrorsPaneDrivenTest, OwlFullDocumentsShowTheirProblemsAtDLAndLiteGroupedBySubject)
{
    const fs::path source = fs::path(QO_TESTDATA_DIR) / "owl-tests/owl1/Class/nonconclusions005.rdf";
    if (!fs::exists(source))
        GTEST_SKIP() << "the OWL test suite is not in " << QO_TESTDATA_DIR;
    const std::string file = scratch.Path("full.rdf");
    fs::copy_file(source, file);
    Editor editor(scratch, {file});
    ASSERT_TRUE(
        WaitUntil([&] { return FirstView(scratch, "full.rdf") == 3 && ErrorsPane(scratch).has_value(); }));
    WaitForQuiet();
    for (const auto& [level, key] : {std::pair<std::string, std::string>{"DL", "d"}, {"Lite", "l"}})
    {
        SCOPED_TRACE(level);
        RdfOwlMenu({"r", key});
        WaitForQuiet();
        RdfOwlMenu({"x"});
        WaitForQuiet();
        const std::vector<std::string> lines = CopiedPaneLines(scratch);
        SaveScreen("errors-owl-" + level);
        ASSERT_FALSE(lines.empty()) << "an OWL Full document has problems at this level";
        size_t children = 0;
        std::string subject;
        for (const std::string& line : lines)
        {
            std::cout << "[ errors ] OWL " << level << ": " << line << "\n";
            if (!line.empty() && line[0] == '\t')
            {
                ++children;
                EXPECT_EQ(SubjectOf(line), subject) << "a further problem of the group's subject";
            }
            else
                subject = SubjectOf(line);
        }
        EXPECT_NE(lines.front().substr(0, 1), "\t") << "a group starts at the top";
        EXPECT_GT(children, 0u) << "a subject with more than one problem";
        bool atLevel = false;
        for (const std::string& line : lines)
            atLevel = atLevel || line.find("OWL " + level) != std::string::npos;
        EXPECT_TRUE(atLevel) << "the problems name the level";
    }
    // F4 in the pane follows the first line to its item.
    FollowFirstErrorLine(scratch);
    SaveScreen("errors-owl-f4");

    // The inconsistency switch: its check mark follows the View menu's item.
    const auto checked = [&]
    {
        for (const std::string& line : scratch.Bars())
            if (line.rfind("check\t23800\t", 0) == 0)
                return Fields(line, '\t')[2];
        return std::string();
    };
    const std::string before = checked();
    ActivateMainWindow();
    Keys({"alt+v", "i"});
    EXPECT_TRUE(WaitUntil([&] { return checked() != before; }, 20000)) << before;
    WaitForQuiet();

    EXPECT_TRUE(scratch.Messages().empty());
}
} // namespace errors_pane_driven_test
