// Finding texts in an item window: the item views' own searches, the walk over the tree with its
// wrap questions, the find dialog driven by keys, and real trees against peers.
#include "gui/reldisp/QoRelDispFindData.h"
#include "gui/reldisp/QoRelDisp_FindDlg.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowText.h"
#include "tests/gui/reldisp/CatalogueTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A tree whose items are rows of three text cells ("a|b|c" gives the cells a, b and c).
class CellsItemView : public TreeItemView
{
public:
    using TreeItemView::TreeItemView;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{3, 1}; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool IsItemSearchable(QoRelDispItem) override { return searchable; }
    bool searchable = true;
    std::u16string cellText;
};

class CellsWindow : public TreeWindow
{
public:
    CellsWindow() : cells(this) {}
    ~CellsWindow() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &cells; }
    CellsItemView cells;
};

QoRelDispCellValue CellsItemView::GetCellValue(QoRelDispItem item, const QoRelDispCell& cell)
{
    const std::u16string& all = static_cast<TreeWindow*>(GetDataSource())->texts[item];
    size_t start = 0;
    for (LONG i = 0; i < cell.x && start != std::u16string::npos; ++i)
        start =
            all.find(u'|', start) == std::u16string::npos ? std::u16string::npos : all.find(u'|', start) + 1;
    if (start == std::u16string::npos)
        cellText.clear();
    else
        cellText = all.substr(start, all.find(u'|', start) - start);
    return QoRelDispTextValue(cellText.c_str());
}

QoRelDispFindData Data(const char16_t* text, bool forward = true, bool matchCase = false,
                       bool wholeWord = false)
{
    QoRelDispFindData data;
    data.findText = text;
    data.findForward = forward;
    data.matchCase = matchCase;
    data.wholeWord = wholeWord;
    return data;
}

TEST(QoRelDispFindInText, CaseWholeWordsAndDirection)
{
    TreeWindow w;
    struct Case
    {
        const char16_t* text;
        const char16_t* pattern;
        long long start;
        bool backward;
        bool matchCase;
        bool wholeWord;
        long long expected;
    };
    const Case cases[] = {
        {u"abc ABC", u"ABC", 0, false, false, false, 0},
        {u"abc ABC", u"ABC", 0, false, true, false, 4},
        {u"abc ABC", u"abc", 1, false, false, false, 4},
        // Backwards a start of 0 is the end of the text; a match must end by the start.
        {u"abc ABC", u"abc", 0, true, false, false, 4},
        {u"abc ABC", u"abc", 6, true, false, false, 0},
        {u"abc ABC", u"abc", 7, true, false, false, 4},
        {u"xabc abc", u"abc", 0, false, false, true, 5},
        {u"abc, abcx", u"abc", 9, true, false, true, 0},
        {u"(abc)", u"abc", 0, false, false, true, 1},
        {u"ab-c", u"ab", 0, false, false, true, -1},
        {u"stra\u00DFe STRASSE", u"\u00E9", 0, false, false, false, -1},
        {u"caf\u00E9", u"CAF\u00C9", 0, false, false, false, 0},
        {u"abc", u"", 0, false, false, false, -1},
    };
    for (const Case& c : cases)
    {
        QoString text(c.text);
        const QoRelDispFindData data = Data(c.pattern, !c.backward, c.matchCase, c.wholeWord);
        EXPECT_EQ(w.view.FindInText(data, text, c.start, c.backward), c.expected)
            << Utf8(c.text) << " / " << Utf8(c.pattern) << " from " << c.start;
    }
}

