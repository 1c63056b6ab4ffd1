// The combo cell under real keys and clicks, its list the sorted class and property names of the
// schema.org vocabulary: completion while typing, Backspace, the validation modes, where the list
// opens, Alt+Down and the arrow keys, the drop-down button and a click into the list.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "gui/controls/QoGridComboView.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/win32/PathText.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowGrab.h"

namespace
{
namespace fs = std::filesystem;

// The names of the vocabulary's classes and properties, sorted without regard to case.
std::vector<std::u16string> SchemaOrgNames()
{
    static std::vector<std::u16string> names = []
    {
        std::vector<std::u16string> found;
        const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
        std::ifstream in(file);
        if (!in)
            return found;
        std::stringstream body;
        body << in.rdbuf();
        std::u16string text = QoUTF8ToUTF16(body.str());
        QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
        QoXMLScannerDriver driver(false);
        if (driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument,
                                          false, &QoXMLDataInitializer::Instance(), false, true))
        {
            const std::u16string prefix = u"https://schema.org/";
            // Every class and property of the vocabulary, also those declared inside another.
            std::function<void(const QoXMLData*)> walk = [&](const QoXMLData* node)
            {
                for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
                {
                    const QoXMLData* child = pos->node;
                    if (!child->IsElement())
                        continue;
                    std::u16string_view name(child->GetName());
                    std::u16string about = child->GetAttributeValue(u"rdf:about", u"");
                    if ((name == u"rdfs:Class" || name == u"rdf:Property") && about.rfind(prefix, 0) == 0)
                        found.push_back(about.substr(prefix.size()));
                    walk(child);
                }
            };
            walk(document);
        }
        document->DeleteSelf();
        auto folded = [](std::u16string s)
        {
            for (char16_t& c : s)
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
            return s;
        };
        std::sort(found.begin(), found.end(),
                  [&](const std::u16string& a, const std::u16string& b)
                  {
                      auto fa = folded(a);
                      auto fb = folded(b);
                      return fa != fb ? fa < fb : a < b;
                  });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }();
    return names;
}

// Column 0 a name, column 1 the combo cell.
class ComboTestView : public QoGridComboView
{
public:
    bool IsEditable(QoGridCellPos cell) override { return cell.column == 1 && cell.row >= 0; }
    int GetItemCount(QoGridCellPos) override { return int(items.size()); }
    const char16_t* GetItemText(QoGridCellPos, int row) override { return items[size_t(row)].c_str(); }
    int GetValidationMode(QoGridCellPos) override { return mode; }
    bool ShowsButton(QoGridCellPos cell) override { return button && cell.column == 1 && cell.row >= 0; }
    int GetMaxVisibleItems(QoGridCellPos) override { return maxVisible; }
    CWnd* GetHostWindow(QoGridCellPos cell) override
    {
        return host != nullptr ? host : QoGridComboView::GetHostWindow(cell);
    }
    CFont* GetFont(QoGridCellPos cell) override
    {
        return font != nullptr ? font : QoGridComboView::GetFont(cell);
    }
    int GetSize(int index, bool vertical) override
    {
        return vertical ? QoGridComboView::GetSize(index, true) : (index == 0 ? 150 : 260);
    }

    std::vector<std::u16string> items;
    int mode = 0;
    bool button = false;
    int maxVisible = 10;
    CWnd* host = nullptr;
    CFont* font = nullptr;
};

