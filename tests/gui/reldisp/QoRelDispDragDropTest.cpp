// The item window's drag payload, data objects, drag picture block, rubber band, auto-scrolling,
// hover expansion and drop hooks, driven through the window's own drag operations.
#include "gui/reldisp/QoRelDispDragDrop.h"
#include "platform/mfc/Dib.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::u16string WithNul(const char16_t* text)
{
    return std::u16string(text) + char16_t(0);
}

std::u16string BlockText(HGLOBAL block)
{
    const auto* text = static_cast<const char16_t*>(GlobalLock(block));
    const size_t units = GlobalSize(block) / sizeof(char16_t);
    std::u16string out(text, units);
    GlobalUnlock(block);
    return out;
}

TEST(QoRelDispDragPayload, HoldsTheWindowTheCountAndTheItemsEachLineEndedByCrLfThenANul)
{
    HGLOBAL block = QoRelDisp::BuildDragPayload(4660, {10, 20});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BlockText(block), WithNul(u"RDNAT\r\n4660\r\n2\r\n10\r\n20\r\n"));
    GlobalFree(block);

    // Handles are 64-bit and signed, as "%Id" writes them; an empty selection has only the head.
    block = QoRelDisp::BuildDragPayload(-1, {QoRelDispItem(0x100000000), QoRelDispItem(-7)});
    EXPECT_EQ(BlockText(block), WithNul(u"RDNAT\r\n-1\r\n2\r\n4294967296\r\n-7\r\n"));
    GlobalFree(block);
    block = QoRelDisp::BuildDragPayload(1, {});
    EXPECT_EQ(BlockText(block), WithNul(u"RDNAT\r\n1\r\n0\r\n"));
    GlobalFree(block);
}

TEST(QoRelDispDragPayload, FormatsAreRegisteredOnceByNameWithoutCase)
{
    const UINT items = RegisterClipboardFormatW(u"QoRelDispClipFormat UNICODE");
    EXPECT_GE(items, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"qoreldispclipformat unicode"), items);
    EXPECT_EQ(QoRelDisp::GetSharedClipFormat(), items);
    EXPECT_NE(QoRelDisp::GetSelRectClipFormat(), items);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    char16_t name[64];
    EXPECT_EQ(GetClipboardFormatNameW(items, name, 64), 27);
    EXPECT_EQ(std::u16string(name), u"QoRelDispClipFormat UNICODE");
    // Cut to the buffer, with its terminator.
    EXPECT_EQ(GetClipboardFormatNameW(items, name, 6), 5);
    EXPECT_EQ(std::u16string(name), u"QoRel");
    EXPECT_EQ(GetClipboardFormatNameW(CF_UNICODETEXT, name, 64), 0);
}

// A data source whose delayed rendering is counted.
class CountingSource : public COleDataSource
{
public:
    BOOL OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block) override
    {
        if (formatEtc->cfFormat != format || *block != nullptr)
            return FALSE;
        *block = QoRelDisp::BuildDragPayload(1, {5});
        return TRUE;
    }
    CLIPFORMAT format = 0;
};

TEST(QoRelDispDataObjects, DelayedDataIsRenderedOnceCachedDataGivenAsCopiesAndOtherFormatsRefused)
{
    CountingSource source;
    source.format = CLIPFORMAT(RegisterClipboardFormatW(u"test delayed"));
    const CLIPFORMAT cached = CLIPFORMAT(RegisterClipboardFormatW(u"test cached"));
    const CLIPFORMAT missing = CLIPFORMAT(RegisterClipboardFormatW(u"test missing"));
    source.DelayRenderData(source.format);
    // Text with a surrogate pair, stored as it stands.
    const std::u16string text = u"a\U0001F600b";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    source.CacheGlobalData(cached, block);

    COleDataObject data(&source);
    EXPECT_TRUE(data.IsDataAvailable(source.format));
    EXPECT_TRUE(data.IsDataAvailable(cached));
    EXPECT_FALSE(data.IsDataAvailable(missing));
    EXPECT_EQ(source.QoRenderCount(), 0);
    for (int i = 0; i < 3; ++i)
    {
        HGLOBAL copy = data.GetGlobalData(source.format);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(BlockText(copy), WithNul(u"RDNAT\r\n1\r\n1\r\n5\r\n"));
        GlobalFree(copy);
    }
    EXPECT_EQ(source.QoRenderCount(), 1);

    STGMEDIUM medium{};
    ASSERT_TRUE(data.GetData(cached, &medium));
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    EXPECT_NE(medium.hGlobal, block);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))), text);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.hGlobal, nullptr);

    EXPECT_EQ(data.GetGlobalData(missing), nullptr);
    EXPECT_FALSE(data.GetData(missing, &medium));
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    // A rendering that fails gives nothing, and is asked again next time.
    const CLIPFORMAT refused = CLIPFORMAT(RegisterClipboardFormatW(u"test refused"));
    source.DelayRenderData(refused);
    EXPECT_EQ(data.GetGlobalData(refused), nullptr);
    EXPECT_EQ(data.GetGlobalData(refused), nullptr);
    EXPECT_EQ(source.QoRenderCount(), 3);
}

