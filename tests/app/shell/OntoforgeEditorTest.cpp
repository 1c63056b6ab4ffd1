// The editor as its users meet it: started with files under an X server with a window manager,
// driven by keys, started again.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "app/shell/OntoforgeApp.h"
#include "platform/mfc/GdiObjects.h"
#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

using namespace editor_test;

namespace
{
std::string Ontology(const std::string& name)
{
    return std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
}

Geometry GeometryOf(const std::string& window)
{
    Geometry geometry;
    for (const std::string& line : Xdotool({"getwindowgeometry", window}))
    {
        std::smatch match;
        if (std::regex_search(line, match, std::regex(R"(Position: (-?\d+),(-?\d+))")))
        {
            geometry.x = std::stoi(match[1]);
            geometry.y = std::stoi(match[2]);
        }
        else if (std::regex_search(line, match, std::regex(R"(Geometry: (\d+)x(\d+))")))
        {
            geometry.width = std::stoi(match[1]);
            geometry.height = std::stoi(match[2]);
        }
    }
    return geometry;
}

std::string Tabs(const std::string& active, const std::vector<std::string>& tabs)
{
    std::string text = active + "\t";
    for (size_t i = 0; i < tabs.size(); ++i)
        text += (i > 0 ? "|" : "") + tabs[i];
    return text;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Print Setup's dialog, the toolkit's page setup, waited for and cancelled by its key; true when it
// showed and went, the main window active again.
bool ClosePageSetup(const std::string& mainWindow)
{
    const std::string dialog = WindowNamed("^Page Setup$", 60000);
    if (dialog.empty())
        return false;
    Activate(dialog);
    Keys({"Escape"});
    const bool gone = WaitUntil([] { return WindowsNamed("^Page Setup$").empty(); }, 20000);
    Activate(mainWindow);
    return gone;
}
} // namespace

class EditorTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A window manager: placement and the maximised state are its business.
        if (std::filesystem::exists("/usr/bin/openbox"))
        {
            windowManager = new ChildProcess({"/usr/bin/openbox"});
            WaitUntil([] { return !Xdotool({"search", "--class", "openbox"}).empty() || true; }, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    static void TearDownTestSuite()
    {
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/xdotool"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    }

    bool HaveWindowManager() const { return windowManager != nullptr; }

    // Generous: a loaded machine runs the sanitized program slowly.
    bool WaitForTabs(const std::string& expected, int milliseconds = 120000)
    {
        return WaitUntil([&] { return scratch.Tabs() == expected; }, milliseconds);
    }

    static ChildProcess* windowManager;
    Scratch scratch;
};

ChildProcess* EditorTest::windowManager = nullptr;

TEST_F(EditorTest, CommandLineFilesOpenAsTabsInOrderAndLaterStartsAddTheirs)
{
    Editor first(scratch, {Ontology("dc11.rdf"), Ontology("foaf.nt"), Ontology("owl.owl")});
    ASSERT_TRUE(WaitForTabs(Tabs("owl.owl", {"dc11.rdf", "foaf.nt", "owl.owl"}))) << scratch.Tabs();
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^owl.owl - Ontoforge$").empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("editor-three-tabs");

    // A second start hands its file over and ends with 0.
    Editor second(scratch, {Ontology("skos.rdf")});
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(WaitForTabs(Tabs("skos.rdf", {"dc11.rdf", "foaf.nt", "owl.owl", "skos.rdf"})))
        << scratch.Tabs();

    // A file that is open already makes no second document: its tab comes to the front. The
    // relative name is the starting folder's.
    Editor third(scratch, {"dc11.rdf"}, Ontology(""));
    EXPECT_EQ(third.WaitForExit(), 0);
    EXPECT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"dc11.rdf", "foaf.nt", "owl.owl", "skos.rdf"})))
        << scratch.Tabs();

    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(first);
    EXPECT_EQ(first.WaitForExit(), 0);
}

// Whether the process has an OpenGL driver mapped: GLVND's Mesa front, a DRI driver or Mesa's code
// generator.
bool GLDriverMapped(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libGLX_mesa") != std::string::npos || line.find("_dri.so") != std::string::npos ||
            line.find("libLLVM") != std::string::npos)
            return true;
    return false;
}

// GDK_GL of the test process, put back when the test ends.
class SavedToolkitGL
{
public:
    SavedToolkitGL()
    {
        if (const char* value = std::getenv("GDK_GL"))
            saved = value;
    }
    ~SavedToolkitGL()
    {
        if (saved)
            setenv("GDK_GL", saved->c_str(), 1);
        else
            unsetenv("GDK_GL");
    }

private:
    std::optional<std::string> saved;
};

