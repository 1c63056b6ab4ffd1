// The changed-files check in the running editor: a file changed by another program while it is open
// brings up the dialog at the next idle pass, and cancelling leaves the document as it was; a file
// changed while the check is still busy with an earlier change is reported once it is done.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/shell/EditorProcess.h"
#include "tests/support/MissingPrerequisite.h"

namespace file_alert_editor_test
{
class FileAlertEditorTest : public editor_test::WindowManagedEditorTest
{
};

// Clicks the dialog where its template places a point (x, y) of its 340 x 150 units, scaled to the
// dialog's size on screen; false when its size could not be read.
bool ClickDialogAt(const std::string& dialog, int x, int y)
{
    using namespace editor_test;
    int width = 0;
    int height = 0;
    for (const std::string& line : Xdotool({"getwindowgeometry", dialog}))
        if (line.find("Geometry:") != std::string::npos)
            std::sscanf(line.c_str(), " Geometry: %dx%d", &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    Xdotool({"mousemove", "--window", dialog, std::to_string(width * x / 340), std::to_string(height * y / 150),
             "click", "1"});
    return true;
}

TEST_F(FileAlertEditorTest, AFileChangedByAnotherProgramBringsUpTheDialog)
{
    using namespace editor_test;
    const std::string path = scratch.Path("home/person.rdf");
    std::ofstream(path) << "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n";
    Editor editor(scratch, {path});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^person.rdf - Ontoforge$").empty(); }, 120000));
    const std::string main = MainWindow();
    // Let start-up settle: the watcher starts once the documents are open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    std::ofstream(path, std::ios::app) << "<!-- changed -->\n";
    // The idle pass comes with the next events; moving the pointer over the window makes some.
    bool shown = WaitUntil(
        [&]
        {
            Xdotool({"mousemove", "--window", main, "200", "200"});
            Xdotool({"mousemove", "--window", main, "220", "210"});
            return !WindowsNamed("^Changed files$").empty();
        },
        60000);
    ASSERT_TRUE(shown) << scratch.ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("editor-changed-files");

    const std::string dialog = WindowNamed("^Changed files$");
    Activate(dialog);
    // Cancel by the mouse: the button lies at the bottom right, as the dialog's template places it.
    ASSERT_TRUE(ClickDialogAt(dialog, 308, 136));
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Changed files$").empty(); }, 20000));
    // Cancelled: the same change does not come back.
    for (int i = 0; i < 5; ++i)
    {
        Xdotool({"mousemove", "--window", main, "200", "200"});
        Xdotool({"mousemove", "--window", main, "240", "220"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(WindowsNamed("^Changed files$").empty());

    // A second change, cancelled by Escape with the list of files focused, as the dialog opens.
    std::ofstream(path, std::ios::app) << "<!-- changed again -->\n";
    shown = WaitUntil(
        [&]
        {
            Xdotool({"mousemove", "--window", main, "200", "200"});
            Xdotool({"mousemove", "--window", main, "220", "210"});
            return !WindowsNamed("^Changed files$").empty();
        },
        60000);
    ASSERT_TRUE(shown) << scratch.ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string again = WindowNamed("^Changed files$");
    Activate(again);
    // A click on the file's name, in the list's first row, gives the list the focus.
    ASSERT_TRUE(ClickDialogAt(again, 200, 24));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreen("editor-changed-files-list-focused");
    Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Changed files$").empty(); }, 20000)) << "Escape cancels";
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}

// The watcher's notice of a second file's change comes while the check of the first is still busy: its
// reload failed and the message says so. Once the message is answered the second file is reported.
TEST_F(FileAlertEditorTest, AChangeArrivingWhileTheCheckRunsIsReportedOnceItEnds)
{
    using namespace editor_test;
    const std::string text = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n";
    const std::string first = scratch.Path("home/first.rdf");
    const std::string second = scratch.Path("home/second.rdf");
    std::ofstream(first) << text;
    std::ofstream(second) << text;
    Editor editor(scratch, {first, second});
    ASSERT_TRUE(WaitUntil([] { return !WindowsNamed("^second.rdf - Ontoforge$").empty(); }, 120000));
    const std::string main = MainWindow();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Idle passes come with events: the pointer moving over the window makes some.
    auto stir = [](const std::string& window)
    {
        Xdotool({"mousemove", "--window", window, "200", "200"});
        Xdotool({"mousemove", "--window", window, "220", "210"});
    };
    auto dialogShown = [&](int milliseconds)
    {
        return WaitUntil(
            [&]
            {
                stir(main);
                return !WindowsNamed("^Changed files$").empty();
            },
            milliseconds);
    };

    std::filesystem::remove(first);
    ASSERT_TRUE(dialogShown(60000)) << scratch.ErrorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string dialog = WindowNamed("^Changed files$");
    Activate(dialog);
    // Reload by the mouse: the button lies left of Close and Cancel, as the dialog's template places it.
    ASSERT_TRUE(ClickDialogAt(dialog, 198, 136));
    // The reload fails: its message holds the check until it is answered.
    std::string box;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            for (const std::string& window : WindowsNamed("^Ontoforge$"))
                if (window != main)
                    box = window;
            return !box.empty();
        },
        30000)) << scratch.ErrorOutput();
    std::ofstream(second, std::ios::app) << "<!-- changed -->\n";
    // Well past the watcher's quiet time, with idle passes under the message.
    for (int i = 0; i < 10; ++i)
    {
        stir(box);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    SaveScreen("editor-changed-files-while-checking");
    ASSERT_TRUE(AnswerMessage(scratch, 1, "Return", main));
    EXPECT_NE(scratch.Messages().front().find("could not be reloaded"), std::string::npos)
        << scratch.Messages().front();

    ASSERT_TRUE(dialogShown(20000)) << "the change of second.rdf was never reported";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("editor-changed-files-after-check");
    Activate(WindowNamed("^Changed files$"));
    Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Changed files$").empty(); }, 20000));
    // Reported once: the same change does not come back.
    EXPECT_FALSE(dialogShown(3000));
    EXPECT_EQ(scratch.Messages().size(), 1u);
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}
} // namespace file_alert_editor_test
