/*
 * Records drawing as an enhanced metafile held in a byte vector. CreateEnhMetaFileW hands out a
 * recorder DC whose wx implementation turns filled rectangles, text and images into EMF records as
 * they are drawn, writing objects and text state ahead of the records that use them.
 * CloseEnhMetaFile completes the header, destroys the recorder, writes the file if one was named
 * and returns the bytes as a metafile handle. CMetaFileDC wraps that life cycle and closes a
 * recording that is still open when it is destroyed.
 */
#include "platform/mfc/MetaFileDc.h"

#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"
#include "platform/win32/SystemErrors.h"

#include <wx/dcmemory.h>
#include <wx/display.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace
{
// The reference device of a picture without one: 96 pixels to the inch.
constexpr int kPixelsPerInch = 96;

// Builds the little-endian record stream. Each record is a Begin, its fields and an End, and
// records must not be nested, since End takes everything after the start offset as that record's
// content.
class Writer
{
public:
    std::vector<uint8_t> bytes;
    uint32_t records = 0;

    // Writes the type and a zero size, and returns the record's offset for End. An offset is used
    // because the vector may move its storage as it grows.
    size_t Begin(uint32_t type)
    {
        const size_t start = bytes.size();
        U32(type);
        U32(0);
        return start;
    }
    // EMF records are multiples of four bytes, so the record is padded before its size is patched
    // in, 4 bytes after its start. The size covers the type and size fields as well.
    void End(size_t start)
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        Put32(start + 4, uint32_t(bytes.size() - start));
        ++records;
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Rect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        I32(l);
        I32(t);
        I32(r);
        I32(b);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

// Packs a colour as a COLORREF, red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF.
uint32_t ColorRef(const wxColour& c)
{
    return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16);
}

class QoEmfDCImpl;

class QoEmfDC : public wxDC
{
public:
    QoEmfDC();
    QoEmfDCImpl* Impl() const;
};

// Takes the place of a real drawing surface: the wx drawing calls that it records append to m_out,
// and text is measured on another DC because there is no device here. Finish may be called once,
// as it moves the bytes out.
class QoEmfDCImpl : public wxDCImpl
{
public:
    explicit QoEmfDCImpl(wxDC* owner) : wxDCImpl(owner)
    {
        m_ok = true;
        m_pen = *wxBLACK_PEN;
        m_brush = *wxWHITE_BRUSH;
        // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
        m_measure.SelectObject(m_measureBitmap);
        const wxSize screen = wxGetDisplaySize();
        m_width = std::max(screen.GetWidth(), 1);
        m_height = std::max(screen.GetHeight(), 1);
        // The header has to be the first record, so it goes out before any drawing, with the
        // values known only at the end left at zero.
        WriteHeaderPlaceholder();
    }

    // The DC is borrowed and later serves for measuring text. Its surface size is taken over too,
    // unless SetFrame has fixed the size or the surface is empty.
    void SetAttributes(CDC* attributes)
    {
        m_attributes = attributes;
        if (attributes != nullptr && !m_fixedSize)
        {
            const CSize size = attributes->QoGetSurfaceSize();
            if (size.cx > 0 && size.cy > 0)
            {
                m_width = size.cx;
                m_height = size.cy;
            }
        }
    }
    void SetFrame(const RECT& frame)
    {
        // 0.01 mm to pixels of the reference device.
        m_width = std::max(1, int((long long)(frame.right - frame.left) * kPixelsPerInch / 2540));
        // A frame of 2540 units is one inch and gives 96 pixels; 10160 units give 384. The product
        // is formed in long long so that a large frame does not overflow, and the result is at
        // least 1.
        m_height = std::max(1, int((long long)(frame.bottom - frame.top) * kPixelsPerInch / 2540));
        m_fixedSize = true;
    }
    void SetDescription(const std::u16string& text) { m_description = text; }

    // Completes the header and ends the records.
    std::vector<uint8_t> Finish()
    {
        // The end record has no palette entries and closes with its own size: 8 bytes of type and
        // size plus three fields make 20.
        const size_t start = m_out.Begin(EMR_EOF);
        m_out.U32(0);
        m_out.U32(16);
        m_out.U32(20);
        m_out.End(start);
        Writer& w = m_out;
        // Bounds: the picture in device pixels, inclusive; frame: the same in 0.01 mm.
        w.Put32(8, 0);
        w.Put32(12, 0);
        // Bounds are inclusive, so a picture 96 pixels wide runs from 0 to 95, and its frame from
        // 0 to 2539.
        w.Put32(16, uint32_t(m_width - 1));
        w.Put32(20, uint32_t(m_height - 1));
        w.Put32(24, 0);
        w.Put32(28, 0);
        w.Put32(32, uint32_t((long long)m_width * 2540 / kPixelsPerInch - 1));
        w.Put32(36, uint32_t((long long)m_height * 2540 / kPixelsPerInch - 1));
        // The offsets here and above count from the start of the stream, where the header lies.
        // Size and record count are read only now because both must include the end record.
        w.Put32(48, uint32_t(w.bytes.size()));
        w.Put32(52, w.records);
        // The handle count includes the reserved index 0, which is why it equals the next free
        // handle: two objects use 1 and 2, and the count is 3.
        const uint32_t handles = m_nextHandle;
        w.bytes[56] = uint8_t(handles);
        w.bytes[57] = uint8_t(handles >> 8);
        return std::move(w.bytes);
    }

    // --- what the layer's CDC draws through ---
    bool CanDrawBitmap() const override { return true; }
    bool CanGetTextExtent() const override { return true; }
    void DoGetSize(int* width, int* height) const override
    {
        if (width != nullptr)
            *width = m_width;
        if (height != nullptr)
            *height = m_height;
    }
    void DoGetSizeMM(int* width, int* height) const override
    {
        // At 96 pixels to the inch, 960 pixels give 254 mm; the division truncates.
        if (width != nullptr)
            *width = m_width * 254 / (kPixelsPerInch * 10);
        if (height != nullptr)
            *height = m_height * 254 / (kPixelsPerInch * 10);
    }
    int GetDepth() const override { return 24; }
    wxSize GetPPI() const override { return wxSize(kPixelsPerInch, kPixelsPerInch); }
    // The setters store state without recording anything. Fill and Text turn what they need of it
    // into records when something is drawn, so state that draws nothing costs no bytes.
    void SetFont(const wxFont& font) override { m_font = font; }
    void SetPen(const wxPen& pen) override { m_pen = pen; }
    void SetBrush(const wxBrush& brush) override { m_brush = brush; }
    void SetBackground(const wxBrush& brush) override { m_backgroundBrush = brush; }
    void SetBackgroundMode(int mode) override { m_backgroundMode = mode; }
    void SetPalette(const wxPalette&) override {}
    void SetLogicalFunction(wxRasterOperationMode function) override { m_logicalFunction = function; }
    wxCoord GetCharHeight() const override
    {
        wxDC& dc = MeasureDC(m_font);
        return dc.GetCharHeight();
    }
    wxCoord GetCharWidth() const override
    {
        wxDC& dc = MeasureDC(m_font);
        return dc.GetCharWidth();
    }
    void DoGetTextExtent(const wxString& string, wxCoord* x, wxCoord* y, wxCoord* descent = nullptr,
                         wxCoord* externalLeading = nullptr, const wxFont* theFont = nullptr) const override
    {
        // A valid font passed by the caller takes precedence over the selected one for this
        // measurement.
        wxDC& dc = MeasureDC(theFont != nullptr && theFont->IsOk() ? *theFont : m_font);
        dc.GetTextExtent(string, x, y, descent, externalLeading);
    }
    void Clear() override {}
    void DoSetClippingRegion(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override
    {
        ClipTo(wxRect(x, y, w, h));
    }
    // The clip recorded is the region's bounding box.
    void DoSetDeviceClippingRegion(const wxRegion& region) override { ClipTo(region.GetBox()); }
    void DestroyClippingRegion() override
    {
        wxDCImpl::DestroyClippingRegion();
        const size_t start = m_out.Begin(EMR_EXTSELECTCLIPRGN);
        m_out.U32(0);
        m_out.U32(5); // RGN_COPY of no region: no clip
        m_out.End(start);
    }
    bool DoFloodFill(wxCoord, wxCoord, const wxColour&, wxFloodFillStyle) override { return false; }
    bool DoGetPixel(wxCoord, wxCoord, wxColour*) const override { return false; }
    // A point is a one-pixel fill in the pen's colour, which needs no pen object in the metafile.
    void DoDrawPoint(wxCoord x, wxCoord y) override { Fill(wxRect(x, y, 1, 1), m_pen.GetColour()); }
    void DoDrawLine(wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoDrawArc(wxCoord, wxCoord, wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoDrawEllipticArc(wxCoord, wxCoord, wxCoord, wxCoord, double, double) override {}
    void DoDrawRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height) override
    {
        if (m_brush.IsOk() && m_brush.GetStyle() != wxBRUSHSTYLE_TRANSPARENT)
            Fill(wxRect(x, y, width, height), m_brush.GetColour());
    }
    void DoDrawRoundedRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height, double) override
    {
        DoDrawRectangle(x, y, width, height);
    }
    void DoDrawEllipse(wxCoord, wxCoord, wxCoord, wxCoord) override {}
    void DoCrossHair(wxCoord, wxCoord) override {}
    void DoDrawIcon(const wxIcon& icon, wxCoord x, wxCoord y) override { DoDrawBitmap(icon, x, y, true); }
    void DoDrawBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, bool) override
    {
        if (bitmap.IsOk())
            Picture(bitmap.ConvertToImage(), x, y, bitmap.GetWidth(), bitmap.GetHeight());
    }
    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override { Text(text, x, y); }
    void DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double) override { Text(text, x, y); }
    bool DoBlit(wxCoord xdest, wxCoord ydest, wxCoord width, wxCoord height, wxDC* source, wxCoord xsrc,
                wxCoord ysrc, wxRasterOperationMode, bool, wxCoord, wxCoord) override
    {
        // A plain blit is a stretch whose source and destination sizes are equal.
        return DoStretchBlit(xdest, ydest, width, height, source, xsrc, ysrc, width, height, wxCOPY, false,
                             wxDefaultCoord, wxDefaultCoord);
    }
    bool DoStretchBlit(wxCoord xdest, wxCoord ydest, wxCoord dstWidth, wxCoord dstHeight, wxDC* source,
                       wxCoord xsrc, wxCoord ysrc, wxCoord srcWidth, wxCoord srcHeight, wxRasterOperationMode,
                       bool, wxCoord, wxCoord) override
    {
        if (source == nullptr || srcWidth <= 0 || srcHeight <= 0)
            return false;
        wxRect part(xsrc, ysrc, srcWidth, srcHeight);
        // The source's pixels are copied into the metafile, so later changes to the source do not
        // alter the recording.
        wxBitmap bitmap = source->GetAsBitmap(&part);
        if (!bitmap.IsOk())
            return false;
        Picture(bitmap.ConvertToImage(), xdest, ydest, dstWidth, dstHeight);
        return true;
    }
    void DoDrawLines(int, const wxPoint[], wxCoord, wxCoord) override {}
    void DoDrawPolygon(int, const wxPoint[], wxCoord, wxCoord, wxPolygonFillMode) override {}

private:
    // The field order fixes the offsets that Finish patches: bounds at 8, frame at 24, byte count
    // at 48, record count at 52 and handle count at 56. A field added or moved ahead of these must
    // be matched there.
    void WriteHeaderPlaceholder()
    {
        Writer& w = m_out;
        const size_t start = w.Begin(EMR_HEADER);
        w.Rect(0, 0, 0, 0); // bounds, set at the end
        w.Rect(0, 0, 0, 0); // frame, set at the end
        w.U32(0x464D4520);  // " EMF"
        w.U32(0x00010000);  // version
        w.U32(0);           // bytes, set at the end
        w.U32(0);           // records, set at the end
        w.U16(0);           // handles, set at the end
        w.U16(0);           // reserved
        w.U32(0);           // description: none
        w.U32(0);           // its offset
        w.U32(0);           // palette entries
        const wxSize screen = wxGetDisplaySize();
        w.I32(screen.GetWidth()); // reference device in pixels
        w.I32(screen.GetHeight());
        // The physical size is derived from 96 pixels to the inch and not asked of the monitor,
        // which keeps it in step with the frame: 1920 pixels become 508 mm, and 508000 micrometres
        // below.
        w.I32(screen.GetWidth() * 254 / (kPixelsPerInch * 10)); // and in millimetres
        w.I32(screen.GetHeight() * 254 / (kPixelsPerInch * 10));
        w.U32(0); // no pixel format
        w.U32(0);
        w.U32(0);                                                    // no OpenGL
        w.U32(uint32_t(screen.GetWidth() * 25400 / kPixelsPerInch)); // micrometres
        w.U32(uint32_t(screen.GetHeight() * 25400 / kPixelsPerInch));
        w.End(start);
    }

    // Prefers the attribute DC, so that text is measured as on the reference device, and otherwise
    // uses the private memory DC. The font is set on the DC returned, so callers ask again for
    // each measurement instead of keeping the DC. The const_cast lets the const measuring methods
    // change that font.
    wxDC& MeasureDC(const wxFont& font) const
    {
        wxDC* dc = m_attributes != nullptr ? m_attributes->QoGetWxDC() : nullptr;
        if (dc == nullptr)
            dc = const_cast<wxMemoryDC*>(&m_measure);
        if (font.IsOk())
            dc->SetFont(font);
        return *dc;
    }

    void ClipTo(const wxRect& box)
    {
        // The old clip is reset first because EMR_INTERSECTCLIPRECT can only narrow the current
        // one; without the reset a second clip would be cut down by the first.
        size_t start = m_out.Begin(EMR_EXTSELECTCLIPRGN);
        m_out.U32(0);
        m_out.U32(5);
        m_out.End(start);
        start = m_out.Begin(EMR_INTERSECTCLIPRECT);
        m_out.Rect(box.x, box.y, box.x + box.width, box.y + box.height);
        m_out.End(start);
    }

    void Select(uint32_t handle)
    {
        const size_t start = m_out.Begin(EMR_SELECTOBJECT);
        m_out.U32(handle);
        m_out.End(start);
    }

    // Records a solid rectangle, creating one brush for each colour and selecting it only on
    // change. The first red fill writes a create, a select and a rectangle; a second red fill
    // straight after writes the rectangle alone.
    void Fill(const wxRect& rect, const wxColour& colour)
    {
        if (rect.width <= 0 || rect.height <= 0)
            return;
        if (!m_nullPenSelected)
        {
            // The high bit marks a stock object, which needs no create record and takes no handle.
            Select(0x80000008); // NULL_PEN: the rectangle is its fill alone
            m_nullPenSelected = true;
        }
        const uint32_t ref = ColorRef(colour);
        auto [found, added] = m_brushes.try_emplace(ref, 0);
        if (added)
        {
            // Brushes and fonts draw from the same counter because the metafile has a single
            // handle table.
            found->second = m_nextHandle++;
            const size_t start = m_out.Begin(EMR_CREATEBRUSHINDIRECT);
            m_out.U32(found->second);
            m_out.U32(0); // BS_SOLID
            m_out.U32(ref);
            m_out.U32(0);
            m_out.End(start);
        }
        if (m_selectedBrush != found->second)
        {
            Select(found->second);
            m_selectedBrush = found->second;
        }
        // A rectangle without a pen covers its right and bottom edges less one pixel.
        const size_t start = m_out.Begin(EMR_RECTANGLE);
        // With x 10 and width 5 the right edge written is 16, and pixels 10 to 14 are filled.
        m_out.Rect(rect.x, rect.y, rect.x + rect.width + 1, rect.y + rect.height + 1);
        m_out.End(start);
    }

    // Returns the handle of the current font, writing a create record when its key is new. Text
    // must select the handle itself.
    uint32_t FontHandle()
    {
        const wxFont& font = m_font.IsOk() ? m_font : *wxNORMAL_FONT;
        // Without a pixel height the point size is converted at 96 pixels to the inch: 9 points
        // become 12 pixels.
        const int height = font.GetPixelSize().GetHeight() > 0 ? font.GetPixelSize().GetHeight()
                                                               : int(font.GetFractionalPointSize() * 96 / 72);
        // The face name field holds 32 units, so 31 leave room for the terminating zero.
        const std::u16string face = QoFromWxString(font.GetFaceName()).substr(0, 31);
        const auto key = std::make_tuple(face, height, font.GetNumericWeight(),
                                         font.GetStyle() != wxFONTSTYLE_NORMAL, font.GetUnderlined());
        auto [found, added] = m_fonts.try_emplace(key, 0);
        if (added)
        {
            found->second = m_nextHandle++;
            const size_t start = m_out.Begin(EMR_EXTCREATEFONTINDIRECTW);
            m_out.U32(found->second);
            const size_t logFont = m_out.bytes.size();
            // A negative height asks for the character height; a positive one would mean the cell
            // height.
            m_out.I32(-height); // character height
            m_out.I32(0);
            m_out.I32(0);
            m_out.I32(0);
            m_out.I32(font.GetNumericWeight());
            m_out.U8(std::get<3>(key) ? 1 : 0);
            m_out.U8(font.GetUnderlined() ? 1 : 0);
            m_out.U8(font.GetStrikethrough() ? 1 : 0);
            m_out.U8(1); // DEFAULT_CHARSET
            m_out.U8(0);
            m_out.U8(0);
            m_out.U8(0);
            m_out.U8(0);
            // All 32 units are written, zero-filled after the name, since the field has a fixed
            // length.
            for (size_t i = 0; i < 32; ++i)
                m_out.U16(i < face.size() ? uint16_t(face[i]) : 0);
            // The rest of a LogFontPanose (full name, style, version, vendor, culture, panose).
            m_out.Zeros(320 - (m_out.bytes.size() - logFont));
            m_out.End(start);
        }
        return found->second;
    }

    // Writes whatever font and text state has changed, then the string with an explicit advance
    // for each unit, so that playback keeps the spacing measured here. Empty text leaves no
    // record.
    void Text(const wxString& text, wxCoord x, wxCoord y)
    {
        const std::u16string units = QoFromWxString(text);
        if (units.empty())
            return;
        const uint32_t font = FontHandle();
        if (m_selectedFont != font)
        {
            Select(font);
            m_selectedFont = font;
        }
        const uint32_t colour = ColorRef(m_textForegroundColour);
        // Until m_textStateWritten is set each state record is written regardless of the
        // remembered values, because the player's starting state is not relied on. The flag is set
        // last, after the alignment record.
        if (!m_textStateWritten || colour != m_textColour)
        {
            const size_t start = m_out.Begin(EMR_SETTEXTCOLOR);
            m_out.U32(colour);
            m_out.End(start);
            m_textColour = colour;
        }
        // 2 is OPAQUE and 1 is TRANSPARENT.
        const int mode = m_backgroundMode == wxBRUSHSTYLE_SOLID ? 2 : 1;
        if (!m_textStateWritten || mode != m_bkMode)
        {
            size_t start = m_out.Begin(EMR_SETBKMODE);
            m_out.U32(uint32_t(mode));
            m_out.End(start);
            m_bkMode = mode;
            if (mode == 2)
            {
                start = m_out.Begin(EMR_SETBKCOLOR);
                m_out.U32(ColorRef(m_textBackgroundColour));
                m_out.End(start);
            }
        }
        if (!m_textStateWritten)
        {
            const size_t start = m_out.Begin(EMR_SETTEXTALIGN);
            m_out.U32(0); // TA_LEFT | TA_TOP: the reference point is the top-left
            m_out.End(start);
            m_textStateWritten = true;
        }
        // Advances from the widths of the growing prefixes, so that rounding does not add up.
        wxDC& measure = MeasureDC(m_font);
        std::vector<int32_t> dx(units.size());
        int previous = 0;
        int height = 0;
        for (size_t i = 0; i < units.size(); ++i)
        {
            wxCoord w = 0;
            wxCoord h = 0;
            measure.GetTextExtent(text.Left(i + 1), &w, &h);
            // Prefix widths of 7, 13 and 20 give advances of 7, 6 and 7, and previous ends as the
            // full width, 20, used for the bounds.
            dx[i] = w - previous;
            previous = w;
            height = std::max(height, int(h));
        }
        const size_t start = m_out.Begin(EMR_EXTTEXTOUTW);
        m_out.Rect(x, y, x + previous - 1, y + height - 1); // bounds, inclusive
        m_out.U32(1);                                       // GM_COMPATIBLE
        m_out.F32(0.0f);
        m_out.F32(0.0f);
        m_out.I32(x); // reference point
        m_out.I32(y);
        m_out.U32(uint32_t(units.size()));
        // The string starts right after the record's fixed part, which is 76 bytes including type
        // and size.
        const uint32_t offString = 76;
        // The string is padded to four bytes so that the advances after it are aligned: 3 units
        // take 6 bytes, rounded up to 8, which puts the advances at offset 84.
        const uint32_t stringBytes = uint32_t((units.size() * 2 + 3) / 4 * 4);
        m_out.U32(offString);
        m_out.U32(0);             // no options
        m_out.Rect(0, 0, -1, -1); // no clipping or opaque rectangle
        m_out.U32(offString + stringBytes);
        for (char16_t unit : units)
            m_out.U16(uint16_t(unit));
        m_out.Zeros(stringBytes - units.size() * 2);
        for (int32_t advance : dx)
            m_out.I32(advance);
        m_out.End(start);
    }

    // Embeds the image as an uncompressed 24-bit DIB, with its own size as the source and width
    // and height as the destination; the player does the scaling.
    void Picture(const wxImage& image, int x, int y, int width, int height)
    {
        if (!image.IsOk() || width == 0 || height == 0)
            return;
        const int w = image.GetWidth();
        const int h = image.GetHeight();
        // DIB rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
        const uint32_t stride = uint32_t((w * 3 + 3) / 4 * 4);
        const uint32_t bitsSize = stride * uint32_t(h);
        const size_t start = m_out.Begin(EMR_STRETCHDIBITS);
        m_out.Rect(x, y, x + width - 1, y + height - 1);
        m_out.I32(x);
        m_out.I32(y);
        m_out.I32(0);
        m_out.I32(0);
        m_out.I32(w);
        m_out.I32(h);
        m_out.U32(80); // the header follows the record's fields
        m_out.U32(40);
        // The pixels follow the 80 bytes of fields and the 40 bytes of bitmap header.
        m_out.U32(120);
        m_out.U32(bitsSize);
        m_out.U32(0);          // DIB_RGB_COLORS
        m_out.U32(0x00CC0020); // SRCCOPY
        m_out.I32(width);
        m_out.I32(height);
        // BITMAPINFOHEADER of a bottom-up 24-bit picture.
        m_out.U32(40);
        m_out.I32(w);
        m_out.I32(h);
        m_out.U16(1);
        m_out.U16(24);
        m_out.U32(0);
        m_out.U32(bitsSize);
        // 3780 pixels per metre is 96 to the inch, rounded.
        m_out.I32(3780);
        m_out.I32(3780);
        m_out.U32(0);
        m_out.U32(0);
        const unsigned char* data = image.GetData();
        // A positive height in the header means the bottom row comes first, while wxImage stores
        // the top row first, so rows are read backwards.
        for (int row = h - 1; row >= 0; --row)
        {
            const unsigned char* p = data + size_t(row) * size_t(w) * 3;
            for (int i = 0; i < w; ++i, p += 3)
            {
                // wxImage holds red, green, blue; a DIB wants blue, green, red.
                m_out.U8(p[2]);
                m_out.U8(p[1]);
                m_out.U8(p[0]);
            }
            m_out.Zeros(stride - uint32_t(w) * 3);
        }
        m_out.End(start);
    }

    Writer m_out;
    // The size in reference-device pixels, kept at 1 or more so that the inclusive bounds in
    // Finish do not go below 0.
    int m_width = 1;
    int m_height = 1;
    // Set by SetFrame; from then on an attribute DC no longer changes the size.
    bool m_fixedSize = false;
    std::u16string m_description;
    CDC* m_attributes = nullptr;
    // Declared before m_measure so that it is destroyed after the DC it is selected into.
    wxBitmap m_measureBitmap{1, 1, 24};
    wxMemoryDC m_measure;
    // Index 0 of an EMF handle table is reserved for the metafile itself, so objects start at 1.
    // That also lets 0 in the selected-brush and selected-font fields mean none yet.
    uint32_t m_nextHandle = 1;
    std::map<uint32_t, uint32_t> m_brushes;
    std::map<std::tuple<std::u16string, int, int, bool, bool>, uint32_t> m_fonts;
    uint32_t m_selectedBrush = 0;
    uint32_t m_selectedFont = 0;
    bool m_nullPenSelected = false;
    bool m_textStateWritten = false;
    uint32_t m_textColour = 0;
    int m_bkMode = 0;
};

