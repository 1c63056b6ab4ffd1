// qoautocompletion: the auto-completion popup with 10,000 entries against the editing component's own
// list (wxStyledTextCtrl's AutoCompShow) with the same words. Times, per side: the fill with the
// first paint, and 100 typed-letter refilters (each with its paint). The popup filters the words
// that begin with the typed text; the peer is shown again with the same filtered words, as a text
// view that filters its own list does. The two sides alternate step by step.
//
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" qoautocompletion [refilters]

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <time.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include "gui/autocompletion/QoAutoCompletionControl.h"
#include "gui/autocompletion/QoAutoCompletionSettings.h"
#include "platform/mfc/Wnd.h"
#include "settings/QoSettings.h"

namespace
{
constexpr int kEntries = 10000;

struct Timing
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

double CpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Everything the step queued, its paints included, has run.
void Drain()
{
    for (int round = 0; round < 3; ++round)
    {
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
}

void Measure(Timing& timing, const std::function<void()>& step, wxWindow* painted)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMicros();
    step();
    if (painted != nullptr)
        painted->Update();
    Drain();
    timing.cpu.push_back(CpuMicros() - cpuStart);
    timing.wall.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Mean(const std::vector<double>& v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Words of four kinds, as the typing help lists element, attribute, entity and value names.
std::vector<std::string> Words()
{
    static const char* const stems[] = {"element", "attribute", "entity", "value"};
    std::vector<std::string> words;
    for (int i = 0; i < kEntries; ++i)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%s%c%04d", stems[i % 4], char('a' + (i / 4) % 26), i);
        words.emplace_back(text);
    }
    std::sort(words.begin(), words.end());
    return words;
}

// The typed texts: one to six letters of a word, the word changing every six keys.
std::vector<std::string> Typed(const std::vector<std::string>& words, int count)
{
    std::vector<std::string> typed;
    for (int i = 0; i < count; ++i)
    {
        const std::string& word = words[size_t(i / 6 * 997) % words.size()];
        typed.push_back(word.substr(0, size_t(i % 6) + 1));
    }
    return typed;
}

void Report(const char* what, const Timing& ours, const Timing& peer)
{
    std::printf(
        "%-22s ours wall %9.0f us cpu %9.0f us | peer wall %9.0f us cpu %9.0f us | ratio (cpu) %.2f\n", what,
        Median(ours.wall), Median(ours.cpu), Median(peer.wall), Median(peer.cpu),
        Median(peer.cpu) > 0 ? Median(ours.cpu) / Median(peer.cpu) : 0.0);
    std::printf("%-22s ours mean cpu %9.0f us | peer mean cpu %9.0f us\n", "", Mean(ours.cpu),
                Mean(peer.cpu));
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int refilters = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // The settings of a scratch folder: the benchmark writes none of the user's.
    char folder[] = "/tmp/qo-autocompletion-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    setenv("MORVANE_REGISTRY_DIR", folder, 1);
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char name[] = "qoautocompletion";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "wx did not start (run under xvfb-run)\n");
        return 1;
    }
    const std::vector<std::string> words = Words();
    const std::vector<std::string> typed = Typed(words, refilters);

    // Ours: the popup over an editor window, at the editor's caret.
    CWnd frame;
    frame.CreateEx(0, nullptr, u"ours", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0);
    CWnd editor;
    editor.CreateEx(0, u"Scintilla", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &frame, 100);
    QoAutoCompletionParameters parameters(false, true, 360, 300, true, false, true);
    parameters.columns = {{QoString(u"Name"), 200, CLR_INVALID}};
    parameters.AddCategory(1, QoString(u"Names"));
    std::list<QoAutoCompletionEntry> entries;
    for (const std::string& word : words)
    {
        QoAutoCompletionEntry entry;
        entry.columns = {QoString::FromUTF8(word)};
        entry.category = 1;
        entry.suggested = 1;
        entries.push_back(entry);
    }

    // The peer: the component's own list in a second editor.
    wxFrame* peerFrame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(640, 0), wxSize(600, 500));
    auto* stc = new wxStyledTextCtrl(peerFrame, wxID_ANY, wxPoint(0, 0), wxSize(600, 500));
    stc->AutoCompSetSeparator('\n');
    stc->AutoCompSetMaxHeight(16);
    peerFrame->Show();
    Drain();
    auto peerList = [&](const std::string& prefix)
    {
        std::string list;
        size_t count = 0;
        for (const std::string& word : words)
            if (word.compare(0, prefix.size(), prefix) == 0)
            {
                if (count++ > 0)
                    list += '\n';
                list += word;
            }
        return list;
    };

    Timing oursFill, peerFill, oursRefilter, peerRefilter;
    std::unique_ptr<QoAutoCompletionBox> box;
    for (int round = 0; round < 3; ++round)
    {
        Measure(
            oursFill,
            [&]
            {
                box.reset();
                parameters.externalEntries = &entries;
                box = std::make_unique<QoAutoCompletionBox>(&parameters);
                box->Create(&editor, 0, POINT{0, 0}, 0, true);
                const RECT r = box->GetDesiredRect();
                box->GetWindow()->SetWindowPos(nullptr, 20, 40, r.right - r.left, r.bottom - r.top,
                                               SWP_NOZORDER | SWP_NOACTIVATE);
                box->GetWindow()->ShowWindow(SW_SHOWNA);
                box->Select(0);
            },
            nullptr);
        Measure(
            peerFill,
            [&]
            {
                stc->AutoCompCancel();
                const std::string all = peerList("");
                stc->AutoCompShow(0, wxString::FromUTF8(all));
            },
            stc);
    }
    for (int i = 0; i < refilters; ++i)
    {
        const std::string& text = typed[size_t(i)];
        Measure(
            oursRefilter, [&] { box->SelectByText(QoString::FromUTF8(text).c_str()); },
            box->GetControl().GetTreeGrid()->QoGetWxWindow());
        Measure(
            peerRefilter,
            [&]
            {
                stc->AutoCompCancel();
                const std::string list = peerList(text);
                if (!list.empty())
                    stc->AutoCompShow(0, wxString::FromUTF8(list));
            },
            stc);
    }
    std::printf("qoautocompletion: %d entries, %d refilters (median per step)\n", kEntries, refilters);
    Report("fill and first paint", oursFill, peerFill);
    Report("typed-letter refilter", oursRefilter, peerRefilter);

    box.reset();
    frame.DestroyWindow();
    peerFrame->Destroy();
    Drain();
    QoSettings::DestroyInstance();
    wxEntryCleanup();
    return 0;
}
