// The first-run list run with its progress dialog on the screen: a list long enough for the dialog
// to come up is run, the dialog's window is found and grabbed into a picture while the list runs,
// and it is gone once the list has run; the actions' work is done and the marker written.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/QoApplication.h"
#include "app/shell/QoApplicationFirstRun.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRegistryHives.h"
#include "tests/support/Utf8.h"

namespace first_run_progress_test
{
class ShownFirstRunApplication : public QoApplication
{
public:
    ShownFirstRunApplication() { SetSilent(false); }
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    QoString GetAppName() override { return u"Ontoforge"; }
    void AfterFirstRunActions() override { ++afterRuns; }
    int afterRuns = 0;
};

// The output of a command, its lines.
std::vector<std::string> Lines(const std::string& command)
{
    std::vector<std::string> lines;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        ::pclose(pipe);
    }
    return lines;
}

// The visible top-level windows with a title.
std::vector<std::string> VisibleWindows()
{
    return Lines("/usr/bin/xdotool search --onlyvisible --name .");
}

TEST(FirstRunProgress, TheProgressDialogShowsWhileTheListRunsAndIsGrabbed)
{
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/import"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool or ImageMagick's import is not installed";
    TempFolder temp;
    TestRegistryHives hives(temp / "registry");
    ShownFirstRunApplication app;
    const std::u16string key(app.GetInstallationKey().View());
    const std::u16string list = key + u"\\RegOnFirstRun";
    hives.Dword(HKEY_LOCAL_MACHINE, key, u"InstallationStamp", 1000);
    // Folder copies, each of many files, so that the list runs for a while.
    constexpr int kEntries = 30;
    std::filesystem::create_directories(temp / "Tree");
    for (int i = 0; i < 150; ++i)
        TempFolder::Write(temp / ("Tree/f" + std::to_string(i)), std::string(2048, 'x'));
    for (int i = 0; i < kEntries; ++i)
    {
        const std::u16string entry = list + u"\\Entry" + U16(std::to_string(i));
        hives.Dword(HKEY_LOCAL_MACHINE, entry, u"Type", 1);
        hives.Text(HKEY_LOCAL_MACHINE, entry, u"Source", U16(temp / "Tree"));
        hives.Text(HKEY_LOCAL_MACHINE, entry, u"Target", U16(temp / ("Copy" + std::to_string(i))));
    }
    hives.CommitMachine();

    const std::vector<std::string> before = VisibleWindows();
    const std::string picture = std::string(QO_BINARY_DIR) + "/pictures/first-run-progress.png";
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
    std::filesystem::remove(picture);
    // A watcher grabs the first new window while the list runs.
    std::atomic<bool> running{true};
    std::string shown;
    std::thread watcher(
        [&]
        {
            while (running && shown.empty())
            {
                for (const std::string& window : VisibleWindows())
                    if (std::find(before.begin(), before.end(), window) == before.end())
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                        if (std::system(("/usr/bin/import -window " + window + " '" + picture +
                                         "' >/dev/null 2>&1")
                                            .c_str()) == 0)
                            shown = window;
                        break;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    const bool ok = app.RunFirstRunActions();
    running = false;
    watcher.join();

    EXPECT_TRUE(ok);
    EXPECT_EQ(app.afterRuns, 1);
    EXPECT_TRUE(std::filesystem::exists(temp / ("Copy" + std::to_string(kEntries - 1) + "/f149")));
    EXPECT_FALSE(shown.empty()) << "no progress window came up while the list ran";
    EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0u, 0u);
    // Gone once the list has run.
    QoPumpFor(50);
    const std::vector<std::string> after = VisibleWindows();
    EXPECT_EQ(std::find(after.begin(), after.end(), shown), after.end());
    // Written: the next start runs nothing.
    EXPECT_FALSE(app.NeedsFirstRun());
}
} // namespace first_run_progress_test
