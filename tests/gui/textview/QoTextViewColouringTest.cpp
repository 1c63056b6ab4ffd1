#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/textview/QoTextViewColouring.h"
#include "tests/support/Utf8.h"

namespace
{
// One hex digit per unit.
std::string Styles(std::u16string_view text)
{
    std::vector<uint8_t> styles(text.size(), 0xFF);
    ColourXMLTextWindow(text.data(), text.size(), styles.data());
    std::string out;
    for (uint8_t s : styles)
        out += "0123456789abcdef"[s & 15];
    return out;
}

TEST(QoTextViewColouringTest, StylesByUnit)
{
    struct Case
    {
        const char16_t* text;
        const char* styles;
    };
    const Case cases[] = {
        {u"<a x=\"1\">t</a>", "61338848657227"},
        // A ">" inside a single-quoted value is value text; only the tag's own ">" closes it.
        {u"<a x='>'>b", "6133884865"},
        // An empty element leaves no after-start-tag: the text after it is recovered as data.
        {u"<a/>b", "61665"},
        {u"<!-a-->", "9999999"},
        {u"<!-- c -->x", "9999aaa9995"},
        {u"<![CDATA[<a>]]>x", "ccccccccccccccc5"},
        {u"<?pi x?>t", "dddddddd5"},
        {u"<!DOCTYPE a [<!ENTITY e \">\">]>x", "eeeeeeeeeeeeeeeeeeeeeeeeeeeeee5"},
        {u"<%= x %>y", "ffffffff5"},
        {u"a]]>b", "5eee5"},
        {u"</b>", "7227"},
        {u"<a  b = 'v' >", "6133338884836"},
        // A piece that begins inside a tag.
        {u"x='1'>t", "5555565"},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.styles, Styles(c.text)) << Utf8(c.text);
}

TEST(QoTextViewColouringTest, MarkersSplitByTheWindowEndAreNotSeen)
{
    // "<!-" with no fourth unit opens no comment but a declaration, as "<![CDATA" without its "[" does.
    EXPECT_EQ("eee", Styles(u"<!-"));
    EXPECT_EQ("eeeeeeee", Styles(u"<![CDATA"));
    EXPECT_EQ("dd", Styles(u"<?"));
}
} // namespace
