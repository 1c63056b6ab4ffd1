// qoreldisp_tree: a tree of 99,999 generated items in 5 levels (9 at the top, 10 children each below)
// in an item window with the tree rendering, and in the toolkit's wxTreeCtrl with the same texts, in
// one run. Times, per side: filling and the first paint, expanding everything (with its paint), and
// 1,000 line and 1,000 page scrolls (each the scroll and the paint it causes); and the growth of the
// resident memory per item from before the fill to after the expansion. Run it under xvfb-run.
//
// Usage: qoreldisp_tree [steps] (the screen must hold both windows side by side:
// xvfb-run -a -s "-screen 0 1600x600x24" qoreldisp_tree)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"

namespace
{
// The largest five-digit number, so the levels are the numbers of one to five digits: 9 + 90 + 900
// + 9,000 + 90,000 = 99,999.
constexpr int kItems = 99999;

// Items 1..9 are the top level; the parent of item i from 10 on is i / 10.
std::u16string ItemText(QoRelDispItem item)
{
    // Even a 20-digit number gives 37 characters and the terminator, so nothing is cut off. The
    // text is plain ASCII, which is why each char can be widened to one UTF-16 unit.
    char text[48];
    const int length = std::snprintf(text, sizeof text, "item %llu of the tree", (unsigned long long)item);
    return std::u16string(text, text + length);
}

class BenchItemView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 1; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell&) override
    {
        // Kept in a member because the value is made from a pointer to the characters, which would
        // dangle after the return if the string were local. The next call overwrites it.
        text = ItemText(item);
        return QoRelDispTextValue(text.c_str());
    }
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    RECT GetItemMargins(QoRelDispItem) override { return RECT{}; }
    RECT GetCellMargins(QoRelDispItem, const QoRelDispCell&) override { return RECT{2, 1, 2, 1}; }
    void DrawItemFrame(CDC*, QoRelDispItem, const RECT&, const RECT&) override {}

private:
    std::u16string text;
};

// A base class of its own, listed before QoRelDisp, so that the tree is already constructed when
// its address goes to the QoRelDisp constructor and is destroyed only after QoRelDisp.
struct TreeHolder
{
    QoRelDispRenderingBase_Tree tree;
};

class BenchTree : public TreeHolder, public QoRelDisp
{
public:
    BenchTree() : QoRelDisp(&tree), view(this) { findRoot = false; }
    // Runs while the view and the QoRelDisp base still exist, since members and bases are
    // destroyed after this body.
    ~BenchTree() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    void ResetItemViewCaches() override
    {
        view.ResetDrawCache();
        if (tree.GetExpanderView() != nullptr)
            tree.GetExpanderView()->ResetDrawCache();
    }
    bool IsItemExpanded(QoRelDispItem item) override
    {
        // The root is tested first: its number lies far outside the vector, and it counts as
        // expanded whatever the flags say.
        return item == kRoot || (item < expanded.size() && expanded[size_t(item)]);
    }
    void SetItemExpanded(QoRelDispItem item, const bool& on) override
    {
        if (item < expanded.size())
            expanded[size_t(item)] = on;
    }
    QoRelDispItem GetRootItem() override { return kRoot; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out) override
    {
        out.clear();
        // Until filled is set the root has no children, which lets the empty window be shown and
        // painted before the timing begins.
        if (!filled)
            return;
        // Appending a digit gives the children: item 12 has 120 to 129, item 9999 has 99990 to
        // 99999, and item 10000 would start at 100000, beyond kItems, so it has none.
        const QoRelDispItem first = item == kRoot ? 1 : item * 10;
        const QoRelDispItem last = item == kRoot ? 9 : item * 10 + 9;
        for (QoRelDispItem child = first; child <= last && child <= QoRelDispItem(kItems); ++child)
            out.push_back(child);
    }
    bool HasChildren(QoRelDispItem item) override
    {
        // Testing the first possible child is enough, as the children are consecutive. This must
        // agree with GetChildren.
        return filled && (item == kRoot || item * 10 <= QoRelDispItem(kItems));
    }
    // Changes only the flags; the caller has to lay out and repaint for it to show.
    void ExpandEverything() { std::fill(expanded.begin(), expanded.end(), true); }
    void DrawItems(CDC* dc, const RECT* clip, int dx, int dy) override
    {
        QoRelDisp::DrawItems(dc, clip, dx, dy);
        ++paints;
    }