TEST(QoRelDispFindInItem, ContinuesInsideTheSelectedItemFromItsFocusCell)
{
    CellsWindow w;
    const QoRelDispItem root = w.Add(0, u"root");
    const QoRelDispItem item = w.Add(root, u"ab |cab |x ab");
    w.SelectItem(item, true, false);
    QoRelDispFindData data = Data(u"AB");
    // Not in a cell: nothing further inside the item; a restart searches it from its start.
    w.cells.SetFocusCell(item, kQoRelDispNoCell);
    EXPECT_FALSE(w.cells.FindInItem(data, item, false));
    ASSERT_TRUE(w.cells.FindInItem(data, item, true));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{0, 0}));
    ASSERT_TRUE(w.cells.FindInItem(data, item, false));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{1, 0}));
    ASSERT_TRUE(w.cells.FindInItem(data, item, false));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{2, 0}));
    EXPECT_FALSE(w.cells.FindInItem(data, item, false));
    // Backwards from cell 2: the match before its start is in cell 1.
    data.findForward = false;
    ASSERT_TRUE(w.cells.FindInItem(data, item, false));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{1, 0}));
    // A restart searches from the end again.
    ASSERT_TRUE(w.cells.FindInItem(data, item, true));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{2, 0}));

    // Not selected: the whole item; a whole-word search runs forwards whatever the direction.
    w.DeselectAll();
    data = Data(u"ab", false, false, true);
    ASSERT_TRUE(w.cells.FindInItem(data, item, false));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{0, 0}));
    data = Data(u"cab", false);
    ASSERT_TRUE(w.cells.FindInItem(data, item, false));
    EXPECT_EQ(w.cells.GetFocusCell(), (QoRelDispCell{1, 0}));
}

// root: a(b, c(d)), e — texts name the items; "x" marks those that hold the search text.
struct SmallTree : testing::Test
{
    void SetUp() override
    {
        root = w.Add(0, u"root x");
        a = w.Add(root, u"a x");
        b = w.Add(a, u"b");
        c = w.Add(a, u"c x", false);
        d = w.Add(c, u"d x");
        e = w.Add(root, u"e");
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"find", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 0, 0, 280, 180, true, true, 1, false));
        w.RelayoutAll(nullptr);
    }
    void TearDown() override
    {
        w.DestroyWindow();
        frame.DestroyWindow();
    }
    std::vector<QoRelDispItem> Walk(QoRelDispFindData& data, int steps)
    {
        std::vector<QoRelDispItem> visited;
        for (int i = 0; i < steps; ++i)
        {
            bool wrapped = false;
            if (!w.FindText(data, true, wrapped))
                break;
            visited.push_back(w.GetFocusItem());
        }
        return visited;
    }
    CWnd frame;
    TreeWindow w;
    QoRelDispItem root = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(SmallTree, SilentSearchesVisitTheTreeInOrderAndWrap)
{
    QoRelDispFindData data = Data(u"X");
    // From the root (no focus yet): a, c, d (inside the collapsed c), then the root at the end of the
    // tree, then round again.
    EXPECT_EQ(Walk(data, 5), (std::vector<QoRelDispItem>{a, c, d, root, a}));
    EXPECT_TRUE(w.IsItemExpanded(c)) << "the found item's ancestors are expanded";
    data.findForward = false;
    w.SelectItem(a, true, false);
    EXPECT_EQ(Walk(data, 5), (std::vector<QoRelDispItem>{root, d, c, a, root}));

    // The root's own text is not searched when it is switched off.
    w.SetFindRoot(false);
    data.findForward = true;
    w.SelectItem(d, true, false);
    EXPECT_EQ(Walk(data, 3), (std::vector<QoRelDispItem>{a, c, d}));
    // Match case: nothing has an upper-case X.
    data.matchCase = 1;
    bool wrapped = false;
    EXPECT_FALSE(w.FindText(data, true, wrapped));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(w.GetFocusItem(), d);
}

