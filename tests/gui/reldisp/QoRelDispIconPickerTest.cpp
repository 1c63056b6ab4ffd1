// Icon cells: the icon and its overlays drawn centred, and the picker opened by a real click, with
// the cell's icon selected; a click on an entry commits its name, Enter with no selection commits
// nothing, Escape cancels, and the picker follows its cell when the window scrolls.
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispElementIcon.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/SolidIcon.h"
#include "tests/gui/reldisp/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Drives an icon cell's picker from real pointer clicks and keystrokes and judges the result by
// what the view was told. IconView supplies each item's icon and the list of choices, and writes
// every value change and end of edit to a log. The fixture puts that view in a visible window;
// Open() clicks the middle of a cell and waits until the picker's list exists and has the focus.
// From then on input goes to the list, a null List() signals that the picker has closed, and the
// log is read last. The drawing test skips the input and paints the cell's element into memory.
constexpr COLORREF kPickerRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 180, 0);
constexpr COLORREF kPickerBlue = RGB(0, 0, 220);
constexpr COLORREF kYellow = RGB(230, 230, 0);

// Items of one icon cell each; the picker offers three coloured icons.
class IconView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    // Element() asks the view for its cached element under this same number, so the two must
    // change together.
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 4; }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell&) override
    {
        // The cell's value is the icon handle itself. Indexing the map adds a null icon for an
        // item that has none yet.
        return reinterpret_cast<QoRelDispCellValue>(icons[item]);
    }
    void SetCellValue(QoRelDispItem item, const QoRelDispCell&, const QoString& text) override
    {
        // Only logs the call. The icon map stays as it was, so a cell keeps its old icon even
        // after a commit.
        log.push_back("set " + std::to_string(item) + " " + text.ToUTF8String());
    }
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    bool IsCellEditable(QoRelDispItem, const QoRelDispCell&) override { return true; }
    bool GetIconChoices(QoRelDispItem, const QoRelDispCell&, std::vector<QoRelDispIconEntry>& entries,
                        SIZE& size) override
    {
        entries = choices;
        size = SIZE{16, 16};
        return true;
    }
    void GetOverlayIcons(QoRelDispItem, const QoRelDispCell&, const RECT&, POINT centre,
                         std::vector<QoRelDispOverlayIcon>& list) override
    {
        // The overlay sits 4 pixels right of and below the centre: with the centre at (30, 20) its
        // own centre is (34, 24), and its 4 pixels run from 32 to 35 across and from 22 to 25
        // down.
        if (overlay != nullptr)
            list.push_back(QoRelDispOverlayIcon{overlay, SIZE{4, 4}, POINT{centre.x + 4, centre.y + 4}});
    }
    SIZE GetImageSize(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        // One zero dimension is enough to make the size empty; the height stays 16.
        return zeroSize ? SIZE{0, 16} : QoRelDispItemViewBase_GridItem::GetImageSize(item, cell);
    }
    void OnEndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override
    {
        // The base class runs first, so whatever it causes to be logged stands before the "end"
        // entry.
        QoRelDispItemViewBase_GridItem::OnEndEdit(item, cell, commit);
        log.push_back(commit ? "end commit" : "end cancel");
    }
    // Taking the log also empties it, which lets a test that opens two pickers check the second
    // one on its own.
    std::string TakeLog() { return TakeJoinedLog(log); }

    std::map<QoRelDispItem, HICON> icons;
    std::vector<QoRelDispIconEntry> choices;
    HICON overlay = nullptr;
    bool zeroSize = false;
    std::vector<std::string> log;
};

using IconWindow = SingleViewWindow<IconView, 30>;

