// Settings saved by real processes: killed in the middle of saves, saving side by side, held off by
// another instance's mutex, and keeping a password in a private secret store.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "settings/QoSettingsGroups.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{
const std::string Helper = QO_SETTINGS_HELPER;

// The sandbox sets the registry folder in this process's environment, so the helpers a test starts
// work on the same files as the test itself.
class SettingsProcessTest : public ::testing::Test
{
protected:
    // Names in the registry folder that a sound save never leaves.
    std::vector<std::string> Leftovers() const
    {
        // An empty result is the good one. Tests compare it with an empty vector instead of a
        // flag, so that a failure prints the names found.
        std::vector<std::string> found;
        for (const std::string& name : sandbox.folder.Names())
            if (name.find(".tmp-") != std::string::npos || name.find(".unreadable-") != std::string::npos)
                found.push_back(name);
        return found;
    }

    SettingsSandbox sandbox;
};

// Each round starts a helper that saves rising numbers, kills it after a random delay and loads
// the files in this process. The registry folder is kept between rounds, so each round also starts
// from what the last kill left behind.
TEST_F(SettingsProcessTest, AChildKilledDuringSavesLeavesTheOldOrTheNewSettings)
{
    // Values start above the defaults (repeat count 1, the others 0), which show a state never saved.
    int latest = 10;
    // 0 stands for no URL seen yet; the first helper starts at 11, so real entries are higher.
    int latestURL = 0;
    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A fixed seed repeats the delay of a failing round, between 0 and 40 ms, though not the
        // exact instruction at which the child dies.
        std::mt19937 random(seed);
        const int delay = std::uniform_int_distribution<int>(0, 40000)(random);
        int lastSaved = -1;
        {
            // Starting at latest + 1 makes every save differ from what is on disk: 11 in the first
            // round. The count is far more than fits into the delay, so the kill meets a child
            // that is still saving.
            ChildProcess child({Helper, "cycle", std::to_string(latest + 1), "100000"});
            std::string line;
            ASSERT_TRUE(child.ReadLine(line));
            ASSERT_EQ("ready", line);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            child.Kill(SIGKILL);
            child.Wait();
            // Lines written before the kill are still in the pipe and are read until it ends.
            // substr(6) skips "saved ", so "saved 14" gives 14; the last one wins.
            while (child.ReadLine(line))
                lastSaved = std::stoi(line.substr(6));
        }
        // Without this the groups could come from the settings and hives that the previous round
        // left in memory instead of the files.
        SettingsSandbox::Restart();
        auto& settings = QoSettings::Instance();
        auto* generate = settings.AddGroup(new QoXMLGenerateXMLSettings);
        auto* url = settings.AddGroup(new QoURLParams);
        // One group's save is whole or absent.
        const bool neverSaved = generate->repeatCount == 1 && generate->optimization == 0;
        // 10 is the starting value of latest, so a first round killed before any save passes the
        // check below. Once latest has risen, settings that fell back to the defaults still give
        // 10 and fail it.
        const int value = neverSaved ? 10 : generate->repeatCount;
        if (!neverSaved)
        {
            EXPECT_EQ(value, generate->optimization);
            EXPECT_EQ(value, generate->schemaDTDAssignment);
        }
        // After a last line of "saved 14" the file may hold 14, or 15 if the child died between
        // finishing that save and printing its line.
        if (lastSaved >= 0)
        {
            EXPECT_GE(value, lastSaved);
            EXPECT_LE(value, lastSaved + 1);
        }
        else
        {
            // With no line seen, either nothing new was stored or the first save finished
            // unreported.
            EXPECT_TRUE(value == latest || value == latest + 1) << value;
        }
        // An empty list skips all of these checks. That is a valid state: every i divisible by 7
        // saves no URLs.
        for (size_t k = 0; k < url->urls.size(); ++k)
        {
            const std::string entry = url->urls[k].ToUTF8String();
            const int i = std::stoi(entry.substr(12));
            EXPECT_EQ(url->urls.size(), static_cast<size_t>(i % 7)) << entry;
            EXPECT_EQ(entry, "http://host/" + std::to_string(i) + "/" + std::to_string(k));
            EXPECT_EQ(url->noCache, i % 2 != 0);
            // Saved after the other group, and never older than before.
            EXPECT_LE(i, value) << entry;
            // A kill between the two groups can leave the URLs one save behind, for example 14
            // beside 15, but a later round must not bring back an older list.
            EXPECT_GE(i, latestURL) << entry;
            latestURL = i;
        }
        // Looked for after the groups are loaded, so a temporary file of the killed child that
        // outlives the next load fails the round.
        EXPECT_EQ(std::vector<std::string>{}, Leftovers());
        // The next child counts on from here, which keeps the numbers rising over all rounds.
        latest = std::max(latest, value);
        QoSettings::DestroyInstance();
    }
}

