/*
 * Checks the pattern automaton from its position sets up to whole compiles. A pattern is lexed
 * into a tree whose characters become numbered positions with follow sets, and states are made
 * from sets of positions only as texts need them. The first tests build from the tree and step by
 * hand, so that positions, transitions and ASCII tables can be inspected; the later ones use
 * Compile and Match, which also report where a pattern or text fails. Verdicts are compared with
 * libxml2 under several state limits, and patterns that are too large must be refused.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexDFA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoDFABits.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegex_ANTLR_Lexer.h"
#include "Libs/qocore/QoUTF8.h"

namespace
{
std::string RegexDFAUtf8(std::u16string_view text)
{
    return QoUTF8::Encode(text);
}

// NextToken has to run before GetTree, since lexing builds the tree. The size check makes sure
// that one token took in the whole pattern; the return value then tells only whether the automaton
// could be built from it.
bool RegexDFABuild(const std::u16string& pattern, QoXMLRegexDFA& dfa)
{
    antlr::StringInputStream input(pattern);
    QoXMLRegex_ANTLR_Lexer lexer(input);
    const antlr::TokenRef token = lexer.NextToken();
    EXPECT_EQ(token->GetSize(), int64_t(pattern.size())) << RegexDFAUtf8(pattern);
    return dfa.BuildFromTree(lexer.GetTree());
}

// Whole-text match, one code point per step.
bool RegexDFAMatches(QoXMLRegexDFA& dfa, std::u16string_view text)
{
    // State 0 is the start, and a negative state means that no continuation exists, which ends the
    // loop early. IsAccepting is then asked about that negative state and has to answer false.
    int32_t state = 0;
    for (size_t i = 0; i < text.size() && state >= 0; ++i)
    {
        char32_t c = text[i];
        // A surrogate pair is joined into one step: 0xD834 0xDD1E gives 0x10000 + 0xD000 + 0x11E =
        // 0x1D11E. The increment inside the expression skips the low half. A lone surrogate is
        // stepped as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        state = dfa.Step(uint32_t(state), c);
    }
    return dfa.IsAccepting(state);
}

// The order of the result matters: the expected lists are ascending, so the iterator must visit
// members from the lowest up.
std::vector<uint32_t> RegexDFAMembers(const QoDFABits& bits)
{
    std::vector<uint32_t> out;
    for (QoDFABits::Iterator it = bits.NewIterator(); it.IsValid(); it.Next())
        out.push_back(*it);
    return out;
}

TEST(QoDFABitsTest, SparseWordsAndOrder)
{
    // The three members fall in three different words and are inserted out of order. Removing 64
    // empties its word, and the entry goes with it.
    QoDFABits s;
    for (uint32_t p : {130u, 3u, 64u})
        s.Insert(p);
    EXPECT_EQ(s.Entries().size(), 3u);
    EXPECT_EQ(RegexDFAMembers(s), (std::vector<uint32_t>{3, 64, 130}));
    s.Remove(64);
    EXPECT_EQ(s.Entries().size(), 2u);
    EXPECT_FALSE(s.Contains(64));
    EXPECT_TRUE(s.Contains(130));

    QoDFABits withZero = s;
    withZero.FindOrInsertWord(256); // a word without bits counts as absent
    EXPECT_TRUE(withZero.Equals(s));
    EXPECT_FALSE(withZero.Less(s));
    EXPECT_FALSE(s.Less(withZero));

    QoDFABits big;
    big.Insert(200);
    // The highest member decides: 200 outranks 130, although 3 is missing from the other set.
    EXPECT_TRUE(s.Less(big));
    EXPECT_FALSE(big.Less(s));
    QoDFABits u = s;
    u.UnionWith(big);
    EXPECT_EQ(RegexDFAMembers(u), (std::vector<uint32_t>{3, 130, 200}));
    u.IntersectWith(s);
    EXPECT_TRUE(u.Equals(s));
    u.Subtract(s);
    EXPECT_TRUE(u.IsEmpty());
    EXPECT_FALSE(QoDFABits().NewIterator().IsValid());

    QoDFABits::Iterator it = s.NewIterator();
    it.Next();
    // A copied iterator has its own place, so it starts at 130 as the first one does, and Reset
    // takes it back to 3.
    QoDFABits::Iterator copy = it;
    EXPECT_EQ(*copy, 130u);
    copy.Reset();
    EXPECT_EQ(*copy, 3u);
}

TEST(QoXMLRegexDFATest, PositionsAndFollowSets)
{
    QoXMLRegexDFA dfa;
    // 'a' is position 0, 'b' is 1, and the end of the pattern takes a position of its own, 2,
    // which follows itself and is the only final one.
    ASSERT_TRUE(RegexDFABuild(u"ab", dfa));
    EXPECT_EQ(dfa.PositionCount(), 3u);
    EXPECT_EQ(RegexDFAMembers(dfa.FirstPositions()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(0)), (std::vector<uint32_t>{1}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(1)), (std::vector<uint32_t>{2}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(2)), (std::vector<uint32_t>{2}));
    EXPECT_EQ(RegexDFAMembers(dfa.FinalPositions()), (std::vector<uint32_t>{2}));

    // The star may match nothing, so 'b' can come first too, and after an 'a' either another 'a'
    // or the 'b' may follow. The same automaton is rebuilt, and nothing of "ab" may remain.
    ASSERT_TRUE(RegexDFABuild(u"a*b", dfa));
    EXPECT_EQ(RegexDFAMembers(dfa.FirstPositions()), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(0)), (std::vector<uint32_t>{0, 1}));

    ASSERT_TRUE(RegexDFABuild(u"", dfa));
    EXPECT_EQ(RegexDFAMembers(dfa.FirstPositions()), (std::vector<uint32_t>{0}));

    // Optional copies are nested: after the second 'a' only the third copy or the end follows.
    ASSERT_TRUE(RegexDFABuild(u"a{2,4}", dfa));
    // Four copies and the end make five positions. Without nesting, position 1 would be followed
    // by 2, 3 and 4; with it, copy 3 is reached only through copy 2, which keeps follow sets short
    // for large counts.
    EXPECT_EQ(dfa.PositionCount(), 5u);
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(0)), (std::vector<uint32_t>{1}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(1)), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(RegexDFAMembers(dfa.FollowPositions(2)), (std::vector<uint32_t>{3, 4}));
}

TEST(QoXMLRegexDFATest, StatesSplitCharactersThatBehaveAlike)
{
    // Characters beyond ASCII step by transitions, whose classes split as the texts go.
    QoXMLRegexDFA dfa;
    ASSERT_TRUE(RegexDFABuild(u"\u03B1\u03B2\u03B3", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, u"\u03B1\u03B2\u03B3"));
    // One state for the start and one after each of the three characters. Nothing can follow the
    // last, so its transition list is empty.
    ASSERT_EQ(dfa.States().size(), 4u);
    EXPECT_TRUE(dfa.IsAccepting(3));
    EXPECT_TRUE(dfa.States()[3].transitions.empty());

    ASSERT_TRUE(RegexDFABuild(u"\u03B1[\u03A7\u03A8]", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, u"\u03B1\u03A7"));
    // Both characters lead to the same positions, so they share one transition even though only
    // the first was read.
    ASSERT_EQ(dfa.States()[1].transitions.size(), 1u);
    EXPECT_EQ(dfa.States()[1].transitions[0].charClass, QoXMLRegexCharClass::FromRange(0x03A7, 0x03A8));

    // U+03B1 starts both branches and U+03B2 only the first. Stepping by U+03B1 therefore splits
    // the class: the part that was not read keeps an unknown target until some text needs it.
    ASSERT_TRUE(RegexDFABuild(u"[\u03B1\u03B2]\u03C7|\u03B1\u03C8", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, u"\u03B1\u03C8"));
    const auto& t0 = dfa.States()[0].transitions;
    ASSERT_EQ(t0.size(), 2u);
    EXPECT_EQ(t0[0].charClass, QoXMLRegexCharClass::FromChar(0x03B2));
    EXPECT_EQ(t0[0].target, QoXMLRegexDFA::TargetUnknown);
    EXPECT_EQ(t0[1].charClass, QoXMLRegexCharClass::FromChar(0x03B1));

    // Each step of this text is known by now, so matching it again must add no state.
    const size_t before = dfa.States().size();
    EXPECT_TRUE(RegexDFAMatches(dfa, u"\u03B1\u03C8"));
    EXPECT_EQ(dfa.States().size(), before);
}

TEST(QoXMLRegexDFATest, AsciiStepsGoByTheStatesTables)
{
    // An ASCII character's step is kept in its state's table, and no class is split for it.
    QoXMLRegexDFA dfa;
    ASSERT_TRUE(RegexDFABuild(u"a[XY]", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, u"aX"));
    ASSERT_EQ(dfa.States().size(), 3u);
    EXPECT_TRUE(dfa.States()[1].transitions.empty());
    ASSERT_EQ(dfa.States()[1].ascii.size(), 128u);
    // 'X' was read and has its target, while 'Y' leads to the same place but stays unknown until a
    // text asks for it.
    EXPECT_EQ(dfa.States()[1].ascii[u'X'], 2);
    EXPECT_EQ(dfa.States()[1].ascii[u'Y'], QoXMLRegexDFA::TargetUnknown);
    EXPECT_TRUE(RegexDFAMatches(dfa, u"aY"));
    // 'Y' reaches the same set of positions as 'X', so the existing state 2 is found again instead
    // of a fourth being made.
    EXPECT_EQ(dfa.States()[1].ascii[u'Y'], 2);
    EXPECT_FALSE(RegexDFAMatches(dfa, u"aZ"));
    // A dead end is remembered as well: TargetNone means looked up and impossible, TargetUnknown
    // means not looked up yet.
    EXPECT_EQ(dfa.States()[1].ascii[u'Z'], QoXMLRegexDFA::TargetNone);
    EXPECT_EQ(dfa.States().size(), 3u);

    // Texts that mix both kinds of step in one state, the name classes among them.
    const struct
    {
        const char16_t* pattern;
        const char16_t* text;
        bool matches;
    } rows[] = {
        {u"\\i\\c*", u"a\u03B2c", true},
        {u"\\i\\c*", u"\u03B2a1", true},
        {u"\\i\\c*", u"1a", false},
        {u"\\i\\c*", u"a\u00D7", false},
        {u"[a\u03B1]+b", u"a\u03B1a\u03B1b", true},
        {u"[a\u03B1]+b", u"\u03B1ab\u03B1", false},
        {u"[^a]x", u"\u03B1x", true},
        {u"[^a]x", u"ax", false},
        {u"[\\i-[:]][\\c-[:]]*", u"xs:element", false},
        {u"[\\i-[:]][\\c-[:]]*", u"\u00E9l\u00E9ment-1", true},
    };
    for (const auto& row : rows)
    {
        QoXMLRegexDFA each;
        ASSERT_TRUE(RegexDFABuild(row.pattern, each)) << RegexDFAUtf8(row.pattern);
        // Twice: the second time every step is a known one.
        EXPECT_EQ(RegexDFAMatches(each, row.text), row.matches)
            << RegexDFAUtf8(row.pattern) << " " << RegexDFAUtf8(row.text);
        EXPECT_EQ(RegexDFAMatches(each, row.text), row.matches)
            << RegexDFAUtf8(row.pattern) << " " << RegexDFAUtf8(row.text);
    }
}

struct QoRegexMatchRow
{
    std::u16string pattern;
    std::u16string text;
    bool matches;
};

std::u16string RegexDFARepeat(char16_t c, size_t n)
{
    return std::u16string(n, c);
}

const std::vector<QoRegexMatchRow>& RegexDFARows()
{
    // Built once and shared by reference. The last two patterns ask for an 'a' eleventh from the
    // end, so a full automaton has to remember eleven characters, 2^11 = 2048 states, which is
    // beyond the limits of 3, 10 and 1024 used below.
    static const std::vector<QoRegexMatchRow> rows = {
        {u"a{2,4}", u"a", false},
        {u"a{2,4}", u"aa", true},
        {u"a{2,4}", u"aaaa", true},
        {u"a{2,4}", u"aaaaa", false},
        {u"a{3,}", u"aa", false},
        {u"a{3,}", u"aaa", true},
        {u"a{3,}", u"aaaaaaa", true},
        {u"a{0}", u"", true},
        {u"a{0}", u"a", false},
        {u"a{0,0}", u"", true},
        {u"(a?){2}", u"", true},
        {u"(a?){2}", u"a", true},
        {u"(a?){2}", u"aa", true},
        {u"(a?){2}", u"aaa", false},
        {u"(ab|c){1,3}d", u"abcabd", true},
        {u"(ab|c){1,3}d", u"d", false},
        {u"(ab|c){1,3}d", u"ababcd", true},
        {u"(ab|c){1,3}d",
         u"cccc"
         u"d",
         false},
        {u"()", u"", true},
        {u"a|", u"", true},
        {u"[a-z-[aeiou]]+", u"xyz", true},
        {u"[a-z-[aeiou]]+", u"xaz", false},
        {u"\\d{3}-\\d{4}", u"555-1234", true},
        {u"\\p{Lu}\\p{Ll}*", u"Hello", true},
        {u"\\p{Lu}\\p{Ll}*", u"hello", false},
        {u"\\i\\c*", u"_x-1", true},
        {u"\\i\\c*", u"1x", false},
        // Whole characters: '.' and classes take a supplementary character at once.
        {u".", u"\U0001D11E", true},
        {u"..", u"\U0001D11E", false},
        {u"\U0001D11E{2}", u"\U0001D11E\U0001D11E", true},
        {u"[^a]", u"\U00010400", true},
        {u"\\p{IsMusicalSymbols}+", u"\U0001D11E\U0001D11F", true},
        {u"\\P{L}", u"\U00010400", false},
        {u"\\w", u"\U00010400", true},
        // Bounds are exact, however large.
        {u"a{2,20000}", RegexDFARepeat(u'a', 20000), true},
        {u"a{2,20000}", RegexDFARepeat(u'a', 20001), false},
        {u"a{20000,}", RegexDFARepeat(u'a', 19999), false},
        {u"a{20000,}", RegexDFARepeat(u'a', 20003), true},
        {u"a{0,20000}", u"", true},
        // More states than the table holds.
        {u"(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)", u"abbbbbbbbbbabababbbbbbbbbab", false},
        {u"(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)", u"babaabbbbbbbbbb", true},
    };
    return rows;
}

// False means either that libxml2 refused the pattern or that the text does not match, so a row
// that expects no match cannot tell the two apart. The compiled expression belongs to this
// function and is freed before it returns.
bool RegexDFALibxml2(const QoRegexMatchRow& row)
{
    const std::string pattern = RegexDFAUtf8(row.pattern), text = RegexDFAUtf8(row.text);
    xmlRegexpPtr re = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(pattern.c_str()));
    if (!re)
        return false;
    const bool matches = xmlRegexpExec(re, reinterpret_cast<const xmlChar*>(text.c_str())) == 1;
    xmlRegFreeRegexp(re);
    return matches;
}

TEST(QoXMLRegexDFATest, MatchesAgreeWithLibxml2UnderEveryStateLimit)
{
    for (const QoRegexMatchRow& row : RegexDFARows())
    {
        // Limits of 3 and 10 force states to be replaced in the middle of a text, and 100000
        // leaves room to keep them. The limit may change only speed and memory, not the verdict.
        for (uint32_t limit : {3u, 10u, 1024u, 100000u})
        {
            // The long texts are slow under the sanitizers; the smallest and largest tables judge them.
            if (row.text.size() >= 1000 && (limit == 10 || limit == 1024))
                continue;
            QoXMLRegexDFA dfa(limit);
            ASSERT_TRUE(RegexDFABuild(row.pattern, dfa)) << RegexDFAUtf8(row.pattern);
            EXPECT_EQ(RegexDFAMatches(dfa, row.text), row.matches)
                << RegexDFAUtf8(row.pattern) << " on " << RegexDFAUtf8(row.text).substr(0, 40) << " limit "
                << limit;
            // A second run over the built states gives the same answer.
            EXPECT_EQ(RegexDFAMatches(dfa, row.text), row.matches) << RegexDFAUtf8(row.pattern);
        }
        // libxml2 expands counted repetitions itself, so long texts are left to us.
        if (row.text.size() >= 1000)
            continue;
        // libxml2's own faults: each entry must still differ, so a fixed peer shows up here.
        const bool libxml2Fault = (row.pattern == u"(a?){2}" && row.text.empty());
        // The inequality flips the expected verdict for a listed fault. For "(a?){2}" on the empty
        // text the row says true, so libxml2 is expected to say false.
        EXPECT_EQ(RegexDFALibxml2(row), row.matches != libxml2Fault)
            << "libxml2 on " << RegexDFAUtf8(row.pattern) << " with " << RegexDFAUtf8(row.text);
    }
}

TEST(QoXMLRegexDFATest, PositionBudgetRefusesInsteadOfWidening)
{
    QoXMLRegexDFA dfa;
    // Expanded, this would be 9999 * 9999 = 99980001 copies of 'a'. A refused build must leave no
    // positions behind.
    EXPECT_FALSE(RegexDFABuild(u"(a{9999}){9999}", dfa));
    EXPECT_EQ(dfa.PositionCount(), 0u);
    EXPECT_FALSE(RegexDFABuild(u"a{2147483647}", dfa));
    // An empty group has no characters and so adds no positions however often it is repeated; only
    // the 'b' and the end count.
    EXPECT_TRUE(RegexDFABuild(u"((){2147483647}){2147483647}b", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, u"b"));
    // Nested counts multiply to exactly 100 * 100 = 10000 characters, so one fewer must fail.
    EXPECT_TRUE(RegexDFABuild(u"(a{100}){100}", dfa));
    EXPECT_TRUE(RegexDFAMatches(dfa, RegexDFARepeat(u'a', 10000)));
    EXPECT_FALSE(RegexDFAMatches(dfa, RegexDFARepeat(u'a', 9999)));
}
} // namespace

namespace
{
TEST(QoXMLRegexDFACompileTest, BadPatternsFailAtTheirOffendingCharacter)
{
    // Offsets count from 0 in UTF-16 units, and a tab counts as one: in "\t\t[z-a]" the faulty 'a'
    // is at 5. Reversed bounds are reported at the closing brace, 5 in "a{2,1}", and an unclosed
    // group at the end of the text. A pattern refused for its size is reported at 0.
    const struct
    {
        std::u16string pattern;
        ptrdiff_t at;
    } rows[] = {
        {u"a)", 1},
        {u"*a", 0},
        {u"a**", 2},
        {u"(a", 2},
        {u"a{2,1}", 5},
        {u"\\q", 0},
        {u"\t)", 1},
        {u"\\p{IsFoo}", 5},
        {u"\\p{Lx}", 4},
        {u"[a-\\d]", 3},
        {u"\t\t[z-a]", 5},
        {u"a]", 1},
        {u"a\xFFFE", 1},
        {u"a\xFFFF"
         u"b",
         1},
        // Every other cause of the compile's failure list, at its position.
        {u"a}", 1},
        {u"{a", 0},
        {u"a|?b", 2},
        {u"(+a)", 1},
        {u"a+?", 2},
        {u"a{2}{3}", 4},
        {u"a{,3}", 2},
        {u"a{3", 3},
        {u"a{x}", 2},
        {u"a{1,x}", 4},
        {u"a{1x}", 3},
        {u"[a", 2},
        {u"[]", 1},
        {u"[^]", 2},
        {u"ab[a-c-x]", 6},
        {u"\\p{L", 4},
        {u"\\p", 2},
        {u"\\p{Xy}", 3},
        {u"\\p{Cs}", 4},
        {u"\\P{IsFoo}", 5},
        {u"\\p{Is}", 5},
        {u"\\p{IsBasicLatin", 15},
        {u"\t\\p{Lx}", 5},
        {u"x\t\t\\q", 3},
        {u"(a{9999}){9999}", 0},
        {u"a{4294967295}", 12},
        {std::u16string(100000, u'('), QoXMLRegex_ANTLR_Lexer::maxNesting},
    };
    for (const auto& row : rows)
    {
        QoXMLRegexDFA dfa;
        const QoSymbol pattern(row.pattern);
        const char16_t* at = nullptr;
        EXPECT_FALSE(dfa.Compile(pattern, &at)) << RegexDFAUtf8(row.pattern.substr(0, 20));
        ASSERT_NE(at, nullptr);
        // The pointer refers to the automaton's own pattern text, not to the row's string, so the
        // offset must be taken from PatternText while the automaton is alive.
        EXPECT_EQ(at - dfa.PatternText().c_str(), row.at) << RegexDFAUtf8(row.pattern.substr(0, 20));
        // The outcome is kept for a report that marks the place.
        int64_t kept = -2;
        EXPECT_TRUE(QoXMLRegexDFA::FindRecentCompile(row.pattern, kept));
        EXPECT_EQ(kept, row.at) << RegexDFAUtf8(row.pattern.substr(0, 20));
        const char16_t* matchAt = nullptr;
        EXPECT_FALSE(dfa.Match(u"a", &matchAt)); // a failed compile matches nothing
    }
    // An embedded U+0000 ends the pattern the lexer sees.
    QoXMLRegexDFA dfa;
    const char16_t* at = nullptr;
    // The explicit length keeps the zero and the 'c' in the symbol. The error then stands at 2, on
    // the zero itself.
    EXPECT_FALSE(dfa.Compile(QoSymbol(u"ab\0c", 4), &at));
    EXPECT_EQ(at - dfa.PatternText().c_str(), 2);
    // A later good compile of the same automaton works.
    EXPECT_TRUE(dfa.Compile(QoSymbol(u"a+"), &at));
    EXPECT_TRUE(dfa.Match(u"aaa", nullptr));
}

TEST(QoXMLRegexDFACompileTest, MatchErrorPositions)
{
    // The offset is that of the first character that cannot continue a match, or the text's length
    // when it ends too soon, as with "ab" for "abc". One supplementary character for ".." also
    // fails at the end, which is 2 because the pair takes two units.
    const struct
    {
        std::u16string pattern;
        std::u16string text;
        ptrdiff_t at; // -1: matches
    } rows[] = {
        {u"", u"", -1},
        {u"", u"x", 0},
        {u"a", u"aa", 1},
        {u"abc", u"ab", 2},
        {u"ab|cd", u"ac", 1},
        {u"[a-z]", u"m", -1},
        {u"[a-z]", u"M", 0},
        {u".", u"\U00010000", -1},
        {u"..", u"\U00010000", 2},
        {u"a{2,20000}", u"aab", 2},
    };
    for (const auto& row : rows)
    {
        QoXMLRegexDFA dfa;
        ASSERT_TRUE(dfa.Compile(QoSymbol(row.pattern), nullptr)) << RegexDFAUtf8(row.pattern);
        const char16_t* at = nullptr;
        const bool matches = dfa.Match(row.text.c_str(), &at);
        EXPECT_EQ(matches, row.at < 0) << RegexDFAUtf8(row.pattern) << " " << RegexDFAUtf8(row.text);
        if (row.at >= 0)
        {
            EXPECT_EQ(at - row.text.c_str(), row.at)
                << RegexDFAUtf8(row.pattern) << " " << RegexDFAUtf8(row.text);
        }
    }
}

TEST(QoXMLRegexDFACompileTest, HostilePatternsCompileInBoundedTimeOrFail)
{
    // Each "|bc" adds two characters to the one at the start. The loop stops after 349525 rounds,
    // with 699051 characters to hold.
    std::u16string alternation = u"a";
    while (alternation.size() < (1u << 20))
        alternation += u"|bc";
    QoXMLRegexDFA dfa;
    const char16_t* at = nullptr;
    // More characters than the budget holds fail at the first, before their tree is built.
    EXPECT_FALSE(dfa.Compile(QoSymbol(alternation), &at));
    EXPECT_EQ(at, dfa.PatternText().c_str());
    EXPECT_FALSE(dfa.Compile(QoSymbol(std::u16string(QoXMLRegex_ANTLR_Lexer::maxLeaves + 1, u'a')), &at));
    EXPECT_EQ(at, dfa.PatternText().c_str());
    // 'x' and maxLeaves - 2 copies of 'a' make maxLeaves - 1 characters, which must still compile
    // and match in full.
    ASSERT_TRUE(
        dfa.Compile(QoSymbol(u"x" + std::u16string(QoXMLRegex_ANTLR_Lexer::maxLeaves - 2, u'a')), &at));
    EXPECT_TRUE(
        dfa.Match((u"x" + std::u16string(QoXMLRegex_ANTLR_Lexer::maxLeaves - 2, u'a')).c_str(), nullptr));
    // The second letters run from 'c' to 'v', repeating every 20 branches, so "bf" is among them
    // and "bb" is not. With 100001 characters the pattern is still accepted.
    std::u16string smaller = u"a";
    for (int i = 0; i < 50000; ++i)
        smaller += u"|b" + std::u16string(1, char16_t(u'c' + i % 20));
    ASSERT_TRUE(dfa.Compile(QoSymbol(smaller), nullptr));
    EXPECT_TRUE(dfa.Match(u"bf", nullptr));
    EXPECT_FALSE(dfa.Match(u"bb", nullptr));
}
} // namespace

namespace
{
// The outcome of a compile is kept by text: -1 for a pattern that compiled; nothing for a compile under
// another budget, nor for a text cut short by U+0000, whose outcome is not that of its whole text.
TEST(QoXMLRegexDFACompileTest, RecentOutcomesAreKeptByText)
{
    // -2 is neither an offset nor the -1 of a good compile, so a lookup that fails to write the
    // result would show.
    int64_t kept = -2;
    QoXMLRegexDFA dfa;
    ASSERT_TRUE(dfa.Compile(QoSymbol(u"[a-c]+x?"), nullptr));
    EXPECT_TRUE(QoXMLRegexDFA::FindRecentCompile(u"[a-c]+x?", kept));
    EXPECT_EQ(kept, -1);
    // The lookup is static and shared by all automata, and it goes by the whole text, so a pattern
    // one character shorter is not found. The patterns looked up in vain here must not be compiled
    // under the default limit elsewhere in this program.
    EXPECT_FALSE(QoXMLRegexDFA::FindRecentCompile(u"[a-c]+x", kept));
    QoXMLRegexDFA small(QoXMLRegexDFA::intersectionStateLimit);
    (void)small.Compile(QoSymbol(u"(k|j)*k(k|j){7}"), nullptr);
    EXPECT_FALSE(QoXMLRegexDFA::FindRecentCompile(u"(k|j)*k(k|j){7}", kept));
    // The lexer sees only "zq", which is a good pattern, while the whole text goes on with a stray
    // ')'. Keeping the outcome under either text would mislead a later lookup, so neither may be
    // found.
    const std::u16string withNul{u'z', u'q', u'\0', u')'};
    (void)dfa.Compile(QoSymbol(withNul.c_str(), withNul.size()), nullptr);
    EXPECT_FALSE(QoXMLRegexDFA::FindRecentCompile(u"zq", kept));
    EXPECT_FALSE(QoXMLRegexDFA::FindRecentCompile(withNul, kept));
}
} // namespace
