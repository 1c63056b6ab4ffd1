#pragma once

// The least of COM that plug-ins and automation clients need: GUIDs and their braced text, IUnknown
// and IClassFactory, class ids and ProgIDs from HKEY_CLASSES_ROOT of the registry store, and
// CoCreateInstance for in-process and local servers.
//
// An in-process server is a shared library named by the default value of
// "CLSID\{...}\InprocServer32"; it is opened with dlopen and asked for its class object through its
// exported function "DllGetClassObject".
//
// A local server is a program named by the default value of "CLSID\{...}\LocalServer32" (a full
// path, no arguments). It serves its objects on the D-Bus session bus under a name of its own (see
// QoComServeObjects): one instance is one process owning one name, its application object at the
// path "/" and every object it hands out at a path of its own, all through the interface
// "org.morvane.Com.Dispatch" (GetIDsOfNames, Invoke with the DISPATCH_ kind and variants,
// QueryInterface, Release). CoCreateInstance starts the program and waits, bounded, until it owns
// its name; the running object table lists the instances whose names are owned. On the client side
// a remote object is an IDispatch stand-in, one per object: two references to the same remote
// object are the same pointer.
//
// Interfaces are C++ classes with virtual functions in COM's slot order, so that a plug-in built
// with the same compiler implements them directly.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
constexpr HRESULT CO_E_APPNOTFOUND = static_cast<HRESULT>(0x800401F5u);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
constexpr HRESULT RPC_E_SERVER_DIED = static_cast<HRESULT>(0x80010007u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// Class contexts.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
// Accepted and without effect: there is one kind of server program here.
constexpr DWORD CLSCTX_ACTIVATE_32_BIT_SERVER = 0x40000;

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
// {00000000-0000-0000-0000-000000000000}
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {B196B288-BAB4-101A-B69C-00AA00341D07}; the interface itself is not declared here.
inline constexpr IID IID_IOleControl = {
    0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// The entry an in-process server exports (extern "C").
using QoDllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

// The class of a ProgID registered with a "CLSID" sub-key: CO_E_CLASSSTRING when it is not.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The braced text of a class id: *text is a block for CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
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

// An in-process server when the context allows one and the class names a library, else a local
// server when the context allows one and the class names a program. REGDB_E_CLASSNOTREG without
// either, CO_E_SERVER_EXEC_FAILURE when the context allows neither kind that the class has.
// In-process: CO_E_DLLNOTFOUND when the library does not open, CO_E_ERRORINDLL when it does not
// export "DllGetClassObject"; otherwise what the class object answers. Local: CO_E_APPNOTFOUND for a
// program that is not a full path to an executable file, CO_E_SERVER_EXEC_FAILURE when it cannot be
// started, ends, or does not own its name within QoComServerStartTimeout; otherwise what the new
// instance's application object answers to QueryInterface. Aggregation is not offered
// (CLASS_E_NOAGGREGATION).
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

// ---- Automation ----

using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
// A text with its length in bytes in the 4 bytes before it and a terminator after it; made by
// SysAllocString and its kin only, freed by SysFreeString.
using BSTR = char16_t*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// The variant types that travel: the scalars, texts, objects, and by-reference forms of each.
enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

class IDispatch;

struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union
    {
        int32_t lVal;
        int16_t iVal;
        uint16_t uiVal;
        uint32_t ulVal;
        int32_t intVal;
        uint32_t uintVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        int16_t* piVal;
        int32_t* plVal;
        uint16_t* puiVal;
        uint32_t* pulVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

struct DISPPARAMS
{
    VARIANTARG* rgvarg; // the last argument first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Neither is ever filled in here: callers pass null.
struct EXCEPINFO;
class ITypeInfo;

class IDispatch : public IUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

// Null for a null text; the allocations fail with null.
BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

void VariantInit(VARIANTARG* variant);
// Frees what the variant owns (its text, its object reference; nothing of a by-reference form) and
// leaves it VT_EMPTY. DISP_E_BADVARTYPE for a type not listed above (the variant is left as it is).
HRESULT VariantClear(VARIANTARG* variant);
// A copy that owns its own text and object reference; the destination is cleared first.
HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source);

// ---- Running object table ----

// A name of a running object; its display name is the instance's bus name.
class IMoniker : public IUnknown
{
public:
    virtual HRESULT GetDisplayName(void* bindContext, IMoniker* left, LPOLESTR* name) = 0;

protected:
    ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown
{
public:
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** copy) = 0;

protected:
    ~IEnumMoniker() = default;
};

// The instances of local servers that own their names on the session bus when the enumeration is
// made (or reset). GetObject gives the instance's application object.
class IRunningObjectTable : public IUnknown
{
public:
    virtual HRESULT IsRunning(IMoniker* name) = 0;
    virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
    virtual HRESULT EnumRunning(IEnumMoniker** monikers) = 0;

protected:
    ~IRunningObjectTable() = default;
};

// E_FAIL (and no table) without a session bus.
HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);

// ---- Local servers on the session bus ----

// The bus name prefix of every instance, and that of the instances of one class: the prefix, "C"
// and the class id's 32 hex digits, and ".". An instance started for a client is given the name
// of its class followed by "I", the client's process id, "_" and a number of the client's, as the
// argument after "-Embedding" on its command line.
inline constexpr const char* QoComBusNamePrefix = "org.morvane.Com.";
std::string QoComClassBusPrefix(REFCLSID clsid);

// A remote object's stand-in has the slots of IDispatch only. It answers QueryInterface for IUnknown
// and IDispatch, and for an interface declared here (one that the program uses through IDispatch
// alone, such as a product's application interface) when the remote object has it: the answer is
// then the IDispatch stand-in. Any other interface is E_NOINTERFACE, so that no caller reaches slots
// the stand-in does not have.
void QoComAllowDispatchInterface(REFIID iid);

// How long CoCreateInstance waits for a started program to own its name (milliseconds).
inline constexpr int QoComServerStartTimeout = 10000;

// Serves the root object to the clients of the session bus under busName (taken without queueing)
// until the connection to the bus closes; objects that calls hand out are served too, each while a
// client holds it. The root keeps the reference the call takes. Returns 0 when the bus went away,
// 1 when the bus or the name could not be had.
//
// Both sides reach the session bus at DBUS_SESSION_BUS_ADDRESS (else where GIO finds it); the
// connection is made again when that address changes, so that a test can bring a bus of its own.
int QoComServeObjects(const std::string& busName, IUnknown* root);

// ---- The OLE message filter of the GUI thread ----

// The settings a client makes around cross-process calls. There are no busy or not-responding
// dialogs here: the settings are kept and every call is recorded, in order, as a text such as
// "EnableBusyDialog(0)" or "SetRetryReply(-1)".
class COleMessageFilter
{
public:
    void SetMessagePendingDelay(DWORD milliseconds);
    void EnableBusyDialog(BOOL enable);
    void EnableNotRespondingDialog(BOOL enable);
    void SetRetryReply(DWORD reply);

    DWORD GetMessagePendingDelay() const { return messagePendingDelay; }
    bool IsBusyDialogEnabled() const { return busyDialog; }
    bool IsNotRespondingDialogEnabled() const { return notRespondingDialog; }
    DWORD GetRetryReply() const { return retryReply; }
    const std::vector<std::string>& GetCalls() const { return calls; }
    void ClearCalls() { calls.clear(); }

private:
    DWORD messagePendingDelay = 5000;
    bool busyDialog = true;
    bool notRespondingDialog = true;
    DWORD retryReply = 0;
    std::vector<std::string> calls;
};
// The process's filter (the program has one GUI thread).
COleMessageFilter* AfxOleGetMessageFilter();

// ---- Waiting ----

// Waits the time on the program's clock: the real one, or the one a test put in its place.
void Sleep(DWORD milliseconds);
using QoSleepClock = void (*)(DWORD milliseconds);
// Null puts the real clock back.
void QoSetSleepClock(QoSleepClock clock);

// ---- Holders ----

// One reference to an interface, released with the holder.
template <class Interface> class QoComPtr
{
public:
    QoComPtr() = default;
    // Takes the reference the pointer carries.
    explicit QoComPtr(Interface* taken) : pointer(taken) {}
    QoComPtr(const QoComPtr& other) : pointer(other.pointer)
    {
        if (pointer != nullptr)
            pointer->AddRef();
    }
    QoComPtr& operator=(QoComPtr other)
    {
        std::swap(pointer, other.pointer);
        return *this;
    }
    ~QoComPtr()
    {
        if (pointer != nullptr)
            pointer->Release();
    }
    Interface* Get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    // For an out parameter: what was held is released first.
    Interface** Out()
    {
        *this = QoComPtr();
        return &pointer;
    }

private:
    Interface* pointer = nullptr;
};

// A variant that is cleared with the holder.
struct QoVariant : VARIANT
{
    QoVariant() { VariantInit(this); }
    ~QoVariant() { VariantClear(this); }
    QoVariant(const QoVariant&) = delete;
    QoVariant& operator=(const QoVariant&) = delete;
};
