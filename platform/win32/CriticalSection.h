#pragma once

// Critical sections over a recursive std::mutex (a thread may enter a section it already holds).

#include <mutex>

struct CRITICAL_SECTION
{
    std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// Nothing to do: the mutex is ready once the structure is constructed.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// Nothing to do: the mutex goes with the structure.
void DeleteCriticalSection(LPCRITICAL_SECTION section);
// Locks the mutex; blocks while another thread holds it.
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
