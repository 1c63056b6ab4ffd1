// qogrid_print: the grid of qogrid_scroll and qogrid_resize (100,000 x 8 text cells under a header
// row) printed through its view into a PDF file, column pages across and row pages down with the
// header repeated on every page. Prints the pages, the time and the pages per second; each run is
// one whole print. Run it under xvfb-run.
//
// Usage: qogrid_print [runs] [rows]

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>

#include "gui/controls/QoGridTextView.h"
#include "gui/controls/QoGridView.h"
#include "platform/mfc/PrintPreview.h"

namespace
{
// Prints a grid of generated text through a QoGridView into a temporary PDF, and reports each run
// and the medians. BenchCells makes the text on request and supplies the column widths through its
// nested view. The toolkit must start before the windows are made, and the cells are attached and
// the grid sized before printing. Each run sets the output path, prints, checks the file and
// deletes it.
constexpr int kColumns = 8;
constexpr int kWidth = 90;

class BenchCells : public QoGridCell
{
public:
    BenchCells() { m_view.Attach(this); }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        char text[32];
        // A negative row is the header: column 2 gives "column 2" there and "r5 c2" in row 5.
        const int length = cell.row < 0 ? std::snprintf(text, sizeof text, "column %d", cell.column)
                                        : std::snprintf(text, sizeof text, "r%d c%d", cell.row, cell.column);
        m_text.assign(text, text + length);
        // Bytes, not characters, with the terminator: "r5 c2" gives 5 * 2 + 2 = 12. The returned
        // pointer holds only until the next call, which overwrites m_text.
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
            return kWidth;
        }
    } m_view;
    std::u16string m_text;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value, which main ensures by running at least once. For an even count
    // this is the upper middle: of four values, the third.
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    wxApp::SetInstance(new wxApp);
    // A count of 1 keeps the toolkit from parsing the runs and rows arguments.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qogrid_print: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);

    CWnd frame;
    frame.CreateEx(0, nullptr, u"QoGrid", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 560), nullptr, 0);
    BenchCells cells;
    auto view = std::make_unique<QoGridView>();
    auto* grid = new QoGrid;
    view->SetGrid(grid);
    cells.Attach(grid);
    grid->Create(&frame, CRect(0, 0, 740, 540), true, true, 1, false);
    // No fixed column and one fixed row, the header.
    grid->SetFixedCount(CSize(0, 1));
    grid->SetSize(CSize(kColumns, rows));

    char folder[] = "/tmp/qogrid_print.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    const std::string pdf = std::string(folder) + "/grid.pdf";
    std::vector<double> seconds;
    std::vector<double> rates;
    for (int run = 0; run < runs; ++run)
    {
        QoSetPrintOutputPath(pdf);
        const auto start = std::chrono::steady_clock::now();
        view->OnFilePrint();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QoSetPrintOutputPath("");
        const int pages = view->GetColumnPages() * view->GetRowPages();
        std::error_code error;
        // With an error code a missing file is reported instead of thrown, so a print that wrote
        // nothing ends the program below.
        const auto bytes = std::filesystem::file_size(pdf, error);
        if (pages <= 0 || error)
        {
            std::fprintf(stderr, "qogrid_print: no pages printed\n");
            return 1;
        }
        seconds.push_back(elapsed);
        rates.push_back(pages / elapsed);
        std::printf("run %d: %d pages (%d across, %d down), %.2f s, %.1f pages/s, %.1f MB of PDF\n", run + 1, pages,
                    view->GetColumnPages(), view->GetRowPages(), elapsed, pages / elapsed,
                    double(bytes) / (1024.0 * 1024.0));
        // Otherwise a later run that wrote nothing could pass the check with this run's file.
        std::filesystem::remove(pdf, error);
    }
    std::filesystem::remove(folder);
    std::printf("median: %.2f s, %.1f pages/s\n", Median(seconds), Median(rates));
    // The view goes while the frame, the grid's parent window, still exists.
    view.reset();
    frame.DestroyWindow();
    return 0;
}
