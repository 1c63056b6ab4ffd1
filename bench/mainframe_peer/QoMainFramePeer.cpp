// qo_mainframe_peer: a plain wxAUI program with the editor's main window shape, the yardstick of
// bench/mainframe_compare.sh. Five toolbars with the editor's buttons and image strips (read from
// Toolbars.rc and its PNG strips; the level combo as a choice control), a status bar pane, three
// docking panes (Errors, Overview, Details) and a notebook in the middle, named as the editor names
// its panes, so that the editor's stored layout loads here as it is.
//
// Usage: qo_mainframe_peer RESOURCE-DIR LAYOUT-FILE [SWITCHES]
//   RESOURCE-DIR: the folder of Toolbars.rc; LAYOUT-FILE: a wxAUI perspective on one line.
//   Without SWITCHES: with QO_EXIT_WHEN_SHOWN=1 it ends once the frame has painted with the layout.
//   With SWITCHES: once shown, the layout and a second one with two toolbars hidden are loaded in
//   turn SWITCHES times; the milliseconds they took go to standard output, and the program ends.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

namespace
{
struct ToolBarResource
{
    std::vector<long> buttons; // 0 for a separator
};

// The TOOLBAR blocks of Toolbars.rc by resource id. Symbolic button ids count as buttons.
std::map<long, ToolBarResource> ReadToolBars(const wxString& path)
{
    std::map<long, ToolBarResource> bars;
    wxTextFile file;
    if (!file.Open(path))
        return bars;
    long current = -1;
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine())
    {
        line.Trim(true).Trim(false);
        wxStringTokenizer words(line, " \t,");
        const wxString first = words.GetNextToken();
        const wxString second = words.GetNextToken();
        long id = 0;
        if (second == "TOOLBAR" && first.ToLong(&id))
            current = id;
        else if (first == "END")
            current = -1;
        else if (current >= 0 && first == "SEPARATOR")
            bars[current].buttons.push_back(0);
        else if (current >= 0 && first == "BUTTON")
        {
            long button = 0;
            bars[current].buttons.push_back(second.ToLong(&button) ? button : 1);
        }
    }
    return bars;
}

class PeerApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (argc < 3)
        {
            std::fprintf(stderr, "usage: qo_mainframe_peer RESOURCE-DIR LAYOUT-FILE [SWITCHES]\n");
            return false;
        }
        wxInitAllImageHandlers();
        const wxString resources = argv[1];
        wxString layout;
        if (!wxFFile(argv[2]).ReadAll(&layout))
            return false;
        layout.Trim(true);
        long switches = 0;
        if (argc > 3 && !wxString(argv[3]).ToLong(&switches))
            return false;
        m_switches = int(switches);
        const char* exit = std::getenv("QO_EXIT_WHEN_SHOWN");
        m_exitWhenShown = m_switches > 0 || (exit && std::strcmp(exit, "1") == 0);

        auto* frame = new wxFrame(nullptr, wxID_ANY, "qo_mainframe_peer", wxPoint(80, 60), wxSize(960, 680));
        m_frame = frame;
        m_aui = new wxAuiManager(frame);

        // The toolbars by pane name and resource, as the editor makes them.
        static constexpr struct
        {
            const char* name;
            long resource;
            const char* caption;
        } kToolBars[] = {{"59402", 156, "View options"},
                         {"59392", 128, "Main"},
                         {"59403", 168, "Classes"},
                         {"59404", 170, "Properties"},
                         {"59405", 172, "Misc"}};
        const std::map<long, ToolBarResource> bars = ReadToolBars(resources + "/Toolbars.rc");
        for (const auto& bar : kToolBars)
        {
            const auto found = bars.find(bar.resource);
            if (found == bars.end())
            {
                std::fprintf(stderr, "qo_mainframe_peer: toolbar %ld not in Toolbars.rc\n", bar.resource);
                return false;
            }
            wxImage strip(resources + wxString::Format("/toolbars/toolbar%ld.png", bar.resource),
                          wxBITMAP_TYPE_PNG);
            if (!strip.IsOk())
                return false;
            auto* toolBar = new wxAuiToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
            toolBar->SetToolBitmapSize(wxSize(16, 16));
            int image = 0;
            for (const long id : found->second.buttons)
            {
                if (id == 0)
                {
                    toolBar->AddSeparator();
                    continue;
                }
                if (id == 32841)
                {
                    const wxString levels[] = {"RDF", "RDFS (Schema)", "OWL Lite", "OWL DL", "OWL Full"};
                    toolBar->AddControl(
                        new wxChoice(toolBar, wxID_ANY, wxDefaultPosition, wxSize(120, -1), 5, levels));
                    ++image;
                    continue;
                }
                const wxRect cell(16 * image, 0, 16, 16);
                const wxBitmap bitmap =
                    cell.GetRight() < strip.GetWidth() ? wxBitmap(strip.GetSubImage(cell)) : wxBitmap(16, 16);
                toolBar->AddTool(wxID_HIGHEST + int(id % 10000), bar.caption, bitmap, bar.caption);
                ++image;
            }
            toolBar->Realize();
            m_aui->AddPane(toolBar, wxAuiPaneInfo().Name(bar.name).Caption(bar.caption).ToolbarPane().Top());
        }

        auto* status = new wxStatusBar(frame, wxID_ANY, 0);
        status->SetFieldsCount(4);
        m_aui->AddPane(status, wxAuiPaneInfo()
                                   .Name("59393")
                                   .Bottom()
                                   .Layer(20)
                                   .CaptionVisible(false)
                                   .PaneBorder(false)
                                   .Gripper(false)
                                   .Resizable(false)
                                   .DockFixed());
        auto* notebook = new wxAuiNotebook(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_BOTTOM);
        m_aui->AddPane(notebook, wxAuiPaneInfo().Name("MDIClient").CenterPane());
        static constexpr struct
        {
            const char* name;
            const char* caption;
        } kPanes[] = {{"32804", "Errors"}, {"32894", "Overview"}, {"59411", "Details"}};
        for (const auto& pane : kPanes)
            m_aui->AddPane(new wxWindow(frame, wxID_ANY),
                           wxAuiPaneInfo().Name(pane.name).Caption(pane.caption).Bottom());

        if (!m_aui->LoadPerspective(layout, true))
        {
            std::fprintf(stderr, "qo_mainframe_peer: the layout does not load\n");
            return false;
        }
        m_layouts[0] = layout;
        // The second layout: "Classes" and "Properties" hidden, as a view of another kind shows them.
        m_aui->GetPane("59403").Hide();
        m_aui->GetPane("59404").Hide();
        m_layouts[1] = m_aui->SavePerspective();
        m_aui->LoadPerspective(layout, true);

        // As the editor does it: on the first idle time with the window on the screen and laid out,
        // the window is drawn at once and then closed. Both the first paint and the switches wait
        // until the "Main" toolbar drew itself: before that the toolkit's immediate updates draw
        // nothing, and the window may not yet have the size it is laid out at.
        if (m_exitWhenShown)
            Bind(wxEVT_IDLE, [this](wxIdleEvent& event) { OnIdleTime(event); });
        m_aui->GetPane("59392").window->Bind(wxEVT_PAINT,
                                             [this](wxPaintEvent& event)
                                             {
                                                 event.Skip();
                                                 m_painted = true;
                                             });
        frame->Show();
        return true;
    }

private:
    void OnIdleTime(wxIdleEvent& event)
    {
        event.Skip();
        if (m_closing || !m_frame->IsShownOnScreen() || !m_painted)
            return;
        m_closing = true;
        m_frame->Update();
        CallAfter(
            [this]
            {
                if (m_switches > 0)
                {
                    const auto start = std::chrono::steady_clock::now();
                    for (int i = 0; i < m_switches; ++i)
                        m_aui->LoadPerspective(m_layouts[(i + 1) % 2], true);
                    const std::chrono::duration<double, std::milli> took =
                        std::chrono::steady_clock::now() - start;
                    std::printf("%.3f\n", took.count());
                    std::fflush(stdout);
                }
                m_aui->UnInit();
                delete m_aui;
                m_aui = nullptr;
                m_frame->Destroy();
            });
    }

    wxFrame* m_frame = nullptr;
    wxAuiManager* m_aui = nullptr; // made once the toolkit is up
    wxString m_layouts[2];
    int m_switches = 0;
    bool m_exitWhenShown = false;
    bool m_closing = false;
    bool m_painted = false;
};
} // namespace

wxIMPLEMENT_APP(PeerApp);
