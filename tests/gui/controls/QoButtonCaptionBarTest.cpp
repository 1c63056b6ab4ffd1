// The caption bar: items laid out from both edges and centred in their area, the caption after the
// left items, separators and the bottom line, commands passed to the target, and tooltip texts from
// command strings.

#include <gtest/gtest.h>

#include "gui/controls/QoButtonCaptionBar.h"
#include "platform/mfc/ToolTip.h"
#include "platform/win32/ResourceModule.h"
#include "tests/gui/controls/TestResources.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// This constant is initialised at namespace scope so that the test resource table is registered
// before a test body runs. The tooltip test then looks up its command strings by id.
const HINSTANCE captionBarStrings = QoRegisterResourceModule(QoGuiControlsTestResourceTable);

// Plays the window that the bar's commands are meant for. It answers WM_COMMAND ahead of CWnd's
// own dispatch and leaves everything else to CWnd, so it can be created and destroyed like an
// ordinary window.
class CommandRecorder : public CWnd
{
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_COMMAND)
        {
            // The low word of wParam is the control id. The high word, the notification code, is
            // not recorded.
            commands.push_back(LOWORD(wParam));
            *result = 77;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    std::vector<UINT> commands;
};

// Gives each test a visible parent with an empty bar of 400 x 30 at its client origin. Tests make
// child windows with Item, hand them to the bar where layout matters, and read positions back with
// InBar.
class ButtonCaptionBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(40, 40, 440, 140),
                                    nullptr, 0));
        ASSERT_TRUE(bar.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30), &parent, 7));
    }
    void TearDown() override
    {
        // Windows go from the innermost outwards: items, bar, parent. Destroying a parent also
        // destroys its child windows, so the other order would leave these calls acting on windows
        // already gone.
        for (auto& item : items)
            item->DestroyWindow();
        bar.DestroyWindow();
        parent.DestroyWindow();
        QoPumpFor(5);
    }
    // Makes a child of the bar with the given size; its position stays at 0, 0 until the bar lays
    // it out. The fixture owns the object on the heap, so the returned pointer stays valid while
    // the vector grows.
    CWnd* Item(int width, int height)
    {
        auto window = std::make_unique<CWnd>();
        EXPECT_TRUE(window->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &bar,
                                     bar.NextControlId()));
        items.push_back(std::move(window));
        return items.back().get();
    }
    // Left, top, right, bottom in the bar's client coordinates.
    std::vector<int> InBar(CWnd* window)
    {
        RECT rect;
        // GetWindowRect answers in screen coordinates, so the rectangle must be converted before
        // it is compared with positions inside the bar.
        window->GetWindowRect(&rect);
        bar.ScreenToClient(&rect);
        return {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
    }

    CWnd parent;
    QoButtonCaptionBar bar;
    std::vector<std::unique_ptr<CWnd>> items;
};

TEST_F(ButtonCaptionBarTest, ItemsGoFromBothEdgesCentredInTheirArea)
{
    EXPECT_EQ(18, bar.GetLeftArea().bottom) << "the minimum height";
    CWnd* small = Item(20, 12);
    CWnd* tall = Item(30, 22);
    CWnd* a = Item(25, 16);
    CWnd* b = Item(35, 16);
    bar.AddWindow(false, small);
    bar.AddSpace(false, SIZE{6, 10}, true);
    bar.AddWindow(false, tall);
    bar.AddWindow(true, a);
    bar.AddWindow(true, b);
    // The tallest item of each side decides: 22 + 4 = 26 on the left, 16 + 4 = 20 on the right.
    // The left width is 20 + 6 + 30 = 56.
    EXPECT_EQ(26, bar.GetLeftArea().bottom) << "an item taller than 14 pixels makes its area 4 pixels taller";
    EXPECT_EQ(20, bar.GetRightArea().bottom);
    EXPECT_EQ(56, bar.GetLeftArea().right);
    bar.MoveWindow(0, 0, 400, 40, TRUE);
    bar.RelayoutItems();

    // The top is half the spare height of the area: (26 - 12) / 2 = 7 here, (26 - 22) / 2 = 2 for
    // the tall item.
    EXPECT_EQ((std::vector<int>{0, 7, 20, 19}), InBar(small))
        << "centred in the left area, not in the 40 pixels";
    EXPECT_EQ((std::vector<int>{26, 2, 56, 24}), InBar(tall));
    // Added A then B: B stands left of A, A at the right edge.
    EXPECT_EQ((std::vector<int>{375, 2, 400, 18}), InBar(a));
    EXPECT_EQ((std::vector<int>{340, 2, 375, 18}), InBar(b));
    // The right area starts where its items end: 400 - 25 - 35 = 340.
    EXPECT_EQ(340, bar.GetRightArea().left);
    EXPECT_EQ(400, bar.GetRightArea().right);
    EXPECT_EQ(4, b->GetDlgCtrlID()) << "ids 1, 2, 3, ... handed out";
}