class IconPicker : public testing::Test
{
protected:
    void SetUp() override
    {
        red = QoSolidIcon(16, kPickerRed);
        green = QoSolidIcon(16, kGreen);
        blue = QoSolidIcon(16, kPickerBlue);
        yellow = QoSolidIcon(16, kYellow);
        // The order fixes the row numbers that the tests use: green is selection 1 and blue is
        // selection 2.
        w.view.choices = {{red, u"red"}, {green, u"green"}, {blue, u"blue"}};
        // Item 4 alone gets an icon that is not among the choices, for the case where the picker
        // opens without a selection.
        for (QoRelDispItem item = 1; item <= 30; ++item)
            w.view.icons[item] = item == 4 ? yellow : green;
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"icons", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0));
        ASSERT_TRUE(w.Create(&frame, 10, 10, 300, 200, false, true, 1, false));
        w.SetAutoScroll(SB_VERT, true);
        w.RelayoutAll(nullptr);
        w.SetFocus();
        // Simulated keys and clicks go to whatever the screen has in front, so no test starts
        // before the window really has the focus.
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
        QoPumpFor(50);
    }
    void TearDown() override
    {
        // A test that stopped halfway may leave a picker open. It is ended without a commit while
        // its window still exists.
        w.EndEditForced(false);
        w.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
        // The view and its choices hold these handles without owning them, so they are destroyed
        // after the windows that could still draw them.
        for (HICON icon : {red, green, blue, yellow})
            DestroyIcon(icon);
    }
    QoRelDispBasisGuiElement_Icon* Element()
    {
        // The cast is unchecked and relies on the view reporting kind 4 for its cells.
        return static_cast<QoRelDispBasisGuiElement_Icon*>(w.view.GetCachedElement(4));
    }
    QoRelDispBasisGuiElement_Icon_Edit* List()
    {
        // Null while no picker is open, which is how the tests see it open and close.
        return static_cast<QoRelDispBasisGuiElement_Icon_Edit*>(w.view.GetIconEditWindow());
    }
    void ClickAt(CWnd& window, POINT client)
    {
        MovePointerTo(input, window, client);
        input.MouseClick();
    }
    void Open(QoRelDispItem item)
    {
        const RECT r = ClientCellRect(w, w.view, item, QoRelDispCell{0, 0});
        // Keeps this click from joining an earlier one into a double click, as could happen when a
        // test opens a second picker.
        QoPumpPastMultiClick();
        ClickAt(w, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // Waiting for the window alone would not do: keys sent before the list has the focus would
        // go elsewhere. A failure here only leaves Open(), hence the ASSERT_NO_FATAL_FAILURE
        // around its calls.
        ASSERT_TRUE(QoPumpUntil([&] { return List() != nullptr && CWnd::GetFocus() == List(); }))
            << "list " << List() << " focus " << CWnd::GetFocus() << " window " << &w << " log " << w.view.TakeLog();
        QoPumpFor(30);
    }

    HICON red = nullptr;
    HICON green = nullptr;
    HICON blue = nullptr;
    HICON yellow = nullptr;
    CWnd frame;
    IconWindow w;
    wxUIActionSimulator input;
};

TEST_F(IconPicker, TheIconAndItsOverlaysAreDrawnCentredAndAZeroSizeDrawsNothing)
{
    QoRelDispBasisGuiElement_Icon* element = Element();
    // Item 3 has the green icon. The element needs an item and cell before it can be drawn outside
    // a window paint.
    element->Attach(3, QoRelDispCell{0, 0});
    w.view.overlay = red;
    QoMemorySurface surface(60, 40);
    RECT cell{0, 0, 60, 40};
    // The 16-pixel icon covers 22 to 37 across and 12 to 27 down, so the checks below take its two
    // outer corners and the pixel just left of it.
    element->Draw(cell, &surface.dc, true);
    const wxImage picture = surface.Image();
    // A 16-pixel green icon centred on (30, 20), a 4-pixel red overlay on (34, 24).
    EXPECT_EQ(QoImagePixel(picture, 22, 12), kGreen);
    EXPECT_EQ(QoImagePixel(picture, 37, 27), kGreen);
    EXPECT_EQ(QoImagePixel(picture, 21, 20), RGB(255, 255, 255));
    EXPECT_EQ(QoImagePixel(picture, 33, 23), kPickerRed);
    EXPECT_EQ(QoImagePixel(picture, 35, 25), kPickerRed);
    EXPECT_EQ(QoImagePixel(picture, 36, 26), kGreen);

    w.view.zeroSize = true;
    QoMemorySurface empty(60, 40);
    element->Draw(cell, &empty.dc, true);
    EXPECT_EQ(QoImagePixel(empty.Image(), 30, 20), RGB(255, 255, 255));
}

