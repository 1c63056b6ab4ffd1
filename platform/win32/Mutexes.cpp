/*
 * Excludes processes from each other with flock on files in a folder private to the user.
 * CreateMutexW opens that folder, opens the lock file relative to it and wraps the descriptor in
 * an object that counts nested acquisitions. ReleaseMutex finds the object behind the handle again
 * and undoes one acquisition.
 */
#include "platform/win32/Mutexes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
// Each object has its own open file, and flock locks belong to the open file, so two handles of
// one name exclude each other even within one process.
class QoNamedMutex : public QoAcquirableObject
{
public:
    explicit QoNamedMutex(int descriptor) : descriptor(descriptor) {}
    // Closing the last descriptor of the open file also drops a lock that is still held.
    ~QoNamedMutex() override { ::close(descriptor); }

    DWORD Acquire(DWORD milliseconds) override
    {
        // Ownership goes with the handle: once it holds the lock, a further call only counts up
        // and needs its own Release.
        if (depth > 0)
        {
            ++depth;
            return WAIT_OBJECT_0;
        }
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;)
        {
            // An infinite wait blocks inside flock and never reaches the deadline test; a limited
            // wait polls without blocking.
            const int mode = milliseconds == INFINITE ? LOCK_EX : LOCK_EX | LOCK_NB;
            if (::flock(descriptor, mode) == 0)
            {
                depth = 1;
                return WAIT_OBJECT_0;
            }
            // A signal can interrupt the wait, which is no failure, so the lock is tried again.
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
            {
                QoSetLastErrorFromErrno(errno);
                return WAIT_FAILED;
            }
            // The time is tested after an attempt, so a wait of 0 milliseconds still tries the
            // lock once.
            if (Clock::now() >= deadline)
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool Release()
    {
        if (depth == 0)
            return false;
        // Only the release that matches the first acquisition unlocks: after two Acquire calls,
        // one Release leaves depth at 1 and the file locked.
        if (--depth == 0)
            ::flock(descriptor, LOCK_UN);
        return true;
    }

private:
    int descriptor;
    int depth = 0;
};

// The folder open when it is a folder (not a link) of this user that no one else may enter;
// made when missing. -1 otherwise: a folder planted by someone else could hold the lock for ever.
int OpenPrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // The checks below use the opened descriptor, not the path, so the folder they approve is the
    // very one the caller gets, even if the path is replaced meanwhile.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & 0777) != 0700)
    {
        ::close(fd);
        // Set after close, which may change errno; CreateMutexW turns this value into the last
        // error.
        errno = EACCES;
        return -1;
    }
    return fd;
}

std::string ConfigLockFolder()
{
    // Only absolute paths count. With neither variable usable the result is empty, and
    // QoOpenLockFolder then gives up.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/')
        folder = config;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        folder = std::string(home) + "/.config";
    }
    ::mkdir(folder.c_str(), 0700);
    folder += "/morvane";
    ::mkdir(folder.c_str(), 0700);
    return folder + "/locks";
}

} // namespace

// $XDG_RUNTIME_DIR/morvane-locks, else /tmp/morvane-locks-<uid>; when that is not this user's
// private folder, the locks folder in the user's configuration folder.
int QoOpenLockFolder(std::string* path)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool hasRuntime = runtime && runtime[0] == '/';
    std::string folder = hasRuntime ? std::string(runtime) + "/morvane-locks"
                                    : "/tmp/morvane-locks-" + std::to_string(::getuid());
    int fd = OpenPrivateFolder(folder);
    if (fd < 0)
    {
        folder = ConfigLockFolder();
        fd = folder.empty() ? -1 : OpenPrivateFolder(folder);
    }
    if (fd >= 0 && path)
        *path = folder;
    return fd;
}

namespace
{

// Mutex names may hold "/" and "\": they are written as %XX so that the name stays one file.
std::string LockFileName(LPCWSTR name)
{
    std::string out;
    for (char c : QoPathToUTF8(name))
    {
        // "%" is escaped too, so that different names cannot meet in one file: "a/b" becomes
        // "a%2Fb", while "a%2Fb" becomes "a%252Fb".
        if (c == '/' || c == '\\' || c == '%' || static_cast<unsigned char>(c) < 0x20)
        {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[static_cast<unsigned char>(c) >> 4];
            out += digits[c & 15];
        }
        else
            out += c;
    }
    return out + ".lock";
}
} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (name == nullptr || name[0] == 0)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const int folder = QoOpenLockFolder(nullptr);
    if (folder < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return nullptr;
    }
    const int fd =
        ::openat(folder, LockFileName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Saved at once, because closing the folder may overwrite errno.
    const int openError = errno;
    ::close(folder);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(openError);
        return nullptr;
    }
    auto* mutex = new QoNamedMutex(fd);
    // This blocks until any other holder lets the lock go.
    if (initialOwner)
        mutex->Acquire(INFINITE);
    SetLastError(ERROR_SUCCESS);
    return mutex;
}

BOOL ReleaseMutex(HANDLE handle)
{
    // INVALID_HANDLE_VALUE must be sorted out first, since dynamic_cast reads the object; a handle
    // of another kind of object gives null.
    auto* mutex = handle && handle != INVALID_HANDLE_VALUE
                      ? dynamic_cast<QoNamedMutex*>(static_cast<QoKernelObject*>(handle))
                      : nullptr;
    if (mutex == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release())
    {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
