/*
 * Checks the conversions QoString applies to its own text: to UTF-8 byte values and back, XML
 * escaping and entity decoding, and percent-encoding in both directions. Tables of hand-written
 * cases fix the exact results, including those for ill-formed input. Seeded random texts then go
 * through EscapeURI and UnescapeURI and are compared with Python's urllib.parse, or with the text
 * they started from. UTF-16 table entries and random texts enter through Make; Python gets them as
 * hex, one line per text, so index i means the same case on both sides. Some tests also compare
 * block pointers or capacities, because reuse and growth of the buffer are part of what is
 * checked.
 */
#include "Libs/qocore/QoString.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/StringText.h"

namespace
{
std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}

QoString Make(const std::u16string& text)
{
    // The length is passed along with the pointer, so the string gets its size from the source
    // text and not from a search for a terminating zero.
    return QoString(text.data(), static_cast<long long>(text.size()));
}

// U+FFFD, the Unicode replacement character, which the tables expect wherever input is ill-formed.
const char16_t R = 0xFFFD;

bool IsHexDigit(char16_t c)
{
    // Both letter cases count: EscapeURI writes upper-case digits, while some of the pieces mixed
    // in later use lower case, as in "%a4".
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
} // namespace

// --- UTF-8 ---

TEST(QoStringUTF8, ToUTF8UnitsStoresOneByteValuePerUnit)
{
    struct Case
    {
        std::u16string text;
        std::u16string units;
    } cases[] = {
        {u"", u""},
        {u"abc", u"abc"},
        {u"\u00E4", Units({0xC3, 0xA4})},
        {u"a\u20ACb", Units({u'a', 0xE2, 0x82, 0xAC, u'b'})},
        {u"\U0001F600", Units({0xF0, 0x9F, 0x98, 0x80})},
        {Units({0xD800, u'x'}), Units({0xEF, 0xBF, 0xBD, u'x'})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        QoString s = Make(c.text);
        s.ToUTF8Units();
        EXPECT_EQ(Text(s), c.units);
        // Only a lower bound is required: the conversion can lengthen the text, and how much room
        // it leaves beyond that is not fixed here.
        EXPECT_GE(s.GetCapacity(), static_cast<long long>(c.units.size()));
    }
}

TEST(QoStringUTF8, ConvertFromUTF8StringReplacesInvalidInput)
{
    // The number of replacement characters matters. E2 82 is the start of a valid sequence cut
    // short and gives one. ED A0 80 would encode a surrogate: A0 may not follow ED, so each of the
    // three bytes is ill-formed on its own and gives one. The literal after \xFF is split because
    // 'b' is a hex digit and would otherwise be read as part of the escape.
    struct Case
    {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {nullptr, u""},
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF"
         "b",
         Units({u'a', R, u'b'})},
        {"\xE2\x82", Units({R})},
        {"\xED\xA0\x80", Units({R, R, R})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes ? c.bytes : "(null)");
        // The string starts with text so that the null and empty inputs show that old content is
        // cleared, not kept.
        QoString s(u"previous text");
        s.ConvertFromUTF8String(c.bytes);
        EXPECT_EQ(Text(s), c.text);
        EXPECT_EQ(s.GetLength(), static_cast<long long>(c.text.size()));
    }
}

TEST(QoStringUTF8, ConvertFromUTF8StringReusesACapacityThatFits)
{
    QoString s(QoStringPos(40), false);
    const char16_t* block = s.c_str();
    // The five bytes become three units, well within the 40 asked for above, so the block must
    // stay. The literal is split to keep "bc" out of the \xA4 escape.
    s.ConvertFromUTF8String("\xC3\xA4"
                            "bc");
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(Text(s), u"\u00E4bc");
}

// --- XML ---

