// qogrid_scroll: scrolls a grid of 100,000 x 8 text cells by lines and pages, 1,000 steps each, and
// the toolkit's own wxGrid with the same cells in the same run; a step is the scroll and the paint
// it causes. Prints the time per scroll step of both. Run it under xvfb-run (or on a desktop).
//
// Usage: qogrid_scroll [steps]

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>
#include <string>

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

// Both grids are timed the same way: one step is the scroll call followed by painting the window
// at once (UpdateWindow, wxWindow::Update), the whole step, not only the paint handler. The steps
// of the two grids alternate, so that both meet the same load of a shared machine; between steps
// the event loop runs untimed until nothing is pending, so that no step pays for the one before
// it. A step whose paint did not come within the call counts as missed.
struct Side
{
    Side(std::function<void(int)> stepFunction, std::function<int()> paintCount)
        : step(std::move(stepFunction)), paints(std::move(paintCount))
    {
    }
    std::function<void(int)> step;
    std::function<int()> paints;
    std::vector<double> micros;
    int missed = 0;

    void Run(int i)
    {
        int before = paints();
        auto start = std::chrono::steady_clock::now();
        step(i);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (paints() == before)
            ++missed;
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
    }
    double Mean() const { return std::accumulate(micros.begin(), micros.end(), 0.0) / double(micros.size()); }
    double Median() const
    {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void Alternate(int steps, Side& ours, Side& theirs)
{
    for (int i = 0; i < steps; ++i)
    {
        ours.Run(i);
        theirs.Run(i);
    }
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

    auto ourPaints = [&] { return grid.paints; };
    auto theirPaints = [&] { return peerPaints; };
    // Lines: down, and back to the top after every 200 steps so that each step moves.
    int y = 0;
    Side oursLine{[&](int i)
                  {
                      grid.SendMessage(WM_VSCROLL, MAKEWPARAM(i % 200 == 199 ? SB_TOP : SB_LINEDOWN, 0), 0);
                      grid.UpdateWindow();
                  },
                  ourPaints};
    Side theirsLine{[&](int i)
                    {
                        y = i % 200 == 199 ? 0 : y + 1;
                        peer->Scroll(-1, y);
                        peer->Update();
                    },
                    theirPaints};
    // Untimed first: the toolkit's glyph and font caches fill on either side.
    {
        Side warmOurs = oursLine;
        Side warmTheirs = theirsLine;
        Alternate(100, warmOurs, warmTheirs);
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        y = 0;
        peer->Scroll(-1, 0);
    }
    Alternate(steps, oursLine, theirsLine);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    y = 0;
    Side oursPage{[&](int)
                  {
                      grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
                      grid.UpdateWindow();
                  },
                  ourPaints};
    Side theirsPage{[&](int)
                    {
                        y += page;
                        peer->Scroll(-1, y);
                        peer->Update();
                    },
                    theirPaints};
    Alternate(steps, oursPage, theirsPage);

    std::printf("%d rows x %d columns, %d steps each, microseconds per scroll step (scroll and paint)\n",
                kRows, kColumns, steps);
    std::printf("%-6s %12s %12s %8s %14s %14s %8s\n", "step", "QoGrid mean", "wxGrid mean", "ratio",
                "QoGrid median", "wxGrid median", "ratio");
    struct Row
    {
        const char* name;
        const Side& ours;
        const Side& theirs;
    };
    for (const Row& r : {Row{"line", oursLine, theirsLine}, Row{"page", oursPage, theirsPage}})
    {
        std::printf("%-6s %12.1f %12.1f %8.2f %14.1f %14.1f %8.2f\n", r.name, r.ours.Mean(), r.theirs.Mean(),
                    r.ours.Mean() / r.theirs.Mean(), r.ours.Median(), r.theirs.Median(),
                    r.ours.Median() / r.theirs.Median());
        if (r.ours.missed + r.theirs.missed > 0)
            std::fprintf(stderr, "%s: steps without a paint: QoGrid %d, wxGrid %d\n", r.name, r.ours.missed,
                         r.theirs.missed);
    }

    grid.DestroyWindow();
    frame.DestroyWindow();
    wxFrameWindow->Destroy();
    wxEntryCleanup();
    return 0;
}
