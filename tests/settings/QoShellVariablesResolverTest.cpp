// Shell variables of the special folders, registry root names, folder paths and copies to expanded
// targets.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/shell/ShellFolders.h"
#include "settings/QoShellVariablesResolver.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// Path of the helper program, supplied as a macro from outside this file. The variables test
// starts it as a child because a child can be given its own environment while that of the test
// process stays as it is.
const std::string ResolverHelper = QO_SETTINGS_HELPER;

QoString Q(const std::string& text)
{
    return QoString::FromUTF8(text);
}

// What xdg-user-dir answers in the scratch home.
std::string XdgUserDir(const std::string& name, const std::vector<std::string>& environment)
{
    // The tool gets the same environment as the helper will, so both answer for the same scratch
    // home. Its answer is the first output line; if there is none, the result is whatever ReadLine
    // leaves in the empty line.
    ChildProcess child({"/usr/bin/xdg-user-dir", name}, environment);
    std::string line;
    child.ReadLine(line);
    child.Wait();
    return line;
}

// Expected values come from two places: xdg-user-dir answers for the folders of user-dirs.dirs,
// the rest is built from the XDG variables below. The helper then expands all texts in one run,
// and its output is compared line by line.
TEST(QoShellVariablesResolverTest, VariablesStandForTheXdgFoldersOfTheUser)
{
    if (!std::filesystem::exists("/usr/bin/xdg-user-dir"))
    {
        // With CI set, a missing tool has to fail, because a skip there would quietly drop the
        // whole test. On a developer's machine a skip is enough.
        if (std::getenv("CI"))
            FAIL() << "xdg-user-dir (package xdg-user-dirs) is missing";
        GTEST_SKIP() << "xdg-user-dir (package xdg-user-dirs) is not installed";
    }
    TempFolder home;
    const std::string h = home.Path().string();
    std::filesystem::create_directories(home / "config");
    // One folder has a name outside ASCII, one lies outside the home, and the pictures folder is
    // left out so that the fallback is covered too.
    TempFolder::Write(home / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n"
                                                      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                      "XDG_TEMPLATES_DIR=\"/srv/templates\"\n");
    // XDG_CONFIG_DIRS holds two folders on purpose: %CommonAppDataFolder% has to become the first,
    // /etc/site, and not the whole list.
    const std::vector<std::string> environment = {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                                                  "XDG_DATA_HOME=" + h + "/data",
                                                  "XDG_CONFIG_DIRS=/etc/site:/etc/xdg"};
    struct Case
    {
        std::string text;
        std::string expanded;
    };
    // The checks after the table use the first and fourth rows by index, so new rows belong behind
    // those.
    const Case cases[] = {
        {"%DesktopFolder%", XdgUserDir("DESKTOP", environment)},
        {"%PersonalFolder%", XdgUserDir("DOCUMENTS", environment)},
        {"%TemplateFolder%", XdgUserDir("TEMPLATES", environment)},
        {"%MyPicturesFolder%", XdgUserDir("PICTURES", environment)},
        {"%AppDataFolder%", h + "/config"},
        {"%StartUpFolder%", h + "/config/autostart"},
        {"%LocalAppDataFolder%", h + "/data"},
        {"%ProgramMenuFolder%", h + "/data/applications"},
        {"%StartMenuFolder%", h + "/data/applications"},
        {"%FontsFolder%", h + "/data/fonts"},
        {"%CommonAppDataFolder%", "/etc/site"},
        // Folders Linux does not have keep their names.
        {"%SendToFolder%|%WindowsFolder%|%SystemFolder%|%ProgramFilesFolder%|%CommonFilesFolder%",
         "%SendToFolder%|%WindowsFolder%|%SystemFolder%|%ProgramFilesFolder%|%CommonFilesFolder%"},
        {"%FavoritesFolder%|%AdminToolsFolder%|%MorvaneCommonFolder%",
         "%FavoritesFolder%|%AdminToolsFolder%|%MorvaneCommonFolder%"},
        // Names are case-sensitive; every occurrence is replaced; what follows a name stays.
        {"%APPDATAFOLDER%|%appdatafolder%", "%APPDATAFOLDER%|%appdatafolder%"},
        {"%AppDataFolder%\\Morvane\\a.xml", h + "/config\\Morvane\\a.xml"},
        {"%FontsFolder%;%FontsFolder%", h + "/data/fonts;" + h + "/data/fonts"},
        {"%AppDataFolder", "%AppDataFolder"},
    };
    // Fixed values for two of the tool's answers. Without them, the tool and the resolver could
    // agree on a wrong folder and the test would still pass. The pictures folder is not
    // configured, so its answer is the home itself.
    EXPECT_EQ(h + "/Arbeitsfläche", cases[0].expanded);
    EXPECT_EQ(h, cases[3].expanded);
    std::vector<std::string> arguments = {ResolverHelper, "expand"};
    for (const Case& c : cases)
        arguments.push_back(c.text);
    // Each text is one argument, and the helper has to print one line for each in the same order.
    ChildProcess child(arguments, environment);
    for (const Case& c : cases)
    {
        std::string line;
        // An assertion and not an expectation: once a line is missing, the remaining rows have
        // nothing to be compared with.
        ASSERT_TRUE(child.ReadLine(line)) << c.text;
        EXPECT_EQ(c.expanded, line) << c.text;
    }
    EXPECT_EQ(0, child.Wait());
}

