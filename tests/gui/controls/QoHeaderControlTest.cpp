// The column header under real mouse moves: edges dragged in adjacent and free mode within their
// limits, the size cursor where an edge may move and nowhere else, sort clicks, a caption spanning
// three columns, and the stretched last column.

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/QoHeaderControl.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/GdiRaster.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
class RecordingHeader : public QoHeaderControl
{
public:
    using QoHeaderControl::QoHeaderControl;
    void OnColumnResized(int index, int part) override { resized.emplace_back(index, part); }
    void OnColumnResizing(int index, int part) override
    {
        (void)part;
        lastResizing = index;
        ++resizing;
    }
    void OnSortColumnClicked() override { ++sortClicks; }
    void OnColumnDoubleClick(int index, CPoint point) override
    {
        (void)point;
        doubleClicked = index;
    }

    std::vector<std::pair<int, int>> resized;
    int resizing = 0;
    int lastResizing = -1;
    int sortClicks = 0;
    int doubleClicked = -1;
};

class HeaderControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 140),
                                    nullptr, 0));
        QoPumpFor(20);
    }
    void TearDown() override
    {
        header.reset();
        parent.DestroyWindow();
        QoPumpFor(5);
    }

    RecordingHeader& Make(bool freeMode, bool flat = false)
    {
        header = std::make_unique<RecordingHeader>(freeMode, flat);
        EXPECT_TRUE(header->Create(&parent));
        header->PositionInParent();
        QoPumpFor(20);
        return *header;
    }

    // A point of the header on the screen, at mid height.
    POINT Screen(int x)
    {
        POINT p{x, header->GetHeight() / 2};
        header->ClientToScreen(&p);
        return p;
    }
    void MoveTo(int x)
    {
        const POINT p = Screen(x);
        input.MouseMove(p.x, p.y);
        QoPumpFor(30);
    }
    // Presses at one x, moves in steps and releases at another, as a user drags.
    void Drag(int from, int to)
    {
        // Far enough from the last press not to make a double click of this one.
        QoPumpFor(600);
        MoveTo(from);
        input.MouseDown();
        QoPumpFor(20);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * i / steps);
        input.MouseUp();
        QoPumpFor(30);
    }
    void Click(int x)
    {
        MoveTo(x);
        input.MouseClick();
        QoPumpFor(30);
    }
    bool SizeCursorAt(int x)
    {
        MoveTo(x);
        return GetCursor() == LoadCursorW(nullptr, IDC_SIZEWE);
    }
    int Left(int i) { return header->GetColumns()[size_t(i)].left; }
    int Right(int i) { return header->GetColumns()[size_t(i)].right; }

    CWnd parent;
    std::unique_ptr<RecordingHeader> header;
    wxUIActionSimulator input;
};

constexpr DWORD kBothEdges = QoHeaderControl::kLeftEdgeSizable | QoHeaderControl::kRightEdgeSizable;

TEST_F(HeaderControlTest, AdjacentColumnsShiftTogetherAndTheFirstLeftEdgeStays)
{
    RecordingHeader& h = Make(false);
    h.AddColumn(u"Name", 0, 100, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, kBothEdges);
    h.AddColumn(u"Type", 100, 200, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, kBothEdges);
    h.AddColumn(u"Value", 200, 300, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, kBothEdges);
    RECT client;
    h.GetClientRect(&client);
    EXPECT_EQ(client.right, Right(2)) << "the last column stretches to the window's width";

    EXPECT_FALSE(SizeCursorAt(1)) << "the first column's left edge";
    EXPECT_TRUE(SizeCursorAt(100));
    EXPECT_FALSE(SizeCursorAt(client.right - 1)) << "the stretched last column's right edge";
    EXPECT_FALSE(SizeCursorAt(150)) << "a body";

    Drag(1, 40);
    EXPECT_EQ(0, Left(0));
    EXPECT_TRUE(h.resized.empty());

    // The edge between Type and Value: Value keeps its width, the gap closes behind it.
    Drag(200, 260);
    EXPECT_EQ(260, Right(1));
    EXPECT_EQ(260, Left(2));
    EXPECT_EQ(client.right, Right(2));
    ASSERT_EQ(1u, h.resized.size());
    EXPECT_EQ(std::make_pair(1, QoHeaderControl::kRightEdge), h.resized[0]);
    EXPECT_GT(h.resizing, 0);

    // Dragged far to the left, the edge stops 2 pixels right of Type's left.
    Drag(260, 20);
    EXPECT_EQ(102, Left(2));
    EXPECT_EQ(102, Right(1));
    EXPECT_EQ(-1, h.GetDragColumn()) << "the drag ended with the button";
}

