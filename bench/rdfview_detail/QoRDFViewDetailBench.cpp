// rdfview_detail: the detail diagram of a class that is the rdfs:domain of 10,000 properties, each with
// a label and a comment, against the same tree in wxTreeCtrl and, as a graph layout, against Graphviz
// `dot -Tplain` given the diagram's box sizes as node sizes. A diagram shows a class's superclasses,
// restrictions and properties, not its subclasses, so the class's properties are its wide group.
//
// Times: setting the root, laying out and painting for the first time (the layout alone beside dot's
// whole run), against filling wxTreeCtrl, expanding it and painting; 1,000 line and 1,000 page scrolls
// (each the scroll and the paint it causes, the sides alternating); one "Add subClassOf" from the
// command to the repaint; and the growth of the resident memory per item of each side.
//
// Usage: xvfb-run -a -s "-screen 0 1600x700x24" rdfview_detail [steps] [vertical] [nodot] [shot=PREFIX]
// (dot takes about 40 s on this graph; nodot leaves it out; shot saves the screen's diagram after the
// line scrolls and after the page scrolls as PREFIX-line.png and PREFIX-page.png, with ImageMagick's
// import, to compare two builds' pictures)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/readers/QoRDFImports.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"

namespace
{
// The generated file, the peer's texts and the box check all take their size from this number, so
// both sides stay equally large when it changes. The expected box count is one more, 10,001,
// because the root has a box too.
constexpr int kProperties = 10000;
const char* const kNS = "http://example.org/detail#";

// Builds the whole RDF/XML text in memory. Property 7, for example, becomes p7 with the label
// "property 7" and the comment "The value number 7 that every hub has". main() composes the peer's
// item texts with the same wording, so a change here has to be made there as well, or the two
// sides show different text.
std::string Ontology()
{
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                       "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                       "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n"
                       "  <owl:Ontology rdf:about=\"http://example.org/detail\"/>\n"
                       "  <owl:Class rdf:about=\"http://example.org/detail#Hub\">\n"
                       "    <rdfs:label>Hub</rdfs:label>\n"
                       "  </owl:Class>\n";
    for (int i = 0; i < kProperties; ++i)
    {
        const std::string n = std::to_string(i);
        text += "  <owl:DatatypeProperty rdf:about=\"http://example.org/detail#p" + n +
                "\">\n"
                "    <rdfs:domain rdf:resource=\"http://example.org/detail#Hub\"/>\n"
                "    <rdfs:label>property " +
                n +
                "</rdfs:label>\n"
                "    <rdfs:comment>The value number " +
                n +
                " that every hub has</rdfs:comment>\n"
                "  </owl:DatatypeProperty>\n";
    }
    return text + "</rdf:RDF>\n";
}

// What the diagram asks of its view: a fixed face, no namespace colours, actions run in one step.
class BenchHost : public QoRDFView_RelDispHost
{
public:
    bool IsGlobalsMode() const override { return false; }
    bool GetShowBlankNodes() const override { return true; }
    void ShowDetails(const QoRDFGUINode&) override {}
    // The action calls of this host all answer false: the benchmark runs its one action itself in
    // main(), on an undo step it owns, and nothing goes through the view.
    bool RunActionAt(const QoRDFGUINode&, int32_t, const QoString&, bool) override { return false; }
    void ShowGridBackgroundMenu(CPoint) override {}
    void OnDelete() override {}
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid*) override { return nullptr; }
    bool GetNamespaceColor(const QoSymbol&, COLORREF&) const override { return false; }
    // Entry 0 is bold (700) and each other entry is regular (400). The negative height asks for a
    // character height of 12 rather than a cell height. Fixing face and size here keeps the box
    // sizes, and so the layout work, independent of user settings.
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override
    {
        font = LOGFONTW{};
        font.lfHeight = -12;
        font.lfWeight = entry == 0 ? 700 : 400;
        const char16_t face[] = u"DejaVu Sans";
        // The bound counts the array's terminating zero, 12 elements for 11 letters, so the copied
        // face name is terminated too.
        for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i)
            font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
        colour = RGB(0, 0, 0);
    }
    void ShowGlobals(bool) override {}
    bool HasAction(const QoRDFGUINode&, int32_t) override { return false; }
    bool RunValueAction(const QoRDFGUINode&, int32_t, const QoString&) override { return false; }
    bool RunMoveAction(const QoRDFGUINode&, int32_t, const QoRDFGUINode&) override { return false; }
    bool FillActionChoices(const QoRDFGUINode&, int32_t, QoRDFView_ChoiceSet&) override { return false; }
    void ShowActionMessage(const QoString&) override {}
    QoRDFDocumentContext* GetDocumentContext() const override { return context; }
    int32_t GetLanguageLevel() const override { return context ? int32_t(context->GetLanguageLevel()) : 2; }
    QoRDFView_RelDispSettings GetDiagramSettings() const override { return settings; }

    // Borrowed from the unique_ptr in main(), which has to keep the document alive for as long as
    // the diagram can ask its host for it.
    QoRDFDocumentContext* context = nullptr;
    QoRDFView_RelDispSettings settings;
};

