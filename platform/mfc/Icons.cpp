#include "platform/mfc/Icons.h"

#include <map>
#include <memory>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/iconbndl.h>
#include <wx/toplevel.h>

#include "platform/mfc/IconHandle.h"
#include "platform/mfc/WndMessages.h"

namespace qo_icons_detail
{
// A memory DC over a copy of an image; monochrome when asked.
struct ImageDC
{
    ImageDC(const wxImage& image, bool mono)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(image.GetWidth(), image.GetHeight(), 1, mono ? 1 : 24, nullptr);
        bitmap->bitmap = wxBitmap(image, 24);
        old = dc.SelectObject(bitmap);
    }
    ~ImageDC()
    {
        dc.SelectObject(old);
        dc.DeleteDC();
        DeleteObject(bitmap);
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The icon drawn at its own size over a plain colour: what the mask's and the picture's blits leave
// on a surface filled with it.
wxImage OverColour(const HICON__& icon, COLORREF colour, UINT flags)
{
    const int w = icon.color.GetWidth();
    const int h = icon.color.GetHeight();
    wxImage out(w, h, false);
    const unsigned char* mask = icon.mask.GetData();
    const unsigned char* picture = icon.color.GetData();
    unsigned char* target = out.GetData();
    const unsigned char back[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
    {
        const unsigned char* m = mask + 3 * i;
        // A mask pixel that is not exactly black counts as white, as a monochrome source does.
        const bool keep = (flags & DI_MASK) == 0 || m[0] != 0 || m[1] != 0 || m[2] != 0;
        for (int k = 0; k < 3; ++k)
        {
            unsigned char v = keep ? back[k] : 0;
            if ((flags & DI_IMAGE) != 0)
                v = (flags & DI_MASK) != 0 ? static_cast<unsigned char>(v ^ picture[3 * i + k])
                                           : picture[3 * i + k];
            target[3 * i + k] = v;
        }
    }
    return out;
}
} // namespace qo_icons_detail

// The pictures of an icon over the colours it was last drawn over, each ready in a memory DC: a list
// repaints the same icons over the same two or three colours again and again.
struct QoIconOverColour
{
    struct Entry
    {
        COLORREF colour;
        UINT flags;
        std::unique_ptr<qo_icons_detail::ImageDC> picture;
    };
    std::vector<Entry> entries;
    // The mask and the picture each ready in a memory DC, for drawing over any surface.
    std::unique_ptr<qo_icons_detail::ImageDC> mask;
    std::unique_ptr<qo_icons_detail::ImageDC> picture;
    // Their pixels as a raster operation reads them from those DCs, read at the first such drawing:
    // nothing draws into the kept DCs after they are made.
    wxImage maskRead;
    wxImage pictureRead;
};

namespace qo_icons_detail
{
CDC& PictureOverColour(HICON__& icon, COLORREF colour, UINT flags)
{
    colour &= 0x00FFFFFF;
    if (icon.overColour == nullptr)
        icon.overColour = std::make_shared<QoIconOverColour>();
    std::vector<QoIconOverColour::Entry>& entries = icon.overColour->entries;
    for (QoIconOverColour::Entry& entry : entries)
        if (entry.colour == colour && entry.flags == flags)
            return entry.picture->dc;
    constexpr size_t kKept = 4;
    if (entries.size() >= kKept)
        entries.erase(entries.begin());
    entries.push_back({colour, flags, std::make_unique<ImageDC>(OverColour(icon, colour, flags), false)});
    return entries.back().picture->dc;
}

// The icon's mask (or picture) in a memory DC, made at its first drawing and kept with the icon.
CDC& KeptPicture(HICON__& icon, bool mask)
{
    if (icon.overColour == nullptr)
        icon.overColour = std::make_shared<QoIconOverColour>();
    std::unique_ptr<ImageDC>& kept = mask ? icon.overColour->mask : icon.overColour->picture;
    if (kept == nullptr)
        kept = std::make_unique<ImageDC>(mask ? icon.mask : icon.color, mask);
    return kept->dc;
}

// The mask (or picture) drawn at (x, y) stretched to width by height by the raster operation, from
// the kept DC's pixels read once.
BOOL BlitKept(CDC* dc, int x, int y, int width, int height, HICON__& icon, bool mask, DWORD rop)
{
    CDC& source = KeptPicture(icon, mask);
    int w = icon.color.GetWidth();
    int h = icon.color.GetHeight();
    wxImage& read = mask ? icon.overColour->maskRead : icon.overColour->pictureRead;
    if (!read.IsOk())
        read = source.QoReadSourcePart(0, 0, w, h);
    return dc->QoStretchPixels(x, y, width, height, read, w, h, mask, source.GetBkColor(), rop);
}

bool IsInk(const wxImage& image, int x, int y)
{
    int lum = image.GetRed(x, y) * 30 + image.GetGreen(x, y) * 59 + image.GetBlue(x, y) * 11;
    return lum < 192 * 100;
}
} // namespace qo_icons_detail

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (info == nullptr || info->hbmMask == nullptr)
        return nullptr;
    wxImage mask = QoBitmapPixels(info->hbmMask);
    if (!mask.IsOk())
        return nullptr;
    auto* icon = new HICON__;
    icon->made = true;
    icon->isIcon = info->fIcon != FALSE;
    icon->hotX = int(info->xHotspot);
    icon->hotY = int(info->yHotspot);
    if (info->hbmColor != nullptr)
    {
        icon->color = QoBitmapPixels(info->hbmColor);
        icon->mask = mask;
    }
    else
    {
        // A monochrome icon: the AND mask above the XOR picture in one bitmap.
        int half = mask.GetHeight() / 2;
        icon->mask = mask.GetSubImage(wxRect(0, 0, mask.GetWidth(), half));
        icon->color = mask.GetSubImage(wxRect(0, half, mask.GetWidth(), half));
    }
    if (!icon->color.IsOk() || icon->color.GetSize() != icon->mask.GetSize())
    {
        delete icon;
        return nullptr;
    }
    // The mask is black or white.
    for (int y = 0; y < icon->mask.GetHeight(); ++y)
        for (int x = 0; x < icon->mask.GetWidth(); ++x)
        {
            BYTE v = icon->mask.GetRed(x, y) >= 128 ? 255 : 0;
            icon->mask.SetRGB(x, y, v, v, v);
        }
    return icon;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    if (icon == nullptr || info == nullptr || !icon->color.IsOk())
        return FALSE;
    info->fIcon = icon->isIcon;
    info->xHotspot = DWORD(icon->hotX);
    info->yHotspot = DWORD(icon->hotY);
    info->hbmMask = CreateBitmap(icon->mask.GetWidth(), icon->mask.GetHeight(), 1, 1, nullptr);
    info->hbmMask->bitmap = wxBitmap(icon->mask, 24);
    info->hbmColor = CreateBitmap(icon->color.GetWidth(), icon->color.GetHeight(), 1, 24, nullptr);
    info->hbmColor->bitmap = wxBitmap(icon->color, 24);
    return TRUE;
}

HICON CopyIcon(HICON icon)
{
    if (icon == nullptr)
        return nullptr;
    if (!icon->made)
        return icon;
    auto* copy = new HICON__(*icon);
    copy->color = icon->color.Copy();
    copy->mask = icon->mask.Copy();
    return copy;
}

SIZE QoGetIconSize(HICON icon)
{
    if (icon == nullptr || !icon->color.IsOk())
        return SIZE{0, 0};
    return SIZE{icon->color.GetWidth(), icon->color.GetHeight()};
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags)
{
    (void)step;
    CDC* dc = CDC::FromHandle(hdc);
    if (dc == nullptr || icon == nullptr || !icon->color.IsOk() || (flags & DI_NORMAL) == 0)
        return FALSE;
    int w = icon->color.GetWidth();
    int h = icon->color.GetHeight();
    if (width == 0)
        width = w;
    if (height == 0)
        height = h;
    if (brush != nullptr && !brush->hollow && !brush->pattern.IsOk() && width == w && height == h &&
        icon->mask.GetSize() == icon->color.GetSize() && !icon->color.HasAlpha() && !icon->mask.HasAlpha() &&
        !icon->color.HasMask() && !icon->mask.HasMask())
    {
        // Over a plain colour at the icon's own size every pixel is known at once: the colour kept
        // where the mask is white, cleared where it is black, then mixed with the picture by
        // exclusive or. Made once per colour and copied in one piece, as the surfaces below would
        // make it.
        return dc->BitBlt(x, y, width, height,
                          &qo_icons_detail::PictureOverColour(*icon, brush->color, flags), 0, 0, SRCCOPY);
    }
    if (brush != nullptr)
    {
        // Drawn over the brush off screen, then copied in one piece.
        qo_icons_detail::ImageDC buffer(wxImage(width, height), false);
        CRect all(0, 0, width, height);
        buffer.dc.FillRect(&all, CBrush::FromHandle(brush));
        DrawIconEx(buffer.dc.GetSafeHdc(), 0, 0, icon, width, height, 0, nullptr, flags);
        return dc->BitBlt(x, y, width, height, &buffer.dc, 0, 0, SRCCOPY);
    }
    // The mask's white pixels keep the surface, its black ones clear it; then the picture is mixed in.
    COLORREF text = dc->SetTextColor(RGB(0, 0, 0));
    COLORREF back = dc->SetBkColor(RGB(255, 255, 255));
    BOOL done = TRUE;
    if ((flags & DI_MASK) != 0)
        done = qo_icons_detail::BlitKept(dc, x, y, width, height, *icon, true, SRCAND);
    if (done && (flags & DI_IMAGE) != 0)
        done = (flags & DI_MASK) != 0
                   ? qo_icons_detail::BlitKept(dc, x, y, width, height, *icon, false, SRCINVERT)
                   : dc->StretchBlt(x, y, width, height, &qo_icons_detail::KeptPicture(*icon, false), 0, 0, w, h,
                                    SRCCOPY);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    return done;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}

namespace qo_icons_detail
{
// A disabled picture is embossed: its dark opaque pixels in the highlight colour one pixel down and
// right, then in the shadow colour in place.
BOOL DrawDisabled(CDC* dc, CPoint at, const wxImage& picture, const wxImage* mask)
{
    int w = picture.GetWidth();
    int h = picture.GetHeight();
    for (int pass = 0; pass < 2; ++pass)
    {
        COLORREF ink = GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        int offset = pass == 0 ? 1 : 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                bool opaque = mask == nullptr || mask->GetRed(x, y) == 0;
                if (opaque && IsInk(picture, x, y))
                    dc->SetPixel(at.x + x + offset, at.y + y + offset, ink);
            }
    }
    return TRUE;
}
} // namespace qo_icons_detail