// A table window whose items draw their picture in a colour of their own when dragged.
class PictureWindow : public TableWindow
{
public:
    void GetDragImageRect(RECT& out) override { out = dragRect; }
    bool DrawDragImageContent(CDC* dc, const RECT& rect) override
    {
        dc->FillSolidRect(0, 0, rect.right - rect.left, rect.bottom - rect.top + 1, RGB(200, 0, 0));
        dc->FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
        return true;
    }
    RECT dragRect{0, 0, 30, 10};
};

struct WindowFixture : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"drag", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    CWnd frame;
};

using QoRelDispDragImage = WindowFixture;

TEST_F(QoRelDispDragImage, TheBlockCarriesOneRowMoreAndTheReceiverShowsTheRectangleCentredOnMinusOne)
{
    PictureWindow w;
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
    w.EnableDragDrop(true, false);
    QoRelDispDropTarget& target = *w.GetDropTarget();
    FORMATETC formatEtc{};
    STGMEDIUM medium{};
    ASSERT_TRUE(target.RenderDragImage(&formatEtc, &medium, POINT{-1, -1}, nullptr, nullptr));
    EXPECT_EQ(formatEtc.cfFormat, RegisterClipboardFormatW(u"Morvane DragImage"));
    EXPECT_EQ(formatEtc.tymed, TYMED_HGLOBAL);
    EXPECT_EQ(formatEtc.lindex, -1);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
    uint32_t spot = 0;
    uint32_t transparent = 0;
    COLORREF colour = 0;
    BITMAPINFOHEADER header{};
    std::memcpy(&spot, bytes, 4);
    std::memcpy(&transparent, bytes + 4, 4);
    std::memcpy(&colour, bytes + 8, 4);
    std::memcpy(&header, bytes + 12, sizeof header);
    EXPECT_EQ(spot, 0xFFFFFFFFu);
    // The window's transparent colour: white, on.
    EXPECT_EQ(transparent, 1u);
    EXPECT_EQ(colour, 0xFFFFFFu);
    EXPECT_EQ(header.biWidth, 30);
    EXPECT_EQ(std::abs(header.biHeight), 11);
    const size_t table = header.biBitCount <= 8 ? (size_t(4) << header.biBitCount) : 0;
    EXPECT_EQ(GlobalSize(medium.hGlobal), 12 + 40 + table + header.biSizeImage);

    // Through a data source to the side that shows it.
    COleDataSource source;
    source.CacheData(formatEtc.cfFormat, &medium, &formatEtc);
    EXPECT_EQ(medium.hGlobal, nullptr);
    COleDataObject data(&source);
    QoRelDispDragImageSupport receiver;
    ASSERT_TRUE(receiver.BeginDragImage(&data));
    EXPECT_EQ(receiver.GetImageSize().cx, 30);
    EXPECT_EQ(receiver.GetImageSize().cy, 10);
    EXPECT_EQ(receiver.GetHotSpot().x, 15);
    EXPECT_EQ(receiver.GetHotSpot().y, 5);
    EXPECT_TRUE(receiver.IsVisible());
    // A second begin while one shows does nothing.
    EXPECT_FALSE(receiver.BeginDragImage(&data));
    receiver.SetWindow(&w);
    receiver.MoveDragImage(POINT{50, 50});
    EXPECT_TRUE(receiver.IsMoved());
    ASSERT_NE(QoGetDragImageWindow(), nullptr);
    // Switched off while shown, the picture ends; after a reset the next move enters again.
    receiver.SetEnabled(false);
    EXPECT_FALSE(receiver.HasImage());
    EXPECT_EQ(receiver.GetHotSpot().x, -1);
    receiver.SetEnabled(true);
    ASSERT_TRUE(receiver.BeginDragImage(&data));
    receiver.MoveDragImage(POINT{60, 60});
    EXPECT_NE(QoGetDragImageWindow(), nullptr);
    receiver.EndDragImage();
    EXPECT_FALSE(receiver.HasImage());
}