std::string ComboAscii(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

class ComboTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view.items = SchemaOrgNames();
        if (view.items.empty())
            QO_SKIP_OR_FAIL_UNDER_CI() << "the schema.org vocabulary is not in the test data";
        cells.m_custom = &view;
        view.Attach(&cells);
        cells.Attach(&grid);
        for (int row = 0; row < kRows; ++row)
            cells.At(0, row) = view.items[size_t(row * 50)];
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"combo", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 460), nullptr, 0));
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 440, 400), false, true, 1, true));
        grid.SetSize(CSize(2, kRows));
        grid.SetStyleFlags(4);
        grid.SetFocus();
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &grid; }));
        QoPumpFor(40);
    }
    void TearDown() override
    {
        if (grid.GetSafeHwnd() != nullptr)
        {
            grid.EndEdit(false, true);
            grid.DestroyWindow();
        }
        frame.DestroyWindow();
        QoPumpFor(5);
    }

    QoGridComboViewEdit* Editor() { return view.GetComboEditor(); }
    std::u16string Text() { return Editor()->QoGetWindowText(); }
    std::pair<int, int> Selection()
    {
        int start = -1;
        int end = -1;
        Editor()->GetSel(start, end);
        return {start, end};
    }
    int ListRow() { return Editor()->GetListGrid()->GetCurrentCell().row; }
    void EditByF2(int row)
    {
        grid.SelectOnly(QoGridCellPos{0, row}, false);
        grid.SetCurrentCellRaw(QoGridCellPos{1, row});
        QoPumpFor(20);
        input.Char(WXK_F2);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() != nullptr && CWnd::GetFocus() == Editor(); }));
        QoPumpFor(30);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            const size_t before = Text().size();
            if (c >= 'A' && c <= 'Z')
                input.Char(c + 32, wxMOD_SHIFT);
            else
                input.Char(c);
            QoPumpUntil([&] { return Text().size() != before || Selection().first != Selection().second; },
                        500);
            QoPumpFor(20);
        }
    }
    void ClickAt(CPoint client)
    {
        QoMovePointerTo(input, grid, client);
        QoPumpFor(30);
        input.MouseClick();
    }
    CRect ListScreenRect()
    {
        CRect r;
        Editor()->GetListGrid()->GetWindowRect(&r);
        return r;
    }

    static constexpr int kRows = 40;
    CWnd frame;
    QoGrid grid;
    ComboTestView view;
    QoTestTextCells cells{2, kRows};
    wxUIActionSimulator input;
};

TEST_F(ComboTest, TheNamesAreReadSorted)
{
    // Classes and properties of the vocabulary, each once.
    EXPECT_EQ(view.items.size(), 2452u);
    EXPECT_NE(std::find(view.items.begin(), view.items.end(), u"AboutPage"), view.items.end());
    EXPECT_NE(std::find(view.items.begin(), view.items.end(), u"about"), view.items.end());
}

TEST_F(ComboTest, TypingCompletesFromTheListInTheTypedCaseOnly)
{
    struct Case
    {
        std::vector<std::u16string> items;
        std::string typed;
        std::u16string text;
        std::pair<int, int> selection;
        int listRow;
        bool matched = true;
    };
    const Case cases[] = {
        {{u"Abc", u"abd"}, "ab", u"abd", {2, 3}, 1},
        // Found only without case: the list moves, the text stays as typed.
        {{u"Abc", u"abd"}, "AB", u"AB", {2, 2}, 0},
        {{}, "Abo", u"AboutPage", {3, 9}, -1},
        {{}, "abou", u"about", {4, 5}, -1},
        // Nothing begins so: the list stands at the next name in order, nothing completed.
        {{}, "abq", u"abq", {3, 3}, -1, false},
        // Items shorter than the text, even where they begin it, are passed over.
        {{u"a", u"ab", u"abcd"}, "abc", u"abcd", {3, 4}, 2},
        {{u"a", u"B", u"b"}, "ab", u"ab", {2, 2}, 1, false},
    };
    const std::vector<std::u16string> names = view.items;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        view.items = c.items.empty() ? names : c.items;
        EditByF2(2);
        ASSERT_TRUE(Editor()->IsListVisible()) << "a list without a button opens with the edit";
        Type(c.typed);
        ASSERT_TRUE(QoPumpUntil([&] { return Text() == c.text; })) << ComboAscii(Text());
        EXPECT_EQ(Selection(), c.selection);
        const int expectedRow =
            c.listRow >= 0 ? c.listRow
                           : int(std::lower_bound(view.items.begin(), view.items.end(), c.text,
                                                  [](const std::u16string& a, const std::u16string& b)
                                                  {
                                                      std::u16string x = a, y = b;
                                                      for (auto* s : {&x, &y})
                                                          for (char16_t& ch : *s)
                                                              if (ch >= u'A' && ch <= u'Z')
                                                                  ch = char16_t(ch + 32);
                                                      return x < y;
                                                  }) -
                                 view.items.begin());
        EXPECT_EQ(ListRow(), expectedRow);
        EXPECT_EQ(Editor()->GetListGrid()->HasSelection(), c.matched) << "no match shows no selection";
        input.Char(WXK_ESCAPE);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    }
}

