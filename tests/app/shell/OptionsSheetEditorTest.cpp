// Tools > Options in the running editor with foaf.rdf and skos.rdf side by side: a slider step
// redraws both detail diagrams at once and moves their boxes by the step, the minimum width pushes
// the maximum, both backgrounds show the gradient until "Solid" disables its controls and paints
// them in one colour, a font size is taken as it is typed, "Predefined" is taken back by Cancel. OK, Apply
// then Cancel, and Cancel, each followed by an exit, leave the view and font settings in the registry file as
// confirmed; after a restart every page shows the same values and the view draws with them. Driven by real
// clicks and keys under a window manager of its own; screenshots of every page are kept in the tests'
// pictures folder.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace options_sheet_editor
{
using namespace editor_test;

std::string Ontology(const std::string& name)
{
    return std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
}

// A window's client area on the screen, as the X server places it.
Geometry ClientArea(const std::string& window)
{
    Geometry geometry;
    ChildProcess info({"/usr/bin/xwininfo", "-id", window});
    std::string line;
    while (info.ReadLine(line))
    {
        std::smatch match;
        if (std::regex_search(line, match, std::regex(R"(Absolute upper-left X:\s+(-?\d+))")))
            geometry.x = std::stoi(match[1]);
        else if (std::regex_search(line, match, std::regex(R"(Absolute upper-left Y:\s+(-?\d+))")))
            geometry.y = std::stoi(match[1]);
        else if (std::regex_search(line, match, std::regex(R"(^\s*Width:\s+(\d+))")))
            geometry.width = std::stoi(match[1]);
        else if (std::regex_search(line, match, std::regex(R"(^\s*Height:\s+(\d+))")))
            geometry.height = std::stoi(match[1]);
    }
    info.Wait();
    return geometry;
}

// Moves the pointer there and waits until it is there. xdotool's wait looks for a move: a pointer
// already at the place (a button clicked twice running) would hold it up for many seconds.
void MoveTo(int x, int y)
{
    const std::vector<std::string> at = Xdotool({"getmouselocation"});
    if (!at.empty() && at[0].rfind("x:" + std::to_string(x) + " y:" + std::to_string(y) + " ", 0) == 0)
        return;
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void Click(int x, int y)
{
    MoveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

// The picture's red, green and blue bytes of the pixel. The tests below poll whole views and screens
// many times over: read straight from the bytes, a pixel costs a tenth of the picture's three calls.
inline const unsigned char* PixelBytes(const wxImage& image, int x, int y)
{
    return image.GetData() + (size_t(y) * size_t(image.GetWidth()) + size_t(x)) * 3;
}

// How many pixels of the area are within two steps of the colour in each channel.
int CountColour(const wxImage& screen, const Geometry& area, int red, int green, int blue)
{
    int count = 0;
    for (int y = std::max(area.y, 0); y < area.y + area.height && y < screen.GetHeight(); ++y)
    {
        const int left = std::max(area.x, 0);
        const unsigned char* rgb = PixelBytes(screen, left, y);
        for (int x = left; x < area.x + area.width && x < screen.GetWidth(); ++x, rgb += 3)
            if (std::abs(rgb[0] - red) <= 2 && std::abs(rgb[1] - green) <= 2 && std::abs(rgb[2] - blue) <= 2)
                ++count;
    }
    return count;
}

// The values of one section of the registry file, "name=value" lines as the file has them.
std::vector<std::string> RegistrySection(const std::string& text, const std::string& section)
{
    std::vector<std::string> values;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line[0] == '[')
            inside = line == "[Software\\Morvane\\Ontoforge\\" + section + "]";
        else if (inside)
            values.push_back(line);
    }
    return values;
}

bool HasValue(const std::vector<std::string>& values, const std::string& line)
{
    return std::find(values.begin(), values.end(), line) != values.end();
}

// Sets values of a section in the registry file between two runs (the section is made when missing).
void SeedRegistry(const std::string& path, const std::string& section, const std::vector<std::string>& lines)
{
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    in.close();
    const std::string header = "[Software\\Morvane\\Ontoforge\\" + section + "]";
    auto at = std::find(all.begin(), all.end(), header);
    if (at == all.end())
    {
        auto end = std::find(all.begin(), all.end(), "; end");
        at = all.insert(end, header);
    }
    for (const std::string& line : lines)
    {
        const std::string name = line.substr(0, line.find('=') + 1);
        auto value = at + 1;
        while (value != all.end() && !value->empty() && (*value)[0] != '[' && (*value)[0] != ';' &&
               value->compare(0, name.size(), name) != 0)
            ++value;
        if (value != all.end() && value->compare(0, name.size(), name) == 0)
            *value = line;
        else
            at = all.insert(at + 1, line) - 1;
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : all)
        out << line << "\n";
}

// The last strip that the document's view chooser painted, whichever document painted after it.
std::optional<StripLine> LatestStrip(const Scratch& scratch, const std::string& title)
{
    const std::vector<std::string> lines = scratch.ChooserLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    {
        const std::vector<std::string> fields = Fields(*it, '\t');
        if (fields.size() == 6 && fields[0] == "strip" && fields[1] == title)
            return StripLine{fields[1], fields[2], ParseGeometry(fields[3]), ParseGeometry(fields[4]), {}};
    }
    return std::nullopt;
}

// The place of a document's tab in the main window's notebook, from the bars' report.
std::optional<Geometry> DocumentTab(const Scratch& scratch, const std::string& title)
{
    std::optional<Geometry> tab;
    for (const std::string& line : scratch.Bars())
    {
        const std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() == 4 && fields[0] == "tab" && fields[1] == title)
            tab = ParseGeometry(fields[3]);
    }
    return tab;
}

