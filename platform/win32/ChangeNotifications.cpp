#include "platform/win32/ChangeNotifications.h"

#include <cerrno>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
class QoChangeNotificationObject : public QoWaitableObject
{
public:
    explicit QoChangeNotificationObject(int fd) : fd(fd) {}
    ~QoChangeNotificationObject() override { ::close(fd); }

    int GetWaitDescriptor() const override { return fd; }
    // The handle stays signalled until it is re-armed.
    bool ConsumeSignal() override { return true; }

    void Drain()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;)
        {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                continue;
            if (got < 0 && errno == EINTR)
                continue;
            return;
        }
    }

private:
    int fd;
};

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
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    const std::string folder = QoPathToUTF8(path);
    if (::inotify_add_watch(fd, folder.c_str(), mask | IN_ONLYDIR) < 0)
    {
        const int error = errno;
        ::close(fd);
        QoSetLastErrorFromErrno(error);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return new QoChangeNotificationObject(fd);
}

BOOL FindNextChangeNotification(HANDLE notification)
{
    QoChangeNotificationObject* object = NotificationOf(notification);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Drain();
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
