#include "platform/shell/InstanceChannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/PathText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

const std::string Helper = QO_INSTANCE_HELPER;
constexpr char16_t Name[] = u"OntoforgeTest";

std::string CurrentFolder()
{
    return fs::current_path().string();
}

std::string ReadLine(ChildProcess& child)
{
    std::string line;
    return child.ReadLine(line) ? line : "<end of output>";
}

// Runs a later start with these arguments to its end; its output line and exit code.
std::pair<std::string, int> Forward(const std::vector<std::string>& locations)
{
    std::vector<std::string> arguments = {Helper, "forward", "OntoforgeTest"};
    arguments.insert(arguments.end(), locations.begin(), locations.end());
    ChildProcess child(arguments);
    child.CloseInput();
    const std::string line = ReadLine(child);
    const int status = child.Wait();
    return {line, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(home / "run");
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string SocketFile() const { return home / "run/morvane-locks/OntoforgeTest.socket"; }

    TempFolder home;
};

// Two later starts while the owner is still starting: both end with 0 at once, and the owner gets
// their locations only when it is ready, in the order they were sent; relative paths are made
// absolute against the sender's folder; spaces, newlines and non-ASCII letters pass unchanged.
TEST_F(InstanceChannelTest, LocationsWaitForReadinessAndKeepTheirOrder)
{
    ChildProcess owner({Helper, "own", "OntoforgeTest"});
    ASSERT_EQ("listening", ReadLine(owner));

    EXPECT_EQ(std::make_pair(std::string("forwarded"), 0),
              Forward({"/data/one two.rdf", "relative/b.rdf", "/data/line\nbreak.rdf"}));
    EXPECT_EQ(std::make_pair(std::string("forwarded"), 0),
              Forward({"/data/\xC3\xBC\x62\x65r \xE2\x82\xAC.rdf", "http://example.org/onto.owl"}));
    // Acknowledged means queued; nothing is handed over before the owner is ready.
    EXPECT_FALSE(owner.HasOutputWithin(0));

    owner.WriteLine("run");
    const std::vector<std::string> expected = {
        "open /data/one two.rdf",           "open " + CurrentFolder() + "/relative/b.rdf",
        "open /data/line\\nbreak.rdf",      "open /data/\xC3\xBC\x62\x65r \xE2\x82\xAC.rdf",
        "open http://example.org/onto.owl", "ran",
    };
    for (const std::string& line : expected)
        EXPECT_EQ(line, ReadLine(owner));

    // Once ready, a later start's locations are handed over without being asked for.
    EXPECT_EQ(std::make_pair(std::string("forwarded"), 0), Forward({"/data/late.rdf"}));
    EXPECT_EQ("open /data/late.rdf", ReadLine(owner));
    EXPECT_EQ("ran", ReadLine(owner));

    owner.WriteLine("quit");
    EXPECT_EQ(0, owner.Wait());
    EXPECT_FALSE(fs::exists(SocketFile()));
}

// An owner that died leaves its socket file; the lock died with it, so the next start takes over
// instead of sending into the void, and later starts reach the new owner.
TEST_F(InstanceChannelTest, TheNextStartTakesOverFromAnOwnerThatDied)
{
    {
        ChildProcess crashed({Helper, "own", "OntoforgeTest"});
        ASSERT_EQ("listening", ReadLine(crashed));
        crashed.Kill(SIGKILL);
        crashed.Wait();
    }
    ASSERT_TRUE(fs::is_socket(SocketFile()));

    const auto [line, code] = Forward({"/data/a.rdf"});
    EXPECT_EQ("owner", line);
    EXPECT_EQ(3, code);

    QoInstanceServer server;
    ASSERT_EQ(QoInstanceServer::Listening, server.Listen(Name));
    std::vector<std::u16string> received;
    server.SetHandler([&](const std::u16string& location) { received.push_back(location); }, nullptr);
    EXPECT_EQ(std::make_pair(std::string("forwarded"), 0), Forward({"/data/b.rdf"}));
    server.RunQueuedCommands();
    EXPECT_EQ(std::vector<std::u16string>{u"/data/b.rdf"}, received);
}

// An owner that holds the lock and listens only later is still reached: the later start waits for
// it. The request is one "<bytes>:<text>\n" per location, UTF-8, newlines inside a path kept.
TEST_F(InstanceChannelTest, ALateListenerOfTheLockHolderIsReached)
{
    fs::create_directory(home / "run/morvane-locks");
    fs::permissions(home / "run/morvane-locks", fs::perms::owner_all, fs::perm_options::replace);
    const int lockFd =
        ::open((home / "run/morvane-locks/OntoforgeTest.instance").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(0, ::flock(lockFd, LOCK_EX));

    ChildProcess later({Helper, "forward", "OntoforgeTest", "/a b/\xC3\xA9.rdf", "/x\ny.rdf"});
    later.CloseInput();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketFile().c_str());
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listener, 1));
    const int connection = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    std::string request;
    char chunk[256];
    for (ssize_t got; (got = ::read(connection, chunk, sizeof chunk)) > 0;)
        request.append(chunk, static_cast<size_t>(got));
    EXPECT_EQ("11:/a b/\xC3\xA9.rdf\n8:/x\ny.rdf\n", request);
    ASSERT_EQ(3, ::write(connection, "OK\n", 3));
    ::close(connection);
    EXPECT_EQ("forwarded", ReadLine(later));
    EXPECT_EQ(0, later.Wait());
    ::close(listener);
    ::close(lockFd);
}

