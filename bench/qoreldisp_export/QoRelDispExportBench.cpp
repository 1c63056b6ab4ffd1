// qoreldisp_export: the diagram of an item window of some 2,000 x 25,000 pixels (a tree of boxes
// with texts and the lines between them) saved as an 8-bit palette PNG by the export, which draws it
// tile by tile, against drawing it at once into one bitmap of its size and saving that through
// wxImage's PNG handler as a palette PNG. Each run is a process of its own: it builds the window
// (untimed), then times the save and measures the peak resident memory the save adds. The two sides
// alternate. Prints the times and the peak memory of both, with the ratios ours / wx. Run it under
// xvfb-run.
//
// Usage: qoreldisp_export [runs]            (both sides, 3 runs each)
//        qoreldisp_export ours|wx FILE      (one save, the figures on the standard output)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/image.h>

#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "gui/reldisp/QoRelDispSaveDiagram.h"
#include "platform/mfc/GdiObjects.h"

namespace
{
constexpr int kTargetWidth = 2000;
constexpr int kTargetHeight = 25000;

class BenchItemView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 1; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell&) override
    {
        char text[48];
        const int length = std::snprintf(text, sizeof text, "item %llu of the diagram", (unsigned long long)item);
        this->text.assign(text, text + length);
        return QoRelDispTextValue(this->text.c_str());
    }
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell&, SIZE& size) override
    {
        size = cellSize;
        return true;
    }
    // A fixed size keeps the diagram's size independent of the fonts.
    SIZE cellSize{200, 14};

private:
    std::u16string text;
};

struct TreeHolder
{
    QoRelDispRenderingBase_Tree tree;
};

// A root, a first level and a second level under each of its items, every item expanded.
class BenchTree : public TreeHolder, public QoRelDisp
{
public:
    BenchTree() : QoRelDisp(&tree), view(this) { findRoot = false; }
    ~BenchTree() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    void ResetItemViewCaches() override
    {
        view.ResetDrawCache();
        if (tree.GetExpanderView() != nullptr)
            tree.GetExpanderView()->ResetDrawCache();
    }
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    QoRelDispItem GetRootItem() override { return 1; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out) override
    {
        out.clear();
        if (item == 1)
            for (int i = 0; i < firstLevel; ++i)
                out.push_back(QoRelDispItem(2 + i));
        else if (item < QoRelDispItem(2 + firstLevel))
            for (int i = 0; i < perItem; ++i)
                out.push_back(QoRelDispItem(2 + firstLevel + (item - 2) * perItem + i));
    }
    bool HasChildren(QoRelDispItem item) override { return item < QoRelDispItem(2 + firstLevel); }

    BenchItemView view;
    int firstLevel = 40;
    int perItem = 10;
};

