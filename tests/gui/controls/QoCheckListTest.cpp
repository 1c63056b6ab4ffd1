// A check list of real files with their icons in a grid: layout of the box, icon and text
// columns, toggling by real clicks and the space bar, selection colours with and without focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "gui/controls/QoCheckList.h"
#include "platform/win32/PathText.h"
#include "tests/gui/controls/CellViewTestSupport.h"
#include "tests/support/TestPaths.h"

namespace check_list_test
{
namespace fs = std::filesystem;

// The files of a folder, sorted, each with the desktop's icon of its kind.
class FileCheckList : public QoCheckList
{
public:
    explicit FileCheckList(const fs::path& folder, bool icons) : m_icons(icons)
    {
        for (const auto& entry : fs::directory_iterator(folder))
            paths.push_back(QoUTF8ToUTF16(entry.path().string()));
        std::sort(paths.begin(), paths.end());
        checked.assign(paths.size(), false);
        if (icons)
            for (const char* name : {"mimetypes/text-x-generic", "mimetypes/text-x-script", "places/folder"})
                table[name] = QoTestIconFromPng(QoAdwaitaIcon(name));
    }
    ~FileCheckList() override
    {
        for (auto& [name, icon] : table)
            if (icon != nullptr)
                DestroyIcon(icon);
    }
    int GetCount() override { return int(paths.size()); }
    bool IsChecked(int index) override { return checked.at(size_t(index)); }
    void SetChecked(int index, bool on) override
    {
        setCalls.push_back(index);
        checked.at(size_t(index)) = on;
    }
    const char16_t* GetText(int index) override { return paths.at(size_t(index)).c_str(); }
    bool HasIcons() override { return m_icons; }
    HICON GetIcon(int index) override
    {
        const std::u16string& path = paths.at(size_t(index));
        if (fs::is_directory(fs::path(QoUTF16ToUTF8(path))))
            return table["places/folder"];
        bool turtle = path.ends_with(u".ttl") || path.ends_with(u".nt");
        return table[turtle ? "mimetypes/text-x-script" : "mimetypes/text-x-generic"];
    }

    std::vector<std::u16string> paths;
    std::vector<bool> checked;
    std::vector<int> setCalls;
    std::map<std::string, HICON> table;

private:
    bool m_icons;
};

// The part of a cell rectangle that the window shows: the text column reaches past the client area.
CRect Shown(CRect r, const wxImage& screen)
{
    r.right = std::min(int(r.right), screen.GetWidth());
    r.bottom = std::min(int(r.bottom), screen.GetHeight());
    return r;
}

fs::path OntologyFolder()
{
    return fs::path(QO_TESTDATA_DIR) / "ontologies";
}

class CheckListScreenTest : public QoCellViewScreenTest
{
protected:
    CheckListScreenTest() : list(OntologyFolder(), true), model(&list) {}
    void SetUp() override
    {
        ASSERT_GE(list.GetCount(), 4);
        for (const auto& [name, icon] : list.table)
            ASSERT_NE(icon, nullptr) << name;
        // As the changed-files dialog has it: boxes, icons, texts; two rows past the list's end. The
        // text column, some 130 pixels, is narrower than the data folder's path wherever the checkout
        // lies ("/../shared/testdata/ontologies" alone takes more).
        model.m_iconColumn = 1;
        model.m_textColumn = 2;
        CreateGrid(model, grid, CSize(3, list.GetCount() + 2), 160, 260);
    }
    CRect Box(int row)
    {
        QoGridCellPos cell{0, row};
        QoGridCellView* view = model.GetCellView(cell);
        auto* box = static_cast<QoGridCheckBoxView*>(view);
        return box->GetBoxRect(cell, view->GetContentRect(cell));
    }

    FileCheckList list;
    QoGridCellCheckList model;
    QoGrid grid;
};

TEST_F(CheckListScreenTest, ColumnsHoldBoxesIconsAndTexts)
{
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_EQ(grid.GetCellRect({0, 0}, false).Width(), 16);
    EXPECT_EQ(grid.GetCellRect({1, 0}, false).Width(), 16);
    EXPECT_EQ(grid.GetCellRect({2, 0}, false).Width(), client.Width() - 32);
    // Only the text column's own grid line may fall outside: its text ends inside the window.
    EXPECT_LE(model.GetCellView({2, 0})->GetContentRect({2, 0}).right, client.right);
    EXPECT_EQ(grid.GetCellRect({2, 3}, false).Height(), 16);
    // The icon column has no vertical line: the text starts right after it.
    EXPECT_EQ(grid.GetCellRect({2, 0}, false).left, grid.GetCellRect({1, 0}, false).right);

    size_t size = 0;
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(model.GetData({2, 1}, size))), list.paths[1]);
    EXPECT_EQ(size, (list.paths[1].size() + 1) * 2);
    const void* icon = model.GetData({1, 2}, size);
    ASSERT_EQ(size, sizeof(HICON));
    EXPECT_EQ(*static_cast<const HICON*>(icon), list.GetIcon(2));
    // Past the list's end the cells are empty.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(model.GetData({2, list.GetCount()}, size))), u"");

    wxImage screen = Screen();
    Save(screen, "checklist-files");
    // Each icon cell shows its icon's colours; the text column shows black text.
    for (int row = 0; row < 4; ++row)
    {
        CRect r = grid.GetCellRect({1, row}, false);
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += QoImagePixel(screen, x, y) != QoImagePixel(screen, r.left, r.bottom - 1) ? 1 : 0;
        EXPECT_GT(ink, 20) << row;
        // Dark pixels, not only pure black ones: the text is a path of the checkout, smoothed, and
        // how many of its pixels come out pure black depends on where the checkout lies.
        CRect t = Shown(grid.GetCellRect({2, row}, false), screen);
        int text = 0;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.right; ++x)
            {
                const COLORREF c = QoImagePixel(screen, x, y);
                text += GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96 ? 1 : 0;
            }
        EXPECT_GT(text, 10) << row;
    }
}