TEST_F(ButtonCaptionBarTest, CaptionFollowsTheLeftItemsWithSeparatorAndBottomLine)
{
    bar.AddSpace(false, SIZE{10, 10}, true);
    bar.m_caption = u"Output";
    bar.m_bottomLineColour = RGB(0, 0, 255);
    RECT client;
    bar.GetClientRect(&client);
    QoMemorySurface surface(client.right, client.bottom);
    bar.Paint(&surface.dc);
    const wxImage image = surface.Image();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), QoImagePixel(image, 5, 10)) << "separator at its item's middle";
    EXPECT_EQ(face, QoImagePixel(image, 5, 2)) << "4 pixels short of the top";
    EXPECT_EQ(std::string(size_t(client.right), '#'),
              QoImageRow(image, client.bottom - 1, 0, client.right, RGB(0, 0, 255)));
    // The caption's ink starts just after x = 10 + 8.
    int firstInk = -1;
    // Columns are searched from the left, leaving out the separator at x = 5, the top row and the
    // bottom line. Without any ink firstInk stays -1 and the lower bound below fails.
    for (int x = 0; x < client.right && firstInk < 0; ++x)
        for (int y = 1; y < client.bottom - 1; ++y)
            if (x != 5 && QoImagePixel(image, x, y) != face)
            {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 18);
    EXPECT_LE(firstInk, 21);

    // This value has its high byte set, which no RGB() result has, so it can mean "no line"
    // without taking away a colour.
    bar.m_bottomLineColour = 0xFFFFFFFF;
    QoMemorySurface plain(client.right, client.bottom);
    bar.Paint(&plain.dc);
    EXPECT_EQ(face, QoImagePixel(plain.Image(), 100, client.bottom - 1)) << "no line";
}

TEST_F(ButtonCaptionBarTest, CommandsOfTheItemsGoToTheCommandTarget)
{
    CommandRecorder target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, u"", WS_CHILD, CRect(0, 0, 1, 1), &parent, 9));
    CWnd* button = Item(20, 16);
    bar.m_commandTarget = &target;
    // 77 is the answer set by the recorder, so getting it here shows that the target's result
    // travels back through the bar, not only that the command arrived.
    EXPECT_EQ(77, bar.SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), 0),
                                  reinterpret_cast<LPARAM>(button->GetSafeHwnd())));
    EXPECT_EQ((std::vector<UINT>{1}), target.commands);
    target.DestroyWindow();
}

TEST_F(ButtonCaptionBarTest, TooltipTextIsWhatFollowsTheNewlineUpToItsLast79Characters)
{
    struct Case
    {
        UINT id;
        bool answered;
        std::u16string text;
    };
    // The tooltip structure's own buffer holds 80 characters with the terminator, which leaves 79
    // for text. The expected value is therefore the end of this string, not its start.
    const std::u16string longTip = u"A tooltip that is far too long for the buffer of the tooltip, so only "
                                   u"its last seventy-nine characters "
                                   u"remain";
    const Case cases[] = {
        {60620, true, u"Whole text without a newline"},     {60621, true, u"Clear"}, {60622, false, u""},
        {60623, true, longTip.substr(longTip.size() - 79)}, {60699, false, u""}, // no such string
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        NMTTDISPINFOW info{};
        info.hdr.idFrom = c.id;
        info.hdr.code = TTN_NEEDTEXTW;
        EXPECT_EQ(c.answered ? 1 : 0, bar.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&info)));
        if (c.answered)
        {
            // The structure starts zeroed, so a bar that claims an answer without setting a text
            // is caught here, before a string is built from a null pointer.
            ASSERT_NE(info.lpszText, nullptr);
            EXPECT_EQ(c.text, std::u16string(info.lpszText));
        }
    }
}

} // namespace
