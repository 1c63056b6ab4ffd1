// Combo cells in a tree grid: each line offers the XML Schema built-in type names of the datatype
// library; the cell draws its drop button, a press on it drops the list, Enter commits and Escape
// cancels, and the open list follows its cell while the window scrolls.
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "gui/reldisp/QoRelDispElementComboBox.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDisp_TreeGrid.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace
{
// Records what the combo cells commit; Enter may be refused.
class RecordingView : public QoRelDisp_TreeGrid_VB
{
public:
    using QoRelDisp_TreeGrid_VB::QoRelDisp_TreeGrid_VB;
    void SetCellValue(QoRelDispItem item, const QoRelDispCell& cell, const QoString& text) override
    {
        // The base class is not called, so a commit is only recorded here, with the cell's column
        // and the text as UTF-8.
        commits.push_back({item, cell.x, Utf8(text)});
    }
    // Cancelling (commit false) is allowed whatever acceptEnter says; a commit goes through only
    // while acceptEnter is true.
    bool CanEndEdit(bool commit, bool) override { return !commit || acceptEnter; }
    struct Commit
    {
        QoRelDispItem item;
        int column;
        std::string text;
    };
    std::vector<Commit> commits;
    bool acceptEnter = true;
};

class RecordingParent : public QoRelDisp_TreeGridParent
{
public:
    // A null grid falls back to the parent's own tree grid window. SetUp later gets this same view
    // back with a dynamic_cast.
    QoRelDisp_TreeGrid_VB* CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid) override
    {
        return new RecordingView(grid != nullptr ? grid : GetTreeGridWindow());
    }
};

// Builds a popup frame with the grid's host inside it and 40 lines of two cells: a plain name in
// column 0 and a combo in column 1. The helpers find a cell through its render data, so they need
// the layout that SetUp does last.
class ComboCellTest : public testing::Test
{
protected:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 260;

    void SetUp() override
    {
        // The 46 built-in type names of XML Schema, as the datatype library knows them.
        for (int code = 1; code <= 46; ++code)
            typeNames.push_back(GetBuiltinTypeName(code));
        // Each name must be found again by the lookup; the check is for a nonzero code, not for
        // the code it came from.
        for (const QoString& name : typeNames)
            ASSERT_NE(FindBuiltInTypeCode(name.c_str()), 0) << Utf8(name);
        ASSERT_EQ(typeNames.size(), 46u);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"combo cells", WS_POPUP | WS_VISIBLE,
                                   CRect(40, 40, 40 + kWidth, 40 + kHeight), nullptr, 0));
        ASSERT_TRUE(
            host.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &frame, 5));
        // The grid and its view exist once the host window is created, so both are fetched only
        // now.
        grid = host.GetTreeGridWindow();
        view = dynamic_cast<RecordingView*>(grid->GetTreeGridItemView());
        ASSERT_NE(view, nullptr);
        host.GetHeader()->AddColumn(QoString(u"Attribute"), 0, 120, 0, 0xFFFFFF);
        host.GetHeader()->AddColumn(QoString(u"Type"), 120, 300, 0, 0xFFFFFF);
        host.GetHeader()->Relayout();
        for (int i = 0; i < 40; ++i)
        {
            // The line gets a raw pointer to this text. Adding to the end of a deque does not move
            // the strings already in it, so pointers handed out earlier stay valid; a growing
            // vector could move them.
            names.push_back(u"attribute" + std::u16string(QoString::FromUTF8(std::to_string(i)).c_str()));
            QoRelDisp_TreeGrid_Line* line = grid->GetRootLine()->children.AddLine(uint64_t(i));
            line->AddStringPart(names.back().c_str());
            // Every line gets its own heap copy of the names; the fixture keeps no pointer to it.
            auto* list = new qovector<QoString>(typeNames.begin(), typeNames.end());
            line->AddStringPart(typeNames[size_t(i) % typeNames.size()].c_str(), true, 0, false, 1, list,
                                true);
            lines.push_back(line);
        }
        // Creates the render data that DataOf and TypeCell look up.
        grid->RelayoutAll(nullptr);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        // Some tests finish with an editor still open, so it is ended without a commit before its
        // windows go. The grid is null if SetUp failed before fetching it, since TearDown runs
        // even then.
        if (grid != nullptr)
            grid->EndEditForced(false);
        host.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(1);
    }

    // Null when the line has no render data or data of another kind; TypeCell uses the result
    // unchecked, so its line must be laid out.
    QoRelDispRenderItemDataBase_GridItem* DataOf(QoRelDisp_TreeGrid_Line* line)
    {
        return dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(
            grid->GetRenderingBase()->FindRenderData(line->AsItem(), false, false, false));
    }
    // Combo cells are of kind 3 and share this one cached element, so a test calls Attach to
    // choose the cell before it measures.
    QoRelDispBasisGuiElement_ComboBox* Element()
    {
        return dynamic_cast<QoRelDispBasisGuiElement_ComboBox*>(view->GetCachedElement(3));
    }
    // A press and release at a content point of the window.
    void Click(POINT content)
    {
        // Cell rectangles are in content coordinates but mouse messages carry client ones:
        // scrolled down by 30, a content y of 100 is sent as 70. SendMessage returns after the
        // grid has handled the message, so callers can check the result at once.
        POINT offset;
        grid->GetScrollOffset(offset, false);
        const LPARAM at = MAKELPARAM(content.x - offset.x, content.y - offset.y);
        grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        grid->SendMessage(WM_LBUTTONUP, 0, at);
    }
    RECT TypeCell(QoRelDisp_TreeGrid_Line* line) { return DataOf(line)->GetCellRecord({1, 0})->drawRect; }
    // Opens the editor of a line's type cell with a press on its drop button.
    QoRelDispBasisGuiElement_ComboBox_Edit* OpenByButton(QoRelDisp_TreeGrid_Line* line)
    {
        const RECT cell = TypeCell(line);
        // Four pixels in from the right edge falls on the drop button, at half the cell's height.
        Click(POINT{cell.right - 4, (cell.top + cell.bottom) / 2});
        QoRelDispBasisGuiElement_ComboBox* element = Element();
        if (element == nullptr || element->GetComboEditor() == nullptr)
            return nullptr;
        // The editor keeps ownership. The pointer is good only while this edit lasts, so tests
        // open the cell again rather than reuse it.
        return element->GetComboEditor()->dropDown.get();
    }

    std::vector<QoString> typeNames;
    std::deque<std::u16string> names;
    std::vector<QoRelDisp_TreeGrid_Line*> lines;
    CWnd frame;
    RecordingParent host;
    QoRelDisp_TreeGrid_RelDisp* grid = nullptr;
    RecordingView* view = nullptr;
};

