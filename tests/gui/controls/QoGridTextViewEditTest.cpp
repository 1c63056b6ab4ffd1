// In-place editing of text cells under real keys and clicks, on a grid of the XML conformance
// suite's test catalogue whose descriptions are editable: where the caret lands, what F2 and typing
// select, Enter, Escape, Tab, Ctrl+Enter and line breaks, rows growing while typed, the focus, the
// edit commands and the editor following the scroll.

#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/QoGridTextViewEdit.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/controls/CatalogueRows.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;
using qo_catalogue_rows::RealRow;

// Columns: the test id fixed on the left, then type, sections and the editable description.
class EditCatalogueView : public QoGridTextView
{
public:
    // Indexed by column plus one, because the fixed column is column -1: kWidths[0] = 90 belongs
    // to the ids and kWidths[3] = 330 to the description, column 2.
    static constexpr int kWidths[4] = {90, 60, 70, 330};
    static constexpr int kDescription = 2;

    // Widths come straight from the table. A data row is as high as the larger of the base height
    // and its wrapped description with margins, so long or broken descriptions raise the row; the
    // header row, index -1, keeps the base height.
    int GetSize(int index, bool vertical) override
    {
        if (!vertical)
            return kWidths[index + 1];
        int height = QoGridTextView::GetSize(index, true);
        if (index >= 0)
        {
            QoGridCellPos cell{kDescription, index};
            QoGridMargins m = GetMargins(cell);
            // The text wraps in what the horizontal margins leave of the 330 pixels, and the
            // vertical margins are added afterwards. Measuring at the full width could count too
            // few lines and cut off the last one.
            height = std::max(height, GetTextHeight(cell, kWidths[kDescription + 1] - m.left - m.right) +
                                          m.top + m.bottom);
        }
        return height;
    }
    int GetLineMode(QoGridCellPos cell) override
    {
        return cell.column == kDescription && cell.row >= 0 ? lineMode : 0;
    }
    // A negative editableRow leaves the description of each data row editable. Setting it to one
    // row locks the others, which leaves Tab without another cell to go to.
    bool IsEditable(QoGridCellPos cell) override
    {
        return cell.column == kDescription && cell.row >= 0 && (editableRow < 0 || cell.row == editableRow);
    }
    bool AcceptsReturn(QoGridCellPos) override { return true; }
    // The pointer refers to the member string, so it holds until a test assigns another lineBreak.
    const char16_t* GetLineBreak(QoGridCellPos) override { return lineBreak.c_str(); }
    // Header cells are centred in both directions, data cells start at the left and top. The click
    // test relies on this when it aims at the first line from the content's top left corner.
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override
    {
        return cell.row < 0 ? std::pair<int, int>{0, 0} : std::pair<int, int>{-1, -1};
    }
    // The check for row >= 0 matters because bigFontRow is -1 when unused, which is also the index
    // of the header row. Without it the header would get a font that was not created.
    CFont* GetFont(QoGridCellPos cell) override
    {
        return cell.row >= 0 && cell.row == bigFontRow ? &bigFont : QoGridTextView::GetFont(cell);
    }
    // Counts each call before deciding, so refused ends are counted too. While refuse is set the
    // answer is false even for a forced end; the grid closes the editor then all the same, but
    // stores nothing.
    bool ValidateEdit(QoGridCellPos cell, bool commit, bool force) override
    {
        ++validations;
        if (refuse)
            return false;
        return QoGridTextView::ValidateEdit(cell, commit, force);
    }

    int lineMode = 1;
    int editableRow = -1;
    std::u16string lineBreak = u"\r\n";
    bool refuse = false;
    int validations = 0;
    int bigFontRow = -1;
    CFont bigFont;
};

