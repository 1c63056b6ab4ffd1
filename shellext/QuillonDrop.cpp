// The drag operations of CQuillon: files dropped on an installer-advertised shortcut of a configured
// product start that product's installed program with them; every other drag goes to the wrapped
// handler.

#include <algorithm>

#include "platform/shell/DropFiles.h"
#include "platform/shell/Installer.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellLink.h"
#include "platform/shell/ShellLinkFile.h"
#include "platform/win32/FileOperations.h"
#include "shellext/Quillon.h"

namespace
{
// The show command of the start (the window's own show commands belong to the GUI layer).
constexpr int SW_SHOW = 5;

// Reads a text through a call that cuts it to a buffer, making the buffer larger until the text
// fits (a result that fills the buffer may have been cut). False when the call fails.
template <class Call> bool ReadWhole(Call call, std::u16string& text)
{
    for (size_t size = 260; size <= (1u << 20); size *= 2)
    {
        std::u16string buffer(size, u'\0');
        if (call(buffer.data(), static_cast<int>(size)) != S_OK)
            return false;
        const size_t length = std::char_traits<char16_t>::length(buffer.c_str());
        if (length + 1 < size)
        {
            text = buffer.substr(0, length);
            return true;
        }
    }
    return false;
}

// The installed program of the product's component and its install state.
INSTALLSTATE ComponentPath(const std::u16string& product, const std::u16string& component, std::u16string& path)
{
    DWORD size = 260;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        std::u16string buffer(size, u'\0');
        DWORD length = size;
        const INSTALLSTATE state = MsiGetComponentPathW(product.c_str(), component.c_str(), buffer.data(), &length);
        if (state == INSTALLSTATE_MOREDATA)
        {
            size = length + 1;
            continue;
        }
        path = buffer.substr(0, std::min<size_t>(length, buffer.size()));
        path.resize(std::char_traits<char16_t>::length(path.c_str()));
        return state;
    }
    return INSTALLSTATE_MOREDATA;
}

// The file name of a path: after its last separator, '\' as on the shell's own paths or '/'.
std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

LSTATUS EnumName(HKEY key, DWORD index, std::u16string& name)
{
    return QuillonEnumKeyName(key, index, 260, name);
}
} // namespace

bool CQuillon::IsChosen(size_t index)
{
    const ProductEntry& product = m_products[index];
    // The installer's codes of the shortcut.
    char16_t productCode[MAX_GUID_CHARS + 1] = {};
    char16_t componentCode[MAX_GUID_CHARS + 1] = {};
    if (MsiGetShortcutTargetW(m_shortcutPath.c_str(), productCode, nullptr, componentCode) != ERROR_SUCCESS)
        return false;
    m_productCode = productCode;
    m_componentCode = componentCode;
    // Let the installer install or repair the product; what it answers is not looked at.
    IPersistFile* file = nullptr;
    if (SUCCEEDED(m_pShellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file != nullptr)
    {
        file->Load(m_shortcutPath.c_str(), m_mode);
        m_pShellLink->Resolve(GetDesktopWindow(), SLR_INVOKE_MSI);
        file->Release();
    }
    std::u16string executable;
    if (ComponentPath(m_productCode, m_componentCode, executable) < 0)
        return false;
    if (product.OnlyRegistered && !m_droppedFiles.empty())
    {
        bool all = true;
        for (const std::u16string& dropped : m_droppedFiles)
            all = IsRegistered(dropped, executable) && all;
        if (!all)
            return false;
    }
    return true;
}

HRESULT CQuillon::MyDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    m_matchIndex = -1;
    GetDropFiles(data);
    IShellLinkDataList* dataList = nullptr;
    IPersistFile* file = nullptr;
    if (m_pShellLink != nullptr &&
        SUCCEEDED(m_pShellLink->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&dataList))) &&
        SUCCEEDED(m_pShellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        file->Load(m_shortcutPath.c_str(), m_mode) == S_OK)
    {
        DWORD flags = 0;
        std::u16string target;
        if (dataList->GetFlags(&flags) == S_OK && (flags & SLDF_HAS_DARWINID) != 0 &&
            ReadWhole([this](LPWSTR buffer, int size) { return m_pShellLink->GetPath(buffer, size, nullptr, 0); },
                      target))
        {
            const std::u16string targetName = FileNameOf(target);
            for (size_t index = 0; index < m_products.size(); ++index)
                if (m_products[index].name == targetName && IsChosen(index))
                {
                    m_matchIndex = static_cast<LONG>(index);
                    break;
                }
        }
    }
    if (dataList != nullptr)
        dataList->Release();
    if (file != nullptr)
        file->Release();

    if (m_matchIndex >= 0)
    {
        if (effect != nullptr)
            *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
    if (m_pWrappedDropTarget != nullptr)
        return m_pWrappedDropTarget->DragEnter(data, keyState, point, effect);
    return E_FAIL;
}

