/*
 * Turns bitmaps from memory, streams and resources into device bitmaps and palettes, and draws
 * bitmaps with one colour left out. DIB data of every source passes through CheckDIB, which tests
 * each size and offset against the buffer before it is used and rebuilds the header in one uniform
 * form. BitmapOf and PaletteOf work only on that checked form. It points into the source buffer,
 * which has to stay alive until the bitmap is made. Bitmaps and palettes handed out belong to the
 * caller.
 */
#include "gui/controls/QoDIB.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "platform/win32/Resources.h"

namespace
{
// Reads little-endian bytes one at a time, so p needs no alignment. The casts come before the
// shifts because a byte shifted by 24 as an int could reach the sign bit.
DWORD U32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

WORD U16(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

// A DIB whose sizes have been checked, with a 40-byte header and RGBQUAD entries whatever the file
// held, so that the drawing layer reads masks and colours where that header puts them.
struct CheckedDIB
{
    BITMAPINFOHEADER header{};
    // Filled only for 1, 4 and 8 bits per pixel; empty for deeper images even when the file had a
    // table.
    std::vector<RGBQUAD> table;
    DWORD masks[3] = {0, 0, 0};
    // Points into the buffer given to CheckDIB; not owned.
    const BYTE* bits = nullptr;

    // Header, then the masks or the colour table.
    std::vector<BYTE> Info() const
    {
        // The header takes 40 bytes. Three masks make it 52, a table of 256 colours 1064, and a
        // plain 24-bit image stays at 40.
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (header.biCompression == BI_BITFIELDS
                                                               ? sizeof masks
                                                               : table.size() * sizeof(RGBQUAD)));
        std::memcpy(info.data(), &header, sizeof header);
        if (header.biCompression == BI_BITFIELDS)
            std::memcpy(info.data() + sizeof header, masks, sizeof masks);
        else if (!table.empty())
            std::memcpy(info.data() + sizeof header, table.data(), table.size() * sizeof(RGBQUAD));
        return info;
    }
};

// A channel mask: contiguous set bits inside the pixel, at most 16 of them (the drawing layer
// scales a channel through 32-bit products).
bool ValidMask(DWORD mask, int bitCount)
{
    // The test for 32 bits comes first because shifting a 32-bit value by 32 is undefined. Zero is
    // refused here too, so the shift by countr_zero below stays under 32.
    if (mask == 0 || (bitCount < 32 && (mask >> bitCount) != 0))
        return false;
    // Moved down to bit 0, a contiguous run is one less than a power of two. 0xF800 becomes 0x1F,
    // and 0x1F & 0x20 is 0; 0xF0F0 becomes 0xF0F, and 0xF0F & 0xF10 is 0xF00, so it is refused.
    const DWORD run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0 && std::popcount(run) <= 16;
}

// Reads the header and colour table of a packed DIB of size bytes. bitsOffset, when known (a BMP
// file's offset less its file header), is where the bits start; else they follow the table.
std::optional<CheckedDIB> CheckDIB(const BYTE* data, size_t size, std::optional<size_t> bitsOffset)
{
    if (data == nullptr || size < 4)
        return std::nullopt;
    const DWORD headerSize = U32(data);
    // With this and the exact header sizes accepted below, every header field read lies inside the
    // buffer.
    if (headerSize > size)
        return std::nullopt;
    // Kept in 64 bits so that negating the lowest 32-bit height and multiplying width by rows
    // cannot overflow.
    long long width = 0;
    long long height = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD colourCount = 0;
    size_t entrySize = 4;
    // The short core header has unsigned 16-bit dimensions, three-byte colours and no compression
    // field, so compression stays BI_RGB.
    if (headerSize == 12)
    {
        width = U16(data + 4);
        height = U16(data + 6);
        planes = U16(data + 8);
        bitCount = U16(data + 10);
        entrySize = 3;
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            return std::nullopt;
    }
    else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124)
    {
        // Read as signed: a negative height marks rows stored from the top down, while a negative
        // width is refused below.
        width = LONG(U32(data + 4));
        height = LONG(U32(data + 8));
        planes = U16(data + 12);
        bitCount = U16(data + 14);
        compression = U32(data + 16);
        colourCount = U32(data + 32);
    }
    else
        return std::nullopt;
    const long long rows = height < 0 ? -height : height;
    // The limit of INT_MAX refuses a height of -2147483648, whose positive counterpart does not
    // fit in an int.
    if (planes != 1 || width <= 0 || rows == 0 || rows > INT_MAX || width * rows > kQoDIBMaxPixels)
        return std::nullopt;
    const bool fieldBits = bitCount == 16 || bitCount == 32;
    if (!(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || fieldBits))
        return std::nullopt;
    // Run-length and other encodings are refused. That lets the size of the bits be computed from
    // the dimensions alone; masks are accepted only with 16 or 32 bits.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && fieldBits))
        return std::nullopt;