TEST_F(ComboTest, BackspaceAfterACompletionDoesNotCompleteAgain)
{
    EditByF2(3);
    Type("Abo");
    ASSERT_TRUE(QoPumpUntil([&] { return Text() == u"AboutPage"; }));
    input.Char(WXK_BACK);
    ASSERT_TRUE(QoPumpUntil([&] { return Text() == u"Abo"; }));
    QoPumpFor(60);
    EXPECT_EQ(Text(), u"Abo");
    EXPECT_EQ(Selection(), std::make_pair(3, 3));
    input.Char(WXK_BACK);
    ASSERT_TRUE(QoPumpUntil([&] { return Text() == u"Ab"; }));
    QoPumpFor(60);
    EXPECT_EQ(Text(), u"Ab");
    // Typing on completes again.
    Type("o");
    ASSERT_TRUE(QoPumpUntil([&] { return Text() == u"AboutPage"; }));
}

// The list's row after each key, as the search passes over all the items find it for the text typed
// so far, while the text grows, shrinks and grows again: a search for a longer text may go on where
// the one for its beginning stopped, but not once the text lost characters.
TEST_F(ComboTest, TheListFollowsTheTextAsItShrinksAndGrowsAgain)
{
    auto folded = [](std::u16string s)
    {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
        return s;
    };
    // The passes over every item: prefix with case, prefix without, first not before; matched tells
    // whether one of the first two found the row.
    auto expected = [&](const std::u16string& text, bool& matched)
    {
        const std::vector<std::u16string>& items = view.items;
        matched = true;
        for (bool ignoreCase : {false, true})
            for (size_t row = 0; row < items.size(); ++row)
            {
                const std::u16string head = items[row].substr(0, text.size());
                if (items[row].size() >= text.size() &&
                    (ignoreCase ? folded(head) == folded(text) : head == text))
                    return int(row);
            }
        matched = false;
        for (size_t row = 0; row < items.size(); ++row)
            if (folded(items[row]) >= folded(text))
                return int(row);
        return int(items.size()) - 1;
    };
    struct Step
    {
        const char* keys;     // typed; null: Backspace
        std::u16string typed; // the text as typed, without what a completion added
    };
    const Step steps[] = {
        {"ab", u"ab"},    {"q", u"abq"},   {nullptr, u"ab"}, {nullptr, u"a"}, {"c", u"ac"},    {"T", u"acT"},
        {nullptr, u"ac"}, {nullptr, u"a"}, {nullptr, u""},   {"Zz", u"Zz"},   {nullptr, u"Z"}, {"o", u"Zo"},
    };
    EditByF2(4);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(ComboAscii(step.typed));
        if (step.keys == nullptr)
        {
            const std::u16string before = Text();
            const std::pair<int, int> selected = Selection();
            input.Char(WXK_BACK);
            ASSERT_TRUE(QoPumpUntil([&] { return Text() != before || Selection() != selected; }));
            QoPumpFor(30);
            ASSERT_EQ(Text(), step.typed) << "Backspace completes nothing";
        }
        else
            Type(step.keys);
        ASSERT_EQ(Text().substr(0, step.typed.size()), step.typed);
        bool matched = false;
        const int row = expected(step.typed, matched);
        EXPECT_EQ(ListRow(), row) << ComboAscii(view.items[size_t(row)]);
        EXPECT_EQ(Editor()->GetListGrid()->HasSelection(), matched);
    }
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
}