TEST_F(SettingsProcessTest, AnUnreadableFileIsKeptAsideTheDefaultsLoadAndTheNextSaveIsGood)
{
    std::string good;
    {
        // One save with i = 30 gives a well-formed file to damage. Its output is read to the end
        // before the wait.
        ChildProcess saver({Helper, "cycle", "30", "1"});
        std::string line;
        while (saver.ReadLine(line))
        {
        }
        ASSERT_EQ(0, saver.Wait());
        good = TempFolder::Read(sandbox.UserFile());
    }
    // The literal is split after \x7f because the escape would take the E of ELF as another hex
    // digit. The length 9 is given because a zero byte sits inside the text, where a plain C
    // string would end. The last case cuts the file two characters after the first "dword:", in
    // the middle of a value.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"binary", std::string("\x7f"
                               "ELF\x02\x01\x00\xff\xfe",
                               9)},
        {"half-written line", good.substr(0, good.find("dword:") + 8)},
    };
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        // Points the registry variable at its own folder and unsets it when the case ends, so the
        // good file has to be read from the fixture's folder before this loop.
        SettingsSandbox fresh;
        TempFolder::Write(fresh.UserFile(), bytes);
        std::string line;
        {
            // The print command never saves, so a file found aside afterwards was moved there by
            // loading alone.
            ChildProcess reader({Helper, "print"});
            ASSERT_TRUE(reader.ReadLine(line));
            EXPECT_EQ("generate 1 0 0", line) << "the defaults";
            while (reader.ReadLine(line))
            {
            }
            EXPECT_EQ(0, reader.Wait());
        }
        std::string kept;
        // The name's ending is not known here, so the file is searched for by the middle part; its
        // bytes must be exactly those written above.
        for (const std::string& name : fresh.folder.Names())
            if (name.find(".unreadable-") != std::string::npos)
                kept = name;
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(bytes, TempFolder::Read(fresh.folder / kept));
        {
            ChildProcess saver({Helper, "cycle", "31", "1"});
            while (saver.ReadLine(line))
            {
            }
            EXPECT_EQ(0, saver.Wait());
        }
        // The saver ran in another process, so this one has to forget its hives before it can see
        // the 31.
        SettingsSandbox::Restart();
        EXPECT_EQ(31, QoSettings::Instance().AddGroup(new QoXMLGenerateXMLSettings)->repeatCount);
        EXPECT_EQ(bytes, TempFolder::Read(fresh.folder / kept)) << "never overwritten";
    }
}

// Each process loads its group before the other saves. If a save wrote back the whole file as it
// was at loading, the last writer would undo the other's group, and one of the final values 40 and
// 140 would be missing.
TEST_F(SettingsProcessTest, TwoProcessesSavingDifferentGroupsAtOnceBothKeepTheirs)
{
    ChildProcess generate({Helper, "save", "generate", "40"});
    ChildProcess append({Helper, "save", "append", "40"});
    std::string line;
    ASSERT_TRUE(generate.ReadLine(line) && line == "ready");
    ASSERT_TRUE(append.ReadLine(line) && line == "ready");
    // Sent only after both are ready, so that the two runs of 40 saves overlap.
    generate.WriteLine("go");
    append.WriteLine("go");
    ASSERT_TRUE(generate.ReadLine(line) && line == "done");
    ASSERT_TRUE(append.ReadLine(line) && line == "done");
    EXPECT_EQ(0, generate.Wait());
    EXPECT_EQ(0, append.Wait());

    SettingsSandbox::Restart();
    EXPECT_EQ(40, QoSettings::Instance().AddGroup(new QoXMLGenerateXMLSettings)->repeatCount);
    EXPECT_EQ(140, QoSettings::Instance().AddGroup(new QoXMLAutoAppendXMLSettings)->optimization);
    EXPECT_EQ(std::vector<std::string>{}, Leftovers());
}

