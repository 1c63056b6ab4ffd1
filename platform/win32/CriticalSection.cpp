/*
 * Forwards enter and leave to the structure's recursive mutex; each enter needs its own leave.
 */
#include "platform/win32/CriticalSection.h"

void InitializeCriticalSection(LPCRITICAL_SECTION) {}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    section->mutex.lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    section->mutex.unlock();
}
