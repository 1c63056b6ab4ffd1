// qoerrorbar: 100,000 problems about 5,000 subjects (twenty each: errors, warnings and notes in
// turn, the subjects interleaved as a checker reports them) in the "Errors" pane, and the
// same lines in the toolkit's wxTreeListCtrl (a subject's first line at the top, its others as its
// children, the level's icon in front). Times, per side: filling with the first paint, hiding the
// warnings and showing them again (each with its paint; the tree list has no filter and is filled
// again without them), Copy All (the text of every line onto the clipboard) and 1,000 F4 (the next
// line selected and brought into view, with its paint). Each step is timed in wall and processor
// time; the F4 steps of the two sides alternate.
//
// Usage: xvfb-run -a -s "-screen 0 1600x700x24" qoerrorbar [runs] [ours]   (ours: the pane alone,
//        for profiling)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <time.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/treelist.h>

#include "app/shell/OntoforgeErrorBar.h"
#include "app/shell/QoApplication.h"
#include "platform/mfc/WinApp.h"
#include "rdf/model/QoRDFRepository.h"

namespace
{
// The toolkit's tree list finds the place of every added line among its siblings one by one: many
// more top lines than these make its fill take minutes.
constexpr int kSubjects = 5000;
constexpr int kPerSubject = 20;
constexpr int kKindCount = 4;
constexpr int kWidth = 740;
constexpr int kHeight = 600;
constexpr int kSteps = 1000;

class BenchWinApp : public CWinApp
{
public:
    BenchWinApp() : CWinApp(u"ErrorBarBench") {}
};

class BenchApplication : public QoApplication
{
public:
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
};

constexpr int kKinds[kKindCount] = {QoRDFProblemEntry::KIND_ERROR, QoRDFProblemEntry::KIND_WARNING,
                                     QoRDFProblemEntry::KIND_INFORMATION, QoRDFProblemEntry::KIND_ERROR};
constexpr const char16_t* kTexts[kKindCount] = {u"The class has no label: ", u"Unused resource ",
                                                 u"See also ", u"Missing domain of "};

double CpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

gboolean WakeUp(gpointer)
{
    return G_SOURCE_CONTINUE;
}

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer counter)
{
    ++*static_cast<int*>(counter);
    return FALSE;
}

void Drain()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

struct Timing
{
    std::vector<double> wall;
    std::vector<double> cpu;
};

// The step and, with paint, the main loop until the side's widget has drawn again.
void Measure(Timing& timing, const int* draws, const std::function<void()>& step)
{
    const int before = draws != nullptr ? *draws : 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMicros();
    step();
    const auto end = start + std::chrono::seconds(2);
    while (draws != nullptr && *draws == before && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, TRUE);
    timing.cpu.push_back(CpuMicros() - cpuStart);
    timing.wall.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    Drain();
}

double Sum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Ours
{
    CWnd frame;
    OntoforgeErrorBar bar;
    QoRDFProblemList problems;
    int draws = 0;

    bool Create(QoRDFRepository& repository)
    {
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(u"http://example.org/onto#")));
        std::vector<QoSymbol> subjects;
        subjects.reserve(kSubjects);
        for (int i = 0; i < kSubjects; ++i)
        {
            const std::string name = "http://example.org/onto#Class" + std::to_string(i);
            subjects.push_back(
                repository.RegisterResource(QoRDFResource(std::u16string(name.begin(), name.end()).c_str())));
        }
        problems.reserve(size_t(kSubjects) * kPerSubject);
        for (int k = 0; k < kPerSubject; ++k)
            for (int i = 0; i < kSubjects; ++i)
            {
                QoRDFProblemEntry entry(subjects[size_t(i)], kKinds[k % kKindCount]);
                entry.parts = {QoSymbol(kTexts[k % kKindCount]), subjects[size_t(i)], QoSymbol(u".")};
                problems.push_back(std::move(entry));
            }
        if (!frame.CreateEx(0, nullptr, u"errors", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr,
                            0) ||
            !bar.Create(u"Errors", &frame, CRect(0, 0, kWidth, kHeight), TRUE, 32804, WS_CHILD | WS_VISIBLE))
            return false;
        bar.SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        QoAppOutput_RelDisp* list = bar.GetOutput().GetListWindow();
        if (list == nullptr || list->QoGetWxWindow() == nullptr)
            return false;
        g_signal_connect(list->QoGetWxWindow()->GetHandle(), "draw", G_CALLBACK(CountDraw), &draws);
        return true;
    }
    void Fill()
    {
        bar.SetMessages(nullptr, &problems);
        bar.GetOutput().GetListWindow()->UpdateWindow();
    }
    // The filter menu's entry of the warnings.
    void ToggleWarnings()
    {
        bar.GetOutput().OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 1);
        bar.GetOutput().GetListWindow()->UpdateWindow();
    }
    void CopyAll() { bar.GetOutput().ExecuteCommand(QoAppOutput::kCopyAll, -1); }
    // What Copy All puts on the clipboard, counted apart from the timing.
    size_t CopiedLength() { return size_t(bar.GetOutput().GetCopyText(QoAppOutput::kCopyAll).GetLength()); }
    void F4()
    {
        bar.GetOutput().ExecuteCommand(QoAppOutput::kNext, -1);
        bar.GetOutput().GetListWindow()->UpdateWindow();
    }
    void Destroy()
    {
        bar.DestroyWindow();
        frame.DestroyWindow();
    }
};