// Holds the texts in memory and hands the same view out for every cell. Tests read and change the
// texts through Text, which bypasses the store counter, while the grid's own writes arrive in
// SetData and are counted.
class EditCells : public QoGridCell
{
public:
    explicit EditCells(QoGridCellView& view) : m_view(view) {}
    std::u16string& Text(QoGridCellPos cell)
    {
        // Maps columns -1, 0, 1 and 2 to the catalogue row's fields 0, 1, 2 and 4; field 3 is not
        // shown. The description, column 2, is therefore field 4.
        static const size_t field[4] = {0, 1, 2, 4};
        if (cell.row < 0)
            return header[size_t(cell.column + 1)];
        return rows[size_t(cell.row)].cells[field[cell.column + 1]];
    }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        const std::u16string& text = Text(cell);
        // The size is in bytes and includes the terminating null: "ab" gives 2 * 2 + 2 = 6. The
        // returned pointer refers to the stored string and holds until that string changes.
        size = text.size() * 2 + 2;
        return text.c_str();
    }
    void SetData(QoGridCellPos cell, const void* data, size_t size) override
    {
        // Lets the tests tell an edit that stored from one that was dropped, even where the text
        // would look the same.
        ++stores;
        // Undoes the size of GetData: 6 bytes are 3 units, less the terminator, so 2 characters.
        // The size must cover at least the terminator, since 0 would wrap around in the
        // subtraction.
        Text(cell).assign(static_cast<const char16_t*>(data), size / 2 - 1);
    }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }

    std::vector<RealRow> rows;
    std::u16string header[4] = {u"ID", u"Type", u"Sections", u"Description"};
    int stores = 0;

private:
    // Not owned. The fixture declares its view ahead of its cells, so the view is constructed
    // first and destroyed last.
    QoGridCellView& m_view;
};

// Makes text printable in a test trace: characters from 0x80 up become '?', while ASCII, line
// breaks included, passes unchanged.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Builds a popup frame with the grid on the left and a plain edit field beside it, then drives
// them with simulated input. That input is handled while messages are pumped, so the tests wait
// for a state with QoPumpUntil, or pump for a fixed time where they expect nothing to happen.
class GridEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
        if (!fs::exists(root / "xmlconf.xml"))
            QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not in " << root;
        cells.rows = qo_catalogue_rows::LoadCatalogues(root, 1);
        // The tests address rows up to 8 and scroll line by line, so a nearly empty catalogue
        // would make them fail for the wrong reasons.
        ASSERT_GT(cells.rows.size(), 20u);
        view.Attach(&cells);
        cells.Attach(&grid);
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"editing", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 540), nullptr, 0));
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 600, 500), true, true, 1, true));
        ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(620, 10, 740, 40), &frame, 2));
        // One fixed column and one fixed row, both reached with index -1. The size set next counts
        // the three scrolling columns and the data rows without them.
        grid.SetFixedCount(CSize(1, 1));
        grid.SetSize(CSize(3, int(cells.rows.size())));
        // With this flag typing on the grid starts an edit; the typing test clears it and expects
        // keys to do nothing.
        grid.SetStyleFlags(4);
        grid.SetFocus();
        // Simulated keys go to whichever window has the focus, so no test may start before the
        // grid has it.
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &grid; }));
        QoPumpFor(50);
    }
    void TearDown() override
    {
        // The window may be gone already, when a test destroyed it, or not yet there, when SetUp
        // stopped early: the test framework runs TearDown in that case as well.
        if (grid.GetSafeHwnd() != nullptr)
        {
            // Forced, because a test may leave the view refusing, and without commit, so that
            // cleaning up stores nothing.
            grid.EndEdit(false, true);
            grid.DestroyWindow();
        }
        other.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }

    // Null while no cell is edited. The tests ask again each time instead of keeping the pointer,
    // since ending an edit takes the editor away.
    QoGridTextViewEdit* Editor() { return view.GetEditorWindow(); }
    // The null check comes first because without an editor and without a focused window both sides
    // would be null and compare equal.
    bool EditorHasFocus() { return Editor() != nullptr && CWnd::GetFocus() == Editor(); }
    std::u16string& Description(int row)
    {
        return cells.Text(QoGridCellPos{EditCatalogueView::kDescription, row});
    }

    void MoveTo(CPoint client) { QoMovePointerTo(input, grid, client); }
    // The point is in the given window's client coordinates. Pumping between the move and the
    // click lets the move be handled before the press arrives.
    void ClickAt(CWnd& window, CPoint client)
    {
        QoMovePointerTo(input, window, client);
        QoPumpFor(30);
        input.MouseClick();
    }
    // Starts an edit of the row's description with F2.
    void EditByF2(int row)
    {
        // Expects the grid to have the focus, as the F2 key goes there. A failed assertion in here
        // returns from this helper alone, so the calling test carries on unless it checks the
        // editor itself.
        grid.SelectOnly(QoGridCellPos{0, row}, false);
        // In a list of rows the keys go to the current cell's column: the description's.
        grid.SetCurrentCellRaw(QoGridCellPos{EditCatalogueView::kDescription, row});
        QoPumpFor(20);
        input.Char(WXK_F2);
        ASSERT_TRUE(QoPumpUntil([&] { return EditorHasFocus(); })) << "F2 starts no edit";
        QoPumpFor(30);
    }
    // Needs an open editor. Equal numbers mean a caret without a selection; the end is the
    // position after the last selected character.
    std::pair<int, int> Selection()
    {
        int start = -1;
        int end = -1;
        Editor()->GetSel(start, end);
        return {start, end};
    }
    // The editor's window (the field's parent) in grid client coordinates.
    CRect EditorRect()
    {
        CRect r;
        // Goes through screen coordinates so that the result can be compared directly with
        // GetContentRect. Needs an edit in progress.
        grid.GetEditorWindow()->GetWindowRect(&r);
        grid.ScreenToClient(&r);
        return r;
    }
    // The client areas of the editor's window and of its field in the grid, taken from the places the
    // toolkit keeps, against the ones from the screen.
    void ExpectEditorPlacesAsOnTheScreen()
    {
        const wxWindow* in = grid.QoGetWxWindow();
        for (const wxWindow* window : {grid.GetEditorWindow()->QoGetWxWindow(), Editor()->QoGetWxWindow()})
            EXPECT_EQ(
                QoChildClientRectInAncestor(in, window),
                wxRect(in->ScreenToClient(window->ClientToScreen(wxPoint(0, 0))), window->GetClientSize()));
    }
    // Asks for the command's state the way a menu does. The state starts out enabled, so false
    // means that the handler disabled it, and the expectation demands that the grid answers for
    // the id at all.
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_enabled = TRUE;
        EXPECT_TRUE(grid.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui)) << id;
        return ui.m_enabled != FALSE;
    }

    CWnd frame;
    QoGrid grid;
    CEdit other;
    EditCatalogueView view;
    // Must stay below the view, whose reference it takes on construction.
    EditCells cells{view};
    wxUIActionSimulator input;
};

