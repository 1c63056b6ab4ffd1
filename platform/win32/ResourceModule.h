#pragma once

// A resource module is a table generated at build time from a folder under resources/ (or a test's
// own data) by cmake/QoResgen.py. It stands in for the resource section of a Windows image: the
// program's own table is the main module, which always comes first; a test may register more.

#include <cstddef>
#include <string>

#include "platform/win32/WinTypes.h"

// One text of the string table. The text is zero-terminated and never empty.
struct QoStringResourceEntry
{
    UINT id;
    UINT length;
    const char16_t* text;
};

// One embedded file: its bytes exactly as they were on disk.
struct QoEmbeddedResourceEntry
{
    const char16_t* type; // "YSTREAM", or "#5" for a dialog template
    const char16_t* name; // the file name, a dialog's name, or "#id" for a numbered dialog
    const unsigned char* data;
    DWORD size;
};

struct QoResourceTable
{
    const char* moduleName;
    const QoStringResourceEntry* strings; // sorted by id, ids unique
    size_t stringCount;
    const QoEmbeddedResourceEntry* files;
    size_t fileCount;
};

// The module of the program's own table.
HINSTANCE QoMainResourceModule();
// Adds a module after the ones already registered; the table must outlive the registration.
HINSTANCE QoRegisterResourceModule(const QoResourceTable& table);
// Removes a module added by QoRegisterResourceModule; its handle is invalid afterwards.
void QoUnregisterResourceModule(HINSTANCE module);

// Lookups inside one module (null stands for the main module); null when absent. Names and types
// compare without regard to ASCII case, as resource names are upper-cased on Windows; a numbered
// name or type (IS_INTRESOURCE) is looked up as "#number".
const QoStringResourceEntry* QoFindStringResource(HINSTANCE module, UINT id);
const QoEmbeddedResourceEntry* QoFindEmbeddedResource(HINSTANCE module, LPCWSTR name, LPCWSTR type);

// The text a name or type is stored under: itself, or "#number" for a numbered one.
std::u16string QoResourceNameText(LPCWSTR name);

// The first module in search order (main module, then registration order) that holds the resource.
HINSTANCE QoFindStringResourceModule(UINT id);
HINSTANCE QoFindEmbeddedResourceModule(LPCWSTR name, LPCWSTR type);
