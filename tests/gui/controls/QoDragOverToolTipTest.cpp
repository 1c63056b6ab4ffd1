// The text tip under real pointer moves: shown at once or after its delay, with its title and
// colours; kept while the pointer stays unless forced away; hidden by a change, by the pointer
// leaving the target before the delay ends, by its auto-hide time; links opened through the
// desktop's opener (a recording stand-in).

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/QoDragOverToolTip.h"
#include "platform/mfc/ToolTip.h"
#include "tests/support/UrlOpenerStub.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
class DragOverToolTipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(60, 60, 360, 160), nullptr, 0));
        // The pointer over the owner, where it stays.
        wxUIActionSimulator().MouseMove(100, 100);
        QoPumpFor(30);
    }
    void TearDown() override
    {
        tip.Hide(true);
        owner.DestroyWindow();
        QoPumpFor(5);
    }

    CWnd owner;
    QoDragOverToolTip tip;
};

TEST_F(DragOverToolTipTest, ShownAtOnceBelowThePointerWithItsTitle)
{
    tip.SetTitle(0, u"Heading");
    tip.ShowNow(&owner, u"Some text");
    ASSERT_TRUE(tip.visible);
    EXPECT_EQ(tip.GetOwner(), &owner);
    wxWindow* window = tip.QoGetTipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    const wxRect rect = window->GetScreenRect();
    EXPECT_EQ(rect.x, cursor.x);
    EXPECT_GT(rect.y, cursor.y);
    EXPECT_TRUE(tip.ContainsScreenPoint(POINT{rect.x + 2, rect.y + 2}));
    EXPECT_FALSE(tip.ContainsScreenPoint(cursor));

    // Not forced, the tip stays while the pointer has not moved; forced, it goes with its text,
    // title and owner, and its window with them.
    tip.Hide(false);
    EXPECT_TRUE(tip.visible);
    tip.Hide(true);
    EXPECT_FALSE(tip.visible);
    EXPECT_EQ(nullptr, tip.QoGetTipWindow());
    EXPECT_EQ(nullptr, tip.GetSafeHwnd());
    EXPECT_TRUE(tip.GetText().IsEmpty());
    EXPECT_TRUE(tip.GetTitle().IsEmpty());
    EXPECT_EQ(tip.GetOwner(), nullptr);
}

TEST_F(DragOverToolTipTest, ADelayedTipWaitsAndAnEmptyTextShowsNothing)
{
    tip.initialDelay = 300;
    tip.ShowDelayed(&owner, u"Later");
    EXPECT_FALSE(tip.visible) << "not before its delay";
    EXPECT_TRUE(QoPumpUntil([&] { return tip.visible; }, 5000));

    // Another text while shown only hides the tip; the next call arms it again.
    tip.ShowNow(&owner, u"Other");
    EXPECT_FALSE(tip.visible);
    EXPECT_TRUE(tip.GetText().IsEmpty());
    tip.ShowNow(&owner, u"Other");
    EXPECT_TRUE(tip.visible);
    EXPECT_EQ(tip.GetText(), u"Other");
    tip.ShowNow(&owner, u"");
    EXPECT_FALSE(tip.visible);
    tip.ShowDelayed(&owner, u"");
    QoPumpFor(400);
    EXPECT_FALSE(tip.visible);
}

// Called on every pointer move with the same text, the tip keeps its first delay: were it
// restarted by each call, it would never show while the calls go on.
TEST_F(DragOverToolTipTest, RepeatedCallsWithTheSameTextDoNotRestartTheDelay)
{
    tip.initialDelay = 300;
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            tip.ShowDelayed(&owner, u"Same");
            return tip.visible;
        },
        5000));
}

TEST_F(DragOverToolTipTest, MovingThePointerHidesTheTipAndTheNextCallArmsItAgain)
{
    tip.ShowNow(&owner, u"Here");
    ASSERT_TRUE(tip.visible);
    wxUIActionSimulator().MouseMove(120, 110);
    QoPumpFor(30);
    tip.ShowNow(&owner, u"Here");
    EXPECT_FALSE(tip.visible) << "the pointer moved: hidden";
    tip.ShowNow(&owner, u"Here");
    EXPECT_TRUE(tip.visible);
    tip.Hide(false);
    EXPECT_TRUE(tip.visible) << "the pointer rests";
    wxUIActionSimulator().MouseMove(130, 110);
    QoPumpFor(30);
    tip.Hide(false);
    EXPECT_FALSE(tip.visible);
}

