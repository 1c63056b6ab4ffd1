// Breakpoint mark styles on the editing component: the per-line records a range gives, what a
// registration removes, the ranges the component then shows, and the style of each breakpoint state.

#include <gtest/gtest.h>

#include "gui/textview/ScintillaBreakpoint.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace
{
using Marks = std::vector<std::pair<Sci_Position, ScintillaMarkRecord>>;

Marks AllMarks(const ScintillaAccessor& accessor)
{
    Marks all;
    for (const auto& [line, records] : accessor.GetSelectionMarks())
        for (const ScintillaMarkRecord& record : records)
            all.emplace_back(line, record);
    return all;
}

ScintillaMarkRecord Record(int32_t colour1, int32_t colour2, int64_t start, int64_t end, uint8_t drawFlag = 0)
{
    ScintillaMarkRecord record;
    record.colour1 = colour1;
    record.colour2 = colour2;
    record.startColumn = start;
    record.endColumn = end;
    record.markerKind = 1;
    record.drawFlag = drawFlag;
    record.flag = 1;
    return record;
}

// The unit ranges [start, end) that show the indicator.
std::vector<std::pair<Sci_Position, Sci_Position>> Shown(ScintillaTestWindow& window, int indicator)
{
    std::vector<std::pair<Sci_Position, Sci_Position>> ranges;
    wxStyledTextCtrl* control = window.Control();
    const int length = control->GetLength();
    for (int at = 0; at < length;)
    {
        if (control->IndicatorValueAt(indicator, at) == 0)
        {
            ++at;
            continue;
        }
        const int end = control->IndicatorEnd(indicator, at);
        ranges.emplace_back(window.accessor.FromComponent(at), window.accessor.FromComponent(end));
        at = end;
    }
    return ranges;
}

// Lines: 0 "<a x='1'>" (0-8), 1 "  <b\u00E9/>" (10-16), 2 "\U0001F600<c/>" (18-23), 3 "</a>" (25-28); LF
// ends.
const char16_t* const MarkSample = u"<a x='1'>\n  <b\u00E9/>\n\U0001F600<c/>\n</a>";
} // namespace

