/*
 * Keeps GDI bitmaps together with their palette and pixel size, draws off screen through a memory
 * DC and copies bitmaps to screens and printers. The creating and loading methods of QoBitmap
 * first drop the old objects and then set m_width and m_height, on which BlitTo relies. QoMemDC
 * selects its own bitmap at construction and gives the DC its former bitmap back before both are
 * deleted. Of the free functions, DrawBitmap and StretchDrawBitmap blit from a temporary DC, while
 * PrintBitmapStretched reads the pixels into memory first.
 */
#include "gui/controls/QoMemDC.h"

#include <vector>

#include "gui/controls/QoDIB.h"
#include "gui/controls/QoGuiDrawing.h"
#include "platform/mfc/Dib.h"
#include "platform/mfc/SystemBitmaps.h"

QoBitmap::~QoBitmap()
{
    DeleteObjects();
}

BOOL QoBitmap::DeleteObjects()
{
    m_palette.DeleteObject();
    // The size returns to zero with the handle, so a creation that fails afterwards leaves an
    // empty bitmap of 0 by 0.
    m_width = 0;
    m_height = 0;
    return DeleteObject();
}

// Takes over both handles, which DeleteObjects will delete later. A null bitmap is refused before
// anything is dropped, so the present contents survive that call.
BOOL QoBitmap::AttachHandles(HBITMAP bitmap, HPALETTE palette)
{
    if (bitmap == nullptr)
        return FALSE;
    DeleteObjects();
    Attach(bitmap);
    if (palette != nullptr)
        m_palette.Attach(palette);
    BITMAP info{};
    // The caller passes bare handles, so the size is read back from GDI. If that fails the size
    // stays 0 by 0, yet the handles are attached and the result is TRUE.
    if (GetBitmap(&info) != 0)
    {
        m_width = info.bmWidth;
        m_height = info.bmHeight;
    }
    return TRUE;
}

BOOL QoBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    DeleteObjects();
    // The qualification is needed: this method hides the one of the base class and would otherwise
    // call itself.
    if (!CBitmap::CreateBitmap(width, height, planes, bitsPerPixel, bits))
        return FALSE;
    m_width = width;
    m_height = height;
    return TRUE;
}

BOOL QoBitmap::CreateCompatible(CDC* dc, int width, int height)
{
    DeleteObjects();
    if (!CreateCompatibleBitmap(dc, width, height))
        return FALSE;
    m_width = width;
    m_height = height;
    return TRUE;
}

BOOL QoBitmap::CreateGradient(int width, int height, COLORREF first, COLORREF second, int direction)
{
    DeleteObjects();
    CDC screen;
    if (!screen.CreateCompatibleDC(nullptr))
        return FALSE;
    // Planes and depth are asked for explicitly because a new memory DC holds a monochrome bitmap,
    // and a bitmap compatible with it would be monochrome too.
    if (!CBitmap::CreateBitmap(width, height, UINT(screen.GetDeviceCaps(PLANES)),
                               UINT(screen.GetDeviceCaps(BITSPIXEL)), nullptr))
        return FALSE;
    m_width = width;
    m_height = height;
    CBitmap* previous = screen.SelectObject(this);
    RECT rect{0, 0, width, height};
    FillGradient(&screen, rect, first, second, direction);
    // The bitmap must leave the DC before the DC goes, or it could not be selected into another
    // one later.
    screen.SelectObject(previous);
    return TRUE;
}

BOOL QoBitmap::LoadResourceBitmap(LPCWSTR name, CDC* dc)
{
    DeleteObjects();
    HPALETTE palette = nullptr;
    HBITMAP bitmap = LoadDIBResource(nullptr, name, &palette, dc);
    if (bitmap == nullptr)
        return FALSE;
    return AttachHandles(bitmap, palette);
}

int QoBitmap::LoadSystemBitmap(UINT id)
{
    DeleteObjects();
    // A null module selects the system's own bitmaps, and the number travels in the pointer as a
    // resource ordinal.
    HBITMAP bitmap = LoadBitmapW(nullptr, reinterpret_cast<LPCWSTR>(ULONG_PTR(id)));
    if (bitmap == nullptr)
        return 0;
    return AttachHandles(bitmap, nullptr) ? 1 : 0;
}

QoMemDC::QoMemDC(CDC* reference, int width, int height)
{
    // The bitmap comes first: if it fails, no DC is made, and callers recognise that by a null
    // GetSafeHdc.
    if (!m_bitmap.CreateCompatible(reference, width, height))
        return;
    CreateCompatibleDC(reference);
    // Carried over so that drawing code given this DC can still tell that the output goes to a
    // printer.
    m_bPrinting = reference != nullptr ? reference->IsPrinting() : FALSE;
    m_previous = SelectObject(&m_bitmap);
}