QoEmfDC::QoEmfDC() : wxDC(new QoEmfDCImpl(this)) {}

QoEmfDCImpl* QoEmfDC::Impl() const
{
    // The static cast holds because the constructor always installs a QoEmfDCImpl.
    return static_cast<QoEmfDCImpl*>(const_cast<wxDCImpl*>(GetImpl()));
}

// The DC that CreateEnhMetaFileW hands out: it owns the recording.
class QoEmfRecorder : public CDC
{
public:
    QoEmfRecorder()
    {
        m_emf = new QoEmfDC;
        QoAttach(m_emf, true);
    }
    QoEmfDCImpl* Impl() const { return m_emf->Impl(); }
    // Kept until the recording is closed, when the file is written; empty means in memory only.
    std::u16string fileName;

private:
    QoEmfDC* m_emf;
};

// Writes the bytes to the path in one go. On failure it returns false with the last error set for
// the caller.
bool WriteWhole(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    // Only a file made here is removed after a failure; a device or pipe written to stays.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Asked before the open, because CREATE_ALWAYS makes the file and afterwards a new one could
    // not be told from an old one.
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) != FALSE;
    // The error is saved at once, since the close and the delete below may replace it.
    DWORD error = ok ? 0 : GetLastError();
    // A failing close counts as a failed write, but does not hide an earlier write error.
    if (!CloseHandle(file) && ok)
    {
        ok = false;
        error = GetLastError();
    }
    if (!ok)
    {
        // No partial picture stays behind.
        if (!existed)
            DeleteFileW(path.c_str());
        SetLastError(error != 0 ? error : ERROR_GEN_FAILURE);
    }
    return ok;
}
} // namespace