TEST_F(CheckListScreenTest, LongPathsAreShortenedInTheirMiddle)
{
    UINT flags = 0;
    static_cast<QoGridTextView*>(model.GetCellView({2, 0}))->AdjustDrawTextFlags({2, 0}, flags);
    EXPECT_EQ(flags, UINT(DT_PATH_ELLIPSIS));
    // Two paths longer than the cell that differ only in their ends: cut off at the right they
    // would look alike; shortened in the middle, their file names show and differ.
    auto rowOf = [&](const char16_t* name)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.paths[size_t(i)].ends_with(name))
                return i;
        return -1;
    };
    int nt = rowOf(u"/dcterms.nt");
    int rdf = rowOf(u"/dcterms.rdf");
    ASSERT_GE(nt, 0);
    ASSERT_GE(rdf, 0);
    auto* text = static_cast<QoGridTextView*>(model.GetCellView({2, nt}));
    wxImage screen = Screen();
    CRect a = Shown(grid.GetCellRect({2, nt}, false), screen);
    CRect b = Shown(grid.GetCellRect({2, rdf}, false), screen);
    ASSERT_GT(text->GetTextWidth({2, nt}, OntologyFolder().u16string().c_str()), a.Width());
    Save(screen, "checklist-paths");
    int leftDifferences = 0;
    int rightDifferences = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
        {
            bool differs =
                QoImagePixel(screen, a.left + x, a.top + y) != QoImagePixel(screen, b.left + x, b.top + y);
            (x < 30 ? leftDifferences : rightDifferences) += differs ? 1 : 0;
        }
    EXPECT_EQ(leftDifferences, 0);
    EXPECT_GT(rightDifferences, 10);
}

TEST_F(CheckListScreenTest, OnlyAClickInsideTheBoxTogglesTheRecord)
{
    CRect box = Box(2);
    ClickAt(CPoint(box.left - 1, box.CenterPoint().y));
    ClickAt(CPoint(box.right, box.CenterPoint().y));
    EXPECT_TRUE(list.setCalls.empty());
    EXPECT_EQ(grid.GetCurrentCell().row, 2);
    ClickAt(box.CenterPoint());
    EXPECT_TRUE(list.checked[2]);
    EXPECT_EQ(list.GetCheckedCount(), 1);
    wxImage screen = Screen();
    Save(screen, "checklist-checked");
    // The mark is drawn black even in the selected row.
    EXPECT_EQ(QoImagePixel(screen, box.left + 4, box.top + 6), RGB(0, 0, 0));
    EXPECT_EQ(QoImagePixel(screen, box.left + 8, box.top + 2), RGB(0, 0, 0));
    // A second click at once would be a double click, which toggles nothing.
    QoPumpFor(600);
    ClickAt(box.CenterPoint());
    EXPECT_FALSE(list.checked[2]);
    EXPECT_NE(QoImagePixel(Screen(), box.left + 4, box.top + 6), RGB(0, 0, 0));
    // A click in the text column selects the row without toggling it.
    ClickAt(grid.GetCellRect({2, 3}, false).CenterPoint());
    EXPECT_EQ(grid.GetCurrentCell().row, 3);
    EXPECT_EQ(list.setCalls.size(), 2u);
}

TEST_F(CheckListScreenTest, TheSpaceBarTogglesTheCurrentRecord)
{
    ClickAt(grid.GetCellRect({2, 1}, false).CenterPoint());
    ASSERT_EQ(grid.GetCurrentCell(), (QoGridCellPos{0, 1}));
    // The text column is read-only: its click selects and edits nothing, though the views share
    // their next view with the editable box column.
    EXPECT_FALSE(grid.IsEditing());
    Key(WXK_SPACE);
    EXPECT_TRUE(list.checked[1]);
    Key(WXK_SPACE);
    EXPECT_FALSE(list.checked[1]);
}

