// qoreldisp_treegrid: 100,000 lines of 3 text columns in 5 levels (9 at the top, 10 children each below)
// in the tree grid under its column header, and in the toolkit's wxTreeListCtrl with the same texts,
// the steps alternating between the two. Times, per side: filling and the first paint, expanding
// everything (with its paint), 1,000 line and 1,000 page scrolls (each the scroll and the paint it
// causes) and resizes of the tree column (with their paint). The peak resident memory of each side is
// read in a process of its own (the program runs itself with "memory ours" and "memory peer").
//
// Usage: xvfb-run -a -s "-screen 0 1600x600x24" qoreldisp_treegrid [steps]
//        qoreldisp_treegrid memory ours|peer   (prints the peak resident kilobytes after expansion)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <time.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treelist.h>

#include "gui/reldisp/QoRelDisp_TreeGrid.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"

namespace
{
constexpr int kLines = 100000;
constexpr int kColumns = 3;
constexpr int kWidth = 740;
constexpr int kHeight = 540;

// Lines 1..9 are the top level; the parent of line i from 10 on is i / 10.
std::u16string LineText(int line, int column)
{
    static const char* const kinds[kColumns] = {"line %d of the tree", "value %d", "comment on line %d"};
    char text[48];
    const int length = std::snprintf(text, sizeof text, kinds[column], line);
    return std::u16string(text, text + length);
}

long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0)
            return std::atol(line.c_str() + keyLength);
    return 0;
}

void Drain()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

// Wall and processor microseconds of steps.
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

gboolean WakeUp(gpointer)
{
    return G_SOURCE_CONTINUE;
}

// The step and its paint on the screen: the main loop runs until the side's widget has drawn again
// (the toolkit draws on its frame clock). The processor time leaves out the loop's waiting.
void Measure(Timing& timing, const int& draws, const std::function<void()>& step)
{
    const int before = draws;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMicros();
    step();
    const auto end = start + std::chrono::seconds(2);
    while (draws == before && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, TRUE);
    timing.cpu.push_back(CpuMicros() - cpuStart);
    timing.wall.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    Drain();
}

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each side's paints on the screen, counted on its widget's draw signal.
gboolean CountDraw(GtkWidget*, cairo_t*, gpointer counter)
{
    ++*static_cast<int*>(counter);
    return FALSE;
}

// Our side: the tree grid in its header window, counting its paints.
class CountingGrid : public QoRelDisp_TreeGrid_RelDisp
{
public:
    using QoRelDisp_TreeGrid_RelDisp::QoRelDisp_TreeGrid_RelDisp;
    void DrawItems(CDC* dc, const RECT* clip, int dx, int dy) override
    {
        QoRelDisp_TreeGrid_RelDisp::DrawItems(dc, clip, dx, dy);
        ++paints;
    }
    int paints = 0;
};

class BenchParent : public QoRelDisp_TreeGridParent
{
public:
    QoRelDisp* CreateTreeGrid(QoRelDispRenderingBase* rendering) override
    {
        return new CountingGrid(rendering, this);
    }
};

struct Ours
{
    CWnd frame;
    BenchParent host;
    CountingGrid* grid = nullptr;
    std::vector<std::u16string> texts;
    std::vector<QoRelDisp_TreeGrid_Line*> lines;
    int draws = 0;

