/*
 * Checks the conversions between UTF-16 and UTF-8 in both directions, and that malformed input
 * turns into U+FFFD.
 */
#include "platform/win32/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(PathTextTest, ConvertsBetweenUTF16AndUTF8)
{
    const struct
    {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"/tmp/a b.xml", "/tmp/a b.xml"},
        {u"/caf\u00E9/\u20AC", "/caf\xC3\xA9/\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QoUTF16ToUTF8(c.utf16), c.utf8);
        EXPECT_EQ(QoUTF8ToUTF16(c.utf8), c.utf16);
    }
}

TEST(PathTextTest, BrokenInputBecomesReplacementCharacters)
{
    // The unpaired surrogate becomes one U+FFFD and the letter after it survives. The expected
    // literal is split because \xBDa would be read as one escape.
    EXPECT_EQ(QoUTF16ToUTF8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD"
                                                                         "a");
    EXPECT_EQ(QoUTF16ToUTF8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    // Each rejected byte gives its own U+FFFD: ED A0 80 becomes three, the cut-off E2 82 two.
    const struct
    {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"\xC3", u"\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoUTF8ToUTF16(c.utf8), c.utf16);
    EXPECT_EQ(QoPathToUTF8(nullptr), "");
}
} // namespace
