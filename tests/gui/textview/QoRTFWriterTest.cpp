#include "gui/textview/QoRTFWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/Utf8.h"

// Named apart from the other tests, which share a unity batch with these.
namespace rtf_writer_test
{
QoRTFStyleTable Table()
{
    QoRTFStyleTable table;
    table.face = u"Mono";
    table.styles[1].fore = 0x0000FF; // red
    table.styles[1].bold = true;
    table.styles[2].fore = 0x00FF00;
    table.styles[2].italic = true;
    table.styles[2].underline = true;
    table.styles[2].points = 12;
    table.styles[3].back = 0x123456;
    return table;
}

// The header and colour table that every text of Table() starts with.
std::string Head()
{
    std::string out = "{\\rtf1{\\fonttbl{\\f0 Mono;}}{\\colortbl ";
    const QoRTFStyleTable table = Table();
    for (int pass = 0; pass < 2; ++pass)
        for (const QoRTFStyle& s : table.styles)
        {
            const COLORREF c = pass == 0 ? s.fore : s.back;
            out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                   "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
        }
    return out + ";}";
}

std::string Write(std::u16string_view text, const std::vector<unsigned char>& styles)
{
    return Utf8(QoWriteStyledTextAsRTF(Table(), text, styles.data()));
}

TEST(QoRTFWriterTest, HeaderColourTableAndRuns)
{
    const std::string plain = "\\highlight32\\f0\\fs20\\cf0 ";
    const struct
    {
        std::u16string text;
        std::vector<unsigned char> styles;
        std::string body;
    } cases[] = {
        {u"", {}, ""},
        // One style, one run header; braces and backslashes escaped.
        {u"a{b}\\c", {0, 0, 0, 0, 0, 0}, plain + "a\\{b\\}\\\\c"},
        // CR LF is one paragraph; LF and CR alone are one each.
        {u"x\r\ny\nz\rw", {0, 0, 0, 0, 0, 0, 0, 0}, plain + "x\\par y\\par z\\par w"},
        {u"\tq", {0, 0}, plain + "\\tab q"},
        // 128 to 255 stand as themselves, above as \u escapes with the unsigned value.
        {u"\u00e9\u4e2d\uac00", {0, 0, 0}, plain + "\u00e9\\u20013?\\u44032?"},
        // Attributes are switched off in the run after one that had them.
        {u"ab c", {1, 1, 0, 0}, "\\highlight33\\f0\\fs20\\cf1 \\b ab" + plain + "\\b0  c"},
        {u"uv",
         {2, 3},
         "\\highlight34\\f0\\fs24\\cf2 \\i \\ul u\\highlight35\\f0\\fs20\\cf3 \\i0 \\ulnone v"},
        // Style bits above the style number are ignored.
        {u"k", {0x40}, plain + "k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Write(c.text, c.styles), Head() + c.body + "}") << Utf8(c.text);
}

// A reader of the little RTF the writer makes: each character with the colour index, bold and
// italic it is shown with.
struct ShownCharacter
{
    char16_t ch;
    int colour;
    bool bold, italic;
    bool operator==(const ShownCharacter&) const = default;
};

std::vector<ShownCharacter> Read(const std::string& bytes)
{
    std::vector<ShownCharacter> out;
    int colour = 0;
    bool bold = false, italic = false;
    size_t i = bytes.find("{\\colortbl");
    i = bytes.find(";}", i) + 2;
    for (; i < bytes.size(); ++i)
    {
        const char c = bytes[i];
        if (c == '}')
            break;
        if (c != '\\')
        {
            out.push_back({static_cast<char16_t>(static_cast<unsigned char>(c)), colour, bold, italic});
            continue;
        }
        const char next = bytes[i + 1];
        if (next == '\\' || next == '{' || next == '}')
        {
            out.push_back({static_cast<char16_t>(next), colour, bold, italic});
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[j])))
            ++j;
        const std::string word = bytes.substr(i + 1, j - i - 1);
        size_t k = j;
        while (k < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[k])) || bytes[k] == '-'))
            ++k;
        const std::string number = bytes.substr(j, k - j);
        if (k < bytes.size() && bytes[k] == ' ')
            ++k;
        i = k - 1;
        if (word == "cf")
            colour = std::stoi(number);
        else if (word == "b")
            bold = number != "0";
        else if (word == "i")
            italic = number != "0";
        else if (word == "par")
            out.push_back({u'\n', colour, bold, italic});
        else if (word == "tab")
            out.push_back({u'\t', colour, bold, italic});
        else if (word == "u")
        {
            out.push_back({static_cast<char16_t>(std::stol(number)), colour, bold, italic});
            i = k; // the "?" that stands in for it
        }
    }
    return out;
}

