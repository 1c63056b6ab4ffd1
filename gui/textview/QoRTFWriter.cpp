/*
 * Turns text with one style byte per unit into an RTF string and hands such strings to the editing
 * component for rich copies. The range path and the rectangle path both have styling brought up to
 * date, gather units and style bytes into two parallel arrays, read the 32 styles from the control
 * and give all three to one writer. The writer escapes text units of 256 and above, so taking low
 * bytes afterwards loses none of the text. The installed callbacks hold a pointer to the accessor,
 * which has to live as long as the component may call them.
 */
#include "gui/textview/QoRTFWriter.h"

#include <algorithm>
#include <new>
#include <vector>

#include <wx/stc/stc.h>

#include "gui/textview/ScintillaAccessor.h"

namespace
{
void AppendAscii(std::u16string& out, std::string_view text)
{
    out.append(text.begin(), text.end());
}

void AppendNumber(std::u16string& out, long long value)
{
    AppendAscii(out, std::to_string(value));
}

// Packs red into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x00563412. The colour
// table below takes the bytes apart in the same order.
COLORREF FromColour(const wxColour& colour)
{
    return static_cast<COLORREF>(colour.Red()) | static_cast<COLORREF>(colour.Green()) << 8 |
           static_cast<COLORREF>(colour.Blue()) << 16;
}
} // namespace

// styles must hold at least as many entries as text has units; for empty text it is not read and
// may be null, and the result is then the header alone.
QoString QoWriteStyledTextAsRTF(const QoRTFStyleTable& table, std::u16string_view text,
                                const unsigned char* styles)
{
    try
    {
        std::u16string out;
        out.reserve(text.size() + 2048);
        AppendAscii(out, "{\\rtf1{\\fonttbl{\\f0 ");
        out.append(table.face.c_str(), static_cast<size_t>(table.face.GetLength()));
        AppendAscii(out, ";}}{\\colortbl ");
        // All 32 foregrounds come first, then all 32 backgrounds, so style s finds its colours at
        // s and s + 32. Changing this order means changing the \cf and \highlight numbers below.
        for (int pass = 0; pass < 2; ++pass)
            for (const QoRTFStyle& style : table.styles)
            {
                const COLORREF c = pass == 0 ? style.fore : style.back;
                AppendAscii(out, "\\red");
                AppendNumber(out, c & 0xFF);
                AppendAscii(out, "\\green");
                AppendNumber(out, (c >> 8) & 0xFF);
                AppendAscii(out, "\\blue");
                AppendNumber(out, (c >> 16) & 0xFF);
                out += u';';
            }
        AppendAscii(out, ";}");
        // No style is -1, so the first unit always writes the full set of run attributes.
        int current = -1;
        bool bold = false, italic = false, underline = false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            // A CR LF pair is one paragraph.
            if (c == u'\n' && i > 0 && text[i - 1] == u'\r')
                continue;
            // Only the low five bits count, which keeps the index inside the 32 styles: a style
            // byte of 37 is read as style 5. The LF of a pair has been skipped by now, so its
            // style starts no run.
            const int s = styles[i] & 31;
            if (s != current)
            {
                const QoRTFStyle& style = table.styles[s];
                AppendAscii(out, "\\highlight");
                AppendNumber(out, s + 32);
                AppendAscii(out, "\\f0\\fs");
                // \fs counts half points: 10 points become \fs20.
                AppendNumber(out, 2LL * style.points);
                AppendAscii(out, "\\cf");
                AppendNumber(out, s);
                // The space ends the control word. Without it a run of style 5 beginning with the
                // digit 7 would read as \cf57.
                out += u' ';
                // Attributes of the run before are switched off where this run lacks them.
                if (style.italic)
                    AppendAscii(out, "\\i ");
                else if (italic)
                    AppendAscii(out, "\\i0 ");
                if (style.bold)
                    AppendAscii(out, "\\b ");
                else if (bold)
                    AppendAscii(out, "\\b0 ");
                if (style.underline)
                    AppendAscii(out, "\\ul ");
                else if (underline)
                    AppendAscii(out, "\\ulnone ");
                // Kept for the next change of style, which needs to know what is still switched
                // on.
                italic = style.italic;
                bold = style.bold;
                underline = style.underline;
                current = s;
            }
            if (c == u'\t')
                AppendAscii(out, "\\tab ");
            else if (c == u'\r' || c == u'\n')
                AppendAscii(out, "\\par ");
            else if (c == u'\\' || c == u'{' || c == u'}')
            {
                // These three characters are RTF syntax and stand for themselves only behind a
                // backslash.
                out += u'\\';
                out += c;
            }
            else if (c < 256)
                out += c;
            else
            {
                AppendAscii(out, "\\u");
                AppendNumber(out, c);
                out += u'?';
            }
        }
        out += u'}';
        return QoString(out.c_str(), static_cast<long long>(out.size()));
    }
    catch (const std::bad_alloc&)
    {
        return QoString();
    }
}