TEST_F(ComboTest, TheValidationModesRefuseTextsThatAreNoItem)
{
    struct Case
    {
        int mode;
        std::string typed; // empty: the text deleted
        bool stored;
    };
    const Case cases[] = {
        {0, "zzq", true},   {0, "", true},  {1, "", true},     {1, "zzq", false},
        {1, "about", true}, {2, "", false}, {2, "zzq", false}, {2, "about", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " '" + c.typed + "'");
        view.mode = c.mode;
        cells.At(1, 5) = u"Person";
        EditByF2(5);
        if (c.typed.empty())
        {
            input.Char(WXK_DELETE);
            ASSERT_TRUE(QoPumpUntil([&] { return Text().empty(); }));
        }
        else
        {
            Type(c.typed);
            // The completion of "about" is the name itself.
            ASSERT_TRUE(QoPumpUntil(
                [&] {
                    return Text().substr(0, c.typed.size()) == std::u16string(c.typed.begin(), c.typed.end());
                }));
        }
        const int beeps = QoMessageBeepCount();
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
        const std::u16string typed(c.typed.begin(), c.typed.end());
        EXPECT_EQ(cells.At(1, 5), c.stored ? typed : u"Person");
        EXPECT_EQ(QoMessageBeepCount(), beeps + (c.stored ? 0 : 1));
        if (!c.stored)
        {
            EXPECT_EQ(QoLastMessageBeepType(), MB_ICONERROR);
        }
        QoPumpFor(20);
    }
}

TEST_F(ComboTest, TheListOpensBelowAboveOrShrunkByTheCellsPlace)
{
    const int rowHeight = view.GetTextHeight(QoGridCellPos{1, 0}, 0) + 2;
    CRect client;
    grid.GetClientRect(&client);
    auto content = [&](int row) { return view.GetContentRect(QoGridCellPos{1, row}); };
    auto drop = [&](int row) { return view.GetDropDownRect(QoGridCellPos{1, row}, content(row)); };
    const int last = grid.GetVisibleCount(true) - 2;
    struct Case
    {
        int row;
        int maxVisible;
        const char* where;
    };
    const Case cases[] = {{1, 10, "below"}, {last, 10, "above"}, {1, 30, "below shrunk"}};
    // With a button the list is as wide as the cell's content and the list's scroll bar.
    view.button = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        view.maxVisible = c.maxVisible;
        CRect r = drop(c.row);
        CRect cell = content(c.row);
        EXPECT_EQ(r.left, cell.left - 1);
        EXPECT_EQ(r.right, cell.right + 1 + GetSystemMetrics(SM_CXVSCROLL));
        if (std::string(c.where) == "above")
        {
            EXPECT_EQ(r.bottom, cell.top);
            EXPECT_EQ(r.Height(), 10 * rowHeight + 2);
        }
        else
        {
            EXPECT_EQ(r.top, cell.bottom + 1);
            EXPECT_LE(r.bottom, client.bottom);
            const int rows = (r.Height() - 2) / rowHeight;
            EXPECT_EQ(r.Height(), rows * rowHeight + 2);
            if (c.maxVisible == 30)
                EXPECT_GT(r.bottom + rowHeight, client.bottom) << "the largest list that fits, and no larger";
            else
                EXPECT_EQ(rows, 10);
        }
    }
    // A grid too low for three rows either way: three rows below the cell.
    grid.MoveWindow(0, 0, 440, 3 * rowHeight + 4);
    QoPumpFor(30);
    view.maxVisible = 30;
    CRect r = drop(0);
    EXPECT_EQ(r.top, content(0).bottom + 1);
    EXPECT_EQ(r.Height(), 3 * rowHeight + 2);
}

TEST_F(ComboTest, AltDownTogglesTheListAndTheArrowsTakeItsItems)
{
    view.button = true; // with a button the list waits to be asked for
    const int row = grid.GetVisibleCount(true) - 2;
    cells.At(1, row) = u"about";
    EditByF2(row);
    ASSERT_FALSE(Editor()->IsListVisible());
    input.Char(WXK_DOWN, wxMOD_ALT);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
    QoPumpFor(60);
    EXPECT_EQ(CWnd::GetFocus(), Editor()) << "the list leaves the keys to the editor";
    // At the bottom of the grid the list opens above the cell, on the screen where the view says.
    CRect expected = view.GetDropDownRect(QoGridCellPos{1, row}, view.GetContentRect(QoGridCellPos{1, row}));
    grid.ClientToScreen(&expected);
    EXPECT_EQ(ListScreenRect(), expected);
    CRect cell = view.GetContentRect(QoGridCellPos{1, row});
    grid.ClientToScreen(&cell);
    EXPECT_EQ(ListScreenRect().bottom, cell.top) << "above the cell's text";
    const int start = ListRow();
    EXPECT_EQ(view.items[size_t(start)], u"about");
    input.Char(WXK_DOWN, wxMOD_ALT);
    ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
    // Down opens a hidden list, then steps through it and takes each item.
    input.Char(WXK_DOWN);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
    EXPECT_EQ(Text(), u"about");
    input.Char(WXK_DOWN);
    ASSERT_TRUE(QoPumpUntil([&] { return ListRow() == start + 1; }));
    EXPECT_EQ(Text(), view.items[size_t(start + 1)]);
    EXPECT_EQ(Selection(), std::make_pair(0, int(Text().size())));
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(cells.At(1, row), view.items[size_t(start + 1)]);
}

