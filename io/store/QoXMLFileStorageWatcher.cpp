#include "io/store/QoXMLFileStorageWatcher.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "Libs/qocore/QoLocationText.h"
#include "platform/win32/ChangeNotifications.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Events.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Waits.h"

namespace
{
// One folder's change notification. Shared between the folder list and the worker's copy of it,
// so that a folder dropped during a wait is closed only once the worker has let go of it.
struct Notification
{
    explicit Notification(HANDLE handle) : handle(handle) {}
    ~Notification() { FindCloseChangeNotification(handle); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    HANDLE handle;
};

struct WatchedFolder
{
    QoString folder;
    std::shared_ptr<Notification> notification;
};

void CloseEvent(HANDLE& event)
{
    if (event != nullptr)
        CloseHandle(event);
    event = nullptr;
}

DWORD MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}
} // namespace

// Everything the worker touches. The worker holds a reference of its own, so a worker that outlives
// the shutdown time-out never reaches freed memory; it never touches the store itself.
struct QoXMLFileStorageWatcher::Shared
{
    Shared() { InitializeCriticalSection(&targetLock); }
    ~Shared()
    {
        CloseEvent(wakeEvent);
        CloseEvent(doneEvent);
        CloseEvent(changedEvent);
        DeleteCriticalSection(&targetLock);
    }

    std::atomic<int> stop{0};
    bool stopped = false; // GUI thread only: a stopped watcher does not start again
    HANDLE wakeEvent = nullptr;
    HANDLE doneEvent = nullptr;
    HANDLE changedEvent = nullptr;

    // Guards the target; the worker posts while holding it, so once SetWatchTarget returns the
    // previous window receives nothing more. A post never waits for the GUI thread.
    CRITICAL_SECTION targetLock;
    HWND targetWindow = nullptr;
    int targetCommand = 0;

    // Changed only on the GUI thread, under the lock; the worker copies the notifications under it.
    mutable std::mutex foldersLock;
    std::vector<WatchedFolder> folders;
};

QoXMLFileStorageWatcher::QoXMLFileStorageWatcher() : shared(std::make_shared<Shared>()) {}

QoXMLFileStorageWatcher::~QoXMLFileStorageWatcher()
{
    StopWatcher();
    std::vector<WatchedFolder> folders;
    {
        std::lock_guard<std::mutex> lock(shared->foldersLock);
        folders.swap(shared->folders);
    }
}

bool QoXMLFileStorageWatcher::StartWatcher()
{
    if (thread != nullptr)
        return true;
    Shared& s = *shared;
    if (s.stopped)
        return false;
    s.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s.doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    s.changedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (s.wakeEvent != nullptr && s.doneEvent != nullptr && s.changedEvent != nullptr)
    {
        auto* parameter = new std::shared_ptr<Shared>(shared);
        thread = CreateThread(nullptr, 0, WatcherThreadFunction, parameter, 0, nullptr);
        if (thread != nullptr)
            return true;
        delete parameter;
    }
    CloseEvent(s.wakeEvent);
    CloseEvent(s.doneEvent);
    CloseEvent(s.changedEvent);
    return false;
}

void QoXMLFileStorageWatcher::SetWatchTarget(HWND window, int command)
{
    EnterCriticalSection(&shared->targetLock);
    shared->targetWindow = window;
    shared->targetCommand = command;
    LeaveCriticalSection(&shared->targetLock);
}

HANDLE QoXMLFileStorageWatcher::GetChangedEvent() const
{
    return shared->changedEvent;
}

void QoXMLFileStorageWatcher::GetWatchedFolderPath(QoString& out, const QoResourceIdentifier& identifier)
{
    out.Clear();
    if ((identifier.GetKindFlags() & QoURLKindFile) == 0)
        return;
    identifier.GetFolderPath(out, false);
}

void QoXMLFileStorageWatcher::UpdateWatchedFolder(const QoResourceIdentifier& identifier, int mode,
                                                  const FolderInUse& inUse)
{
    if (mode != 0 && mode != 1)
        return;
    QoString folder;
    GetWatchedFolderPath(folder, identifier);
    if (folder.IsEmpty())
        return;

    Shared& s = *shared;
    // Only this thread changes the list, so it reads it without the lock.
    size_t found = 0;
    while (found < s.folders.size() && !(s.folders[found].folder == folder))
        ++found;

    if (found < s.folders.size())
    {
        if (mode == 0 || (inUse && inUse(folder)))
            return;
        std::shared_ptr<Notification> dropped;
        {
            std::lock_guard<std::mutex> lock(s.foldersLock);
            dropped = std::move(s.folders[found].notification);
            s.folders.erase(s.folders.begin() + static_cast<std::ptrdiff_t>(found));
        }
    }
    else
    {
        if (mode != 0 || s.folders.size() >= MaxWatchedFolders)
            return;
        HANDLE handle = FindFirstChangeNotificationW(folder.c_str(), FALSE, NotifyFilter);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
            return;
        auto notification = std::make_shared<Notification>(handle);
        std::lock_guard<std::mutex> lock(s.foldersLock);
        s.folders.push_back({folder, std::move(notification)});
    }
    // The worker takes the new list before its next wait.
    if (s.wakeEvent != nullptr)
        SetEvent(s.wakeEvent);
}

