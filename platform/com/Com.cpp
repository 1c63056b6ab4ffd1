#include "platform/com/Com.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/HexText.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "platform/win32/SystemErrors.h"

namespace
{
bool ParseBraced(std::u16string_view text, GUID& guid)
{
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
    bool found = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                 (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(char16_t);
    if (found)
    {
        std::u16string buffer(size / sizeof(char16_t), u'\0');
        found = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                 &size) == ERROR_SUCCESS;
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        text = buffer;
        found = found && !text.empty();
    }
    RegCloseKey(key);
    return found;
}

struct ClassObject
{
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
};
std::mutex g_classObjectsLock;
std::vector<ClassObject> g_classObjects;
DWORD g_nextCookie = 1;

// The class object the process serves for the class, with a reference added; null when none.
IUnknown* FindClassObject(REFCLSID clsid)
{
    const std::lock_guard<std::mutex> hold(g_classObjectsLock);
    for (auto entry = g_classObjects.rbegin(); entry != g_classObjects.rend(); ++entry)
        if (entry->clsid == clsid)
        {
            entry->object->AddRef();
            return entry->object;
        }
    return nullptr;
}

// Opened libraries stay open: their objects may live as long as the process.
std::mutex g_librariesLock;
std::map<std::string, void*> g_libraries;
} // namespace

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
    auto* block = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (block == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *progId = block;
    return S_OK;
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return CO_E_SERVER_EXEC_FAILURE;
    if (IUnknown* served = FindClassObject(clsid))
    {
        IClassFactory* factory = nullptr;
        HRESULT result = served->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        served->Release();
        if (FAILED(result) || factory == nullptr)
            return FAILED(result) ? result : E_NOINTERFACE;
        result = factory->CreateInstance(nullptr, iid, object);
        factory->Release();
        if (SUCCEEDED(result) && *object == nullptr)
            return E_NOINTERFACE;
        return result;
    }
    std::u16string library;
    if (!ReadClassesText(u"CLSID\\" + QoGuidText(clsid) + u"\\InprocServer32", library))
        return REGDB_E_CLASSNOTREG;
    void* handle = nullptr;
    {
        const std::string path = QoUTF16ToUTF8(library);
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
    if (object == nullptr)
        return CO_E_OBJNOTREG;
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
    };
    const auto code = static_cast<uint32_t>(result);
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
    struct Search
    {
        std::string wanted;
        std::string found;
    } search{QoUTF16ToUTF8(name), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int
        {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == 0)
                return 0;
            const std::string path = info->dlpi_name;
            const size_t slash = path.rfind('/');
            const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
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
