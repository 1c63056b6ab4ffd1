// Searches of the accessor: the style filter, the "$" rule, shorter matches, replace all, bookmarks,
// the component's pattern syntax over UTF-16, and regular expressions on real files' ASCII lines
// against GNU sed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "gui/textview/ScintillaSearch.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace
{
// A window whose text is styled by hand (the lexer is the container, which leaves styles alone).
struct StyledText
{
    // The lexer is set before the text goes in, so no lexer assigns styles that would compete with
    // those set by Style.
    explicit StyledText(const std::u16string& text)
    {
        window.Control()->SetLexer(wxSTC_LEX_CONTAINER);
        window.accessor.SetText(text.c_str());
    }
    // ASCII texts: units and bytes agree.
    void Style(int start, int length, int style)
    {
        // StartStyling sets the place and SetStyling fills the given number of bytes from there,
        // so the two calls belong together in this order.
        window.Control()->StartStyling(start);
        window.Control()->SetStyling(length, style);
    }
    std::u16string Text() { return std::u16string(window.accessor.GetText().View()); }
    std::pair<Sci_Position, Sci_Position> Selection()
    {
        return {window.accessor.GetSelectionStart(), window.accessor.GetSelectionEnd()};
    }

    ScintillaTestWindow window;
};
} // namespace

TEST(ScintillaSearch, TheStyleFilterSkipsMatchesInKindsSwitchedOff)
{
    // <a t="word"/><!-- word --> word
    const std::u16string text = u"<a t=\"word\"/><!-- word --> word";
    const struct
    {
        // Entry 0 switches the filter on. Judging by the cases, entry 2 admits style 5 (text),
        // entry 4 style 4 (attribute values) and entry 5 style 9 (comments). The last case turns
        // on the remaining entries and finds nothing.
        int filter[9];
        int found;
        Sci_Position start;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 6},  // filter off
        {{1, 0, 0, 0, 0, 1, 0, 0, 0}, 1, 18}, // comments only
        {{1, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 6},  // attribute values only
        {{1, 0, 1, 0, 0, 0, 0, 0, 0}, 1, 27}, // text content only
        {{1, 1, 0, 1, 0, 0, 1, 1, 1}, 0, 0},  // none of the three
    };
    for (const auto& c : cases)
    {
        StyledText styled(text);
        styled.Style(0, 5, 1);
        styled.Style(5, 6, 4);
        styled.Style(11, 2, 1);
        styled.Style(13, 13, 9);
        styled.Style(26, 6, 5);
        styled.window.accessor.SetStyleFilter(c.filter);
        styled.window.accessor.SetCaret(0);
        EXPECT_EQ(styled.window.accessor.FindNext(QoString(u"word")), c.found);
        // Without a match the selection must still be empty at 0, so a failed search may not move
        // the caret.
        const Sci_Position end = c.found != 0 ? c.start + 4 : 0;
        EXPECT_EQ(styled.Selection(), std::make_pair(c.start, end));
    }
}

TEST(ScintillaSearch, StyledCellsGiveEveryUnitItsCharactersStyle)
{
    StyledText styled(u"a\U0001F600\u00E9b");
    // Bytes: a 1, the pair 4, e-acute 2, b 1.
    styled.Style(0, 1, 3);
    // Styles are set by UTF-8 byte while cells are counted by UTF-16 unit: 8 bytes here become 5
    // cells. Both halves of the pair must report the style of its 4 bytes.
    styled.Style(1, 4, 9);
    styled.Style(5, 2, 4);
    styled.Style(7, 1, 5);
    std::vector<ScintillaAccessor::Cell> cells = styled.window.accessor.GetStyledCells();
    ASSERT_EQ(cells.size(), 5u);
    const char16_t units[] = {u'a', 0xD83D, 0xDE00, 0x00E9, u'b'};
    const unsigned char styles[] = {3, 9, 9, 4, 5};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        EXPECT_EQ(cells[i].ch, units[i]) << i;
        EXPECT_EQ(cells[i].style, styles[i]) << i;
    }
    // The range is in units with the end excluded: units 3 and 4 are the accented letter and "b".
    EXPECT_EQ(styled.window.accessor.GetStyledCells(3, 5).size(), 2u);
    // A start inside the pair is the pair's start.
    EXPECT_EQ(styled.window.accessor.GetStyledCells(2, 4).size(), 3u);
    EXPECT_EQ(styled.window.accessor.GetStyleAt(2), 9);
}

