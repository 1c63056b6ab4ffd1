/*
 * Lets a helper program crash on purpose in a child process, so that the test itself survives, and
 * examines what is left behind. Each run gets a temporary home through its environment, and the
 * test waits for the child to die before it looks for a report below the documents folder of that
 * home. The expected file name is derived from the helper's own file, so that file must not change
 * during a run.
 */
#include "settings/QoCrashReport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace
{
const std::string CrashHelper = QO_SETTINGS_HELPER;

// The sanitizers must leave the fatal signals to the program's own handlers.
std::vector<std::string> CrashEnvironment(const TempFolder& home)
{
    // Both variables point into the temporary home, so the documents folder is looked for there
    // and not in the home of whoever runs the tests.
    return {"HOME=" + home.Path().string(), "XDG_CONFIG_HOME=" + (home / ".config"),
            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
            "detect_leaks=0"};
}

std::string ExpectedReportName()
{
    // The date in the name is the day the helper was last modified, in local time, not the day of
    // the crash.
    std::tm parts{};
    const std::time_t modified = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(CrashHelper)));
    localtime_r(&modified, &parts);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &parts);
    return std::string("settings_helper_5r2_") + date + "_x64.dmp";
}

TEST(QoCrashReportTest, ACrashWritesItsReportAndDiesOfTheSameSignal)
{
    // An uncaught terminate also ends in SIGABRT, so only the reason in the report tells it from a
    // plain abort.
    struct Case
    {
        const char* kind;
        int signal;
        const char* reason;
    } cases[] = {
        {"segv", SIGSEGV, "SIGSEGV"},
        {"abort", SIGABRT, "SIGABRT"},
        {"terminate", SIGABRT, "std::terminate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        TempFolder home;
        std::filesystem::create_directories(home.Path() / "Documents");
        ChildProcess child({CrashHelper, "crash", c.kind}, CrashEnvironment(home));
        const int status = child.Wait();
        // WTERMSIG has a meaning only for a child killed by a signal, so this is asserted first.
        // It also shows that writing the report does not turn the crash into an ordinary exit.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(c.signal, WTERMSIG(status));
        const std::string report = home / ("Documents/Morvane/" + ExpectedReportName());
        ASSERT_TRUE(std::filesystem::exists(report)) << report;
        const std::string text = TempFolder::Read(report);
        EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        EXPECT_NE(std::string::npos, text.find("Backtrace:\n")) << text;
        EXPECT_NE(std::string::npos, text.find("settings_helper")) << "frames of the program";
    }
}

TEST(QoCrashReportTest, TheDocumentsFolderComesFromUserDirsAndMustExist)
{
    TempFolder home;
    std::filesystem::create_directories(home.Path() / ".config");
    std::filesystem::create_directories(home.Path() / "Dokumente");
    // The folder name differs from the usual Documents, so the report can only land there if this
    // entry is read and its $HOME is replaced.
    TempFolder::Write(home / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    {
        ChildProcess child({CrashHelper, "crash", "abort"}, CrashEnvironment(home));
        child.Wait();
    }
    EXPECT_TRUE(std::filesystem::exists(home / ("Dokumente/Morvane/" + ExpectedReportName())));

    // Without a documents folder nothing is written (and nothing created).
    TempFolder bare;
    ChildProcess child({CrashHelper, "crash", "abort"}, CrashEnvironment(bare));
    // Having nowhere to write must not change how the program dies.
    EXPECT_EQ(SIGABRT, WTERMSIG(child.Wait()));
    EXPECT_EQ(std::vector<std::string>{}, bare.Names());
}
} // namespace
