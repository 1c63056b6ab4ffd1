// The accessor's positions against a naive count over the component's whole document, after every
// step of random edits made through the accessor, the component itself and undo.

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "gui/textview/ScintillaAccessorIndex.h"
#include "tests/gui/textview/ScintillaTestSupport.h"

namespace
{
// Unit start of every byte position that starts a character, and -1 for the others.
std::vector<long long> NaiveUnits(const std::string& bytes, long long& totalUnits)
{
    std::vector<long long> units(bytes.size() + 1, -1);
    long long unit = 0;
    size_t i = 0;
    while (i < bytes.size())
    {
        units[i] = unit;
        uint32_t cp = 0;
        int n = qo_scintilla::DecodeAt(bytes.data(), bytes.size(), i, cp);
        unit += cp >= 0x10000 ? 2 : 1;
        i += size_t(n);
    }
    units[bytes.size()] = unit;
    totalUnits = unit;
    return units;
}

void ExpectConversionsNaive(ScintillaTestWindow& window, const std::u16string& model)
{
    const std::string bytes = window.Bytes();
    long long total = 0;
    std::vector<long long> units = NaiveUnits(bytes, total);
    ScintillaAccessor& accessor = window.accessor;
    ASSERT_EQ(total, (long long)model.size());
    ASSERT_EQ(accessor.GetTextLength(), (Sci_Position)total);
    // Bytes to units at every character start.
    for (size_t b = 0; b <= bytes.size(); ++b)
    {
        if (units[b] < 0)
            continue;
        ASSERT_EQ(accessor.FromComponent(Sci_Position(b)), units[b]) << "byte " << b;
    }
    // Units to bytes at every unit; the second half of a pair maps to its character's start.
    std::vector<long long> byteOfUnit(size_t(total) + 1, -1);
    for (size_t b = 0; b <= bytes.size(); ++b)
        if (units[b] >= 0)
            byteOfUnit[size_t(units[b])] = (long long)b;
    for (long long u = 0; u <= total; ++u)
    {
        long long expected = byteOfUnit[size_t(u)];
        if (expected < 0)
            expected = byteOfUnit[size_t(u - 1)];
        ASSERT_EQ(accessor.ToComponent(u), expected) << "unit " << u;
    }
    // Line starts and the text, unit for unit.
    for (Sci_Position line = 0; line < accessor.GetLineCount(); ++line)
        ASSERT_EQ(accessor.ToComponent(accessor.PositionFromLine(line)),
                  window.Control()->PositionFromLine(int(line)));
    ASSERT_EQ(std::u16string(accessor.GetText().View()), model);
}
} // namespace

TEST(ScintillaPositionIndex, RandomEditsKeepEveryConversionEqualToANaiveCount)
{
    ScintillaTestWindow window;
    ScintillaAccessor& accessor = window.accessor;
    const std::u16string fragments[] = {
        u"a",  u"xml", u"\u00E9", u"\u00FC\u00DF", u"\u4E2D\u6587", u"\U0001F600",         u"\U00010348z",
        u"\r", u"\n",  u"\r\n",   u"\r\r\n",       u"\n\r",         u"<a b='\u00E9'/>\r\n"};
    std::mt19937 random(20261215);
    std::u16string model;
    for (int step = 0; step < 400; ++step)
    {
        const int action = int(random() % 10);
        if (action < 5 || model.empty())
        {
            // Insert at a random unit (inside a pair, the pair's start takes it).
            std::u16string fragment = fragments[random() % std::size(fragments)];
            if (random() % 3 == 0)
                fragment += fragments[random() % std::size(fragments)];
            Sci_Position at = Sci_Position(random() % (model.size() + 1));
            if (at > 0 && at < Sci_Position(model.size()) && model[size_t(at)] >= 0xDC00 &&
                model[size_t(at)] < 0xE000)
                --at;
            accessor.InsertText(at, QoString(fragment.c_str(), (long long)fragment.size()));
            model.insert(size_t(at), fragment);
        }
        else if (action < 8)
        {
            // Delete a random range of whole characters.
            Sci_Position from = Sci_Position(random() % model.size());
            Sci_Position to = std::min<Sci_Position>(Sci_Position(model.size()), from + 1 + random() % 6);
            auto low = [&](Sci_Position p)
            {
                return p > 0 && p < Sci_Position(model.size()) && model[size_t(p)] >= 0xDC00 &&
                       model[size_t(p)] < 0xE000;
            };
            if (low(from))
                --from;
            if (low(to))
                ++to;
            accessor.ReplaceRange(QoString(), from, to);
            model.erase(size_t(from), size_t(to - from));
        }
        else if (action == 8)
        {
            // The component's own edit in bytes: a line end typed at the caret.
            Sci_Position at = Sci_Position(random() % (model.size() + 1));
            if (at > 0 && at < Sci_Position(model.size()) && model[size_t(at)] >= 0xDC00 &&
                model[size_t(at)] < 0xE000)
                --at;
            window.Control()->InsertText(int(accessor.ToComponent(at)), wxS("\r\n"));
            model.insert(size_t(at), u"\r\n");
        }
        else
        {
            // Undo and redo of the last step.
            ASSERT_TRUE(accessor.CanUndo());
            accessor.Undo();
            accessor.Redo();
        }
        ExpectConversionsNaive(window, model);
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "after step " << step;
            return;
        }
    }
}