TEST(ToolkitGLTest, SetForTheToolkitsStartAndTakenBackAfterItTheUsersOwnKept)
{
    const SavedToolkitGL saved;
    struct Case
    {
        const char* user; // null: not set
        bool set;
        const char* during;
    };
    for (const Case& c : {Case{nullptr, true, "disable"}, Case{"always", false, "always"},
                          Case{"", false, ""}, Case{"disable", false, "disable"}})
    {
        SCOPED_TRACE(c.user != nullptr ? c.user : "(unset)");
        if (c.user != nullptr)
            setenv("GDK_GL", c.user, 1);
        else
            unsetenv("GDK_GL");
        const bool set = QoKeepToolkitFromGL();
        EXPECT_EQ(set, c.set);
        ASSERT_NE(std::getenv("GDK_GL"), nullptr);
        EXPECT_STREQ(std::getenv("GDK_GL"), c.during);
        QoGiveBackToolkitGL(set);
        if (c.user == nullptr)
            EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
        else
            EXPECT_STREQ(std::getenv("GDK_GL"), c.user);
    }
}

// The editor draws nothing with OpenGL: the toolkit opens the display without loading a GL driver,
// unless the user's own GDK_GL says otherwise. Whether a display makes GTK load one depends on the
// server (an Xvfb without authority does, xvfb-run's does not): a start with the user's empty
// GDK_GL, which leaves the toolkit's default, shows whether the look can see one here.
TEST_F(EditorTest, TheDisplayOpensWithoutAGLDriverUnlessTheUsersSettingAsksForOne)
{
    const SavedToolkitGL saved;
    const auto mappedOnceShown = [this]
    {
        Editor editor(scratch, {Ontology("foaf.rdf")});
        EXPECT_TRUE(WaitForTabs(Tabs("foaf.rdf", {"foaf.rdf"}))) << scratch.Tabs();
        const bool mapped = GLDriverMapped(editor.Pid());
        ExitByKeys(editor);
        EXPECT_EQ(editor.WaitForExit(), 0);
        return mapped;
    };
    setenv("GDK_GL", "", 1);
    const bool toolkitDefaultLoads = mappedOnceShown();
    unsetenv("GDK_GL");
    EXPECT_FALSE(mappedOnceShown());
    if (!toolkitDefaultLoads)
        std::cout << "note: this display makes the toolkit load no GL driver by default\n";
}

TEST_F(EditorTest, ASecondStartDuringStartUpIsServedOnceTheWindowShows)
{
    Editor first(scratch, {Ontology("dc11.rdf"), Ontology("foaf.nt"), Ontology("owl.owl")});
    // The second starts once the first owns the instance channel (its socket is there), long before
    // its window shows: otherwise either could be the owner.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(scratch.Path("run"), ignored))
                if (entry.is_socket(ignored))
                    return true;
            return false;
        }));
    EXPECT_TRUE(MainWindow().empty());
    Editor second(scratch, {Ontology("skos.rdf")});
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(WaitForTabs(Tabs("skos.rdf", {"dc11.rdf", "foaf.nt", "owl.owl", "skos.rdf"})))
        << scratch.Tabs();
    ExitByKeys(first);
    EXPECT_EQ(first.WaitForExit(), 0);
}

TEST_F(EditorTest, FilesThatCannotBeOpenedAreNamedOneByOneAndTheOthersOpen)
{
    const std::string folder = scratch.Path("bad");
    std::filesystem::create_directories(folder + "/folder.rdf");
    {
        std::ifstream in(Ontology("foaf.rdf"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WriteFile(folder + "/truncated.rdf", text.substr(0, 700));
    }
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += char((i * 37 + 11) % 256);
    WriteFile(folder + "/binary.owl", binary);
    const std::string triples = "<http://example.org/a> <http://example.org/b> \"c\" .\n";
    WriteFile(folder + "/triples.rdf", triples);
    WriteFile(folder + "/triples.nt", triples);
    auto listing = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(
                entry.path().string() + ":" +
                (entry.is_regular_file() ? std::to_string(entry.file_size()) : std::string("dir")));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    const std::vector<std::string> failing{folder + "/truncated.rdf", folder + "/binary.owl",
                                           folder + "/missing.rdf", folder + "/folder.rdf",
                                           folder + "/triples.rdf"};
    std::vector<std::string> arguments = failing;
    arguments.push_back(folder + "/triples.nt");
    arguments.push_back(Ontology("dc11.rdf"));
    Editor editor(scratch, arguments);
    // Each message is answered by a key, as it comes.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            if (scratch.Messages().size() >= failing.size())
                return true;
            if (!WindowsNamed("^Ontoforge$").empty())
                Keys({"Return"});
            return false;
        },
        90000))
        << scratch.Messages().size();
    const std::vector<std::string> messages = scratch.Messages();
    ASSERT_EQ(messages.size(), failing.size());
    for (size_t i = 0; i < failing.size(); ++i)
        EXPECT_EQ(messages[i],
                  "Ontoforge\tSorry, but the file \"" + failing[i] + "\" could not be opened!\t1");
    EXPECT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"triples.nt", "dc11.rdf"}))) << scratch.Tabs();
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
    EXPECT_EQ(listing(), before);
}