TEST_F(SmallTree, TheEndsAskOnceAndCancelKeepsTheSelection)
{
    QoBoxLog log;
    QoRelDispFindData data = Data(u"x");
    w.SelectItem(d, true, false);
    w.SetFindRoot(false);
    {
        // At the end (the root not searched): asked, cancelled; then the not-found message.
        QoBoxAnswers answers({IDCANCEL, IDOK});
        EXPECT_FALSE(w.Find(data));
    }
    EXPECT_EQ(w.GetFocusItem(), d);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{
                  "Reached the end.\\nWould you like to perform a new search from the beginning?\t2",
                  "Cannot find the string 'x'.\t1"}));
    w.SetFindRoot(true);
    {
        // The root holds it: found at the end of the tree without a question.
        QoBoxAnswers answers({});
        EXPECT_TRUE(w.Find(data));
    }
    EXPECT_EQ(w.GetFocusItem(), root);
    EXPECT_TRUE(log.Take().empty());
    {
        QoBoxAnswers answers({IDOK});
        EXPECT_TRUE(w.Find(data));
    }
    EXPECT_EQ(w.GetFocusItem(), a);
    EXPECT_TRUE(log.Take().empty()) << "from the root the walk reaches a first";

    // Backwards from a: the root, then the beginning, asked once; yes goes on from the last item.
    data.findForward = false;
    EXPECT_TRUE(w.Find(data));
    EXPECT_EQ(w.GetFocusItem(), root);
    {
        QoBoxAnswers answers({IDOK});
        EXPECT_TRUE(w.Find(data));
    }
    EXPECT_EQ(w.GetFocusItem(), d);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{
                  "Reached the beginning.\\nWould you like to perform a new search from the end?\t1"}));

    // A text that is nowhere: one question, one message; an empty text: nothing at all.
    data = Data(u"nowhere");
    {
        QoBoxAnswers answers({IDOK, IDOK});
        EXPECT_FALSE(w.Find(data));
    }
    EXPECT_EQ(log.Take().size(), 2u);
    data = Data(u"");
    EXPECT_FALSE(w.Find(data));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(w.GetFocusItem(), d);
}

TEST(QoRelDispFind, FindsTheNextCellInsideTheFocusItemBeforeMovingOn)
{
    CellsWindow w;
    const QoRelDispItem root = w.Add(0, u"r||");
    const QoRelDispItem first = w.Add(root, u"key|no|key");
    const QoRelDispItem second = w.Add(root, u"no|key|no");
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"cells", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 280, 180, true, true, 1, false));
    w.RelayoutAll(nullptr);
    QoRelDispFindData data = Data(u"key");
    bool wrapped = false;
    std::vector<std::pair<QoRelDispItem, LONG>> seen;
    for (int i = 0; i < 4 && w.FindText(data, true, wrapped); ++i)
        seen.emplace_back(w.GetFocusItem(), w.cells.GetFocusCell().x);
    EXPECT_EQ(seen,
              (std::vector<std::pair<QoRelDispItem, LONG>>{{first, 0}, {first, 2}, {second, 1}, {first, 0}}));
    w.DestroyWindow();
    frame.DestroyWindow();
}

// The XML test catalogue: repeated silent Find Next visits, in document order, exactly the elements
// whose own text xmllint finds the string in; Find Prev visits them in reverse.
TEST(QoRelDispFindRealData, TheCatalogueAgainstXmllint)
{
    using namespace catalogue_rows;
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    const fs::path file = folder / "xmlconf.xml";
    if (!fs::exists(file))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML test catalogue is not in " << file;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint (libxml2-utils) is not installed";
    std::vector<ElementRow> rows(1);
    ASSERT_TRUE(CatalogueRows(folder, rows.front()));

    TreeWindow w;
    w.view.fixedSize = SIZE{0, 0};
    std::function<void(const ElementRow&, QoRelDispItem)> add =
        [&](const ElementRow& row, QoRelDispItem parent)
    {
        // Items are numbered in document order.
        const QoRelDispItem item = w.Add(parent, row.text, false);
        for (const ElementRow& child : row.children)
            add(child, item);
    };
    add(rows.front(), 0);
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"xmlconf", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 380, 280, true, true, 1, false));
    w.RelayoutAll(nullptr);

    const std::string upper = "translate(., \"abcdefghijklmnopqrstuvwxyz\", \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\")";
    struct Case
    {
        const char16_t* text;
        bool matchCase;
        std::string predicate;
    };
    const Case cases[] = {
        {u"entity", true, "contains(., \"entity\")"},
        {u"Entity", true, "contains(., \"Entity\")"},
        {u"entity", false, "contains(" + upper + ", \"ENTITY\")"},
        {u"standalone", false, "contains(" + upper + ", \"STANDALONE\")"},
    };
    for (const Case& c : cases)
    {
        const std::string count = QoRunPeer("xmllint --noent --xpath 'count(//*[text()[" + c.predicate +
                                            "]])' '" + file.string() + "' 2>/dev/null");
        const size_t expected = std::stoul("0" + count);
        ASSERT_GT(expected, 3u) << Utf8(c.text);

        QoRelDispFindData data = Data(c.text, true, c.matchCase);
        w.DeselectAll();
        w.SetFocusItem(0);
        std::vector<QoRelDispItem> forward;
        bool wrapped = false;
        while (w.FindText(data, true, wrapped) && !wrapped)
            forward.push_back(w.GetFocusItem());
        EXPECT_EQ(forward.size(), expected) << Utf8(c.text);
        EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end())) << "document order";
        EXPECT_EQ(std::set<QoRelDispItem>(forward.begin(), forward.end()).size(), forward.size());
        if (forward.empty())
            continue;
        // Backwards from the last one: the others in reverse.
        w.SelectItem(forward.back(), true, false);
        data.findForward = false;
        std::vector<QoRelDispItem> backward;
        while (w.FindText(data, true, wrapped) && !wrapped)
            backward.push_back(w.GetFocusItem());
        const std::vector<QoRelDispItem> reversed(forward.rbegin() + 1, forward.rend());
        EXPECT_EQ(backward, reversed) << Utf8(c.text);
    }
    w.DestroyWindow();
    frame.DestroyWindow();
}
} // namespace