TEST_F(ComboTest, TheListOpensUnderItsCellWhereverTheFrameWentSinceTheEditBegan)
{
    // The list shown as the edit begins is placed from where the grid was when the edit made it; a
    // list shown later is placed from where the grid is then.
    struct Case
    {
        bool button;
        const char* what;
    };
    const Case cases[] = {{false, "opened as the edit began, closed and opened again after the move"},
                          {true, "opened first after the move"}};
    const int row = 4;
    const QoGridCellPos cell{1, row};
    int shift = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        view.button = c.button;
        grid.RecalcLayout(false);
        frame.MoveWindow(shift, shift, 640, 460);
        QoPumpFor(40);
        auto expected = [&]
        {
            CRect r = view.GetDropDownRect(cell, view.GetContentRect(cell));
            grid.ClientToScreen(&r);
            return r;
        };
        EditByF2(row);
        ASSERT_EQ(Editor()->IsListVisible(), !c.button);
        if (!c.button)
        {
            EXPECT_EQ(ListScreenRect(), expected()) << "as the edit began";
            input.Char(WXK_DOWN, wxMOD_ALT);
            ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
        }
        shift += 37;
        frame.MoveWindow(shift, shift, 640, 460);
        QoPumpFor(40);
        input.Char(WXK_DOWN, wxMOD_ALT);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
        QoPumpFor(40);
        EXPECT_EQ(ListScreenRect(), expected()) << "after the frame moved by " << shift;
        grid.EndEdit(false, true);
        QoPumpFor(20);
    }
}