// Variables are replaced in the order of their names, one after the other. AppDataFolder sorts
// before MorvaneCommonFolder and PersonalFolder after it, which decides whether a name inside the
// common folder's value is still replaced.
TEST(QoShellVariablesResolverTest, TheMakersCommonFolderIsSetAndExpandedInNameOrder)
{
    auto& resolver = QoShellVariablesResolver::Instance();
    // Both values are taken from the resolver itself, since the test runs in the real environment
    // and cannot know the folders beforehand.
    const QoString personal = resolver.Expand(u"%PersonalFolder%");
    const QoString appData = resolver.Expand(u"%AppDataFolder%");
    // If this name were not expanded at all, the check of the nested value further down would
    // compare two unexpanded texts and prove nothing.
    ASSERT_NE(QoString(u"%PersonalFolder%"), personal);
    resolver.SetMakerCommonFolder(u"/opt/morvane/Common2012");
    EXPECT_EQ(QoString(u"/opt/morvane/Common2012/x.xml"), resolver.Expand(u"%MorvaneCommonFolder%/x.xml"));
    // A value holding a name that sorts later has it replaced too; one that sorts earlier stays.
    resolver.SetMakerCommonFolder(u"%PersonalFolder%/common");
    // MorvaneCommonFolder first becomes "%PersonalFolder%/common"; the turn of PersonalFolder
    // comes later, so that name is replaced as well.
    EXPECT_EQ(Utf8(personal) + "/common", Utf8(resolver.Expand(u"%MorvaneCommonFolder%")));
    resolver.SetMakerCommonFolder(u"%AppDataFolder%/common");
    // The turn of AppDataFolder is already over when its name appears in the text, so it stays as
    // written.
    EXPECT_EQ("%AppDataFolder%/common", Utf8(resolver.Expand(u"%MorvaneCommonFolder%")));
    EXPECT_EQ(appData, resolver.Expand(u"%AppDataFolder%"));
}

// The whole text has to match one of the five names, case included. A trailing space, the long
// form of a name or HKU instead of HKUS gives nullptr, so callers have to check the result.
TEST(QoShellVariablesResolverTest, RegistryRootsAreNamedExactly)
{
    struct Case
    {
        const char16_t* name;
        HKEY root;
    };
    const Case cases[] = {
        {u"HKCU", HKEY_CURRENT_USER},
        {u"HKLM", HKEY_LOCAL_MACHINE},
        {u"HKCR", HKEY_CLASSES_ROOT},
        {u"HKCC", HKEY_CURRENT_CONFIG},
        {u"HKUS", HKEY_USERS},
        {u"hkcu", nullptr},
        {u"HKCU ", nullptr},
        {u"HKEY_CURRENT_USER", nullptr},
        {u"HKU", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.root, QoShellVariablesResolver::GetRegistryRoot(c.name)) << Utf8(c.name);
}

TEST(QoShellVariablesResolverTest, CreateFolderPathMakesEveryMissingParent)
{
    TempFolder root;
    TempFolder::Write(root / "file", "x");
    struct Case
    {
        std::string path;
        bool created;
    };
    // The rows run in order on one folder: the second repeats the first to show that an existing
    // folder counts as success, and a trailing slash is accepted. A regular file is a failure,
    // both as the target itself and as a parent.
    const Case cases[] = {
        {root / "a/b/c", true},  {root / "a/b/c", true}, // there already
        {root / "a/b/d/", true}, {root / "file", false}, {root / "file/sub/deeper", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.created, QoShellVariablesResolver::CreateFolderPath(Q(c.path))) << c.path;
        // The return value has to agree with the disk: true means that a folder is there now,
        // false that there is none.
        EXPECT_EQ(c.created, std::filesystem::is_directory(c.path)) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "file/sub"));
    EXPECT_FALSE(QoShellVariablesResolver::CreateFolderPath(u""));
}