// The pixels of the area that differ between two screens (of the area's part on both).
int Changed(const wxImage& before, const wxImage& after, const Geometry& area)
{
    const int right = std::min({area.x + area.width, before.GetWidth(), after.GetWidth()});
    const int bottom = std::min({area.y + area.height, before.GetHeight(), after.GetHeight()});
    const int left = std::max(area.x, 0);
    int count = 0;
    for (int y = std::max(area.y, 0); y < bottom; ++y)
    {
        const unsigned char* p = PixelBytes(before, left, y);
        const unsigned char* q = PixelBytes(after, left, y);
        for (int x = left; x < right; ++x, p += 3, q += 3)
            count += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    }
    return count;
}

// How many pixels of two pictures of one size differ by more than two steps in a channel.
int Differing(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return std::numeric_limits<int>::max();
    int count = 0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    for (size_t i = 0; i < size_t(a.GetWidth()) * size_t(a.GetHeight()); ++i, p += 3, q += 3)
        count += std::abs(p[0] - q[0]) > 2 || std::abs(p[1] - q[1]) > 2 || std::abs(p[2] - q[2]) > 2;
    return count;
}

bool Near(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by)
{
    return std::abs(a.GetRed(ax, ay) - b.GetRed(bx, by)) <= 2 &&
           std::abs(a.GetGreen(ax, ay) - b.GetGreen(bx, by)) <= 2 &&
           std::abs(a.GetBlue(ax, ay) - b.GetBlue(bx, by)) <= 2;
}

// Of the pixels of the area that changed, how many show what the earlier screen showed `shift`
// pixels to their left: the part of a drawing that moved right by that much.
int MovedRightBy(const wxImage& before, const wxImage& after, const Geometry& area, int shift)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = std::max(area.x, area.x + shift);
             x < area.x + area.width && x - shift < area.x + area.width; ++x)
            if (!Near(before, x, y, after, x, y) && Near(before, x - shift, y, after, x, y))
                ++count;
    return count;
}

// The lengths of the horizontal runs of pixels other than the background in the area, leaving out
// runs that touch its left or right edge.
std::vector<int> InnerRuns(const wxImage& screen, const Geometry& area, int red, int green, int blue)
{
    std::vector<int> runs;
    for (int y = area.y; y < area.y + area.height; ++y)
    {
        int from = -1;
        for (int x = area.x; x <= area.x + area.width; ++x)
        {
            const bool background =
                x == area.x + area.width ||
                (std::abs(screen.GetRed(x, y) - red) <= 2 && std::abs(screen.GetGreen(x, y) - green) <= 2 &&
                 std::abs(screen.GetBlue(x, y) - blue) <= 2);
            if (!background && from < 0)
                from = x;
            else if (background && from >= 0)
            {
                if (from > area.x && x < area.x + area.width)
                    runs.push_back(x - from);
                from = -1;
            }
        }
    }
    return runs;
}

