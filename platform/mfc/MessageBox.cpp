/*
 * Shows a modal message box as a wx dialog and returns the id of the button that ended it.
 * MessageBoxW packs its arguments into a MSGBOXPARAMSW for MessageBoxIndirectW, which builds the
 * dialog over the owner's top-level window, focuses the default button, runs the dialog and logs
 * the answer. The style bits pick the buttons and the icon through two lookup functions. Inside
 * the dialog, clicks, Enter and letters meet in Choose, while Escape and the close box end it with
 * the escape answer if there is one.
 */
#include "platform/mfc/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/mfc/GdiObjects.h"

namespace
{
struct ButtonSpec
{
    int id;
    const char* label; // '&' marks the letter that chooses the button
};

// Gives the group's buttons in display order, which is also the order that the MB_DEFBUTTON bits
// count in. An unlisted group value falls back to a single OK.
std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// Null means no icon; the constructor then leaves the bitmap out of the top row.
const char* ArtOf(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return wxART_ERROR;
    case MB_ICONQUESTION:
        return wxART_QUESTION;
    case MB_ICONEXCLAMATION:
        return wxART_WARNING;
    case MB_ICONASTERISK:
        return wxART_INFORMATION;
    default:
        return nullptr;
    }
}

// This id is not an answer: Choose catches it before EndModal.
constexpr int helpButtonId = 9;

class QoMessageDialog : public wxDialog
{
public:
    QoMessageDialog(wxWindow* owner, const MSGBOXPARAMSW& params)
        : wxDialog(owner, wxID_ANY,
                   params.lpszCaption != nullptr ? QoWxString(params.lpszCaption) : wxString("Error"),
                   wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
          m_params(params)
    {
        auto* top = new wxBoxSizer(wxHORIZONTAL);
        if (const char* art = ArtOf(params.dwStyle))
            top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
                     wxALL, 12);
        auto* text = new wxStaticText(this, wxID_ANY,
                                      params.lpszText != nullptr ? QoWxString(params.lpszText) : wxString());
        text->Wrap(560);
        top->Add(text, 1, wxALL | wxALIGN_CENTER_VERTICAL, 12);

        auto* row = new wxBoxSizer(wxHORIZONTAL);
        std::vector<ButtonSpec> specs = ButtonsOf(params.dwStyle);
        if ((params.dwStyle & MB_HELP) != 0)
            specs.push_back({helpButtonId, "&Help"});
        // MB_DEFBUTTON2 is 0x100, which shifts down to index 1, the second button. Help has
        // already been appended, so it counts too, and an index past the end falls back to button
        // 0.
        const size_t defaultIndex = (params.dwStyle & MB_DEFMASK) >> 8;
        for (size_t i = 0; i < specs.size(); ++i)
        {
            // The ids are shifted past wxID_HIGHEST to keep clear of the toolkit's stock ids;
            // OnButton takes the same offset off again.
            auto* button = new wxButton(this, wxID_HIGHEST + specs[i].id, specs[i].label);
            row->Add(button, 0, wxALL, 4);
            m_buttons.push_back({specs[i].id, button});
            if (i == (defaultIndex < specs.size() ? defaultIndex : 0))
            {
                button->SetDefault();
                m_default = specs[i].id;
            }
            if (specs[i].id == IDCANCEL)
                m_escape = IDCANCEL;
            // "&Yes" is stored as 'y'; OK and Cancel have no marked letter and get no entry.
            if (const char* amp = strchr(specs[i].label, '&'))
                m_letters.push_back({char(tolower(amp[1])), specs[i].id});
        }
        // A single OK button also answers Escape, as a box with nothing to cancel does.
        if (specs.size() == 1 || (specs.size() == 2 && specs[1].id == helpButtonId))
            m_escape = specs[0].id;

        auto* all = new wxBoxSizer(wxVERTICAL);
        all->Add(top, 1, wxEXPAND);
        all->Add(row, 0, wxALIGN_CENTER | wxBOTTOM, 8);
        SetSizerAndFit(all);
        CentreOnParent();
        // Turns off the toolkit's own Escape handling, which leaves the decision to OnKey and
        // m_escape.
        SetEscapeId(wxID_NONE);
        Bind(wxEVT_BUTTON, &QoMessageDialog::OnButton, this);
        Bind(wxEVT_CHAR_HOOK, &QoMessageDialog::OnKey, this);
        Bind(wxEVT_CLOSE_WINDOW,
             [this](wxCloseEvent&)
             {
                 // Without an escape answer, as in a Yes/No box, the close request is dropped and
                 // the box stays open.
                 if (m_escape != 0)
                     EndModal(m_escape);
             });
    }