TEST(ScintillaSearch, ARegularExpressionMatchIsShortenedToItsSearchablePart)
{
    // The styles split the text into 0 to 3, 3 to 7 and 7 to 10. "abc.*" matches 3 to 10, but only
    // "abc|" has the comment style, so the match is cut back to end at 7.
    StyledText styled(u"xx abc|def");
    styled.Style(0, 3, 5);
    styled.Style(3, 4, 9);
    styled.Style(7, 3, 4);
    const int commentsOnly[9] = {1, 0, 0, 0, 0, 1, 0, 0, 0};
    ScintillaAccessor& accessor = styled.window.accessor;
    accessor.SetStyleFilter(commentsOnly);
    accessor.SetRegularExpression(true);
    EXPECT_EQ(accessor.FindNext(QoString(u"abc.*")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(3), Sci_Position(7)));
    Sci_Position start = 0, end = 0;
    accessor.SetCaret(0);
    // The range form hands the match back through its arguments. It must shorten a match just as
    // the selecting form does.
    EXPECT_EQ(accessor.FindNextRange(QoString(u"abc.*"), start, end), 1);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(Sci_Position(3), Sci_Position(7)));
    Sci_Position length = 0;
    // The start is exclusive, so -1 begins the search at position 0. The match's start is returned
    // and its length comes back through the last argument.
    EXPECT_EQ(accessor.FindFrom(-1, 10, QoString(u"abc.*"), length), 3);
    EXPECT_EQ(length, 4);
    // A plain search is never shortened.
    accessor.SetRegularExpression(false);
    accessor.SetCaret(0);
    // "abc|def" reaches into the style that is switched off, and a plain match is taken whole or
    // not at all.
    EXPECT_EQ(accessor.FindNext(QoString(u"abc|def")), 0);
}

TEST(ScintillaSearch, DollarRuleAndDirections)
{
    StyledText styled(u"abc\ndef\nab ab ab");
    ScintillaAccessor& accessor = styled.window.accessor;
    accessor.SetRegularExpression(true);
    accessor.SetCaret(0);
    // The line ends are at 3 and 7. Each match is empty, so the search has to step past its own
    // result to reach the next one.
    EXPECT_EQ(accessor.FindNext(QoString(u"$")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(3), Sci_Position(3)));
    // From a line's end the next line's end is found, not the same one again.
    EXPECT_EQ(accessor.FindNext(QoString(u"$")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(7), Sci_Position(7)));
    // On the last line "$" finds nothing.
    accessor.SetCaret(10);
    EXPECT_EQ(accessor.FindNext(QoString(u"$")), 0);
    Sci_Position start = 10, end = 10;
    EXPECT_EQ(accessor.FindNextRange(QoString(u"$"), start, end), 0);
    // Backwards from the last "ab": the one before it, then the first.
    accessor.SetRegularExpression(false);
    // The last "ab" is selected, and the search goes back from the selection's start. The hits are
    // at 11, 8 and then 0, the last being the beginning of "abc" two lines up.
    accessor.SetSel(14, 16);
    EXPECT_EQ(accessor.FindPrevious(QoString(u"ab")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(11), Sci_Position(13)));
    EXPECT_EQ(accessor.FindPrevious(QoString(u"ab")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(8), Sci_Position(10)));
    EXPECT_EQ(accessor.FindPrevious(QoString(u"ab")), 1);
    EXPECT_EQ(styled.Selection(), std::make_pair(Sci_Position(0), Sci_Position(2)));
    // The search does not wrap round to the end of the text.
    EXPECT_EQ(accessor.FindPrevious(QoString(u"ab")), 0);
    // An empty pattern finds nothing.
    EXPECT_EQ(accessor.FindNext(QoString()), 0);
}