TEST_F(IconPicker, AClickOpensThePickerOnTheCellsIconAndAClickOnAnEntryCommitsItsName)
{
    ASSERT_NO_FATAL_FAILURE(Open(3));
    QoRelDispBasisGuiElement_Icon_Edit* list = List();
    EXPECT_EQ(list->GetDlgCtrlID(), 128);
    ASSERT_EQ(list->GetEntries().size(), 3u);
    EXPECT_EQ(list->GetCurSel(), 1) << "the cell's green icon";
    EXPECT_TRUE(list->GetShowIcons());
    // The picker lies on the item window, over the cell.
    EXPECT_EQ(list->GetParent()->GetParent(), &w);
    const int row = list->GetRowHeight();
    ASSERT_GT(row, 0);
    // The middle of the third row, which is blue: with rows 20 pixels high, y is 40 + 10 = 50.
    ClickAt(*list, POINT{20, row * 2 + row / 2});
    ASSERT_TRUE(QoPumpUntil([&] { return List() == nullptr; }))
        << "list " << List() << " focus " << CWnd::GetFocus() << " log " << w.view.TakeLog();
    QoPumpFor(20);
    EXPECT_EQ(w.view.TakeLog(), "set 3 blue, end commit");
}

TEST_F(IconPicker, AnIconNotAmongTheChoicesOpensWithNoSelectionAndEnterCommitsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open(4));
    EXPECT_EQ(List()->GetCurSel(), -1);
    // With nothing selected, Enter still ends the edit as a commit, but no "set" entry comes
    // before it.
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return List() == nullptr; }));
    EXPECT_EQ(w.view.TakeLog(), "end commit");

    // Keys move the selection; Escape leaves the cell as it was.
    ASSERT_NO_FATAL_FAILURE(Open(5));
    // Item 5 is green, so the list opens on row 1 and Up leads to row 0. The selection has changed
    // by the time Escape arrives, yet no value is set.
    input.Char(WXK_UP);
    ASSERT_TRUE(QoPumpUntil([&] { return List()->GetCurSel() == 0; }));
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return List() == nullptr; }));
    EXPECT_EQ(w.view.TakeLog(), "end cancel");
}

TEST_F(IconPicker, ThePickerFollowsItsCellWhenTheWindowScrolls)
{
    ASSERT_NO_FATAL_FAILURE(Open(6));
    // The list lies inside a frame of its own, and it is that frame whose place on the screen is
    // compared.
    CWnd* picker = List()->GetParent();
    RECT before{};
    picker->GetWindowRect(&before);
    POINT offset;
    w.GetScrollOffset(offset, false);
    w.Scroll(SB_VERT, SB_LINEDOWN, 1);
    POINT scrolled;
    w.GetScrollOffset(scrolled, false);
    // The distance is measured, not assumed. It must be above zero, or the picker would pass the
    // check below without having moved.
    const LONG moved = scrolled.y - offset.y;
    ASSERT_GT(moved, 0);
    // The follow timer runs every 150 ms.
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            RECT now{};
            picker->GetWindowRect(&now);
            return now.top == before.top - moved;
        },
        1000));
    // Scrolling must move the picker, not close it.
    ASSERT_NE(List(), nullptr);
}
} // namespace
