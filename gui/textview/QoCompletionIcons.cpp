/*
 * Turns pictures written as rows of characters into 16 by 16 bitmaps with transparency. Each
 * picture has its own small table that gives a character its colour, and a character missing from
 * the table leaves its pixel clear. A name is matched by exact spelling, drawn the first time it
 * is asked for and afterwards served from a map that lasts until the program ends.
 */
#include "gui/textview/QoCompletionIcons.h"

#include <cstring>
#include <map>
#include <string>

#include <wx/image.h>

namespace
{
constexpr int IconSize = 16;

struct Ink
{
    char key;
    unsigned char r, g, b;
};

// A tag: white angle brackets on a blue square.
const char* const ElementRows[IconSize] = {
    "................", "................", ".##############.", ".#bbbbbbbbbbbb#.",
    ".#bbbbbbbbbbbb#.", ".#bbbwbbbbwbbb#.", ".#bbwwbbbbwwbb#.", ".#bwwbbbbbbwwb#.",
    ".#bbwwbbbbwwbb#.", ".#bbbwbbbbwbbb#.", ".#bbbbbbbbbbbb#.", ".#bbbbbbbbbbbb#.",
    ".##############.", "................", "................", "................",
};
const Ink ElementInks[] = {{'#', 0x1F, 0x4E, 0x9A}, {'b', 0x4A, 0x86, 0xD8}, {'w', 0xFF, 0xFF, 0xFF}};

// An attribute: a white "=" on an orange disc.
const char* const AttributeRows[IconSize] = {
    "................", "................", "......####......", "....##oooo##....",
    "...#oooooooo#...", "..#oowwwwwwoo#..", "..#oooooooooo#..", "..#oooooooooo#..",
    "..#oowwwwwwoo#..", "...#oooooooo#...", "....##oooo##....", "......####......",
    "................", "................", "................", "................",
};
const Ink AttributeInks[] = {{'#', 0xA8, 0x55, 0x00}, {'o', 0xF2, 0x9A, 0x2E}, {'w', 0xFF, 0xFF, 0xFF}};

template <size_t N> wxBitmap Draw(const char* const* rows, const Ink (&inks)[N])
{
    wxImage image(IconSize, IconSize);
    // SetAlpha works only on an image that has an alpha channel, so it is made before the loop.
    image.InitAlpha();
    for (int y = 0; y < IconSize; ++y)
    {
        const char* row = rows[y];
        const int length = static_cast<int>(std::strlen(row));
        for (int x = 0; x < IconSize; ++x)
        {
            // Past the end of a row shorter than 16 characters this reads as '.', which neither
            // ink table lists, so the pixel becomes transparent and nothing is read beyond the
            // string.
            const char c = x < length ? row[x] : '.';
            const Ink* ink = nullptr;
            for (const Ink& candidate : inks)
                if (candidate.key == c)
                    ink = &candidate;
            if (ink == nullptr)
            {
                image.SetRGB(x, y, 0, 0, 0);
                image.SetAlpha(x, y, 0);
                continue;
            }
            image.SetRGB(x, y, ink->r, ink->g, ink->b);
            image.SetAlpha(x, y, 255);
        }
    }
    return wxBitmap(image);
}
} // namespace

wxBitmap QoCompletionIcon(const QoString& name)
{
    // Copies of a wxBitmap share their data, so returning one from the map is cheap. An unknown
    // name returns before the map is filled and leaves no entry.
    static std::map<std::u16string, wxBitmap> made;
    const std::u16string key(name.View());
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    wxBitmap bitmap;
    if (key == u"IDI_DATA_STRUCT_AUTOCOMPLETE")
        bitmap = Draw(ElementRows, ElementInks);
    else if (key == u"IDI_DATA_ATTR_AUTOCOMPLETE")
        bitmap = Draw(AttributeRows, AttributeInks);
    else
        return wxBitmap();
    made.emplace(key, bitmap);
    return bitmap;
}