// The diagram counting its paints.
class BenchDiagram : public QoRDFView_RelDisp
{
public:
    using QoRDFView_RelDisp::QoRDFView_RelDisp;
    void DrawItems(CDC* dc, const RECT* clip, int dx, int dy) override
    {
        QoRDFView_RelDisp::DrawItems(dc, clip, dx, dy);
        // Counted after the base class has drawn, so a higher number means a drawing pass has
        // finished, not merely begun.
        ++paints;
    }
    int paints = 0;
};

// Reads the process's resident size from Linux's proc file system. A line such as "VmRSS:   51234
// kB" gives 51234: the six characters of the tag are skipped and atol passes over the blanks and
// stops at the unit. Without the file or the line the result is 0.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Runs pending events until the condition holds, for at most about five seconds. The condition is
// tested before the clock, so one that already holds returns true without handling an event. A
// false result means time ran out, and the caller decides whether that matters.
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

// Empties the event queue and then gives the application one idle pass. No main loop runs in this
// program, so queued events are handled only here, in WaitFor, or where a step forces a paint.
void Drain()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

// Times one step, then drains the queue after the clock has been read. Events the step leaves
// behind are therefore neither charged to it nor carried into the next measurement. For a paint to
// count, the step has to force it itself, which is why the timed steps end in UpdateWindow() or
// Update().
double Micros(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    Drain();
    return micros;
}

