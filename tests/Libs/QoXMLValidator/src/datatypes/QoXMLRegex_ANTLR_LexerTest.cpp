/*
 * Feeds patterns to QoXMLRegex_ANTLR_Lexer, which takes a pattern as a single token and builds its
 * tree while scanning. RegexLexerScan is the path into the lexer for the tests here: it reduces a
 * run to a stop position, an optional printed tree and one character class. The tests compare
 * these with literal tables, then press on the nesting and leaf budgets and on the characters
 * below U+FFFE. Each scan makes its own stream and lexer, so the cases share no state.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegex_ANTLR_Lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Used for failure messages only: anything outside ASCII becomes '?', so two different patterns
// may print alike.
std::string RegexLexerText(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// The tree in prefix form: Cat(..), Or(..), *(..), +(..), ?(..), {n,m}(..), characters as
// themselves, classes as [n] with their number of ranges, the end marker as #.
std::string RegexLexerDump(const QoXMLRegexTree& tree, int32_t i)
{
    // A negative index is a missing child. The empty pattern therefore prints as Cat(-,-), and a
    // lone quantified atom as Cat(..,-).
    if (i < 0)
        return "-";
    const QoXMLRegexNode& n = tree.GetNode(i);
    using K = QoXMLRegexNodeKind;
    switch (n.kind)
    {
    case K::Or:
        return "Or(" + RegexLexerDump(tree, n.left) + "," + RegexLexerDump(tree, n.right) + ")";
    case K::Cat:
        return "Cat(" + RegexLexerDump(tree, n.left) + "," + RegexLexerDump(tree, n.right) + ")";
    // A max of -1 stands for no upper bound: a{2,} prints as {2,-1}(a).
    case K::Counted:
        return "{" + std::to_string(n.min) + "," + std::to_string(n.max) + "}(" +
               RegexLexerDump(tree, n.left) + ")";
    case K::ZeroOrOne:
        return "?(" + RegexLexerDump(tree, n.left) + ")";
    case K::ZeroOrMore:
        return "*(" + RegexLexerDump(tree, n.left) + ")";
    case K::OneOrMore:
        return "+(" + RegexLexerDump(tree, n.left) + ")";
    case K::Char:
    {
        const char32_t c = n.charClass.FirstChar();
        // The number after U+ is decimal, not hexadecimal: U+1D11E prints as U+119070.
        return c < 0x80 ? std::string(1, char(c)) : "U+" + std::to_string(unsigned(c));
    }
    case K::Class:
        // The count reflects the set after subtraction: [a-z-[aeiou]] leaves b-d, f-h, j-n, p-t
        // and v-z, hence [5].
        return "[" + std::to_string(n.charClass.Ranges().size()) + "]";
    case K::End:
        return "#";
    }
    return "?";
}

struct QoRegexScan
{
    bool complete = false; // one token covering the whole pattern
    int64_t at = -1;       // where the scan stopped when it is not
    std::string tree;
    QoXMLRegexCharClass firstLeafClass;
};

// dump: the tree is printed by recursion, so only for small patterns.
QoRegexScan RegexLexerScan(const std::u16string& pattern, bool dump = true)
{
    antlr::StringInputStream input(pattern);
    // Declared outside the try block because the handler still asks it for the error position.
    QoXMLRegex_ANTLR_Lexer lexer(input);
    QoRegexScan scan;
    try
    {
        const antlr::TokenRef token = lexer.NextToken();
        // Sizes are in UTF-16 units, so U+1D11E followed by + counts as 3. A shorter token is no
        // exception: the lexer accepted a prefix and stopped there.
        scan.complete = token->GetSize() == int64_t(pattern.size());
        scan.at = token->GetSize();
        const QoXMLRegexTree& tree = lexer.GetTree();
        // Printing starts at the root's left child, which is why no expected tree shows the end
        // marker.
        if (dump)
            scan.tree = RegexLexerDump(tree, tree.GetLeft(tree.GetRoot()));
        for (int32_t i = 0; size_t(i) < tree.NodeCount(); ++i)
            if (tree.GetNode(i).kind == QoXMLRegexNodeKind::Class)
            {
                // Takes the first Class node in index order, passing over Char leaves. It is
                // copied because the lexer does not outlive this call.
                scan.firstLeafClass = tree.GetNode(i).charClass;
                break;
            }
    }
    catch (const antlr::ANTLRException&)
    {
        // On an exception complete stays false and tree stays empty, so only the position tells
        // what happened.
        scan.at = lexer.ErrorPosition();
    }
    return scan;
}

TEST(QoXMLRegex_ANTLR_LexerTest, TreesOfWellFormedPatterns)
{
    // The rows also pin how counts are simplified: {0,1}, {0,} and {1,} become ?, * and +, while
    // {3} stays counted as {3,3}.
    const struct
    {
        std::u16string pattern;
        std::string tree;
    } rows[] = {
        {u"", "Cat(-,-)"},
        {u"()", "Cat(Cat(-,-),-)"},
        {u"a|", "Or(a,Cat(-,-))"},
        {u"|", "Or(Cat(-,-),Cat(-,-))"},
        {u"abc", "Cat(Cat(a,b),c)"},
        {u"a|b|c", "Or(Or(a,b),c)"},
        {u"a{3}", "Cat({3,3}(a),-)"},
        {u"a{0,1}", "Cat(?(a),-)"},
        {u"a{0,}", "Cat(*(a),-)"},
        {u"a{1,}", "Cat(+(a),-)"},
        {u"a{2,}", "Cat({2,-1}(a),-)"},
        {u"a{2,5}b+c*d?", "Cat(Cat(Cat({2,5}(a),+(b)),*(c)),?(d))"},
        {u"a{0000000000000000000012}", "Cat({12,12}(a),-)"},
        {u"(a|b)c", "Cat(Or(a,b),c)"},
        {u"\\p{L}\\p{Lu}\\P{IsBasicLatin}", "Cat(Cat([347],[476]),[1])"},
        {u"[a-z-[aeiou]]", "Cat([5],-)"},
        {u"\\n\\-\\^.", "Cat(Cat(Cat([1],[1]),[1]),[3])"},
        // A supplementary character is one leaf: the quantifier repeats all of it.
        {u"\U0001D11E+", "Cat(+(U+119070),-)"},
        {u"\\p{IsGothic}", "Cat([1],-)"},
    };
    for (const auto& row : rows)
    {
        const QoRegexScan scan = RegexLexerScan(row.pattern);
        EXPECT_TRUE(scan.complete) << RegexLexerText(row.pattern) << " stops at " << scan.at;
        EXPECT_EQ(scan.tree, row.tree) << RegexLexerText(row.pattern);
    }
}

TEST(QoXMLRegex_ANTLR_LexerTest, ClassesOfAtoms)
{
    using R = std::vector<QoXMLRegexRange>;
    // The parentheses around R{..} are needed, since the macro would otherwise split its arguments
    // at the commas inside the braces.
    EXPECT_EQ(RegexLexerScan(u"\\n").firstLeafClass.Ranges(), (R{{0x0A, 0x0A}}));
    EXPECT_EQ(RegexLexerScan(u"[\\n]").firstLeafClass.Ranges(), (R{{0x0A, 0x0A}}));
    // Line feed (0x0A) and carriage return (0x0D) are the gaps between the three ranges.
    EXPECT_EQ(RegexLexerScan(u".").firstLeafClass.Ranges(), (R{{1, 9}, {0x0B, 0x0C}, {0x0E, 0x10FFFF}}));
    // U+0000 never belongs to a class atom.
    EXPECT_EQ(RegexLexerScan(u"\\P{IsBasicLatin}").firstLeafClass.Ranges(), (R{{0x80, 0x10FFFF}}));
    EXPECT_EQ(RegexLexerScan(u"[^a]").firstLeafClass.Ranges(), (R{{1, 0x60}, {0x62, 0x10FFFF}}));
    EXPECT_EQ(RegexLexerScan(u"\\p{IsBasicLatin}").firstLeafClass.Ranges(), (R{{1, 0x7F}}));
}

TEST(QoXMLRegex_ANTLR_LexerTest, ScansStopAtTheOffendingCharacter)
{
    // Positions are zero-based. Bad counts are reported at the closing brace, once the number is
    // complete: in a{2,1} that is index 5. The literal holding \xFFFE is split because the hex
    // escape would otherwise swallow the following c.
    const struct
    {
        std::u16string pattern;
        int64_t at;
    } rows[] = {
        // The expression ends early: the token is shorter than the pattern.
        {u"a)", 1},
        {u"*a", 0},
        {u"a**", 2},
        {u"a]", 1},
        {u"a}", 1},
        {u"ab\xFFFE"
         u"c",
         2},
        // Exceptions.
        {u"a{2,1}", 5},
        {u"a{,3}", 2},
        {u"a{3", 3},
        {u"a{x}", 2},
        {u"a{1,x}", 4},
        {u"\\p{Lx}", 4},
        {u"\\p{IsFoo}", 5},
        {u"\\p{Is}", 5},
        {u"\\p{Xy}", 3},
        {u"\\p{L", 4},
        {u"\\p", 2},
        {u"\\x", 0},
        {u"(a", 2},
        {u"[a", 2},
        {u"[]", 1},
        {u"ab[a-c-x]", 6},
        {u"[z-a]", 3},
        {u"x\t)", 2},
        {u"\t[z-a]", 4},
        {u"a{4294967295}", 12},
        {u"a{99999999999999999999}", 22},
        {u"a{2147483648}", 12},
    };
    for (const auto& row : rows)
    {
        const QoRegexScan scan = RegexLexerScan(row.pattern);
        EXPECT_FALSE(scan.complete) << RegexLexerText(row.pattern);
        EXPECT_EQ(scan.at, row.at) << RegexLexerText(row.pattern);
    }
}

TEST(QoXMLRegex_ANTLR_LexerTest, HostileNestingFailsInsteadOfExhaustingTheStack)
{
    std::u16string groups(100000, u'(');
    QoRegexScan scan = RegexLexerScan(groups, false);
    EXPECT_FALSE(scan.complete);
    // The parenthesis at index maxNesting is the first one refused, so exactly maxNesting open
    // groups are allowed; deepButFine below checks that same limit from the accepted side.
    EXPECT_EQ(scan.at, QoXMLRegex_ANTLR_Lexer::maxNesting);

    std::u16string brackets = u"[a" + std::u16string(100000, u'[');
    scan = RegexLexerScan(brackets, false);
    EXPECT_FALSE(scan.complete);

    std::u16string deepButFine;
    for (int i = 0; i < QoXMLRegex_ANTLR_Lexer::maxNesting; ++i)
        deepButFine += u"(a";
    deepButFine.append(QoXMLRegex_ANTLR_Lexer::maxNesting, u')');
    EXPECT_TRUE(RegexLexerScan(deepButFine, false).complete);

    // A long alternation is a loop, not a recursion; one character beyond the budget fails at once.
    std::u16string wide = u"a";
    // Starts at 1 because wide already holds one leaf, so the loop ends with exactly maxLeaves.
    for (uint32_t i = 1; i < QoXMLRegex_ANTLR_Lexer::maxLeaves; ++i)
        wide += u"|b";
    EXPECT_TRUE(RegexLexerScan(wide, false).complete);
    scan = RegexLexerScan(wide + u"|b", false);
    EXPECT_FALSE(scan.complete);
    // Exceeding the leaf budget is reported at 0, not at the character that went over it.
    EXPECT_EQ(scan.at, 0);
}
} // namespace

TEST(QoXMLRegex_ANTLR_LexerTest, EveryCharacterOfThePlaneAsAtomClassMemberAndEscape)
{
    // Every character below U+FFFE (surrogates aside) between two characters, in a class and after a
    // backslash. The ordinary ones go in one long pattern per probe; the few that break a probe, or
    // are quantifiers, ranges or escapes, each on their own.
    const std::u16string_view breaksAtom = u"()[]{}\\";
    // These fail as the sole member of a class: [^] has nothing left to negate, and in [\] the
    // backslash takes the bracket as its escaped character.
    const std::u16string_view breaksClass = u"[\\]^";
    const std::u16string_view escapes = u"()*+-.?[\\]^nrt{|}CDISWcdisw";
    const std::u16string_view alone = u"()[]{}\\^*+?|-";
    std::u16string atoms = u"x", members = u"[";
    std::string wrong;
    const auto check = [&](char16_t c, bool atom, bool member, bool escape)
    {
        // Each flag must match the lists above. The text appended gives the observed results, not
        // just the wrong one: if A were accepted as an escape, it would read " U+65 escape".
        if (atom != (breaksAtom.find(c) == std::u16string_view::npos) ||
            member != (breaksClass.find(c) == std::u16string_view::npos) ||
            escape != (escapes.find(c) != std::u16string_view::npos))
            wrong += " U+" + std::to_string(unsigned(c)) + (atom ? "" : " atom") + (member ? "" : " member") +
                     (escape ? " escape" : "");
    };
    // U+0000 alone in a class leaves it empty: it never belongs to a class atom.
    for (char32_t c = 1; c < 0xFFFE; ++c)
    {
        const char16_t ch = char16_t(c);
        if ((c >= 0xD800 && c <= 0xDFFF))
            continue;
        // Below U+0100 each character gets three scans of its own, so a failure names it. The
        // others are gathered and scanned together, which shows that one of them broke the pattern
        // but not which.
        if (alone.find(ch) != std::u16string_view::npos || escapes.find(ch) != std::u16string_view::npos ||
            c < 0x100)
            check(ch, RegexLexerScan(std::u16string{u'x', ch, u'y'}, false).complete,
                  RegexLexerScan(std::u16string{u'[', ch, u']'}, false).complete,
                  RegexLexerScan(std::u16string{u'\\', ch}, false).complete);
        else
        {
            atoms += ch;
            members += ch;
        }
    }
    EXPECT_EQ(wrong, "");
    // This pattern has 63232 characters, one leaf each, so lowering maxLeaves below that would
    // fail here for the budget and not for a character.
    EXPECT_TRUE(RegexLexerScan(atoms + u"y", false).complete);
    EXPECT_TRUE(RegexLexerScan(members + u"]", false).complete);
    // Only the listed characters escape.
    std::u16string others;
    for (char16_t c = 0x100; c < 0x2000; c += 7)
        if (!RegexLexerScan(std::u16string{u'\\', c}, false).complete)
            others += c;
    // The expected size is the number of samples, rounded up: 7936 code points in steps of 7 give
    // 1134, so every sampled escape must have been refused.
    EXPECT_EQ(others.size(), size_t((0x2000 - 0x100 + 6) / 7));
}