TEST_F(GridEditTest, AClickPutsTheCaretWhereItFellAndEnterStoresTheText)
{
    const QoGridCellPos cell{EditCatalogueView::kDescription, 2};
    const std::u16string before = Description(2);
    // The first six characters are measured below, so the text has to be longer than that.
    ASSERT_GT(before.size(), 8u);
    CRect content = view.GetContentRect(cell);
    CClientDC dc(&grid);
    dc.SelectObject(view.GetFont(cell));
    // The click goes a third of the way into the sixth character. That is nearer to its left edge
    // than to its right, so the caret belongs at position 5; past the middle it would be 6.
    const int five = dc.GetTextExtent(before.c_str(), 5).cx;
    const int sixth = dc.GetTextExtent(before.c_str(), 6).cx - five;
    ClickAt(grid,
            CPoint(content.left + five + sixth / 3, content.top + QoGridTextView::DefaultLineHeight() / 2));
    ASSERT_TRUE(QoPumpUntil([&] { return EditorHasFocus(); })) << "the click starts no edit";
    QoPumpFor(50);
    EXPECT_EQ(grid.GetCurrentCell().row, 2) << "the press selected the row";
    EXPECT_EQ(grid.GetEditedCell(), cell);
    EXPECT_EQ(Selection(), std::make_pair(5, 5)) << "nothing selected, the caret at the click";
    EXPECT_EQ(Editor()->QoGetWindowText(), before);
    EXPECT_EQ(EditorRect(), content) << "the editor covers the cell's content";
    EXPECT_TRUE(grid.HasFocus()) << "the editor's focus counts as the grid's";
    QoGrabClient(grid).SaveFile(QoPictureFolder() + "/edit-click.png", wxBITMAP_TYPE_PNG);

    input.Char('X', wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText().size() == before.size() + 1; }));
    EXPECT_EQ(cells.stores, 0) << "nothing is stored while typing";
    size_t size = 0;
    // The display data comes from the open editor while the store still holds the old text, which
    // lets the grid redraw the cell during typing without storing anything.
    const void* shown = cells.GetDisplayData(cell, size);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(shown)),
              before.substr(0, 5) + u"X" + before.substr(5))
        << "drawing sees the text being typed";
    // One more character than before, two bytes each, plus the terminator: a text of 10 characters
    // gives 2 * 11 + 2 = 24.
    EXPECT_EQ(size, 2 * (before.size() + 1) + 2);
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(Description(2), before.substr(0, 5) + u"X" + before.substr(5));
    EXPECT_EQ(cells.stores, 1);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetEditorWindow(), nullptr);
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &grid; })) << "the keys come back to the grid";
}