// The search for an existing parent has to end even when it runs out of parents; a loop without
// that end would hang here.
TEST(QoShellVariablesResolverTest, CreateFolderPathWithoutAnyExistingAncestorFailsAndEnds)
{
    // A relative path in a current folder that was removed: no ancestor of it exists.
    TempFolder root;
    const std::string gone = root / "gone";
    std::filesystem::create_directory(gone);
    // Read before the folder is removed, because the current folder cannot be asked for
    // afterwards.
    const std::filesystem::path old = std::filesystem::current_path();
    ASSERT_EQ(0, ::chdir(gone.c_str()));
    std::filesystem::remove(gone);
    // The results are only stored here and checked after the old current folder is back, so that
    // the process does not stay in a removed folder.
    const bool created = QoShellVariablesResolver::CreateFolderPath(u"first/second/third");
    const bool createdBackslashed = QoShellVariablesResolver::CreateFolderPath(u"Q:\\first\\second");
    std::filesystem::current_path(old);
    EXPECT_FALSE(created);
    EXPECT_FALSE(createdBackslashed);
}

// Each test gets a fresh source tree and an empty target. The resolver is one shared object that
// outlives them, so SetUp points its common folder at the new target every time; otherwise copies
// would go to the folder of an earlier test.
class QoShellVariablesResolverCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree has files on three levels and one dot file, so the tests can tell the folder's
        // own files from those below and see that hidden files are copied.
        std::filesystem::create_directories(source / "sub/deeper");
        TempFolder::Write(source / "a.txt", "a");
        TempFolder::Write(source / ".hidden", "h");
        TempFolder::Write(source / "sub/b.txt", "b");
        TempFolder::Write(source / "sub/deeper/c.txt", "c");
        // Copies go to a target named through the common-folder variable.
        QoShellVariablesResolver::Instance().SetMakerCommonFolder(Q(target.Path().string()));
    }
    bool CopyFolder(const std::string& to, bool recurse, bool overwrite)
    {
        return QoShellVariablesResolver::Instance().CopyFolder(
            Q(source.Path().string()), Q("%MorvaneCommonFolder%/" + to), recurse, overwrite);
    }
    // Every file below a folder with its content, as "path=content".
    static std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), folder).string() + "=" +
                                TempFolder::Read(entry.path().string()));
        // The directory iterator gives no fixed order, so the list is sorted to be comparable. The
        // dot file comes first because '.' sorts before letters.
        std::sort(files.begin(), files.end());
        return files;
    }

    TempFolder source;
    TempFolder target;
};

TEST_F(QoShellVariablesResolverCopyTest, CopyFileKeepsAnExistingTargetUnlessOverwriting)
{
    auto& resolver = QoShellVariablesResolver::Instance();
    const QoString from = Q(source / "a.txt");
    TempFolder::Write(target / "kept.txt", "old");
    // Keeping the existing file counts as success: true does not mean that anything was written.
    EXPECT_TRUE(resolver.CopyFile(from, u"%MorvaneCommonFolder%/kept.txt", false));
    EXPECT_EQ("old", TempFolder::Read(target / "kept.txt"));
    EXPECT_TRUE(resolver.CopyFile(from, u"%MorvaneCommonFolder%/kept.txt", true));
    EXPECT_EQ("a", TempFolder::Read(target / "kept.txt"));
    EXPECT_TRUE(resolver.CopyFile(from, u"%MorvaneCommonFolder%/new.txt", false));
    // This file also serves the next check: it exists under the expanded name, so a copy from the
    // unexpanded one can fail only because the source is taken literally.
    EXPECT_EQ("a", TempFolder::Read(target / "new.txt"));
    // The source is not expanded; a missing source or target folder fails.
    EXPECT_FALSE(
        resolver.CopyFile(u"%MorvaneCommonFolder%/new.txt", u"%MorvaneCommonFolder%/other.txt", true));
    // A single copy does not make missing folders, while CopyFolder does.
    EXPECT_FALSE(resolver.CopyFile(from, u"%MorvaneCommonFolder%/missing/x.txt", true));
    // A read-only target is not replaced by a single copy.
    std::filesystem::permissions(target / "kept.txt", std::filesystem::perms::owner_read);
    // The source holds "b" here, so the "a" read afterwards shows that the target was not touched.
    EXPECT_FALSE(resolver.CopyFile(Q(source / "sub/b.txt"), u"%MorvaneCommonFolder%/kept.txt", true));
    EXPECT_EQ("a", TempFolder::Read(target / "kept.txt"));
}