TEST_F(ComboCellTest, TheCellReservesAndDrawsItsDropButton)
{
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    QoRelDispBasisGuiElement_ComboBox* element = Element();
    ASSERT_NE(element, nullptr);
    const QoRelDispItem item = lines[3]->AsItem();
    EXPECT_EQ(view->GetCellKind(item, {1, 0}), 3);
    EXPECT_EQ(view->GetComboEntryCount(item, 1), 46);
    CClientDC dc(grid);
    // The cached drawing state is reset after each Attach, so that neither measurement reuses what
    // was computed for the other element.
    element->Attach(item, {1, 0});
    view->ResetDrawCache();
    const SIZE measured = element->Measure(&dc);
    // The plain text element of kind 1, attached to the same cell, gives the size without a
    // button. With a text 60 wide and a button of 17, the combo must measure 60 + 17 + 2 = 79.
    QoRelDispBasisGuiElement* text = view->GetElement(item, {1, 0}, 1);
    text->Attach(item, {1, 0});
    view->ResetDrawCache();
    const SIZE plain = text->Measure(&dc);
    view->ResetDrawCache();
    EXPECT_EQ(measured.cx, plain.cx + button + 2);
    EXPECT_EQ(measured.cy, std::max<LONG>(plain.cy, button));

    // Width unscaled, height zoomed.
    element->Attach(item, {1, 0});
    EXPECT_EQ(element->GetDropButtonSize().cx, button);
    EXPECT_EQ(element->GetDropButtonSize().cy, button);
    grid->zoom = 2.0f;
    EXPECT_EQ(element->GetDropButtonSize().cx, button);
    EXPECT_EQ(element->GetDropButtonSize().cy, 2 * button);
    // The pixel checks below expect the unzoomed button.
    grid->zoom = 1.0f;

    // The button's part of the cell, by x alone.
    const RECT cell = TypeCell(lines[3]);
    const RECT margins = view->GetCellMargins(item, {1, 0});
    // First x that belongs to the button. With a right edge of 420, a margin of 2 and a button of
    // 17 it is 401, so 401 hits and 400 misses.
    const LONG edge = cell.right - margins.right - button;
    EXPECT_TRUE(element->IsInDropButton(POINT{edge, cell.top}));
    EXPECT_FALSE(element->IsInDropButton(POINT{edge - 1, cell.top}));

    // On the screen: the button face at the cell's right, its black arrow in the middle.
    QoMemorySurface surface(kWidth, kHeight);
    // The grid paints its client area into the memory surface, so the picture does not depend on
    // what covers the window; content positions must have the scroll offset taken off.
    grid->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    const wxImage image = surface.Image();
    POINT offset;
    grid->GetScrollOffset(offset, false);
    const int y = (cell.top + cell.bottom) / 2 - offset.y;
    // The painted button starts one pixel left of the hit area; three pixels further in lies its
    // plain face, beside the arrow.
    const int faceX = cell.right - margins.right - 1 - button + 3 - offset.x;
    EXPECT_EQ(QoImagePixel(image, faceX, y + 4), GetSysColor(COLOR_BTNFACE));
    int black = 0;
    for (int x = cell.right - margins.right - 1 - button - offset.x;
         x < cell.right - margins.right - 1 - offset.x; ++x)
        for (int dy = -4; dy <= 4; ++dy)
            black += QoImagePixel(image, x, y + dy) == RGB(0, 0, 0) ? 1 : 0;
    // The arrow is four rows of 7, 5, 3 and 1 pixels, 16 in all. Any other black pixel in the nine
    // rows scanned across the button would raise the count.
    EXPECT_EQ(black, 7 + 5 + 3 + 1);
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    std::filesystem::create_directories(folder);
    image.SaveFile(folder + "/combo-cells.png", wxBITMAP_TYPE_PNG);
}