TEST_F(ComboTest, KeysFasterThanPaintsLeaveTheListShowingWhereTheTextStands)
{
    // The list moved by typing is painted with the next paint: keys that come at once move it several
    // times and it shows the last place, as a paint of it afresh does.
    EditByF2(4);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
    QoPumpFor(100);
    auto grab = [&] { return QoGrabClient(*Editor()->GetListGrid()); };
    const wxImage before = grab();
    ASSERT_TRUE(before.IsOk());
    const int rowBefore = ListRow();
    for (char c : std::string("Perso"))
        input.Char(c >= 'A' && c <= 'Z' ? c + 32 : c, c >= 'A' && c <= 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
    ASSERT_TRUE(QoPumpUntil([&] { return Text().substr(0, 5) == u"Perso"; }));
    QoPumpFor(150);
    const int rowAfter = ListRow();
    ASSERT_NE(rowAfter, rowBefore);
    EXPECT_EQ(std::u16string_view(view.items[size_t(rowAfter)]).substr(0, 5), u"Perso");
    const wxImage shown = grab();
    Editor()->GetListGrid()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    QoPumpFor(150);
    const wxImage repainted = grab();
    ASSERT_TRUE(shown.IsOk() && repainted.IsOk());
    ASSERT_EQ(shown.GetSize(), repainted.GetSize());
    ASSERT_EQ(shown.GetSize(), before.GetSize());
    const size_t bytes = size_t(shown.GetWidth()) * size_t(shown.GetHeight()) * 3;
    EXPECT_NE(std::memcmp(shown.GetData(), before.GetData(), bytes), 0) << "the list shows other items now";
    EXPECT_EQ(std::memcmp(shown.GetData(), repainted.GetData(), bytes), 0)
        << "the list shows what a paint afresh shows";
}

TEST_F(ComboTest, TheListsItemsStayReadableWhileTheEditedCellIsDrawnSelected)
{
    const int row = 3;
    cells.At(1, row) = u"about";
    EditByF2(row);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
    QoPumpFor(60);
    const QoGridCellPos edited{1, row};
    ASSERT_TRUE(view.IsDrawnSelected(edited)) << "the edited row is selected";
    ASSERT_EQ(view.GetTextColor(edited), GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The items the list does not show selected in the window's text colour, on the window's
    // background: the selection's text colour was white on white.
    QoGridComboViewListTextView* listView = Editor()->GetListTextView();
    ASSERT_NE(listView, nullptr);
    const int current = ListRow();
    for (int item : {0, current - 1, current + 1, current + 5})
    {
        SCOPED_TRACE(item);
        ASSERT_FALSE(listView->IsDrawnSelected(QoGridCellPos{0, item}));
        EXPECT_EQ(listView->GetTextColor(QoGridCellPos{0, item}), GetSysColor(COLOR_WINDOWTEXT));
    }
    // A cell drawn unselected keeps its own colour for the items.
    grid.EndEdit(false, true);
    QoPumpFor(20);
    grid.SelectOnly(QoGridCellPos{0, row + 1}, false);
    EXPECT_EQ(view.GetItemTextColor(edited, 0, 0), view.GetTextColor(edited));
}

TEST_F(ComboTest, TheButtonOpensAnEditWithItsListAndClosesTheListAgain)
{
    view.button = true;
    grid.RecalcLayout(false);
    grid.Invalidate();
    const QoGridCellPos cell{1, 4};
    CRect rect = grid.GetVisibleCellRect(cell, false);
    wxImage shot = QoPrintClient(grid);
    shot.SaveFile(QoPictureFolder() + "/combo-button.png", wxBITMAP_TYPE_PNG);
    // The arrow: rows of 7, 5, 3 and 1 black pixels under the button's middle.
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    const int x0 = ((rect.right - w) + (rect.right - 2)) / 2 - 4;
    const int y0 = ((rect.top + 2) + (rect.bottom - 3)) / 2 - 1;
    EXPECT_EQ(QoImageRow(shot, y0, x0 - 1, x0 + 8, RGB(0, 0, 0)), ".#######.");
    EXPECT_EQ(QoImageRow(shot, y0 + 1, x0 - 1, x0 + 8, RGB(0, 0, 0)), "..#####..");
    EXPECT_EQ(QoImageRow(shot, y0 + 3, x0 - 1, x0 + 8, RGB(0, 0, 0)), "....#....");
    EXPECT_EQ(QoImagePixel(shot, rect.right - w, rect.top + 2), RGB(255, 255, 255)) << "the light edge";
    EXPECT_EQ(QoImagePixel(shot, rect.right - 3, rect.bottom - 3), RGB(128, 128, 128)) << "the shadow";

    ClickAt(CPoint(rect.right - w / 2, (rect.top + rect.bottom) / 2));
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() != nullptr && Editor()->IsListVisible(); }));
    EXPECT_EQ(grid.GetEditedCell(), cell);
    QoPumpFor(100);
    QoGrabClient(grid).SaveFile(QoPictureFolder() + "/combo-open.png", wxBITMAP_TYPE_PNG);
    // Past the toolkit's double-click time (400 ms): a second click sooner is a double click, as a
    // user's would be.
    QoPumpFor(600);
    ClickAt(CPoint(rect.right - w / 2, (rect.top + rect.bottom) / 2));
    ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
    EXPECT_TRUE(grid.IsEditing()) << "the edit goes on";
    // A press in the cell beside the button keeps the edit; one on the list takes its item.
    input.Char(WXK_DOWN);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
    QoPumpFor(60);
    CRect list = ListScreenRect();
    const int rowHeight = view.GetTextHeight(cell, 0) + 2;
    CPoint third(list.left + 20, list.top + 1 + rowHeight * 2 + rowHeight / 2);
    const int top = Editor()->GetListGrid()->GetFirstVisible().row;
    input.MouseMove(third.x, third.y);
    QoPumpFor(40);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(cells.At(1, 4), view.items[size_t(top + 2)]);
}

