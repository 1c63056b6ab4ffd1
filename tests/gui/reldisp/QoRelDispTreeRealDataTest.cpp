// Real data in a tree window: schema.org's class hierarchy, read with the program's RDF/XML reader,
// against the parent and child pairs that rapper reads from the same file.
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "tests/gui/reldisp/CatalogueTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/XmlconfCollections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <regex>
#include <set>

namespace
{
namespace fs = std::filesystem;
using Pair = std::pair<std::string, std::string>; // (superclass, subclass)
using namespace catalogue_rows;

// Both readers filter on this one predicate: RapperPairs builds it into its line pattern, and
// ReaderPairs compares it with each statement's predicate URI.
const char* const kSubClassOf = "http://www.w3.org/2000/01/rdf-schema#subClassOf";

// Splits rapper's N-Triples output into lines and keeps those whose subject and object are both
// URIs. A line "<B> <...subClassOf> <A> ." is stored as {A, B}, so the order is turned round to
// superclass first. Blank nodes are written as "_:..." and do not match the angle brackets. Error
// output is discarded, so a failed run shows up here as too few pairs.
std::set<Pair> RapperPairs(const fs::path& file)
{
    const std::string out = QoRunPeer("rapper -q -i rdfxml -o ntriples '" + file.string() + "' 2>/dev/null");
    std::set<Pair> pairs;
    const std::regex line("^<([^>]*)> <" + std::string(kSubClassOf) + "> <([^>]*)> \\.$");
    size_t start = 0;
    while (start < out.size())
    {
        size_t end = out.find('\n', start);
        // A last line without a newline ends at the end of the text; start then moves past the
        // size and the loop stops.
        if (end == std::string::npos)
            end = out.size();
        std::smatch m;
        const std::string text = out.substr(start, end - start);
        if (std::regex_match(text, m, line))
            pairs.insert({m[2].str(), m[1].str()});
        start = end + 1;
    }
    return pairs;
}

std::set<Pair> ReaderPairs(QoRDFRepository& repository)
{
    std::set<Pair> pairs;
    for (const QoRDFResource& resource : repository.GetResources())
        for (const QoRDFStatement& statement : resource.GetStatements())
        {
            if (Utf8(QoRDFResource::Of(statement.GetPredicate()).GetURI().c_str()) != kSubClassOf)
                continue;
            // An object that is a literal cannot name a superclass, so the statement is skipped
            // before its object is read as a resource.
            if (!QoRDFLiteral::Of(statement.GetObject()).IsNull())
                continue;
            // The rfind calls below search at position 0 only, so they test for a prefix; a URI
            // with the same letters further on is kept. Dropping these nodes matches RapperPairs,
            // whose pattern accepts URIs only.
            const std::string sub = Utf8(QoRDFResource::Of(statement.GetSubject()).GetURI().c_str());
            const std::string super = Utf8(QoRDFResource::Of(statement.GetObject()).GetURI().c_str());
            // Blank nodes have no place in a class hierarchy shown by name.
            if (sub.rfind("qordf", 0) == 0 || super.rfind("qordf", 0) == 0)
                continue;
            pairs.insert({super, sub});
        }
    return pairs;
}

// The pairs the tree shows: each main render data under a parent that is not the synthetic root.
std::set<Pair> ShownPairs(TreeWindow& w, const std::map<QoRelDispItem, std::string>& uris)
{
    // The set folds repeated places together: a subclass shown under two copies of its parent
    // gives one pair. The at() calls throw for an item that was never entered in uris, so each
    // item has to be registered when it is added.
    std::set<Pair> pairs;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        if (!data->secondary && data->parentItem != 0 && data->parentItem != w.GetRootItem())
            pairs.insert({uris.at(data->parentItem), uris.at(data->item)});
    return pairs;
}

// Counts the render data that is not secondary, including the root item that ShownPairs leaves
// out.
size_t MainCount(TreeWindow& w)
{
    size_t count = 0;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        count += data->secondary ? 0 : 1;
    return count;
}

TEST(QoRelDispTreeRealData, SchemaOrgClassHierarchyMatchesRapper)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
    if (!fs::exists(file))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the schema.org vocabulary is not in " << file;
    if (std::system("command -v rapper >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper (raptor2-utils) is not installed";
    const std::set<Pair> expected = RapperPairs(file);
    // Without this lower bound, an empty result from rapper could equal an empty result from the
    // reader and the comparison would prove nothing.
    ASSERT_GT(expected.size(), 500u);

    RestartValidatorWithXMLValidator();
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoRDFRepository repository;
    QoRDFProblemList problems;
    {
        QoRDFXMLLoader loader(&repository, &problems);
        const QoString location = QoString::FromUTF8(file.string());
        ASSERT_TRUE(loader.LoadFromLocation(&storage, location.c_str(), false)) << Utf8(loader.message);
    }
    // The pairs are copied out as plain strings, so they remain usable after the repository is
    // cleared on the next line.
    const std::set<Pair> read = ReaderPairs(repository);
    repository.Clear();
    RestartValidator();
    EXPECT_EQ(read, expected);

    // The tree: a root over the classes without a superclass, each class over its subclasses.
    TreeWindow w;
    w.view.fixedSize = SIZE{0, 0};
    std::map<std::string, QoRelDispItem> items;
    std::map<QoRelDispItem, std::string> uris;
    const QoRelDispItem root = w.Add(0, u"classes");
    uris[root] = "";
    // Every class that occurs as a subclass. With the pairs (A, B) and (B, C) it holds B and C,
    // which leaves A as the only top class.
    std::set<std::string> subclasses;
    for (const Pair& p : read)
        subclasses.insert(p.second);
    auto itemOf = [&](const std::string& uri, QoRelDispItem parent)
    {
        const QoString name = QoString::FromUTF8(uri.substr(uri.rfind('/') + 1));
        const QoRelDispItem item = w.Add(parent, std::u16string(name.c_str()), false);
        uris[item] = uri;
        return item;
    };
    // An item per place in the hierarchy: a class with two superclasses appears under both.
    std::map<std::string, std::vector<std::string>> subsOf;
    for (const Pair& p : read)
        subsOf[p.first].push_back(p.second);
    // A std::function, because the lambda has to call itself. Given (A, C) and (B, C), C gets two
    // items, one below A and one below B, and the subclasses of C are repeated under both.
    std::function<void(const std::string&, QoRelDispItem, int)> addBelow =
        [&](const std::string& uri, QoRelDispItem parent, int depth)
    {
        const QoRelDispItem item = itemOf(uri, parent);
        // The depth limit ends the recursion if the data has a cycle. The lookup with [] adds an
        // empty entry for a class without subclasses, even while the loop below walks subsOf.
        // Inserting into a std::map keeps iterators and references valid, and a key added this way
        // is already in subclasses, so that loop passes over it.
        if (depth < 30)
            for (const std::string& sub : subsOf[uri])
                addBelow(sub, item, depth + 1);
    };
    for (const auto& [super, subs] : subsOf)
        if (subclasses.count(super) == 0)
            addBelow(super, root, 0);

    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"schema", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 480, 380, true, true, 1, false));
    w.SetAutoScroll(SB_HORZ, true);
    w.SetAutoScroll(SB_VERT, true);

