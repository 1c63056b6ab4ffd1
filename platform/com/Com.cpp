/*
 * Resolves COM class ids and names through the registry, creates objects, and supplies the BSTR,
 * VARIANT, message filter and sleep helpers around them. A creation request tries the class
 * objects registered in this process first, then the registry, which leads either to a shared
 * library opened with dlopen or to a separately started server program. Both in-process routes end
 * in an IClassFactory whose CreateInstance fills the caller's pointer. Three mutexes guard
 * separate state: the class object table with its cookie counter, the map of opened libraries, and
 * the filter's settings with their call record. Texts handed to callers come in two kinds with
 * different release functions, CoTaskMemFree and SysFreeString, which must not be mixed.
 */
#include "platform/com/Com.h"

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/HexText.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "platform/win32/SystemErrors.h"
#include "platform/com/ComBus.h"
#include "platform/com/ComObject.h"

namespace
{
// Accepts exactly the 38-character braced form. The fields are written as they are parsed, so a
// failure part way leaves guid half filled; callers therefore parse into a local and copy it out
// only on success.
bool ParseBraced(std::u16string_view text, GUID& guid)
{
    // The length test comes first because the fixed indexes after it would otherwise read past a
    // shorter text.
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return false;
    uint64_t value = 0;
    const auto field = [&](size_t at, size_t digits) { return QoReadHexDigits(text, at, digits, value); };
    if (!field(1, 8))
        return false;
    guid.Data1 = static_cast<uint32_t>(value);
    if (!field(10, 4))
        return false;
    guid.Data2 = static_cast<uint16_t>(value);
    if (!field(15, 4))
        return false;
    guid.Data3 = static_cast<uint16_t>(value);
    for (size_t i = 0; i < 8; ++i)
    {
        // The last eight bytes straddle the dash at index 24: bytes 0 and 1 start at 20 and 22,
        // bytes 2 to 7 at 25, 27 and so on up to 35, which ends just before the closing brace at
        // 37.
        if (!field(i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2), 2))
            return false;
        guid.Data4[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The default value of a key of HKEY_CLASSES_ROOT; false when the key or the text is not there.
bool ReadClassesText(const std::u16string& path, std::u16string& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query asks only for type and size, so that the buffer can be sized before the data
    // is read. A value of another type, or one too short for a single character, counts as not
    // there.
    bool found = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                 (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(char16_t);
    if (found)
    {
        std::u16string buffer(size / sizeof(char16_t), u'\0');
        found = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                 &size) == ERROR_SUCCESS;
        // The stored size may include the terminator: "abcd" kept in 10 bytes gives 5 units, cut
        // back to 4 here. Data stored without a terminator works too, because c_str() supplies
        // one.
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        text = buffer;
        // An empty value counts as missing, so callers that get true always have a text to work
        // with.
        found = found && !text.empty();
    }
    RegCloseKey(key);
    return found;
}

// One registration. Several entries may carry the same clsid; the cookie tells them apart, and the
// vector keeps them in order of registration.
struct ClassObject
{
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
};
std::mutex g_classObjectsLock;
std::vector<ClassObject> g_classObjects;
// Guarded by g_classObjectsLock. Counting starts at 1, so the 0 that CoRegisterClassObject stores
// before its context check is not the first registration's cookie.
DWORD g_nextCookie = 1;

// The class object the process serves for the class, with a reference added; null when none.
IUnknown* FindClassObject(REFCLSID clsid)
{
    const std::lock_guard<std::mutex> hold(g_classObjectsLock);
    // Searching from the back lets the newest registration win; once that one is revoked, an
    // earlier one for the same class is found again.
    for (auto entry = g_classObjects.rbegin(); entry != g_classObjects.rend(); ++entry)
        if (entry->clsid == clsid)
        {
            // The reference is added while the lock is held; otherwise CoRevokeClassObject on
            // another thread could release the table's reference before the caller has its own.
            entry->object->AddRef();
            return entry->object;
        }
    return nullptr;
}

// Opened libraries stay open: their objects may live as long as the process.
std::mutex g_librariesLock;
// Keyed by the UTF-8 path as registered, so two spellings of one file make two entries. Failed
// opens are not stored, and a later request tries again.
std::map<std::string, void*> g_libraries;
} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (progId == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    GUID guid{};
    std::u16string classText;
    // Unlike CLSIDFromString, this refuses a braced class id. *clsid is left untouched on failure.
    if (progId[0] == 0 || progId[0] == u'{' ||
        !ReadClassesText(std::u16string(progId) + u"\\CLSID", classText) || !ParseBraced(classText, guid))
        return CO_E_CLASSSTRING;
    *clsid = guid;
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (text == nullptr)
        return E_INVALIDARG;
    *text = QoComTaskText(QoGuidText(clsid));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (text == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    GUID guid{};
    if (ParseBraced(text, guid))
    {
        *clsid = guid;
        return S_OK;
    }
    // A ProgID names its class under "<ProgID>\CLSID"; a text with a brace is not a ProgID.
    std::u16string classText;
    if (text[0] != 0 && text[0] != u'{' && ReadClassesText(std::u16string(text) + u"\\CLSID", classText) &&
        ParseBraced(classText, guid))
    {
        *clsid = guid;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

int StringFromGUID2(const GUID& guid, LPOLESTR buffer, int size)
{
    const std::u16string text = QoGuidText(guid);
    // The size counts characters, not bytes, and must leave room for the terminator: 39 is enough,
    // while 38 returns 0 and writes nothing.
    if (buffer == nullptr || size < static_cast<int>(text.size()) + 1)
        return 0;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return static_cast<int>(text.size()) + 1;
}

std::u16string QoGuidText(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    // The output is 38 ASCII characters, so widening each char gives the UTF-16 text directly; the
    // terminator at index 38 is left out.
    return std::u16string(text, text + 38);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (progId == nullptr)
        return E_INVALIDARG;
    *progId = nullptr;
    std::u16string text;
    if (!ReadClassesText(u"CLSID\\" + QoGuidText(clsid) + u"\\ProgID", text))
        return REGDB_E_CLASSNOTREG;
    *progId = QoComTaskText(text);
    return *progId != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Any block meant for this function has to come from malloc, since it goes straight to free. Null
// is allowed.
void CoTaskMemFree(void* block)
{
    std::free(block);
}

// The output is cleared before anything else can fail, so apart from the E_POINTER case a caller
// never sees a stale pointer after an error.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    // Class objects the process serves itself come before the registry.
    IUnknown* served = (context & CLSCTX_INPROC_SERVER) != 0 ? FindClassObject(clsid) : nullptr;
    // Once a served class object is found its answer is final: a failure here does not fall
    // through to the registry.
    if (served != nullptr)
    {
        IClassFactory* factory = nullptr;
        HRESULT result = served->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        // The factory pointer carries its own reference from QueryInterface, so the one added by
        // FindClassObject can go now, whether or not the query succeeded.
        served->Release();
        if (FAILED(result) || factory == nullptr)
            return FAILED(result) ? result : E_NOINTERFACE;
        result = factory->CreateInstance(nullptr, iid, object);
        factory->Release();
        // A factory that reports success but leaves the pointer null is turned into an error, so
        // success from an in-process class implies a usable object.
        if (SUCCEEDED(result) && *object == nullptr)
            return E_NOINTERFACE;
        return result;
    }
    const std::u16string classKey = u"CLSID\\" + QoGuidText(clsid);
    std::u16string library, program;
    const bool inProcess = ReadClassesText(classKey + u"\\InprocServer32", library);
    const bool local = ReadClassesText(classKey + u"\\LocalServer32", program);
    if (!inProcess && !local)
        return REGDB_E_CLASSNOTREG;
    // In-process wins when both the registration and the context allow it. With both keys present,
    // a context of CLSCTX_LOCAL_SERVER alone starts the program; CLSCTX_REMOTE_SERVER alone
    // matches neither kind and gives CO_E_SERVER_EXEC_FAILURE.
    if (!(inProcess && (context & CLSCTX_INPROC_SERVER) != 0))
    {
        if (local && (context & CLSCTX_LOCAL_SERVER) != 0)
            return QoStartLocalServer(clsid, program, iid, object);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    void* handle = nullptr;
    {
        const std::string path = QoUTF16ToUTF8(library);
        // Held from the lookup through dlopen to the insertion, so two threads asking for the same
        // path share one handle. It is released before the library's entry point is called.
        const std::lock_guard<std::mutex> hold(g_librariesLock);
        auto found = g_libraries.find(path);
        if (found == g_libraries.end())
        {
            // The library the user registered, by its full path: a bare name is not searched for.
            handle =
                path.empty() || path.front() != '/' ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
                return CO_E_DLLNOTFOUND;
            found = g_libraries.emplace(path, handle).first;
        }
        handle = found->second;
    }
    // Every server exports this same name, so it is looked up through the library's own handle;
    // RTLD_LOCAL also keeps one server's symbols from satisfying another's references.
    auto entry = reinterpret_cast<QoDllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (entry == nullptr)
        return CO_E_ERRORINDLL;
    IClassFactory* factory = nullptr;
    HRESULT result = entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result))
        return result;
    if (factory == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    result = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    if (SUCCEEDED(result) && *object == nullptr)
        return E_NOINTERFACE;
    return result;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie)
{
    (void)flags;
    if (cookie == nullptr || classObject == nullptr)
        return E_INVALIDARG;
    *cookie = 0;
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return E_INVALIDARG;
    // One lock covers the table and the counter, so each entry gets its own cookie even when
    // threads register at the same time.
    const std::lock_guard<std::mutex> hold(g_classObjectsLock);
    classObject->AddRef();
    g_classObjects.push_back({g_nextCookie, clsid, classObject});
    *cookie = g_nextCookie++;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* object = nullptr;
    {
        const std::lock_guard<std::mutex> hold(g_classObjectsLock);
        for (auto entry = g_classObjects.begin(); entry != g_classObjects.end(); ++entry)
            if (entry->cookie == cookie)
            {
                object = entry->object;
                g_classObjects.erase(entry);
                break;
            }
    }
    // CoRegisterClassObject refuses null objects, so null here can only mean that no entry had the
    // cookie.
    if (object == nullptr)
        return CO_E_OBJNOTREG;
    // Released after the lock is dropped: this may be the last reference, and a destructor that
    // called back into the class object functions would block on the non-recursive mutex.
    object->Release();
    return S_OK;
}

std::u16string QoComErrorText(HRESULT result)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {0x00000000u, u"The operation completed successfully."},
        {0x80004001u, u"Not implemented."},
        {0x80004002u, u"No such interface supported."},
        {0x80004003u, u"Invalid pointer."},
        {0x80004005u, u"Unspecified error."},
        {0x8007000Eu, u"Not enough memory resources are available to complete this operation."},
        {0x80070057u, u"The parameter is incorrect."},
        {0x80040110u, u"Class does not support aggregation (or class object is remote)."},
        {0x80040111u, u"ClassFactory cannot supply requested class."},
        {0x80040154u, u"Class not registered."},
        {0x800401F3u, u"Invalid class string."},
        {0x800401F8u, u"DLL for class not found."},
        {0x800401F9u, u"Error in the DLL."},
        {0x80080005u, u"Server execution failed."},
        {0x800401F5u, u"Application not found."},
        {0x800401E3u, u"Operation unavailable."},
        {0x80010108u, u"The object invoked has disconnected from its clients."},
        {0x80010007u, u"The callee (server [not server application]) is not available and disappeared; all "
                      u"connections are invalid. The call did not execute."},
        {0x80020001u, u"Unknown interface."},
        {0x80020003u, u"Member not found."},
        {0x80020004u, u"Parameter not found."},
        {0x80020005u, u"Type mismatch."},
        {0x80020006u, u"Unknown name."},
        {0x80020008u, u"Bad variable type."},
        {0x80020009u, u"Exception occurred."},
        {0x8002000Eu, u"Invalid number of parameters."},
    };
    const auto code = static_cast<uint32_t>(result);
    // The table is consulted before the system texts, so 0x8007000E and 0x80070057 get the wording
    // above although they are facility 7 codes.
    if (const auto found = texts.find(code); found != texts.end())
        return found->second;
    // A system error carried as a result code: facility 7 with the error in the low word.
    if ((code & 0xFFFF0000u) == 0x80070000u)
    {
        char16_t buffer[512] = {};
        if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code & 0xFFFFu, 0, buffer, 512, nullptr) != 0)
            return buffer;
    }
    char text[40];
    std::snprintf(text, sizeof text, "Unknown error 0x%08X", code);
    return QoUTF8ToUTF16(text);
}

std::u16string QoFindLoadedModule(LPCWSTR name)
{
    if (name == nullptr || name[0] == 0)
        return {};
    // The callback below is a plain C function pointer and cannot capture, so the wanted name and
    // the result travel through its data argument.
    struct Search
    {
        std::string wanted;
        std::string found;
    } search{QoUTF16ToUTF8(name), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int
        {
            auto* search = static_cast<Search*>(data);
            // Entries without a name, such as the main program under glibc, cannot match and are
            // skipped.
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == 0)
                return 0;
            const std::string path = info->dlpi_name;
            const size_t slash = path.rfind('/');
            const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
            // The comparison is exact and case-sensitive: "libfoo.so" matches "/usr/lib/libfoo.so"
            // but not "/usr/lib/libfoo.so.1". Returning 1 ends the walk, so the first match wins.
            if (path == search->wanted || file == search->wanted)
            {
                search->found = path;
                return 1;
            }
            return 0;
        },
        &search);
    return QoUTF8ToUTF16(search.found);
}

