// The "Overview" pane in a main window with ontology documents: it follows the diagram of the active
// document that shows its model, lets go of a diagram that closes, and a real click (xdotool) in the
// miniature moves the diagram it shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/shell/OntoforgeBars.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/OntoforgeViewChooser.h"
#include "gui/reldisp/QoRelDispOverviewWnd.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "tests/app/shell/OntologyFrameFixture.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace overview_bar_test
{
// A class with many sub-classes: a diagram taller than its window.
std::string ManyClasses(const char* name, int count)
{
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                       "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                       "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n";
    text += "  <owl:Class rdf:about=\"http://example.org/" + std::string(name) + "\"/>\n";
    for (int i = 0; i < count; ++i)
        text += "  <owl:Class rdf:about=\"http://example.org/" + std::string(name) + std::to_string(i) +
                "\"><rdfs:subClassOf rdf:resource=\"http://example.org/" + name + "\"/></owl:Class>\n";
    return text + "</rdf:RDF>\n";
}

// A class with many super-classes, which its details list.
std::string ManySuperClasses(const char* name, int count)
{
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
                       "         xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"\n"
                       "         xmlns:owl=\"http://www.w3.org/2002/07/owl#\">\n";
    text += "  <owl:Class rdf:about=\"http://example.org/" + std::string(name) + "\">\n";
    for (int i = 0; i < count; ++i)
        text += "    <rdfs:subClassOf rdf:resource=\"http://example.org/" + std::string(name) +
                std::to_string(i) + "\"/>\n";
    text += "  </owl:Class>\n";
    for (int i = 0; i < count; ++i)
        text +=
            "  <owl:Class rdf:about=\"http://example.org/" + std::string(name) + std::to_string(i) + "\"/>\n";
    return text + "</rdf:RDF>\n";
}

class OverviewBarTest : public OntologyFrameFixture
{
protected:
    OverviewBarTest() : OntologyFrameFixture(u"OverviewBarTest", 900, 700) {}

    void SetUp() override
    {
        OntologyFrameFixture::SetUp();
        ASSERT_TRUE(bar.Create(u"Overview", main, CRect(0, 0, 240, 180), TRUE, 32894,
                               WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_CBRS_REGULAR_TABS,
                               AFX_DEFAULT_DOCKING_PANE_STYLE));
        bar.ShowPane(TRUE, FALSE, TRUE);
        QoPumpFor(30);
    }
    void TearDown() override { OntologyFrameFixture::TearDown(); }

    static QoRelDisp* Diagram(OntoforgeDoc* doc)
    {
        return doc != nullptr && doc->GetModelView() != nullptr ? doc->GetModelView()->GetDetailsDiagram()
                                                                : nullptr;
    }
    QoRelDisp* Shown() const { return bar.GetOverview()->GetRelDisp(); }
    // The document's view shows its first class as the root of its diagram, in place of the grids.
    static void ShowFirstClass(OntoforgeDoc* doc)
    {
        QoRDFView_GlobalsGrid* grid = doc->GetModelView()->GetGrid(0);
        ASSERT_NE(nullptr, grid);
        for (const auto& row : grid->GetRows())
            if (!row.node.IsNull())
            {
                doc->GetModelView()->ShowDetails(row.node);
                return;
            }
        FAIL() << "no class row";
    }

    OntoforgeOverviewBar bar;
};

TEST_F(OverviewBarTest, FollowsTheActiveDocumentsDiagramAndLetsGoOfAClosedOne)
{
    EXPECT_EQ(&bar, OntoforgeOverviewBar::GetActivePane());
    EXPECT_EQ(bar.GetOverviewWindow(), bar.GetOverview());
    EXPECT_EQ(nullptr, Shown());
    OntoforgeDoc* first = Open("first.rdf", ManyClasses("A", 5));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, Diagram(first));
    // The grids show: no miniature; the diagram shows: its miniature.
    EXPECT_EQ(nullptr, Shown());
    ShowFirstClass(first);
    EXPECT_EQ(Diagram(first), Shown());
    first->GetModelView()->ShowGlobals(true);
    EXPECT_EQ(nullptr, Shown());
    first->GetModelView()->ShowGlobals(false);
    EXPECT_EQ(Diagram(first), Shown());
    OntoforgeDoc* second = Open("second.owl", ManyClasses("B", 5));
    ASSERT_NE(nullptr, second);
    ShowFirstClass(second);
    // Whichever frame the window system made active, its document's diagram is the one shown.
    QoPumpFor(100);
    auto* active = dynamic_cast<OntoforgeChildFrame*>(main->MDIGetActive());
    ASSERT_NE(nullptr, active);
    EXPECT_EQ(Diagram(active == second->GetChildFrame() ? second : first), Shown());
    main->MDIActivate(second->GetChildFrame());
    QoPumpUntil([&] { return Shown() == Diagram(second); }, 3000);
    EXPECT_EQ(Diagram(second), Shown());

    // Back to the first document's frame.
    main->MDIActivate(first->GetChildFrame());
    QoPumpUntil([&] { return Shown() == Diagram(first); }, 3000);
    EXPECT_EQ(Diagram(first), Shown());
    // Its text: no diagram; its model again: its diagram.
    first->GetChildFrame()->GetViewChooser()->OnTabChosen(0);
    EXPECT_EQ(nullptr, Shown());
    first->GetChildFrame()->GetViewChooser()->OnTabChosen(2);
    // Back from the text the view may show its grids: a miniature only with the diagram.
    EXPECT_EQ(first->GetModelView()->IsGlobalsMode() ? nullptr : Diagram(first), Shown());
    ShowFirstClass(first);
    EXPECT_EQ(Diagram(first), Shown());

    // The active document closes: the other one's diagram; the last one closes: none.
    first->OnCloseDocument();
    QoPumpUntil([&] { return Shown() == Diagram(second); }, 3000);
    EXPECT_EQ(Diagram(second), Shown());
    second->OnCloseDocument();
    QoPumpFor(30);
    EXPECT_EQ(nullptr, Shown());
    // The miniature still paints, empty.
    bar.GetOverview()->Invalidate(TRUE);
    bar.GetOverview()->UpdateWindow();
}

