#include "platform/mfc/Dc.h"
#include "platform/mfc/DcTextWidths.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <limits>
#include <cstdlib>

#include <cairo.h>
#include <gdk/gdk.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <wx/fontutil.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace qo_dc_detail
{
wxRegion ScaleRegion(const wxRegion& region, double fx, double fy);

// Dash patterns of cosmetic pens, in pixels on and off.
struct Dash
{
    int on;
    int off;
};

std::optional<Dash> PenDash(HPEN pen)
{
    if (pen->width > 1)
        return std::nullopt;
    switch (pen->style)
    {
    case PS_DOT:
        return Dash{3, 3};
    case PS_DASH:
        return Dash{18, 6};
    case PS_ALTERNATE:
        return Dash{1, 1};
    default:
        return std::nullopt;
    }
}

// Setting a font on a drawing context builds the toolkit's font anew each time: only a change is set.
void UseFont(wxDC& dc, const wxFont& font)
{
    if (!dc.GetFont().IsSameAs(font))
        dc.SetFont(font);
}

// What measuring a line keeps from one line to the next: the Pango context (of the default font map,
// brought up to date with each cairo context, as pango_cairo_create_context makes one), an empty
// attribute list, the glyphs and the text's UTF-8 bytes. The GUI thread measures.
struct PlainWidthScratch
{
    ~PlainWidthScratch()
    {
        if (context != nullptr)
            g_object_unref(context);
        if (attributes != nullptr)
            pango_attr_list_unref(attributes);
        if (glyphs != nullptr)
            pango_glyph_string_free(glyphs);
    }
    PangoContext* Context(cairo_t* cr)
    {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        if (context != nullptr && pango_context_get_font_map(context) != map)
        {
            g_object_unref(context);
            context = nullptr;
        }
        if (context == nullptr)
            context = pango_font_map_create_context(map);
        pango_cairo_update_context(cr, context);
        return context;
    }
    PangoContext* context = nullptr;
    PangoAttrList* attributes = pango_attr_list_new();
    PangoGlyphString* glyphs = pango_glyph_string_new();
    std::string utf8;
};

// The Pango units of one line of printable ASCII on a cairo-backed DC, taken from Pango's itemizer
// and shaper on the DC's own cairo context: the items, glyphs and rounding of a layout, without
// building the layout, its line breaks and its bidi levels (most of what measuring costs). False when
// the text or the DC needs the full path.
bool PlainUnits(wxDC& dc, HFONT font, std::u16string_view text, long long& units)
{
    if (font == nullptr || !font->font.IsOk() || text.size() > 4096)
        return false;
    for (char16_t c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    cairo_t* cr = graphics != nullptr ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    const wxNativeFontInfo* info = font->font.GetNativeFontInfo();
    if (cr == nullptr || info == nullptr || info->description == nullptr)
        return false;
    static thread_local PlainWidthScratch scratch;
    std::string& utf8 = scratch.utf8;
    utf8.assign(text.begin(), text.end());
    PangoContext* context = scratch.Context(cr);
    pango_context_set_font_description(context, info->description);
    GList* items = pango_itemize(context, utf8.data(), 0, int(utf8.size()), scratch.attributes, nullptr);
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    PangoGlyphString* glyphs = scratch.glyphs;
    long long total = 0;
    for (GList* l = items; l != nullptr; l = l->next)
    {
        auto* item = static_cast<PangoItem*>(l->data);
        pango_shape_with_flags(utf8.data() + item->offset, item->length, utf8.data(), int(utf8.size()),
                               &item->analysis, glyphs, flags);
        total += pango_glyph_string_get_width(glyphs);
        pango_item_free(item);
    }
    g_list_free(items);
    units = total;
    return true;
}

// A layout's pixel size rounds its logical extent outwards.
int UnitsToPixels(long long units)
{
    return int((units + PANGO_SCALE - 1) / PANGO_SCALE);
}

// Whether the text is all printable ASCII; letter tells whether it holds a letter (a line with one
// and a line without are shaped as different items).
bool PrintableAscii(std::u16string_view text, bool& letter)
{
    letter = false;
    for (char16_t c : text)
    {
        if (c < 0x20 || c > 0x7E)
            return false;
        letter = letter || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }
    return true;
}

// The width of one line of printable ASCII on a cairo-backed DC (see PlainUnits).
bool PlainWidth(wxDC& dc, HFONT font, std::u16string_view text, int& width)
{
    long long units = 0;
    if (!PlainUnits(dc, font, text, units))
        return false;
    width = UnitsToPixels(units);
    return true;
}

// A font on one Pango context in which nothing acts across a blank (see WordSums): the one item
// Pango makes of a line of printable ASCII with a letter (kind 0) and without (kind 1), and the
// blank's units in each. Qualify tells whether the font is one.
class SeparableFont
{
public:
    SeparableFont() = default;
    SeparableFont(const SeparableFont&) = delete;
    SeparableFont& operator=(const SeparableFont&) = delete;
    ~SeparableFont() { Reset(); }

    void Reset()
    {
        for (PangoItem*& item : items)
            if (item != nullptr)
            {
                pango_item_free(item);
                item = nullptr;
            }
        separable = false;
    }

    bool Qualify(PangoContext* context, const PangoFontDescription* description, PangoAttrList* attributes,
                 PangoGlyphString* glyphs)
    {
        Reset();
        separable = QualifyNow(context, description, attributes, glyphs);
        return separable;
    }

    // Shapes a piece of a line of the kind (0: with a letter, 1: without) as the whole line's item.
    void Shape(int kind, std::string_view text, PangoGlyphString* glyphs) const
    {
        pango_shape_with_flags(text.data(), int(text.size()), text.data(), int(text.size()),
                               &items[kind]->analysis, glyphs, flags);
    }

    long long Units(int kind, std::string_view text, PangoGlyphString* glyphs) const
    {
        Shape(kind, text, glyphs);
        return pango_glyph_string_get_width(glyphs);
    }

    bool separable = false;
    PangoShapeFlags flags = PANGO_SHAPE_NONE;
    PangoItem* items[2] = {nullptr, nullptr};
    long long space[2] = {0, 0};

private:
    bool QualifyNow(PangoContext* context, const PangoFontDescription* description, PangoAttrList* attributes,
                    PangoGlyphString* glyphs)
    {
        pango_context_set_font_description(context, description);
        flags =
            pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
        std::string all;
        std::string unlettered;
        for (char c = 0x20; c <= 0x7E; ++c)
        {
            all += c;
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                unlettered += c;
        }
        // A letter first: leading blanks and signs take the script of the letters that follow.
        std::string lettered = "a" + all;
        items[0] = OneItem(context, "a", attributes);
        items[1] = OneItem(context, "0", attributes);
        if (items[0] == nullptr || items[1] == nullptr)
            return false;
        for (int kind = 0; kind < 2; ++kind)
        {
            PangoItem* whole = OneItem(context, kind == 0 ? lettered : unlettered, attributes);
            const bool same = whole != nullptr && SameAnalysis(whole->analysis, items[kind]->analysis);
            if (whole != nullptr)
                pango_item_free(whole);
            if (!same)
                return false;
        }
        if (!UntouchedByLookups(items[0]->analysis.font, ' ') ||
            !UntouchedByLookups(items[1]->analysis.font, ' '))
            return false;
        for (int kind = 0; kind < 2; ++kind)
        {
            const long long blank = Units(kind, " ", glyphs);
            space[kind] = blank;
            for (char c : kind == 0 ? all : unlettered)
            {
                const std::string one(1, c);
                const long long alone = Units(kind, one, glyphs);
                if (Units(kind, one + " ", glyphs) != alone + blank ||
                    Units(kind, " " + one, glyphs) != blank + alone)
                    return false;
            }
        }
        return true;
    }

    // The one item Pango makes of the text; null when it makes another number.
    static PangoItem* OneItem(PangoContext* context, const std::string& text, PangoAttrList* attributes)
    {
        GList* items = pango_itemize(context, text.data(), 0, int(text.size()), attributes, nullptr);
        PangoItem* one = nullptr;
        if (items != nullptr && items->next == nullptr)
            one = static_cast<PangoItem*>(items->data);
        else
            for (GList* l = items; l != nullptr; l = l->next)
                pango_item_free(static_cast<PangoItem*>(l->data));
        g_list_free(items);
        return one;
    }

    static bool SameAnalysis(const PangoAnalysis& a, const PangoAnalysis& b)
    {
        return a.font == b.font && a.level == b.level && a.gravity == b.gravity && a.flags == b.flags &&
               a.script == b.script && a.language == b.language && a.extra_attrs == nullptr &&
               b.extra_attrs == nullptr;
    }

    // The lookup types of a substitution or positioning table (an extension lookup gives the type it
    // holds); empty when the table is missing or cannot be read.
    static std::vector<unsigned> LookupTypes(hb_face_t* face, hb_tag_t tag)
    {
        std::vector<unsigned> types;
        hb_blob_t* blob = hb_face_reference_table(face, tag);
        unsigned length = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length));
        auto u16 = [&](size_t at) -> long { return at + 2 <= length ? long(data[at] << 8 | data[at + 1]) : -1; };
        const long list = u16(8);
        const long count = list > 0 ? u16(size_t(list)) : -1;
        const unsigned extension = tag == HB_OT_TAG_GSUB ? 7 : 9;
        for (long i = 0; i < count; ++i)
        {
            const long offset = u16(size_t(list + 2 + 2 * i));
            const long lookup = offset >= 0 ? list + offset : -1;
            long type = lookup >= 0 ? u16(size_t(lookup)) : -1;
            if (type == long(extension))
            {
                // Every subtable of an extension lookup holds the same type: the first one's.
                const long first = u16(size_t(lookup + 6));
                type = first >= 0 && u16(size_t(lookup + 4)) > 0 ? u16(size_t(lookup + first + 2)) : -1;
            }
            if (type < 0)
            {
                types.clear();
                break;
            }
            types.push_back(unsigned(type));
        }
        hb_blob_destroy(blob);
        return types;
    }

    // Whether no lookup of the font's tables that joins or moves glyphs by their neighbours names the
    // glyph: substitutions of one glyph by others and single adjustments act on it alone and shape it
    // the same wherever a text is split at it.
    static bool UntouchedByLookups(PangoFont* font, gunichar c)
    {
        hb_font_t* hb = font != nullptr ? pango_font_get_hb_font(font) : nullptr;
        if (hb == nullptr)
            return false;
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(hb, c, &glyph))
            return false;
        hb_face_t* face = hb_font_get_face(hb);
        // Tables of other shaping models (kerx, morx) are not looked into.
        for (hb_tag_t other : {HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'), HB_TAG('k', 'e', 'r', 'x')})
        {
            hb_blob_t* blob = hb_face_reference_table(face, other);
            const bool present = hb_blob_get_length(blob) != 0;
            hb_blob_destroy(blob);
            if (present)
                return false;
        }
        hb_set_t* sets[4] = {hb_set_create(), hb_set_create(), hb_set_create(), hb_set_create()};
        bool untouched = true;
        for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS})
        {
            const unsigned count = hb_ot_layout_table_get_lookup_count(face, table);
            const std::vector<unsigned> types = LookupTypes(face, table);
            if (types.size() != count)
                untouched = false;
            // The lookups of every feature and language of the scripts a line of ASCII is shaped in.
            hb_set_t* used = hb_set_create();
            const hb_tag_t scripts[] = {HB_TAG('l', 'a', 't', 'n'), HB_TAG('D', 'F', 'L', 'T'),
                                        HB_TAG('d', 'f', 'l', 't'), HB_TAG_NONE};
            hb_ot_layout_collect_lookups(face, table, scripts, nullptr, nullptr, used);
            for (unsigned i = 0; i < count && untouched; ++i)
            {
                if (!hb_set_has(used, i))
                    continue;
                const bool alone = table == HB_OT_TAG_GSUB ? types[i] <= 3 : types[i] == 1;
                if (alone)
                    continue;
                for (hb_set_t* set : sets)
                    hb_set_clear(set);
                hb_ot_layout_lookup_collect_glyphs(face, table, i, sets[0], sets[1], sets[2], sets[3]);
                for (hb_set_t* set : sets)
                    untouched = untouched && !hb_set_has(set, glyph);
            }
            hb_set_destroy(used);
        }
        for (hb_set_t* set : sets)
            hb_set_destroy(set);
        return untouched;
    }
};