TEST_F(GridEditTest, AClickOnANonEditableCellOnlySelectsAndAMovedClickStartsNothing)
{
    // Column 0 is the type, which the view does not let anyone edit.
    ClickAt(grid, grid.GetVisibleCellRect(QoGridCellPos{0, 3}, false).CenterPoint());
    ASSERT_TRUE(QoPumpUntil([&] { return grid.GetCurrentCell().row == 3; }));
    // There is no event to wait for when nothing should happen, so the pause gives a wrongly
    // started edit the time to appear.
    QoPumpFor(80);
    EXPECT_FALSE(grid.IsEditing());

    // Pressed on a description and released 5 pixels further: a drag, no click.
    CRect content = view.GetContentRect(QoGridCellPos{EditCatalogueView::kDescription, 5});
    MoveTo(CPoint(content.left + 20, content.top + 4));
    input.MouseDown();
    QoPumpFor(40);
    MoveTo(CPoint(content.left + 25, content.top + 4));
    input.MouseUp();
    QoPumpFor(100);
    EXPECT_EQ(grid.GetCurrentCell().row, 5) << "the press selects";
    EXPECT_FALSE(grid.IsEditing()) << "the moved release starts no edit";
}

TEST_F(GridEditTest, F2SelectsAllEscapeKeepsTheTextAndTypingReplacesIt)
{
    const std::u16string before = Description(4);
    EditByF2(4);
    EXPECT_EQ(Selection(), std::make_pair(0, int(before.size())))
        << "from the keyboard everything is selected";
    input.Text("ab");
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"ab"; }));
    EXPECT_EQ(std::u16string(view.GetText(QoGridCellPos{EditCatalogueView::kDescription, 4})), u"ab");
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(Description(4), before);
    EXPECT_EQ(cells.stores, 0);

    // Typing on the grid starts an edit whose first character replaces the text.
    QoPumpFor(30);
    // Escape left the description of row 4 as the current cell, so the key goes there without
    // another selection.
    input.Char('q');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() != nullptr && Editor()->QoGetWindowText() == u"q"; }));
    input.Char('r');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"qr"; }));
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(Description(4), u"qr");

    // Without the style flag typing does nothing.
    grid.SetStyleFlags(0);
    QoPumpFor(30);
    // The current cell is still an editable one, so the cleared flag is what holds the edit back.
    input.Char('s');
    QoPumpFor(150);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Description(4), u"qr");
}

TEST_F(GridEditTest, TheFieldTakesEachCellsFontAlsoWhenKeptFromAnEditInAnotherFont)
{
    // Derives the second font from the cell's own, doubled and bold, so that the two cannot be
    // mistaken for each other.
    LOGFONTW log{};
    view.GetFont(QoGridCellPos{EditCatalogueView::kDescription, 4})->GetLogFont(&log);
    // A negative height is a character height, and doubling keeps its sign: -12 becomes -24. A
    // zero or positive height is replaced by -24.
    log.lfHeight = log.lfHeight < 0 ? log.lfHeight * 2 : -24;
    log.lfWeight = 700;
    ASSERT_TRUE(view.bigFont.CreateFontIndirect(&log));
    view.bigFontRow = 6;
    // Reads the font from the toolkit's own window, so the check covers what the field really uses
    // and not just what it was told.
    auto fieldFont = [&] { return Editor()->QoGetNative()->GetFont(); };
    auto cellFont = [&](int row)
    {
        return static_cast<const HFONT__*>(
                   view.GetFont(QoGridCellPos{EditCatalogueView::kDescription, row})->m_hObject)
            ->font;
    };
    // The default font, the big one, the default again and the big one again: the field kept from
    // one edit serves the next.
    for (int row : {4, 6, 4, 6})
    {
        SCOPED_TRACE(row);
        EditByF2(row);
        // EditByF2 cannot stop this test when it fails, and the next lines use the editor.
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(fieldFont(), cellFont(row));
        EXPECT_EQ(fieldFont().GetWeight() == wxFONTWEIGHT_BOLD, row == 6);
        input.Char(WXK_ESCAPE);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    }
}

