/*
 * Draws small icons from character maps, so that the pictures stand in the code as rows of
 * letters. QoRDFView_LoadIcon finds a picture in a constant table by name and size and passes its
 * rows to QoRDFView_MakeMapIcon with InkOf as the palette. That function turns each character into
 * a colour or a clear pixel, fills a colour image and a one-bit mask in the same pass and joins
 * the two in an icon. The one-ink overload takes the same path with a lambda in place of InkOf.
 * Nothing is kept between calls.
 */
#include "rdf/views/QoRDFView_Icons.h"

#include <cstring>
#include <string_view>
#include <vector>

#include <wx/image.h>

#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"

namespace
{
// One colour per picture character; '.' is clear.
std::optional<COLORREF> InkOf(char c)
{
    switch (c)
    {
    case '.':
        return std::nullopt;
    case 'k':
        return RGB(0, 0, 0);
    case 'g':
        return RGB(128, 128, 128);
    case 's':
        return RGB(192, 192, 192);
    case 'w':
        return RGB(255, 255, 255);
    case 'b':
        return RGB(0, 0, 160);
    case 'l':
        return RGB(120, 150, 230);
    case 'r':
        return RGB(176, 0, 0);
    case 'y':
        return RGB(255, 255, 192);
    case 'd':
        return RGB(0, 112, 0);
    // A letter outside the palette is drawn black, just as 'k' is, and does not make the icon
    // fail.
    default:
        return RGB(0, 0, 0);
    }
}

// The size is part of the lookup key as well as the size drawn: a name asked for at another size
// finds nothing, and no picture is scaled.
struct Picture
{
    const char16_t* name;
    int width;
    int height;
    // One string per pixel row, top row first. The row count must equal height or the picture is
    // never chosen; a row shorter than width is clear from its end on.
    std::vector<const char*> rows;
};

// The marks of the property characteristics: a letter, black when the characteristic holds and
// silver when it does not.
const Picture Pictures[] = {
    {u"IDI_PROPERTY_FUNCTIONAL",
     8,
     8,
     {"kkkkkkk.", "kwwwwwk.", "kwkkkwk.", "kwkwwwk.", "kwkkwwk.", "kwkwwwk.", "kkkkkkk.", "........"}},
    {u"IDI_PROPERTY_FUNCTIONAL_DISABLED",
     8,
     8,
     {"sssssss.", "swwwwws.", "swsssws.", "swswwws.", "swsswws.", "swswwws.", "sssssss.", "........"}},
    {u"IDI_PROPERTY_INVERSEFUNCTIONAL",
     8,
     8,
     {"kkkkkkk.", "kwwwwwk.", "kwwkwwk.", "kwwkwwk.", "kwwkwwk.", "kwwkwwk.", "kkkkkkk.", "........"}},
    {u"IDI_PROPERTY_INVERSEFUNCTIONAL_DISABLED",
     8,
     8,
     {"sssssss.", "swwwwws.", "swwswws.", "swwswws.", "swwswws.", "swwswws.", "sssssss.", "........"}},
    {u"IDI_PROPERTY_TRANSITIVE",
     8,
     8,
     {"kkkkkkk.", "kwwwwwk.", "kwkkkwk.", "kwwkwwk.", "kwwkwwk.", "kwwkwwk.", "kkkkkkk.", "........"}},
    {u"IDI_PROPERTY_TRANSITIVE_DISABLED",
     8,
     8,
     {"sssssss.", "swwwwws.", "swsssws.", "swwswws.", "swwswws.", "swwswws.", "sssssss.", "........"}},
    {u"IDI_PROPERTY_SYMETRIC",
     8,
     8,
     {"kkkkkkk.", "kwwkkwk.", "kwkwwwk.", "kwwkwwk.", "kwwwkwk.", "kwkkwwk.", "kkkkkkk.", "........"}},
    {u"IDI_PROPERTY_SYMETRIC_DISABLED",
     8,
     8,
     {"sssssss.", "swwssws.", "swswwws.", "swwswws.", "swwwsws.", "swsswws.", "sssssss.", "........"}},
    // A literal's language (a speech bubble) and its datatype (a typed box).
    {u"IDI_DETAILS_DT_LANGPROP",
     16,
     16,
     {"................", "................", "..bbbbbbbbbbbb..", ".bwwwwwwwwwwwwb.", ".bwwbwwwwwwwwwb.",
      ".bwwbwwwwbbbwwb.", ".bwwbwwwwwwbwwb.", ".bwwbwwwwbbbwwb.", ".bwwbbbbwbwbwwb.", ".bwwwwwwwbbbwwb.",
      "..bbbbwbbbbbbb..", "......bwb.......", ".......bb.......", "........b.......", "................",
      "................"}},
    {u"IDI_DETAILS_DT_DTPROP",
     16,
     16,
     {"................", "................", ".dddddddddddddd.", ".dwwwwwwwwwwwwd.", ".dwddwwwdddddwd.",
      ".dwdwdwwwwdwwwd.", ".dwdwdwwwwdwwwd.", ".dwdwdwwwwdwwwd.", ".dwdwdwwwwdwwwd.", ".dwddwwwwwdwwwd.",
      ".dwwwwwwwwwwwwd.", ".dddddddddddddd.", "................", "................", "................",
      "................"}},
    // The way back from the diagram to the grids: an arrow pointing left over a small grid.
    {u"IDI_EDIT_BACKTOGLOBALS",
     20,
     21,
     {"kkkkkkkkkkkkkkkkkkk.", "kyyyyyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyyyyyk.", "kyykkkkkkkkkkkkkyyk.",
      "kyykwwwkwwwwwwwkyyk.", "kyykkkkkkkkkkkkkyyk.", "kyykwwwkwwwwwwwkyyk.", "kyykkkkkkkkkkkkkyyk.",
      "kyyyyyyyyyyyyyyyyyk.", "kyyyyybyyyyyyyyyyyk.", "kyyyybbyyyyyyyyyyyk.", "kyyybbbbbbbbbbbbyyk.",
      "kyybbbbbbbbbbbbbyyk.", "kyyybbbbbbbbbbbbyyk.", "kyyyybbyyyyyyyyyyyk.", "kyyyyybyyyyyyyyyyyk.",
      "kyyyyyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyyyyyk.", "kkkkkkkkkkkkkkkkkkk.",
      "...................."}},
};

} // namespace

