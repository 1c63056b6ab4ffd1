#pragma once

// The least of COM that plug-ins need: GUIDs and their braced text, IUnknown and IClassFactory,
// class ids and ProgIDs from HKEY_CLASSES_ROOT of the registry store, and CoCreateInstance for
// in-process servers. An in-process server is a shared library named by the default value of
// "CLSID\{...}\InprocServer32"; it is opened with dlopen and asked for its class object through its
// exported function "DllGetClassObject". No other server context exists here.
//
// Interfaces are C++ classes with virtual functions in COM's slot order, so that a plug-in built
// with the same compiler implements them directly.

#include <string>

#include "platform/win32/HResult.h"
#include "platform/win32/WinTypes.h"

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPOLESTR = char16_t*;
using LPCOLESTR = const char16_t*;

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a == b;
}

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

// Class contexts.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown
{
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {B196B288-BAB4-101A-B69C-00AA00341D07}; the interface itself is not declared here.
inline constexpr IID IID_IOleControl = {
    0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// The entry an in-process server exports (extern "C").
using QoDllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

// The braced form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case), or a ProgID
// registered with a "CLSID" sub-key; CO_E_CLASSSTRING for anything else.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// The braced form in upper case; the number of characters with the terminator (39), 0 when the
// buffer is too small.
int StringFromGUID2(const GUID& guid, LPOLESTR buffer, int size);
std::u16string QoGuidText(const GUID& guid);
// The default value of "CLSID\{...}\ProgID": *progId is a block for CoTaskMemFree.
// REGDB_E_CLASSNOTREG when the class or its ProgID is not registered.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
void CoTaskMemFree(void* block);

// Only in-process servers: a context without CLSCTX_INPROC_SERVER gives CO_E_SERVER_EXEC_FAILURE.
// REGDB_E_CLASSNOTREG without an InprocServer32 path, CO_E_DLLNOTFOUND when the library does not
// open, CO_E_ERRORINDLL when it does not export "DllGetClassObject"; otherwise what the class
// object answers. Aggregation is not offered (CLASS_E_NOAGGREGATION).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// A class object that the process serves itself (the system's own classes, which its libraries
// provide): CoCreateInstance asks it before looking at the registry. The table holds one reference
// on it until it is revoked; a later registration of the same class hides an earlier one.
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FBu);
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// The system's text for a result code: the texts of the codes above, the system error text of a
// code made from a system error (facility 7), else "Unknown error 0x...".
std::u16string QoComErrorText(HRESULT result);

// The full path of a shared object loaded in the process whose file name (or full path) is the
// given one; empty when none is loaded.
std::u16string QoFindLoadedModule(LPCWSTR name);
