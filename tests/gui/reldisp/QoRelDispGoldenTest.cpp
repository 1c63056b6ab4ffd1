// Item windows on the screen against reference pictures in tests/data/gui/reldisp. Shapes (lines,
// expanders, boxes, bars, backgrounds) must match to the pixel; inside a text cell only the amount of
// ink is compared, so that a different hinting of the same font still passes. A mismatch leaves the
// picture, the reference and their difference in the build folder's "pictures". QO_UPDATE_PICTURES=1
// writes the references instead.
#include "gui/reldisp/QoRelDispRenderData.h"
#include "platform/mfc/DialogControls.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Makes the folder the first time a mismatch needs it. wxMkdir makes one level only, so
// QO_BINARY_DIR itself must exist already.
std::string PictureFolder()
{
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    if (!wxDirExists(folder))
        wxMkdir(folder);
    return folder;
}

// The name comes from Scene::name and goes unchanged into the file name, so a renamed scene also
// needs its picture renamed or written again.
std::string ReferencePath(const std::string& name)
{
    return std::string(QO_SOURCE_DIR) + "/tests/data/gui/reldisp/" + name + ".png";
}

// Copies what the window shows at the moment of the call, without asking it to paint. The caller
// must have the painting finished first.
wxImage GrabClient(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    wxBitmap bitmap(client.Width(), client.Height(), 24);
    {
        // Both device contexts end with this block. The bitmap has to be out of the memory context
        // before ConvertToImage reads it below.
        wxClientDC source(window.QoGetWxWindow());
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, client.Width(), client.Height(), &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

bool Inside(const std::vector<RECT>& boxes, int x, int y)
{
    for (const RECT& r : boxes)
        if (QoRelDispPtInRect(r, POINT{x, y}))
            return true;
    return false;
}

// Pixels of a box that differ from its most frequent colour (its background).
int Ink(const wxImage& image, const RECT& box)
{
    // A histogram finds the background by itself, so the count works on white, selected and
    // tip-coloured cells alike without knowing their colour.
    std::map<COLORREF, int> counts;
    // The loops keep to the image, so a box that is partly scrolled out counts only its visible
    // pixels. A box wholly outside leaves the map empty and gives 0.
    for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, image.GetHeight()); ++y)
        for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, image.GetWidth()); ++x)
            ++counts[QoImagePixel(image, x, y)];
    int total = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
    {
        total += n;
        most = std::max(most, n);
    }
    // With 88 white, 7 black and 5 grey pixels, the total is 100 and the most frequent colour has
    // 88, so the ink is 12. A box of one colour gives 0, whatever that colour is.
    return total - most;
}