// Without a window or control the table keeps its defaults: no face name, and 10 point black on
// white for each style.
QoRTFStyleTable QoReadRTFStyleTable(ScintillaAccessor& accessor)
{
    QoRTFStyleTable table;
    wxStyledTextCtrl* control =
        accessor.GetWindow() != nullptr ? QoScintillaControl(accessor.GetWindow()) : nullptr;
    if (control == nullptr)
        return table;
    // The buffer may point into the string: the string is kept while it is read.
    const wxString faceName = control->StyleGetFaceName(0);
    const wxScopedCharBuffer face = faceName.utf8_str();
    table.face = QoString::FromUTF8(std::string_view(face.data(), face.length()));
    for (int s = 0; s < 32; ++s)
    {
        QoRTFStyle& style = table.styles[s];
        style.fore = FromColour(control->StyleGetForeground(s));
        style.back = FromColour(control->StyleGetBackground(s));
        style.points = control->StyleGetSize(s);
        style.bold = control->StyleGetBold(s);
        style.italic = control->StyleGetItalic(s);
        style.underline = control->StyleGetUnderline(s);
    }
    return table;
}

// Both ends are clamped to the text after being put in order, so positions outside it are allowed.
// An empty range still gives a complete RTF document, only without text.
QoString WriteStyledRangeAsRTF(ScintillaAccessor& accessor, long long start, long long end)
{
    if (start > end)
        std::swap(start, end);
    start = std::max(0LL, start);
    end = std::min<long long>(end, accessor.GetTextLength());
    // The cells read below carry the style bytes, so styling has to reach the end of the range
    // first.
    accessor.EnsureStyledTo(0, end);
    std::u16string text;
    std::vector<unsigned char> styles;
    if (end > start)
        for (const ScintillaAccessor::Cell& cell : accessor.GetStyledCells(start, end))
        {
            text += cell.ch;
            styles.push_back(cell.style);
        }
    return QoWriteStyledTextAsRTF(QoReadRTFStyleTable(accessor), text, styles.data());
}

// A piece that is empty after clamping still adds its line end, so the rows of the rectangle keep
// their places.
QoString WriteStyledPiecesAsRTF(ScintillaAccessor& accessor,
                                const std::vector<std::pair<long long, long long>>& pieces)
{
    std::u16string text;
    std::vector<unsigned char> styles;
    // The farthest end of the pieces, so that one styling call covers them all, whatever their
    // order.
    long long last = 0;
    for (const auto& piece : pieces)
        last = std::max(last, piece.second);
    accessor.EnsureStyledTo(0, std::min<long long>(last, accessor.GetTextLength()));
    // Each pair is copied, so clamping leaves the caller's pieces as they were.
    for (auto [start, end] : pieces)
    {
        start = std::max(0LL, start);
        end = std::min<long long>(end, accessor.GetTextLength());
        if (end > start)
            for (const ScintillaAccessor::Cell& cell : accessor.GetStyledCells(start, end))
            {
                text += cell.ch;
                styles.push_back(cell.style);
            }
        // Text and style grow together here too; a unit without its style byte would shift the
        // styles of all later rows.
        text += u'\n';
        styles.push_back(0);
    }
    return QoWriteStyledTextAsRTF(QoReadRTFStyleTable(accessor), text, styles.data());
}

// Relies on the writer having escaped the larger text units: U+00E9 passes as the byte 0xE9.
std::string QoRTFBytes(const QoString& rtf)
{
    std::string out;
    out.reserve(static_cast<size_t>(rtf.GetLength()));
    for (long long i = 0; i < rtf.GetLength(); ++i)
        out += static_cast<char>(rtf.c_str()[i] & 0xFF);
    return out;
}

// Does nothing when the accessor has no window. The RTF is made when the component asks for it,
// from the text and styles of that moment.
void QoInstallRichCopy(ScintillaAccessor& accessor)
{
    if (accessor.GetWindow() == nullptr)
        return;
    // The callbacks run after this function has returned, so they capture this pointer by value.
    ScintillaAccessor* target = &accessor;
    QoScintillaSetRichTextSource(accessor.GetWindow(),
                                 [target](Sci_Position start, Sci_Position end)
                                 {
                                     return QoRTFBytes(WriteStyledRangeAsRTF(
                                         *target, target->FromComponent(start), target->FromComponent(end)));
                                 });
    QoScintillaSetRichRectangleSource(
        accessor.GetWindow(),
        [target](const std::vector<std::pair<Sci_Position, Sci_Position>>& pieces)
        {
            // The component's positions are converted to the accessor's units before the pieces
            // are read.
            std::vector<std::pair<long long, long long>> units;
            for (const auto& [start, end] : pieces)
                units.emplace_back(target->FromComponent(start), target->FromComponent(end));
            return QoRTFBytes(WriteStyledPiecesAsRTF(*target, units));
        });
}
