/*
 * Checks UTF-8 encoding and decoding in two ways: against tables of exact bytes and units, and
 * against Python's codec on generated texts. The generators draw short strings from small
 * alphabets of boundary values, so that broken and complete sequences both turn up often. Texts
 * travel to Python as hex and the answers are matched to them by index, so both lists must keep
 * the same order and size. Throughout, the length functions are held to the size of the string
 * that Encode or Decode really produces.
 */
#include "Libs/qocore/QoUTF8.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
// Appends byte by byte, so a zero byte is kept: {0x41, 0x00, 0x42} gives a string of size 3, where
// a C string would end after the first byte.
std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += static_cast<char>(v);
    return s;
}

// Texts built from the units where UTF-16 and UTF-8 have their edges: the ends of each UTF-8
// length, surrogates of both kinds, noncharacters and the replacement character itself.
std::vector<std::u16string> EdgeTexts()
{
    static const char16_t alphabet[] = {u'A',   0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800, 0xDBFF,
                                        0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0xFEFF, 0x00E9};
    // The seed is fixed and the draws use a plain remainder instead of a library distribution, so
    // every run and every standard library gets the same texts and a failing one can be found
    // again.
    std::mt19937 random(1234);
    std::vector<std::u16string> texts{u""};
    for (int i = 0; i < 1500; ++i)
    {
        std::u16string s;
        // The length, 0 to 6 units, is drawn once. Two of the 16 units are high surrogates and two
        // are low ones, so a given pair of neighbours forms a valid surrogate pair about once in
        // 64 draws; the other surrogates stand alone.
        for (unsigned n = random() % 7; n > 0; --n)
            s += alphabet[random() % std::size(alphabet)];
        texts.push_back(s);
    }
    return texts;
}

// Byte strings made of lead bytes, continuation bytes and bytes that never occur in UTF-8.
std::vector<std::string> EdgeByteStrings()
{
    // The continuation bytes sit on the borders that depend on the lead byte: after E0 the second
    // byte starts at A0, after ED it ends at 9F, after F0 it starts at 90 and after F4 it ends at
    // 8F.
    static const unsigned char alphabet[] = {0x41, 0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                             0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(4321);
    std::vector<std::string> texts{""};
    for (int i = 0; i < 3000; ++i)
    {
        std::string s;
        // With 0 to 5 bytes, a four-byte sequence can be complete with a byte to spare, or be cut
        // off by the end of the string.
        for (unsigned n = random() % 6; n > 0; --n)
            s += static_cast<char>(alphabet[random() % std::size(alphabet)]);
        texts.push_back(s);
    }
    return texts;
}
} // namespace