TEST(QoRTFWriterTest, ReadBackGivesEachCharacterItsStyle)
{
    const std::u16string text = u"<a b='1'>\u4e2d\u6587 {x}\r\n\t\u00fc</a>\\";
    std::vector<unsigned char> styles;
    for (size_t i = 0; i < text.size(); ++i)
        styles.push_back(static_cast<unsigned char>(i % 4));
    const QoRTFStyleTable table = Table();
    const std::vector<ShownCharacter> shown =
        Read(QoRTFBytes(QoWriteStyledTextAsRTF(table, text, styles.data())));
    std::vector<ShownCharacter> expected;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            continue;
        const QoRTFStyle& s = table.styles[styles[i]];
        expected.push_back({text[i] == u'\r' ? u'\n' : text[i], styles[i], s.bold, s.italic});
    }
    EXPECT_EQ(shown, expected);
}

// Through the component: the range in either order, styled first, colours and attributes read
// from the component's styles.
TEST(QoRTFWriterTest, RangeOfTheComponent)
{
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    window.accessor.SetText(u"ab\u4e2dcd");
    control->StyleSetFaceName(0, "DejaVu Sans Mono Book Condensed");
    control->StyleSetForeground(1, wxColour(0x12, 0x34, 0x56));
    control->StyleSetBold(1, true);
    control->StartStyling(0);
    control->SetStyling(2, 0);
    control->SetStyling(3, 1); // the CJK character takes three bytes
    control->SetStyling(2, 0);
    const std::string rtf = Utf8(WriteStyledRangeAsRTF(window.accessor, 4, 1));
    EXPECT_EQ(rtf.rfind("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans Mono Book Condensed;}}", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\red18\\green52\\blue86;"), std::string::npos) << rtf;
    const std::string body = rtf.substr(rtf.find(";;}") + 3);
    EXPECT_EQ(body, "\\highlight32\\f0\\fs" + std::to_string(2 * control->StyleGetSize(0)) + "\\cf0 b" +
                        "\\highlight33\\f0\\fs" + std::to_string(2 * control->StyleGetSize(1)) +
                        "\\cf1 \\b \\u20013?" + "\\highlight32\\f0\\fs" +
                        std::to_string(2 * control->StyleGetSize(0)) + "\\cf0 \\b0 c}");
}
} // namespace rtf_writer_test

#include <atomic>
#include <cstdio>
#include <thread>

#include <wx/app.h>
#include <wx/clipbrd.h>

#include "tests/support/MissingPrerequisite.h"

namespace rtf_writer_test
{
// What another program reads from the clipboard: the main thread serves the selection meanwhile.
std::string ReadClipboardWith(const std::string& command)
{
    std::atomic<bool> done = false;
    std::string out;
    std::thread reader(
        [&]
        {
            if (FILE* pipe = popen(command.c_str(), "r"))
            {
                char buffer[4096];
                for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                    out.append(buffer, n);
                pclose(pipe);
            }
            done = true;
        });
    while (!done)
    {
        wxTheApp->Yield(true);
        std::this_thread::yield();
    }
    reader.join();
    return out;
}

// Copy in the window of a text view: the plain text and, beside it, the RTF of the coloured range,
// as another program reads them.
TEST(QoRTFWriterTest, CopyPutsTheRtfBesideTheText)
{
    if (access("/usr/bin/xclip", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xclip is missing";
    ScintillaTestWindow window;
    wxStyledTextCtrl* control = window.Control();
    QoInstallRichCopy(window.accessor);
    window.accessor.SetText(u"<a>\u4e2d\u6587\r\nb</a>");
    control->StyleSetForeground(1, wxColour(0xAA, 0xBB, 0xCC));
    control->StyleSetBold(1, true);
    control->StartStyling(0);
    control->SetStyling(3, 1);
    control->SetStyling(int(control->GetLength()) - 3, 0);
    control->SelectAll();
    window.Editor()->SendMessage(SCI_COPY, 0, 0);

    const std::string rtf = ReadClipboardWith("xclip -selection clipboard -t text/rtf -o");
    EXPECT_EQ(rtf, QoRTFBytes(WriteStyledRangeAsRTF(window.accessor, 0, window.accessor.GetTextLength())));
    EXPECT_NE(rtf.find("\\red170\\green187\\blue204;"), std::string::npos) << rtf;
    std::u16string read;
    for (const ShownCharacter& c : Read(rtf))
        read += c.ch;
    EXPECT_EQ(Utf8(read), "<a>\u4e2d\u6587\nb</a>");
    EXPECT_EQ(ReadClipboardWith("xclip -selection clipboard -o"), "<a>\u4e2d\u6587\nb</a>");
}
} // namespace rtf_writer_test
