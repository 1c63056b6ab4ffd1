/*
 * Checks the functions that compare and classify encoding names: which names are known, when two
 * spellings mean the same encoding, which are Unicode, and how a byte order completes a generic
 * name. The tests share no state; each feeds literal names to the functions and compares the
 * answers. The last one also checks that QoIOEncodingSpec resolves its name by the same rule as
 * the free function.
 */
#include "io/resolver/QoIOEncodingNames.h"

#include <gtest/gtest.h>

#include "io/resolver/QoIOEncodingSpec.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioencodingnamestest
{
namespace
{
TEST(QoIOEncodingNamesTest, KnownNamesAreThoseICUHasAliasesFor)
{
    // Null and empty differ: no name at all counts as known, an empty name does not.
    EXPECT_TRUE(IsKnownEncodingName(nullptr));
    EXPECT_FALSE(IsKnownEncodingName(u""));
    EXPECT_FALSE(IsKnownEncodingName(u"bogus"));
    for (const char16_t* name : {u"UTF-8", u"utf8", u"latin1", u"Shift_JIS", u"EUC-JP", u"ISO-2022-JP",
                                 u"windows-1252", u"ebcdic-cp-us", u"UTF-32LE"})
        EXPECT_TRUE(IsKnownEncodingName(name)) << QoString(name);
}

TEST(QoIOEncodingNamesTest, SameNameIgnoresCaseAndPunctuationAndKnowsAliases)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    // Aliases are tried in both directions, as a lookup that resolved only one argument could pass
    // one way and fail the other. UTF-16 and UTF-16LE stay different, though text in one may be
    // valid in the other.
    const Case cases[] = {
        {u"UTF-8", u"utf_8", true},
        {u"UTF-8", u"utf8", true},
        {u"ISO-8859-1", u"latin1", true},
        {u"latin1", u"ISO-8859-1", true},
        {u"ISO-8859-1", u"ISO-8859-2", false},
        {u"UTF-16", u"UTF-16LE", false},
        {u"Shift_JIS", u"x-sjis", true},
        {u"ebcdic-cp-us", u"IBM037", true},
        {u"UTF-8", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameEncodingName(c.a, c.b), c.same) << QoString(c.a) << " / " << QoString(c.b);
    const char16_t* name = u"whatever";
    // The same pointer on both sides is equal even for a name that is no encoding, and so are two
    // nulls; a single null equals nothing.
    EXPECT_TRUE(IsSameEncoding(name, name));
    EXPECT_TRUE(IsSameEncoding(nullptr, nullptr));
    EXPECT_FALSE(IsSameEncoding(u"UTF-8", nullptr));
    EXPECT_FALSE(IsSameEncoding(nullptr, u"UTF-8"));
    EXPECT_TRUE(IsSameEncoding(u"utf-8", u"UTF8"));
}

TEST(QoIOEncodingNamesTest, UnicodeAndGenericNames)
{
    for (const char16_t* name :
         {u"UTF-8", u"utf-16", u"UTF-16BE", u"UTF-16LE", u"UTF-32", u"utf32be", u"UTF-32LE"})
        EXPECT_TRUE(IsUnicodeEncoding(name)) << QoString(name);
    // UTF-7 is not counted although it encodes Unicode; the accepted names are from the UTF-8,
    // UTF-16 and UTF-32 families.
    for (const char16_t* name : {u"ISO-8859-1", u"UTF-7", u"Shift_JIS"})
        EXPECT_FALSE(IsUnicodeEncoding(name)) << QoString(name);
    EXPECT_FALSE(IsUnicodeEncoding(nullptr));

    // Generic means that the byte order is still open, so UTF-8, which has none, is not generic.
    EXPECT_TRUE(IsGenericUnicodeEncoding(u"UTF-16"));
    EXPECT_TRUE(IsGenericUnicodeEncoding(u"utf-32"));
    EXPECT_FALSE(IsGenericUnicodeEncoding(u"UTF-16LE"));
    EXPECT_FALSE(IsGenericUnicodeEncoding(u"UTF-8"));
    EXPECT_FALSE(IsGenericUnicodeEncoding(nullptr));
}

TEST(QoIOEncodingNamesTest, ByteOrderResolvesOnlyTheGenericNames)
{
    struct Case
    {
        const char16_t* name;
        int32_t order;
        const char16_t* resolved;
    };
    // Only orders 1 and 2 add a suffix, LE and BE; 0, 3 and 4 leave the name as it was. A name
    // that already states its order keeps it, so UTF-16LE with order 2 is not turned round.
    const Case cases[] = {
        {u"UTF-16", 1, u"UTF-16LE"}, {u"utf-16", 2, u"UTF-16BE"},   {u"UTF-16", 0, u"UTF-16"},
        {u"UTF-16", 3, u"UTF-16"},   {u"UTF-32", 1, u"UTF-32LE"},   {u"UTF-32", 2, u"UTF-32BE"},
        {u"UTF-32", 4, u"UTF-32"},   {u"UTF-16LE", 2, u"UTF-16LE"}, {u"ISO-8859-1", 1, u"ISO-8859-1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ResolveByteOrder(c.name, c.order), QoString(c.resolved))
            << QoString(c.name) << " " << c.order;
        QoIOEncodingSpec spec;
        spec.name = c.name;
        spec.byteOrder = c.order;
        EXPECT_EQ(spec.GetResolvedName(), QoString(c.resolved));
    }
}
} // namespace

} // namespace qoioencodingnamestest