namespace
{
bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Keys go to the window under the pointer while no window manager gives the focus: the pointer is put
// on the dialog's text box first.
bool TypeInto(CDialog& dialog, const std::string& arguments)
{
    CRect edit;
    dialog.GetDlgItem(8368)->GetWindowRect(&edit);
    return Xdotool("mousemove " + std::to_string(edit.CenterPoint().x) + " " +
                   std::to_string(edit.CenterPoint().y) + " " + arguments);
}

// schema.org's class hierarchy as rapper reads it: a root over the classes without a superclass, each
// class over its subclasses, items numbered in the tree's order.
bool SchemaOrgTree(TreeWindow& w)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
    std::map<std::string, std::set<std::string>> subsOf;
    std::set<std::string> subs;
    for (const auto& [sub, super] : catalogue_rows::RapperSubclassPairs(file))
    {
        subsOf[super].insert(sub);
        subs.insert(sub);
    }
    const QoRelDispItem root = w.Add(0, u"classes");
    std::function<void(const std::string&, QoRelDispItem, int)> add =
        [&](const std::string& name, QoRelDispItem parent, int depth)
    {
        const QoString text = QoString::FromUTF8(name);
        const QoRelDispItem item = w.Add(parent, std::u16string(text.c_str()), false);
        if (depth < 30)
            for (const std::string& sub : subsOf[name])
                add(sub, item, depth + 1);
    };
    for (const auto& [super, below] : subsOf)
        if (subs.count(super) == 0)
            add(super, root, 0);
    return w.texts.size() > 500;
}

