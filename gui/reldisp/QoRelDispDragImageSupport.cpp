/*
 * Carries a picture of the dragged items from the drag source to the image list that follows the
 * pointer. On the source side AddDragImage renders a bitmap into a global block, made of a short
 * head, a DIB header, an optional colour table and the pixels, and caches it in the data source.
 * On the target side BeginDragImage checks such a block, builds an image list from it and starts
 * the image drag, which MoveDragImage, HideDragImage and ShowDragImage then steer. A list in place
 * marks a loaded picture, so BeginDragImage refuses another until EndDragImage has run.
 */
#include "gui/reldisp/QoRelDispDragImageSupport.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Dib.h"
#include "platform/mfc/GdiObjects.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Three fields of four bytes each: the packed hot spot, the transparency flag and the colour.
constexpr size_t kHeadBytes = 12;

// The DIB header of the bitmap in its own format, with the colour table when it has one.
bool ReadHeader(CDC& memory, CBitmap* bitmap, std::vector<unsigned char>& info)
{
    // Sized for 256 colours, the largest table a DIB of 8 bits per pixel can have.
    info.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With a zero bit count and no pixel buffer, GetDIBits only fills in the header.
    if (GetDIBits(memory.GetSafeHdc(), static_cast<HBITMAP>(bitmap->GetSafeHandle()), 0, 0, nullptr, header,
                  DIB_RGB_COLORS) == 0)
        return false;
    BITMAPINFOHEADER& h = header->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0)
        return false;
    // Uncompressed bitmaps may report 0 here, so the size is worked out: at 24 bits and width 10 a
    // row takes 30 bytes, padded to 32, and five rows take 160.
    if (h.biSizeImage == 0)
        h.biSizeImage = DWORD(QoDibStride(h.biWidth, h.biBitCount) * std::abs(h.biHeight));
    return true;
}

// Assumes a full table for the bit depth: 4 bits give 16 entries or 64 bytes, 24 bits give none.
// Writer and reader both use this, so they agree on where the pixels begin.
size_t ColorTableBytes(const BITMAPINFOHEADER& h)
{
    return h.biBitCount <= 8 ? (size_t(1) << h.biBitCount) * sizeof(RGBQUAD) : 0;
}
} // namespace

QoRelDispDragImageSupport::QoRelDispDragImageSupport()
{
    format = CLIPFORMAT(RegisterClipboardFormatW(u"Morvane DragImage"));
}

QoRelDispDragImageSupport::~QoRelDispDragImageSupport()
{
    EndDragImage();
}

void QoRelDispDragImageSupport::SetEnabled(bool on)
{
    if (enabled && !on)
        EndDragImage();
    enabled = on;
}

// Destroys the list without ending an image drag; EndDragImage does that first.
void QoRelDispDragImageSupport::Reset()
{
    entered = false;
    imageIndex = -1;
    hotSpot = POINT{-1, -1};
    imageSize = SIZE{0, 0};
    if (imageList != nullptr)
        ImageList_Destroy(imageList);
    imageList = nullptr;
}

void QoRelDispDragImageSupport::EndDragImage()
{
    if (imageList != nullptr)
    {
        // Both calls come before Reset, while the list they work with still exists.
        ImageList_EndDrag();
        ImageList_DragLeave(nullptr);
        visible = false;
    }
    Reset();
}

// The caller owns the result. Null means an empty rectangle, no window or a GDI failure.
CBitmap* QoRelDispDragImageSupport::CreateDragBitmap()
{
    RECT r{};
    GetDragRect(r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0 || window == nullptr || window->GetSafeHwnd() == nullptr)
        return nullptr;
    CClientDC client(window);
    CDC memory;
    if (!memory.CreateCompatibleDC(&client))
        return nullptr;
    auto* bitmap = new CBitmap;
    // A rectangle of 120 by 40 gets a bitmap of 120 by 41; BeginDragImage takes the extra row off
    // again.
    if (!bitmap->CreateCompatibleBitmap(&client, width, height + 1))
    {
        delete bitmap;
        return nullptr;
    }
    CBitmap* previous = memory.SelectObject(bitmap);
    DrawDragImage(&memory, r);
    // GetDIBits needs a bitmap that is not selected into a device context, so it is taken out
    // before it is returned.
    memory.SelectObject(previous);
    return bitmap;
}

