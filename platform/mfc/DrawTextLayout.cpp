/*
 * Turns a text and DrawText format flags into measured lines, without drawing anything.
 * QoLayoutDrawText splits the text at line breaks, then strips the '&' marks, expands tabs and
 * wraps each piece, and finally shortens lines that are too wide. The order matters, since each
 * step measures what the one before left. The index of the underlined character travels with the
 * text and is -1 when there is none. Widths come from the caller's QoDrawTextMeasure.
 */
#include "platform/mfc/Dc.h"

namespace qo_drawtext_detail
{
// One piece of the text between line breaks, with its underline as an index into the stripped
// text.
struct Paragraph
{
    std::u16string text;
    int underline = -1;
};

// Removes the '&' marks: "&&" is one '&', "&x" underlines x.
Paragraph StripPrefix(std::u16string_view text)
{
    Paragraph out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'&')
        {
            if (i + 1 < text.size() && text[i + 1] == u'&')
            {
                out.text += u'&';
                ++i;
                continue;
            }
            // A later mark replaces an earlier one, and a lone '&' at the end is dropped. "Save
            // &As && &Go" becomes "Save As & Go" with underline 10, the G.
            if (i + 1 < text.size())
                out.underline = int(out.text.size());
            continue;
        }
        out.text += text[i];
    }
    return out;
}

std::u16string ExpandTabs(const std::u16string& text, int tabWidth, const QoDrawTextMeasure& measure,
                          int& underline)
{
    // A tab width of zero, from a zero stop count or character width, would divide by zero below,
    // so the tabs are left in place.
    if (text.find(u'\t') == std::u16string::npos || tabWidth <= 0)
        return text;
    std::u16string out;
    int spaceWidth = std::max(1, measure.Width(u" "));
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != u'\t')
        {
            out += text[i];
            continue;
        }
        int at = measure.Width(out);
        // Stops are multiples of tabWidth from the start of the paragraph, and text already on a
        // stop moves to the next. With a width of 40, both 40 and 50 lead to 80.
        int stop = (at / tabWidth + 1) * tabWidth;
        int added = 0;
        // At least one blank is added, and the last may overshoot the stop: from 50 to 80 with
        // blanks of 7 takes five and ends at 85. The limit of 1000 ends the loop if blanks have no
        // width.
        do
        {
            out += u' ';
            ++added;
        } while (measure.Width(out) < stop && added < 1000);
        (void)spaceWidth;
        if (underline > int(i))
            underline += added - 1;
    }
    return out;
}

void AddLine(std::vector<QoDrawTextLine>& lines, std::u16string text, int underline,
             const QoDrawTextMeasure& measure, int knownWidth = -1)
{
    QoDrawTextLine line;
    // A negative knownWidth asks for a measurement; wrapping passes the width it has already
    // found.
    line.width = knownWidth >= 0 ? knownWidth : measure.Width(text);
    line.text = std::move(text);
    line.underline = underline;
    lines.push_back(std::move(line));
}

// Breaks at blanks; a word wider than the width stays whole unless the text is laid out as an edit
// control does, which breaks it between characters. A line ends after the last word up to which the
// text fits; a text's width grows with every word added, so the rest of the paragraph is tried whole
// first and otherwise the last fitting word end is found by halving, each a measure of its own.
void WrapParagraph(std::vector<QoDrawTextLine>& lines, const Paragraph& paragraph, int width, bool breakWords,
                   const QoDrawTextMeasure& measure)
{
    const std::u16string& text = paragraph.text;
    size_t start = 0;
    // An empty paragraph still yields a line, so blank lines in the text keep their place.
    if (text.empty())
    {
        AddLine(lines, u"", -1, measure);
        return;
    }
    auto widthOf = [&](size_t from, size_t to)
    { return measure.Width(std::u16string_view(text).substr(from, to - from)); };
    std::vector<size_t> wordEnds;
    while (start < text.size())
    {
        // The ends of the words from the line's start on.
        wordEnds.clear();
        for (size_t pos = start; pos < text.size();)
        {
            while (pos < text.size() && text[pos] != u' ')
                ++pos;
            // Ends exclude the blanks after a word: "ab  cd" gives 2 and 6. Trailing blanks
            // therefore never count towards the width.
            wordEnds.push_back(pos);
            while (pos < text.size() && text[pos] == u' ')
                ++pos;
        }
        size_t fitEnd = std::u16string::npos;
        int fitWidth = -1;
        const int whole = widthOf(start, wordEnds.back());
        if (whole <= width)
        {
            fitEnd = wordEnds.back();
            fitWidth = whole;
        }
        else
        {
            // The last word end that fits lies before the last one.
            size_t low = 0;
            // The last end is known not to fit, so it is left out. With ends at 30, 60, 90, 120
            // and 150 and a width of 100, the search tries 90, then 120, and keeps 90. A single
            // word skips the loop and leaves fitEnd unset.
            size_t high = wordEnds.size() - 1;
            while (low < high)
            {
                const size_t middle = low + (high - low) / 2;
                const int w = widthOf(start, wordEnds[middle]);
                if (w <= width)
                {
                    fitEnd = wordEnds[middle];
                    fitWidth = w;
                    low = middle + 1;
                }
                else
                    high = middle;
            }
        }
        size_t lineEnd = fitEnd;
        if (lineEnd == std::u16string::npos)
        {
            lineEnd = wordEnds.front();
            fitWidth = -1;
            if (breakWords)
            {
                // Takes at least one character even if it is wider than the line; otherwise start
                // would not advance and the outer loop would not end.
                size_t fit = start + 1;
                while (fit < lineEnd && widthOf(start, fit + 1) <= width)
                    ++fit;
                lineEnd = fit;
            }
        }
        // Made relative to the line: underline 7 on a line starting at 6 becomes 1. Lines without
        // the marked character get -1.
        int underline = paragraph.underline >= int(start) && paragraph.underline < int(lineEnd)
                            ? paragraph.underline - int(start)
                            : -1;
        AddLine(lines, text.substr(start, lineEnd - start), underline, measure, fitWidth);
        start = lineEnd;
        // Blanks at the break belong to neither line, so the next line begins with a word.
        while (start < text.size() && text[start] == u' ')
            ++start;
    }
}