HRESULT CQuillon::MyDragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    return m_pWrappedDropTarget != nullptr ? m_pWrappedDropTarget->DragOver(keyState, point, effect) : E_FAIL;
}

HRESULT CQuillon::MyDragLeave()
{
    return m_pWrappedDropTarget != nullptr ? m_pWrappedDropTarget->DragLeave() : E_FAIL;
}

HRESULT CQuillon::MyDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (m_matchIndex < 0 || static_cast<size_t>(m_matchIndex) >= m_products.size())
        return m_pWrappedDropTarget != nullptr ? m_pWrappedDropTarget->Drop(data, keyState, point, effect) : E_FAIL;
    const ProductEntry& product = m_products[static_cast<size_t>(m_matchIndex)];
    std::u16string folder;
    if (m_pShellLink == nullptr ||
        !ReadWhole([this](LPWSTR buffer, int size) { return m_pShellLink->GetWorkingDirectory(buffer, size); },
                   folder))
        return E_FAIL;
    std::u16string executable;
    if (ComponentPath(m_productCode, m_componentCode, executable) < 0)
        return E_FAIL;
    // The quoted text is what the shell's command line would show; the program gets each dropped
    // path as an argument of its own, so a path ending in '\' or holding a quote stays whole.
    std::u16string parameters;
    for (const std::u16string& dropped : m_droppedFiles)
        parameters += u"\"" + dropped + u"\" ";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_UNICODE | (product.WaitForDDE ? SEE_MASK_FLAG_DDEWAIT : 0);
    info.hwnd = GetDesktopWindow();
    info.lpVerb = nullptr;
    info.lpFile = executable.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info, m_droppedFiles) ? S_OK : E_FAIL;
}

void CQuillon::GetDropFiles(IDataObject* data)
{
    m_droppedFiles.clear();
    if (data == nullptr)
        return;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->QueryGetData(&format) != S_OK || data->GetData(&format, &medium) != S_OK)
        return;
    const auto drop = static_cast<HDROP>(medium.hGlobal);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT index = 0; index < count; ++index)
    {
        // Each path read whole: its length first, then the path.
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::u16string path(size_t(length) + 1, u'\0');
        const UINT read = DragQueryFileW(drop, index, path.data(), length + 1);
        if (read != 0)
        {
            path.resize(read);
            m_droppedFiles.push_back(path);
        }
    }
    ReleaseStgMedium(&medium);
}

bool CQuillon::IsRegistered(const std::u16string& filePath, const std::u16string& executablePath)
{
    // The extension: after the last '.', looked for back to the path's second character.
    std::u16string extension;
    for (size_t at = filePath.size(); at > 1; --at)
        if (filePath[at - 1] == u'.')
        {
            extension = filePath.substr(at);
            break;
        }
    std::u16string shortPath;
    const DWORD needed = GetShortPathNameW(executablePath.c_str(), nullptr, 0);
    if (needed != 0)
    {
        shortPath.assign(needed, u'\0');
        const DWORD length = GetShortPathNameW(executablePath.c_str(), shortPath.data(), needed);
        shortPath.resize(length != 0 && length < needed ? length : 0);
    }
    if (shortPath.empty())
        shortPath = executablePath;

    bool registered = false;
    HKEY openWith = nullptr;
    const std::u16string openWithName = u"." + extension + u"\\OpenWithList";
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, openWithName.c_str(), 0, KEY_READ, &openWith) == ERROR_SUCCESS)
    {
        std::u16string name;
        for (DWORD index = 0; !registered; ++index)
        {
            const LSTATUS status = EnumName(openWith, index, name);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            if (status != ERROR_SUCCESS)
            {
                // An index that cannot be read is passed over; one past the end would loop.
                if (index > (1u << 16))
                    break;
                continue;
            }
            registered = !name.empty() && shortPath.size() > 1 && shortPath.find(name, 1) != std::u16string::npos;
        }
        RegCloseKey(openWith);
    }
    if (!registered && !extension.empty())
    {
        const std::u16string commandName = extension + u"file\\Shell\\Open\\command";
        HKEY command = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, commandName.c_str(), 0, KEY_READ, &command) == ERROR_SUCCESS)
        {
            DWORD type = 0, size = 0;
            if (RegQueryValueExW(command, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ)
            {
                std::u16string text(size / sizeof(char16_t) + 1, u'\0');
                if (RegQueryValueExW(command, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_SZ)
                {
                    text.resize(std::char_traits<char16_t>::length(text.c_str()));
                    registered = !text.empty() && text.find(executablePath) != std::u16string::npos;
                }
            }
            RegCloseKey(command);
        }
    }
    return registered;
}