// The value of a name in a registry section, "" when it has none.
std::string Value(const std::vector<std::string>& values, const std::string& name)
{
    const std::string prefix = "\"" + name + "\"=";
    for (const std::string& line : values)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return {};
}

// Places of the sheet's controls in its client area (the sheet's own layout at the default font).
struct Spot
{
    int x, y;
};
constexpr Spot kNextPage{564, 26};
// Details page.
constexpr Spot kMinKnob{86, 91};
constexpr Spot kMaxKnob{170, 123};
constexpr Spot kParentChildKnob{119, 275};
constexpr Spot kHorizontal{257, 280};
constexpr Spot kVertical{257, 307};
constexpr Spot kForInstances{247, 367};
constexpr Spot kPredefined{301, 425};
// The tracks of the two width sliders: their filled part runs from the left end to the knob.
constexpr int kTrackLeft = 60, kTrackWidth = 290;
// Color page.
constexpr Spot kSolid{39, 97};
constexpr Spot kColour1{144, 97};
constexpr Spot kColour2{141, 129};
constexpr Spot kSwap{211, 129};
constexpr Spot kDirectionList{136, 168};
// The "Default" entry of the first colour button's pop-up.
constexpr Spot kDefaultColourEntry{305, 129};
// Font pages: the size field of the chosen line.
constexpr Spot kFontSize{268, 200};
constexpr Spot kOK{352, 472};
constexpr Spot kCancel{443, 472};
constexpr Spot kApply{534, 472};
// The Tools menu title and its "Options..." item, from the main window's client corner.
constexpr Spot kToolsMenu{228, 11};
constexpr Spot kOptionsItem{266, 113};
// The arrow of the globals grid's first row, from the view's corner: shows the row in the diagram.
constexpr Spot kFirstRowArrow{9, 71};
// The arrow of the globals grid's first row as the screen shows it in the view's left strip (its
// place follows the toolkit's fonts): the spot inside its head, from the view's corner.
std::optional<Spot> FindFirstRowArrow(const wxImage& screen, const Geometry& view)
{
    for (int y = std::max(view.y, 0); y < view.y + 240 && y < screen.GetHeight(); ++y)
        for (int x = std::max(view.x, 0); x < view.x + 24 && x < screen.GetWidth(); ++x)
            if (screen.GetRed(x, y) == 0 && screen.GetGreen(x, y) == 0 && screen.GetBlue(x, y) == 0x80)
                return Spot{x - view.x - 2, y - view.y + 2};
    return std::nullopt;
}

// Clicks the first row's arrow once the view's grid shows it (a loaded machine paints late; the
// fixed spot when it never shows) and waits until the view shows the row's diagram. The grid holds
// the pointer from a press until it has handled the release, and on a loaded machine the diagram
// that a press shows can take seconds: a click made meanwhile, as on another view's arrow, reaches
// the grid that holds the pointer and is lost. So the arrow is clicked again while the grid still
// shows it in its place.
bool ShowFirstRowDiagram(const Geometry& view, const std::function<bool(const wxImage&)>& shown)
{
    std::optional<Spot> arrow;
    WaitUntil([&] { return (arrow = FindFirstRowArrow(Screen(), view)).has_value(); }, 30000);
    const Spot spot = arrow.value_or(kFirstRowArrow);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        Click(view.x + spot.x, view.y + spot.y);
        if (WaitUntil([&] { return shown(Screen()); }, 20000))
            return true;
        arrow = FindFirstRowArrow(Screen(), view);
        if (!arrow || arrow->x != spot.x || arrow->y != spot.y)
            return WaitUntil([&] { return shown(Screen()); }, 20000);
        std::cout << "[ click ] the arrow at " << spot.x << "," << spot.y << " is clicked again\n";
    }
    return false;
}
// Where the sheet is put so that it covers neither diagram.
constexpr Spot kSheetAside{1000, 120};

