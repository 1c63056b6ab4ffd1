/*
 * Checks how a union picks the member that holds its value and how two unions compare. A text goes
 * to the members in their kept order, the first that accepts it becomes active, and the cached
 * text is that member's.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeUnion.h"

#include <gtest/gtest.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"

namespace
{
TEST(QoXSDatatypeUnionTest, WithoutMembersEveryTextIsRefused)
{
    QoXSDatatypeUnion u;
    EXPECT_FALSE(u.AssignLexicalText(u"a"));
    EXPECT_TRUE(u.CachedValueText().IsNull());
    EXPECT_EQ(u.GetTypeCode(), 2);
    EXPECT_TRUE(u.GetTypeName().IsNull());
    // With no member to find equality, even a comparison with itself answers 1.
    EXPECT_EQ(u.Compare(&u), 1);
}

TEST(QoXSDatatypeUnionTest, MembersAreOrderedByTypeNameWhateverTheOrderAdded)
{
    QoXSDatatype_string s;
    QoXSDatatype_integer i;
    QoXSDatatype_integer secondInteger;
    for (bool stringFirst : {true, false})
    {
        QoXSDatatypeUnion u;
        u.AddMemberType(stringFirst ? static_cast<QoXSDatatype*>(&s) : &i);
        u.AddMemberType(stringFirst ? static_cast<QoXSDatatype*>(&i) : &s);
        // A second member of the same type name is ignored, as is null, so two members remain.
        u.AddMemberType(&secondInteger);
        u.AddMemberType(nullptr);
        ASSERT_EQ(u.GetMembers().size(), 2u);
        EXPECT_EQ(u.GetMembers()[0], &i);
        // Integer stands before string by name, so "012" becomes the number 12, while "abc" falls
        // through to string.
        ASSERT_TRUE(u.AssignLexicalText(u"012"));
        EXPECT_EQ(u.GetActiveMember()->GetTypeCode(), 34);
        EXPECT_TRUE(u.CachedValueText().EqualsText(u"12"));
        ASSERT_TRUE(u.AssignLexicalText(u"abc"));
        EXPECT_EQ(u.GetActiveMember()->GetTypeCode(), 3);
    }
}

TEST(QoXSDatatypeUnionTest, UnionsAreEqualWhenSomeMemberCallsThemEqual)
{
    QoXSDatatype_string s;
    QoXSDatatype_integer i;
    QoXSDatatypeUnion a, b;
    for (QoXSDatatypeUnion* u : {&a, &b})
    {
        u->AddMemberType(&s);
        u->AddMemberType(&i);
    }
    a.AssignLexicalText(u"012");
    b.AssignLexicalText(u"12");
    // As strings the texts differ, but integer reads both as 12, which is enough for 8.
    EXPECT_EQ(a.Compare(&b), 8);
    a.AssignLexicalText(u"a");
    b.AssignLexicalText(u"b");
    EXPECT_EQ(a.Compare(&b), 1);
    QoXSDatatype_string plain(QoSymbol(u"a"), 0);
    // A value that is no union gives 4, and so does null.
    EXPECT_EQ(a.Compare(&plain), 4);
    EXPECT_EQ(a.Compare(nullptr), 4);
    std::unique_ptr<QoXSDatatype> clone(a.Clone());
    clone->AssignLexicalText(u"a");
    EXPECT_EQ(clone->Compare(&a), 8);
}
} // namespace