// Empty when the picture matches its reference; else what differs (and the three pictures saved).
std::string CompareWithReference(const std::string& name, const wxImage& actual,
                                 const std::vector<RECT>& textBoxes)
{
    const std::string reference = ReferencePath(name);
    // In this mode nothing is compared: the picture becomes the reference and the empty result
    // lets the test pass. The value of the variable does not matter, only that it is set.
    if (std::getenv("QO_UPDATE_PICTURES") != nullptr)
    {
        wxFileName::Mkdir(wxFileName(reference).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        actual.SaveFile(reference, wxBITMAP_TYPE_PNG);
        return std::string();
    }
    wxImage expected;
    // An absent or unreadable reference is a failure, not a pass, so a new scene cannot go
    // unnoticed. This return comes before the saving below, so no pictures are left for it.
    if (!wxFileExists(reference) || !expected.LoadFile(reference, wxBITMAP_TYPE_PNG))
        return "no reference picture " + reference + " (QO_UPDATE_PICTURES=1 writes it)";
    std::string problems;
    // The difference picture starts white. Text cells become pale blue, differing shape pixels
    // red, and a text cell with the wrong ink gets orange lines at its top and bottom.
    wxImage diff(actual.GetWidth(), actual.GetHeight());
    diff.SetRGB(wxRect(0, 0, diff.GetWidth(), diff.GetHeight()), 255, 255, 255);
    // Pictures of different size are not compared further, because the loops below read both
    // images at the coordinates of the actual one. The difference picture then stays white.
    if (expected.GetWidth() != actual.GetWidth() || expected.GetHeight() != actual.GetHeight())
        problems = "size differs";
    else
    {
        int shapes = 0;
        for (int y = 0; y < actual.GetHeight(); ++y)
            for (int x = 0; x < actual.GetWidth(); ++x)
            {
                // Text cells are taken out first, so a pixel inside one can never count as a
                // shape, even where an expander or a line crosses the cell.
                if (Inside(textBoxes, x, y))
                {
                    diff.SetRGB(x, y, 220, 220, 255);
                    continue;
                }
                if (QoImagePixel(actual, x, y) != QoImagePixel(expected, x, y))
                {
                    ++shapes;
                    diff.SetRGB(x, y, 255, 0, 0);
                }
            }
        if (shapes != 0)
            problems += std::to_string(shapes) + " pixels of shapes differ; ";
        for (const RECT& box : textBoxes)
        {
            // The tolerance is a quarter of the reference's ink but at least 6 pixels. With 100 in
            // the reference, 75 to 125 pass; with 8, the limit is 6 and 2 to 14 pass. Ink of 3
            // against 0 fails although it lies within 6, because one side has text and the other
            // has none.
            const int a = Ink(actual, box);
            const int e = Ink(expected, box);
            // The same text in the same place: about as much ink, and none where there was none.
            if ((a == 0) != (e == 0) || std::abs(a - e) > std::max(6, e / 4))
            {
                problems += "text ink " + std::to_string(a) + " against " + std::to_string(e) + " in (" +
                            std::to_string(box.left) + ", " + std::to_string(box.top) + "); ";
                // Marks only the top and bottom row of the cell; the bottom edge is exclusive,
                // hence the minus one. The casts give both values in the braces one type, which
                // the loop's list needs. Cells may reach past the picture, so each pixel is tested
                // before it is set.
                for (int x = box.left; x < box.right; ++x)
                    for (int y : {int(box.top), int(box.bottom) - 1})
                        if (x >= 0 && y >= 0 && x < diff.GetWidth() && y < diff.GetHeight())
                            diff.SetRGB(x, y, 255, 160, 0);
            }
        }
    }
    // Pictures are written only on a mismatch. A match removes nothing, so files of an earlier
    // failure stay in the folder.
    if (!problems.empty())
    {
        const std::string folder = PictureFolder() + "/" + name;
        actual.SaveFile(folder + ".actual.png", wxBITMAP_TYPE_PNG);
        if (expected.IsOk())
            expected.SaveFile(folder + ".expected.png", wxBITMAP_TYPE_PNG);
        diff.SaveFile(folder + ".diff.png", wxBITMAP_TYPE_PNG);
    }
    return problems;
}

// Items with a check box beside their text: each item shows a state of its own.
class CheckItemView : public TreeItemView
{
public:
    using TreeItemView::TreeItemView;
    // Column 0 holds the text and column 1 the check box. GetCellKind must agree with this, since
    // TextBoxes picks the text cells by their kind.
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{2, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell& cell) override { return cell.x == 1 ? 10 : 1; }
    bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell& cell, SIZE& size) override
    {
        // Returning true gives the layout a size that does not depend on the font, so the boxes
        // and lines stay at the same pixels on every machine.
        size = cell.x == 1 ? SIZE{20, 14} : fixedSize;
        return true;
    }
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        // The check box has no caption, so its whole cell can be compared pixel by pixel as a
        // shape.
        return cell.x == 1 ? QoRelDispTextValue(u"") : TreeItemView::GetCellValue(item, cell);
    }
    RECT GetCellMargins(QoRelDispItem, const QoRelDispCell&) override { return RECT{2, 1, 2, 1}; }
    // Items 2..6: checked, unchecked, checked but indeterminate (grey tick), disabled and checked, a
    // checked radio button.
    bool GetCellCheckState(QoRelDispItem item, const QoRelDispCell&, bool& indeterminate) override
    {
        // The output is written on every call, also with false, so no state of the item drawn
        // before is carried over. The states hang on the item numbers that w.Add gives out in
        // Fill.
        indeterminate = item == 4;
        return item == 2 || item == 4 || item == 5 || item == 6;
    }
    bool IsCellClickable(QoRelDispItem item, const QoRelDispCell&) override { return item != 5; }
    bool IsCellRadioButton(QoRelDispItem item, const QoRelDispCell&) override { return item == 6; }
};

