// The text tip: shown at once or after its delay, with its title; kept while the pointer stays
// unless forced away; an empty text shows nothing.

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/QoDragOverToolTip.h"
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
    tip.ShowForNow(&owner, u"Some text");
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
    // title and owner.
    tip.Hide(false);
    EXPECT_TRUE(tip.visible);
    tip.Hide(true);
    EXPECT_FALSE(tip.visible);
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(tip.GetText().IsEmpty());
    EXPECT_TRUE(tip.GetTitle().IsEmpty());
    EXPECT_EQ(tip.GetOwner(), nullptr);
}

TEST_F(DragOverToolTipTest, ADelayedTipWaitsAndAnEmptyTextShowsNothing)
{
    tip.initialDelay = 300;
    tip.ShowFor(&owner, u"Later");
    EXPECT_FALSE(tip.visible) << "not before its delay";
    EXPECT_TRUE(QoPumpUntil([&] { return tip.visible; }, 5000));

    // Another text replaces the shown tip; an empty one leaves none.
    tip.ShowForNow(&owner, u"Other");
    EXPECT_TRUE(tip.visible);
    EXPECT_EQ(tip.GetText(), u"Other");
    tip.ShowForNow(&owner, u"");
    EXPECT_FALSE(tip.visible);
    tip.ShowFor(&owner, u"");
    QoPumpFor(400);
    EXPECT_FALSE(tip.visible);
}
} // namespace