TEST_F(EditorTest, PlaceAndMaximisedStateComeBackAfterARestart)
{
    if (!HaveWindowManager())
        QO_SKIP_OR_FAIL_UNDER_CI() << "openbox is not installed";
    {
        Editor editor(scratch, {});
        ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
        const std::string window = MainWindow();
        // The window manager may still be placing the new window and put it back where it chose: the
        // move goes again until the window stays where it went. (Waiting for the move itself can wait
        // for ever when the window manager answers it with no change.) The editor itself puts its
        // window once more where it asked for it, once, after the window first showed: on a loaded
        // machine that comes after the move, so the window is watched for a few seconds more and
        // moved again when it went back.
        Geometry placed;
        for (int round = 0; round < 3; ++round)
        {
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                Xdotool({"windowmove", window, "210", "160"});
                Xdotool({"windowsize", window, "720", "510"});
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const Geometry now = GeometryOf(window);
                const bool stayed = attempt > 0 && now.x == placed.x && now.y == placed.y &&
                                    now.width == 720 && now.height == 510;
                placed = now;
                if (stayed)
                    break;
            }
            const bool moved = WaitUntil(
                [&]
                {
                    const Geometry now = GeometryOf(window);
                    return now.x != placed.x || now.y != placed.y || now.width != placed.width ||
                           now.height != placed.height;
                },
                4000);
            if (!moved)
                break;
        }
        ExitByKeys(editor);
        ASSERT_EQ(editor.WaitForExit(), 0);

        Editor again(scratch, {});
        ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
        const std::string restarted = MainWindow();
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                const Geometry now = GeometryOf(restarted);
                return now.x == placed.x && now.y == placed.y && now.width == placed.width &&
                       now.height == placed.height;
            },
            10000))
            << GeometryOf(restarted).x << "," << GeometryOf(restarted).y;
        ExitByKeys(again);
        ASSERT_EQ(again.WaitForExit(), 0);
    }
    // Maximised when it was last closed maximised, with the normal place kept for later.
    std::string registry = scratch.Registry();
    const std::string normal = "\"MainFrameMax\"=dword:00000000";
    ASSERT_NE(registry.find(normal), std::string::npos) << registry;
    registry.replace(registry.find(normal), normal.size(), "\"MainFrameMax\"=dword:00000001");
    WriteFile(scratch.Path("registry/user.reg"), registry);
    Editor maximised(scratch, {});
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    const wxSize screen = wxGetDisplaySize();
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(MainWindow()).width == screen.x; }, 10000))
        << GeometryOf(MainWindow()).width;
    SaveScreen("editor-maximised");
    ExitByKeys(maximised);
    ASSERT_EQ(maximised.WaitForExit(), 0);
    EXPECT_NE(scratch.Registry().find("\"MainFrameMax\"=dword:00000001"), std::string::npos);
    EXPECT_NE(scratch.Registry().find("\"MainFrameLeft\"=dword:000000D2"), std::string::npos)
        << scratch.Registry();
}

TEST_F(EditorTest, AnOffScreenPlaceIsForgotten)
{
    WriteFile(scratch.Path("registry/user.reg"), "; Morvane registry 1\n"
                                                 "[Software\\Morvane\\Ontoforge\\LastStates]\n"
                                                 "\"MainFrameMax\"=dword:00000000\n"
                                                 "\"MainFrameLeft\"=dword:00001388\n"
                                                 "\"MainFrameTop\"=dword:00001388\n"
                                                 "\"MainFrameRight\"=dword:000015E0\n"
                                                 "\"MainFrameBottom\"=dword:00001520\n"
                                                 "; end\n");
    Editor editor(scratch, {});
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    const wxSize screen = wxGetDisplaySize();
    const Geometry geometry = GeometryOf(MainWindow());
    EXPECT_LT(geometry.x, screen.x);
    EXPECT_LT(geometry.y, screen.y);
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
    EXPECT_EQ(scratch.Registry().find("dword:00001388"), std::string::npos) << scratch.Registry();
}