// The recorder made here lives until CloseEnhMetaFile receives its handle, and no file is touched
// before then. Empty or inverted bounds are ignored, which leaves the size of the reference device
// or, without one, of the display.
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR fileName, const RECT* bounds, LPCWSTR description)
{
    auto* recorder = new QoEmfRecorder;
    if (reference != nullptr)
        recorder->Impl()->SetAttributes(CDC::FromHandle(reference));
    if (bounds != nullptr && bounds->right > bounds->left && bounds->bottom > bounds->top)
        recorder->Impl()->SetFrame(*bounds);
    if (description != nullptr)
        recorder->Impl()->SetDescription(description);
    if (fileName != nullptr)
        recorder->fileName = fileName;
    return recorder->GetSafeHdc();
}

HENHMETAFILE CloseEnhMetaFile(HDC dc)
{
    // The cast tells a recorder from other DCs, so an ordinary DC is refused and not deleted.
    auto* recorder = dynamic_cast<QoEmfRecorder*>(CDC::FromHandle(dc));
    if (recorder == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto metafile = std::make_unique<HENHMETAFILE__>();
    metafile->bytes = recorder->Impl()->Finish();
    // Copied out because the recorder that holds the name is deleted next. The DC is gone after
    // this call even if writing the file fails and null is returned.
    const std::u16string fileName = recorder->fileName;
    delete recorder;
    if (!fileName.empty() && !WriteWhole(fileName, metafile->bytes))
        return nullptr;
    return metafile.release();
}

// Copies the bytes into a new metafile that the caller deletes separately. If a file name is given
// and the write fails, no copy is made.
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, LPCWSTR fileName)
{
    if (metafile == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (fileName != nullptr && !WriteWhole(fileName, metafile->bytes))
        return nullptr;
    auto copy = std::make_unique<HENHMETAFILE__>();
    copy->bytes = metafile->bytes;
    return copy.release();
}

// Frees the metafile in memory; a file written from it stays on disk.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    if (metafile == nullptr)
        return FALSE;
    delete metafile;
    return TRUE;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing and the answer
// is 0, not a partial copy.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* out)
{
    if (metafile == nullptr)
        return 0;
    if (out == nullptr)
        return UINT(metafile->bytes.size());
    if (size < metafile->bytes.size())
        return 0;
    std::memcpy(out, metafile->bytes.data(), metafile->bytes.size());
    return UINT(metafile->bytes.size());
}

CMetaFileDC::~CMetaFileDC()
{
    // A recording still open is finished as usual, which also writes its file if it has one; only
    // the handle is thrown away.
    if (m_recording != nullptr)
        DeleteEnhMetaFile(CloseEnhanced());
}

BOOL CMetaFileDC::CreateEnhanced(CDC* reference, LPCWSTR fileName, LPCRECT bounds, LPCWSTR description)
{
    HDC dc = CreateEnhMetaFileW(reference != nullptr ? reference->GetSafeHdc() : nullptr, fileName, bounds,
                                description);
    return dc != nullptr && Attach(dc);
}

BOOL CMetaFileDC::Attach(HDC dc)
{
    // Only a recorder's DC is accepted, as CloseEnhanced could not turn another one into a
    // metafile.
    if (dynamic_cast<QoEmfRecorder*>(CDC::FromHandle(dc)) == nullptr || !CDC::Attach(dc))
        return FALSE;
    m_recording = dc;
    return TRUE;
}

void CMetaFileDC::SetAttribDC(HDC dc)
{
    // Has no effect unless a recording is under way.
    if (auto* recorder = dynamic_cast<QoEmfRecorder*>(CDC::FromHandle(m_recording)))
        recorder->Impl()->SetAttributes(CDC::FromHandle(dc));
}

HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    // Clearing m_recording first makes a second call return null and keeps the destructor from
    // closing the same DC again.
    HDC dc = std::exchange(m_recording, nullptr);
    if (dc == nullptr)
        return nullptr;
    // Must come before CloseEnhMetaFile, which deletes the recorder; otherwise this object would
    // still be attached to a dead DC.
    Detach();
    return CloseEnhMetaFile(dc);
}