TEST(QoUTF8, EncodesEachLengthAndReplacesLoneSurrogates)
{
    struct Case
    {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"A", "A"},
        {u"\u0080", Bytes({0xC2, 0x80})},
        {u"\u07FF", Bytes({0xDF, 0xBF})},
        {u"\u0800", Bytes({0xE0, 0xA0, 0x80})},
        {u"\uFFFF", Bytes({0xEF, 0xBF, 0xBF})},
        {u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {u"\U0010FFFF", Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {std::u16string{0xD800}, Bytes({0xEF, 0xBF, 0xBD})},
        {std::u16string{0xDC00, u'x'}, Bytes({0xEF, 0xBF, 0xBD, 'x'})},
        // A high surrogate followed by another high one: only the second begins a pair.
        {std::u16string{0xD800, 0xD83D, 0xDE00}, Bytes({0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80})},
        // Low before high is two lone surrogates.
        {std::u16string{0xDE00, 0xD83D}, Bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        EXPECT_EQ(QoUTF8::Encode(c.text), c.utf8);
        // The length is in bytes and counts a lone surrogate as the three bytes of its
        // replacement: D800 D83D DE00 gives 3 + 4 = 7.
        EXPECT_EQ(QoUTF8::EncodedLength(c.text.data(), c.text.size()), c.utf8.size());
    }
}

TEST(QoUTF8, DecodesIllFormedInputPerMaximalSubpart)
{
    // One R stands for each longest beginning of a valid sequence, or for a single byte that can
    // begin none. In the long row F1 80 80, E1 80 and C2 give one R each before the 'b'. E0 80 AF
    // gives three, because 80 may not follow E0 and so the E0 is already cut off alone.
    const char16_t R = 0xFFFD;
    struct Case
    {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"", u""},
        {Bytes({0xC3, 0xA9}), u"\u00E9"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        // The example of the Unicode Standard (U+FFFD substitution of maximal subparts).
        {Bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
         std::u16string{u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
        {Bytes({0xC0, 0xAF}), std::u16string{R, R}},                   // overlong
        {Bytes({0xE0, 0x80, 0xAF}), std::u16string{R, R, R}},          // overlong
        {Bytes({0xED, 0xA0, 0x80}), std::u16string{R, R, R}},          // encoded surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), std::u16string{R, R, R, R}}, // beyond U+10FFFF
        {Bytes({0xF5}), std::u16string{R}},
        {Bytes({0xE2, 0x82}), std::u16string{R}},             // truncated at the end
        {Bytes({0xF0, 0x9F, 0x98}), std::u16string{R}},       // truncated at the end
        {Bytes({0xE2, 0x82, 0x41}), std::u16string{R, u'A'}}, // cut by an ASCII byte
        {Bytes({0x41, 0x00, 0x42}), std::u16string{u'A', 0, u'B'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexBytes(c.bytes));
        EXPECT_EQ(QoUTF8::Decode(c.bytes), c.text);
        // The result counts UTF-16 units, not characters: F0 9F 98 80 counts as 2.
        EXPECT_EQ(QoUTF8::DecodedLength(c.bytes.data(), c.bytes.size()), c.text.size());
    }
}

// Encoding agrees with Python's UTF-8 codec once lone surrogates are replaced (we never write
// them as three-byte sequences, as 'surrogatepass' would), and decoding the result gives that
// replaced text back.
TEST(QoUTF8, EncodingAgreesWithPython)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "/usr/bin/python3 is missing: the Python peer cannot judge UTF-8 encoding";
    const std::vector<std::u16string> texts = EdgeTexts();
    std::vector<std::string> input;
    for (const std::u16string& t : texts)
        input.push_back(PythonPeer::HexUnits(t));
    // The script prints one line for each input, in upper-case hex, because it is compared as text
    // with what HexBytes returns.
    const std::vector<std::string> expected = PythonPeer::Run(R"PY(
for h in lines:
    print(replaced(units(h)).encode('utf-8').hex().upper())
)PY",
                                                              input);
    // An assertion that ends the test: the loop below indexes the answers by text number and would
    // read past the end of a shorter list.
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(input[i]);
        const std::string utf8 = QoUTF8::Encode(texts[i]);
        EXPECT_EQ(PythonPeer::HexBytes(utf8), expected[i]);
        EXPECT_EQ(QoUTF8::EncodedLength(texts[i].data(), texts[i].size()), utf8.size());
        // The expected round trip is worked out here without the code under test. In D800 D800
        // DC00 the first unit has no low surrogate after it and becomes FFFD; the second has one,
        // so both halves of the pair are stepped over and stay. Without that step the low half
        // would be taken for a lone surrogate.
        std::u16string back = texts[i];
        for (size_t k = 0; k < back.size(); ++k)
        {
            const bool high = back[k] >= 0xD800 && back[k] <= 0xDBFF;
            const bool low = back[k] >= 0xDC00 && back[k] <= 0xDFFF;
            if (high && k + 1 < back.size() && back[k + 1] >= 0xDC00 && back[k + 1] <= 0xDFFF)
                ++k;
            else if (high || low)
                back[k] = 0xFFFD;
        }
        EXPECT_EQ(QoUTF8::Decode(utf8), back);
    }
}

TEST(QoUTF8, DecodingAgreesWithPythonReplace)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "/usr/bin/python3 is missing: the Python peer cannot judge UTF-8 decoding";
    const std::vector<std::string> texts = EdgeByteStrings();
    std::vector<std::string> input;
    for (const std::string& t : texts)
        input.push_back(PythonPeer::HexBytes(t));
    // Python's 'replace' handler also writes one U+FFFD per maximal subpart, so the two results
    // can be compared unit for unit.
    const std::vector<std::string> expected = PythonPeer::Run(R"PY(
for h in lines:
    print(hexunits(bytes.fromhex(h).decode('utf-8', 'replace')))
)PY",
                                                              input);
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(input[i]);
        const std::u16string text = QoUTF8::Decode(texts[i]);
        EXPECT_EQ(PythonPeer::HexUnits(text), expected[i]);
        EXPECT_EQ(QoUTF8::DecodedLength(texts[i].data(), texts[i].size()), text.size());
    }
}
