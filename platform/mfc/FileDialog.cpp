#include "platform/mfc/FileDialog.h"

#include <wx/filedlg.h>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"

CFileDialog::CFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : m_open(open), m_defaultExtension(defaultExtension != nullptr ? defaultExtension : u""),
      m_fileName(fileName != nullptr ? fileName : u""), m_flags(flags),
      m_filter(filter != nullptr ? filter : u""), m_parent(parent)
{
}

std::u16string CFileDialog::ToWildcard(const std::u16string& filter)
{
    std::u16string text = filter;
    while (!text.empty() && text.back() == u'|')
        text.pop_back();
    return text;
}

INT_PTR CFileDialog::DoModal()
{
    m_paths.clear();
    long style = m_open ? wxFD_OPEN : wxFD_SAVE;
    if (m_open && (m_flags & OFN_FILEMUSTEXIST) != 0)
        style |= wxFD_FILE_MUST_EXIST;
    if (m_open && (m_flags & OFN_ALLOWMULTISELECT) != 0)
        style |= wxFD_MULTIPLE;
    if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) != 0)
        style |= wxFD_OVERWRITE_PROMPT;
    wxWindow* owner = nullptr;
    if (m_parent != nullptr && m_parent->QoGetWxWindow() != nullptr)
        owner = wxGetTopLevelParent(m_parent->QoGetWxWindow());
    std::u16string wildcard = ToWildcard(m_filter);
    wxFileDialog dialog(
        owner, m_open ? "Open" : "Save As", QoWxString(m_initialFolder.c_str()),
        QoWxString(m_fileName.c_str()),
        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : QoWxString(wildcard.c_str()), style);
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    wxArrayString paths;
    if ((style & wxFD_MULTIPLE) != 0)
        dialog.GetPaths(paths);
    else
        paths.Add(dialog.GetPath());
    for (const wxString& path : paths)
        m_paths.push_back(QoFromWxString(path));
    return IDOK;
}
