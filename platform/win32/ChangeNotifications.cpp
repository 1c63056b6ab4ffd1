#include "platform/win32/ChangeNotifications.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
class QoChangeNotificationObject;

// The process's one inotify instance, shared by every change notification: a user has few
// instances in all (fs.inotify.max_user_instances, shared with every other program) and many
// watches. One watch per folder, counted by the handles on it; each handle has an eventfd of its
// own that is signalled when an event of its folder matches its filter.
//
// Events are read and handed out under the lock by whoever comes first: the thread that waits on
// the instance, a wait that is about to poll a handle, a re-arm, or a new handle. So a wait made
// right after a change sees it, as it would on an instance of its own. The thread is started by the
// first wait on a handle, since only a blocked wait needs events handed out while it blocks: a program
// that makes handles and never waits on them (a command-line tool reading files through the store)
// starts no thread, and the kernel keeps the events queued for the next hand-out.
class ChangeDispatcher
{
public:
    // Never destroyed: a handle may be closed during or after the static destructors. The thread
    // is stopped at exit (see DispatcherStopper).
    static ChangeDispatcher& Instance()
    {
        static ChangeDispatcher* const dispatcher = new ChangeDispatcher;
        return *dispatcher;
    }

    // 0, or the errno of the failure.
    int Add(QoChangeNotificationObject& handle, const std::string& folder);
    void Remove(QoChangeNotificationObject& handle);
    // Drops what the handle was told so far.
    void Rearm(QoChangeNotificationObject& handle);
    // Hands out the events queued so far.
    void Update();
    // Before a wait polls a handle: hands out what is queued, and starts the thread that hands out
    // what comes while the wait blocks.
    void PrepareWait();
    // Ends the thread when the program ends; events are then handed out only by waits, re-arms
    // and new handles.
    void Stop();

private:
    ChangeDispatcher() = default;

    int StartLocked();
    void StartThreadLocked();
    void UpdateLocked();
    void DispatchLocked(const inotify_event& event);
    void Run();

    std::mutex lock;
    int instance = -1;
    int stopFd = -1;
    bool stopped = false;
    std::thread thread;
    // The handles of each watch descriptor.
    std::unordered_map<int, std::vector<QoChangeNotificationObject*>> watches;
};

class QoChangeNotificationObject : public QoWaitableObject
{
public:
    QoChangeNotificationObject(int fd, uint32_t mask) : fd(fd), mask(mask) {}
    ~QoChangeNotificationObject() override
    {
        ChangeDispatcher::Instance().Remove(*this);
        ::close(fd);
    }

    int GetWaitDescriptor() const override { return fd; }
    // The handle stays signalled until it is re-armed.
    bool ConsumeSignal() override { return true; }
    void PrepareWait() override { ChangeDispatcher::Instance().PrepareWait(); }

    void Signal()
    {
        const uint64_t one = 1;
        // EAGAIN means the counter is already near its limit: the handle is signalled anyway.
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR)
        {
        }
    }

    void Reset()
    {
        uint64_t value = 0;
        while (::read(fd, &value, sizeof value) < 0 && errno == EINTR)
        {
        }
    }

    const int fd;
    const uint32_t mask;
    // The watch descriptor, -1 once the watch has ended; guarded by the dispatcher's lock.
    int watch = -1;
};

// Events after which the watch is gone (the folder was deleted, or its file system unmounted)
// signal every handle of the folder, whatever its filter.
constexpr uint32_t WatchEndEvents = IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT;

int ChangeDispatcher::Add(QoChangeNotificationObject& handle, const std::string& folder)
{
    std::lock_guard<std::mutex> guard(lock);
    if (instance < 0)
        if (const int error = StartLocked())
            return error;
    // What is queued already happened before this handle was made.
    UpdateLocked();
    // A folder watched already keeps its descriptor; its mask grows by this handle's.
    const int wd = ::inotify_add_watch(instance, folder.c_str(), handle.mask | IN_ONLYDIR | IN_MASK_ADD);
    if (wd < 0)
        return errno;
    watches[wd].push_back(&handle);
    handle.watch = wd;
    return 0;
}