TEST(ScintillaSearch, ReplaceAllInASelectionIsOneUndoStep)
{
    // The words start at 0, 4, 8 and 12. The range 4 to 11 holds two whole ones, 4 to 9 cuts the
    // word at 8, and 5 to 7 lies inside a single word.
    const struct
    {
        Sci_Position from;
        Sci_Position to;
        int count;
        std::u16string result;
    } cases[] = {
        {4, 11, 2, u"cat dog dog cat"},
        {4, 9, 1, u"cat dog cat cat"}, // the third starts inside but ends outside
        {5, 7, 0, u"cat cat cat cat"},
    };
    for (const auto& c : cases)
    {
        StyledText styled(u"cat cat cat cat");
        ScintillaAccessor& accessor = styled.window.accessor;
        // Emptied so that CanUndo turning false after one Undo proves that the replacements were a
        // single step.
        accessor.EmptyUndoBuffer();
        accessor.SetSel(c.from, c.to);
        EXPECT_EQ(accessor.ReplaceAll(QoString(u"cat"), QoString(u"dog"), true), c.count);
        EXPECT_EQ(styled.Text(), c.result);
        if (c.count > 0)
        {
            accessor.Undo();
            EXPECT_EQ(styled.Text(), u"cat cat cat cat");
            EXPECT_FALSE(accessor.CanUndo());
        }
    }
}