TEST(QoRelDispFindDialog, ByKeysOverSchemaOrgClasses)
{
    if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the schema.org vocabulary is not in the test data";
    if (std::system("command -v rapper >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper (raptor2-utils) is not installed";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xdotool is not installed";
    // The pointer goes back where it was: keys follow it while no window manager runs.
    POINT pointer{};
    GetCursorPos(&pointer);
    struct PointerBack
    {
        POINT at;
        ~PointerBack() { Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)); }
    } pointerBack{pointer};
    TreeWindow w;
    ASSERT_TRUE(SchemaOrgTree(w));
    // The items that hold "reservation" in any case, in the tree's order.
    std::vector<QoRelDispItem> matches;
    for (const auto& [item, text] : w.texts)
    {
        QoString upper(text.c_str());
        upper.MakeUpper(false);
        if (upper.Find(u"RESERVATION") != nullptr)
            matches.push_back(item);
    }
    ASSERT_GT(matches.size(), 3u);

    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"schema", WS_POPUP | WS_VISIBLE, CRect(100, 80, 600, 480), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 480, 380, true, true, 1, false));
    w.RelayoutAll(nullptr);
    w.SelectItem(w.GetRootItem(), true, false);
    QoBoxLog log;
    QoBoxAnswers answers({IDOK, IDOK});

    QoRelDispFindData data;
    QoRelDisp_FindDlg dialog(&w, &data, nullptr);
    auto enabled = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    auto buttons = [&] { return std::make_pair(enabled(8373), enabled(8375)); };
    CRect placed;
    std::vector<std::pair<bool, bool>> states;
    QoStepScript script({
        [&] { return dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible(); },
        [&]
        {
            states.push_back(buttons());
            dialog.GetWindowRect(&placed);
            return TypeInto(dialog, "type --delay 20 reservation");
        },
        [&] { return enabled(8373); },
        [&]
        {
            states.push_back(buttons());
            // Cleared, the text cannot be searched.
            return TypeInto(dialog, "key --delay 20 ctrl+a BackSpace");
        },
        [&] { return !enabled(8373); },
        [&]
        {
            states.push_back(buttons());
            return TypeInto(dialog, "type --delay 20 reservation");
        },
        [&] { return enabled(8373); },
        [&]
        {
            // Find Prev from the root: the beginning at once, asked; the last match, the dialog open.
            dialog.PostMessage(WM_COMMAND, MAKEWPARAM(8375, BN_CLICKED),
                               reinterpret_cast<LPARAM>(dialog.GetDlgItem(8375)->GetSafeHwnd()));
            return true;
        },
        [&] { return w.GetFocusItem() == matches.back(); },
        [&]
        {
            EXPECT_TRUE(dialog.IsWindowVisible());
            // Enter: one search forwards (past the end, asked), and the dialog closes.
            return TypeInto(dialog, "key Return");
        },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Finished()) << "stopped before step " << script.next;
    EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {false, false}}));
    EXPECT_EQ(w.GetFocusItem(), matches.front()) << "one search, not two";
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{
                  "Reached the beginning.\\nWould you like to perform a new search from the end?\t1",
                  "Reached the end.\\nWould you like to perform a new search from the beginning?\t1"}));
    EXPECT_EQ(Utf8(data.findText.c_str()), "reservation");
    EXPECT_TRUE(data.findForward);
    // Centred over the searched window the first time.
    CRect target;
    w.GetWindowRect(&target);
    EXPECT_NEAR(placed.CenterPoint().x, target.CenterPoint().x, 2);
    EXPECT_NEAR(placed.CenterPoint().y, target.CenterPoint().y, 2);
    EXPECT_EQ(data.dialogLeft, placed.left);
    EXPECT_EQ(data.dialogTop, placed.top);

    // The next opening: at the same place, with the text, both buttons enabled; Escape closes it and
    // keeps a text typed since out of the find data.
    data.dialogLeft += 17;
    QoRelDisp_FindDlg again(&w, &data, nullptr);
    CRect reopened;
    QoString shown;
    std::pair<bool, bool> state;
    QoStepScript second({
        [&] { return again.GetSafeHwnd() != nullptr && again.IsWindowVisible(); },
        [&]
        {
            again.GetWindowRect(&reopened);
            GetWindowTextAsString(again.GetDlgItem(8368), shown);
            state = std::make_pair(again.GetDlgItem(8373)->IsWindowEnabled() != FALSE,
                                   again.GetDlgItem(8375)->IsWindowEnabled() != FALSE);
            return TypeInto(again, "type --delay 20 X");
        },
        [&] { return TypeInto(again, "key Escape"); },
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_TRUE(second.Finished());
    EXPECT_EQ(reopened.left, placed.left + 17);
    EXPECT_EQ(reopened.top, placed.top);
    EXPECT_EQ(Utf8(shown.c_str()), "reservation");
    EXPECT_EQ(state, std::make_pair(true, true));
    EXPECT_EQ(Utf8(data.findText.c_str()), "reservation");
    EXPECT_EQ(w.GetFocusItem(), matches.front());
    w.DestroyWindow();
    frame.DestroyWindow();
}
} // namespace