BOOL CDC::DrawState(CPoint position, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    (void)brush;
    if (icon == nullptr || !icon->color.IsOk())
        return FALSE;
    if ((flags & DSS_DISABLED) != 0)
        return qo_icons_detail::DrawDisabled(this, position, icon->color, &icon->mask);
    return DrawIconEx(m_hDC, position.x, position.y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

BOOL CDC::DrawState(CPoint position, CSize size, CBitmap* bitmap, UINT flags, HBRUSH brush)
{
    (void)brush;
    if (bitmap == nullptr || bitmap->m_hObject == nullptr)
        return FALSE;
    wxImage picture = QoBitmapPixels(static_cast<HBITMAP>(bitmap->m_hObject));
    if (!picture.IsOk())
        return FALSE;
    if ((flags & DSS_DISABLED) != 0)
        return qo_icons_detail::DrawDisabled(this, position, picture, nullptr);
    qo_icons_detail::ImageDC source(picture, false);
    int w = size.cx != 0 ? size.cx : picture.GetWidth();
    int h = size.cy != 0 ? size.cy : picture.GetHeight();
    return StretchBlt(position.x, position.y, w, h, &source.dc, 0, 0, picture.GetWidth(), picture.GetHeight(),
                      SRCCOPY);
}

LRESULT QoWindowIconMessage(CWnd* window, UINT message, WPARAM which, LPARAM icon)
{
    static std::map<const CWnd*, std::pair<HICON, HICON>> icons;
    if (message == WM_DESTROY)
    {
        icons.erase(window);
        return 0;
    }
    auto found = icons.find(window);
    if (message == WM_GETICON)
    {
        if (found == icons.end())
            return 0;
        HICON answer = which == ICON_SMALL ? found->second.first : found->second.second;
        return reinterpret_cast<LRESULT>(answer);
    }
    std::pair<HICON, HICON>& slot = icons[window];
    HICON& entry = which == ICON_SMALL ? slot.first : slot.second;
    HICON old = std::exchange(entry, reinterpret_cast<HICON>(icon));
    // The frame of a top-level window shows the icons it holds.
    wxWindow* host = window->QoGetWxWindow();
    auto* frame = host != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(host)) : nullptr;
    if (frame != nullptr && (window->GetStyle() & WS_CHILD) == 0)
    {
        wxIconBundle bundle;
        for (HICON each : {slot.first, slot.second})
            if (each != nullptr && each->color.IsOk())
            {
                wxImage picture = each->color.Copy();
                picture.SetMaskFromImage(each->mask, 255, 255, 255);
                wxIcon shown;
                shown.CopyFromBitmap(wxBitmap(picture));
                bundle.AddIcon(shown);
            }
        frame->SetIcons(bundle);
    }
    return reinterpret_cast<LRESULT>(old);
}