TEST(ScintillaPositionIndex, UnpairedSurrogatesAndZeroUnitsComeBackUnitForUnit)
{
    ScintillaTestWindow window;
    const char16_t raw[] = {u'a', 0xD800, u'b', 0, u'c', 0xDC00, 0xD83D, 0xDE00, u'\r', 0xDFFF};
    std::u16string text(raw, std::size(raw));
    window.accessor.AppendText(text.c_str(), Sci_Position(text.size()));
    EXPECT_EQ(std::u16string(window.accessor.GetText().View()), text);
    EXPECT_EQ(window.accessor.GetTextLength(), Sci_Position(text.size()));
    // A unit position inside the pair gives the pair's start.
    EXPECT_EQ(window.accessor.ToComponent(7), window.accessor.ToComponent(6));
    EXPECT_EQ(std::u16string(window.accessor.GetTextRange(6, 8).View()), u"\U0001F600");
}

namespace
{
// A document held in a string, its lines split at line feeds.
class StringSource : public ScintillaTextSource
{
public:
    std::string text;
    int64_t Length() const override { return int64_t(text.size()); }
    int64_t LineCount() const override { return int64_t(Starts().size()); }
    int64_t LineStart(int64_t line) const override
    {
        const std::vector<int64_t> starts = Starts();
        return line < int64_t(starts.size()) ? starts[size_t(line)] : Length();
    }
    int64_t LineFromPosition(int64_t position) const override
    {
        const std::vector<int64_t> starts = Starts();
        int64_t line = 0;
        while (line + 1 < int64_t(starts.size()) && starts[size_t(line + 1)] <= position)
            ++line;
        return line;
    }
    const char* Bytes() const override { return text.data(); }

private:
    std::vector<int64_t> Starts() const
    {
        std::vector<int64_t> starts{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts.push_back(int64_t(i + 1));
        return starts;
    }
};
} // namespace

// A line added after the index was last told (Enter after the last line break, asked about by a paint
// before the modification notice) is counted, not looked up past the index's end.
TEST(ScintillaPositionIndex, LinesTheIndexDoesNotKnowYetAreCountedFromTheStart)
{
    StringSource source;
    source.text = "ab\n\xc3\xa9" "d";
    ScintillaPositionIndex index;
    index.Rebuild(source);
    source.text = "ab\n\xc3\xa9" "d\n\n\xc3\xa9" "xyz";
    const std::u16string units = qo_scintilla::ToUnits(source.text.data(), source.text.size());
    for (int64_t byte = 0; byte < source.Length(); ++byte)
        EXPECT_EQ(index.UnitsFromBytes(source, byte),
                  qo_scintilla::CountUnits(source.text.data(), size_t(byte), source.text.size()))
            << "byte " << byte;
    EXPECT_EQ(units.size(), 11u);
}