TEST_F(DragOverToolTipTest, NothingShowsWhenThePointerLeftTheTargetBeforeTheDelay)
{
    tip.initialDelay = 200;
    tip.ShowDelayed(&owner, u"Too late");
    wxUIActionSimulator().MouseMove(500, 500);
    QoPumpFor(600);
    EXPECT_FALSE(tip.visible);
}

TEST_F(DragOverToolTipTest, TheToolTipControlGetsTitleColoursAndAnUnlimitedWidth)
{
    tip.balloon = true;
    tip.SetTitle(int(TTI_INFO), u"Heading");
    tip.SetBackgroundColour(RGB(10, 20, 30));
    tip.SetTextColour(RGB(200, 210, 220));
    tip.ShowNow(&owner, u"First line\nSecond line");
    ASSERT_TRUE(tip.visible);
    EXPECT_EQ(RGB(10, 20, 30), COLORREF(tip.SendMessage(TTM_GETTIPBKCOLOR)));
    EXPECT_EQ(RGB(200, 210, 220), COLORREF(tip.SendMessage(TTM_GETTIPTEXTCOLOR)));
    EXPECT_EQ(0x7FFF, int(tip.SendMessage(TTM_GETMAXTIPWIDTH)));
    EXPECT_NE(0u, tip.GetStyle() & TTS_BALLOON);
    EXPECT_EQ(1, int(tip.SendMessage(TTM_GETTOOLCOUNT)));

    // Options last one showing only.
    tip.Hide(true);
    tip.balloon = false;
    tip.ShowNow(&owner, u"Plain");
    ASSERT_TRUE(tip.visible);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), COLORREF(tip.SendMessage(TTM_GETTIPBKCOLOR)));
    EXPECT_TRUE(tip.GetTitle().IsEmpty());
}

TEST_F(DragOverToolTipTest, AutoHideTimeEndsTheShowing)
{
    tip.autoHide = 200;
    tip.ShowNow(&owner, u"Brief");
    ASSERT_TRUE(tip.visible);
    EXPECT_TRUE(QoPumpUntil([&] { return !tip.visible; }, 5000));
    EXPECT_EQ(tip.GetOwner(), nullptr);
}

TEST_F(DragOverToolTipTest, LinkTargetIsTheFirstQuotedHref)
{
    struct Case
    {
        std::u16string text;
        std::u16string target;
    };
    const Case cases[] = {
        {u"See <a href=\"http://example.org/a\">here</a> or <a href=\"b.html\">there</a>",
         u"http://example.org/a"},
        {u"<a href=\"manual/grid.html\">Help</a>", u"manual/grid.html"},
        {u"<a href=unquoted>x</a>", u""},
        {u"<a href=\"never closed", u""},
        {u"no link at all", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target, std::u16string(QoDragOverToolTip::LinkTarget(QoString(c.text.c_str())).c_str()));
}

// A click on a tip with links, by the real pointer, opens the link through the desktop's opener.
TEST_F(DragOverToolTipTest, ClickedLinksOpenUnchangedOrOnTheProgramsSite)
{
    struct Case
    {
        const char16_t* text;
        std::string opened; // its start and end when relative
        bool absolute;
    };
    const Case cases[] = {
        {u"Read <a href=\"http://example.org/page?x=1\">more</a>", "http://example.org/page?x=1", true},
        {u"Read <a href=\"grid.html\">more</a>", "grid.html", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opened);
        UrlOpenerStub opener;
        tip.linksEnabled = true;
        tip.ShowNow(&owner, c.text);
        ASSERT_TRUE(tip.visible);
        RECT rect;
        tip.GetWindowRect(&rect);
        wxUIActionSimulator input;
        input.MouseMove((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        QoPumpFor(30);
        input.MouseClick();
        ASSERT_TRUE(QoPumpUntil([&] { return !tip.visible; }, 5000)) << "a link click hides the tip";
        const std::vector<std::string> arguments = opener.WaitForArguments();
        ASSERT_EQ(1u, arguments.size());
        if (c.absolute)
            EXPECT_EQ(c.opened, arguments[0]);
        else
        {
            EXPECT_EQ(0u, arguments[0].rfind("https://www.morvane.com/", 0)) << arguments[0];
            EXPECT_EQ(c.opened, arguments[0].substr(arguments[0].size() - c.opened.size()));
        }
        wxUIActionSimulator().MouseMove(100, 100);
        QoPumpFor(30);
    }
}

} // namespace