// Lines of printable ASCII measured as the sum of their words and blanks, each word shaped once per
// font: a diagram of many boxes wraps and measures texts that share most of their words. The sum is
// the shaper's width only where nothing in the font acts across a blank, which is checked once per
// font and kind of surface before any sum is taken:
// - every printable character beside a blank shapes, on either side, as the two apart (the font
//   kerns no pair with the blank, whatever class its tables give it);
// - no substitution or positioning lookup of the font names the blank's glyph (no contextual rule
//   reaches across it);
// - Pango puts all printable ASCII in one item, in one font, with one analysis for texts with a
//   letter (Latin) and one for texts without (common script), so that each word is shaped with the
//   analysis the whole line gets.
// A font that fails any of these is measured line by line as before.
class WordSums
{
public:
    WordSums() = default;
    WordSums(const WordSums&) = delete;
    WordSums& operator=(const WordSums&) = delete;

    // Forgets every font (their fonts may measure otherwise now).
    void Clear() { m_sets.clear(); }

    // The GUI thread measures.
    static WordSums& OfThread()
    {
        static thread_local WordSums words;
        return words;
    }

    // The width of the line when the font allows the sum; false otherwise (measure it whole).
    bool Width(cairo_t* cr, HFONT font, unsigned long long surface, std::u16string_view text, int& width)
    {
        constexpr size_t kMaxPieces = 1 << 16;
        if (font == nullptr || !font->font.IsOk() || text.empty() || text.size() > 4096)
            return false;
        bool letter = false;
        if (!PrintableAscii(text, letter))
            return false;
        const wxNativeFontInfo* info = font->font.GetNativeFontInfo();
        if (info == nullptr || info->description == nullptr)
            return false;
        Set* set = nullptr;
        for (const std::unique_ptr<Set>& each : m_sets)
            if (each->font.GetRefData() == font->font.GetRefData() && each->surface == surface)
                set = each.get();
        if (set == nullptr)
        {
            if (m_sets.size() >= 64)
                m_sets.clear();
            set = m_sets.emplace_back(std::make_unique<Set>(font->font, surface)).get();
            Qualify(*set, cr, info->description);
        }
        if (!set->shaping.separable)
            return false;
        const int kind = letter ? 0 : 1;
        auto& pieces = set->pieces[kind];
        long long total = 0;
        size_t at = 0;
        while (at < text.size())
        {
            if (text[at] == u' ')
            {
                total += set->shaping.space[kind];
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text.size() && text[end] != u' ')
                ++end;
            m_word.assign(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(end));
            auto found = pieces.find(m_word);
            if (found == pieces.end())
            {
                if (pieces.size() >= kMaxPieces)
                    pieces.clear();
                found = pieces.emplace(m_word, set->shaping.Units(kind, m_word, m_glyphs.get())).first;
            }
            total += found->second;
            at = end;
        }
        width = UnitsToPixels(total);
        return true;
    }

private:
    struct Set
    {
        Set(const wxFont& f, unsigned long long kind) : font(f), surface(kind) {}
        wxFont font;
        unsigned long long surface;
        SeparableFont shaping;
        std::unordered_map<std::string, long long> pieces[2];
    };

    void Qualify(Set& set, cairo_t* cr, const PangoFontDescription* description)
    {
        static thread_local PlainWidthScratch scratch;
        set.shaping.Qualify(scratch.Context(cr), description, scratch.attributes, m_glyphs.get());
    }

    struct GlyphsFree
    {
        void operator()(PangoGlyphString* glyphs) const { pango_glyph_string_free(glyphs); }
    };
    std::vector<std::unique_ptr<Set>> m_sets;
    std::unique_ptr<PangoGlyphString, GlyphsFree> m_glyphs{pango_glyph_string_new()};
    std::string m_word;
};

// The toolkit counts widths in 1/1024 pixel in 32-bit integers, so that a line wider than about
// two million pixels comes back wrong. A long text is measured in pieces whose widths are added; a
// pair of surrogates stays in one piece.
template <class Measure> int PiecewiseWidth(std::u16string_view text, Measure&& measure)
{
    constexpr size_t kPiece = 4096;
    if (text.size() <= kPiece)
        return measure(text);
    long long total = 0;
    while (!text.empty())
    {
        size_t n = std::min(kPiece, text.size());
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n;
        total += measure(text.substr(0, n));
        text.remove_prefix(n);
    }
    return int(std::min<long long>(total, std::numeric_limits<int>::max()));
}

// The widths of lines, per font, kind of surface and text: a window paints the same texts again and
// again, each drawn on an opaque background needs its width for it, and laying out and wrapping many
// texts measures the same words and beginnings of lines again and again. Each font is held while its
// widths are kept, so that no other font can come to the same address meanwhile.
class KeptWidths
{
public:
    template <class Measure>
    int Width(const wxFont& font, unsigned long long surface, std::u16string_view text, Measure&& measure)
    {
        constexpr size_t kMaxWidths = 8192;
        constexpr size_t kMaxText = 256;
        if (text.size() > kMaxText)
            return measure();
        Set* set = nullptr;
        for (Set& each : m_sets)
            if (each.font.GetRefData() == font.GetRefData() && each.surface == surface)
                set = &each;
        if (set != nullptr)
            if (auto found = set->widths.find(text); found != set->widths.end())
                return found->second;
        const int width = measure();
        if (m_count >= kMaxWidths)
        {
            m_sets.clear();
            m_count = 0;
            set = nullptr;
        }
        if (set == nullptr)
            set = &m_sets.emplace_back(Set{font, surface, {}});
        set->widths.emplace(std::u16string(text), width);
        ++m_count;
        return width;
    }

private:
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
    };
    struct Set
    {
        wxFont font;
        unsigned long long surface;
        std::unordered_map<std::u16string, int, TextHash, std::equal_to<>> widths;
    };
    std::deque<Set> m_sets;
    size_t m_count = 0;
};

// The width of one line as the toolkit draws it; a layout's width for what PlainWidth cannot take.
int LineWidth(wxDC& dc, HFONT font, std::u16string_view text)
{
    int width = 0;
    if (PlainWidth(dc, font, text, width))
        return width;
    // Only the toolkit's own measure reads the DC's font.
    if (font != nullptr && font->font.IsOk())
        UseFont(dc, font->font);
    return dc.GetTextExtent(QoWxString(text.data(), (long long)text.size())).GetWidth();
}

// The same, remembered for unscaled cairo contexts (widths depend on the scale and on the font options
// of the surface, a window, an image or a print surface, merged with the context's own), told apart by
// the kind of surface and the font options. The GUI thread draws and measures. With 'bySum' the line
// is measured afresh, and 'bySum' tells whether as the sum of its words.
int KeptLineWidth(wxDC& dc, HFONT font, std::u16string_view text, bool* bySum = nullptr)
{
    if (bySum != nullptr)
        *bySum = false;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    cairo_t* cr = graphics != nullptr ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    if (cr == nullptr || font == nullptr || !font->font.IsOk())
        return LineWidth(dc, font, text);
    static thread_local KeptWidths widths;
    WordSums& words = WordSums::OfThread();
    // Fonts added to the process give a new font map, whose fonts may measure otherwise.
    static thread_local PangoFontMap* widthsMap = nullptr;
    if (PangoFontMap* map = pango_cairo_font_map_get_default(); map != widthsMap)
    {
        widths = KeptWidths();
        words.Clear();
        widthsMap = map;
    }
    double sx = 1.0;
    double sy = 1.0;
    dc.GetUserScale(&sx, &sy);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    if (sx != 1.0 || sy != 1.0 || matrix.xx != 1.0 || matrix.yy != 1.0 || matrix.xy != 0.0 ||
        matrix.yx != 0.0)
        return LineWidth(dc, font, text);
    struct Options
    {
        ~Options()
        {
            cairo_font_options_destroy(surface);
            cairo_font_options_destroy(context);
        }
        cairo_font_options_t* surface = cairo_font_options_create();
        cairo_font_options_t* context = cairo_font_options_create();
    };
    static thread_local Options options;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_get_font_options(target, options.surface);
    cairo_get_font_options(cr, options.context);
    cairo_font_options_merge(options.surface, options.context);
    const unsigned long long kind =
        (static_cast<unsigned long long>(cairo_font_options_hash(options.surface)) << 8) |
        static_cast<unsigned long long>(cairo_surface_get_type(target));
    auto measure = [&]
    {
        int width = 0;
        if (words.Width(cr, font, kind, text, width))
        {
            if (bySum != nullptr)
                *bySum = true;
            return width;
        }
        return LineWidth(dc, font, text);
    };
    return bySum != nullptr ? measure() : widths.Width(font->font, kind, text, measure);
}

// Lines of text laid out once and drawn again: a window paints the same texts over and over, and
// laying a line out (items, shapes, breaks) costs several times what drawing it does. A line is drawn
// as the toolkit's graphics context draws it (a Pango layout of the DC's font, scaled by the screen's
// font scaling, made for the cairo context, in the DC's text colour, shown at the point), but from the
// layout kept since the same text was drawn last in the same font on the same kind of surface. A
// set's Pango context is made anew, and its layouts dropped, when the cairo context it draws on has
// other font options or another transformation than the one it was made for. Each font is held while
// its set is kept, so that no other font can come to the same address meanwhile. The GUI thread draws.
//
// A page of a large diagram shows lines it never drew before, made of words it drew many times. A
// line of printable ASCII in a font that acts on nothing across a blank (SeparableFont, checked once
// per set) is therefore not laid out on an image surface: its glyphs are those of its words and
// blanks, each shaped once per set with the item the whole line gets, one after the other, as the
// layout's one run would hold them; they are drawn from the layout's baseline, as the layout draws
// its run.
class LineLayouts
{
public:
    LineLayouts() = default;
    ~LineLayouts()
    {
        m_sets.clear();
        if (m_surfaceOptions != nullptr)
            cairo_font_options_destroy(m_surfaceOptions);
        if (m_contextOptions != nullptr)
            cairo_font_options_destroy(m_contextOptions);
        pango_attr_list_unref(m_attributes);
        pango_glyph_string_free(m_scratch);
        pango_glyph_string_free(m_line);
    }
    LineLayouts(const LineLayouts&) = delete;
    LineLayouts& operator=(const LineLayouts&) = delete;

