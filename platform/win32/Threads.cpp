/*
 * Starts a routine on a new thread and returns a waitable handle for it. The handle's wait
 * descriptor is an eventfd that the thread writes to once the routine has returned. Both sides
 * share ownership of the state holding that descriptor, so it is closed when the last of them lets
 * go.
 */
#include "platform/win32/Threads.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/win32/SystemErrors.h"

namespace
{
// Shared by the handle and the running thread, so that either may go first.
struct ThreadState
{
    explicit ThreadState(int fd) : endedFd(fd) {}
    ~ThreadState() { ::close(endedFd); }

    int endedFd;
    std::atomic<bool> ended{false};
};

class QoThreadObject : public QoWaitableObject
{
public:
    QoThreadObject(std::shared_ptr<ThreadState> state, std::thread thread)
        : state(std::move(state)), thread(std::move(thread))
    {
    }
    ~QoThreadObject() override
    {
        // An ended thread has left its routine, so join hardly waits; a running one is detached so
        // that closing the handle does not block.
        if (state->ended)
            thread.join();
        else
            thread.detach();
    }

    int GetWaitDescriptor() const override { return state->endedFd; }
    // The eventfd is not read, so it stays readable and later waits on an ended thread succeed
    // too.
    bool ConsumeSignal() override { return true; }

    std::shared_ptr<ThreadState> state;
    std::thread thread;
};
} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (routine == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (creationFlags != 0)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
    {
        QoSetLastErrorFromErrno(errno);
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>(fd);
    std::thread thread;
    try
    {
        thread = std::thread(
            [state, routine, parameter]
            {
                routine(parameter);
                // Set before the write, so that whoever is woken by the descriptor and then
                // deletes the handle takes the join branch.
                state->ended = true;
                const uint64_t one = 1;
                while (::write(state->endedFd, &one, sizeof one) < 0 && errno == EINTR)
                {
                }
            });
    }
    catch (const std::system_error& error)
    {
        QoSetLastErrorFromErrno(error.code().value());
        // The return drops the last reference to the state, which closes the eventfd.
        return nullptr;
    }
    if (threadId != nullptr)
        *threadId = 0;
    SetLastError(ERROR_SUCCESS);
    return new QoThreadObject(std::move(state), std::move(thread));
}
