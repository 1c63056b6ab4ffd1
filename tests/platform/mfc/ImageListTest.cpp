// Image lists: strips cut into pictures, masks from a colour or a bitmap, drawing with and without
// the mask and with the list's background, parts of a picture, and the dragged picture's window.

#include <string>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "platform/mfc/ImageList.h"
#include "tests/support/GuiTestSupport.h"

namespace qo_image_list_test
{
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

std::string Row(const wxImage& image, int y, int from, int to)
{
    std::string row;
    for (int x = from; x < to; ++x)
    {
        COLORREF c = QoImagePixel(image, x, y);
        row += c == kRed      ? 'r'
               : c == kGreen  ? 'g'
               : c == kBlue   ? 'b'
               : c == kBlack  ? 'k'
               : c == kYellow ? 'y'
                              : '?';
    }
    return row;
}

// A strip of two 4 x 2 pictures: the first red, the second yellow; the left column of each green.
struct Strip
{
    Strip() : surface(8, 2)
    {
        surface.dc.FillSolidRect(0, 0, 4, 2, kRed);
        surface.dc.FillSolidRect(4, 0, 4, 2, kYellow);
        surface.dc.FillSolidRect(0, 0, 1, 2, kGreen);
        surface.dc.FillSolidRect(4, 0, 1, 2, kGreen);
        surface.dc.SelectObject(surface.old);
    }
    ~Strip() { surface.dc.SelectObject(&surface.bitmap); }
    QoMemorySurface surface;
};

struct DrawCase
{
    const char* name;
    UINT style;
    COLORREF listBk;
    const char* row;
};

// The second picture drawn over blue at (1, 0), its green column transparent.
TEST(ImageListTest, MaskedPicturesDrawByStyle)
{
    const DrawCase cases[] = {
        {"normal", ILD_NORMAL, CLR_NONE, "bbyyyb"},
        {"transparent", ILD_TRANSPARENT, kRed, "bbyyyb"},
        {"picture alone", ILD_IMAGE, CLR_NONE, "bkyyyb"},
        {"list background", ILD_NORMAL, kRed, "bryyyb"},
    };
    Strip strip;
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_MASK | ILC_COLOR24, 2, 5));
    EXPECT_EQ(list.Add(&strip.surface.bitmap, kGreen), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        list.SetBkColor(c.listBk);
        QoMemorySurface target(6, 2);
        target.dc.FillSolidRect(0, 0, 6, 2, kBlue);
        ASSERT_TRUE(list.Draw(&target.dc, 1, POINT{1, 0}, c.style));
        EXPECT_EQ(Row(target.Image(), 1, 0, 6), c.row);
    }
    QoMemorySurface target(6, 2);
    EXPECT_FALSE(list.Draw(&target.dc, 2, POINT{0, 0}, ILD_NORMAL));
}