TEST_F(QoShellVariablesResolverCopyTest, WithoutRecurseOnlyTheFoldersOwnFilesAreCopied)
{
    EXPECT_TRUE(CopyFolder("flat", false, false));
    EXPECT_EQ((std::vector<std::string>{".hidden=h", "a.txt=a"}), Files(target / "flat"));
    EXPECT_FALSE(std::filesystem::exists(target / "flat/sub"));
}

// Neither "new" nor "tree" exists beforehand, so the copy has to make the target's parents as
// well.
TEST_F(QoShellVariablesResolverCopyTest, WithRecurseTheWholeTreeIsCopiedIntoNewFolders)
{
    EXPECT_TRUE(CopyFolder("new/tree", true, false));
    EXPECT_EQ((std::vector<std::string>{".hidden=h", "a.txt=a", "sub/b.txt=b", "sub/deeper/c.txt=c"}),
              Files(target / "new/tree"));
}

TEST_F(QoShellVariablesResolverCopyTest, ExistingFilesAreKeptOrReplacedEvenWhenReadOnly)
{
    // The target has only part of the tree: without overwrite, the two old files stay while
    // .hidden and sub/deeper/c.txt are still added, and the result is true.
    std::filesystem::create_directories(target / "t/sub");
    TempFolder::Write(target / "t/a.txt", "old a");
    TempFolder::Write(target / "t/sub/b.txt", "old b");
    std::filesystem::permissions(target / "t/sub/b.txt", std::filesystem::perms::owner_read);
    EXPECT_TRUE(CopyFolder("t", true, false));
    EXPECT_EQ((std::vector<std::string>{".hidden=h", "a.txt=old a", "sub/b.txt=old b", "sub/deeper/c.txt=c"}),
              Files(target / "t"));
    // With overwrite the read-only file loses its attribute and is replaced.
    EXPECT_TRUE(CopyFolder("t", true, true));
    // Here CopyFolder differs from CopyFile, which refuses a read-only target even when
    // overwriting.
    EXPECT_EQ((std::vector<std::string>{".hidden=h", "a.txt=a", "sub/b.txt=b", "sub/deeper/c.txt=c"}),
              Files(target / "t"));
}

TEST_F(QoShellVariablesResolverCopyTest, APartialCopyIsReportedAndTheRestIsStillCopied)
{
    // A named pipe in a sub-folder cannot be copied as a file.
    ASSERT_EQ(0, ::mkfifo((source / "sub/pipe").c_str(), 0644));
    EXPECT_FALSE(CopyFolder("partial", true, true));
    // The list holds regular files only. All four are there although the call returned false, so
    // the failure did not end the copy.
    EXPECT_EQ((std::vector<std::string>{".hidden=h", "a.txt=a", "sub/b.txt=b", "sub/deeper/c.txt=c"}),
              Files(target / "partial"));
    // Without recurse the pipe's folder is not part of the copy.
    EXPECT_TRUE(CopyFolder("top", false, true));
}

TEST_F(QoShellVariablesResolverCopyTest, AMissingSourceOrATargetThatCannotBeMadeFails)
{
    auto& resolver = QoShellVariablesResolver::Instance();
    EXPECT_FALSE(resolver.CopyFolder(Q(source / "missing"), u"%MorvaneCommonFolder%/m", true, true));
    TempFolder::Write(target / "file", "x");
    // The parent of the target is a regular file, so the target folder cannot be made.
    EXPECT_FALSE(CopyFolder("file/below", true, true));
    // An empty folder copies as an empty folder.
    std::filesystem::create_directory(source / "empty");
    EXPECT_TRUE(resolver.CopyFolder(Q(source / "empty"), u"%MorvaneCommonFolder%/e", true, true));
    EXPECT_TRUE(std::filesystem::is_directory(target / "e"));
}
} // namespace