TEST_F(ComboCellTest, ATextClickOnlyFocusesAndAButtonPressDropsTheList)
{
    const RECT cell = TypeCell(lines[2]);
    // Six pixels in from the left is on the text, well away from the button.
    Click(POINT{cell.left + 6, (cell.top + cell.bottom) / 2});
    ASSERT_NE(Element(), nullptr);
    EXPECT_EQ(Element()->GetComboEditor(), nullptr);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(view->GetFocusCell(), (QoRelDispCell{1, 0}));

    QoRelDispBasisGuiElement_ComboBox_Edit* dropDown = OpenByButton(lines[2]);
    ASSERT_NE(dropDown, nullptr);
    EXPECT_TRUE(grid->IsEditing());
    EXPECT_EQ(Utf8(dropDown->GetText()), Utf8(typeNames[2]));
    QoRelDispComboBoxEdit* field = dropDown->GetEditField();
    ASSERT_NE(field, nullptr);
    // The list shows up only while messages are pumped, so it cannot be expected right after the
    // press.
    ASSERT_TRUE(QoPumpUntil([&] { return field->IsListVisible(); }));
    EXPECT_EQ(dropDown->GetItemCount(), 46);

    // As wide as the widest name (with the list's frame and scroll bar), at most 10 rows high.
    CRect list;
    field->GetListGrid()->GetWindowRect(&list);
    CClientDC dc(dropDown);
    // Measured with the font of the list's own cells, or the widths would not compare. DT_CALCRECT
    // computes the rectangle without drawing.
    CFont* old = dc.SelectObject(dropDown->GetComboView().GetFont(QoGridCellPos{0, 0}));
    int widest = 0;
    for (const QoString& name : typeNames)
    {
        CRect r(0, 0, 0, 0);
        dc.DrawText(name.c_str(), int(name.GetLength()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        widest = std::max(widest, int(r.Width()));
    }
    dc.SelectObject(old);
    // A widest name of 120 and a scroll bar of 17 give 120 + 4 + 17 = 141.
    EXPECT_EQ(list.Width(), widest + 4 + GetSystemMetrics(SM_CXVSCROLL));
    const int rowHeight = dropDown->GetComboView().GetTextHeight(QoGridCellPos{0, 0}, 0) + 2;
    // A text height of 15 makes rows of 17 and a list of 10 * 17 + 2 = 172, although there are 46
    // entries.
    EXPECT_EQ(list.Height(), 10 * rowHeight + 2);
    // Below the cell, in screen coordinates.
    CRect editor;
    dropDown->GetWindowRect(&editor);
    EXPECT_GT(list.top, editor.CenterPoint().y);
}

TEST_F(ComboCellTest, EnterCommitsWhenAllowedAndEscapeCancels)
{
    struct Case
    {
        UINT key;
        bool acceptEnter;
        bool ends;
        bool commits;
    };
    // 13 is Enter and 27 is Escape. A refused Enter leaves the edit open with nothing committed;
    // Escape ends it even when acceptEnter is false, because CanEndEdit lets every cancel through.
    const Case cases[] = {
        {13, true, true, true}, {13, false, false, false}, {27, true, true, false}, {27, false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.key) + (c.acceptEnter ? " accepted" : " refused"));
        view->commits.clear();
        view->acceptEnter = c.acceptEnter;
        QoRelDispBasisGuiElement_ComboBox_Edit* dropDown = OpenByButton(lines[5]);
        ASSERT_NE(dropDown, nullptr);
        QoRelDispComboBoxEdit* field = dropDown->GetEditField();
        ASSERT_NE(field, nullptr);
        field->SetWindowText(u"nonNegativeInteger");
        field->SendMessage(WM_CHAR, c.key, 1);
        EXPECT_EQ(Element()->GetComboEditor() == nullptr, c.ends);
        EXPECT_EQ(grid->IsEditing(), !c.ends);
        // Stops the test here on a wrong count, as commits[0] is read below.
        ASSERT_EQ(view->commits.size(), c.commits ? 1u : 0u);
        if (c.commits)
        {
            EXPECT_EQ(view->commits[0].item, lines[5]->AsItem());
            EXPECT_EQ(view->commits[0].column, 1);
            EXPECT_EQ(view->commits[0].text, "nonNegativeInteger");
        }
        // After a refused Enter the editor is still open; ending it lets the next case start with
        // none.
        grid->EndEditForced(false);
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_EQ(Element()->GetComboEditor(), nullptr);
    }
}

TEST_F(ComboCellTest, TheOpenListFollowsItsCellWhileTheWindowScrolls)
{
    QoRelDispBasisGuiElement_ComboBox_Edit* dropDown = OpenByButton(lines[1]);
    ASSERT_NE(dropDown, nullptr);
    QoRelDispComboBoxEdit* field = dropDown->GetEditField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return field->IsListVisible(); }));
    CRect before;
    field->GetListGrid()->GetWindowRect(&before);
    const int scrolled = grid->GetScrollPos(SB_VERT);
    grid->Scroll(SB_VERT, SB_LINEDOWN, 1);
    grid->UpdateWindow();
    const int delta = grid->GetScrollPos(SB_VERT) - scrolled;
    // Without real movement the wait below would succeed at once and prove nothing.
    ASSERT_GT(delta, 0);
    // The editor's timer moves the list within a few ticks.
    CRect after;
    // Each poll stores the list's rectangle in after, so the last one read is still there for the
    // check of its left edge. A list at 120 must reach 104 after scrolling by 16.
    EXPECT_TRUE(QoPumpUntil(
        [&]
        {
            field->GetListGrid()->GetWindowRect(&after);
            return after.top == before.top - delta;
        },
        3000));
    EXPECT_EQ(after.left, before.left);
    EXPECT_TRUE(field->IsListVisible());
}