TEST(ScintillaSearch, ReplaceAllCases)
{
    // "\\<w" is tried at each word start, so "ww" changes once and "w-w" twice, which makes four.
    // "aaa" with "aa" to "a" gives one replacement: the inserted text is not searched again.
    // Unlike FindNext, "$" here also acts at the end of the last line, hence three for "a\nb\nc".
    const struct
    {
        std::u16string text;
        bool regex;
        std::u16string pattern;
        std::u16string replacement;
        int count;
        std::u16string result;
    } cases[] = {
        // "$" inserts at each line end and keeps the line end.
        {u"a\nb\nc", true, u"$", u";", 3, u"a;\nb;\nc;"},
        {u"x\r\ny", true, u"$", u";", 2, u"x;\r\ny;"},
        {u"p\rq", true, u"$", u";", 2, u"p;\rq;"},
        {u"ab xab", true, u"\\(a\\)\\(b\\)", u"\\2\\1", 2, u"ba xba"},
        {u"w ww w-w", true, u"\\<w", u"-", 4, u"- -w ---"},
        {u"ab cd", true, u"\\>", u"!", 2, u"ab! cd!"},
        {u"\u00E9\U0001F600\u00E9", true, u"\u00E9", u"e", 2, u"e\U0001F600e"},
        {u"a.b a+b", false, u"a.b", u"X", 1, u"X a+b"},
        {u"aaa", false, u"aa", u"a", 1, u"aa"},
        {u"Cat cAT", false, u"cat", u"dog", 2, u"dog dog"},
    };
    for (const auto& c : cases)
    {
        StyledText styled(c.text);
        ScintillaAccessor& accessor = styled.window.accessor;
        accessor.SetRegularExpression(c.regex);
        // The last argument is false, so the whole text is searched and not just a selection.
        EXPECT_EQ(accessor.ReplaceAll(QoString(c.pattern.c_str()), QoString(c.replacement.c_str()), false),
                  c.count)
            << std::string(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(styled.Text(), c.result) << std::string(c.pattern.begin(), c.pattern.end());
    }
}

TEST(ScintillaSearch, BookmarkAllAndBookmarkNavigation)
{
    StyledText styled(u"one x x x\ntwo\nthree x\nfour");
    ScintillaAccessor& accessor = styled.window.accessor;
    // No bookmarks: the caret stays.
    accessor.SetCaret(5);
    // The caret must stay at 5 when there is nothing to go to.
    accessor.GotoNextBookmark();
    EXPECT_EQ(accessor.GetCurrentPos(), 5);
    EXPECT_FALSE(accessor.HasBookmarks());
    // The result counts matches, not lines: three on the first line and one on the third make 4,
    // yet only two lines are marked.
    EXPECT_EQ(accessor.BookmarkAll(QoString(u"x")), 4);
    EXPECT_TRUE(accessor.HasBookmark(1));
    EXPECT_FALSE(accessor.HasBookmark(2));
    EXPECT_TRUE(accessor.HasBookmark(3));
    // HasBookmark counts lines from 1 and MarkerNext from 0, so the marked lines are 1 and 3 there
    // and 0 and 2 here. The mask 1 selects marker number 0.
    EXPECT_EQ(styled.window.Control()->MarkerNext(0, 1), 0);
    EXPECT_EQ(styled.window.Control()->MarkerNext(1, 1), 2);
    EXPECT_EQ(styled.window.Control()->MarkerNext(3, 1), -1);
    // Marked already: counted again, one marker still.
    EXPECT_EQ(accessor.BookmarkAll(QoString(u"three")), 1);
    accessor.SetCaret(0);
    accessor.GotoNextBookmark();
    EXPECT_EQ(accessor.GetCurrentLine(), 2);
    accessor.GotoNextBookmark();
    EXPECT_EQ(accessor.GetCurrentLine(), 0);
    accessor.GotoPreviousBookmark();
    EXPECT_EQ(accessor.GetCurrentLine(), 2);
    accessor.GotoPreviousBookmark();
    EXPECT_EQ(accessor.GetCurrentLine(), 0);
}

TEST(ScintillaSearch, ThePatternSyntaxOfTheComponentOverUtf16)
{
    const std::u16string text = u"a\U0001F600b (x) {y} a|b a?b Abc abc\nxyz word words";
    const struct
    {
        std::u16string pattern;
        bool regex;
        unsigned flags;
        // Positions are UTF-16 units, and -1 means no match. "a.b" ends at 4 because the pair
        // takes units 1 and 2.
        Sci_Position start;
        Sci_Position end;
    } cases[] = {
        {u"a.b", true, 0, 0, 4},     // "." is one character, a pair included
        {u"(x)", true, 0, 5, 8},     // parentheses stand for themselves
        {u"\\(x\\)", true, 0, 6, 7}, // \( \) group
        {u"{y}", true, 0, 9, 12},
        {u"a|b", true, 0, 13, 16},
        {u"a?b", true, 0, 17, 20},
        {u"[A]bc", true, SCFIND_MATCHCASE, 21, 24},
        {u"ABC", true, 0, 21, 24}, // case folded unless asked
        {u"ABC", false, SCFIND_MATCHCASE, -1, -1},
        {u"c$", true, 0, 27, 28}, // $ at a line end
        {u"^x", true, 0, 29, 30},
        {u"b.x", true, 0, -1, -1},    // "." takes no line end
        {u"c[^a]x", true, 0, -1, -1}, // nor does a negated set
        {u"\\<word\\>", true, 0, 33, 37},
        {u"word", false, SCFIND_WHOLEWORD, 33, 37},
        {u"words", false, SCFIND_WHOLEWORD, 38, 43},
        {u"o+r", true, 0, 34, 36},
        {u"\\(w\\)o\\1", true, 0, -1, -1},
        {u"[", true, 0, -1, -1}, // an unclosed set is the character itself
        {u"\U0001F600", false, 0, 1, 3},
    };
    for (const auto& c : cases)
    {
        StyledText styled(text);
        ScintillaAccessor& accessor = styled.window.accessor;
        accessor.SetRegularExpression(c.regex);
        accessor.SetMatchCase((c.flags & SCFIND_MATCHCASE) != 0);
        accessor.SetWholeWord((c.flags & SCFIND_WHOLEWORD) != 0);
        Sci_Position length = 0;
        // An end of 0 does not limit the search: "words" is still found at 38, on the second line.
        const Sci_Position start = accessor.FindFrom(-1, 0, QoString(c.pattern.c_str()), length);
        const std::string name(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(start, c.start) << name;
        // The length has a meaning only for a match.
        if (c.start >= 0)
        {
            EXPECT_EQ(start + length, c.end) << name;
        }
    }
}

namespace
{
// Keeps lines of printable ASCII and tabs, so that sed's byte offsets equal the accessor's UTF-16
// offsets. The "\r" of a "\r\n" file stays on the line and fails the test, so such lines are left
// out. Empty lines pass, which the pattern "^$" needs.
std::vector<std::string> AsciiLines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        if (std::all_of(line.begin(), line.end(),
                        [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; }))
            lines.push_back(line);
    return lines;
}

// First match of each line: line -> (start, end) within it.
using LineMatches = std::map<size_t, std::pair<size_t, size_t>>;

// For a matching line the script prints its number, then the line with its first match between the
// bytes 1 and 2. The output therefore alternates between numbers and lines. "%" is the delimiter,
// so a pattern may contain "/" but not "%".
LineMatches SedMatches(const std::string& sedPattern, const std::string& file, const TempFolder& folder)
{
    const std::string script = folder / "script.sed";
    {
        std::ofstream out(script, std::ios::binary);
        out << "\\%" << sedPattern << "%{=;s%" << sedPattern << "%\\x01&\\x02%p;}\n";
    }
    LineMatches matches;
    // The C locale makes ranges such as [a-z] go by byte value, whatever the user's locale is.
    FILE* pipe = popen(("LC_ALL=C sed -n -f '" + script + "' '" + file + "'").c_str(), "r");
    if (pipe == nullptr)
        return matches;
    // A line has to fit in here with its newline; a longer one would arrive in pieces and upset
    // the alternation of numbers and lines.
    char buffer[1 << 16];
    size_t lineNumber = 0;
    bool expectNumber = true;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (expectNumber)
            lineNumber = std::stoul(line);
        else
        {
            size_t open = line.find('\x01');
            size_t close = line.find('\x02');
            // The opening mark shifts what follows by one, hence the minus 1: "xaby" with "ab"
            // marked has the marks at 1 and 4, which gives 1 to 3. Sed counts lines from 1 and the
            // map from 0.
            matches[lineNumber - 1] = {open, close - 1};
        }
        expectNumber = !expectNumber;
    }
    pclose(pipe);
    return matches;
}

LineMatches AccessorMatches(ScintillaAccessor& accessor, const std::u16string& pattern)
{
    LineMatches matches;
    const Sci_Position end = accessor.GetTextLength();
    // FindFrom looks beyond its start position, so -1 includes position 0. For the same reason the
    // loop goes on from one before the next line's start. Moving by lines also keeps an empty
    // match from being found again and again.
    Sci_Position from = -1;
    while (from < end)
    {
        Sci_Position length = 0;
        Sci_Position start = accessor.FindFrom(from, end, QoString(pattern.c_str()), length);
        if (start < 0)
            break;
        const Sci_Position line = accessor.LineFromPosition(start);
        const Sci_Position lineStart = accessor.PositionFromLine(line);
        // Stored relative to the line's start, as sed reports it.
        matches[size_t(line)] = {size_t(start - lineStart), size_t(start - lineStart + length)};
        // The first match of a line only: on from the next line's start.
        from = accessor.PositionFromLine(line + 1) - 1;
        // The last line has no next line to go on from, so the loop ends here whatever position
        // was computed above.
        if (line + 1 >= accessor.GetLineCount())
            break;
    }
    return matches;
}
} // namespace