QoMemDC::~QoMemDC()
{
    // GDI does not delete a bitmap that is still selected, so the former one goes back first, then
    // the DC and the bitmap are deleted.
    if (GetSafeHdc() != nullptr && m_previous != nullptr)
        SelectObject(m_previous);
    DeleteDC();
    m_bitmap.DeleteObjects();
}

BOOL QoMemDC::BlitTo(CDC* destination, int x, int y, DWORD rop)
{
    if (destination == nullptr || GetSafeHdc() == nullptr)
        return FALSE;
    return destination->BitBlt(x, y, m_bitmap.m_width, m_bitmap.m_height, this, 0, 0, rop);
}

namespace
{
// A DC compatible with the destination holding the bitmap while fn draws from it.
template <class F> BOOL WithBitmapDC(CBitmap* bitmap, CDC* destination, F fn)
{
    if (bitmap == nullptr || bitmap->m_hObject == nullptr || destination == nullptr)
        return FALSE;
    CDC source;
    source.CreateCompatibleDC(destination);
    // GDI lets a bitmap be selected into one DC at a time, so the caller must not have it selected
    // elsewhere.
    CBitmap* old = source.SelectObject(bitmap);
    BOOL done = fn(source);
    source.SelectObject(old);
    return done;
}

SIZE BitmapSize(CBitmap* bitmap)
{
    BITMAP info{};
    if (bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}
} // namespace

BOOL DrawBitmap(CBitmap* bitmap, CDC* destination, int x, int y, int xSource, int ySource, int width,
                int height, DWORD rop)
{
    return WithBitmapDC(bitmap, destination,
                        [&](CDC& source)
                        { return destination->BitBlt(x, y, width, height, &source, xSource, ySource, rop); });
}

BOOL StretchDrawBitmap(CBitmap* bitmap, CDC* destination, int x, int y, int width, int height, DWORD rop)
{
    // Runs before WithBitmapDC has tested the pointer, which is why BitmapSize accepts null and
    // answers 0 by 0.
    SIZE size = BitmapSize(bitmap);
    return WithBitmapDC(
        bitmap, destination,
        [&](CDC& source)
        { return destination->StretchBlt(x, y, width, height, &source, 0, 0, size.cx, size.cy, rop); });
}

BOOL DrawBitmapStretched(CBitmap* bitmap, CDC* dc, int x, int y, int width, int height, DWORD rop)
{
    return StretchDrawBitmap(bitmap, dc, x, y, width, height, rop);
}

BOOL PrintBitmapStretched(CDC* destination, RECT rect, CBitmap* bitmap, DWORD rop)
{
    BITMAP info{};
    if (destination == nullptr || bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return FALSE;
    int depth = std::max(1, int(info.bmPlanes) * int(info.bmBitsPixel));
    // A 15-bit bitmap is read as 16 bits, and one of 4 planes with 1 bit each as 4 bits.
    int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : depth <= 16 ? 16 : depth <= 24 ? 24 : 32;
    // DIB rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    int stride = QoDibStride(info.bmWidth, bits);
    // Up to 8 bits the colour table follows the header: 8 bits need 256 entries of 4 bytes, so the
    // buffer has 40 + 1024 = 1064 bytes. Deeper formats have no table.
    int colours = bits <= 8 ? 1 << bits : 0;
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + size_t(colours) * sizeof(RGBQUAD));
    auto* dib = reinterpret_cast<BITMAPINFO*>(header.data());
    // The positive height means rows from the bottom up. Reading and drawing use this same header,
    // so they agree on the row order.
    dib->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                      info.bmWidth,
                                      info.bmHeight,
                                      1,
                                      WORD(bits),
                                      BI_RGB,
                                      DWORD(stride * info.bmHeight),
                                      0,
                                      0,
                                      DWORD(colours),
                                      0};
    std::vector<BYTE> pixels(size_t(stride) * size_t(info.bmHeight));
    // Fills the colour table behind the header as well as the pixels, so the buffer must have room
    // for both.
    if (GetDIBits(nullptr, static_cast<HBITMAP>(bitmap->m_hObject), 0, UINT(info.bmHeight), pixels.data(),
                  dib, DIB_RGB_COLORS) == 0)
        return FALSE;
    return StretchDIBits(destination->GetSafeHdc(), rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, 0, 0, info.bmWidth, info.bmHeight, pixels.data(), dib,
                         DIB_RGB_COLORS, rop) != 0;
}

BOOL DrawBitmapDIB(CDC* target, RECT rect, CBitmap* bitmap, DWORD rop)
{
    return PrintBitmapStretched(target, rect, bitmap, rop);
}

BOOL DrawBitmapForPrinting(CDC* dc, RECT rect, CBitmap* bitmap, DWORD rop)
{
    return PrintBitmapStretched(dc, rect, bitmap, rop);
}