TEST_F(CheckListScreenTest, RowsPastTheListAreUncheckedAndStaySo)
{
    int past = list.GetCount();
    auto* boxes = static_cast<QoGridCheckBoxView*>(model.GetCellView({0, past}));
    EXPECT_EQ(boxes->GetCheck({0, past}), 0);
    EXPECT_EQ(boxes->GetCheck({0, -1}), 0);
    boxes->SetCheck({0, past + 1}, 1);
    ClickAt(Box(past).CenterPoint());
    EXPECT_TRUE(list.setCalls.empty());
    // Outside column 0 nothing is checked either.
    list.checked[0] = true;
    EXPECT_EQ(boxes->GetCheck({0, 0}), 1);
    EXPECT_EQ(boxes->GetCheck({1, 0}), 0);
    boxes->SetCheck({1, 0}, 0);
    EXPECT_TRUE(list.checked[0]);
}

TEST_F(CheckListScreenTest, ASelectedRowIsLightBlueWithTheFocusAndWhiteWithout)
{
    ClickAt(grid.GetCellRect({2, 1}, false).CenterPoint());
    wxImage focused = Screen();
    CRect text = Shown(grid.GetCellRect({2, 1}, false), focused);
    CPoint blank(text.right - 3, text.top + 2);
    Save(focused, "checklist-selected-focus");
    EXPECT_EQ(QoImagePixel(focused, blank.x, blank.y), RGB(166, 203, 240));
    // Selected cells keep silver grid lines.
    EXPECT_EQ(QoImagePixel(focused, text.left + 20, text.bottom), RGB(192, 192, 192));
    EXPECT_EQ(QoImagePixel(focused, grid.GetCellRect({0, 1}, false).right, text.top + 3), RGB(192, 192, 192));

    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 8, 8), &frame, 2));
    other.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return !grid.HasFocus(); }));
    grid.Invalidate();
    wxImage unfocused = Screen();
    Save(unfocused, "checklist-selected-nofocus");
    EXPECT_EQ(QoImagePixel(unfocused, blank.x, blank.y), RGB(255, 255, 255));
    EXPECT_EQ(QoImagePixel(unfocused, text.left + 20, text.bottom), RGB(192, 192, 192));
    other.DestroyWindow();
}

TEST(CheckListModel, ViewsAndWidthsWithoutIcons)
{
    FileCheckList list(OntologyFolder(), false);
    QoGridCellCheckList model(&list);
    model.m_iconColumn = 1;
    model.m_textColumn = 1;
    // No cell gets the icon view when the list has no icons.
    QoGridCellView* check = model.GetCellView({0, 0});
    QoGridCellView* text = model.GetCellView({1, 0});
    EXPECT_NE(dynamic_cast<QoGridCheckBoxViewCheckList*>(check), nullptr);
    EXPECT_NE(dynamic_cast<QoGridTextViewCheckList*>(text), nullptr);
    for (int column = 1; column < 4; ++column)
        EXPECT_EQ(dynamic_cast<QoGridIconViewCheckList*>(model.GetCellView({column, 0})), nullptr) << column;
    size_t size = 0;
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(model.GetData({1, 0}, size))), list.paths[0]);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(model.GetData({3, 0}, size))), u"");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(model.GetData({0, 0}, size))), u"");
}

// The text column's width by its place and whether there are icons: the client width less what
// the box and icon columns before it take.
TEST(CheckListModel, TextColumnWidthByPlaceAndIcons)
{
    struct Case
    {
        int textColumn;
        int iconColumn;
        bool icons;
        int taken;
    };
    const Case cases[] = {{1, -1, false, 16}, {2, 1, true, 32}, {1, 0, true, 16}, {0, -1, false, 0}};
    for (const Case& c : cases)
    {
        CWnd frame;
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"widths", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 120), nullptr, 0));
        FileCheckList list(OntologyFolder(), c.icons);
        QoGridCellCheckList model(&list);
        model.m_textColumn = c.textColumn;
        model.m_iconColumn = c.iconColumn;
        QoGrid grid;
        model.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 240, 100), false, false, 1, false));
        grid.SetSize(CSize(3, list.GetCount()));
        CRect client;
        grid.GetClientRect(&client);
        EXPECT_EQ(grid.GetCellRect({c.textColumn, 0}, false).Width(), client.Width() - c.taken)
            << c.textColumn;
        if (c.icons)
        {
            EXPECT_EQ(grid.GetCellRect({c.iconColumn, 0}, false).Width(), 16);
        }
        grid.DestroyWindow();
        frame.DestroyWindow();
    }
}

// Checking may change the list: the count is read again after each record.
class ShrinkingList : public QoCheckList
{
public:
    int GetCount() override { return count; }
    bool IsChecked(int index) override
    {
        asked.push_back(index);
        if (index == 1)
            count = 2;
        return true;
    }
    void SetChecked(int, bool) override {}
    const char16_t* GetText(int) override { return u"x"; }
    int count = 4;
    std::vector<int> asked;
};

TEST(CheckListModel, CheckedCountFollowsAListThatShrinks)
{
    ShrinkingList list;
    EXPECT_EQ(list.GetCheckedCount(), 2);
    EXPECT_EQ(list.asked, (std::vector<int>{0, 1}));
    list.count = 0;
    EXPECT_EQ(list.GetCheckedCount(), 0);
    EXPECT_FALSE(list.HasIcons());
    EXPECT_EQ(list.GetIcon(0), nullptr);
}
} // namespace check_list_test