    // The layout the line is drawn from (kept or made now), valid until the next Find or Words; null
    // when the line is the toolkit's to draw (long, a NUL or a surrogate in it, no usable font).
    // 'unscaled' tells whether it is laid out in the DC's font itself.
    PangoLayout* Find(wxDC& dc, cairo_t* cr, std::u16string_view text, bool* unscaled)
    {
        if (cr == nullptr || text.empty() || text.size() > kMaxText || !ToUtf8(text))
            return nullptr;
        DropAllWhenFull();
        Set* set = SetFor(dc, cr);
        if (set == nullptr)
            return nullptr;
        PangoLayout* layout = nullptr;
        if (auto found = set->layouts.find(std::string_view(m_utf8)); found != set->layouts.end())
            layout = found->second;
        if (layout == nullptr)
        {
            const wxFont& font = dc.GetFont();
            layout = pango_layout_new(set->context);
            pango_layout_set_font_description(layout, set->drawn.GetNativeFontInfo()->description);
            pango_layout_set_text(layout, m_utf8.data(), int(m_utf8.size()));
            if (font.GetUnderlined() || font.GetStrikethrough())
            {
                PangoAttrList* attributes = pango_attr_list_new();
                if (font.GetUnderlined())
                    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
                if (font.GetStrikethrough())
                    pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
                pango_layout_set_attributes(layout, attributes);
                pango_attr_list_unref(attributes);
            }
            set->layouts.emplace(m_utf8, layout);
            ++m_count;
        }
        if (unscaled != nullptr)
            *unscaled = set->scaling == 1.0f;
        return layout;
    }

    // A line put together from its words' glyphs: valid until the next Find or Words.
    struct Glyphs
    {
        PangoGlyphString* glyphs = nullptr;
        PangoFont* font = nullptr;
        // Pango units from the line's top to its baseline, as the layout would place it.
        int baseline = 0;
        // Whether it is in the DC's font itself.
        bool unscaled = false;
    };

    // The glyphs of a line of printable ASCII as the layout of the line would hold them; false when
    // the line is to be laid out (see the class).
    bool Words(wxDC& dc, cairo_t* cr, std::u16string_view text, Glyphs& out)
    {
        if (cr == nullptr || text.empty() || text.size() > kMaxText)
            return false;
        bool letter = false;
        if (!PrintableAscii(text, letter))
            return false;
        // On other surfaces (a print surface) a layout's glyphs carry their text along.
        if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
            return false;
        // The glyphs are drawn from the current point, which cairo holds in 1/256 of a device pixel:
        // the baseline must fall on such a point exactly, and user units must be device pixels.
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        if (matrix.xx != 1.0 || matrix.yy != 1.0 || matrix.xy != 0.0 || matrix.yx != 0.0 ||
            matrix.x0 != std::floor(matrix.x0) || matrix.y0 != std::floor(matrix.y0))
            return false;
        const wxFont& font = dc.GetFont();
        if (!font.IsOk() || font.GetUnderlined() || font.GetStrikethrough())
            return false;
        DropAllWhenFull();
        Set* set = SetFor(dc, cr);
        if (set == nullptr)
            return false;
        if (set->separable == 0)
            set->separable = set->shaping.Qualify(set->context, set->drawn.GetNativeFontInfo()->description,
                                                  m_attributes, m_scratch)
                                 ? 1
                                 : -1;
        if (set->separable < 0)
            return false;
        const int kind = letter ? 0 : 1;
        auto& pieces = set->pieces[kind];
        pango_glyph_string_set_size(m_line, 0);
        int bytes = 0;
        size_t at = 0;
        while (at < text.size())
        {
            size_t end = at + 1;
            if (text[at] != u' ')
                while (end < text.size() && text[end] != u' ')
                    ++end;
            m_utf8.assign(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(end));
            auto found = pieces.find(std::string_view(m_utf8));
            if (found == pieces.end())
            {
                PangoGlyphString* glyphs = pango_glyph_string_new();
                set->shaping.Shape(kind, m_utf8, glyphs);
                found = pieces.emplace(m_utf8, glyphs).first;
                ++m_pieces;
            }
            const PangoGlyphString* piece = found->second;
            const int before = m_line->num_glyphs;
            pango_glyph_string_set_size(m_line, before + piece->num_glyphs);
            std::copy(piece->glyphs, piece->glyphs + piece->num_glyphs, m_line->glyphs + before);
            for (int i = 0; i < piece->num_glyphs; ++i)
                m_line->log_clusters[before + i] = piece->log_clusters[i] + bytes;
            bytes += int(end - at);
            at = end;
        }
        PangoFont* shown = set->shaping.items[kind]->analysis.font;
        PangoRectangle logical;
        pango_glyph_string_extents(m_line, shown, nullptr, &logical);
        if (logical.y % (PANGO_SCALE / 256) != 0)
            return false;
        out.glyphs = m_line;
        out.font = shown;
        out.baseline = -logical.y;
        out.unscaled = set->scaling == 1.0f;
        return true;
    }

    // Draws a layout Find gave in the DC's text colour with its top left corner at the point.
    static void Show(wxDC& dc, cairo_t* cr, PangoLayout* layout, int x, int y)
    {
        UseTextColour(dc, cr);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }

    // Draws glyphs Words gave in the DC's text colour with the line's top left corner at the point.
    static void Show(wxDC& dc, cairo_t* cr, const Glyphs& line, int x, int y)
    {
        UseTextColour(dc, cr);
        cairo_move_to(cr, x, y + double(line.baseline) / PANGO_SCALE);
        pango_cairo_show_glyph_string(cr, line.font, line.glyphs);
    }

    // The width PlainWidth gives a line, read from the glyphs of its layout: the sum of their
    // advances rounded up to a pixel. False for a layout of more than one line.
    static bool GlyphWidth(PangoLayout* layout, int& width)
    {
        if (pango_layout_get_line_count(layout) != 1)
            return false;
        long long total = 0;
        for (GSList* run = pango_layout_get_line_readonly(layout, 0)->runs; run != nullptr; run = run->next)
            total += pango_glyph_string_get_width(static_cast<PangoGlyphItem*>(run->data)->glyphs);
        width = int((total + PANGO_SCALE - 1) / PANGO_SCALE);
        return true;
    }

    // The same for glyphs Words gave.
    static int GlyphWidth(const Glyphs& line)
    {
        return int((pango_glyph_string_get_width(line.glyphs) + PANGO_SCALE - 1) / PANGO_SCALE);
    }

    // The pixels the glyphs' ink covers as the layout's pixel extents give them, from the line's top
    // left corner.
    static PangoRectangle InkPixels(const Glyphs& line)
    {
        PangoRectangle ink;
        pango_glyph_string_extents(line.glyphs, line.font, &ink, nullptr);
        ink.y += line.baseline;
        pango_extents_to_pixels(&ink, nullptr);
        return ink;
    }

private:
    static constexpr size_t kMaxText = 256;
    static constexpr size_t kMaxLayouts = 2048;
    static constexpr size_t kMaxPieces = 1 << 16;

    static void UseTextColour(wxDC& dc, cairo_t* cr)
    {
        const wxColour colour = dc.GetTextForeground();
        cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                              colour.Alpha() / 255.0);
    }

    // The text's UTF-8 bytes in m_utf8; false for a NUL or a surrogate.
    bool ToUtf8(std::u16string_view text)
    {
        m_utf8.clear();
        for (char16_t c : text)
        {
            if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            if (c < 0x80)
                m_utf8 += char(c);
            else if (c < 0x800)
            {
                m_utf8 += char(0xC0 | (c >> 6));
                m_utf8 += char(0x80 | (c & 0x3F));
            }
            else
            {
                m_utf8 += char(0xE0 | (c >> 12));
                m_utf8 += char(0x80 | ((c >> 6) & 0x3F));
                m_utf8 += char(0x80 | (c & 0x3F));
            }
        }
        return true;
    }

    void DropAllWhenFull()
    {
        if (m_count < kMaxLayouts && m_pieces < kMaxPieces)
            return;
        m_sets.clear();
        m_count = 0;
        m_pieces = 0;
    }

    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Set
    {
        Set(const wxFont& f, float s, int kind)
            : font(f), drawn(s == 1.0f ? f : f.Scaled(s)), scaling(s), surface(kind)
        {
        }
        ~Set()
        {
            Clear();
            if (context != nullptr)
                g_object_unref(context);
            if (surfaceOptions != nullptr)
                cairo_font_options_destroy(surfaceOptions);
            if (contextOptions != nullptr)
                cairo_font_options_destroy(contextOptions);
        }
        bool Follows(const cairo_font_options_t* surfaceNow, const cairo_font_options_t* contextNow,
                     const cairo_matrix_t& matrixNow) const
        {
            return cairo_font_options_equal(surfaceOptions, surfaceNow) &&
                   cairo_font_options_equal(contextOptions, contextNow) && matrix.xx == matrixNow.xx &&
                   matrix.yx == matrixNow.yx && matrix.xy == matrixNow.xy && matrix.yy == matrixNow.yy;
        }
        void Remember(const cairo_font_options_t* surfaceNow, const cairo_font_options_t* contextNow,
                      const cairo_matrix_t& matrixNow)
        {
            if (surfaceOptions != nullptr)
                cairo_font_options_destroy(surfaceOptions);
            if (contextOptions != nullptr)
                cairo_font_options_destroy(contextOptions);
            surfaceOptions = cairo_font_options_copy(surfaceNow);
            contextOptions = cairo_font_options_copy(contextNow);
            matrix = matrixNow;
        }
        // Drops what was made on the Pango context: its layouts, its words' glyphs and what the font
        // was found to be there.
        void Clear()
        {
            for (auto& [text, layout] : layouts)
                g_object_unref(layout);
            layouts.clear();
            for (auto& kind : pieces)
            {
                for (auto& [text, glyphs] : kind)
                    pango_glyph_string_free(glyphs);
                kind.clear();
            }
            shaping.Reset();
            separable = 0;
        }
        size_t PieceCount() const { return pieces[0].size() + pieces[1].size(); }
        wxFont font;
        wxFont drawn;
        float scaling;
        int surface;
        PangoContext* context = nullptr;
        cairo_font_options_t* surfaceOptions = nullptr;
        cairo_font_options_t* contextOptions = nullptr;
        cairo_matrix_t matrix{};
        std::unordered_map<std::string, PangoLayout*, TextHash, std::equal_to<>> layouts;
        // 1 when lines are put together from their words, -1 when they are laid out, 0 before asking.
        int separable = 0;
        SeparableFont shaping;
        // The glyphs of each word and of the blank, for lines with a letter and for lines without.
        std::unordered_map<std::string, PangoGlyphString*, TextHash, std::equal_to<>> pieces[2];
    };

    // The set of the DC's font for the cairo context, brought up to date with it or made now; null
    // without a usable font.
    Set* SetFor(wxDC& dc, cairo_t* cr)
    {
        const wxFont& font = dc.GetFont();
        if (!font.IsOk())
            return nullptr;
        // The toolkit scales its fonts by the screen's resolution against 96 dots per inch.
        GdkScreen* screen = gdk_screen_get_default();
        const float scaling = screen != nullptr ? float(gdk_screen_get_resolution(screen) / 96.0) : 1.0f;
        if (!(scaling > 0.0f))
            return nullptr;
        const int surface = int(cairo_surface_get_type(cairo_get_target(cr)));
        PangoFontMap* fontMap = pango_cairo_font_map_get_default();
        Set* set = nullptr;
        for (auto each = m_sets.begin(); each != m_sets.end(); ++each)
            if ((*each)->font.GetRefData() == font.GetRefData() && (*each)->scaling == scaling &&
                (*each)->surface == surface)
            {
                if (pango_context_get_font_map((*each)->context) != fontMap)
                {
                    Forget(**each);
                    m_sets.erase(each);
                }
                else
                    set = each->get();
                break;
            }
        // What a Pango context takes from a cairo context: the surface's font options, the context's
        // own and its transformation without the offset.
        if (m_surfaceOptions == nullptr)
        {
            m_surfaceOptions = cairo_font_options_create();
            m_contextOptions = cairo_font_options_create();
        }
        cairo_surface_get_font_options(cairo_get_target(cr), m_surfaceOptions);
        cairo_get_font_options(cr, m_contextOptions);
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        matrix.x0 = 0;
        matrix.y0 = 0;
        if (set != nullptr && !set->Follows(m_surfaceOptions, m_contextOptions, matrix))
        {
            Forget(*set);
            set->Clear();
            g_object_unref(set->context);
            set->context = pango_cairo_create_context(cr);
            set->Remember(m_surfaceOptions, m_contextOptions, matrix);
        }
        if (set == nullptr)
        {
            auto made = std::make_unique<Set>(font, scaling, surface);
            const wxNativeFontInfo* info = made->drawn.IsOk() ? made->drawn.GetNativeFontInfo() : nullptr;
            if (info == nullptr || info->description == nullptr)
                return nullptr;
            made->context = pango_cairo_create_context(cr);
            made->Remember(m_surfaceOptions, m_contextOptions, matrix);
            set = m_sets.emplace_back(std::move(made)).get();
        }
        return set;
    }

    // Takes the set's layouts and pieces off the counts.
    void Forget(const Set& set)
    {
        m_count -= set.layouts.size();
        m_pieces -= set.PieceCount();
    }

    std::vector<std::unique_ptr<Set>> m_sets;
    size_t m_count = 0;
    size_t m_pieces = 0;
    std::string m_utf8;
    cairo_font_options_t* m_surfaceOptions = nullptr;
    cairo_font_options_t* m_contextOptions = nullptr;
    PangoAttrList* m_attributes = pango_attr_list_new();
    PangoGlyphString* m_scratch = pango_glyph_string_new();
    PangoGlyphString* m_line = pango_glyph_string_new();
};

