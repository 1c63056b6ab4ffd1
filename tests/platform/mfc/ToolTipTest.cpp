// The tooltip control: tools added and tracked by messages, the tip's pop-up grabbed from the screen
// (colours, title, wrapping at the maximum width), never taking the focus.

#include <string>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include "platform/mfc/ToolTip.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowGrab.h"

namespace qo_tooltip_test
{
constexpr COLORREF kBack = RGB(0, 96, 0);
constexpr COLORREF kText = RGB(255, 255, 255);

// The lines of text inside the frame: bands of rows with anything but the background colour.
int InkBands(const wxImage& image, COLORREF background)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 1; y + 1 < image.GetHeight(); ++y)
    {
        bool inked = false;
        for (int x = 1; x + 1 < image.GetWidth() && !inked; ++x)
            inked = QoImagePixel(image, x, y) != background;
        if (inked && !inBand)
            ++bands;
        inBand = inked;
    }
    return bands;
}

class ToolTipTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(20, 20, 320, 220), nullptr, 0));
        QoPumpFor(100);
    }
    void TearDown() override
    {
        if (tip.GetSafeHwnd() != nullptr)
            tip.DestroyWindow();
        owner.DestroyWindow();
    }

    // A tip created as the tooltip users create it, with one tracking tool of the text.
    void MakeTip(DWORD style, const char16_t* text)
    {
        ASSERT_TRUE(tip.CreateEx(WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | style, CRect(0, 0, 0, 0), &owner,
                                 0));
        textBuffer = text;
        tool = TOOLINFOW{sizeof(TOOLINFOW),
                         TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT,
                         owner.GetSafeHwnd(),
                         0,
                         RECT{0, 0, 0, 0},
                         nullptr,
                         textBuffer.data(),
                         0,
                         nullptr};
        ASSERT_EQ(tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)), TRUE);
    }

    void Track(int x, int y)
    {
        tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
        tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        ASSERT_TRUE(QoPumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
        QoPumpFor(100);
    }

    CWnd owner;
    CWnd tip;
    std::u16string textBuffer;
    TOOLINFOW tool{};
};

TEST_F(ToolTipTest, ColoursDefaultToTheInfoColoursAndAreKept)
{
    MakeTip(0, u"tip");
    EXPECT_EQ(COLORREF(tip.SendMessage(TTM_GETTIPBKCOLOR)), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(COLORREF(tip.SendMessage(TTM_GETTIPTEXTCOLOR)), GetSysColor(COLOR_INFOTEXT));
    tip.SendMessage(TTM_SETTIPBKCOLOR, kBack);
    tip.SendMessage(TTM_SETTIPTEXTCOLOR, kText);
    EXPECT_EQ(COLORREF(tip.SendMessage(TTM_GETTIPBKCOLOR)), kBack);
    EXPECT_EQ(COLORREF(tip.SendMessage(TTM_GETTIPTEXTCOLOR)), kText);
    EXPECT_EQ(tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 200), -1);
    EXPECT_EQ(tip.SendMessage(TTM_GETMAXTIPWIDTH), 200);
}

// The tip shows at its track position in its colours, with its title above the text, and without
// taking the focus from the window that has it.
TEST_F(ToolTipTest, TrackedTipShowsTitleAndTextInItsColours)
{
    MakeTip(0, u"Text of the tip");
    owner.SetFocus();
    QoPumpFor(50);
    tip.SendMessage(TTM_SETTIPBKCOLOR, kBack);
    tip.SendMessage(TTM_SETTIPTEXTCOLOR, kText);
    tip.SendMessage(TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(u"Title"));
    Track(60, 70);
    CRect shown;
    tip.GetWindowRect(&shown);
    EXPECT_EQ(shown.TopLeft(), CPoint(60, 70));
    EXPECT_EQ(CWnd::GetFocus(), &owner);
    wxImage image = QoGrabClient(tip);
    ASSERT_TRUE(image.IsOk());
    // The border in the text colour, the inside in the background colour, text in between.
    EXPECT_EQ(QoImagePixel(image, 0, 0), kText);
    EXPECT_EQ(QoImagePixel(image, 2, 2), kBack);
    EXPECT_EQ(InkBands(image, kBack), 2) << "the title and the text";

    // Without the title the tip is a line lower.
    tip.SendMessage(TTM_SETTITLEW, TTI_NONE, 0);
    QoPumpFor(100);
    CRect untitled;
    tip.GetWindowRect(&untitled);
    EXPECT_LT(untitled.Height(), shown.Height());
    EXPECT_EQ(untitled.TopLeft(), CPoint(60, 70));

    // The window's font is the text's.
    LOGFONTW large{};
    large.lfHeight = -30;
    CFont font;
    font.CreateFontIndirect(&large);
    tip.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject));
    EXPECT_EQ(tip.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(font.m_hObject));
    QoPumpFor(50);
    CRect larger;
    tip.GetWindowRect(&larger);
    EXPECT_GT(larger.Height(), untitled.Height() + 10);
    EXPECT_GT(larger.Width(), untitled.Width());

    // Moving the track position moves the tip.
    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(90, 100));
    QoPumpFor(50);
    tip.GetWindowRect(&untitled);
    EXPECT_EQ(untitled.TopLeft(), CPoint(90, 100));
}