TEST_F(HeaderControlTest, FreeColumnsKeepTwentyPixelsAndTwoFromTheirNeighbours)
{
    RecordingHeader& h = Make(true);
    h.AddColumn(u"A", 10, 110, 0, RGB(255, 255, 255), nullptr, nullptr, kBothEdges);
    h.AddColumn(u"B", 150, 250, 0, RGB(255, 255, 255), nullptr, nullptr,
                kBothEdges | QoHeaderControl::kMovable);
    h.AddColumn(u"C", 300, 400, 0, RGB(255, 255, 255), nullptr, nullptr, kBothEdges);

    struct Case
    {
        const char* what;
        int from, to;
        int column, left, right;
    };
    const Case cases[] = {
        {"right edge narrowed past 20 pixels", 110, 15, 0, 10, 30},
        {"right edge widened into the next column", 30, 200, 0, 10, 148},
        {"left edge into the previous column", 150, 100, 1, 150, 250},
        {"left edge moved back", 150, 160, 1, 160, 250},
        {"body moved by its middle", 200, 220, 1, 180, 270},
        // Each move that would come too close is refused: the column stays where the last move left it.
        {"body moved onto the next column stops where it last fitted", 220, 300, 1, 200, 290},
        {"left edge past its own right", 300, 395, 2, 380, 400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drag(c.from, c.to);
        EXPECT_EQ(c.left, Left(c.column));
        EXPECT_EQ(c.right, Right(c.column));
    }
    // Case 3 hit the previous column's right (148): it stays as it was.
    EXPECT_EQ(148, Right(0));
}

TEST_F(HeaderControlTest, SortClicksToggleOnlyOnSortableColumns)
{
    RecordingHeader& h = Make(false);
    h.AddColumn(u"Name", 0, 100, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, 0, true);
    h.AddColumn(u"Note", 100, 200, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, 0, false);
    EXPECT_EQ(-1, h.GetSortColumn());

    Click(50);
    EXPECT_EQ(0, h.GetSortColumn());
    EXPECT_FALSE(h.IsSortDescending()) << "the first click sorts ascending";
    QoPumpFor(600); // a second click, not a double click
    Click(50);
    EXPECT_TRUE(h.IsSortDescending());
    QoPumpFor(600);
    Click(150);
    EXPECT_EQ(0, h.GetSortColumn()) << "Note is not sortable";
    EXPECT_TRUE(h.IsSortDescending());
    EXPECT_EQ(2, h.sortClicks);
}

TEST_F(HeaderControlTest, DoubleClickNamesTheColumn)
{
    RecordingHeader& h = Make(false);
    h.AddColumn(u"Name", 0, 100, 0, GetSysColor(COLOR_BTNFACE));
    h.AddColumn(u"Note", 100, 200, 0, GetSysColor(COLOR_BTNFACE));
    const POINT p = Screen(150);
    input.MouseMove(p.x, p.y);
    QoPumpFor(30);
    input.MouseDblClick();
    EXPECT_TRUE(QoPumpUntil([&] { return h.doubleClicked == 1; }));
}

// A caption that spans three columns is one button over all three; the covered columns are not
// drawn, so no button edge lies at their borders.
TEST_F(HeaderControlTest, CaptionSpanningThreeColumnsDrawsOverAllThree)
{
    struct Case
    {
        int span;
        bool edgeAt100;
    };
    for (const Case& c : {Case{1, true}, Case{3, false}})
    {
        SCOPED_TRACE(c.span);
        RecordingHeader& h = Make(false);
        h.SetLastColumnStretched(false);
        h.AddColumn(u"Group", 0, 100, 0, GetSysColor(COLOR_BTNFACE), nullptr, nullptr, 0, false, false,
                    c.span);
        h.AddColumn(u"b", 100, 200, 0, GetSysColor(COLOR_BTNFACE));
        h.AddColumn(u"c", 200, 300, 0, GetSysColor(COLOR_BTNFACE));
        h.AddColumn(u"d", 300, 400, 0, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(c.span == 3 ? 0 : -1, h.GetColumns()[1].coveredBy);
        EXPECT_EQ(c.span == 3 ? 0 : -1, h.GetColumns()[2].coveredBy);
        EXPECT_EQ(-1, h.GetColumns()[3].coveredBy);
        RECT client;
        h.GetClientRect(&client);
        QoMemorySurface surface(client.right, client.bottom);
        h.Paint(&surface.dc);
        const wxImage image = surface.Image();
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const int y = client.bottom / 2;
        // A button's right edge is its dark shadow in the last column of pixels.
        EXPECT_EQ(c.edgeAt100, QoImagePixel(image, 99, y) != face) << "border of the first column";
        EXPECT_EQ(c.edgeAt100, QoImagePixel(image, 199, y) != face) << "border of the second column";
        EXPECT_NE(face, QoImagePixel(image, 299, y)) << "the caption's own right edge";
        header.reset();
    }
}

TEST_F(HeaderControlTest, SortArrowPointsDownAscendingAndUpDescending)
{
    RecordingHeader& h = Make(false, true);
    h.SetLastColumnStretched(false);
    h.AddColumn(u"", 0, 100, 0, RGB(255, 255, 255), nullptr, nullptr, 0, true);
    h.SetSortColumn(0);
    RECT client;
    h.GetClientRect(&client);
    const int c = (client.bottom - 5) / 2;
    const int x = 100 - 12;
    for (bool descending : {false, true})
    {
        SCOPED_TRACE(descending);
        h.SetSortDescending(descending);
        QoMemorySurface surface(client.right, client.bottom);
        h.Paint(&surface.dc);
        const wxImage image = surface.Image();
        // The widest row is the base, the single pixel the apex.
        const int base = descending ? c + 4 : c;
        const int apex = descending ? c : c + 4;
        EXPECT_EQ("#########", QoImageRow(image, base, x, x + 9, RGB(128, 128, 128)));
        EXPECT_EQ("....#....", QoImageRow(image, apex, x, x + 9, RGB(128, 128, 128)));
    }
}

} // namespace