void Ellipsize(QoDrawTextLine& line, int width, UINT format, const QoDrawTextMeasure& measure)
{
    if (line.width <= width)
        return;
    const std::u16string dots = u"...";
    std::u16string& text = line.text;
    if ((format & DT_PATH_ELLIPSIS) != 0)
    {
        size_t slash = text.find_last_of(u"\\/");
        if (slash != std::u16string::npos && slash > 0)
        {
            std::u16string head = text.substr(0, slash);
            std::u16string tail = text.substr(slash);
            // Shortens the part before the last separator and keeps the file name:
            // "C:\folder\file.txt" may become "C:\fo...\file.txt". If even the dots and the name
            // are too wide, the end is cut instead.
            while (!head.empty() && measure.Width(head + dots + tail) > width)
                head.pop_back();
            if (measure.Width(head + dots + tail) <= width)
            {
                text = head + dots + tail;
                line.width = measure.Width(text);
                line.underline = -1;
                return;
            }
        }
    }
    // When the dots alone do not fit, the line still becomes "..." and stays wider than the width.
    while (!text.empty() && measure.Width(text + dots) > width)
        text.pop_back();
    // Checked before the dots are added, so an underline whose character was cut does not end up
    // under a dot.
    if (line.underline >= int(text.size()))
        line.underline = -1;
    text += dots;
    line.width = measure.Width(text);
}
} // namespace qo_drawtext_detail

std::vector<QoDrawTextLine> QoLayoutDrawText(std::u16string_view text, int width, UINT format,
                                             const QoDrawTextMeasure& measure)
{
    using namespace qo_drawtext_detail;
    std::vector<std::u16string_view> pieces;
    bool single = (format & DT_SINGLELINE) != 0;
    if (single)
        pieces.push_back(text);
    else
    {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == u'\r' || text[i] == u'\n')
            {
                pieces.push_back(text.substr(start, i - start));
                // "\r\n" counts as one break, while either character alone is also one: "a\r\n\nb"
                // gives "a", an empty piece and "b".
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
        // The rest is added even when empty, so "a\n" makes two pieces and an empty text one.
        pieces.push_back(text.substr(start));
    }
    // With DT_TABSTOP the second-lowest byte of the format gives the stop distance in characters.
    // The default of 8 at an average width of 6 puts stops every 48.
    int tabChars = (format & DT_TABSTOP) != 0 ? int((format >> 8) & 0xFF) : 8;
    int tabWidth = tabChars * measure.AverageCharWidth();
    std::vector<QoDrawTextLine> lines;
    for (std::u16string_view piece : pieces)
    {
        Paragraph paragraph =
            (format & DT_NOPREFIX) != 0 ? Paragraph{std::u16string(piece), -1} : StripPrefix(piece);
        // Replacing breaks one for one keeps the text's length, so the underline index stays
        // right.
        if (single)
            for (char16_t& c : paragraph.text)
                if (c == u'\r' || c == u'\n')
                    c = u' ';
        if ((format & DT_EXPANDTABS) != 0)
            paragraph.text = ExpandTabs(paragraph.text, tabWidth, measure, paragraph.underline);
        if ((format & DT_WORDBREAK) != 0 && !single)
            WrapParagraph(lines, paragraph, width, (format & DT_EDITCONTROL) != 0, measure);
        else
            AddLine(lines, paragraph.text, paragraph.underline, measure);
    }
    // Skipped with DT_CALCRECT, so the caller receives the full widths rather than those of
    // shortened text.
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0 &&
        (format & DT_CALCRECT) == 0)
        for (QoDrawTextLine& line : lines)
            Ellipsize(line, width, format, measure);
    return lines;
}