    // Far above kItems, so it cannot be mistaken for an item number.
    static constexpr QoRelDispItem kRoot = QoRelDispItem(1) << 40;
    BenchItemView view;
    std::vector<bool> expanded = std::vector<bool>(size_t(kItems) + 1, false);
    int paints = 0;
    bool filled = false;
};

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line starts with the field name; atol skips the blanks after its six characters and
    // stops before the unit.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Events have to be handled here, or the paints being waited for would not arrive. The
        // argument true makes a nested call return quietly.
        wxTheApp->Yield(true);
    }
    return true;
}

void Drain()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

double Micros(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    // The clock stops before Drain, so work left to the event queue is not counted. A step that
    // wants its paint timed must force it, as the callers do with UpdateWindow or Update. Draining
    // afterwards keeps leftovers out of the next step's time.
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    Drain();
    return micros;
}

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Takes a copy, so sorting leaves the caller's order alone. For an even count it answers the upper
// middle value: of 1,000 values, the 501st smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    wxApp::SetInstance(new wxApp);
    // The toolkit is shown only the program name, so it does not try to parse the steps argument.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "qoreldisp_tree: no display\n");
        return 2;
    }
    // SetActiveTarget hands back the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    // Both windows are made empty and shown first; filling is giving them their items, laying out
    // and painting at once. Ours takes its items from the numbering, the toolkit's tree by appending.
    CWnd frame;
    frame.CreateEx(0, nullptr, u"QoRelDisp", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 560), nullptr, 0);
    BenchTree ours;
    ours.Create(&frame, 0, 0, 740, 540, true, true, 1, false);
    ours.SetAutoScroll(SB_VERT, true);
    ours.SetAutoScroll(SB_HORZ, true);
    // Side by side, so that neither covers the other's window.
    auto* peerFrame = new wxFrame(nullptr, wxID_ANY, "wxTreeCtrl", wxPoint(780, 0), wxSize(760, 560));
    // The root is hidden so that the nine top items form the first visible level.
    auto* peer = new wxTreeCtrl(peerFrame, wxID_ANY, wxPoint(0, 0), wxSize(740, 540),
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    int peerPaints = 0;
    peer->Bind(wxEVT_PAINT,
               [&](wxPaintEvent& e)
               {
                   ++peerPaints;
                   // Without Skip the event would end here and the control's own handler would not
                   // draw the tree.
                   e.Skip();
               });
    peerFrame->Show();
    if (!WaitFor([&] { return ours.paints > 0 && peerPaints > 0; }))
        std::fprintf(stderr, "qoreldisp_tree: the windows did not paint: is the screen large enough?\n");

    const long ourBefore = ResidentKilobytes();
    const double ourFill = Micros(
        [&]
        {
            // Has to be set before the layout, which gets its items through GetChildren.
            ours.filled = true;
            ours.RelayoutAll(nullptr);
            ours.UpdateWindow();
        });
    const long theirBefore = ResidentKilobytes();
    std::vector<wxTreeItemId> ids(size_t(kItems) + 1);
    const double theirFill = Micros(
        [&]
        {
            const wxTreeItemId root = peer->AddRoot("root");
            for (int i = 1; i <= kItems; ++i)
            {
                const std::u16string text = ItemText(QoRelDispItem(i));
                // A parent's number is smaller than its child's, so its id is already stored: item
                // 123 goes under ids[12]. Slot 0 stays unused.
                const wxTreeItemId parent = i < 10 ? root : ids[size_t(i / 10)];
                ids[size_t(i)] = peer->AppendItem(parent, wxString(std::string(text.begin(), text.end())));
            }
            peer->Update();
        });

    const double ourExpand = Micros(
        [&]
        {
            ours.ExpandEverything();
            ours.RelayoutAll(nullptr);
            ours.UpdateWindow();
        });
    const long ourAfter = ResidentKilobytes();
    const double theirExpand = Micros(
        [&]
        {
            peer->ExpandAll();
            peer->Update();
        });
    const long theirAfter = ResidentKilobytes();

    // Scrolls, alternating; both back to the top after every 200 steps so that each step moves.
    std::vector<double> ourLine, theirLine, ourPage, theirPage;
    for (int i = 0; i < steps; ++i)
    {
        // True at steps 199, 399 and so on. The jumps are timed in the same series, 5 among 1,000
        // samples, so they can pull the mean but hardly the median.
        const bool top = i % 200 == 199;
        ourLine.push_back(Micros(
            [&]
            {
                ours.SendMessage(WM_VSCROLL, MAKEWPARAM(top ? SB_TOP : SB_LINEDOWN, 0), 0);
                ours.UpdateWindow();
            }));
        theirLine.push_back(Micros(
            [&]
            {
                // The -1 leaves the horizontal position as it is.
                if (top)
                    peer->Scroll(-1, 0);
                else
                    peer->ScrollLines(1);
                peer->Update();
            }));
    }
    // With a number of steps that is not a multiple of 200 the line scrolls end part way down; the
    // page scrolls should start from the top on both sides.
    ours.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    peer->Scroll(-1, 0);
    Drain();
    // No return to the top here: 1,000 pages of a 540-pixel window reach the end of 99,999 rows
    // only if a row is less than about 5.4 pixels high.
    for (int i = 0; i < steps; ++i)
    {
        ourPage.push_back(Micros(
            [&]
            {
                ours.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
                ours.UpdateWindow();
            }));
        theirPage.push_back(Micros(
            [&]
            {
                peer->ScrollPages(1);
                peer->Update();
            }));
    }

    std::printf("%d items in 5 levels, %d scroll steps each; microseconds (ratio ours / wxTreeCtrl)\n",
                kItems, steps);
    std::printf("%-16s %14s %14s %8s\n", "step", "QoRelDisp", "wxTreeCtrl", "ratio");
    // A ratio below 1 means that QoRelDisp took less time than wxTreeCtrl.
    std::printf("%-16s %14.0f %14.0f %8.2f\n", "fill+paint", ourFill, theirFill, ourFill / theirFill);
    std::printf("%-16s %14.0f %14.0f %8.2f\n", "expand all", ourExpand, theirExpand, ourExpand / theirExpand);
    std::printf("%-16s %14.1f %14.1f %8.2f\n", "line (mean)", Mean(ourLine), Mean(theirLine),
                Mean(ourLine) / Mean(theirLine));
    std::printf("%-16s %14.1f %14.1f %8.2f\n", "line (median)", Median(ourLine), Median(theirLine),
                Median(ourLine) / Median(theirLine));
    std::printf("%-16s %14.1f %14.1f %8.2f\n", "page (mean)", Mean(ourPage), Mean(theirPage),
                Mean(ourPage) / Mean(theirPage));
    std::printf("%-16s %14.1f %14.1f %8.2f\n", "page (median)", Median(ourPage), Median(theirPage),
                Median(ourPage) / Median(theirPage));
    const double ourBytes = double(ourAfter - ourBefore) * 1024.0 / kItems;
    const double theirBytes = double(theirAfter - theirBefore) * 1024.0 / kItems;
    // Resident memory may not grow at all between two readings, so the ratio is printed as 0
    // instead of dividing by zero or a negative growth.
    std::printf("%-16s %14.0f %14.0f %8.2f\n", "bytes per item", ourBytes, theirBytes,
                theirBytes > 0 ? ourBytes / theirBytes : 0.0);
    // Two series of steps should give at least 2,000 paints per side for 1,000 steps. Fewer mean
    // that some scrolls were timed without a paint, which makes the times above too low. The
    // counters also hold the paints from before the scrolling.
    if (ours.paints < 2 * steps || peerPaints < 2 * steps)
        std::fprintf(stderr, "qoreldisp_tree: paints: QoRelDisp %d, wxTreeCtrl %d, for %d steps\n",
                     ours.paints, peerPaints, 2 * steps);

    ours.DestroyWindow();
    frame.DestroyWindow();
    // Destroying the frame also destroys the tree control, its child, so that needs no call of its
    // own.
    peerFrame->Destroy();
    wxEntryCleanup();
    return 0;
}