// ---- Texts and variants ----

namespace
{
// The byte length sits in the 4 bytes before the text.
char16_t* AllocateText(UINT length)
{
    // The largest length let through is 0x3FFFFFF5, which makes a block of exactly 0x7FFFFFF0
    // bytes. Without the limit, length + 1 could wrap to 0 and the byte count could overflow its
    // 32-bit prefix.
    if (length > (0x7FFFFFF0u - sizeof(uint32_t)) / sizeof(char16_t) - 1)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(char16_t)));
    if (block == nullptr)
        return nullptr;
    const uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, sizeof bytes);
    // The caller gets a pointer 4 bytes into the block, which is why only SysFreeString may free
    // it. A length of 3 makes a 12-byte block: a prefix holding 6, three characters and the
    // terminator. The characters are not yet initialized.
    auto* text = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    text[length] = 0;
    return text;
}

// Says whether a variant of this type can be cleared or copied. Only VT_BYREF is stripped, so a
// type with VT_ARRAY set matches no case and is refused. VT_EMPTY and VT_NULL have no by-reference
// form, and VT_VARIANT exists only as one.
bool IsKnownType(VARTYPE type)
{
    switch (type & ~VT_BYREF)
    {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return (type & VT_BYREF) == 0 || ((type & ~VT_BYREF) != VT_EMPTY && (type & ~VT_BYREF) != VT_NULL);
    case VT_VARIANT:
        return (type & VT_BYREF) != 0;
    default:
        return false;
    }
}