// A maximum width wraps the text into lines no wider than it; newlines only break lines then.
TEST_F(ToolTipTest, MaximumWidthWrapsTheText)
{
    MakeTip(0, u"several words that will not fit on one short line");
    tip.SendMessage(TTM_SETTIPBKCOLOR, kBack);
    tip.SendMessage(TTM_SETTIPTEXTCOLOR, kText);
    Track(40, 40);
    CRect single;
    tip.GetWindowRect(&single);
    tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 80);
    QoPumpFor(100);
    CRect wrapped;
    tip.GetWindowRect(&wrapped);
    EXPECT_LE(wrapped.Width(), 80);
    EXPECT_GE(wrapped.Height(), 3 * (single.Height() - 6));
    wxImage image = QoGrabClient(tip);
    EXPECT_GE(InkBands(image, kBack), 3);

    // Newlines break lines only under a maximum width.
    std::u16string lines = u"one\ntwo";
    TOOLINFOW update = tool;
    update.lpszText = lines.data();
    tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, -1);
    tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
    QoPumpFor(50);
    CRect oneLine;
    tip.GetWindowRect(&oneLine);
    EXPECT_EQ(oneLine.Height(), single.Height());
    tip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 32767);
    QoPumpFor(50);
    CRect twoLines;
    tip.GetWindowRect(&twoLines);
    EXPECT_GT(twoLines.Height(), oneLine.Height());
    EXPECT_LT(twoLines.Width(), oneLine.Width());
}

// The frame's margins: the adjustment grows a text rectangle into the window's and back; a balloon's
// are wider and hold the stem above the text.
TEST_F(ToolTipTest, AdjustRectConvertsBetweenTextAndWindow)
{
    MakeTip(0, u"tip");
    RECT plain{100, 100, 120, 120};
    EXPECT_EQ(tip.SendMessage(TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&plain)), TRUE);
    EXPECT_LT(plain.left, 100);
    EXPECT_LT(plain.top, 100);
    EXPECT_GT(plain.right, 120);
    RECT back = plain;
    tip.SendMessage(TTM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(CRect(back), CRect(100, 100, 120, 120));
    tip.DestroyWindow();

    MakeTip(TTS_BALLOON, u"tip");
    RECT balloon{100, 100, 120, 120};
    tip.SendMessage(TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&balloon));
    EXPECT_LT(balloon.left, plain.left);
    EXPECT_LT(balloon.top, plain.top - 10);
}

// A balloon's stem points at the track position; its body lies below it.
TEST_F(ToolTipTest, BalloonStemPointsAtTheTrackPosition)
{
    MakeTip(TTS_BALLOON, u"balloon");
    tip.SendMessage(TTM_SETTIPBKCOLOR, kBack);
    tip.SendMessage(TTM_SETTIPTEXTCOLOR, kText);
    Track(150, 80);
    CRect shown;
    tip.GetWindowRect(&shown);
    EXPECT_EQ(shown.top, 80);
    EXPECT_LT(shown.left, 150);
    wxImage image = QoGrabClient(tip);
    int stemX = 150 - shown.left;
    EXPECT_EQ(QoImagePixel(image, stemX, 0), kText);
    // The body's middle in the background colour.
    EXPECT_EQ(QoImagePixel(image, 3, shown.Height() / 2 + 6), kBack);
}

// Deactivating or deleting the tool hides the tip; a second tool is kept apart.
TEST_F(ToolTipTest, DeactivatedOrDeletedToolHidesTheTip)
{
    MakeTip(0, u"tip");
    TOOLINFOW other = tool;
    other.uId = 7;
    tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 2);
    Track(30, 30);
    tip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_TRUE(QoPumpUntil([&] { return tip.IsWindowVisible() == FALSE; }));
    Track(30, 30);
    // Deleting another tool leaves the shown one.
    tip.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_TRUE(QoPumpUntil([&] { return tip.IsWindowVisible() == FALSE; }));
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 0);
}
} // namespace qo_tooltip_test
