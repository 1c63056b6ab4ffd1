// The splash of the running editor as the X server shows it (grabbed with ImageMagick's import): at
// the start it comes over the program's picture and goes by its timer with no input or earlier by a
// click of the real mouse (xdotool); About shows the same picture until a click closes it.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

using namespace editor_test;

namespace
{
wxImage SplashPicture()
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    picture.LoadFile(std::string(QO_SOURCE_DIR) + "/resources/menus/bitmaps/splash.png", wxBITMAP_TYPE_PNG);
    return picture;
}

// Where the screen shows the picture, centred on the desktop: its top rows (the two text lines
// start lower) equal the picture's, give or take a window border. False when it is not there.
bool ShowsPicture(const wxImage& screen, const wxImage& picture, wxPoint* at = nullptr)
{
    if (!screen.IsOk() || !picture.IsOk() || screen.GetWidth() < picture.GetWidth() ||
        screen.GetHeight() < picture.GetHeight())
        return false;
    const int left = (screen.GetWidth() - picture.GetWidth()) / 2;
    const int top = (screen.GetHeight() - picture.GetHeight()) / 2;
    const int rows = std::min(170, picture.GetHeight());
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            int same = 0;
            int total = 0;
            for (int y = 0; y < rows; y += 3)
                for (int x = 0; x < picture.GetWidth(); x += 3)
                {
                    ++total;
                    const int sx = left + dx + x;
                    const int sy = top + dy + y;
                    if (std::abs(screen.GetRed(sx, sy) - picture.GetRed(x, y)) <= 8 &&
                        std::abs(screen.GetGreen(sx, sy) - picture.GetGreen(x, y)) <= 8 &&
                        std::abs(screen.GetBlue(sx, sy) - picture.GetBlue(x, y)) <= 8)
                        ++same;
                }
            if (same * 100 >= total * 98)
            {
                if (at != nullptr)
                    *at = wxPoint(left + dx, top + dy);
                return true;
            }
        }
    return false;
}

// The start's splash closes itself after this.
constexpr std::chrono::milliseconds kSplashTime(3000);

class SplashEditorTest : public WindowManagedEditorTest
{
};

// The start makes the splash before the main window and keeps it over that window until its 3 s,
// counted from its showing, run out: nothing has to be pressed, the main window has the keyboard
// meanwhile, and the window stays where the start put it. (A start that took longer than 3 s ends
// it with the start.)
TEST_F(SplashEditorTest, TheStartShowsTheSplashAndItsTimerClosesIt)
{
    const wxImage picture = SplashPicture();
    ASSERT_TRUE(picture.IsOk());
    // The splash's timer starts after the program: it runs out 3 s after this at the earliest.
    const auto started = std::chrono::steady_clock::now();
    Editor editor(scratch, {});
    wxImage shot;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // The window first: a grab taken before it showed may have come before the splash too.
            const bool mainWindowShown = !MainWindow().empty();
            shot = Screen();
            return ShowsPicture(shot, picture) || mainWindowShown;
        },
        90000));
    ASSERT_TRUE(ShowsPicture(shot, picture)) << "the main window came without the splash";
    SaveScreen("splash_at_start");
    std::string mainWindow;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            mainWindow = MainWindow();
            return !mainWindow.empty();
        }));
    const wxImage over = Screen();
    if (std::chrono::steady_clock::now() - started < kSplashTime)
    {
        // Over the shown main window (the picture lies over its middle), which has the keyboard.
        EXPECT_TRUE(ShowsPicture(over, picture)) << "the splash went with the start";
        SaveScreen("splash_over_main_window");
        const std::vector<std::string> active = Xdotool({"getactivewindow"});
        EXPECT_TRUE(!active.empty() && active.front() == mainWindow) << "the splash took the keyboard";
    }
    EXPECT_TRUE(WaitUntil([&] { return !ShowsPicture(Screen(), picture); }, 20000))
        << "the splash stayed past its time";
    EXPECT_GE(std::chrono::steady_clock::now() - started, kSplashTime) << "the splash went before its time";
    EXPECT_TRUE(editor.Running());
    EXPECT_EQ(MainWindow(), mainWindow);
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

// A click on the splash over the started window closes it before its timer.
TEST_F(SplashEditorTest, AClickClosesTheSplashOfTheStart)
{
    const wxImage picture = SplashPicture();
    ASSERT_TRUE(picture.IsOk());
    const auto started = std::chrono::steady_clock::now();
    Editor editor(scratch, {});
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }, 90000));
    wxPoint at;
    if (!ShowsPicture(Screen(), picture, &at))
        GTEST_SKIP() << "the start outlasted the splash's time: nothing is left to click";
    Xdotool({"mousemove", "--sync", std::to_string(at.x + 400), std::to_string(at.y + 60)});
    Xdotool({"click", "1"});
    // A second at least before the timer could close it.
    if (std::chrono::steady_clock::now() - started > kSplashTime - std::chrono::milliseconds(1000))
        GTEST_SKIP() << "the machine is too slow to tell the click from the timer";
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() - started < kSplashTime)
        gone = !ShowsPicture(Screen(), picture);
    EXPECT_TRUE(gone) << "the click did not close it before its time";
    EXPECT_TRUE(WaitUntil([&] { return !ShowsPicture(Screen(), picture); }, 20000));
    EXPECT_TRUE(editor.Running());
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

// A message box of the start runs its own loop: the splash's time runs out in it, and the start
// goes on without the splash.
TEST_F(SplashEditorTest, ItsTimeCanRunOutInAMessageBoxOfTheStart)
{
    const wxImage picture = SplashPicture();
    ASSERT_TRUE(picture.IsOk());
    Editor editor(scratch, {scratch.Path("missing.rdf")});
    std::string box;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<std::string> boxes = WindowsNamed("^Ontoforge$");
            if (!boxes.empty())
                box = boxes.front();
            return !box.empty();
        },
        90000));
    EXPECT_TRUE(WaitUntil([&] { return !ShowsPicture(Screen(), picture); }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(AnswerMessage(scratch, 1, "Return", ""));
    EXPECT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    EXPECT_TRUE(editor.Running());
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}

// Help > About shows the picture without a timer: it stays until it is clicked.
TEST_F(SplashEditorTest, AboutShowsThePictureUntilAClick)
{
    const wxImage picture = SplashPicture();
    ASSERT_TRUE(picture.IsOk());
    Editor editor(scratch, {});
    ASSERT_TRUE(WaitUntil([] { return !MainWindow().empty(); }));
    // The start's splash goes first, by its timer.
    ASSERT_TRUE(WaitUntil([&] { return !ShowsPicture(Screen(), picture); }, 20000));
    wxPoint at;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            if (ShowsPicture(Screen(), picture, &at))
                return true;
            Activate(MainWindow());
            Keys({"alt+h", "a"});
            return WaitUntil([&] { return ShowsPicture(Screen(), picture, &at); }, 5000);
        },
        60000))
        << "About showed no picture";
    SaveScreen("splash_about");
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    EXPECT_TRUE(ShowsPicture(Screen(), picture)) << "About's picture has no timer";
    Xdotool({"mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 60)});
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return !ShowsPicture(Screen(), picture); }, 20000)) << "the click did not close it";
    EXPECT_TRUE(editor.Running());
    ExitByKeys(editor);
    EXPECT_EQ(0, editor.WaitForExit());
}
} // namespace
