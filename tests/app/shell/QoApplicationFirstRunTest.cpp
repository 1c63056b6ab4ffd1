/*
 * Runs the application's first-run list against a scratch registry and folder, then checks the
 * files, values and marker it leaves. Tests write the list's entries under the machine hive
 * through the fixture's helpers and commit that hive before anything reads it. They then either
 * run the whole list through RunFirstRunActions or take one entry at a time through
 * MakeFirstRunAction. A run is due while the machine's InstallationStamp is ahead of the user's
 * FirstRunMarker, so the marker tells whether a list was finished.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/QoApplication.h"
#include "app/shell/QoApplicationFirstRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRegistryHives.h"
#include "tests/support/Utf8.h"

namespace first_run_test
{
// Counts the calls of AfterFirstRunActions, which is how the tests tell a start that worked
// through the list from one that found nothing pending.
class FirstRunApplication : public QoApplication
{
public:
    explicit FirstRunApplication(bool silentRun = true) { SetSilent(silentRun); }
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    QoString GetAppName() override { return u"Ontoforge"; }
    void AfterFirstRunActions() override { ++afterRuns; }
    int afterRuns = 0;
};

// A scratch registry and folder with the installation's list built through the helpers.
class FirstRunFixture : public ::testing::Test
{
protected:
    FirstRunFixture() : hives(temp / "registry")
    {
        // The path comes from the application itself, so the helpers write exactly where the code
        // under test reads.
        key = std::u16string(app.GetInstallationKey().View());
        list = key + u"\\RegOnFirstRun";
    }

    // The stamp lives in the machine hive and the marker under the same path in the user hive, so
    // each user has a marker of their own against one shared stamp.
    void Stamp(DWORD value) { hives.Dword(HKEY_LOCAL_MACHINE, key, u"InstallationStamp", value); }
    void Marker(DWORD value) { hives.Dword(HKEY_CURRENT_USER, key, u"FirstRunMarker", value); }
    std::u16string Entry(int index) { return list + u"\\Entry" + U16(std::to_string(index)); }
    // Type 0 copies a file and type 1 a folder tree. The default of -1 leaves OverwriteExisting
    // out altogether, which differs from 0: a missing value replaces the target, 0 keeps it.
    void CopyEntry(int index, DWORD type, const std::string& source, const std::string& target,
                   int overwrite = -1)
    {
        hives.Dword(HKEY_LOCAL_MACHINE, Entry(index), u"Type", type);
        hives.Text(HKEY_LOCAL_MACHINE, Entry(index), u"Source", U16(source));
        hives.Text(HKEY_LOCAL_MACHINE, Entry(index), u"Target", U16(target));
        if (overwrite >= 0)
            hives.Dword(HKEY_LOCAL_MACHINE, Entry(index), u"OverwriteExisting", DWORD(overwrite));
    }
    // Type 2 writes a text and type 3 a number. TargetValue is left to the caller because its
    // registry type differs between the two, and one case needs it missing.
    void ValueEntry(int index, DWORD type, const char16_t* hive, const std::u16string& path,
                    const char16_t* name)
    {
        hives.Dword(HKEY_LOCAL_MACHINE, Entry(index), u"Type", type);
        hives.Text(HKEY_LOCAL_MACHINE, Entry(index), u"Hive", hive);
        hives.Text(HKEY_LOCAL_MACHINE, Entry(index), u"Key", path);
        hives.Text(HKEY_LOCAL_MACHINE, Entry(index), u"ValueName", name);
    }
    // Two results mean failure: 0xDEAD when the key does not open, and 0xFFFFFFFF, which
    // ReadFirstRunNumber gives when the key is there but the value is not.
    DWORD UserNumber(const std::u16string& path, const char16_t* name)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return 0xDEADu;
        const DWORD value = ReadFirstRunNumber(opened, name);
        RegCloseKey(opened);
        return value;
    }
    std::string UserText(const std::u16string& path, const char16_t* name)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return "<no key>";
        const QoString value = ReadFirstRunText(opened, name);
        RegCloseKey(opened);
        return Utf8(value.View());
    }
    // Both failure numbers of UserNumber count as no marker, whether the key or only the value is
    // missing.
    bool HasMarker()
    {
        const DWORD marker = UserNumber(key, u"FirstRunMarker");
        return marker != 0xFFFFFFFFu && marker != 0xDEADu;
    }

    // The order of these members matters: hives lives in a folder inside temp, so temp has to be
    // built first and destroyed last, and key and list are filled from app.
    TempFolder temp;
    TestRegistryHives hives;
    FirstRunApplication app;
    std::u16string key;
    std::u16string list;
};

TEST_F(FirstRunFixture, PendingOnlyWhenTheStampIsAheadOfTheMarker)
{
    struct Case
    {
        const char* what;
        // Wider than a DWORD so that -1 can stand beside the whole unsigned range; 0xFFFFFFF0
        // stays positive here.
        long long stamp; // -1: missing
        long long marker;
        bool pending;
    };
    // The last case tells the two comparisons apart: 0xFFFFFFF0 is far above 5 unsigned, but read
    // as signed it is -16 and nothing would be pending.
    const Case cases[] = {
        {"no stamp", -1, -1, false},
        {"stamp 0", 0, -1, false},
        {"never ran", 1000, -1, true},
        {"marker equal to the stamp", 1000, 1000, false},
        {"marker behind the stamp", 1000, 999, true},
        {"marker ahead of the stamp", 1000, 2000, false},
        {"compared unsigned", 0xFFFFFFF0ll, 5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own registry folder, numbered by its place in the array (the third
        // gets case-2), so no stamp or marker carries over from the case before.
        TestRegistryHives own(temp / ("case-" + std::to_string(&c - cases)));
        own.Key(HKEY_LOCAL_MACHINE, u"Software\\Morvane");
        if (c.stamp >= 0)
            own.Dword(HKEY_LOCAL_MACHINE, key, u"InstallationStamp", DWORD(c.stamp));
        if (c.marker >= 0)
            own.Dword(HKEY_CURRENT_USER, key, u"FirstRunMarker", DWORD(c.marker));
        own.CommitMachine();
        EXPECT_EQ(c.pending, app.NeedsFirstRun());
        // Nothing pending: nothing runs, the marker is not touched.
        if (!c.pending)
        {
            EXPECT_TRUE(app.RunFirstRunActions());
            EXPECT_EQ(0, app.afterRuns);
            // Without a marker the number expected is 0xFFFFFFFF and not 0xDEAD, so the user's key
            // has to open even though it holds no marker.
            EXPECT_EQ(c.marker >= 0 ? DWORD(c.marker) : 0xFFFFFFFFu, UserNumber(key, u"FirstRunMarker"));
        }
    }
}

TEST_F(FirstRunFixture, TheFourActionsRunOnceAcrossGapsAndUnknownTypes)
{
    // A source path of 300 characters, with the case of its names kept.
    std::string deep = temp / "Source";
    // Each step adds 41 characters, a slash and 40 letters, and the loop stops with the folder
    // path below 290. Starting from 60 it ends at 265, and the file name below fills the rest with
    // 34 letters. The name always gets at least 10 characters, and the whole path is longer than
    // the 260 of MAX_PATH.
    while (deep.size() + 41 < 290)
        deep += "/" + std::string(40, 'D');
    std::filesystem::create_directories(deep);
    const std::string source = deep + "/" + std::string(300 - deep.size() - 1, 'F');
    ASSERT_EQ(300u, source.size());
    TempFolder::Write(source, "file bytes");
    std::filesystem::create_directories(temp / "Tree/Sub");
    TempFolder::Write(temp / "Tree/a.txt", "a");
    TempFolder::Write(temp / "Tree/Sub/b.txt", "b");
    const std::u16string longText(300, u'x');

    Stamp(1000);
    CopyEntry(0, 0, source, temp / "Home/copied.txt");
    // Entry1 is missing; Entry2 copies a folder tree.
    CopyEntry(2, 1, temp / "Tree", temp / "Home/Tree");
    ValueEntry(3, 2, u"HKCU", u"Software\\Morvane\\Test", u"Text");
    hives.Text(HKEY_LOCAL_MACHINE, Entry(3), u"TargetValue", longText);
    // No action exists for type 7, yet the entry is one of the five that carry a type, and it must
    // neither fail the run nor stop it before Entry6.
    hives.Dword(HKEY_LOCAL_MACHINE, Entry(4), u"Type", 7);
    ValueEntry(6, 3, u"HKCU", u"Software\\Morvane\\Test", u"Number");
    hives.Dword(HKEY_LOCAL_MACHINE, Entry(6), u"TargetValue", 4711);
    // An entry without a type is not counted; the loop goes on to find all five.
    hives.Text(HKEY_LOCAL_MACHINE, Entry(5), u"Source", u"/nowhere");
    // A file copy does not create its target's folder, so Entry0 would fail without this.
    std::filesystem::create_directories(temp / "Home");
    hives.CommitMachine();

    const DWORD before = DWORD(std::time(nullptr));
    EXPECT_TRUE(app.RunFirstRunActions());
    EXPECT_EQ(1, app.afterRuns);
    EXPECT_EQ("file bytes", TempFolder::Read(temp / "Home/copied.txt"));
    EXPECT_EQ("a", TempFolder::Read(temp / "Home/Tree/a.txt"));
    EXPECT_EQ("b", TempFolder::Read(temp / "Home/Tree/Sub/b.txt"));
    EXPECT_EQ(Utf8(longText), UserText(u"Software\\Morvane\\Test", u"Text"));
    EXPECT_EQ(4711u, UserNumber(u"Software\\Morvane\\Test", u"Number"));
    // The marker is the time of the run in seconds, not a copy of the stamp, so it is checked
    // against the clock before and after. Any present time is far ahead of 1000, which is why the
    // next start finds nothing pending.
    const DWORD marker = UserNumber(key, u"FirstRunMarker");
    EXPECT_GE(marker, before);
    EXPECT_LE(marker, DWORD(std::time(nullptr)));

    // The next start runs nothing.
    std::filesystem::remove(temp / "Home/copied.txt");
    EXPECT_FALSE(app.NeedsFirstRun());
    EXPECT_TRUE(app.RunFirstRunActions());
    EXPECT_EQ(1, app.afterRuns);
    EXPECT_FALSE(std::filesystem::exists(temp / "Home/copied.txt"));
}

TEST_F(FirstRunFixture, AFailingActionStopsTheRestAndLeavesTheMarker)
{
    Stamp(1000);
    ValueEntry(0, 2, u"HKCU", u"Software\\Morvane\\Test", u"First");
    hives.Text(HKEY_LOCAL_MACHINE, Entry(0), u"TargetValue", u"one");
    // A copy from a source that does not exist fails.
    CopyEntry(1, 0, temp / "missing.txt", temp / "target.txt");
    ValueEntry(2, 3, u"HKCU", u"Software\\Morvane\\Test", u"Third");
    hives.Dword(HKEY_LOCAL_MACHINE, Entry(2), u"TargetValue", 3);
    hives.CommitMachine();

    EXPECT_FALSE(app.RunFirstRunActions());
    EXPECT_EQ("one", UserText(u"Software\\Morvane\\Test", u"First"));
    // The number is 0xFFFFFFFF rather than 0xDEAD because the first entry already created the key;
    // only the third entry's value is absent.
    EXPECT_EQ(0xFFFFFFFFu, UserNumber(u"Software\\Morvane\\Test", u"Third"));
    EXPECT_FALSE(HasMarker());
    // AfterFirstRunActions is called even when an action fails; it is left out only when nothing
    // was pending.
    EXPECT_EQ(1, app.afterRuns);
    // The whole list runs again at the next start.
    EXPECT_TRUE(app.NeedsFirstRun());
    EXPECT_FALSE(app.RunFirstRunActions());
    EXPECT_EQ(2, app.afterRuns);
}

TEST_F(FirstRunFixture, ActionsAndTheirValues)
{
    TempFolder::Write(temp / "new.txt", "new");
    TempFolder::Write(temp / "kept.txt", "old");
    TempFolder::Write(temp / "replaced.txt", "old");
    struct Case
    {
        const char* what;
        // Writes the case's entry at the index given. All entries are written first and committed
        // together, and only then run.
        std::function<void(int)> entry;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"a copy without overwrite onto a file keeps it",
         [&](int i) { CopyEntry(i, 0, temp / "new.txt", temp / "kept.txt", 0); }, true},
        {"a copy without the overwrite value replaces",
         [&](int i) { CopyEntry(i, 0, temp / "new.txt", temp / "replaced.txt"); }, true},
        {"a copy into a folder that is missing fails",
         [&](int i) { CopyEntry(i, 0, temp / "new.txt", temp / "no/such/folder/x.txt"); }, false},
        {"a value written under the machine hive fails",
         [&](int i)
         {
             ValueEntry(i, 2, u"HKLM", u"Software\\Morvane\\Test", u"X");
             hives.Text(HKEY_LOCAL_MACHINE, Entry(i), u"TargetValue", u"v");
         },
         false},
        {"a root name in lower case gives no root",
         [&](int i)
         {
             ValueEntry(i, 2, u"hkcu", u"Software\\Morvane\\Test", u"X");
             hives.Text(HKEY_LOCAL_MACHINE, Entry(i), u"TargetValue", u"v");
         },
         false},
        {"a missing number writes all bits set",
         [&](int i) { ValueEntry(i, 3, u"HKCU", u"Software\\Morvane\\Test", u"Missing"); }, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].entry(int(i));
    hives.CommitMachine();
    // The actions are run singly, without a stamp, because RunFirstRunActions would stop at the
    // first case that is meant to fail.
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        HKEY entry = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExW(HKEY_LOCAL_MACHINE, Entry(int(i)).c_str(), 0, KEY_READ, &entry));
        const DWORD type = ReadFirstRunNumber(entry, u"Type");
        RegCloseKey(entry);
        std::unique_ptr<QoApplication_ActionHostBase> action = MakeFirstRunAction(type);
        ASSERT_NE(nullptr, action);
        // Run gets the path of the entry's key and not an open handle, so the key opened above for
        // its type can be closed beforehand.
        EXPECT_EQ(cases[i].succeeds, action->Run(QoString(Entry(int(i)).c_str())));
    }
    EXPECT_EQ("old", TempFolder::Read(temp / "kept.txt"));
    EXPECT_EQ("new", TempFolder::Read(temp / "replaced.txt"));
    EXPECT_EQ(0xFFFFFFFFu, UserNumber(u"Software\\Morvane\\Test", u"Missing"));
    EXPECT_EQ(nullptr, MakeFirstRunAction(7));
}

TEST_F(FirstRunFixture, TwoProcessesStartingTogetherRunTheListOnce)
{
    Stamp(1000);
    // The action takes long enough for the second process to wait on the lock.
    std::filesystem::create_directories(temp / "Tree");
    for (int i = 0; i < 200; ++i)
        TempFolder::Write(temp / ("Tree/f" + std::to_string(i)), std::string(4096, 'x'));
    CopyEntry(0, 1, temp / "Tree", temp / "Copy");
    hives.CommitMachine();
    // The pipe is a starting gate: each child blocks in read until the parent, having forked both,
    // writes two bytes, one for each.
    int go[2];
    ASSERT_EQ(0, pipe(go));
    pid_t children[2];
    for (pid_t& child : children)
    {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(go[1]);
            char byte;
            (void)!read(go[0], &byte, 1);
            // The fork copied the parent's registry state into the child, so it is dropped before
            // the child's own application reads the stamp and marker.
            QoRegistryForgetHives();
            FirstRunApplication own;
            const bool ok = own.RunFirstRunActions();
            // The counter exists only in this child's memory, so a file named after the process id
            // carries the result to the parent.
            if (own.afterRuns > 0)
                TempFolder::Write(temp / ("ran-" + std::to_string(getpid())), "ran");
            // Ends the child here; otherwise it would go on into the parent's checks and the
            // remaining tests. _exit also skips the exit handlers and buffered output inherited
            // from the parent.
            _exit(ok ? 0 : 1);
        }
    }
    close(go[0]);
    // Both start at once.
    (void)!write(go[1], "gg", 2);
    close(go[1]);
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        // The process that comes second must succeed too: it finds the marker written and has
        // nothing to do.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int ran = 0;
    // rfind with position 0 matches only at the start of the name, so this counts the files whose
    // names begin with ran-.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        ran += entry.path().filename().string().rfind("ran-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, ran);
    EXPECT_TRUE(std::filesystem::exists(temp / "Copy/f199"));
    // The children wrote the marker in their own processes, so the parent drops its state before
    // looking for it.
    QoRegistryForgetHives();
    EXPECT_TRUE(HasMarker());
}

TEST_F(FirstRunFixture, TheProgressDialogShowsWhileTheListRuns)
{
    // The one test here with an application that is not silent. Both entries have types without an
    // action, so the list is walked and the marker written with no file or value touched.
    FirstRunApplication shown(false);
    Stamp(1000);
    hives.Dword(HKEY_LOCAL_MACHINE, Entry(0), u"Type", 7);
    hives.Dword(HKEY_LOCAL_MACHINE, Entry(1), u"Type", 9);
    hives.CommitMachine();
    EXPECT_TRUE(shown.RunFirstRunActions());
    EXPECT_EQ(1, shown.afterRuns);
    EXPECT_TRUE(HasMarker());
}
} // namespace first_run_test
