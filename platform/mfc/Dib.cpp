/*
 * Converts between packed DIB memory (a BITMAPINFO plus rows of pixels) and the toolkit's images,
 * and builds the GDI-style calls on top of that. Reading goes through QoImageFromDib, which
 * decodes the supported depths into an RGB wxImage; CreateDIBitmap turns that image into a bitmap
 * handle, and StretchDIBits blits a part of it to a device context. GetDIBits goes the other way
 * and encodes a bitmap's pixels at the depth the caller's header asks for. The helpers in
 * qo_dib_detail hold the rules for depths, colour tables and channel masks, and the code keeps no
 * state between calls.
 */
#include "platform/mfc/Dib.h"

#include <cstring>
#include <vector>

#include <wx/dcmemory.h>

namespace qo_dib_detail
{
bool SupportedBits(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Number of colour table entries that may be read. A biClrUsed of 0 means the full table for the
// depth (16 at 4 bits), and a larger count is capped, so 300 at 8 bits gives 256. Depths above 8
// bits have no table to index.
int TableSize(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    return h.biClrUsed != 0 ? int(std::min<DWORD>(h.biClrUsed, 1u << h.biBitCount)) : 1 << h.biBitCount;
}

// Colour masks of a 16- or 32-bit DIB: for BI_BITFIELDS the three masks after a 40-byte header, or
// inside a longer header (from its byte 40); else 5-5-5 (16 bits) or 8-8-8 (32 bits).
void Masks(const BITMAPINFO* info, DWORD masks[3])
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression == BI_BITFIELDS)
    {
        const size_t at = h.biSize >= 52 ? 40 : h.biSize;
        std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + at, 3 * sizeof(DWORD));
        return;
    }
    if (h.biBitCount == 16)
    {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    else
    {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
}

// Extracts one channel and scales it to 0..255 by the largest value its mask can hold. With mask
// 0x7C00 the shift is 10 and the maximum 31, so 0x4000 becomes 16 * 255 / 31 = 131.
BYTE Channel(DWORD value, DWORD mask)
{
    // An empty mask has no set bit, so the search for the lowest one below would never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long long max = mask >> shift;
    return BYTE((unsigned long long)((value & mask) >> shift) * 255 / max);
}
} // namespace qo_dib_detail

// Decodes the whole picture into top-down RGB; null pointers, empty sizes, other depths and
// compressed formats give an image whose IsOk is false, which the callers test.
wxImage QoImageFromDib(const BITMAPINFO* info, const void* bits)
{
    if (info == nullptr || bits == nullptr)
        return wxImage();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int width = h.biWidth;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool topDown = h.biHeight < 0;
    if (width <= 0 || height <= 0 || !qo_dib_detail::SupportedBits(h.biBitCount) ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return wxImage();
    // The colour table starts right after the header, whose real length is biSize, so longer
    // header versions work too.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    int tableSize = qo_dib_detail::TableSize(h);
    DWORD masks[3] = {0, 0, 0};
    if (h.biBitCount == 16 || h.biBitCount == 32)
        qo_dib_detail::Masks(info, masks);
    int stride = QoDibStride(width, h.biBitCount);
    const auto* bytes = static_cast<const BYTE*>(bits);
    // The image's memory is left uncleared, which holds only because the loop below writes every
    // pixel.
    wxImage image(width, height, false);
    // Written straight into the image's RGB bytes: per-pixel SetRGB dominates big pictures.
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y)
    {
        // A bottom-up DIB stores its last row first: with 10 rows, picture row 0 is read from
        // stored row 9.
        const BYTE* row = bytes + size_t(topDown ? y : height - 1 - y) * size_t(stride);
        unsigned char* target = out + size_t(y) * size_t(width) * 3;
        if (h.biBitCount == 24)
        {
            for (int x = 0; x < width; ++x)
            {
                // DIB pixels are stored blue, green, red, while wxImage wants red first.
                target[x * 3] = row[x * 3 + 2];
                target[x * 3 + 1] = row[x * 3 + 1];
                target[x * 3 + 2] = row[x * 3];
            }
            continue;
        }
        for (int x = 0; x < width; ++x)
        {
            BYTE r = 0;
            BYTE g = 0;
            BYTE b = 0;
            if (h.biBitCount <= 8)
            {
                int perByte = 8 / h.biBitCount;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 3 is
                // in byte 1 with shift 8 - 4 * 2 = 0, the low half.
                int shift = 8 - h.biBitCount * (x % perByte + 1);
                int index = (row[x / perByte] >> shift) & ((1 << h.biBitCount) - 1);
                // An index beyond the table stays black instead of reading past the table.
                if (index < tableSize)
                {
                    r = table[index].rgbRed;
                    g = table[index].rgbGreen;
                    b = table[index].rgbBlue;
                }
            }
            else if (h.biBitCount == 24)
            {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            }
            else
            {
                DWORD v = h.biBitCount == 16
                              ? DWORD(row[x * 2] | (row[x * 2 + 1] << 8))
                              : DWORD(row[x * 4]) | (DWORD(row[x * 4 + 1]) << 8) |
                                    (DWORD(row[x * 4 + 2]) << 16) | (DWORD(row[x * 4 + 3]) << 24);
                r = qo_dib_detail::Channel(v, masks[0]);
                g = qo_dib_detail::Channel(v, masks[1]);
                b = qo_dib_detail::Channel(v, masks[2]);
            }
            target[x * 3] = r;
            target[x * 3 + 1] = g;
            target[x * 3 + 2] = b;
        }
    }
    return image;
}

