// qogrid_scroll: scrolls a grid of 100,000 x 8 text cells by lines and pages, 1,000 steps each, and
// the toolkit's own wxGrid with the same cells in the same run; every step waits until the window
// has painted. Prints the time per scroll step of both. Run it under xvfb-run (or on a desktop).
//
// Usage: qogrid_scroll [steps]

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "gui/controls/QoGridTextView.h"

namespace
{
constexpr int kRows = 100000;
constexpr int kColumns = 8;

void CellText(std::u16string& out, int column, int row)
{
    char text[32];
    int length = std::snprintf(text, sizeof text, "r%d c%d", row, column);
    out.clear();
    for (int i = 0; i < length; ++i)
        out.push_back(char16_t(text[i]));
}

class BenchCells : public QoGridCell
{
public:
    BenchCells() { m_view.Attach(this); }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        CellText(m_text, cell.column, cell.row);
        size = m_text.size() * 2 + 2;
        return m_text.c_str();
    }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }

private:
    class View : public QoGridTextView
    {
        int GetSize(int index, bool vertical) override
        {
            return vertical ? QoGridTextView::GetSize(index, true) : 90;
        }
    } m_view;
    std::u16string m_text;
};

// Counts the paints of the bench grid.
class CountingGrid : public QoGrid
{
public:
    void Paint(CDC* dc, CRect rect, bool focus) override
    {
        QoGrid::Paint(dc, rect, focus);
        ++paints;
    }
    int paints = 0;
};

class BenchTable : public wxGridTableBase
{
public:
    int GetNumberRows() override { return kRows; }
    int GetNumberCols() override { return kColumns; }
    wxString GetValue(int row, int col) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "r%d c%d", row, col);
        return wxString::FromUTF8(text);
    }
    void SetValue(int, int, const wxString&) override {}
};

bool WaitFor(const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time per step, which the display's frame pacing bounds from below, and processor time per
// step, the work of scrolling and painting.
struct StepTime
{
    double wall;
    double cpu;
};

StepTime TimeSteps(int steps, const std::function<void(int)>& step, const std::function<int()>& paints)
{
    double cpuStart = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    int missed = 0;
    for (int i = 0; i < steps; ++i)
    {
        int before = paints();
        step(i);
        if (!WaitFor([&] { return paints() > before; }))
            ++missed;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (missed > 0)
        std::fprintf(stderr, "%d steps painted nothing\n", missed);
    return StepTime{seconds * 1e6 / steps, (CpuSeconds() - cpuStart) * 1e6 / steps};
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    wxApp::SetInstance(new wxApp);
    // The toolkit sees no arguments of ours.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qogrid_scroll: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);

    CWnd frame;
    frame.CreateEx(0, nullptr, u"QoGrid", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 560), nullptr, 0);
    BenchCells cells;
    CountingGrid grid;
    cells.Attach(&grid);
    grid.Create(&frame, CRect(0, 0, 740, 540), true, true, 1, false);
    grid.SetFixedCount(CSize(0, 1));
    grid.SetSize(CSize(kColumns, kRows));
    WaitFor([&] { return grid.paints > 0; });

    auto* wxFrameWindow = new wxFrame(nullptr, wxID_ANY, "wxGrid", wxPoint(0, 0), wxSize(760, 560));
    auto* peer = new wxGrid(wxFrameWindow, wxID_ANY, wxPoint(0, 0), wxSize(740, 540));
    peer->SetTable(new BenchTable, true);
    peer->SetRowLabelSize(0);
    peer->SetDefaultColSize(90);
    peer->EnableEditing(false);
    int peerPaints = 0;
    peer->GetGridWindow()->Bind(wxEVT_PAINT,
                                [&](wxPaintEvent& e)
                                {
                                    ++peerPaints;
                                    e.Skip();
                                });
    wxFrameWindow->Show();
    WaitFor([&] { return peerPaints > 0; });
    int rowHeight = peer->GetDefaultRowSize();
    peer->SetScrollLineY(rowHeight);
    int page = std::max(1, peer->GetGridWindow()->GetClientSize().y / rowHeight - 1);

    struct Result
    {
        const char* name;
        StepTime ours;
        StepTime theirs;
    };
    Result results[2];
    // Lines: down, and back to the top after every 200 steps so that each step moves.
    results[0].name = "line";
    results[0].ours = TimeSteps(
        steps,
        [&](int i) { grid.SendMessage(WM_VSCROLL, MAKEWPARAM(i % 200 == 199 ? SB_TOP : SB_LINEDOWN, 0), 0); },
        [&] { return grid.paints; });
    int y = 0;
    results[0].theirs = TimeSteps(
        steps,
        [&](int i)
        {
            y = i % 200 == 199 ? 0 : y + 1;
            peer->Scroll(-1, y);
        },
        [&] { return peerPaints; });
    results[1].name = "page";
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    results[1].ours = TimeSteps(
        steps, [&](int) { grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0); },
        [&] { return grid.paints; });
    y = 0;
    results[1].theirs = TimeSteps(
        steps,
        [&](int)
        {
            y += page;
            peer->Scroll(-1, y);
        },
        [&] { return peerPaints; });

    std::printf("%d rows x %d columns, %d steps each, microseconds per scroll step\n", kRows, kColumns,
                steps);
    std::printf("%-6s %12s %12s %8s %12s %12s %8s\n", "step", "QoGrid wall", "wxGrid wall", "ratio",
                "QoGrid cpu", "wxGrid cpu", "ratio");
    for (const Result& r : results)
        std::printf("%-6s %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", r.name, r.ours.wall, r.theirs.wall,
                    r.ours.wall / r.theirs.wall, r.ours.cpu, r.theirs.cpu, r.ours.cpu / r.theirs.cpu);

    grid.DestroyWindow();
    frame.DestroyWindow();
    wxFrameWindow->Destroy();
    wxEntryCleanup();
    return 0;
}
