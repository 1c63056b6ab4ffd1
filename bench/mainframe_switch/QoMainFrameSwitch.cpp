// qo_mainframe_switch: the editor program with one addition for bench/mainframe_compare.sh: once its
// main window is shown, the UI manager switches between the text view (kind 1) and the RDF view
// (kind 3) the number of times the command line's first argument says; the milliseconds they took
// go to standard output, and the program closes as its user would close it.
//
// Usage: qo_mainframe_switch SWITCHES

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/shell/OntoforgeApp.h"
#include "app/shell/QoApplication.h"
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
        m_done = true;
        m_pMainWnd->UpdateWindow();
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