TEST_F(QoRelDispDragImage, NothingIsRenderedForAnEmptyRectangleOrWhenDisabledAndAScaleResizes)
{
    PictureWindow w;
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
    w.EnableDragDrop(true, false);
    QoRelDispDropTarget& target = *w.GetDropTarget();
    FORMATETC formatEtc{};
    STGMEDIUM medium{};
    for (RECT empty : {RECT{0, 0, 0, 10}, RECT{5, 5, 20, 5}})
    {
        w.dragRect = empty;
        EXPECT_FALSE(target.RenderDragImage(&formatEtc, &medium, POINT{0, 0}, nullptr, nullptr));
        EXPECT_EQ(medium.hGlobal, nullptr);
        EXPECT_EQ(formatEtc.cfFormat, 0);
    }
    w.dragRect = RECT{0, 0, 40, 20};
    target.SetScale(1, 2);
    // A given bitmap and colour; the operation takes the bitmap over.
    auto* given = new CBitmap;
    CClientDC client(&w);
    ASSERT_TRUE(given->CreateCompatibleBitmap(&client, 40, 21));
    const COLORREF key = RGB(1, 2, 3);
    ASSERT_TRUE(target.RenderDragImage(&formatEtc, &medium, POINT{3, -2}, given, &key));
    BITMAPINFOHEADER header{};
    uint32_t spot = 0;
    COLORREF colour = 0;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
    std::memcpy(&spot, bytes, 4);
    std::memcpy(&colour, bytes + 8, 4);
    std::memcpy(&header, bytes + 12, sizeof header);
    EXPECT_EQ(spot, 0xFFFE0003u);
    EXPECT_EQ(colour, key);
    EXPECT_EQ(header.biWidth, 20);
    EXPECT_EQ(std::abs(header.biHeight), 10);
    ReleaseStgMedium(&medium);

    target.SetScale(1, 1);
    target.SetEnabled(false);
    EXPECT_FALSE(target.RenderDragImage(&formatEtc, &medium, POINT{0, 0}, nullptr, nullptr));
    COleDataSource source;
    EXPECT_FALSE(target.AddDragImage(&source, POINT{0, 0}));
    EXPECT_FALSE(source.QoOffers(target.GetFormat()));
}

