/*
 * Turns waits on kernel object handles into poll(2) calls. WaitForSingleObject first looks for an
 * object that is taken rather than polled and passes any other handle to WaitForMultipleObjects,
 * which collects the descriptors, lets each object prepare, and then polls until a signal is
 * consumed, the time runs out or a call fails.
 */
#include "platform/win32/Waits.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include <poll.h>

#include "platform/win32/SystemErrors.h"

namespace
{
QoWaitableObject* WaitableOf(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<QoWaitableObject*>(static_cast<QoKernelObject*>(handle));
}
} // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // QoAcquirableObject declares no descriptor, so such an object is picked out before the
    // polling path, which refuses whatever is not a QoWaitableObject. A null handle falls through
    // and ends there with ERROR_INVALID_HANDLE.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        if (auto* acquirable = dynamic_cast<QoAcquirableObject*>(static_cast<QoKernelObject*>(handle)))
            return acquirable->Acquire(milliseconds);
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (waitAll)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<QoWaitableObject*> objects(count);
    std::vector<pollfd> fds(count);
    for (DWORD i = 0; i < count; ++i)
    {
        objects[i] = WaitableOf(handles[i]);
        if (objects[i] == nullptr)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        fds[i] = {objects[i]->GetWaitDescriptor(), POLLIN, 0};
    }
    for (QoWaitableObject* object : objects)
        object->PrepareWait();

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        int timeout = -1;
        if (milliseconds != INFINITE)
        {
            // Rounded up, so that part of a millisecond does not become a zero timeout:
            // interrupted 3.2 ms into a 10 ms wait, the next poll gets 7.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        const int ready = ::poll(fds.data(), count, timeout);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            QoSetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        if (ready == 0)
        {
            if (timeout != 0 && milliseconds != INFINITE && Clock::now() < deadline)
                continue;
            return WAIT_TIMEOUT;
        }
        for (DWORD i = 0; i < count; ++i)
        {
            if (fds[i].revents & POLLNVAL)
            {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            // The scan stops at the first signal it gets: with 0 and 2 signalled, 2 stays
            // unconsumed. If another waiter took 0 first, 2 is tried next.
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) && objects[i]->ConsumeSignal())
                return WAIT_OBJECT_0 + i;
        }
        // Every signal was taken by another waiter: wait again with what is left of the time.
        if (timeout == 0)
            return WAIT_TIMEOUT;
    }
}