// Adds a second item view to the tree window and chooses between the two for the whole window, so
// one scene can show check boxes while the others keep the plain text view.
class CheckTreeWindow : public TreeWindow
{
public:
    CheckTreeWindow() : checks(this) {}
    // The render data point to their item view, and checks is destroyed before the base class is.
    // They are cleared here, while that view still lives.
    ~CheckTreeWindow() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override
    {
        return useChecks ? &checks : TreeWindow::GetItemView(item);
    }
    CheckItemView checks;
    // Read when the layout asks for an item's view, so a scene sets it in its setup, before the
    // test's RelayoutAll.
    bool useChecks = false;
};

struct Scene
{
    // Serves twice: as the file name of the reference and, with its dashes replaced, as the name
    // of the test.
    const char* name;
    SIZE size;
    bool hScroll;
    // Runs after the window is created and before the test's own layout. A setup that needs
    // laid-out items must call RelayoutAll itself.
    std::function<void(CheckTreeWindow&)> setup;
    // When false the test leaves the keyboard focus alone: for the look of an inactive selection,
    // or because the setup has already given the focus to an editor.
    bool focused = true;
    bool leftBar = false;
};

// A root, five children, the third with three children of its own, and a collapsed fifth child.
void Fill(CheckTreeWindow& w)
{
    // Runs before the window exists. The order of the Add calls fixes the order of the rows and,
    // with it, every reference picture of the tree.
    const QoRelDispItem root = w.Add(0, u"Thing");
    for (const char16_t* text : {u"Action", u"Event", u"Place", u"Person", u"Product"})
    {
        // The texts are compared as strings because comparing the pointers would compare
        // addresses. Only "Product" is added collapsed; its child "Vehicle" gives it an expander
        // but no row.
        const QoRelDispItem child = w.Add(root, text, std::u16string(text) != u"Product");
        if (std::u16string(text) == u"Place")
            for (const char16_t* sub : {u"City", u"Country", u"Park"})
                w.Add(child, sub, false);
        if (std::u16string(text) == u"Product")
            w.Add(child, u"Vehicle", false);
    }
}