std::mutex g_filterLock;
QoSleepClock g_sleepClock = nullptr;
} // namespace

BSTR SysAllocString(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const char16_t* text, UINT length)
{
    char16_t* made = AllocateText(length);
    // Exactly length characters are copied, embedded zeros included, so text must have that many.
    // A null text gives a zero-filled string for the caller to write into.
    if (made != nullptr && text != nullptr)
        std::memcpy(made, text, length * sizeof(char16_t));
    else if (made != nullptr)
        std::memset(made, 0, length * sizeof(char16_t));
    return made;
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    // The length comes from the prefix rather than a search for the terminator, so embedded zeros
    // count. The pointer must therefore be one that the SysAllocString functions made.
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(char16_t);
}

void VariantInit(VARIANTARG* variant)
{
    if (variant == nullptr)
        return;
    std::memset(variant, 0, sizeof *variant);
    variant->vt = VT_EMPTY;
}

// The variant must have been initialized, because its type decides whether the pointer in it is
// freed or released.
HRESULT VariantClear(VARIANTARG* variant)
{
    if (variant == nullptr)
        return E_INVALIDARG;
    if (!IsKnownType(variant->vt))
        return DISP_E_BADVARTYPE;
    // The switch uses the full type, flag included: VT_BYREF | VT_BSTR lands in the default case,
    // and the caller's text is not freed.
    switch (variant->vt)
    {
    case VT_BSTR:
        SysFreeString(variant->bstrVal);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (variant->punkVal != nullptr)
            variant->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source)
{
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (!IsKnownType(source->vt))
        return DISP_E_BADVARTYPE;
    // Copying onto itself has to stop before the clear, which would free the very text or
    // reference about to be copied.
    if (destination == source)
        return S_OK;
    const HRESULT cleared = VariantClear(destination);
    if (FAILED(cleared))
        return cleared;
    *destination = *source;
    // After the plain copy both variants hold the same pointer, so an owned text is duplicated and
    // an object gets another reference. By-reference forms keep pointing at the same storage.
    if (source->vt == VT_BSTR && source->bstrVal != nullptr)
    {
        destination->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (destination->bstrVal == nullptr)
        {
            // The destination's old value is already gone at this point, so it is left empty; the
            // source keeps its text.
            VariantInit(destination);
            return E_OUTOFMEMORY;
        }
    }
    else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal != nullptr)
        source->punkVal->AddRef();
    return S_OK;
}