HICON QoRDFView_MakeMapIcon(const char* const* rows, int width, int height,
                            const std::function<std::optional<COLORREF>(char)>& inkOf)
{
    // Rows of a one-bit bitmap are padded to whole 16-bit words: 8 pixels take 2 bytes, 20 pixels
    // take 4.
    const int stride = ((width + 15) / 16) * 2;
    wxImage colour(width, height);
    std::vector<BYTE> mask(size_t(stride * height), 0);
    for (int y = 0; y < height; ++y)
    {
        // The map must hold at least height row pointers; the function has no count to check them
        // against.
        const char* row = rows[size_t(y)];
        const int length = static_cast<int>(std::strlen(row));
        for (int x = 0; x < width; ++x)
        {
            const std::optional<COLORREF> ink = x < length ? inkOf(row[x]) : std::nullopt;
            // A set mask bit leaves the screen pixel as it is. The leftmost pixel is the highest
            // bit, so x = 10 sets 0x20 in the second byte of its row.
            if (!ink)
                mask[size_t(y * stride + x / 8)] |= BYTE(0x80 >> (x % 8));
            // Clear pixels must be black in the colour image: an icon is drawn by AND with the
            // mask and then XOR with the colours, and XOR with another colour would change the
            // background.
            const COLORREF rgb = ink.value_or(RGB(0, 0, 0));
            colour.SetRGB(x, y, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        }
    }
    CBitmap maskBitmap;
    maskBitmap.CreateBitmap(width, height, 1, 1, mask.data());
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&memory, width, height);
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.QoWritePixels(colour, 0, 0);
    // The bitmap is taken out of the device context before the icon is built from it.
    memory.SelectObject(old);
    // TRUE asks for an icon and not a cursor, so the two hot spot zeros have no effect.
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(maskBitmap.m_hObject),
                  static_cast<HBITMAP>(bitmap.m_hObject)};
    // CreateIconIndirect copies both bitmaps, so the local ones may be freed on return while the
    // icon lives on.
    return CreateIconIndirect(&info);
}

HICON QoRDFView_MakeMapIcon(const char* const* rows, int width, int height, COLORREF ink)
{
    return QoRDFView_MakeMapIcon(rows, width, height,
                                 [ink](char c) { return c == '.' ? std::nullopt : std::optional<COLORREF>(ink); });
}

HICON QoRDFView_LoadIcon(const char16_t* name, int width, int height)
{
    if (name == nullptr)
        return nullptr;
    // Name, width and height must all match. The row count is compared too, because MakeMapIcon
    // reads one row pointer for each pixel row.
    for (const Picture& picture : Pictures)
        if (std::u16string_view(picture.name) == std::u16string_view(name) && picture.width == width &&
            picture.height == height && static_cast<int>(picture.rows.size()) == height)
            return QoRDFView_MakeMapIcon(picture.rows.data(), width, height, InkOf);
    return nullptr;
}