SIZE ImageSize(BenchTree& tree)
{
    tree.RelayoutAll(nullptr);
    QoRelDisp_SaveDiagramAsPng probe(&tree, false);
    RECT rect{};
    probe.GetImageRect(rect, POINT{0, 0}, &probe);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The tree grown to the target size: the second level for the height, the boxes' width for the width.
SIZE FitToTarget(BenchTree& tree)
{
    SIZE size = ImageSize(tree);
    const double perRow = double(size.cy) / double(1 + tree.firstLevel * (1 + tree.perItem));
    tree.perItem = std::max(1, int((kTargetHeight / perRow - 1) / tree.firstLevel) - 1);
    tree.view.cellSize.cx += kTargetWidth - size.cx;
    size = ImageSize(tree);
    while (size.cy < kTargetHeight)
    {
        ++tree.perItem;
        size = ImageSize(tree);
    }
    tree.view.cellSize.cx += kTargetWidth - size.cx;
    return ImageSize(tree);
}

long StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The peak resident memory starts again from the current one.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The way of the comparison: the whole diagram drawn into one bitmap of its size, the bitmap's
// pixels taken into a wxImage and that saved by wxImage's PNG handler as a palette PNG.
bool SaveThroughWx(BenchTree& tree, const std::string& path)
{
    QoRelDisp_SaveDiagramAsPng exporter(&tree, false);
    RECT rect{};
    exporter.GetImageRect(rect, POINT{0, 0}, &exporter);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    CClientDC reference(&tree);
    wxImage image;
    {
        QoMemDC memory(&reference, width, height);
        if (memory.GetSafeHdc() == nullptr)
            return false;
        memory.FillSolidRect(0, 0, width, height, tree.GetBackgroundColor());
        exporter.BeginExport(&exporter);
        exporter.DrawImagePart(&memory, rect, &exporter);
        exporter.EndExport(&exporter);
        image = QoBitmapPixels(static_cast<HBITMAP>(memory.GetBitmap().GetSafeHandle()));
    }
    image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_PALETTE);
    return image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

// One save by one side in this process: "<ms> <peak kB added> <width> <height> <colour type>".
int RunSide(const std::string& side, const std::string& path, char** argv)
{
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qoreldisp_export: no display\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);

    CWnd frame;
    frame.CreateEx(0, nullptr, u"export", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0);
    BenchTree tree;
    tree.Create(&frame, 0, 0, 480, 380, true, true, 1, false);
    const SIZE size = FitToTarget(tree);

    const long before = StatusKilobytes("VmRSS:");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    bool saved = false;
    if (side == "ours")
    {
        QoRelDisp_SaveDiagramAsPng exporter(&tree, false);
        exporter.reportErrors = false;
        saved = exporter.Save(QoString::FromUTF8(path.c_str()).c_str(), POINT{0, 0}, false, nullptr);
    }
    else
        saved = SaveThroughWx(tree, path);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKilobytes("VmHWM:") - before;
    int colourType = -1;
    {
        std::ifstream png(path, std::ios::binary);
        char header[26] = {};
        if (png.read(header, sizeof header))
            colourType = header[25];
    }
    tree.DestroyWindow();
    frame.DestroyWindow();
    if (!saved)
    {
        std::fprintf(stderr, "qoreldisp_export: %s did not save %s\n", side.c_str(), path.c_str());
        return 1;
    }
    std::printf("%.1f %ld %ld %ld %d\n", ms, peak, (long)size.cx, (long)size.cy, colourType);
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (argc >= 3 && (std::strcmp(argv[1], "ours") == 0 || std::strcmp(argv[1], "wx") == 0))
        return RunSide(argv[1], argv[2], argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char folder[] = "/tmp/qoreldisp_export.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<double>> peaks;
    std::string shape;
    for (int run = 0; run < runs; ++run)
        for (const char* side : {"ours", "wx"})
        {
            const std::string path = std::string(folder) + "/" + side + ".png";
            const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' " + side + " '" + path + "'";
            FILE* child = popen(command.c_str(), "r");
            double ms = 0;
            long peak = 0;
            long width = 0;
            long height = 0;
            int colourType = 0;
            if (child == nullptr ||
                std::fscanf(child, "%lf %ld %ld %ld %d", &ms, &peak, &width, &height, &colourType) != 5)
            {
                std::fprintf(stderr, "qoreldisp_export: the %s run failed\n", side);
                if (child != nullptr)
                    pclose(child);
                return 1;
            }
            pclose(child);
            times[side].push_back(ms);
            peaks[side].push_back(double(peak) / 1024.0);
            std::printf("run %d %-4s %8.1f ms  peak +%7.1f MB  %ldx%ld  PNG colour type %d\n", run + 1, side, ms,
                        double(peak) / 1024.0, width, height, colourType);
            std::remove(path.c_str());
        }
    rmdir(folder);
    const double oursTime = Median(times["ours"]);
    const double wxTime = Median(times["wx"]);
    const double oursPeak = Median(peaks["ours"]);
    const double wxPeak = Median(peaks["wx"]);
    std::printf("median time: ours %.1f ms, wx %.1f ms, ratio %.2f (target at most 1)\n", oursTime, wxTime,
                oursTime / wxTime);
    std::printf("median peak: ours %.1f MB, wx %.1f MB, ratio %.2f (target at most 0.25)\n", oursPeak, wxPeak,
                oursPeak / wxPeak);
    return 0;
}
