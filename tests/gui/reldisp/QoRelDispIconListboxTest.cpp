// The icon picker's list: rows of an icon and a text drawn by the list itself, scaled by the zoom,
// sized for at most ten rows, and a selection that follows keys and presses.
#include "gui/reldisp/QoRelDispIconListbox.h"
#include "platform/mfc/Icons.h"
#include "tests/gui/reldisp/SolidIcon.h"
#include "tests/gui/reldisp/ScreenGrab.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

namespace
{
constexpr COLORREF kIconRed = RGB(220, 0, 0);
constexpr DWORD kPickerStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY;

// Hears the list's selection notifications.
class NotifiedParent : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == 128)
            ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int changes = 0;
};

class IconListboxTest : public testing::Test
{
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 400;

    void SetUp() override
    {
        icon = QoSolidIcon(16, kIconRed);
        ASSERT_NE(icon, nullptr);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"icon list", WS_POPUP | WS_VISIBLE,
                                   CRect(40, 40, 40 + kWidth, 40 + kHeight), nullptr, 0));
        list.SetZoom(2.0f);
        ASSERT_TRUE(list.Create(kPickerStyle, CRect(0, 0, kWidth, kHeight), &frame, 128));
        LOGFONTW log{};
        log.lfHeight = -12;
        std::char_traits<char16_t>::copy(log.lfFaceName, u"Sans", 5);
        ASSERT_TRUE(font.CreateFontIndirect(&log));
        list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(1);
        DestroyIcon(icon);
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(list.AddEntry(QoString(u"icon ") + QoString::FromUTF8(std::to_string(i)), icon), i);
    }
    // One row drawn by the list into a white surface.
    wxImage DrawRow(UINT row, UINT state, int width, int height)
    {
        QoMemorySurface surface(width, height);
        surface.dc.SetBkColor(RGB(255, 255, 255));
        surface.dc.SelectObject(&font);
        DRAWITEMSTRUCT draw{ODT_LISTBOX,
                            128,
                            row,
                            ODA_DRAWENTIRE,
                            state,
                            list.GetSafeHwnd(),
                            surface.dc.GetSafeHdc(),
                            RECT{0, 0, width, height},
                            0};
        list.DrawItem(&draw);
        return surface.Image();
    }

    HICON icon = nullptr;
    NotifiedParent frame;
    QoRelDispIconListbox list;
    CFont font;
};

// The left-most column that holds a pixel of neither the background nor the icon, or -1.
int FirstInkColumn(const wxImage& image, COLORREF background)
{
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (const COLORREF c = QoImagePixel(image, x, y); c != background && c != kIconRed)
                return x;
    return -1;
}

TEST_F(IconListboxTest, ZoomTwoDrawsSixteenPixelIconsThirtyTwoWideWithTheTextAfterThem)
{
    Fill(3);
    const SIZE size = list.ComputeSize(&font);
    const int row = list.GetRowHeight();
    ASSERT_GE(row, 33);
    for (const UINT state : {UINT(0), ODS_SELECTED})
    {
        SCOPED_TRACE(state);
        const wxImage image = DrawRow(1, state, size.cx, row);
        EXPECT_EQ(QoCountPixels(image, kIconRed), 32 * 32);
        // The icon stands at the row's top-left corner.
        EXPECT_EQ(QoImageRow(image, 0, 0, 40, kIconRed), std::string(32, '#') + std::string(8, '.'));
        EXPECT_EQ(QoImageColumn(image, 0, 0, row, kIconRed),
                  std::string(32, '#') + std::string(size_t(row - 32), '.'));
        const COLORREF background = state == 0 ? RGB(255, 255, 255) : GetSysColor(COLOR_HIGHLIGHT);
        const int ink = FirstInkColumn(image, background);
        EXPECT_GE(ink, 32);
        EXPECT_LT(ink, 40) << "the text begins right after the icon";
    }
    // Without icons shown, the text takes the place of the icon.
    list.SetShowIcons(false);
    const wxImage plain = DrawRow(1, 0, size.cx, row);
    EXPECT_EQ(QoCountPixels(plain, kIconRed), 0);
    EXPECT_LT(FirstInkColumn(plain, RGB(255, 255, 255)), 8);
}

TEST_F(IconListboxTest, ARowBeyondTheEntriesDrawsOnlyItsBackground)
{
    Fill(2);
    list.ComputeSize(&font);
    for (const auto& [state, colour] :
         {std::pair{UINT(0), RGB(255, 255, 255)}, std::pair{ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT)}})
    {
        const wxImage image = DrawRow(7, state, 120, list.GetRowHeight());
        EXPECT_EQ(QoCountPixels(image, colour), image.GetWidth() * image.GetHeight());
    }
}