TEST(ScintillaSearch, RegularExpressionsOnRealFilesFindWhatSedFinds)
{
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    if (!std::filesystem::exists(folder))
        QO_SKIP_OR_FAIL_UNDER_CI() << folder << " is missing";
    if (std::system("sed --version > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "GNU sed is missing";
    // The component's syntax and GNU sed's basic syntax for the same expression.
    const struct
    {
        std::u16string component;
        std::string sed;
    } patterns[] = {
        {u"rdf:about", "rdf:about"},
        {u"<owl:[A-Z][a-z]*", "<owl:[A-Z][a-z]*"},
        {u"^ *<rdfs:label", "^ *<rdfs:label"},
        {u"\\<Class\\>", "\\<Class\\>"},
        {u"\\([a-z][a-z]*\\):\\1", "\\([a-z][a-z]*\\):\\1"},
        {u"[0-9]+", "[0-9]\\+"},
        {u"\"[^\"]*\"", "\"[^\"]*\""},
        {u">$", ">$"},
        {u"^$", "^$"},
        {u"e.t", "e.t"},
        {u"http://[a-z.]*/", "http://[a-z.]*/"},
        {u"#[A-Za-z]+\"", "#[A-Za-z]\\+\""},
        {u"(", "("},
        {u"a?b", "a?b"},
        {u"\\<[a-z]+\\>=", "\\<[a-z]\\+\\>="},
        {u"[.]$", "[.]$"},
        {u"^<[^ >]*", "^<[^ >]*"},
    };
    TempFolder temp;
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() == ".md")
            continue;
        std::vector<std::string> lines = AsciiLines(entry.path());
        // The window's text gets no final line end, since that would add an empty last line for
        // "^$" to match. The file for sed does get one, and both sides then see the same lines.
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i)
            joined += lines[i] + (i + 1 < lines.size() ? "\n" : "");
        const std::string file = temp / "lines.txt";
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before sed reads it. The same file is overwritten for each entry of the folder.
        std::ofstream(file, std::ios::binary) << joined << "\n";
        ScintillaTestWindow window;
        std::u16string text(joined.begin(), joined.end());
        window.accessor.SetText(text.c_str());
        window.accessor.SetRegularExpression(true);
        // Sed distinguishes case, so the accessor has to do so too.
        window.accessor.SetMatchCase(true);
        for (const auto& p : patterns)
        {
            LineMatches expected = SedMatches(p.sed, file, temp);
            LineMatches actual = AccessorMatches(window.accessor, p.component);
            EXPECT_EQ(actual, expected) << entry.path().filename() << " " << p.sed;
            compared += expected.size();
        }
    }
    // Guards against an empty comparison: if sed printed nothing and the accessor found nothing,
    // the maps above would agree as well.
    EXPECT_GT(compared, 1000u);
}

