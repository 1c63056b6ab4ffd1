// qoprogress_setpos: a worker loop that reports progress N times (10 million by default) to the
// progress dialog, and the same loop reporting to the toolkit's wxProgressDialog::Update, in one
// run under Xvfb. Positions cycle through 0..999 of a range of 1,000, as a worker that reports far
// more often than the bar can move. Prints nanoseconds per call of both and the ratio.
//
// Usage: qoprogress_setpos [calls]

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/progdlg.h>

#include "gui/controls/QoProgressBar.h"

namespace
{
double NanosecondsPerCall(long long calls, const std::chrono::steady_clock::duration& took)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()) / double(calls);
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const long long calls = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qoprogress_setpos: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);

    double ours = 0;
    {
        QoProgressBar progress(nullptr, true, 0, false);
        progress.Begin(0, 1000, 0, u"Working");
        const auto start = std::chrono::steady_clock::now();
        for (long long i = 0; i < calls; ++i)
            if (!progress.SetPos(int(i % 1000)))
                break;
        ours = NanosecondsPerCall(calls, std::chrono::steady_clock::now() - start);
    }

    double theirs = 0;
    {
        wxProgressDialog dialog("wxProgressDialog", "Working", 1000, nullptr,
                                wxPD_CAN_ABORT | wxPD_APP_MODAL);
        const auto start = std::chrono::steady_clock::now();
        for (long long i = 0; i < calls; ++i)
            if (!dialog.Update(int(i % 1000)))
                break;
        theirs = NanosecondsPerCall(calls, std::chrono::steady_clock::now() - start);
    }

    std::printf("calls %lld\n", calls);
    std::printf("QoProgressBar::SetPos      %10.1f ns/call\n", ours);
    std::printf("wxProgressDialog::Update   %10.1f ns/call\n", theirs);
    std::printf("ratio ours / wx            %10.3f\n", theirs > 0 ? ours / theirs : 0.0);
    wxEntryCleanup();
    return 0;
}
