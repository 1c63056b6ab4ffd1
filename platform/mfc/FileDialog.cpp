/*
 * Runs a modal open or save chooser from wxWidgets behind MFC's CFileDialog interface. The
 * constructor only stores its arguments. DoModal turns the flags and the filter into wx terms,
 * shows the chooser, and on OK leaves the picked paths and filter index in the object for the
 * caller to read.
 */
#include "platform/mfc/FileDialog.h"

#include <wx/filedlg.h>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"

// Null strings are stored as empty ones, since a std::u16string can't be built from a null
// pointer. The two unnamed parameters have no effect.
CFileDialog::CFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : m_open(open), m_defaultExtension(defaultExtension != nullptr ? defaultExtension : u""),
      m_fileName(fileName != nullptr ? fileName : u""), m_flags(flags),
      m_filter(filter != nullptr ? filter : u""), m_parent(parent)
{
}

std::u16string CFileDialog::ToWildcard(const std::u16string& filter)
{
    // MFC's closing bars go first, as they would otherwise read as further empty parts. For
    // example "A|*.a; *.b|B|*.*||" ends as "A|*.a;*.b|B|*".
    std::u16string text = filter;
    while (!text.empty() && text.back() == u'|')
        text.pop_back();
    // Every second part is a list of patterns. The chooser takes each pattern as it stands: blanks
    // around one would be part of it, and "*.*" would leave out names without a dot.
    std::u16string out;
    size_t start = 0;
    // Using <= gives an empty filter one pass with an empty piece; after the last part, start is
    // size + 1 and the loop ends.
    for (size_t part = 0; start <= text.size(); ++part)
    {
        size_t end = text.find(u'|', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string piece = text.substr(start, end - start);
        if (part % 2 == 1)
        {
            std::u16string patterns;
            size_t from = 0;
            while (from <= piece.size())
            {
                size_t to = piece.find(u';', from);
                if (to == std::u16string::npos)
                    to = piece.size();
                std::u16string pattern = piece.substr(from, to - from);
                const size_t first = pattern.find_first_not_of(u' ');
                pattern = first == std::u16string::npos
                              ? std::u16string()
                              : pattern.substr(first, pattern.find_last_not_of(u' ') - first + 1);
                if (pattern == u"*.*")
                    pattern = u"*";
                patterns += (from > 0 ? u";" : u"") + pattern;
                from = to + 1;
            }
            piece = patterns;
        }
        out += (part > 0 ? u"|" : u"") + piece;
        start = end + 1;
    }
    return out;
}

INT_PTR CFileDialog::DoModal()
{
    // Cleared first, so that a cancelled run doesn't leave the paths of an earlier one.
    m_paths.clear();
    long style = m_open ? wxFD_OPEN : wxFD_SAVE;
    if (m_open && (m_flags & OFN_FILEMUSTEXIST) != 0)
        style |= wxFD_FILE_MUST_EXIST;
    if (m_open && (m_flags & OFN_ALLOWMULTISELECT) != 0)
        style |= wxFD_MULTIPLE;
    // The constructor's default flags include the overwrite prompt even for an open dialog, so
    // m_open decides whether it applies.
    if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) != 0)
        style |= wxFD_OVERWRITE_PROMPT;
    wxWindow* owner = nullptr;
    if (m_parent != nullptr && m_parent->QoGetWxWindow() != nullptr)
        owner = wxGetTopLevelParent(m_parent->QoGetWxWindow());
    std::u16string wildcard = ToWildcard(m_filter);
    wxFileDialog dialog(
        owner, !m_title.empty() ? QoWxString(m_title.c_str()) : wxString(m_open ? "Open" : "Save As"),
        QoWxString(m_initialFolder.c_str()), QoWxString(m_fileName.c_str()),
        wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : QoWxString(wildcard.c_str()), style);
    // wx counts filters from 0, MFC from 1: an index of 3 selects entry 2, and 0 leaves the
    // chooser's own default.
    if (m_nFilterIndex > 0)
        dialog.SetFilterIndex(int(m_nFilterIndex) - 1);
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    // The file type chosen goes back to the caller, counted from 1 as it came.
    m_nFilterIndex = DWORD(dialog.GetFilterIndex() + 1);
    wxArrayString paths;
    // wx reports a multiple selection through GetPaths only; GetPath is for single-choice dialogs.
    if ((style & wxFD_MULTIPLE) != 0)
        dialog.GetPaths(paths);
    else
        paths.Add(dialog.GetPath());
    for (const wxString& path : paths)
        m_paths.push_back(QoFromWxString(path));
    return IDOK;
}
