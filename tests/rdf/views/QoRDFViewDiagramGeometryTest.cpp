// The detail diagram's geometry on real ontologies, with the view fonts set to a fixed face: the
// scroll extent and the item, outer, frame and cell rectangles and the anchors of every laid-out item,
// horizontal and vertical, at zoom 1 and 2 and as printed, against reviewed files in tests/data (a
// mismatch shows the lines that differ and saves the diagram's picture). Independently of the files:
// the root's group A holds its rdfs:subClassOf objects and its group C starts with the properties of
// its rdfs:domain, as rapper reads the document; every group C lies 2 P beyond its parent; no two
// boxes overlap; expanding everything ends on classes that are their own superclasses.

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
    {"wine", "owl-tests/owl1/miscellaneous/consistent001.rdf",
     "http://www.w3.org/2002/03owlt/miscellaneous/consistent001#Wine"},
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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines where two texts part: what lies between their common start and their common end, on
// each side, numbered as in the expected text and cut after a screenful.
std::string Difference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> want = Lines(expected);
    const std::vector<std::string> got = Lines(actual);
    size_t head = 0;
    while (head < want.size() && head < got.size() && want[head] == got[head])
        ++head;
    size_t tail = 0;
    while (tail < want.size() - head && tail < got.size() - head &&
           want[want.size() - 1 - tail] == got[got.size() - 1 - tail])
        ++tail;
    std::ostringstream out;
    out << "from line " << head + 1 << ": " << want.size() - head - tail << " reviewed line(s) became "
        << got.size() - head - tail << "\n";
    auto side = [&](const std::vector<std::string>& lines, char mark)
    {
        const size_t end = lines.size() - tail;
        for (size_t i = head; i < end && i < head + 30; ++i)
            out << mark << " " << lines[i] << "\n";
        if (end > head + 30)
            out << mark << " ... " << end - head - 30 << " more\n";
    };
    side(want, '-');
    side(got, '+');
    return out.str();
}

RECT Whole(const QoRDFView_RelDispVB_Common_RenderData* data)
{
    RECT r = data->rect;
    if (data->outer.right > data->outer.left)
    {
        r.left = std::min(r.left, data->outer.left);
        r.top = std::min(r.top, data->outer.top);
        r.right = std::max(r.right, data->outer.right);
        r.bottom = std::max(r.bottom, data->outer.bottom);
    }
    return r;
}

class DiagramGeometryBase : public RelDispVBTest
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

    QoRDFView_RelDispVB_Common_RenderData* At(size_t index)
    {
        return static_cast<QoRDFView_RelDispVB_Common_RenderData*>(rendering.GetRenderData()[index]);
    }

    // The scroll extent, then every laid-out item in layout order: its node's text, its rectangles,
    // anchors and cells.
    std::string Geometry(bool withItems = true)
    {
        std::ostringstream out;
        out << "extent" << Rect(rendering.GetRenderData().bounds) << "\n";
        if (!withItems)
            return out.str();
        for (size_t i = 0; i < rendering.GetRenderData().size(); ++i)
        {
            QoRDFView_RelDispVB_Common_RenderData* data = At(i);
            const QoRDFGUINode node = data->GetNode();
            out << (node.IsNull() ? std::string("-") : Utf8(node->GetDisplayText().View())) << " rect"
                << Rect(data->rect) << " outer" << Rect(data->outer) << " frame" << Rect(data->frame) << " A"
                << Point(data->anchorA) << " C" << Point(data->anchorC) << " in" << Point(data->anchorIn)
                << "\n";
            for (const auto& cell : data->cells)
                if (cell.type > 0)
                    out << "  cell " << cell.id.x << "," << cell.id.y << " " << Rect(cell.elementRect)
                        << "\n";
        }
        return out.str();
    }

    // The boxes that overlap, by index; empty when none do.
    std::string Overlaps()
    {
        const size_t count = rendering.GetRenderData().size();
        std::string found;
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
            {
                const RECT& a = At(i)->rect;
                const RECT& b = At(j)->rect;
                if (a.right > a.left && b.right > b.left && Meet(a, b))
                    found += std::to_string(i) + "/" + std::to_string(j) + " ";
            }
        return found;
    }

    // The group C children that do not start 2 P beyond their parent's box with its rows and buttons
    // along the layout's direction, with the distance they have. A child in a reference frame starts
    // with its frame: the box stands C (and the title's height) inside it.
    std::string GroupCOffTwoP()
    {
        const bool vertical = host.settings.vertical;
        const LONG P = diagram->GetCommonGDI().parentChildDist;
        std::string found;
        for (size_t i = 0; i < rendering.GetRenderData().size(); ++i)
        {
            QoRDFView_RelDispVB_Common_RenderData* parent = At(i);
            const LONG far = vertical ? Whole(parent).bottom : Whole(parent).right;
            for (QoRelDispRenderItemDataBase* base : parent->childrenC)
            {
                const auto* child = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(base);
                const bool framed = child->frame.right > child->frame.left;
                const RECT& start = framed ? child->frame : child->rect;
                const LONG distance = (vertical ? start.top : start.left) - far;
                if (distance != 2 * P)
                    found += Utf8(child->GetNode()->GetDisplayText().View()) + " at " +
                             std::to_string(distance) + "; ";
            }
        }
        return found;
    }

    // The diagram's picture as the window shows it, saved for a look at a mismatch; its path.
    std::string SavePicture(const std::string& name)
    {
        CRect client;
        diagram->GetClientRect(&client);
        QoMemorySurface surface(client.Width(), client.Height());
        diagram->DrawItems(&surface.dc, &client, 0, 0);
        const std::string path = QoPictureFolder() + "/diagram-" + name + ".png";
        surface.Image().SaveFile(path, wxBITMAP_TYPE_PNG);
        return path;
    }

    // The text against the reviewed file of that name; a mismatch names the lines that differ and
    // the saved picture of the diagram.
    void ExpectReviewed(const std::string& name, const std::string& text)
    {
        const std::string golden = QoReviewedGolden(
            std::string(QO_SOURCE_DIR) + "/tests/data/rdfview/geometry/" + name + ".txt", text);
        if (text != golden)
            ADD_FAILURE() << name << ".txt: " << Difference(golden, text)
                          << "the diagram: " << SavePicture(name);
    }
};

