#pragma once

// The open and save dialogs of files over the toolkit's file chooser. The filter is MFC's text:
// "Description|patterns|Description|patterns||", patterns separated by ';'.

#include <string>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog
{
public:
    CFileDialog(BOOL open, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // The chosen paths, in the order the chooser gives them.
    const std::vector<std::u16string>& GetPaths() const { return m_paths; }
    std::u16string GetPathName() const { return m_paths.empty() ? std::u16string() : m_paths.front(); }

    // The toolkit's wildcard text for an MFC filter ("A|*.a;*.b|B|*.c||" to "A|*.a;*.b|B|*.c").
    static std::u16string ToWildcard(const std::u16string& filter);

    std::u16string m_initialFolder;
    // The filter entry shown first, from 1 (0: the first); the chooser's caption when not empty.
    DWORD m_nFilterIndex = 0;
    std::u16string m_title;

protected:
    BOOL m_open;
    std::u16string m_defaultExtension;
    std::u16string m_fileName;
    DWORD m_flags;
    std::u16string m_filter;
    CWnd* m_parent;
    std::vector<std::u16string> m_paths;
};