class GoldenTest : public testing::TestWithParam<Scene>
{
protected:
    void TearDown() override
    {
        // A scene may leave its editor open, so the edit ends while the window still exists. Then
        // the child goes before its frame, and the short pump lets the remaining messages run
        // before the next scene.
        w.EndEditForced(false);
        w.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // The client rectangles of the text cells (and of check-box captions) of the laid-out items.
    std::vector<RECT> TextBoxes()
    {
        std::vector<RECT> boxes;
        POINT offset;
        w.GetScrollOffset(offset, false);
        const LONG bar = w.GetLeftScrollBarWidth();
        for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        {
            // The render data also hold lines of other types and the expanders. Neither is text:
            // what is passed over here is compared to the pixel.
            auto* grid = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(data);
            if (grid == nullptr || grid->itemView == w.tree.GetExpanderView())
                continue;
            for (int i = 0; i < grid->CellCount(); ++i)
            {
                const QoRelDispCellRecord& cell = grid->Cells()[i];
                // Only cells of kind 1 are taken. A cell of another kind, such as the check box of
                // kind 10, is compared as a shape.
                if (cell.kind != 1)
                    continue;
                // Cells are laid out in content coordinates, while the picture starts at the
                // window's corner. The scroll offset is subtracted and the width of a left bar
                // added: with a bar of 16 and an offset of 10, a cell at x 30 lies at 36 in the
                // picture.
                RECT r = QoRelDispNormalized(cell.drawRect);
                ::OffsetRect(&r, bar - offset.x, -offset.y);
                boxes.push_back(r);
            }
        }
        return boxes;
    }
    CWnd frame;
    CheckTreeWindow w;
};

TEST_P(GoldenTest, TheWindowLooksAsItsReference)
{
    const Scene& scene = GetParam();
    Fill(w);
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"golden", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0));
    ASSERT_TRUE(
        w.Create(&frame, 10, 10, scene.size.cx, scene.size.cy, scene.hScroll, true, 1, scene.leftBar));
    w.SetAutoScroll(SB_VERT, true);
    w.SetAutoScroll(SB_HORZ, true);
    // The zoom range is widened before the setup runs, since scenes set factors of 0.5 and 2.
    w.minZoom = 0.1f;
    w.maxZoom = 4.0f;
    scene.setup(w);
    // The setups change state only and pass false where a call could relayout, so this one layout
    // brings all their changes into the picture.
    w.RelayoutAll(nullptr);
    if (scene.focused)
    {
        w.SetFocus();
        // The window system hands over the focus in its own time. Without the wait the picture
        // could show the selection in its inactive colour.
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
    }
    // Names the CWnd version on purpose, so the whole client area is repainted and not just what
    // the tree window's own function of that name would choose.
    w.CWnd::Invalidate(TRUE);
    w.UpdateWindow();
    // Gives the painting time to reach the screen, because GrabClient reads the pixels back from
    // there.
    QoPumpFor(80);
    const wxImage picture = GrabClient(w);
    std::vector<RECT> textBoxes = TextBoxes();
    if (w.tree.GetRenderData().empty())
    {
        // The empty window's text lies in its tip-coloured box: the box's inside counts as text, its
        // edges as shapes.
        const COLORREF back = GetSysColor(COLOR_INFOBK);
        // The box starts inside out, so the first pixel found sets all four edges. If the colour
        // is nowhere, its width stays negative and the test below adds no text box.
        RECT box{picture.GetWidth(), picture.GetHeight(), 0, 0};
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                if (QoImagePixel(picture, x, y) == back)
                {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        // Two pixels are taken off each side, so the edges stay among the shapes. The limit of 4
        // leaves at least one pixel inside: a box 5 wide keeps 1.
        if (box.right - box.left > 4 && box.bottom - box.top > 4)
            textBoxes.push_back(RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2});
    }
    const std::string problems = CompareWithReference(scene.name, picture, textBoxes);
    EXPECT_EQ(problems, "") << scene.name;
}