TEST(QoStringXML, EscapeXML)
{
    // The flag turns on escaping of both quote characters, and extra lists further characters to
    // escape. Those without a named entity become decimal references: U+00E9 gives &#233; and '|'
    // gives &#124;. Control characters are written the same way, 0x0B as &#11;, but tab, line feed
    // and carriage return stay as they are.
    struct Case
    {
        std::u16string text;
        bool quotes;
        const char16_t* extra;
        std::u16string expected;
    } cases[] = {
        {u"a<b & c", false, nullptr, u"a&lt;b &amp; c"},
        {u"x>y", false, nullptr, u"x&gt;y"},
        {u"it's", false, nullptr, u"it's"},
        {u"it's", true, nullptr, u"it&apos;s"},
        {u"say \"hi\"", false, nullptr, u"say \"hi\""},
        {u"say \"hi\"", true, nullptr, u"say &quot;hi&quot;"},
        {Units({u'a', 0x01, u'b'}), false, nullptr, u"a&#1;b"},
        {Units({0x08, 0x0B, 0x0C, 0x0E, 0x1F}), false, nullptr, u"&#8;&#11;&#12;&#14;&#31;"},
        {u"a\tb\nc\rd", false, nullptr, u"a\tb\nc\rd"},
        {u"caf\u00E9", false, u"\u00E9", u"caf&#233;"},
        {u"a|b", false, u"|\u00E9", u"a&#124;b"},
        // A character with an entity of its own keeps it, also when listed as extra.
        {u"a&b", false, u"&", u"a&amp;b"},
        {u"\u00E9", false, nullptr, u"\u00E9"},
        {u"", true, u"x", u""},
        {u"<<>>", false, nullptr, u"&lt;&lt;&gt;&gt;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        QoString s = Make(c.text);
        s.EscapeXML(c.quotes, c.extra);
        EXPECT_EQ(Text(s), c.expected);
    }
}

TEST(QoStringXML, EscapeXMLTextAppendsOnlyWhenSomethingIsEscaped)
{
    // The output starts with text of its own, which makes appending distinguishable from
    // replacing.
    QoString out(u"head:");
    EXPECT_FALSE(QoString::EscapeXMLText(u"nothing to do", out, true, nullptr));
    EXPECT_EQ(Text(out), u"head:");
    // A null source counts as nothing to escape. That it also leaves the output alone shows in the
    // comparison after the next call.
    EXPECT_FALSE(QoString::EscapeXMLText(nullptr, out, true, nullptr));
    EXPECT_TRUE(QoString::EscapeXMLText(u"a<b", out, true, nullptr));
    EXPECT_EQ(Text(out), u"head:a&lt;b");

    // Text that needs no escaping keeps its block.
    QoString s(u"plain text");
    const char16_t* block = s.c_str();
    s.EscapeXML(true, u"#");
    EXPECT_EQ(s.c_str(), block);
}

TEST(QoStringXML, EscapeXMLTextGrowsByDoublingWithAMinimumOf1024)
{
    QoString out;
    // Four units are needed, far below the minimum, so the minimum decides the capacity.
    ASSERT_TRUE(QoString::EscapeXMLText(u"<", out, false, nullptr));
    EXPECT_EQ(out.GetCapacity(), 1024);

    // 300 × "&lt;" needs 1,200 units: the step that first needs 1,028 makes the block 2,056.
    QoString big;
    // 256 entities of 4 units fill the first 1,024 exactly, so it is the 257th that forces the
    // growth. The doubled block then holds all 300.
    const std::u16string source(300, u'<');
    ASSERT_TRUE(QoString::EscapeXMLText(source.c_str(), big, false, nullptr));
    EXPECT_EQ(big.GetLength(), 1200);
    EXPECT_EQ(big.GetCapacity(), 2056);
}

TEST(QoStringXML, EscapeXMLTextIntoTheStringItReads)
{
    QoString s(u"a<b");
    // Source and output share one block, and appending makes that block grow. The source must stay
    // readable until the end, and the text added must come from the original three units only, not
    // from what was just appended.
    ASSERT_TRUE(QoString::EscapeXMLText(s.c_str(), s, false, nullptr));
    EXPECT_EQ(Text(s), u"a<ba&lt;b");
}

TEST(QoStringXML, UnescapeEntities)
{
    // The two flags switch numeric and named references separately; a reference of a kind that is
    // off stays as text. Zero becomes '?', so no NUL enters the string. The large numbers guard
    // against narrowing: 65601 is 0x10041, whose low 16 bits are 0x41, and 0x100000041 has 0x41 in
    // its low 32 bits, so a value cut to either width would wrongly read as "A". In "&&amp;" the
    // first '&' starts nothing and stays, and the second is still recognised.
    struct Case
    {
        std::u16string text;
        bool numeric, named;
        std::u16string expected;
    } cases[] = {
        {u"&#65;&#x42;&amp;&foo;&#;", true, true, u"AB&&foo;&#;"},
        {u"&#0;", true, true, u"?"},
        {u"&#x0;", true, true, u"?"},
        {u"&lt;&gt;&quot;&apos;&amp;", true, true, u"<>\"'&"},
        {u"&amp;amp;", true, true, u"&amp;"}, // one pass, no rescan
        {u"&#65;&amp;", false, true, u"&#65;&"},
        {u"&#65;&amp;", true, false, u"A&amp;"},
        {u"&#X41;", true, true, u"&#X41;"}, // only a lower-case x is hexadecimal
        {u"&#x4a;&#x4A;", true, true, u"JJ"},
        {u"&#65", true, true, u"&#65"},
        {u"&#x;", true, true, u"&#x;"},
        {u"&#6 5;", true, true, u"&#6 5;"},
        {u"&AMP;&lt", true, true, u"&AMP;&lt"},
        {u"a & b &", true, true, u"a & b &"},
        {u"&&amp;", true, true, u"&&"},
        {u"no references", true, true, u"no references"},
        {u"&#00065;", true, true, u"A"},
        // References beyond U+FFFF become surrogate pairs.
        {u"&#x1F600;", true, true, u"\U0001F600"},
        {u"&#128512;", true, true, u"\U0001F600"},
        {u"&#x10FFFF;", true, true, u"\U0010FFFF"},
        {u"&#x10041;", true, true, u"\U00010041"}, // not a wrapped "A"
        {u"&#65601;", true, true, u"\U00010041"},
        {u"x&#x1F600;y&amp;", true, true, u"x\U0001F600y&"},
        // Beyond U+10FFFF there is no character: the reference stays as it was.
        {u"&#x110000;", true, true, u"&#x110000;"},
        {u"&#1114112;", true, true, u"&#1114112;"},
        {u"&#x100000041;&amp;", true, true, u"&#x100000041;&"},
        {u"&#99999999999999999999999;", true, true, u"&#99999999999999999999999;"},
        {u"&#xD800;", true, true, Units({0xD800})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        QoString s = Make(c.text);
        s.UnescapeEntities(c.numeric, c.named);
        EXPECT_EQ(Text(s), c.expected);
        // A decoded reference is shorter than its source, so the stored length has to shrink with
        // the text.
        EXPECT_EQ(s.GetLength(), static_cast<long long>(c.expected.size()));
    }
}

// --- URIs ---

TEST(QoStringURI, EscapeURI)
{
    // Mode 0 keeps the characters that structure a URI, such as '/', '?' and '='; mode 1 encodes
    // those too, as for a single component. Other characters are encoded by UTF-8 byte with
    // upper-case digits: U+00E4 is C3 A4 and gives %C3%A4. A lone surrogate is encoded as U+FFFD,
    // hence %EF%BF%BD.
    struct Case
    {
        std::u16string text;
        int mode;
        std::u16string expected;
    } cases[] = {
        {u"a b/\u00E4?x=1", 0, u"a%20b/%C3%A4?x=1"},
        {u"a b/\u00E4?x=1", 1, u"a%20b%2F%C3%A4%3Fx%3D1"},
        {u"", 0, u""},
        {u"!#$&'()*+,-./:;=?@[\\]_~", 0, u"!#$&'()*+,-./:;=?@[\\]_~"},
        {u"\"%<>^`{|}", 0, u"%22%25%3C%3E%5E%60%7B%7C%7D"},
        {u";/?:@&=+$,", 1, u"%3B%2F%3F%3A%40%26%3D%2B%24%2C"},
        {u"!#'()*-.[\\]_~aZ09", 1, u"!#'()*-.[\\]_~aZ09"},
        {Units({0x01, 0x1F, 0x20, 0x7F}), 0, u"%01%1F%20%7F"},
        {u"\U0001F600", 1, u"%F0%9F%98%80"},
        {Units({0xDC00}), 0, u"%EF%BF%BD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        QoString s = Make(c.text);
        s.EscapeURI(c.mode);
        EXPECT_EQ(Text(s), c.expected);
    }
}

TEST(QoStringURI, UnescapeURI)
{
    // Escapes yield bytes that are decoded as UTF-8 together. In "%C3%28" the lead byte C3 lacks
    // its continuation, so it becomes U+FFFD and 28 is still read as '('. A raw U+00A4 after %C3
    // is a character, not a byte, and does not complete the sequence. "%%" is consumed as a pair,
    // so in "%%41" the digits stay plain text. A single '%' at the very end is kept, unlike '%'
    // with one digit.
    struct Case
    {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"a%20b%C3%A4%%x%", u"a b\u00E4%x%"},
        {u"50%!", u"50"},
        {u"%41%62%2f", u"Ab/"},
        {u"%", u"%"},
        {u"%%", u"%"},
        {u"%%41", u"%41"},
        {u"%zz", u"z"},   // '%' and the first non-digit are dropped
        {u"%4g!", u"!"},  // '%' with one digit is dropped with both
        {u"ab%4", u"ab"}, // ... also at the very end
        {u"%C3", Units({R})},
        {u"%C3%28", Units({R, u'('})},
        {u"%F0%9F%98%80", u"\U0001F600"},
        {u"%ED%A0%80", Units({R, R, R})},
        {u"no escapes \u00E4", u"no escapes \u00E4"},
        // Characters that stand for themselves keep their value next to escapes.
        {u"caf\u00E9%20au%20lait", u"caf\u00E9 au lait"},
        {u"\u65E5\u672C%2F\U0001F600", u"\u65E5\u672C/\U0001F600"},
        {u"%C3\u00A4", Units({R, 0xA4})},
        {Units({0xD800, u'%', u'2', u'0'}), Units({R, u' '})},
        // A NUL byte ends the text.
        {u"ab%00cd", u"ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(PythonPeer::HexUnits(c.text));
        QoString s = Make(c.text);
        s.UnescapeURI();
        EXPECT_EQ(Text(s), c.expected);
    }
}

TEST(QoStringURI, UnescapeURIWithoutPercentKeepsTheBlock)
{
    // The '+' must survive too: it is not read as a blank.
    QoString s(u"a+b\u00E4");
    const char16_t* block = s.c_str();
    s.UnescapeURI();
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(Text(s), u"a+b\u00E4");
}

namespace
{
// Random texts over characters that matter to percent-encoding: ASCII punctuation of each class,
// blanks, controls, non-ASCII of each UTF-8 length, pairs and lone surrogates.
std::vector<std::u16string> URITexts(unsigned seed, bool loneSurrogates)
{
    std::u16string alphabet = u"aZ09 \t!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\u00E4\u00A0\u20AC\u007F\u0001";
    alphabet += u"\U0001F600";
    if (loneSurrogates)
        alphabet += Units({0xD800, 0xDC00});
    // The standard fixes the output of mt19937 for a given seed, and plain % avoids the
    // distribution classes, whose results differ between libraries. A failing text therefore comes
    // back on the next run.
    std::mt19937 random(seed);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 600; ++i)
    {
        std::u16string s;
        // Lengths run from 0 to 8, and each draw takes one UTF-16 unit, not one whole character.
        for (unsigned n = random() % 9; n > 0; --n)
            s += alphabet[random() % alphabet.size()];
        texts.push_back(s);
    }
    return texts;
}
} // namespace

// Mode 0 keeps what urllib.parse.quote keeps with safe="!#$&'()*+,/:;=?@[\]" and mode 1 what it
// keeps with safe="!#'()*[\]" (quote always keeps letters, digits and "_.-~"); both percent-encode
// UTF-8. Lone surrogates are encoded as U+FFFD, so Python gets the text with them replaced.
TEST(QoStringURI, EscapeURIAgreesWithPythonQuote)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "/usr/bin/python3 is missing: urllib.parse.quote cannot judge EscapeURI";
    const std::vector<std::u16string> texts = URITexts(77, true);
    std::vector<std::string> input;
    for (const std::u16string& t : texts)
        input.push_back(PythonPeer::HexUnits(t));
    // The script does not define lines, units, replaced or hexunits; it relies on Run to provide
    // them. The C++ raw string passes "\\" through unchanged, and Python reads it as one
    // backslash. Each input yields one output line, mode 0 and mode 1 separated by a blank.
    const std::vector<std::string> expected = PythonPeer::Run(R"PY(
from urllib.parse import quote
for h in lines:
    s = replaced(units(h))
    print(hexunits(quote(s, safe="!#$&'()*+,/:;=?@[\\]")) + ' ' + hexunits(quote(s, safe="!#'()*[\\]")))
)PY",
                                                              input);
    // Must be an ASSERT: the loop below indexes expected by the position in texts.
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(input[i]);
        QoString mode0 = Make(texts[i]), mode1 = Make(texts[i]);
        mode0.EscapeURI(0);
        mode1.EscapeURI(1);
        EXPECT_EQ(PythonPeer::HexUnits(mode0.View()) + ' ' + PythonPeer::HexUnits(mode1.View()), expected[i]);
    }
}