    void FocusDefault()
    {
        for (auto& [id, button] : m_buttons)
            if (id == m_default)
                button->SetFocus();
    }

private:
    void Choose(int id)
    {
        if (id == helpButtonId)
        {
            if (m_params.lpfnMsgBoxCallback != nullptr)
            {
                // Context type 1 is HELPINFO_WINDOW; the control id, item handle and mouse
                // position stay zero.
                HELPINFO info{sizeof(HELPINFO), 1, 0, nullptr, m_params.dwContextHelpId, {0, 0}};
                m_params.lpfnMsgBoxCallback(&info);
            }
            return;
        }
        EndModal(id);
    }
    void OnButton(wxCommandEvent& event) { Choose(event.GetId() - wxID_HIGHEST); }
    // Bound as a char hook, so it sees a key before the focused control does. Keys not used here
    // must reach Skip, or Tab and the arrows would no longer move the focus.
    void OnKey(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        if (key == WXK_ESCAPE)
        {
            if (m_escape != 0)
                EndModal(m_escape);
            return;
        }
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers())
        {
            // Enter takes the focused button, as the button itself would.
            wxWindow* focus = wxWindow::FindFocus();
            for (auto& [id, button] : m_buttons)
                if (button == focus)
                    return Choose(id);
            return Choose(m_default);
        }
        // Letter keys arrive as upper-case codes, so they are lowered to match the stored letters.
        // Ctrl combinations are passed on.
        if (key < 128 && !event.ControlDown())
            for (auto [letter, id] : m_letters)
                if (letter == char(tolower(key)))
                    return Choose(id);
        event.Skip();
    }

    MSGBOXPARAMSW m_params;
    std::vector<std::pair<int, wxButton*>> m_buttons;
    std::vector<std::pair<char, int>> m_letters;
    int m_default = IDOK;
    // 0 means that Escape and the close box do nothing.
    int m_escape = 0;
};

void LogAnswer(const MSGBOXPARAMSW& params, int answer)
{
    const char* path = getenv("QO_MESSAGE_LOG");
    if (path == nullptr || *path == 0)
        return;
    wxString text = params.lpszText != nullptr ? QoWxString(params.lpszText) : wxString();
    // Line ends are escaped to keep each answer on one line of the log.
    text.Replace("\n", "\\n");
    const wxString caption = params.lpszCaption != nullptr ? QoWxString(params.lpszCaption) : wxString();
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\t%s\t%d\n", caption.utf8_str().data(), text.utf8_str().data(), answer);
        fclose(log);
    }
}
} // namespace

int MessageBoxIndirectW(const MSGBOXPARAMSW* params)
{
    if (params == nullptr || wxTheApp == nullptr)
        return 0;
    // The owner stays null, giving an unowned dialog, when the handle leads to no window or to one
    // without a wx window.
    wxWindow* owner = nullptr;
    if (CWnd* window = CWnd::FromHandle(params->hwndOwner))
        if (wxWindow* inner = window->QoGetWxWindow())
            owner = wxGetTopLevelParent(inner);
    QoMessageDialog dialog(owner, *params);
    dialog.FocusDefault();
    const int answer = dialog.ShowModal();
    LogAnswer(*params, answer);
    return answer;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), owner, nullptr, text, caption, type, nullptr, 0, nullptr, 0};
    return MessageBoxIndirectW(&params);
}