// The filled track colour of the toolkit's sliders.
constexpr int kTrackRed = 0x35, kTrackGreen = 0x84, kTrackBlue = 0xE4;

class OptionsSheetEditorTest : public WindowManagedEditorTest
{
protected:
    void SetUp() override
    {
        WindowManagedEditorTest::SetUp();
        if (!std::filesystem::exists("/usr/bin/xwininfo"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "xwininfo is needed";
        // The editors started here let a document's tab be dragged beside the other's.
        ::setenv("QO_TAB_SPLIT", "1", 1);
    }
    void TearDown() override { ::unsetenv("QO_TAB_SPLIT"); }

    // Starts the editor with foaf.rdf and skos.rdf; the skos view's place once its strip shows.
    std::optional<StripLine> Start(std::unique_ptr<Editor>& editor)
    {
        editor = std::make_unique<Editor>(
            scratch, std::vector<std::string>{Ontology("foaf.rdf"), Ontology("skos.rdf")});
        if (!WaitUntil([&] { return scratch.Tabs() == "skos.rdf\tfoaf.rdf|skos.rdf"; }, 120000))
            return std::nullopt;
        std::optional<StripLine> strip = WaitForStrip(scratch, "skos.rdf", "RDF/OWL");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return strip;
    }

    // Drags the skos.rdf tab to the right edge of the documents' area, as a user shows two documents
    // side by side; the two views' places once both painted beside each other.
    std::optional<std::pair<Geometry, Geometry>> SideBySide(const Geometry& documents)
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            std::optional<Geometry> tab;
            WaitUntil([&] { return (tab = DocumentTab(scratch, "skos.rdf")).has_value(); }, 20000);
            if (!tab)
                return std::nullopt;
            const int x = tab->x + tab->width / 2, y = tab->y + tab->height / 2;
            const int toX = documents.x + documents.width - 20, toY = documents.y + documents.height / 2;
            MoveTo(x, y);
            Xdotool({"mousedown", "1"});
            for (int step = 1; step <= 8; ++step)
            {
                Xdotool({"mousemove", "--sync", std::to_string(x + (toX - x) * step / 8),
                         std::to_string(y + (toY - y) * step / 8)});
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Xdotool({"mouseup", "1"});
            std::optional<StripLine> foaf, skos;
            const bool apart = WaitUntil(
                [&]
                {
                    foaf = LatestStrip(scratch, "foaf.rdf");
                    skos = LatestStrip(scratch, "skos.rdf");
                    return foaf && skos && foaf->view.x + foaf->view.width <= skos->view.x;
                },
                15000);
            if (apart)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                return std::make_pair(LatestStrip(scratch, "foaf.rdf")->view,
                                      LatestStrip(scratch, "skos.rdf")->view);
            }
        }
        return std::nullopt;
    }