    void Create()
    {
        frame.CreateEx(0, nullptr, u"tree grid", WS_POPUP | WS_VISIBLE,
                       CRect(0, 0, kWidth + 20, kHeight + 20), nullptr, 0);
        host.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &frame, 5);
        grid = dynamic_cast<CountingGrid*>(host.GetTreeGridWindow());
        if (GtkWidget* widget = grid->QoGetWxWindow()->GetHandle())
            g_signal_connect(widget, "draw", G_CALLBACK(CountDraw), &draws);
        host.GetHeader()->AddColumn(QoString(u"Line"), 0, 260, 0, 0xFFFFFF);
        host.GetHeader()->AddColumn(QoString(u"Value"), 260, 420, 0, 0xFFFFFF);
        host.GetHeader()->AddColumn(QoString(u"Comment"), 420, 700, 0, 0xFFFFFF);
        host.GetHeader()->Relayout();
    }
    // The lines keep pointers to their texts: all texts are made before the first line.
    void Fill()
    {
        texts.reserve(size_t(kLines) * kColumns);
        for (int i = 1; i <= kLines; ++i)
            for (int c = 0; c < kColumns; ++c)
                texts.push_back(LineText(i, c));
        lines.assign(size_t(kLines) + 1, nullptr);
        for (int i = 1; i <= kLines; ++i)
        {
            QoRelDisp_TreeGrid_Line* parent = i < 10 ? grid->GetRootLine() : lines[size_t(i / 10)];
            QoRelDisp_TreeGrid_Line* line = parent->children.AddLine(uint64_t(i));
            for (int c = 0; c < kColumns; ++c)
                line->AddStringPart(texts[size_t(i - 1) * kColumns + size_t(c)].c_str());
            lines[size_t(i)] = line;
        }
        grid->RelayoutAll(nullptr);
        grid->UpdateWindow();
    }
    void ExpandAll()
    {
        for (size_t i = 1; i < lines.size(); ++i)
            if (!lines[i]->children.empty())
                lines[i]->expanded = true;
        grid->RelayoutAll(nullptr);
        grid->UpdateWindow();
    }
    void Scroll(int code)
    {
        grid->SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
        grid->UpdateWindow();
    }
    // A drag of the tree column's right edge on the header, as the user resizes it.
    void ResizeTreeColumn(int by)
    {
        QoRelDisp_HeaderControl* header = host.GetHeader();
        const int from = header->GetColumns()[0].right;
        const int y = header->GetHeight() / 2;
        header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
        header->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from + by, y));
        header->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(from + by, y));
        grid->UpdateWindow();
        host.GetHeader()->UpdateWindow();
    }
    int TreeColumnWidth() const { return host.GetHeader()->GetColumns()[0].right; }
    void Destroy()
    {
        host.DestroyWindow();
        frame.DestroyWindow();
    }
};

struct Peer
{
    wxFrame* frame = nullptr;
    wxTreeListCtrl* tree = nullptr;
    GtkAdjustment* vertical = nullptr;
    GtkWidget* treeView = nullptr;
    std::vector<wxTreeListItem> items;
    int draws = 0;

    void Create()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "wxTreeListCtrl", wxPoint(780, 0),
                            wxSize(kWidth + 20, kHeight + 20));
        tree = new wxTreeListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, kHeight), wxTL_SINGLE);
        tree->AppendColumn("Line", 260);
        tree->AppendColumn("Value", 160);
        tree->AppendColumn("Comment", 280);
        wxWindow* view = tree->GetView();
        if (GtkWidget* scrolled = view->GetHandle(); scrolled != nullptr && GTK_IS_SCROLLED_WINDOW(scrolled))
        {
            vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
            treeView = gtk_bin_get_child(GTK_BIN(scrolled));
            if (treeView != nullptr)
                g_signal_connect(treeView, "draw", G_CALLBACK(CountDraw), &draws);
        }
        frame->Show();
    }
    void Fill()
    {
        items.assign(size_t(kLines) + 1, wxTreeListItem());
        const wxTreeListItem root = tree->GetRootItem();
        for (int i = 1; i <= kLines; ++i)
        {
            const wxTreeListItem parent = i < 10 ? root : items[size_t(i / 10)];
            const std::u16string first = LineText(i, 0);
            const wxTreeListItem item =
                tree->AppendItem(parent, wxString(std::string(first.begin(), first.end())));
            for (int c = 1; c < kColumns; ++c)
            {
                const std::u16string text = LineText(i, c);
                tree->SetItemText(item, unsigned(c), wxString(std::string(text.begin(), text.end())));
            }
            items[size_t(i)] = item;
        }
    }
    void ExpandAll()
    {
        // Parents first, so that each expansion shows its children at once.
        for (int i = 1; i <= kLines; ++i)
            if (i * 10 <= kLines)
                tree->Expand(items[size_t(i)]);
    }
    // by: +1 or -1 line, +2 or -2 pages, 0 back to the top.
    void Scroll(int by)
    {
        if (vertical == nullptr)
            return;
        const double value = gtk_adjustment_get_value(vertical);
        double next = 0;
        if (by == 1 || by == -1)
            next = value + by * gtk_adjustment_get_step_increment(vertical);
        else if (by != 0)
            next = value + (by / 2) * gtk_adjustment_get_page_increment(vertical);
        gtk_adjustment_set_value(vertical, next);
    }
    void ResizeTreeColumn(int by) { tree->SetColumnWidth(0, tree->GetColumnWidth(0) + by); }
    void Destroy() { frame->Destroy(); }
};