// A table of rows with a window that counts the drop hooks.
class DropWindow : public TableWindow
{
public:
    bool RemoveDraggedItems(HGLOBAL block, bool, QoRelDispItem) override
    {
        calls.push_back("remove" + std::string(block != nullptr ? " block" : ""));
        return removeAnswer;
    }
    bool InsertDroppedItems(HGLOBAL block, bool between, QoRelDispItem item, QoRelDispItem next,
                            POINT) override
    {
        calls.push_back("insert " + std::to_string(item) +
                        (between ? " between " + std::to_string(next) : ""));
        if (block != nullptr)
            payloads.push_back(BlockText(block));
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::u16string> payloads;
    bool removeAnswer = true;
};

using QoRelDispDrop = WindowFixture;

TEST_F(QoRelDispDrop, ADropHandsThePayloadToTheHooksAndDataWithoutTheFormatIsRefused)
{
    DropWindow w;
    for (int i = 0; i < 5; ++i)
        w.items.push_back(TestItem{QoRelDispItem(i + 1), 0, Row(i)});
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
    w.RelayoutAll(nullptr);
    w.SelectItem(2, true, false);

    COleDataSource foreign;
    foreign.CacheGlobalData(CLIPFORMAT(RegisterClipboardFormatW(u"test other")),
                            GlobalAlloc(GMEM_MOVEABLE, 4));
    COleDataObject other(&foreign);
    EXPECT_FALSE(w.OnDrop(&other, DROPEFFECT_COPY, MK_LBUTTON, POINT{5, 5}, false, 1, 0));
    EXPECT_TRUE(w.calls.empty());

    QoRelDispDataSource source(&w);
    w.PrepareDataSource(&source, 2);
    COleDataObject data(&source);
    EXPECT_TRUE(w.OnDrop(&data, DROPEFFECT_COPY, MK_LBUTTON, POINT{5, 5}, true, 1, 2));
    EXPECT_TRUE(w.OnDrop(&data, DROPEFFECT_MOVE, MK_LBUTTON, POINT{5, 5}, false, 4, 0));
    w.removeAnswer = false;
    EXPECT_FALSE(w.OnDrop(&data, DROPEFFECT_MOVE, MK_LBUTTON, POINT{5, 5}, false, 4, 0));
    const std::vector<std::string> expected{"insert 1 between 2", "remove block", "insert 4", "remove block"};
    EXPECT_EQ(w.calls, expected);
    const std::u16string payload =
        u"RDNAT\r\n" +
        std::u16string(
            QoString::FromUTF8(std::to_string(int64_t(reinterpret_cast<intptr_t>(w.m_hWnd)))).c_str()) +
        WithNul(u"\r\n1\r\n2\r\n");
    ASSERT_EQ(w.payloads.size(), 2u);
    EXPECT_EQ(w.payloads[0], payload);
    // Rendered once for both drops.
    EXPECT_EQ(source.QoRenderCount(), 1);

    // A rubber band offers only its own format, never rendered.
    QoRelDispDataSource band(&w);
    w.rubberBandEnabled = true;
    EXPECT_EQ(w.GetDragEffects(0, POINT{1, 1}, POINT{-1, -1}), DROPEFFECT_MOVE);
    w.PrepareDataSource(&band, 0);
    EXPECT_TRUE(band.QoOffers(QoRelDisp::GetSelRectClipFormat()));
    EXPECT_FALSE(band.QoOffers(w.clipFormat));
    EXPECT_EQ(COleDataObject(&band).GetGlobalData(QoRelDisp::GetSelRectClipFormat()), nullptr);
}

TEST_F(QoRelDispDrop, DragsFromAnotherWindowGetNoEffectAndEnterOffersEverything)
{
    DropWindow w;
    for (int i = 0; i < 5; ++i)
        w.items.push_back(TestItem{QoRelDispItem(i + 1), 0, Row(i)});
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
    w.EnableDragDrop(true, false);
    w.RelayoutAll(nullptr);
    COleDataSource source;
    source.DelayRenderData(w.clipFormat);
    COleDataObject data(&source);
    EXPECT_EQ(w.OnDragEnter(&data, MK_LBUTTON, POINT{10, 10}), 0x80000007u);
    for (POINT p : {POINT{10, 10}, POINT{10, 20}, POINT{10, 150}})
        EXPECT_EQ(w.OnDragOver(&data, MK_LBUTTON, p), DROPEFFECT_NONE);
    EXPECT_FALSE(w.markerShown);
    // The drop target answers nothing while the window's own press has not become a drag.
    w.dragStarting = true;
    EXPECT_EQ(w.GetDropTarget()->OnDragOver(&w, &data, MK_LBUTTON, CPoint(10, 10)), DROPEFFECT_NONE);
    w.dragStarting = false;
}

// Rows 20 pixels high at x 0..100; a rubber band from a start to an end, with or without Ctrl, over
// a selection of item 5.
struct BandCase
{
    POINT from;
    POINT to;
    bool ctrl;
    std::vector<QoRelDispItem> selected;
    const char* hooks;
};

TEST_F(QoRelDispDrop, ARubberBandSelectsTheItemsItTouchesOnceBothDistancesPassTheThreshold)
{
    const BandCase cases[] = {
        // Ten pixels across and two down: not started, the selection stays.
        {{150, 5}, {140, 7}, false, {5}, ""},
        {{150, 5}, {147, 9}, false, {5}, ""},
        {{150, 5}, {50, 30}, false, {1, 2}, "-5 +1 +2"},
        {{150, 45}, {10, 5}, false, {1, 2, 3}, "-5 +1 +2 +3"},
        {{150, 5}, {50, 30}, true, {5, 1, 2}, "+1 +2"},
        {{150, 95}, {50, 85}, true, {5}, ""},
    };
    // The pointer's item takes the focus in a band: it is kept off the window.
    SetCursorPos(399, 299);
    QoPumpFor(20);
    for (const BandCase& c : cases)
    {
        DropWindow w;
        w.SetMultiSelect(true);
        for (int i = 0; i < 6; ++i)
            w.items.push_back(TestItem{QoRelDispItem(i + 1), 0, Row(i)});
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
        w.RelayoutAll(nullptr);
        w.rubberBandEnabled = true;
        w.SelectItem(5, true, false);
        w.TakeLog();
        // The press is in content coordinates, the drag in client ones.
        ASSERT_EQ(w.GetDragEffects(0, w.ToContent(c.from), POINT{-1, -1}), DROPEFFECT_MOVE);
        EXPECT_EQ(w.OnDragOver(nullptr, MK_LBUTTON | (c.ctrl ? MK_CONTROL : 0), c.to), DROPEFFECT_MOVE);
        std::string hooks = w.TakeLog();
        // Focus changes are not the band's business here.
        std::string kept;
        for (size_t at = 0; at < hooks.size();)
        {
            size_t end = hooks.find(' ', at);
            const std::string word =
                hooks.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (word[0] == '+' || word[0] == '-')
                kept += (kept.empty() ? "" : " ") + word;
            at = end == std::string::npos ? hooks.size() : end + 1;
        }
        EXPECT_EQ(w.GetSelection(), c.selected) << c.to.x << "," << c.to.y;
        EXPECT_EQ(kept, c.hooks) << c.to.x << "," << c.to.y;
        EXPECT_EQ(w.markerShown, !std::string(c.hooks).empty() || c.ctrl) << c.to.x << "," << c.to.y;
        w.HideDropMarker();
        w.DestroyWindow();
    }
}

using QoRelDispAutoScroll = WindowFixture;

TEST_F(QoRelDispAutoScroll, NearAnEdgeTheWindowScrollsFifteenPixelsAtMostEveryTenMilliseconds)
{
    TreeWindow w;
    const QoRelDispItem root = w.Add(0, u"root");
    for (int i = 0; i < 60; ++i)
        w.Add(root, u"child", false);
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 150, false, true, 1, false));
    w.RelayoutAll(nullptr);
    RECT area;
    w.GetItemAreaRect(area);
    ASSERT_EQ(w.GetScrollPos(SB_VERT), 0);
    // Outside the item area, and at the top edge while at the top: nothing.
    EXPECT_FALSE(w.AutoScrollNearEdge(POINT{area.right + 5, area.bottom - 5}));
    QoPumpFor(12);
    EXPECT_FALSE(w.AutoScrollNearEdge(POINT{50, area.top + 3}));
    QoPumpFor(12);
    const POINT nearBottom{50, area.bottom - 10};
    EXPECT_TRUE(w.AutoScrollNearEdge(nearBottom));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 15);
    // Called without pause for a while: a step of 15 pixels each time, and the steps more than
    // 10 ms apart. A few steps are enough; a loaded machine may take a while to give them. The
    // window reads the clock itself, some time between the reads before and after its call (a
    // loaded machine may stop the test between them), so a step's call ends more than 10 ms after
    // the call before it began.
    struct Step
    {
        DWORD began, ended;
    };
    std::vector<Step> steps;
    const DWORD begin = GetTickCount();
    while (steps.size() < 4 && GetTickCount() - begin < 10000)
    {
        const DWORD began = GetTickCount();
        const int before = w.GetScrollPos(SB_VERT);
        if (w.AutoScrollNearEdge(nearBottom))
        {
            const DWORD ended = GetTickCount();
            EXPECT_EQ(w.GetScrollPos(SB_VERT), before + 15);
            steps.push_back({began, ended});
        }
    }
    ASSERT_GE(steps.size(), 2u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].ended - steps[i - 1].began, 10u);
    while (w.GetScrollPos(SB_VERT) > 30)
    {
        QoPumpFor(12);
        w.AutoScrollNearEdge(POINT{50, area.top + 2});
    }
    ASSERT_EQ(w.GetScrollPos(SB_VERT), 30);
    // The middle does not scroll; the top edge goes back.
    QoPumpFor(12);
    EXPECT_FALSE(w.AutoScrollNearEdge(POINT{50, (area.top + area.bottom) / 2}));
    QoPumpFor(12);
    EXPECT_TRUE(w.AutoScrollNearEdge(POINT{50, area.top + 14}));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 15);
    // With vertical drag scrolling off nothing moves.
    w.vDragScroll = false;
    QoPumpFor(12);
    EXPECT_FALSE(w.AutoScrollNearEdge(nearBottom));
    // At the end it stops.
    w.vDragScroll = true;
    SCROLLINFO info;
    w.GetScrollInfo(SB_VERT, info);
    const int last = info.nMax - int(info.nPage) + 1;
    for (int i = 0; i < 200 && w.GetScrollPos(SB_VERT) < last; ++i)
    {
        QoPumpFor(12);
        w.AutoScrollNearEdge(nearBottom);
    }
    EXPECT_EQ(w.GetScrollPos(SB_VERT), last);
    QoPumpFor(12);
    EXPECT_FALSE(w.AutoScrollNearEdge(nearBottom));
}

