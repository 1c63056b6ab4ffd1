// The splash dialog over the program's own picture: sized to it, closed by its timer or by a click
// of the real mouse (xdotool), once whatever closes it.
#include "gui/controls/QoSplashDlg.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/WindowGrab.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/popupwin.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace
{
TEST(QoSplashDlg, ThePictureIsTheProgramsOwnAndTheDialogTakesItsSize)
{
    QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"Version 1", 0, nullptr);
    ASSERT_TRUE(splash.HasPicture());
    EXPECT_GE(splash.GetClientSize().cx, 520);
    EXPECT_GE(splash.GetClientSize().cy, 220);
    ASSERT_TRUE(splash.CreateModeless());
    QoPumpFor(50);
    CRect client;
    splash.GetClientRect(&client);
    EXPECT_EQ(splash.GetClientSize().cx, client.Width());
    EXPECT_EQ(splash.GetClientSize().cy, client.Height());
    // A paint draws both lines: the text position moved on twice.
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QoPumpFor(50);
    EXPECT_GT(splash.GetTextY(), 180);
    splash.Close();
}

// The program makes the splash before its main loop exists, where a yield does nothing: the splash
// gets its events through a loop of its own.
TEST(QoSplashDlg, ItIsPaintedBeforeAnyMainLoopRuns)
{
    ASSERT_EQ(wxEventLoopBase::GetActive(), nullptr);
    QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"Version 1", 3000, nullptr);
    ASSERT_TRUE(splash.CreateModeless());
    EXPECT_FALSE(splash.WasPainted());
    EXPECT_TRUE(splash.WaitUntilPainted(5000));
    EXPECT_TRUE(splash.IsWindowVisible());
    EXPECT_GT(splash.GetTextY(), 180);
    // A condition that never holds ends with the time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(QoSplashDlg::YieldUntil([] { return false; }, 100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    splash.Close();
    EXPECT_FALSE(splash.WaitUntilPainted(100)) << "a closed splash is not waited for";
}

// The start's borderless splash is a window kept on top that no window manager handles (nothing to
// wait for before it shows): painted, sized to the picture and closed by a click as the one with a
// caption, which stays the manager's to decorate.
TEST(QoSplashDlg, TheBorderlessOneIsAPopUpOutsideTheWindowManager)
{
    const bool canClick = std::system("command -v xdotool >/dev/null 2>&1") == 0;
    for (const auto& [name, popup] : {std::pair{u"IDD_SPLASH_NT", true}, std::pair{u"IDD_SPLASH", false}})
    {
        SCOPED_TRACE(popup ? "IDD_SPLASH_NT" : "IDD_SPLASH");
        QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"Version 1", 0, nullptr);
        ASSERT_TRUE(splash.CreateModeless(0, 0, name));
        EXPECT_TRUE(splash.WaitUntilPainted(5000));
        wxWindow* top = wxGetTopLevelParent(splash.QoGetWxWindow());
        EXPECT_EQ(popup, dynamic_cast<wxPopupWindow*>(top) != nullptr);
        EXPECT_NE(splash.GetExStyle() & WS_EX_TOPMOST, 0u);
        CRect client;
        splash.GetClientRect(&client);
        EXPECT_EQ(splash.GetClientSize().cx, client.Width());
        EXPECT_EQ(splash.GetClientSize().cy, client.Height());
        if (!canClick)
        {
            splash.Close();
            continue;
        }
        QoPumpFor(100);
        POINT p{100, 100};
        splash.ClientToScreen(&p);
        const std::string command = "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                    " sleep 0.1 click 1 >/dev/null 2>&1 &";
        ASSERT_EQ(0, std::system(command.c_str()));
        EXPECT_TRUE(QoPumpUntil([&] { return splash.GetSafeHwnd() == nullptr; }, 5000))
            << "closed by the click";
        QoPumpFor(50);
    }
}

// A paint shows the picture with its lines: the erase before it draws nothing, the paint draws every
// pixel, and the next paint shows the same.
TEST(QoSplashDlg, APaintShowsThePictureWithItsLinesAndTheNextTheSame)
{
    QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"Version 1", 0, nullptr);
    ASSERT_TRUE(splash.CreateModeless());
    ASSERT_TRUE(splash.WaitUntilPainted(5000));
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QoPumpFor(50);
    const wxImage first = QoGrabClient(splash);
    QoBitmap picture;
    ASSERT_TRUE(picture.LoadResourceBitmap(u"IDB_SPLASHSCREEN", nullptr));
    const wxImage expected = QoBitmapPixels(static_cast<HBITMAP>(picture.GetSafeHandle()));
    ASSERT_EQ(first.GetWidth(), expected.GetWidth());
    ASSERT_EQ(first.GetHeight(), expected.GetHeight());
    // The lines end at x 500 from y 180 on: elsewhere the picture as it is, there the text.
    int pictureDiffers = 0;
    int textDiffers = 0;
    for (int y = 0; y < first.GetHeight(); ++y)
        for (int x = 0; x < first.GetWidth(); ++x)
        {
            const bool same = first.GetRed(x, y) == expected.GetRed(x, y) &&
                              first.GetGreen(x, y) == expected.GetGreen(x, y) &&
                              first.GetBlue(x, y) == expected.GetBlue(x, y);
            if (x < 500 && y >= 180 && y < splash.GetTextY())
                textDiffers += same ? 0 : 1;
            else
                pictureDiffers += same ? 0 : 1;
        }
    EXPECT_EQ(0, pictureDiffers);
    EXPECT_GT(textDiffers, 20);
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QoPumpFor(50);
    const wxImage second = QoGrabClient(splash);
    EXPECT_EQ(
        0, std::memcmp(first.GetData(), second.GetData(), size_t(first.GetWidth()) * first.GetHeight() * 3));
    splash.Close();
}

TEST(QoSplashDlg, EmptyLinesDoNotMoveTheText)
{
    QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"", u"", 0, nullptr);
    ASSERT_TRUE(splash.CreateModeless());
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QoPumpFor(50);
    EXPECT_EQ(180, splash.GetTextY());
    splash.Close();
}

TEST(QoSplashDlg, TheTimerClosesItOnceAndAClickCloseTheOneWithout)
{
    {
        QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"", 200, nullptr);
        ASSERT_TRUE(splash.CreateModeless());
        EXPECT_TRUE(splash.IsWindowVisible());
        EXPECT_TRUE(QoPumpUntil([&] { return splash.GetSafeHwnd() == nullptr; }, 3000))
            << "closed by its timer";
        EXPECT_TRUE(splash.IsClosing());
        splash.Close(); // a click at the same time: nothing more happens
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    QoSplashDlg splash(u"IDB_SPLASHSCREEN", u"Ontoforge", u"", 0, nullptr);
    ASSERT_TRUE(splash.CreateModeless());
    QoPumpFor(400);
    ASSERT_NE(splash.GetSafeHwnd(), nullptr) << "without a period it stays";
    POINT p{100, 100};
    splash.ClientToScreen(&p);
    const std::string command = "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                " sleep 0.1 click 1 >/dev/null 2>&1 &";
    ASSERT_EQ(0, std::system(command.c_str()));
    EXPECT_TRUE(QoPumpUntil([&] { return splash.GetSafeHwnd() == nullptr; }, 5000)) << "closed by the click";
}
} // namespace