TEST(ScintillaBreakpoint, DrawRangeGivesOneRecordPerLine)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(QoString(MarkSample));
    ScintillaBreakpoint red(&accessor, 0x0000FF, 0xFF0000);
    EXPECT_EQ(1, red.GetMarkerKind());
    EXPECT_EQ(0, red.Query());
    struct Case
    {
        Sci_Position from, to;
        Marks marks;
    };
    const std::vector<Case> cases = {
        {1, 2, {{0, Record(0x0000FF, 0xFF0000, 1, 2)}}},
        {12, 14, {{1, Record(0x0000FF, 0xFF0000, 2, 4)}}},
        // From the middle of line 0 to the middle of line 2: the line between is marked whole.
        {3,
         21,
         {{0, Record(0x0000FF, 0xFF0000, 3, -1)},
          {1, Record(0x0000FF, 0xFF0000, -1, -1)},
          {2, Record(0x0000FF, 0xFF0000, -1, 3)}}},
        {12,
         26,
         {{1, Record(0x0000FF, 0xFF0000, 2, -1)},
          {2, Record(0x0000FF, 0xFF0000, -1, -1)},
          {3, Record(0x0000FF, 0xFF0000, -1, 1)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        red.Register();
        red.DrawRange(c.from, c.to, false);
        EXPECT_EQ(c.marks, AllMarks(accessor));
    }
    red.Register();
    red.DrawRange(1, 2, true);
    ASSERT_EQ(1u, AllMarks(accessor).size());
    EXPECT_EQ(1, AllMarks(accessor)[0].second.drawFlag);
}

TEST(ScintillaBreakpoint, RegistrationRemovesTheRecordsOfItsColourOnly)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(QoString(MarkSample));
    ScintillaBreakpoint red(&accessor, 0x0000FF, 0x0000FF);
    ScintillaBreakpoint blue(&accessor, 0xFF0000, 0xFF0000);
    red.DrawRange(0, 1, false);
    blue.DrawRange(18, 23, false);
    red.DrawRange(26, 28, false);
    ASSERT_EQ(3u, AllMarks(accessor).size());
    red.Register();
    EXPECT_EQ((Marks{{2, Record(0xFF0000, 0xFF0000, 0, 5)}}), AllMarks(accessor));
    // A record of another kind with the same colour stays.
    ScintillaMarkRecord other = Record(0xFF0000, 0xFF0000, 0, 0);
    other.markerKind = 2;
    accessor.AddSelectionMark(0, other);
    blue.Register();
    EXPECT_EQ((Marks{{0, other}}), AllMarks(accessor));
}

TEST(ScintillaBreakpoint, TheComponentShowsTheMarkedUnitsAndRedrawsOnlyOnChange)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    accessor.SetText(QoString(MarkSample));
    int indicatorChanges = 0;
    window.Control()->Bind(wxEVT_STC_MODIFIED,
                           [&](wxStyledTextEvent& event)
                           {
                               if ((event.GetModificationType() & wxSTC_MOD_CHANGEINDICATOR) != 0)
                                   ++indicatorChanges;
                               event.Skip();
                           });
    ScintillaBreakpoint redGrey(&accessor, 0x0000FF, 0x808080);
    auto paint = [&]
    {
        redGrey.Register();
        // "b\u00E9" on line 1 and the astral character with "<" on line 2; both ends included.
        redGrey.DrawRange(13, 14, false);
        redGrey.DrawRange(18, 20, false);
        accessor.SyncSelectionMarks();
    };
    paint();
    const int fill = accessor.GetMarkIndicator(0x0000FF, false);
    const int frame = accessor.GetMarkIndicator(0x808080, true);
    ASSERT_GE(fill, 8);
    ASSERT_GE(frame, 8);
    EXPECT_NE(fill, frame);
    using Ranges = std::vector<std::pair<Sci_Position, Sci_Position>>;
    EXPECT_EQ((Ranges{{13, 15}, {18, 21}}), Shown(window, fill));
    EXPECT_EQ((Ranges{{13, 15}, {18, 21}}), Shown(window, frame));
    EXPECT_EQ(wxColour(0xFF, 0, 0), window.Control()->IndicatorGetForeground(fill));
    // Positions still convert as before.
    EXPECT_EQ(u"b\u00E9", std::u16string(accessor.GetTextRange(13, 15).View()));
    EXPECT_EQ(u"\U0001F600<", std::u16string(accessor.GetTextRange(18, 21).View()));

    // The same marks again (every paint registers and draws): the component is not touched, so the
    // paint causes no further one.
    const int before = indicatorChanges;
    EXPECT_GT(before, 0);
    paint();
    paint();
    EXPECT_EQ(before, indicatorChanges);

    // Registration alone takes the marks away once the component catches up, also where an edit has
    // moved them since.
    accessor.InsertText(0, QoString(u"<!-- moved -->"));
    ASSERT_FALSE(Shown(window, fill).empty());
    redGrey.Register();
    EXPECT_TRUE(QoPumpUntil([&] { return Shown(window, fill).empty(); }));
    EXPECT_TRUE(Shown(window, frame).empty());
}

TEST(ScintillaBreakpoint, StateWordsChooseTheStyle)
{
    using S = QoBreakpointStyle;
    struct Case
    {
        int32_t set, enabled;
        S style;
    };
    // Bit 0 the breakpoint, bit 1 the trace point.
    const std::vector<Case> cases = {
        {3, 3, S::RedBlue}, {3, 1, S::RedGrey}, {3, 2, S::BlueGrey}, {3, 0, S::Grey},
        {2, 2, S::Blue},    {2, 0, S::Grey},    {2, 1, S::Grey},     {1, 1, S::Red},
        {1, 0, S::Grey},    {1, 2, S::Grey},    {0, 3, S::None},     {0, 0, S::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.set << "/" << c.enabled);
        EXPECT_EQ(c.style, QoChooseBreakpointStyle(c.set, c.enabled));
    }
    // The six styles as (fill, frame): red, blue and grey.
    const int32_t expected[6][2] = {{0x0000FF, 0x0000FF}, {0x0000FF, 0xFF0000}, {0x0000FF, 0x808080},
                                    {0xFF0000, 0xFF0000}, {0xFF0000, 0x808080}, {0x808080, 0x808080}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(expected[i][0], QoBreakpointColours[i][0]);
        EXPECT_EQ(expected[i][1], QoBreakpointColours[i][1]);
    }
}
