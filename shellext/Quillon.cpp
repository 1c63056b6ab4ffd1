/*
 * Implements the COM side of a shell drop handler: the module's entries, the class factory,
 * registry access and the set-up of the handler object. A request runs from DllGetClassObject
 * through the factory to the CQuillon constructor, which creates a shell link, reads the
 * configured products and creates the handler to wrap. The interface methods then pass their calls
 * to the My... methods, and Load has to come before a drag because it stores the shortcut path the
 * drag is judged by. Factories and objects count themselves in g_cRefThisDll, which decides
 * whether the module may be unloaded.
 */
#include "shellext/Quillon.h"

#include <algorithm>
#include <cstring>

#include "platform/shell/ShellLink.h"
#include "platform/win32/LastError.h"

LONG g_cRefThisDll = 0;

namespace
{
// This path, OwnClassText and CLSID_Quillon spell the same class id and must change together.
constexpr char16_t ClassKeyPath[] = u"CLSID\\{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}";
constexpr char16_t ShellLinkClassText[] = u"{00021401-0000-0000-C000-000000000046}";
constexpr char16_t OwnClassText[] = u"{5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}";

// Folds only a to z, which is enough for the hexadecimal digits of a class id; other letters must
// match exactly.
bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

HKEY OpenClassesKey(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    const std::u16string full = u"Software\\Classes\\" + path;
    return RegOpenKeyExW(root, full.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

HKEY OpenChild(HKEY parent, const std::u16string& name)
{
    HKEY key = nullptr;
    if (parent == nullptr)
        return nullptr;
    return RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// Asks for type and size first, then for the data. The text is assigned only on success, so a
// caller's default survives a failure.
bool ReadStringOf(HKEY key, const char16_t* name, std::u16string& text)
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The size is in bytes. The spare unit leaves room for an odd last byte: 11 bytes give 11 / 2
    // + 1 = 6 units, which is 12 bytes.
    std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
    // The type is tested again because the value may be changed between the two calls.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The data up to its first NUL (all of it when it has none).
    buffer.resize(std::min<size_t>(size / sizeof(char16_t), buffer.size()));
    const size_t nul = buffer.find(u'\0');
    text = nul == std::u16string::npos ? buffer : buffer.substr(0, nul);
    return true;
}

bool ReadDwordOf(HKEY key, const char16_t* name, DWORD& value)
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof(DWORD))
        return false;
    DWORD read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS)
        return false;
    value = read;
    return true;
}

// Appends to the list, which lets SubKeyNames join two hives. Any failing status ends the listing,
// not just the end of the sub-keys.
void ListNames(HKEY key, std::vector<std::u16string>& names)
{
    if (key == nullptr)
        return;
    for (DWORD index = 0;; ++index)
    {
        std::u16string name;
        if (QuillonEnumKeyName(key, index, 512, name) != ERROR_SUCCESS)
            return;
        if (!name.empty())
            names.push_back(name);
    }
}
} // namespace

// The length must be at least 1, because the buffer grows by doubling. From 512 units it takes up
// to seven enlargements to reach 65536; a name that still does not fit returns ERROR_MORE_DATA.
LSTATUS QuillonEnumKeyName(HKEY key, DWORD index, size_t length, std::u16string& name)
{
    // Names are read whole: a buffer that is too small is made larger and the index read again.
    name.assign(length, u'\0');
    DWORD size = static_cast<DWORD>(name.size());
    LSTATUS status = RegEnumKeyExW(key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    while (status == ERROR_MORE_DATA && name.size() < (1u << 16))
    {
        name.assign(name.size() * 2, u'\0');
        // The call takes size as the capacity and writes a length back into it, so it is set anew
        // before every try.
        size = static_cast<DWORD>(name.size());
        status = RegEnumKeyExW(key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    }
    // On success size is the name's length without its NUL. On failure the name still holds buffer
    // contents, so callers must look at the status first.
    if (status == ERROR_SUCCESS)
        name.resize(std::min<size_t>(size, name.size()));
    return status;
}

// --- CDualHiveKey ---

bool CDualHiveKey::Open(const std::u16string& path)
{
    Close();
    user = OpenClassesKey(HKEY_CURRENT_USER, path);
    machine = OpenClassesKey(HKEY_LOCAL_MACHINE, path);
    return IsPresent();
}

bool CDualHiveKey::OpenSubKey(const CDualHiveKey& parent, const std::u16string& name)
{
    // The old handles are closed before the parent is used, so the parent must be a different
    // object.
    Close();
    user = OpenChild(parent.user, name);
    machine = OpenChild(parent.machine, name);
    return IsPresent();
}

void CDualHiveKey::Close()
{
    if (user != nullptr)
        RegCloseKey(user);
    if (machine != nullptr)
        RegCloseKey(machine);
    // Nulling the handles makes a second Close, such as the destructor's, do nothing.
    user = nullptr;
    machine = nullptr;
}

bool CDualHiveKey::ReadString(const char16_t* name, std::u16string& text) const
{
    // The machine's key is asked only when the user's has no readable string. An empty user string
    // still counts as found and hides the machine's.
    return ReadStringOf(user, name, text) || ReadStringOf(machine, name, text);
}

bool CDualHiveKey::ReadDword(const char16_t* name, DWORD& value) const
{
    // A user value of 0 also counts as found, so a user can switch off a flag that the machine's
    // key sets to 1.
    return ReadDwordOf(user, name, value) || ReadDwordOf(machine, name, value);
}

std::vector<std::u16string> CDualHiveKey::SubKeyNames() const
{
    std::vector<std::u16string> names;
    ListNames(user, names);
    ListNames(machine, names);
    return names;
}

// --- exports ---

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_Quillon)
        return CLASS_E_CLASSNOTAVAILABLE;
    return QoComCreate<CQuillonClassFactory>(iid, object);
}