// The box of the dark pixels (outlines, shadows, connectors), past the pale backgrounds.
wxRect DrawnBox(const wxImage& image)
{
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 190)
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

// The miniature draws every item of the RDF diagram at its place divided by the overview's scale:
// the shapes, their shadows, connectors and reference frames kept their full size (and so fell
// outside the miniature but for a piece of one shape) until the divisor was the overview's.
TEST_F(OverviewBarTest, TheMiniatureIsTheDiagramMadeSmaller)
{
    OntoforgeDoc* doc = Open("few.rdf", ManySuperClasses("D", 3));
    ASSERT_NE(nullptr, doc);
    ShowFirstClass(doc);
    QoRelDisp* diagram = Diagram(doc);
    ASSERT_EQ(diagram, Shown());
    QoPumpFor(100);
    ASSERT_NE(nullptr, diagram->GetRenderingBase());
    const RECT content = diagram->GetRenderingBase()->GetDisplayExtent();
    const int width = content.right - content.left, height = content.bottom - content.top;
    ASSERT_GT(width, 40);
    ASSERT_GT(height, 40);
    const float previous = diagram->GetOverviewScale();
    auto miniature = [&](float scale)
    {
        QoMemorySurface surface(int(float(width) / scale) + 1, int(float(height) / scale) + 1);
        diagram->SetPaintWholeExtent(true);
        diagram->SetPrintRect(content);
        diagram->SetOverviewScale(scale);
        diagram->DrawAll(&surface.dc, 0, 0);
        diagram->SetPaintWholeExtent(false);
        diagram->SetOverviewScale(previous);
        return surface.Image();
    };
    const wxRect whole = DrawnBox(miniature(1.0f));
    ASSERT_FALSE(whole.IsEmpty());
    for (float scale : {2.0f, 4.0f})
    {
        const wxRect small = DrawnBox(miniature(scale));
        ASSERT_FALSE(small.IsEmpty()) << scale;
        EXPECT_NEAR(small.x, whole.x / scale, 3) << scale;
        EXPECT_NEAR(small.y, whole.y / scale, 3) << scale;
        EXPECT_NEAR(small.width, whole.width / scale, 4) << scale;
        EXPECT_NEAR(small.height, whole.height / scale, 4) << scale;
    }
}

TEST_F(OverviewBarTest, AClickInTheMiniatureMovesTheDiagram)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    OntoforgeDoc* doc = Open("many.rdf", ManySuperClasses("C", 150));
    ASSERT_NE(nullptr, doc);
    QoRDFView_RelDisp* diagram = doc->GetModelView()->GetDetailsDiagram();
    // The class's details with all its sub-classes.
    QoRDFView_GlobalsGrid* grid = doc->GetModelView()->GetGrid(0);
    ASSERT_NE(nullptr, grid);
    bool found = false;
    for (const auto& row : grid->GetRows())
        if (!row.node.IsNull() &&
            Utf8(QoRDFResource::Of(row.node.GetResource()).GetURI().c_str()) == "http://example.org/C")
        {
            doc->GetModelView()->ShowDetails(row.node);
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    ASSERT_EQ(diagram, Shown());
    QoPumpFor(30);
    diagram->ExpandAllBelow(diagram->GetRootItem());
    QoPumpFor(150);
    QoRelDisp_OverviewWnd* overview = bar.GetOverview();
    SCROLLINFO before{};
    diagram->GetScrollInfo(SB_VERT, before);
    RECT client{};
    overview->GetClientRect(&client);
    ASSERT_GT(client.bottom, 20);
    const RECT view = overview->GetViewRect();
    const SIZE size = overview->GetMiniatureSize();
    ASSERT_GT(size.cy, view.bottom - view.top)
        << "the diagram is taller than its window: " << before.nMin << ".." << before.nMax << " page "
        << before.nPage << " client " << client.right << "x" << client.bottom << " miniature " << size.cx
        << "x" << size.cy;
    // A click near the miniature's bottom centres the view there.
    POINT p{overview->GetMiniatureOffset().x + size.cx / 2, overview->GetMiniatureOffset().y + size.cy - 3};
    overview->ClientToScreen(&p);
    const std::string marker = ::testing::TempDir() + "overview_bar_click_done";
    std::remove(marker.c_str());
    const std::string command = "(xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                " click 1 >/dev/null 2>&1; touch '" + marker + "') &";
    ASSERT_EQ(0, std::system(command.c_str()));
    QoPumpUntil([&] { return diagram->GetScrollPos(SB_VERT) > before.nPos; }, 10000);
    EXPECT_GT(diagram->GetScrollPos(SB_VERT), before.nPos);
    EXPECT_GT(overview->GetViewRect().top, view.top);
    QoPumpUntil(
        [&]
        {
            std::FILE* f = std::fopen(marker.c_str(), "r");
            return f != nullptr && std::fclose(f) == 0;
        },
        5000);
}
} // namespace overview_bar_test
