#pragma once

// The shell's side of a drop on a shortcut, for the shell-extension tests and the quillon-drop
// program: the drop handler of shortcut files is found through HKEY_CLASSES_ROOT
// ("lnkfile\shellex\DropHandler" names the class, "CLSID\{...}\InprocServer32" its library), the
// library is loaded with dlopen, an object is made through its class factory and handed the
// shortcut (IPersistFile::Load), the drag is played (DragEnter, DragOver, then Drop or DragLeave),
// the object released, DllCanUnloadNow asked and the library unloaded when it agrees. The program
// that runs this is a shell host (shellext/CMakeLists.txt): the library imports the system from it.

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/com/ComDataObject.h"
#include "platform/shell/DropFiles.h"
#include "platform/shell/ShellLink.h"
#include "platform/win32/PathText.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

struct ShellDropRun
{
    std::string failure; // why the handler could not be found, loaded or made; empty when it ran
    std::u16string library;
    HRESULT load = E_FAIL;
    HRESULT enter = E_FAIL;
    DWORD enterEffect = 0;
    HRESULT over = E_FAIL;
    DWORD overEffect = 0;
    HRESULT end = E_FAIL; // Drop's or DragLeave's
    DWORD dropEffect = 0;
    ULONG lastRelease = 1; // what the last Release of the object answered
    HRESULT canUnload = S_FALSE;
    bool unloaded = false;
};

struct ShellDropOptions
{
    bool drop = true; // Drop, else DragLeave
    DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    IDataObject* data = nullptr; // another data object than the list of files (not released here)
};

namespace ShellHarnessDetail
{
inline bool ClassesText(const std::u16string& path, std::u16string& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    bool found = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
                 (type == REG_SZ || type == REG_EXPAND_SZ);
    if (found)
    {
        std::u16string buffer(size / 2 + 1, u'\0');
        found = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                ERROR_SUCCESS;
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        text = buffer;
    }
    RegCloseKey(key);
    return found && !text.empty();
}
} // namespace ShellHarnessDetail

inline ShellDropRun PlayShellDrop(const std::u16string& shortcut, const std::vector<std::u16string>& files,
                                  const ShellDropOptions& options = {})
{
    using namespace ShellHarnessDetail;
    ShellDropRun run;
    QoRegisterShellClasses();
    std::u16string classText;
    CLSID clsid{};
    if (!ClassesText(u"lnkfile\\shellex\\DropHandler", classText) || FAILED(CLSIDFromString(classText.c_str(), &clsid)))
    {
        run.failure = "no drop handler of shortcut files is registered";
        return run;
    }
    if (!ClassesText(u"CLSID\\" + QoGuidText(clsid) + u"\\InprocServer32", run.library))
    {
        run.failure = "the drop handler's class has no library";
        return run;
    }
    void* module = dlopen(QoUTF16ToUTF8(run.library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* error = dlerror();
        run.failure = std::string("the library does not load: ") + (error != nullptr ? error : "");
        return run;
    }
    auto getClassObject = reinterpret_cast<QoDllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    IClassFactory* factory = nullptr;
    IPersistFile* file = nullptr;
    IDropTarget* target = nullptr;
    if (getClassObject == nullptr || canUnloadNow == nullptr ||
        FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || factory == nullptr ||
        FAILED(factory->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        file == nullptr || FAILED(file->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target))))
    {
        run.failure = "the library makes no drop handler";
        if (file != nullptr)
            file->Release();
        if (factory != nullptr)
            factory->Release();
        dlclose(module);
        return run;
    }
    factory->Release();
    run.load = file->Load(shortcut.c_str(), 0);
    IDataObject* data = options.data != nullptr ? options.data : QoCreateFileDropData(files);
    run.enterEffect = options.offered;
    run.enter = target->DragEnter(data, 0x0001, POINTL{10, 20}, &run.enterEffect);
    run.overEffect = options.offered;
    run.over = target->DragOver(0x0001, POINTL{11, 21}, &run.overEffect);
    run.dropEffect = options.offered;
    run.end = options.drop ? target->Drop(data, 0, POINTL{11, 21}, &run.dropEffect) : target->DragLeave();
    if (options.data == nullptr)
        data->Release();
    target->Release();
    run.lastRelease = file->Release();
    run.canUnload = canUnloadNow();
    if (run.canUnload == S_OK)
    {
        dlclose(module);
        void* still = dlopen(QoUTF16ToUTF8(run.library).c_str(), RTLD_NOW | RTLD_NOLOAD);
        run.unloaded = still == nullptr;
        if (still != nullptr)
            dlclose(still);
    }
    return run;
}