class DiagramGeometryTest : public DiagramGeometryBase, public testing::WithParamInterface<GeometryCase>
{
protected:
    // The case's document, opened at OWL Full; the test skips when it is not there.
    void OpenCase()
    {
        const std::string path = std::string(QO_TESTDATA_DIR) + "/" + GetParam().file;
        std::ifstream in(path, std::ios::binary);
        if (!in.good())
            QO_SKIP_OR_FAIL_UNDER_CI() << "no " << path;
        std::stringstream text;
        text << in.rdbuf();
        Open(text.str(), 2);
    }
};

// The rectangles and anchors of every item against the reviewed files; every group C 2 P beyond its
// parent and no two boxes meet.
TEST_P(DiagramGeometryTest, ItemsLieWhereTheReviewedFilesSay)
{
    const GeometryCase& c = GetParam();
    OpenCase();
    if (IsSkipped() || HasFatalFailure())
        return;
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
            ASSERT_GT(rendering.GetRenderData().size(), 1u);
            ExpectReviewed(name, Geometry());
            EXPECT_EQ(Overlaps(), "");
            EXPECT_EQ(GroupCOffTwoP(), "");
            diagram->SetRoot(QoRDFGUINode());
            diagram->SetZoom(1.0f, true);
        }
}

// Printed, the diagram is laid out at zoom 1 as on screen but not centred across the window: the
// items stay where the screen has them and the extent keeps only its margins, also when the diagram
// (the root with its groups closed) is smaller than the window.
TEST_P(DiagramGeometryTest, PrintedItemsLieAsOnScreenInAnExtentNotCentred)
{
    const GeometryCase& c = GetParam();
    OpenCase();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (bool vertical : {false, true})
    {
        const std::string name = std::string(c.name) + (vertical ? "-vertical" : "-horizontal") + "-print";
        SCOPED_TRACE(name);
        host.settings.vertical = vertical;
        diagram->RefreshSettings();
        diagram->SetZoom(2.0f, true);
        const QoRDFGUINode root = ShowExpanded(c.root);
        ASSERT_FALSE(root.IsNull()) << c.root;
        std::string reviewed;
        for (bool closed : {false, true})
        {
            SCOPED_TRACE(closed ? "closed" : "expanded");
            if (closed)
            {
                root.SetGroupCExpanded(0);
                root.SetGroupsABExpanded(0);
            }
            // As the print view begins: zoom 1, the printing flag, a new layout.
            diagram->printing = true;
            diagram->SetZoom(1.0f, true);
            Relayout();
            const std::string printed = Geometry();
            const RECT extent = rendering.GetRenderData().bounds;
            diagram->printing = false;
            Relayout();
            const std::string screen = Geometry();
            const RECT centred = rendering.GetRenderData().bounds;
            // The items as on screen, whose own files hold the expanded diagram's.
            EXPECT_EQ(printed.substr(printed.find('\n')), screen.substr(screen.find('\n')));
            reviewed += closed ? "closed " + printed : "expanded " + Geometry(false);
            // On screen the extent is widened across the layout's direction to fill the window when
            // it is narrower; along the direction it is the printed one.
            RECT area{};
            diagram->GetItemAreaRect(area);
            auto cross = [&](const RECT& r)
            { return vertical ? std::pair(r.left, r.right) : std::pair(r.top, r.bottom); };
            auto main = [&](const RECT& r)
            { return vertical ? std::pair(r.top, r.bottom) : std::pair(r.left, r.right); };
            EXPECT_EQ(main(centred), main(extent));
            const LONG room = cross(area).second - cross(area).first - 1;
            if (cross(extent).second - cross(extent).first >= room)
                EXPECT_EQ(cross(centred), cross(extent));
            else
            {
                EXPECT_LT(cross(centred).first, cross(extent).first);
                EXPECT_GT(cross(centred).second, cross(extent).second);
                EXPECT_GE(cross(centred).second - cross(centred).first, room - 1);
            }
            EXPECT_EQ(closed, cross(extent).second - cross(extent).first < room)
                << "a small diagram is wanted";
        }
        ExpectReviewed(name, reviewed);
        diagram->SetRoot(QoRDFGUINode());
    }
}