    w.ExpandAllBelow(root);
    w.RelayoutAll(nullptr);
    EXPECT_EQ(ShownPairs(w, uris), expected);
    // Fully expanded, the tree must have exactly one main render data for each item added.
    EXPECT_EQ(MainCount(w), w.texts.size());

    // Collapsed: the root and the top classes only.
    w.CollapseAllBelow(root);
    // The root is opened again after the collapse so that its direct children show. They all have
    // the root as parent, which is why ShownPairs is expected to be empty.
    w.SetItemExpanded(root, true);
    w.RelayoutAll(nullptr);
    EXPECT_EQ(MainCount(w), 1 + w.children[root].size());
    EXPECT_TRUE(ShownPairs(w, uris).empty());

    // Expanded again and scrolled to the end: the last item is in full view.
    w.ExpandAllBelow(root);
    w.RelayoutAll(nullptr);
    EXPECT_EQ(ShownPairs(w, uris), expected);
    ASSERT_TRUE(w.IsScrollBarShown(SB_VERT));
    // Focus starts at the root, so the End key has to move it through the whole tree to reach the
    // last item.
    w.SelectItem(root, true, false);
    w.tree.OnKeyDown(VK_END, 1, 0);
    QoRelDispRenderItemDataBase* last = w.tree.GetRenderData().back();
    EXPECT_EQ(w.GetFocusItem(), last->item);
    EXPECT_EQ(w.GetRectVisibility(last->rect), 2);
    SCROLLINFO info;
    w.GetScrollInfo(SB_VERT, info);
    // The largest scroll position is the one where the last page ends at nMax. With nMax 999 and a
    // page of 380 that is 620.
    EXPECT_EQ(w.GetScrollPos(SB_VERT), info.nMax - int(info.nPage) + 1);
    // A paint at the end draws the last item's text: dark pixels inside its frame.
    QoMemorySurface surface(480, 380);
    w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    const wxImage image = surface.Image();
    POINT offset;
    w.GetScrollOffset(offset, false);
    // Item rectangles are in content coordinates, so the scroll offset is taken off to find the
    // pixels in the painted surface: a top of 5000 at offset 4700 lies at row 300.
    const RECT onScreen{last->rect.left - offset.x, last->rect.top - offset.y, last->rect.right - offset.x,
                        last->rect.bottom - offset.y};
    int ink = 0;
    // The loops start and stop a pixel inside the rectangle so that its edge does not count as
    // text. The cap on x keeps a wide item within the 480 pixel surface. A pixel counts as ink
    // when its three channels sum to less than 250, where white gives 765.
    for (LONG y = onScreen.top + 1; y < onScreen.bottom - 1; ++y)
        for (LONG x = onScreen.left + 1; x < std::min<LONG>(onScreen.right - 1, 464); ++x)
            ink += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 250 ? 1 : 0;
    EXPECT_GT(ink, 10);
    w.DestroyWindow();
    frame.DestroyWindow();
}