TEST_F(ComboTest, TheButtonTogglesTheListHoweverItWasClosedBefore)
{
    // The list takes the mouse while it is open, so the grid may never see the button's release: a
    // list closed by a key or by a press elsewhere must not leave the button half pressed.
    view.button = true;
    grid.RecalcLayout(false);
    grid.Invalidate();
    const QoGridCellPos cell{1, 4};
    const CRect rect = grid.GetVisibleCellRect(cell, false);
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    const CPoint button(rect.right - w / 2, (rect.top + rect.bottom) / 2);
    // A slow click: the list is open and holds the mouse before the button comes up.
    QoMovePointerTo(input, grid, button);
    QoPumpFor(30);
    input.MouseDown();
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() != nullptr && Editor()->IsListVisible(); }));
    QoPumpFor(60);
    input.MouseUp();
    QoPumpFor(60);
    QoGrid* list = Editor()->GetListGrid();
    input.Char(WXK_DOWN, wxMOD_ALT);
    ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
    EXPECT_FALSE(view.IsButtonPressed(cell)) << "no button stays down without a press";
    // Past the toolkit's double-click time (400 ms): each click a single one.
    QoPumpFor(600);
    ClickAt(button);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); })) << "one click opens the list again";
    EXPECT_EQ(Editor()->GetListGrid(), list);
    // The same press given to the grid rather than the list (a pointer grab the toolkit lost) closes it.
    QoPumpFor(600);
    if (CWnd::GetCapture() != nullptr)
        ReleaseCapture();
    ClickAt(button);
    ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
    EXPECT_TRUE(grid.IsEditing());
}