TEST_F(GridEditTest, TabStoresAndMovesOnAndBeepsWhereNoOtherCellIsEditable)
{
    EditByF2(6);
    input.Char('x');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"x"; }));
    // The description is the last column, so the next editable cell in reading order is the
    // description one row down.
    input.Char(WXK_TAB);
    // Waits for the row as well as the focus: the focus alone would be true at once, from the edit
    // in row 6 that is still open.
    ASSERT_TRUE(QoPumpUntil([&] { return EditorHasFocus() && grid.GetEditedCell().row == 7; }));
    EXPECT_EQ(Description(6), u"x");
    EXPECT_EQ(grid.GetCurrentCell().row, 7);
    QoPumpFor(30);
    EXPECT_EQ(Selection(), std::make_pair(0, int(Description(7).size())));
    input.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(QoPumpUntil([&] { return EditorHasFocus() && grid.GetEditedCell().row == 6; }));
    EXPECT_EQ(Editor()->QoGetWindowText(), u"x");
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));

    // The only editable cell: Tab stores, ends the edit and beeps.
    view.editableRow = 6;
    EditByF2(6);
    input.Char('y');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"y"; }));
    // Taken just before the key, so beeps from earlier in the run do not count.
    const int beeps = QoMessageBeepCount();
    input.Char(WXK_TAB);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    EXPECT_EQ(QoMessageBeepCount(), beeps + 1);
    EXPECT_EQ(QoLastMessageBeepType(), MB_OK);
    EXPECT_EQ(Description(6), u"y");
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(GridEditTest, CtrlEnterBreaksLinesInTheCellsOwnLineBreakAndGrowsTheRowInLineMode2)
{
    struct Case
    {
        int lineMode;
        std::u16string lineBreak;
        std::u16string stored;
    };
    // In line mode 0 Ctrl+Enter adds no break, so "one" and "two" join to "onetwo". In modes 1 and
    // 2 the break is stored in the form the view names, though the editor itself shows it as "\n".
    const Case cases[] = {
        {2, u"\n", u"one\ntwo"},
        {2, u"\r\n", u"one\r\ntwo"},
        {1, u"\r\n", u"one\r\ntwo"},
        {0, u"\r\n", u"onetwo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("line mode " + std::to_string(c.lineMode) + ", break " + Narrow(c.lineBreak));
        view.lineMode = c.lineMode;
        view.lineBreak = c.lineBreak;
        // Written past SetData, so the grid learns nothing of it; the layout has to be
        // recalculated before the row's height is taken as the starting value.
        Description(1) = u"one";
        grid.RecalcLayout(false);
        grid.Invalidate();
        QoPumpFor(30);
        const auto& spans = grid.GetSpanTable(true);
        // Entry 0 is the fixed row, so data row 1 is entry 2. The table is held by reference and
        // read again on each call, which is how later heights show up.
        auto rowHeight = [&] { return spans[2].end - spans[2].start; };
        const int before = rowHeight();
        EditByF2(1);
        // F2 selects the whole text; End drops the selection and puts the caret behind "one", or
        // the break would replace it.
        input.Char(WXK_END);
        QoPumpFor(20);
        input.Char(WXK_RETURN, wxMOD_CONTROL);
        input.Text("two");
        // Six characters are enough for each case: "onetwo" has 6 and "one\ntwo" has 7.
        ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText().size() >= 6; }));
        QoPumpFor(50);
        if (c.lineMode == 2)
        {
            EXPECT_GT(rowHeight(), before) << "the row grew while typing";
            EXPECT_EQ(EditorRect(), view.GetContentRect(QoGridCellPos{EditCatalogueView::kDescription, 1}))
                << "the editor grew with it";
            QoGrabClient(grid).SaveFile(QoPictureFolder() + "/edit-grown-row.png", wxBITMAP_TYPE_PNG);
        }
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
        EXPECT_EQ(Description(1), c.stored);
        // The text stayed on one line, so neither the higher row nor the reopened editor applies.
        if (c.lineMode == 0)
            continue;
        EXPECT_GT(rowHeight(), before) << "the stored text's row is two lines high";
        // Opened again, the editor shows each stored break as a line break.
        EditByF2(1);
        EXPECT_EQ(Editor()->QoGetWindowText(), u"one\ntwo");
        EXPECT_EQ(Editor()->SendMessage(EM_GETLINECOUNT), 2);
        input.Char(WXK_ESCAPE);
        ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    }
}