void QoXMLFileStorageWatcher::StopWatcher()
{
    Shared& s = *shared;
    s.stopped = true;
    if (thread == nullptr)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ShutdownTimeout);
    s.stop = 1;
    SetEvent(s.wakeEvent);
    if (WaitForSingleObject(s.doneEvent, ShutdownTimeout) == WAIT_OBJECT_0)
        WaitForSingleObject(thread, MillisecondsUntil(deadline));
    // A worker still running is left to end on its own; it holds what it uses.
    CloseHandle(thread);
    thread = nullptr;
}

size_t QoXMLFileStorageWatcher::GetWatchedFolderCount() const
{
    std::lock_guard<std::mutex> lock(shared->foldersLock);
    return shared->folders.size();
}

bool QoXMLFileStorageWatcher::IsFolderWatched(const QoString& folder) const
{
    std::lock_guard<std::mutex> lock(shared->foldersLock);
    for (const WatchedFolder& entry : shared->folders)
        if (entry.folder == folder)
            return true;
    return false;
}

DWORD QoXMLFileStorageWatcher::WatcherThreadFunction(LPVOID parameter)
{
    std::shared_ptr<Shared> own = std::move(*static_cast<std::shared_ptr<Shared>*>(parameter));
    delete static_cast<std::shared_ptr<Shared>*>(parameter);
    WatcherThreadProc(*own);
    return 0;
}

namespace
{
// Waits until the folder has had no change for the quiet period. false when the watcher is told
// to stop meanwhile.
bool WaitForQuiet(HANDLE wakeEvent, HANDLE notification, const std::atomic<int>& stop, DWORD quietPeriod)
{
    using Clock = std::chrono::steady_clock;
    FindNextChangeNotification(notification);
    auto deadline = Clock::now() + std::chrono::milliseconds(quietPeriod);
    const HANDLE handles[2] = {wakeEvent, notification};
    for (;;)
    {
        const DWORD left = MillisecondsUntil(deadline);
        if (left == 0)
            return true;
        const DWORD result = WaitForMultipleObjects(2, handles, FALSE, left);
        if (result == WAIT_OBJECT_0)
        {
            // A folder update: the next pass takes the new list. A stop ends the wait.
            if (stop != 0)
                return false;
        }
        else if (result == WAIT_OBJECT_0 + 1)
        {
            FindNextChangeNotification(notification);
            deadline = Clock::now() + std::chrono::milliseconds(quietPeriod);
        }
        else
        {
            return true;
        }
    }
}
} // namespace

void QoXMLFileStorageWatcher::WatcherThreadProc(Shared& s)
{
    std::vector<std::shared_ptr<Notification>> watched;
    std::vector<HANDLE> handles;
    for (;;)
    {
        // Reset before the stop flag and the list are read, so that a stop or an update made
        // after this point still ends the wait below.
        ResetEvent(s.wakeEvent);
        if (s.stop != 0)
            break;
        watched.clear();
        {
            std::lock_guard<std::mutex> lock(s.foldersLock);
            for (const WatchedFolder& entry : s.folders)
                watched.push_back(entry.notification);
        }
        handles.assign(1, s.wakeEvent);
        for (const auto& notification : watched)
            handles.push_back(notification->handle);

        const DWORD result =
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size())
        {
            if (WaitForQuiet(s.wakeEvent, handles[result - WAIT_OBJECT_0], s.stop, QuietPeriod))
                Notify(s);
        }
        else if (result == WAIT_FAILED)
        {
            // Not expected; rather than spin, wait for the next update or the stop.
            WaitForSingleObject(s.wakeEvent, INFINITE);
        }
    }
    watched.clear();
    SetEvent(s.doneEvent);
}

void QoXMLFileStorageWatcher::Notify(Shared& s)
{
    EnterCriticalSection(&s.targetLock);
    if (s.targetWindow != nullptr)
        PostMessageW(s.targetWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<unsigned>(s.targetCommand)),
                     0);
    else
        SetEvent(s.changedEvent);
    LeaveCriticalSection(&s.targetLock);
}
