/*
 * Converts between byte positions in a UTF-8 document and UTF-16 unit positions. Non-ASCII bytes
 * go through one decoder, DecodeAt, so the unit count of a line and the text made by ToUnits agree
 * even on malformed bytes. The index holds running unit totals by line: Rebuild fills it, and
 * Update patches it after a change that the source already shows. The conversions find the line
 * first and walk its bytes only when they must; before the index is filled they answer 0.
 */
#include "gui/textview/ScintillaAccessorIndex.h"

#include <algorithm>

namespace qo_scintilla
{
// A malformed, cut or overlong sequence consumes a single byte, so the caller's next step tries
// the byte after it and always moves forward. Surrogate values are accepted on purpose: ToBytes
// writes an unpaired one as three bytes, and ED A0 80 has to come back as 0xD800.
int DecodeAt(const char* bytes, size_t length, size_t i, uint32_t& cp)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    unsigned c = p[i];
    if (c < 0x80)
    {
        cp = c;
        return 1;
    }
    // Number of continuation bytes that the lead byte announces, or -1 for a byte that can't lead.
    // For E2 82 AC, extra is 2, the lead leaves 2, and the two steps of the loop give 0x82 and
    // then 0x20AC.
    int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    bool bad = extra < 0 || i + size_t(extra) >= length;
    uint32_t value = extra > 0 ? c & (0x3Fu >> extra) : 0;
    for (int k = 1; !bad && k <= extra; ++k)
    {
        unsigned t = p[i + size_t(k)];
        bad = (t & 0xC0) != 0x80;
        value = (value << 6) | (t & 0x3F);
    }
    // Smallest value that needs each sequence length; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. The test of bad has to stay first, since extra may be -1 and must not
    // index the table.
    static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (bad || value < least[extra] || value > 0x10FFFF)
    {
        cp = 0xFFFD;
        return 1;
    }
    cp = value;
    return extra + 1;
}

int64_t CountUnits(const char* bytes, size_t length, size_t available)
{
    // The default of 0 means that nothing past length may be read. With more available, a
    // character across the end is recognised and left out: C3 A9 with length 1 counts 0 units if 2
    // bytes are available, but 1 unit (a malformed byte) if only 1 is.
    available = std::max(available, length);
    int64_t units = 0;
    size_t i = 0;
    while (i < length)
    {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
        {
            ++units;
            ++i;
            continue;
        }
        uint32_t cp = 0;
        int n = DecodeAt(bytes, available, i, cp);
        // A character cut by the end of the range does not count.
        if (i + size_t(n) > length)
            break;
        units += UnitsOf(cp);
        i += size_t(n);
    }
    return units;
}

std::string ToBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        // Joins a high surrogate with the low one after it: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. An unpaired surrogate stays as it is and falls into the three-byte
        // branch below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string ToUnits(const char* bytes, size_t length)
{
    std::u16string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length)
    {
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
        {
            out.push_back(char16_t(bytes[i]));
            ++i;
            continue;
        }
        uint32_t cp = 0;
        int n = DecodeAt(bytes, length, i, cp);
        // Splits a value above 0xFFFF into a pair; 0x1F600 becomes D83D DE00. These are the two
        // units that UnitsOf counts for it.
        if (cp >= 0x10000)
        {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(char16_t(cp));
        i += size_t(n);
    }
    return out;
}
} // namespace qo_scintilla

// The line's own line end is included, so the lengths of all lines add up to the whole document.
int64_t ScintillaPositionIndex::LineUnits(const ScintillaTextSource& source, int64_t line) const
{
    int64_t start = source.LineStart(line);
    int64_t end = source.LineStart(line + 1);
    return qo_scintilla::CountUnits(source.Range(start, end - start), size_t(end - start));
}

// Stores running totals with one entry more than there are lines: for "a\n" followed by "é" the
// result is {0, 2, 3}.
void ScintillaPositionIndex::Rebuild(const ScintillaTextSource& source)
{
    int64_t count = source.LineCount();
    m_unitStarts.assign(size_t(count + 1), 0);
    for (int64_t line = 0; line < count; ++line)
        m_unitStarts[size_t(line + 1)] = m_unitStarts[size_t(line)] + LineUnits(source, line);
}

