// The detail diagram's geometry on real ontologies, with the view fonts set to a fixed face: the item,
// outer, frame and cell rectangles and the anchors of every laid-out item, horizontal and vertical, at
// zoom 1 and 2, against reviewed files in tests/data (a mismatch shows the difference and saves the
// diagram's picture). Independently of the files: the root's group A holds its rdfs:subClassOf
// objects and its group C starts with the properties of its rdfs:domain, as rapper reads the
// document; group C lies 2 P beyond its parent; no two boxes overlap.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rdf/editing/QoRDFResourceListing.h"
#include "tests/rdf/views/RelDispVBTestSupport.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/TestPaths.h"

namespace
{
struct GeometryCase
{
    const char* name;
    const char* file;
    const char* root;
};

const GeometryCase kGeometryCases[] = {
    {"foaf", "ontologies/foaf.rdf", "http://xmlns.com/foaf/0.1/Person"},
    {"skos", "ontologies/skos.rdf", "http://www.w3.org/2004/02/skos/core#Concept"},
    {"wine", "owl-tests/owl1/miscellaneous/consistent001.rdf", "http://www.w3.org/2002/03owlt/miscellaneous/consistent001#Wine"},
};

std::string Rect(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Point(const POINT& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

bool Meet(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class DiagramGeometryTest : public RelDispVBTest, public testing::WithParamInterface<GeometryCase>
{
protected:
    // The uri's node among the listed classes, shown as the root with every group expanded.
    QoRDFGUINode ShowExpanded(const std::string& uri, bool everything = true)
    {
        QoRDFGUINodeList nodes;
        ListClasses(*context, &nodes, true);
        for (const QoRDFGUINode& node : nodes)
        {
            const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
            if (!resource.IsNull() && RDFUtf8(resource.GetURI()) == uri)
            {
                diagram->SetRoot(node);
                Relayout();
                if (everything)
                {
                    diagram->ExpandAll(diagram->GetRootItem());
                    Relayout();
                }
                return diagram->GetRoot();
            }
        }
        return QoRDFGUINode();
    }

    // Every laid-out item in layout order: its node's text, its rectangles, anchors and cells.
    std::string Geometry()
    {
        std::ostringstream out;
        for (QoRelDispRenderItemDataBase* base : rendering.GetRenderData())
        {
            auto* data = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(base);
            const QoRDFGUINode node = data->GetNode();
            out << (node.IsNull() ? std::string("-") : Utf8(node->GetDisplayText().View())) << " rect"
                << Rect(data->rect) << " outer" << Rect(data->outer) << " frame" << Rect(data->frame) << " A"
                << Point(data->anchorA) << " C" << Point(data->anchorC) << " in" << Point(data->anchorIn) << "\n";
            for (const auto& cell : data->cells)
                if (cell.type > 0)
                    out << "  cell " << cell.id.x << "," << cell.id.y << " " << Rect(cell.elementRect) << "\n";
        }
        return out.str();
    }

    // The boxes that overlap, by index; empty when none do.
    std::string Overlaps()
    {
        const auto& all = rendering.GetRenderData();
        std::string found;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
            {
                const RECT& a = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(all[i])->rect;
                const RECT& b = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(all[j])->rect;
                if (a.right > a.left && b.right > b.left && Meet(a, b))
                    found += std::to_string(i) + "/" + std::to_string(j) + " ";
            }
        return found;
    }

    // The diagram's picture as the window shows it, saved for a look at a mismatch.
    void SavePicture(const std::string& name)
    {
        CRect client;
        diagram->GetClientRect(&client);
        QoMemorySurface surface(client.Width(), client.Height());
        diagram->DrawItems(&surface.dc, &client, 0, 0);
        surface.Image().SaveFile(QoPictureFolder() + "/diagram-" + name + ".png", wxBITMAP_TYPE_PNG);
    }
};

// The rectangles and anchors of every item against the reviewed files.
TEST_P(DiagramGeometryTest, ItemsLieWhereTheReviewedFilesSay)
{
    const GeometryCase& c = GetParam();
    const std::string path = std::string(QO_TESTDATA_DIR) + "/" + c.file;
    std::ifstream in(path, std::ios::binary);
    if (!in.good())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no " << path;
    if (IsSkipped())
        return;
    std::stringstream text;
    text << in.rdbuf();
    Open(text.str(), 2);
    for (bool vertical : {false, true})
        for (float zoom : {1.0f, 2.0f})
        {
            const std::string name = std::string(c.name) + (vertical ? "-vertical" : "-horizontal") +
                                     (zoom == 1.0f ? "-zoom1" : "-zoom2");
            SCOPED_TRACE(name);
            host.settings.vertical = vertical;
            diagram->RefreshSettings();
            diagram->SetZoom(zoom, true);
            ASSERT_FALSE(ShowExpanded(c.root).IsNull()) << c.root;
            const std::string geometry = Geometry();
            ASSERT_FALSE(geometry.empty());
            const std::string golden =
                QoReviewedGolden(std::string(QO_SOURCE_DIR) + "/tests/data/rdfview/geometry/" + name + ".txt", geometry);
            EXPECT_EQ(geometry, golden);
            if (geometry != golden)
                SavePicture(name);
            EXPECT_EQ(Overlaps(), "");
            diagram->SetRoot(QoRDFGUINode());
            diagram->SetZoom(1.0f, true);
        }
}

// The root's groups as rapper reads the document: group A is its named superclasses, group C starts
// with the properties whose domain it is; group C begins 2 P beyond the root in the layout's direction.
TEST_P(DiagramGeometryTest, GroupsHoldWhatRapperReadsAndGroupCStandsTwoPBeyond)
{
    const GeometryCase& c = GetParam();
    const std::string path = std::string(QO_TESTDATA_DIR) + "/" + c.file;
    if (std::system("command -v rapper >/dev/null 2>&1") != 0 || !std::ifstream(path).good())
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper and " << path << " are needed";
    if (IsSkipped())
        return;
    // rapper's N-Triples: the root's named superclasses and the properties of its domain.
    const std::string triples = QoRunPeer("rapper -q -i rdfxml -o ntriples '" + path + "' 2>/dev/null");
    ASSERT_FALSE(triples.empty());
    const std::string root = "<" + std::string(c.root) + ">";
    std::set<std::string> superclasses;
    std::set<std::string> domainOf;
    // A restriction among the superclasses is shown by the property it restricts.
    std::set<std::string> blankSuperclasses;
    std::map<std::string, std::string> restricts;
    std::istringstream lines(triples);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream parts(line);
        std::string s, p, o;
        parts >> s >> p >> o;
        auto uri = [](const std::string& t) { return t.size() > 2 && t[0] == '<' ? t.substr(1, t.size() - 2) : ""; };
        if (s == root && p == "<http://www.w3.org/2000/01/rdf-schema#subClassOf>")
            (uri(o).empty() ? blankSuperclasses.insert(o) : superclasses.insert(uri(o)));
        if (p == "<http://www.w3.org/2002/07/owl#onProperty>" && !uri(o).empty())
            restricts[s] = uri(o);
        if (o == root && p == "<http://www.w3.org/2000/01/rdf-schema#domain>" && !uri(s).empty())
            domainOf.insert(uri(s));
    }

    for (const std::string& blank : blankSuperclasses)
        if (restricts.count(blank) != 0)
            superclasses.insert(restricts[blank]);

    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    Open(text.str(), 2);
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        host.settings.vertical = vertical;
        diagram->RefreshSettings();
        const QoRDFGUINode node = ShowExpanded(c.root);
        ASSERT_FALSE(node.IsNull());
        // Group A holds the subClassOf relation, whose objects are the superclasses.
        std::set<std::string> groupA;
        for (const QoRDFGUINode& relation : node.GetChildGroupA())
            for (const QoRDFGUINodeList* objects :
                 {&relation.GetChildGroupA(), &relation.GetChildGroupB(), &relation.GetChildGroupC()})
                for (const QoRDFGUINode& object : *objects)
                {
                    const QoRDFResource resource = QoRDFResource::Of(object.GetResource());
                    if (!resource.IsNull() && resource.GetBlankNodeNumber() == 0)
                        groupA.insert(RDFUtf8(resource.GetURI()));
                }
        EXPECT_EQ(groupA, superclasses);
        // The first entries of group C are the domain's properties, every one of them.
        const QoRDFGUINodeList& groupC = node.GetChildGroupC();
        ASSERT_GE(groupC.size(), domainOf.size());
        std::set<std::string> first;
        for (size_t i = 0; i < domainOf.size(); ++i)
        {
            const QoRDFResource resource = QoRDFResource::Of(groupC[i].GetResource());
            first.insert(resource.IsNull() ? std::string("?") : RDFUtf8(resource.GetURI()));
        }
        EXPECT_EQ(first, domainOf);
        // Group C 2 P beyond the root's box with the rows below and beside it (P the parent-child
        // distance), the root's own groups open and its children's closed.
        diagram->SetRoot(QoRDFGUINode());
        const QoRDFGUINode shown = ShowExpanded(c.root, false);
        ASSERT_FALSE(shown.IsNull());
        QoRDFView_RelDispVB_Common_RenderData* data = Data(shown);
        ASSERT_NE(data, nullptr);
        const LONG P = diagram->GetCommonGDI().parentChildDist;
        const LONG far = vertical ? std::max(data->rect.bottom, data->outer.bottom)
                                  : std::max(data->rect.right, data->outer.right);
        for (const QoRDFGUINode& child : shown.GetChildGroupC())
        {
            QoRDFView_RelDispVB_Common_RenderData* childData = Data(child);
            if (childData == nullptr)
                continue;
            EXPECT_EQ((vertical ? childData->rect.top : childData->rect.left) - far, 2 * P)
                << Utf8(child->GetDisplayText().View());
        }
        diagram->SetRoot(QoRDFGUINode());
    }
}

INSTANTIATE_TEST_SUITE_P(Ontologies, DiagramGeometryTest, testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });
} // namespace