struct Peer
{
    // A line: its level's image, its text and its children's first index.
    struct Line
    {
        int image;
        wxString text;
        int kind;
        std::vector<size_t> children;
    };
    wxFrame* frame = nullptr;
    wxTreeListCtrl* tree = nullptr;
    GtkWidget* treeView = nullptr;
    std::vector<Line> lines;
    bool warningsHidden = false;
    int draws = 0;

    void Create(OntoforgeErrorBar& bar)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "wxTreeListCtrl", wxPoint(780, 0), wxSize(kWidth, kHeight));
        tree = new wxTreeListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, kHeight), wxTL_SINGLE);
        tree->AppendColumn("Problem", kWidth - 40);
        auto* images = new wxImageList(16, 16);
        for (const char* art : {wxART_ERROR, wxART_WARNING, wxART_INFORMATION})
            images->Add(wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16)));
        tree->AssignImageList(images);
        if (GtkWidget* scrolled = tree->GetView()->GetHandle(); scrolled != nullptr && GTK_IS_SCROLLED_WINDOW(scrolled))
        {
            treeView = gtk_bin_get_child(GTK_BIN(scrolled));
            if (treeView != nullptr)
                g_signal_connect(treeView, "draw", G_CALLBACK(CountDraw), &draws);
        }
        frame->Show();
        // The same lines as the pane shows them, grouped as it groups them.
        for (const auto& top : *bar.GetOutput().GetPageLines())
        {
            lines.push_back(Describe(bar, *top));
            const size_t parent = lines.size() - 1;
            for (const auto& child : top->GetChildren())
            {
                lines[parent].children.push_back(lines.size());
                lines.push_back(Describe(bar, *child));
            }
        }
    }
    static Line Describe(OntoforgeErrorBar& bar, const QoAppOutputCore_Line& line)
    {
        const int image = line.kind == QoRDFProblemEntry::KIND_ERROR     ? 0
                          : line.kind == QoRDFProblemEntry::KIND_WARNING ? 1
                                                                         : 2;
        return Line{image, wxString::FromUTF8(bar.GetOutput().GetLineText(line).ToUTF8String()), line.kind, {}};
    }
    bool Shown(const Line& line) const
    {
        return !(warningsHidden && line.kind == QoRDFProblemEntry::KIND_WARNING);
    }
    // Every group's lines, its children expanded as the pane shows them.
    void Fill()
    {
        tree->DeleteAllItems();
        const wxTreeListItem root = tree->GetRootItem();
        for (size_t i = 0; i < lines.size();)
        {
            const Line& top = lines[i];
            const size_t next = i + 1 + top.children.size();
            if (Shown(top))
            {
                const wxTreeListItem item = tree->AppendItem(root, top.text, top.image, top.image);
                for (size_t child : top.children)
                    if (Shown(lines[child]))
                        tree->AppendItem(item, lines[child].text, lines[child].image, lines[child].image);
                tree->Expand(item);
            }
            i = next;
        }
    }
    void ToggleWarnings()
    {
        warningsHidden = !warningsHidden;
        Fill();
    }
    size_t CopyAll()
    {
        wxString text;
        for (wxTreeListItem item = tree->GetFirstItem(); item.IsOk(); item = tree->GetNextItem(item))
        {
            if (tree->GetItemParent(item) != tree->GetRootItem())
                text += '\t';
            text += tree->GetItemText(item);
            text += '\n';
        }
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->SetData(new wxTextDataObject(text));
            wxTheClipboard->Close();
        }
        return text.length();
    }
    void F4()
    {
        wxTreeListItem current = tree->GetSelection();
        wxTreeListItem next = current.IsOk() ? tree->GetNextItem(current) : tree->GetFirstItem();
        if (!next.IsOk())
            next = tree->GetFirstItem();
        tree->Select(next);
        tree->EnsureVisible(next);
    }
};

