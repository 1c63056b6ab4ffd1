/*
 * Exercises how the last window rectangle, the maximised flags and the last paths survive a
 * restart of the program. A test loads a group into the shared settings, changes and saves it,
 * restarts the sandbox and loads a new group, so the compared values come from the stored file.
 * The query for the work area is a static hook that the fixture points at a fixed screen, which
 * makes the rectangle checks independent of the machine's display.
 */
#include "app/QoAppLastStates.h"

#include <gtest/gtest.h>

#include "settings/QoSettings.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
std::string StoredText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The edges 1920 and 1040 matter to the cases below: rectangles that start exactly there are
// expected to count as off the screen.
bool FullHDWorkArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    left = 0;
    top = 0;
    right = 1920;
    bottom = 1040;
    return true;
}

// Shared by the whole process, so a test sets it to zero right before the load it measures.
int workAreaQueries = 0;

bool CountedFullHDWorkArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    ++workAreaQueries;
    return FullHDWorkArea(left, top, right, bottom);
}

// The hook outlives a single test, so TearDown clears it, also when a test has put its own query
// in place of the one from SetUp.
class QoAppLastStatesTest : public ::testing::Test
{
protected:
    void SetUp() override { QoAppLastStates::SetWorkAreaQuery(&FullHDWorkArea); }
    void TearDown() override { QoAppLastStates::SetWorkAreaQuery(nullptr); }

    // Adding the group is what fills it from the stored settings. A pointer from before a restart
    // must not be used afterwards; call this again instead.
    static QoAppLastStates* Load() { return QoSettings::Instance().AddGroup(new QoAppLastStates); }

    SettingsSandbox sandbox;
};

TEST_F(QoAppLastStatesTest, FirstStartHasTheDefaultsAndAStoredGroupComesBack)
{
    QoAppLastStates* first = Load();
    EXPECT_FALSE(first->mainFrameMax);
    EXPECT_FALSE(first->childFrameMax);
    EXPECT_EQ(0, first->mainFrameLeft + first->mainFrameTop + first->mainFrameRight + first->mainFrameBottom);
    EXPECT_TRUE(first->lastDirectory.IsEmpty());

    first->mainFrameMax = true;
    first->childFrameMax = true;
    first->mainFrameLeft = 10;
    first->mainFrameTop = 20;
    first->mainFrameRight = 810;
    first->mainFrameBottom = 620;
    // The letter beyond ASCII shows that the text survives the encoding of the stored file.
    first->lastDirectory = u"/home/user/ontologies/\u00fcber";
    first->lastProject = u"project.spp";
    QoSettings::Instance().SaveSetting(first);
    const std::string stored = StoredText(sandbox.UserFile());
    // The closing bracket pins the end of the section name, while the text before it stays open.
    EXPECT_NE(std::string::npos, stored.find("Ontoforge\\LastStates]")) << stored;
    SettingsSandbox::Restart();

    QoAppLastStates* again = Load();
    EXPECT_TRUE(again->mainFrameMax);
    EXPECT_TRUE(again->childFrameMax);
    EXPECT_EQ(10, again->mainFrameLeft);
    EXPECT_EQ(20, again->mainFrameTop);
    EXPECT_EQ(810, again->mainFrameRight);
    EXPECT_EQ(620, again->mainFrameBottom);
    EXPECT_EQ(QoString(u"/home/user/ontologies/\u00fcber"), again->lastDirectory);
    EXPECT_EQ(QoString(u"project.spp"), again->lastProject);
}

// A rectangle that shares no area with the work area is emptied when read; one that overlaps it in
// part is kept.
TEST_F(QoAppLastStatesTest, ARectangleOffTheScreenIsEmptiedWhenRead)
{
    // Overlap needs a positive width and height. A left side of 1920 against the right edge 1920
    // shares 1920 - 1920 = 0 columns, so that rectangle is emptied. The one from -100 to 200
    // shares 200 by 200 and comes back with its negative sides, not clipped.
    const struct
    {
        int32_t left, top, right, bottom;
        bool kept;
    } cases[] = {
        {-5000, -5000, -4000, -4000, false}, {1920, 0, 2600, 500, false}, // touches the right edge only
        {0, 1040, 300, 1400, false},                                      // touches the bottom edge only
        {-100, -100, 200, 200, true},        {100, 100, 900, 700, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        QoAppLastStates* states = Load();
        // All four sides are set, because from the second round on the load brings back what the
        // round before stored.
        states->mainFrameLeft = c.left;
        states->mainFrameTop = c.top;
        states->mainFrameRight = c.right;
        states->mainFrameBottom = c.bottom;
        states->mainFrameMax = true;
        QoSettings::Instance().SaveSetting(states);
        SettingsSandbox::Restart();

        QoAppLastStates* read = Load();
        EXPECT_EQ(c.kept ? c.left : 0, read->mainFrameLeft);
        EXPECT_EQ(c.kept ? c.top : 0, read->mainFrameTop);
        EXPECT_EQ(c.kept ? c.right : 0, read->mainFrameRight);
        EXPECT_EQ(c.kept ? c.bottom : 0, read->mainFrameBottom);
        // Emptying the rectangle leaves the maximised flag as it was stored.
        EXPECT_TRUE(read->mainFrameMax);
        // The restart drops the loaded group, so the next round does not add a second one beside
        // it.
        SettingsSandbox::Restart();
    }
}
// The work area is a question to the display server: a start without a stored rectangle, or with
// an empty one, which can meet no screen, reads without asking it; an empty one still reads as none.
TEST_F(QoAppLastStatesTest, AnEmptyRectangleIsReadWithoutAskingForTheWorkArea)
{
    QoAppLastStates::SetWorkAreaQuery(&CountedFullHDWorkArea);
    // The second case has width 300 - 300 = 0 and the third height 100 - 700 = -600, so both count
    // as empty. The last one has an area and costs one query.
    const struct
    {
        int32_t left, top, right, bottom;
        int queries;
    } cases[] = {
        {0, 0, 0, 0, 0}, {300, 100, 300, 700, 0}, {300, 700, 900, 100, 0}, {100, 100, 900, 700, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        QoAppLastStates* states = Load();
        states->mainFrameLeft = c.left;
        states->mainFrameTop = c.top;
        states->mainFrameRight = c.right;
        states->mainFrameBottom = c.bottom;
        QoSettings::Instance().SaveSetting(states);
        SettingsSandbox::Restart();

        // Reset here so that the load at the start of the round does not count.
        workAreaQueries = 0;
        QoAppLastStates* read = Load();
        EXPECT_EQ(c.queries, workAreaQueries);
        // The one case that asks lies inside the work area, so having asked also means being kept.
        const bool kept = c.queries > 0;
        EXPECT_EQ(kept ? c.left : 0, read->mainFrameLeft);
        EXPECT_EQ(kept ? c.top : 0, read->mainFrameTop);
        EXPECT_EQ(kept ? c.right : 0, read->mainFrameRight);
        EXPECT_EQ(kept ? c.bottom : 0, read->mainFrameBottom);
        SettingsSandbox::Restart();
    }
}
} // namespace