// A tree whose items wrap their texts at 300 pixels.
class WrappingItemView : public TreeItemView
{
public:
    using TreeItemView::TreeItemView;
    UINT GetCellTextFormat(QoRelDispItem, const QoRelDispCell&) override
    {
        return DT_WORDBREAK | DT_NOPREFIX;
    }
    // Measuring uses the same flags as drawing; if they differed, the measured height would not
    // fit the lines drawn. DT_NOPREFIX keeps an ampersand in the text as a plain character.
    UINT GetCellMeasureFormat(QoRelDispItem, const QoRelDispCell&) override
    {
        return DT_WORDBREAK | DT_NOPREFIX;
    }
    int GetCellMaxWidth(QoRelDispItem, const QoRelDispCell&) override { return 300; }
};

class WrappingTreeWindow : public TreeWindow
{
public:
    WrappingTreeWindow() : wrapping(this) { wrapping.fixedSize = SIZE{0, 0}; }
    // The render data is cleared here because the wrapping member is destroyed before the base
    // class destructor runs, and data made by that view must not outlive it.
    ~WrappingTreeWindow() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &wrapping; }
    // The base class does not know the wrapping view, so its draw cache has to be reset along with
    // the base's own.
    void ResetItemViewCaches() override
    {
        TreeWindow::ResetItemViewCaches();
        wrapping.ResetDrawCache();
    }
    WrappingItemView wrapping;
};

TEST(QoRelDispTreeRealData, TheTestCatalogueAsAnElementTreeWithWrappedTexts)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    const fs::path file = root / "xmlconf.xml";
    if (!fs::exists(file))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML test catalogue is not in " << file;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint (libxml2-utils) is not installed";
    // The leading "0" turns empty output into the number 0, where std::stoul would otherwise
    // throw; "02500" still reads as 2500. With --noent, entity references are replaced, so
    // elements that come in through entities are counted too.
    const size_t expectedCount = std::stoul(
        "0" + QoRunPeer("xmllint --noent --xpath 'count(//*)' '" + file.string() + "' 2>/dev/null"));
    ASSERT_GT(expectedCount, 2000u);
    std::vector<ElementRow> rows(1);
    ASSERT_TRUE(CatalogueRows(root, rows.front()));
    EXPECT_EQ(CountRows(rows.front()), expectedCount);

    WrappingTreeWindow w;
    size_t longest = 0;
    // Adds an item before its children, since they need it as their parent. The catalogue's top
    // element goes under parent 0 and is itself the root of the tree.
    std::function<void(const ElementRow&, QoRelDispItem)> add =
        [&](const ElementRow& row, QoRelDispItem parent)
    {
        const QoRelDispItem item = w.Add(parent, row.text, true);
        longest = std::max(longest, row.text.size());
        for (const ElementRow& child : row.children)
            add(child, item);
    };
    add(rows.front(), 0);
    EXPECT_EQ(w.texts.size(), expectedCount);
    // Makes sure that the data has a text long enough to put the wrapping to the test.
    EXPECT_GT(longest, 200u);

    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"xmlconf", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 480, 380, true, true, 1, false));
    w.SetAutoScroll(SB_HORZ, true);
    w.SetAutoScroll(SB_VERT, true);
    w.RelayoutAll(nullptr);
    EXPECT_EQ(MainCount(w), expectedCount);
    // Long texts wrap: no item is wider than its text limit and its margins, and some take several lines.
    LONG tallest = 0;
    // Zero means not yet set; the first main item's height then serves as the height of a single
    // line.
    LONG oneLine = 0;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
    {
        if (data->secondary)
            continue;
        EXPECT_LE(data->rect.right - data->rect.left, 300 + 2 * 5 + 2 + 2);
        tallest = std::max(tallest, data->rect.bottom - data->rect.top);
        if (oneLine == 0)
            oneLine = data->rect.bottom - data->rect.top;
    }
    // The same 12 pixels come off both heights before they are compared. With a first item 28
    // high, the tallest must exceed 12 + 3 * 16 = 60.
    EXPECT_GT(tallest - 12, 3 * (oneLine - 12));
    // Paged down to the end, the last element is in full view.
    w.Scroll(SB_VERT, SB_BOTTOM, 1);
    EXPECT_EQ(w.GetRectVisibility(w.tree.GetRenderData().back()->rect), 2);
    w.DestroyWindow();
    frame.DestroyWindow();
}
} // namespace