TEST_F(ComboCellTest, ShiftTabCommitsAndMovesTheEditBackwards)
{
    // Tab moves only between editable cells: the line's name becomes one.
    (*lines[4])[0]->clickable = true;
    QoRelDispBasisGuiElement_ComboBox_Edit* dropDown = OpenByButton(lines[4]);
    ASSERT_NE(dropDown, nullptr);
    QoRelDispComboBoxEdit* field = dropDown->GetEditField();
    ASSERT_NE(field, nullptr);
    field->SetWindowText(u"token");
    // WM_CHAR does not say whether Shift is down, so the key state is overridden around the
    // message and released at once; the later Tab must count as forward.
    QoOverrideKeyState(VK_SHIFT, 1);
    field->SendMessage(WM_CHAR, '\t', 1);
    QoOverrideKeyState(VK_SHIFT, -1);
    // The combo's text is kept as the edit moves on to the line's first cell.
    EXPECT_EQ(Element()->GetComboEditor(), nullptr);
    ASSERT_EQ(view->commits.size(), 1u);
    EXPECT_EQ(view->commits[0].column, 1);
    EXPECT_EQ(view->commits[0].text, "token");
    // The combo's editor is gone, yet the grid is still editing: the edit now belongs to the name
    // cell of the same line.
    EXPECT_TRUE(grid->IsEditing());
    EXPECT_EQ(view->GetEditingItem(), lines[4]->AsItem());
    grid->EndEditForced(false);

    // Forward from the last cell there is nowhere to go: the edit stays.
    view->commits.clear();
    // The earlier drop-down went with its edit, so the cell is opened afresh.
    dropDown = OpenByButton(lines[4]);
    ASSERT_NE(dropDown, nullptr);
    dropDown->GetEditField()->SendMessage(WM_CHAR, '\t', 1);
    // acceptEnter is still true here, so it is the lack of a next cell, not a refusal by the view,
    // that keeps the edit open. TearDown ends it.
    EXPECT_NE(Element()->GetComboEditor(), nullptr);
    EXPECT_TRUE(view->commits.empty());
}
} // namespace