void ScintillaPositionIndex::Update(const ScintillaTextSource& source, int64_t position,
                                    int64_t insertedLength)
{
    if (m_unitStarts.empty())
    {
        Rebuild(source);
        return;
    }
    const int64_t oldCount = int64_t(m_unitStarts.size()) - 1;
    const int64_t newCount = source.LineCount();
    const int64_t added = newCount - oldCount;
    // The line before the change too: a line end may have joined or split a CR LF pair there; and one
    // line after its end for the same reason.
    const int64_t first = std::max<int64_t>(0, source.LineFromPosition(position) - 1);
    const int64_t lastNew =
        std::min<int64_t>(newCount - 1, source.LineFromPosition(position + insertedLength) + 1);
    const int64_t lastOld = lastNew - added;
    // If the lines can't be matched with the old entries, the ranges below would run outside the
    // vector, so everything is counted again.
    if (first > lastNew || lastOld < first - 1 || lastOld > oldCount - 1)
    {
        Rebuild(source);
        return;
    }
    // Old starts [first + 1, lastOld + 1] give way to new ones [first + 1, lastNew + 1].
    const int64_t oldNextStart = m_unitStarts[size_t(lastOld + 1)];
    std::vector<int64_t> starts;
    starts.reserve(size_t(lastNew - first + 1));
    int64_t unit = m_unitStarts[size_t(first)];
    for (int64_t line = first; line <= lastNew; ++line)
    {
        unit += LineUnits(source, line);
        starts.push_back(unit);
    }
    // Lines after lastNew keep their unit lengths, so their starts all move by the same amount.
    const int64_t delta = unit - oldNextStart;
    auto begin = m_unitStarts.begin() + (first + 1);
    m_unitStarts.erase(begin, m_unitStarts.begin() + (lastOld + 2));
    m_unitStarts.insert(m_unitStarts.begin() + (first + 1), starts.begin(), starts.end());
    if (delta != 0)
        for (size_t i = size_t(lastNew + 2); i < m_unitStarts.size(); ++i)
            m_unitStarts[i] += delta;
}

int64_t ScintillaPositionIndex::UnitsFromBytes(const ScintillaTextSource& source, int64_t bytePosition) const
{
    if (m_unitStarts.empty() || bytePosition <= 0)
        return 0;
    const int64_t length = source.Length();
    if (bytePosition >= length)
        return TotalUnits();
    const int64_t line = source.LineFromPosition(bytePosition);
    // The component can ask (a paint, a lexer) between its change and the notice that updates the
    // index: a line the index does not know yet is counted from the document's start.
    if (line < 0 || size_t(line + 1) >= m_unitStarts.size())
        return qo_scintilla::CountUnits(source.Bytes(), size_t(bytePosition), size_t(length));
    const int64_t start = source.LineStart(line);
    const int64_t lineBytes = source.LineStart(line + 1) - start;
    const int64_t unitStart = m_unitStarts[size_t(line)];
    // A character never has more units than bytes, and as many only if it is one byte long. Equal
    // totals therefore mean that each byte of the line is one unit, and the offset carries over
    // unchanged.
    if (lineBytes == m_unitStarts[size_t(line + 1)] - unitStart)
        return unitStart + (bytePosition - start);
    return unitStart + qo_scintilla::CountUnits(source.Range(start, lineBytes), size_t(bytePosition - start),
                                                size_t(lineBytes));
}

int64_t ScintillaPositionIndex::LineFromUnits(int64_t unitPosition) const
{
    if (m_unitStarts.size() < 2)
        return 0;
    auto it = std::upper_bound(m_unitStarts.begin(), m_unitStarts.end() - 1, unitPosition);
    int64_t line = int64_t(it - m_unitStarts.begin()) - 1;
    return std::clamp<int64_t>(line, 0, int64_t(m_unitStarts.size()) - 2);
}

int64_t ScintillaPositionIndex::BytesFromUnits(const ScintillaTextSource& source, int64_t unitPosition) const
{
    if (m_unitStarts.empty() || unitPosition <= 0)
        return 0;
    if (unitPosition >= TotalUnits())
        return source.Length();
    const int64_t line = LineFromUnits(unitPosition);
    const int64_t start = source.LineStart(line);
    const int64_t end = source.LineStart(line + 1);
    int64_t unit = m_unitStarts[size_t(line)];
    if (end - start == m_unitStarts[size_t(line + 1)] - unit)
        return start + (unitPosition - unit);
    // The line's bytes, from its start.
    const char* bytes = source.Range(start, end - start);
    const size_t length = size_t(end - start);
    size_t i = 0;
    // Walks whole characters up to the wanted unit. In "é😀x", unit 2 is the second half of the
    // pair that starts at unit 1: 1 + 2 exceeds 2, so the walk stops at byte 2, where that
    // character begins.
    while (unit < unitPosition && i < length)
    {
        uint32_t cp = 0;
        int n = qo_scintilla::DecodeAt(bytes, length, i, cp);
        int units = qo_scintilla::UnitsOf(cp);
        // Inside a surrogate pair: the character's start.
        if (unit + units > unitPosition)
            break;
        unit += units;
        i += size_t(n);
    }
    return start + int64_t(i);
}
