/*
 * Builds event objects on an eventfd counter: setting adds one, and a read takes the whole count
 * back to zero. The descriptor is what a wait polls, and ConsumeSignal then decides whether that
 * wait may keep the signal. The exported functions turn a handle back into its object first and
 * fail with ERROR_INVALID_HANDLE when it is no event.
 */
#include "platform/win32/Events.h"

#include <cerrno>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/win32/SystemErrors.h"

namespace
{
class QoEventObject : public QoWaitableObject
{
public:
    QoEventObject(int fd, bool manualReset) : fd(fd), manualReset(manualReset) {}
    ~QoEventObject() override { ::close(fd); }

    int GetWaitDescriptor() const override { return fd; }

    // Manual-reset leaves the counter alone, so every wait passes. For auto-reset, the read
    // decides: if two waits wake on one signal, the first reads 1 and gets true, the second finds
    // zero and gets false.
    bool ConsumeSignal() override { return manualReset || Drain(); }

    void Signal()
    {
        const uint64_t one = 1;
        // EAGAIN means the counter is already near its limit: the event is signalled anyway.
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR)
        {
        }
    }

    // true when the counter was non-zero.
    bool Drain()
    {
        // Three signals in a row are read as a single 3, so they release one wait, not three.
        uint64_t value = 0;
        for (;;)
        {
            if (::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
                return true;
            if (errno != EINTR)
                return false;
        }
    }

private:
    int fd;
    bool manualReset;
};

QoEventObject* EventOf(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<QoEventObject*>(static_cast<QoKernelObject*>(handle));
}
} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name != nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Non-blocking, so that draining an unsignalled event returns at once.
    const int fd = ::eventfd(initialState ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return new QoEventObject(fd, manualReset != FALSE);
}

BOOL SetEvent(HANDLE event)
{
    QoEventObject* object = EventOf(event);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Signal();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    QoEventObject* object = EventOf(event);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The result is ignored: resetting an unsignalled event also succeeds.
    object->Drain();
    return TRUE;
}