TEST_F(EditorTest, NewDocumentsCloseAllAndReloadByKeys)
{
    // A "newone" in the starting folder opens as an untitled document before the empty one.
    const std::string folder = scratch.Path("work");
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/newone", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n");
    std::filesystem::copy_file(Ontology("dc11.rdf"), folder + "/copy.rdf");
    // The file is deleted under the open document below to try Reload: the changed-files check would
    // ask about it first, so watching is off here (it has tests of its own).
    WriteFile(scratch.Path("registry/user.reg"), "; Morvane registry 1\n"
                                                 "[Software\\Morvane\\Ontoforge\\Settings]\n"
                                                 "\"WatchForFileChanges\"=dword:00000000\n"
                                                 "; end\n");
    Editor editor(scratch, {}, folder);
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    Activate(MainWindow());
    Keys({"ctrl+n"});
    EXPECT_TRUE(WaitForTabs(Tabs("Untitled2", {"Untitled1", "Untitled2"}))) << scratch.Tabs();
    // Each New opens "newone" again.
    Keys({"ctrl+n"});
    EXPECT_TRUE(WaitForTabs(Tabs("Untitled4", {"Untitled1", "Untitled2", "Untitled3", "Untitled4"})))
        << scratch.Tabs();
    // Without it, one empty document.
    std::filesystem::remove(folder + "/newone");
    Keys({"ctrl+n"});
    EXPECT_TRUE(
        WaitForTabs(Tabs("Untitled5", {"Untitled1", "Untitled2", "Untitled3", "Untitled4", "Untitled5"})))
        << scratch.Tabs();

    // File, Close All.
    Keys({"alt+f", "l"});
    EXPECT_TRUE(WaitForTabs(Tabs("", {}))) << scratch.Tabs();

    // Without documents the File menu's r is Print Setup alone: it opens at once.
    const std::string mainWindow = MainWindow();
    Keys({"alt+f", "r"});
    EXPECT_TRUE(ClosePageSetup(mainWindow)) << "File, r opened no page setup";

    // Reload asks first (No keeps the document as it is). With a document, File has two items on r
    // ("&Reload", then "P&rint Setup..."): the first press selects Reload, Return runs it.
    Editor second(scratch, {folder + "/copy.rdf"});
    EXPECT_EQ(second.WaitForExit(), 0);
    ASSERT_TRUE(WaitForTabs(Tabs("copy.rdf", {"copy.rdf"}))) << scratch.Tabs();
    Activate(mainWindow);
    Keys({"alt+f", "r", "Return"});
    ASSERT_TRUE(AnswerMessage(scratch, 1, "n", mainWindow));
    EXPECT_EQ(scratch.Messages().back(),
              "Ontoforge\t" + folder + "/copy.rdf\\n\\nDo you really want to reload this file?\t7");
    // The second press goes on to Print Setup, however the menu was left before.
    Activate(mainWindow);
    Keys({"alt+f", "r", "r", "Return"});
    EXPECT_TRUE(ClosePageSetup(mainWindow)) << "File, r, r opened no page setup";
    EXPECT_EQ(scratch.Messages().size(), 1u);

    // A file gone from its place: the reload says so and the text stays.
    std::filesystem::remove(folder + "/copy.rdf");
    Activate(mainWindow);
    Keys({"alt+f", "r", "Return"});
    ASSERT_TRUE(AnswerMessage(scratch, 2, "y", mainWindow));
    ASSERT_TRUE(AnswerMessage(scratch, 3, "Return", mainWindow));
    EXPECT_EQ(scratch.Messages()[2], "Ontoforge\tSorry, but the file \"copy.rdf\" could not be reloaded!\t1");
    EXPECT_EQ(scratch.Tabs(), Tabs("copy.rdf", {"copy.rdf"}));
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(EditorTest, TenFilesChosenInTheOpenDialogOpenInItsOrder)
{
    const std::string folder = scratch.Path("ten");
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
    {
        names.push_back("part" + std::to_string(i) + ".rdf");
        std::filesystem::copy_file(Ontology("dc11.rdf"), folder + "/" + names.back());
    }
    Editor editor(scratch, {}, folder);
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    Activate(MainWindow());
    Keys({"ctrl+o"});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^Open$").empty(); }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Keys({"ctrl+a", "Return"});
    EXPECT_TRUE(WaitForTabs(Tabs("part9.rdf", names))) << scratch.Tabs();
    SaveScreen("editor-ten-files");
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(EditorTest, AnUnwritableDataFolderIsReportedAndTheExitCompletes)
{
    // A file where the program's data folder would go: the namespace imports cannot be saved.
    WriteFile(scratch.DataHome() + "/morvane", "in the way\n");
    Editor editor(scratch, {Ontology("dc11.rdf")});
    ASSERT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"dc11.rdf"}))) << scratch.Tabs();
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
    EXPECT_NE(scratch.ErrorOutput().find("The namespace imports could not be saved to"), std::string::npos)
        << scratch.ErrorOutput();
}

TEST_F(EditorTest, TheFirstStartOffersTheProgramForItsFileTypes)
{
    Editor editor(scratch, {Ontology("dc11.rdf")});
    ASSERT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"dc11.rdf"}))) << scratch.Tabs();
    ExitByKeys(editor);
    ASSERT_EQ(editor.WaitForExit(), 0);
    const std::string entry = scratch.DataHome() + "/applications/morvane-ontoforge.desktop";
    ASSERT_TRUE(std::filesystem::exists(entry)) << scratch.ErrorOutput();
    if (!std::filesystem::exists("/usr/bin/desktop-file-validate"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "desktop-file-utils is not installed";
    ChildProcess validate({"/usr/bin/desktop-file-validate", entry});
    std::string line, output;
    while (validate.ReadLine(line))
        output += line + "\n";
    const int status = validate.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Exec=\"" + Program() + "\" %F"), std::string::npos) << text;
    EXPECT_NE(text.find("application/n-triples"), std::string::npos) << text;
}