using QoRelDispHoverExpand = WindowFixture;

TEST_F(QoRelDispHoverExpand, ACollapsedItemWithChildrenOpensOnceAfterASecondUnderTheDrag)
{
    TreeWindow w;
    const QoRelDispItem root = w.Add(0, u"root");
    const QoRelDispItem folded = w.Add(root, u"folded", false);
    w.Add(folded, u"inside", false);
    const QoRelDispItem leaf = w.Add(root, u"leaf", false);
    ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 150, false, true, 1, false));
    w.RelayoutAll(nullptr);
    auto centre = [&](QoRelDispItem item)
    {
        const RECT r = w.tree.FindRenderData(item, false, false, false)->rect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const POINT over = centre(folded);
    EXPECT_FALSE(w.HoverExpand(over));
    EXPECT_EQ(w.hoverCandidate, folded);
    QoPumpFor(600);
    EXPECT_FALSE(w.HoverExpand(over));
    EXPECT_FALSE(w.IsItemExpanded(folded));
    QoPumpFor(600);
    EXPECT_TRUE(w.HoverExpand(over));
    EXPECT_TRUE(w.IsItemExpanded(folded));
    EXPECT_NE(w.tree.FindRenderData(folded + 1, false, false, false), nullptr);
    EXPECT_EQ(w.hoverCandidate, 0);
    // Resting on, it does not open again; a leaf never opens.
    EXPECT_FALSE(w.HoverExpand(over));
    QoPumpFor(1100);
    EXPECT_FALSE(w.HoverExpand(over));
    const POINT onLeaf = centre(leaf);
    EXPECT_FALSE(w.HoverExpand(onLeaf));
    QoPumpFor(1100);
    EXPECT_FALSE(w.HoverExpand(onLeaf));
    // Moving to another item starts the wait again.
    w.SetItemExpanded(folded, false);
    w.RelayoutAll(nullptr);
    EXPECT_FALSE(w.HoverExpand(centre(leaf)));
    QoPumpFor(1100);
    EXPECT_FALSE(w.HoverExpand(centre(folded)));
    EXPECT_FALSE(w.IsItemExpanded(folded));
}
} // namespace