    // Tools > Options by mouse; the sheet's client area, or an empty one when it did not show. Put
    // aside, the sheet leaves the diagrams of the main window's left part in sight.
    Geometry OpenOptions(bool aside = false)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // A search of the windows comes back empty while another window goes away.
            std::string main;
            if (!WaitUntil([&] { return !(main = MainWindow()).empty(); }, 20000))
                break;
            Activate(main);
            const Geometry frame = ClientArea(main);
            Click(frame.x + kToolsMenu.x, frame.y + kToolsMenu.y);
            // The item is clicked once the menu has popped up.
            WaitUntil([] { return test_display::MenusShown() > 0; }, 10000);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Click(frame.x + kOptionsItem.x, frame.y + kOptionsItem.y);
            const std::string sheet = WindowNamed("^Options$", 20000);
            if (!sheet.empty())
            {
                sheetWindow = sheet;
                if (aside)
                    Xdotool({"windowmove", "--sync", sheet, std::to_string(kSheetAside.x),
                             std::to_string(kSheetAside.y)});
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                return ClientArea(sheet);
            }
            Keys({"Escape"});
        }
        return Geometry{};
    }

    static void ClickIn(const Geometry& sheet, Spot spot) { Click(sheet.x + spot.x, sheet.y + spot.y); }

    // The page's part of the sheet: what the pages show, without the tabs and the buttons.
    static Geometry PageArea(const Geometry& sheet) { return {sheet.x + 8, sheet.y + 47, 566, 398}; }
    // The lines of a font page, each drawn in its font.
    static Geometry FontLines(const Geometry& sheet) { return {sheet.x + 18, sheet.y + 62, 218, 330}; }
    // The Details page's groups above the "Predefined" button.
    static Geometry DetailsGroups(const Geometry& sheet) { return {sheet.x + 16, sheet.y + 60, 332, 352}; }
    // A control's face around its spot.
    static Geometry Around(const Geometry& sheet, Spot spot, int width, int height)
    {
        return {sheet.x + spot.x - width / 2, sheet.y + spot.y - height / 2, width, height};
    }
    // The length of the filled part of a width slider's track, the slider's knob in the row.
    static int Filled(const wxImage& screen, const Geometry& sheet, Spot knob)
    {
        return CountColour(screen, {sheet.x + kTrackLeft, sheet.y + knob.y, kTrackWidth, 1}, kTrackRed,
                           kTrackGreen, kTrackBlue);
    }

    // Presses a button that closes the sheet; true once it is gone.
    static bool Close(const Geometry& sheet, Spot button)
    {
        ClickIn(sheet, button);
        return WaitUntil([] { return WindowsNamed("^Options$").empty(); }, 30000);
    }

    // Turns the page by its arrow; true once the next page's tab is marked and the page has been
    // drawn whole.
    static bool TurnPage(const Geometry& sheet)
    {
        const Geometry page = PageArea(sheet);
        const Geometry marks{sheet.x + 35, sheet.y + 40, 510, 6};
        const wxImage before = ScreenArea(marks);
        ClickIn(sheet, kNextPage);
        const bool turned = WaitUntil([&] { return !SameImage(before, ScreenArea(marks)); }, 90000);
        Settled(page);
        return turned;
    }

    // The area once it is drawn whole: two looks a moment apart agree (but for a blinking caret). A
    // loaded machine may show a sheet's frame well before its page is painted.
    static wxImage Settled(const Geometry& area)
    {
        wxImage last = ScreenArea(area);
        WaitUntil(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                wxImage now = ScreenArea(area);
                return Differing(std::exchange(last, now), now) < 40;
            },
            10000);
        return last;
    }

    // Waits until the areas all differ from the screen before, and a moment more for the paint to end.
    static wxImage AfterRedraw(const wxImage& before, const std::vector<Geometry>& areas)
    {
        WaitUntil(
            [&]
            {
                const wxImage now = Screen();
                return std::all_of(areas.begin(), areas.end(),
                                   [&](const Geometry& area) { return Changed(before, now, area) > 0; });
            },
            10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return Screen();
    }

    void Exit(std::unique_ptr<Editor>& editor)
    {
        ExitByKeys(*editor);
        EXPECT_EQ(editor->WaitForExit(), 0);
        editor.reset();
    }

    std::vector<std::string> Section(const std::string& name) const
    {
        return RegistrySection(scratch.Registry(), name);
    }
    std::vector<std::string> ViewSettings() const { return Section("ViewSettings"); }

    std::string sheetWindow;
};