// The first helper takes the mutex and keeps it; the second has its group loaded and is told to
// save. "ready" arrives although the mutex is taken, so it is the save that waits and not the
// load.
TEST_F(SettingsProcessTest, TheNamedMutexHoldsASecondInstanceUntilTheOwnerDies)
{
    ChildProcess owner({Helper, "hold-mutex"});
    std::string line;
    ASSERT_TRUE(owner.ReadLine(line) && line == "locked");
    ChildProcess second({Helper, "save-when-told"});
    ASSERT_TRUE(second.ReadLine(line) && line == "ready");
    second.WriteLine("go");
    EXPECT_FALSE(second.HasOutputWithin(300)) << "the save waits for the mutex";
    // No file yet: loading created none, and the waiting save has not begun to write.
    EXPECT_FALSE(std::filesystem::exists(sandbox.UserFile()));
    owner.Kill(SIGKILL); // a dead owner's lock frees itself
    owner.Wait();
    ASSERT_TRUE(second.ReadLine(line));
    EXPECT_EQ("saved", line);
    EXPECT_EQ(0, second.Wait());
    SettingsSandbox::Restart();
    EXPECT_FALSE(QoSettings::Instance().AddGroup(new QoUtilSettingFileAlert)->watchForFileChanges);
}

// A private session bus with a private keyring daemon, both stopped by their process ids.
class PrivateKeyring
{
public:
    // Starts the bus in the initializer, reads its address and passes it to the keyring daemon
    // through the environment. If no address comes, the constructor returns early with no keyring
    // and ready still false, so callers have to check IsReady.
    explicit PrivateKeyring(const TempFolder& home)
        : bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"})
    {
        std::string line;
        // --print-address=1 makes the bus write its address to standard output, where it is the
        // first line.
        if (!bus.ReadLine(line) || line.empty())
            return;
        address = line;
        std::filesystem::create_directories(home.Path() / "run");
        std::filesystem::permissions(home.Path() / "run", std::filesystem::perms::owner_all);
        // The home, data and runtime folders all lie in the test's temporary folder, which keeps
        // the daemon away from the user's own keyrings.
        keyring = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock",
                                     "--components=secrets"},
            std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + home.Path().string(),
                                     "XDG_DATA_HOME=" + (home / "data"),
                                     "XDG_RUNTIME_DIR=" + (home / "run")});
        // With --unlock the daemon reads the password from standard input up to its end, so the
        // input has to be closed afterwards.
        keyring->WriteLine("keyring-password");
        keyring->CloseInput();
        // The daemon is usable once it owns its bus name.
        for (int attempt = 0; attempt < 200 && !ready; ++attempt)
        {
            // Asks the bus whether the secrets name has an owner. 200 attempts with pauses of 50
            // ms give the daemon at least 10 seconds before ready is left false.
            ChildProcess ask({"/usr/bin/dbus-send", "--session", "--dest=org.freedesktop.DBus",
                              "--print-reply", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                              "string:org.freedesktop.secrets"},
                             {"DBUS_SESSION_BUS_ADDRESS=" + address});
            while (ask.ReadLine(line))
                ready = ready || line.find("boolean true") != std::string::npos;
            ask.Wait();
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrivateKeyring()
    {
        // The daemon is a client of the bus and is stopped first. It is null when the bus gave no
        // address.
        if (keyring)
        {
            keyring->Kill(SIGTERM);
            keyring->Wait();
        }
        bus.Kill(SIGTERM);
        bus.Wait();
    }
    bool IsReady() const { return ready; }
    std::string Environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address; }

private:
    ChildProcess bus;
    std::unique_ptr<ChildProcess> keyring;
    std::string address;
    bool ready = false;
};

// The password line that a new process prints.
std::string PrintedPassword(const std::vector<std::string>& environment)
{
    ChildProcess reader({Helper, "print"}, environment);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(0, reader.Wait());
    // Print writes four lines and the password is on the last. Any other count returns a text such
    // as "(3 lines)", which fails the caller's comparison and shows why, instead of reading past
    // the end.
    return lines.size() == 4 ? lines[3] : "(" + std::to_string(lines.size()) + " lines)";
}