TEST_F(GridEditTest, APressOutsideTheCellCommitsAndFocusElsewhereLeavesTheEditOpen)
{
    EditByF2(3);
    input.Char('z');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"z"; }));
    // Another window of the program takes the focus: the edit stays.
    ClickAt(other, CPoint(10, 10));
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &other; }));
    QoPumpFor(100);
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(Editor()->QoGetWindowText(), u"z");
    // A press on another cell of the grid ends it, storing.
    ClickAt(grid, grid.GetVisibleCellRect(QoGridCellPos{0, 8}, false).CenterPoint());
    ASSERT_TRUE(QoPumpUntil([&] { return !grid.IsEditing(); }));
    EXPECT_EQ(Description(3), u"z");
    EXPECT_TRUE(QoPumpUntil([&] { return grid.GetCurrentCell().row == 8; }));

    // The grid taking the focus from the editor ends the edit too.
    EditByF2(5);
    input.Char('w');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"w"; }));
    // Differs from the other field taking the focus: here the grid itself takes it back, which
    // commits the text.
    grid.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return !grid.IsEditing(); }));
    EXPECT_EQ(Description(5), u"w");
}

TEST_F(GridEditTest, AnEndTheViewRefusesKeepsTheEditorUnlessForced)
{
    const std::u16string before = Description(2);
    view.refuse = true;
    EditByF2(2);
    input.Char('k');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"k"; }));
    input.Char(WXK_RETURN);
    // The edit is expected to survive, so there is no change to wait for.
    QoPumpFor(150);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_TRUE(EditorHasFocus()) << "the refused end gives the editor the focus again";
    // The same refusal through a direct call: EndEdit reports false and the editor stays open.
    EXPECT_FALSE(grid.EndEdit(true, false));
    EXPECT_TRUE(grid.IsEditing());
    // A forced end closes without storing.
    EXPECT_TRUE(grid.EndEdit(true, true));
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Description(2), before);
    EXPECT_EQ(cells.stores, 0);
}

TEST_F(GridEditTest, TheEditCommandsGoToTheEditorWhileACellIsEdited)
{
    // Without an edit only Select All works on the grid.
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(Enabled(ID_EDIT_SELECT_ALL));

    const std::u16string before = Description(3);
    EditByF2(3);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_CLEAR));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    // Calls the command handler directly, as a menu choice would, so no shortcut key is involved.
    grid.OnCmdMsg(ID_EDIT_CUT, int(CN_COMMAND), nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText().empty(); }));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY)) << "nothing selected";
    EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL)) << "no text";
    // The program may hand over the cut text a little later; Paste is offered once the clipboard
    // holds Unicode text.
    ASSERT_TRUE(QoPumpUntil([&] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    grid.OnCmdMsg(ID_EDIT_PASTE, int(CN_COMMAND), nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == before; }));
    EXPECT_EQ(Selection().first, Selection().second);
    grid.OnCmdMsg(ID_EDIT_SELECT_ALL, int(CN_COMMAND), nullptr);
    EXPECT_EQ(Selection(), std::make_pair(0, int(before.size())));
    grid.OnCmdMsg(ID_EDIT_CLEAR, int(CN_COMMAND), nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText().empty(); }));
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Editor() == nullptr; }));
    // The field was emptied twice, but Escape drops the edit, so the stored text is untouched.
    EXPECT_EQ(Description(3), before);
}