// Each entry becomes a test of its own. A new one fails until its reference has been written with
// QO_UPDATE_PICTURES.
const Scene kScenes[] = {
    {"tree-lines-expanders-focus", SIZE{200, 160}, false,
     [](CheckTreeWindow& w) { w.SelectItem(w.Find(u"Place"), true, false); }},
    {"tree-selection-inactive", SIZE{200, 160}, false,
     [](CheckTreeWindow& w) { w.SelectItem(w.Find(u"City"), true, false); }, false},
    {"tree-hot-row", SIZE{200, 160}, false,
     [](CheckTreeWindow& w)
     {
         w.tree.SetHotTracking(true, RGB(0xE0, 0xF0, 0xFF));
         // The hover needs the row's rectangle, which exists only after a layout, and the test's
         // own layout comes later.
         w.RelayoutAll(nullptr);
         // The row is looked up instead of written as a number, so the point stays 3 pixels below
         // its top if the row moves.
         w.tree.OnMouseHover(
             POINT{30, w.tree.FindRenderData(w.Find(u"Event"), false, false, false)->rect.top + 3});
     }},
    {"tree-horizontal", SIZE{260, 160}, true, [](CheckTreeWindow& w) { w.SetVertical(false, false); }},
    {"tree-directions-reversed", SIZE{200, 160}, false,
     [](CheckTreeWindow& w)
     {
         w.SetAxisDirection(0, -1);
         w.SetAxisDirection(1, -1);
     }},
    {"tree-zoom-half", SIZE{200, 160}, false, [](CheckTreeWindow& w) { w.SetZoom(0.5f, false); }},
    {"tree-zoom-double", SIZE{200, 160}, true, [](CheckTreeWindow& w) { w.SetZoom(2.0f, false); }},
    {"tree-both-bars", SIZE{90, 80}, true, [](CheckTreeWindow&) {}},
    {"tree-left-bar", SIZE{160, 80}, false, [](CheckTreeWindow&) {}, true, true},
    {"empty-text-box", SIZE{200, 100}, false,
     [](CheckTreeWindow& w)
     {
         // Without a root nothing is laid out. The render data stay empty, which sends the test to
         // its search for the tip-coloured box.
         w.root = 0;
         w.SetEmptyText(u"No items to show");
     }},
    {"grid-dots", SIZE{200, 160}, false,
     [](CheckTreeWindow& w)
     {
         w.SetGridVisible(true);
         w.SetGridSpacing(10);
     }},
    {"check-boxes", SIZE{200, 160}, false, [](CheckTreeWindow& w) { w.useChecks = true; }},
    // An editor over a cell wider than the window: cut at the vertical bar; the caret at the end of
    // the text, in the editor that has the keys.
    {"editor-clipped", SIZE{200, 160}, false,
     [](CheckTreeWindow& w)
     {
         w.view.fixedSize = SIZE{250, 14};
         w.view.editable = true;
         // The editor is placed over its cell, so the new cell size has to be laid out before the
         // edit begins.
         w.RelayoutAll(nullptr);
         // An assertion in a setup leaves only the setup: the failure is recorded, but the test
         // goes on to its picture.
         ASSERT_TRUE(w.view.BeginEditCell(w.Find(u"Country"), QoRelDispCell{0, 0}));
         CWnd* field = w.view.GetTextEditWindow();
         ASSERT_NE(field, nullptr);
         // "Country" has seven letters, so an empty selection from 7 to 7 puts the caret behind
         // the last one.
         field->SendMessage(EM_SETSEL, 7, 7);
         ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == field; }));
     },
     false},
};

// The comparison itself: a pixel of a shape fails, a little ink moved inside a text cell does not,
// a text cell that lost its text fails.
TEST(GoldenComparisonTest, ShapesExactTextByItsInk)
{
    // CompareWithReference would write the altered pictures below over the real reference in this
    // mode.
    if (std::getenv("QO_UPDATE_PICTURES") != nullptr)
        GTEST_SKIP() << "references are being written";
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(ReferencePath("tree-lines-expanders-focus"), wxBITMAP_TYPE_PNG));
    // The cell of "Action".
    const RECT text{27, 31, 80, 47};
    // Each case starts from its own copy, so the changes do not add up. The two expected
    // mismatches also save their pictures under this scene's name, so files by that name may come
    // from here.
    wxImage shape = reference.Copy();
    // The point (5, 150) lies outside the text cell and gets a colour that the scene does not use.
    // One such pixel is enough, as shapes have no tolerance.
    shape.SetRGB(5, 150, 1, 2, 3);
    EXPECT_NE(CompareWithReference("tree-lines-expanders-focus", shape, {text}), "");
    wxImage hinted = reference.Copy();
    // One pixel inside the cell changes the ink by 1 at most, and at least 6 are allowed.
    hinted.SetRGB(75, 44, 0, 0, 0);
    EXPECT_EQ(CompareWithReference("tree-lines-expanders-focus", hinted, {text}), "");
    wxImage blank = reference.Copy();
    // The cell is filled with one colour, so its ink is 0 against some in the reference. This
    // fails by the rule for lost text, whatever the tolerance.
    blank.SetRGB(wxRect(text.left, text.top, text.right - text.left, text.bottom - text.top), 255, 255, 255);
    EXPECT_NE(CompareWithReference("tree-lines-expanders-focus", blank, {text}), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTest, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& info)
                         {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name: "tree-hot-row" becomes "tree_hot_row".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
} // namespace
