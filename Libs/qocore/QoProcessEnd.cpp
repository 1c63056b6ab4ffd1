#include "Libs/qocore/QoProcessEnd.h"

#include <atomic>

namespace
{
std::atomic<bool> ending{false};

// Leak checkers report what the process still holds at its end, so there every owner frees its part.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool leakChecks = true;
#else
constexpr bool leakChecks = false;
#endif
} // namespace

void QoProcessEnd::MarkEnding() noexcept
{
    ending.store(true, std::memory_order_relaxed);
}

bool QoProcessEnd::IsEnding() noexcept
{
    return ending.load(std::memory_order_relaxed);
}

bool QoProcessEnd::LeavesFreeingToExit() noexcept
{
    return !leakChecks && IsEnding();
}

void QoProcessEnd::ResetForTesting() noexcept
{
    ending.store(false, std::memory_order_relaxed);
}