TEST_F(GridEditTest, TheEditorFollowsTheScrollAndLeavesTheWindowWhenItsCellDoes)
{
    const QoGridCellPos cell{EditCatalogueView::kDescription, 2};
    EditByF2(2);
    ASSERT_EQ(EditorRect(), view.GetContentRect(cell));
    ExpectEditorPlacesAsOnTheScreen();
    // One line is one row here, so row 1 becomes the first visible row and row 2, the edited one,
    // is still in view.
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    QoPumpFor(30);
    ASSERT_EQ(grid.GetFirstVisible().row, 1);
    EXPECT_EQ(EditorRect(), view.GetContentRect(cell)) << "moved with its cell";
    ExpectEditorPlacesAsOnTheScreen();
    // Together with the first step that makes four rows, so the edited row 2 lies above the first
    // visible row.
    for (int k = 0; k < 3; ++k)
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    QoPumpFor(30);
    // The editor is moved out beyond the top or left edge rather than closed, which is how it can
    // keep the focus and its text.
    CRect gone = EditorRect();
    EXPECT_TRUE(gone.bottom <= 0 || gone.right <= 0)
        << "outside the window: " << gone.left << "," << gone.top;
    ExpectEditorPlacesAsOnTheScreen();
    EXPECT_TRUE(EditorHasFocus()) << "and still editing";
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    QoPumpFor(30);
    EXPECT_EQ(EditorRect(), view.GetContentRect(cell));
    ExpectEditorPlacesAsOnTheScreen();
    // Typing makes the edited cell visible again.
    for (int k = 0; k < 4; ++k)
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    input.Char('m');
    ASSERT_TRUE(QoPumpUntil([&] { return grid.GetFirstVisible().row <= 2; }));
    EXPECT_EQ(EditorRect(), view.GetContentRect(cell));
}

TEST_F(GridEditTest, DestroyingTheGridEndsAnEditWithoutStoring)
{
    const std::u16string before = Description(2);
    EditByF2(2);
    input.Char('d');
    ASSERT_TRUE(QoPumpUntil([&] { return Editor()->QoGetWindowText() == u"d"; }));
    // No EndEdit comes first: destroying the window has to close the editor itself and drop the
    // "d".
    grid.DestroyWindow();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Description(2), before);
    EXPECT_EQ(cells.stores, 0);
}

// Which cell Tab reaches: reading order across the row first, the fixed cells included in the walk,
// wrapping at both ends; a cell that merges into another is never a target.
class NextCellView : public QoGridTextView
{
public:
    bool IsEditable(QoGridCellPos cell) override { return editable.count({cell.column, cell.row}) != 0; }
    // A merged cell reports its left neighbour as owner, so (2, 3) belongs to (1, 3); the other
    // cells own themselves.
    QoGridCellPos GetOwnerCell(QoGridCellPos cell) override
    {
        return merged.count({cell.column, cell.row}) != 0 ? QoGridCellPos{cell.column - 1, cell.row} : cell;
    }
    std::set<std::pair<int, int>> editable;
    std::set<std::pair<int, int>> merged;
};

TEST(GridNextCell, ReadingOrderWrapsAndSkipsMergedAndLockedCells)
{
    NextCellView view;
    QoTestTextCells cells(3, 4, 1, 1);
    cells.m_custom = &view;
    view.Attach(&cells);
    // No window is created; the walk needs just the counts and the view.
    QoGrid grid;
    cells.Attach(&grid);
    grid.SetFixedCount(CSize(1, 1));
    grid.SetSize(CSize(3, 4));
    // The cell (2, 3) is editable and merged at once, so when the walk passes it by, the merge is
    // the reason.
    view.editable = {{0, 0}, {2, 0}, {1, 2}, {-1, 3}, {2, 3}};
    view.merged = {{2, 3}};
    struct Case
    {
        QoGridCellPos from;
        bool forward;
        QoGridCellPos expected;
    };
    const Case cases[] = {
        {{0, 0}, true, {2, 0}},   // along the row
        {{2, 0}, true, {1, 2}},   // on to a later row
        {{1, 2}, true, {-1, 3}},  // the fixed column counts; (2, 3) merges into (1, 3)
        {{-1, 3}, true, {0, 0}},  // from the last row round through the fixed row
        {{0, 0}, false, {-1, 3}}, // backwards round the start
        {{1, 2}, false, {2, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.NextCellPosition(c.from, c.forward), c.expected)
            << c.from.column << "," << c.from.row << (c.forward ? " forward" : " backward");
    view.editable = {{1, 1}};
    // With nowhere else to go the walk comes back to the starting cell, which tells the caller
    // that there is no target.
    EXPECT_EQ(grid.NextCellPosition(QoGridCellPos{1, 1}, true), (QoGridCellPos{1, 1})) << "no other cell";
}
} // namespace