// UnescapeURI and urllib.parse.unquote agree on text whose '%' all start two-digit escapes other
// than %00: both turn escapes into bytes, read the bytes as UTF-8 with U+FFFD for ill-formed parts
// (per maximal subpart) and keep every other character. Inputs are EscapeURI results with raw
// characters and escapes of stray UTF-8 bytes mixed in.
TEST(QoStringURI, UnescapeURIAgreesWithPythonUnquote)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "/usr/bin/python3 is missing: urllib.parse.unquote cannot judge UnescapeURI";
    // Several pieces are only parts of a UTF-8 sequence. They can stay ill-formed or meet by
    // chance: %E2%82 followed by %AC reads as U+20AC.
    static const char16_t* const pieces[] = {u"%C3",        u"%a4", u"%E2%82", u"%AC",    u"%F0%9F",
                                             u"%FF",        u"%2f", u"%41",    u"\u00E4", u"\u65E5",
                                             u"\U0001F600", u"x",   u" "};
    std::mt19937 random(99);
    std::vector<std::u16string> texts;
    for (const std::u16string& t : URITexts(5, false))
    {
        QoString escaped = Make(t);
        escaped.EscapeURI(random() % 2);
        std::u16string text = Text(escaped);
        // The + 1 lets a piece also land at the end of the text.
        for (unsigned n = random() % 4; n > 0; --n)
            text.insert(random() % (text.size() + 1), pieces[random() % std::size(pieces)]);
        // Escapes must stay whole: keep only texts where no escape was cut ...
        bool whole = true;
        // An insertion can fall inside an escape: "x" put into "%20" after the '%' gives "%x20",
        // which UnescapeURI would shorten and unquote would keep. The k + 2 test also rejects a
        // '%' with fewer than two units after it.
        for (size_t k = 0; k < text.size(); ++k)
            if (text[k] == u'%' &&
                (k + 2 >= text.size() || !IsHexDigit(text[k + 1]) || !IsHexDigit(text[k + 2])))
                whole = false;
        // ... and never between the halves of a surrogate pair.
        for (size_t k = 0; k < text.size(); ++k)
        {
            const bool high = text[k] >= 0xD800 && text[k] <= 0xDBFF;
            // Steps over the low half of a complete pair, so that the next round does not take it
            // for a lone one. Raw pairs here come from the U+1F600 piece, which a later insertion
            // can split.
            if (high && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF)
                ++k;
            else if (text[k] >= 0xD800 && text[k] <= 0xDFFF)
                whole = false;
        }
        if (whole && text.find(u"%00") == std::u16string::npos)
            texts.push_back(text);
    }
    // The filter drops texts, so this makes sure that enough of the 600 remain for the comparison
    // to mean something.
    ASSERT_GT(texts.size(), 300u);
    std::vector<std::string> input;
    for (const std::u16string& t : texts)
        input.push_back(PythonPeer::HexUnits(t));
    // With errors='replace' Python puts U+FFFD in place of ill-formed bytes, the same choice
    // UnescapeURI makes.
    const std::vector<std::string> expected = PythonPeer::Run(R"PY(
from urllib.parse import unquote
for h in lines:
    print(hexunits(unquote(units(h), errors='replace')))
)PY",
                                                              input);
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(input[i]);
        QoString s = Make(texts[i]);
        s.UnescapeURI();
        EXPECT_EQ(PythonPeer::HexUnits(s.View()), expected[i]);
    }
}

