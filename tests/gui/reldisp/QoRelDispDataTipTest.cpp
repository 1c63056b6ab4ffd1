// Data tips: the tip window's delay, auto-hide and hiding, text and picture tips on the screen, and
// the item window's hover tips.
#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/gui/reldisp/ScreenGrab.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

#include <gtest/gtest.h>
#include <wx/window.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct TipFixture : testing::Test
{
    void SetUp() override
    {
        // The pointer rests away from the owner: the tips stay where they are shown.
        SetCursorPos(5, 5);
        QoPumpFor(20);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300),
                                   nullptr, 0));
        QoPumpFor(20);
    }
    void TearDown() override
    {
        tip.HideTip(true);
        owner.DestroyWindow();
        QoPumpFor(5);
    }
    CWnd owner;
    QoRelDispDragOverDataTipWnd tip;
};

using QoRelDispDataTipWindow = TipFixture;

TEST_F(QoRelDispDataTipWindow, ShowsAfterItsDelayWhichTheSameTextWithAStillPointerDoesNotRestart)
{
    // Asked again after 800 ms of a 1000 ms delay: a restart would show it after 1800 ms.
    tip.showDelay = 1000;
    const Clock::time_point start = Clock::now();
    tip.ShowTip(&owner, u"first tip");
    EXPECT_TRUE(tip.IsShowPending());
    QoPumpFor(800);
    ASSERT_FALSE(tip.IsShown());
    tip.ShowTip(&owner, u"first tip");
    ASSERT_TRUE(QoPumpUntil([&] { return tip.IsShown(); }, 3000));
    const long long waited = MillisecondsSince(start);
    EXPECT_GE(waited, 980);
    EXPECT_LT(waited, 1750);
    ASSERT_NE(tip.GetTipWindow(), nullptr);
    EXPECT_TRUE(tip.GetTipWindow()->IsShown());
    EXPECT_EQ(tip.GetTipOwner(), &owner);

    // A soft hide keeps it while the pointer rests; a hard one forgets text and owner.
    tip.HideTip(false);
    EXPECT_TRUE(tip.IsShown());
    tip.HideTip(true);
    EXPECT_FALSE(tip.IsShown());
    EXPECT_TRUE(tip.GetText().IsEmpty());
    EXPECT_EQ(tip.GetTipOwner(), nullptr);

    // An empty text shows nothing.
    tip.ShowTip(&owner, u"");
    EXPECT_FALSE(tip.IsShowPending());
}

TEST_F(QoRelDispDataTipWindow, ANegativeDelayShowsAtTheNextTickAndAutoHideTakesItAway)
{
    tip.showDelay = -5;
    tip.autoHideDelay = 300;
    const Clock::time_point start = Clock::now();
    tip.ShowTip(&owner, u"at once");
    ASSERT_TRUE(QoPumpUntil([&] { return tip.IsShown(); }, 1000));
    EXPECT_LT(MillisecondsSince(start), 200);
    ASSERT_TRUE(QoPumpUntil([&] { return !tip.IsShown(); }, 2000));
    EXPECT_GE(MillisecondsSince(start), 280);
    // Hiding forgot the choices.
    EXPECT_EQ(tip.trackPosition.x, -1);
    EXPECT_FALSE(tip.title);

    // Shown at once, the same text and a track position only move it there.
    tip.autoHideDelay = -1;
    tip.trackPosition = POINT{10, 20};
    tip.ShowTipNow(&owner, u"tracked");
    ASSERT_TRUE(tip.IsShown());
    wxWindow* shown = tip.GetTipWindow();
    tip.ShowTipNow(&owner, u"tracked");
    EXPECT_EQ(tip.GetTipWindow(), shown);
    EXPECT_TRUE(tip.IsShown());
}