namespace qo_dib_detail
{
wxImage BitmapImage(HBITMAP bitmap)
{
    return QoBitmapPixels(bitmap);
}

// The nearest entry of the colour table.
int NearestIndex(const RGBQUAD* table, int count, BYTE r, BYTE g, BYTE b)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i)
    {
        long dr = long(table[i].rgbRed) - r;
        long dg = long(table[i].rgbGreen) - g;
        long db = long(table[i].rgbBlue) - b;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The colour table GetDIBits reports for a depth: black and white; the sixteen VGA colours; a
// 3-3-2 cube for 8 bits (a colour bitmap has no palette of its own here).
void DefaultTable(int bits, RGBQUAD* table)
{
    if (bits == 1)
    {
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
        return;
    }
    if (bits == 4)
    {
        static const COLORREF vga[16] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
            RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
        for (int i = 0; i < 16; ++i)
            table[i] = RGBQUAD{GetBValue(vga[i]), GetGValue(vga[i]), GetRValue(vga[i]), 0};
        return;
    }
    // The index holds blue in its low two bits, green in the next three and red in the top three:
    // 37 gives blue 85, green 36 and red 36.
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE((i & 3) * 255 / 3), BYTE(((i >> 2) & 7) * 255 / 7),
                           BYTE(((i >> 5) & 7) * 255 / 7), 0};
}
} // namespace qo_dib_detail

// Works as a query or as a copy. With null bits it fills in the header's size field, and the
// colour table up to 8 bits, and returns 1; otherwise it writes the requested scan lines and
// returns how many.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    (void)dc;
    (void)usage;
    if (bitmap == nullptr || info == nullptr || !bitmap->bitmap.IsOk())
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    int width = bitmap->bitmap.GetWidth();
    int height = bitmap->bitmap.GetHeight();
    if (bits == nullptr || h.biBitCount == 0)
    {
        // The bitmap's own format: what GDI reports for a device bitmap of that depth.
        if (h.biBitCount == 0)
        {
            h.biWidth = width;
            h.biHeight = height;
            h.biPlanes = 1;
            h.biBitCount = WORD(bitmap->bitsPerPixel == 1 ? 1 : 32);
            h.biCompression = BI_RGB;
        }
        if (!qo_dib_detail::SupportedBits(h.biBitCount))
            return 0;
        h.biSizeImage = DWORD(QoDibStride(width, h.biBitCount) * height);
        if (h.biBitCount <= 8)
            qo_dib_detail::DefaultTable(h.biBitCount, info->bmiColors);
        if (bits == nullptr)
            return 1;
    }
    // The copy neither scales nor crops, so the header must give exactly the bitmap's width and
    // height; part of a picture is asked for through start and lines.
    if (!qo_dib_detail::SupportedBits(h.biBitCount) || h.biWidth != width || h.biCompression != BI_RGB)
        return 0;
    int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool topDown = h.biHeight < 0;
    if (rows != height)
        return 0;
    int bitCount = h.biBitCount;
    RGBQUAD* table = info->bmiColors;
    int tableSize = bitCount <= 8 ? 1 << bitCount : 0;
    if (bitCount <= 8)
        qo_dib_detail::DefaultTable(bitCount, table);
    // Zero stands for a full table, which is what DefaultTable has just written.
    h.biClrUsed = 0;
    h.biSizeImage = DWORD(QoDibStride(width, bitCount) * height);
    wxImage image = qo_dib_detail::BitmapImage(bitmap);
    int stride = QoDibStride(width, bitCount);
    auto* out = static_cast<BYTE*>(bits);
    // Cut at the picture's height; a start at or past it copies nothing and returns 0.
    UINT last = std::min<UINT>(start + lines, UINT(height));
    int copied = 0;
    for (UINT scan = start; scan < last; ++scan)
    {
        // Scan lines are counted from the bottom row of the picture.
        int y = height - 1 - int(scan);
        BYTE* row = out + size_t(topDown ? y : int(scan - start)) * size_t(stride);
        // Clears the padding bytes, and also the pixel bytes, since the indexed depths below OR
        // their bits into them.
        std::memset(row, 0, size_t(stride));
        for (int x = 0; x < width; ++x)
        {
            BYTE r = image.GetRed(x, y);
            BYTE g = image.GetGreen(x, y);
            BYTE b = image.GetBlue(x, y);
            switch (bitCount)
            {
            case 1:
            case 4:
            case 8:
            {
                int index = qo_dib_detail::NearestIndex(table, tableSize, r, g, b);
                int perByte = 8 / bitCount;
                int shift = 8 - bitCount * (x % perByte + 1);
                row[x / perByte] = BYTE(row[x / perByte] | (index << shift));
                break;
            }
            case 16:
            {
                // Packs 5-5-5 by dropping the low three bits of each channel: 255, 128, 0 becomes
                // 0x7E00. This matches the masks used when a 16-bit BI_RGB DIB is read.
                unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                row[x * 2] = BYTE(v & 0xFF);
                row[x * 2 + 1] = BYTE(v >> 8);
                break;
            }
            case 24:
                row[x * 3] = b;
                row[x * 3 + 1] = g;
                row[x * 3 + 2] = r;
                break;
            default:
                row[x * 4] = b;
                row[x * 4 + 1] = g;
                row[x * 4 + 2] = r;
                row[x * 4 + 3] = 0;
                break;
            }
        }
        ++copied;
    }
    return copied;
}

