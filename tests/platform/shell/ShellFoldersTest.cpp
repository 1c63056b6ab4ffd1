// Special folders from the XDG folders: the user folders as xdg-user-dir reads them, the base
// folders with their defaults, and no answer for folders Linux does not have.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/shell/ShellFolders.h"
#include "platform/win32/PathText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace
{
// Sets environment variables for one test and puts the old values back.
class Environment
{
public:
    // A saved value without content marks a variable that was unset before the test, so it is
    // unset again here; setting it to an empty string instead would leave it present for later
    // tests.
    ~Environment()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first change of a name records its old value. XDG_CONFIG_HOME, for one, is set
        // in SetUp and again inside some tests; saving each time would make the destructor restore
        // the test's own value.
        if (saved.count(name) == 0)
        {
            const char* old = std::getenv(name.c_str());
            // The text is copied before the variable changes, because setenv and unsetenv may
            // invalidate the pointer that getenv returned.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// Asks for a folder by its number and turns a FALSE result into nullopt, so that path is read only
// after a success.
std::optional<std::string> Folder(int csidl)
{
    WCHAR path[MAX_PATH];
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return std::nullopt;
    return QoPathToUTF8(path);
}

// What xdg-user-dir answers for a name in the given home; empty when it is not installed.
std::string XdgUserDir(const std::string& name, const std::string& home, const std::string& config)
{
    // The tool gets the same home and configuration folder that the test set for its own process,
    // so both sides read the same user-dirs.dirs.
    ChildProcess child({"/usr/bin/xdg-user-dir", name}, {"HOME=" + home, "XDG_CONFIG_HOME=" + config});
    std::string line;
    child.ReadLine(line);
    child.Wait();
    // Trailing slashes are cut before the comparison, so "/a//" becomes "/a"; the size check keeps
    // a lone "/" whole.
    while (line.size() > 1 && line.back() == '/')
        line.pop_back();
    return line;
}

class ShellFoldersTest : public ::testing::Test
{
protected:
    // Variables from the session that runs the tests would change the results, so each one used
    // here is either pointed into the temporary home or unset.
    void SetUp() override
    {
        environment.Set("HOME", home.Path().string());
        environment.Set("XDG_CONFIG_HOME", home / ".config");
        environment.Set("XDG_DATA_HOME", std::nullopt);
        environment.Set("XDG_CONFIG_DIRS", std::nullopt);
        std::filesystem::create_directories(home / ".config");
    }
    // FAIL, GTEST_SKIP and ASSERT_FALSE return from this method only, so the checks that a test
    // makes after calling it still run.
    void CompareUserFolders()
    {
        if (!std::filesystem::exists("/usr/bin/xdg-user-dir"))
        {
            // A missing tool is an error where CI is set, so that the comparison can't silently
            // drop out there; elsewhere it only skips.
            if (std::getenv("CI"))
                FAIL() << "xdg-user-dir (package xdg-user-dirs) is missing";
            GTEST_SKIP() << "xdg-user-dir (package xdg-user-dirs) is not installed";
        }
        const std::pair<const char*, int> names[] = {{"DESKTOP", CSIDL_DESKTOPDIRECTORY},
                                                     {"DOCUMENTS", CSIDL_PERSONAL},
                                                     {"TEMPLATES", CSIDL_TEMPLATES},
                                                     {"PICTURES", CSIDL_MYPICTURES}};
        for (const auto& [name, csidl] : names)
        {
            const std::string expected = XdgUserDir(name, home.Path().string(), home / ".config");
            ASSERT_FALSE(expected.empty()) << name;
            EXPECT_EQ(expected, Folder(csidl).value_or("(none)")) << name;
        }
    }

    TempFolder home;
    // Declared after home and therefore destroyed first: the variables have their old values again
    // before the temporary folder object goes.
    Environment environment;
};

TEST_F(ShellFoldersTest, UserFoldersAreThoseOfXdgUserDir)
{
    // Covers a comment line, escaped quotes, leading blanks, a bare $HOME and a variable given
    // twice, where the last line wins.
    TempFolder::Write(home / ".config/user-dirs.dirs",
                      "# written by xdg-user-dirs-update\n"
                      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                      "XDG_DOCUMENTS_DIR=\"/srv/shared docs/\\\"quoted\\\" name\"\n"
                      "  XDG_TEMPLATES_DIR=\"$HOME\"\n"
                      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                      "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    CompareUserFolders();
    EXPECT_EQ(home / "Fotos", Folder(CSIDL_MYPICTURES).value_or(""));
}

TEST_F(ShellFoldersTest, WithoutUserDirsTheDesktopIsBelowHomeAndTheOthersAreHome)
{
    CompareUserFolders();
    EXPECT_EQ(home / "Desktop", Folder(CSIDL_DESKTOPDIRECTORY).value_or(""));
    EXPECT_EQ(home.Path().string(), Folder(CSIDL_PERSONAL).value_or(""));
}

TEST_F(ShellFoldersTest, LinesOfOtherShapesArePassedOver)
{
    // A relative value, one without quotes and one of another variable: xdg-user-dirs' format
    // allows only "$HOME/..." and "/...".
    TempFolder::Write(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/kept\"\n"
                                                       "XDG_DOCUMENTS_DIR=\"relative/docs\"\n"
                                                       "XDG_DOCUMENTS_DIR=/unquoted\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"\n"
                                                       "#XDG_DOCUMENTS_DIR=\"/commented\"\n"
                                                       "XDG_DOCUMENTS_DIRX=\"/other\"\n"
                                                       "XDG_DOCUMENTS_DIR = \"/blanks\"\n");
    // Since a later valid line replaces an earlier one, accepting any of the six lines after the
    // first would show up here as something other than "/kept".
    EXPECT_EQ("/kept", Folder(CSIDL_PERSONAL).value_or(""));
}

TEST_F(ShellFoldersTest, BaseFoldersFollowTheXdgVariablesAndTheirDefaults)
{
    struct Case
    {
        int csidl;
        std::string withVariables;
        std::string withDefaults;
    };
    const std::string h = home.Path().string();
    const Case cases[] = {
        {CSIDL_APPDATA, "/c", h + "/.config"},
        {CSIDL_STARTUP, "/c/autostart", h + "/.config/autostart"},
        {CSIDL_LOCAL_APPDATA, "/d", h + "/.local/share"},
        {CSIDL_PROGRAMS, "/d/applications", h + "/.local/share/applications"},
        {CSIDL_STARTMENU, "/d/applications", h + "/.local/share/applications"},
        {CSIDL_FONTS, "/d/fonts", h + "/.local/share/fonts"},
        {CSIDL_COMMON_APPDATA, "/etc/one", "/etc/xdg"},
    };
    // The trailing slash must not reach the results: "/c/" gives "/c" and "/c/autostart".
    environment.Set("XDG_CONFIG_HOME", "/c/");
    environment.Set("XDG_DATA_HOME", "/d");
    // The relative entry is passed over and the first absolute one, "/etc/one", is the answer;
    // "/etc/two" is not used.
    environment.Set("XDG_CONFIG_DIRS", "relative/first:/etc/one:/etc/two");
    for (const Case& c : cases)
        EXPECT_EQ(c.withVariables, Folder(c.csidl).value_or("(none)")) << c.csidl;
    // Relative values are not XDG folders: the defaults stand.
    environment.Set("XDG_CONFIG_HOME", "relative");
    environment.Set("XDG_DATA_HOME", "");
    environment.Set("XDG_CONFIG_DIRS", std::nullopt);
    for (const Case& c : cases)
        EXPECT_EQ(c.withDefaults, Folder(c.csidl).value_or("(none)")) << c.csidl;
}

TEST_F(ShellFoldersTest, FoldersWithoutALinuxCounterpartAreNotSupplied)
{
    for (int csidl : {CSIDL_SENDTO, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES,
                      CSIDL_PROGRAM_FILES_COMMON, CSIDL_FAVORITES, CSIDL_ADMINTOOLS, 12345})
        EXPECT_EQ(std::nullopt, Folder(csidl)) << csidl;
}

TEST_F(ShellFoldersTest, AFolderLongerThanTheBufferIsNotSupplied)
{
    // The buffer holds MAX_PATH characters with the terminator.
    environment.Set("XDG_CONFIG_HOME", "/" + std::string(MAX_PATH - 1, 'c'));
    // The slash and MAX_PATH - 1 letters fill the buffer and leave no room for the terminator. One
    // letter fewer just fits, and must come back uncut.
    EXPECT_EQ(std::nullopt, Folder(CSIDL_APPDATA));
    environment.Set("XDG_CONFIG_HOME", "/" + std::string(MAX_PATH - 2, 'c'));
    EXPECT_EQ("/" + std::string(MAX_PATH - 2, 'c'), Folder(CSIDL_APPDATA).value_or(""));
}
} // namespace