// A start without locations while an owner runs is a window of its own; it sends nothing.
TEST_F(InstanceChannelTest, AStartWithoutLocationsGoesOnAlone)
{
    QoInstanceServer server;
    ASSERT_EQ(QoInstanceServer::Listening, server.Listen(Name));
    std::vector<std::u16string> received;
    server.SetHandler([&](const std::u16string& location) { received.push_back(location); }, nullptr);
    EXPECT_EQ(std::make_pair(std::string("alone"), 4), Forward({}));
    server.RunQueuedCommands();
    EXPECT_TRUE(received.empty());
}

// A socket file that nobody listens on and no lock: sending fails at once, listening replaces it.
TEST_F(InstanceChannelTest, ASocketFileWithoutOwnerIsReplaced)
{
    fs::create_directory(home / "run/morvane-locks");
    fs::permissions(home / "run/morvane-locks", fs::perms::owner_all, fs::perm_options::replace);
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketFile().c_str());
    ASSERT_EQ(0, ::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ::close(left);

    EXPECT_FALSE(QoSendToInstance(Name, {u"/data/a.rdf"}));
    QoInstanceServer server;
    EXPECT_EQ(QoInstanceServer::Listening, server.Listen(Name));
    QoInstanceServer second;
    EXPECT_EQ(QoInstanceServer::OwnedElsewhere, second.Listen(Name));
    EXPECT_TRUE(QoSendToInstance(Name, {u"/data/a.rdf"}));
}

// A peer of another user is refused: no acknowledgement, nothing queued. The test makes this
// process's own user the foreign one by expecting another.
TEST_F(InstanceChannelTest, APeerOfAnotherUserIsRefused)
{
    QoInstanceServer server;
    ASSERT_EQ(QoInstanceServer::Listening, server.Listen(Name));
    std::vector<std::u16string> received;
    server.SetHandler([&](const std::u16string& location) { received.push_back(location); }, nullptr);

    server.SetExpectedPeerUid(::geteuid() + 1);
    EXPECT_FALSE(QoSendToInstance(Name, {u"/data/foreign.rdf"}));
    server.SetExpectedPeerUid(::geteuid());
    EXPECT_TRUE(QoSendToInstance(Name, {u"/data/own.rdf"}));
    server.RunQueuedCommands();
    EXPECT_EQ(std::vector<std::u16string>{u"/data/own.rdf"}, received);
}