void ChangeDispatcher::Remove(QoChangeNotificationObject& handle)
{
    std::lock_guard<std::mutex> guard(lock);
    if (handle.watch < 0)
        return;
    const auto found = watches.find(handle.watch);
    if (found != watches.end())
    {
        auto& handles = found->second;
        handles.erase(std::remove(handles.begin(), handles.end(), &handle), handles.end());
        // The mask stays as wide as it grew: events of other kinds are left out per handle.
        if (handles.empty())
        {
            ::inotify_rm_watch(instance, handle.watch);
            watches.erase(found);
        }
    }
    handle.watch = -1;
}

void ChangeDispatcher::Rearm(QoChangeNotificationObject& handle)
{
    std::lock_guard<std::mutex> guard(lock);
    UpdateLocked();
    handle.Reset();
}

void ChangeDispatcher::Update()
{
    std::lock_guard<std::mutex> guard(lock);
    UpdateLocked();
}

void ChangeDispatcher::PrepareWait()
{
    std::lock_guard<std::mutex> guard(lock);
    UpdateLocked();
    if (!thread.joinable())
        StartThreadLocked();
}

void ChangeDispatcher::Stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopped = true;
        if (!thread.joinable())
            return;
        const uint64_t one = 1;
        while (::write(stopFd, &one, sizeof one) < 0 && errno == EINTR)
        {
        }
        ending = std::move(thread);
    }
    ending.join();
}

int ChangeDispatcher::StartLocked()
{
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return errno;
    instance = fd;
    return 0;
}

// A thread that cannot start leaves the waits to hand out events themselves: a wait that is already
// blocked then hears a change only at its time-out, and the next wait tries the start again.
void ChangeDispatcher::StartThreadLocked()
{
    // The program is ending: no thread is started that nobody would end.
    if (instance < 0 || stopped)
        return;
    if (stopFd < 0)
    {
        stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0)
            return;
    }
    try
    {
        thread = std::thread(&ChangeDispatcher::Run, this);
    }
    catch (const std::system_error&)
    {
    }
}

void ChangeDispatcher::UpdateLocked()
{
    if (instance < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(instance, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            DispatchLocked(event);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void ChangeDispatcher::DispatchLocked(const inotify_event& event)
{
    if (event.mask & IN_Q_OVERFLOW)
    {
        // Events were lost, no telling whose.
        for (const auto& [wd, handles] : watches)
            for (QoChangeNotificationObject* handle : handles)
                handle->Signal();
        return;
    }
    const auto found = watches.find(event.wd);
    if (found == watches.end())
        return; // a watch removed with its last handle
    for (QoChangeNotificationObject* handle : found->second)
        if (event.mask & (handle->mask | WatchEndEvents))
            handle->Signal();
    if (event.mask & IN_IGNORED)
    {
        // The kernel dropped the watch; its descriptor is not removed again.
        for (QoChangeNotificationObject* handle : found->second)
            handle->watch = -1;
        watches.erase(found);
    }
}

void ChangeDispatcher::Run()
{
    pollfd fds[2] = {{instance, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;)
    {
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        Update();
    }
}

// Ends the dispatcher's thread when the program ends, so that no thread is left reading the
// instance while the process goes down.
struct DispatcherStopper
{
    ~DispatcherStopper() { ChangeDispatcher::Instance().Stop(); }
} dispatcherStopper;

QoChangeNotificationObject* NotificationOf(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<QoChangeNotificationObject*>(static_cast<QoKernelObject*>(handle));
}

uint32_t MaskOfFilter(DWORD filter)
{
    uint32_t mask = 0;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & FILE_NOTIFY_CHANGE_ATTRIBUTES)
        mask |= IN_ATTRIB;
    if (filter & FILE_NOTIFY_CHANGE_SIZE)
        mask |= IN_MODIFY;
    if (filter & FILE_NOTIFY_CHANGE_LAST_WRITE)
        mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
    return mask;
}
} // namespace

HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter)
{
    if (watchSubtree)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    const uint32_t mask = MaskOfFilter(filter);
    if (path == nullptr || mask == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    auto* object = new QoChangeNotificationObject(fd, mask);
    if (const int error = ChangeDispatcher::Instance().Add(*object, QoPathToUTF8(path)))
    {
        delete object;
        QoSetLastErrorFromErrno(error);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return object;
}

BOOL FindNextChangeNotification(HANDLE notification)
{
    QoChangeNotificationObject* object = NotificationOf(notification);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ChangeDispatcher::Instance().Rearm(*object);
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE notification)
{
    QoChangeNotificationObject* object = NotificationOf(notification);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete object;
    return TRUE;
}
