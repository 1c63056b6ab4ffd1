// Printing an item view: page tiles, scaling from the print options, items pushed off page breaks
// and put back, real diagrams printed to PDF and PostScript and read back with poppler, and the print
// options dialog.
#include "gui/reldisp/QoRelDispView.h"
#include "gui/reldisp/QoRelDispViewPrintDlg.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/PrintDc.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/WinApp.h"
#include "tests/gui/reldisp/CatalogueTestSupport.h"
#include "tests/gui/reldisp/GraphTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A box with its label: a frame, the text inside at the top left.
class LabelBoxData : public BoxDataBase
{
public:
    // Stays empty for an item without a label; the box then shows only its frame.
    std::u16string label;

private:
    // Both edge colours are black, so Draw3dRect gives a plain one-pixel frame. The text is drawn
    // without a clip of its own, so a label wider than its box runs on past the frame.
    void DrawBox(CDC* dc, const CRect& box) override
    {
        dc->Draw3dRect(&box, RGB(0, 0, 0), RGB(0, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(box.left + 3, box.top + 3, label.c_str(), int(label.size()));
    }
};

// BuildRenderData is only declared here. Its body reads the labels of BoxCanvas, which holds a
// LabelBoxView by value, so it has to come after both classes.
class LabelBoxView : public SelfDrawingView
{
public:
    using SelfDrawingView::SelfDrawingView;
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT, CDC*) override;
};

// A graph canvas of labelled boxes placed where the model says.
class BoxCanvas : public BoxModelGraph
{
public:
    // The view gets the canvas's address while the members declared after it, labels among them,
    // are not yet built. Nothing may read them through the view until the constructor is done.
    BoxCanvas() : view(this) {}
    // The view is a member and is destroyed before the base class that holds the graph. The render
    // data made by the view are cleared here, while it still exists.
    ~BoxCanvas() override { graph.GetRenderData().Clear(); }

    // Parent 0 makes the root. The tests below pass 1 as the parent of their boxes without keeping
    // what the first call returned, so they count on the first item added being number 1.
    QoRelDispItem Add(QoRelDispItem parent, RECT box, std::u16string label = {})
    {
        const QoRelDispItem item = AddBox(parent, box);
        labels[item] = std::move(label);
        return item;
    }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &view; }
    // Every item counts as expanded and SetItemExpanded drops its value, so no collapse can take
    // boxes out of a diagram.
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    // The item must already have render data, so a layout has to come first. The rectangle is
    // returned by value and stays as it was when the boxes move later.
    RECT RectOf(QoRelDispItem item) { return graph.FindRenderData(item, false, false, false)->rect; }
    // Where the watched item stood each time the printing view was done with the page breaks.
    void OnPaginationDone() override { paginated.push_back(watched != 0 ? RectOf(watched).top : 0); }

    LabelBoxView view;
    // 0 means that no item is watched. OnPaginationDone then notes a 0, so the number of entries
    // still tells how often it was called.
    QoRelDispItem watched = 0;
    std::vector<LONG> paginated;
    std::map<QoRelDispItem, std::u16string> labels;
};

QoRelDispRenderItemDataBase* LabelBoxView::BuildRenderData(QoRelDispItem item, QoRelDispItem parent,
                                                           POINT origin, POINT, CDC*)
{
    auto* data = NewBoxData<LabelBoxData>(this, item, parent, origin);
    // The cast holds because the view is only made by BoxCanvas, with itself as the data source.
    // An item that is not in the map gets an empty label.
    data->label = static_cast<BoxCanvas*>(GetDataSource())->labels[item];
    return data;
}

// The print options as a test sets them, put back afterwards.
struct OptionsScope
{
    // The whole options object is copied before three of its fields change, so the destructor also
    // restores whatever else a test alters. In the tests below zoom mode 0 takes the window's
    // zoom, 1 is optimal and 2 uses the percent; page split 0 lets boxes be pushed off page breaks
    // and 1 leaves them. Scopes in one block unwind in reverse, the last one first.
    OptionsScope(int zoomMode, int zoomPercent, int pageSplit) : saved(QoRelDispPrintOptions::Get())
    {
        QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
        options.zoomMode = zoomMode;
        options.zoomPercent = zoomPercent;
        options.pageSplit = pageSplit;
    }
    ~OptionsScope() { QoRelDispPrintOptions::Get() = saved; }
    QoRelDispPrintOptions saved;
};