bool StartToolkit(char** argv)
{
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qoreldisp_treegrid: no display\n");
        return false;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

// One side alone, filled and expanded: its peak resident memory.
int Memory(char** argv, bool ours)
{
    if (!StartToolkit(argv))
        return 2;
    Ours our;
    Peer peer;
    if (ours)
        our.Create();
    else
        peer.Create();
    Drain();
    const long before = StatusKilobytes("VmRSS:");
    if (ours)
    {
        our.Fill();
        our.ExpandAll();
    }
    else
    {
        peer.Fill();
        peer.ExpandAll();
    }
    Drain();
    std::printf("%ld %ld\n", StatusKilobytes("VmHWM:"), before);
    std::fflush(stdout);
    std::_Exit(0); // the measure is taken; tearing 100,000 lines down is not part of it
}

// Runs this program for one side's memory; the peak and the resident size before the fill.
std::pair<long, long> MemoryOf(const char* self, const char* side)
{
    const std::string command = std::string("'") + self + "' memory " + side;
    FILE* pipe = popen(command.c_str(), "r");
    long peak = 0;
    long before = 0;
    if (pipe != nullptr)
    {
        if (std::fscanf(pipe, "%ld %ld", &peak, &before) != 2)
            peak = before = 0;
        pclose(pipe);
    }
    return {peak, before};
}

void Row(const char* step, const Timing& ours, const Timing& theirs, bool median)
{
    const auto figure = [median](const std::vector<double>& v) { return median ? Median(v) : Mean(v); };
    const double oc = figure(ours.cpu), tc = figure(theirs.cpu), ow = figure(ours.wall),
                 tw = figure(theirs.wall);
    std::printf("%-18s %14.1f %14.1f %8.2f %14.1f %14.1f %8.2f\n", step, oc, tc, tc > 0 ? oc / tc : 0.0, ow,
                tw, tw > 0 ? ow / tw : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (argc > 2 && std::strcmp(argv[1], "memory") == 0)
        return Memory(argv, std::strcmp(argv[2], "ours") == 0);
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    if (!StartToolkit(argv))
        return 2;

    // Both windows made empty and shown first, side by side.
    Ours ours;
    ours.Create();
    Peer peer;
    peer.Create();
    if (!WaitFor([&] { return ours.draws > 0 && peer.draws > 0; }))
        std::fprintf(stderr, "qoreldisp_treegrid: the windows did not paint: is the screen large enough?\n");
    g_timeout_add(50, WakeUp, nullptr);

    Timing ourFill, theirFill, ourExpand, theirExpand;
    Measure(ourFill, ours.draws, [&] { ours.Fill(); });
    Measure(theirFill, peer.draws, [&] { peer.Fill(); });
    Measure(ourExpand, ours.draws, [&] { ours.ExpandAll(); });
    Measure(theirExpand, peer.draws, [&] { peer.ExpandAll(); });

    // Scrolls, alternating; both back to the top after every 200 steps so that each step moves.
    Timing ourLine, theirLine, ourPage, theirPage, ourResize, theirResize;
    for (int i = 0; i < steps; ++i)
    {
        const bool top = i % 200 == 199;
        Measure(ourLine, ours.draws, [&] { ours.Scroll(top ? SB_TOP : SB_LINEDOWN); });
        Measure(theirLine, peer.draws, [&] { peer.Scroll(top ? 0 : 1); });
    }
    Timing ignored;
    Measure(ignored, ours.draws, [&] { ours.Scroll(SB_TOP); });
    Measure(ignored, peer.draws, [&] { peer.Scroll(0); });
    for (int i = 0; i < steps; ++i)
    {
        const bool top = i % 200 == 199;
        Measure(ourPage, ours.draws, [&] { ours.Scroll(top ? SB_TOP : SB_PAGEDOWN); });
        Measure(theirPage, peer.draws, [&] { peer.Scroll(top ? 0 : 2); });
    }
    // The tree column widened and narrowed again by 40 pixels, in the middle of the expanded tree.
    for (int i = 0; i < 50; ++i)
    {
        Measure(ignored, ours.draws, [&] { ours.Scroll(SB_PAGEDOWN); });
        Measure(ignored, peer.draws, [&] { peer.Scroll(2); });
    }
    const int ourWidth = ours.TreeColumnWidth();
    for (int i = 0; i < 100; ++i)
    {
        const int by = i % 2 == 0 ? 40 : -40;
        Measure(ourResize, ours.draws, [&] { ours.ResizeTreeColumn(by); });
        Measure(theirResize, peer.draws, [&] { peer.ResizeTreeColumn(by); });
    }
    if (ours.TreeColumnWidth() != ourWidth)
        std::fprintf(stderr, "qoreldisp_treegrid: the tree column did not follow the drags\n");
    const int ourPaints = ours.draws;
    const int theirPaints = peer.draws;
    ours.Destroy();
    peer.Destroy();
    Drain();

    const auto [ourPeak, ourBase] = MemoryOf(argv[0], "ours");
    const auto [theirPeak, theirBase] = MemoryOf(argv[0], "peer");

    std::printf("%d lines x %d columns in 5 levels, %d scroll steps each; microseconds "
                "(ratio ours / wxTreeListCtrl)\n",
                kLines, kColumns, steps);
    std::printf("%-18s %14s %14s %8s %14s %14s %8s\n", "step", "QoRelDisp cpu", "peer cpu", "ratio",
                "QoRelDisp wall", "peer wall", "ratio");
    Row("fill+paint", ourFill, theirFill, false);
    Row("expand all", ourExpand, theirExpand, false);
    Row("line (mean)", ourLine, theirLine, false);
    Row("line (median)", ourLine, theirLine, true);
    Row("page (mean)", ourPage, theirPage, false);
    Row("page (median)", ourPage, theirPage, true);
    Row("resize (mean)", ourResize, theirResize, false);
    Row("resize (median)", ourResize, theirResize, true);
    std::printf("%-18s %14ld %14ld %8.2f\n", "peak RSS (kB)", ourPeak, theirPeak,
                theirPeak > 0 ? double(ourPeak) / double(theirPeak) : 0.0);
    std::printf("%-18s %14ld %14ld %8.2f\n", "growth (kB)", ourPeak - ourBase, theirPeak - theirBase,
                theirPeak > theirBase ? double(ourPeak - ourBase) / double(theirPeak - theirBase) : 0.0);
    std::printf("screen paints: QoRelDisp %d, wxTreeListCtrl %d, for %d steps each\n", ourPaints, theirPaints,
                4 + 2 * steps + 2 + 50 + 100);
    wxEntryCleanup();
    return 0;
}
