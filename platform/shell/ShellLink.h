#pragma once

// The shell's Shell Link class in process: a shortcut (.lnk) file read through IPersistFile::Load
// with the reader of platform/shell/ShellLinkFile.h and answered through IShellLinkW and
// IShellLinkDataList. Nothing is written: the setters and Save answer E_NOTIMPL. Resolve records
// what it was asked and never installs or repairs anything. The object is also the shell's own
// drop handler of shortcuts (IDropTarget): it records each call in the shell record
// (platform/shell/ShellRecord.h) and starts nothing.
//
// The class is served by the process: QoRegisterShellClasses registers its class object with
// CoRegisterClassObject, so that CoCreateInstance of CLSID_ShellLink finds it.

#include "platform/com/ComDataObject.h"
#include "platform/win32/FindFiles.h"
#include "platform/win32/WindowMessages.h"

// {00021401-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {45E2B4AE-B1C3-11D0-B92F-00A0C90312E1}
inline constexpr IID IID_IShellLinkDataList = {
    0x45E2B4AE, 0xB1C3, 0x11D0, {0xB9, 0x2F, 0x00, 0xA0, 0xC9, 0x03, 0x12, 0xE1}};

// Flags of Resolve.
constexpr DWORD SLR_NO_UI = 0x0001;
constexpr DWORD SLR_UPDATE = 0x0004;
constexpr DWORD SLR_NOSEARCH = 0x0010;
constexpr DWORD SLR_INVOKE_MSI = 0x0080;

struct ITEMIDLIST;

class IShellLinkW : public IUnknown
{
public:
    // The target's path, cut to fit the buffer; S_FALSE and an empty text when the link has none.
    virtual HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
    virtual HRESULT GetIDList(ITEMIDLIST** list) = 0;
    virtual HRESULT SetIDList(const ITEMIDLIST* list) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPWSTR folder, int size) = 0;
    virtual HRESULT SetWorkingDirectory(LPCWSTR folder) = 0;
    virtual HRESULT GetArguments(LPWSTR arguments, int size) = 0;
    virtual HRESULT SetArguments(LPCWSTR arguments) = 0;
    virtual HRESULT GetHotkey(WORD* hotKey) = 0;
    virtual HRESULT SetHotkey(WORD hotKey) = 0;
    virtual HRESULT GetShowCmd(int* showCommand) = 0;
    virtual HRESULT SetShowCmd(int showCommand) = 0;
    virtual HRESULT GetIconLocation(LPWSTR path, int size, int* index) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR path, int index) = 0;
    virtual HRESULT SetRelativePath(LPCWSTR path, DWORD reserved) = 0;
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCWSTR file) = 0;

protected:
    ~IShellLinkW() = default;
};

class IShellLinkDataList : public IUnknown
{
public:
    virtual HRESULT AddDataBlock(void* block) = 0;
    virtual HRESULT CopyDataBlock(DWORD signature, void** block) = 0;
    virtual HRESULT RemoveDataBlock(DWORD signature) = 0;
    // The header's link flags (SLDF_...).
    virtual HRESULT GetFlags(DWORD* flags) = 0;
    virtual HRESULT SetFlags(DWORD flags) = 0;

protected:
    ~IShellLinkDataList() = default;
};

// Registers the class objects of the shell's classes served in process (the Shell Link class);
// later calls do nothing. False when the registration fails.
bool QoRegisterShellClasses();
