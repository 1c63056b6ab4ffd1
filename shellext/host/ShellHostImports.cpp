// The system functions that shell extensions import from the process that loads them. Naming each
// here keeps it in the program, which exports it (ENABLE_EXPORTS), as the shell's process has its
// system libraries loaded for every extension.

#include "platform/com/Com.h"
#include "platform/shell/DropFiles.h"
#include "platform/shell/Installer.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win32/FileOperations.h"
#include "platform/win32/OleData.h"
#include "platform/win32/Registry.h"

extern "C" const void* const QoShellHostImports[];
extern "C" __attribute__((used, visibility("default"))) const void* const QoShellHostImports[] = {
    reinterpret_cast<const void*>(&CoCreateInstance),
    reinterpret_cast<const void*>(&CLSIDFromString),
    reinterpret_cast<const void*>(&RegOpenKeyExW),
    reinterpret_cast<const void*>(&RegCloseKey),
    reinterpret_cast<const void*>(&RegEnumKeyExW),
    reinterpret_cast<const void*>(&RegQueryValueExW),
    reinterpret_cast<const void*>(&DragQueryFileW),
    reinterpret_cast<const void*>(&ReleaseStgMedium),
    reinterpret_cast<const void*>(&GetShortPathNameW),
    reinterpret_cast<const void*>(&MsiGetShortcutTargetW),
    reinterpret_cast<const void*>(&MsiGetComponentPathW),
    reinterpret_cast<const void*>(&ShellExecuteExW),
    reinterpret_cast<const void*>(&GetDesktopWindow),
};
