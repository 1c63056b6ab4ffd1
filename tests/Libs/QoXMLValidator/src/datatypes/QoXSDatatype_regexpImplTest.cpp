/*
 * Checks how a pattern held in a QoSymbol is compiled, shared, compared and intersected. The first
 * tests compile text into a symbol, then read it back through GetRegexpText and run it through
 * GetCompiledRegexp, whose result is null when there is no compiled pattern. Symbols can share one
 * pattern, so several tests keep a second holder and verify that changing one leaves the other as
 * it was. The last test intersects pairs of patterns and judges the result by matching and by its
 * generated sample.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/qocore/QoSymbolImplClass.h"

namespace
{
TEST(QoXSDatatype_regexpImplTest, CompileUnescapesAndReportsPositionsInTheCompiledText)
{
    QoSymbol regexp;
    ASSERT_TRUE(CompileRegexpText(regexp, u"&lt;a&gt;", nullptr));
    EXPECT_EQ(std::u16string(GetRegexpText(regexp)), u"<a>");
    ASSERT_NE(GetCompiledRegexp(regexp), nullptr);
    EXPECT_TRUE(GetCompiledRegexp(regexp)->Match(u"<a>", nullptr));

    QoSymbol literal;
    // The final false keeps the text as written, so this pattern matches the four characters
    // "&lt;" and not "<".
    ASSERT_TRUE(CompileRegexpSymbol(literal, QoSymbol(u"&lt;"), nullptr, false));
    EXPECT_TRUE(GetCompiledRegexp(literal)->Match(u"&lt;", nullptr));

    // The error position points into the unescaped text: "&#x41;)" is "A)", bad at index 1.
    QoSymbol bad;
    const char16_t* at = nullptr;
    EXPECT_FALSE(CompileRegexpText(bad, u"&#x41;)", &at));
    EXPECT_EQ(at - GetRegexpText(bad), 1);
    EXPECT_EQ(GetCompiledRegexp(bad), nullptr);

    // A bad compile then a good one leaves the second pattern compiled.
    EXPECT_TRUE(CompileRegexpText(bad, u"b+", nullptr));
    EXPECT_TRUE(GetCompiledRegexp(bad)->Match(u"bbb", nullptr));
    // A default-constructed symbol must give an empty string, not null, because std::u16string
    // cannot be built from a null pointer.
    EXPECT_EQ(std::u16string(GetRegexpText(QoSymbol())), u"");
}

TEST(QoXSDatatype_regexpImplTest, RecompilingASharedSymbolLeavesTheOtherHolderAlone)
{
    QoSymbol first = MakeRegexpSymbol(u"a+");
    QoSymbol shared = first;
    ASSERT_TRUE(CompileRegexpText(shared, u"b+", nullptr));
    EXPECT_TRUE(GetCompiledRegexp(first)->Match(u"aa", nullptr));
    EXPECT_FALSE(GetCompiledRegexp(first)->Match(u"bb", nullptr));
    EXPECT_TRUE(GetCompiledRegexp(shared)->Match(u"bb", nullptr));
}

TEST(QoXSDatatype_regexpImplTest, AnotherClassIsNotTakenForAPattern)
{
    QoSymbol text(u"a+");
    EXPECT_FALSE(CompileRegexpText(text, u"b", nullptr));
    EXPECT_TRUE(text.EqualsText(u"a+"));
    EXPECT_EQ(GetCompiledRegexp(text), nullptr);
    EXPECT_EQ(std::u16string(GetRegexpText(text)), u"");
}

TEST(QoXSDatatype_regexpImplTest, PatternsAreEqualByText)
{
    const QoSymbol a = MakeRegexpSymbol(u"x|y");
    const QoSymbol b = MakeRegexpSymbol(u"x|y");
    // Accepts the same strings as the other two but is spelled differently: equality compares the
    // text, not the language matched.
    const QoSymbol c = MakeRegexpSymbol(u"y|x");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_TRUE(a.IsKindOf(QoXSDatatype_regexpImpl::GetClassRecord()));
}
} // namespace

namespace
{
// Dereferences the compiled pattern unchecked, so callers must first establish that it is not
// null.
std::u16string RegexpSample(QoSymbol& regexp)
{
    std::u16string out;
    EXPECT_TRUE(GetCompiledRegexp(regexp)->GenerateSample(out));
    return out;
}

TEST(QoXSDatatype_regexpImplTest, IntersectionsAcceptWhatBothAcceptAndGiveShortestSamples)
{
    // The sample is the shortest common string, with ties going to the lowest character. In the
    // second row two characters are the minimum, and '+' sorts before '-' and the digits, giving
    // "+0". In the Gothic row one character takes two UTF-16 units, yet {2} must count it once, so
    // a lone character is rejected.
    const struct
    {
        const char16_t* a;
        const char16_t* b;
        const char16_t* sample;
        std::vector<std::u16string> in, out;
    } rows[] = {
        {u"[a-z]+", u"[0-9a-c]{3}", u"aaa", {u"abc", u"ccc"}, {u"ab", u"abcd", u"12a", u"xyz"}},
        {u"[\\d\\D]{2,}", u"[+-]?0*[0-9]{1,3}", u"+0", {u"-12", u"007"}, {u"1", u"+1234"}},
        {u"a|bb|ccc", u".{2,}", u"bb", {u"bb", u"ccc"}, {u"a"}},
        {u"(ab)*", u"(ab)*", u"", {u"", u"abab"}, {u"aba"}},
        {u"\\p{IsGothic}{2}", u"\\w+", u"\U00010330\U00010330", {u"\U00010331\U00010340"}, {u"\U00010331"}},
    };
    for (const auto& row : rows)
    {
        QoSymbol a = MakeRegexpSymbol(row.a);
        const QoSymbol b = MakeRegexpSymbol(row.b);
        // A second holder of the pattern, taken before the intersection replaces what a holds.
        const QoSymbol before = a;
        IntersectRegexpSymbols(a, b);
        ASSERT_NE(GetCompiledRegexp(a), nullptr);
        EXPECT_EQ(std::u16string(GetRegexpText(a)), u"generated");
        const std::u16string sample = RegexpSample(a);
        EXPECT_EQ(sample, row.sample);
        EXPECT_TRUE(GetCompiledRegexp(a)->Match(sample.c_str(), nullptr));
        for (const std::u16string& t : row.in)
            EXPECT_TRUE(GetCompiledRegexp(a)->Match(t.c_str(), nullptr));
        for (const std::u16string& t : row.out)
            EXPECT_FALSE(GetCompiledRegexp(a)->Match(t.c_str(), nullptr));
        // The other holder of the pattern keeps the pattern as compiled.
        EXPECT_EQ(std::u16string(GetRegexpText(before)), std::u16string(row.a));
    }
    QoSymbol none = MakeRegexpSymbol(u"a");
    IntersectRegexpSymbols(none, MakeRegexpSymbol(u"b"));
    // Starts non-empty to show that a failed GenerateSample clears its output. Disjoint patterns
    // still yield a compiled automaton, one that accepts nothing.
    std::u16string sample = u"x";
    EXPECT_FALSE(GetCompiledRegexp(none)->GenerateSample(sample));
    EXPECT_TRUE(sample.empty());

    // A pattern that did not compile changes nothing.
    QoSymbol kept = MakeRegexpSymbol(u"a+");
    IntersectRegexpSymbols(kept, MakeRegexpSymbol(u"(("));
    EXPECT_EQ(std::u16string(GetRegexpText(kept)), u"a+");
}
} // namespace