TEST_F(EditorTest, HelpWithoutItsBookSaysWhereItWasLookedFor)
{
    Editor editor(scratch, {});
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    const std::string mainWindow = MainWindow();
    Activate(mainWindow);
    Keys({"alt+h", "t"});
    ASSERT_TRUE(AnswerMessage(scratch, 1, "Return", mainWindow));
    const std::string book = std::filesystem::path(Program()).parent_path().string() + "/Ontoforge.htb";
    EXPECT_EQ(scratch.Messages().front(),
              "Ontoforge\tOnline Help is not available. Please verify that the file " + book + " exists.\t1");
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(EditorTest, ARelativeFileIsTheStartingFoldersWhateverFolderTheLastRunLeft)
{
    {
        // The last run ends in the scratch home.
        Editor last(scratch, {});
        ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
        ExitByKeys(last);
        ASSERT_EQ(last.WaitForExit(), 0);
    }
    Editor editor(scratch, {"dc11.rdf"}, Ontology(""));
    EXPECT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"dc11.rdf"}))) << scratch.Tabs();
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(EditorTest, AFileReachedThroughALinkedFolderOpensOnce)
{
    const std::string linked = scratch.Path("linked");
    std::filesystem::create_directory_symlink(Ontology(""), linked);
    Editor first(scratch, {linked + "/dc11.rdf"});
    ASSERT_TRUE(WaitForTabs(Tabs("dc11.rdf", {"dc11.rdf"}))) << scratch.Tabs();
    // The second start names it relative to the linked folder, which the system reports resolved.
    Editor second(scratch, {"dc11.rdf", "foaf.nt"}, linked);
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(WaitForTabs(Tabs("foaf.nt", {"dc11.rdf", "foaf.nt"}))) << scratch.Tabs();
    ExitByKeys(first);
    EXPECT_EQ(first.WaitForExit(), 0);
}

TEST_F(EditorTest, OntologiesOpenInTheModelViewAndTheChooserSwitchesBothWays)
{
    Editor editor(scratch, {Ontology("foaf.nt"), Ontology("foaf.rdf")});
    ASSERT_TRUE(WaitForTabs(Tabs("foaf.rdf", {"foaf.nt", "foaf.rdf"}))) << scratch.Tabs();
    std::optional<StripLine> strip = WaitForStrip(scratch, "foaf.rdf", "RDF/OWL");
    ASSERT_TRUE(strip.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("editor-rdf-owl-view");
    EXPECT_TRUE(DocumentTold(scratch, "switch\tfoaf.rdf\t3\t1\t3"));
    EXPECT_TRUE(DocumentTold(scratch, "switch\tfoaf.nt\t3\t1\t3"));

    // The strip spans the view's width right under it, "Text" first.
    EXPECT_EQ(strip->strip.x, strip->view.x);
    EXPECT_EQ(strip->strip.width, strip->view.width);
    EXPECT_EQ(strip->strip.y, strip->view.y + strip->view.height);
    ASSERT_EQ(strip->tabs.size(), 2u);
    EXPECT_LT(strip->tabs.at("Text").second, strip->tabs.at("RDF/OWL").first) << "Text first";

    // To the text and back, by mouse.
    ClickTab(*strip, "Text");
    ASSERT_TRUE(WaitUntil([&] { return Told(scratch, "chosen\tfoaf.rdf\t0"); }, 30000));
    EXPECT_TRUE(WaitForStrip(scratch, "foaf.rdf", "Text").has_value());
    EXPECT_TRUE(WaitUntil([&] { return DocumentTold(scratch, "switch\tfoaf.rdf\t1\t1\t1"); }, 30000));
    ClickTab(*strip, "RDF/OWL");
    ASSERT_TRUE(WaitUntil([&] { return Told(scratch, "chosen\tfoaf.rdf\t2"); }, 30000));
    EXPECT_TRUE(WaitForStrip(scratch, "foaf.rdf", "RDF/OWL").has_value());
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<std::string> lines = scratch.DocumentLines();
            return !lines.empty() && lines.back() == "switch\tfoaf.rdf\t3\t1\t3";
        },
        30000));
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

