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

#include <cstdlib>
#include <regex>

#include <unistd.h>

namespace rtf_writer_test
{
// What unrtf --html shows of RTF: each character with the colour and boldness it is shown with, and
// "\n" for each line break.
struct HtmlCharacter
{
    char32_t ch;
    std::string colour; // "#rrggbb", empty outside any coloured font
    bool bold;
    bool operator==(const HtmlCharacter&) const = default;
};

std::vector<HtmlCharacter> ReadUnrtfHtml(const std::string& html)
{
    std::vector<HtmlCharacter> out;
    const size_t body = html.find("<body>");
    if (body == std::string::npos)
        return out;
    std::vector<std::string> open; // the tags open at each point: "b", "font:#colour", "font", "span"
    const auto shown = [&](char32_t ch)
    {
        HtmlCharacter c{ch, "", false};
        for (const std::string& tag : open)
        {
            if (tag == "b")
                c.bold = true;
            else if (tag.rfind("font:", 0) == 0)
                c.colour = tag.substr(5);
        }
        out.push_back(c);
    };
    static const std::regex colour("color=\"(#[0-9a-f]{6})\"");
    for (size_t i = body + 6; i < html.size();)
    {
        if (html.compare(i, 7, "</body>") == 0)
            break;
        const char c = html[i];
        if (c == '<')
        {
            const size_t end = html.find('>', i);
            const std::string tag = html.substr(i + 1, end - i - 1);
            i = end + 1;
            if (tag == "br")
                shown(U'\n');
            else if (tag[0] == '/')
            {
                const std::string name = tag.substr(1);
                for (size_t k = open.size(); k-- > 0;)
                    if (open[k] == name || open[k].rfind(name + ":", 0) == 0)
                    {
                        open.erase(open.begin() + std::ptrdiff_t(k));
                        break;
                    }
            }
            else
            {
                const std::string name = tag.substr(0, tag.find(' '));
                std::smatch m;
                open.push_back(name == "font" && std::regex_search(tag, m, colour) ? "font:" + m[1].str() : name);
            }
            continue;
        }
        if (c == '&')
        {
            const size_t end = html.find(';', i);
            const std::string entity = html.substr(i + 1, end - i - 1);
            i = end + 1;
            if (entity[0] == '#')
                shown(char32_t(std::stoul(entity.substr(1))));
            else
                shown(entity == "lt" ? U'<' : entity == "gt" ? U'>' : entity == "amp" ? U'&' : U'?');
            continue;
        }
        ++i;
        if (c != '\n')
            shown(char32_t(static_cast<unsigned char>(c)));
    }
    return out;
}

// Another program's view of the RTF through unrtf --html; empty when unrtf fails.
std::string UnrtfHtml(const std::string& rtf)
{
    char path[] = "/tmp/qo_rtf_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    const bool written = write(fd, rtf.data(), rtf.size()) == ssize_t(rtf.size());
    close(fd);
    std::string out;
    if (written)
        if (FILE* pipe = popen(("unrtf --html " + std::string(path) + " 2>/dev/null").c_str(), "r"))
        {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            pclose(pipe);
        }
    unlink(path);
    return out;
}

// A view window with two styles over CJK text and a rectangle over its middle columns: tag names in a
// bold colour, the CJK text in a plain one, the rest in style 0.
struct RectangleWindow
{
    RectangleWindow()
    {
        wxStyledTextCtrl* control = window.Control();
        QoInstallRichCopy(window.accessor);
        control->StyleSetFaceName(wxSTC_STYLE_DEFAULT, "Monospace");
        control->StyleClearAll();
        window.accessor.SetText(u"<a>\u4e2d\u6587x\r\n<b>\u6587\u4e2dy\r\n");
        control->StyleSetForeground(1, wxColour(0xAA, 0xBB, 0xCC));
        control->StyleSetBold(1, true);
        control->StyleSetForeground(2, wxColour(0x11, 0x22, 0x33));
        control->StartStyling(0);
        for (int line = 0; line < 2; ++line)
        {
            control->SetStyling(3, 1);
            control->SetStyling(6, 2); // two CJK characters of three bytes
            control->SetStyling(3, 0);
        }
        // From after the first "<" to after the second CJK character of the second line.
        control->SetRectangularSelectionAnchor(control->FindColumn(0, 1));
        control->SetRectangularSelectionCaret(control->PositionFromLine(1) + 9);
    }
    ScintillaTestWindow window;
};

// A rectangle copied gives, beside its text and column marker, the RTF of its columns only, line by
// line: the pieces' colours and bold from the style table and each line's end, read back by our reader
// and, from the clipboard through xclip, by unrtf.
TEST(QoRTFWriterTest, ACopiedRectangleCarriesTheRtfOfItsColumns)
{
    if (access("/usr/bin/xclip", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xclip is missing";
    RectangleWindow w;
    wxStyledTextCtrl* control = w.window.Control();
    ASSERT_TRUE(control->SelectionIsRectangle());
    ASSERT_EQ(control->GetSelections(), 2);
    w.window.Editor()->SendMessage(SCI_COPY, 0, 0);

    EXPECT_EQ(ReadClipboardWith("xclip -selection clipboard -o"), "a>\u4e2d\u6587\nb>\u6587\u4e2d\n");
    const std::string rtf = ReadClipboardWith("xclip -selection clipboard -t text/rtf -o");
    const std::u16string columns = u"a>\u4e2d\u6587\nb>\u6587\u4e2d\n";
    const int colour[] = {1, 1, 2, 2, 0, 1, 1, 2, 2, 0};
    std::vector<ShownCharacter> expected;
    for (size_t i = 0; i < columns.size(); ++i)
        expected.push_back({columns[i], colour[i], colour[i] == 1, false});
    EXPECT_EQ(Read(rtf), expected) << rtf;

    if (access("/usr/bin/unrtf", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "unrtf is missing";
    // unrtf drops the rest of a word after a \u escape's stand-in "?": here each CJK run ends at a
    // style change or a line end, where the RTF goes on with a control word.
    const std::vector<HtmlCharacter> html = ReadUnrtfHtml(UnrtfHtml(rtf));
    const std::u32string shownText = U"a>\u4e2d\u6587\nb>\u6587\u4e2d\n";
    std::vector<HtmlCharacter> shownExpected;
    for (size_t i = 0; i < shownText.size(); ++i)
        shownExpected.push_back({shownText[i],
                                 colour[i] == 1   ? std::string("#aabbcc")
                                 : colour[i] == 2 ? std::string("#112233")
                                                  : std::string("#000000"),
                                 colour[i] == 1});
    // Line breaks take the colour of the run they end; only their place is compared.
    ASSERT_EQ(html.size(), shownExpected.size()) << UnrtfHtml(rtf);
    for (size_t i = 0; i < html.size(); ++i)
    {
        EXPECT_EQ(html[i].ch, shownExpected[i].ch) << i;
        if (shownExpected[i].ch != U'\n')
        {
            EXPECT_EQ(html[i].colour, shownExpected[i].colour) << i;
            EXPECT_EQ(html[i].bold, shownExpected[i].bold) << i;
        }
    }
}

// Text that another program put on the clipboard with LF, CR LF or CR line ends is pasted with every
// line kept, in the document's line end.
TEST(QoRTFWriterTest, TextPastedFromAnotherProgramKeepsItsLines)
{
    if (access("/usr/bin/xclip", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xclip is missing";
    const char* texts[] = {"p\\nq\\n\\nr", "p\\r\\nq\\r\\n\\r\\nr", "p\\rq\\r\\rr"};
    for (const char* text : texts)
    {
        ScintillaTestWindow window;
        window.accessor.SetText(u"x\r\ny");
        window.accessor.SetNormaliseLineEnds(true);
        window.accessor.SetCaret(1);
        // xclip stays in the background serving the text until another program takes the clipboard;
        // it owns the clipboard once another reader gets the text back from it.
        ASSERT_EQ(ReadClipboardWith("printf '" + std::string(text) +
                                    "' | xclip -selection clipboard -t UTF8_STRING -i >/dev/null 2>&1; echo done"),
                  "done\n");
        const std::string bytes = ReadClipboardWith("printf '" + std::string(text) + "'");
        for (int i = 0; i < 100 && ReadClipboardWith("xclip -selection clipboard -o") != bytes; ++i)
            ReadClipboardWith("sleep 0.05");
        window.Editor()->SendMessage(SCI_PASTE, 0, 0);
        EXPECT_EQ(std::u16string(window.accessor.GetText().View()), u"xp\r\nq\r\n\r\nr\r\ny") << text;
    }
}
} // namespace rtf_writer_test
