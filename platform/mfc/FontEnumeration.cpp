/*
 * Lists installed fonts in the manner of GDI and tests whether a family covers a character.
 * Enumeration takes the faces from Pango, sorts them, measures each reported one through a memory
 * DC, and hands the records to the callback until it returns 0. The character test is separate and
 * asks fontconfig directly.
 */
#include "platform/mfc/FontEnumeration.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <wx/string.h>

namespace qo_fontenum_detail
{
// Metrics are reported at the em size of the scalable faces.
constexpr int kEmSize = 2048;

struct Face
{
    std::u16string family;
    std::u16string style;
    int weight;
    bool italic;
    bool monospace;
};

std::u16string FromUtf8(const char* text)
{
    return QoFromWxString(wxString::FromUTF8(text != nullptr ? text : ""));
}

// Compares without regard to case for ASCII letters only; other characters must match exactly. The
// 0x80 bound also keeps std::tolower within the range it is defined for.
bool SameFace(const std::u16string& a, const WCHAR* b)
{
    size_t length = std::char_traits<char16_t>::length(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char16_t x = a[i] < 0x80 ? char16_t(std::tolower(a[i])) : a[i];
        char16_t y = b[i] < 0x80 ? char16_t(std::tolower(b[i])) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The installed faces, families in name order, each family's styles from regular to heavy.
std::vector<Face> InstalledFaces()
{
    std::vector<Face> faces;
    // The default font map belongs to Pango and must not be freed here.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int familyCount = 0;
    pango_font_map_list_families(map, &families, &familyCount);
    for (int i = 0; i < familyCount; ++i)
    {
        std::u16string family = FromUtf8(pango_font_family_get_name(families[i]));
        // A name must fit lfFaceName with its terminator. A longer one would be cut, and the cut
        // name would no longer match this family if passed back in a pattern.
        if (family.empty() || family.size() >= size_t(LF_FACESIZE))
            continue;
        bool monospace = pango_font_family_is_monospace(families[i]) != FALSE;
        PangoFontFace** styles = nullptr;
        int styleCount = 0;
        pango_font_family_list_faces(families[i], &styles, &styleCount);
        for (int k = 0; k < styleCount; ++k)
        {
            // Synthesized faces are slants or weights Pango derives from another face, not
            // installed ones.
            if (pango_font_face_is_synthesized(styles[k]))
                continue;
            PangoFontDescription* description = pango_font_face_describe(styles[k]);
            // Pango's weights use the same scale as LOGFONT (400 normal, 700 bold), so they pass
            // through unchanged. Oblique counts as italic.
            Face face{family, FromUtf8(pango_font_face_get_face_name(styles[k])),
                      int(pango_font_description_get_weight(description)),
                      pango_font_description_get_style(description) != PANGO_STYLE_NORMAL, monospace};
            pango_font_description_free(description);
            faces.push_back(std::move(face));
        }
        // Only the array is ours to free; the faces in it, like the families below, stay with
        // Pango.
        g_free(styles);
    }
    g_free(families);
    // Upright faces come before italic ones, and weight decides within each group: 400, 700,
    // italic 400, italic 700. The enumeration relies on a family's faces being adjacent and takes
    // the first as its single entry.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b)
                     {
                         if (a.family != b.family)
                             return a.family < b.family;
                         if (a.italic != b.italic)
                             return !a.italic;
                         return a.weight < b.weight;
                     });
    return faces;
}

// Cuts the text to size - 1 characters and always terminates it. The size must be at least 1, or
// the subtraction wraps round.
void CopyText(WCHAR* target, size_t size, const std::u16string& text)
{
    size_t count = std::min(text.size(), size - 1);
    std::copy_n(text.data(), count, target);
    target[count] = 0;
}
} // namespace qo_fontenum_detail

int EnumFontFamiliesExW(HDC dc, const LOGFONTW* pattern, FONTENUMPROCW callback, LPARAM data, DWORD flags)
{
    using namespace qo_fontenum_detail;
    (void)dc;
    (void)flags;
    if (pattern == nullptr || callback == nullptr)
        return 0;
    bool allFamilies = pattern->lfFaceName[0] == 0;
    BYTE charset = pattern->lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : pattern->lfCharSet;
    std::vector<Face> faces = InstalledFaces();
    CDC measuring;
    measuring.CreateCompatibleDC(nullptr);
    int result = 0;
    // Points into faces, which therefore must not change during the loop.
    const std::u16string* lastFamily = nullptr;
    for (const Face& face : faces)
    {
        if (allFamilies)
        {
            // One entry per family: its first style, the regular one where there is one.
            if (lastFamily != nullptr && *lastFamily == face.family)
                continue;
            lastFamily = &face.family;
        }
        else if (!SameFace(face.family, pattern->lfFaceName))
            continue;
        // Zeroed, so that fields not set below reach the callback as 0.
        ENUMLOGFONTEXW log{};
        LOGFONTW& font = log.elfLogFont;
        font.lfHeight = kEmSize;
        font.lfWeight = face.weight;
        font.lfItalic = face.italic ? 1 : 0;
        font.lfCharSet = charset;
        font.lfQuality = 1;
        font.lfPitchAndFamily =
            face.monospace ? BYTE(FIXED_PITCH | FF_MODERN) : BYTE(VARIABLE_PITCH | FF_DONTCARE);
        CopyText(font.lfFaceName, LF_FACESIZE, face.family);
        // A plain style adds nothing to the full name, while "Bold" of family "Sans" gives "Sans
        // Bold".
        bool regular = face.style == u"Regular" || face.style == u"Book" || face.style == u"Normal";
        CopyText(log.elfFullName, LF_FULLFACESIZE, regular ? face.family : face.family + u" " + face.style);
        CopyText(log.elfStyle, LF_FACESIZE, face.style);
        CopyText(log.elfScript, LF_FACESIZE, charset == ANSI_CHARSET ? u"Western" : u"");

        NEWTEXTMETRICEXW metrics{};
        LOGFONTW measured = font;
        // By LOGFONT's convention a negative height asks for the em size and a positive one for
        // the cell height. The measurement needs a 2048-unit em to agree with ntmSizeEM; the
        // record for the callback keeps the positive value.
        measured.lfHeight = -kEmSize;
        CFont created;
        created.CreateFontIndirect(&measured);
        CFont* old = measuring.SelectObject(&created);
        measuring.GetTextMetrics(&metrics.ntmTm);
        // The old font goes back before created is destroyed at the end of this pass, because a
        // font must not be deleted while a DC holds it.
        measuring.SelectObject(old);
        NEWTEXTMETRICW& tm = metrics.ntmTm;
        // The face's own values replace the measured ones, so that the metrics agree with the
        // LOGFONT record.
        tm.tmWeight = face.weight;
        tm.tmItalic = font.lfItalic;
        tm.tmCharSet = charset;
        // Despite its name, TMPF_FIXED_PITCH marks a variable-pitch font in GDI, so it is set for
        // faces that are not monospace.
        tm.tmPitchAndFamily = BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (face.monospace ? 0 : TMPF_FIXED_PITCH));
        // Bold and italic combine, as in 0x21 for a bold italic face; NTM_REGULAR stands only when
        // neither applies.
        tm.ntmFlags = (face.weight >= FW_BOLD ? NTM_BOLD : 0) | (face.italic ? NTM_ITALIC : 0);
        if (tm.ntmFlags == 0)
            tm.ntmFlags = NTM_REGULAR;
        tm.ntmSizeEM = kEmSize;
        tm.ntmCellHeight = UINT(tm.tmHeight);
        tm.ntmAvgWidth = UINT(tm.tmAveCharWidth);
        // Both pointers address the first member of a larger record, which lets the callback cast
        // them to the full types. The records live for this pass only, so a callback must copy
        // what it keeps.
        result = callback(&font, &tm, TRUETYPE_FONTTYPE, data);
        if (result == 0)
            break;
    }
    return result;
}

bool QoFaceHasCharacter(const WCHAR* face, char32_t character)
{
    if (face == nullptr || face[0] == 0)
        return false;
    const wxString name = QoWxString(face);
    const wxScopedCharBuffer family = name.utf8_str();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.data()));
    // The argument list is variadic and ends at a null, which has to be passed as a pointer.
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, static_cast<char*>(nullptr));
    // FcFontList returns only fonts that match the pattern, without substituting a similar family,
    // so an unknown family yields an empty set and the result false.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    bool found = false;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i)
    {
        // The character set still belongs to the listed font: it is not freed here and is valid
        // only until the font set is destroyed. One face with the character is enough to end the
        // loop.
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
            found = FcCharSetHasChar(characters, FcChar32(character)) != FcFalse;
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}