    CheckedDIB dib;
    // Moves past the header, the masks and the table in turn. Each step is checked first, so size
    // - offset never wraps below zero.
    size_t offset = headerSize;
    if (compression == BI_BITFIELDS)
    {
        // A 40-byte header is followed by the masks; the longer headers hold them at byte 40.
        const BYTE* at = data + 40;
        if (headerSize == 40)
        {
            // Only the 40-byte header needs this check, as the longer ones are at least 52 bytes
            // and so contain bytes 40 to 51.
            if (size - offset < sizeof dib.masks)
                return std::nullopt;
            offset += sizeof dib.masks;
        }
        for (int i = 0; i < 3; ++i)
        {
            dib.masks[i] = U32(at + 4 * i);
            if (!ValidMask(dib.masks[i], bitCount))
                return std::nullopt;
        }
        // No bit may belong to two channels.
        if ((dib.masks[0] & dib.masks[1]) != 0 || (dib.masks[0] & dib.masks[2]) != 0 ||
            (dib.masks[1] & dib.masks[2]) != 0)
            return std::nullopt;
    }

    // Entries of the table: the count the header states, all the bit count allows when it states 0.
    // Above 8 bits a table is optional and only skipped.
    size_t entries = 0;
    if (bitCount <= 8)
    {
        const DWORD most = 1u << bitCount;
        if (colourCount > most)
            return std::nullopt;
        // A 4-bit image that states 0 gets 16 entries. The core header's count is then limited by
        // the room before the bits: at 8 bits, with the bits starting at 60, (60 - 12) / 3 = 16
        // entries remain of 256.
        entries = colourCount != 0 ? colourCount : most;
        // A core header states no count: writers put only the colours they use before the bits.
        if (headerSize == 12 && bitsOffset && *bitsOffset >= offset)
            entries = std::min(entries, (*bitsOffset - offset) / entrySize);
    }
    else
    {
        if (colourCount > 256)
            return std::nullopt;
        entries = colourCount;
    }
    // Dividing the remaining bytes instead of multiplying the count avoids an overflow.
    if ((size - offset) / entrySize < entries)
        return std::nullopt;
    if (bitCount <= 8)
        for (size_t i = 0; i < entries; ++i)
        {
            // Both table forms store blue, green, red, which is also the order of RGBQUAD. The
            // fourth byte of longer entries is dropped and set to 0.
            const BYTE* entry = data + offset + i * entrySize;
            dib.table.push_back(RGBQUAD{entry[0], entry[1], entry[2], 0});
        }
    offset += entries * entrySize;

    size_t bitsStart = offset;
    if (bitsOffset)
    {
        // The bits may start after a gap, but not inside the header or table and not beyond the
        // buffer.
        if (*bitsOffset < offset || *bitsOffset > size)
            return std::nullopt;
        bitsStart = *bitsOffset;
    }
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    const long long stride = ((width * bitCount + 31) / 32) * 4;
    const long long bitsSize = stride * rows;
    if (bitsSize > (long long)(size - bitsStart))
        return std::nullopt;
    dib.bits = data + bitsStart;
    // The height keeps its sign, so the row order survives. The colour count is that of the copied
    // table, hence 0 above 8 bits, where the file's optional table was skipped and must not be
    // announced.
    dib.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                  LONG(width),
                                  LONG(height),
                                  1,
                                  bitCount,
                                  compression,
                                  DWORD(bitsSize),
                                  0,
                                  0,
                                  DWORD(dib.table.size()),
                                  0};
    return dib;
}

