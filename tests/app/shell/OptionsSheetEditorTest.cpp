// Tools > Options in the running editor: OK, Apply then Cancel, and Cancel, each followed by an exit,
// leave the view settings in the registry file as confirmed; after a restart the sheet shows the
// same values and the RDF/OWL view draws with the stored colours. Driven by real clicks under a
// window manager of its own; screenshots of every page are kept in the tests' pictures folder.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

void Click(int x, int y)
{
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdotool({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

wxImage Crop(const wxImage& screen, const Geometry& area)
{
    return screen.GetSubImage(wxRect(area.x, area.y, area.width, area.height));
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

// How many pixels of the area are within two steps of the colour in each channel.
int CountColour(const wxImage& screen, const Geometry& area, int red, int green, int blue)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.height && y < screen.GetHeight(); ++y)
        for (int x = area.x; x < area.x + area.width && x < screen.GetWidth(); ++x)
            if (std::abs(screen.GetRed(x, y) - red) <= 2 && std::abs(screen.GetGreen(x, y) - green) <= 2 &&
                std::abs(screen.GetBlue(x, y) - blue) <= 2)
                ++count;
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

// Places of the sheet's controls in its client area (the sheet's own layout at the default font).
struct Spot
{
    int x, y;
};
constexpr Spot kNextPage{564, 26};
constexpr Spot kPreviousPage{18, 26};
constexpr Spot kHorizontal{257, 280};
constexpr Spot kVertical{257, 307};
constexpr Spot kComments{40, 184};
constexpr Spot kSolidColourButton{144, 97};
// The "Default" entry of that button's pop-up.
constexpr Spot kDefaultColourEntry{305, 129};
constexpr Spot kOK{352, 472};
constexpr Spot kCancel{443, 472};
constexpr Spot kApply{534, 472};
// The Tools menu title and its "Options..." item, from the main window's client corner.
constexpr Spot kToolsMenu{228, 11};
constexpr Spot kOptionsItem{266, 113};
// The arrow of the globals grid's first row, from the view's corner: shows the row in the diagram.
constexpr Spot kFirstRowArrow{9, 71};

class OptionsSheetEditorTest : public WindowManagedEditorTest
{
protected:
    void SetUp() override
    {
        WindowManagedEditorTest::SetUp();
        if (!std::filesystem::exists("/usr/bin/xwininfo") || !std::filesystem::exists("/usr/bin/import"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "xwininfo and ImageMagick's import are needed";
    }

    // Starts the editor with foaf.rdf and skos.rdf; the skos view's place once its strip shows.
    std::optional<StripLine> Start(std::unique_ptr<Editor>& editor)
    {
        editor = std::make_unique<Editor>(
            scratch, std::vector<std::string>{Ontology("foaf.rdf"), Ontology("skos.rdf")});
        if (!WaitUntil([&] { return scratch.Tabs() == "skos.rdf\tfoaf.rdf|skos.rdf"; }, 120000))
            return std::nullopt;
        std::optional<StripLine> strip = WaitForStrip(scratch, "skos.rdf", "RDF/OWL");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return strip;
    }

    // Tools > Options by mouse; the sheet's client area, or an empty one when it did not show.
    Geometry OpenOptions()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const std::string main = MainWindow();
            if (main.empty())
                break;
            Xdotool({"windowactivate", "--sync", main});
            const Geometry frame = ClientArea(main);
            Click(frame.x + kToolsMenu.x, frame.y + kToolsMenu.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            Click(frame.x + kOptionsItem.x, frame.y + kOptionsItem.y);
            const std::string sheet = WindowNamed("^Options$", 20000);
            if (!sheet.empty())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                return ClientArea(sheet);
            }
            Keys({"Escape"});
        }
        return Geometry{};
    }

    static void ClickIn(const Geometry& sheet, Spot spot) { Click(sheet.x + spot.x, sheet.y + spot.y); }

    // Presses a button that closes the sheet; true once it is gone.
    static bool Close(const Geometry& sheet, Spot button)
    {
        ClickIn(sheet, button);
        return WaitUntil([] { return WindowsNamed("^Options$").empty(); }, 30000);
    }

    // Turns the page by its arrow; true once the page shown changed.
    static bool TurnPage(const Geometry& sheet, Spot arrow)
    {
        const wxImage before = Crop(Screen(), sheet);
        ClickIn(sheet, arrow);
        return WaitUntil([&] { return !SameImage(before, Crop(Screen(), sheet)); }, 15000);
    }

    void Exit(std::unique_ptr<Editor>& editor)
    {
        ExitByKeys(*editor);
        EXPECT_EQ(editor->WaitForExit(), 0);
        editor.reset();
    }

    std::vector<std::string> ViewSettings() const
    {
        return RegistrySection(scratch.Registry(), "ViewSettings");
    }
};

TEST_F(OptionsSheetEditorTest, OkApplyAndCancelRoundTripThroughTheRegistryAndTheViewDrawsWithThem)
{
    std::unique_ptr<Editor> editor;

    // OK: the diagram's direction turns vertical and is stored inverted.
    std::optional<StripLine> strip = Start(editor);
    ASSERT_TRUE(strip.has_value()) << scratch.Tabs();
    const Geometry view = strip->view;
    Click(view.x + kFirstRowArrow.x, view.y + kFirstRowArrow.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    SaveScreen("options-diagram-gradient");
    // The default gradient runs from 0xF8E4D8 (a light blue) to white.
    EXPECT_GT(CountColour(Screen(), view, 0xD8, 0xE4, 0xF8), view.width * view.height / 10);
    Geometry sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0) << "the sheet did not open";
    ClickIn(sheet, kVertical);
    SaveScreen("options-ok-vertical");
    ASSERT_TRUE(Close(sheet, kOK));
    Exit(editor);
    std::vector<std::string> values = ViewSettings();
    EXPECT_TRUE(HasValue(values, "\"DrawDir\"=dword:00000000")) << scratch.Registry();
    EXPECT_TRUE(HasValue(values, "\"ShowComments\"=dword:00000001"));
    EXPECT_TRUE(HasValue(values, "\"BGColor1\"=dword:00F8E4D8"));
    EXPECT_FALSE(RegistrySection(scratch.Registry(), "RDFViewFonts\\Name\\UNICODE").empty());

    // Apply, then a change that Cancel takes back: the applied direction stays, comments stay on.
    ASSERT_TRUE(Start(editor).has_value());
    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    ClickIn(sheet, kHorizontal);
    ClickIn(sheet, kApply);
    ClickIn(sheet, kComments);
    SaveScreen("options-apply-then-comments-off");
    ASSERT_TRUE(Close(sheet, kCancel));
    Exit(editor);
    values = ViewSettings();
    EXPECT_TRUE(HasValue(values, "\"DrawDir\"=dword:00000001")) << scratch.Registry();
    EXPECT_TRUE(HasValue(values, "\"ShowComments\"=dword:00000001"));

    // Cancel alone changes nothing; the page as it shows the stored values is kept.
    ASSERT_TRUE(Start(editor).has_value());
    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    const wxImage storedPage = Crop(Screen(), sheet);
    ClickIn(sheet, kVertical);
    ASSERT_TRUE(Close(sheet, kCancel));
    Exit(editor);
    values = ViewSettings();
    EXPECT_TRUE(HasValue(values, "\"DrawDir\"=dword:00000001"));

    // A solid background and a colour for the skos namespace, then a restart: the grid rows and the
    // diagram's items of the namespace take its colour (x 0.8 where selected), the background the
    // solid colour, and the sheet shows the same Details page as before.
    SeedRegistry(scratch.Path("registry/user.reg"), "ViewSettings",
                 {"\"BGSolidColor\"=dword:00000001", "\"BGColor1\"=dword:00C08040",
                  "\"NsToColorCount\"=dword:00000001"});
    SeedRegistry(scratch.Path("registry/user.reg"), "ViewSettings\\NsToColor0",
                 {"\"NS\"=sz:\"http://www.w3.org/2004/02/skos/core#\"", "\"color\"=dword:0040C040"});
    strip = Start(editor);
    ASSERT_TRUE(strip.has_value());
    SaveScreen("options-restart-grid");
    wxImage screen = Screen();
    // The selected first row is drawn at 0.8 of the colour.
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0xC0, 0x40), 0) << "grid rows of the skos namespace";
    EXPECT_GT(CountColour(screen, strip->view, 0x33, 0x9A, 0x33), 0) << "the selected row";
    Click(strip->view.x + kFirstRowArrow.x, strip->view.y + kFirstRowArrow.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    SaveScreen("options-restart-diagram");
    screen = Screen();
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0x80, 0xC0), strip->view.width * strip->view.height / 4)
        << "the solid background";
    EXPECT_GT(CountColour(screen, strip->view, 0x40, 0xC0, 0x40), 0) << "items of the skos namespace";
    EXPECT_GT(CountColour(screen, strip->view, 0x33, 0x9A, 0x33), 0) << "the selected item";

    sheet = OpenOptions();
    ASSERT_GT(sheet.width, 0);
    EXPECT_TRUE(SameImage(storedPage, Crop(Screen(), sheet)))
        << "the Details page shows what it showed before";
    // Every page, then the colour button's pop-up on the Color page.
    for (int page = 0; page < 6; ++page)
    {
        SaveScreen("options-page-" + std::to_string(page));
        if (page < 5)
        {
            EXPECT_TRUE(TurnPage(sheet, kNextPage)) << page;
        }
    }
    for (int page = 5; page > 1; --page)
        TurnPage(sheet, kPreviousPage);
    ClickIn(sheet, kSolidColourButton);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SaveScreen("options-color-popup");
    // "Default" in the pop-up, then OK: the background colour is the default one again.
    ClickIn(sheet, kDefaultColourEntry);
    ASSERT_TRUE(Close(sheet, kOK));
    Exit(editor);
    values = ViewSettings();
    EXPECT_TRUE(HasValue(values, "\"BGSolidColor\"=dword:00000001"));
    EXPECT_TRUE(HasValue(values, "\"BGColor1\"=dword:00F8E4D8"));
}
} // namespace options_sheet_editor
