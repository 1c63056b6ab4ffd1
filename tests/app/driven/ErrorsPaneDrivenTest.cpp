// The "Errors" pane of the running program, driven by mouse and keys under a window manager: a
// document that does not read gives one line, and F4 in the pane follows the line's link to its
// place in the text, where the status bar shows the caret. The places are compared with the line
// that rapper (RDF/XML) or xmllint (XML) names for the same file. A sample of each set runs by
// default; QO_SAMPLE_WHOLE_SETS=1 runs every case, still in one start of the program per set.
// The pane's Clear empties it until the next check, and a click in the "Overview" pane moves the
// active document's diagram.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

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

// Presses F4 in the pane, which follows its first message line: a click into the empty part of the
// list gives it the keyboard (a click on a line would follow that line's link itself). False when
// the pane does not show.
bool PressF4InErrorsPane(const Scratch& scratch)
{
    const std::optional<Geometry> pane = ErrorsPane(scratch);
    if (!pane)
        return false;
    Xdotool({"mousemove", "--sync", std::to_string(pane->x + pane->width / 2),
             std::to_string(pane->y + pane->height - 30), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keys({"F4"});
    return true;
}

// Follows the pane's first message line with F4 into a text: the caret that the status bar shows
// afterwards.
std::pair<int, int> FollowFirstErrorLine(const Scratch& scratch)
{
    const size_t before = scratch.StatusLines().size();
    if (!PressF4InErrorsPane(scratch))
        return {0, 0};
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
        Activate(window);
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
        QO_SKIP_OR_FAIL_UNDER_CI() << "the RDF/XML suite is not in " << QO_TESTDATA_DIR;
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
    const std::vector<fs::path> all = XmltestNotWellFormedCases();
    std::vector<fs::path> cases = Sample(all, 6);
    // The sample also takes the entities that refer to themselves or close an element they did not
    // open: their error stands at the reference, on the line below the declarations.
    for (const fs::path& test : all)
        for (const char* name : {"071.xml", "074.xml", "075.xml"})
            if (test.filename() == name && test.parent_path().filename() == "sa" &&
                std::find(cases.begin(), cases.end(), test) == cases.end())
                cases.push_back(test);
    if (cases.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not in " << QO_TESTDATA_DIR;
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
        Activate(window);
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
        if (name == "not-wf/sa/071.xml" || name == "not-wf/sa/074.xml" ||
            name == "not-wf/sa/075.xml")
        {
            EXPECT_EQ(outcome.ours, outcome.peer) << "the entity's reference, where xmllint names it";
        }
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

// Clear from the Errors pane's context menu: its last item.
void ClearPane(const Scratch& scratch)
{
    const std::optional<Geometry> pane = ErrorsPane(scratch);
    if (!pane)
        return;
    Xdotool({"mousemove", "--sync", std::to_string(pane->x + pane->width / 2),
             std::to_string(pane->y + pane->height - 30), "click", "3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Keys({"Up", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
        QO_SKIP_OR_FAIL_UNDER_CI() << "the OWL test suite is not in " << QO_TESTDATA_DIR;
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
    // F4 in the pane follows the first line to its item (in the model: no caret shows).
    PressF4InErrorsPane(scratch);
    WaitForQuiet();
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

    // Clear, the last item of the pane's context menu, empties the pane; the syntax check fills it
    // again with the same lines.
    const std::vector<std::string> filled = CopiedPaneLines(scratch);
    ASSERT_FALSE(filled.empty());
    ClearPane(scratch);
    WaitForQuiet();
    SaveScreen("errors-owl-cleared");
    EXPECT_TRUE(CopiedPaneLines(scratch).empty()) << "the pane is empty after Clear";
    RdfOwlMenu({"x"});
    WaitForQuiet();
    EXPECT_EQ(CopiedPaneLines(scratch), filled) << "the check lists the problems again";

    EXPECT_TRUE(scratch.Messages().empty());
}
// The place of a pane of the main window on the screen (bars log), when it shows.
std::optional<Geometry> PaneOnScreen(const Scratch& scratch, const std::string& id)
{
    for (const std::string& line : scratch.Bars())
    {
        const std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() >= 8 && fields[0] == "pane" && fields[1] == id && fields[2] == "1")
            return ParseGeometry(fields[7]);
    }
    return std::nullopt;
}

// How many pixels of two pictures of one area differ.
int Differing(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    int count = 0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    for (size_t i = 0; i < size_t(a.GetWidth()) * size_t(a.GetHeight()); ++i, p += 3, q += 3)
        count += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    return count;
}

// A picture of the area once two looks a moment apart agree: what the window shows when it has
// finished painting.
wxImage Settled(const Geometry& area)
{
    wxImage last = ScreenArea(area);
    WaitUntil(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            wxImage now = ScreenArea(area);
            return Differing(std::exchange(last, now), now) == 0;
        },
        10000);
    return last;
}

// The box around the dark pixels of an area (outlines and texts), if there are any.
std::optional<Geometry> DarkBox(const wxImage& screen, const Geometry& area)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.y; y < area.y + area.height && y < screen.GetHeight(); ++y)
        for (int x = area.x; x < area.x + area.width && x < screen.GetWidth(); ++x)
            if (screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) < 3 * 110)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    return Geometry{left, top, right - left + 1, bottom - top + 1};
}

// A class with many super-classes: a diagram much taller than its window.
std::string ManySuperClasses(int count)
{
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                       "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                       "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                       "  <owl:Class rdf:about=\"http://example.org/C\">\n";
    for (int i = 0; i < count; ++i)
        text += "    <rdfs:subClassOf rdf:resource=\"http://example.org/C" + std::to_string(i) + "\"/>\n";
    text += "  </owl:Class>\n";
    for (int i = 0; i < count; ++i)
        text += "  <owl:Class rdf:about=\"http://example.org/C" + std::to_string(i) + "\"/>\n";
    return text + "</rdf:RDF>\n";
}

// The "Overview" pane of the running program shows the miniature of the active document's
// diagram: a click near its bottom moves the diagram down, one near its top back to where it was.
TEST_F(ErrorsPaneDrivenTest, AClickInTheOverviewPaneMovesTheActiveDiagram)
{
    const std::string file = scratch.Path("many.rdf");
    std::ofstream(file) << ManySuperClasses(150);
    Editor editor(scratch, {file});
    std::optional<StripLine> strip = WaitForStrip(scratch, "many.rdf", "RDF/OWL");
    ASSERT_TRUE(strip.has_value()) << scratch.Tabs();
    WaitForQuiet();
    ActivateMainWindow();
    // The arrow of the globals grid's first row (the class C) shows the class in the diagram, with
    // the focus; "*" unfolds all its super-classes below it.
    const Geometry view = strip->view;
    Xdotool({"mousemove", "--sync", std::to_string(view.x + 9), std::to_string(view.y + 71), "click", "1"});
    WaitForQuiet();
    const wxImage folded = Settled(view);
    // The class's box: the dark pixels of the diagram, past its corner button and scroll bars. A
    // click on the left end of its name gives it the focus.
    const Geometry inner{view.x + 20, view.y + 25, view.width - 45, view.height - 50};
    const std::optional<Geometry> box = DarkBox(Screen(), inner);
    ASSERT_TRUE(box.has_value()) << "the class shows in the diagram";
    Xdotool({"mousemove", "--sync", std::to_string(box->x + 8), std::to_string(box->y + box->height - 5),
             "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys({"asterisk"});
    EXPECT_TRUE(WaitUntil([&] { return Differing(folded, ScreenArea(view)) > 500; }, 15000))
        << "the diagram unfolded";
    std::optional<Geometry> overview;
    ASSERT_TRUE(WaitUntil([&] { return (overview = PaneOnScreen(scratch, "32894")).has_value(); }, 20000))
        << "the Overview pane shows";
    ASSERT_GT(overview->height, 40);
    const wxImage top = Settled(view);
    const wxImage miniature = Settled(*overview);
    SaveScreen("overview-before");

    // Near the miniature's bottom: the diagram shows another part, the miniature its frame there.
    const auto clickAt = [](int x, int y)
    {
        Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    clickAt(overview->x + overview->width / 2, overview->y + overview->height - 6);
    EXPECT_TRUE(WaitUntil([&] { return Differing(top, ScreenArea(view)) > 500; }, 15000))
        << "the diagram moved";
    const wxImage moved = Settled(view);
    SaveScreen("overview-moved");
    EXPECT_GT(Differing(miniature, Settled(*overview)), 0) << "the miniature's frame moved";

    // Near its top: the diagram is back at its start, as it was drawn first.
    clickAt(overview->x + overview->width / 2, overview->y + 3);
    EXPECT_TRUE(WaitUntil([&] { return Differing(moved, ScreenArea(view)) > 500; }, 15000))
        << "the diagram moved back";
    const wxImage back = Settled(view);
    SaveScreen("overview-back");
    EXPECT_LT(Differing(top, back), Differing(top, moved) / 10) << "the diagram shows its start again";
    EXPECT_TRUE(scratch.Messages().empty());
}
} // namespace errors_pane_driven_test
