#pragma once

// Kernel-object handles. A HANDLE of this layer points to an object derived from QoKernelObject;
// CloseHandle destroys it.

#include <cstdint>

#include "platform/win32/WinTypes.h"

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

class QoKernelObject
{
public:
    virtual ~QoKernelObject() = default;
};

// Destroys the object behind a handle; FALSE with ERROR_INVALID_HANDLE for null and INVALID_HANDLE_VALUE.
BOOL CloseHandle(HANDLE handle);