TEST_F(OptionsSheetEditorTest, ControlsActOnBothDiagramsAndOkApplyAndCancelRoundTripThroughTheRegistry)
{
    std::unique_ptr<Editor> editor;

    // --- OK, after the controls were tried with both documents side by side.
    std::optional<StripLine> strip = Start(editor);
    ASSERT_TRUE(strip.has_value()) << scratch.Tabs();
    const std::optional<std::pair<Geometry, Geometry>> views = SideBySide(strip->view);
    ASSERT_TRUE(views.has_value()) << "the documents did not show side by side";
    const std::vector<Geometry> diagrams{views->first, views->second};
    // A diagram is up once its background shows the default gradient's first colour.
    for (const Geometry& view : diagrams)
        EXPECT_TRUE(
            ShowFirstRowDiagram(view, [&](const wxImage& shown)
                                { return CountColour(shown, view, 0xD8, 0xE4, 0xF8) > view.width / 2; }))
            << view.x << "," << view.y;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("options-side-by-side");
    wxImage screen = Screen();
    // The default gradient runs from 0xF8E4D8 (a light blue) to white.
    for (const Geometry& view : diagrams)
        EXPECT_GT(CountColour(screen, view, 0xD8, 0xE4, 0xF8) + CountColour(screen, view, 0xFF, 0xFF, 0xFF),
                  0);

    Geometry sheet = OpenOptions(true);
    ASSERT_GT(sheet.width, 0) << "the sheet did not open";
    SaveScreen("options-page-0");
    const wxImage defaultDetails = Settled(DetailsGroups(sheet));

    // One step of Parent/Child: both diagrams are drawn again at once, their children two pixels
    // further right (they start twice the distance past their parent, in pixels at 100 %).
    ClickIn(sheet, kParentChildKnob);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    wxImage before = Screen();
    // Keys go to the sheet once the click into it has given it the focus.
    WaitForFocus(sheetWindow);
    Keys({"Right"});
    screen = AfterRedraw(before, diagrams);
    SaveScreen("options-parent-child-step");
    for (const Geometry& view : diagrams)
    {
        const int changed = Changed(before, screen, view);
        EXPECT_GT(changed, 20) << "a diagram was not drawn again";
        const int byTwo = MovedRightBy(before, screen, view, 2);
        EXPECT_GT(byTwo, changed / 2) << changed;
        for (int shift : {-2, -1, 1, 3, 4})
            EXPECT_GT(byTwo, MovedRightBy(before, screen, view, shift)) << shift;
    }

    // The minimum moved to its end pushes the maximum there too.
    EXPECT_LT(Filled(screen, sheet, kMinKnob), Filled(screen, sheet, kMaxKnob));
    ClickIn(sheet, kMinKnob);
    WaitForFocus(sheetWindow);
    Keys({"End"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    SaveScreen("options-min-above-max");
    screen = Screen();
    EXPECT_GT(Filled(screen, sheet, kMinKnob), kTrackWidth * 3 / 4);
    EXPECT_NEAR(Filled(screen, sheet, kMaxKnob), Filled(screen, sheet, kMinKnob), 2);

    // Color: "Solid" disables the second colour, the direction list and Swap; both diagrams show the
    // first colour.
    ASSERT_TRUE(TurnPage(sheet));
    SaveScreen("options-page-1");
    before = Screen();
    // Until then both backgrounds are the default gradient, repeated every 100 pixels down: its
    // ends in the tiles' top and bottom rows, neither end over the whole area.
    for (const Geometry& view : diagrams)
    {
        const int first = CountColour(before, view, 0xD8, 0xE4, 0xF8);
        EXPECT_GT(first, view.width / 2) << "the first colour in the tiles' top rows";
        EXPECT_LT(first, view.width * view.height / 5) << "a gradient, not the first colour alone";
        EXPECT_GT(CountColour(before, view, 0xFF, 0xFF, 0xFF), view.width / 2) << "the second colour";
    }
    ClickIn(sheet, kSolid);
    screen = AfterRedraw(before, {Around(sheet, kSwap, 30, 12)});
    SaveScreen("options-solid");
    for (Spot control : {kColour2, kSwap, kDirectionList})
        EXPECT_GT(Changed(before, screen, Around(sheet, control, 30, 12)), 0)
            << control.x << "," << control.y;
    EXPECT_EQ(Changed(before, screen, Around(sheet, kColour1, 30, 12)), 0);
    for (const Geometry& view : diagrams)
        EXPECT_GT(CountColour(screen, view, 0xD8, 0xE4, 0xF8), view.width * view.height / 5);

    // RDF/OWL View Fonts.
    ASSERT_TRUE(TurnPage(sheet));
    SaveScreen("options-page-2");
    // What the pages show as OK stores it, for the restart: the font lines each drawn in its font,
    // and the other pages (the Encoding page visited without a change).
    // A size typed for the chosen line (Name) is taken as it is typed.
    const wxImage lines = ScreenArea(FontLines(sheet));
    ClickIn(sheet, kFontSize);
    WaitForFocus(sheetWindow);
    Xdotool({"key", "--clearmodifiers", "ctrl+a"});
    Xdotool({"type", "--delay", "100", "14"});
    WaitUntil([&] { return !SameImage(lines, ScreenArea(FontLines(sheet))); }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    SaveScreen("options-font-size");
    std::vector<wxImage> confirmedPages(6);
    confirmedPages[2] = Settled(FontLines(sheet));
    EXPECT_GT(Differing(lines, confirmedPages[2]), 40) << "the Name line in 14 points";
    for (int page = 3; page < 6; ++page)
    {
        ASSERT_TRUE(TurnPage(sheet)) << page;
        SaveScreen("options-page-" + std::to_string(page));
        confirmedPages[size_t(page)] = Settled(PageArea(sheet));
    }
    ASSERT_TRUE(Close(sheet, kOK));
    Exit(editor);
    std::vector<std::string> values = ViewSettings();
    EXPECT_EQ(Value(values, "ParentChildDist"), "dword:00000010") << scratch.Registry();
    EXPECT_EQ(Value(values, "MinWidth"), "dword:000001F4");
    EXPECT_EQ(Value(values, "MaxWidth"), "dword:000001F4");
    EXPECT_EQ(Value(values, "BGSolidColor"), "dword:00000001");
    EXPECT_EQ(Value(values, "BGColor1"), "dword:00F8E4D8");
    EXPECT_EQ(Value(values, "DrawDir"), "dword:00000001");
    EXPECT_EQ(Value(values, "EncodingOpen"), "sz:\"UTF-8\"");
    EXPECT_EQ(Value(values, "EncodingNew"), "sz:\"UTF-8\"");
    EXPECT_EQ(Value(values, "EncodingNonXML"), "sz:\"windows-1252\"");
    // The font lines as the working copy held them: 14 points as typed at the screen's 96 pixels per
    // inch for the bold names, 7 for the comments.
    EXPECT_EQ(Value(Section("RDFViewFonts\\Name\\UNICODE"), "Height"), "dword:FFFFFFED");
    EXPECT_EQ(Value(Section("RDFViewFonts\\Name\\UNICODE"), "Weight"), "dword:000002BC");
    EXPECT_EQ(Value(Section("RDFViewFonts\\Comment\\UNICODE"), "Height"), "dword:FFFFFFF7");

    // --- Apply, then "Predefined" and Cancel: the applied change stays, the defaults go.
    ASSERT_TRUE(Start(editor).has_value());
    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    ClickIn(sheet, kForInstances);
    ClickIn(sheet, kApply);
    const size_t messages = scratch.Messages().size();
    ClickIn(sheet, kPredefined);
    ASSERT_TRUE(AnswerMessage(scratch, messages + 1, "Return", MainWindow()));
    // The main window comes up when the box goes: the sheet is brought back on top.
    Activate(sheetWindow);
    EXPECT_NE(scratch.Messages().back().find("predefined settings?"), std::string::npos)
        << scratch.Messages().back();
    // The sheet paints the defaults once it is on top again (late on a loaded machine, where the main
    // window may also come up over it again after the first activation: it is brought back now and then).
    auto activated = std::chrono::steady_clock::now();
    WaitUntil(
        [&]
        {
            if (Differing(defaultDetails, ScreenArea(DetailsGroups(sheet))) < 40)
                return true;
            if (std::chrono::steady_clock::now() - activated > std::chrono::seconds(5))
            {
                Activate(sheetWindow);
                activated = std::chrono::steady_clock::now();
            }
            return false;
        },
        60000);
    SaveScreen("options-predefined");
    EXPECT_LT(Differing(defaultDetails, ScreenArea(DetailsGroups(sheet))), 40)
        << "the Details page shows the defaults";
    ASSERT_TRUE(Close(sheet, kCancel));
    Exit(editor);
    values = ViewSettings();
    EXPECT_EQ(Value(values, "ShowReferenceIndividuals"), "dword:00000000") << scratch.Registry();
    EXPECT_EQ(Value(values, "MinWidth"), "dword:000001F4");
    EXPECT_EQ(Value(values, "ParentChildDist"), "dword:00000010");
    EXPECT_EQ(Value(values, "BGSolidColor"), "dword:00000001");

    // --- Cancel alone changes nothing; the Details page as it shows the stored values is kept.
    ASSERT_TRUE(Start(editor).has_value());
    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    confirmedPages[0] = Settled(PageArea(sheet));
    ClickIn(sheet, kVertical);
    ClickIn(sheet, kForInstances);
    ASSERT_TRUE(Close(sheet, kCancel));
    Exit(editor);
    values = ViewSettings();
    EXPECT_EQ(Value(values, "DrawDir"), "dword:00000001");
    EXPECT_EQ(Value(values, "ShowReferenceIndividuals"), "dword:00000000");

    // --- A colour of its own for the background and for the skos namespace, then a restart: the grid
    // rows and the diagram's items of the namespace take its colour (x 0.8 where selected), the
    // background the solid colour, every box the one stored width; the pages show what they showed.
    SeedRegistry(scratch.Path("registry/user.reg"), "ViewSettings",
                 {"\"BGColor1\"=dword:00C08040", "\"NsToColorCount\"=dword:00000001"});
    SeedRegistry(scratch.Path("registry/user.reg"), "ViewSettings\\NsToColor0",
                 {"\"NS\"=sz:\"http://www.w3.org/2004/02/skos/core#\"", "\"color\"=dword:0040C040"});
    strip = Start(editor);
    ASSERT_TRUE(strip.has_value());
    WaitUntil([&] { return CountColour(Screen(), strip->view, 0x40, 0xC0, 0x40) > 0; }, 30000);
    SaveScreen("options-restart-grid");
    screen = Screen();
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0xC0, 0x40), 0) << "grid rows of the skos namespace";
    EXPECT_GT(CountColour(screen, strip->view, 0x33, 0x9A, 0x33), 0) << "the selected row";
    ShowFirstRowDiagram(strip->view,
                        [&](const wxImage& shown) {
                            return CountColour(shown, strip->view, 0x40, 0x80, 0xC0) >
                                   strip->view.width * strip->view.height / 5;
                        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("options-restart-diagram");
    screen = Screen();
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0x80, 0xC0), strip->view.width * strip->view.height / 5)
        << "the solid background";
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0xC0, 0x40), 0) << "items of the skos namespace";
    EXPECT_GT(CountColour(screen, strip->view, 0x33, 0x9A, 0x33), 0) << "the selected item";
    // Rows of the root box, 500 pixels wide (and its shadow), away from the connecting lines.
    const std::vector<int> runs = InnerRuns(screen, strip->view, 0x40, 0x80, 0xC0);
    EXPECT_GE(std::count_if(runs.begin(), runs.end(), [](int run) { return run >= 500 && run <= 506; }), 10);

    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    for (int page = 0; page < 6; ++page)
    {
        if (page > 0)
        {
            ASSERT_TRUE(TurnPage(sheet)) << page;
        }
        SaveScreen("options-restart-page-" + std::to_string(page));
        // The Color page shows the colour seeded since: there "Default" in the first colour's pop-up.
        if (page != 1)
        {
            // A loaded machine paints the sheet's first page after it has shown its frame.
            wxImage shown;
            WaitUntil(
                [&]
                {
                    shown = ScreenArea(page == 2 ? FontLines(sheet) : PageArea(sheet));
                    return Differing(confirmedPages[size_t(page)], shown) < 40;
                },
                20000);
            EXPECT_LT(Differing(confirmedPages[size_t(page)], shown), 40) << "page " << page;
            continue;
        }
        ClickIn(sheet, kColour1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        SaveScreen("options-color-popup");
        ClickIn(sheet, kDefaultColourEntry);
    }
    ASSERT_TRUE(Close(sheet, kOK));
    Exit(editor);
    values = ViewSettings();
    EXPECT_EQ(Value(values, "BGSolidColor"), "dword:00000001");
    EXPECT_EQ(Value(values, "BGColor1"), "dword:00F8E4D8");
}
} // namespace options_sheet_editor