// Text tips plain, titled and as balloons, and a picture tip, as the screen shows them.
TEST_F(QoRelDispDataTipWindow, TextTitledBalloonAndPictureTipsShowOnTheScreen)
{
    if (!QoCanGrabScreen())
        QO_SKIP_OR_FAIL_UNDER_CI() << "ImageMagick's import is not installed";
    struct Case
    {
        bool balloon;
        const char16_t* title;
    };
    int plainHeight = 0;
    for (const Case& c : {Case{false, nullptr}, Case{false, u"Title"}, Case{true, nullptr}})
    {
        tip.balloon = c.balloon;
        if (c.title != nullptr)
        {
            const QoString title(c.title);
            tip.SetTitle(TTI_INFO, &title);
        }
        tip.trackPosition = POINT{20, 20};
        tip.ShowTipNow(&owner, u"A data tip over the owner");
        ASSERT_TRUE(tip.IsShown());
        wxWindow* window = tip.GetTipWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QoPumpUntil([&] { return window->IsShownOnScreen(); }, 1000));
        QoPumpFor(100);
        const wxRect rect = window->GetScreenRect();
        EXPECT_GT(rect.width, 40);
        if (c.title == nullptr && !c.balloon)
            plainHeight = rect.height;
        else if (c.title != nullptr)
        {
            EXPECT_GT(rect.height, plainHeight);
        }
        // The text draws in the tip's text colour (black by default); a loaded machine may paint late.
        int ink = 0;
        QoPumpUntil([&] { return (ink = QoCountPixels(QoGrabScreen(rect), RGB(0, 0, 0))) > 20; }, 3000);
        EXPECT_GT(ink, 20) << c.balloon;
        tip.HideTip(true);
    }

    CClientDC reference(&owner);
    QoMemDC picture(&reference, 24, 12);
    picture.FillSolidRect(0, 0, 24, 12, RGB(0, 160, 0));
    tip.SetImage(&picture, 24, 12);
    EXPECT_TRUE(tip.IsImageMode());
    tip.trackPosition = POINT{350, 40};
    tip.ShowTipNow(&owner, u"picture");
    ASSERT_TRUE(tip.IsShown());
    wxWindow* window = tip.GetTipWindow();
    ASSERT_TRUE(QoPumpUntil([&] { return window->IsShownOnScreen(); }, 1000));
    QoPumpFor(150);
    const wxRect rect = window->GetScreenRect();
    EXPECT_EQ(rect, wxRect(450, 140, 24, 12));
    int green = 0;
    QoPumpUntil([&] { return (green = QoCountPixels(QoGrabScreen(rect), RGB(0, 160, 0))) == 24 * 12; }, 3000);
    EXPECT_EQ(green, 24 * 12);
    tip.HideTip(true);
    EXPECT_FALSE(tip.IsImageMode());
}

// Items that have a tip except item 3; the tip names the item.
class TipView : public FixedItemView
{
public:
    using FixedItemView::FixedItemView;
    bool HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase*, POINT) override { return item != 3; }
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase*, POINT, QoString& text,
                        QoString& title, int&, COLORREF&, COLORREF&) override
    {
        ++asked;
        text = QoString(u"tip ") + QoString(std::u16string(1, char16_t(u'0' + item)).c_str());
        title = titled ? QoString(u"Item") : QoString();
        return true;
    }
    int asked = 0;
    bool titled = false;
};

class TipWindow : public TableWindow
{
public:
    TipWindow() : tipView(this) {}
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &tipView; }
    TipView tipView;
};

using QoRelDispHoverTips = TipFixture;

TEST_F(QoRelDispHoverTips, TheTipFollowsTheItemUnderThePointerAndGoesWhenThePointerLeaves)
{
    TipWindow w;
    for (int i = 0; i < 4; ++i)
        w.items.push_back(TestItem{QoRelDispItem(i + 1), 0, Row(i)});
    ASSERT_TRUE(w.Create(&owner, 0, 0, 200, 150, false, false, 1, false));
    w.RelayoutAll(nullptr);
    // The table's layout gives every item the plain view: the items here answer tips.
    for (QoRelDispRenderItemDataBase* data : w.rendering.GetRenderData())
        data->itemView = &w.tipView;
    // Off: nothing.
    w.UpdateDataTip(POINT{10, 10});
    EXPECT_EQ(w.GetTipItem(), 0);
    EXPECT_TRUE(w.SetDataTipOptions(true, -1, 200, 7));
    EXPECT_EQ(w.tipSpare, 7);

    w.UpdateDataTip(POINT{10, 10});
    EXPECT_EQ(w.GetTipItem(), 1);
    EXPECT_EQ(w.GetHoverTip().GetText(), QoString(u"tip 1"));
    EXPECT_TRUE(w.GetHoverTip().IsShowPending());
    EXPECT_TRUE(w.GetHoverTip().balloon);
    EXPECT_EQ(w.GetHoverTip().showDelay, 200);
    // Within the same item (one cell) the tip stays, asked once.
    w.UpdateDataTip(POINT{30, 15});
    EXPECT_EQ(w.tipView.asked, 1);
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetHoverTip().IsShown(); }, 1000));

    // Another item: hidden and armed again with its text.
    w.UpdateDataTip(POINT{10, 30});
    EXPECT_EQ(w.GetTipItem(), 2);
    EXPECT_FALSE(w.GetHoverTip().IsShown());
    EXPECT_EQ(w.GetHoverTip().GetText(), QoString(u"tip 2"));
    EXPECT_EQ(w.tipView.asked, 2);
    // An item without a tip, and no item: nothing.
    w.UpdateDataTip(POINT{10, 50});
    EXPECT_EQ(w.GetTipItem(), 0);
    EXPECT_FALSE(w.GetHoverTip().IsShowPending());
    w.UpdateDataTip(POINT{150, 130});
    EXPECT_EQ(w.GetTipItem(), 0);

    w.tipView.titled = true;
    w.UpdateDataTip(POINT{10, 70});
    EXPECT_TRUE(w.GetHoverTip().title);
    EXPECT_EQ(w.GetHoverTip().titleText, QoString(u"Item"));
    ASSERT_TRUE(QoPumpUntil([&] { return w.GetHoverTip().IsShown(); }, 1000));
    // The pointer leaving the window takes the tip away.
    w.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(w.GetHoverTip().IsShown());
    EXPECT_EQ(w.GetTipItem(), 0);
    w.DestroyWindow();
}
} // namespace
