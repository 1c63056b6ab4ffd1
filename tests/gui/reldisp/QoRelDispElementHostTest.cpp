// Windows inside cells: a child window shown live only where its cell lies in the item area, pictured
// when printing (a toolkit control as a frame round its text), clicks passed on in its client or
// non-client terms; a nested diagram drawn as part of the outer one.
#include "gui/reldisp/QoRelDispElementHost.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/WndMessages.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Pure red survives an exact pixel comparison, so the tests compare with == and need no tolerance.
constexpr COLORREF kRed = RGB(255, 0, 0);

// A window of the program that paints itself red, on the screen and into another surface alike, and
// writes down the mouse messages it receives.
class RedWnd : public CWnd
{
public:
    // The recorded mouse messages stop here and never reach the base class, so a click has no
    // default effect. Everything else, the hit test included, takes the default path, which is how
    // the border still answers as a border.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_PAINT:
        {
            // The paint context validates the update region; without it the system would keep
            // sending WM_PAINT.
            CPaintDC dc(this);
            Fill(&dc);
            return 0;
        }
        // The target surface comes in wParam. Answering this message is what lets the window be
        // pictured outside its own screen area.
        case WM_PRINTCLIENT:
            Fill(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
            return 0;
        case WM_ERASEBKGND:
            // Nonzero means the background is dealt with. Fill covers the whole client area, so
            // nothing stays unpainted.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            messages.push_back({message, wParam, lParam});
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    // Fills the client area only; the border is non-client and keeps its own look.
    void Fill(CDC* dc)
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kRed);
    }
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // In order of arrival. It is not emptied on reading, so a test clears it before the next click
    // it wants to count.
    std::vector<Message> messages;
};

// A source without any layout: its lookups and hit tests find nothing, so the tests reach elements
// through the view. Window, area and scroll offset are plain fields that a test changes between
// two draws.
class HostSource : public QoRelDispItemDataSource
{
public:
    CWnd* GetWindow() override { return window; }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return nullptr; }
    void ResetItemViewCaches() override {}
    void GetItemAreaRect(RECT& out) override { out = area; }
    void GetScrollOffset(POINT& out, bool) override { out = scroll; }
    QoRelDispRenderItemDataBase* HitTest(POINT) override { return nullptr; }
    QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem, bool, bool, bool) override { return nullptr; }
    bool IsItemSelected(QoRelDispItem) override { return false; }
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    void RelayoutAll(CDC*) override {}
    void RefreshItem(QoRelDispItem, CDC*, bool) override {}
    void InvalidateAll() override {}

    CWnd* window = nullptr;
    // In client coordinates of the item window. The default covers that window exactly: 320 - 20
    // by 220 - 20.
    RECT area{0, 0, 300, 200};
    // Content point minus this offset gives the client point: with {0, 30}, content y 55 is client
    // y 25.
    POINT scroll{};
};

