#pragma once

// Waits on kernel objects. Every waitable object of this layer is backed by a file descriptor that
// poll(2) reports readable while the object is signalled.

#include "platform/win32/Handles.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

class QoWaitableObject : public QoKernelObject
{
public:
    // Readable while the object is signalled.
    virtual int GetWaitDescriptor() const = 0;
    // Called when a wait is about to return for this object: an auto-reset object resets itself
    // here. false when another waiter took the signal first (the wait then goes on).
    virtual bool ConsumeSignal() = 0;
    // Called before a wait polls the descriptor: an object whose descriptor another thread
    // signals brings it up to date here, so that a wait made right after a change sees it.
    virtual void PrepareWait() {}
};

// An object that is taken by a wait rather than signalled through a descriptor (a mutex kept as a
// file lock). Acquire answers WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
class QoAcquirableObject : public QoKernelObject
{
public:
    virtual DWORD Acquire(DWORD milliseconds) = 0;
};

// poll(2) on the object's descriptor, or Acquire for an acquirable object; 0 ms tests the state without
// blocking.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// poll(2) on all descriptors; the lowest signalled index wins. Only waitAll FALSE is supported
// (WAIT_FAILED with ERROR_NOT_SUPPORTED otherwise).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