// A file that is XML but not RDF/XML opens in its text with one error line, and the RDF/OWL tab
// is refused. (A file that is not even XML is refused by the open itself.)
TEST_F(EditorTest, AFileThatIsNotRDFOpensInTheTextTabAndTheModelTabIsRefused)
{
    const std::string file = scratch.Path("page.rdf");
    WriteFile(file, "<?xml version=\"1.0\"?>\r\n<html>\r\n<body/>\r\n</html>\r\n");
    Editor editor(scratch, {file});
    ASSERT_TRUE(WaitForTabs(Tabs("page.rdf", {"page.rdf"}))) << scratch.Tabs();
    std::optional<StripLine> strip = WaitForStrip(scratch, "page.rdf", "Text");
    ASSERT_TRUE(strip.has_value());
    EXPECT_TRUE(DocumentTold(scratch, "switch\tpage.rdf\t3\t1\t1")) << "opened, in its text";
    std::vector<std::string> problems;
    for (const std::string& line : scratch.DocumentLines())
        if (line.rfind("problem\tpage.rdf\t", 0) == 0)
            problems.push_back(line);
    EXPECT_EQ(problems.size(), 1u);

    ClickTab(*strip, "RDF/OWL");
    ASSERT_TRUE(WaitUntil([&] { return Told(scratch, "chosen\tpage.rdf\t2"); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return DocumentTold(scratch, "switch\tpage.rdf\t3\t0\t1"); }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitForStrip(scratch, "page.rdf", "Text").has_value()) << "the text stays";
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

TEST_F(EditorTest, ToolbarStatesAndUserCommandNamesOutliveARun)
{
    {
        Editor editor(scratch, {});
        ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
        ExitByKeys(editor);
        ASSERT_EQ(editor.WaitForExit(), 0);
    }
    // Both kinds of view with their five toolbars; the RDF/OWL view was shown at start-up.
    std::string registry = scratch.Registry();
    const std::smatch found = [&]
    {
        std::smatch match;
        std::regex_search(registry, match,
                          std::regex(R"(\[(Software\\Morvane\\Ontoforge\\UI_[^\]\\]+)\\RDF/OWL\])"));
        return match;
    }();
    ASSERT_FALSE(found.empty()) << registry;
    const std::string section = found[1];
    const auto entry = [&](const std::string& key)
    {
        const size_t at = registry.find("[" + section + "\\" + key + "]\n");
        return at == std::string::npos ? std::string()
                                       : registry.substr(at, registry.find("\n[", at + 1) - at);
    };
    EXPECT_NE(entry("RDF/OWL").find("\"FirstShow\"=dword:00000000"), std::string::npos) << entry("RDF/OWL");
    EXPECT_NE(entry("Text").find("\"FirstShow\"=dword:00000001"), std::string::npos) << entry("Text");
    for (const char* view : {"Text", "RDF/OWL"})
        for (const char* toolbar : {"59392", "59402", "59403", "59404", "59405"})
            EXPECT_NE(
                entry(std::string(view) + "\\ToolBarStates\\" + toolbar).find("\"Visible\"=dword:00000001"),
                std::string::npos)
                << view << " " << toolbar;

    // A toolbar the user hid in one view and a user command's name come back from the next run.
    const std::string hidden = entry("RDF/OWL\\ToolBarStates\\59403");
    registry.replace(
        registry.find(hidden), hidden.size(),
        std::regex_replace(hidden, std::regex("\"Visible\"=dword:00000001"), "\"Visible\"=dword:00000000"));
    const std::string macros = "[" + section + "\\IDMacroMap]\n";
    ASSERT_NE(registry.find(macros), std::string::npos) << registry;
    registry.insert(registry.find(macros) + macros.size(), "\"Value5\"=sz:\"24010:Check all\"\n");
    WriteFile(scratch.Path("registry/user.reg"), registry);
    {
        Editor editor(scratch, {});
        ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
        ExitByKeys(editor);
        ASSERT_EQ(editor.WaitForExit(), 0);
    }
    registry = scratch.Registry();
    EXPECT_NE(entry("RDF/OWL\\ToolBarStates\\59403").find("\"Visible\"=dword:00000000"), std::string::npos)
        << entry("RDF/OWL\\ToolBarStates\\59403");
    EXPECT_NE(entry("Text\\ToolBarStates\\59403").find("\"Visible\"=dword:00000001"), std::string::npos);
    EXPECT_NE(entry("IDMacroMap").find("\"Value0\"=sz:\"24010:Check all\""), std::string::npos)
        << entry("IDMacroMap");
}

namespace
{
// Pixels of the colour on the screen, or of the colour smoothed at most a third of the way towards the
// white page (thin glyphs of some faces have no pixel of the colour itself).
int CountInk(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    const int colour[3] = {r, g, b};
    int count = 0;
    const unsigned char* data = image.GetData();
    for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i)
    {
        // How far towards white the pixel is, read on the channel with the most room.
        int widest = 0;
        for (int c = 1; c < 3; ++c)
            if (255 - colour[c] > 255 - colour[widest])
                widest = c;
        const int room = 255 - colour[widest];
        const int moved = int(data[3 * i + widest]) - colour[widest];
        if (moved < 0 || (room == 0 ? moved != 0 : 3 * moved > room))
            continue;
        bool onTheBlend = true;
        for (int c = 0; c < 3 && onTheBlend; ++c)
        {
            const int expected = room == 0 ? colour[c] : colour[c] + moved * (255 - colour[c]) / room;
            onTheBlend = std::abs(int(data[3 * i + c]) - expected) <= 12;
        }
        count += onTheBlend;
    }
    return count;
}

} // namespace

// The Text tab is the editing view: coloured by the XML lexer, the caret's line and column in the
// status line, typing marks the document modified and Ctrl+Z takes it back.
TEST_F(EditorTest, TextTabEditsColouredTextWithUndo)
{
    const std::string folder = scratch.Path("work");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Ontology("foaf.rdf"), folder + "/foaf.rdf");
    Editor editor(scratch, {folder + "/foaf.rdf"});
    ASSERT_TRUE(WaitForTabs(Tabs("foaf.rdf", {"foaf.rdf"}))) << scratch.Tabs();
    // The window of this start, showing the file (an editor of an earlier test may still be closing).
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^foaf\\.rdf - Ontoforge$").empty(); }));
    // The picture is of this window alone: an earlier start still closing would cover it.
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("Ontoforge$").size() == 1; }, 60000));
    const std::string window = WindowNamed("^foaf\\.rdf - Ontoforge$");
    Activate(window);
    ASSERT_TRUE(ShowTextTab(scratch, "foaf.rdf"));
    // The screen is read again until the window has painted over what was there before.
    wxImage shown;
    WaitUntil(
        [&]
        {
            shown = Screen();
            return CountInk(shown, 0x80, 0, 0) > 20;
        },
        30000);
    SaveScreen("editor-text-view");
    EXPECT_GT(CountInk(shown, 0x80, 0, 0), 20) << "element names";
    EXPECT_GT(CountInk(shown, 0xFF, 0, 0), 20) << "attribute names";
    EXPECT_GT(CountInk(shown, 0, 0, 0xFF), 20) << "punctuation and quotes";

    // A click into the text, as a user starts.
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window));
    Keys({"Down", "Down"});
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = scratch.StatusLines();
            return !lines.empty() && lines.back() == "1\tLn 3, Col 1";
        },
        30000))
        << (scratch.StatusLines().empty() ? std::string() : scratch.StatusLines().back());

    Keys({"x"});
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs().find(" *") != std::string::npos; }, 30000))
        << scratch.Tabs();
    Keys({"ctrl+z"});
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs() == Tabs("foaf.rdf", {"foaf.rdf"}); }, 30000))
        << scratch.Tabs();
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