// The GUI thread's kept lines.
LineLayouts& LineLayoutsOfThread()
{
    static thread_local LineLayouts layouts;
    return layouts;
}

class WxMeasure : public QoDrawTextMeasure
{
public:
    // Without widths, lines are laid out unmeasured (they are drawn from their left edge).
    WxMeasure(wxDC& dc, HFONT font, bool widths = true) : m_dc(dc), m_font(font), m_widths(widths) {}
    int Width(std::u16string_view text) const override
    {
        if (text.empty() || !m_widths)
            return 0;
        return PiecewiseWidth(text, [this](std::u16string_view piece)
                              { return KeptLineWidth(m_dc, m_font, piece); });
    }
    int LineHeight() const override { return m_font->ascent + m_font->descent; }
    int AverageCharWidth() const override { return m_font->averageWidth; }

private:
    wxDC& m_dc;
    HFONT m_font;
    bool m_widths;
};
} // namespace qo_dc_detail

CDC::CDC()
    : m_pen(static_cast<HPEN>(GetStockObject(BLACK_PEN))),
      m_brush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
      m_font(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)))
{
}

CDC::~CDC()
{
    DeleteDC();
}

void CDC::QoAttach(wxDC* dc, bool owned)
{
    DeleteDC();
    m_dc = dc;
    if (owned)
        m_ownedDc.reset(dc);
    m_hDC = reinterpret_cast<HDC>(this);
    m_hAttribDC = m_hDC;
    m_appliedClipVersion = 0;
    m_toolkitClipNone = true;
    m_toolkitClipOf = nullptr;
    m_toolkitClipBounded = false;
    m_toolkitClip.clear();
    m_fillBrushes.clear();
    if (m_dc != nullptr)
        m_dc->SetFont(m_font->font);
}

BOOL CDC::CreateCompatibleDC(CDC* reference)
{
    (void)reference;
    auto* dc = new wxMemoryDC;
    QoAttach(dc, true);
    m_memory = true;
    m_initialBitmap = CreateBitmap(1, 1, 1, 24, nullptr);
    m_bitmap = m_initialBitmap;
    m_bitmap->selectedIn = this;
    dc->SelectObject(m_bitmap->bitmap);
    dc->SetFont(m_font->font);
    QoUseScreenFontOptions(*dc);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (m_attachedTo != nullptr)
    {
        Detach();
        return TRUE;
    }
    if (m_dc == nullptr)
        return FALSE;
    if (m_memory)
        static_cast<wxMemoryDC*>(m_dc)->SelectObject(wxNullBitmap);
    if (m_memory && m_bitmap != nullptr && m_bitmap->selectedIn == this)
        m_bitmap->selectedIn = nullptr;
    m_ownedDc.reset();
    m_dc = nullptr;
    m_memory = false;
    m_bitmap = nullptr;
    delete m_initialBitmap;
    m_initialBitmap = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    m_clip.reset();
    m_saved.clear();
    m_mapMode = MM_TEXT;
    m_windowOrg = POINT{0, 0};
    m_windowExt = SIZE{1, 1};
    m_viewportExt = SIZE{1, 1};
    m_surfaceOrg = m_viewportOrg;
    m_appliedScaleX = 1.0;
    m_appliedScaleY = 1.0;
    return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (object == nullptr)
        return nullptr;
    if (auto* pen = dynamic_cast<HPEN__*>(object))
        return std::exchange(m_pen, pen);
    if (auto* brush = dynamic_cast<HBRUSH__*>(object))
        return std::exchange(m_brush, brush);
    if (auto* font = dynamic_cast<HFONT__*>(object))
    {
        // The toolkit's DC takes the font when text is drawn or measured: selecting and restoring
        // around each text costs nothing then.
        return std::exchange(m_font, font);
    }
    if (auto* bitmap = dynamic_cast<HBITMAP__*>(object))
    {
        if (!m_memory || !bitmap->bitmap.IsOk())
            return nullptr;
        HBITMAP old = std::exchange(m_bitmap, bitmap);
        if (old != nullptr && old->selectedIn == this)
            old->selectedIn = nullptr;
        bitmap->selectedIn = this;
        auto* memory = static_cast<wxMemoryDC*>(m_dc);
        memory->SelectObject(wxNullBitmap);
        memory->SelectObject(bitmap->bitmap);
        // A new surface starts without the clip, in a context of its own whose clip is taken afresh
        // (the old context's address may come back for the new one).
        m_appliedClipVersion = 0;
        m_toolkitClipNone = true;
        m_toolkitClipOf = nullptr;
        memory->SetFont(m_font->font);
        QoUseScreenFontOptions(*memory);
        ApplyClip();
        return old;
    }
    if (auto* region = dynamic_cast<HRGN__*>(object))
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(CRgn::FromHandle(region))));
    return nullptr;
}