// Returns its argument when there is nothing to scale, a new bitmap when there is, and null on
// failure; the caller compares pointers to know which. A scale of 3/4 turns 120 by 41 into 90 by
// 30, as the division drops the fraction.
CBitmap* QoRelDispDragImageSupport::ScaleBitmap(CBitmap* bitmap)
{
    if (bitmap == nullptr)
        return nullptr;
    if (scaleNumerator == scaleDenominator || scaleNumerator == 0 || scaleDenominator == 0)
        return bitmap;
    BITMAP info{};
    if (bitmap->GetBitmap(&info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    const int width = info.bmWidth * scaleNumerator / scaleDenominator;
    const int height = info.bmHeight * scaleNumerator / scaleDenominator;
    if (width <= 0 || height <= 0)
        return nullptr;
    CDC source;
    CDC target;
    if (!source.CreateCompatibleDC(nullptr) || !target.CreateCompatibleDC(nullptr))
        return nullptr;
    auto* scaled = new CBitmap;
    if (!scaled->CreateBitmap(width, height, 1, 32, nullptr))
    {
        delete scaled;
        return nullptr;
    }
    CBitmap* oldSource = source.SelectObject(bitmap);
    CBitmap* oldTarget = target.SelectObject(scaled);
    target.StretchBlt(0, 0, width, height, &source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    source.SelectObject(oldSource);
    target.SelectObject(oldTarget);
    return scaled;
}

// On success the block in medium belongs to the caller. On failure both structures are left
// cleared, with TYMED_NULL in the medium.
bool QoRelDispDragImageSupport::RenderDragImage(FORMATETC* formatEtc, STGMEDIUM* medium, POINT spot,
                                                CBitmap* given, const COLORREF* transparent)
{
    auto fail = [&]
    {
        if (formatEtc != nullptr)
            *formatEtc = FORMATETC{};
        if (medium != nullptr)
            *medium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
        return false;
    };
    // The operation owns the given bitmap: it goes on every path.
    std::unique_ptr<CBitmap> owned(given);
    if (!enabled || formatEtc == nullptr || medium == nullptr || format == 0)
        return fail();
    *formatEtc = FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (owned == nullptr)
        owned.reset(CreateDragBitmap());
    if (owned == nullptr)
        return fail();
    CBitmap* picture = ScaleBitmap(owned.get());
    // Owns the picture only when it is a separate bitmap. Otherwise owned already holds it, and a
    // second owner would delete it twice.
    std::unique_ptr<CBitmap> scaledCopy(picture != owned.get() ? picture : nullptr);
    if (picture == nullptr)
        return fail();

    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return fail();
    std::vector<unsigned char> info;
    if (!ReadHeader(memory, picture, info))
        return fail();
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    const BITMAPINFOHEADER& h = header->bmiHeader;
    const size_t table = ColorTableBytes(h);
    // For 90 by 30 pixels at 32 bits this is 12 + 40 + 0 + 10800 = 10852 bytes.
    const size_t total = kHeadBytes + sizeof(BITMAPINFOHEADER) + table + h.biSizeImage;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, total);
    if (block == nullptr)
        return fail();
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    COLORREF colour = 0;
    bool isTransparent = false;
    // A colour given by the caller takes precedence over the one from the derived class.
    if (transparent != nullptr)
    {
        isTransparent = true;
        colour = *transparent;
    }
    else
        isTransparent = GetTransparentColor(colour);
    // Each coordinate is cut to 16 bits: (12, 5) packs to 0x0005000C, and -1 travels as 0xFFFF and
    // comes back as -1.
    const uint32_t packedSpot =
        uint32_t(uint16_t(int16_t(spot.x))) | (uint32_t(uint16_t(int16_t(spot.y))) << 16);
    const uint32_t flag = isTransparent ? 1 : 0;
    std::memcpy(bytes, &packedSpot, 4);
    std::memcpy(bytes + 4, &flag, 4);
    std::memcpy(bytes + 8, &colour, 4);
    auto* target = reinterpret_cast<BITMAPINFO*>(bytes + kHeadBytes);
    std::memcpy(target, header, sizeof(BITMAPINFOHEADER) + table);
    // Writes the pixels straight into the block behind the table, and fills the table in target
    // for bitmaps that have one.
    const int rows = GetDIBits(memory.GetSafeHdc(), static_cast<HBITMAP>(picture->GetSafeHandle()), 0,
                               UINT(std::abs(h.biHeight)),
                               bytes + kHeadBytes + sizeof(BITMAPINFOHEADER) + table, target, DIB_RGB_COLORS);
    GlobalUnlock(block);
    if (rows == 0)
    {
        GlobalFree(block);
        return fail();
    }
    *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
    return true;
}

bool QoRelDispDragImageSupport::AddDragImage(COleDataSource* source, POINT spot)
{
    return AddDragImageWith(source, spot, nullptr, nullptr);
}

// Takes over the bitmap even when it refuses. True means that the support is on and a source was
// given, not that a picture was made.
bool QoRelDispDragImageSupport::AddDragImageWith(COleDataSource* source, POINT spot, CBitmap* bitmap,
                                                 const COLORREF* transparent)
{
    if (!enabled || source == nullptr)
    {
        delete bitmap;
        return false;
    }
    FORMATETC formatEtc{};
    STGMEDIUM medium{};
    // CacheData takes over the block, so it is not freed here.
    if (RenderDragImage(&formatEtc, &medium, spot, bitmap, transparent))
        source->CacheData(format, &medium, &formatEtc);
    return true;
}

// Loads the picture and starts the image drag, but the first MoveDragImage is what brings it onto
// the screen.
bool QoRelDispDragImageSupport::BeginDragImage(COleDataObject* data)
{
    if (!enabled || imageList != nullptr || data == nullptr)
        return false;
    STGMEDIUM medium{};
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (!data->GetData(format, &medium, &wanted))
        return false;
    const SIZE_T size = GlobalSize(medium.hGlobal);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
    // Stays null when the block is too short or its sizes do not add up, which ends the method
    // below.
    HBITMAP bitmap = nullptr;
    uint32_t packedSpot = 0;
    uint32_t flag = 0;
    COLORREF colour = 0;
    LONG width = 0;
    LONG height = 0;
    if (bytes != nullptr && size >= kHeadBytes + sizeof(BITMAPINFOHEADER))
    {
        std::memcpy(&packedSpot, bytes, 4);
        std::memcpy(&flag, bytes + 4, 4);
        std::memcpy(&colour, bytes + 8, 4);
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes + kHeadBytes, sizeof h);
        const size_t table = h.biBitCount <= 8 ? ColorTableBytes(h) : 0;
        const size_t stride = size_t(QoDibStride(h.biWidth, h.biBitCount));
        // Every size the block states is checked against what it holds.
        if (h.biSize == sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 && h.biBitCount != 0 &&
            h.biWidth <= 0x7FFF && std::abs(h.biHeight) <= 0x7FFF &&
            kHeadBytes + sizeof h + table + stride * size_t(std::abs(h.biHeight)) <= size)
        {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes + kHeadBytes);
            bitmap = CreateDIBitmap(dc.GetSafeHdc(), &info->bmiHeader, CBM_INIT,
                                    bytes + kHeadBytes + sizeof h + table, info, DIB_RGB_COLORS);
            width = h.biWidth;
            height = std::abs(h.biHeight);
        }
    }
    GlobalUnlock(medium.hGlobal);
    // The bitmap has its own copy of the pixels by now, so the block can go.
    ReleaseStgMedium(&medium);
    // A single row would leave nothing once the extra one is taken off.
    if (bitmap == nullptr || height < 2)
    {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return false;
    }
    // One row less than the bitmap: the drawing side made it one row higher.
    imageList = ImageList_Create(width, height - 1, ILC_MASK | ILC_COLOR24, 1, 5);
    imageSize = SIZE{width, height - 1};
    if (imageList != nullptr)
        imageIndex = flag != 0 ? ImageList_AddMasked(imageList, bitmap, colour)
                               : ImageList_Add(imageList, bitmap, nullptr);
    // The image list keeps a copy of its own.
    DeleteObject(bitmap);
    const int16_t x = int16_t(packedSpot & 0xFFFF);
    const int16_t y = int16_t(packedSpot >> 16);
    // A stored -1 means the middle: with a width of 120, x becomes 60.
    hotSpot = POINT{x == -1 ? width / 2 : x, y == -1 ? height / 2 : y};
    AdjustHotSpot(hotSpot);
    if (imageList == nullptr || imageIndex < 0)
        return false;
    ImageList_BeginDrag(imageList, imageIndex, hotSpot.x, hotSpot.y);
    visible = true;
    return true;
}

// ImageList_DragEnter is given no window, so it counts in screen coordinates and the client point
// is converted first. Setting moved tells the drop target that the picture has followed in this
// round.
void QoRelDispDragImageSupport::MoveDragImage(POINT clientPoint)
{
    POINT screen = clientPoint;
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
        window->ClientToScreen(&screen);
    if (!entered)
    {
        ImageList_DragEnter(nullptr, screen.x, screen.y);
        entered = true;
    }
    if (imageList == nullptr)
        return;
    if (enabled)
    {
        ImageList_DragMove(screen.x, screen.y);
        moved = true;
    }
    else
        EndDragImage();
}

// Hides the picture without ending the drag, so the window beneath can be repainted; ShowDragImage
// brings it back.
void QoRelDispDragImageSupport::HideDragImage()
{
    if (enabled && imageList != nullptr)
    {
        ImageList_DragShowNolock(FALSE);
        visible = false;
    }
}

void QoRelDispDragImageSupport::ShowDragImage()
{
    if (enabled && imageList != nullptr)
    {
        ImageList_DragShowNolock(TRUE);
        visible = true;
    }
}