namespace
{
struct ShownLine
{
    int y = 0;
    bool header = false;
    bool expanded = true;
};

struct TextViewState
{
    int x = 0, y = 0;
    int foldFrom = 0, foldTo = 0;
    int lineHeight = 0;
    int hidden = 0;
    std::map<int, ShownLine> lines;
};

// The last state a text view logged, if it belongs to the document with the title.
std::optional<TextViewState> LastTextView(const Scratch& scratch, const std::string& title)
{
    const std::vector<std::string> lines = scratch.TextViewLines();
    if (lines.empty())
        return std::nullopt;
    const std::vector<std::string> fields = Fields(lines.back(), '\t');
    if (fields.size() < 7 || fields[0] != "text" || fields[1] != title)
        return std::nullopt;
    TextViewState state;
    std::sscanf(fields[2].c_str(), "%d,%d", &state.x, &state.y);
    std::sscanf(fields[3].c_str(), "%d-%d", &state.foldFrom, &state.foldTo);
    state.lineHeight = std::stoi(fields[4]);
    state.hidden = std::stoi(fields[5]);
    if (fields.size() > 6)
        for (const std::string& entry : Fields(fields[6], '|'))
        {
            const std::vector<std::string> parts = Fields(entry, ':');
            if (parts.size() == 4)
                state.lines[std::stoi(parts[0])] = {std::stoi(parts[1]), parts[2] == "h", parts[3] == "e"};
        }
    return state;
}

std::u16string ClipboardText()
{
    std::u16string out;
    if (!wxTheClipboard->Open())
        return out;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data))
        out = QoFromWxString(data.GetText());
    wxTheClipboard->Close();
    return out;
}

std::u16string ReadLatin(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::u16string(bytes.begin(), bytes.end());
}
} // namespace

namespace
{
// Exit with the document modified: the program asks whether to save it, and No closes it as it is.
void ExitWithoutSaving(Editor& editor)
{
    // With a document the File menu has two items on "x": the window manager closes the window.
    Activate(MainWindow());
    Keys({"Escape", "alt+F4"});
    const bool asked = WaitUntil([] { return !WindowsNamed("^Save changes$").empty(); }, 30000);
    EXPECT_TRUE(asked) << "closing a modified document asks first";
    if (asked)
    {
        Activate(WindowNamed("^Save changes$"));
        Keys({"alt+n"});
        WaitUntil([&] { return !editor.Running(); }, 20000);
    }
    ExitByKeys(editor);
}
} // namespace