// A mask bitmap (white = transparent) and a list without a mask, which draws opaquely.
TEST(ImageListTest, MaskBitmapsAndUnmaskedLists)
{
    Strip strip;
    QoMemorySurface mask(8, 2);
    mask.dc.FillSolidRect(0, 0, 8, 2, kBlack);
    mask.dc.FillSolidRect(3, 0, 1, 2, RGB(255, 255, 255));
    mask.dc.SelectObject(mask.old);
    HIMAGELIST masked = ImageList_Create(4, 2, ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_Add(masked, static_cast<HBITMAP>(strip.surface.bitmap.m_hObject),
                            static_cast<HBITMAP>(mask.bitmap.m_hObject)),
              0);
    HIMAGELIST plain = ImageList_Create(4, 2, ILC_COLOR24, 1, 1);
    EXPECT_EQ(ImageList_Add(plain, static_cast<HBITMAP>(strip.surface.bitmap.m_hObject), nullptr), 0);
    EXPECT_EQ(ImageList_Add(plain, static_cast<HBITMAP>(strip.surface.bitmap.m_hObject), nullptr), 2);
    QoMemorySurface target(4, 2);
    target.dc.FillSolidRect(0, 0, 4, 2, kBlue);
    ImageList_Draw(masked, 0, target.dc.GetSafeHdc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(Row(target.Image(), 0, 0, 4), "grrb");
    ImageList_Draw(plain, 3, target.dc.GetSafeHdc(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(Row(target.Image(), 0, 0, 4), "gyyy");
    EXPECT_EQ(ImageList_GetImageCount(plain), 4);
    EXPECT_TRUE(ImageList_Remove(plain, 0));
    EXPECT_EQ(ImageList_GetImageCount(plain), 3);
    EXPECT_FALSE(ImageList_Remove(plain, 3));
    EXPECT_TRUE(ImageList_Remove(plain, -1));
    EXPECT_EQ(ImageList_GetImageCount(plain), 0);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(masked, &cx, &cy));
    EXPECT_EQ(CSize(cx, cy), CSize(4, 2));
    mask.dc.SelectObject(&mask.bitmap);
    ImageList_Destroy(masked);
    ImageList_Destroy(plain);
    EXPECT_EQ(ImageList_Create(0, 2, ILC_MASK, 1, 1), nullptr);
}

// Icons in and out: an icon taken from the list draws as the picture did; a part of a picture.
TEST(ImageListTest, IconsAndPartsOfPictures)
{
    Strip strip;
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_MASK, 2, 2));
    list.Add(&strip.surface.bitmap, kGreen);
    HICON icon = list.ExtractIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(list.Replace(0, icon), 0);
    QoMemorySurface target(6, 2);
    target.dc.FillSolidRect(0, 0, 6, 2, kBlue);
    list.Draw(&target.dc, 0, POINT{0, 0}, ILD_NORMAL);
    EXPECT_EQ(Row(target.Image(), 0, 0, 6), "byyybb");
    DestroyIcon(icon);
    // Columns 2 and 3 of the first picture of the strip at (4, 1).
    CImageList second;
    second.Create(4, 2, ILC_MASK, 1, 1);
    second.Add(&strip.surface.bitmap, kGreen);
    target.dc.FillSolidRect(0, 0, 6, 2, kBlue);
    ASSERT_TRUE(second.DrawIndirect(&target.dc, 0, POINT{4, 1}, SIZE{2, 1}, POINT{2, 0}));
    EXPECT_EQ(Row(target.Image(), 1, 0, 6), "bbbbrr");
    EXPECT_EQ(Row(target.Image(), 0, 0, 6), "bbbbbb");
}

// The dragged picture follows the moves with its hot spot on the point, hides and shows, and goes
// at the end of the drag.
TEST(ImageListTest, DraggedPictureFollowsThePointer)
{
    Strip strip;
    CImageList list;
    list.Create(4, 2, ILC_MASK, 1, 1);
    list.Add(&strip.surface.bitmap, kGreen);
    EXPECT_FALSE(ImageList_DragEnter(nullptr, 0, 0));
    ASSERT_TRUE(list.BeginDrag(0, CPoint(1, 1)));
    ASSERT_NE(QoGetDragImageWindow(), nullptr);
    EXPECT_FALSE(QoGetDragImageWindow()->IsShown());
    ASSERT_TRUE(CImageList::DragEnter(nullptr, CPoint(100, 80)));
    EXPECT_TRUE(QoGetDragImageWindow()->IsShown());
    EXPECT_EQ(QoGetDragImageWindow()->GetPosition(), wxPoint(99, 79));
    CImageList::DragMove(CPoint(150, 60));
    EXPECT_EQ(QoGetDragImageWindow()->GetPosition(), wxPoint(149, 59));
    CImageList::DragShowNolock(FALSE);
    EXPECT_FALSE(QoGetDragImageWindow()->IsShown());
    CImageList::DragShowNolock(TRUE);
    EXPECT_TRUE(QoGetDragImageWindow()->IsShown());
    CImageList::DragLeave(nullptr);
    EXPECT_FALSE(QoGetDragImageWindow()->IsShown());
    CImageList::EndDrag();
    EXPECT_EQ(QoGetDragImageWindow(), nullptr);
    QoPumpFor(50);
}
} // namespace qo_image_list_test