TEST_F(SettingsProcessTest, ASavedPasswordGoesToTheSecretStoreAndNoFileHoldsIt)
{
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-daemon") || !std::filesystem::exists("/usr/bin/dbus-send"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "gnome-keyring-daemon, dbus-daemon or dbus-send is not installed";
    TempFolder home;
    PrivateKeyring keyring(home);
    ASSERT_TRUE(keyring.IsReady()) << "the private keyring did not come up";
    // glib keeps allocations for the life of the process.
    const std::vector<std::string> environment = {keyring.Environment(), "ASAN_OPTIONS=detect_leaks=0"};
    // The two escaped bytes are an a-umlaut in UTF-8, so the round trip covers a character outside
    // ASCII. The file search below uses only the ASCII beginning, which still matches if the
    // umlaut is stored in another form.
    const std::string password = "s3cret-P\xC3\xA4ss";
    std::string line;
    {
        ChildProcess saver({Helper, "save-password", password}, environment);
        ASSERT_TRUE(saver.ReadLine(line));
        EXPECT_EQ("saved in the desktop store", line);
        EXPECT_EQ(0, saver.Wait());
    }
    // Covers the whole registry folder, including files beside user.reg. The keyring's own storage
    // is in home, a different folder, and is not searched.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.folder.Path()))
    {
        if (entry.is_regular_file())
        {
            EXPECT_EQ(std::string::npos, TempFolder::Read(entry.path().string()).find("s3cret"))
                << entry.path();
        }
    }
    // The user name must be there: it shows that the group did reach the file, so the missing
    // password is not just the result of a save that wrote nothing.
    EXPECT_NE(std::string::npos, TempFolder::Read(sandbox.UserFile()).find("\"UsrName\"=sz:\"someone\""));

    EXPECT_EQ("password " + password + " user someone", PrintedPassword(environment));
}

// Each process loads the password the one before saved, changes it and saves it.
TEST_F(SettingsProcessTest, AChangedCyrillicPasswordIsSavedAndReadByTheNextProcess)
{
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-daemon") || !std::filesystem::exists("/usr/bin/dbus-send"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "gnome-keyring-daemon, dbus-daemon or dbus-send is not installed";
    TempFolder home;
    PrivateKeyring keyring(home);
    ASSERT_TRUE(keyring.IsReady()) << "the private keyring did not come up";
    const std::vector<std::string> environment = {keyring.Environment(), "ASAN_OPTIONS=detect_leaks=0"};
    // Two words of six Cyrillic letters, 12 bytes each, that differ only in the last letter. The
    // second round shows that a save replaces the stored secret, since the first word would
    // otherwise come back.
    for (const std::string password : {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",
                                       "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD0\xB8"})
    {
        SCOPED_TRACE(password);
        std::string line;
        ChildProcess saver({Helper, "save-password", password}, environment);
        ASSERT_TRUE(saver.ReadLine(line));
        EXPECT_EQ("saved in the desktop store", line);
        EXPECT_EQ(0, saver.Wait());
        EXPECT_EQ("password " + password + " user someone", PrintedPassword(environment));
    }
}

// libsecret is opened when the store is first asked: one that cannot be opened is a session without a
// store even with a keyring on the bus, and the secret is kept in memory. In this process the library
// itself is never loaded (glib keeps allocations the leak check would report).
TEST_F(SettingsProcessTest, WithoutTheSecretLibraryAPasswordStaysInMemory)
{
    if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
        !std::filesystem::exists("/usr/bin/dbus-daemon") || !std::filesystem::exists("/usr/bin/dbus-send"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "gnome-keyring-daemon, dbus-daemon or dbus-send is not installed";
    TempFolder home;
    PrivateKeyring keyring(home);
    ASSERT_TRUE(keyring.IsReady()) << "the private keyring did not come up";
    // Undoes the process-wide changes even when an assertion leaves the test early. It is declared
    // after keyring and so destroyed before it: the address is gone from the environment before
    // the bus stops.
    struct Restore
    {
        ~Restore()
        {
            QoSecretStore::SetLibraryName(nullptr);
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            QoSecretStore::Instance().Reset();
        }
    } restore;
    const std::string bus = keyring.Environment();
    // setenv needs the value alone. The cut is at the first '=', because a bus address such as
    // unix:path=/tmp/x has one of its own that must stay.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(bus.find('=') + 1).c_str(), 1);
    QoSecretStore::SetLibraryName("libsecret-missing.so.0");
    QoSecretStore& store = QoSecretStore::Instance();
    // Comes after the name and the address are set, so that the store's next use starts from them
    // and not from what an earlier test left.
    store.Reset();
    const QoString key = u"Software\\Morvane\\Test";
    // Storing succeeds without the library; the check after it tells that the desktop store was
    // not the one used.
    EXPECT_TRUE(store.Store(key, u"Password", u"kept"));
    EXPECT_FALSE(store.UsesDesktopStore());
    QoString found;
    EXPECT_TRUE(store.Lookup(key, u"Password", found));
    EXPECT_EQ(found, QoString(u"kept"));
    store.Remove(key, u"Password");
    EXPECT_FALSE(store.Lookup(key, u"Password", found));
}
} // namespace
