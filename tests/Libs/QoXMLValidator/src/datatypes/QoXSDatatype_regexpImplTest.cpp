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
    const QoSymbol c = MakeRegexpSymbol(u"y|x");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_TRUE(a.IsKindOf(QoXSDatatype_regexpImpl::GetClassRecord()));
}
} // namespace