// One item of one cell of the kind asked for, whose value is the hosted window.
class HostView : public QoRelDispItemViewBase
{
public:
    // With no margin a cell is exactly as large as what it hosts, so the expected numbers need no
    // padding added.
    explicit HostView(QoRelDispItemDataSource* source) : QoRelDispItemViewBase(source) { margin = 0; }
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem, QoRelDispItem, POINT, POINT, CDC*) override
    {
        return nullptr;
    }
    void DrawItem(CDC*, QoRelDispRenderItemDataBase*, POINT, const RECT*, bool) override {}
    // Knows the single cell {0, 0}. PtInRect leaves out the right and bottom edges, so a point on
    // those is off the cell.
    QoRelDispCell GetCellAt(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT point) override
    {
        return ::PtInRect(&cellRect, point) ? QoRelDispCell{0, 0} : GetNoCell();
    }
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return kind; }
    // The meaning of the value depends on the kind: text for kind 1, otherwise the window pointer
    // itself, which is zero when nothing is hosted. The view does not own that window.
    QoRelDispCellValue GetCellValue(QoRelDispItem, const QoRelDispCell&) override
    {
        if (kind == 1)
            return QoRelDispTextValue(text);
        return reinterpret_cast<QoRelDispCellValue>(hosted);
    }
    int GetCellMinWidth(QoRelDispItem, const QoRelDispCell&) override { return minWidth; }
    int GetCellMaxWidth(QoRelDispItem, const QoRelDispCell&) override { return maxWidth; }
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    RECT GetCellRect(QoRelDispItem, const QoRelDispCell&) override { return cellRect; }
    bool ShowsHostedWindow(QoRelDispItem, const QoRelDispCell&) override { return live; }
    bool ShowsHostedWindowWhenLast(QoRelDispItem) override { return liveWhenLast; }

    // The element is looked up by the current kind, so a test sets kind before calling this.
    // Attaching ties it to item 1, cell {0, 0}, before it measures, draws or takes clicks.
    QoRelDispBasisGuiElement* Element()
    {
        QoRelDispBasisGuiElement* element = GetElement(1, {0, 0}, kind);
        element->Attach(1, {0, 0});
        return element;
    }

    // Kind 1 is a text, 6 a hosted window, 7 a nested diagram and 0 has no element. The casts in
    // the tests rely on these pairings.
    int kind = 6;
    CWnd* hosted = nullptr;
    const char16_t* text = u"";
    int minWidth = 0;
    // Far above the width of the test text, so by default the measured width is not cut.
    int maxWidth = 0xFFFF;
    RECT cellRect{};
    bool live = true;
    bool liveWhenLast = true;
};

// Reads from the window's client area on the screen, not from a repaint. Pixel (0, 0) of the image
// is the top left corner of the area.
wxImage Grab(CWnd& window, const RECT& area)
{
    wxBitmap shot(area.right - area.left, area.bottom - area.top, 24);
    {
        // The inner block ends both contexts first: the bitmap must no longer be selected into the
        // memory context when it is converted.
        wxClientDC source(window.QoGetWxWindow());
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, shot.GetWidth(), shot.GetHeight(), &source, area.left, area.top);
    }
    return shot.ConvertToImage();
}

// The outer rectangle, border included, in the client coordinates of the given window. It goes
// through screen coordinates, so it also works when a clip window stands between the two.
RECT InParent(CWnd& child, CWnd& parent)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// Three nested windows: a frame, the item window in it and the red window hosted by a cell. Tests
// that end the view early do so through viewHolder.
class QoRelDispElementHost : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(itemWindow.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 320, 220),
                                        &frame, 1));
        // 100 by 40 is the outer size, with the border inside it; the measuring test expects
        // exactly these numbers.
        ASSERT_TRUE(red.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 40),
                                 &itemWindow, 2));
        source.window = &itemWindow;
        view.hosted = &red;
        QoPumpFor(50);
    }
    // Innermost window first. A view still held by the fixture goes only after this, with the
    // other members.
    void TearDown() override
    {
        red.DestroyWindow();
        itemWindow.DestroyWindow();
        frame.DestroyWindow();
    }
    // The same rectangle goes to the view and to Draw, so both agree on where the cell lies. The
    // context is the item window's own and is not marked as printing.
    void DrawOnScreen(RECT cell)
    {
        view.cellRect = cell;
        CClientDC dc(&itemWindow);
        view.Element()->Draw(cell, &dc, true);
    }

    CWnd frame;
    CWnd itemWindow;
    RedWnd red;
    HostSource source;
    // Declared after the windows and the source, so it is destroyed before them and its elements
    // never outlive what they point to.
    std::unique_ptr<HostView> viewHolder = std::make_unique<HostView>(&source);
    // Dangles once viewHolder is reset, so a test must not use view after that.
    HostView& view = *viewHolder;
};