namespace
{
// A window dragging its own items: it records what the drop hooks were asked.
class GapWindow : public TableWindow
{
public:
    bool CanDropOnItem(COleDataObject*, DWORD, QoRelDispItem item, POINT) override
    {
        asked.push_back("on " + std::to_string(item));
        return true;
    }
    bool CanDropBetween(COleDataObject*, DWORD, QoRelDispItem item, QoRelDispItem next, POINT) override
    {
        asked.push_back("between " + std::to_string(item) + " " + std::to_string(next));
        return true;
    }
    std::vector<std::string> asked;
};

using QoRelDispDropMarker = WindowFixture;

TEST_F(QoRelDispDropMarker, NearAnEdgeTheDropGoesBetweenItemsAndTheMarkerStandsInTheGap)
{
    struct Case
    {
        POINT point;
        const char* asked;
        bool marker;
        LONG markerY;
    };
    // Rows of 20 pixels; 4 pixels at each edge count as between.
    const Case cases[] = {
        {{50, 30}, "on 2", false, 0},
        {{50, 21}, "between 1 2", true, 19},
        {{50, 38}, "between 2 3", true, 39},
        // Below the last item: after it.
        {{50, 150}, "between 5 0", true, 100},
    };
    for (const Case& c : cases)
    {
        GapWindow w;
        for (int i = 0; i < 5; ++i)
            w.items.push_back(TestItem{QoRelDispItem(i + 1), 0, Row(i)});
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 200, false, false, 1, false));
        w.RelayoutAll(nullptr);
        w.dropEdgeMargin = 4;
        w.SetDragSource(true);
        const DROPEFFECT effect = w.OnDragOver(nullptr, MK_LBUTTON, c.point);
        const std::string asked = w.asked.empty() ? "" : w.asked.back();
        EXPECT_EQ(asked, c.asked) << c.point.y;
        EXPECT_EQ(effect, asked.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY) << c.point.y;
        EXPECT_EQ(w.markerShown, c.marker) << c.point.y;
        if (c.marker)
        {
            EXPECT_EQ(w.rubberCurrent.y, c.markerY) << c.point.y;
        }
        w.OnDragLeave();
        EXPECT_FALSE(w.markerShown);
        EXPECT_EQ(QoWindowOverlayCount(&w), 0u);
        w.SetDragSource(false);
        w.DestroyWindow();
    }
}
} // namespace