// Makes a 24-bit bitmap whatever the DIB's depth. The size comes from header and the pixels from
// info, and the two must agree when CBM_INIT is set. The caller gets the new handle to delete;
// failure returns null.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    (void)dc;
    (void)usage;
    if (header == nullptr)
        return nullptr;
    int width = header->biWidth;
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (width <= 0 || height <= 0)
        return nullptr;
    // Without CBM_INIT the bits and info are not looked at and the bitmap is made by size alone.
    if ((init & CBM_INIT) == 0)
        return CreateBitmap(width, height, 1, 24, nullptr);
    // The pixels first: a blank bitmap made beforehand would only be replaced.
    wxImage image = QoImageFromDib(info, bits);
    if (!image.IsOk() || image.GetWidth() != width || image.GetHeight() != height)
        return nullptr;
    auto* bitmap = new HBITMAP__;
    bitmap->bitmap = wxBitmap(image, 24);
    if (!bitmap->bitmap.IsOk())
    {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// Decodes the whole DIB on each call, cuts out the source rectangle and stretches it through a
// temporary device context. Returns the number of source rows, or 0 when nothing was drawn.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop)
{
    (void)usage;
    CDC* target = CDC::FromHandle(dc);
    wxImage image = QoImageFromDib(info, bits);
    // A valid image also proves that info is not null, which the lines below rely on.
    if (target == nullptr || !image.IsOk() || srcWidth == 0 || srcHeight == 0)
        return 0;
    // The source rectangle's y is counted from the bottom row in a bottom-up DIB.
    int height = image.GetHeight();
    // With 100 rows, ySrc 10 and srcHeight 20, the part starts at picture row 70.
    int top = info->bmiHeader.biHeight > 0 ? height - ySrc - std::abs(srcHeight) : ySrc;
    wxRect part(xSrc, top, std::abs(srcWidth), std::abs(srcHeight));
    // A source rectangle that reaches outside the picture is refused rather than clipped.
    if (part.x < 0 || part.y < 0 || part.GetRight() >= image.GetWidth() || part.GetBottom() >= height)
        return 0;
    wxImage sub = image.GetSubImage(part);
    wxBitmap bitmap(sub, 24);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    HBITMAP handle = CreateBitmap(sub.GetWidth(), sub.GetHeight(), 1, 24, nullptr);
    handle->bitmap = bitmap;
    HGDIOBJ old = source.SelectObject(handle);
    BOOL done =
        target->StretchBlt(xDest, yDest, destWidth, destHeight, &source, 0, 0, srcWidth, srcHeight, rop);
    // The old bitmap goes back first, so that the temporary one is no longer selected when it is
    // deleted.
    source.SelectObject(old);
    source.DeleteDC();
    DeleteObject(handle);
    return done ? std::abs(srcHeight) : 0;
}

// Passes the same size for source and destination, so the picture is drawn unscaled; the result
// and the refusal of rectangles outside the picture are those of StretchDIBits.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    (void)startScan;
    (void)lines;
    return StretchDIBits(dc, xDest, yDest, int(width), int(height), xSrc, ySrc, int(width), int(height), bits,
                         info, usage, SRCCOPY);
}
