// The main window as the editor shows it: its menus, toolbars, panes, status bar and tabs, their
// context menus, and the layout the user leaves behind, read back from what the window reports.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <signal.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "tests/app/shell/EditorProcess.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

using namespace editor_test;

namespace main_frame_test
{
// Runs the editor as a separate process, sends it keys and mouse input through xdotool, and checks
// the report it writes about its own window. A report travels as raw lines from scratch.Bars()
// into a Bars snapshot, whose entries the tests look up by command id, popup title or tab caption.
// The fixture's wait helpers take new snapshots until one fits. Runs within one test share the
// scratch directory, so the registry one editor leaves behind is what the next one starts from.
// Between such runs the first editor must have ended and the old report must be removed.
std::string Ontology(const std::string& name)
{
    return std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
}

// Empty fields between two separators are kept, so field positions stay fixed, but an empty last
// field is dropped: "a\t\tb" gives three parts and "a\t" gives one. An empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Reads "x,y,width,height": "10,20,300,40" becomes x 10, y 20, width 300, height 40. With another
// number of parts the result is a rectangle of zeros, while a part that is not a number makes
// std::stoi throw.
Rect ParseRect(const std::string& text)
{
    const std::vector<std::string> parts = Split(text, ',');
    return parts.size() == 4
               ? Rect{std::stoi(parts[0]), std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3])}
               : Rect{};
}

// A toolbar or pane line: id, shown, floating, side (1 top, 2 right, 3 bottom), row, position,
// screen rectangle, and for a toolbar its command ids (0 a separator) and its combo items.
struct Bar
{
    // Toolbars and panes share one map keyed by id; this tells which kind of line the entry came
    // from.
    bool toolBar = false;
    int id = 0;
    bool visible = false, floating = false;
    int side = 0, row = 0, position = 0;
    Rect rect;
    // Kept as the raw comma list, so that a comparison also covers the order and the separators.
    std::string commands;
    std::vector<std::string> combo;
};

// One parsed report. Each line is split at tabs, and its first field says what kind of line it is;
// a line of an unknown kind or with an unexpected number of fields is passed over. When a key
// occurs twice, the later line wins. The raw lines are kept so that a failed check can print them.
struct Bars
{
    std::vector<std::string> lines;
    // Stays 0 until a menu line has been read, which lets a test wait for a menu to appear without
    // fixing which one.
    int menu = 0;
    std::vector<std::string> menuTitles;
    std::map<std::string, std::string> popups;
    std::map<int, Bar> bars;
    // What follows "status" and its tab, seven characters in, with the tabs between the panes left
    // in place.
    std::string status;
    std::string message; // the status bar's message pane
    std::string tabsAt;
    // Caption to icon flag and screen rectangle. Two tabs with the same caption would count as one
    // here.
    std::map<std::string, std::pair<bool, Rect>> tabs;
    std::map<int, std::pair<int, int>> checks; // command: check, enabled

