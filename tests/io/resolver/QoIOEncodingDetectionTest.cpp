/*
 * Checks how an encoding is worked out from the first bytes of a document, and whether a given
 * name fits what was found. A table of byte strings goes through DetectEncoding, which leaves
 * family, byte order and mark in a spec, and GetEncodingFamilyName turns that spec into a name.
 * The zero-byte counting is also compared with ReferenceZeroScan over fixed and pseudo-random
 * buffers, so a threshold changed in the detector has to change in that function too.
 * IsCompatibleEncoding is tested on specs filled in by hand and so does not depend on detection.
 */
#include "io/resolver/QoIOEncodingDetection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/resolver/QoIORecoderOptions.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioencodingdetectiontest
{
namespace
{
struct DetectCase
{
    const char* name;
    // Held as a std::string because the zeros inside are part of the input; its size, not a
    // terminator, says how many bytes the detector gets.
    std::string bytes;
    uint64_t flags;
    // In these rows 0 is byte-based text, 1 UTF-16, 2 UTF-32, 3 EBCDIC, 4 binary and 5
    // undetermined.
    int32_t family;
    // 1 is little-endian and 2 big-endian; 3 and 4 are the mixed UTF-32 orders 2143 and 3412. 0
    // goes with the families that have no byte order.
    int32_t byteOrder;
    bool mark;
    const char16_t* familyName; // null for binary and undetermined
};

const uint64_t kAll = QoIODecoderOptions::DetectAll;
const uint64_t kMarks = QoIODecoderOptions::DetectByteOrderMarks;
const uint64_t kShapes = QoIODecoderOptions::DetectFirstByteShapes;
const uint64_t kZeros = QoIODecoderOptions::DetectZeroBytes;

// Takes ints so that values such as 0xEF can be listed without a cast. Each is narrowed to char,
// and the detector gets the same bit pattern back when the data is read as uint8_t.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

std::string Ascii(const std::string& text)
{
    return text;
}

// Correct for ASCII input only, since the other byte of each pair is simply zero. No mark is
// written: "<" gives 00 3C big-endian and 3C 00 little-endian.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string s;
    for (char c : ascii)
    {
        if (bigEndian)
            s += '\0';
        s += c;
        if (!bigEndian)
            s += '\0';
    }
    return s;
}

// The expected name follows the mark: marked UTF-16 and UTF-32 give the generic name, unmarked
// ones the name with its byte order, and the mixed orders stay "UTF-32" either way. Byte-based
// text is UTF-8 with a mark and US-ASCII without. Rows that switch a flag off show which later
// test, if any, then decides: FF FE without the marks flag is found as UTF-16LE by its four zero
// pairs at 2, 4, 6 and 8, and so counts as unmarked.
const DetectCase kDetectCases[] = {
    // The table of the first four bytes, in its order.
    {"ucs4 be shape", B({0, 0, 0, 0x3C, 0, 0, 0, 0x3F}), kAll, 2, 2, false, u"UTF-32BE"},
    {"ucs4 be mark", B({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x3C}), kAll, 2, 2, true, u"UTF-32"},
    {"ucs4 le shape", B({0x3C, 0, 0, 0, 0x3F, 0, 0, 0}), kAll, 2, 1, false, u"UTF-32LE"},
    {"ucs4 le mark", B({0xFF, 0xFE, 0, 0, 0x3C, 0, 0, 0}), kAll, 2, 1, true, u"UTF-32"},
    {"ucs4 3412 shape", B({0, 0, 0x3C, 0}), kAll, 2, 4, false, u"UTF-32"},
    {"ucs4 3412 mark", B({0, 0, 0xFF, 0xFE}), kAll, 2, 4, true, u"UTF-32"},
    {"ucs4 2143 shape", B({0, 0x3C, 0, 0}), kAll, 2, 3, false, u"UTF-32"},
    {"ucs4 2143 mark", B({0xFE, 0xFF, 0, 0}), kAll, 2, 3, true, u"UTF-32"},
    {"utf16 be mark", B({0xFE, 0xFF, 0, 0x3C}), kAll, 1, 2, true, u"UTF-16"},
    {"utf16 le mark", B({0xFF, 0xFE, 0x3C, 0}), kAll, 1, 1, true, u"UTF-16"},
    {"utf16 be shape", Utf16("<?xml", true), kAll, 1, 2, false, u"UTF-16BE"},
    {"utf16 le shape", Utf16("<?xml", false), kAll, 1, 1, false, u"UTF-16LE"},
    {"utf8 mark", B({0xEF, 0xBB, 0xBF, 0x3C}), kAll, 0, 0, true, u"UTF-8"},
    {"ebcdic", B({0x4C, 0x6F, 0xA7, 0x94}), kAll, 3, 0, false, u"ebcdic-cp-us"},
    // Marks and shapes only with their flags.
    {"utf8 mark without flag", B({0xEF, 0xBB, 0xBF, 0x3C}), kShapes, 5, 0, false, nullptr},
    {"utf16 mark without flag", B({0xFF, 0xFE}) + Utf16("<?xml", false), kShapes | kZeros, 1, 1, false,
     u"UTF-16LE"},
    {"shape without flag", Utf16("<?xml", true), kMarks, 5, 0, false, nullptr},
    {"ebcdic without flag", B({0x4C, 0x6F, 0xA7, 0x94, 0x93}), kMarks | kZeros, 0, 0, false, u"US-ASCII"},
    // Shorter than four bytes: nothing is tested.
    {"three bytes", B({0xEF, 0xBB, 0xBF}), kAll, 5, 0, false, nullptr},
    {"empty", "", kAll, 5, 0, false, nullptr},
    // Zero-byte heuristics.
    {"plain ascii", Ascii("<root>text</root>"), kAll, 0, 0, false, u"US-ASCII"},
    {"utf16 be text", Utf16("data here", true), kAll, 1, 2, false, u"UTF-16BE"},
    {"utf16 le text", Utf16("data here", false), kAll, 1, 1, false, u"UTF-16LE"},
    {"utf32 be text", B({0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd', 0, 0, 0, 'e'}), kAll, 2, 2,
     false, u"UTF-32BE"},
    {"utf32 le text", B({'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd', 0, 0, 0, 'e', 0, 0, 0}), kAll, 2, 1,
     false, u"UTF-32LE"},
    {"aligned zero group", B({'a', 'b', 'c', 'd', 0, 0, 0, 0, 'e', 'f', 'g', 'h'}), kAll, 4, 0, false,
     nullptr},
    // Zeros that form no pattern: binary above four of them.
    {"five scattered zeros",
     B({'a', 'b', 'c', 0, 'd', 'e', 0, 'f', 'g', 0, 'h', 'i', 0, 'j', 'k', 0, 'l', 'm', 'n', 'o'}), kAll, 4,
     0, false, nullptr},
    {"four scattered zeros",
     B({'a', 'b', 'c', 0, 'd', 'e', 0, 'f', 'g', 0, 'h', 'i', 0, 'j', 'k', 'l', 'm', 'n'}), kAll, 0, 0, false,
     u"US-ASCII"},
    // The last three bytes are not counted.
    {"zeros in the tail", B({'a', 'b', 0, 'c', 'd', 'e', 0, 'f', 'g', 'h', 0, 0, 0}), kAll, 0, 0, false,
     u"US-ASCII"},
    {"no heuristics", Ascii("<root/>"), kMarks | kShapes, 5, 0, false, nullptr},
};

TEST(QoIOEncodingDetectionTest, DetectsFromFirstBytes)
{
    for (const DetectCase& c : kDetectCases)
    {
        SCOPED_TRACE(c.name);
        QoIOEncodingSpec spec;
        // The spec starts with stale values, so a detector that only wrote the fields it had found
        // would fail here: the name has to be emptied and the mark cleared for input without one.
        spec.name = u"left over";
        spec.hasBOM = 1;
        DetectEncoding(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), spec, c.flags);
        EXPECT_TRUE(spec.name.IsEmpty());
        EXPECT_EQ(spec.family, c.family);
        EXPECT_EQ(spec.byteOrder, c.byteOrder);
        EXPECT_EQ(spec.hasBOM != 0, c.mark);
        const char16_t* name = GetEncodingFamilyName(spec);
        // A null name is an expected result for binary and undetermined input, so it is tested
        // apart; building a u16string from it would be undefined.
        if (c.familyName == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_EQ(std::u16string(name ? name : u"(null)"), c.familyName);
    }
}

TEST(QoIOEncodingDetectionTest, ZeroPairsAreReadAtEvenPositions)
{
    // "x" then UTF-16BE text: the pairs are read at even positions, so the shifted text is counted
    // as little-endian pairs.
    std::string shifted = "x" + Utf16("abcdefgh", true);
    QoIOEncodingSpec spec;
    DetectEncoding(reinterpret_cast<const uint8_t*>(shifted.data()), shifted.size(), spec, kAll);
    // The pairs are (x,0), (a,0), (b,0), (c,0), so the fourth little-endian pair, at position 6,
    // settles it.
    EXPECT_EQ(spec.family, 1);
    EXPECT_EQ(spec.byteOrder, 1);
}

// The zero-byte reading, unit by unit from the first byte: the detector may pass over a leading
// stretch without zeros, so it must agree with this on every buffer.
void ReferenceZeroScan(const std::string& text, int32_t& family, int32_t& byteOrder)
{
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    uint64_t zeros = 0;
    // Lengths of the current runs, not totals: a group or pair of another form sets them back to
    // zero, and four in a row decide.
    int be32 = 0, le32 = 0, be16 = 0, le16 = 0;
    // Stopping four bytes before the end keeps b[i + 3] inside the buffer and leaves the last
    // three bytes uncounted. With 13 bytes the last i is 9, so zeros at 10, 11 and 12 add nothing.
    // Below four bytes the loop does not run at all.
    for (uint64_t i = 0; i + 4 <= text.size(); ++i)
    {
        zeros += b[i] == 0;
        if (i % 4 == 0)
        {
            const bool z0 = !b[i], z1 = !b[i + 1], z2 = !b[i + 2], z3 = !b[i + 3];
            // One aligned group of four zeros means binary at once, whatever the runs so far. The
            // comma expression sets both results and the cast to void lets the function return in
            // the same statement.
            if (z0 && z1 && z2 && z3)
                return void((family = 4, byteOrder = 0));
            if (z0 && z1 && z2)
            {
                le32 = 0;
                // For 00 00 00 61 repeated, the fourth group starts at position 12, so sixteen
                // bytes are enough.
                if (++be32 == 4)
                    return void((family = 2, byteOrder = 2));
            }
            else if (z1 && z2 && z3)
            {
                be32 = 0;
                if (++le32 == 4)
                    return void((family = 2, byteOrder = 1));
            }
            else
                be32 = le32 = 0;
        }
        // Pairs are looked at after the group at the same position, so UTF-32 wins where both
        // would finish. UTF-32 text cannot build up a UTF-16 run anyway: each 00 00 61 00 or 00 00
        // 00 61 holds a pair of two equal zeros, which resets both counters.
        if (i % 2 == 0)
        {
            const bool z0 = !b[i], z1 = !b[i + 1];
            if (z0 && !z1)
            {
                le16 = 0;
                if (++be16 == 4)
                    return void((family = 1, byteOrder = 2));
            }
            else if (!z0 && z1)
            {
                be16 = 0;
                if (++le16 == 4)
                    return void((family = 1, byteOrder = 1));
            }
            else
                be16 = le16 = 0;
        }
    }
    // Reached only when no run got to four. Five stray zeros make the data binary, four still pass
    // as text.
    family = zeros > 4 ? 4 : 0;
    byteOrder = 0;
}

TEST(QoIOEncodingDetectionTest, ZeroScanAgreesWithAFullScanWhereverTheFirstZeroFalls)
{
    // A stretch without zeros of every length up to 13, then UTF-16, UTF-32, scattered or no zeros,
    // and random tails.
    const std::string tails[] = {Utf16("abcdefgh", true), Utf16("abcdefgh", false),
                                 B({0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd'}),
                                 B({'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd', 0, 0, 0}),
                                 B({0, 'x', 'y', 0, 0, 'z', 0, 'w', 'v', 0, 'u', 0, 0}),
                                 B({0, 0, 0, 0}), "tail", ""};
    uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same inputs on every
    // run. The result is taken from the upper bits because the low bits of such a generator repeat
    // after a few steps.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<std::string> inputs;
    // Leads of 0 to 13 put the first zero at each remainder modulo 4 several times, which matters
    // because groups and pairs are read at fixed positions.
    for (size_t lead = 0; lead <= 13; ++lead)
    {
        // The three letters of "end" fill the uncounted stretch at the end, so every byte of the
        // tail itself is counted.
        for (const std::string& tail : tails)
            inputs.push_back(std::string(lead, 'q') + tail + "end");
        for (int n = 0; n < 40; ++n)
        {
            std::string random(lead, 'q');
            const size_t more = next() % 24;
            for (size_t k = 0; k < more; ++k)
                random += next() % 3 == 0 ? char(0) : char('a' + next() % 26);
            inputs.push_back(random);
        }
    }
    for (const std::string& text : inputs)
    {
        int32_t family = 0, byteOrder = 0;
        ReferenceZeroScan(text, family, byteOrder);
        QoIOEncodingSpec spec;
        DetectEncoding(reinterpret_cast<const uint8_t*>(text.data()), text.size(), spec, kZeros);
        // The scan answers 0 for such short input while the detector answers 5, so the two cannot
        // be compared. The detector has still been run on it, the empty buffer included.
        if (text.size() < 4)
            continue; // nothing is tested below four bytes
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(spec.family, family);
        EXPECT_EQ(spec.byteOrder, byteOrder);
    }
}

struct CompatibleCase
{
    const char16_t* name;
    int32_t family;
    int32_t byteOrder;
    bool mark;
    bool compatible;
};

// Byte-based input takes known names outside UTF-16 and UTF-32. For wide input a name with a byte
// order must match the detected one, while a generic name needs either a mark or little-endian
// order: "UTF-16" with order 2 fails unmarked and passes marked. With order 0 even a mark does not
// help. Undetermined input accepts the names tried except the empty one.
const CompatibleCase kCompatibleCases[] = {
    {u"ISO-8859-1", 0, 0, false, true},   {u"UTF-8", 0, 0, true, true},
    {u"Shift_JIS", 0, 0, false, true},    {u"utf-16", 0, 0, false, false},
    {u"UTF-16LE", 0, 0, false, false},    {u"UTF-32BE", 0, 0, false, false},
    {u"bogus", 0, 0, false, false},       {u"", 5, 0, false, false},
    {u"UTF-16", 1, 1, false, true},       {u"UTF-16LE", 1, 1, true, true},
    {u"UTF-16BE", 1, 1, false, false},    {u"UTF-16BE", 1, 2, false, true},
    {u"UTF-16", 1, 2, false, false},      {u"UTF-16", 1, 2, true, true},
    {u"UTF-8", 1, 1, false, false},       {u"UTF-16", 1, 0, true, false},
    {u"UTF-32", 2, 1, false, true},       {u"UTF-32LE", 2, 1, false, true},
    {u"UTF-32BE", 2, 2, false, true},     {u"UTF-32", 2, 2, false, false},
    {u"UTF-32", 2, 2, true, true},        {u"UTF-32", 2, 3, true, true},
    {u"UTF-32", 2, 4, false, false},      {u"UTF-16", 2, 1, false, false},
    {u"ebcdic-cp-us", 3, 0, false, true}, {u"IBM037", 3, 0, false, true}, // an alias of it
    {u"IBM500", 3, 0, false, false},      {u"UTF-8", 4, 0, false, false},
    {u"UTF-16BE", 5, 0, false, true},     {u"windows-1252", 5, 0, false, true},
};

TEST(QoIOEncodingDetectionTest, CompatibilityOfANameWithWhatWasDetected)
{
    for (const CompatibleCase& c : kCompatibleCases)
    {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " order " << c.byteOrder << " mark "
                                        << c.mark << " name " << QoString(c.name));
        QoIOEncodingSpec detected;
        detected.family = c.family;
        detected.byteOrder = c.byteOrder;
        detected.hasBOM = c.mark;
        EXPECT_EQ(IsCompatibleEncoding(c.name, detected), c.compatible);
    }
    EXPECT_FALSE(IsCompatibleEncoding(nullptr, QoIOEncodingSpec()));
}
} // namespace

} // namespace qoioencodingdetectiontest