TEST_F(QoRelDispElementHost, ALiveWindowShowsOnlyWhereItsCellMeetsTheItemArea)
{
    // Valid because the view starts with kind 6.
    auto* element = static_cast<QoRelDispBasisGuiElement_CWnd*>(view.Element());
    // No device context is needed: the size is taken from the hosted window.
    EXPECT_EQ(element->Measure(nullptr).cx, 100);
    EXPECT_EQ(element->Measure(nullptr).cy, 40);

    // Scrolled half out of the top: only the lower half shows.
    DrawOnScreen(RECT{50, -20, 150, 20});
    CWnd* clip = element->GetClipWindow(&red);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(red.GetParent(), clip);
    // The cell spans y -20 to 20 and the item area starts at 0, so the clip window keeps 0 to 20.
    const RECT shown = InParent(*clip, itemWindow);
    EXPECT_EQ(shown.left, 50);
    EXPECT_EQ(shown.top, 0);
    EXPECT_EQ(shown.right, 150);
    EXPECT_EQ(shown.bottom, 20);
    // The red window itself is not shrunk. It keeps the full cell position and its upper half is
    // cut off by the clip window.
    const RECT placed = InParent(red, itemWindow);
    EXPECT_EQ(placed.top, -20);
    EXPECT_EQ(placed.bottom, 20);
    // The temporary context lives until the end of the full expression, so its handle is valid
    // while the message is handled.
    itemWindow.SendMessage(WM_ERASEBKGND,
                           reinterpret_cast<WPARAM>(CClientDC(&itemWindow).GetSafeHdc()), 0);
    // Painting arrives through the message loop, so a fresh picture is taken on each try. Row 10
    // lies within the clip window's 0 to 20, row 30 below it.
    ASSERT_TRUE(QoPumpUntil([&] {
        const wxImage image = Grab(itemWindow, RECT{0, 0, 300, 60});
        return QoImagePixel(image, 100, 10) == kRed && QoImagePixel(image, 100, 30) != kRed;
    })) << "the visible half is red, nothing below the item area's top edge shows";

    // Over the right edge of the item area.
    source.area = RECT{0, 0, 120, 200};
    DrawOnScreen(RECT{50, 50, 150, 90});
    // Cell 50 to 150 against an area ending at 120 leaves 50 to 120. The clip window from the
    // first draw is still the one in use.
    const RECT right = InParent(*clip, itemWindow);
    EXPECT_EQ(right.left, 50);
    EXPECT_EQ(right.right, 120);
    EXPECT_EQ(right.top, 50);

    // Scrolled out completely: nothing shows, yet the window stays a visible child.
    DrawOnScreen(RECT{50, -100, 150, -60});
    // IsWindowVisible also asks the ancestors, while WS_VISIBLE is the window's own flag. Hiding
    // the clip window alone therefore gives a set flag on a window that cannot be seen.
    EXPECT_FALSE(clip->IsWindowVisible());
    EXPECT_NE(red.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_FALSE(red.IsWindowVisible());

    // Back in view.
    source.area = RECT{0, 0, 300, 200};
    DrawOnScreen(RECT{10, 10, 110, 50});
    EXPECT_TRUE(red.IsWindowVisible());
    EXPECT_EQ(InParent(red, itemWindow).left, 10);

    // The element gone, the window is back in the item window.
    viewHolder.reset();
    // The element only borrowed the window: it hands it back to the item window and does not
    // destroy it.
    EXPECT_EQ(red.GetParent(), &itemWindow);
    EXPECT_NE(red.GetSafeHwnd(), nullptr);
}

TEST_F(QoRelDispElementHost, PrintingPicturesTheWindowAndHidesIt)
{
    // Shown live first, so that the cleared flag after printing is the work of the printing draw.
    DrawOnScreen(RECT{10, 10, 110, 50});
    ASSERT_TRUE(red.IsWindowVisible());
    QoMemorySurface page(300, 200);
    // This flag is what makes Draw treat the surface as a page; the surface is otherwise an
    // ordinary memory context.
    page.dc.m_bPrinting = TRUE;
    RECT cell{30, 60, 130, 100};
    view.cellRect = cell;
    view.Element()->Draw(cell, &page.dc, true);
    // The window's own flag is cleared here, unlike scrolling out of view, where only the clip
    // window is hidden.
    EXPECT_EQ(red.GetStyle() & WS_VISIBLE, 0u);
    const wxImage image = page.Image();
    // The cell is 30 to 130 by 60 to 100: its middle and a pixel just inside its corner are red,
    // while row 105 and column 25 lie outside it.
    EXPECT_EQ(QoImagePixel(image, 80, 80), kRed);
    EXPECT_EQ(QoImagePixel(image, 31, 61), kRed);
    EXPECT_NE(QoImagePixel(image, 80, 105), kRed);
    EXPECT_NE(QoImagePixel(image, 25, 80), kRed);

    // A window that does not draw itself into a surface is pictured as a frame round its text.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, u"Hello", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 30), &itemWindow, 3));
    view.hosted = &plain;
    QoMemorySurface second(300, 200);
    second.dc.m_bPrinting = TRUE;
    RECT other{40, 40, 160, 70};
    view.cellRect = other;
    view.Element()->Draw(other, &second.dc, true);
    const wxImage picture = second.Image();
    EXPECT_EQ(QoImagePixel(picture, 40, 55), RGB(128, 128, 128)) << "left edge of the frame";
    EXPECT_EQ(QoImagePixel(picture, 100, 40), RGB(128, 128, 128)) << "top edge of the frame";
    int dark = 0;
    // Scans inside the frame only. The frame could not count anyway: its grey sums to 3 * 128 =
    // 384, above the limit of 200.
    for (int y = 42; y < 68; ++y)
        for (int x = 42; x < 100; ++x)
            if (const COLORREF c = QoImagePixel(picture, x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
                ++dark;
    EXPECT_GT(dark, 10) << "the text is drawn inside the frame";
    EXPECT_EQ(plain.GetStyle() & WS_VISIBLE, 0u);
    plain.DestroyWindow();
}

TEST_F(QoRelDispElementHost, NotLiveOffTheLastItemItIsAPictureOnTheScreenToo)
{
    view.live = false;
    view.liveWhenLast = false;
    // Not marked as printing, so the picture comes from the two live flags alone.
    QoMemorySurface surface(300, 200);
    RECT cell{0, 0, 100, 40};
    view.cellRect = cell;
    view.Element()->Draw(cell, &surface.dc, true);
    EXPECT_EQ(red.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(QoImagePixel(surface.Image(), 50, 20), kRed);
    // live stays false, so this flag alone brings the window back.
    view.liveWhenLast = true; // the data source's only item is its last
    view.Element()->Draw(cell, &surface.dc, true);
    EXPECT_NE(red.GetStyle() & WS_VISIBLE, 0u);
}

TEST_F(QoRelDispElementHost, ClicksReachTheWindowInItsClientOrNonClientTerms)
{
    source.scroll = POINT{0, 30};
    DrawOnScreen(RECT{50, 20, 150, 60});
    QoPumpFor(30);
    // The client and outer rectangles differ by the border, from which the expected offsets below
    // are worked out.
    CRect client;
    red.GetClientRect(&client);
    CRect window;
    red.GetWindowRect(&window);
    // Content coordinates: the cell lies 30 pixels further down than on the screen.
    QoRelDispBasisGuiElement* element = view.Element();
    // Content (60, 55) is client (60, 25) after the scroll, which is (10, 5) from the window's
    // outer corner; a border of 1 makes that (9, 4) in its client terms.
    EXPECT_TRUE(element->OnLButtonDown(MK_LBUTTON, POINT{60, 55}));
    ASSERT_EQ(red.messages.size(), 1u);
    EXPECT_EQ(red.messages[0].message, UINT(WM_LBUTTONDOWN));
    // In the window's client terms, inside its border.
    const int border = (window.Width() - client.Width()) / 2;
    EXPECT_EQ(GET_X_LPARAM(red.messages[0].lParam), 10 - border);
    EXPECT_EQ(GET_Y_LPARAM(red.messages[0].lParam), 5 - border);
    // The click is passed on and also moves the view's focus to the cell.
    EXPECT_EQ(view.GetFocusCell(), (QoRelDispCell{0, 0}));

    // The window's border lies outside its client area: the non-client message with the hit test.
    ASSERT_LT(client.Width(), window.Width()) << "a window with a border has a narrower client area";
    red.messages.clear();
    // Content (50, 70) is client (50, 40): the window's leftmost column, 20 pixels down, hence on
    // the border.
    EXPECT_TRUE(element->OnRButtonDown(MK_RBUTTON, POINT{50, 70}));
    ASSERT_EQ(red.messages.size(), 1u);
    EXPECT_EQ(red.messages[0].message, UINT(WM_NCRBUTTONDOWN));
    EXPECT_EQ(LRESULT(red.messages[0].wParam), HTBORDER);
    // Non-client mouse messages carry screen coordinates, so the expected point is converted from
    // the item window's client terms.
    POINT screen{50, 70 - 30};
    itemWindow.ClientToScreen(&screen);
    EXPECT_EQ(GET_X_LPARAM(red.messages[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(red.messages[0].lParam), screen.y);

    // Without a window the click is not the element's.
    view.hosted = nullptr;
    EXPECT_FALSE(view.Element()->OnLButtonUp(0, POINT{60, 55}));
}

TEST_F(QoRelDispElementHost, MeasureCellAddsMarginsAndKeepsTheWidthLimits)
{
    view.kind = 1;
    view.text = u"A cell text of some width";
    CClientDC dc(&itemWindow);
    QoRelDispBasisGuiElement* element = nullptr;
    // The element comes back through the last argument, null when the cell's kind has none. With a
    // margin of 0 the limits below are met exactly.
    const SIZE free = view.MeasureCell(1, {0, 0}, &dc, element);
    ASSERT_NE(element, nullptr);
    EXPECT_GT(free.cx, 60);
    EXPECT_GT(free.cy, 5);
    view.maxWidth = 40;
    EXPECT_EQ(view.MeasureCell(1, {0, 0}, &dc, element).cx, 40) << "wider than the maximum: the maximum";
    view.maxWidth = 0xFFFF;
    view.minWidth = 500;
    EXPECT_EQ(view.MeasureCell(1, {0, 0}, &dc, element).cx, 500);
    view.kind = 0; // no element
    EXPECT_EQ(view.MeasureCell(1, {0, 0}, &dc, element).cx, 0);
    EXPECT_EQ(element, nullptr);
}

TEST_F(QoRelDispElementHost, ADataTipShowsTheWholeTextOfAClippedCellOnly)
{
    view.kind = 1;
    view.text = u"A cell text of some width";
    QoString text;
    QoString second;
    view.cellRect = RECT{10, 10, 300, 40};
    EXPECT_EQ(view.GetDataTip(1, POINT{600, 600}, text, second).x, -1) << "off every cell";
    EXPECT_TRUE(text.IsEmpty());
    // The point returned is the cell's corner, not the pointer's place.
    const POINT fits = view.GetDataTip(1, POINT{20, 20}, text, second);
    EXPECT_EQ(fits.x, 10);
    EXPECT_EQ(fits.y, 10);
    EXPECT_TRUE(text.IsEmpty()) << "the text fits its cell and the visible area";
    // The cell is now 40 pixels wide, less than the text needs, so the tip carries all of it.
    view.cellRect = RECT{10, 10, 50, 40};
    view.GetDataTip(1, POINT{20, 20}, text, second);
    EXPECT_EQ(std::u16string(text.c_str()), u"A cell text of some width");
    // A wide cell running out of the visible area is clipped as well.
    view.cellRect = RECT{10, 10, 300, 40};
    // Only 10 to 60 of the cell remains visible, again too narrow for the text.
    source.area = RECT{0, 0, 60, 200};
    view.GetDataTip(1, POINT{20, 20}, text, second);
    EXPECT_FALSE(text.IsEmpty());
    // Other kinds: the cell's corner and no text.
    view.kind = 6;
    view.hosted = &red;
    // The text was filled by an earlier call, so finding it empty shows that it is cleared here.
    EXPECT_EQ(view.GetDataTip(1, POINT{20, 20}, text, second).x, 10);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(QoRelDispHitTest, TheDefaultHitTestTellsClientBorderAndOutside)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"hit", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 110),
                               &frame, 1));
    QoPumpFor(30);
    CRect window;
    child.GetWindowRect(&window);
    // Three points in screen coordinates: inside the client area, on the left border halfway down,
    // and within the frame but beyond the child's 10 to 110.
    POINT inside{5, 5};
    child.ClientToScreen(&inside);
    POINT border{window.left, window.top + 50};
    POINT outside{150, 150};
    frame.ClientToScreen(&outside);
    // The message is sent straight to the child, so the child answers even for a point that lies
    // outside it.
    EXPECT_EQ(child.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
    EXPECT_EQ(child.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(border.x, border.y)), HTBORDER);
    EXPECT_EQ(child.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(outside.x, outside.y)), HTNOWHERE);
    child.DestroyWindow();
    frame.DestroyWindow();
}

// The nested diagram: a table of two items inside a cell of the outer one.
class NestedTable : public TableWindow
{
};

TEST_F(QoRelDispElementHost, ANestedDiagramIsDrawnAsPartOfTheOuterOne)
{
    NestedTable nested;
    nested.items = {{1, 0, RECT{0, 0, 40, 20}}, {2, 0, RECT{50, 30, 90, 50}}};
    ASSERT_TRUE(nested.Create(&itemWindow, 0, 0, 100, 60, false, false, 5, false));
    // Embedded before the layout and the first draw, so the outer diagram draws its items.
    nested.SetEmbedded(true);
    nested.RelayoutAll(nullptr);
    view.kind = 7;
    view.hosted = &nested;
    QoMemorySurface surface(300, 200);
    RECT cell{100, 80, 200, 140};
    view.cellRect = cell;
    view.Element()->Draw(cell, &surface.dc, true);
    const wxImage image = surface.Image();
    const COLORREF blue = RGB(0, 0, 255);
    // The cell's corner (100, 80) is added to item positions: item 1 covers 100 to 140 by 80 to
    // 100, item 2 150 to 190 by 110 to 130. Column 145 falls in the gap between them.
    EXPECT_EQ(QoImagePixel(image, 110, 90), blue) << "item 1 at the cell's corner";
    EXPECT_EQ(QoImagePixel(image, 170, 120), blue) << "item 2 at its offset in the cell";
    EXPECT_NE(QoImagePixel(image, 145, 90), blue);
    EXPECT_EQ(InParent(nested, itemWindow).left, 100);
    EXPECT_TRUE(nested.IsEmbedded());

    // While an editor is open inside it, the nested window shows itself, clipped, and stays embedded.
    nested.SetEditing(true);
    // Cuts the cell's 100 to 200 at 150, so the clip window has a visible effect to check.
    source.area = RECT{0, 0, 150, 200};
    view.Element()->Draw(cell, &surface.dc, true);
    auto* element = static_cast<QoRelDispBasisGuiElement_RelDisp*>(view.Element());
    CWnd* clip = element->GetClipWindow(&nested);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(InParent(*clip, itemWindow).right, 150);
    EXPECT_TRUE(nested.IsEmbedded());
    // Done editing: back in the outer window, drawn by it.
    nested.SetEditing(false);
    view.Element()->Draw(cell, &surface.dc, true);
    // The clip window exists only while editing; the next draw removes it and makes the item
    // window the parent again.
    EXPECT_EQ(element->GetClipWindow(&nested), nullptr);
    EXPECT_EQ(nested.GetParent(), &itemWindow);
    // The view still points to the local nested window, so it goes first.
    viewHolder.reset();
    nested.DestroyWindow();
}
} // namespace
