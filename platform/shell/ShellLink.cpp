/*
 * Serves shortcut files as COM objects inside the process. QoRegisterShellClasses registers one
 * static factory, which makes a new ShellLink for each request. Load parses a file into the
 * object, and the getters then answer from that parsed copy without going back to the disk.
 * Resolve and the drop target methods append a line to the shell record and act on nothing else.
 * The methods that would change a link answer E_NOTIMPL.
 */
#include "platform/shell/ShellLink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/shell/ShellLinkFile.h"
#include "platform/shell/ShellRecord.h"
#include "platform/win32/PathText.h"

namespace
{
// Copies the text cut to the buffer, with its terminator; false without a usable buffer.
bool CopyOut(const std::u16string& text, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return false;
    // One place is kept for the terminator: a buffer of 5 takes at most 4 characters. A cut text
    // still counts as success, so the caller is not told that something is missing.
    const size_t count = std::min(text.size(), size_t(size) - 1);
    std::memcpy(buffer, text.data(), count * sizeof(char16_t));
    buffer[count] = 0;
    return true;
}

std::u16string LinkNumber(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return QoUTF8ToUTF16(text);
}

// A null effect is written as "null". The value shown is the one the caller passed in, because the
// drag methods build this text before Answer changes it.
std::u16string PointText(DWORD keys, POINTL point, const DWORD* effect)
{
    return u" keys=" + LinkNumber("%lld", keys) + u" point=" + LinkNumber("%lld", point.x) + u"," + LinkNumber("%lld", point.y) +
           u" effect=" + (effect != nullptr ? LinkNumber("%lld", *effect) : std::u16string(u"null"));
}

// One IUnknown shared by every interface.
class ShellLink final : public QoComObject<QoComInterface<IShellLinkW, IID_IShellLinkW>,
                                           QoComInterface<IShellLinkDataList, IID_IShellLinkDataList>,
                                           QoComInterface<IPersistFile, IID_IPersistFile, IID_IPersist>,
                                           QoComInterface<IDropTarget, IID_IDropTarget>>
{
public:
    ShellLink() : QoComObjectOf(0) {}

    // IShellLinkW
    HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD) override
    {
        // Zeroed before anything can fail; no file details are filled in.
        if (findData != nullptr)
            std::memset(findData, 0, sizeof *findData);
        // Unlike the getters that go through Text, this does not look at loaded: before a Load it
        // answers from the default-built link.
        const std::u16string path = link.TargetPath();
        if (!CopyOut(path, file, size))
            return E_INVALIDARG;
        return path.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetIDList(ITEMIDLIST**) override { return E_NOTIMPL; }
    HRESULT SetIDList(const ITEMIDLIST*) override { return E_NOTIMPL; }
    HRESULT GetDescription(LPWSTR name, int size) override { return Text(link.name, name, size); }
    HRESULT SetDescription(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetWorkingDirectory(LPWSTR folder, int size) override
    {
        return Text(link.workingDirectory, folder, size);
    }
    HRESULT SetWorkingDirectory(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetArguments(LPWSTR arguments, int size) override { return Text(link.arguments, arguments, size); }
    HRESULT SetArguments(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetHotkey(WORD* hotKey) override { return Give(hotKey, link.hotKey); }
    HRESULT SetHotkey(WORD) override { return E_NOTIMPL; }
    HRESULT GetShowCmd(int* showCommand) override
    {
        // Give deduces one type from both arguments, so the value is cast to the int that the
        // caller's pointer names.
        return Give(showCommand, static_cast<int>(link.showCommand));
    }
    HRESULT SetShowCmd(int) override { return E_NOTIMPL; }
    HRESULT GetIconLocation(LPWSTR path, int size, int* index) override
    {
        if (index == nullptr)
            return E_INVALIDARG;
        *index = link.iconIndex;
        // The index is already stored at this point, so it is set even when Text refuses the
        // buffer or no file is loaded.
        return Text(link.iconLocation, path, size);
    }
    HRESULT SetIconLocation(LPCWSTR, int) override { return E_NOTIMPL; }
    HRESULT SetRelativePath(LPCWSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT Resolve(HWND window, DWORD flags) override
    {
        // Nothing is searched for, installed or repaired: the request is only recorded.
        QoAppendShellRecord(u"ShellLink.Resolve link=" + path + u" window=" +
                            LinkNumber("%lld", static_cast<long long>(reinterpret_cast<uintptr_t>(window))) +
                            u" flags=" + LinkNumber("0x%llX", flags));
        // Success means only that a file was loaded; whether its target exists is not looked at.
        return loaded ? S_OK : E_FAIL;
    }
    HRESULT SetPath(LPCWSTR) override { return E_NOTIMPL; }

    // IShellLinkDataList
    HRESULT AddDataBlock(void*) override { return E_NOTIMPL; }
    HRESULT CopyDataBlock(DWORD, void** block) override
    {
        // The caller's pointer is cleared although the call is refused, so it does not keep a
        // stale address.
        if (block != nullptr)
            *block = nullptr;
        return E_NOTIMPL;
    }
    HRESULT RemoveDataBlock(DWORD) override { return E_NOTIMPL; }
    HRESULT GetFlags(DWORD* flags) override { return Give(flags, link.linkFlags); }
    HRESULT SetFlags(DWORD) override { return E_NOTIMPL; }

    // IPersistFile
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (clsid == nullptr)
            return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    // S_FALSE means unchanged: the setters refuse, so the object has nothing to save.
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD) override
    {
        // Read into a local first. When the file cannot be read or parsed, the link, path and
        // loaded state of an earlier Load stay as they were.
        QoShellLinkFile read;
        if (!QoReadShellLinkFile(fileName, read))
            return E_FAIL;
        link = std::move(read);
        // A null name cannot get here, since QoReadShellLinkFile has already refused it.
        path = fileName;
        loaded = true;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT GetCurFile(LPOLESTR* fileName) override
    {
        if (fileName == nullptr)
            return E_POINTER;
        *fileName = nullptr;
        // S_FALSE with a null name tells "no file yet" apart from a failure. After a Load the
        // caller gets the name exactly as it was passed in.
        if (!loaded)
            return S_FALSE;
        *fileName = QoComTaskText(path);
        return *fileName != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // IDropTarget: the shell's own handler, recorded. A drag is answered with the copy effect when
    // the source offers it.
    HRESULT DragEnter(IDataObject*, DWORD keys, POINTL point, DWORD* effect) override
    {
        // Recorded before Answer, which overwrites the effect: the record keeps what the source
        // offered, not the reply.
        QoAppendShellRecord(u"ShellLink.DragEnter link=" + path + PointText(keys, point, effect));
        return Answer(effect);
    }
    HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        QoAppendShellRecord(u"ShellLink.DragOver link=" + path + PointText(keys, point, effect));
        return Answer(effect);
    }
    HRESULT DragLeave() override
    {
        QoAppendShellRecord(u"ShellLink.DragLeave link=" + path);
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD keys, POINTL point, DWORD* effect) override
    {
        QoAppendShellRecord(u"ShellLink.Drop link=" + path + PointText(keys, point, effect));
        return Answer(effect);
    }

private:
    // Private, so code outside cannot put the object on the stack or delete it past its reference
    // count.
    ~ShellLink() override = default;

    // Shared by the text getters: E_FAIL before the first successful Load, E_INVALIDARG for a null
    // buffer or a size below 1.
    HRESULT Text(const std::u16string& text, LPWSTR buffer, int size) const
    {
        if (!loaded)
            return E_FAIL;
        return CopyOut(text, buffer, size) ? S_OK : E_INVALIDARG;
    }
    // A field of the link into the caller's place.
    template <class Value> static HRESULT Give(Value* place, const Value& value)
    {
        if (place == nullptr)
            return E_INVALIDARG;
        *place = value;
        return S_OK;
    }
    // Keeps the copy bit alone. An offer of copy, move and link (1 + 2 + 4 = 7) becomes 1; an
    // offer of move alone (2) becomes 0, which means no drop. A null pointer is refused.
    static HRESULT Answer(DWORD* effect)
    {
        if (effect == nullptr)
            return E_INVALIDARG;
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    // Set by the first successful Load and not cleared again, as a later failed Load keeps the
    // earlier link.
    bool loaded = false;
    std::u16string path;
    QoShellLinkFile link;
};

// The factory lives as long as the process.
class ShellLinkFactory final
    : public QoComObjectOf<QoComLife::Static, QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        // The result is nulled before the other checks, so a refused call leaves no stray pointer.
        // An outer object is refused because ShellLink does not support aggregation.
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return QoComCreate<ShellLink>(iid, object);
    }
    // Nothing to count: the factory is static and does not go away while the process runs.
    HRESULT LockServer(BOOL) override { return S_OK; }
};
} // namespace

bool QoRegisterShellClasses()
{
    // call_once makes threads that call at the same time wait for the first one, so each reads the
    // finished result. A failed registration is not tried again; later calls return the same
    // false.
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once,
                   []
                   {
                       // Static because the registration refers to the factory after this function
                       // has returned. The cookie is dropped, so the registration is not revoked
                       // here.
                       static ShellLinkFactory factory;
                       DWORD cookie = 0;
                       registered = SUCCEEDED(CoRegisterClassObject(CLSID_ShellLink, &factory, CLSCTX_INPROC_SERVER,
                                                                    REGCLS_MULTIPLEUSE, &cookie));
                   });
    return registered;
}
