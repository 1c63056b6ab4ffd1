/*
 * Checks what the built-in datatypes have in common: the table of type codes, the look-ups between
 * codes and names, the two factories, and the rules for valid, cached and lexical text. The
 * numeric code ties the parts together, since a code leads to a name, a name leads back to the
 * code, and either one makes a value object. Codes 3 to 46 can be made into objects, while the
 * codes around them have at most a name. Several tests walk that whole range, so a new or
 * renumbered type has to fit the bounds of these loops.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/qocore/QoSymbolCharPtr.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Every code counts as derived from itself, as 47 from 47, and derivation reaches through
// intermediate types, as 26 comes from 25 and also from 2. Code 0 is the root: even the unknown
// code 99 derives from it, while 0 derives from nothing but itself.
TEST(QoXSDatatypeTest, DerivationFollowsTheCodeTableNotTheClasses)
{
    const struct
    {
        int code, base;
        bool derived;
    } cases[] = {{40, 34, true}, {26, 25, true}, {26, 2, true},  {27, 23, true}, {5, 34, false},
                 {0, 0, true},   {0, 3, false},  {47, 47, true}, {47, 1, false}, {2, 1, true},
                 {45, 5, true},  {31, 30, true}, {99, 0, true},  {99, 1, false}, {29, 27, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDerivedFromBuiltinType(c.code, c.base), c.derived) << c.code << " from " << c.base;
    for (int code = 0; code <= 48; ++code)
        EXPECT_TRUE(IsDerivedFromBuiltinType(code, 0)) << code;
}

// The primitive type is where the base chain ends, so 45 and 46 both lead to 5, and a code with no
// such base answers itself, as 21 and 99 do. The common base may be one of the two arguments: 28
// and 29 meet at 28. Types that share nothing but the root give 0.
TEST(QoXSDatatypeTest, PrimitiveAndCommonBaseTypes)
{
    const int primitives[][2] = {{46, 5}, {31, 3},  {3, 3},   {2, 2},   {1, 1},
                                 {0, 0},  {48, 48}, {99, 99}, {21, 21}, {45, 5}};
    for (const auto& p : primitives)
        EXPECT_EQ(GetPrimitiveBuiltinType(p[0]), p[1]) << p[0];
    const int common[][3] = {{29, 30, 3}, {28, 29, 28}, {40, 45, 5}, {3, 5, 0},
                             {5, 0, 0},   {0, 5, 0},    {23, 19, 0}};
    for (const auto& c : common)
        EXPECT_EQ(CommonBuiltinBaseType(c[0], c[1]), c[2]) << c[0] << ", " << c[1];
}

TEST(QoXSDatatypeTest, NamesCodesAndTokenizedTypes)
{
    // NotationType is a second name for code 21. The way back gives NOTATION, so the round trip
    // below starts from codes and not from names.
    EXPECT_EQ(GetBuiltinTypeCode(QoString(u"NotationType")), 21);
    EXPECT_EQ(GetBuiltinTypeCode(QoString(u"CDATA")), 47);
    EXPECT_EQ(GetBuiltinTypeCode(QoString(u"Enumeration")), 48);
    // A prefix is not stripped: "xs:int" is an unknown name and gets code 0, just as the empty
    // text does.
    EXPECT_EQ(GetBuiltinTypeCode(QoString(u"xs:int")), 0);
    EXPECT_EQ(GetBuiltinTypeCode(QoString(u"")), 0);
    EXPECT_TRUE(GetBuiltinTypeName(0).GetLength() == 0);
    EXPECT_TRUE(GetBuiltinTypeName(48) == u"Enumeration");
    EXPECT_TRUE(GetBuiltinTypeName(21) == u"NOTATION");
    for (int code = 1; code <= 48; ++code)
        EXPECT_EQ(GetBuiltinTypeCode(GetBuiltinTypeName(code)), code);
    // The loop runs past 48, the last named code, so codes outside the table must answer false as
    // well.
    for (int code = 0; code <= 50; ++code)
    {
        const bool tokenized = code == 25 || code == 26 || (code >= 29 && code <= 33);
        EXPECT_EQ(IsTokenizedBuiltinType(code), tokenized) << code;
    }
}

// The look-up by name answers for the 46 names of XML Schema only, by the whole text: a name that
// differs in one unit, in case or in length (the longest name and a unit more) is none of them.
TEST(QoXSDatatypeTest, FindBuiltInTypeCodeTakesExactlyTheSchemaNames)
{
    // Both overloads are asked, the one for a null-terminated text and the one for a view with a
    // length.
    for (int code = 1; code <= 46; ++code)
    {
        const QoString name = GetBuiltinTypeName(code);
        EXPECT_EQ(FindBuiltInTypeCode(name.c_str()), code) << code;
        EXPECT_EQ(FindBuiltInTypeCode(std::u16string_view(name.c_str())), code) << code;
        // The same name followed by more text within a view of the name's length only.
        const std::u16string longer = std::u16string(name.c_str()) + u"x";
        // For "int" the buffer holds "intx" and the view covers three units, so the view overload
        // must find int. The pointer overload on the next line reads all of "intx" and must find
        // nothing.
        EXPECT_EQ(FindBuiltInTypeCode(std::u16string_view(longer.data(), longer.size() - 1)), code) << code;
        EXPECT_EQ(FindBuiltInTypeCode(longer.c_str()), 0) << code;
    }
    // CDATA, Enumeration and NotationType are known to GetBuiltinTypeCode but refused here, as
    // they are no schema names. Others miss by one unit: "dateTimf" in the last one, "inT" in
    // case, "in" and "anyTypes" in length.
    const char16_t* const none[] = {u"",         u"Int",         u"inT",          u"in",
                                    u"integer2", u"dateTimf",    u"nonNegativeIntegerX",
                                    u"CDATA",    u"Enumeration", u"NotationType", u"xs:int",
                                    u"anyTypes", u"nonNegativeIntegeR", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
    for (const char16_t* text : none)
    {
        EXPECT_EQ(FindBuiltInTypeCode(text), 0);
        EXPECT_EQ(FindBuiltInTypeCode(std::u16string_view(text)), 0);
    }
    EXPECT_EQ(FindBuiltInTypeCode(static_cast<const char16_t*>(nullptr)), 0);
    // The explicit length keeps the zero unit and the x inside the view. A look-up that stopped at
    // the zero would wrongly find int.
    EXPECT_EQ(FindBuiltInTypeCode(std::u16string_view(u"int\0x", 5)), 0);
    EXPECT_EQ(FindBuiltInTypeCode(u"nonNegativeInteger"), 41);
    EXPECT_EQ(FindBuiltInTypeCode(u"nonPositiveInteger"), 35);
    EXPECT_EQ(FindBuiltInTypeCode(u"ID"), 29);
}

TEST(QoXSDatatypeTest, FactoriesMakeEveryBuiltinTypeAndNothingElse)
{
    // Codes 1, 2, 47 and 48 have names but no value class behind them, so the factory answers null
    // for them as it does for codes out of range.
    for (int code : {0, 1, 2, 47, 48, 49, -1})
        EXPECT_EQ(CreateDatatypeByCode(code), nullptr) << code;
    for (int code = 3; code <= 46; ++code)
    {
        // The factories hand over a raw pointer that the caller owns, hence the unique_ptr around
        // each result and around each clone.
        std::unique_ptr<QoXSDatatype> byCode(CreateDatatypeByCode(code));
        ASSERT_NE(byCode, nullptr) << code;
        EXPECT_EQ(byCode->GetTypeCode(), code);
        // A value made by code has had no text assigned yet, so it starts invalid and its lexical
        // text is null, not empty.
        EXPECT_FALSE(byCode->IsValid());
        EXPECT_TRUE(byCode->GetLexicalText().IsNull());
        EXPECT_TRUE(byCode->GetTypeName() == QoSymbol(GetBuiltinTypeName(code).c_str()));
        EXPECT_TRUE(byCode->GetTypeNamespace().EqualsText(u"http://www.w3.org/2001/XMLSchema"));
        std::unique_ptr<QoXSDatatype> byName(CreateDatatypeByName(byCode->GetTypeName(), QoSymbol(), 0));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->GetTypeCode(), code);
        // Every sample text is a valid text of its type, and a clone keeps type and value.
        const QoSymbol sample = byCode->GetSampleText();
        // The check needs no valid value in the object: byCode is still without one here.
        EXPECT_TRUE(byCode->IsValidSymbolText(sample)) << Narrow(sample);
        ASSERT_TRUE(byName->AssignLexical(sample)) << Narrow(sample);
        std::unique_ptr<QoXSDatatype> clone(byName->Clone());
        EXPECT_EQ(clone->GetTypeCode(), code);
        EXPECT_EQ(clone->Compare(byName.get()), QoXSEqual) << Narrow(sample);
    }
    // Names are matched with their case and without a prefix, and a text to assign does not help
    // an unknown name: the result is still null.
    for (const char16_t* unknown : {u"String", u"xs:string", u"anyType", u"anySimpleType", u"CDATA",
                                    u"Enumeration", u"NotationType", u""})
        EXPECT_EQ(CreateDatatypeByName(QoSymbol(unknown), QoSymbol(u"x"), 0), nullptr) << Narrow(unknown);
}

// A name that is a view into a longer text is its own units only: "int" out of "integer" is int.
TEST(QoXSDatatypeTest, FactoryByNameReadsAViewToItsLength)
{
    const struct
    {
        size_t length;
        int code; // 0: no type
    } cases[] = {{3, QoXSInt}, {7, QoXSInteger}, {5, 0}, {8, 0}};
    for (const auto& c : cases)
    {
        // Lengths 3 and 7 cut "int" and "integer" out of the buffer. Length 5 gives "integ" and
        // length 8 the whole "integerX", neither of which is a type.
        QoSymbolCharPtr view(u"integerX", c.length);
        // The symbol is built from the address of the view, so the view is declared first and
        // outlives it.
        const QoSymbol name(&view);
        std::unique_ptr<QoXSDatatype> made(CreateDatatypeByName(name, QoSymbol(), 0));
        EXPECT_EQ(made ? made->GetTypeCode() : 0, c.code) << c.length;
    }
}

TEST(QoXSDatatypeTest, FactoryByNameAssignsTheText)
{
    auto empty = Make("string", "");
    EXPECT_TRUE(empty->IsValid());
    // An empty string value is valid and still has a null cached text, so a null text alone does
    // not tell an invalid value from an empty one.
    EXPECT_TRUE(empty->CachedValueText().IsNull());
    EXPECT_FALSE(Make("NCName", "a:b")->IsValid());
    EXPECT_TRUE(Make("date", "2001-02-28")->IsValid());
    EXPECT_FALSE(Make("date", "2001-02-29")->IsValid());
}

TEST(QoXSDatatypeTest, CachedValueTextAndLexicalFallback)
{
    auto value = Make("decimal", "1.50");
    // The cached text is the canonical form, which drops the trailing zero, while the lexical text
    // stays as it was given.
    EXPECT_TRUE(value->CachedValueText().EqualsText(u"1.5"));
    EXPECT_TRUE(value->GetLexicalText().EqualsText(u"1.50"));
    value->AssignLexicalText(u"x");
    // A refused text also discards the canonical text of the earlier value, so 1.5 does not
    // linger.
    EXPECT_TRUE(value->CachedValueText().IsNull());

    // A string copy has no lexical text of its own until it is asked for one.
    QoXSDatatype_ID id(QoSymbol(u"a1"), 0);
    std::unique_ptr<QoXSDatatype> clone(id.Clone());
    EXPECT_EQ(clone->GetTypeCode(), 29);
    // The order of these checks matters. LexicalChars only shows what is stored, whereas
    // GetLexicalText fills the store from the value, after which LexicalChars has "a1" too.
    EXPECT_TRUE(std::u16string(clone->LexicalChars()).empty());
    EXPECT_TRUE(clone->GetLexicalText().EqualsText(u"a1"));
    EXPECT_TRUE(std::u16string(clone->LexicalChars()) == u"a1");
}

// Stepping a value that never became valid must leave it invalid instead of starting from some
// default number.
TEST(QoXSDatatypeTest, InvalidValuesDoNotStep)
{
    auto value = Make("int", "x");
    value->StepUp(nullptr, 0);
    EXPECT_FALSE(value->IsValid());
    auto dec = Make("decimal", "1.5.");
    dec->StepUp(nullptr, 0);
    EXPECT_FALSE(dec->IsValid());
}

// The string family answers a symbol without a value of its own on the heap: the answer must be the
// text's, for texts each member refuses and takes, and the type's own value must stay as it was.
TEST(QoXSDatatypeTest, SymbolTextsAreJudgedAsTheirTexts)
{
    // The texts mix blanks and line breaks, misplaced colons, language tags, lists and URI forms
    // with lone surrogate halves and characters that XML excludes, so that each type meets texts
    // it has to treat specially.
    const char16_t* const texts[] = {
        u"",       u" ",       u"a",         u"a b",          u"a  b",       u" a",      u"a ",
        u"a\tb",   u"a\nb",    u"a\rb",      u"x:y",          u":y",         u"x:",      u"-a",
        u"1a",     u"en-us",   u"en-",       u"toolongtag-x", u"\U0001F600", u"\xD800",  u"a\xDC00",
        u"\xFFFE", u"ID1 ID2", u"ID1  ID2 ", u"http://e/#a",  u"a##b",       u"\xF901x", u"a\x0001"};
    for (int code = 3; code <= 46; ++code)
    {
        std::unique_ptr<QoXSDatatype> type(CreateDatatypeByCode(code));
        ASSERT_NE(type, nullptr) << code;
        // The type first gets a valid value, so that the last two checks can notice if judging
        // other texts has changed it.
        ASSERT_TRUE(type->AssignLexical(type->GetSampleText())) << code;
        const QoSymbol before = type->CachedValueText();
        for (const char16_t* text : texts)
            EXPECT_EQ(type->IsValidSymbolText(QoSymbol(text)), type->IsValidText(text))
                << Narrow(type->GetTypeName()) << " " << Narrow(text);
        // The null symbol reads as the empty text.
        EXPECT_EQ(type->IsValidSymbolText(QoSymbol()), type->IsValidText(u"")) << code;
        EXPECT_TRUE(type->IsValid()) << code;
        EXPECT_TRUE(type->CachedValueText() == before) << code;
    }
}
} // namespace
