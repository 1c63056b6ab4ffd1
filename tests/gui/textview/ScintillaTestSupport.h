#pragma once

// A shown frame with one editing-component window and its accessor, for the text view's tests.

#include <string>

#include <wx/stc/stc.h>

#include "gui/textview/ScintillaAccessor.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"

class ScintillaTestWindow
{
public:
    explicit ScintillaTestWindow(CWnd* editor = nullptr) : m_editor(editor != nullptr ? editor : &m_own)
    {
        m_frame.CreateEx(0, nullptr, u"editor", WS_POPUP | WS_VISIBLE, CRect(10, 10, 610, 410), nullptr, 0);
        m_editor->CreateEx(0, u"Scintilla", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_frame, 100);
        accessor.SetWindow(m_editor);
    }
    ~ScintillaTestWindow()
    {
        // What the component queued for itself runs before its window goes.
        wxTheApp->ProcessPendingEvents();
        if (m_editor->GetSafeHwnd() != nullptr)
            m_editor->DestroyWindow();
        m_frame.DestroyWindow();
    }

    wxStyledTextCtrl* Control() const { return QoScintillaControl(m_editor); }
    CWnd* Editor() const { return m_editor; }
    CWnd* Frame() { return &m_frame; }
    // The document's bytes as the component holds them.
    std::string Bytes() const
    {
        return std::string(Control()->GetCharacterPointer(), size_t(Control()->GetLength()));
    }

    ScintillaAccessor accessor;

private:
    CWnd m_frame;
    CWnd m_own;
    CWnd* m_editor;
};
