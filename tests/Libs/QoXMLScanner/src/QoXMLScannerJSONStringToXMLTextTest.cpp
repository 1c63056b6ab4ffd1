#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerjsonstringtoxmltexttest
{
namespace
{
std::u16string Convert(const std::u16string& json)
{
    QoString out(u"old content");
    QoXMLScanner_JSONStringToXMLText(json.c_str(), out);
    return std::u16string(out.c_str(), static_cast<size_t>(out.GetLength()));
}

TEST(QoXMLScannerJSONStringToXMLText, EscapesAndReferences)
{
    struct Case
    {
        std::u16string json;
        std::u16string xml;
    } const cases[] = {
        {u"a\\u00e9<b\\n", u"a&#x00e9;&lt;b&#10;"},
        {u"", u""},
        {u"x&y>z\"", u"x&amp;y>z\""},
        {u"\\\"\\/\\\\", u"\"/\\"},
        {u"\\b\\f\\n\\r\\t", u"&#8;&#12;&#10;&#13;&#9;"},
        {u"\\u00E9\\uABcd", u"&#x00E9;&#xABcd;"},
        // A pair written as two escapes is one character; a half without its partner stays as written.
        {u"\\ud83d\\ude00", u"&#x1F600;"},
        {u"x\\uDBFF\\uDFFFy", u"x&#x10FFFF;y"},
        {u"\\ud83d\\u0041", u"&#xd83d;&#x0041;"},
        {u"\\ude00\\ud83d", u"&#xde00;&#xd83d;"},
        {u"\\ud83d", u"&#xd83d;"},
        {u"\\q", u""},
        // Not from a scanned string, but never read past the end: the short escape is dropped.
        {u"a\\u12", u"a12"},
        {u"a\\", u"a"},
        {u"\\u", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.json), c.xml) << PythonPeer::HexUnits(c.json);
    QoString out(u"kept?");
    QoXMLScanner_JSONStringToXMLText(nullptr, out);
    EXPECT_TRUE(out.IsEmpty());
}

// The units of an XML text with its references resolved (each reference one unit here).
std::u16string Resolve(const std::u16string& xml)
{
    std::u16string out;
    for (size_t i = 0; i < xml.size(); ++i)
    {
        if (xml[i] != u'&')
        {
            out += xml[i];
            continue;
        }
        const size_t end = xml.find(u';', i);
        const std::u16string body = xml.substr(i + 1, end - i - 1);
        if (body == u"amp")
            out += u'&';
        else if (body == u"lt")
            out += u'<';
        else
        {
            const unsigned long code =
                body[1] == u'x' ? std::stoul(std::string(body.begin() + 2, body.end()), nullptr, 16)
                                : std::stoul(std::string(body.begin() + 1, body.end()));
            // A character beyond the first plane is written as its surrogate pair.
            if (code > 0xFFFF)
            {
                out += char16_t(0xD800 + ((code - 0x10000) >> 10));
                out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            else
                out += char16_t(code);
        }
        i = end;
    }
    return out;
}

// Python's JSON decoder reads the same string: the XML text, references resolved, holds its units.
TEST(QoXMLScannerJSONStringToXMLText, AgreesWithPythonsJSONDecoder)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3 to compare with";
    const std::vector<std::u16string> pieces = {
        u"a",       u"&",    u"<",      u">",   u"\\\"",    u"\\\\",    u"\\/",     u"\\b",
        u"\\f",     u"\\n",  u"\\r",    u"\\t", u"\\u0041", u"\\u00e9", u"\\uFFFF", u"\\ud83d",
        u"\\uDE00", u"\xE9", u"\x4E2D", u" ",   u"'",       u";"};
    std::mt19937 random(7);
    std::vector<std::u16string> texts;
    std::vector<std::string> input;
    for (int n = 0; n < 500; ++n)
    {
        std::u16string text;
        for (int k = random() % 12; k > 0; --k)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
        input.push_back(PythonPeer::HexUnits(text));
    }
    const std::vector<std::string> decoded = PythonPeer::Run(R"PY(
import json
for line in lines:
    print(hexunits(json.loads('"' + units(line) + '"')))
)PY",
                                                             input);
    ASSERT_EQ(decoded.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(PythonPeer::HexUnits(Resolve(Convert(texts[i]))), decoded[i]) << input[i];
}
} // namespace

} // namespace qoxmlscannerjsonstringtoxmltexttest