CPen* CDC::SelectObject(CPen* pen)
{
    return CPen::FromHandle(static_cast<HPEN>(SelectObject(pen != nullptr ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(
        static_cast<HBRUSH>(SelectObject(brush != nullptr ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(SelectObject(font != nullptr ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(SelectObject(bitmap != nullptr ? bitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ old = SelectObject(GetStockObject(index));
    if (auto* pen = dynamic_cast<HPEN__*>(old))
        return CPen::FromHandle(pen);
    if (auto* brush = dynamic_cast<HBRUSH__*>(old))
        return CBrush::FromHandle(brush);
    if (auto* font = dynamic_cast<HFONT__*>(old))
        return CFont::FromHandle(font);
    return nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground)
{
    (void)forceBackground;
    return palette;
}

int CDC::SaveDC()
{
    m_saved.push_back(State{m_pen, m_brush, m_font, m_textColor, m_bkColor, m_bkMode, m_textAlign,
                            m_viewportOrg, m_mapMode, m_windowOrg, m_windowExt, m_viewportExt, m_position,
                            m_clip, m_appliedScaleX, m_appliedScaleY});
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    int level = saved < 0 ? int(m_saved.size()) + 1 + saved : saved;
    if (level < 1 || level > int(m_saved.size()))
        return FALSE;
    State state = m_saved[size_t(level - 1)];
    m_saved.resize(size_t(level - 1));
    m_pen = state.pen;
    m_brush = state.brush;
    SelectObject(state.font);
    m_textColor = state.textColor;
    m_bkColor = state.bkColor;
    m_bkMode = state.bkMode;
    m_textAlign = state.textAlign;
    m_viewportOrg = state.viewportOrg;
    m_mapMode = state.mapMode;
    m_windowOrg = state.windowOrg;
    m_windowExt = state.windowExt;
    m_viewportExt = state.viewportExt;
    m_position = state.position;
    // The saved clip is in the units of the scale of its time.
    m_clip.reset();
    if (state.clip.has_value())
        m_clip = state.scaleX == m_appliedScaleX && state.scaleY == m_appliedScaleY
                     ? *state.clip
                     : qo_dc_detail::ScaleRegion(*state.clip, state.scaleX / m_appliedScaleX,
                                                 state.scaleY / m_appliedScaleY);
    UpdateMapping();
    ApplyClip();
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color & 0x00FFFFFF);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color & 0x00FFFFFF);
}

int CDC::SetBkMode(int mode)
{
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return std::exchange(m_bkMode, mode);
}

UINT CDC::SetTextAlign(UINT flags)
{
    return std::exchange(m_textAlign, flags);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old(std::exchange(m_viewportOrg, POINT{x, y}));
    UpdateMapping();
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_viewportOrg.x + dx, m_viewportOrg.y + dy);
}

int CDC::SetMapMode(int mode)
{
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        return 0;
    const int old = std::exchange(m_mapMode, mode);
    // MM_TEXT has unit extents; the other modes start from what was there.
    if (mode == MM_TEXT)
    {
        m_windowExt = SIZE{1, 1};
        m_viewportExt = SIZE{1, 1};
    }
    UpdateMapping();
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old(std::exchange(m_windowOrg, POINT{x, y}));
    UpdateMapping();
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    CSize old(m_windowExt);
    // Fixed in MM_TEXT; a zero extent is refused as GDI refuses it.
    if (m_mapMode == MM_TEXT || cx == 0 || cy == 0)
        return old;
    m_windowExt = SIZE{cx, cy};
    UpdateMapping();
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    CSize old(m_viewportExt);
    if (m_mapMode == MM_TEXT || cx == 0 || cy == 0)
        return old;
    m_viewportExt = SIZE{cx, cy};
    if (m_mapMode == MM_ISOTROPIC)
    {
        // One logical unit is as long across as down: the larger scale gives way to the smaller.
        const double sx = std::abs(double(cx) / m_windowExt.cx);
        const double sy = std::abs(double(cy) / m_windowExt.cy);
        if (sx < sy)
            m_viewportExt.cy = LONG(std::lround(sx * m_windowExt.cy)) * (cy < 0 ? -1 : 1);
        else if (sy < sx)
            m_viewportExt.cx = LONG(std::lround(sy * m_windowExt.cx)) * (cx < 0 ? -1 : 1);
    }
    UpdateMapping();
    return old;
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    const CSize old(m_viewportExt);
    if (xDenom == 0 || yDenom == 0)
        return old;
    SetViewportExt(int(int64_t(old.cx) * xNum / xDenom), int(int64_t(old.cy) * yNum / yDenom));
    return old;
}

namespace qo_dc_detail
{
// (value - from) x numerator / denominator + to, rounded to the nearest unit.
LONG MapCoordinate(LONG value, LONG from, LONG numerator, LONG denominator, LONG to)
{
    if (numerator == denominator)
        return value - from + to;
    const long long scaled = (long long)(value - from) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const long long q = (scaled >= 0) == (denominator > 0)
                            ? (scaled + (scaled >= 0 ? half : -half)) / denominator
                            : (scaled - (scaled >= 0 ? half : -half)) / denominator;
    return LONG(q + to);
}

// A region scaled by a factor per axis, each rectangle's edges rounded outwards.
wxRegion ScaleRegion(const wxRegion& region, double fx, double fy)
{
    wxRegion scaled;
    if (region.IsEmpty())
        return scaled;
    for (wxRegionIterator it(region); it; ++it)
    {
        const wxRect r = it.GetRect();
        const int left = int(std::floor(r.x * fx + 1e-9));
        const int top = int(std::floor(r.y * fy + 1e-9));
        const int right = int(std::ceil((r.x + r.width) * fx - 1e-9));
        const int bottom = int(std::ceil((r.y + r.height) * fy - 1e-9));
        if (right > left && bottom > top)
            scaled.Union(wxRect(left, top, right - left, bottom - top));
    }
    return scaled;
}
} // namespace qo_dc_detail

void CDC::LPtoDP(LPPOINT points, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        points[i].x = qo_dc_detail::MapCoordinate(points[i].x, m_windowOrg.x, m_viewportExt.cx,
                                                  m_windowExt.cx, m_viewportOrg.x);
        points[i].y = qo_dc_detail::MapCoordinate(points[i].y, m_windowOrg.y, m_viewportExt.cy,
                                                  m_windowExt.cy, m_viewportOrg.y);
    }
}

void CDC::LPtoDP(LPRECT rect) const
{
    LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    size->cx =
        qo_dc_detail::MapCoordinate(size->cx, 0, std::abs(m_viewportExt.cx), std::abs(m_windowExt.cx), 0);
    size->cy =
        qo_dc_detail::MapCoordinate(size->cy, 0, std::abs(m_viewportExt.cy), std::abs(m_windowExt.cy), 0);
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        points[i].x = qo_dc_detail::MapCoordinate(points[i].x, m_viewportOrg.x, m_windowExt.cx,
                                                  m_viewportExt.cx, m_windowOrg.x);
        points[i].y = qo_dc_detail::MapCoordinate(points[i].y, m_viewportOrg.y, m_windowExt.cy,
                                                  m_viewportExt.cy, m_windowOrg.y);
    }
}

void CDC::DPtoLP(LPRECT rect) const
{
    DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    size->cx =
        qo_dc_detail::MapCoordinate(size->cx, 0, std::abs(m_windowExt.cx), std::abs(m_viewportExt.cx), 0);
    size->cy =
        qo_dc_detail::MapCoordinate(size->cy, 0, std::abs(m_windowExt.cy), std::abs(m_viewportExt.cy), 0);
}

void CDC::ToSurface(LPPOINT points, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        points[i].x += m_surfaceOrg.x;
        points[i].y += m_surfaceOrg.y;
    }
}

void CDC::ToSurface(LPRECT rect) const
{
    ::OffsetRect(rect, m_surfaceOrg.x, m_surfaceOrg.y);
}

void CDC::FromSurface(LPPOINT points, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        points[i].x -= m_surfaceOrg.x;
        points[i].y -= m_surfaceOrg.y;
    }
}

void CDC::FromSurface(LPRECT rect) const
{
    ::OffsetRect(rect, -m_surfaceOrg.x, -m_surfaceOrg.y);
}

void CDC::UpdateMapping()
{
    // Mirrored extents are drawn unmirrored: the toolkit's scale takes no sign here.
    const double sx = std::abs(ScaleX());
    const double sy = std::abs(ScaleY());
    m_surfaceOrg.x = LONG(std::lround(m_viewportOrg.x / sx)) - m_windowOrg.x;
    m_surfaceOrg.y = LONG(std::lround(m_viewportOrg.y / sy)) - m_windowOrg.y;
    if (sx == m_appliedScaleX && sy == m_appliedScaleY)
        return;
    // The clip stays where it is on the device.
    if (m_clip.has_value())
        m_clip = qo_dc_detail::ScaleRegion(*m_clip, m_appliedScaleX / sx, m_appliedScaleY / sy);
    m_appliedScaleX = sx;
    m_appliedScaleY = sy;
    if (m_dc != nullptr)
        m_dc->SetUserScale(sx, sy);
    m_fillBrushes.clear();
    ApplyClip();
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = (long long)number * numerator;
    const long long half = std::llabs((long long)denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    long long q = (std::llabs(product) + half) / std::llabs((long long)denominator);
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return int(q);
}

wxRect CDC::SurfaceRect() const
{
    if (m_dc == nullptr)
        return wxRect();
    const wxSize size = m_printSurface ? m_printSize : m_dc->GetSize();
    if (m_appliedScaleX == 1.0 && m_appliedScaleY == 1.0)
        return wxRect(wxPoint(0, 0), size);
    return wxRect(0, 0, int(std::ceil(size.x / m_appliedScaleX)), int(std::ceil(size.y / m_appliedScaleY)));
}

CSize CDC::QoGetSurfaceSize() const
{
    if (m_dc == nullptr)
        return CSize(0, 0);
    const wxSize size = m_printSurface ? m_printSize : m_dc->GetSize();
    return CSize(size.x, size.y);
}

void CDC::ApplyClip()
{
    ++m_clipVersion;
}

void CDC::ResetToolkitClip(wxGraphicsContext* context)
{
    // A context's own reset clears the whole surface's clip: in a paint, the toolkit's too, which keeps
    // the window's drawing to its update region and inside the window. That clip is kept and put back.
    auto* cr = static_cast<cairo_t*>(context->GetNativeContext());
    if (cr != nullptr && m_toolkitClipOf != cr)
    {
        // Taken once per context: a memory DC makes a new one for each picture selected into it.
        m_toolkitClipOf = cr;
        m_toolkitClip.clear();
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
        m_toolkitClipBounded = list->status == CAIRO_STATUS_SUCCESS;
        for (int i = 0; m_toolkitClipBounded && i < list->num_rectangles; ++i)
        {
            const cairo_rectangle_t& r = list->rectangles[i];
            double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            cairo_user_to_device(cr, &left, &top);
            cairo_user_to_device(cr, &right, &bottom);
            m_toolkitClip.emplace_back(std::min(left, right), std::min(top, bottom), std::abs(right - left),
                                       std::abs(bottom - top));
        }
        cairo_rectangle_list_destroy(list);
    }
    context->ResetClip();
    if (cr == nullptr || !m_toolkitClipBounded)
        return;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const wxRect2DDouble& r : m_toolkitClip)
        cairo_rectangle(cr, r.m_x, r.m_y, r.m_width, r.m_height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &matrix);
}

void CDC::EnsureClip()
{
    if (m_dc == nullptr || m_appliedClipVersion == m_clipVersion)
        return;
    m_appliedClipVersion = m_clipVersion;
    m_toolkitClipNone = !m_clip.has_value() || m_clip->IsEmpty();
    // On a graphics context the clip is replaced there: the DC's own reset also rebuilds its pen
    // and brush each time.
    if (wxGraphicsContext* context = m_dc->GetGraphicsContext())
    {
        ResetToolkitClip(context);
        if (m_clip.has_value() && !m_clip->IsEmpty())
        {
            // Without anti-aliasing the surface rounds a clip to its own units, which on a print
            // surface are points, not pixels: the region's edges are kept exact there.
            auto* cr = m_printSurface ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
            cairo_antialias_t saved = cr != nullptr ? cairo_get_antialias(cr) : CAIRO_ANTIALIAS_DEFAULT;
            if (cr != nullptr)
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            context->Clip(*m_clip);
            if (cr != nullptr)
                cairo_set_antialias(cr, saved);
        }
        return;
    }
    m_dc->DestroyClippingRegion();
    if (m_clip.has_value() && !m_clip->IsEmpty())
        m_dc->SetDeviceClippingRegion(*m_clip);
}

namespace qo_dc_detail
{
int ClipKind(const std::optional<wxRegion>& clip)
{
    if (!clip.has_value())
        return SIMPLEREGION;
    if (clip->IsEmpty())
        return NULLREGION;
    wxRegionIterator it(*clip);
    ++it;
    return it ? COMPLEXREGION : SIMPLEREGION;
}

wxRegion CopyRegion(const wxRegion& region)
{
    wxRegion copy;
    if (!region.IsEmpty())
        for (wxRegionIterator it(region); it; ++it)
            copy.Union(it.GetRect());
    return copy;
}
} // namespace qo_dc_detail

wxRegion CDC::DeviceRegion(const wxRegion& region) const
{
    if (m_appliedScaleX == 1.0 && m_appliedScaleY == 1.0)
        return qo_dc_detail::CopyRegion(region);
    return qo_dc_detail::ScaleRegion(region, 1.0 / m_appliedScaleX, 1.0 / m_appliedScaleY);
}

int CDC::SelectClipRgn(CRgn* region)
{
    if (region == nullptr || region->m_hObject == nullptr)
        m_clip.reset();
    else
        m_clip = DeviceRegion(static_cast<HRGN>(region->m_hObject)->region);
    ApplyClip();
    return qo_dc_detail::ClipKind(m_clip);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    if (mode == RGN_COPY || region == nullptr)
        return SelectClipRgn(region);
    wxRegion current = m_clip.has_value() ? qo_dc_detail::CopyRegion(*m_clip) : wxRegion(SurfaceRect());
    const wxRegion other = DeviceRegion(static_cast<HRGN>(region->m_hObject)->region);
    switch (mode)
    {
    case RGN_AND:
        current.Intersect(other);
        break;
    case RGN_OR:
        current.Union(other);
        break;
    case RGN_XOR:
        current.Xor(other);
        break;
    case RGN_DIFF:
        current.Subtract(other);
        break;
    default:
        return ERROR;
    }
    m_clip = current;
    ApplyClip();
    return qo_dc_detail::ClipKind(m_clip);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    ToSurface(&r);
    wxRegion rect;
    if (!::IsRectEmpty(&r))
        rect = wxRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (m_clip.has_value())
    {
        wxRegion current = qo_dc_detail::CopyRegion(*m_clip);
        current.Intersect(rect);
        m_clip = current;
    }
    else
        m_clip = rect;
    ApplyClip();
    return qo_dc_detail::ClipKind(m_clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    ToSurface(&r);
    wxRegion current = m_clip.has_value() ? qo_dc_detail::CopyRegion(*m_clip) : wxRegion(SurfaceRect());
    if (!::IsRectEmpty(&r))
        current.Subtract(wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    m_clip = current;
    ApplyClip();
    return qo_dc_detail::ClipKind(m_clip);
}

int CDC::GetClipBox(LPRECT rect) const
{
    wxRect box = m_clip.has_value() ? m_clip->GetBox() : SurfaceRect();
    if (m_clip.has_value() && m_clip->IsEmpty())
        box = wxRect();
    *rect = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    FromSurface(rect);
    return qo_dc_detail::ClipKind(m_clip);
}

BOOL CDC::RectVisible(LPCRECT rect) const
{
    RECT r = *rect;
    ToSurface(&r);
    if (::IsRectEmpty(&r))
        return FALSE;
    wxRect wr(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!m_clip.has_value())
        return SurfaceRect().Intersects(wr);
    return m_clip->Contains(wr) != wxOutRegion;
}

BOOL CDC::PtVisible(int x, int y) const
{
    POINT p{x, y};
    ToSurface(&p);
    if (!m_clip.has_value())
        return SurfaceRect().Contains(p.x, p.y);
    return m_clip->Contains(p.x, p.y) == wxInRegion;
}

void CDC::FillDevice(int left, int top, int right, int bottom, COLORREF color)
{
    if (right <= left || bottom <= top)
        return;
    const wxRect rect(left, top, right - left, bottom - top);
    FillDeviceRects(&rect, 1, color);
}

std::optional<wxRect> CDC::PrepareFillClip()
{
    // Under a clip of one rectangle the fills are cut here, and the toolkit's DC only needs to be
    // without a clip of its own: that is cheaper than giving it the rectangle.
    std::optional<wxRect> cut;
    if (m_appliedClipVersion != m_clipVersion && qo_dc_detail::ClipKind(m_clip) == SIMPLEREGION)
    {
        if (m_clip.has_value())
            cut = m_clip->GetBox();
        if (!m_toolkitClipNone)
        {
            if (wxGraphicsContext* context = m_dc->GetGraphicsContext())
                ResetToolkitClip(context);
            else
                m_dc->DestroyClippingRegion();
            m_toolkitClipNone = true;
            m_appliedClipVersion = 0;
        }
    }
    else
        EnsureClip();
    return cut;
}

bool CDC::StippleLineDevice(POINT from, int steps, bool xMajor, int direction, int phase)
{
    const std::optional<qo_dc_detail::Dash> dash = qo_dc_detail::PenDash(m_pen);
    wxGraphicsContext* context = m_dc != nullptr ? m_dc->GetGraphicsContext() : nullptr;
    cairo_t* cr = context != nullptr ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    if (!dash.has_value() || cr == nullptr || m_printSurface || m_rop2 != R2_COPYPEN || steps <= 0)
        return false;
    if (ClipIsEmpty())
        return true;
    // The pattern is one period of the dashes laid from the line's first pixel on the surface; the
    // step of a pixel at 'start + d' counts from 'from' in the line's direction.
    const int period = dash->on + dash->off;
    const int along = xMajor ? from.x : from.y;
    const int start = direction > 0 ? along : along - steps + 1;
    auto argb = [](COLORREF c)
    { return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
    const uint32_t ink = argb(m_pen->color);
    const uint32_t gap = m_bkMode == OPAQUE ? argb(m_bkColor) : 0u;
    cairo_surface_t* tile =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, xMajor ? period : 1, xMajor ? 1 : period);
    cairo_surface_flush(tile);
    unsigned char* bits = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    for (int d = 0; d < period; ++d)
    {
        const int step = (start + d - along) * direction;
        const int k = ((phase + step) % period + period) % period;
        auto* pixel = reinterpret_cast<uint32_t*>(bits + (xMajor ? 0 : d * stride)) + (xMajor ? d : 0);
        *pixel = k < dash->on ? ink : gap;
    }
    cairo_surface_mark_dirty(tile);
    wxRect line = xMajor ? wxRect(start, from.y, steps, 1) : wxRect(from.x, start, 1, steps);
    if (const std::optional<wxRect> cut = PrepareFillClip())
        line.Intersect(*cut);
    if (line.width > 0 && line.height > 0)
    {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_matrix_t matrix;
        cairo_matrix_init_translate(&matrix, xMajor ? -start : -from.x, xMajor ? -from.y : -start);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_save(cr);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, line.x, line.y, line.width, line.height);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_surface_destroy(tile);
    return true;
}

void CDC::FillDeviceRects(const wxRect* rects, size_t count, COLORREF color)
{
    if (m_dc == nullptr || count == 0 || ClipIsEmpty())
        return;
    const std::optional<wxRect> cut = PrepareFillClip();
    const wxColour colour = QoWxColour(color);
    wxGraphicsContext* context = m_dc->GetGraphicsContext();
    if (context != nullptr)
    {
        // The fill goes there with a brush kept per colour: the DC would build its brush anew on
        // every change of colour.
        auto found = m_fillBrushes.find(color);
        if (found == m_fillBrushes.end())
        {
            if (m_fillBrushes.size() > 64)
                m_fillBrushes.clear();
            found = m_fillBrushes.emplace(color, context->CreateBrush(wxBrush(colour))).first;
        }
        context->SetPen(wxNullGraphicsPen);
        context->SetBrush(found->second);
    }
    else
    {
        if (m_dc->GetPen().GetStyle() != wxPENSTYLE_TRANSPARENT)
            m_dc->SetPen(*wxTRANSPARENT_PEN);
        const wxBrush& brush = m_dc->GetBrush();
        if (!brush.IsOk() || brush.GetStyle() != wxBRUSHSTYLE_SOLID || brush.GetColour() != colour)
            m_dc->SetBrush(wxBrush(colour));
    }
    // Many rectangles (the dots of a dotted line) make one path and one fill.
    std::optional<wxGraphicsPath> path;
    for (size_t i = 0; i < count; ++i)
    {
        wxRect r = rects[i];
        if (cut.has_value())
            r.Intersect(*cut);
        if (r.width <= 0 || r.height <= 0)
            continue;
        if (context == nullptr)
            m_dc->DrawRectangle(r);
        else if (count == 1)
            context->DrawRectangle(r.x, r.y, r.width, r.height);
        else
        {
            if (!path.has_value())
                path = context->CreatePath();
            path->AddRectangle(r.x, r.y, r.width, r.height);
        }
    }
    if (path.has_value())
        context->FillPath(*path, wxWINDING_RULE);
}

// Bresenham from 'from' up to, not including, 'to'; neighbouring pixels of one colour are filled as
// one run. A dash pattern goes on across the segments of one figure through 'phase'.
void CDC::PlotLineDevice(POINT from, POINT to, int& phase)
{
    HPEN pen = m_pen;
    if (pen->style == PS_NULL)
        return;
    int width = std::max(1, pen->width);
    std::optional<qo_dc_detail::Dash> dash = qo_dc_detail::PenDash(pen);
    int dx = std::abs(to.x - from.x);
    int dy = std::abs(to.y - from.y);
    int sx = from.x < to.x ? 1 : -1;
    int sy = from.y < to.y ? 1 : -1;
    int steps = std::max(dx, dy);
    bool xMajor = dx >= dy;
    int thickBefore = (width - 1) / 2;
    // A dotted line along an axis (a tree's lines) is one fill with its dashes as a pattern.
    if (dash.has_value() && (dx == 0 || dy == 0) &&
        StippleLineDevice(from, steps, xMajor, xMajor ? sx : sy, phase))
    {
        phase += steps;
        return;
    }
    // A solid line along an axis (a grid's cell lines) is one run: its pixels are one rectangle.
    if (!dash.has_value() && (dx == 0 || dy == 0))
    {
        if (steps <= 0)
            return;
        phase += steps;
        const int left = xMajor ? (sx > 0 ? from.x : from.x - steps + 1) : from.x - thickBefore;
        const int top = xMajor ? from.y - thickBefore : (sy > 0 ? from.y : from.y - steps + 1);
        const int right = xMajor ? left + steps : left + width;
        const int bottom = xMajor ? top + width : top + steps;
        if (m_rop2 == R2_COPYPEN)
            FillDevice(left, top, right, bottom, pen->color);
        else
            FillFigure(left, top, right, bottom, pen->color);
        return;
    }

    struct Run
    {
        int x0, y0, x1, y1;
        COLORREF color;
        bool draw;
        bool open;
    } run{0, 0, 0, 0, 0, false, false};
    std::vector<wxRect> inked;
    std::vector<wxRect> background;
    auto flush = [&]
    {
        if (!run.open || !run.draw)
            return;
        int left = std::min(run.x0, run.x1);
        int right = std::max(run.x0, run.x1) + 1;
        int top = std::min(run.y0, run.y1);
        int bottom = std::max(run.y0, run.y1) + 1;
        if (xMajor)
        {
            top -= thickBefore;
            bottom += width - 1 - thickBefore;
        }
        else
        {
            left -= thickBefore;
            right += width - 1 - thickBefore;
        }
        // Without a mix mode the runs of each colour are filled together at the end.
        if (m_rop2 == R2_COPYPEN)
            (run.color == pen->color ? inked : background)
                .emplace_back(left, top, right - left, bottom - top);
        else
            FillFigure(left, top, right, bottom, run.color);
    };

    int x = from.x;
    int y = from.y;
    int err = dx - dy;
    for (int i = 0; i < steps; ++i)
    {
        bool on = true;
        if (dash)
            on = (phase % (dash->on + dash->off)) < dash->on;
        ++phase;
        bool draw = on || m_bkMode == OPAQUE;
        COLORREF color = on ? pen->color : m_bkColor;
        bool extends = run.open && run.draw == draw && run.color == color &&
                       (xMajor ? (y == run.y1 && x == run.x1 + sx) : (x == run.x1 && y == run.y1 + sy));
        if (extends)
        {
            run.x1 = x;
            run.y1 = y;
        }
        else
        {
            flush();
            run = Run{x, y, x, y, color, draw, true};
        }
        int e2 = 2 * err;
        if (e2 > -dy)
        {
            err -= dy;
            x += sx;
        }
        if (e2 < dx)
        {
            err += dx;
            y += sy;
        }
    }
    flush();
    FillDeviceRects(background.data(), background.size(), m_bkColor);
    FillDeviceRects(inked.data(), inked.size(), pen->color);
}

CPoint CDC::MoveTo(int x, int y)
{
    return CPoint(std::exchange(m_position, POINT{x, y}));
}

BOOL CDC::LineTo(int x, int y)
{
    POINT from = m_position;
    POINT to{x, y};
    ToSurface(&from);
    ToSurface(&to);
    int phase = 0;
    BeginFigure();
    PlotLineDevice(from, to, phase);
    EndFigure();
    m_position = POINT{x, y};
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (count < 2)
        return FALSE;
    POINT saved = m_position;
    BeginFigure();
    MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    EndFigure();
    m_position = saved;
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    ToSurface(&r);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    BeginFigure();
    // The interior: a solid brush mixes as the pen does, a pattern is laid down as it is.
    auto fill = [&](int l, int t, int rr, int b)
    {
        if (m_brush->hollow)
            return;
        if (m_brush->pattern.IsOk())
            FillBrushDevice(l, t, rr, b, m_brush);
        else
            FillFigure(l, t, rr, b, m_brush->color);
    };
    if (m_pen->style == PS_NULL)
    {
        // Without a pen GDI fills one pixel less on the right and at the bottom.
        fill(r.left, r.top, r.right - 1, r.bottom - 1);
        EndFigure();
        return TRUE;
    }
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
    {
        EndFigure();
        return TRUE;
    }
    int inset = std::max(1, m_pen->width);
    fill(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset);
    if (m_pen->width > 1)
    {
        COLORREF c = m_pen->color;
        int w = m_pen->width;
        FillFigure(r.left, r.top, r.right, r.top + w, c);
        FillFigure(r.left, r.bottom - w, r.right, r.bottom, c);
        FillFigure(r.left, r.top + w, r.left + w, r.bottom - w, c);
        FillFigure(r.right - w, r.top + w, r.right, r.bottom - w, c);
        EndFigure();
        return TRUE;
    }
    // One closed figure, so that a dash pattern runs on around the corners.
    POINT corners[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    if (r.right - r.left == 1 || r.bottom - r.top == 1)
    {
        FillFigure(r.left, r.top, r.right, r.bottom, m_pen->color);
        EndFigure();
        return TRUE;
    }
    int phase = 0;
    for (int i = 0; i < 4; ++i)
        PlotLineDevice(corners[i], corners[(i + 1) % 4], phase);
    EndFigure();
    return TRUE;
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (brush == nullptr || brush->m_hObject == nullptr)
        return;
    auto* b = static_cast<HBRUSH>(brush->m_hObject);
    if (b->hollow)
        return;
    RECT r = *rect;
    ToSurface(&r);
    FillBrushDevice(r.left, r.top, r.right, r.bottom, b);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    RECT r = *rect;
    ToSurface(&r);
    FillDevice(r.left, r.top, r.right, r.bottom, color & 0x00FFFFFF);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    CRect normal(r);
    normal.NormalizeRect();
    FillSolidRect(&normal, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    if (brush == nullptr || brush->m_hObject == nullptr || ::IsRectEmpty(rect))
        return;
    auto* b = static_cast<HBRUSH>(brush->m_hObject);
    if (b->hollow)
        return;
    RECT r = *rect;
    ToSurface(&r);
    FillDevice(r.left, r.top, r.right, r.top + 1, b->color);
    FillDevice(r.left, r.bottom - 1, r.right, r.bottom, b->color);
    FillDevice(r.left, r.top + 1, r.left + 1, r.bottom - 1, b->color);
    FillDevice(r.right - 1, r.top + 1, r.right, r.bottom - 1, b->color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (region == nullptr || brush == nullptr || region->m_hObject == nullptr || brush->m_hObject == nullptr)
        return FALSE;
    auto* b = static_cast<HBRUSH>(brush->m_hObject);
    const wxRegion& source = static_cast<HRGN>(region->m_hObject)->region;
    if (b->hollow || source.IsEmpty())
        return TRUE;
    for (wxRegionIterator it(source); it; ++it)
    {
        wxRect r = it.GetRect();
        FillBrushDevice(r.x + m_surfaceOrg.x, r.y + m_surfaceOrg.y, r.x + r.width + m_surfaceOrg.x,
                        r.y + r.height + m_surfaceOrg.y, b);
    }
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    POINT p{x, y};
    ToSurface(&p);
    FillDevice(p.x, p.y, p.x + 1, p.y + 1, color & 0x00FFFFFF);
    return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    POINT p{x, y};
    ToSurface(&p);
    wxColour colour;
    if (m_dc == nullptr || !m_dc->GetPixel(p.x, p.y, &colour))
        return CLR_INVALID;
    return QoColorRef(colour);
}

BOOL CDC::GradientFill(TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    if (m_dc == nullptr || vertices == nullptr || mesh == nullptr)
        return FALSE;
    auto channel = [](COLOR16 c) { return int(c >> 8); };
    auto paint = [&](const wxRect& box, auto&& colourAt)
    {
        if (box.width <= 0 || box.height <= 0)
            return;
        wxImage image(box.width, box.height);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
            {
                COLORREF c = colourAt(box.x + x, box.y + y);
                image.SetRGB(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
            }
        if (!ClipIsEmpty())
        {
            EnsureClip();
            m_dc->DrawBitmap(wxBitmap(image, 24), box.x + m_surfaceOrg.x, box.y + m_surfaceOrg.y);
        }
    };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V)
    {
        auto* rects = static_cast<GRADIENT_RECT*>(mesh);
        for (ULONG i = 0; i < meshCount; ++i)
        {
            if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
                return FALSE;
            const TRIVERTEX& a = vertices[rects[i].UpperLeft];
            const TRIVERTEX& b = vertices[rects[i].LowerRight];
            wxRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
            bool horizontal = mode == GRADIENT_FILL_RECT_H;
            int span = std::max(1, horizontal ? box.width : box.height);
            paint(box,
                  [&](int x, int y)
                  {
                      int t = horizontal ? x - box.x : y - box.y;
                      auto mix = [&](COLOR16 ca, COLOR16 cb)
                      { return BYTE(channel(ca) + (channel(cb) - channel(ca)) * t / span); };
                      return RGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
                  });
        }
        return TRUE;
    }
    if (mode == GRADIENT_FILL_TRIANGLE)
    {
        auto* triangles = static_cast<GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < meshCount; ++i)
        {
            if (triangles[i].Vertex1 >= vertexCount || triangles[i].Vertex2 >= vertexCount ||
                triangles[i].Vertex3 >= vertexCount)
                return FALSE;
            const TRIVERTEX& a = vertices[triangles[i].Vertex1];
            const TRIVERTEX& b = vertices[triangles[i].Vertex2];
            const TRIVERTEX& c = vertices[triangles[i].Vertex3];
            long long area = (long long)(b.x - a.x) * (c.y - a.y) - (long long)(c.x - a.x) * (b.y - a.y);
            if (area == 0)
                continue;
            int left = std::min({a.x, b.x, c.x});
            int top = std::min({a.y, b.y, c.y});
            int right = std::max({a.x, b.x, c.x});
            int bottom = std::max({a.y, b.y, c.y});
            // Pixel centres inside the triangle take the barycentric mix of the three colours.
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                {
                    double px = x + 0.5;
                    double py = y + 0.5;
                    double w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / double(area);
                    double w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / double(area);
                    double w2 = 1.0 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    auto mix = [&](COLOR16 ca, COLOR16 cb, COLOR16 cc) {
                        return BYTE(std::clamp(
                            int(channel(ca) * w0 + channel(cb) * w1 + channel(cc) * w2 + 0.5), 0, 255));
                    };
                    FillDevice(x + m_surfaceOrg.x, y + m_surfaceOrg.y, x + m_surfaceOrg.x + 1,
                               y + m_surfaceOrg.y + 1,
                               RGB(mix(a.Red, b.Red, c.Red), mix(a.Green, b.Green, c.Green),
                                   mix(a.Blue, b.Blue, c.Blue)));
                }
        }
        return TRUE;
    }
    return FALSE;
}

void CDC::DrawTextLine(const std::u16string& text, int x, int y, int prefixAt)
{
    if (m_dc == nullptr || text.empty() || ClipIsEmpty())
        return;
    qo_dc_detail::UseFont(*m_dc, m_font->font);
    // On a graphics context the line goes there directly: the DC would measure it once more after
    // drawing, only to widen a bounding box that nothing here reads. The DC's font and colour are
    // the context's; a line break is left to the DC, which draws it as a label.
    wxGraphicsContext* context = m_dc->GetGraphicsContext();
    const bool direct = context != nullptr && context->GetCompositionMode() == wxCOMPOSITION_OVER &&
                        text.find(u'\n') == std::u16string::npos;
    qo_dc_detail::LineLayouts& layouts = qo_dc_detail::LineLayoutsOfThread();
    cairo_t* cr = direct ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    bool unscaled = false;
    qo_dc_detail::LineLayouts::Glyphs glyphs;
    const bool byWords = direct && layouts.Words(*m_dc, cr, text, glyphs);
    PangoLayout* layout = direct && !byWords ? layouts.Find(*m_dc, cr, text, &unscaled) : nullptr;
    if (byWords)
        unscaled = glyphs.unscaled;
    double sx = 1.0;
    double sy = 1.0;
    m_dc->GetUserScale(&sx, &sy);
    if (m_bkMode == OPAQUE)
    {
        // A line of printable ASCII in the DC's own font and scale measures as the glyphs it is
        // drawn from: the line is not shaped a second time for its background.
        int width = 0;
        const bool plain =
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
        if (byWords && unscaled && sx == 1.0 && sy == 1.0)
            width = qo_dc_detail::LineLayouts::GlyphWidth(glyphs);
        else if (layout == nullptr || !unscaled || !plain || sx != 1.0 || sy != 1.0 ||
                 !qo_dc_detail::LineLayouts::GlyphWidth(layout, width))
            width = qo_dc_detail::KeptLineWidth(*m_dc, m_font, text);
        FillDevice(x, y, x + width, y + m_font->ascent + m_font->descent, m_bkColor);
    }
    wxColour foreground = QoWxColour(m_textColor);
    if (m_dc->GetTextForeground() != foreground)
        m_dc->SetTextForeground(foreground);
    if (m_dc->GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT)
        m_dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // A line whose ink lies wholly inside a clip of one rectangle is drawn without giving the
    // toolkit that clip, when it has none now: a cell's text is clipped to its cell, and setting
    // the clip would cost more than drawing the line.
    bool clipped = true;
    if ((layout != nullptr || byWords) && m_toolkitClipNone && m_appliedClipVersion != m_clipVersion &&
        sx == 1.0 && sy == 1.0 && qo_dc_detail::ClipKind(m_clip) == SIMPLEREGION)
    {
        PangoRectangle ink;
        if (byWords)
            ink = qo_dc_detail::LineLayouts::InkPixels(glyphs);
        else
            pango_layout_get_pixel_extents(layout, &ink, nullptr);
        clipped = m_clip.has_value() &&
                  !m_clip->GetBox().Contains(wxRect(x + ink.x, y + ink.y, ink.width, ink.height));
    }
    if (clipped)
        EnsureClip();
    if (byWords)
        qo_dc_detail::LineLayouts::Show(*m_dc, cr, glyphs, x, y);
    else if (layout != nullptr)
        qo_dc_detail::LineLayouts::Show(*m_dc, cr, layout, x, y);
    else if (direct)
        context->DrawText(QoWxString(text.data(), (long long)text.size()), x, y);
    else
        m_dc->DrawText(QoWxString(text.data(), (long long)text.size()), x, y);
    if (prefixAt >= 0 && prefixAt < int(text.size()))
    {
        int start = prefixAt == 0 ? 0 : m_dc->GetTextExtent(QoWxString(text.data(), prefixAt)).GetWidth();
        int end = m_dc->GetTextExtent(QoWxString(text.data(), prefixAt + 1)).GetWidth();
        int underline = y + m_font->ascent + 1;
        FillDevice(x + start, underline, x + end, underline + 1, m_textColor);
    }
}

BOOL CDC::TextOut(int x, int y, const WCHAR* text, int count)
{
    if (text == nullptr || count < 0)
        return FALSE;
    bool updateCp = (m_textAlign & TA_UPDATECP) != 0;
    if (updateCp)
    {
        x = m_position.x;
        y = m_position.y;
    }
    CSize extent = GetTextExtent(text, count);
    POINT p{x, y};
    ToSurface(&p);
    UINT horizontal = m_textAlign & TA_CENTER;
    if (horizontal == TA_CENTER)
        p.x -= extent.cx / 2;
    else if (horizontal == TA_RIGHT)
        p.x -= extent.cx;
    UINT vertical = m_textAlign & TA_BASELINE;
    if (vertical == TA_BASELINE)
        p.y -= m_font->ascent;
    else if (vertical == TA_BOTTOM)
        p.y -= extent.cy;
    DrawTextLine(std::u16string(text, size_t(count)), p.x, p.y, -1);
    if (updateCp && horizontal != TA_CENTER)
        m_position.x += horizontal == TA_RIGHT ? -extent.cx : extent.cx;
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const WCHAR* text, UINT count, const int* dx)
{
    (void)dx;
    if (rect != nullptr && (options & ETO_OPAQUE) != 0)
        FillSolidRect(rect, m_bkColor);
    if (text == nullptr || count == 0)
        return TRUE;
    bool clipped = rect != nullptr && (options & ETO_CLIPPED) != 0;
    if (clipped)
    {
        SaveDC();
        IntersectClipRect(rect);
    }
    TextOut(x, y, text, int(count));
    if (clipped)
        RestoreDC(-1);
    return TRUE;
}

bool QoMeasuresLinesByWords(CDC& dc)
{
    wxDC* surface = dc.QoGetWxDC();
    CFont* font = dc.GetCurrentFont();
    HFONT handle = font != nullptr ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr;
    if (surface == nullptr || handle == nullptr)
        return false;
    qo_dc_detail::UseFont(*surface, handle->font);
    bool bySum = false;
    qo_dc_detail::KeptLineWidth(*surface, handle, u"a b", &bySum);
    return bySum;
}

bool QoDrawsLinesByWords(CDC& dc)
{
    wxDC* surface = dc.QoGetWxDC();
    CFont* font = dc.GetCurrentFont();
    HFONT handle = font != nullptr ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr;
    wxGraphicsContext* context = surface != nullptr ? surface->GetGraphicsContext() : nullptr;
    if (handle == nullptr || context == nullptr)
        return false;
    qo_dc_detail::UseFont(*surface, handle->font);
    qo_dc_detail::LineLayouts::Glyphs glyphs;
    return qo_dc_detail::LineLayoutsOfThread().Words(
        *surface, static_cast<cairo_t*>(context->GetNativeContext()), u"a b", glyphs);
}

CSize CDC::GetTextExtent(const WCHAR* text, int count) const
{
    int height = m_font->ascent + m_font->descent;
    if (m_dc == nullptr || text == nullptr || count <= 0)
        return CSize(0, height);
    qo_dc_detail::UseFont(*m_dc, m_font->font);
    const int width = qo_dc_detail::PiecewiseWidth(
        std::u16string_view(text, size_t(count)), [this](std::u16string_view piece)
        { return m_dc->GetTextExtent(QoWxString(piece.data(), (long long)piece.size())).GetWidth(); });
    return CSize(width, height);
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* out) const
{
    if (out == nullptr)
        return FALSE;
    *out = TEXTMETRICW{};
    const HFONT__& f = *m_font;
    out->tmAscent = f.ascent;
    out->tmDescent = f.descent;
    out->tmHeight = f.ascent + f.descent;
    out->tmInternalLeading = f.internalLeading;
    out->tmExternalLeading = f.externalLeading;
    out->tmAveCharWidth = f.averageWidth;
    out->tmMaxCharWidth = f.maxWidth;
    out->tmWeight = f.log.lfWeight == 0 ? FW_NORMAL : f.log.lfWeight;
    out->tmItalic = f.log.lfItalic;
    out->tmUnderlined = f.log.lfUnderline;
    out->tmStruckOut = f.log.lfStrikeOut;
    out->tmCharSet = f.log.lfCharSet;
    out->tmFirstChar = 0x20;
    out->tmLastChar = 0xFFFD;
    out->tmDefaultChar = u'?';
    out->tmBreakChar = u' ';
    out->tmDigitizedAspectX = 96;
    out->tmDigitizedAspectY = 96;
    // Scalable outline faces only: every face here reports itself as TrueType, variable pitch.
    out->tmPitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR | (f.font.IsFixedWidth() ? 0 : TMPF_FIXED_PITCH);
    return TRUE;
}

int CDC::DrawText(const WCHAR* text, int count, LPRECT rect, UINT format)
{
    if (text == nullptr || rect == nullptr || m_dc == nullptr)
        return 0;
    std::u16string_view view =
        count < 0 ? std::u16string_view(text) : std::u16string_view(text, size_t(count));
    // The DC's font is set where a line is drawn or the toolkit measures one: laying out a cell in
    // one font after another would otherwise set each of them on the DC only to measure.
    // Left-aligned lines that are neither broken nor shortened are drawn without measuring them.
    bool widths = (format & (DT_CALCRECT | DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS |
                             DT_WORD_ELLIPSIS)) != 0 ||
                  ((format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0) ||
                  view.find(u'\t') != std::u16string_view::npos;
    qo_dc_detail::WxMeasure measure(*m_dc, m_font, widths);
    std::vector<QoDrawTextLine> lines = QoLayoutDrawText(view, rect->right - rect->left, format, measure);
    int lineHeight =
        measure.LineHeight() + ((format & DT_EXTERNALLEADING) != 0 ? m_font->externalLeading : 0);
    int total = int(lines.size()) * lineHeight;
    if ((format & DT_CALCRECT) != 0)
    {
        int widest = 0;
        for (const QoDrawTextLine& line : lines)
            widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    bool single = (format & DT_SINGLELINE) != 0;
    int y = rect->top;
    if (single && (format & DT_VCENTER) != 0)
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM) != 0)
        y = rect->bottom - lineHeight;
    bool clip = (format & DT_NOCLIP) == 0;
    if (clip)
    {
        SaveDC();
        IntersectClipRect(rect);
    }
    int drawnBottom = y;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        int top = y + int(i) * lineHeight;
        // An edit control shows no partly visible last line.
        if ((format & DT_EDITCONTROL) != 0 && i > 0 && top + lineHeight > rect->bottom)
            break;
        const QoDrawTextLine& line = lines[i];
        int x = rect->left;
        if ((format & DT_CENTER) != 0)
            x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if ((format & DT_RIGHT) != 0)
            x = rect->right - line.width;
        POINT p{x, top};
        ToSurface(&p);
        DrawTextLine(line.text, p.x, p.y, (format & DT_HIDEPREFIX) != 0 ? -1 : line.underline);
        drawnBottom = top + lineHeight;
    }
    if (clip)
        RestoreDC(-1);
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0)
        return drawnBottom - rect->top;
    return total;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                     int widthSource, int heightSource, DWORD rop)
{
    unsigned rop3 = (rop >> 16) & 0xFF;
    bool usesSource = (((rop3 >> 2) ^ rop3) & 0x33) != 0;
    if (m_dc == nullptr || ClipIsEmpty())
        return FALSE;
    if (usesSource && (source == nullptr || source->m_dc == nullptr))
        return FALSE;
    POINT d{x, y};
    ToSurface(&d);
    if (!usesSource)
        return RasterDevice(wxRect(d.x, d.y, width, height), nullptr, false, 0, rop3);
    POINT s{xSource, ySource};
    source->ToSurface(&s);
    bool sourceMono = source->m_bitmap != nullptr && source->m_memory && source->m_bitmap->bitsPerPixel == 1;
    bool targetMono = m_bitmap != nullptr && m_memory && m_bitmap->bitsPerPixel == 1;
    // On a print surface even copies go through the pixels below: the toolkit would smooth them.
    if (rop3 == 0xCC && !sourceMono && !targetMono && width > 0 && height > 0 && !m_printSurface)
    {
        EnsureClip();
        if (width == widthSource && height == heightSource)
            return m_dc->Blit(d.x, d.y, width, height, source->m_dc, s.x, s.y, wxCOPY) ? TRUE : FALSE;
        return m_dc->StretchBlit(d.x, d.y, width, height, source->m_dc, s.x, s.y, widthSource, heightSource,
                                 wxCOPY)
                   ? TRUE
                   : FALSE;
    }
    int sw = std::abs(widthSource);
    int sh = std::abs(heightSource);
    if (sw == 0 || sh == 0 || width == 0 || height == 0)
        return TRUE;
    return QoStretchPixels(x, y, width, height, source->QoReadSourcePart(xSource, ySource, widthSource, heightSource),
                           widthSource, heightSource, sourceMono, source->m_bkColor, rop);
}

wxImage CDC::QoReadSourcePart(int xSource, int ySource, int widthSource, int heightSource)
{
    int sw = std::abs(widthSource);
    int sh = std::abs(heightSource);
    if (m_dc == nullptr || sw == 0 || sh == 0)
        return wxImage();
    POINT s{xSource, ySource};
    ToSurface(&s);
    wxBitmap part(sw, sh, 24);
    {
        wxMemoryDC reader(part);
        int sx = widthSource < 0 ? s.x + widthSource + 1 : s.x;
        int sy = heightSource < 0 ? s.y + heightSource + 1 : s.y;
        EnsureClip();
        reader.Blit(0, 0, sw, sh, m_dc, sx, sy, wxCOPY);
    }
    return part.ConvertToImage();
}

BOOL CDC::QoStretchPixels(int x, int y, int width, int height, const wxImage& read, int widthSource,
                          int heightSource, bool sourceMono, COLORREF sourceBk, DWORD rop)
{
    unsigned rop3 = (rop >> 16) & 0xFF;
    if (m_dc == nullptr || ClipIsEmpty())
        return FALSE;
    // The source's pixels, stretched to the target's size by nearest neighbour (a negative extent
    // mirrors).
    int sw = std::abs(widthSource);
    int sh = std::abs(heightSource);
    int tw = std::abs(width);
    int th = std::abs(height);
    if (sw == 0 || sh == 0 || tw == 0 || th == 0)
        return TRUE;
    if (!read.IsOk() || read.GetWidth() != sw || read.GetHeight() != sh)
        return FALSE;
    POINT d{x, y};
    ToSurface(&d);
    bool mirrorX = (width < 0) != (widthSource < 0);
    bool mirrorY = (height < 0) != (heightSource < 0);
    int left = width < 0 ? d.x + width + 1 : d.x;
    int top = height < 0 ? d.y + height + 1 : d.y;
    if (tw == sw && th == sh && !mirrorX && !mirrorY)
        return RasterDevice(wxRect(left, top, tw, th), &read, sourceMono, sourceBk, rop3);
    wxImage stretched(tw, th, false);
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx)
        {
            int fx = int((long long)tx * sw / tw);
            int fy = int((long long)ty * sh / th);
            if (mirrorX)
                fx = sw - 1 - fx;
            if (mirrorY)
                fy = sh - 1 - fy;
            stretched.SetRGB(tx, ty, read.GetRed(fx, fy), read.GetGreen(fx, fy), read.GetBlue(fx, fy));
        }
    return RasterDevice(wxRect(left, top, tw, th), &stretched, sourceMono, sourceBk, rop3);
}

wxImage QoBitmapPixels(HBITMAP bitmap)
{
    if (bitmap == nullptr || !bitmap->bitmap.IsOk())
        return wxImage();
    if (bitmap->selectedIn != nullptr)
    {
        CSize size = bitmap->selectedIn->QoGetSurfaceSize();
        return bitmap->selectedIn->QoReadPixels(RECT{0, 0, size.cx, size.cy});
    }
    return bitmap->bitmap.ConvertToImage();
}

int DrawTextW(HDC dc, const WCHAR* text, int count, LPRECT rect, UINT format)
{
    return dc == nullptr ? 0 : CDC::FromHandle(dc)->DrawText(text, count, rect, format);
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* out)
{
    if (dc == nullptr || out == nullptr)
        return FALSE;
    *out = CDC::FromHandle(dc)->GetTextExtent(text, count);
    return TRUE;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    return dc == nullptr ? FALSE
                         : CDC::FromHandle(dc)->GradientFill(vertices, vertexCount, mesh, meshCount, mode);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    return dc == nullptr ? nullptr : CDC::FromHandle(dc)->SelectObject(object);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    (void)dc;
    return Attach(::CreateBitmap(width, height, 1, 24, nullptr));
}