TEST(ScintillaSearch, PatternTranslation)
{
    // A plain pattern has its special characters escaped. In a regular expression the bare "(",
    // "{", "|" and "?" are escaped, while "\\(" becomes a group. "^" and "$" keep their meaning
    // only at the pattern's ends, so "a^b$c$" keeps just the last "$". A negated set gains
    // "\\r\\n", so it cannot match a line end.
    const struct
    {
        std::u16string component;
        bool regex;
        std::u16string perl;
    } cases[] = {
        {u"a.b", false, u"a\\.b"},        {u"(a)+", false, u"\\(a\\)\\+"},
        {u"\\(a\\)\\1", true, u"(a)\\1"}, {u"(x){2}|y?", true, u"\\(x\\)\\{2\\}\\|y\\?"},
        {u"a^b$c$", true, u"a\\^b\\$c$"}, {u"[^a-z]", true, u"[^a-z\\r\\n]"},
        {u"[]x]", true, u"[]x]"},         {u"[[:a]", true, u"[\\[:a]"},
        {u"\\.\\*", true, u"\\.\\*"},     {u"\\t\\x41", true, u"\\t\\x41"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScintillaTranslatePattern(c.component, c.regex), c.perl)
            << std::string(c.component.begin(), c.component.end());
}

namespace
{
// GNU sed's result for one line of ASCII text and an extended expression "s/pattern/replacement/flags".
std::string SedReplace(const std::string& text, const std::string& command, TempFolder& temp)
{
    const std::string file = temp / "replace.txt";
    const std::string script = temp / "replace.sed";
    // The newline added here completes sed's line and is taken off the result again, so the caller
    // compares the bare text.
    std::ofstream(file, std::ios::binary) << text << "\n";
    std::ofstream(script, std::ios::binary) << command << "\n";
    std::string out;
    FILE* pipe = popen(("LC_ALL=C sed -E -f '" + script + "' '" + file + "'").c_str(), "r");
    // A text that matches no expected result, so a failure to start sed shows up in the
    // comparison.
    if (pipe == nullptr)
        return "(sed did not run)";
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace

// A single Replace fills group references from the selected match exactly as Replace All does; both
// agree with sed's first and global substitution.
TEST(ScintillaSearch, ReplaceAndReplaceAllSubstituteGroupsAsSedDoes)
{
    if (std::system("sed --version > /dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "GNU sed is missing";
    const struct
    {
        std::string text;
        std::u16string component; // the component's syntax
        std::string sed;          // the same expression in sed's extended syntax
        std::string replacement;  // the same in both
    } cases[] = {
        {"john smith, jane doe", u"\\([a-z]+\\) \\([a-z]+\\)", "([a-z]+) ([a-z]+)", "\\2 \\1"},
        {"key=value; k2=v2", u"\\([a-z0-9]+\\)=\\([a-z0-9]+\\)", "([a-z0-9]+)=([a-z0-9]+)", "\\2:\\1"},
        {"aaa bbb aab", u"\\(a\\)\\(a*\\)", "(a)(a*)", "[\\1|\\2]"},
        {"x1y22z333", u"\\([0-9]+\\)", "([0-9]+)", "<\\1\\1>"},
        {"abcabc", u"b", "b", "(\\0)"},
        {"one done", u"\\(o\\)ne", "(o)ne", "\\1\\t"},
        // A group that took no part in the match gives nothing.
        {"ac abc", u"a\\(b\\)*c", "a(b)*c", "[\\1]"},
        {"no match here", u"\\(q\\)", "(q)", "\\1\\1"},
    };
    TempFolder temp;
    for (const auto& c : cases)
    {
        const std::u16string text(c.text.begin(), c.text.end());
        const QoString pattern(c.component.c_str());
        const std::u16string replacement16(c.replacement.begin(), c.replacement.end());
        const QoString replacement(replacement16.c_str());
        // "/" is the delimiter, so neither the expressions nor the replacements may contain one.
        const std::string sedCommand = "s/" + c.sed + "/" + c.replacement + "/";

        StyledText one(text);
        ScintillaAccessor& accessor = one.window.accessor;
        accessor.SetRegularExpression(true);
        accessor.SetMatchCase(true);
        Sci_Position length = 0;
        const Sci_Position start = accessor.FindFrom(-1, accessor.GetTextLength(), pattern, length);
        if (start >= 0)
        {
            // ReplaceSelectionAsTarget works on the selection, so the match has to be selected
            // first.
            accessor.SetSel(start, start + length);
            // The expected value is the length of the inserted text, worked out from sed's result.
            // In "x1y22z333" the match "1" becomes "<11>": sed's line has 12 characters, the
            // original 9 and the match 1, and 12 - 9 + 1 = 4.
            EXPECT_EQ(accessor.ReplaceSelectionAsTarget(replacement.c_str(), pattern),
                      Sci_Position(SedReplace(c.text, sedCommand, temp).size()) -
                          Sci_Position(c.text.size()) + length)
                << c.sed;
        }
        const std::u16string replacedOnce = one.Text();
        // Checked without a match too: for "(q)" nothing was replaced, and sed must have left the
        // line unchanged as well.
        EXPECT_EQ(std::string(replacedOnce.begin(), replacedOnce.end()), SedReplace(c.text, sedCommand, temp))
            << c.sed;

        // A second window starts again from the original text, so the single replacement above
        // does not affect the result of Replace All.
        StyledText all(text);
        all.window.accessor.SetRegularExpression(true);
        all.window.accessor.SetMatchCase(true);
        all.window.accessor.ReplaceAll(pattern, replacement, false);
        const std::u16string replacedAll = all.Text();
        EXPECT_EQ(std::string(replacedAll.begin(), replacedAll.end()),
                  SedReplace(c.text, sedCommand + "g", temp))
            << c.sed;
    }
}
