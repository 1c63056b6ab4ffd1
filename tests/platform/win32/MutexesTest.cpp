/*
 * Runs the named mutex calls against real folders to check where the lock files go when the
 * preferred folder could have been planted by someone else. The fixture points both XDG variables
 * into a temporary folder, a test plants a bad folder or link there, and ExpectAWorkingMutex shows
 * whether the mutex still works. HeldLock makes a wrong choice visible, because a mutex on the
 * planted file would time out. The last test repeats this for /tmp in a child process, which
 * reports by exit code.
 */
#include "platform/win32/Mutexes.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
// The mutex name with each slash written as %2F, which makes the whole name one file directly
// inside the lock folder.
const char kLockName[] = "Software%2FMorvane%2FTest.lock";

// Another user's hold on a lock file: a descriptor of its own with the flock taken.
class HeldLock
{
public:
    explicit HeldLock(const std::string& file) : fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        // A flock belongs to the open file description, so it also shuts out another open of the
        // same file within this process.
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~HeldLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool Held() const { return fd >= 0; }

private:
    int fd;
};

// Two handles of one name exclude each other, and the first can be taken at once.
void ExpectAWorkingMutex()
{
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test");
    HANDLE second = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
    // Both handles are used by one thread, yet the second times out: ownership goes by handle
    // here, not by thread as on Windows.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(second, 0));
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
}

class NamedMutexFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only "run" is made. "config" stays absent, so its existence later tells whether the
        // locks moved there.
        fs::create_directory(home.Path() / "run", ignored);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
    }

    std::string Planted() const { return home / "run/morvane-locks"; }
    std::string ConfigLocks() const { return home / "config/morvane/locks"; }

    TempFolder home;
    std::error_code ignored;
};

TEST_F(NamedMutexFolderTest, APrivateFolderOfThisUserHoldsTheLocks)
{
    ExpectAWorkingMutex();
    struct stat status;
    ASSERT_EQ(0, ::lstat(Planted().c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777);
    EXPECT_TRUE(fs::exists(Planted() + "/" + kLockName));
    EXPECT_FALSE(fs::exists(home / "config"));
}

// A lock folder that someone else could have planted, with the lock file held: the locks move to
// the configuration folder instead of waiting for the planted lock for ever.
TEST_F(NamedMutexFolderTest, AFolderOthersCouldHavePlantedIsNotUsed)
{
    const struct
    {
        const char* what;
        uid_t owner; // 0: this user
        mode_t mode;
        bool link; // the folder is a link to a private folder of this user
    } cases[] = {
        {"another user's folder", kNobody, 0700, false},
        {"a folder open to everyone", 0, 0777, false},
        {"a folder its group may enter", 0, 0750, false},
        {"a link to a private folder", 0, 0700, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts without the folders of the one before; the error code takes the
        // failures, so a missing folder does not throw.
        fs::remove_all(home / "run", ignored);
        fs::remove_all(home / "config", ignored);
        fs::create_directory(home / "run");
        const std::string folder = c.link ? home / "elsewhere" : Planted();
        fs::remove_all(folder, ignored);
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
        // The umask cuts the mode given to mkdir (0777 under 022 becomes 0755), so chmod sets the
        // exact one.
        ASSERT_EQ(0, ::chmod(folder.c_str(), c.mode));
        if (c.link)
            fs::create_directory_symlink(folder, Planted());
        const HeldLock planted(folder + "/" + kLockName);
        ASSERT_TRUE(planted.Held());
        if (c.owner != 0 && ::chown(folder.c_str(), c.owner, c.owner) != 0)
        {
            // Without the right to chown only this case is passed over, but under CI the test
            // fails, so that the case cannot go unrun there unnoticed.
            if (std::getenv("CI"))
                FAIL() << "cannot give the folder to another user";
            continue;
        }
        ExpectAWorkingMutex();
        EXPECT_TRUE(fs::exists(ConfigLocks() + "/" + kLockName));
        struct stat status;
        ASSERT_EQ(0, ::lstat(ConfigLocks().c_str(), &status));
        EXPECT_EQ(0700u, status.st_mode & 0777);
    }
}

TEST_F(NamedMutexFolderTest, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    ASSERT_EQ(0, ::mkdir(Planted().c_str(), 0700));
    const std::string target = home / "target";
    fs::create_symlink(target, Planted() + "/" + kLockName);
    EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test"));
    // The link dangles on purpose: an open with O_CREAT that followed it would create the target.
    EXPECT_FALSE(fs::exists(target));
}

// Without XDG_RUNTIME_DIR the folder is /tmp/morvane-locks-<uid>. The test plants it in a /tmp of
// its own: a child process in a mount namespace of its own, with a fresh file system on /tmp.
TEST(NamedMutexTempFolderTest, APlantedFolderInTheTemporaryFolderIsNotUsed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int code = -1;
    // The child exits with 77 when the setting cannot be built, 2 when planting fails, 3 without a
    // mutex, 4 when it cannot be taken, 5 when the lock file is not in the configuration folder
    // and 0 on success. The mounts are made private first, or the new /tmp could spread to the
    // parent's namespace.
    EXPECT_EXIT(
        {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
                std::_Exit(77);
            unsetenv("XDG_RUNTIME_DIR");
            setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
            const std::string planted = "/tmp/morvane-locks-" + std::to_string(::getuid());
            if (::mkdir(planted.c_str(), 0777) != 0 || ::chmod(planted.c_str(), 0777) != 0)
                std::_Exit(2);
            const HeldLock held(planted + "/" + kLockName);
            if (!held.Held() || ::chown(planted.c_str(), kNobody, kNobody) != 0)
                std::_Exit(77);
            HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Software/Morvane/Test");
            if (mutex == nullptr)
                std::_Exit(3);
            if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0)
                std::_Exit(4);
            std::_Exit(fs::exists(std::string("/tmp/config/morvane/locks/") + kLockName) ? 0 : 5);
        },
        [&](int status)
        {
            // The predicate accepts any status and just records it, so that 77 can become a skip
            // below; a child killed by a signal leaves -1.
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        "");
    if (code == 77)
    {
        if (std::getenv("CI"))
            FAIL() << "no mount namespace for a /tmp of the test's own";
        GTEST_SKIP() << "no mount namespace for a /tmp of the test's own";
    }
    EXPECT_EQ(0, code);
}
} // namespace
