// qogrid_resize: 1,000 live resizes of a column of a grid of 100,000 x 8 text cells, the border
// dragged with the mouse messages the grid gets from the toolkit (press on the border, moves with
// the button held, live resize on), against the toolkit's own wxGrid given the same widths with
// SetColSize. Each step is one resize and the paint it causes, at once. Prints the time per step
// of both. Run it under xvfb-run (or on a desktop).
//
// Usage: qogrid_resize [steps]

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "gui/controls/QoGridTextView.h"

namespace
{
constexpr int kRows = 100000;
constexpr int kColumns = 8;
constexpr int kWidth = 90;

void CellText(std::u16string& out, int column, int row)
{
    char text[32];
    int length = std::snprintf(text, sizeof text, "r%d c%d", row, column);
    out.clear();
    for (int i = 0; i < length; ++i)
        out.push_back(char16_t(text[i]));
}

// Columns the user may resize; the widths are the view's.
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
    public:
        int GetSize(int index, bool vertical) override
        {
            if (vertical)
                return QoGridTextView::GetSize(index, true);
            return index >= 0 && index < kColumns ? widths[size_t(index)] : kWidth;
        }
        bool CanResize(QoGridCellPos cell, bool vertical) override { return !vertical && cell.column >= 0; }
        void SetSize(int32_t index, bool vertical, int size) override
        {
            if (!vertical && index >= 0 && index < kColumns)
                widths[size_t(index)] = std::max(4, size);
        }
        std::vector<int> widths = std::vector<int>(kColumns, kWidth);
    } m_view;
    std::u16string m_text;
};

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

// As in qogrid_scroll: the steps of both sides alternate, each timed as a whole (the resize and
// its paint at once); the event loop runs untimed between steps. A step without a paint counts
// as missed.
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

// The width of step i: widening by one pixel a step up to 100 more, then narrowing back.
int WidthAt(int i)
{
    int phase = i % 200;
    return kWidth + 1 + (phase < 100 ? phase : 199 - phase);
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qogrid_resize: no display\n");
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
    grid.SetLiveResize(true);
    WaitFor([&] { return grid.paints > 0; });

    auto* wxFrameWindow = new wxFrame(nullptr, wxID_ANY, "wxGrid", wxPoint(0, 0), wxSize(760, 560));
    auto* peer = new wxGrid(wxFrameWindow, wxID_ANY, wxPoint(0, 0), wxSize(740, 540));
    peer->SetTable(new BenchTable, true);
    peer->SetRowLabelSize(0);
    peer->SetDefaultColSize(kWidth);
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

    // Column 2's border, pressed on its grid line; the moves carry the button.
    const int line = grid.GetAxisExtent(2, false, true, true).second - 1;
    const int y = grid.GetAxisExtent(3, true, false, true).first + 5;
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(line, y));
    if (!grid.IsResizing(false))
    {
        std::fprintf(stderr, "qogrid_resize: the press did not start a resize\n");
        return 1;
    }
    Side ours{[&](int i)
              { grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(line + WidthAt(i) - kWidth, y)); },
              [&] { return grid.paints; }};
    Side theirs{[&](int i)
                {
                    peer->SetColSize(2, WidthAt(i));
                    peer->Update();
                },
                [&] { return peerPaints; }};
    // Untimed first: the glyph and font caches fill on either side.
    {
        Side warmOurs = ours;
        Side warmTheirs = theirs;
        for (int i = 0; i < 100; ++i)
        {
            warmOurs.Run(i);
            warmTheirs.Run(i);
        }
    }
    for (int i = 0; i < steps; ++i)
    {
        ours.Run(i);
        theirs.Run(i);
    }
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(line + WidthAt(steps - 1) - kWidth, y));

    std::printf("%d rows x %d columns, %d live column resizes each, microseconds per step (resize and paint)\n",
                kRows, kColumns, steps);
    std::printf("%-8s %12s %12s %8s %14s %14s %8s\n", "step", "QoGrid mean", "wxGrid mean", "ratio",
                "QoGrid median", "wxGrid median", "ratio");
    std::printf("%-8s %12.1f %12.1f %8.2f %14.1f %14.1f %8.2f\n", "resize", ours.Mean(), theirs.Mean(),
                ours.Mean() / theirs.Mean(), ours.Median(), theirs.Median(), ours.Median() / theirs.Median());
    if (ours.missed + theirs.missed > 0)
        std::fprintf(stderr, "resize: steps without a paint: QoGrid %d, wxGrid %d\n", ours.missed, theirs.missed);

    grid.DestroyWindow();
    frame.DestroyWindow();
    wxFrameWindow->Destroy();
    wxEntryCleanup();
    return 0;
}