TEST_F(IconListboxTest, TheListIsMeasuredForAtMostTenRowsOfTheScaledHeight)
{
    // Without entries the list has no rows, its row height from a sample text.
    SIZE empty = list.ComputeSize(&font);
    EXPECT_EQ(empty.cy, 0);
    EXPECT_GE(list.GetRowHeight(), 33);

    Fill(25);
    const SIZE size = list.ComputeSize(&font);
    const int row = list.GetRowHeight();
    EXPECT_EQ(size.cy, 10 * row);
    EXPECT_GT(size.cx, 32 + 6);
    // Measuring again changes nothing: the list is placed again and again while its cell moves.
    const SIZE again = list.ComputeSize(&font);
    EXPECT_EQ(again.cx, size.cx);
    EXPECT_EQ(again.cy, size.cy);
    // The rows the list draws are as high as the size was measured for, zoom already applied.
    EXPECT_EQ(list.SendMessage(LB_GETITEMHEIGHT), row);
    EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 25);

    // Before any measuring, a row is as high as the scaled icon.
    QoRelDispIconListbox fresh;
    fresh.SetZoom(2.0f);
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, 0, 0, 0, 0, 0};
    fresh.SetShowIcons(true);
    fresh.MeasureItem(&measure);
    EXPECT_GE(int(measure.itemHeight), 32);
}

TEST_F(IconListboxTest, TheLiveListShowsEachIconThirtyTwoPixelsSquare)
{
    if (!QoCanGrabScreen())
        QO_SKIP_OR_FAIL_UNDER_CI() << "ImageMagick's import is not installed";
    Fill(5);
    const SIZE size = list.ComputeSize(&font);
    list.MoveWindow(0, 0, size.cx + 30, size.cy + 4);
    list.SetCurSel(2);
    list.RedrawWindow();
    QoPumpFor(200);
    CRect screen;
    list.GetWindowRect(&screen);
    const wxImage image = QoGrabScreen(wxRect(screen.left, screen.top, screen.Width(), screen.Height()));
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(QoCountPixels(image, kIconRed), 5 * 32 * 32);
    // Each icon is a 32 x 32 square at the left of its row.
    int found = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        const std::string line = QoImageRow(image, y, 0, image.GetWidth(), kIconRed);
        const size_t first = line.find('#');
        if (first == std::string::npos)
            continue;
        ++found;
        EXPECT_LT(first, 4u) << "row " << y;
        EXPECT_EQ(line.find_first_not_of('#', first) - first, 32u) << "row " << y;
    }
    EXPECT_EQ(found, 5 * 32);
}

TEST_F(IconListboxTest, KeysMoveTheSelectionWithinTheList)
{
    Fill(25);
    list.ComputeSize(&font);
    list.MoveWindow(0, 0, kWidth, 5 * list.GetRowHeight() + 2);
    QoPumpFor(20);
    struct Case
    {
        int from;
        UINT key;
        int to;
    };
    const Case cases[] = {
        {-1, VK_DOWN, 0},  {-1, VK_UP, 0},    {0, VK_DOWN, 1},  {0, VK_UP, 0},
        {24, VK_DOWN, 24}, {7, VK_HOME, 0},   {7, VK_END, 24},  {0, VK_NEXT, 4},
        {22, VK_NEXT, 24}, {10, VK_PRIOR, 6}, {2, VK_PRIOR, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        list.SetCurSel(c.from);
        list.SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(list.GetCurSel(), c.to);
        EXPECT_EQ(list.SendMessage(LB_GETCURSEL), c.to);
    }
    // The selection moved by a key is scrolled into view.
    list.SetCurSel(0);
    list.SendMessage(WM_KEYDOWN, VK_END, 1);
    QoPumpFor(20);
    EXPECT_GT(list.GetTopIndex(), 15);

    // A key of the toolkit reaches the list as its message.
    list.SetCurSel(3);
    const int before = frame.changes;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    down.SetEventObject(list.QoGetNative());
    list.QoGetNative()->ProcessWindowEvent(down);
    EXPECT_EQ(list.GetCurSel(), 4);
    EXPECT_EQ(frame.changes, before + 1);
}

TEST_F(IconListboxTest, APressSelectsTheRowUnderTheMouse)
{
    Fill(8);
    list.ComputeSize(&font);
    QoPumpFor(20);
    const int row = list.GetRowHeight();
    list.SetCurSel(0);
    const int before = frame.changes;
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 3 * row + row / 2));
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(frame.changes, before + 1);
    // Below the last row nothing changes.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 8 * row + 4));
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(frame.changes, before + 1);
    // A press of the toolkit lands on the row it is over.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.m_x = 40;
    press.m_y = 5 * row + 2;
    press.SetEventObject(list.QoGetNative());
    list.QoGetNative()->ProcessWindowEvent(press);
    EXPECT_EQ(list.GetCurSel(), 5);
}
} // namespace