void Row(const char* step, const Timing& ours, const Timing& theirs, bool median)
{
    const auto figure = [median](const std::vector<double>& v) { return median ? Median(v) : Sum(v); };
    const double oc = figure(ours.cpu) / 1000, tc = figure(theirs.cpu) / 1000, ow = figure(ours.wall) / 1000,
                 tw = figure(theirs.wall) / 1000;
    std::printf("%-22s %12.1f %12.1f %7.2f %12.1f %12.1f %7.2f\n", step, oc, tc, tc > 0 ? oc / tc : 0.0, ow, tw,
                tw > 0 ? ow / tw : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const bool oursOnly = argc > 2 && std::strcmp(argv[2], "ours") == 0;
    BenchWinApp winApp;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qoerrorbar: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    BenchApplication application;
    QoRDFRepository repository;

    Ours ours;
    if (!ours.Create(repository))
    {
        std::fprintf(stderr, "qoerrorbar: the pane could not be made\n");
        return 2;
    }
    g_timeout_add(50, WakeUp, nullptr);
    Drain();

    Timing ourFill, theirFill, ourFilter, theirFilter, ourCopy, theirCopy, ourF4, theirF4;
    Peer peer;
    size_t ourCopied = 0, theirCopied = 0;
    for (int run = 0; run < runs; ++run)
    {
        // The pane is emptied between runs, untimed.
        ours.bar.SetMessages(nullptr, nullptr);
        Drain();
        Measure(ourFill, &ours.draws, [&] { ours.Fill(); });
        if (run == 0 && !oursOnly)
        {
            peer.Create(ours.bar);
            Drain();
        }
        peer.warningsHidden = false;
        if (!oursOnly)
            Measure(theirFill, &peer.draws, [&] { peer.Fill(); });
        for (int i = 0; i < 2; ++i)
        {
            Measure(ourFilter, &ours.draws, [&] { ours.ToggleWarnings(); });
            if (!oursOnly)
                Measure(theirFilter, &peer.draws, [&] { peer.ToggleWarnings(); });
        }
        Measure(ourCopy, nullptr, [&] { ours.CopyAll(); });
        ourCopied = ours.CopiedLength();
        if (!oursOnly)
            Measure(theirCopy, nullptr, [&] { theirCopied = peer.CopyAll(); });
        Timing ourRun, theirRun;
        for (int i = 0; i < kSteps; ++i)
        {
            Measure(ourRun, &ours.draws, [&] { ours.F4(); });
            if (!oursOnly)
                Measure(theirRun, &peer.draws, [&] { peer.F4(); });
        }
        ourF4.wall.push_back(Sum(ourRun.wall));
        ourF4.cpu.push_back(Sum(ourRun.cpu));
        theirF4.wall.push_back(Sum(theirRun.wall));
        theirF4.cpu.push_back(Sum(theirRun.cpu));
    }
    std::printf("%d problems in %zu lines at the top, %d run(s); Copy All: %zu and %zu characters\n",
                kSubjects * kPerSubject, ours.bar.GetOutput().GetPageLines()->size(), runs, ourCopied,
                theirCopied);
    std::printf("%-22s %12s %12s %7s %12s %12s %7s\n", "step (median ms)", "ours cpu", "peer cpu", "ratio",
                "ours wall", "peer wall", "ratio");
    Row("fill + first paint", ourFill, theirFill, true);
    Row("filter toggle", ourFilter, theirFilter, true);
    Row("Copy All", ourCopy, theirCopy, true);
    Row("1,000 F4", ourF4, theirF4, true);
    std::fflush(stdout);
    std::_Exit(0); // the figures are out; tearing 100,000 lines down is not part of them
}