// Where the two differ, by design: we read "%%" as one '%', drop a '%' that starts no escape
// together with what follows it, end the text at %00 and replace lone surrogates; unquote keeps all
// of these as they are. Python is asked too, so that the table states both sides truly.
TEST(QoStringURI, UnescapeURIDiffersFromPythonUnquote)
{
    // The same input has one expected result per side. For "ab%00cd" ours stops after two units,
    // while Python returns five with the NUL in the middle.
    struct Case
    {
        std::u16string text;
        std::u16string ours;
        std::u16string python;
    } cases[] = {
        {u"100%%", u"100%", u"100%%"},
        {u"50%!", u"50", u"50%!"},
        {u"%4g", u"", u"%4g"},
        {u"ab%4", u"ab", u"ab%4"},
        {u"ab%00cd", u"ab", Units({u'a', u'b', 0, u'c', u'd'})},
        {Units({u'%', u'2', u'0', 0xD800}), Units({u' ', R}), Units({u' ', 0xD800})},
    };
    std::vector<std::string> input;
    // Our column is checked first, so it is covered even where Python is not available.
    for (const Case& c : cases)
    {
        QoString s = Make(c.text);
        s.UnescapeURI();
        EXPECT_EQ(Text(s), c.ours) << PythonPeer::HexUnits(c.text);
        input.push_back(PythonPeer::HexUnits(c.text));
    }
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI()
            << "/usr/bin/python3 is missing: unquote's side of the table is not checked";
    const std::vector<std::string> python = PythonPeer::Run(R"PY(
from urllib.parse import unquote
for h in lines:
    print(hexunits(unquote(units(h), errors='replace')))
)PY",
                                                            input);
    ASSERT_EQ(python.size(), std::size(cases));
    for (size_t i = 0; i < python.size(); ++i)
        EXPECT_EQ(python[i], PythonPeer::HexUnits(cases[i].python)) << input[i];
}

TEST(QoStringURI, UnescapeURIUndoesEscapeURI)
{
    for (const std::u16string& t : URITexts(3, true))
    {
        // UnescapeURI is not told the mode, so it has to undo both. This works because either mode
        // writes '%' itself as %25.
        for (int mode : {0, 1})
        {
            QoString s = Make(t);
            s.EscapeURI(mode);
            s.UnescapeURI();
            std::u16string expected = t;
            // Only lone surrogates fail to come back: 0xD800 is escaped as %EF%BF%BD, which
            // decodes to U+FFFD. The expected text gets the same replacement, and complete pairs
            // are stepped over so that their low half is left alone.
            for (size_t k = 0; k < expected.size(); ++k)
            {
                const bool high = expected[k] >= 0xD800 && expected[k] <= 0xDBFF;
                if (high && k + 1 < expected.size() && expected[k + 1] >= 0xDC00 && expected[k + 1] <= 0xDFFF)
                    ++k;
                else if (expected[k] >= 0xD800 && expected[k] <= 0xDFFF)
                    expected[k] = R;
            }
            EXPECT_EQ(Text(s), expected) << PythonPeer::HexUnits(t) << " mode " << mode;
        }
    }
}
