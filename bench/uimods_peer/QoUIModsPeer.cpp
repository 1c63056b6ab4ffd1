// qo_uimods_peer: the yardstick of bench/uimods_compare.sh, wx alone: a frame with a menu bar of the
// editor's default menu titles (a second menu bar with the document menu's titles kept beside it, as
// the editor keeps its other menu), a wxAUI toolbar and three panes. Once the frame has painted, it
// builds a menu of 199 items into both menu bars at place 3 and a wxAuiToolBar of 100 buttons docked
// at the top, then removes the menus and hides the toolbar, with the pending events run after each
// half, as qo_uimods_apply does. The milliseconds of the two halves and of both go to standard
// output on one line.
//
// Usage: qo_uimods_peer

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

namespace
{
wxMenuBar* MenuBar(const std::vector<const char*>& titles)
{
    auto* bar = new wxMenuBar;
    int id = 1000;
    for (const char* title : titles)
    {
        auto* menu = new wxMenu;
        for (int i = 0; i < 8; ++i)
            menu->Append(id++, wxString::Format("Item %d", i));
        bar->Append(menu, title);
    }
    return bar;
}

class PeerApp : public wxApp
{
public:
    bool OnInit() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "qo_uimods_peer", wxPoint(0, 0), wxSize(1200, 800));
        m_aui = new wxAuiManager(m_frame);
        m_frame->SetMenuBar(MenuBar({"&File", "&View", "&Tools", "&Help"}));
        m_documentMenus = MenuBar({"&File", "&Edit", "&View", "RDF/OWL", "&Tools", "&Window", "&Help"});
        m_bitmap = wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, wxSize(16, 16));
        auto* main = new wxAuiToolBar(m_frame, wxID_ANY);
        for (int i = 0; i < 14; ++i)
            main->AddTool(2000 + i, "Tool", m_bitmap);
        main->Realize();
        m_aui->AddPane(main, wxAuiPaneInfo().Name("main").ToolbarPane().Top().Row(0));
        m_aui->AddPane(new wxTextCtrl(m_frame, wxID_ANY), wxAuiPaneInfo().Name("errors").Bottom());
        m_aui->AddPane(new wxTextCtrl(m_frame, wxID_ANY), wxAuiPaneInfo().Name("details").Right());
        m_aui->AddPane(new wxTextCtrl(m_frame, wxID_ANY), wxAuiPaneInfo().Name("centre").CenterPane());
        m_aui->Update();
        main->Bind(wxEVT_PAINT,
                   [this](wxPaintEvent& event)
                   {
                       event.Skip();
                       m_painted = true;
                   });
        Bind(wxEVT_IDLE, &PeerApp::OnIdleRounds, this);
        m_frame->Show();
        return true;
    }
    int OnExit() override
    {
        delete m_documentMenus;
        return wxApp::OnExit();
    }

private:
    void OnIdleRounds(wxIdleEvent& event)
    {
        event.Skip();
        if (!m_painted || m_done)
            return;
        m_done = true;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        for (wxMenuBar* bar : {m_frame->GetMenuBar(), m_documentMenus})
        {
            auto* menu = new wxMenu;
            for (int id = 1; id < 200; ++id)
                menu->Append(5000 + id, wxString::Format("Command %d", id));
            bar->Insert(3, menu, "Bench");
        }
        auto* toolBar = new wxAuiToolBar(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
        for (int id = 200; id < 300; ++id)
            toolBar->AddTool(5000 + id, wxString::Format("Button %d", id), m_bitmap);
        toolBar->Realize();
        m_aui->AddPane(toolBar, wxAuiPaneInfo().Name("bench").ToolbarPane().Top());
        m_aui->Update();
        Yield(true);
        const auto applied = Clock::now();
        for (wxMenuBar* bar : {m_frame->GetMenuBar(), m_documentMenus})
            delete bar->Remove(3);
        m_aui->GetPane(toolBar).Hide();
        m_aui->Update();
        Yield(true);
        const auto removed = Clock::now();
        using Ms = std::chrono::duration<double, std::milli>;
        std::printf("%.3f %.3f %.3f\n", Ms(applied - start).count(), Ms(removed - applied).count(),
                    Ms(removed - start).count());
        std::fflush(stdout);
        m_aui->UnInit();
        m_frame->Close(true);
    }

    wxFrame* m_frame = nullptr;
    wxAuiManager* m_aui = nullptr;
    wxMenuBar* m_documentMenus = nullptr;
    wxBitmap m_bitmap;
    bool m_painted = false;
    bool m_done = false;
};
} // namespace

wxIMPLEMENT_APP(PeerApp);
