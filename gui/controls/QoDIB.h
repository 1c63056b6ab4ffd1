#pragma once

// Device-independent bitmaps: palettes from colour tables, bitmaps from packed DIBs, BMP files,
// resources and servers, transparent drawing through masks.
//
// Every size a DIB states (file size, header size, colour count, bit-field masks, width x height x
// bits, the offset of the bits) is checked against the bytes actually there and against fixed caps
// before anything is read or allocated; a DIB that fails a check gives no bitmap. Headers read: the
// 12-byte core header (3-byte colour entries), the 40-byte header and its longer versions (52, 56,
// 108, 124 bytes; masks inside the header); 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
// fields (16 and 32 bits); bottom-up and top-down. Compressed (run-length, JPEG, PNG) DIBs are
// refused.

#include <cstddef>

#include "platform/mfc/Dc.h"
#include "platform/mfc/Dib.h"

// Sequential bytes for the BMP reader: a file, a server's answer, memory.
class QoBitmapStream
{
public:
    virtual ~QoBitmapStream() = default;
    // Up to count bytes into buffer; the number read, 0 at the end or on a failure.
    virtual size_t Read(void* buffer, size_t count) = 0;
};

// Caps of what a DIB may state: its pixels and its bytes (a 8192 x 8192 24-bit picture fits both).
constexpr long long kQoDIBMaxPixels = 8192LL * 8192LL;
constexpr size_t kQoDIBMaxBytes = 256u * 1024u * 1024u;

// The palette of a DIB of 8 bits or fewer (one entry per colour of its table), else null with
// colourCount 0. dib is a packed DIB of size bytes; a header or table that does not fit gives null.
HPALETTE CreatePaletteFromDIB(const void* dib, size_t size, int* colourCount);
// A bitmap from a packed DIB of size bytes (header, colour table or masks, then the bits); its
// palette (8 bits or fewer) goes to palette. The device context is the screen's when null.
HBITMAP CreateDDBFromPackedDIB(const void* dib, size_t size, HPALETTE* palette, CDC* dc);
// A BMP file from the stream: its 14-byte file header, then the file size it states, read whole
// (never more than kQoDIBMaxBytes) and checked; its bits where the file header's offset puts them.
HBITMAP LoadDIBFromStream(QoBitmapStream& stream, HPALETTE* palette, CDC* dc);
// A bitmap resource of the module (null: the first module holding it): a packed DIB, a whole BMP
// file, or the PNG picture the resource scripts embed.
HBITMAP LoadDIBResource(HINSTANCE module, LPCWSTR name, HPALETTE* palette, CDC* dc);

// Draws the part of the bitmap leaving the destination's pixels where the bitmap has the
// transparent colour; the bitmap is the same afterwards.
void DrawTransparentBitmap(CDC* destination, CBitmap* bitmap, int x, int y, int xSource, int ySource,
                           int width, int height, COLORREF transparent, CPalette* palette);
// The whole bitmap at (x, y), its size taken in the destination's logical units.
void DrawTransparentBitmapAt(CDC* destination, CBitmap* bitmap, int x, int y, COLORREF transparent,
                             CPalette* palette);

// A BMP from a local path, a "file:" location, or an HTTP, HTTPS or FTP location (user name and
// password written into it are used for the login and appear in no message). Null when the file,
// connection or request fails or the BMP is refused.
HBITMAP LoadImageFromLocation(const char16_t* location, HPALETTE* palette, CDC* dc);
