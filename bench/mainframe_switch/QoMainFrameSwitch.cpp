// qo_mainframe_switch: the editor program with one addition for bench/mainframe_compare.sh: once its
// main window has painted (its "Main" toolbar drew itself: before that the toolkit's immediate
// updates draw nothing), the UI manager switches between the text view (kind 1) and the RDF view
// (kind 3) the number of times the command line's first argument says; the milliseconds they took
// go to standard output, and the program closes as its user would close it.
//
// Usage: qo_mainframe_switch SWITCHES

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <wx/window.h>

#include "app/shell/OntoforgeApp.h"
#include "app/shell/QoApplication.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIManagerBCG.h"

namespace
{
class SwitchingApp : public OntoforgeApp
{
public:
    explicit SwitchingApp(int switches) : m_switches(switches) {}

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = OntoforgeApp::OnIdle(count);
        if (m_done || m_pMainWnd == nullptr || !m_pMainWnd->IsWindowVisible() || g_uiManager == nullptr)
            return more;
        if (!m_watching)
        {
            // The toolkit toolbar inside the pane's window tells of its first paint.
            QoUIToolBar* bar = g_uiManager->FindToolBar(59392);
            wxWindow* host = bar != nullptr ? bar->QoGetWxWindow() : nullptr;
            if (host == nullptr || host->GetChildren().empty())
                return more;
            m_watching = true;
            wxWindow* toolBar = host->GetChildren().front();
            toolBar->Bind(wxEVT_PAINT,
                          [this](wxPaintEvent& event)
                          {
                              event.Skip();
                              m_painted = true;
                          });
            // It may have painted before it was watched.
            toolBar->Refresh();
        }
        // The idle time after the paint comes back here.
        if (!m_painted)
            return more;
        m_done = true;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < m_switches; ++i)
            g_uiManager->ActivateView(i % 2 == 0 ? 1 : 3);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f\n", took.count());
        std::fflush(stdout);
        m_pMainWnd->PostMessage(WM_CLOSE);
        return more;
    }

private:
    int m_switches;
    bool m_watching = false;
    bool m_painted = false;
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv)
{
    const int switches = argc > 1 ? std::atoi(argv[1]) : 0;
    if (switches <= 0)
    {
        std::fprintf(stderr, "usage: qo_mainframe_switch SWITCHES\n");
        return 2;
    }
    SwitchingApp app(switches);
    // The number is the bench's, not a file to open.
    char* programOnly[] = {argv[0], nullptr};
    return QoRunWinApp(app, 1, programOnly);
}