TEST_F(ComboTest, TheListIsAsWideAsItsTextsAsTheyAreNow)
{
    // The widths are measured once and kept: a list that changed, in its texts or its font, is
    // measured again.
    const QoGridCellPos cell{1, 2};
    const CRect content = view.GetContentRect(cell);
    auto width = [&] { return view.GetDropDownRect(cell, content).Width(); };
    CFont big;
    LOGFONTW log{};
    view.GetFont(cell)->GetLogFont(&log);
    log.lfHeight = log.lfHeight < 0 ? log.lfHeight * 2 : -24;
    ASSERT_TRUE(big.CreateFontIndirect(&log));
    view.items = {u"ab", u"abc", u"abd"};
    const int narrow = width();
    EXPECT_EQ(width(), narrow) << "measured again alike";
    view.items[1] = u"abcdefghijklmnopqrstuvwxyz";
    const int wide = width();
    EXPECT_GT(wide, narrow + 50) << "a longer text, the same count";
    view.items[1] = u"abc";
    EXPECT_EQ(width(), narrow);
    view.font = &big;
    EXPECT_GT(width(), narrow) << "a bigger font";
    view.font = nullptr;
    EXPECT_EQ(width(), narrow);
    view.items.push_back(u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(width(), wide) << "an item more";
}

TEST_F(ComboTest, EachEditsListIsAsWideAsTheItemsWereWhenItBegan)
{
    // Within an edit the items are looked at once; an edit after the items changed measures them
    // again, and one after they changed back finds the first widths.
    const int row = 3;
    auto editWidth = [&]
    {
        EditByF2(row);
        EXPECT_TRUE(Editor()->IsListVisible());
        const int width = ListScreenRect().Width();
        input.Char(WXK_DOWN, wxMOD_ALT);
        EXPECT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
        input.Char(WXK_DOWN, wxMOD_ALT);
        EXPECT_TRUE(QoPumpUntil([&] { return Editor()->IsListVisible(); }));
        EXPECT_EQ(ListScreenRect().Width(), width) << "shown again in the same edit";
        grid.EndEdit(false, true);
        QoPumpFor(20);
        return width;
    };
    view.items = {u"ab", u"abc", u"abd"};
    const int narrow = editWidth();
    EXPECT_EQ(editWidth(), narrow) << "the same items";
    view.items[1] = u"abcdefghijklmnopqrstuvwxyz";
    const int wide = editWidth();
    EXPECT_GT(wide, narrow + 50) << "a longer text, the same count";
    view.items[1] = u"abc";
    EXPECT_EQ(editWidth(), narrow);
    view.items.push_back(u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(editWidth(), wide) << "an item more";
}

TEST_F(ComboTest, AListHostedInAnotherWindowScrollsByItsScrollBarAndClosesOnAPressOutside)
{
    // The list holds the mouse while it is open in another window than the grid: its scroll bar must
    // still work, a press on its rows choose, and a press elsewhere close it.
    view.host = &frame;
    const int row = 4;
    EditByF2(row);
    ASSERT_TRUE(Editor()->IsListVisible());
    QoGridComboViewListGrid* list = Editor()->GetListGrid();
    ASSERT_EQ(CWnd::GetCapture(), list) << "the hosted list holds the mouse";
    ASSERT_EQ(list->GetFirstVisible().row, 0);
    CRect client;
    list->GetClientRect(&client);
    list->ClientToScreen(&client);
    const CRect window = ListScreenRect();
    QoPumpFor(60);
    QoGrabClient(frame).SaveFile(QoPictureFolder() + "/combo-hosted.png", wxBITMAP_TYPE_PNG);

    // Low on the scroll bar, below its thumb, twice: a page on each time; the list stays open and
    // keeps the mouse.
    const int barX = window.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    auto onBar = [&](int y)
    {
        CPoint at(barX, y);
        list->ScreenToClient(&at);
        return list->HitScrollBar(at);
    };
    ASSERT_EQ(onBar(window.bottom - 12), 1) << "below the thumb";
    int top = 0;
    for (int press = 0; press < 2; ++press)
    {
        SCOPED_TRACE(press);
        input.MouseMove(barX, window.bottom - 12);
        QoPumpFor(40);
        input.MouseClick();
        ASSERT_TRUE(QoPumpUntil([&] { return list->GetFirstVisible().row > top; }))
            << "the press on the scroll bar scrolls the list";
        // A page: the rows shown, less the one kept in view, as the toolkit's bar or the list counts it.
        EXPECT_GE(list->GetFirstVisible().row, top + view.maxVisible - 1);
        EXPECT_LE(list->GetFirstVisible().row, top + view.maxVisible);
        top = list->GetFirstVisible().row;
        EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetCapture() == list; }))
            << "the list holds the mouse again";
        EXPECT_TRUE(Editor()->IsListVisible());
        EXPECT_TRUE(grid.IsEditing());
        QoPumpFor(600);
    }

    // The thumb dragged down by a third of the bar: the list follows, about a third on.
    int thumbY = window.top;
    while (thumbY < window.bottom && onBar(thumbY) != 0)
        ++thumbY;
    ASSERT_LT(thumbY, window.bottom) << "a thumb on the bar";
    thumbY += 2;
    input.MouseMove(barX, thumbY);
    QoPumpFor(40);
    input.MouseDown();
    QoPumpFor(40);
    input.MouseMove(barX, thumbY + window.Height() / 3);
    QoPumpFor(60);
    input.MouseUp();
    const int count = int(view.items.size());
    ASSERT_TRUE(QoPumpUntil([&] { return list->GetFirstVisible().row > count / 4; }))
        << list->GetFirstVisible().row;
    EXPECT_LT(list->GetFirstVisible().row, count / 2);
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetCapture() == list; }));
    EXPECT_TRUE(Editor()->IsListVisible());
    QoPumpFor(600);

    // A row of the scrolled list: its item is taken and the edit ends.
    const int rowHeight = view.GetTextHeight(QoGridCellPos{1, row}, 0) + 2;
    input.MouseMove(client.left + 20, client.top + rowHeight + rowHeight / 2);
    QoPumpFor(40);
    top = list->GetFirstVisible().row;
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(cells.At(1, row), view.items[size_t(top + 1)]);

    // A press outside the list closes it and does nothing else: the edit goes on.
    QoPumpFor(600);
    EditByF2(row + 1);
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetCapture() == Editor()->GetListGrid(); }));
    CPoint outside(620, 440);
    frame.ClientToScreen(&outside);
    input.MouseMove(outside.x, outside.y);
    QoPumpFor(40);
    input.MouseClick();
    ASSERT_TRUE(QoPumpUntil([&] { return !Editor()->IsListVisible(); }));
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}
} // namespace