extern "C" HRESULT DllCanUnloadNow()
{
    return g_cRefThisDll == 0 ? S_OK : S_FALSE;
}

// --- CQuillonClassFactory ---

CQuillonClassFactory::CQuillonClassFactory() : QoComObjectOf(0)
{
    // A factory counts like an object, so the module stays loaded while a client holds only the
    // factory.
    ++g_cRefThisDll;
}

CQuillonClassFactory::~CQuillonClassFactory()
{
    --g_cRefThisDll;
}

HRESULT CQuillonClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    // The constructor cannot report failure, so an object without a wrapped handler is still
    // handed out; its calls that need the handler return E_FAIL.
    return QoComCreate<CQuillon>(iid, object);
}

HRESULT CQuillonClassFactory::LockServer(BOOL)
{
    return S_OK;
}

// --- CQuillon ---

CQuillon::CQuillon() : QoComObjectOf(0)
{
    // Counted before anything can return early, since the destructor takes one off in every case.
    // Members that an early return leaves unset stay null or empty, and the other methods test for
    // that.
    ++g_cRefThisDll;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&m_pShellLink))) ||
        m_pShellLink == nullptr)
    {
        m_pShellLink = nullptr;
        return;
    }
    CDualHiveKey classKey;
    if (!classKey.Open(ClassKeyPath))
        return;
    CDualHiveKey products;
    if (products.OpenSubKey(classKey, u"Products"))
    {
        // A product present in both hives is listed twice. Both entries get the same flags, as
        // each is read through both hives.
        for (const std::u16string& name : products.SubKeyNames())
        {
            ProductEntry entry;
            entry.name = name;
            CDualHiveKey product;
            if (product.OpenSubKey(products, name))
            {
                DWORD value = 0;
                entry.WaitForDDE = product.ReadDword(u"WaitForDDE", value) && value != 0;
                value = 0;
                entry.OnlyRegistered = product.ReadDword(u"OnlyRegistered", value) && value != 0;
            }
            // The entry is kept even if its key cannot be opened; both flags are then false.
            m_products.push_back(std::move(entry));
        }
    }
    std::u16string original;
    // A missing or empty value selects the shell's own link class as the one to wrap.
    if (!classKey.ReadString(u"OriginalGUID", original) || original.empty())
        original = ShellLinkClassText;
    // The object never wraps its own class: named by its text, or by any text (a ProgID) that
    // names it, which would otherwise make each new object create another without end.
    if (EqualIgnoringCase(original, OwnClassText))
        return;
    // A text that resolves to no class ends the set-up with the products known but nothing
    // wrapped.
    CLSID wrapped{};
    if (FAILED(CLSIDFromString(original.c_str(), &wrapped)) || wrapped == CLSID_Quillon)
        return;
    if (FAILED(CoCreateInstance(wrapped, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTarget,
                                reinterpret_cast<void**>(&m_pWrappedDropTarget))))
    {
        m_pWrappedDropTarget = nullptr;
        return;
    }
    // The file interface is taken from the same object as the drop target, so the shortcut loaded
    // by MyLoad is the one that object later handles drops for.
    if (m_pWrappedDropTarget != nullptr &&
        FAILED(m_pWrappedDropTarget->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&m_pWrappedPersistFile))))
        m_pWrappedPersistFile = nullptr;
}

CQuillon::~CQuillon()
{
    if (m_pShellLink != nullptr)
        m_pShellLink->Release();
    if (m_pWrappedDropTarget != nullptr)
        m_pWrappedDropTarget->Release();
    // Both wrapped pointers may lead to one object, but each holds its own reference and is
    // released separately.
    if (m_pWrappedPersistFile != nullptr)
        m_pWrappedPersistFile->Release();
    // Comes last, so the module does not report itself unloadable while the releases above are
    // still running.
    --g_cRefThisDll;
}

HRESULT CQuillon::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr)
        return E_POINTER;
    *clsid = CLSID_Quillon;
    return S_OK;
}

HRESULT CQuillon::IsDirty()
{
    // The object never has changes to save, which fits Save always failing.
    return S_FALSE;
}

HRESULT CQuillon::Load(LPCOLESTR fileName, DWORD mode)
{
    return MyLoad(fileName, mode);
}

HRESULT CQuillon::Save(LPCOLESTR, BOOL)
{
    return E_FAIL;
}

HRESULT CQuillon::SaveCompleted(LPCOLESTR)
{
    return E_FAIL;
}

HRESULT CQuillon::GetCurFile(LPOLESTR* fileName)
{
    // Cleared even though the call fails, so the caller does not hold an undefined pointer.
    if (fileName != nullptr)
        *fileName = nullptr;
    return E_FAIL;
}

HRESULT CQuillon::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    return MyDragEnter(data, keyState, point, effect);
}

HRESULT CQuillon::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    return MyDragOver(keyState, point, effect);
}

HRESULT CQuillon::DragLeave()
{
    return MyDragLeave();
}

HRESULT CQuillon::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    return MyDrop(data, keyState, point, effect);
}

HRESULT CQuillon::MyLoad(LPCOLESTR fileName, DWORD mode)
{
    // Path and mode are stored before the wrapped handler is looked at, so MyDragEnter can use
    // them even when this call returns E_FAIL. A null file name becomes an empty text, which is
    // also what the wrapped handler then receives.
    m_shortcutPath = fileName != nullptr ? std::u16string(fileName) : std::u16string();
    m_mode = mode;
    if (m_pWrappedPersistFile == nullptr)
        return E_FAIL;
    return m_pWrappedPersistFile->Load(m_shortcutPath.c_str(), mode);
}
