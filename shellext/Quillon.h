#pragma once

// Quillon: the in-process server that the shell loads as the drop handler of shortcut files. It
// serves one class, CQuillon, which wraps the shell's own drop handler and takes, of every drag, only
// files dropped on an installer-advertised shortcut of a configured product: that product's installed
// program is started with the files. Everything else goes to the wrapped handler.
//
// The library exports DllGetClassObject and DllCanUnloadNow and nothing else. What it calls of the
// system (COM, the registry, the Shell Link class, the installer queries, ShellExecuteExW) the
// process that loads it provides, as the shell's process does.

#include <string>
#include <vector>

#include "platform/com/ComDataObject.h"
#include "platform/com/ComObject.h"
#include "platform/win32/Registry.h"

class IShellLinkW;

// {5B2E7C41-9A3D-4F60-8E1B-C47D2A9F0E36}
inline constexpr CLSID CLSID_Quillon = {0x5B2E7C41, 0x9A3D, 0x4F60, {0x8E, 0x1B, 0xC4, 0x7D, 0x2A, 0x9F, 0x0E, 0x36}};

// Live factories and objects of the module; the module may be unloaded when it is 0.
extern LONG g_cRefThisDll;

// The module's two entries, the only names it exports.
#define QUILLON_EXPORT __attribute__((visibility("default")))
extern "C" QUILLON_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
extern "C" QUILLON_EXPORT HRESULT DllCanUnloadNow();

// The name of the key's sub-key at the index, read whole: the buffer starts at `length` units and
// grows while the name does not fit.
LSTATUS QuillonEnumKeyName(HKEY key, DWORD index, size_t length, std::u16string& name);

// A key opened read-only below Software\Classes of HKEY_CURRENT_USER and of HKEY_LOCAL_MACHINE at
// once. Values come from the user's key first; sub-key names are listed from both, the user's
// first, without removing doubles.
class CDualHiveKey
{
public:
    CDualHiveKey() = default;
    ~CDualHiveKey() { Close(); }
    CDualHiveKey(const CDualHiveKey&) = delete;
    CDualHiveKey& operator=(const CDualHiveKey&) = delete;

    // Opens the path below Software\Classes of both hives; true when either has it.
    bool Open(const std::u16string& path);
    // Opens the sub-key of the parent in both hives; true when either has it.
    bool OpenSubKey(const CDualHiveKey& parent, const std::u16string& name);
    bool IsPresent() const { return user != nullptr || machine != nullptr; }
    void Close();

    // A REG_SZ or REG_EXPAND_SZ value (not expanded) up to its first NUL; the user's, else the
    // machine's. False when neither hive has one of that name and an accepted type.
    bool ReadString(const char16_t* name, std::u16string& text) const;
    // A REG_DWORD value of 4 bytes, the user's first.
    bool ReadDword(const char16_t* name, DWORD& value) const;
    // The sub-key names of the user's key, then of the machine's, each in its own order; empty
    // names are left out.
    std::vector<std::u16string> SubKeyNames() const;

private:
    HKEY user = nullptr;
    HKEY machine = nullptr;
};

// Its only field is its count of references, which starts at 0.
class CQuillonClassFactory final : public QoComObject<QoComInterface<IClassFactory, IID_IClassFactory>>
{
public:
    CQuillonClassFactory();
    ~CQuillonClassFactory() override;

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;
};

struct ProductEntry
{
    std::u16string name; // the file name of the product's program, as its sub-key is named
    bool WaitForDDE = false;
    bool OnlyRegistered = false;
};

// IUnknown is the primary interface's (IPersistFile); IDropTarget's three step to the same object
// and its one count of references, which starts at 0.
class CQuillon final : public QoComObject<QoComInterface<IPersistFile, IID_IPersistFile>,
                                          QoComInterface<IDropTarget, IID_IDropTarget>>
{
public:
    CQuillon();
    ~CQuillon() override;

    // IPersistFile
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(LPCOLESTR fileName, DWORD mode) override;
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override;
    HRESULT SaveCompleted(LPCOLESTR fileName) override;
    HRESULT GetCurFile(LPOLESTR* fileName) override;

    // IDropTarget
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    HRESULT MyLoad(LPCOLESTR fileName, DWORD mode);
    HRESULT MyDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    HRESULT MyDragOver(DWORD keyState, POINTL point, DWORD* effect);
    HRESULT MyDragLeave();
    HRESULT MyDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    // Replaces m_droppedFiles with the files of the data object's CF_HDROP list.
    void GetDropFiles(IDataObject* data);
    // Whether the file's type is registered with the program: through the extension's open-with
    // list, else through its type's open command.
    static bool IsRegistered(const std::u16string& filePath, const std::u16string& executablePath);

private:
    bool IsChosen(size_t index);

    IPersistFile* m_pWrappedPersistFile = nullptr;
    IDropTarget* m_pWrappedDropTarget = nullptr;
    IShellLinkW* m_pShellLink = nullptr;
    std::vector<ProductEntry> m_products;
    // Texts are held whole: paths of any length are read completely.
    std::u16string m_shortcutPath;
    DWORD m_mode = 0;
    std::u16string m_productCode;
    std::u16string m_componentCode;
    LONG m_matchIndex = -1;
    std::vector<std::u16string> m_droppedFiles;
};