// Needs at least one value, since the sum is divided by the count.
double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Takes its list by value, so sorting leaves the caller's samples in the order they were measured.
// For an even count it returns the upper of the two middle values: with 1,000 samples that is
// index 500, the 501st smallest. The list must not be empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// dot's run over the root and its properties with the boxes' sizes (points of 1/72 inch at 72 dpi:
// a pixel is a point), in the diagram's direction; microseconds of the whole run, -1 when dot fails.
double DotMicros(const std::vector<SIZE>& boxes, bool vertical, const std::string& folder)
{
    const std::string input = folder + "/detail.gv";
    {
        // The inner block closes the stream, and so writes out its buffer, before dot is started
        // on the file.
        std::ofstream out(input);
        // With fixedsize and an empty label, dot uses the given width and height as they are
        // instead of fitting nodes to text.
        out << "digraph detail {\n  rankdir=" << (vertical ? "TB" : "LR")
            << ";\n  node [shape=box, fixedsize=true, label=\"\"];\n";
        // Sizes are converted from pixels to inches: a box 144 pixels wide is written as width 2.
        for (size_t i = 0; i < boxes.size(); ++i)
            out << "  n" << i << " [width=" << double(boxes[i].cx) / 72.0 << ", height=" << double(boxes[i].cy) / 72.0
                << "];\n";
        // Node 0 is the source of each edge, so the caller has to put the root's box first in the
        // list.
        for (size_t i = 1; i < boxes.size(); ++i)
            out << "  n0 -> n" << i << ";\n";
        out << "}\n";
    }
    const std::string command = "dot -Tplain " + input + " > " + folder + "/detail.plain";
    // std::system waits for the command, so the time covers starting the shell and dot, reading
    // the graph, laying it out and writing the result.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? micros : -1.0;
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // The step count is positional, and options are looked for from the second argument on. A
    // count therefore has to be given before "vertical", "nodot" or "shot=".
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    bool vertical = false;
    bool withDot = true;
    std::string shot;
    for (int i = 2; i < argc; ++i)
    {
        vertical = vertical || std::string(argv[i]) == "vertical";
        withDot = withDot && std::string(argv[i]) != "nodot";
        if (std::string(argv[i]).rfind("shot=", 0) == 0)
            shot = std::string(argv[i]).substr(5);
    }
    // Does nothing unless a prefix was given. The queue is drained first so that pending repaints
    // reach the screen before the picture is taken. The crop matches the diagram's place and size,
    // 740 by 640 at the screen's origin, so it has to change along with the window rectangles
    // below.
    auto saveShot = [&](const char* name)
    {
        if (shot.empty())
            return;
        Drain();
        const std::string command = "import -window root -crop 740x640+0+0 " + shot + "-" + name + ".png";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "rdfview_detail: %s failed\n", command.c_str());
    };
    // The application object is set before the toolkit starts because no application macro in this
    // program supplies one. The toolkit is told of one argument only, so it does not see the
    // benchmark's own options.
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "rdfview_detail: no display\n");
        return 2;
    }
    // SetActiveTarget hands back the previous log target, which then belongs to the caller, hence
    // the delete. Log messages go to the error stream instead of to a dialog that would stop an
    // unattended run.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    // The ontology, loaded as the RDF view loads a document.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("rdfview_detail." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/detail.rdf";
    // The unnamed stream is destroyed at the end of this statement, so the file is complete and
    // closed before it is loaded.
    std::ofstream(path, std::ios::binary) << Ontology();
    QoXMLValStartup::Shutdown();
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoRDFView_SettingsNSImports namespaceImports;
    std::unique_ptr<QoRDFDocumentContext> context;
    QoRDFLoadRequest request;
    request.storage = &storage;
    request.location = QoString::FromUTF8(path);
    request.notation = QoRDFNotation::RDFXML;
    request.namespaceImports = &namespaceImports;
    if (!LoadRDFDocument(context, request).loaded)
    {
        std::fprintf(stderr, "rdfview_detail: the generated ontology did not load\n");
        return 1;
    }
    QoRDFGUINode hub;
    {
        QoRDFGUINodeList nodes;
        ListClasses(*context, &nodes, true);
        for (const QoRDFGUINode& node : nodes)
        {
            const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
            // Compares the full URI, so the name must agree with the rdf:about that Ontology()
            // writes. The null test comes first because the URI is read only from a real resource.
            if (!resource.IsNull() && QoString(resource.GetURI().c_str()) == QoString::FromUTF8(std::string(kNS) + "Hub"))
                hub = node;
        }
    }
    if (hub.IsNull())
    {
        std::fprintf(stderr, "rdfview_detail: the class is not listed\n");
        return 1;
    }

    // Both windows are made empty and shown first, side by side.
    BenchHost host;
    host.context = context.get();
    host.settings.vertical = vertical;
    // The two top windows must not overlap, or one could miss its paints: this one ends at x =
    // 760, the peer's starts at 780 and ends at 1540, inside the 1,600 pixel screen of the usage
    // line.
    CWnd frame;
    frame.CreateEx(0, nullptr, u"detail", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 660), nullptr, 0);
    QoRDFView_RelDispRenderingbase rendering;
    BenchDiagram diagram(&rendering);
    diagram.SetView(&host);
    diagram.CreateDiagram(&frame, CRect(0, 0, 740, 640), 1);
    diagram.ShowWindow(SW_SHOW);
    diagram.RefreshSettings();
    auto* peerFrame = new wxFrame(nullptr, wxID_ANY, "wxTreeCtrl", wxPoint(780, 0), wxSize(760, 660));
    auto* peer = new wxTreeCtrl(peerFrame, wxID_ANY, wxPoint(0, 0), wxSize(740, 640),
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    int peerPaints = 0;
    peer->Bind(wxEVT_PAINT,
               [&](wxPaintEvent& e)
               {
                   ++peerPaints;
                   // Skip lets the tree control's own paint handler run after the count. Without
                   // it the control would not draw, and its times would mean nothing.
                   e.Skip();
               });
    peerFrame->Show();
    // Both windows paint once while empty, so the cost of first bringing them onto the screen
    // falls outside the timed steps. A timeout is only reported, and the run goes on.
    if (!WaitFor([&] { return diagram.paints > 0 && peerPaints > 0; }))
        std::fprintf(stderr, "rdfview_detail: the windows did not paint: is the screen large enough?\n");

    // Set root, layout, first paint; the layout alone is the part before the paint.
    const long ourBefore = ResidentKilobytes();
    double ourLayout = 0;
    const double ourShow = Micros(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            diagram.SetRoot(hub);
            diagram.RelayoutAll(nullptr);
            // Taken inside the timed step, so the layout time is a part of ourShow and not an
            // addition to it.
            ourLayout = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            diagram.UpdateWindow();
        });
    // Read before the texts and box sizes are built, while the peer's first reading comes after
    // them, so that these helper lists count for neither side.
    const long ourAfter = ResidentKilobytes();
    // The texts of the tree's items are what the boxes show: the name, the label and the comment.
    std::vector<std::string> texts;
    std::vector<SIZE> boxes;
    {
        const QoRDFGUINode root = diagram.GetRoot();
        // The root goes in first, as DotMicros expects. A node without render data adds no box,
        // which then shows up as a difference in the count check below.
        if (QoRDFView_RelDispVB_Common_RenderData* data = diagram.GetItemData(QoRDFView_ItemOfNode(root)))
            boxes.push_back(SIZE{data->rect.right - data->rect.left, data->rect.bottom - data->rect.top});
        for (const QoRDFGUINode& child : root.GetChildGroupC())
        {
            QoRDFView_RelDispVB_Common_RenderData* data = diagram.GetItemData(QoRDFView_ItemOfNode(child));
            if (data != nullptr)
                boxes.push_back(SIZE{data->rect.right - data->rect.left, data->rect.bottom - data->rect.top});
        }
        for (int i = 0; i < kProperties; ++i)
        {
            const std::string number = std::to_string(i);
            std::string text = "p";
            text += number;
            text += "  property ";
            text += number;
            text += "  The value number ";
            text += number;
            text += " that every hub has";
            texts.push_back(std::move(text));
        }
    }
    const int items = int(boxes.size());
    if (items != kProperties + 1)
        std::fprintf(stderr, "rdfview_detail: %d boxes laid out, %d expected\n", items, kProperties + 1);

    const long theirBefore = ResidentKilobytes();
    const double theirShow = Micros(
        [&]
        {
            const wxTreeItemId root = peer->AddRoot("Hub");
            for (const std::string& text : texts)
                peer->AppendItem(root, wxString::FromUTF8(text));
            peer->ExpandAll();
            peer->Update();
        });
    const long theirAfter = ResidentKilobytes();

    const double dot = withDot ? DotMicros(boxes, vertical, folder) : -1.0;

    // Scrolls, alternating; both back to the top after every 200 steps so that each step moves.
    std::vector<double> ourLine, theirLine, ourPage, theirPage;
    // The wide group runs across the direction of the layout: a vertical diagram spreads its
    // properties sideways and is scrolled horizontally. The same codes serve both messages, since
    // SB_LINEDOWN, SB_PAGEDOWN and SB_TOP have the values of their horizontal counterparts.
    const UINT message = vertical ? WM_HSCROLL : WM_VSCROLL;
    for (int i = 0; i < steps; ++i)
    {
        // Of 1,000 steps, numbers 199, 399, 599, 799 and 999 jump to the top and the others move
        // on by one line. The jumps are samples as well, on both sides alike, so they count in the
        // mean.
        const bool top = i % 200 == 199;
        ourLine.push_back(Micros(
            [&]
            {
                diagram.SendMessage(message, MAKEWPARAM(top ? SB_TOP : SB_LINEDOWN, 0), 0);
                diagram.UpdateWindow();
            }));
        theirLine.push_back(Micros(
            [&]
            {
                // A position of -1 leaves the horizontal scroll position as it is.
                if (top)
                    peer->Scroll(-1, 0);
                else
                    peer->ScrollLines(1);
                peer->Update();
            }));
    }
    saveShot("line");
    // Both sides start the page scrolls from the top, and the drain keeps the repaint of this jump
    // out of the first page sample.
    diagram.SendMessage(message, MAKEWPARAM(SB_TOP, 0), 0);
    peer->Scroll(-1, 0);
    Drain();
    for (int i = 0; i < steps; ++i)
    {
        const bool top = i % 200 == 199;
        ourPage.push_back(Micros(
            [&]
            {
                diagram.SendMessage(message, MAKEWPARAM(top ? SB_TOP : SB_PAGEDOWN, 0), 0);
                diagram.UpdateWindow();
            }));
        theirPage.push_back(Micros(
            [&]
            {
                if (top)
                    peer->Scroll(-1, 0);
                else
                    peer->ScrollPages(1);
                peer->Update();
            }));
    }
    saveShot("page");
    diagram.SendMessage(message, MAKEWPARAM(SB_TOP, 0), 0);
    Drain();

    // "Add subClassOf" on the focused root, as its command runs it: one step, the root rebuilt from
    // the model, a layout asked for and the window painted.
    diagram.SelectAndShow(diagram.GetRoot());
    Drain();
    // Created before and deleted after both timings, so that neither its allocation nor its
    // release is measured.
    QoRDFUndoStep* step = new QoRDFUndoStep();
    bool added = false;
    const int paintsBefore = diagram.paints;
    const double ourAdd = Micros(
        [&]
        {
            const QoRDFGUINode node = diagram.GetFocusNode();
            std::vector<QoRDFGUIAction> actions;
            if (!node.IsNull())
                node.CollectActions(actions);
            // Runs the first action that has this command id and needs no typed value, then stops
            // looking. If there is none, or the run fails, added stays false and the check below
            // reports it.
            for (const QoRDFGUIAction& action : actions)
                if (!action.IsNull() && action.GetCommandId() == 15550 && !action.NeedsValue())
                {
                    const QoRDFActionRun run = RunRDFGUIActionOnStep(action, step, QoRDFActionPath::NodeMenu);
                    added = run.ran && run.succeeded;
                    break;
                }
            diagram.RefreshRoot();
            diagram.RequestLayout(false, false);
            diagram.UpdateWindow();
        });
    if (!added || diagram.paints == paintsBefore)
        std::fprintf(stderr, "rdfview_detail: Add subClassOf %s, %d paints\n", added ? "ran" : "did not run",
                     diagram.paints - paintsBefore);
    const double theirAdd = Micros(
        [&]
        {
            peer->PrependItem(peer->GetRootItem(), "subClassOf");
            peer->Update();
        });
    delete step;

    std::printf("a class with %d domain properties (label and comment each), %s, %d scroll steps; "
                "microseconds\n",
                kProperties, vertical ? "vertical" : "horizontal", steps);
    std::printf("%-26s %14s %14s %8s  %s\n", "step", "diagram", "peer", "ratio", "target");
    std::printf("%-26s %14.0f %14.0f %8.2f  %s\n", "root+layout+first paint", ourShow, theirShow,
                ourShow / theirShow, "<= 2 (wxTreeCtrl fill, expand, paint)");
    // A dot time of -1, when dot was left out or failed, gives a ratio of 0 here instead of a
    // negative one.
    std::printf("%-26s %14.0f %14.0f %8.2f  %s\n", "layout alone", ourLayout, dot, dot > 0 ? ourLayout / dot : 0.0,
                "<= 0.5 (dot -Tplain)");
    std::printf("%-26s %14.1f %14.1f %8.2f  %s\n", "line scroll (mean)", Mean(ourLine), Mean(theirLine),
                Mean(ourLine) / Mean(theirLine), "<= 1");
    std::printf("%-26s %14.1f %14.1f %8.2f\n", "line scroll (median)", Median(ourLine), Median(theirLine),
                Median(ourLine) / Median(theirLine));
    std::printf("%-26s %14.1f %14.1f %8.2f  %s\n", "page scroll (mean)", Mean(ourPage), Mean(theirPage),
                Mean(ourPage) / Mean(theirPage), "<= 1");
    std::printf("%-26s %14.1f %14.1f %8.2f\n", "page scroll (median)", Median(ourPage), Median(theirPage),
                Median(ourPage) / Median(theirPage));
    std::printf("%-26s %14.0f %14.0f %8.2f  %s\n", "Add subClassOf to repaint", ourAdd, theirAdd, ourAdd / theirAdd,
                "(peer: one item inserted)");
    // The growth is in kilobytes: 20,002 kB over 10,001 items would be 2,048 bytes each. Both
    // sides are divided by the number of boxes laid out.
    const double ourBytes = double(ourAfter - ourBefore) * 1024.0 / items;
    const double theirBytes = double(theirAfter - theirBefore) * 1024.0 / items;
    // Resident memory need not grow between two readings, so the ratio is printed as 0 unless the
    // peer's growth is positive.
    std::printf("%-26s %14.0f %14.0f %8.2f\n", "bytes per item", ourBytes, theirBytes,
                theirBytes > 0 ? ourBytes / theirBytes : 0.0);

    // The order matters: the host holds a plain pointer to the context, so the diagram is emptied
    // and its window destroyed before the context is released, and the toolkit is shut down last.
    diagram.SetRoot(QoRDFGUINode());
    diagram.DestroyWindow();
    frame.DestroyWindow();
    peerFrame->Destroy();
    context.reset();
    std::filesystem::remove_all(folder);
    wxEntryCleanup();
    return 0;
}