// A view over a window made as a child of a frame; the view owns the window.
template <class Window> struct Hosted
{
    // Only the frame gets a real window here. The hosted object exists but is not created yet, so
    // a test can fill its model before calling Create, which lays it out.
    Hosted(int width = 400, int height = 300) : view(std::make_unique<QoRelDispView>())
    {
        frame.CreateEx(0, nullptr, u"print", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
        window = new Window;
        view->SetRelDisp(window);
    }
    bool Create()
    {
        CRect client;
        frame.GetClientRect(&client);
        if (!window->Create(&frame, 0, 0, client.Width(), client.Height(), true, true, 1, false))
            return false;
        // Without this layout there are no render data, and so no rectangles or display extent for
        // a test to read.
        window->RelayoutAll(nullptr);
        return true;
    }
    ~Hosted()
    {
        // The view goes first and takes the hosted window with it while the parent frame still
        // exists. The window pointer must not be used after this.
        view.reset();
        frame.DestroyWindow();
    }
    CWnd frame;
    std::unique_ptr<QoRelDispView> view;
    // Not owned here; it is valid as long as the view is.
    Window* window = nullptr;
};

// The printable width and height of a page at 100 %.
SIZE PrintableSize()
{
    // The size is measured by beginning a real print of a tiny diagram, not worked out from the
    // paper. Begin and end are called as a pair so that the window is left out of its printing
    // state.
    Hosted<BoxCanvas> host;
    host.window->Add(0, RECT{});
    host.window->Add(1, RECT{100, 100, 120, 120});
    EXPECT_TRUE(host.Create());
    OptionsScope options(0, 100, 1);
    CDC dc;
    EXPECT_TRUE(QoCreatePrinterInfoDC(dc));
    CPrintInfo info;
    host.view->OnBeginPrinting(&dc, &info);
    const RECT printable = host.view->GetPrintableRect();
    host.view->OnEndPrinting(&dc, &info);
    // The right and bottom edges are returned as width and height, which takes the printable
    // rectangle to start at 0,0.
    return SIZE{printable.right, printable.bottom};
}

TEST(QoRelDispViewPrint, PageTilesCountTheExtentPlusTenPixels)
{
    // A4 is 210 by 297 mm, which is 793.7 by 1122.5 pixels at 96 to the inch, cut to 793 by 1122.
    // Less the margins a page holds 792 by 1041 pixels.
    const SIZE page = PrintableSize();
    // A4 at 96 pixels to the inch less the margins.
    EXPECT_EQ(page.cx, 793 - 1 - 0);
    EXPECT_EQ(page.cy, 1122 - 51 - 30);
    struct Case
    {
        const char* name;
        LONG width;
        LONG height;
        int pagesX;
        int pagesY;
    };
    // The page count is the extent plus 10, divided by the page and rounded up. With a page 792
    // wide, an extent of 792 makes 802 and needs 2 pages, while 782 makes exactly 792 and fits on
    // 1. Two and a half pages are 1980, with the ten 1990, which needs 3.
    const Case cases[] = {
        {"exactly one page wide", page.cx, 200, 2, 1},
        {"ten pixels narrower", page.cx - 10, 200, 1, 1},
        {"eleven pixels narrower", page.cx - 11, 200, 1, 1},
        {"exactly one page high", 200, page.cy, 1, 2},
        {"two and a half pages each way", page.cx * 5 / 2, page.cy * 5 / 2, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hosted<BoxCanvas> host;
        BoxCanvas& w = *host.window;
        w.Add(0, RECT{});
        const QoRelDispItem box = w.Add(1, RECT{100, 100, 200, 200});
        ASSERT_TRUE(host.Create());
        // The box is sized so that the display extent (with the canvas's margin) has the size asked.
        const RECT e = w.graph.GetDisplayExtent();
        // The first layout tells how large the extent is with the margin around the box. The box
        // then grows or shrinks by what is missing, so the margin need not be known here. The
        // model alone has changed at this point; the render data follow with the next RelayoutAll.
        w.bounds[box].right += c.width - (e.right - e.left);
        w.bounds[box].bottom += c.height - (e.bottom - e.top);
        w.RelayoutAll(nullptr);
        const RECT sized = w.graph.GetDisplayExtent();
        // Asserted, since the page counts below mean nothing for an extent of another size.
        ASSERT_EQ(sized.right - sized.left, c.width);
        ASSERT_EQ(sized.bottom - sized.top, c.height);
        // Splitting is allowed here because boxes pushed off a page break would lengthen the
        // extent and change the count under test.
        OptionsScope options(0, 100, 1);
        CDC dc;
        ASSERT_TRUE(QoCreatePrinterInfoDC(dc));
        CPrintInfo info;
        host.view->OnBeginPrinting(&dc, &info);
        EXPECT_EQ(host.view->GetPagesX(), c.pagesX);
        EXPECT_EQ(host.view->GetPagesY(), c.pagesY);
        EXPECT_EQ(info.GetMaxPage(), UINT(c.pagesX * c.pagesY));
        host.view->OnEndPrinting(&dc, &info);
    }
}

TEST(QoRelDispViewPrint, ZoomOptionsScaleThePrinterDC)
{
    struct Case
    {
        const char* name;
        int zoomMode;
        int zoomPercent;
        float windowZoom;
        LONG boxSize; // of a square box
        // The viewport extent after the begin of printing: 96 unscaled, 0 "larger than 96".
        LONG viewport;
    };
    // The viewport extent over the window extent of 96 is the print scale: a zoom of 0.5 gives 48,
    // 75 % gives 72 and 250 % gives 240. The 300 in the first two rows shows that mode 0 ignores
    // the percent. In mode 1 a box that fits keeps its size at 100 but is enlarged at 75. The 3000
    // pixel box is printed at 24/96, a quarter, and so takes 750 of the page's 792 pixels.
    const Case cases[] = {
        {"current zoom 1.0", 0, 300, 1.0f, 100, 96},
        {"current zoom 0.5 halves", 0, 300, 0.5f, 100, 48},
        {"optimal, fits, 100 %", 1, 100, 1.0f, 100, 96},
        {"optimal, fits, 75 %: fills the page", 1, 75, 1.0f, 100, 0},
        {"optimal, too big: shrunk to the page", 1, 100, 1.0f, 3000, 24},
        {"percent 75", 2, 75, 1.0f, 100, 72},
        {"percent 250", 2, 250, 1.0f, 100, 240},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hosted<BoxCanvas> host;
        BoxCanvas& w = *host.window;
        w.Add(0, RECT{});
        w.Add(1, RECT{100, 100, 100 + c.boxSize, 100 + c.boxSize});
        ASSERT_TRUE(host.Create());
        // Set after Create and before the print begins, because the start of printing reads this
        // zoom and later has to give it back.
        w.SetZoom(c.windowZoom, false);
        OptionsScope options(c.zoomMode, c.zoomPercent, 1);
        CDC dc;
        ASSERT_TRUE(QoCreatePrinterInfoDC(dc));
        CPrintInfo info;
        host.view->OnBeginPrinting(&dc, &info);
        const CSize viewport = dc.GetViewportExt();
        // For the row that fills the page only a lower bound is checked: more than 288, an
        // enlargement of over three times.
        if (c.viewport == 0)
            EXPECT_GT(viewport.cx, 96 * 3);
        else
            EXPECT_EQ(viewport.cx, c.viewport);
        // Both axes carry the same scale, so the square box is printed as a square.
        EXPECT_EQ(viewport.cy, viewport.cx);
        EXPECT_EQ(dc.GetWindowExt(), CSize(96, 96));
        // The scale sits in the printer DC now. If the window kept its own zoom of 0.5 as well,
        // the diagram would be halved twice and come out at a quarter.
        EXPECT_FLOAT_EQ(w.GetZoom(), 1.0f) << "printed at zoom 1";
        host.view->OnEndPrinting(&dc, &info);
        EXPECT_FLOAT_EQ(w.GetZoom(), c.windowZoom) << "the window's zoom comes back";
        EXPECT_FALSE(w.IsPrinting());
    }
}

TEST(QoRelDispViewPrint, ABoxOverAPageBreakMovesWithWhatFollowsAndComesBack)
{
    const SIZE page = PrintableSize();
    Hosted<BoxCanvas> host;
    BoxCanvas& w = *host.window;
    w.Add(0, RECT{});
    const QoRelDispItem above = w.Add(1, RECT{40, 40, 140, 90});
    const QoRelDispItem over = w.Add(1, RECT{40, 200, 140, 250});
    const QoRelDispItem below = w.Add(1, RECT{300, 900, 400, 950});
    const QoRelDispItem beside = w.Add(1, RECT{300, 200, 400, 230});
    ASSERT_TRUE(host.Create());
    // The box over the break starts 20 pixels above it and is 50 high.
    const RECT extent = w.graph.GetDisplayExtent();
    // Page tiles are counted from the top of the display extent, so the first break lies one
    // printable height below it.
    const LONG pageBreak = extent.top + page.cy;
    // The break is a layout coordinate, while bounds holds the model's. Subtracting extent.top
    // converts between them, and the assert on before[over] further down checks that the
    // conversion holds.
    w.bounds[over] = RECT{40, pageBreak - 20 - extent.top, 140, pageBreak + 30 - extent.top};
    // This box lies wholly on the second page, 200 pixels below the break. It crosses nothing
    // itself and shows that what follows a pushed box moves along with it.
    w.bounds[below] = RECT{300, pageBreak + 200 - extent.top, 400, pageBreak + 250 - extent.top};
    w.RelayoutAll(nullptr);
    std::map<QoRelDispItem, RECT> before;
    for (QoRelDispItem item : {above, over, below, beside})
        before[item] = w.RectOf(item);
    ASSERT_EQ(before[over].top, pageBreak - 20);
    const LONG extentHeight = w.graph.GetDisplayExtent().bottom - w.graph.GetDisplayExtent().top;

    // Page split 0 turns the pushing on; zoom mode 0 leaves the scale to the window's zoom, so the
    // break stays where it was worked out.
    OptionsScope options(0, 100, 0);
    CDC dc;
    ASSERT_TRUE(QoCreatePrinterInfoDC(dc));
    CPrintInfo info;
    w.watched = over;
    host.view->OnBeginPrinting(&dc, &info);
    EXPECT_TRUE(host.view->IsPaginating());
    EXPECT_EQ(w.paginated, (std::vector<LONG>{pageBreak})) << "the window hears of it once, after the moves";
    EXPECT_EQ(w.RectOf(over).top, pageBreak) << "pushed onto the next page";
    // The box above is pushed by the 20 pixels it started before the break, and this one moves by
    // the same amount, from 200 to 220 below the break. The gap between the two stays the same.
    EXPECT_EQ(w.RectOf(below).top, before[below].top + 20);
    EXPECT_EQ(w.RectOf(above).top, before[above].top);
    EXPECT_EQ(w.RectOf(beside).top, before[beside].top) << "it starts above the moved line";
    const RECT grown = w.graph.GetDisplayExtent();
    // The push lengthens the whole diagram by the same 20 pixels.
    EXPECT_EQ(grown.bottom - grown.top, extentHeight + 20);
    // The moves undone leave every box where it was, the same render data.
    host.view->UndoPageBreakMoves();
    for (QoRelDispItem item : {above, over, below, beside})
        EXPECT_EQ(CRect(w.RectOf(item)), CRect(before[item])) << item;
    EXPECT_EQ(host.view->GetPageBreakMoveCount(), 0u);
    // The moves were already undone by hand, so the end of printing finds none left. The check
    // after it shows that the boxes are not shifted back a second time.
    host.view->OnEndPrinting(&dc, &info);
    EXPECT_EQ(CRect(w.RectOf(over)), CRect(before[over]));

    // Splitting allowed: nothing moves.
    OptionsScope allow(0, 100, 1);
    CDC again;
    ASSERT_TRUE(QoCreatePrinterInfoDC(again));
    host.view->OnBeginPrinting(&again, &info);
    EXPECT_EQ(w.RectOf(over).top, pageBreak - 20);
    // The one entry is from the first print. With splitting allowed, OnPaginationDone is not
    // called.
    EXPECT_EQ(w.paginated.size(), 1u) << "no pagination, no call";
    host.view->OnEndPrinting(&again, &info);
}

bool HavePoppler()
{
    // The shell returns 0 only when both programs are found, because the second lookup runs only
    // after the first succeeds.
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// Prints the view into each file (PDF, and PostScript turned into PDF by ps2pdf) and checks that
// the document has a page per tile and every label once; the render data are where they were after.
template <class Window>
void PrintAndRead(Hosted<Window>& host, const std::map<std::string, int>& labels, const std::string& folder,
                  const std::string& name)
{
    // A reference to the live list, so that the comparison at the end sees the render data as the
    // prints left them. The rectangles are copied out beforehand.
    auto& objects = host.window->GetRenderingBase()->GetRenderData();
    std::vector<RECT> before;
    for (const QoRelDispRenderItemDataBase* data : objects)
        before.push_back(data->rect);
    for (const char* kind : {"pdf", "ps"})
    {
        SCOPED_TRACE(kind);
        const std::string file = folder + "/" + name + "." + kind;
        // The output path is a setting outside the view, since OnFilePrint takes none. It is put
        // in place only around the print.
        QoSetPrintOutputPath(file);
        host.view->OnFilePrint();
        QoSetPrintOutputPath("");
        ASSERT_TRUE(fs::exists(file));
        std::string pdf = file;
        if (std::string(kind) == "ps")
        {
            // Poppler reads PDF only, so the PostScript file is converted first. The other name
            // keeps the result apart from the PDF printed directly. The shell quoting allows
            // blanks in the paths but not single quotes.
            pdf = folder + "/" + name + "-ps.pdf";
            ASSERT_EQ(std::system(("ps2pdf '" + file + "' '" + pdf + "' 2>/dev/null").c_str()), 0);
        }
        // The view keeps its page counts after the print has ended, so they can still be compared
        // with the file.
        const int tiles = host.view->GetPagesX() * host.view->GetPagesY();
        EXPECT_GT(tiles, 1) << "the diagram spreads over several pages";
        EXPECT_EQ(QoPdfPageCount(pdf), tiles);
        // Counting goes by words, so each label must be a single word. A label drawn on two tiles
        // can be counted twice, which is why the callers print with page split 0.
        const std::map<std::string, int> words =
            QoWordCounts(QoRunPeer("pdftotext -raw '" + pdf + "' - 2>/dev/null"));
        std::vector<std::string> wrong;
        for (const auto& [label, count] : labels)
            if (auto found = words.find(label); found == words.end() || found->second != count)
                wrong.push_back(label + " x" + std::to_string(found == words.end() ? 0 : found->second));
        // The streamed text is evaluated only when the check fails, so front() is not reached for
        // an empty list.
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " labels not found once, first " << wrong.front();
        // Every word printed is a label.
        for (const auto& [word, count] : words)
            EXPECT_EQ(labels.count(word), 1u) << word;
    }
    // The sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(objects.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(CRect(objects[i]->rect), CRect(before[i])) << i;
    EXPECT_FALSE(host.window->IsPrinting());
}

// The peers that read the printed documents; empty when all are there.
std::string MissingPeer()
{
    // Names the first missing program only. The callers put the text in their skip message.
    // PrintAndRead needs the first three; rapper is there for reading the ontologies.
    if (!HavePoppler())
        return "pdftotext and pdfinfo (poppler-utils) are not installed";
    if (std::system("command -v ps2pdf >/dev/null 2>&1") != 0)
        return "ps2pdf (ghostscript) is not installed";
    if (std::system("command -v rapper >/dev/null 2>&1") != 0)
        return "rapper (raptor2-utils) is not installed";
    return {};
}

TEST(QoRelDispViewPrint, SchemaOrgClassTreePrintsEveryLabelOnceOverPageTiles)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
    if (!fs::exists(file))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the schema.org vocabulary is not in " << file;
    if (const std::string missing = MissingPeer(); !missing.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << missing;
    std::map<std::string, std::set<std::string>> subsOf;
    // Every class that has a superclass. A superclass missing from this set is a top of the
    // hierarchy and hangs directly under the tree's root.
    std::set<std::string> subs;
    for (const auto& [sub, super] : catalogue_rows::RapperSubclassPairs(file))
    {
        subsOf[super].insert(sub);
        subs.insert(sub);
    }
    Hosted<TreeWindow> host(500, 400);
    TreeWindow& w = *host.window;
    // The texts measured: a label is never cut by its cell.
    w.view.fixedSize = SIZE{0, 0};
    std::map<std::string, int> labels;
    const QoRelDispItem root = w.Add(0, u"classes");
    ++labels["classes"];
    // A std::function, because the lambda has to call itself by name. A class below two
    // superclasses is added once under each, with all that is below it, and its count goes up each
    // time; that count is what the printed words must match. The walk ends only because the
    // hierarchy has no cycle.
    std::function<void(const std::string&, QoRelDispItem)> add =
        [&](const std::string& name, QoRelDispItem parent)
    {
        // Each char is widened to a char16_t, which is right for names in plain ASCII.
        const QoRelDispItem item = w.Add(parent, std::u16string(name.begin(), name.end()));
        ++labels[name];
        // For a leaf this lookup adds an empty set to subsOf while the loop below is still walking
        // it. That works because inserting into a std::map leaves iterators and references valid.
        // The added entries may be visited later, but a leaf is in subs and is passed over.
        for (const std::string& sub : subsOf[name])
            add(sub, item);
    };
    for (const auto& [super, below] : subsOf)
        if (subs.count(super) == 0)
            add(super, root);
    // A vocabulary that could not be read would leave a nearly empty tree, and the checks on it
    // would say little.
    ASSERT_GT(w.texts.size(), 500u);
    ASSERT_TRUE(host.Create());
    OptionsScope options(0, 100, 0);
    TempFolder folder;
    PrintAndRead(host, labels, folder.Path().string(), "schema");
}

TEST(QoRelDispViewPrint, FoafClassesOnAGraphCanvasPrintEveryLabelOnce)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "foaf.rdf";
    if (!fs::exists(file))
        QO_SKIP_OR_FAIL_UNDER_CI() << "FOAF is not in " << file;
    if (const std::string missing = MissingPeer(); !missing.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << missing;
    // N-Triples puts one statement on each line, which is what lets the pattern below be matched
    // line by line.
    const std::string triples =
        QoRunPeer("rapper -q -i rdfxml -o ntriples '" + file.string() + "' 2>/dev/null");
    const std::regex typed(
        "^<http://xmlns.com/foaf/0.1/([^>]*)> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
        "<http://www.w3.org/(2002/07/owl|2000/01/rdf-schema)#Class> \\.$");
    // A set, so that a class typed both as an OWL class and as an RDF Schema class is counted
    // once.
    std::set<std::string> classes;
    std::istringstream in(triples);
    for (std::string text; std::getline(in, text);)
        if (std::smatch m; std::regex_match(text, m, typed))
            classes.insert(m[1].str());
    ASSERT_GE(classes.size(), 10u);
    Hosted<BoxCanvas> host;
    BoxCanvas& w = *host.window;
    w.Add(0, RECT{});
    std::map<std::string, int> labels;
    // Tall boxes in a wide staircase, many of them across the page breaks of both axes: each class
    // three times.
    int placed = 0;
    for (int copy = 0; copy < 3; ++copy)
        for (const std::string& name : classes)
        {
            // Each box is 160 by 140 and the steps are 173 and 151, so none touches another.
            // Counting from 0, the fifth box spans x 712 to 872, across a page width of 792, and
            // the seventh spans y 926 to 1066, across a page height of 1041. After 11 boxes x
            // starts again while y goes on.
            const LONG x = 20 + 173 * (placed % 11);
            const LONG y = 20 + 151 * placed;
            w.Add(1, RECT{x, y, x + 160, y + 140}, std::u16string(name.begin(), name.end()));
            ++labels[name];
            ++placed;
        }
    ASSERT_TRUE(host.Create());
    OptionsScope options(0, 100, 0);
    TempFolder folder;
    PrintAndRead(host, labels, folder.Path().string(), "foaf");
}

void Click(CDialog& dialog, int id)
{
    // Posted rather than sent, so the calling step returns before the dialog handles the command.
    // A handler that opens a message box would otherwise hold the step inside it. The command goes
    // straight to the dialog, without a real press of the button.
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
}

bool Enabled(CDialog& dialog, int id)
{
    return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

bool RunXdotool(const std::string& arguments)
{
    // Waits until xdotool has ended, but the dialog handles the input later, from its own message
    // loop. A step that needs the effect has to be followed by one that waits for it.
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool ClickOn(CDialog& dialog, int id)
{
    CRect r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    // The rectangle is in screen coordinates, as xdotool wants them. The percent button is clicked
    // 5 pixels in from its left edge, the other controls at their centre.
    const int x = id == QoRelDispViewPrintDlg::kPercentId ? r.left + 5 : r.CenterPoint().x;
    return RunXdotool("mousemove " + std::to_string(x) + " " + std::to_string(r.CenterPoint().y) + " click 1");
}

TEST(QoRelDispViewPrintDlg, FirstOpenShowsOptimalThenSeventyFivePercentIsKeptByMouseAndKeys)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    // Taken after the skip above, so a skipped run has nothing to put back. What follows uses
    // expectations and no asserts, so the restore at the end is reached even when one fails.
    const QoRelDispPrintOptions saved = QoRelDispPrintOptions::Get();
    QoRelDispPrintOptions::Get() = QoRelDispPrintOptions{};
    using D = QoRelDispViewPrintDlg;
    // The states are gathered by name inside the script and compared in one go once the dialog has
    // closed, so a failure shows all of them together.
    std::map<std::string, bool> first;
    std::u16string shown;
    {
        D dialog(nullptr);
        // The script is set up before DoModal, which blocks, so its steps run from inside the
        // dialog's message loop. A step that returns false, such as the wait for a visible dialog,
        // holds back those after it.
        QoStepScript script({
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&]
            {
                first["optimal checked"] = dialog.IsDlgButtonChecked(D::kOptimalId) == BST_CHECKED;
                first["percent edit enabled"] = Enabled(dialog, D::kZoomEditId);
                first["prevent checked"] = dialog.IsDlgButtonChecked(D::kPreventId) == BST_CHECKED;
                first["prevent enabled"] = Enabled(dialog, D::kPreventId);
                first["whole checked"] = dialog.IsDlgButtonChecked(D::kWholeId) == BST_CHECKED;
                first["whole enabled"] = Enabled(dialog, D::kWholeId);
                first["preview enabled"] = Enabled(dialog, D::kPreviewId);
                dialog.GetDlgItemText(D::kZoomEditId, shown);
                return ClickOn(dialog, D::kPercentId);
            },
            [&] { return Enabled(dialog, D::kZoomEditId); },
            [&]
            {
                CRect r;
                dialog.GetDlgItem(D::kZoomEditId)->GetWindowRect(&r);
                // The field still shows 100, so it is selected and emptied before 75 is typed;
                // otherwise the digits would join the old text.
                return RunXdotool("mousemove " + std::to_string(r.CenterPoint().x) + " " +
                               std::to_string(r.CenterPoint().y) +
                               " click 1 key --delay 20 ctrl+a BackSpace type --delay 20 75");
            },
            [&]
            {
                // The keys arrive one at a time. Pressing OK before both digits are in could store
                // a 7.
                std::u16string text;
                dialog.GetDlgItemText(D::kZoomEditId, text);
                return text == u"75";
            },
            [&] { return ClickOn(dialog, IDOK); },
        });
        // A confirmed dialog ends with the print command's id, not with IDOK.
        EXPECT_EQ(dialog.DoModal(), INT_PTR(ID_FILE_PRINT));
        EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
    }
    EXPECT_EQ(first, (std::map<std::string, bool>{{"optimal checked", true},
                                                  {"percent edit enabled", false},
                                                  {"prevent checked", true},
                                                  {"prevent enabled", false},
                                                  {"whole checked", true},
                                                  {"whole enabled", false},
                                                  {"preview enabled", true}}));
    EXPECT_EQ(shown, u"100");
    EXPECT_EQ(QoRelDispPrintOptions::Get().zoomMode, 2);
    EXPECT_EQ(QoRelDispPrintOptions::Get().zoomPercent, 75);
    // Opened again: the percent chosen and 75 shown; Preview ends with the preview command.
    {
        // A new dialog object, so what it shows can only come from the shared options that the
        // first one stored.
        D dialog(nullptr);
        std::u16string again;
        bool percentChecked = false;
        QoStepScript script({
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&]
            {
                dialog.GetDlgItemText(D::kZoomEditId, again);
                percentChecked = dialog.IsDlgButtonChecked(D::kPercentId) == BST_CHECKED;
                Click(dialog, D::kPreviewId);
                return true;
            },
        });
        EXPECT_EQ(dialog.DoModal(), INT_PTR(ID_FILE_PRINT_PREVIEW));
        EXPECT_EQ(again, u"75");
        EXPECT_TRUE(percentChecked);
    }
    QoRelDispPrintOptions::Get() = saved;
}

TEST(QoRelDispViewPrintDlg, ABadZoomKeepsTheDialogOpenWithAMessage)
{
    using D = QoRelDispViewPrintDlg;
    struct Case
    {
        const char16_t* text;
        int mode; // the zoom button checked
        bool refused;
    };
    // The accepted percents are whole numbers from 1 up, blanks around them allowed, with 10001
    // already too much; the eleven nines do not even fit a 32-bit int. The last two rows show that
    // the optimal zoom also checks the percent field, while the current zoom does not.
    const Case cases[] = {
        {u"0", D::kPercentId, true},           {u"-5", D::kPercentId, true},
        {u"abc", D::kPercentId, true},         {u"", D::kPercentId, true},
        {u"1.5", D::kPercentId, true},         {u"10001", D::kPercentId, true},
        {u"99999999999", D::kPercentId, true}, {u" 75 ", D::kPercentId, false},
        {u"1", D::kPercentId, false},          {u"0", D::kOptimalId, true},
        {u"0", D::kCurrentId, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " mode "
                     << c.mode);
        const QoRelDispPrintOptions saved = QoRelDispPrintOptions::Get();
        QoRelDispPrintOptions::Get() = QoRelDispPrintOptions{};
        // 40 is neither the default of 100 nor any text in the table, so finding it afterwards
        // proves that the percent was left alone.
        QoRelDispPrintOptions::Get().zoomPercent = 40;
        D dialog(nullptr);
        QoBoxAnswers answers({}, IDOK);
        // The helper answers message boxes with OK. The dialog under test is exempted, or it could
        // be taken for one of them and closed.
        answers.leave = [&](wxWindow* window) { return window == dialog.QoGetWxWindow(); };
        bool stillOpen = false;
        std::vector<std::function<bool()>> steps{
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&]
            {
                // Checks the wanted button and clears the others in the id range from kCurrentId
                // to kPercentId.
                dialog.CheckRadioButton(D::kCurrentId, D::kPercentId, c.mode);
                dialog.SetDlgItemText(D::kZoomEditId, c.text);
                Click(dialog, IDOK);
                return true;
            },
        };
        // Refused: the message is answered and the dialog is still there to be cancelled.
        if (c.refused)
        {
            // Cancel must wait until the message has been answered, since the dialog is blocked
            // while the message is open.
            steps.push_back([&] { return answers.Answered() > 0; });
            steps.push_back(
                [&]
                {
                    stillOpen = dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible();
                    Click(dialog, IDCANCEL);
                    return true;
                });
        }
        QoStepScript script(std::move(steps));
        const INT_PTR result = dialog.DoModal();
        EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
        EXPECT_EQ(answers.Answered(), c.refused ? 1u : 0u);
        EXPECT_EQ(result, c.refused ? INT_PTR(IDCANCEL) : INT_PTR(ID_FILE_PRINT));
        EXPECT_EQ(stillOpen, c.refused);
        // A reference, so it has to be read before the saved options are put back below. Where the
        // percent is compared, std::stoi skips leading blanks and stops at the trailing one, so "
        // 75 " gives 75.
        const QoRelDispPrintOptions& now = QoRelDispPrintOptions::Get();
        if (c.refused)
        {
            EXPECT_EQ(now.zoomPercent, 40);
            EXPECT_EQ(now.zoomMode, 1) << "the options stay as they were";
        }
        else if (c.mode == D::kPercentId)
            EXPECT_EQ(now.zoomPercent,
                      std::stoi(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))));
        else
            EXPECT_EQ(now.zoomPercent, 40) << "the current zoom does not take a bad percent";
        QoRelDispPrintOptions::Get() = saved;
    }
}
} // namespace