// Requests that break the form are dropped whole, without acknowledgement.
TEST_F(InstanceChannelTest, AMalformedRequestQueuesNothing)
{
    QoInstanceServer server;
    ASSERT_EQ(QoInstanceServer::Listening, server.Listen(Name));
    std::vector<std::u16string> received;
    server.SetHandler([&](const std::u16string& location) { received.push_back(location); }, nullptr);

    const struct
    {
        const char* what;
        std::string request;
    } cases[] = {
        {"a count longer than the text", "5:/a.rdf\n9:/b.rdf\n"},
        {"no separator", "6/a.rdf\n"},
        {"no line end after the text", "6:/a.rdfX"},
        {"an empty location", "0:\n"},
        {"no count", ":/a.rdf\n"},
        {"a count of absurd size", "999999999:/a\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketFile().c_str());
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
        ASSERT_EQ(static_cast<ssize_t>(c.request.size()), ::write(fd, c.request.data(), c.request.size()));
        ::shutdown(fd, SHUT_WR);
        char reply[8];
        EXPECT_EQ(0, ::read(fd, reply, sizeof reply));
        ::close(fd);
    }
    server.RunQueuedCommands();
    EXPECT_TRUE(received.empty());
}

// Without XDG_RUNTIME_DIR the channel lives in the private folder of the lock files in /tmp.
TEST_F(InstanceChannelTest, WithoutARuntimeFolderThePrivateTemporaryFolderServes)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::u16string name = u"OntoforgeTest" + QoUTF8ToUTF16(std::to_string(::getpid()));
    QoInstanceServer server;
    ASSERT_EQ(QoInstanceServer::Listening, server.Listen(name.c_str()));
    const std::string folder = "/tmp/morvane-locks-" + std::to_string(::getuid());
    struct stat status;
    ASSERT_EQ(0, ::lstat((folder + "/" + QoUTF16ToUTF8(name) + ".socket").c_str(), &status));
    ASSERT_EQ(0, ::lstat(folder.c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(0700u, status.st_mode & 0777);
    EXPECT_EQ(::geteuid(), status.st_uid);
    std::vector<std::u16string> received;
    server.SetHandler([&](const std::u16string& location) { received.push_back(location); }, nullptr);
    EXPECT_TRUE(QoSendToInstance(name.c_str(), {u"/data/a.rdf"}));
    server.RunQueuedCommands();
    EXPECT_EQ(std::vector<std::u16string>{u"/data/a.rdf"}, received);
}

TEST(InstanceLocationTest, RelativePathsAreJoinedToTheCurrentFolder)
{
    const std::u16string folder = QoUTF8ToUTF16(CurrentFolder());
    const struct
    {
        std::u16string given, expected;
    } cases[] = {
        {u"/abs/a.rdf", u"/abs/a.rdf"},
        {u"a.rdf", folder + u"/a.rdf"},
        {u"../up/a b.rdf", folder + u"/../up/a b.rdf"},
        {u"http://example.org/x.owl", u"http://example.org/x.owl"},
        {u"file:///abs/a.rdf", u"file:///abs/a.rdf"},
        {u"name:with-colon.rdf", folder + u"/name:with-colon.rdf"},
        {u"1http://x", folder + u"/1http://x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, QoAbsoluteLocation(c.given)) << QoUTF16ToUTF8(c.given);
}
} // namespace

namespace
{
// A starter that waits for a program it started sees it own its channel once it listens, and
// never before; a process that owns none, this one among them, is told apart.
TEST_F(InstanceChannelTest, AStarterSeesWhichProcessOwnsAChannel)
{
    EXPECT_FALSE(QoProcessOwnsInstanceChannel(::getpid()));
    ChildProcess owner({Helper, "own", "OntoforgeTest"});
    ASSERT_EQ("listening", ReadLine(owner));
    EXPECT_TRUE(QoProcessOwnsInstanceChannel(owner.Pid()));
    EXPECT_FALSE(QoProcessOwnsInstanceChannel(::getpid()));
    // The lock held without its socket is not yet a channel.
    fs::rename(SocketFile(), SocketFile() + ".aside");
    EXPECT_FALSE(QoProcessOwnsInstanceChannel(owner.Pid()));
    fs::rename(SocketFile() + ".aside", SocketFile());
    owner.CloseInput();
    owner.Wait();
    EXPECT_FALSE(QoProcessOwnsInstanceChannel(owner.Pid()));
}
} // namespace
