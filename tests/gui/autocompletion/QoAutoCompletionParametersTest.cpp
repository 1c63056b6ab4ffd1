// The record a provider hands the auto-completion popup: column texts, filters, categories and
// modes, the "AutoCompletion" settings they are kept in, and the drawing of a match in a cell.
#include "gui/autocompletion/QoAutoCompletionParameters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gui/autocompletion/QoAutoCompletionSettings.h"
#include "gui/controls/QoGuiDrawing.h"
#include "settings/QoSettings.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

namespace
{
// The defaults give an entry of category 0 that is not a suggestion, enough for tests that look
// only at texts.
QoAutoCompletionEntry MakeEntry(std::vector<QoString> columns, int32_t category = 0, int32_t suggested = 0)
{
    QoAutoCompletionEntry entry;
    entry.columns = std::move(columns);
    entry.category = category;
    entry.suggested = suggested;
    return entry;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// gtest builds a new fixture for each test, so each one starts with its own settings sandbox. That
// matters because a parameters record takes its initial filters from the stored settings and
// writes changes back to them.
class ParametersTest : public testing::Test
{
protected:
    SettingsSandbox sandbox;
};

TEST_F(ParametersTest, ColumnTextsFallBackToTheMainColumn)
{
    // The first argument switches the check boxes on and the second makes the popup resizable; 300
    // and 200 are its width and height.
    QoAutoCompletionParameters p(false, true, 300, 200, true, true, true);
    p.columns.resize(3);
    p.mainColumn = 1;
    const QoAutoCompletionEntry entry = MakeEntry({QoString(u""), QoString(u"main"), QoString(u"third")});
    // One text only, while the main column is 1, so this entry has nothing to fall back on.
    const QoAutoCompletionEntry noMain = MakeEntry({QoString(u"first")});
    struct Case
    {
        const QoAutoCompletionEntry* entry;
        int32_t column;
        const char16_t* text;
        int32_t textColumn;
    };
    // Column 0 of the first entry is empty and columns 7 and -2 do not exist, so all three give
    // the text of main column 1. For the entry without a main text, column 0 still gives its own
    // text, but columns 1 and 2 give an empty text and -1 as the column.
    const Case cases[] = {
        {&entry, 0, u"main", 1},  {&entry, 1, u"main", 1}, {&entry, 2, u"third", 2},  {&entry, 7, u"main", 1},
        {&entry, -2, u"main", 1}, {&noMain, 1, u"", -1},   {&noMain, 0, u"first", 0}, {&noMain, 2, u"", -1},
    };
    for (const Case& c : cases)
    {
        QoString text;
        p.GetColumnText(text, c.entry, c.column);
        EXPECT_EQ(QoString(c.text), text) << "column " << c.column;
        EXPECT_EQ(c.textColumn, p.GetTextColumn(c.entry, c.column)) << "column " << c.column;
    }
}

TEST_F(ParametersTest, JoinedTextsSkipEmptyOnes)
{
    QoAutoCompletionParameters p(true, true, 300, 200, true, true, true);
    p.columns.resize(2);
    const QoAutoCompletionEntry a = MakeEntry({QoString(u"A")});
    const QoAutoCompletionEntry empty = MakeEntry({QoString(u"")});
    const QoAutoCompletionEntry c = MakeEntry({QoString(u"C")});
    // Starts with old text to show that the result replaces it.
    QoString out(u"old");
    p.JoinColumnTexts(out, {&a, &empty, &c}, 0);
    EXPECT_EQ(QoString(u"A, C"), out);
    p.JoinColumnTexts(out, {&empty}, 0);
    EXPECT_TRUE(out.IsEmpty());
    // A second column that is empty gives the main column's text.
    p.JoinColumnTexts(out, {&a, &c}, 1);
    EXPECT_EQ(QoString(u"A, C"), out);
}

TEST_F(ParametersTest, HeaderColumnsMapToDataColumns)
{
    struct Case
    {
        bool checks;
        bool type;
        int32_t header;
        int32_t data;
    };
    // The check column always maps to -2 and the type column to -1, whichever of them is shown.
    // Data columns count from 0 behind them: with both shown header 3 is data column 1, with one
    // shown header 2 is data column 1, and with neither the numbers are equal.
    const Case cases[] = {{true, true, 0, -2},  {true, true, 1, -1}, {true, true, 3, 1},
                          {false, true, 0, -1}, {false, true, 2, 1}, {true, false, 0, -2},
                          {true, false, 1, 0},  {false, false, 2, 2}};
    for (const Case& c : cases)
    {
        QoAutoCompletionParameters p(c.checks, true, 300, 200, true, true, true);
        p.typeColumnShown = c.type;
        EXPECT_EQ(c.data, p.MapHeaderColumn(c.header)) << c.checks << c.type << c.header;
    }
    // The insert column: the main one, the clicked one in cell mode, the last one in alternative mode.
    QoAutoCompletionParameters p(true, true, 300, 200, true, true, true);
    p.columns.resize(3);
    // The point's x is a header column. With the check column in front, header 2 is data column 1,
    // which cell mode answers below; outside cell mode the click is ignored and the main column 0
    // is used.
    EXPECT_EQ(0, p.GetInsertColumn(POINT{2, 5}));
    p.cellMode = true;
    EXPECT_EQ(1, p.GetInsertColumn(POINT{2, 5}));
    // No cell was clicked, so cell mode falls back to the main column as well.
    EXPECT_EQ(0, p.GetInsertColumn(POINT{-1, -1}));
    p.alternativeColumn = true;
    p.alternativeToggle = true;
    EXPECT_EQ(2, p.GetInsertColumn(POINT{-1, -1}));
}

TEST_F(ParametersTest, CategoriesSingleModeAndTheSuggestionFilter)
{
    QoAutoCompletionParameters p(true, true, 300, 200, true, true, true);
    // Without anything stored every category shows, single mode is off and the filter on.
    EXPECT_FALSE(p.singleMode);
    EXPECT_TRUE(p.suggestionFilterActive);
    EXPECT_TRUE(p.hiddenCategories.empty());
    EXPECT_EQ(-1, p.singleModeCategory);
    p.AddCategory(1, QoString(u"Elements"));
    // A category that is known but not present. The steps below must pass over it when toggling,
    // when choosing the single category and when hiding everything.
    p.AddCategory(2, QoString(u"Attributes")).present = false;
    p.AddCategory(3, QoString(u"Entities"));
    p.AddCategory(4, QoString(u"Values"));

    p.ToggleCategory(1);
    EXPECT_TRUE(p.IsCategoryHidden(1));
    // The change reaches the settings at once, without waiting for the popup to close.
    EXPECT_EQ(std::set<int32_t>{1}, EnsureAutoCompletionSettings()->hiddenCategories);
    // Not present, or not there at all: nothing changes.
    p.ToggleCategory(2);
    p.ToggleCategory(99);
    EXPECT_EQ(std::set<int32_t>{1}, p.hiddenCategories);

    // Single mode shows the first present category that is not hidden.
    p.ToggleSingleMode();
    EXPECT_TRUE(p.singleMode);
    // Category 1 is hidden and 2 is not present, so 3 is the first candidate.
    EXPECT_EQ(3, p.singleModeCategory);
    // Category 4 is not in the hidden set. In single mode every category but the chosen one counts
    // as hidden, and the set itself stays as it was for the time after.
    EXPECT_TRUE(p.IsCategoryHidden(4));
    EXPECT_FALSE(p.IsCategoryHidden(3));
    // Its own button again only refills; another one becomes the category shown.
    p.ToggleCategory(3);
    EXPECT_EQ(3, p.singleModeCategory);
    p.ToggleCategory(4);
    EXPECT_EQ(4, p.singleModeCategory);
    EXPECT_EQ(4, EnsureAutoCompletionSettings()->singleModeCategory);
    EXPECT_TRUE(EnsureAutoCompletionSettings()->singleMode);
    p.ToggleSingleMode();
    EXPECT_FALSE(EnsureAutoCompletionSettings()->singleMode);

    p.ShowAllCategories();
    EXPECT_TRUE(p.hiddenCategories.empty());
    EXPECT_FALSE(p.AnyCategoryHidden());
    p.HideAllCategories();
    // Category 2 is left out because it is not present.
    EXPECT_EQ((std::set<int32_t>{1, 3, 4}), p.hiddenCategories);
    EXPECT_FALSE(p.AnyCategoryShown());

    // One suggestion and one ordinary entry, both checked, so that the toggle's effect on the
    // check marks shows: the suggestion keeps its mark and the other entry loses it.
    p.entries = {MakeEntry({QoString(u"a")}, 1, 1), MakeEntry({QoString(u"b")}, 1, 0)};
    for (QoAutoCompletionEntry& e : p.entries)
        e.checked = true;
    p.ToggleSuggestion();
    EXPECT_FALSE(p.suggestionFilterActive);
    EXPECT_FALSE(EnsureAutoCompletionSettings()->autoSuggestionActive);
    EXPECT_TRUE(p.entries.front().checked);
    EXPECT_FALSE(p.entries.back().checked);
}

TEST_F(ParametersTest, DefaultSortColumnsAndTheTextFilterWithoutAPopup)
{
    QoAutoCompletionParameters p(false, true, 300, 200, true, true, true);
    p.columns.resize(3);
    p.mainColumn = 1;
    p.typeColumnShown = true;
    p.BuildDefaultSortColumns();
    // The type column, written as -1, comes first, then the main column 1, then the remaining
    // columns from left to right.
    EXPECT_EQ((std::vector<int32_t>{-1, 1, 0, 2}), p.sortColumns);
    // Without a popup there is no typed text: everything passes.
    const QoAutoCompletionEntry entry = MakeEntry({});
    EXPECT_TRUE(p.PassesTextFilter(&entry));
    EXPECT_EQ(0xA000A0u, p.highlightColour);
    short h, l, s;
    ColorRGBToHLS(p.selectedHighlightColour, h, l, s);
    short h0, l0, s0;
    ColorRGBToHLS(p.highlightColour, h0, l0, s0);
    // The lighter colour moves the lightness 70 percent of the way to 240, the top of the scale.
    // The base colour has a lightness of about 75, so about 190 is expected. The tolerance absorbs
    // the rounding to whole numbers.
    EXPECT_NEAR(l0 + 0.7 * (240 - l0), l, 1.0);
    EXPECT_EQ(QoString(u"Type"), p.typeColumn.text);
    EXPECT_EQ(26, p.checkColumn.width);
}

// Positions in the text are positions in the folded text: a sharp s that upper-cases to two letters
// does not move the match.
TEST_F(ParametersTest, MatchesAreFoundUnitByUnitIgnoringCase)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* needle;
        int start;
        bool backwards;
        int found;
    };
    // "xAbab" holds the needle at 1 and 3. From position 2 a forward search gives 3 and a backward
    // search 1. A start beyond the end is accepted, as 99 in "aAa" gives 2 going backwards. An
    // empty needle matches nothing. The sharp s equals its capital form but not two letters s,
    // since each unit is compared with one unit.
    const Case cases[] = {
        {u"xAbab", u"ab", 0, false, 1},
        {u"xAbab", u"ab", 5, true, 3},
        {u"xAbab", u"ab", 2, false, 3},
        {u"xAbab", u"ab", 2, true, 1},
        {u"xAbab", u"zz", 0, false, -1},
        {u"", u"a", 0, false, -1},
        {u"abc", u"", 0, false, -1},
        {u"\u00dfxab", u"ab", 0, false, 2},
        {u"Stra\u00dfe", u"SSE", 0, false, -1},
        {u"stra\u00dfe", u"\u1e9e", 0, false, 4},
        {u"\u0130stanbul", u"STAN", 0, false, 1},
        {u"ab", u"abc", 0, false, -1},
        {u"aAa", u"a", 99, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, QoAutoCompletionParameters::FindMatch(c.text, c.needle, c.start, c.backwards))
            << Utf8(QoString(c.text)) << " / " << Utf8(QoString(c.needle));
}

TEST_F(ParametersTest, DrawMatchDrawsTheNeedleWhereItStandsInTheText)
{
    QoAutoCompletionParameters p(false, true, 300, 200, true, true, true);
    QoMemorySurface surface(200, 20);
    // The extents measured below are right only if the surface has the font the text is drawn
    // with, so it is selected first.
    surface.dc.SelectObject(GetDefaultGuiFont());
    const COLORREF green = RGB(0, 160, 0);
    const QoString text(u"\u00dfxAbab");
    const RECT rect{0, 0, 200, 20};
    // The return value is the position of the match: the sharp s and the x come before it, hence
    // 2.
    EXPECT_EQ(
        2, p.DrawMatch(nullptr, false, &surface.dc, text, QoString(u"ab"), green, rect, DT_LEFT, 0, false));
    EXPECT_EQ(0u, surface.dc.GetTextColor()) << "the colour before is restored";
    // Widths of the first two and the first four characters give the left and right edge of the
    // match in pixels.
    const int start = surface.dc.GetTextExtent(text.c_str(), 2).cx;
    const int end = surface.dc.GetTextExtent(text.c_str(), 4).cx;
    const wxImage image = surface.Image();
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
        {
            const COLORREF pixel = QoImagePixel(image, x, y);
            // Anti-aliased edges: any pixel with more green than red counts.
            if (GetGValue(pixel) > GetRValue(pixel) + 40)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
    ASSERT_GE(first, 0) << "nothing drawn";
    // One pixel of tolerance on either side, because smoothed letter edges can spill over the
    // measured width.
    EXPECT_GE(first, start - 1);
    EXPECT_LE(last, end + 1);
    EXPECT_EQ(-1,
              p.DrawMatch(nullptr, false, &surface.dc, text, QoString(u"q"), green, rect, DT_LEFT, 0, false));
}

TEST_F(ParametersTest, CategoriesAreStoredSortedAndReadAsAWholeSet)
{
    QoAutoCompletionSettings* settings = EnsureAutoCompletionSettings();
    EXPECT_EQ(settings, EnsureAutoCompletionSettings());
    EXPECT_TRUE(settings->autoSuggestionActive);
    settings->hiddenCategories = {12, 3, 5};
    settings->singleModeCategory = 4;
    QoSettings::Instance().SaveSetting(nullptr);
    std::string file = ReadText(sandbox.UserFile());
    // The ids are in numeric order; sorted as text, 12 would come first.
    EXPECT_NE(std::string::npos, file.find("3,5,12")) << file;
    EXPECT_NE(std::string::npos, file.find("AutoCompletion")) << file;

    // The stored text with a repeated id, as another writer may have left it.
    const size_t at = file.find("3,5,12");
    // Replaces the six characters found above and leaves the rest of the file alone, so the
    // restart reads a complete settings file with just this value changed.
    file.replace(at, 6, "7,7,2");
    std::ofstream(sandbox.UserFile()) << file;
    SettingsSandbox::Restart();
    // Fetched again, since the pointer from before the restart should not be relied on.
    settings = EnsureAutoCompletionSettings();
    // The repeated 7 collapses, because the ids are kept in a set.
    EXPECT_EQ((std::set<int32_t>{2, 7}), settings->hiddenCategories);
    EXPECT_EQ(4, settings->singleModeCategory);
    // A second read stands for the whole set: ids in memory only do not stay.
    settings->hiddenCategories.insert(99);
    QoSettings::Instance().LoadSetting(settings);
    EXPECT_EQ((std::set<int32_t>{2, 7}), settings->hiddenCategories);

    // A new record starts from what was stored.
    QoAutoCompletionParameters p(false, true, 300, 200, true, true, true);
    EXPECT_EQ((std::set<int32_t>{2, 7}), p.hiddenCategories);
    EXPECT_EQ(4, p.singleModeCategory);

    struct Case
    {
        std::set<int32_t> ids;
        const char16_t* text;
    };
    // Both directions are checked for each pair. The empty set and the empty text stand for each
    // other, and a negative id keeps its sign.
    const Case cases[] = {{{}, u""}, {{-1, 0}, u"-1,0"}, {{12, 3, 5}, u"3,5,12"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(QoString(c.text), QoAutoCompletionSettings::JoinCategories(c.ids));
        EXPECT_EQ(c.ids, QoAutoCompletionSettings::SplitCategories(QoString(c.text)));
    }
}
} // namespace