namespace qo_reldisp_preview_test
{
// The map entry sends the Print Setup command to the application's handler. The setup test below
// depends on it, both from the dialog's button and when it calls OnCmdMsg directly.
class PreviewApp : public CWinApp
{
public:
    PreviewApp() : CWinApp(u"Preview test") {}

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PreviewApp, CWinApp)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

// A view that prints on File Print, as the program's views do, and counts the print jobs.
class CountingView : public QoRelDispView
{
public:
    int jobs = 0;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override
    {
        // A preview also begins printing, with m_bPreview set. Leaving those calls out makes jobs
        // the number of real print jobs.
        if (info != nullptr && !info->m_bPreview)
            ++jobs;
        QoRelDispView::OnBeginPrinting(dc, info);
    }

protected:
    void OnPrintCommand() { OnFilePrint(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingView, QoRelDispView)
ON_COMMAND(ID_FILE_PRINT, OnPrintCommand)
END_MESSAGE_MAP()

// The preview's Print button prints once; Close prints nothing.
TEST(QoRelDispViewPreview, PrintFromThePreviewPrintsOnceAndCloseNothing)
{
    struct Case
    {
        const char* name;
        UINT button;
        int jobs;
    };
    const Case cases[] = {{"Print", AFX_ID_PREVIEW_PRINT, 1}, {"Close", AFX_ID_PREVIEW_CLOSE, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto app = std::make_unique<PreviewApp>();
        // A CFrameWnd and a CView delete themselves when their windows are destroyed, as is usual
        // in MFC, so both are plain pointers. DestroyWindow at the end of the loop frees them.
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, u"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 700, 500), nullptr, 0));
        // MFC's preview sends the File Print command to the main window after closing itself; from
        // there it is routed to the active view.
        app->m_pMainWnd = frame;
        auto* view = new CountingView;
        // The id of the first pane matters: the preview takes over this id while it is open, and
        // the lookup below finds it there.
        ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame,
                                   AFX_IDW_PANE_FIRST));
        auto* canvas = new BoxCanvas;
        canvas->Add(0, RECT{});
        canvas->Add(1, RECT{40, 40, 240, 140}, u"Agent");
        view->SetRelDisp(canvas);
        ASSERT_TRUE(canvas->Create(view, 0, 0, 600, 400, true, true, 1, false));
        canvas->RelayoutAll(nullptr);
        frame->SetActiveView(view, FALSE);
        TempFolder folder;
        QoSetPrintOutputPath(folder / "preview.pdf");
        view->StartPrintPreview();
        QoPumpFor(100);
        CWnd* bar = frame->GetDlgItem(int(AFX_IDW_PREVIEW_BAR));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(canvas->IsPrinting()) << "the preview prints";
        // The button's command, as the bar sends it on.
        CWnd* preview = frame->GetDlgItem(int(AFX_IDW_PANE_FIRST));
        ASSERT_NE(preview, nullptr);
        // Makes sure that the pane is now the preview and not the view it hides; otherwise the
        // button's command would go to the wrong window.
        ASSERT_NE(preview, static_cast<CWnd*>(view));
        preview->SendMessage(WM_COMMAND, c.button);
        QoPumpFor(200);
        EXPECT_EQ(frame->GetDlgItem(int(AFX_IDW_PREVIEW_BAR)), nullptr) << "the preview closed";
        // Read before the frame is destroyed, because the view and its canvas go with it.
        EXPECT_EQ(view->jobs, c.jobs);
        EXPECT_EQ(fs::exists(folder / "preview.pdf"), c.jobs > 0);
        EXPECT_FALSE(canvas->IsPrinting());
        QoSetPrintOutputPath("");
        frame->DestroyWindow();
        QoPumpFor(50);
    }
}
// The page size pdfinfo gives for page 1, in points.
std::pair<double, double> PdfPageSize(const std::string& pdf)
{
    const std::string text = QoRunPeer("pdfinfo '" + pdf + "' 2>/dev/null");
    std::smatch match;
    // Without a match the size is 0 by 0, so the caller's comparison fails with a plain number
    // instead of std::stod throwing on an empty match.
    if (!std::regex_search(text, match, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)")))
        return {0, 0};
    return {std::stod(match[1]), std::stod(match[2])};
}

// Print Setup in the print options goes past the dialog to the application; the paper it chose is
// the printed pages' and the preview's.
TEST(QoRelDispViewPrintSetup, TheOptionsButtonReachesTheApplicationAndPagesTakeItsPaper)
{
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool or pdfinfo (poppler-utils) is not installed";
    auto app = std::make_unique<PreviewApp>();
    int asked = 0;
    // This stands in for the system's setup dialog; returning true means accepted. The function
    // holds a reference to the local count, so it must be taken out again before the test returns,
    // which the reset near the end does.
    QoSetPrintSetupRunner(
        [&](wxPageSetupDialogData& setup)
        {
            ++asked;
            setup.GetPrintData().SetPaperId(wxPAPER_A4);
            setup.GetPrintData().SetOrientation(wxLANDSCAPE);
            return true;
        });
    {
        QoRelDispViewPrintDlg dialog(nullptr);
        QoStepScript script({
            [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
            [&] { return ClickOn(dialog, int(ID_FILE_PRINT_SETUP)); },
            [&] { return asked == 1; },
            [&]
            {
                // The options dialog is cancelled, yet the paper chosen through its button stays:
                // the setup belongs to the application and not to this dialog.
                Click(dialog, IDCANCEL);
                return true;
            },
        });
        EXPECT_EQ(dialog.DoModal(), INT_PTR(IDCANCEL));
        EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QoPrintPageSize(), CSize(1123, 794)) << "A4 across";

    Hosted<BoxCanvas> host;
    host.window->Add(0, RECT{});
    host.window->Add(1, RECT{40, 40, 240, 90}, u"Agent");
    ASSERT_TRUE(host.Create());
    OptionsScope options(0, 100, 0);
    TempFolder folder;
    QoSetPrintOutputPath(folder / "across.pdf");
    host.view->OnFilePrint();
    QoSetPrintOutputPath("");
    const auto [width, height] = PdfPageSize(folder / "across.pdf");
    // The page of 1123 by 794 pixels at 96 to the inch, given in points at 72 to the inch: 1123 x
    // 0.75 = 842.25 and 794 x 0.75 = 595.5.
    EXPECT_NEAR(width, 842.25, 0.5);
    EXPECT_NEAR(height, 595.5, 0.5);

    // Cancelled, the setup stays as it was.
    QoSetPrintSetupRunner([&](wxPageSetupDialogData& setup) {
        // The data is changed before false is returned, so this also checks that edits made in a
        // cancelled setup are thrown away.
        setup.GetPrintData().SetOrientation(wxPORTRAIT);
        return false;
    });
    app->OnCmdMsg(ID_FILE_PRINT_SETUP, int(CN_COMMAND), nullptr);
    EXPECT_EQ(QoPrintPageSize(), CSize(1123, 794));
    QoSetPrintSetupRunner(nullptr);
    // The setup data is shared by the whole program. It goes back to the defaults so that later
    // tests do not print across.
    QoPrintSetupData() = wxPrintData();
    EXPECT_EQ(QoPrintPageSize(), CSize(794, 1123));
}

// Through the toolkit's printout, as wxPrinter runs it on a printer of 300 pixels to the inch, a
// diagram over page tiles prints the same pages with the same words as into a PDF file directly.
TEST(QoRelDispViewPrintout, APrinterOfAnotherResolutionGetsTheSamePages)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext (poppler-utils) is not installed";
    Hosted<BoxCanvas> host;
    BoxCanvas& w = *host.window;
    w.Add(0, RECT{});
    const char16_t* labels[] = {u"Agent", u"Person", u"Group", u"Document", u"Image", u"Project"};
    // Two columns 900 apart and three rows 700 apart. Between its outermost edges the diagram is
    // 1060 by 1440 pixels, more than a page of 792 by 1041 either way.
    for (int i = 0; i < 6; ++i)
        w.Add(1, RECT{40 + (i % 2) * 900, 40 + (i / 2) * 700, 200 + (i % 2) * 900, 80 + (i / 2) * 700},
              labels[i]);
    ASSERT_TRUE(host.Create());
    OptionsScope options(0, 100, 0);
    TempFolder folder;
    QoSetPrintOutputPath(folder / "direct.pdf");
    host.view->OnFilePrint();
    QoSetPrintOutputPath("");
    const int pages = QoPdfPageCount(folder / "direct.pdf");
    ASSERT_EQ(pages, host.view->GetPagesX() * host.view->GetPagesY());
    ASSERT_GT(pages, 1);

    CPrintInfo info;
    // The info has to be prepared before the printout is built on it. The view and the info are
    // declared earlier and so outlive the printout, which is given pointers to both.
    ASSERT_TRUE(host.view->OnPreparePrinting(&info));
    QoViewPrintout printout(host.view.get(), &info);
    EXPECT_EQ(QoRunPrintoutToPdf(printout, folder / "printer.pdf", 300), pages);
    EXPECT_EQ(printout.GetPageCount(), UINT(pages));
    EXPECT_EQ(QoPdfPageCount(folder / "printer.pdf"), pages);
    for (int page = 1; page <= pages; ++page)
    {
        // Words are compared page by page, since equal totals could hide a label that was printed
        // on the wrong page.
        auto words = [&](const std::string& pdf)
        {
            return QoWordCounts(QoRunPeer("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                     " '" + pdf + "' - 2>/dev/null"));
        };
        EXPECT_EQ(words(folder / "printer.pdf"), words(folder / "direct.pdf")) << "page " << page;
    }
    EXPECT_FALSE(w.IsPrinting()) << "the printout ended the print";
    // No moves are left over, so boxes pushed off page breaks for the printout are back in place.
    EXPECT_EQ(host.view->GetPageBreakMoveCount(), 0u);
}

} // namespace qo_reldisp_preview_test