// Null for images above 8 bits or without colours. The caller deletes the result.
HPALETTE PaletteOf(const CheckedDIB& dib)
{
    if (dib.header.biBitCount > 8 || dib.table.empty())
        return nullptr;
    // LOGPALETTE already contains one entry, so the buffer has room for one more than needed. The
    // table holds at most 256 colours, which fits the WORD count.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + dib.table.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(dib.table.size());
    for (size_t i = 0; i < dib.table.size(); ++i)
        log->palPalEntry[i] =
            PALETTEENTRY{dib.table[i].rgbRed, dib.table[i].rgbGreen, dib.table[i].rgbBlue, 0};
    return CreatePalette(log);
}

// Hands the palette to the caller when asked for it and deletes it otherwise. When the bitmap
// fails, the palette goes too, so the caller never gets a palette without a bitmap.
HBITMAP BitmapOf(const CheckedDIB& dib, HPALETTE* palette, CDC* dc)
{
    HPALETTE made = PaletteOf(dib);
    // Only a device with 8 bits per pixel in total needs the palette realized, and this has to
    // happen before CreateDIBitmap matches the colours to the device.
    if (made != nullptr && dc != nullptr && dc->GetDeviceCaps(PLANES) * dc->GetDeviceCaps(BITSPIXEL) == 8)
    {
        CPalette selected;
        selected.Attach(made);
        dc->SelectPalette(&selected, FALSE);
        dc->RealizePalette();
        // Without the detach, the destructor of the local CPalette would delete the handle still
        // held in made.
        selected.Detach();
    }
    const std::vector<BYTE> info = dib.Info();
    HBITMAP bitmap =
        CreateDIBitmap(dc != nullptr ? dc->GetSafeHdc() : nullptr, &dib.header, CBM_INIT, dib.bits,
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (bitmap == nullptr)
    {
        if (made != nullptr)
            DeleteObject(made);
        made = nullptr;
    }
    if (palette != nullptr)
        *palette = made;
    else if (made != nullptr)
        DeleteObject(made);
    return bitmap;
}

// Reads until count bytes came or the stream ends.
size_t ReadFull(QoBitmapStream& stream, BYTE* buffer, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        // A read may deliver less than asked for without being the last one; only 0 ends the loop.
        const size_t n = stream.Read(buffer + done, count - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}
} // namespace

HPALETTE CreatePaletteFromDIB(const void* dib, size_t size, int* colourCount)
{
    // Set first, so that every failing path leaves the count at 0, as does an image without a
    // palette.
    if (colourCount != nullptr)
        *colourCount = 0;
    std::optional<CheckedDIB> checked = CheckDIB(static_cast<const BYTE*>(dib), size, std::nullopt);
    if (!checked)
        return nullptr;
    HPALETTE palette = PaletteOf(*checked);
    if (palette != nullptr && colourCount != nullptr)
        *colourCount = int(checked->table.size());
    return palette;
}

HBITMAP CreateDDBFromPackedDIB(const void* dib, size_t size, HPALETTE* palette, CDC* dc)
{
    if (palette != nullptr)
        *palette = nullptr;
    // A packed DIB has no file header and so no stated offset: its bits directly follow the table.
    std::optional<CheckedDIB> checked = CheckDIB(static_cast<const BYTE*>(dib), size, std::nullopt);
    return checked ? BitmapOf(*checked, palette, dc) : nullptr;
}

// Reads the 14-byte file header and then the rest of the stated file size, so data behind the
// bitmap stays unread in the stream. A stream that ends before that size gives null.
HBITMAP LoadDIBFromStream(QoBitmapStream& stream, HPALETTE* palette, CDC* dc)
{
    if (palette != nullptr)
        *palette = nullptr;
    BYTE fileHeader[14];
    if (ReadFull(stream, fileHeader, sizeof fileHeader) != sizeof fileHeader || fileHeader[0] != 'B' ||
        fileHeader[1] != 'M')
        return nullptr;
    const DWORD fileSize = U32(fileHeader + 2);
    const DWORD bitsOffset = U32(fileHeader + 10);
    // The stated size is believed only as far as the stream delivers it: beyond 64 MiB the buffer grows
    // with what arrives, so that a huge size in a short file allocates little.
    if (fileSize < sizeof fileHeader + 12 || fileSize - sizeof fileHeader > kQoDIBMaxBytes)
        return nullptr;
    // Cannot wrap, since the size was just found to be at least 26: the file header and the
    // shortest DIB header.
    const size_t wanted = fileSize - sizeof fileHeader;
    std::vector<BYTE> data;
    data.reserve(std::min<size_t>(wanted, 64u << 20));
    while (data.size() < wanted)
    {
        const size_t chunk = std::min<size_t>(wanted - data.size(), 1u << 20);
        const size_t at = data.size();
        data.resize(at + chunk);
        if (ReadFull(stream, data.data() + at, chunk) != chunk)
            return nullptr;
    }
    std::optional<size_t> offset;
    // An offset of 0 counts as not stated, and the bits are then taken to follow the table.
    // Otherwise it is rebased to the buffer, which lacks the file header: 54 becomes 40, right
    // behind a 40-byte header.
    if (bitsOffset != 0)
    {
        if (bitsOffset < sizeof fileHeader)
            return nullptr;
        offset = bitsOffset - sizeof fileHeader;
    }
    // The checked form points into data, which lives until BitmapOf has copied the pixels into the
    // bitmap.
    std::optional<CheckedDIB> checked = CheckDIB(data.data(), data.size(), offset);
    return checked ? BitmapOf(*checked, palette, dc) : nullptr;
}

// Tells three forms apart by their first bytes: a whole BMP file, a PNG picture, and otherwise a
// packed DIB. A PNG gives no palette, so the output stays null for it.
HBITMAP LoadDIBResource(HINSTANCE module, LPCWSTR name, HPALETTE* palette, CDC* dc)
{
    if (palette != nullptr)
        *palette = nullptr;
    if (module == nullptr)
        module = AfxFindResourceHandle(name, RT_BITMAP);
    HRSRC found = FindResourceW(module, name, RT_BITMAP);
    if (found == nullptr)
        return nullptr;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const size_t size = SizeofResource(module, found);
    // The signature at the start of every PNG file.
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data != nullptr && size >= 2 && data[0] == 'B' && data[1] == 'M')
    {
        // A whole BMP file embedded as it is.
        class ResourceStream : public QoBitmapStream
        {
        public:
            ResourceStream(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
            size_t Read(void* buffer, size_t count) override
            {
                // Cut to what is left; at the end this gives 0, which stops ReadFull.
                const size_t n = std::min(count, m_size - m_at);
                std::memcpy(buffer, m_data + m_at, n);
                m_at += n;
                return n;
            }

        private:
            const BYTE* m_data;
            size_t m_size;
            size_t m_at = 0;
        } stream(data, size);
        return LoadDIBFromStream(stream, palette, dc);
    }
    // Absent data also goes this way and is refused by CheckDIB, giving null.
    if (data == nullptr || size < sizeof png || std::memcmp(data, png, sizeof png) != 0)
        return CreateDDBFromPackedDIB(data, size, palette, dc);
    // The resource scripts embed bitmaps as PNG pictures.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream input(data, size);
    wxImage image(input, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return nullptr;
    // The handle is made first with the picture's size, and its content is then replaced by the
    // decoded image.
    HBITMAP bitmap = CreateBitmap(image.GetWidth(), image.GetHeight(), 1, 24, nullptr);
    if (bitmap != nullptr)
        bitmap->bitmap = wxBitmap(image, 24);
    return bitmap;
}

// Combines two masks so that each pixel comes from one side only. Where the source has the
// transparent colour, the object mask is white and keeps the destination, while the inverse mask
// blackens the source; elsewhere it is the other way round. The final OR then joins the two. The
// bitmap must not be selected into another DC, since it is selected and temporarily changed here.
void DrawTransparentBitmap(CDC* destination, CBitmap* bitmap, int x, int y, int xSource, int ySource,
                           int width, int height, COLORREF transparent, CPalette* palette)
{
    if (destination == nullptr || bitmap == nullptr || bitmap->m_hObject == nullptr || width <= 0 ||
        height <= 0)
        return;
    CDC source;
    source.CreateCompatibleDC(destination);
    CBitmap* previous = source.SelectObject(bitmap);
    if (palette != nullptr && palette->m_hObject != nullptr)
    {
        source.SelectPalette(palette, FALSE);
        source.RealizePalette();
    }
    CDC back, object, work, save;
    back.CreateCompatibleDC(destination);
    object.CreateCompatibleDC(destination);
    work.CreateCompatibleDC(destination);
    save.CreateCompatibleDC(destination);
    CBitmap backBits, objectBits, workBits, saveBits;
    // The masks have one bit per pixel, because copying colour to monochrome is what turns the
    // source's background colour white and everything else black.
    backBits.CreateBitmap(width, height, 1, 1, nullptr);
    objectBits.CreateBitmap(width, height, 1, 1, nullptr);
    workBits.CreateCompatibleBitmap(destination, width, height);
    saveBits.CreateCompatibleBitmap(destination, width, height);
    CBitmap* backOld = back.SelectObject(&backBits);
    CBitmap* objectOld = object.SelectObject(&objectBits);
    CBitmap* workOld = work.SelectObject(&workBits);
    CBitmap* saveOld = save.SelectObject(&saveBits);

    // Must come before the source is masked, as this copy is what restores it at the end.
    save.BitBlt(0, 0, width, height, &source, xSource, ySource, SRCCOPY);
    // Pixels of the transparent colour become white in the object mask, all others black.
    const COLORREF background = source.SetBkColor(transparent);
    object.BitBlt(0, 0, width, height, &source, xSource, ySource, SRCCOPY);
    source.SetBkColor(background);
    back.BitBlt(0, 0, width, height, &object, 0, 0, NOTSRCCOPY);
    // The picture is composed off screen, so the destination changes in a single copy and shows no
    // intermediate step.
    work.BitBlt(0, 0, width, height, destination, x, y, SRCCOPY);
    // Blackens the destination's pixels where the picture is opaque, making room for the OR.
    work.BitBlt(0, 0, width, height, &object, 0, 0, SRCAND);
    // Blackens the transparent pixels in the source itself, so that the OR leaves the destination
    // unchanged there.
    source.BitBlt(xSource, ySource, width, height, &back, 0, 0, SRCAND);
    work.BitBlt(0, 0, width, height, &source, xSource, ySource, SRCPAINT);
    destination->BitBlt(x, y, width, height, &work, 0, 0, SRCCOPY);
    // The masking above changed the caller's bitmap: put it back.
    source.BitBlt(xSource, ySource, width, height, &save, 0, 0, SRCCOPY);

    // The local bitmaps are destroyed before the DCs, being declared after them, so they must be
    // deselected first. The last line also releases the caller's bitmap.
    back.SelectObject(backOld);
    object.SelectObject(objectOld);
    work.SelectObject(workOld);
    save.SelectObject(saveOld);
    source.SelectObject(previous);
}

void DrawTransparentBitmapAt(CDC* destination, CBitmap* bitmap, int x, int y, COLORREF transparent,
                             CPalette* palette)
{
    BITMAP info{};
    if (destination == nullptr || bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return;
    // The bitmap's size is in pixels, while the drawing calls take logical units.
    POINT size{info.bmWidth, info.bmHeight};
    // The size only: converted without the viewport's origin.
    const CPoint origin = destination->SetViewportOrg(0, 0);
    // With a viewport origin of (100, 0) and one unit per pixel, a width of 32 would come out as
    // -68, and DrawTransparentBitmap would draw nothing.
    destination->DPtoLP(&size);
    destination->SetViewportOrg(origin);
    DrawTransparentBitmap(destination, bitmap, x, y, 0, 0, size.x, size.y, transparent, palette);
}