// ---- The message filter and the clock ----

namespace
{
void Record(std::vector<std::string>& calls, const char* name, long long value)
{
    calls.push_back(std::string(name) + "(" + std::to_string(value) + ")");
}
} // namespace

void COleMessageFilter::SetMessagePendingDelay(DWORD milliseconds)
{
    // The setting and its record change under one lock, as in the other setters, so the order of
    // the recorded calls is the order in which the settings took effect.
    const std::lock_guard<std::mutex> hold(g_filterLock);
    messagePendingDelay = milliseconds;
    Record(calls, "SetMessagePendingDelay", milliseconds);
}

void COleMessageFilter::EnableBusyDialog(BOOL enable)
{
    const std::lock_guard<std::mutex> hold(g_filterLock);
    busyDialog = enable != FALSE;
    // The record keeps the number passed in, while the setting keeps only whether it was nonzero:
    // 2 is recorded as 2 and stored as true.
    Record(calls, "EnableBusyDialog", enable);
}

void COleMessageFilter::EnableNotRespondingDialog(BOOL enable)
{
    const std::lock_guard<std::mutex> hold(g_filterLock);
    notRespondingDialog = enable != FALSE;
    Record(calls, "EnableNotRespondingDialog", enable);
}

void COleMessageFilter::SetRetryReply(DWORD reply)
{
    const std::lock_guard<std::mutex> hold(g_filterLock);
    retryReply = reply;
    // The signed cast makes 0xFFFFFFFF appear as -1; widened directly to long long it would read
    // 4294967295.
    Record(calls, "SetRetryReply", static_cast<int32_t>(reply));
}

COleMessageFilter* AfxOleGetMessageFilter()
{
    // Built on the first call and kept for the whole process; callers share it and must not delete
    // it.
    static COleMessageFilter filter;
    return &filter;
}

void Sleep(DWORD milliseconds)
{
    // An installed clock replaces the real wait entirely, so the call returns as soon as that
    // function does.
    if (QoSleepClock clock = g_sleepClock)
    {
        clock(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void QoSetSleepClock(QoSleepClock clock)
{
    g_sleepClock = clock;
}