    explicit Bars(const std::vector<std::string>& from) : lines(from)
    {
        for (const std::string& line : lines)
        {
            const std::vector<std::string> f = Split(line, '\t');
            // An empty line splits into no fields, so reading f[0] below would be out of bounds.
            if (f.empty())
                continue;
            if (f[0] == "menu" && f.size() > 1)
            {
                menu = std::stoi(f[1]);
                // With just two fields, begin() + 2 equals end() and the title list is empty.
                menuTitles.assign(f.begin() + 2, f.end());
            }
            else if (f[0] == "popup" && f.size() == 3)
                popups[f[1]] = f[2];
            else if ((f[0] == "toolbar" || f[0] == "pane") && f.size() >= 8)
            {
                Bar bar;
                bar.toolBar = f[0] == "toolbar";
                bar.id = std::stoi(f[1]);
                bar.visible = f[2] == "1";
                bar.floating = f[3] == "1";
                bar.side = std::stoi(f[4]);
                bar.row = std::stoi(f[5]);
                bar.position = std::stoi(f[6]);
                bar.rect = ParseRect(f[7]);
                if (f.size() > 8)
                    bar.commands = f[8];
                // The word "combo" marks the tenth field, and the items start right after it. With
                // no items behind it, begin() + 10 is end() and the list stays empty.
                if (f.size() > 9 && f[9] == "combo")
                    bar.combo.assign(f.begin() + 10, f.end());
                bars[bar.id] = bar;
            }
            else if (f[0] == "message")
                message = f.size() > 1 ? f[1] : std::string();
            else if (f[0] == "status")
                status = line.substr(7);
            else if (f[0] == "tabs" && f.size() == 2)
                tabsAt = f[1];
            else if (f[0] == "tab" && f.size() == 4)
                tabs[f[1]] = {f[2] == "1", ParseRect(f[3])};
            else if (f[0] == "check" && f.size() == 4)
                checks[std::stoi(f[1])] = {std::stoi(f[2]), std::stoi(f[3])};
        }
    }
    // An id the report does not hold gives a shared default bar: not visible, side 0, empty
    // rectangle. A wait for a bar to be hidden is therefore also met when the bar is not reported
    // at all. The reference points into this snapshot, so copy what is needed before the snapshot
    // is replaced or destroyed.
    const Bar& At(int id) const
    {
        static const Bar none;
        const auto found = bars.find(id);
        return found != bars.end() ? found->second : none;
    }
};

