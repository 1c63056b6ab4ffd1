/*
 * Checks how CWinApp reads a command line and how it keeps profile values and the recent-file
 * list. The command-line test gives arguments to a fresh CWinApp, lets ParseCommandLine drive a
 * RecordingCommandLine, and compares both the resulting fields and the order of the ParseParam
 * calls. The profile tests share a fixture that points the registry at a temporary folder.
 * Dropping the loaded hives in mid-test plays the part of a program restart, so what is read
 * afterwards has to come from the store's file.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uilocale.h>

#include "platform/mfc/WinApp.h"
#include "platform/win32/Registry.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// Keeps every call the parser makes, as the program's own command-line class keeps its files.
class RecordingCommandLine : public CCommandLineInfo
{
public:
    void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override
    {
        // The base class fills in the command, file name, printer and splash fields; without this
        // call the record would be right but the fields would keep their defaults.
        CCommandLineInfo::ParseParam(param, flag, last);
        calls.push_back((flag ? "flag:" : "file:") + Utf8(param) + (last ? " (last)" : ""));
    }
    std::vector<std::string> calls;
};

// One row of the table: the arguments, the fields expected after parsing, and the expected
// ParseParam calls in order. A row that leaves out the last two members expects no printer name
// and a splash that is still shown.
struct CommandLineCase
{
    const char* what;
    std::vector<std::string> arguments; // after the program's name
    int command;
    std::u16string fileName;
    std::vector<std::string> calls;
    std::u16string printer = u"";
    BOOL splash = TRUE;
};

// The short way to the C locale's direction gives the toolkit's own answer from its table.
TEST(WinAppLayoutDirection, TheCLocaleGivesTheToolkitsAnswer)
{
    // The lines below dereference the application object, so the test stops here if there is none.
    ASSERT_NE(wxTheApp, nullptr);
    ASSERT_EQ(wxUILocale::GetCurrent().GetName(), "C");
    // The qualified call goes to the base class's own version, past any override in the
    // application class, so the two answers come from different code.
    EXPECT_EQ(QoAppLayoutDirection(), wxTheApp->wxAppBase::GetLayoutDirection());
    EXPECT_EQ(QoAppLayoutDirection(), wxLayout_LeftToRight);
}

TEST(WinAppCommandLine, FlagsFilesAndShellCommands)
{
    // The first file gives the file name and later ones are only reported. The first "--" makes no
    // call, so in {"-nologo", "--", "-dash.owl", "--", "b.owl"} the second "--" arrives as a file.
    // With -pt the second file, "Laser", becomes the printer. Empty arguments make no call either,
    // and "(last)" moves to the last one that counts: {"", "a.owl", ""} gives just "file:a.owl
    // (last)".
    const std::vector<CommandLineCase> cases = {
        {"nothing", {}, CCommandLineInfo::FileNew, u"", {}},
        {"one file", {"a.owl"}, CCommandLineInfo::FileOpen, u"a.owl", {"file:a.owl (last)"}},
        {"files in order",
         {"b.owl", "a.rdf", "c.nt"},
         CCommandLineInfo::FileOpen,
         u"b.owl",
         {"file:b.owl", "file:a.rdf", "file:c.nt (last)"}},
        {"a flag is not a file",
         {"-nologo", "a.owl"},
         CCommandLineInfo::FileOpen,
         u"a.owl",
         {"flag:nologo", "file:a.owl (last)"},
         u"",
         FALSE},
        {"a double-dash flag",
         {"--nologo"},
         CCommandLineInfo::FileNew,
         u"",
         {"flag:nologo (last)"},
         u"",
         FALSE},
        {"only flags", {"-x", "-y"}, CCommandLineInfo::FileNew, u"", {"flag:x", "flag:y (last)"}},
        {"\"--\" ends the flags",
         {"-nologo", "--", "-dash.owl", "--", "b.owl"},
         CCommandLineInfo::FileOpen,
         u"-dash.owl",
         {"flag:nologo", "file:-dash.owl", "file:--", "file:b.owl (last)"},
         u"",
         FALSE},
        {"an absolute path is a file, not a flag",
         {"/home/user/a.owl"},
         CCommandLineInfo::FileOpen,
         u"/home/user/a.owl",
         {"file:/home/user/a.owl (last)"}},
        {"UTF-8 names",
         {"/tmp/\xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E.owl"},
         CCommandLineInfo::FileOpen,
         u"/tmp/\u00FC\u20AC\U0001D11E.owl",
         {"file:/tmp/\xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E.owl (last)"}},
        {"print", {"-p", "a.owl"}, CCommandLineInfo::FilePrint, u"a.owl", {"flag:p", "file:a.owl (last)"}},
        {"print, flag in capitals",
         {"-P", "a.owl"},
         CCommandLineInfo::FilePrint,
         u"a.owl",
         {"flag:P", "file:a.owl (last)"}},
        {"print to",
         {"-pt", "a.owl", "Laser", "driver", "port"},
         CCommandLineInfo::FilePrintTo,
         u"a.owl",
         {"flag:pt", "file:a.owl", "file:Laser", "file:driver", "file:port (last)"},
         u"Laser"},
        {"an empty argument is no file", {""}, CCommandLineInfo::FileNew, u"", {}},
        {"an empty argument among files",
         {"", "a.owl", ""},
         CCommandLineInfo::FileOpen,
         u"a.owl",
         {"file:a.owl (last)"}},
    };
    for (const CommandLineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CWinApp app(u"CommandLineTest");
        // The first argument is the program's own path. It must be there, and it must not show up
        // among the recorded calls.
        std::vector<std::string> arguments{"/usr/bin/ontoforge"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        app.QoSetArguments(arguments);
        // A new recorder and a new application for each row keep one row's command or flags out of
        // the next.
        RecordingCommandLine info;
        app.ParseCommandLine(info);
        EXPECT_EQ(c.command, info.m_nShellCommand);
        EXPECT_EQ(Utf8(c.fileName), Utf8(info.m_strFileName));
        EXPECT_EQ(Utf8(c.printer), Utf8(info.m_strPrinterName));
        EXPECT_EQ(c.calls, info.calls);
        EXPECT_EQ(c.splash, info.m_bShowSplash);
    }
}

// A registry of its own for each test: the profile and the recent-file list go there.
class WinAppProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be set before the hives are forgotten, so that the next registry
        // access loads from it and not from wherever the previous hives came from.
        setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
        QoRegistryForgetHives();
    }
    void TearDown() override
    {
        // Drops this test's values from memory, so that a later test can't read them. The folder
        // still exists here, as members are destroyed after TearDown.
        QoRegistryForgetHives();
        unsetenv("MORVANE_REGISTRY_DIR");
    }
    // As at the next start: the store is read again from its file.
    static void Restart() { QoRegistryForgetHives(); }

    TempFolder folder;
};

TEST_F(WinAppProfileTest, ValuesComeBackAfterARestart)
{
    {
        // The inner scope ends this application before the restart, so the second one shares no
        // object with it.
        CWinApp app(u"ProfileTest");
        app.SetRegistryKey(u"Morvane Tests");
        EXPECT_EQ(7u, app.GetProfileInt(u"Window", u"Missing", 7));
        EXPECT_EQ(u"fallback", app.GetProfileString(u"Window", u"Missing", u"fallback"));
        EXPECT_EQ(u"", app.GetProfileString(u"Window", u"Missing"));

        EXPECT_TRUE(app.WriteProfileInt(u"Window", u"Left", 120));
        // A negative number passes through the unsigned return type of GetProfileInt; the cast to
        // int further down brings -8 back.
        EXPECT_TRUE(app.WriteProfileInt(u"Window", u"Top", -8));
        EXPECT_TRUE(app.WriteProfileString(u"Files", u"Last", u"/tmp/\u00FC\u20AC\U0001D11E.owl"));
        EXPECT_TRUE(app.WriteProfileString(u"Files", u"Empty", u""));
        EXPECT_TRUE(app.WriteProfileString(u"Files", u"Gone", u"soon"));
        // A null text removes the entry, so the later read gives the fallback, whereas the empty
        // text written above stays a value.
        EXPECT_TRUE(app.WriteProfileString(u"Files", u"Gone", nullptr));
    }
    Restart();
    CWinApp app(u"ProfileTest");
    app.SetRegistryKey(u"Morvane Tests");
    EXPECT_EQ(120u, app.GetProfileInt(u"Window", u"Left", 0));
    EXPECT_EQ(-8, int(app.GetProfileInt(u"Window", u"Top", 0)));
    EXPECT_EQ(Utf8(u"/tmp/\u00FC\u20AC\U0001D11E.owl"), Utf8(app.GetProfileString(u"Files", u"Last")));
    EXPECT_EQ(u"", app.GetProfileString(u"Files", u"Empty", u"fallback")) << "an empty text is a value";
    EXPECT_EQ(u"fallback", app.GetProfileString(u"Files", u"Gone", u"fallback"));
    // A value of the other kind is not taken for this one.
    EXPECT_EQ(u"fallback", app.GetProfileString(u"Window", u"Left", u"fallback"));
    // The same holds the other way round: a text read as a number gives the default, 3.
    EXPECT_EQ(3u, app.GetProfileInt(u"Files", u"Last", 3));

    // The key and the application's name keep one program's profile from another's.
    CWinApp other(u"OtherProgram");
    other.SetRegistryKey(u"Morvane Tests");
    EXPECT_EQ(0u, other.GetProfileInt(u"Window", u"Left", 0));
}

TEST_F(WinAppProfileTest, RecentFilesMostRecentFirstWithoutDuplicatesAndKeptOnExit)
{
    {
        CWinApp app(u"RecentTest");
        app.SetRegistryKey(u"Morvane Tests");
        // The argument is the greatest number of entries the list holds.
        app.LoadStdProfileSettings(3);
        EXPECT_TRUE(app.QoGetRecentFiles().empty());
        // Four files go into a list of three, so the oldest, /a.owl, drops off the end.
        for (const char16_t* path : {u"/a.owl", u"/b.owl", u"/c.owl", u"/d.owl"})
            app.AddToRecentFileList(path);
        EXPECT_EQ((std::vector<std::u16string>{u"/d.owl", u"/c.owl", u"/b.owl"}), app.QoGetRecentFiles());
        // A file already in the list moves to the front instead of being added twice: d, c, b
        // becomes b, d, c.
        app.AddToRecentFileList(u"/b.owl");
        EXPECT_EQ((std::vector<std::u16string>{u"/b.owl", u"/d.owl", u"/c.owl"}), app.QoGetRecentFiles());
        // Adding the front entry again, an empty path or a null path leaves the list as it is.
        app.AddToRecentFileList(u"/b.owl");
        app.AddToRecentFileList(u"");
        app.AddToRecentFileList(nullptr);
        EXPECT_EQ((std::vector<std::u16string>{u"/b.owl", u"/d.owl", u"/c.owl"}), app.QoGetRecentFiles());
        // The list is written to the profile here; the restart below depends on this call.
        EXPECT_EQ(0, app.ExitInstance());
    }
    Restart();
    CWinApp app(u"RecentTest");
    app.SetRegistryKey(u"Morvane Tests");
    // The newest file is stored as File1, read here before the list itself is loaded.
    EXPECT_EQ(u"/b.owl", app.GetProfileString(u"Recent File List", u"File1"));
    app.LoadStdProfileSettings(3);
    EXPECT_EQ((std::vector<std::u16string>{u"/b.owl", u"/d.owl", u"/c.owl"}), app.QoGetRecentFiles());

    // A shorter list read from the profile keeps its first entries.
    CWinApp shorter(u"RecentTest");
    // The same key and application name lead to the same profile, so this application sees the
    // three saved entries and takes two.
    shorter.SetRegistryKey(u"Morvane Tests");
    shorter.LoadStdProfileSettings(2);
    EXPECT_EQ((std::vector<std::u16string>{u"/b.owl", u"/d.owl"}), shorter.QoGetRecentFiles());
}

TEST_F(WinAppProfileTest, NoRecentListWithoutLoadingIt)
{
    CWinApp app(u"RecentTest");
    app.SetRegistryKey(u"Morvane Tests");
    // Without LoadStdProfileSettings there is no list to add to: the path is dropped, and
    // ExitInstance writes no File1 entry.
    app.AddToRecentFileList(u"/a.owl");
    EXPECT_TRUE(app.QoGetRecentFiles().empty());
    app.ExitInstance();
    Restart();
    EXPECT_EQ(u"none", app.GetProfileString(u"Recent File List", u"File1", u"none"));
}
} // namespace