// The text view of a running editor on foaf.rdf, by mouse and keys: the fold margin's clicks (plain
// toggles one element, Shift folds everything inside an element, Ctrl unfolds it all), and the "/"
// of an empty-element tag deleted, which gives the element its end tag with the caret between.
TEST_F(EditorTest, TextViewFoldsByMarginClicksAndCompletesTheEndTagOfADeletedSlash)
{
    const std::string folder = scratch.Path("work");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Ontology("foaf.rdf"), folder + "/foaf.rdf");
    Editor editor(scratch, {folder + "/foaf.rdf"});
    ASSERT_TRUE(WaitForTabs(Tabs("foaf.rdf", {"foaf.rdf"}))) << scratch.Tabs();
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^foaf\\.rdf - Ontoforge$").empty(); }));
    const std::string window = WindowNamed("^foaf\\.rdf - Ontoforge$");
    Activate(window);
    ASSERT_TRUE(ShowTextTab(scratch, "foaf.rdf"));
    ASSERT_TRUE(ClickIntoTextAtStart(scratch, window));
    std::optional<TextViewState> state;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            state = LastTextView(scratch, "foaf.rdf");
            return state.has_value() && state->lines.count(14) == 1 && state->lines.count(1) == 1;
        },
        30000));
    ASSERT_GT(state->foldTo, state->foldFrom);
    // Line 14 holds <rdfs:Class ...Agent> whose element ends on line 21; line 1 is the root.
    ASSERT_TRUE(state->lines.at(14).header);
    ASSERT_TRUE(state->lines.at(1).header);
    EXPECT_EQ(0, state->hidden);
    const TextViewState top = *state;
    // A click in the fold margin beside a line, with a key held; the view's state once it shows what
    // the click does (a loaded machine logs paints of earlier work before it).
    auto clickFold = [&](int line, const std::string& key, const std::function<bool(TextViewState&)>& done)
    {
        const int x = top.x + (top.foldFrom + top.foldTo) / 2;
        const int y = top.y + top.lines.at(line).y + top.lineHeight / 2;
        // Past the double-click time: two clicks on one place in it make a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // The pointer comes from the text, as a hand's does: under Xvfb a second press on the fold
        // margin with no motion between reaches the program some 15 s late.
        Xdotool({"mousemove", "--sync", std::to_string(x + 80), std::to_string(y)});
        Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        if (!key.empty())
            Xdotool({"keydown", key});
        Xdotool({"click", "1"});
        if (!key.empty())
            Xdotool({"keyup", key});
        TextViewState now;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                now = LastTextView(scratch, "foaf.rdf").value_or(TextViewState{});
                return done(now);
            },
            30000));
        return now;
    };
    auto open = [](TextViewState& s, int line) { return s.lines.count(line) == 1 && s.lines[line].expanded; };

    TextViewState now = clickFold(14, "", [&](TextViewState& s) { return !open(s, 14) && s.hidden == 7; });
    EXPECT_FALSE(now.lines[14].expanded);
    EXPECT_EQ(7, now.hidden) << "lines 15 to 21 fold into line 14";
    SaveScreen("editor-fold-one");
    now = clickFold(14, "", [&](TextViewState& s) { return open(s, 14) && s.hidden == 0; });
    EXPECT_TRUE(now.lines[14].expanded);
    EXPECT_EQ(0, now.hidden);

    // Shift: the root stays open, every element inside it folds.
    now = clickFold(1, "shift", [&](TextViewState& s) { return s.hidden > 500; });
    EXPECT_TRUE(now.lines[1].expanded);
    EXPECT_FALSE(now.lines[10].expanded) << "owl:Ontology";
    EXPECT_FALSE(now.lines.count(14) == 1 && now.lines[14].expanded);
    EXPECT_GT(now.hidden, 500);
    // Ctrl: everything inside unfolds.
    now = clickFold(1, "ctrl", [&](TextViewState& s) { return s.hidden == 0; });
    EXPECT_TRUE(now.lines[14].expanded);
    EXPECT_EQ(0, now.hidden);

    // The caret to the end of line 15 ("    <rdf:type .../>"), before its ">", and the "/" deleted.
    ASSERT_EQ(1u, now.lines.count(15));
    Xdotool({"mousemove", "--sync", std::to_string(now.x + now.foldTo + 60),
             std::to_string(now.y + now.lines[15].y + now.lineHeight / 2)});
    Xdotool({"click", "1"});
    Keys({"End", "Left", "BackSpace"});
    // 65 units stay before the caret: the start tag ends with ">" and the end tag follows the caret.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const auto lines = scratch.StatusLines();
            return !lines.empty() && lines.back() == "1\tLn 16, Col 66";
        },
        30000))
        << (scratch.StatusLines().empty() ? std::string() : scratch.StatusLines().back());
    std::u16string expected = ReadLatin(folder + "/foaf.rdf");
    const std::u16string slash = u"    <rdf:type rdf:resource=\"http://www.w3.org/2002/07/owl#Class\"/>";
    const size_t at = expected.find(slash);
    ASSERT_NE(std::u16string::npos, at);
    expected.replace(at, slash.size(),
                     u"    <rdf:type rdf:resource=\"http://www.w3.org/2002/07/owl#Class\"></rdf:type>");
    std::u16string copied;
    // The end tag comes after the key's own handling: copied again until it is there.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            Keys({"ctrl+a", "ctrl+c"});
            return (copied = ClipboardText()) == expected;
        },
        30000))
        << "copied " << copied.size() << " units, expected " << expected.size();
    ExitWithoutSaving(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}
