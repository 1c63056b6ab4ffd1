// qo_startup_peer: a plain wxWidgets program with the editor's start-up shape, the yardstick of
// bench/startup_compare.sh: a frame with a tabbed notebook, each file of the command line read as UTF-8
// into a read-only multi-line text control on a page of its own, in command-line order. With
// QO_EXIT_WHEN_SHOWN=1 it ends with 0 once the frame has painted for the first time with every page
// in place. A file it cannot read, or that is not UTF-8, ends it with a failure and a line on the error
// stream (a dialog would wait for a user that a timed run does not have).
//
// Usage: qo_startup_peer [file...]

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

namespace
{
class PeerApp : public wxApp
{
public:
    // The base class would parse the command line and refuse the file names.
    bool OnInit() override
    {
        const char* exit = std::getenv("QO_EXIT_WHEN_SHOWN");
        m_exitWhenShown = exit && std::strcmp(exit, "1") == 0;

        auto* frame = new wxFrame(nullptr, wxID_ANY, "qo_startup_peer", wxDefaultPosition, wxSize(1024, 768));
        auto* notebook = new wxAuiNotebook(frame, wxID_ANY);
        for (int i = 1; i < argc; ++i)
        {
            wxString text;
            if (!ReadText(argv[i], text))
                return false;
            auto* page = new wxTextCtrl(notebook, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxTE_MULTILINE | wxTE_READONLY);
            page->ChangeValue(text);
            // The last file opened is the one in front, as an editor shows it.
            notebook->AddPage(page, wxFileName(argv[i]).GetFullName(), i == argc - 1);
        }
        // Every page is in place before the first paint; the frame's own paint comes first in the
        // toolkit's draw of the window, and the children are drawn in the same pass.
        if (m_exitWhenShown)
            frame->Bind(wxEVT_PAINT, [this, frame](wxPaintEvent& event) { OnFirstPaint(frame, event); });
        frame->Show();
        return true;
    }

private:
    void OnFirstPaint(wxFrame* frame, wxPaintEvent& event)
    {
        event.Skip();
        if (m_closing)
            return;
        m_closing = true;
        // Run from the event loop once this draw of the window has finished.
        CallAfter([frame] { frame->Destroy(); });
    }

    static bool ReadText(const wxString& path, wxString& text)
    {
        wxFile file;
        wxFileOffset length = -1;
        {
            wxLogNull quiet;
            if (file.Open(path))
                length = file.Length();
        }
        if (length < 0)
        {
            std::fprintf(stderr, "qo_startup_peer: cannot read %s\n",
                         static_cast<const char*>(path.utf8_str()));
            return false;
        }
        wxCharBuffer bytes(static_cast<size_t>(length));
        if (file.Read(bytes.data(), static_cast<size_t>(length)) != length)
        {
            std::fprintf(stderr, "qo_startup_peer: cannot read %s\n",
                         static_cast<const char*>(path.utf8_str()));
            return false;
        }
        text = wxString::FromUTF8(bytes.data(), static_cast<size_t>(length));
        if (text.empty() && length > 0)
        {
            std::fprintf(stderr, "qo_startup_peer: %s is not UTF-8 text\n",
                         static_cast<const char*>(path.utf8_str()));
            return false;
        }
        return true;
    }

    bool m_exitWhenShown = false;
    bool m_closing = false;
};
} // namespace

wxIMPLEMENT_APP(PeerApp);
