// The changed-files check in the running editor: a file changed by another program while it is open
// brings up the dialog at the next idle pass, and cancelling leaves the document as it was.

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
    int width = 0;
    int height = 0;
    for (const std::string& line : Xdotool({"getwindowgeometry", dialog}))
        if (line.find("Geometry:") != std::string::npos)
            std::sscanf(line.c_str(), " Geometry: %dx%d", &width, &height);
    ASSERT_GT(width, 0);
    Xdotool({"mousemove", "--window", dialog, std::to_string(width * 308 / 340),
             std::to_string(height * 136 / 150), "click", "1"});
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
    Xdotool({"mousemove", "--window", again, std::to_string(width * 200 / 340),
             std::to_string(height * 24 / 150), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreen("editor-changed-files-list-focused");
    Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([] { return WindowsNamed("^Changed files$").empty(); }, 20000)) << "Escape cancels";
    EXPECT_TRUE(scratch.Messages().empty());
    ExitByKeys(editor);
    EXPECT_EQ(editor.WaitForExit(), 0);
}
} // namespace file_alert_editor_test