// The root's groups as rapper reads the document: group A is its named superclasses, group C starts
// with the properties whose domain it is.
TEST_P(DiagramGeometryTest, GroupsHoldWhatRapperReads)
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
        auto uri = [](const std::string& t)
        { return t.size() > 2 && t[0] == '<' ? t.substr(1, t.size() - 2) : ""; };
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
}

// Expanding everything ends on a class that is its own superclass and on two that are each other's;
// the diagram laid out then has each of them once expanded, 2 P between the groups and no box on
// another.
TEST_F(DiagramGeometryBase, ExpandAllEndsOnClassesThatAreTheirOwnSuperclasses)
{
    Open(R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#" xmlns:owl="http://www.w3.org/2002/07/owl#"
         xml:base="http://example.org/loop">
  <owl:Class rdf:about="#A"><rdfs:subClassOf rdf:resource="#A"/></owl:Class>
  <owl:Class rdf:about="#B"><rdfs:subClassOf rdf:resource="#C"/></owl:Class>
  <owl:Class rdf:about="#C"><rdfs:subClassOf rdf:resource="#B"/><rdfs:subClassOf rdf:resource="#A"/></owl:Class>
  <owl:ObjectProperty rdf:about="#p"><rdfs:domain rdf:resource="#A"/><rdfs:range rdf:resource="#C"/></owl:ObjectProperty>
</rdf:RDF>)",
         2);
    for (bool vertical : {false, true})
        for (const char* name : {"A", "B", "C"})
        {
            SCOPED_TRACE(std::string(name) + (vertical ? " vertical" : " horizontal"));
            host.settings.vertical = vertical;
            diagram->RefreshSettings();
            const std::string uri = std::string("http://example.org/loop#") + name;
            const QoRDFGUINode root = ShowExpanded(uri);
            ASSERT_FALSE(root.IsNull());
            const size_t items = rendering.GetRenderData().size();
            EXPECT_GT(items, 2u);
            EXPECT_LT(items, 40u);
            // Each class's node is expanded once: its next appearance below stays closed.
            std::map<std::string, int> expanded;
            for (size_t i = 0; i < items; ++i)
            {
                const QoRDFGUINode node = At(i)->GetNode();
                const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
                if (!resource.IsNull() && node.HasChildGroupA() && node.AreGroupsABExpanded())
                    ++expanded[RDFUtf8(resource.GetURI())];
            }
            EXPECT_EQ(expanded[uri], 1);
            for (const auto& [resource, times] : expanded)
                EXPECT_EQ(times, 1) << resource;
            EXPECT_EQ(Overlaps(), "");
            EXPECT_EQ(GroupCOffTwoP(), "");
            diagram->SetRoot(QoRDFGUINode());
        }
}

INSTANTIATE_TEST_SUITE_P(Ontologies, DiagramGeometryTest, testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& info)
                         { return std::string(info.param.name); });
} // namespace
