/*
 * Offers the Windows-style resource calls on top of the table lookups. A resource handle is the
 * address of its table entry, and a loaded resource is the address of the entry's bytes, so find,
 * load and lock only pass pointers along and nothing needs freeing.
 */
#include "platform/win32/Resources.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/LastError.h"
#include "platform/win32/ResourceModule.h"

namespace
{
const QoEmbeddedResourceEntry* EntryOf(HRSRC resource)
{
    return reinterpret_cast<const QoEmbeddedResourceEntry*>(resource);
}
} // namespace

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const QoStringResourceEntry* entry = QoFindStringResource(module, id);
    if (entry == nullptr)
    {
        // A caller that ignores the return value then reads an empty text.
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One unit is kept for the terminator: size 4 with a text of 10 copies 3. The check above
    // keeps size - 1 from going negative before the cast.
    const UINT count = std::min(entry->length, static_cast<UINT>(size - 1));
    std::memcpy(buffer, entry->text, count * sizeof(WCHAR));
    buffer[count] = 0;
    return static_cast<int>(count);
}

HINSTANCE AfxFindStringResourceHandle(UINT id)
{
    return QoFindStringResourceModule(id);
}

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type)
{
    return QoFindEmbeddedResourceModule(name, type);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const QoEmbeddedResourceEntry* entry = QoFindEmbeddedResource(module, name, type);
    if (entry == nullptr)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The const is cast away to fit the handle type; EntryOf puts it back.
    return reinterpret_cast<HRSRC>(const_cast<QoEmbeddedResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<unsigned char*>(EntryOf(resource)->data);
}

LPVOID LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (resource == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return EntryOf(resource)->size;
}