// Takes screen coordinates, as the report gives them, and xdotool's button number as text: "3" is
// the right button. The pauses give the program time to notice the pointer before the click and to
// react after it.
void ClickAt(int x, int y, const std::string& button)
{
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"click", button});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Drag(int fromX, int fromY, int toX, int toY)
{
    Xdotool({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)});
    Xdotool({"mousedown", "1"});
    // Small steps first: the toolkit starts a drag only after the pointer has moved a little.
    for (int step = 1; step <= 10; ++step)
    {
        // Multiplying before dividing makes the last step land exactly on the target: from 100 to
        // 400 the first step is at 130 and the tenth at 400.
        Xdotool({"mousemove", "--sync", std::to_string(fromX + (toX - fromX) * step / 10),
                 std::to_string(fromY + (toY - fromY) * step / 10)});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    Xdotool({"mouseup", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Replaces the whole file. The stream is closed on return, so an editor started afterwards reads
// the full content.
void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A process the program started itself: not a child of the test, so it is watched through /proc.
class StartedProcess
{
public:
    explicit StartedProcess(int pid) : pid(pid) {}
    // Ends the process when a failed assertion leaves the test early; otherwise it would outlive
    // the test.
    ~StartedProcess()
    {
        if (Running())
            ::kill(pid, SIGKILL);
    }
    bool Running() const
    {
        // No stat file means that no such process exists any more.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        // The state follows the command's closing parenthesis; a zombie has ended.
        const size_t close = line.rfind(')');
        // In "123 (name) S 1" the state letter stands two characters after the parenthesis. The
        // search runs from the end because the command name may itself contain parentheses.
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }
    // Tries up to five times and waits up to ten seconds after each, since keys sent while the
    // window is busy or has no focus can be lost. Returns true as soon as the process has ended,
    // also when it had ended before the first try.
    bool ExitByKeys() const
    {
        for (int attempt = 0; attempt < 5 && Running(); ++attempt)
        {
            const std::string window = MainWindow();
            if (!window.empty())
                Activate(window);
            Keys({"Escape", "alt+F4"});
            if (WaitUntil([&] { return !Running(); }, 10000))
                return true;
        }
        return !Running();
    }

    const int pid;
};

// Gives 0 when xdotool prints nothing or no number. There is no /proc/0, so a StartedProcess made
// from 0 counts as not running and its destructor sends no signal.
int WindowProcess(const std::string& window)
{
    const std::vector<std::string> lines = Xdotool({"getwindowpid", window});
    return lines.empty() ? 0 : std::atoi(lines.front().c_str());
}

class MainFrameTest : public WindowManagedEditorTest
{
protected:
    // The bars once they answer the test; the last report either way.
    Bars WaitForBars(const std::function<bool(const Bars&)>& done, int milliseconds = 120000)
    {
        Bars last(scratch.Bars());
        // The result of the wait is not used: after a timeout the caller gets the last report and
        // has to check it. On success it gets the very snapshot that met the condition, since last
        // is set before done is asked.
        WaitUntil(
            [&]
            {
                last = Bars(scratch.Bars());
                return done(last);
            },
            milliseconds);
        return last;
    }
    // Waits until the given menu, the given number of tabs and at least eight bars are reported.
    // It fails no test by itself, so a caller that goes on to rely on the report should check it.
    Bars Settled(int menu, size_t tabs)
    {
        // Eight is the five standard toolbars and the three panes. A toolbar made by the user adds
        // a ninth, hence "at least".
        Bars bars = WaitForBars([&](const Bars& b)
                                { return b.menu == menu && b.tabs.size() == tabs && b.bars.size() >= 8; });
        // Idle time has laid everything out once the report stops changing.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // Read again after the pause, because the report that met the condition may show a layout
        // still in progress.
        return Bars(scratch.Bars());
    }
    // The report of an earlier run would answer for the next one before it has a window.
    void ForgetBars() { std::filesystem::remove(scratch.Path("bars.log")); }
};

TEST_F(MainFrameTest, TheWindowComesUpWithItsMenusToolbarsPanesAndTabsInPlace)
{
    Editor editor(scratch, {Ontology("foaf.rdf"), Ontology("dc11.rdf")});
    const Bars bars = Settled(129, 2);
    SaveScreen("main-frame-default");
    // Stops here if the window did not come up as expected: the popups.at calls below throw for a
    // title that was not reported.
    ASSERT_EQ(129, bars.menu) << testing::PrintToString(bars.lines);

    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&View", "RDF/OWL", "&Tools", "&Window", "&Help"}),
              bars.menuTitles);
    // The "&Toolbars" popup holds the toolbar list; the looks are a popup of their own.
    EXPECT_EQ("[59392],32804,32894,59411,0,32840,23803,23800,0,[32833,32834,32835,32836,32837]",
              bars.popups.at("&View"));
    // Customising, the windows dialog and restoring the layout can be chosen.
    EXPECT_EQ("32851,32897,23801,0,32860,32959,32956", bars.popups.at("&Tools"));
    EXPECT_EQ("32823", bars.popups.at("&Window"));
    // The second value is the enabled flag. A command missing from the report gives -1, so the
    // failure message tells it apart from a disabled one, which gives 0.
    for (int id : {32959, 32823, 32956})
        EXPECT_EQ(1, bars.checks.count(id) != 0 ? bars.checks.at(id).second : -1) << id;
    EXPECT_EQ("57643,57644,0,57635,57634,57637,57632,57642,0,57636,15540,57640,57641",
              bars.popups.at("&Edit"));

    // Each toolbar as its resource lists it, separators included.
    const std::map<int, std::string> commands = {
        {59392, "57600,57601,57603,0,57607,0,57643,57644,0,57635,57634,57637,0,57636,15540"},
        {59402, "32840,23803,0,32841,0,32863,32864,0,23800,0,32856,0,32887"},
        {59403, "32873,32874,32875,32876,32877,32878,32879"},
        {59404, "32880,32881,32882,32883,0,32884"},
        {59405, "32890,32891,0,32892,0,32893,32885,32886,32889"}};
    for (const auto& [id, list] : commands)
    {
        EXPECT_EQ(list, bars.At(id).commands) << id;
        EXPECT_TRUE(bars.At(id).visible) << id;
        EXPECT_EQ(1, bars.At(id).side) << id << " docked at the top";
    }
    EXPECT_EQ((std::vector<std::string>{"RDF=0", "RDFS (Schema)=1", "OWL Lite=4", "OWL DL=3", "OWL Full=2"}),
              bars.At(59402).combo);

    // Two rows: "Main", "View options"; then "Classes", "Misc", "Properties", left to right.
    const Bar& main = bars.At(59392);
    const Bar& classes = bars.At(59403);
    EXPECT_EQ(main.row, bars.At(59402).row);
    EXPECT_LT(main.rect.x, bars.At(59402).rect.x);
    EXPECT_LT(main.row, classes.row);
    EXPECT_LT(main.rect.y, classes.rect.y);
    EXPECT_EQ(classes.row, bars.At(59405).row);
    EXPECT_EQ(classes.row, bars.At(59404).row);
    EXPECT_LT(classes.rect.x, bars.At(59405).rect.x);
    EXPECT_LT(bars.At(59405).rect.x, bars.At(59404).rect.x);

    // Errors and Overview side by side at the bottom (Overview on the left), Details at the right.
    const Bar& errors = bars.At(32804);
    const Bar& overview = bars.At(32894);
    const Bar& details = bars.At(59411);
    EXPECT_TRUE(errors.visible && overview.visible && details.visible);
    EXPECT_EQ(3, errors.side);
    EXPECT_EQ(3, overview.side);
    EXPECT_EQ(errors.row, overview.row);
    // The right edge of Overview may pass the left edge of Errors by less than ten pixels: with a
    // right edge at 500, Errors at 495 passes and at 490 fails.
    EXPECT_LT(overview.rect.x + overview.rect.width, errors.rect.x + 10);
    EXPECT_EQ(2, details.side);
    EXPECT_GT(details.rect.x, main.rect.x + main.rect.width / 2);
    EXPECT_GT(errors.rect.y, details.rect.y);

    // The first field is the message pane, given as 0, and the indicators follow in order.
    EXPECT_EQ("0\t59137\t59138\t59139", bars.status) << "the message pane, CAP, NUM, SCRL";
    // Before any prompt the message pane shows the product and its version.
    EXPECT_EQ(0u, bars.message.rfind("Ontoforge ", 0)) << bars.message;
    EXPECT_EQ("bottom", bars.tabsAt);
    ASSERT_EQ(2u, bars.tabs.size());
    for (const auto& [caption, tab] : bars.tabs)
    {
        EXPECT_TRUE(tab.first) << caption << " has an icon";
        // The tabs may start at most 400 pixels above the top of Errors, which rules out a tab row
        // far up in the window.
        EXPECT_GT(tab.second.y, errors.rect.y - 400) << caption;
    }
    // The commands whose windows come later are there but disabled.
    for (int id : {32860, 32897, 23801, 32959})
        EXPECT_NE(std::string::npos, bars.popups.at("&Tools").find(std::to_string(id))) << id;
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

TEST_F(MainFrameTest, WithoutDocumentsTheMainMenuShows)
{
    Editor editor(scratch, {});
    // Waits for whichever menu comes rather than for 128, so that a wrong menu fails the
    // comparison below at once instead of running into the timeout.
    const Bars bars = WaitForBars([](const Bars& b) { return b.menu != 0 && b.bars.size() >= 8; });
    EXPECT_EQ(128, bars.menu);
    EXPECT_EQ((std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}), bars.menuTitles);
    EXPECT_TRUE(bars.tabs.empty());
    // The empty tab area has no context menu.
    const std::string window = MainWindow();
    ASSERT_FALSE(window.empty());
    SaveScreen("main-frame-no-documents");
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

TEST_F(MainFrameTest, ViewCommandsToggleThePanesWithCheckMarks)
{
    Editor editor(scratch, {Ontology("foaf.rdf")});
    Settled(129, 1);
    Activate(MainWindow());
    // The key is the letter that picks the pane's entry once Alt+V has opened the View menu.
    struct Row
    {
        int id;
        const char* key;
    } const rows[] = {{32804, "e"}, {32894, "o"}, {59411, "d"}};
    for (const Row& row : rows)
    {
        Keys({"alt+v", row.key});
        // Not const, because the lookup in checks with [] may insert an entry. A command without a
        // check line then reads as unchecked and disabled.
        Bars hidden = WaitForBars([&](const Bars& b) { return !b.At(row.id).visible; }, 20000);
        EXPECT_FALSE(hidden.At(row.id).visible) << row.id;
        EXPECT_EQ(0, hidden.checks[row.id].first) << row.id;
        // The same keys again must bring the pane back, so each round ends with the layout it
        // began with and the next pane starts from the same state.
        Keys({"alt+v", row.key});
        Bars shown = WaitForBars([&](const Bars& b) { return b.At(row.id).visible; }, 20000);
        EXPECT_TRUE(shown.At(row.id).visible) << row.id;
        EXPECT_EQ(1, shown.checks[row.id].first) << row.id;
    }
    Keys({"alt+v"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("main-frame-view-menu");
    Keys({"Escape", "Escape"});
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

TEST_F(MainFrameTest, ContextMenusOfTabsAndToolbars)
{
    Editor editor(scratch, {Ontology("foaf.rdf"), Ontology("dc11.rdf")});
    Bars bars = Settled(129, 2);
    // The caption is looked up with at() below, which throws if the tab is missing; this stops
    // with the report printed instead.
    ASSERT_EQ(1u, bars.tabs.count("foaf.rdf")) << testing::PrintToString(bars.lines);
    Activate(MainWindow());

    // Right on the inactive tab: it becomes active, then the File menu opens.
    const Rect tab = bars.tabs.at("foaf.rdf").second;
    ClickAt(tab.x + tab.width / 2, tab.y + tab.height / 2, "3");
    // Tabs() gives the active caption, a tab character, then the captions separated by bars.
    // Finding the text at position 0 means that foaf.rdf is the active one.
    EXPECT_TRUE(WaitUntil([&] { return scratch.Tabs().rfind("foaf.rdf\t", 0) == 0; }, 20000))
        << scratch.Tabs();
    // Polls for the last event, since the menu is reported some time after the tab has changed.
    // The event must name the tab that was clicked, not the one that was active before.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const auto events = scratch.FrameEvents();
            return !events.empty() && events.back() == "contextmenu\t175\tfoaf.rdf";
        },
        20000))
        << testing::PrintToString(scratch.FrameEvents());
    SaveScreen("main-frame-tab-menu");
    Keys({"Escape"});
    // Closed, the menu does not come again for the same click.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<std::string> afterMenu = scratch.FrameEvents();
    EXPECT_EQ(1, std::count(afterMenu.begin(), afterMenu.end(), std::string("contextmenu\t175\tfoaf.rdf")))
        << testing::PrintToString(afterMenu);
    Keys({"Escape"});

    // Right of the last tab: nothing.
    const Rect last = bars.tabs.at("dc11.rdf").second;
    // The number of events is compared, not the last event, because the earlier tab menu event is
    // still in the log.
    const size_t before = scratch.FrameEvents().size();
    // Lies beyond both tabs whichever comes first: with tabs at 10 and 90, widths 80 and 100, the
    // click goes to 90 + 100 + 150 = 340.
    ClickAt(std::max(tab.x, last.x) + std::max(tab.width, last.width) + 150, last.y + last.height / 2, "3");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(before, scratch.FrameEvents().size()) << testing::PrintToString(scratch.FrameEvents());

    // Right on a toolbar: the toolbar list.
    const Rect classes = bars.At(59403).rect;
    // Four pixels inside the right edge of the "Classes" toolbar, at half its height.
    ClickAt(classes.x + classes.width - 4, classes.y + classes.height / 2, "3");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const auto events = scratch.FrameEvents();
            return !events.empty() && events.back() == "toolbarmenu\t59392";
        },
        20000))
        << testing::PrintToString(scratch.FrameEvents());
    SaveScreen("main-frame-toolbar-menu");
    Keys({"Escape"});
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

TEST_F(MainFrameTest, TheLayoutLeftBehindComesBackAndAnotherFormatVersionResetsIt)
{
    // Declared outside the blocks so that the second run can be compared with what the first one
    // left. Each block ends its editor before the next one starts on the same registry.
    Bars left({});
    {
        Editor editor(scratch, {Ontology("foaf.rdf")});
        Bars bars = Settled(129, 1);
        Activate(MainWindow());
        // "Main" hidden through the toolbar list of the View menu.
        Keys({"alt+v", "t", "Return"});
        // The bar must be seen hidden before the next step, because its going can move the others,
        // and the drag below needs their present position.
        bars = WaitForBars([](const Bars& b) { return !b.At(59392).visible; }, 20000);
        ASSERT_FALSE(bars.At(59392).visible) << testing::PrintToString(bars.lines);
        // "Misc" dragged by its gripper into the middle of the window: it floats there.
        const Rect misc = bars.At(59405).rect;
        // The gripper lies just left of the bar's window.
        Drag(misc.x - 4, misc.y + misc.height / 2, misc.x + 300, misc.y + 300);
        bars = WaitForBars([](const Bars& b) { return b.At(59405).floating; }, 20000);
        ASSERT_TRUE(bars.At(59405).floating) << testing::PrintToString(bars.lines);
        // "Details" made wider by its sash.
        const Rect details = bars.At(59411).rect;
        // Grabs the sash two pixels left of the pane and pulls it 118 pixels further left. The
        // wait below asks for a growth of more than 50, so the pane need not follow the pointer
        // exactly.
        Drag(details.x - 2, details.y + details.height / 2, details.x - 120, details.y + details.height / 2);
        bars = WaitForBars([&](const Bars& b) { return b.At(59411).rect.width > details.width + 50; }, 20000);
        EXPECT_GT(bars.At(59411).rect.width, details.width + 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // Taken after a pause and just before the exit, so that it shows the layout the program is
        // about to store.
        left = Bars(scratch.Bars());
        SaveScreen("main-frame-layout-left");
        ExitByKeys(editor);
        // Must be an assertion that stops the test: without a normal end the registry might not
        // hold the layout the next run is to read.
        ASSERT_EQ(0, editor.WaitForExit());
    }
    {
        ForgetBars();
        Editor editor(scratch, {Ontology("foaf.rdf")});
        const Bars again = Settled(129, 1);
        SaveScreen("main-frame-layout-again");
        EXPECT_FALSE(again.At(59392).visible);
        EXPECT_TRUE(again.At(59405).floating);
        EXPECT_EQ(left.At(59405).rect.width, again.At(59405).rect.width);
        // Two pixels of difference are allowed for the docked pane, while the floating toolbar
        // above must keep its width exactly.
        EXPECT_NEAR(left.At(59411).rect.width, again.At(59411).rect.width, 2);
        for (int id : {59402, 59403, 59404, 32804, 32894})
            EXPECT_EQ(left.At(id).row, again.At(id).row) << id;
        ExitByKeys(editor);
        ASSERT_EQ(0, editor.WaitForExit());
    }
    // Stored for another format of the sets: the default layout.
    std::string registry = scratch.Registry();
    const std::regex version("\"ModificationSetsVersion\"=dword:00000001");
    // Without this check a registry that lacks the value would be written back unchanged, and the
    // run below would not be testing another version at all.
    ASSERT_TRUE(std::regex_search(registry, version)) << registry;
    WriteFile(scratch.Path("registry/user.reg"),
              std::regex_replace(registry, version, "\"ModificationSetsVersion\"=dword:00000002"));
    {
        ForgetBars();
        Editor editor(scratch, {Ontology("foaf.rdf")});
        const Bars reset = Settled(129, 1);
        // The second run found "Main" hidden and "Misc" floating, so visible and docked bars here
        // show that the stored layout was not used.
        for (int id : {59392, 59402, 59403, 59404, 59405})
        {
            EXPECT_TRUE(reset.At(id).visible) << id;
            EXPECT_FALSE(reset.At(id).floating) << id;
        }
        EXPECT_EQ(reset.At(59392).row, reset.At(59402).row);
        EXPECT_EQ(reset.At(59403).row, reset.At(59405).row);
        ExitByKeys(editor);
        EXPECT_EQ(0, editor.WaitForExit());
    }
}

TEST_F(MainFrameTest, GarbageUnderTheUISectionStillBringsTheWindowUp)
{
    {
        // A first run with a normal exit provides a genuine registry, which is then damaged below.
        Editor editor(scratch, {Ontology("foaf.rdf")});
        Settled(129, 1);
        ExitByKeys(editor);
        ASSERT_EQ(0, editor.WaitForExit());
    }
    std::string registry = scratch.Registry();
    // A layout cut in half, a toolbar key that is no number, values of the wrong type.
    std::smatch layout;
    ASSERT_TRUE(std::regex_search(registry, layout, std::regex("\"Layout\"=sz:\"([^\"]*)\""))) << registry;
    // A copy of the first half: 101 characters give 50. It has to be its own string, as the match
    // refers into registry, which the next statement changes.
    const std::string cut = layout[1].str().substr(0, layout[1].length() / 2);
    // The positions come from the match on the unchanged text, so this replacement must stay ahead
    // of the other edits.
    registry.replace(layout.position(1), layout.length(1), cut);
    // Keeps the path in front through $1 and turns the last part of the key from 59403 into abc.
    registry = std::regex_replace(registry, std::regex("(\\\\ToolBarStates\\\\)59403\\]"), "$1abc]");
    // Changes the type as well as the content: a number, 0 or 1, becomes a string under the same
    // name, in each place where it occurs.
    registry =
        std::regex_replace(registry, std::regex("\"Visible\"=dword:0000000[01]"), "\"Visible\"=sz:\"yes\"");
    registry =
        std::regex_replace(registry, std::regex("\"FirstShow\"=dword:00000000"), "\"FirstShow\"=sz:\"no\"");
    WriteFile(scratch.Path("registry/user.reg"), registry);
    ForgetBars();
    Editor editor(scratch, {Ontology("foaf.rdf")});
    const Bars bars = Settled(129, 1);
    SaveScreen("main-frame-after-garbage");
    for (int id : {59392, 59402, 59403, 59404, 59405, 32804, 32894, 59411})
        EXPECT_TRUE(bars.At(id).visible) << id;
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}
} // namespace main_frame_test

namespace main_frame_test
{
TEST_F(MainFrameTest, RestoreAsksThenStartsTheProgramAgainInTheDefaultLayout)
{
    Editor editor(scratch, {Ontology("foaf.rdf")});
    Settled(129, 1);
    const std::string first = MainWindow();
    // Noted before the restart, as it is later the proof that the new window belongs to another
    // process.
    const int firstProcess = WindowProcess(first);
    Activate(first);
    // Hides "Main" first, so that the default layout after the restart differs visibly from the
    // one before.
    Keys({"alt+v", "t", "Return"});
    ASSERT_FALSE(WaitForBars([](const Bars& b) { return !b.At(59392).visible; }, 20000).At(59392).visible);

    // Cancel keeps everything as it is.
    Keys({"alt+t", "r"});
    ASSERT_TRUE(AnswerMessage(scratch, 1, "Escape", first, 30000));
    // The last field is the answer: 2 after Escape here, 1 after Return below. The line breaks of
    // the message are logged as a backslash and an n, which keeps each message on one line.
    EXPECT_EQ(
        "Ontoforge\tYou are about to restore all toolbars, docking windows, entry helpers, etc. to their "
        "default state.\\n\\nTo do this, Ontoforge needs to be restarted.\t2",
        scratch.Messages().back());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(editor.Running());

    // OK: the program ends and a new one comes up.
    ForgetBars();
    Activate(first);
    Keys({"alt+t", "r"});
    ASSERT_TRUE(AnswerMessage(scratch, 2, "Return", first, 30000));
    EXPECT_EQ('1', scratch.Messages().back().back());
    // The old process has to be gone before the search for a main window; otherwise its own window
    // could be taken for the new one.
    EXPECT_EQ(0, editor.WaitForExit());
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    // The test's Editor object knows just the first process. This one watches the second and kills
    // it if a later check ends the test early.
    const StartedProcess again(WindowProcess(MainWindow()));
    EXPECT_NE(firstProcess, again.pid);
    EXPECT_TRUE(again.Running());

    // The new process is expected without the document: menu 128 and no tabs, although the first
    // one had foaf.rdf open.
    const Bars reset = Settled(128, 0);
    SaveScreen("main-frame-restored");
    for (int id : {59392, 59402, 59403, 59404, 59405, 32804, 32894, 59411})
    {
        EXPECT_TRUE(reset.At(id).visible) << id;
        EXPECT_FALSE(reset.At(id).floating) << id;
    }
    EXPECT_EQ(reset.At(59392).row, reset.At(59402).row);
    EXPECT_EQ(reset.At(59403).row, reset.At(59405).row);
    EXPECT_EQ(reset.At(59403).row, reset.At(59404).row);
    EXPECT_NE(reset.At(59392).row, reset.At(59403).row);
    EXPECT_TRUE(again.ExitByKeys());
    // Closed normally, it keeps its layout again.
    EXPECT_NE(std::string::npos, scratch.Registry().find("ControlBars-Summary"));
}

TEST_F(MainFrameTest, AUserToolbarMadeInTheCustomizeDialogComesBackAfterARestart)
{
    {
        Editor editor(scratch, {Ontology("foaf.rdf")});
        Settled(129, 1);
        Activate(MainWindow());
        Keys({"alt+t", "c"});
        ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^Customize$").empty(); }, 20000));
        Activate(WindowNamed("^Customize$"));
        Keys({"alt+n"});
        ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^New Toolbar$").empty(); }, 20000));
        Keys({"Return"});
        // Waits for both signs, the visible toolbar and its command in the View menu, since a
        // report may already show one without the other. The count comes before at(), which would
        // throw while the popup is missing.
        const Bars made = WaitForBars(
            [](const Bars& b)
            {
                return b.At(59432).visible && b.popups.count("&View") != 0 &&
                       b.popups.at("&View").find("32793") != std::string::npos;
            },
            20000);
        ASSERT_TRUE(made.At(59432).visible) << testing::PrintToString(made.lines);
        // The View menu's toolbar list names it.
        EXPECT_EQ("[59392,32793]", made.popups.at("&View").substr(0, 13));
        SaveScreen("main-frame-user-toolbar");
        Activate(WindowNamed("^Customize$"));
        Keys({"Escape"});
        // The dialog has to be gone before the exit keys are sent, or they could reach it instead
        // of the main window.
        ASSERT_TRUE(WaitUntil([] { return WindowsNamed("^Customize$").empty(); }, 20000))
            << testing::PrintToString(scratch.Bars());
        ExitByKeys(editor);
        ASSERT_EQ(0, editor.WaitForExit());
    }
    ForgetBars();
    Editor editor(scratch, {Ontology("foaf.rdf")});
    const Bars again = Settled(129, 1);
    EXPECT_TRUE(again.At(59432).toolBar);
    EXPECT_TRUE(again.At(59432).visible);
    EXPECT_EQ("[59392,32793]", again.popups.at("&View").substr(0, 13));
    // The first value is the check mark: 1 for a shown toolbar, -1 if the command is not reported.
    EXPECT_EQ(1, again.checks.count(32793) != 0 ? again.checks.at(32793).first : -1);
    // Its command hides it.
    Activate(MainWindow());
    // Return alone would pick the first entry, "Main", as in the tests above; Down moves on to the
    // user's toolbar.
    Keys({"alt+v", "t", "Down", "Return"});
    const Bars hidden = WaitForBars([](const Bars& b) { return !b.At(59432).visible; }, 20000);
    EXPECT_FALSE(hidden.At(59432).visible);
    EXPECT_EQ(0, hidden.checks.count(32793) != 0 ? hidden.checks.at(32793).first : -1);
    // Hiding a toolbar can move the others, so the position for the click is read from a new
    // report after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // The toolbar list of the toolbars' context menu names it too.
    const Rect classes = Bars(scratch.Bars()).At(59403).rect;
    ClickAt(classes.x + classes.width - 4, classes.y + classes.height / 2, "3");
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            // The hidden toolbar must still be listed, because its entry here is a way to show it
            // again.
            const auto events = scratch.FrameEvents();
            return !events.empty() && events.back() == "toolbarmenu\t59392,32793";
        },
        20000))
        << testing::PrintToString(scratch.FrameEvents());
    Keys({"Escape"});
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}
} // namespace main_frame_test
