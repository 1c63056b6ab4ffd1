#include "gui/textview/lexers/QoZizLexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include "gui/textview/LexerCatalogue.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace ziz_lexer_test
{
struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit, A for 10 ... Q for 26; spaces ignored
};

const QoLexerKeywords& Keywords()
{
    static const QoLexerKeywords keywords{u"int return if", u"Set Get", u"wxString", u"param", u"wxApp"};
    return keywords;
}

TEST(QoZizLexerTest, StylesPerUnit)
{
    const StyleCase cases[] = {
        {u"int x = 1;", "555 0 B 0 A 0 4 A"},
        {u"wxApp* a; wxString s;", "JJJJJ A 0 B A 0 GGGGGGGG 0 B A"},
        {u"s = \"a\\\"b\";", "B 0 A 0 666666 A"},
        {u"c = 'x';\n", "B 0 A 0 777 A 0"},
        {u"// c\nx;", "2222 2 B A"},
        {u"/** @param p */ x;", "333 3 HHHHHH 333 33 0 B A"},
        {u"#define X 1\nx;", "99999999999 9 B A"},
        {u"#endif /* c */\nx;", "999999 9 1111111 9 B A"},
        {u"\"ab\ny;", "CCC C B A"},
        // A block in code: its keywords, variables, members, strings and comments.
        {u"a = [Set $v x.y \"s\" 'c\n];", "B 0 A 0 L OOO K PP K LL Q K MMM K NN K L A"},
        // Brackets do not nest: the first "]" ends the block.
        {u"f([a [b] c]);", "B A L L K K L L 0 B A A A"},
        // A "[" in a comment opens a block too; after it the comment goes on.
        {u"/* a[b] c */ x;", "11 1 1 L L L 1 1 1 11 0 B A"},
        {u"x\\[y;", "B 0 A B A"},
    };
    for (const StyleCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        QoZizLexer::Colourise(target, 0, target.GetLength(), 0, Keywords());
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

// A pass that starts inside a block goes back to the code before it.
TEST(QoZizLexerTest, RestartInsideABlock)
{
    const std::u16string text = u"x = [Set $v] + 1;";
    MemoryLexerTarget whole(text);
    QoZizLexer::Colourise(whole, 0, whole.GetLength(), 0, Keywords());
    MemoryLexerTarget again(text);
    QoZizLexer::Colourise(again, 0, again.GetLength(), 0, Keywords());
    std::fill(again.styles.begin() + 8, again.styles.end(), 0);
    const QoLexedRange range =
        QoZizLexer::Colourise(again, 8, again.GetLength() - 8, again.styles[7], Keywords());
    EXPECT_EQ(again.StyleString(), whole.StyleString());
    EXPECT_LT(range.start, 4);
}

namespace
{
std::string ReadAscii(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

// Outside blocks the lexer draws what the component's own C-family lexer draws: compared unit by
// unit on the toolkit's headers that hold no square bracket (which would open a block) and are
// ASCII, and so do the fold words of their lines. A comment inside a preprocessor line is the
// component's comment style there.
TEST(QoZizLexerTest, CodeStylesEqualTheComponentsCLexerOnHeaders)
{
    const std::filesystem::path folder = "/usr/include/wx-3.2/wx";
    if (!std::filesystem::exists(folder))
        QO_SKIP_OR_FAIL_UNDER_CI() << folder << " is missing";
    const char* cKeywords = "bool break case char class const continue default delete do double else enum "
                            "explicit extern false float for friend if inline int long namespace new "
                            "operator private protected public return short signed sizeof static struct "
                            "switch template this true typedef typename union unsigned using virtual void "
                            "volatile while override";
    const char* secondKeywords = "wxString wxWindow wxObject wxEvent";
    const char* docKeywords = "param return brief see class file note";
    const char* globalClasses = "wxApp wxFrame wxDC";
    QoLexerKeywords keywords;
    keywords.Set(0, std::u16string(cKeywords, cKeywords + strlen(cKeywords)));
    keywords.Set(2, std::u16string(secondKeywords, secondKeywords + strlen(secondKeywords)));
    keywords.Set(3, std::u16string(docKeywords, docKeywords + strlen(docKeywords)));
    keywords.Set(4, std::u16string(globalClasses, globalClasses + strlen(globalClasses)));

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".h")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "headers");
    auto* control = new wxStyledTextCtrl(frame, wxID_ANY);
    control->SetLexer(wxSTC_LEX_CPP);
    // Inactive code would take styles of its own.
    control->SetProperty("lexer.cpp.track.preprocessor", "0");
    control->SetKeyWords(0, cKeywords);
    control->SetKeyWords(1, secondKeywords);
    control->SetKeyWords(2, docKeywords);
    control->SetKeyWords(3, globalClasses);
    for (const char* property : {"fold", "fold.comment", "fold.preprocessor", "fold.compact"})
        control->SetProperty(property, "1");

    size_t compared = 0, filesCompared = 0;
    for (const auto& path : files)
    {
        const std::string text = ReadAscii(path);
        if (text.find('[') != std::string::npos ||
            std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; }))
            continue;
        control->SetText(wxString::FromUTF8(text));
        control->Colourise(0, -1);
        MemoryLexerTarget target(std::u16string(text.begin(), text.end()));
        for (const char* property : {"fold.comment", "fold.preprocessor", "fold.compact"})
            target.properties[property] = 1;
        QoZizLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
        QoZizLexer::Fold(target, 0, target.GetLength());
        for (size_t line = 0; line < target.folds.size(); ++line)
            if (target.folds[line] != control->GetFoldLevel(int(line)))
            {
                ADD_FAILURE() << path.filename() << " line " << line + 1 << " folds " << std::hex
                              << target.folds[line] << ", the component " << control->GetFoldLevel(int(line));
                break;
            }
        std::string expected;
        for (size_t i = 0; i < text.size(); ++i)
        {
            int style = control->GetStyleAt(long(i)) & 0x3f;
            if (style == wxSTC_C_PREPROCESSORCOMMENT)
                style = wxSTC_C_COMMENT;
            else if (style == wxSTC_C_PREPROCESSORCOMMENTDOC)
                style = wxSTC_C_COMMENTDOC;
            expected += "0123456789ABCDEFGHIJKLMNOPQRSTUV"[style & 31];
        }
        const std::string actual = target.StyleString();
        if (actual != expected)
        {
            size_t at = 0;
            while (at < actual.size() && actual[at] == expected[at])
                ++at;
            const size_t from = at > 40 ? at - 40 : 0;
            ADD_FAILURE() << path.filename() << " differs at " << at << "\n"
                          << text.substr(from, 80) << "\n"
                          << expected.substr(from, 80) << " (component)\n"
                          << actual.substr(from, 80) << " (ours)";
        }
        compared += text.size();
        ++filesCompared;
    }
    frame->Destroy();
    EXPECT_GT(filesCompared, 100u);
    EXPECT_GT(compared, 1000000u);
}
} // namespace ziz_lexer_test
